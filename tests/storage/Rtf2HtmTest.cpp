#include "storage/Rtf2Htm.h"

#include "myVCL/Rtf2text.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "support/CharAttrs.h"
#include "support/RandomRichText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace win::literals;
using orrelin::T_Rtf2Htm;

namespace {

const std::string kFontTable = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Gothic;}}\r\n";

// The body element's content; its classes, the formats of the whole page, are BodyClassOf's.
std::string BodyOf(const std::string& html)
{
    const size_t tag = html.find("<body");
    const size_t start = html.find(">\r\n", tag);
    const size_t end = html.rfind("\r\n</body>");
    if (tag == std::string::npos || start == std::string::npos || end == std::string::npos || end < start)
        return "(no body) " + html;
    return html.substr(start + 3, end - start - 3);
}

std::string BodyClassOf(const std::string& html)
{
    const size_t tag = html.find("<body class=\"");
    return tag == std::string::npos ? std::string() : html.substr(tag + 13, html.find('"', tag + 13) - tag - 13);
}

std::string StyleOf(const std::string& html)
{
    const size_t start = html.find("<style");
    const size_t end = html.find("</style>");
    return start == std::string::npos || end == std::string::npos ? std::string() : html.substr(start, end - start);
}

std::string Body(const std::string& rtf)
{
    T_Rtf2Htm converter;
    return BodyOf(converter.Convert(rtf));
}

// The text a browser shows for a body the converter wrote: a paragraph mark or a block edge ends
// a line that holds something, a line break always ends one, a width span is a tab.
std::string ShownText(const std::string& body)
{
    std::string text;
    bool lineHasContent = false;
    const auto endLine = [&](bool always) {
        if (always || lineHasContent)
            text += "\r\n";
        lineHasContent = false;
    };
    for (size_t i = 0; i < body.size();) {
        const std::string_view rest = std::string_view(body).substr(i);
        if (rest.starts_with("\r\n")) {
            i += 2;
        } else if (rest.starts_with("<span style=\"width:")) {
            text += '\t';
            lineHasContent = true;
            i = body.find("</span>", i) + 7;
        } else if (rest.starts_with("<p>") || rest.starts_with("<div") || rest.starts_with("</div")) {
            endLine(false);
            i = body.find('>', i) + 1;
        } else if (rest.starts_with("<br>")) {
            endLine(true);
            i += 4;
        } else if (rest.starts_with('<')) {
            i = body.find('>', i) + 1;
        } else if (rest.starts_with('&')) {
            const size_t semicolon = body.find(';', i);
            const std::string entity = body.substr(i, semicolon - i + 1);
            text += entity == "&amp;" ? "&" : entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&bull;" ? "?" : entity;
            lineHasContent = true;
            i = semicolon + 1;
        } else {
            const size_t n = win::CharLengthAt(body, i);
            const std::string_view ch = rest.substr(0, n);
            text += ch == "\x81\x40" ? std::string("  ") : std::string(ch);
            lineHasContent = true;
            i += n;
        }
    }
    return text;
}

// Leading and trailing line breaks removed, and a run of tabs at a line start made one, since
// such a run is one span that reaches the run's tab stop.
std::string Comparable(std::string text)
{
    for (size_t at = text.find("\t\t"); at != std::string::npos; at = text.find("\t\t", at)) {
        size_t start = at;
        while (start > 0 && text[start - 1] == '\t')
            --start;
        if (start == 0 || text[start - 1] == '\n')
            text.erase(at, 1);
        else
            at += 2;
    }
    while (text.starts_with("\r\n"))
        text.erase(0, 2);
    while (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    return text;
}

struct Golden {
    const char* what;
    std::string rtf;
    std::string body;
    std::string bodyClass = {};
};

void ExpectBodies(const std::vector<Golden>& cases)
{
    for (const Golden& c : cases) {
        T_Rtf2Htm converter;
        const std::string html = converter.Convert(c.rtf);
        EXPECT_EQ(BodyOf(html), c.body) << c.what;
        EXPECT_EQ(BodyClassOf(html), c.bodyClass) << c.what;
    }
}

} // namespace

TEST(Rtf2Htm, WhatIsNoRtfGivesNoDocument)
{
    T_Rtf2Htm converter;
    EXPECT_EQ(converter.Convert(""), "");
    EXPECT_EQ(converter.Convert("{\\rtf"), "");
    EXPECT_NE(converter.Convert("{\\rtf1"), "");  // six bytes: a document without text
    EXPECT_EQ(converter.Convert("{\\RTF1 text}"), "");
    EXPECT_EQ(converter.Convert("plain text, long enough"), "");
    EXPECT_NE(converter.Convert("{\\rtf1 x}"), "");
}

