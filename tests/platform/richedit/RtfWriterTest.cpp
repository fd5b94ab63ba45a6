/*
 * Exercises the conversion of a TRichText to RTF and, where the content matters, its way back
 * through the reader. Documents are mostly built from code page 932 text with one base format,
 * changed through masked format records and handed to WriteRtf; a few come from ReadRtf instead.
 * The checks either look for exact fragments of the output, which pins order and delimiters, or
 * compare the text read back. Much of it guards one property: both bytes of a double-byte
 * character leave as hexadecimal escapes, since a trail byte may equal a backslash or a brace.
 */
#include "platform/richedit/RtfWriter.h"

#include "platform/richedit/RtfReader.h"
#include "platform/win/Codepage932.h"
#include "support/CharAttrs.h"

#include <gtest/gtest.h>

using namespace richedit;
using namespace win::literals;

namespace {

using testsupport::Face;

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
    // The end position is exclusive, so just "b" becomes Alpha. Zeta is met first and must be \f0;
    // a table sorted by name would put Alpha there.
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
    // The low byte is red, so 0x0000FF comes out as \red255\green0\blue0.
    red.crTextColor = 0x0000FF;
    doc.SetCharFormat(1, 2, red);
    const std::string rtf = WriteRtf(doc);
    // The lone semicolon is entry 0, the automatic colour. The first real colour therefore has
    // index 1, which is why "b" is introduced by \cf1.
    EXPECT_NE(rtf.find("{\\colortbl ;\\red255\\green0\\blue0;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("a\\cf1 b"), std::string::npos) << rtf;
}

TEST(RtfWriter, EscapesEveryHighAndControlByte)
{
    const std::string text = "日"_sj + "\xb1" + "{x}\\\t" + std::string("\x01", 1);
    const TRichText doc = TRichText::FromPlainText(text, Face("F"), TParaAttrs{});
    const std::string rtf = WriteRtf(doc);
    // \tab has no space after it here because the backslash of \'01 already ends the control word.
    EXPECT_NE(rtf.find("\\'93\\'fa\\'b1\\{x\\}\\\\\\tab\\'01}"), std::string::npos) << rtf;
    for (unsigned char c : rtf)
        EXPECT_LT(c, 0x80);
    EXPECT_EQ(ReadRtf(rtf, Face("F")).Text(), text);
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
    // These are paragraph indexes, not character positions: "b" and "c" both take the format,
    // while "a" keeps the defaults.
    doc.SetParaFormat(1, 2, pf);
    const std::string rtf = WriteRtf(doc);
    // RTF counts the first line from the left indent, so \li is 100 + 300 = 400 and \fi is -300,
    // which puts the first line back at 100. "c" has the same properties as "b" and so follows
    // without a \pard of its own.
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
    // The height is in twips and \fs in half points: 240 / 10 gives \fs24, and the return to \fs18
    // means a base height of 180.
    cf.yHeight = 240;
    doc.SetCharFormat(1, 3, cf);
    const std::string rtf = WriteRtf(doc);
    // Returning to the base format at "d" switches the effects off one by one; a \plain would also
    // need the font and size written again.
    EXPECT_NE(rtf.find("a\\fs24\\b\\ul\\protect bc\\fs18\\b0\\ulnone\\protect0 d}"), std::string::npos) << rtf;
}

TEST(RtfWriter, RangesAreWrittenAsDocumentsOfTheirOwn)
{
    const TRichText doc = TRichText::FromPlainText("one\r\ntwo\r\nthree", Face("F"), TParaAttrs{});
    struct Case {
        int from, to;
        std::string text;
    };
    // Positions count CR and LF separately. The range 0 to 5 ends just after a line break, which
    // has to survive although a last paragraph normally gets no \par. The range 4 to 4 is empty
    // and lies between CR and LF.
    for (const Case& c : {Case{1, 6, "ne\r\nt"}, Case{0, 5, "one\r\n"}, Case{4, 4, ""}, Case{3, 13, "\r\ntwo\r\nthr"}}) {
        const std::string rtf = WriteRtf(doc, c.from, c.to);
        EXPECT_EQ(ReadRtf(rtf, Face("F")).Text(), c.text) << rtf;
    }
}

TEST(RtfWriter, BulletGlyphsAreWrittenAsBullets)
{
    // The first space only ends the control word; the second is text, so both must appear again in
    // the output.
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

// Readers that take the escaped lead byte as a character of its own read a bare \\, \{ or \}
// after it as a backslash or a brace: both bytes of a double-byte character go as \'hh.
TEST(RtfWriter, DoubleByteCharactersAreWrittenAsTwoEscapedBytes)
{
    struct Case {
        std::string text;   // code page 932
        std::string bytes;  // as written in a code page 932 font
        int unicode;        // the \u value (signed 16 bits) in a font of another character set
    };
    const Case cases[] = {
        {"表"_sj, "\\'95\\'5c", -30616},
        {"ソ"_sj, "\\'83\\'5c", 12477},
        {"能"_sj, "\\'94\\'5c", -32515},
        {"予"_sj, "\\'97\\'5c", 20104},
        {"十"_sj, "\\'8f\\'5c", 21313},
        {"構"_sj, "\\'8d\\'5c", 27083},
        {"府"_sj, "\\'95\\'7b", 24220},
        {"マ"_sj, "\\'83\\'7d", 12510},
        {"ア"_sj, "\\'83\\'41", 12450},
    };
    for (const Case& c : cases) {
        const std::string text = "a" + c.text + "b";
        const std::string sjis = WriteRtf(TRichText::FromPlainText(text, Face("F"), TParaAttrs{}));
        EXPECT_TRUE(sjis.ends_with("a" + c.bytes + "b}")) << sjis;
        EXPECT_EQ(ReadRtf(sjis, Face("F")).Text(), text) << sjis;

        const std::string other = WriteRtf(TRichText::FromPlainText(text, Face("Arial", 0), TParaAttrs{}));
        EXPECT_TRUE(other.ends_with("a\\uc2\\u" + std::to_string(c.unicode) + c.bytes + "b}")) << other;
        EXPECT_EQ(ReadRtf(other, Face("F")).Text(), text) << other;
    }
}

TEST(RtfWriter, RtfReadWithUnicodeCharactersIsWrittenWithoutBareSymbols)
{
    const TRichText doc = ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\u34920?\\u24220?06}", Face("F"));
    ASSERT_EQ(doc.Text(), "表府06"_sj);
    const std::string rtf = WriteRtf(doc);
    EXPECT_TRUE(rtf.ends_with("\\uc2\\u-30616\\'95\\'5c\\u24220\\'95\\'7b06}")) << rtf;
    EXPECT_EQ(ReadRtf(rtf, Face("F")).Text(), doc.Text());
}

TEST(RtfWriter, FaceNamesWriteDoubleByteCharactersAsTwoEscapedBytes)
{
    const TRichText doc = TRichText::FromPlainText("x", Face("表ソ府"_sj), TParaAttrs{});
    const std::string rtf = WriteRtf(doc);
    EXPECT_NE(rtf.find("\\fcharset128\\'95\\'5c\\'83\\'5c\\'95\\'7b;}"), std::string::npos) << rtf;
    const TRichText back = ReadRtf(rtf, Face("F"));
    EXPECT_EQ(back.CharAttrs(back.FormatAt(0)).face, "表ソ府"_sj);
}

// Every double-byte character of code page 932 whose trail byte is RTF syntax.
TEST(RtfWriter, NoTrailByteIsWrittenAsAControlSymbol)
{
    std::string text;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!win::IsDBCSLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (const unsigned char trail : {0x5C, 0x7B, 0x7D}) {
            const std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
            // Lead and trail are joined into one code, such as 0x815C, and pairs that decode to
            // nothing are left out because they could not survive the round trip.
            if (win::DecodeSjisChar(static_cast<unsigned>(lead) << 8 | trail) > 0)
                text += ch;
        }
    }
    // Guards against a filter that rejects nearly everything, which would let the checks below
    // pass on almost no text.
    ASSERT_GT(text.size(), 300u);
    for (const uint8_t charset : {uint8_t{128}, uint8_t{0}}) {
        const TRichText doc = TRichText::FromPlainText(text, Face("F", charset), TParaAttrs{});
        ASSERT_EQ(doc.Text(), text);
        const std::string rtf = WriteRtf(doc);
        for (const char* symbol : {"\\\\", "\\{", "\\}"})
            EXPECT_EQ(rtf.find(symbol), std::string::npos) << symbol << " in " << rtf;
        // Through \u the NEC-selected duplicates come back as their IBM twins: the same
        // characters.
        EXPECT_EQ(win::SjisToUtf8(ReadRtf(rtf, Face("F")).Text()), win::SjisToUtf8(text));
    }
}

TEST(RtfWriter, EscapedTextForWritersOfTheirOwn)
{
    struct Case {
        std::string text;
        std::string rtf;
    };
    // A trail byte 0x7B is escaped in hexadecimal, while the real brace after it becomes \}. The
    // closing space after \tab keeps a letter appended by the caller from joining the control
    // word.
    const Case cases[] = {
        {"予定表"_sj, "\\'97\\'5c\\'92\\'e8\\'95\\'5c"},
        {"府}"_sj, "\\'95\\'7b\\}"},
        {"a\\{b}\tc", "a\\\\\\{b\\}\\tab c"},
        {"ｱ"_sj + "\x01", "\\'b1\\'01"},
        {"\t\t", "\\tab\\tab "},  // a space only where a plain character or the end follows
        {"", ""},
    };
    // EscapeRtfText returns body text without a header, so the test supplies a font of character
    // set 128 for the escaped bytes to be read as code page 932.
    const std::string head = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 F;}}\\f0 ";
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeRtfText(c.text), c.rtf);
        EXPECT_EQ(ReadRtf(head + EscapeRtfText(c.text) + "}", Face("F")).Text(), c.text);
    }
}
