#include "automation/AwkStr.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>

namespace orrelin {
namespace {

using namespace win::literals;

struct RewriteCase {
    std::string pattern;
    std::string result;
};

class RegExpPreProcessor : public ::testing::Test {
protected:
    RegExpPreProcessor()
    {
        chars.AddGroup({"Ａ"_sj, "ａ"_sj, "A", "a"});
        chars.AddGroup({"b", "B"});
        chars.AddGroup({"a.b", "x"});  // never reached for "a": an earlier group wins
        synonyms.AddGroup({"cat", "dog"});
        synonyms.AddGroup({"表"_sj, "表面"_sj});
        pre.CharDics().push_back(&chars);
        pre.SynonymDics().push_back(&synonyms);
    }
    std::string Rewrite(const std::string& pattern)
    {
        pre.SetText(pattern);
        pre.Run();
        return pre.Result();
    }

    T_DicList chars;
    T_DicList synonyms;
    TREPreProcessor pre;
};

TEST_F(RegExpPreProcessor, CharacterDictionaries)
{
    pre.UseFuzzyCharDic = true;
    const RewriteCase cases[] = {
        {"Acd", "(Ａ|ａ|A|a)cd"_sj},
        {"ab", "(Ａ|ａ|A|a)(b|B)"_sj},
        {"[ab]c", "[ab]c"},                     // bracket expressions stay as they are
        {"[^b]a", "[^b](Ａ|ａ|A|a)"_sj},
        {"\\x41", "(Ａ|ａ|A|a)"_sj},              // a character written as an escape
        {"c*|(d)", "c*|(d)"},
        {"ａ"_sj, "(Ａ|ａ|A|a)"_sj},
        {"ア"_sj, "ア"_sj},                      // trail byte 0x41 is no "A"
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rewrite(c.pattern), c.result) << c.pattern;
}

TEST_F(RegExpPreProcessor, SynonymsFirstThenCharacters)
{
    pre.UseSynonymDic = true;
    EXPECT_EQ(Rewrite("a cat"), "a (cat|dog)");
    EXPECT_EQ(Rewrite("表"_sj), "(表|表面)"_sj);
    pre.UseFuzzyCharDic = true;
    EXPECT_EQ(Rewrite("cat"), "(c(Ａ|ａ|A|a)t|dog)"_sj);
}

TEST_F(RegExpPreProcessor, WordsAreQuoted)
{
    T_DicList dic;
    dic.AddGroup({"a.b", "c|d"});
    pre.SynonymDics() = {&dic};
    pre.UseSynonymDic = true;
    EXPECT_EQ(Rewrite("xa\\.b"), "x(a\\.b|c\\|d)");
}

TEST_F(RegExpPreProcessor, MalformedPatternRaises)
{
    pre.UseFuzzyCharDic = true;
    EXPECT_THROW(Rewrite("a[b"), ERegExpParser);
}

// Every byte of the rewritten pattern leads back to the pattern as set: a copied byte to itself,
// a run put through the dictionaries to the run's first byte, the end to the end, through both
// rewrites.
TEST_F(RegExpPreProcessor, ResultPositionsLeadBackToThePattern)
{
    pre.UseSynonymDic = true;
    pre.UseFuzzyCharDic = true;
    ASSERT_EQ(Rewrite("(cat)*[ab]b|"), "((c(Ａ|ａ|A|a)t|dog))*[ab](b|B)|"_sj);
    const std::string& result = pre.Result();
    const auto sourceOf = [&](std::string_view piece) { return pre.SourcePosition(result.find(piece) + 1); };
    EXPECT_EQ(pre.SourcePosition(1), 1u);           // (
    EXPECT_EQ(sourceOf("(c(Ａ"_sj), 2u);          // the synonyms of cat
    EXPECT_EQ(sourceOf("|dog"), 2u);
    EXPECT_EQ(sourceOf(")*"), 5u);
    EXPECT_EQ(sourceOf("*"), 6u);
    EXPECT_EQ(sourceOf("ab]"), 8u);
    EXPECT_EQ(sourceOf("(b|B)"), 11u);
    EXPECT_EQ(pre.SourcePosition(result.size()), 12u);      // the last |
    EXPECT_EQ(pre.SourcePosition(result.size() + 1), 13u);  // the end
}

// A fault found while rewriting is placed in the pattern as set, also in the second rewrite,
// which reads the first one's result: here a character-dictionary word cut after a lead byte,
// met when a run holds a q. A run put through the dictionaries is placed at its first byte.
TEST_F(RegExpPreProcessor, AFaultWhileRewritingIsPlacedInThePattern)
{
    chars.AddGroup({std::string("q\x82")});
    pre.UseSynonymDic = true;
    pre.UseFuzzyCharDic = true;
    struct Case {
        std::string pattern;
        std::size_t position;
    };
    const Case cases[] = {{"cat[b", 6}, {"ab\\xg", 3}, {"(cat)q", 6}, {"cat|表q"_sj, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        try {
            Rewrite(c.pattern);
            ADD_FAILURE() << "no error";
        } catch (const ERegExpParser& e) {
            EXPECT_EQ(e.Position, c.position);
            EXPECT_EQ(e.Pattern, c.pattern);
        }
    }
}

// Case-insensitive matching works through a dictionary of single-byte (and full-width) letter
// pairs; a double-byte character whose trail byte is a letter is never folded.
TEST(RegExpCaseFolding, FoldsLettersOnly)
{
    T_AwkStr awk;
    for (char c = 'A'; c <= 'Z'; ++c)
        awk.CharDic.AddGroup({std::string(1, c), std::string(1, static_cast<char>(c + 32))});
    awk.SetRegExp("ア"_sj);
    awk.SetUseFuzzyCharDic(true);
    struct Case {
        std::string pattern, text;
        int start;
    };
    const Case cases[] = {
        {"ア"_sj, "ヂア"_sj, 3},
        {"ア"_sj, "ヂ"_sj, 0},
        {"ヂ"_sj, "ア"_sj, 0},
        {"a", "xA", 2},
        {"A", "ヂa"_sj, 3},
        {"[a-c]x", "bX", 1},
        {"[a-c]x", "BX", 0},
    };
    for (const auto& c : cases) {
        awk.SetRegExp(c.pattern);
        int start = 0, length = 0;
        EXPECT_EQ(awk.Match(c.text, start, length), c.start) << c.pattern << " in " << c.text;
    }
    awk.SetUseFuzzyCharDic(false);
    int start = 0, length = 0;
    EXPECT_EQ(awk.Match("A", start, length), 0);  // the last pattern, "[a-c]x", applied again
    awk.SetRegExp("a");
    EXPECT_EQ(awk.Match("A", start, length), 0);
}

} // namespace
} // namespace orrelin
