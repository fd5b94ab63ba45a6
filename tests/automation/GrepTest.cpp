#include "automation/Grep.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <random>

using namespace orrelin;
using namespace win::literals;

namespace {

enum Direction { kForward, kBackward };

struct SearchCase {
    const char* what;
    std::string text;
    std::string pattern;
    Direction direction;
    T_Grep::Pos from;
    T_Grep::Pos expected;
    bool caseSensitive = true;
    bool wholeWord = false;
};

T_Grep::Pos Run(const SearchCase& c)
{
    T_Grep grep;
    grep.SetPattern(c.pattern);
    grep.SetCaseSensitive(c.caseSensitive);
    grep.WholeWord = c.wholeWord;
    return c.direction == kForward ? grep.FindForward(c.text, c.from) : grep.FindBackward(c.text, c.from);
}

void RunTable(const std::vector<SearchCase>& cases)
{
    for (const SearchCase& c : cases)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

// Bytes of some double-byte characters used below:
//   ア 83 41 and ヂ 83 61 (trail bytes "A" and "a"), ソ 83 5C and 表 95 5C (trail byte "\"),
//   ポ 83 7C (trail byte "|"), 亜 88 9F (trail byte in the lead-byte set).

TEST(Grep, CharacterBoundaries)
{
    const std::string a2 = "亜亜"_sj;  // 88 9F 88 9F
    RunTable({
        {"a one-byte pattern is not the trail byte of ア", "ア"_sj, "A", kForward, 0, -1},
        {"... but is found after it", "ア"_sj + "A", "A", kForward, 0, 2},
        {"backward, the same", "ア"_sj, "A", kBackward, 1, -1},
        {"a hit on a trail byte is skipped", "ア"_sj + "bxAb", "Ab", kForward, 0, 4},
        {"backward too", "ア"_sj + "bxAb", "Ab", kBackward, 5, 4},
        {"backward, nothing left but the trail byte", "ア"_sj + "b", "Ab", kBackward, 2, -1},
        {"backslash as a trail byte", "表示ソ"_sj, "\\", kForward, 0, -1},
        {"backslash after the characters", "表示ソ"_sj + "\\", "\\", kForward, 0, 6},
        {"backslash backward", "\\" + "表ソ"_sj, "\\", kBackward, 4, 0},
        {"vertical bar as a trail byte", "ポ"_sj, "|", kForward, 0, -1},
        {"a trail byte in the lead-byte set starts no hit", a2, "\x9f\x88", kForward, 0, -1},
        {"... backward either", a2, "\x9f\x88", kBackward, 3, -1},
        {"a character after one whose trail byte is a lead byte", a2, "亜"_sj, kForward, 1, 2},
        {"... backward", a2 + "x", "亜"_sj, kBackward, 3, 2},
        {"a pattern of two characters over a lead-byte run", "x" + a2 + a2, "亜亜"_sj, kForward, 2, 3},
        {"a pattern ending in a lone lead byte never ends inside a character", "ab"_sj + "ア"_sj, "ab\x83",
         kForward, 0, -1},
        {"... but takes a lone lead byte at the end of the text", "xab\x83", "ab\x83", kForward, 0, 1},
        {"a hit at the very start", "abc", "ab", kForward, 0, 0},
        {"a hit at the very end", "xxab", "ab", kForward, 0, 2},
        {"a hit at the very end, backward from beyond the text", "xxab", "ab", kBackward, 99, 2},
        {"a hit at the very start, backward", "abxx", "ab", kBackward, 1, 0},
        {"the empty pattern is never found", "abc", "", kForward, 0, -1},
        {"nor backward", "abc", "", kBackward, 2, -1},
        {"a pattern longer than the text", "ab", "abc", kForward, 0, -1},
        {"backward, a pattern longer than the text", "ab", "abc", kBackward, 1, -1},
    });
}

TEST(Grep, RangesOfForwardAndBackward)
{
    T_Grep grep;
    grep.SetPattern("ab");
    const std::string text = "xxabxxab";
    EXPECT_EQ(grep.FindForward(text, 0, 4), 2) << "To just past the hit";
    EXPECT_EQ(grep.FindForward(text, 0, 3), -1) << "To on the hit's last byte";
    EXPECT_EQ(grep.FindForward(text, 3), 6) << "from inside a hit";
    EXPECT_EQ(grep.FindForward(text, -5), 2) << "from before the text";
    EXPECT_EQ(grep.FindBackward(text, 3), 2) << "from the hit's last byte";
    EXPECT_EQ(grep.FindBackward(text, 6), 2) << "from inside a later hit";
    EXPECT_EQ(grep.FindBackward(text, 2), -1) << "from inside the hit";
    EXPECT_EQ(grep.FindBackward(text, -1), -1);
    EXPECT_EQ(grep.FindBackward("", 0), -1);
}

TEST(Grep, CaseFolding)
{
    const bool insensitive = false;
    RunTable({
        {"abc finds ABC", "xABC", "abc", kForward, 0, 1, insensitive},
        {"abc finds aBc", "xaBc", "abc", kForward, 0, 1, insensitive},
        {"ABC finds abc backward", "abcx", "ABC", kBackward, 3, 0, insensitive},
        {"case-sensitive abc does not find ABC", "ABC", "abc", kForward, 0, -1},
        {"ア does not find ヂ", "ヂ"_sj, "ア"_sj, kForward, 0, -1, insensitive},
        {"ヂ does not find ア", "ア"_sj, "ヂ"_sj, kForward, 0, -1, insensitive},
        {"... nor backward", "ア"_sj, "ヂ"_sj, kBackward, 1, -1, insensitive},
        {"a letter before ア", "xア"_sj, "Xア"_sj, kForward, 0, 0, insensitive},
        {"a letter before ヂ is no ア", "xヂ"_sj, "Xア"_sj, kForward, 0, -1, insensitive},
        {"ア itself", "ヂア"_sj, "ア"_sj, kForward, 0, 2, insensitive},
        {"a one-byte letter is not a folded trail byte", "ヂ"_sj, "A", kForward, 0, -1, insensitive},
        {"a one-byte letter in either case", "ヂa"_sj, "A", kForward, 0, 2, insensitive},
        {"no folding beyond the letters", "@", "`", kForward, 0, -1, insensitive},
        {"no folding of bytes above 0x7F", "\xc1", "\xe1", kForward, 0, -1, insensitive},
    });
}

TEST(Grep, WholeWord)
{
    const bool sensitive = true, whole = true;
    RunTable({
        {"a word character before the first hit", "xab ab", "ab", kForward, 0, 4, sensitive, whole},
        {"hiragana before hiragana", "かあい"_sj, "あい"_sj, kForward, 0, -1, sensitive, whole},
        {"katakana before hiragana", "カあい"_sj, "あい"_sj, kForward, 0, 2, sensitive, whole},
        {"a word ends at a double-byte character", "abあ"_sj, "ab", kForward, 0, 0, sensitive, whole},
        {"a word does not end in a word", "abc", "ab", kForward, 0, -1, sensitive, whole},
        {"the start of the text is a boundary", "ab cd", "ab", kForward, 0, 0, sensitive, whole},
        {"a word at the end of the text", "cd ab", "ab", kBackward, 4, 3, sensitive, whole},
        // A pattern's first character is judged by the alphanumeric test, which does not take "_";
        // the characters around a hit by the word-character set, which does.
        {"a leading underscore is not a word character", "x_a", "_a", kForward, 0, 1, sensitive, whole},
        {"... so a blank before it is no boundary", "x = _id;", "_id", kForward, 0, -1, sensitive, whole},
        {"... while a trailing one is", "a_ b", "a_", kForward, 0, 0, sensitive, whole},
        {"... and is judged alike after the hit", "a_b", "a_", kForward, 0, -1, sensitive, whole},
        {"half-width kana are judged alike on both sides", "xｱｲy"_sj, "ｱｲ"_sj, kForward, 0, 1, sensitive, whole},
        {"... and are no boundary", "ｳｱｲx"_sj, "ｱｲ"_sj, kForward, 0, -1, sensitive, whole},
        {"the character before is read from a known start", "亜"_sj + "ab", "ab", kForward, 0, 2, sensitive, whole},
        {"a double-byte character before a kanji word", "亜亜"_sj, "亜"_sj, kForward, 1, -1, sensitive, whole},
        {"the symbol row differs from kanji", "、亜"_sj, "亜"_sj, kForward, 0, 2, sensitive, whole},
        // The whole-word test does not apply to a one-byte pattern.
        {"a one-byte pattern inside a word", "cat a", "a", kForward, 0, 1, sensitive, whole},
        {"... backward", "a cat", "a", kBackward, 4, 3, sensitive, whole},
        {"a one-byte symbol at the end of the text", "-", "-", kForward, 0, 0, sensitive, whole},
        {"... backward", "x-", "-", kBackward, 1, 1, sensitive, whole},
        {"... still never inside a double-byte character", "ア"_sj, "A", kForward, 0, -1, sensitive, whole},
        {"a pattern ending in punctuation needs a change of class after it", "x. y.z", "y.", kForward, 0, 3,
         sensitive, whole},
        {"... which a blank is not", "y. ", "y.", kForward, 0, -1, sensitive, whole},
        {"case folding with whole words", "xAB ab", "Ab", kForward, 0, 4, false, whole},
    });
}

// The scan finds candidates by a pattern's rarest byte anywhere in the text and judges character
// starts only there: a candidate on a trail byte must fall, and candidates at the first and last
// window of a text longer than one vector step must stand.
TEST(Grep, CandidatesOfTheByteScan)
{
    const bool insensitive = false;
    const std::string longGap(100, 'x');
    std::string commonWord;
    for (int i = 0; i < 50; ++i)
        commonWord += "作成"_sj;
    RunTable({
        // 表 is 95 5C: its trail byte and a following "1" read as the pattern "\1".
        {"a candidate on a trail byte falls, the next stands", "表1"_sj + "\\1", "\\1", kForward, 0, 3},
        {"... backward", "\\1" + "表1"_sj, "\\1", kBackward, 4, 0},
        {"... and with nothing after it, nothing is found", longGap + "表1"_sj, "\\1", kForward, 0, -1},
        {"... nor backward", "表1"_sj + longGap, "\\1", kBackward, 101, -1},
        {"the first window of a long text", "ab" + longGap + "ab", "ab", kForward, 0, 0},
        {"the last window of a long text", "ab" + longGap + "ab", "ab", kForward, 1, 102},
        {"the last window, backward from the end", "ab" + longGap + "ab", "ab", kBackward, 103, 102},
        {"the first window, backward", "ab" + longGap + "ab", "ab", kBackward, 102, 0},
        {"a double-byte pattern at the last window", longGap + "議事録"_sj, "議事録"_sj, kForward, 0, 100},
        {"... behind a run of lead bytes", "x" + "亜亜亜"_sj + "議事録"_sj, "議事録"_sj, kForward, 0, 7},
        // Mixed letters with a rarer byte that does not fold: the scan looks for that byte.
        {"mixed letters and a double-byte character", longGap + "aB表"_sj, "Ab表"_sj, kForward, 0, 100, insensitive},
        {"... backward", "AB表"_sj + longGap, "ab表"_sj, kBackward, 103, 0, insensitive},
        {"... another character of the same lead byte is no match", longGap + "ab\x95\x7c", "ab表"_sj, kForward, 0, -1, insensitive},
        // Letters alone: both cases of the anchors are tested.
        {"letters only, at the last window", longGap + "NoTeBoOk", "notebook", kForward, 0, 100, insensitive},
        {"letters only, at the first window", "nOTEBOOK" + longGap, "NoteBook", kBackward, 107, 0, insensitive},
        {"a folded letter on a trail byte falls", "ヂbcd"_sj + longGap + "ABCD", "abcd", kForward, 0, 105, insensitive},
        // The rarest bytes of the pattern stand in a word the text holds everywhere else.
        {"its rarest bytes' word alone is no match", commonWord + "議事録作成"_sj, "議事録作成"_sj, kForward, 0, 200},
        {"... backward", "議事録作成"_sj + commonWord, "議事録作成"_sj, kBackward, 209, 0},
    });
}

TEST(Grep, LongPatternIsComparedWhole)
{
    std::string pattern(300, 'a');
    pattern[280] = 'b';
    std::string near = std::string(10, 'x') + std::string(300, 'a');  // differs only at 280
    std::string exact = std::string(10, 'x') + pattern;
    T_Grep grep;
    grep.SetPattern(pattern);
    EXPECT_EQ(grep.Len(), 300);
    EXPECT_EQ(grep.FindForward(near, 0), -1);
    EXPECT_EQ(grep.FindBackward(near, 309), -1);
    EXPECT_EQ(grep.FindForward(exact, 0), 10);
    EXPECT_EQ(grep.FindBackward(exact, 309), 10);

    // 255 bytes then a double-byte character: no cut inside it.
    const std::string a255(255, 'a');
    grep.SetPattern(a255 + "ア"_sj);
    EXPECT_EQ(grep.FindForward(a255 + "ヂ"_sj, 0), -1);
    EXPECT_EQ(grep.FindForward(a255 + std::string("\x83"), 0), -1);
    EXPECT_EQ(grep.FindForward("x" + a255 + "ア"_sj, 0), 1);
}

// The plain reading of the rules, one character at a time from the start of the text.
T_Grep::Pos Reference(std::string_view text, std::string_view pattern, bool caseSensitive, bool wholeWord,
                      bool forward, T_Grep::Pos from)
{
    auto fold = [&](unsigned char b) { return !caseSensitive && b >= 'a' && b <= 'z' ? b - 0x20 : b; };
    auto charLength = [](std::string_view t, size_t i) { return win::CharLengthAt(t, i); };
    auto classOf = [&](std::string_view t, size_t i) {
        if (i >= t.size())
            return T_Grep::kOtherByte;
        const auto b = static_cast<unsigned char>(t[i]);
        if (win::IsDBCSLeadByte(b))
            return T_Grep::CharClass(b << 8 | (i + 1 < t.size() ? static_cast<unsigned char>(t[i + 1]) : 0u));
        return T_Grep::CharClass(b);
    };
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i += charLength(text, i))
        starts.push_back(i);
    std::vector<T_Grep::Pos> hits;
    size_t lastPatternChar = 0;
    for (size_t j = 0; j < pattern.size(); j += charLength(pattern, j))
        lastPatternChar = j;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t s = starts[k];
        size_t i = s, j = 0;
        bool equal = true;
        while (equal && j < pattern.size()) {
            if (i >= text.size()) {
                equal = false;
                break;
            }
            const size_t tl = charLength(text, i), pl = charLength(pattern, j);
            if (tl != pl)
                equal = false;
            else if (pl == 1)
                equal = fold(static_cast<unsigned char>(text[i])) == fold(static_cast<unsigned char>(pattern[j]));
            else
                equal = text.substr(i, 2) == pattern.substr(j, 2);
            i += tl;
            j += pl;
        }
        if (!equal || pattern.empty())
            continue;
        if (wholeWord && pattern.size() >= 2) {
            const T_Grep::TCharClass firstClass = pattern[0] == '_' ? T_Grep::kOtherByte : classOf(pattern, 0);
            if (k > 0 && classOf(text, starts[k - 1]) == firstClass)
                continue;
            if (classOf(text, i) == classOf(pattern, lastPatternChar))
                continue;
        }
        hits.push_back(static_cast<T_Grep::Pos>(s));
    }
    const auto n = static_cast<T_Grep::Pos>(pattern.size());
    if (forward) {
        for (T_Grep::Pos h : hits)
            if (h >= from)
                return h;
    } else {
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (*it + n - 1 <= from)
                return *it;
    }
    return -1;
}

