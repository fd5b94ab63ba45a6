/*
 * Checks the word groups behind fuzzy search, in which the words of a group count as equal.
 * Built-in character tables are compared by size and by sample groups, and the options are mapped
 * to the ordered list of tables they select. User dictionary text is then parsed into groups,
 * first from strings and afterwards from files in a temporary folder. The last test joins both
 * paths: one setup call fills a character dictionary from the tables and a synonym dictionary from
 * the chosen files. Expected words are written in UTF-8 and converted, since the dictionaries hold
 * code page 932 bytes.
 */
#include "automation/FuzzyDic.h"

#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace orrelin;
using namespace win::literals;

namespace {

using TGroup = T_DicList::TGroup;
using Utf8Group = std::vector<const char*>;

TGroup Sjis(const Utf8Group& words)
{
    TGroup group;
    for (const char* word : words)
        group.push_back(win::Utf8ToSjis(word));
    return group;
}

// Joins a group into one UTF-8 line, so that a failed comparison prints readable words instead of
// code page 932 bytes.
std::string Show(const TGroup& group)
{
    std::string out;
    for (const std::string& word : group)
        out += (out.empty() ? "" : ", ") + win::SjisToUtf8(word);
    return out;
}

struct TableCase {
    TCharTable table;
    size_t count;
    Utf8Group first;
    Utf8Group last;
    size_t index = 0;  // a group inside worth a look, when `inside` is given
    Utf8Group inside = {};
};

// Pins each table by its group count, its first and last group and, for some, one group in
// between. Word order within a group counts too, because the joined texts are compared.
TEST(FuzzyDic, EveryBuiltInTableHoldsItsGroups)
{
    using enum TCharTable;
    const TableCase cases[] = {
        {LettersWidth, 52, {"Ａ", "A"}, {"ｚ", "z"}, 26, {"ａ", "a"}},
        {LettersWidthCase, 26, {"Ａ", "ａ", "A", "a"}, {"Ｚ", "ｚ", "Z", "z"}},
        {LettersCase, 52, {"Ａ", "ａ"}, {"Z", "z"}, 25, {"Ｚ", "ｚ"}},
        {DigitsWidthNumerals, 10, {"0", "０", "零"}, {"9", "９", "九", "⑨", "Ⅸ"}, 5, {"5", "５", "五", "⑤", "Ⅴ", "伍"}},
        {DigitsWidth, 10, {"0", "０"}, {"9", "９"}},
        {DigitsNumerals, 10, {"０", "零"}, {"９", "九", "⑨", "Ⅸ"}, 2, {"２", "二", "②", "Ⅱ", "弐"}},
        {Symbols, 34, {"　", " "}, {"」", "』", "｣"}, 30, {",", "､", "、", "，"}},
        {HyphensWidth, 1, {"-", "ｰ", "－", "ー"}, {"-", "ｰ", "－", "ー"}},
        {HyphensWidthWave, 1, {"-", "ｰ", "－", "ー", "～"}, {"-", "ｰ", "－", "ー", "～"}},
        {HyphensWidthApart, 2, {"-", "－"}, {"ｰ", "ー"}},
        {HyphensNarrowWide, 2, {"-", "ｰ"}, {"－", "ー"}},
        {HyphensNarrowWideWave, 2, {"-", "ｰ"}, {"－", "ー", "～"}},
        {KanaVoicedBoth, 24, {"ん", "ン", "ﾝ"}, {"ぽ", "ほ゜", "ほﾟ", "ポ", "ホ゜", "ホﾟ", "ﾎ゜", "ﾎﾟ"},
         1, {"が", "か゛", "かﾞ", "ガ", "カ゛", "カﾞ", "ｶ゛", "ｶﾞ"}},
        {KanaBothSizes, 49, {"あ", "ア", "ｱ", "ぁ", "ァ", "ｧ"}, {"ﾟ", "゜"}, 17, {"つ", "ツ", "ﾂ", "っ", "ッ", "ｯ"}},
        {KanaBoth, 58, {"あ", "ア", "ｱ"}, {"ﾟ", "゜"}, 53, {"ヰ", "ゐ", "うぃ", "ウィ", "ｳｨ", "ウｨ", "ｳィ"}},
        {HiraganaVoiced, 23, {"が", "か゛", "かﾞ"}, {"ぽ", "ほ゜", "ほﾟ"},
         7, {"ず", "す゛", "すﾞ", "づ", "つ゛", "つﾞ", "っ゛", "っﾞ"}},
        {KatakanaVoiced, 23, {"ガ", "カ゛", "カﾞ", "ｶ゛", "ｶﾞ"}, {"ポ", "ホ゜", "ホﾟ", "ﾎ゜", "ﾎﾟ"},
         15, {"ブ", "フ゛", "フﾞ", "ﾌ゛", "ﾌﾞ", "ヴ", "ウ゛", "ウﾞ", "ｳ゛", "ｳﾞ"}},
        {HiraganaSizes, 9, {"あ", "ぁ"}, {"よ", "ょ"}},
        {KatakanaSizes, 50, {"ア", "ｱ", "ァ", "ｧ"}, {"ﾟ", "゜"}, 42, {"ロ", "ﾛ"}},
        {Katakana, 59, {"ア", "ｱ"}, {"ﾟ", "゜"}, 52, {"ワ", "ﾜ", "ウァ", "ウｧ", "ｳァ", "ｳｧ"}},
    };
    // Ties the list to the number of tables, so a table added without a case here stops the test.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kCharTableCount));
    for (const TableCase& c : cases) {
        const auto& groups = CharTableGroups(c.table);
        const int t = static_cast<int>(c.table);
        // Has to be an ASSERT: front() and back() below are undefined on an empty table.
        ASSERT_EQ(groups.size(), c.count) << t;
        EXPECT_EQ(Show(groups.front()), Show(Sjis(c.first))) << t;
        EXPECT_EQ(Show(groups.back()), Show(Sjis(c.last))) << t;
        if (!c.inside.empty()) {
            EXPECT_EQ(Show(groups.at(c.index)), Show(Sjis(c.inside))) << t;
        }
    }
}

TEST(FuzzyDic, EveryBuiltInWordIsCodePage932)
{
    for (int t = 0; t < kCharTableCount; ++t) {
        for (const TGroup& group : CharTableGroups(static_cast<TCharTable>(t))) {
            // A group of one word would make nothing equal to anything else.
            EXPECT_GE(group.size(), 2u) << t << ": " << Show(group);
            for (const std::string& word : group) {
                EXPECT_FALSE(word.empty()) << t;
                // A character the code page lacks would have become "?".
                EXPECT_TRUE(word == "?" || word.find('?') == std::string::npos) << t << ": " << Show(group);
                // Going to UTF-8 and back must give the same bytes, which catches a word holding
                // half a character or a code that converts back to a different one.
                EXPECT_EQ(win::Utf8ToSjis(win::SjisToUtf8(word)), word) << t;
            }
        }
    }
    // The two marks the hyphen tables tell apart by width, and the wave dash.
    EXPECT_EQ(CharTableGroups(TCharTable::HyphensWidthWave)[0][4], "\x81\x60");
    EXPECT_EQ(CharTableGroups(TCharTable::Symbols)[22][1], "\x81\x8f");  // ￥
}

// The whole list is compared, so the order of the tables matters as well as the choice. Related
// options merge into one table instead of adding up: digit widths together with numerals give
// DigitsWidthNumerals, not DigitsWidth and DigitsNumerals. Digit widths without a hyphen option
// still bring in HyphensWidthApart. eFUZZY_NOCASE concerns kana sizes; letter case depends on the
// separate flag.
TEST(FuzzyDic, OptionsChooseTheTables)
{
    using enum TFuzzyOption;
    using enum TCharTable;
    const struct {
        const char* what;
        TFuzzyOptions fuzzys;
        bool caseSensitive;
        std::vector<TCharTable> tables;
    } cases[] = {
        {"nothing, case-insensitive", {}, false, {LettersCase, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"nothing, case-sensitive", {}, true, {HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"letter widths, case-insensitive", {eFUZZY_ZENHAN_ALPHA}, false,
         {LettersWidthCase, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"letter widths, case-sensitive", {eFUZZY_ZENHAN_ALPHA}, true,
         {LettersWidth, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"digit widths and numerals", {eFUZZY_ZENHAN_NUM, eFUZZY_ZENNUM}, true,
         {DigitsWidthNumerals, HyphensWidthApart, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"digit widths", {eFUZZY_ZENHAN_NUM}, true,
         {DigitsWidth, HyphensWidthApart, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"numerals alone", {eFUZZY_ZENNUM}, true, {DigitsNumerals, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"symbols", {eFUZZY_ZENHAN_SYMBOL}, true, {Symbols, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"hyphens with widths", {eFUZZY_ZENHAN_NUM, eFUZZY_HYPHEN, eFUZZY_HYPHENEX}, true,
         {DigitsWidth, HyphensWidth, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"hyphens and wave with widths", {eFUZZY_ZENHAN_NUM, eFUZZY_HYPHENEX}, true,
         {DigitsWidth, HyphensWidthWave, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"hyphens, the plain option wins", {eFUZZY_HYPHEN, eFUZZY_HYPHENEX}, true,
         {HyphensNarrowWide, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"hyphens and wave", {eFUZZY_HYPHENEX}, true,
         {HyphensNarrowWideWave, HiraganaVoiced, KatakanaVoiced, Katakana}},
        {"hiragana with katakana and sizes", {eFUZZY_HIRAKANA, eFUZZY_NOCASE}, true, {KanaVoicedBoth, KanaBothSizes}},
        {"hiragana with katakana", {eFUZZY_HIRAKANA}, true, {KanaVoicedBoth, KanaBoth}},
        {"kana sizes", {eFUZZY_NOCASE}, true, {HiraganaVoiced, KatakanaVoiced, HiraganaSizes, KatakanaSizes}},
        {"user dictionaries choose no table", {eFUZZY_CUSTOM1, eFUZZY_CUSTOM4}, true,
         {HiraganaVoiced, KatakanaVoiced, Katakana}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FuzzyCharTables(c.fuzzys, c.caseSensitive), c.tables) << c.what;
}

std::vector<std::string> GroupsShown(const T_DicList& dic)
{
    std::vector<std::string> shown;
    for (const TGroup& group : dic.Groups())
        shown.push_back(Show(group));
    return shown;
}

// Each line becomes one group. Comments are cut before quotes are read, so "a // b" in quotes
// leaves just a, even without its closing quote. The scan has to step by characters: in \x82//x
// the first slash is the trail byte of 0x82, which leaves a single slash and no comment. A lead
// byte at the end of a line must not swallow the line break, or the next line would join its
// group. The text with a NUL is built with an explicit length of 9, as a plain literal would end
// at the NUL.
TEST(FuzzyDic, UserDictionaryText)
{
    const struct {
        const char* what;
        std::string text;
        std::vector<TGroup> groups;
    } cases[] = {
        {"a line with a comment", "PC, パソコン // computers"_sj, {{"PC", "パソコン"_sj}}},
        {"comments and blank lines only", "// words\r\n\r\n   \t\r\n  // more\r\n", {}},
        {"commas and blanks separate words", "a b,c\r\n  d  ", {{"a", "b", "c"}, {"d"}}},
        {"every kind of line end", "a\rb\nc\r\n\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"quotes hold blanks and commas", "\"New York\", NY", {{"New York", "NY"}}},
        {"a doubled quote is one quote", "\"say \"\"hi\"\"\" x", {{"say \"hi\"", "x"}}},
        {"the comment is cut also inside quotes", "\"a // b\", c", {{"a"}}},
        {"a slash as a trail byte starts no comment", "\x82//x", {{"\x82//x"}}},
        {"a stray NUL costs the rest of its line only", std::string("a\0b, c\r\nd", 9), {{"a"}, {"d"}}},
        {"a lone lead byte at a line end stays in its word", "ab\x82\r\ncd", {{"ab\x82"}, {"cd"}}},
        {"a trailing comma gives an empty word", "x,", {{"x", ""}}},
        {"blanks and control characters trimmed", "\x01\t x y \x7f", {{"x", "y", "\x7f"}}},
    };
    for (const auto& c : cases) {
        // A new list for each case, because parsing adds to the groups already there.
        T_DicList dic;
        AddUserDicGroups(dic, c.text);
        // Compares the groups themselves, not their joined text: one word "New York, NY" and the
        // two words "New York" and "NY" would look the same once joined.
        EXPECT_EQ(dic.Groups(), c.groups) << c.what;
    }
}

// The list is cleaned in place. Five lines go in and three remain: "//" is empty once its comment
// is cut, and the blank line goes as well, while the others keep their order and lose the blanks
// around them.
TEST(FuzzyDic, CleanDicLinesKeepsOrderAndDropsEmptyLines)
{
    vcl::TStringList lines;
    lines.SetText("  one // 1\r\n//\r\n\ttwo\r\n\r\nthree//");
    CleanDicLines(lines);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "three");
}

// GoogleTest builds a new fixture for each test, so each one gets its own folder, which
// QTemporaryDir removes with its contents when the fixture is destroyed.
class UserDictionaryFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, std::string_view bytes)
    {
        const std::string path = win::QStringToSjis(folder_.path()) + "/" + name;
        win::WriteFileAtomic(path, bytes);
        return path;
    }
    // Only names a file in the folder without creating it, which serves for the missing file and
    // for the pipe.
    std::string Path(const std::string& name) const { return win::QStringToSjis(folder_.path()) + "/" + name; }

    QTemporaryDir folder_;
};

TEST_F(UserDictionaryFiles, LoadedOnlyWhenChosenAndPresent)
{
    using enum TFuzzyOption;
    const std::string words = Write("words.txt", "PC, パソコン // computers\r\n"_sj);
    const std::string comments = Write("comments.txt", "// nothing yet\r\n\r\n");
    // Opening a pipe for reading normally blocks until something opens it for writing. Nothing
    // does here, so a loader that tried to read it would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(Path("pipe.txt").c_str(), 0600), 0);
    const struct {
        const char* what;
        TFuzzyOptions fuzzys;
        std::string file;
        int groups;
    } cases[] = {
        {"chosen and present", {eFUZZY_CUSTOM2}, words, 1},
        {"not chosen", {eFUZZY_CUSTOM1, eFUZZY_CUSTOM3}, words, 0},
        {"missing", {eFUZZY_CUSTOM2}, Path("missing.txt"), 0},
        {"a folder", {eFUZZY_CUSTOM2}, win::QStringToSjis(folder_.path()), 0},
        {"no regular file: skipped, never waited for", {eFUZZY_CUSTOM2}, Path("pipe.txt"), 0},
        {"no name", {eFUZZY_CUSTOM2}, "", 0},
        {"comments only", {eFUZZY_CUSTOM2}, comments, 0},
    };
    for (const auto& c : cases) {
        T_FuzzyDics dics;
        // The slot number counts from 0, so 1 goes with eFUZZY_CUSTOM2. The case that chooses only
        // the options on either side of it loads nothing.
        LoadCustomDic(dics, c.fuzzys, 1, c.file);
        EXPECT_EQ(dics.SynonymDic.Count(), c.groups) << c.what;
        // The flag follows the groups, not the file: a dictionary that exists but holds only
        // comments leaves it off.
        EXPECT_EQ(dics.UseSynonymDic, c.groups > 0) << c.what;
    }
}

TEST_F(UserDictionaryFiles, SetupFillsBothDictionariesAfresh)
{
    using enum TFuzzyOption;
    R_Fuzzy fuzzy;
    // Of the three user dictionaries chosen, the third is missing and must not keep the fourth
    // from loading. The second exists but is not chosen, so its words must not turn up.
    fuzzy.Fuzzys = {eFUZZY_HIRAKANA, eFUZZY_CUSTOM1, eFUZZY_CUSTOM3, eFUZZY_CUSTOM4};
    fuzzy.Custom[0] = Write("first.txt", "a, b");
    fuzzy.Custom[1] = Write("second.txt", "not chosen");
    fuzzy.Custom[2] = Path("missing.txt");
    fuzzy.Custom[3] = Write("fourth.txt", "c d\r\ne f");

    T_FuzzyDics dics;
    // Leftovers in both dictionaries show that setup empties them first; otherwise the counts and
    // the first group checked below would be off.
    dics.CharDic.AddGroups("left,over");
    dics.SynonymDic.AddGroups("left,over");
    SetupFuzzyDic(dics, fuzzy, TFindOptions{TFindOption::eFIND_CASE});
    EXPECT_TRUE(dics.UseFuzzyCharDic);
    EXPECT_TRUE(dics.UseSynonymDic);
    EXPECT_EQ(GroupsShown(dics.SynonymDic), (std::vector<std::string>{"a, b", "c, d", "e, f"}));
    // With eFIND_CASE no letter table is added, which leaves the two kana tables: 24 and 58
    // groups, 82 in all.
    const size_t expected = CharTableGroups(TCharTable::KanaVoicedBoth).size() + CharTableGroups(TCharTable::KanaBoth).size();
    ASSERT_EQ(static_cast<size_t>(dics.CharDic.Count()), expected);
    EXPECT_EQ(dics.CharDic[0], CharTableGroups(TCharTable::KanaVoicedBoth)[0]);

    fuzzy.Fuzzys = {};
    // A second setup on the same object with nothing chosen must drop the synonyms of the first.
    // Without eFIND_CASE the letter case table now comes first in the character dictionary.
    SetupFuzzyDic(dics, fuzzy, {});
    EXPECT_FALSE(dics.UseSynonymDic);
    EXPECT_EQ(dics.SynonymDic.Count(), 0);
    EXPECT_EQ(dics.CharDic[0], CharTableGroups(TCharTable::LettersCase)[0]);
}

} // namespace
