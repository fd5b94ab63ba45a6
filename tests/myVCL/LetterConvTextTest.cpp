/*
 * Checks the conversions between full-width and half-width text, of letter case, and between tabs
 * and blanks, on strings in code page 932. The width and case functions don't return converted
 * text but a list of edits, each with a byte position, a length and a replacement, and
 * ApplyLetterEdits turns such a list and the source text into the result. One test looks at the
 * edit lists themselves, since positions must allow for the edits before them. The tab functions
 * return finished text and are given a start column and a tab width. Most tests walk a table whose
 * row name goes into the failure message.
 */
#include "myVCL/LetterConvText.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace win::literals;
using namespace orrelin;

namespace {

using Z = TZenHanOption;
using L = TLrgSmlOption;

const TZenHanOptions kAllClasses{Z::eZENHAN_ALPHA, Z::eZENHAN_FIGURE, Z::eZENHAN_KANA,
                                 Z::eZENHAN_PERIOD, Z::eZENHAN_SPACE, Z::eZENHAN_SYMBOL};

// One row for either width test. Both strings hold code page 932 bytes, so a kanji or full-width
// letter takes two bytes and a half-width katakana one.
struct WidthCase {
    const char* name;
    TZenHanOptions classes;
    std::string text;
    std::string expected;
};

TEST(LetterConvTextTest, FullWidthConvertsOnlyTheChosenClasses)
{
    const WidthCase cases[] = {
        {"letters only", {Z::eZENHAN_ALPHA}, "abc 123", "ａｂｃ 123"_sj},
        {"digits and blank", {Z::eZENHAN_FIGURE, Z::eZENHAN_SPACE}, "a 1", "a　１"_sj},
        {"marks", {Z::eZENHAN_SYMBOL}, "a!b?", "a！b？"_sj},
        {"half-width katakana", {Z::eZENHAN_KANA}, "ｱｲｳ"_sj, "アイウ"_sj},
        {"katakana and voicing mark join", {Z::eZENHAN_KANA}, "ｶﾞﾊﾟｳﾞ"_sj, "ガパヴ"_sj},
        {"voicing mark after a katakana that takes none", {Z::eZENHAN_KANA}, "ｱﾞ"_sj, "ア゛"_sj},
        {"full-width katakana and voicing mark join", {Z::eZENHAN_KANA}, "カ゛ハ゜"_sj, "ガパ"_sj},
        {"full-width katakana and half-width mark join", {Z::eZENHAN_KANA}, "カﾞ"_sj, "ガ"_sj},
        {"kana not chosen", kAllClasses - TZenHanOptions{Z::eZENHAN_KANA}, "ｶﾞa"_sj, "ｶﾞａ"_sj},
        {"full stop and comma are periods", {Z::eZENHAN_PERIOD}, "｡｢｣､･"_sj, "。｢｣、･"_sj},
        {"brackets and middle dot are marks", {Z::eZENHAN_SYMBOL}, "｡｢｣､･"_sj, "｡「」､・"_sj},
        {"kanji, hiragana and line breaks stay", kAllClasses, "漢字ひらがな\r\n\t"_sj, "漢字ひらがな\r\n\t"_sj},
        {"nothing chosen", {}, "abc", "abc"},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The function under test sees the same text that the edits are then applied to; edits
        // made for another text would have wrong positions.
        EXPECT_EQ(ApplyLetterEdits(c.text, FullWidthEdits(c.classes, c.text)), c.expected);
    }
}

TEST(LetterConvTextTest, HalfWidthConvertsOnlyTheChosenClasses)
{
    // Splitting goes the other way from joining: one voiced katakana of two bytes becomes a
    // half-width katakana and a mark, again two bytes. The last row spells its katakana as bytes
    // because its second byte, 0x41, is also the code of the letter A.
    const WidthCase cases[] = {
        {"letters only", {Z::eZENHAN_ALPHA}, "ａｂ１　"_sj, "ab１　"_sj},
        {"digits and blank", {Z::eZENHAN_FIGURE, Z::eZENHAN_SPACE}, "ａ１　"_sj, "ａ1 "_sj},
        {"voiced katakana split", {Z::eZENHAN_KANA}, "ガパヴア"_sj, "ｶﾞﾊﾟｳﾞｱ"_sj},
        {"long vowel mark is katakana", {Z::eZENHAN_KANA}, "ー"_sj, "ｰ"_sj},
        {"periods", {Z::eZENHAN_PERIOD}, "。「」、"_sj, "｡「」､"_sj},
        {"katakana without a half-width form stay", kAllClasses, "ヰヱヵヶ"_sj, "ヰヱヵヶ"_sj},
        {"kanji and hiragana stay", kAllClasses, "漢字ひらがなa"_sj, "漢字ひらがなa"_sj},
        {"katakana whose trail byte is a letter", kAllClasses, "\x83\x41", "ｱ"_sj},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyLetterEdits(c.text, HalfWidthEdits(c.classes, c.text)), c.expected);
    }
}