TEST(Rtf2Htm, DocumentFrameAndStyleSheet)
{
    T_Rtf2Htm converter;
    const std::string html = converter.Convert(
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 Gothic;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red1\\green2\\blue3;}\r\n"
        "\\pard\\li400\\ri-200\\fi-100\\plain\\f0\\fs24\\cf2 abc}");
    EXPECT_EQ(html,
              "<html>\r\n<head>\r\n<meta name=\"generator\" content=\"Orrelin3\">\r\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\r\n"
              "<style type=\"text/css\">\r\n"
              "P { margin: 0; padding: 0; }\r\n"
              ".f0 { font-family: \"" + "ＭＳ"_sj + " Gothic\" }\r\n"
              ".fs12 { font-size: 12pt }\r\n"
              ".bold { font-weight: bold }\r\n"
              ".italic { font-style: italic }\r\n"
              ".underline { text-decoration: underline }\r\n"
              ".strikeout { text-decoration: line-through }\r\n"
              ".cf1 { color: #ff0000 }\r\n"
              ".cf2 { color: #010203 }\r\n"
              ".li20 { margin-left: 20pt }\r\n"
              ".rim10 { margin-right: -10pt }\r\n"
              ".fim5 { text-indent: -5pt }\r\n"
              ".center { text-align: center }\r\n"
              ".right { text-align: right }\r\n"
              "</style> </head>\r\n<body class=\"f0 fs12 cf2\">\r\n"
              "<div  class=\"li20\"><div  class=\"rim10\">abc</div ></div >"
              "\r\n</body>\r\n</html>");
    ASSERT_EQ(converter.ColorTable().size(), 2u);
    EXPECT_EQ(converter.ColorTable()[1], 0x030201u);
    ASSERT_EQ(converter.FontTable().size(), 1u);
    EXPECT_EQ(converter.FontTable()[0].Charset, 128);
    EXPECT_EQ(converter.FontTable()[0].Name, "ＭＳ"_sj + " Gothic");
    EXPECT_EQ(converter.FontSize(), 12);
}

TEST(Rtf2Htm, CharacterFormats)
{
    ExpectBodies({
        {"bold word", "{\\rtf1 x\\b bold\\b0 z}", "x<span class=\"bold\">bold</span>z\r\n"},
        {"bold switched on and off writes nothing", "{\\rtf1 x\\b\\b0 z}", "xz\r\n"},
        {"italic, strike-out, underline",
         "{\\rtf1 \\i a\\i0 \\strike b\\strike0 \\ul c\\ulnone d}",
         "<span class=\"italic\">a</span><span class=\"strikeout\">b</span><span class=\"underline\">c</span>d\r\n"},
        {"closing an outer class reopens the inner one",
         "{\\rtf1 \\b a\\i b\\b0 c\\i0 d}",
         "<span class=\"bold\">a<span class=\"italic\">b</span></span><span class=\"italic\">c</span>d\r\n"},
        {"size other than the default", "{\\rtf1 a\\fs24 b\\fs18 c}", "a<span class=\"fs12\">b</span>c\r\n"},
        {"size equal to the default", "{\\rtf1 a\\fs18 b}", "ab\r\n"},
        {"colour and automatic colour", "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 r\\cf0 n}",
         "<span class=\"cf1\">r</span>n\r\n"},
        {"a word that changes nothing leaves the text whole", "{\\rtf1 ab\\protect cd\\protect0 ef}", "abcdef\r\n"},
        {"a new face replaces the open one", "{\\rtf1 \\f0 a\\f1 b\\f0 c}", "a<span class=\"f1\">b</span>c", "f0"},
        {"a face inside a format closes and reopens it", "{\\rtf1 \\f0 a\\b b\\f1 c\\b0 d}",
         "a<span class=\"bold\">b</span><span class=\"f1 bold\">c</span><span class=\"f1\">d</span>", "f0"},
    });
}