// Texts of characters that trip byte-wise searches (trail bytes "A", "a", "\", "|", trail bytes
// in the lead-byte set, half-width kana, letters of both cases), long enough for the vector scan
// and its tail, with patterns cut from them and all four options, both directions, from every
// tenth position. `fillerShare` percent of the pieces are a plain "x" that spreads the others apart.
const std::vector<std::string>& TrickyPieces()
{
    static const std::vector<std::string> pieces = {"A", "a", "b", "B", "_", " ", "\\", "|", "ア"_sj,
                                                    "ヂ"_sj, "亜"_sj, "ソ"_sj, "ポ"_sj, "ｱ"_sj, "あ"_sj, "、"_sj,
                                                    "\x9f", "\x88"};
    return pieces;
}

void AgreeWithCharacterByCharacterReading(int rounds, size_t maxLength, size_t maxPattern, int fillerShare,
                                          const std::vector<std::string>& pieces = TrickyPieces())
{
    std::mt19937 random(7);
    T_Grep grep;
    for (int round = 0; round < rounds; ++round) {
        std::string text;
        const size_t length = 1 + random() % maxLength;
        while (text.size() < length)
            text += static_cast<int>(random() % 100) < fillerShare ? "x" : pieces[random() % pieces.size()];
        const size_t start = random() % text.size();
        const std::string pattern = text.substr(start, 1 + random() % maxPattern);
        for (int options = 0; options < 4; ++options) {
            const bool caseSensitive = options & 1, wholeWord = options & 2;
            grep.SetPattern(pattern);
            grep.SetCaseSensitive(caseSensitive);
            grep.WholeWord = wholeWord;
            for (T_Grep::Pos from = 0; from < static_cast<T_Grep::Pos>(text.size()); from += 10) {
                ASSERT_EQ(grep.FindForward(text, from), Reference(text, pattern, caseSensitive, wholeWord, true, from))
                    << "forward " << round << " " << options << " " << from;
                ASSERT_EQ(grep.FindBackward(text, from),
                          Reference(text, pattern, caseSensitive, wholeWord, false, from))
                    << "backward " << round << " " << options << " " << from;
            }
        }
    }
}

TEST(Grep, AgreesWithCharacterByCharacterReading)
{
    AgreeWithCharacterByCharacterReading(300, 90, 4, 0);
}

// Long texts where the pattern's bytes are now far apart, now close together, so that the scan
// both steps far with memchr and turns to testing both anchors of many windows at once.
TEST(Grep, AgreesWithCharacterByCharacterReadingOverLongTexts)
{
    AgreeWithCharacterByCharacterReading(60, 700, 20, 85);
}

// Long runs of bytes that may all be lead bytes ("亜" is 0x88 0x9F), broken now and then by a lone
// lead byte that shifts the pairing, or by a plain byte: whether a place starts a character is
// decided far back, across several of the blocks in which the run is measured, and a search in
// either direction reuses the run it measured before.
TEST(Grep, AgreesWithCharacterByCharacterReadingOverLongRunsOfLeadBytes)
{
    const std::vector<std::string> pieces = {"亜"_sj, "亜"_sj, "亜"_sj, "亜"_sj, "亜"_sj, "亜"_sj, "亜"_sj,
                                             "亜"_sj, "\x88", "\x9f", "a"};
    AgreeWithCharacterByCharacterReading(60, 400, 6, 2, pieces);
}

} // namespace
