// The rich-edit control's RTF against the plain-text converter, an independent reader: what the
// control writes reads as the control's text, and both read other RTF alike.

#include "myVCL/Rtf2text.h"

#include "platform/richedit/RichEditCore.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/win/Codepage932.h"
#include "support/CharAttrs.h"
#include "support/RandomRichText.h"

#include <gtest/gtest.h>

#include <random>

using namespace richedit;
using namespace win::literals;
using orrelin::RtfToText;

namespace {

using testsupport::Face;

} // namespace

TEST(RtfCrossCheck, BothReadersReadTheSameText)
{
    // The plain-text converter reads nothing before the first group, so each case has one.
    const std::string head = "{\\rtf1{\\fonttbl{\\f0\\fnil F;}}";
    const std::string cases[] = {
        head + "one\\par two\\par}",
        head + "trailing\\par }",
        head + "a\\tab b\\{c\\}d\\\\e}",
        "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 F;}}\\'82\\'a0\\'82\\'a2 kana}",
        "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\cf1 red}",
        "{\\rtf1{\\stylesheet{\\s0 Normal;}}body}",
        "{\\rtf1 {\\pntext \\'b7\\tab}text}",
        head + "x\\~y\\_z}",
        head + "\\bullet  item}",
        "{\\rtf1 {nested {{{deep}}} end}}",
        head + "\\par\\par\\par}",
    };
    // The two readers are only held to each other here; the tests below hold the converter to a
    // known text.
    for (const std::string& rtf : cases)
        EXPECT_EQ(ReadRtf(rtf, Face("Base")).Text(), RtfToText(rtf)) << rtf;
}

// Files written before trail bytes were escaped hold them as control symbols or bare.
TEST(RtfCrossCheck, TrailBytesInEveryFormReadAsTheirCharacters)
{
    const std::string head = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 F;}}\\f0 ";
    // The bytes are 95 5C, 95 7B, 83 7D and 83 41, whose trail bytes look like a backslash, the
    // two braces and "A". The first form escapes every byte, the second writes the trail bytes as
    // \\, \{, \} and a plain A, and the third is raw. Its literal is split before "A" because
    // \x83A would be read as one hex escape.
    const std::string forms[] = {
        "\\'95\\'5c\\'95\\'7b\\'83\\'7d\\'83\\'41",
        "\\'95\\\\\\'95\\{\\'83\\}\\'83A",
        "\x95\\\x95{\x83}\x83" "A",
    };
    // The digits sit right behind the last character: in \'83A06 just two hex digits belong to the
    // escape, then A completes ア and 06 stays text.
    for (const std::string& body : forms)
        EXPECT_EQ(RtfToText(head + body + "06}"), "表府マア06"_sj) << body;
}

TEST(RtfCrossCheck, WrittenTextReadsAsItself)
{
    // The first text mixes a double-byte character, a half-width kana byte (B1), RTF's own special
    // characters, a tab and a control byte. In the second, every double-byte character has a trail
    // byte equal to a backslash or a brace. The third ends in an empty paragraph.
    const std::string texts[] = {
        "日"_sj + "\xb1" + "{x}\\\t" + std::string("\x01", 1),
        "a表ソ能予十構府マb"_sj,
        "one\r\ntwo\r\n\r\n",
        "ｶﾀｶﾅ and ASCII {braces} \\ backslash"_sj,
    };
    for (const std::string& text : texts) {
        const std::string inJapaneseFont = WriteRtf(TRichText::FromPlainText(text, Face("F"), TParaAttrs{}));
        EXPECT_EQ(RtfToText(inJapaneseFont), text) << inJapaneseFont;
        const std::string inOtherFont = WriteRtf(TRichText::FromPlainText(text, Face("Arial", 0), TParaAttrs{}));
        EXPECT_EQ(RtfToText(inOtherFont), text) << inOtherFont;
    }
}

TEST(RtfCrossCheck, RandomDocumentsAndTheirRangesReadAsTheirText)
{
    // The fixed seed makes a run repeatable, but each range depends on all the draws before it: to
    // repeat a failing range, run the loop from the start, not its seed alone.
    std::mt19937 rng(7);
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const TRichText doc = testsupport::RandomDocument(seed).Make();
        const std::string rtf = WriteRtf(doc);
        ASSERT_EQ(RtfToText(rtf), doc.Text()) << "seed " << seed << "\n" << rtf;

        const int length = doc.Length();
        // Both ends are inclusive, so a range may be empty or reach the end of the document.
        int from = std::uniform_int_distribution<int>(0, length)(rng);
        int to = std::uniform_int_distribution<int>(0, length)(rng);
        if (from > to)
            std::swap(from, to);
        EXPECT_EQ(RtfToText(WriteRtf(doc, from, to)), doc.Text(from, to)) << "seed " << seed;
    }
}

TEST(RtfCrossCheck, ControlStreamsOutItsTextAndSelection)
{
    TRichEditCore edit;
    edit.StreamIn(SF_RTF, "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0\\fs20 a\\b b\\par c}");
    edit.SetSel(edit.GetTextLength(), edit.GetTextLength());
    edit.ReplaceSel("\r\n" + "日本語とｶﾀｶﾅ"_sj + "\r\n\t{x}\\");
    EXPECT_EQ(RtfToText(edit.StreamOut(SF_RTF)), edit.GetText());

    // The text starts "ab\r\nc" and a line break counts as two positions, so 1 to 4 covers b, \r
    // and \n.
    edit.SetSel(1, 4);
    EXPECT_EQ(RtfToText(edit.StreamOut(SF_RTF | SFF_SELECTION)), "b\r\n");
}