// The edits count in the text as the edits before them left it: an editor makes them one by one.
TEST(LetterConvTextTest, EditPositionsFollowTheEarlierEdits)
{
    // The first edit shrinks two bytes to one, so the second full-width letter, at byte 4 of the
    // source, is expected at 3.
    EXPECT_EQ(HalfWidthEdits({Z::eZENHAN_ALPHA}, "ａ漢ｂ"_sj),
              (T_LetterEdits{{0, 2, "a"}, {3, 2, "b"}}));
    // The letter at 0 grows to two bytes, which moves the katakana and its mark from 1 to 2. They
    // take two bytes and are replaced by two, so the last letter moves only from 3 to 4.
    EXPECT_EQ(FullWidthEdits({Z::eZENHAN_ALPHA, Z::eZENHAN_KANA}, "aｶﾞb"_sj),
              (T_LetterEdits{{0, 1, "ａ"_sj}, {2, 2, "ガ"_sj}, {4, 1, "ｂ"_sj}}));
    EXPECT_TRUE(FullWidthEdits(kAllClasses, "漢字"_sj).empty());
}

TEST(LetterConvTextTest, LetterCaseTakesSingleAndDoubleByteLettersApart)
{
    // The kinds choose between single-byte and double-byte letters. Greek and Cyrillic letters
    // count as double-byte ones. The last row keeps 0x61 as it is, because there it ends a
    // two-byte character and isn't the letter a.
    struct Case {
        const char* name;
        bool toLower;
        TLrgSmlOptions kinds;
        std::string text;
        std::string expected;
    } cases[] = {
        {"upper, single-byte only", false, {L::eLRGSML_HAN}, "abｃ"_sj, "ABｃ"_sj},
        {"upper, double-byte only", false, {L::eLRGSML_ZEN}, "abｃ"_sj, "abＣ"_sj},
        {"lower, both", true, {L::eLRGSML_HAN, L::eLRGSML_ZEN}, "AＢΓД"_sj, "aｂγд"_sj},
        {"katakana, kanji and digits stay", false, {L::eLRGSML_HAN, L::eLRGSML_ZEN}, "ｱ漢1"_sj, "ｱ漢1"_sj},
        {"a trail byte 0x61 is no letter", false, {L::eLRGSML_HAN}, "\x83\x61", "\x83\x61"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyLetterEdits(c.text, LetterCaseEdits(c.toLower, c.kinds, c.text)), c.expected);
    }
}

TEST(LetterConvTextTest, TabsAndBlanks)
{
    // The column is where the text begins on its line, so it shifts the first tab stop: from
    // column 3 with width 4, a tab is one blank wide. For blanks to tabs, a run must reach a stop:
    // in "a   b" it ends at column 4, in "a  b" at 3. A run that ends the text becomes a tab even
    // short of a stop.
    struct Case {
        const char* name;
        bool toSpaces;
        std::string text;
        int column;
        int width;
        std::string expected;
    } cases[] = {
        {"tab at column 0", true, "\tx", 0, 4, "    x"},
        {"tab after two letters", true, "ab\tx", 0, 4, "ab  x"},
        {"tab after a line break", true, "abc\r\n\tx", 0, 4, "abc\r\n    x"},
        {"tab from a start column", true, "\tx", 3, 4, " x"},
        {"double-byte character counts two", true, "漢\tx"_sj, 0, 4, "漢  x"_sj},
        {"three blanks to a tab stop", false, "a   b", 0, 4, "a\tb"},
        {"two blanks reach no tab stop", false, "a  b", 0, 4, "a  b"},
        {"one blank ending at a tab stop", false, "abc d", 0, 4, "abc\td"},
        {"blanks over two tab stops", false, "a       b", 0, 4, "a\t\tb"},
        {"blanks at the end become one tab", false, "a  ", 0, 4, "a\t"},
        {"tabs expanded first", false, "a \tb  \tc", 0, 4, "a\tb\tc"},
        {"line break counts from column 0", false, "abcdef\r\n    x", 0, 4, "abcdef\r\n\tx"},
        {"start column", false, "  x", 2, 4, "\tx"},
        {"tab width below 1 counts as 1", true, "\t", 0, 0, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.toSpaces ? TabsToSpaces(c.text, c.column, c.width) : SpacesToTabs(c.text, c.column, c.width),
                  c.expected);
    }
}

} // namespace