// A note that changes face in every paragraph without ever changing the paragraph's format: the
// page grows with the text, not with the square of the changes. Nesting each face in the last
// turned 3,000 such paragraphs (220 KB of RTF) into 200 MB of spans.
TEST(Rtf2Htm, ChangesOfFaceKeepThePageFlat)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Gothic;}{\\f1\\fnil\\fcharset0 Arial;}}\r\n\\pard\\plain";
    const int paragraphs = 1000;
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\f0 \\'93\\'fa " + std::to_string(i) + "\\f1  latin\\par\r\n";
    const std::string body = Body(rtf + "}");
    int depth = 0, deepest = 0;
    size_t spans = 0;
    for (size_t at = body.find("span"); at != std::string::npos; at = body.find("span", at + 1)) {
        if (body[at - 1] == '<') {
            ++spans;
            deepest = std::max(deepest, ++depth);
        } else if (body[at - 1] == '/') {
            --depth;
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_LE(deepest, 1);
    EXPECT_LE(spans, 1u * paragraphs);
    EXPECT_NE(body.find("<span class=\"f0\">" "\x93\xfa 0</span> latin\r\n<p><span class=\"f0\">" "\x93\xfa 1"), std::string::npos)
        << body.substr(0, 300);
}

TEST(Rtf2Htm, TextEscapesAndBlanks)
{
    ExpectBodies({
        {"markup characters", "{\\rtf1 a<b>c&d}", "a&lt;b&gt;c&amp;d\r\n"},
        {"markup characters as escaped bytes", "{\\rtf1 \\'3c\\'3e\\'26}", "&lt;&gt;&amp;\r\n"},
        {"escaped symbols", "{\\rtf1 \\\\\\{\\}}", "\\{}\r\n"},
        {"double-byte character", "{\\rtf1 \\'93\\'fa}", "日"_sj + "\r\n"},
        {"two blanks", "{\\rtf1 a  b}", "a\x81\x40" "b\r\n"},
        {"three blanks", "{\\rtf1 a   b}", "a\x81\x40 b\r\n"},
        {"line breaks in the RTF are no text", "{\\rtf1 a\r\nb\nc}", "abc\r\n"},
        {"escaped byte cut by the end", "{\\rtf1 a\\'4", "a\r\n"},
    });
}

TEST(Rtf2Htm, ParagraphsAndBlocks)
{
    ExpectBodies({
        {"two paragraphs", kFontTable + "\\pard\\plain\\f0\\fs18 abc\\par\r\ndef}",
         "abc\r\n<p>def", "f0"},
        {"empty paragraph between", "{\\rtf1 a\\par\\par b}", "a\r\n<p><br>\r\nb\r\n"},
        {"leading empty paragraph", "{\\rtf1\\par b}", "\r\n<p>b\r\n"},
        {"trailing paragraph mark dropped", "{\\rtf1 a\\par}", "a\r\n"},
        {"centred paragraph", "{\\rtf1\\pard\\qc abc\\par\\pard def}", "<div class=\"center\">abc</div>def\r\n"},
        {"right-aligned after text", "{\\rtf1 a\\par\\pard\\qr b}", "a<div class=\"right\">b</div>"},
        {"paragraph after a closed block", "{\\rtf1\\pard\\qc a\\par\\pard\\par b}",
         "<div class=\"center\">a</div><br>\r\n\r\n<p>b\r\n"},
        {"left indent carried over the paragraph", "{\\rtf1\\pard\\li200 a\\par b}",
         "<div  class=\"li10\">a</div >\r\n<div  class=\"li10\">b</div >"},
        // A paragraph mark at a block's edge would open an empty paragraph there; the edge ends
        // the line by itself. Here a format open over the mark kept it from being dropped early.
        {"centred paragraph ending in a format", "{\\rtf1\\pard\\qc a\\b b\\par\\pard c}",
         "<div class=\"center\">a<span class=\"bold\">b</span></div>c\r\n"},
        {"centred paragraph after one ending in a format", "{\\rtf1 a\\b b\\par\\pard\\qc c}",
         "a<span class=\"bold\">b</span>\r\n<div class=\"center\">c</div>"},
        // A first-line indent acts on the blocks inside its span: over text alone it shows nothing.
        {"negative first indent", "{\\rtf1\\pard\\fi-400 a}", "a"},
        {"empty paragraph in a new format", "{\\rtf1 a\\par\\f1\\fs20\\par b}",
         "a\r\n<p><span class=\"f1\"><br>\r\nb</span>"},
        {"empty paragraph in a new format after a block", "{\\rtf1\\pard\\qc a\\par\\pard\\f1\\fs20\\b\\par b}",
         "<div class=\"center\">a</div><span class=\"f1 fs10\"><br>\r\n</span>\r\n<p><span class=\"f1 fs10\">b</span>"},
        {"bullet", "{\\rtf1\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}\\plain item}", "&bull; item\r\n"},
        // A format that ends where the next paragraph starts leaves no empty span there, which
        // would give that line the format's height.
        {"format ending at the next paragraph", "{\\rtf1 \\fs28 a\\par\\fs18 b}",
         "<span class=\"fs14\">a</span>\r\n<p>b\r\n"},
        {"formats ending at the next paragraph, one kept", "{\\rtf1 \\b\\i a\\par\\i0 b\\b0 c}",
         "<span class=\"bold italic\">a</span>\r\n<p><span class=\"bold\">b</span>c\r\n"},
        {"tab at the start of the next paragraph kept",
         "{\\rtf1 \\b a\\par\\tab\\b0 b}",
         "<span class=\"bold\">a</span>\r\n<p><span class=\"bold\"><span style=\"width:36pt\"></span></span>b\r\n"},
    });
}

// Every paragraph of a bulleted list starts with its bullet, as the editor shows it: the
// numbering group stands once before the list, and its own bullet character is no text.
TEST(Rtf2Htm, EveryBulletedParagraphHasItsBullet)
{
    const std::string list = "{\\rtf1\\pard{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}\\plain ";
    ExpectBodies({
        {"four items", list + "one\\par two\\par three\\par four}",
         "&bull; one\r\n<p>&bull; two\r\n<p>&bull; three\r\n<p>&bull; four\r\n"},
        {"a paragraph format without the bullet ends the list", list + "one\\par\\pard two}", "&bull; one\r\n<p>two\r\n"},
        {"an empty item keeps its bullet", list + "one\\par\\par three}", "&bull; one\r\n<p>&bull; \r\n<p>&bull; three\r\n"},
        {"the bullet takes the item's format", list + "\\b one\\b0\\par two}",
         "<span class=\"bold\">&bull; one</span>\r\n<p>&bull; two\r\n"},
        {"a leading tab keeps its width", list + "\\tab one}", "&bull; <span style=\"width:36pt\"></span>one\r\n"},
        // Other readers' numbering text goes, and so does a group marked ignorable.
        {"numbering text for other readers", "{\\rtf1\\pard{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb\\'b7}}one}",
         "&bull; one\r\n"},
        {"ignorable group", "{\\rtf1{\\*\\generator Riched20 10.0;}a}", "a\r\n"},
    });
    // As the editor writes a list: a hanging indent, whose blocks hold the bullets.
    const std::string html = T_Rtf2Htm().Convert(
        "{\\rtf1\\pard{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}\\fi-200\\li200\\plain one\\par two\\par three\\par four}");
    size_t bullets = 0;
    for (size_t at = html.find("&bull;"); at != std::string::npos; at = html.find("&bull;", at + 1))
        ++bullets;
    EXPECT_EQ(bullets, 4u);
}

// What the rich editor writes shows one bullet for each bulleted paragraph and each bullet
// character in its text.
TEST(Rtf2Htm, WrittenDocumentsShowTheirBullets)
{
    int lists = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const richedit::TRichText doc = testsupport::RandomDocument(seed).Make();
        size_t bullets = 0;
        for (size_t p = 0; p < doc.ParagraphCount(); ++p) {
            const bool listed = doc.ParaAttrs(doc.Paragraph(p).format).numbering == richedit::PFN_BULLET;
            lists += listed;
            bullets += listed;
        }
        doc.ForEachRun(0, doc.Length(), [&](size_t p, int from, int to, int format) {
            if (doc.CharAttrs(format).effects & richedit::kBulletGlyph)
                bullets += static_cast<size_t>(std::count(doc.Paragraph(p).text.begin() + from, doc.Paragraph(p).text.begin() + to, '?'));
        });
        const std::string rtf = richedit::WriteRtf(doc);
        const std::string shown = BodyOf(T_Rtf2Htm().Convert(rtf));
        size_t found = 0;
        for (size_t at = shown.find("&bull;"); at != std::string::npos; at = shown.find("&bull;", at + 1))
            ++found;
        EXPECT_EQ(found, bullets) << "seed " << seed << "\n" << rtf << "\n" << shown;
        if (HasFailure())
            break;
    }
    EXPECT_GT(lists, 100);
}

