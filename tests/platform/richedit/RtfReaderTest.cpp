/*
 * Feeds short RTF strings to ReadRtf and checks the text, character attributes and paragraph
 * attributes of the document that comes out. Read supplies one fixed base format, and AttrsAt and
 * ParaOf fetch attributes by byte position and by paragraph number. Both return references into
 * the document, which therefore has to outlive them. The inputs run from skipped destinations,
 * Unicode escapes and font code pages to broken or very deeply nested groups.
 */
#include "platform/richedit/RtfReader.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace richedit;
using namespace win::literals;

namespace {

TCharAttrs Base()
{
    // Face and height differ from the values the RTF samples set, so a test can tell a fallback
    // from a value that was read.
    TCharAttrs a;
    a.face = "Base";
    a.height = 200;
    return a;
}

TRichText Read(std::string_view rtf) { return ReadRtf(rtf, Base()); }

const TCharAttrs& AttrsAt(const TRichText& doc, int pos) { return doc.CharAttrs(doc.FormatAt(pos)); }
const TParaAttrs& ParaOf(const TRichText& doc, size_t para) { return doc.ParaAttrs(doc.Paragraph(para).format); }

} // namespace

TEST(RtfReaderText, DestinationsAndSpecialCharacters)
{
    struct Case {
        std::string rtf;
        std::string text;
    };
    const Case cases[] = {
        {"{\\rtf1 a{\\*\\generator Writer 1.0;}b}", "ab"},
        {"{\\rtf1 a{\\info{\\title T}}b}", "ab"},
        {"{\\rtf1 x\\-y}", "xy"},
        {"{\\rtf1 a{\\*\\unknown{nested}text}b}", "ab"},
        // Line breaks of the RTF text between text and escapes, and before a group's first word.
        {"{\\rtf1 a{\r\n\\*\\generator x;}b}", "ab"},
        {"{\\rtf1 ab\r\ncd\\par\r\n\\'93\\'fa\r\n\\'96\\'7b}", "abcd\r\n"_sj + "日本"_sj},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", "link"},
        {"{\\rtf1 \\uc1\\u26085?\\u26412?}", "日本"_sj},
        {"{\\rtf1 \\uc2\\u26085\\'93\\'fa.}", "日"_sj + "."},
        {"{\\rtf1 \\uc1\\u26085\\'93\\'fa.}", "日"_sj + "."},  // a double-byte fallback counts once
        {"{\\rtf1 \\u-10179?\\u-8704?x}", "?x"},          // outside the code page
        {"{\\rtf1 \\u8364?}", "?"},                        // the euro sign
        // A fallback byte that is a lead byte in its font's code page takes along only an
        // escaped trail byte right behind it.
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset134 G;}}\\f0\\uc1\\u-138\\'b6 x}", "ｶ x"_sj},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset130 J;}{\\f1\\fcharset128 S;}}\\f0\\uc2\\u12392\\'82\\'c6\\f1\\'81A}",
         "と、"_sj},
        {"{\\rtf1 \\uc0\\u65377 }", "\xa1"},               // half-width kana
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 caf\\'e9}", "caf?"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset161 Greek;}}\\f0 \\'e1}", "α"_sj},
        {"{\\rtf1 a\\line b\\page c}", "a\r\nb\r\nc"},
        {"{\\rtf1 \\lquote x\\rquote}", "‘x’"_sj},
        {"{\\rtf1 {\\pict\\bin4 }}}}}ok}", "ok"},
        {"{\\rtf1 \\ansicpg932 " + std::string("\x83\x5c", 2) + "}", "ソ"_sj},  // trail byte is a backslash
        {"not rtf {\\b}", "not rtf {\\b}"},
        {"{\\rtf1 done} ignored", "done"},
    };
    // In the \bin4 case four braces are raw data and the fifth closes the picture, so "ok" is
    // ordinary text again. Input without an RTF header comes back unchanged, and text behind the
    // outermost closing brace is dropped.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.rtf).Text(), c.text) << c.rtf;
}

TEST(RtfReaderText, EscapedBytesJoinIntoDoubleByteCharactersAcrossFormatting)
{
    // The two halves of one character stay together when no format changes in between, and a
    // half cut off by a format change becomes "?".
    EXPECT_EQ(Read("{\\rtf1 \\'93{\\'fa}}").Text(), "日"_sj);
    EXPECT_EQ(Read("{\\rtf1 \\'93\\b\\'fa}").Text(), "??");
}


