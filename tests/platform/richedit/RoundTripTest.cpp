// Document -> RTF -> document for random documents and for files written elsewhere; the plain
// text of our RTF as the plain-text converter reads it.

#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include "myVCL/Rtf2text.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

using namespace richedit;
using namespace win::literals;

namespace {

std::string Describe(const TCharAttrs& a)
{
    std::ostringstream out;
    out << '[' << win::SjisToUtf8(a.face) << ' ' << a.height << ' ' << int(a.charset) << ' ' << int(a.pitchAndFamily)
        << ' ' << std::hex << a.effects;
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
            if (attrs != last)
                out += attrs;
            last = attrs;
            out += win::SjisToUtf8(p.text.substr(static_cast<size_t>(p.runs[r].start),
                                                  static_cast<size_t>(p.RunEnd(r) - p.runs[r].start)));
        }
        out += "\n";
    }
    return out;
}

class RandomDocument {
public:
    explicit RandomDocument(unsigned seed) : rng_(seed) {}

    TRichText Make()
    {
        TRichText doc(CharAttrs(), TParaAttrs{});
        const int paragraphs = Pick(1, 8);
        for (int p = 0; p < paragraphs; ++p) {
            const int runs = Pick(0, 5);
            int lastFormat = 0;
            for (int r = 0; r < runs; ++r) {
                TCharAttrs attrs = CharAttrs();
                std::string text = Text();
                if (Pick(0, 9) == 0) {
                    attrs.effects |= kBulletGlyph;
                    text = "?";
                }
                lastFormat = doc.InternChar(attrs);
                doc.AppendText(text, lastFormat);
            }
            const int mark = runs == 0 ? doc.InternChar(CharAttrs()) : lastFormat;
            const int para = doc.InternPara(ParaAttrs());
            if (p + 1 < paragraphs)
                doc.AppendBreak(para, mark);
            else
                doc.FinishLast(para, mark);
        }
        return doc;
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Text()
    {
        static const std::string pool[] = {
            "abc", " ", "  two blanks", "日本語のテキスト"_sj, "ｶﾀｶﾅ"_sj, "\t", "{braces}", "back\\slash",
            "①Ⅱ㈱"_sj, "?", "-_~", "ソ表能"_sj, "0123", std::string("\x7f\x01", 2), ";",
        };
        std::string text;
        const int parts = Pick(1, 3);
        for (int i = 0; i < parts; ++i)
            text += pool[Pick(0, static_cast<int>(std::size(pool)) - 1)];
        return text;
    }

    TCharAttrs CharAttrs()
    {
        struct Font {
            std::string face;
            uint8_t charset;
            uint8_t pitchAndFamily;
        };
        static const Font fonts[] = {
            {"ＭＳ ゴシック"_sj, 128, 0x31}, {"ＭＳ 明朝"_sj, 128, 0x11}, {"Arial", 0, 0x22},
            {"Courier New", 0, 0x31}, {"Symbol", 2, 0x12}, {"Meiryo UI", 1, 0x02}, {"", 128, 0},
        };
        const Font& font = fonts[Pick(0, static_cast<int>(std::size(fonts)) - 1)];
        TCharAttrs a;
        a.face = font.face;
        a.charset = font.charset;
        a.pitchAndFamily = font.pitchAndFamily;
        static const int heights[] = {160, 180, 200, 210, 240, 360, 720};
        a.height = heights[Pick(0, static_cast<int>(std::size(heights)) - 1)];
        a.effects = static_cast<uint32_t>(Pick(0, 31));  // bold, italic, underline, strike-out, protected
        if (Pick(0, 2) == 0) {
            static const COLORREF colours[] = {0x000000, 0x0000FF, 0x00FF00, 0x123456, 0xFFFFFF};
            a.color = colours[Pick(0, static_cast<int>(std::size(colours)) - 1)];
        } else {
            a.effects |= CFE_AUTOCOLOR;
        }
        return a;
    }

    TParaAttrs ParaAttrs()
    {
        TParaAttrs p;
        if (Pick(0, 1) == 0)
            return p;
        static const uint16_t alignments[] = {PFA_LEFT, PFA_RIGHT, PFA_CENTER};
        p.alignment = alignments[Pick(0, 2)];
        p.startIndent = Pick(-50, 50) * 20;
        p.offset = Pick(-50, 50) * 20;
        p.rightIndent = Pick(-10, 50) * 20;
        p.numbering = Pick(0, 3) == 0 ? PFN_BULLET : 0;
        const int tabs = Pick(0, 3) == 0 ? 32 : Pick(0, 4);
        int at = 0;
        for (int i = 0; i < tabs; ++i)
            p.tabs.push_back(at += Pick(1, 60) * 20);
        return p;
    }

    std::mt19937 rng_;
};

std::string DataFile(const std::string& name)
{
    const char* dir = std::getenv("ORRELIN_TEST_DATA");
    return std::string(dir ? dir : ORRELIN_SOURCE_DIR "/tests/data") + "/rtf/" + name;
}

TCharAttrs Base()
{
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
        const TRichText back = ReadRtf(rtf, Base());
        ASSERT_EQ(Describe(back), Describe(doc)) << "seed " << seed << "\n" << rtf;
        ASSERT_EQ(orrelin::RtfToText(rtf), doc.Text()) << "seed " << seed;
        ASSERT_EQ(WriteRtf(back), rtf) << "seed " << seed;
    }
}

