#include "platform/richedit/RtfWriter.h"

#include "myVCL/Rtf2text.h"
#include "platform/richedit/RtfReader.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace richedit;
using namespace win::literals;

namespace {

TCharAttrs Face(const std::string& face, uint8_t charset = 128)
{
    TCharAttrs a;
    a.face = face;
    a.charset = charset;
    return a;
}

CHARFORMAT FaceChange(const std::string& face)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE;
    cf.szFaceName = face;
    return cf;
}

} // namespace

TEST(RtfWriter, HeaderFontTableInOrderOfUseAndNoColourTableWithoutColours)
{
    TRichText doc = TRichText::FromPlainText("abc", Face("Zeta"), TParaAttrs{});
    doc.SetCharFormat(1, 2, FaceChange("Alpha"));
    const std::string rtf = WriteRtf(doc);
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi")) << rtf;
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset128 Zeta;}{\\f1\\fnil\\fcharset128 Alpha;}}"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("colortbl"), std::string::npos);
    EXPECT_TRUE(rtf.ends_with("c}")) << rtf;  // no \par after the last paragraph
}

TEST(RtfWriter, ColourTableStartsWithTheAutomaticEntry)
{
    TRichText doc = TRichText::FromPlainText("ab", Face("F"), TParaAttrs{});
    CHARFORMAT red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = 0x0000FF;
    doc.SetCharFormat(1, 2, red);
    const std::string rtf = WriteRtf(doc);
    EXPECT_NE(rtf.find("{\\colortbl ;\\red255\\green0\\blue0;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("a\\cf1 b"), std::string::npos) << rtf;
}

TEST(RtfWriter, EscapesEveryHighAndControlByte)
{
    const std::string text = "日"_sj + "\xb1" + "{x}\\\t" + std::string("\x01", 1);
    const TRichText doc = TRichText::FromPlainText(text, Face("F"), TParaAttrs{});
    const std::string rtf = WriteRtf(doc);
    EXPECT_NE(rtf.find("\\'93\\'fa\\'b1\\{x\\}\\\\\\tab\\'01}"), std::string::npos) << rtf;
    for (unsigned char c : rtf)
        EXPECT_LT(c, 0x80);
    EXPECT_EQ(orrelin::RtfToText(rtf), text);
}

TEST(RtfWriter, ParagraphPropertiesOnlyWhenTheyChange)
{
    TRichText doc = TRichText::FromPlainText("a\r\nb\r\nc", Face("F"), TParaAttrs{});
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET | PFM_TABSTOPS | PFM_NUMBERING;
    pf.wAlignment = PFA_CENTER;
    pf.dxStartIndent = 100;
    pf.dxOffset = 300;
    pf.cTabCount = 1;
    pf.rgxTabs[0] = 720;
    pf.wNumbering = PFN_BULLET;
    doc.SetParaFormat(1, 2, pf);
    const std::string rtf = WriteRtf(doc);
    const std::string expected =
        "\\pard\\plain\\f0\\fs18 a\\par\r\n"
        "\\pard{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}\\qc\\fi-300\\li400\\tx720\\plain\\f0\\fs18 b\\par\r\n"
        "c}";
    EXPECT_TRUE(rtf.ends_with(expected)) << rtf;
}

TEST(RtfWriter, CharacterFormatsAsDifferences)
{
    TRichText doc = TRichText::FromPlainText("abcd", Face("F"), TParaAttrs{});
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_UNDERLINE | CFM_PROTECTED | CFM_SIZE;
    cf.dwEffects = CFE_BOLD | CFE_UNDERLINE | CFE_PROTECTED;
    cf.yHeight = 240;
    doc.SetCharFormat(1, 3, cf);
    const std::string rtf = WriteRtf(doc);
    EXPECT_NE(rtf.find("a\\fs24\\b\\ul\\protect bc\\fs18\\b0\\ulnone\\protect0 d}"), std::string::npos) << rtf;
}

TEST(RtfWriter, RangesAreWrittenAsDocumentsOfTheirOwn)
{
    const TRichText doc = TRichText::FromPlainText("one\r\ntwo\r\nthree", Face("F"), TParaAttrs{});
    struct Case {
        int from, to;
        std::string text;
    };
    for (const Case& c : {Case{1, 6, "ne\r\nt"}, Case{0, 5, "one\r\n"}, Case{4, 4, ""}, Case{3, 13, "\r\ntwo\r\nthr"}}) {
        const std::string rtf = WriteRtf(doc, c.from, c.to);
        EXPECT_EQ(orrelin::RtfToText(rtf), c.text) << rtf;
        EXPECT_EQ(ReadRtf(rtf, Face("F")).Text(), c.text) << rtf;
    }
}

TEST(RtfWriter, BulletGlyphsAreWrittenAsBullets)
{
    const TRichText doc = ReadRtf("{\\rtf1 \\bullet  x?}", Face("F"));
    const std::string rtf = WriteRtf(doc);
    EXPECT_NE(rtf.find("\\bullet  x?}"), std::string::npos) << rtf;
}

TEST(RtfWriter, OutputDependsOnlyOnTheContent)
{
    // The same content reached by different edits has different format tables.
    TRichText first = TRichText::FromPlainText("abc", Face("F"), TParaAttrs{});
    first.SetCharFormat(0, 3, FaceChange("G"));
    first.SetCharFormat(0, 3, FaceChange("F"));
    const TRichText second = TRichText::FromPlainText("abc", Face("F"), TParaAttrs{});
    EXPECT_EQ(WriteRtf(first), WriteRtf(second));
}