// Files written before trail bytes were escaped hold them as control symbols or bare; they
// read as the same characters as the escaped form.
TEST(RtfReaderText, TrailBytesReadEscapedAsSymbolsOrBare)
{
    const std::string head = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 F;}}\\f0 ";
    // The trail bytes of these characters are 5C, 7B, 7D and 41, which are a backslash, both
    // braces and "A". Read as syntax, they would open or close groups. The last literal is split
    // before "A" because \x would otherwise take it as another hex digit.
    const std::string forms[] = {
        "\\'95\\'5c\\'95\\'7b\\'83\\'7d\\'83\\'41",
        "\\'95\\\\\\'95\\{\\'83\\}\\'83A",
        "\x95\\\x95{\x83}\x83" "A",
    };
    for (const std::string& body : forms)
        EXPECT_EQ(Read(head + body + "06}").Text(), "表府マア06"_sj) << body;
}
TEST(RtfReaderText, BadInputGivesTextNotACrash)
{
    // An escape cut off after one hex digit adds nothing, and open groups simply end with the
    // input. An oversized number must not cost the text behind it, and the first surplus brace
    // ends the document.
    EXPECT_EQ(Read("{\\rtf1 cut \\'8").Text(), "cut ");
    EXPECT_EQ(Read("{\\rtf1 open {\\b bold").Text(), "open bold");
    EXPECT_EQ(Read("{\\rtf1 \\fs99999999999999999999 big}").Text(), "big");
    EXPECT_EQ(Read("{\\rtf1 }}}} more").Text(), "");

    // At 200000 levels, one nested call per group could exhaust the stack. Position 5 is the "a"
    // of "after", which must have lost the bold set in the innermost group.
    std::string deep = "{\\rtf1 ";
    deep.append(200000, '{');
    deep += "\\b deep";
    deep.append(200000, '}');
    deep += " after}";
    const TRichText doc = Read(deep);
    EXPECT_EQ(doc.Text(), "deep after");
    EXPECT_FALSE(AttrsAt(doc, 5).effects & CFE_BOLD);

    // The same depth problem inside a destination that is skipped and never closed.
    std::string skipped = "{\\rtf1 a{\\*\\x";
    skipped.append(100000, '{');
    EXPECT_EQ(Read(skipped).Text(), "a");
}

TEST(RtfReaderFormats, CharacterFormatsFromTablesAndWords)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern\\fprq1\\fcharset128 "
        "\\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "d\\f0\\fs24\\cf2\\b\\i\\ul\\strike\\protect x\\plain p{\\cf1 r}\\cf0 a}";
    const TRichText doc = Read(rtf);
    ASSERT_EQ(doc.Text(), "dxpra");

    // The pitch value 0x31 combines FF_MODERN (0x30) from \fmodern with FIXED_PITCH (1) from
    // \fprq1. The escaped bytes of the name are decoded by the font's own charset.
    const TCharAttrs& d = AttrsAt(doc, 0);  // \deff1 before any \f
    EXPECT_EQ(d.face, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(d.charset, 128);
    EXPECT_EQ(d.pitchAndFamily, 0x31);
    EXPECT_EQ(d.height, 200);  // no \fs: the base size

    // \fs counts half points and height counts twips, so 24 becomes 240. \cf2 is blue, which sits
    // in the high byte: 0xFF0000. Entry 0 of the colour table is empty and means automatic, as
    // \cf0 shows further on.
    const TCharAttrs& x = AttrsAt(doc, 1);
    EXPECT_EQ(x.face, "Arial");
    EXPECT_EQ(x.charset, 0);
    EXPECT_EQ(x.height, 240);
    EXPECT_EQ(x.color, 0xFF0000u);
    EXPECT_EQ(x.effects, CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED);

    const TCharAttrs& p = AttrsAt(doc, 2);  // \plain: default font, base size, nothing else
    EXPECT_EQ(p.face, d.face);
    EXPECT_EQ(p.effects, CFE_AUTOCOLOR);
    EXPECT_EQ(AttrsAt(doc, 3).color, 0x0000FFu);
    EXPECT_TRUE(AttrsAt(doc, 4).effects & CFE_AUTOCOLOR);
}

