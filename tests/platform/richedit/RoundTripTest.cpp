// Document -> RTF -> document for random documents and for files written elsewhere.

#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "support/RandomRichText.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

using namespace richedit;
using testsupport::RandomDocument;
using namespace win::literals;

namespace {

std::string Describe(const TCharAttrs& a)
{
    std::ostringstream out;
    // The int casts print the charset and pitch as numbers even if they are stored as bytes. The
    // face is converted to UTF-8 so that failure messages are readable.
    out << '[' << win::SjisToUtf8(a.face) << ' ' << a.height << ' ' << int(a.charset) << ' ' << int(a.pitchAndFamily)
        << ' ' << std::hex << a.effects;
    // Under automatic colour the stored colour has no effect, so it is left out, and documents
    // differing only there count as equal. The stream is still in hex from the effects, so the
    // colour prints in hex too.
    if (!(a.effects & CFE_AUTOCOLOR))
        out << " c" << a.color;
    out << ']';
    return out.str();
}

std::string Describe(const TParaAttrs& p)
{
    std::ostringstream out;
    out << '<' << p.alignment << ' ' << p.startIndent << ' ' << p.offset << ' ' << p.rightIndent << ' ' << p.numbering;
    for (int tab : p.tabs)
        out << ' ' << tab;
    out << '>';
    return out.str();
}

// The content of a document, independent of how its format tables are numbered.
std::string Describe(const TRichText& doc)
{
    std::string out;
    for (size_t i = 0; i < doc.ParagraphCount(); ++i) {
        const TParagraph& p = doc.Paragraph(i);
        out += Describe(doc.ParaAttrs(p.format));
        std::string last;
        for (size_t r = 0; r < p.runs.size(); ++r) {
            const std::string attrs = Describe(doc.CharAttrs(p.runs[r].format));
            // Attributes are written only where they change, so two neighbouring runs that look
            // alike read as one. The memory starts empty in each paragraph, so its first run
            // always shows its attributes.
            if (attrs != last)
                out += attrs;
            last = attrs;
            // Each run is converted by itself, which needs run edges to lie between characters:
            // half of a double-byte character could not be converted.
            out += win::SjisToUtf8(p.text.substr(static_cast<size_t>(p.runs[r].start),
                                                  static_cast<size_t>(p.RunEnd(r) - p.runs[r].start)));
        }
        out += "\n";
    }
    return out;
}

std::string DataFile(const std::string& name)
{
    const char* dir = std::getenv("ORRELIN_TEST_DATA");
    // The environment variable replaces the whole data directory. ORRELIN_SOURCE_DIR has to be a
    // string literal, since it is joined to the text beside it at compile time.
    return std::string(dir ? dir : ORRELIN_SOURCE_DIR "/tests/data") + "/rtf/" + name;
}

TCharAttrs GothicBase()
{
    // The reader falls back on these attributes where the RTF names no format of its own.
    TCharAttrs a;
    a.face = "ＭＳ ゴシック"_sj;
    return a;
}

} // namespace

TEST(RtfRoundTrip, RandomDocumentsSurviveWritingAndReading)
{
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const TRichText doc = RandomDocument(seed).Make();
        const std::string rtf = WriteRtf(doc);
        const TRichText back = ReadRtf(rtf, GothicBase());
        ASSERT_EQ(Describe(back), Describe(doc)) << "seed " << seed << "\n" << rtf;
        // Writing the document read back must give the same bytes. This also catches differences
        // that Describe leaves out.
        ASSERT_EQ(WriteRtf(back), rtf) << "seed " << seed;
    }
}

TEST(RtfRoundTrip, RangesOfRandomDocumentsKeepTheirText)
{
    std::mt19937 rng(7);
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const TRichText doc = RandomDocument(seed).Make();
        const int length = doc.Length();
        // Both ends are included, so empty ranges and the whole document can occur. The ends are
        // not snapped, so WriteRtf and Text must treat an end inside a character or break alike.
        int from = std::uniform_int_distribution<int>(0, length)(rng);
        int to = std::uniform_int_distribution<int>(0, length)(rng);
        if (from > to)
            std::swap(from, to);
        const std::string rtf = WriteRtf(doc, from, to);
        EXPECT_EQ(ReadRtf(rtf, GothicBase()).Text(), doc.Text(from, to)) << "seed " << seed;
    }
}