TEST(RtfRoundTrip, RangesOfRandomDocumentsKeepTheirText)
{
    std::mt19937 rng(7);
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const TRichText doc = RandomDocument(seed).Make();
        const int length = doc.Length();
        int from = std::uniform_int_distribution<int>(0, length)(rng);
        int to = std::uniform_int_distribution<int>(0, length)(rng);
        if (from > to)
            std::swap(from, to);
        const std::string rtf = WriteRtf(doc, from, to);
        EXPECT_EQ(ReadRtf(rtf, Base()).Text(), doc.Text(from, to)) << "seed " << seed;
        EXPECT_EQ(orrelin::RtfToText(rtf), doc.Text(from, to)) << "seed " << seed;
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
        SCOPED_TRACE(c.file);
        const std::string bytes = win::ReadFileBytes(DataFile(c.file));
        const TRichText doc = ReadRtf(bytes, Base());
        std::vector<std::string> paragraphs;
        for (size_t i = 0; i < doc.ParagraphCount(); ++i)
            paragraphs.push_back(win::SjisToUtf8(doc.Paragraph(i).text));
        EXPECT_EQ(paragraphs, c.paragraphs);

        const std::string saved = WriteRtf(doc);
        const TRichText again = ReadRtf(saved, Base());
        EXPECT_EQ(Describe(again), Describe(doc));
        EXPECT_EQ(again.ParagraphCount(), doc.ParagraphCount());
    }
}

TEST(RtfRoundTrip, FormatsOfAFileInTheOldRichEditStyle)
{
    const TRichText doc = ReadRtf(win::ReadFileBytes(DataFile("oldstyle.rtf")), Base());
    ASSERT_GE(doc.ParagraphCount(), 3u);
    const auto attrsAt = [&](size_t para, int offset) -> const TCharAttrs& {
        const TParagraph& p = doc.Paragraph(para);
        return doc.CharAttrs(p.runs[p.RunAt(offset)].format);
    };
    EXPECT_FALSE(attrsAt(0, 0).effects & CFE_BOLD);
    EXPECT_TRUE(attrsAt(0, static_cast<int>(doc.Paragraph(0).text.size()) - 1).effects & CFE_BOLD);
    EXPECT_EQ(attrsAt(0, 0).face, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(attrsAt(0, 0).height, 180);
    EXPECT_EQ(attrsAt(1, 0).color, 0x0000FFu);
    EXPECT_FALSE(attrsAt(1, 0).effects & CFE_AUTOCOLOR);
    const TParaAttrs& indented = doc.ParaAttrs(doc.Paragraph(2).format);
    EXPECT_EQ(indented.startIndent + indented.offset, 400);  // \li400
    EXPECT_EQ(indented.tabs, (std::vector<int>{400}));
}

// Made by LibreOffice 7.4 (soffice --headless --convert-to rtf) from a flat ODF text: Japanese
// text as \uN, its bold and size as properties of the double-byte script.
TEST(RtfRoundTrip, FormatsOfAFileWrittenByLibreOffice)
{
    const TRichText doc = ReadRtf(win::ReadFileBytes(DataFile("libreoffice.rtf")), Base());
    ASSERT_EQ(doc.ParagraphCount(), 7u);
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
    EXPECT_EQ(attrsAt(1, "赤い").color, 0x0000FFu);
    EXPECT_FALSE(attrsAt(1, "赤い").effects & CFE_AUTOCOLOR);
    EXPECT_EQ(doc.ParaAttrs(doc.Paragraph(3).format).alignment, PFA_CENTER);
    const TParaAttrs& indented = doc.ParaAttrs(doc.Paragraph(5).format);
    EXPECT_EQ(indented.startIndent + indented.offset, 567);
}
