/*
 * Checks the string helpers on code page 932 text, where a character takes one byte or a lead byte
 * and a trail byte. A trail byte can have the value of a letter or a backslash, so searching,
 * folding, cutting and quoting must step by character and not by byte; many inputs are picked to
 * break a bytewise version. The _sj literals supply such text, and plain literals serve for ASCII.
 * The remaining tests cover number parsing and line breaks, with their failing and empty inputs.
 */
#include "platform/vcl/StrUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace win::literals;
using vcl::TMbcsByteType;

TEST(SysUtils, ByteTypeScansFromTheStart)
{
    // "表" is 0x95 0x5C: its trail byte looks like a backslash.
    const std::string s = "a表\\"_sj;
    // Bytes 2 and 3 are both 0x5C, yet one is a trail byte and the other a real backslash. The
    // byte alone cannot decide it, only the scan from the start.
    EXPECT_EQ(vcl::ByteType(s, 0), TMbcsByteType::mbSingleByte);
    EXPECT_EQ(vcl::ByteType(s, 1), TMbcsByteType::mbLeadByte);
    EXPECT_EQ(vcl::ByteType(s, 2), TMbcsByteType::mbTrailByte);
    EXPECT_EQ(vcl::ByteType(s, 3), TMbcsByteType::mbSingleByte);
    EXPECT_EQ(vcl::ByteType("\x81", 0), TMbcsByteType::mbSingleByte);  // lead byte with no trail
}

