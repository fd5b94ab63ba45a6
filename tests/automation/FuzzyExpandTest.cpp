/*
 * Checks how a run of plain pattern characters is rewritten so that each dictionary word in it
 * becomes an alternation of its whole group, with unmatched characters copied through. Expand
 * splits the pattern into characters with PlainRun and hands them, with a list of dictionaries, to
 * ExpandPlainRun; the order of that list decides which word wins. Dictionaries come from three
 * sources: groups written in the tests, the built-in tables that SetupFuzzyDic selects by option,
 * and user synonym text. Expected strings are code page 932 bytes, made with the _sj literal.
 */
#include "automation/FuzzyExpand.h"

#include "automation/FuzzyDic.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

namespace {

// A run of plain characters as a scanner would hand it over: "\" and the next character are one
// escaped character; everything else is itself.
struct PlainRun {
    std::string text;
    // Each entry is built from a view into text, so the PlainRun has to stay alive and in place
    // while chars is in use; a copy's entries would still point into the source's string.
    std::vector<T_PlainChar> chars;

    explicit PlainRun(std::string pattern) : text(std::move(pattern))
    {
        // Each pass takes one character and moves i itself. The pattern "\." gives a single entry
        // with code 0x2E whose source text is both bytes, which is how an unmatched escape can be
        // copied as written.
        for (size_t i = 0; i < text.size();) {
            const size_t start = i;
            // A backslash with nothing after it stays a character of its own.
            if (text[i] == '\\' && i + 1 < text.size())
                ++i;
            const size_t length = win::CharLengthAt(text, i);
            unsigned code = static_cast<unsigned char>(text[i]);
            // Lead byte high, trail byte low: 表 (95 5C) becomes 0x955C. Taking both bytes at once
            // keeps the 5C from being read as the start of an escape.
            if (length == 2)
                code = code << 8 | static_cast<unsigned char>(text[i + 1]);
            i += length;
            chars.push_back({code, std::string_view(text).substr(start, i - start)});
        }
    }
};

std::string Expand(const std::string& pattern, const std::vector<const T_DicList*>& dics)
{
    const PlainRun run(pattern);
    return ExpandPlainRun(run.chars, dics);
}

// Each quoted part of the text is one group, with commas between its words.
T_DicList Dic(std::string_view commaText)
{
    T_DicList dic;
    dic.AddGroups(commaText);
    return dic;
}

TEST(FuzzyExpand, RunsBecomeAlternations)
{
    const T_DicList letters = Dic("\"Ａ,ａ,A,a\""_sj);
    // う stands here and the longer うぁ in the next dictionary, so swapping the two in a case's list
    // changes which one is found for the same text.
    const T_DicList early = Dic("\"う,ウ\" \"PC,パソコン\" \"P,Ｐ\""_sj);
    const T_DicList late = Dic("\"うぁ,ワ\" \"C,Ｃ\""_sj);
    // ソ and 表 both end in byte 5C, and "|" is a metacharacter. The group shows that escaping goes
    // by character: only "|" gets a backslash.
    const T_DicList quoting = Dic("\".,。\" \"\\,￥\" \"ソ,表,|\" \"x,*,+,?,$,^\""_sj);
    T_DicList empties;
    // Empty words stand first, in the middle and last in these groups. "Q" is left as the only
    // word of its group and still comes out in parentheses.
    empties.AddGroup({"", "Y"});
    empties.AddGroup({"PC", "", "パソコン"_sj, ""});
    empties.AddGroup({"Q", ""});
    const struct {
        const char* what;
        std::string pattern;
        std::vector<const T_DicList*> dics;
        std::string expected;
    } cases[] = {
        {"a character of a group", "Abc", {&letters}, "(Ａ|ａ|A|a)bc"_sj},
        {"every occurrence", "aXa", {&letters}, "(Ａ|ａ|A|a)X(Ａ|ａ|A|a)"_sj},
        {"no group: copied", "xyz", {&letters}, "xyz"},
        {"no dictionary: copied", "Abc", {}, "Abc"},
        {"the first word found wins, not the longest", "うぁ"_sj, {&early, &late}, "(う|ウ)ぁ"_sj},
        {"a later dictionary when the earlier has nothing", "ぁうぁ"_sj, {&late, &early}, "ぁ(うぁ|ワ)"_sj},
        {"a word of several characters", "PCP", {&early}, "(PC|パソコン)(P|Ｐ)"_sj},
        {"... also written in double-byte characters", "xパソコン"_sj, {&early}, "x(PC|パソコン)"_sj},
        {"a word never reaches past the run", "P", {&late, &early}, "(P|Ｐ)"_sj},
        {"escaped characters match by their code", "\\.", {&quoting}, "(\\.|。)"_sj},
        {"escapes without a group stay as written", "\\(\\)", {&quoting}, "\\(\\)"},
        {"metacharacters of words are escaped", "x", {&quoting}, "(x|\\*|\\+|\\?|\\$|\\^)"},
        {"a backslash word", "\\\\", {&quoting}, "(\\\\|￥)"_sj},
        {"a trail byte is never escaped", "表"_sj, {&quoting}, "(ソ|表|\\|)"_sj},
        {"empty words are left out", "PC", {&empties}, "(PC|パソコン)"_sj},
        {"... also from a group with one word", "Q", {&empties}, "(Q)"},
        {"an empty word never matches", "xY", {&empties}, "x(Y)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.pattern, c.dics), c.expected) << c.what;
}

TEST(FuzzyExpand, WordWithALoneLeadByteIsRefusedWhenReached)
{
    T_DicList broken;
    broken.AddGroup({"a", "b"});
    // The lone lead byte 0x82 is in the second word of the second group. "a" is settled in the
    // first group; "c" matches but the whole group must then be written out; "d" has to be
    // compared with the broken word itself.
    broken.AddGroup({"c", "d\x82"});
    EXPECT_EQ(Expand("a", {&broken}), "(a|b)") << "matched before the broken word is read";
    EXPECT_THROW(Expand("c", {&broken}), EDicWordError) << "quoted";
    EXPECT_THROW(Expand("d", {&broken}), EDicWordError) << "read for matching";
    // EXPECT_THROW gives no access to the exception, so the call is repeated to read its message.
    try {
        Expand("d", {&broken});
    } catch (const EDicWordError& e) {
        EXPECT_EQ(e.Message(), "不正な２バイト文字コードです。"_sj);
    }
}

// The expansion under the fuzzy settings: what the built-in tables make of a pattern.
std::string Fuzzy(const std::string& pattern, TFuzzyOptions fuzzys, bool caseSensitive = true)
{
    R_Fuzzy settings;
    settings.Fuzzys = fuzzys;
    T_FuzzyDics dics;
    // Case sensitivity travels as a find option, apart from the fuzzy set: with an empty set, "ab"
    // stays "ab" when it is on and becomes "(A|a)(B|b)" when it is off.
    SetupFuzzyDic(dics, settings, caseSensitive ? TFindOptions{TFindOption::eFIND_CASE} : TFindOptions{});
    return Expand(pattern, {&dics.CharDic});
}

// Looks for the word between delimiters, so "C" is not found in "(PC|P)". A group of one word,
// "(Q)", does not count as holding it.
bool Holds(const std::string& alternation, const std::string& word)
{
    return alternation.find("(" + word + "|") != std::string::npos ||
           alternation.find("|" + word + "|") != std::string::npos ||
           alternation.find("|" + word + ")") != std::string::npos;
}

TEST(FuzzyExpand, BuiltInTablesUnderTheSettings)
{
    using enum TFuzzyOption;
    // ガ with a separate voicing mark and in half-width katakana, whatever the options; hiragana
    // only when hiragana and katakana are alike.
    for (const TFuzzyOptions fuzzys : {TFuzzyOptions{}, TFuzzyOptions{eFUZZY_NOCASE}, TFuzzyOptions{eFUZZY_HIRAKANA},
                                       TFuzzyOptions{eFUZZY_HIRAKANA, eFUZZY_NOCASE}}) {
        const std::string ga = Fuzzy("ガ"_sj, fuzzys);
        EXPECT_TRUE(Holds(ga, "カ゛"_sj)) << fuzzys.ToBits();
        EXPECT_TRUE(Holds(ga, "ｶﾞ"_sj)) << fuzzys.ToBits();
        // Comparing with the option checks both ways: hiragana must appear with it and must be
        // absent without it.
        EXPECT_EQ(Holds(ga, "が"_sj), fuzzys.Contains(eFUZZY_HIRAKANA)) << fuzzys.ToBits();
        EXPECT_EQ(Holds(ga, "か゛"_sj), fuzzys.Contains(eFUZZY_HIRAKANA)) << fuzzys.ToBits();
    }
    // Numerals: '3' takes 参 only with the width option too; '３' takes it with numerals alone.
    EXPECT_EQ(Fuzzy("3", {eFUZZY_ZENNUM}), "3");
    EXPECT_TRUE(Holds(Fuzzy("３"_sj, {eFUZZY_ZENNUM}), "参"_sj));
    EXPECT_TRUE(Holds(Fuzzy("3", {eFUZZY_ZENNUM, eFUZZY_ZENHAN_NUM}), "参"_sj));
    // Letters of both widths, case-insensitive.
    EXPECT_EQ(Fuzzy("ab", {eFUZZY_ZENHAN_ALPHA}, false), "(Ａ|ａ|A|a)(Ｂ|ｂ|B|b)"_sj);
    EXPECT_EQ(Fuzzy("ab", {eFUZZY_ZENHAN_ALPHA}, true), "(ａ|a)(ｂ|b)"_sj);
    EXPECT_EQ(Fuzzy("ab", {}, false), "(A|a)(B|b)");
    EXPECT_EQ(Fuzzy("ab", {}, true), "ab");
    // うぁ with hiragana and katakana alike: the group of う comes before the one holding うぁ.
    EXPECT_EQ(Fuzzy("うぁ"_sj, {eFUZZY_HIRAKANA}), "(う|ウ|ｳ)(ぁ|ァ|ｧ)"_sj);
    // Symbols are escaped where they are metacharacters.
    EXPECT_EQ(Fuzzy(".", {eFUZZY_ZENHAN_SYMBOL}), "(｡|\\.|。|．)"_sj);
    EXPECT_EQ(Fuzzy("\\|", {eFUZZY_ZENHAN_SYMBOL}), "(\\||｜)"_sj);
    // Hyphens and long-vowel marks.
    EXPECT_EQ(Fuzzy("ー"_sj, {eFUZZY_HYPHENEX}), "(－|ー|～)"_sj);
    EXPECT_EQ(Fuzzy("ー"_sj, {eFUZZY_HYPHEN, eFUZZY_ZENHAN_NUM}), "(-|ｰ|－|ー)"_sj);
}

TEST(FuzzyExpand, UserSynonymsBothWays)
{
    T_DicList synonyms;
    // The blank after the comma and the text from "//" on do not become part of a word, as the
    // results below show.
    AddUserDicGroups(synonyms, "PC, パソコン // computers"_sj);
    EXPECT_EQ(Expand("PC", {&synonyms}), "(PC|パソコン)"_sj);
    // The alternation keeps the order of the group, whichever of its words was typed.
    EXPECT_EQ(Expand("パソコン"_sj, {&synonyms}), "(PC|パソコン)"_sj);
    EXPECT_EQ(Expand("my PC", {&synonyms}), "my (PC|パソコン)"_sj);
}

} // namespace