// A browser ignores a "</span>" after a "<p>" opened inside the span: the span would swallow
// every later paragraph and its format with it. No paragraph opens inside a span.
TEST(Rtf2Htm, ParagraphsNeverOpenInsideASpan)
{
    const std::string cases[] = {
        kFontTable + "\\pard\\plain\\f0\\fs18 abc\\par def\\par ghi}",
        "{\\rtf1 \\b a\\i b\\par c\\b0 d\\par e\\i0 f\\par g}",
        "{\\rtf1\\pard\\qc\\b a\\par b\\par\\pard\\li200 c\\par d\\b0 e}",
        "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1\\fs24 a\\par\\par b\\cf0\\par c}",
    };
    for (const std::string& rtf : cases) {
        const std::string body = Body(rtf);
        std::vector<int> depth{0};  // open spans per open block
        size_t paragraphs = 0;
        for (size_t at = body.find('<'); at != std::string::npos; at = body.find('<', at + 1)) {
            const std::string tag = body.substr(at, body.find('>', at) + 1 - at);
            if (tag.starts_with("<span"))
                ++depth.back();
            else if (tag.starts_with("</span"))
                --depth.back();
            else if (tag.starts_with("<div"))
                depth.push_back(0);
            else if (tag.starts_with("</div"))
                depth.pop_back();
            else if (tag == "<p>") {
                ++paragraphs;
                EXPECT_EQ(depth.back(), 0) << body;
            }
            ASSERT_FALSE(depth.empty()) << body;
            ASSERT_GE(depth.back(), 0) << body;
        }
        EXPECT_GT(paragraphs, 0u) << body;
        EXPECT_EQ(depth, std::vector<int>{0}) << body;
    }
}