TEST(RtfReaderFormats, FontNamesInTheirOwnCodePageOrAsUnicode)
{
    const TRichText doc = Read("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Caf\\'e9 \\u-31 ?;}{\\f1\\fcharset128 \\'83\\'5c\\'83\\'74\\'83\\'67;}}"
                                "\\f0 a\\f1 b}");
    EXPECT_EQ(AttrsAt(doc, 0).face, "Caf? ￡"_sj);
    EXPECT_EQ(AttrsAt(doc, 1).face, "ソフト"_sj);
}

TEST(RtfReaderFormats, GroupsRestoreCharacterAndParagraphState)
{
    const TRichText doc = Read("{\\rtf1 a{\\b\\qc b\\par}c}");
    EXPECT_EQ(doc.Text(), "ab\r\nc");
    EXPECT_TRUE(AttrsAt(doc, 1).effects & CFE_BOLD);
    EXPECT_FALSE(AttrsAt(doc, 4).effects & CFE_BOLD);
    // The alignment in force at \par counts for the whole paragraph, even though \qc comes after
    // "a". The closing brace restores left alignment for the next one.
    EXPECT_EQ(ParaOf(doc, 0).alignment, PFA_CENTER);
    EXPECT_EQ(ParaOf(doc, 1).alignment, PFA_LEFT);
}

TEST(RtfReaderFormats, ParagraphFormats)
{
    const TRichText doc = Read(
        "{\\rtf1\\pard\\qr\\fi-200\\li500\\ri100\\tx360\\tx720 one\\par"
        "\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}{\\pntext\\'b7\\tab}\\qc two\\par"
        "\\pard three}");
    ASSERT_EQ(doc.Text(), "one\r\ntwo\r\nthree");
    const TParaAttrs& one = ParaOf(doc, 0);
    EXPECT_EQ(one.alignment, PFA_RIGHT);
    EXPECT_EQ(one.startIndent, 300);  // \li + \fi
    EXPECT_EQ(one.offset, 200);       // -\fi
    EXPECT_EQ(one.rightIndent, 100);
    EXPECT_EQ(one.tabs, (std::vector<int>{360, 720}));
    // The bullet comes from the \pn group. \pntext only holds a substitute for readers that do not
    // know \pn, so it adds nothing to "two". The next \pard clears numbering and alignment again.
    EXPECT_EQ(ParaOf(doc, 1).numbering, PFN_BULLET);
    EXPECT_EQ(ParaOf(doc, 1).alignment, PFA_CENTER);
    EXPECT_EQ(ParaOf(doc, 2), TParaAttrs{});
}

TEST(RtfReaderFormats, AtMost32TabStops)
{
    std::string rtf = "{\\rtf1 ";
    for (int i = 1; i <= 40; ++i)
        rtf += "\\tx" + std::to_string(i * 100);
    rtf += " x}";
    // Forty stops are given and the surplus is dropped. The temporary document lives until the end
    // of the full expression, so the reference from ParaOf is still valid.
    EXPECT_EQ(ParaOf(Read(rtf), 0).tabs.size(), 32u);
}

TEST(RtfReaderFormats, BulletIsAQuestionMarkThatRemembersItWasABullet)
{
    // The first space ends the control word and only the second is text. The typed "?" at position
    // 2 must not carry the bullet flag.
    const TRichText doc = Read("{\\rtf1 \\bullet  ?}");
    ASSERT_EQ(doc.Text(), "? ?");
    EXPECT_TRUE(AttrsAt(doc, 0).effects & kBulletGlyph);
    EXPECT_FALSE(AttrsAt(doc, 2).effects & kBulletGlyph);
}

TEST(RtfReaderFormats, EmptyParagraphsKeepTheMarkFormat)
{
    const TRichText doc = Read("{\\rtf1 a\\par\\b\\par c}");
    ASSERT_EQ(doc.ParagraphCount(), 3u);
    // The second paragraph has no characters to hold the bold, so it is kept with the paragraph
    // mark.
    EXPECT_TRUE(doc.CharAttrs(doc.Paragraph(1).MarkFormat()).effects & CFE_BOLD);
}