// Files written by other programs: their text, paragraphs and basic formats; and saving what
// was read adds no paragraph. A \par at the very end is a paragraph break like any other (the
// plain-text converter reads it so too), which leaves an empty last paragraph.
TEST(RtfRoundTrip, FilesWrittenElsewhere)
{
    struct Case {
        std::string file;
        std::vector<std::string> paragraphs;  // UTF-8
    };
    const Case cases[] = {
        {"oldstyle.rtf", {"普通の文字と太字の文字", "赤い文字", "\t字下げ付き", "ｶﾀｶﾅ and ASCII {braces}", ""}},
        {"msftedit.rtf", {"見出し", "本文の行です。", "? 項目", "中央", ""}},
        {"libreoffice.rtf", {"見出しの行", "太字と斜体と下線、そして赤い文字。", "ｶﾀｶﾅ ASCII {braces} \\ backslash",
                             "中央揃えの段落", "", "タブ\tの後", ""}},
    };
    for (const Case& c : cases) {
        // Adds the file name to every failure in this pass of the loop.
        SCOPED_TRACE(c.file);
        const std::string bytes = win::ReadFileBytes(DataFile(c.file));
        const TRichText doc = ReadRtf(bytes, GothicBase());
        std::vector<std::string> paragraphs;
        for (size_t i = 0; i < doc.ParagraphCount(); ++i)
            paragraphs.push_back(win::SjisToUtf8(doc.Paragraph(i).text));
        EXPECT_EQ(paragraphs, c.paragraphs);

        const std::string saved = WriteRtf(doc);
        // The texts above are compared with fixed expectations, but formats only with themselves:
        // what was read from the file must survive being saved and read once more.
        const TRichText again = ReadRtf(saved, GothicBase());
        EXPECT_EQ(Describe(again), Describe(doc));
        EXPECT_EQ(again.ParagraphCount(), doc.ParagraphCount());
    }
}

TEST(RtfRoundTrip, FormatsOfAFileInTheOldRichEditStyle)
{
    const TRichText doc = ReadRtf(win::ReadFileBytes(DataFile("oldstyle.rtf")), GothicBase());
    // Paragraphs 0 to 2 are indexed below, so a shorter document must stop the test here.
    ASSERT_GE(doc.ParagraphCount(), 3u);
    // The offset counts bytes from the start of the paragraph, not of the document. The reference
    // points into doc's format table.
    const auto attrsAt = [&](size_t para, int offset) -> const TCharAttrs& {
        const TParagraph& p = doc.Paragraph(para);
        return doc.CharAttrs(p.runs[p.RunAt(offset)].format);
    };
    EXPECT_FALSE(attrsAt(0, 0).effects & CFE_BOLD);
    // The last byte is the trail byte of the final character, which lies in the same run as its
    // lead byte.
    EXPECT_TRUE(attrsAt(0, static_cast<int>(doc.Paragraph(0).text.size()) - 1).effects & CFE_BOLD);
    EXPECT_EQ(attrsAt(0, 0).face, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(attrsAt(0, 0).height, 180);
    EXPECT_EQ(attrsAt(1, 0).color, 0x0000FFu);
    EXPECT_FALSE(attrsAt(1, 0).effects & CFE_AUTOCOLOR);
    const TParaAttrs& indented = doc.ParaAttrs(doc.Paragraph(2).format);
    // The reader stores \li plus \fi as the start indent and minus \fi as the offset, so their sum
    // gives \li back whatever \fi was.
    EXPECT_EQ(indented.startIndent + indented.offset, 400);  // \li400
    EXPECT_EQ(indented.tabs, (std::vector<int>{400}));
}

// Made by LibreOffice 7.4 (soffice --headless --convert-to rtf) from a flat ODF text: Japanese
// text as \uN, its bold and size as properties of the double-byte script.
TEST(RtfRoundTrip, FormatsOfAFileWrittenByLibreOffice)
{
    const TRichText doc = ReadRtf(win::ReadFileBytes(DataFile("libreoffice.rtf")), GothicBase());
    ASSERT_EQ(doc.ParagraphCount(), 7u);
    // Looks text up by content, so the test does not depend on byte offsets. It finds the first
    // occurrence and reports the format of its first character: "と" means the one directly behind
    // "太字", at byte 4 of the paragraph.
    const auto attrsAt = [&](size_t para, const char* utf8) -> const TCharAttrs& {
        const TParagraph& p = doc.Paragraph(para);
        const size_t at = p.text.find(win::Utf8ToSjis(utf8));
        EXPECT_NE(at, std::string::npos) << utf8;
        return doc.CharAttrs(p.runs[p.RunAt(static_cast<int>(at))].format);
    };
    EXPECT_TRUE(attrsAt(0, "見出し").effects & CFE_BOLD);
    EXPECT_EQ(attrsAt(0, "見出し").height, 320);
    EXPECT_TRUE(attrsAt(1, "太字").effects & CFE_BOLD);
    EXPECT_FALSE(attrsAt(1, "と").effects & CFE_BOLD);
    EXPECT_TRUE(attrsAt(1, "斜体").effects & CFE_ITALIC);
    EXPECT_TRUE(attrsAt(1, "下線").effects & CFE_UNDERLINE);
    // Colours hold red in the lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(attrsAt(1, "赤い").color, 0x0000FFu);
    EXPECT_FALSE(attrsAt(1, "赤い").effects & CFE_AUTOCOLOR);
    EXPECT_EQ(doc.ParaAttrs(doc.Paragraph(3).format).alignment, PFA_CENTER);
    // Paragraph 4 is the empty one, so number 5 is the line with the tab.
    const TParaAttrs& indented = doc.ParaAttrs(doc.Paragraph(5).format);
    EXPECT_EQ(indented.startIndent + indented.offset, 567);
}