TEST(Rtf2Htm, Tabs)
{
    ExpectBodies({
        {"paragraph that is only a tab", "{\\rtf1\\pard\\tab\\par b}", "<span style=\"width:36pt\"></span>\r\n<p>b\r\n"},
        {"tab after text", "{\\rtf1 x\\tab y}", "x\ty\r\n"},
        {"run of tabs at the line start", "{\\rtf1\\tab\\tab x}", "<span style=\"width:72pt\"></span>x\r\n"},
        {"run of tabs after text", "{\\rtf1 x\\tab\\tab\\tab y}", "x\t\t\ty\r\n"},
        {"document tab stop", "{\\rtf1\\pard\\tx1440\\tab x}", "<span style=\"width:72pt\"></span>x\r\n"},
        {"tab at the start of the second line", "{\\rtf1 a\\par\r\n\\tab b}",
         "a\r\n<p><span style=\"width:36pt\"></span>b\r\n"},
        {"tab after an opening at a paragraph end", "{\\rtf1 a\\i\\tab b\\par c}",
         "a<span class=\"italic\">\tb</span>\r\n<p><span class=\"italic\">c</span>"},
        {"count beyond the tab stops", "{\\rtf1\\tab99 x}", "<span style=\"width:1152pt\"></span>x\r\n"},
        {"count of none", "{\\rtf1 a\\tab0 b}", "ab\r\n"},
        {"count beyond the tab stops after text", "{\\rtf1 x\\tab666666666 y}", "x" + std::string(32, '\t') + "y\r\n"},
        // A literal "\tab" typed before a tab is text, not the start of a run.
        {"escaped backslash before a tab", "{\\rtf1 a\\\\tab\\tab b}", "a\\tab\tb\r\n"},
    });
}

TEST(Rtf2Htm, TabSpanSurvivesTheFormatThatEndsOnIt)
{
    // The width span of a bold tab is content: closing bold must not take it for an empty span.
    ExpectBodies({
        {"bold tab at the line start", "{\\rtf1\\b\\tab\\b0 x}",
         "<span class=\"bold\"><span style=\"width:36pt\"></span></span>x\r\n"},
    });
}

TEST(Rtf2Htm, DefaultFontSizeSetsTabStopsAndTheSizeLeftOut)
{
    T_Rtf2Htm converter;
    converter.SetDefaultFontSize(12);
    EXPECT_EQ(BodyOf(converter.Convert("{\\rtf1\\tab a\\fs24 b\\fs18 c}")),
              "<span style=\"width:48pt\"></span>ab<span class=\"fs9\">c</span>");
}

TEST(Rtf2Htm, FontGroups)
{
    // Body font groups change the font: only the font table numbers entries.
    EXPECT_EQ(Body(kFontTable + "a{\\f0 b}}"), "a<span class=\"f0\">b</span>");
    T_Rtf2Htm converter;
    EXPECT_THROW(converter.Convert("{\\rtf1{\\fonttbl{\\f1 Late;}}x}"), vcl::Exception);
}

