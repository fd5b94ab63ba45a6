/*
 * Runs text searches on code page 932 strings and checks where the hit begins, how many bytes it
 * covers and which error a bad pattern raises. The searches go through one entry point that takes
 * a direction, an option set and a start offset, and that hands the hit's length back through its
 * last argument. Offsets and lengths count bytes, so a double-byte character counts as two. The
 * fuzzy settings stay in force from one call to the next, so a test that sets them clears them
 * again before it ends.
 */
#include "automation/Find.h"

#include "automation/bmRegExp.h"
#include "platform/win/Codepage932.h"
#include "support/FileBytes.h"
#include "support/FindOptionSets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using enum TFindOption;

namespace {

struct FindCase {
    const char* what;
    std::string text;
    std::string pattern;
    int direction;
    TFindOptions options;
    // Byte offset of the current hit: a forward search looks only beyond it, so -1 takes in the
    // whole text and 0 on "abc" lets an empty pattern match at 1.
    int64_t start;
    int64_t expected;
    int64_t expectedLen = -1;  // -1: not checked
};

using testsupport::kPlain;
const TFindOptions kRegex{eFIND_CASE, eFIND_REXP};
// Leaving out eFIND_CASE is what asks for case folding; no option stands for it.
const TFindOptions kRegexNoCase{eFIND_REXP};
const TFindOptions kFuzzy{eFIND_CASE, eFIND_FUZZY};

// Each case runs on the shared matchers after the one before it, as searches do in the program:
// every call must set all that it relies on.
TEST(FindInText, DispatchesAndPlacesHitsAsTheCallersExpect)
{
    // Two bytes in code page 932, so a + "x" + a is five bytes long with hits at 0 and 3.
    // Searching on from 0 passes offset 1, the first character's trail byte, which must not be
    // taken for the start of a character.
    const std::string a = "あ"_sj;
    const std::string longPattern(300, 'q');
    const std::vector<FindCase> cases = {
        {"empty plain pattern is never found", "abc", "", 1, kPlain, -1, -1},
        {"empty regex matches at the start", "abc", "", 1, kRegex, -1, 0, 0},
        {"empty regex matches after the current hit", "abc", "", 1, kRegex, 0, 1, 0},
        {"regex from the last byte: an empty match at the end", "abc", "x*", 1, kRegex, 2, 3, 0},
        {"regex from the last byte: nothing else", "abc", "b", 1, kRegex, 2, -1},
        {"regex resumes after a double-byte hit", a + "x" + a, a, 1, kRegex, 0, 3, 2},
        {"plain never reports a hit on a trail byte", a + "x" + a, a, 1, kPlain, 0, 3, 2},
        {"plain backward: a hit ending before Start", "abcabc", "bc", -1, kPlain, 3, 1, 2},
        {"plain backward: a hit overlapping Start is not", "abcabc", "bc", -1, kPlain, 2, -1},
        {"regex backward: a hit beginning before Start may reach past it", "abcabc", "bc", -1, kRegex, 2, 1, 2},
        {"regex backward: the last match before Start", "abcabc", "bc", -1, kRegex, 5, 4, 2},
        {"^ matches at the first byte searched after a restart", "xab", "^a", 1, kRegex, 0, 1, 1},
        {"case-insensitive regex folds letters written plainly", "xAy", "a", 1, kRegexNoCase, -1, 1, 1},
        {"case-insensitive regex keeps bracket letters' case", "BX bX", "[a-c]x", 1, kRegexNoCase, -1, 3, 2},
        {"case-sensitive regex after a case-insensitive one", "xAya", "a", 1, kRegex, -1, 3, 1},
        {"plain case-insensitive", "xABC", "b", 1, TFindOptions{}, -1, 2, 1},
        {"fuzzy without regex takes the plus sign literally", "aab a+b", "a+b", 1, kFuzzy, -1, 4, 3},
        {"fuzzy with regex keeps the operators", "aab a+b", "a+b", 1, TFindOptions{eFIND_FUZZY, eFIND_REXP, eFIND_CASE}, -1, 0, 3},
        {"plain long pattern: the whole length", longPattern + "!", longPattern, 1, kPlain, -1, 0, 300},
    };
    for (const FindCase& c : cases) {
        int64_t len = -1;
        EXPECT_EQ(FindInText(c.text, c.pattern, c.direction, c.options, c.start, len), c.expected) << c.what;
        // The length is compared only where a hit is expected and the case names one.
        if (c.expected >= 0 && c.expectedLen >= 0) {
            EXPECT_EQ(len, c.expectedLen) << c.what;
        }
    }
}

TEST(FindInText, MalformedPatternsRaiseTheParsersMessage)
{
    int64_t len = 0;
    EXPECT_THROW(FindInText("abc", "(a", 1, kRegex, -1, len), ERegExpParser);
    try {
        // 0x82 opens a double-byte character, and here the pattern ends before its second byte.
        FindInText("abc", std::string("a\x82"), 1, kFuzzy, -1, len);
        FAIL() << "a lone lead byte at the end of a fuzzy pattern";
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.Message(), "不正な２バイト文字コードです。"_sj);
    }
    // The next search works: the failed pattern left nothing behind.
    EXPECT_EQ(FindInText("xab", "ab", 1, kRegex, -1, len), 1);
}