TEST(SysUtils, CutAtByteLimitKeepsCharactersWhole)
{
    const std::string s = "ab日本"_sj;
    // The text is 1 + 1 + 2 + 2 = 6 bytes long. A limit of 3 falls inside 日, so the cut moves back
    // to 2; a limit of 5 likewise moves back to 4.
    const struct { size_t limit; std::string expected; } cases[] = {
        {0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab日"_sj}, {5, "ab日"_sj}, {6, s}, {99, s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::CutAtByteLimit(s, c.limit), c.expected) << c.limit;
}

TEST(SysUtils, CaseFoldingLeavesTrailBytesAlone)
{
    // "ア" is 0x83 0x41 and "Ａ" 0x82 0x60: an ASCII fold must not touch either trail byte.
    const std::string s = "aア表zＡｂ"_sj;
    // The plain functions fold ASCII letters only and leave the full-width ｂ as it is; the Ansi
    // pair below folds full-width letters too.
    EXPECT_EQ(vcl::UpperCase(s), "Aア表ZＡｂ"_sj);
    EXPECT_EQ(vcl::LowerCase("Aア"_sj), "aア"_sj);
    EXPECT_EQ(vcl::AnsiUpperCase(s), "Aア表ZＡＢ"_sj);
    EXPECT_EQ(vcl::AnsiLowerCase(s), "aア表zａｂ"_sj);
}

TEST(SysUtils, TrimFamily)
{
    EXPECT_EQ(vcl::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(vcl::TrimLeft("  a "), "a ");
    EXPECT_EQ(vcl::TrimRight("  a "), "  a");
    EXPECT_EQ(vcl::Trim("　a　"_sj), "　a　"_sj);  // the full-width space is text
    EXPECT_EQ(vcl::Trim(""), "");
}

TEST(SysUtils, QuotingNeverTakesASecondByteForAQuote)
{
    // "ソ" is 0x83 0x5C: its second byte is a backslash.
    const std::string so = "ソ"_sj;
    // The result is the opening quote, ソ untouched, the real backslash doubled, then the closing
    // quote, which is why three backslashes end it.
    EXPECT_EQ(vcl::AnsiQuotedStr(so + "\\", '\\'), "\\" + so + "\\\\\\");
    // Reading stops at the first quote that is not doubled, so "rest" is dropped.
    EXPECT_EQ(vcl::AnsiDequotedStr("\\" + so + "\\\\x\\rest", '\\'), so + "\\x");
    EXPECT_EQ(vcl::AnsiDequotedStr("'it''s", '\''), "it's");
    // A missing closing quote is tolerated, but text that does not begin with a quote comes back
    // whole, as the next line shows.
    EXPECT_EQ(vcl::AnsiDequotedStr("'open", '\''), "open");
    EXPECT_EQ(vcl::AnsiDequotedStr("plain'", '\''), "plain'");
    EXPECT_EQ(vcl::AnsiDequotedStr("", '\''), "");
    // The position goes in at the opening quote, byte 3, and comes out just past the closing one
    // at byte 8, so 9. The doubled quote at bytes 5 and 6 counts as one character of the text.
    size_t at = 3;
    EXPECT_EQ(vcl::AnsiExtractQuotedStr("ab,\"c\"\"d\",e", at, '"'), "c\"d");
    EXPECT_EQ(at, 9u);
}

TEST(SysUtils, StringReplaceMatchesWholeCharacters)
{
    struct Case {
        std::string text, from, to;
        bool ignoreCase;
        std::string expected;
    };
    // "ア" is 0x83 0x41: its second byte is "A".
    const std::string a = "ア"_sj;
    // Ignoring case does not ignore width: "ab" must not match "ａＢ", while "ＡＢ" does. An empty
    // search text matches nowhere, so the input comes back unchanged.
    const Case cases[] = {
        {"aAa", "a", "b", false, "bAb"},
        {"aAa", "a", "b", true, "bbb"},
        {a + "a", "a", "x", true, a + "x"},
        {a + "A", "A", "x", false, a + "x"},
        {"ａＢ"_sj, "ab"_sj, "-", true, "ａＢ"_sj},
        {"ａＢ"_sj, "ＡＢ"_sj, "-", true, "-"},
        {"&amp;lt;", "&amp;", "&", false, "&lt;"},
        {"abc", "", "-", false, "abc"},
        {"", "a", "-", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vcl::StringReplace(c.text, c.from, c.to, c.ignoreCase), c.expected) << c.text << " " << c.from;
}

TEST(SysUtils, Comparisons)
{
    EXPECT_EQ(vcl::CompareText("abc", "ABC"), 0);
    EXPECT_LT(vcl::CompareText("abc", "abd"), 0);
    EXPECT_LT(vcl::CompareText("ab", "abc"), 0);
    // CompareStr goes by byte value, so 'a' (0x61) comes after 'B' (0x42), against the alphabet.
    EXPECT_GT(vcl::CompareStr("a", "B"), 0);
    EXPECT_TRUE(vcl::SameText("Item.01", "ITEM.01"));
    EXPECT_EQ(vcl::AnsiCompareText("abc", "ABC"), 0);
    EXPECT_LT(vcl::AnsiCompareText("あい"_sj, "かき"_sj), 0);
    EXPECT_NE(vcl::AnsiCompareStr("abc", "ABC"), 0);
    EXPECT_EQ(vcl::AnsiCompareStr("abc", "abc"), 0);
    EXPECT_EQ(vcl::AnsiCompareText("ａＢｃ"_sj, "ＡＢＣ"_sj), 0);
}

TEST(SysUtils, AnsiCompareTextIgnoresCaseOnly)
{
    // Kana type, character width and control characters still tell texts apart.
    const std::pair<std::string, std::string> different[] = {
        {"あ"_sj, "ア"_sj}, {"a", "ａ"_sj}, {"ｱ"_sj, "ア"_sj}, {"x", "x\x01"},
    };
    for (const auto& [a, b] : different) {
        EXPECT_NE(vcl::AnsiCompareText(a, b), 0);
        // Swapping the operands must flip the sign, or a sort using this comparison would have no
        // consistent order.
        EXPECT_EQ(vcl::AnsiCompareText(a, b), -vcl::AnsiCompareText(b, a));
    }
}

TEST(SysUtils, StrToIntForms)
{
    // Hex digits may fill all 32 bits, so $FFFFFFFF reads as -1, while decimals must stay in the
    // signed range. Blanks are allowed in front but not behind, and a sign or prefix without
    // digits is no number.
    const struct { const char* text; std::optional<int32_t> value; } cases[] = {
        {"0", 0}, {"-12", -12}, {"+7", 7}, {"  42", 42}, {"$FF", 255}, {"0x1f", 31}, {"0X10", 16},
        {"$FFFFFFFF", -1}, {"-$10", -16}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"$100000000", std::nullopt}, {"", std::nullopt}, {"12 ", std::nullopt},
        {"1a", std::nullopt}, {"$", std::nullopt}, {"-", std::nullopt}, {"0x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::TryStrToInt(c.text), c.value) << c.text;
    // The same bad text gives an empty optional, the caller's default or an exception, depending
    // on the function called.
    EXPECT_EQ(vcl::StrToIntDef("x", -5), -5);
    EXPECT_THROW(vcl::StrToInt("x"), vcl::EConvertError);
    // The value does not fit 32 bits, so it checks that the number is not narrowed on its way to
    // text.
    EXPECT_EQ(vcl::IntToStr(-9000000000LL), "-9000000000");
}

TEST(SysUtils, AdjustLineBreaks)
{
    // Only "\r\n" in that order is one break: "\n\r" counts as two, and "\r\r\n" is a lone "\r"
    // followed by a pair. Breaks at the very start or end are the places where looking at a
    // neighbouring byte could go out of range.
    const struct { const char* in; const char* out; } cases[] = {
        {"a\nb", "a\r\nb"}, {"a\rb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"\n\r", "\r\n\r\n"},
        {"a\r\r\nb\n", "a\r\n\r\nb\r\n"}, {"", ""}, {"\r\n\r\n", "\r\n\r\n"}, {"\n", "\r\n"},
        {"\r", "\r\n"}, {"ab\r", "ab\r\n"}, {"\nab", "\r\nab"}, {"a\r\n\nb", "a\r\n\r\nb"}, {"abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vcl::AdjustLineBreaks(c.in), c.out) << c.in;
        // The check that lets a caller skip the copy agrees with it.
        EXPECT_EQ(vcl::LineBreaksAdjusted(c.in), std::string_view(c.in) == c.out) << c.in;
    }
}