TEST(Rtf2Htm, MalformedEscapesAndNumbersFail)
{
    for (const char* rtf : {"{\\rtf1 a\\'zz}", "{\\rtf1 a\\'4g}", "{\\rtf1 a\\fs-}", "{\\rtf1 a\\fs99999999999}"}) {
        T_Rtf2Htm converter;
        EXPECT_THROW(converter.Convert(rtf), vcl::EConvertError) << rtf;
    }
}

TEST(Rtf2Htm, WhatTheDocumentNamesCannotLeaveItsPlace)
{
    T_Rtf2Htm converter;
    const std::string html = converter.Convert(
        "{\\rtf1{\\fonttbl{\\f0 Evil\\'22\\'7d body\\'7b\\'3c/style\\'3e\\\\x\\'3b\\'27\\'0a;}}\\f0 x}");
    const std::string style = StyleOf(html);
    EXPECT_NE(style.find(".f0 { font-family: \"Evil body/stylex\" }"), std::string::npos) << style;
    EXPECT_EQ(style.find("</style"), std::string::npos);

    EXPECT_EQ(orrelin::CssFontName("a\"b'c\\d{e}f;g\x01h\x7fi<j>k"), "abcdefghijk");
    EXPECT_EQ(orrelin::CssFontName("ＭＳ ゴシック"_sj), "ＭＳ ゴシック"_sj);  // trail bytes 0x5C and 0x7B stay
    EXPECT_EQ(orrelin::CssFontName("\x83\x5c\x8f\x7b"), "\x83\x5c\x8f\x7b");
    // A lead byte cannot hide a byte that no double-byte character ends with.
    EXPECT_EQ(orrelin::CssFontName("a\x91</style>\x91\"b\x91"), "a\x91/style\x91" "b\x91");
    T_Rtf2Htm other;
    const std::string hidden = other.Convert("{\\rtf1{\\fonttbl{\\f0 x\\\x91</style><b>;}}y}");
    EXPECT_EQ(StyleOf(hidden).find("</style"), std::string::npos) << hidden;
    EXPECT_EQ(orrelin::HtmlAttrEscape("a\"b'c&d<e>"), "a&quot;b&#39;c&amp;d&lt;e&gt;");
}

TEST(Rtf2Htm, FormatFoundForPastingFormat)
{
    T_Rtf2Htm converter;
    converter.Convert("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1\\fcharset128 B;}}{\\colortbl ;\\red0\\green0\\blue255;}"
                      "\\f1\\fs28\\cf1\\b\\ul x}");
    EXPECT_TRUE(converter.Bold());
    EXPECT_FALSE(converter.Italic());
    EXPECT_TRUE(converter.Underline());
    EXPECT_FALSE(converter.StrikeOut());
    EXPECT_EQ(converter.FontSize(), 14);
    EXPECT_EQ(converter.ColorTable().back(), 0xFF0000u);
    EXPECT_EQ(converter.FontTable().back().Name, "B");

    T_Rtf2Htm named;
    named.Convert("{\\rtf1{\\fonttbl{\\f0 A&B\\'3c;}}x}");
    EXPECT_EQ(named.FontTable().back().Name, "A&B<");  // a face name, not HTML text

    T_Rtf2Htm plain;
    plain.Convert("{\\rtf1 \\b x\\b0 y}");
    EXPECT_FALSE(plain.Bold());
    EXPECT_EQ(plain.FontSize(), 0);
    EXPECT_TRUE(plain.ColorTable().empty());
}

// What the rich editor writes shows as the text the plain-text reader reads from it.
TEST(Rtf2Htm, ShownTextOfWrittenDocumentsIsTheirPlainText)
{
    int checked = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const richedit::TRichText doc = testsupport::RandomDocument(seed).Make();
        bool bulletParagraph = false;
        for (size_t p = 0; p < doc.ParagraphCount(); ++p)
            bulletParagraph |= doc.ParaAttrs(doc.Paragraph(p).format).numbering == richedit::PFN_BULLET;
        if (bulletParagraph)
            continue;  // the bullet of a list paragraph is shown, the plain text has none
        ++checked;
        const std::string rtf = richedit::WriteRtf(doc);
        T_Rtf2Htm converter;
        const std::string shown = ShownText(BodyOf(converter.Convert(rtf)));
        // A browser shows no empty line for a leading or trailing empty paragraph.
        EXPECT_EQ(Comparable(shown), Comparable(orrelin::RtfToText(rtf))) << "seed " << seed << "\n" << rtf;
        if (HasFailure())
            break;
    }
    EXPECT_GT(checked, 100);
}