// A pattern is rewritten before it is parsed (letters of either case, dictionary words); the
// fault is still named in the pattern the user typed, at the character where it lies.
TEST(FindInText, AFaultIsPlacedInThePatternAsTyped)
{
    struct ErrorCase {
        std::string pattern;
        TFindOptions options;
        std::string (*message)();
        // Position counts bytes while the shown text counts characters. In "あいa)" the stray
        // parenthesis is byte 6 but character 4. A missing closer is placed one past the end, so
        // "(abc" gives 5.
        std::size_t position;  // 1-based byte of the pattern
        std::string shown;     // what the user reads after the message
    };
    const TFindOptions kFuzzyRegex{eFIND_FUZZY, eFIND_REXP};
    const ErrorCase cases[] = {
        {"(abc", kRegexNoCase, re_msg::NeedRightParen, 5, " (\"(abc\" の5文字目)"_sj},
        {"(abc", kRegex, re_msg::NeedRightParen, 5, " (\"(abc\" の5文字目)"_sj},
        {"[xyz", kRegexNoCase, re_msg::NeedRightBracket, 5, " (\"[xyz\" の5文字目)"_sj},
        {"ab)cd", kRegexNoCase, re_msg::ExtraChars, 3, " (\"ab)cd\" の3文字目)"_sj},
        {"ab**", kRegexNoCase, re_msg::NeedCharOrLeftParen, 4, " (\"ab**\" の4文字目)"_sj},
        {"x[z-a]", kRegexNoCase, re_msg::BadRange, 3, " (\"x[z-a]\" の3文字目)"_sj},
        {"あいa)"_sj, kRegexNoCase, re_msg::ExtraChars, 6, " (\"あいa)\" の4文字目)"_sj},
        {"(abc", kFuzzyRegex, re_msg::NeedRightParen, 5, " (\"(abc\" の5文字目)"_sj},
        {"a\\x", kFuzzyRegex, re_msg::BadHex, 2, " (\"a\\x\" の2文字目)"_sj},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        int64_t len = 0;
        try {
            FindInText("abc abc", c.pattern, 1, c.options, -1, len);
            ADD_FAILURE() << "no error";
        } catch (const ERegExpParser& e) {
            EXPECT_EQ(e.Message(), c.message());
            EXPECT_EQ(e.Position, c.position);
            // The exception must carry the typed pattern, not the rewritten one, or the position
            // would point into a text the user never saw.
            EXPECT_EQ(e.Pattern, c.pattern);
            EXPECT_EQ(RegExpErrorMessage(e), c.message() + c.shown);
        }
    }
}

TEST(FindInText, FuzzySearchUsesTheSettingsTables)
{
    R_Fuzzy fuzzy;
    fuzzy.Fuzzys.Include(TFuzzyOption::eFUZZY_ZENHAN_ALPHA);
    SetFindFuzzySettings(&fuzzy);
    int64_t len = 0;
    // The narrow pattern finds the wide letters at 2, and the length is 4 because each of them
    // takes two bytes. Once the settings are cleared, the same search finds nothing.
    EXPECT_EQ(FindInText("xx" + "ＡＢ"_sj, "AB", 1, kFuzzy, -1, len), 2);
    EXPECT_EQ(len, 4);
    SetFindFuzzySettings(nullptr);
    EXPECT_EQ(FindInText("xx" + "ＡＢ"_sj, "AB", 1, kFuzzy, -1, len), -1);
    EXPECT_TRUE(TextContains("xxAB", "ab", TFindOptions{}));
    EXPECT_FALSE(TextContains("xxAB", "ab", kPlain));
}

// A search hit by hit reuses its setup, but a user dictionary that changed on disk between two
// searches is read again.
TEST(FindInText, AChangedUserDictionaryIsReadAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string dic = dir.filePath("synonyms.txt").toStdString();
    testsupport::Spit(dic, "PC,パソコン\r\n"_sj);
    R_Fuzzy fuzzy;
    fuzzy.Fuzzys.Include(TFuzzyOption::eFUZZY_CUSTOM1);
    fuzzy.Custom[0] = dic;
    SetFindFuzzySettings(&fuzzy);
    const std::string text = "電脳とパソコン"_sj;
    int64_t len = 0;
    // "電脳と" fills the first six bytes, so the synonym パソコン begins at 6. After the rewrite PC
    // stands for 電脳, found at 0 with length 4. The settings are not set again in between, so the
    // search itself has to notice the new file.
    EXPECT_EQ(FindInText(text, "PC", 1, kFuzzy, -1, len), 6);
    testsupport::Spit(dic, "PC,電脳\r\n"_sj);
    EXPECT_EQ(FindInText(text, "PC", 1, kFuzzy, -1, len), 0);
    EXPECT_EQ(len, 4);
    SetFindFuzzySettings(nullptr);
}

} // namespace
