/*
 * Tests the helpers that move text between XML markup and plain values, first one by one and then
 * in round trips. A value is escaped when it is written, parsed into a document, listed by
 * GetAttributeLines as name=value lines with its references resolved, and looked up by name in a
 * string list. The round trips pass only if escaping and unescaping each happen once on that way.
 * Byte strings are in code page 932, so some cases use characters whose second byte equals an
 * ASCII character.
 */
#include "myVCL/XMLTools.h"

#include "myVCL/skParser.h"
#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/XmlParse.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;
using namespace std::string_literals;

// Apostrophe, tab and line breaks pass unchanged, so an escaped value belongs between double
// quotation marks. An existing "&amp;" is escaped again, which is what brings it back as written
// after one unescape.
TEST(XmlEscapeTest, EscapesTheFourMarkupCharacters)
{
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"a\"b&c<d>e", "a&quot;b&amp;c&lt;d&gt;e"},
        {"it's\tx\r\ny", "it's\tx\r\ny"},
        {"&amp;", "&amp;amp;"},
        {"ソ表能"_sj, "ソ表能"_sj},  // trail bytes 0x5C and 0x5D stay as they are
        {"日本<語>"_sj, "日本&lt;語&gt;"_sj},
        // A lead byte without a valid trail byte is a character of its own, so the markup
        // character after it is still escaped and the value cannot break its quotation.
        {"\x81>\x82&\x83\"", "\x81&gt;\x82&amp;\x83&quot;"},
        {"x\x81", "x\x81"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlEscape(c.text), c.escaped) << c.text;
}

// Only the four references that XmlEscape writes are resolved, and only with their semicolon:
// "&lt" becomes "lt". The result is not scanned again, so "&amp;lt;" ends as "&lt;" and not as
// "<".
TEST(XmlUnescapeTest, KnownReferencesBecomeCharactersOthersLoseTheirAmpersand)
{
    const struct {
        std::string text, plain;
    } cases[] = {
        {"&lt;&gt;&quot;&amp;", "<>\"&"},
        {"&amp;lt;", "&lt;"},  // one pass only
        {"&apos;", "apos;"},
        {"&#65;", "#65;"},
        {"a&b", "ab"},
        {"&lt", "lt"},
        {"x&", "x"},
        {"&quot", "quot"},
        {"日&amp;本"_sj, "日&本"_sj},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlUnescape(c.text), c.plain) << c.text;
}

// Names are compared with their case, so "AMP" is not "amp". A name that is not one of the four
// comes back between "&" and ";", ready to stand in markup.
TEST(EntityToTextTest, FourNamesAndTheRestAsReferences)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"amp", "&"}, {"gt", ">"}, {"lt", "<"}, {"quot", "\""}, {"apos", "&apos;"}, {"#65", "&#65;"}, {"AMP", "&AMP;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntityToText(c.name), c.text) << c.name;
}

using testsupport::ParseXml;

TEST(GetNodeTextTest, TextAndReferencesJoined)
{
    // Only text and references directly below the node count: the comment, the CDATA section and
    // the text inside b are left out. "&amp;" is resolved, while "&#65;" stays a reference.
    auto doc = ParseXml("<r><a>x &amp; &#65;<!--c--><![CDATA[d]]><b>e</b>日本</a><e/></r>"_sj);
    const TDomNode* root = doc->GetDocumentElement();
    EXPECT_EQ(GetNodeText(*FindChildElement(*root, "a")), "x & &#65;日本"_sj);
    EXPECT_EQ(GetNodeText(*FindChildElement(*root, "e")), "");
    // The text is gathered from children, so a text node asked for its own text gives an empty
    // result.
    EXPECT_EQ(GetNodeText(*doc->CreateTextNode(u"t")), "");
}

TEST(GetAttributeLinesTest, NameValueLinesUnescaped)
{
    auto doc = ParseXml("<r><a z=\"1\" y=\"&lt;b&gt; &amp;amp;\" x=\"&apos;&#65;\" w=\"日本\"/><b/></r>"_sj);
    const TDomNode* root = doc->GetDocumentElement();
    // Lines follow the order of the attributes in the tag, and the last one ends with CR LF too.
    // "&amp;amp;" is unescaped once to "&amp;", and the unknown "&apos;" and "&#65;" lose only
    // their ampersand.
    EXPECT_EQ(GetAttributeLines(*FindChildElement(*root, "a")), "z=1\r\ny=<b> &amp;\r\nx=apos;#65;\r\nw=日本\r\n"_sj);
    EXPECT_EQ(GetAttributeLines(*FindChildElement(*root, "b")), "");
    EXPECT_EQ(GetAttributeLines(*doc), "");
}

// The search compares node names, so "#text" and "#comment" find nodes that are no elements. It is
// case sensitive and looks at direct children only; without a match the result is null.
TEST(FindChildElementTest, FirstChildOfThatNameOfAnyKind)
{
    auto doc = ParseXml("<r>t1<a n='1'/><!--c--><a n='2'/>t2<名/></r>"_sj);
    const TDomNode* root = doc->GetDocumentElement();
    const TDomNode* a = FindChildElement(*root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetAttributeLines(*a), "n=1\r\n");
    EXPECT_EQ(FindChildElement(*root, "#text")->GetNodeValue(), u"t1");
    EXPECT_EQ(FindChildElement(*root, "#comment")->GetNodeValue(), u"c");
    EXPECT_NE(FindChildElement(*root, "名"_sj), nullptr);
    EXPECT_EQ(FindChildElement(*root, "A"), nullptr);
    EXPECT_EQ(FindChildElement(*a, "a"), nullptr);
    EXPECT_EQ(FindChildElement(*doc->CreateTextNode(u"t"), "a"), nullptr);
}

// Values leave through XmlEscape and come back through GetAttributeLines and the string list's
// name=value lookup exactly once unescaped.
TEST(XmlRoundTripTest, AttributeValuesComeBackAsWritten)
{
    // Values likely to be damaged on the way: texts that already look escaped, an equals sign that
    // must not end the name, blanks at both ends, and an empty value.
    const std::vector<std::string> values = {
        "A&B", "&lt;", "<", "\"q\"", "it's", "a>b", "&amp;amp;", "&#65;", "日本語 ソ表"_sj, "x=y", " padded ", "",
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<list>\r\n";
    for (size_t i = 0; i < values.size(); ++i)
        xml += "<item v=\"" + XmlEscape(values[i]) + "\" />\r\n";
    xml += "</list>\r\n";

    auto doc = ParseXml(xml);
    const TDomNodeList* items = doc->GetDocumentElement()->GetChildNodes();
    std::vector<std::string> read;
    for (int i = 0; i < items->GetLength(); ++i) {
        // Children with another name are passed over, so the line breaks written between the items
        // cannot count as values.
        if (items->Item(i)->NodeName() != u"item")
            continue;
        vcl::TStringList lines;
        lines.SetText(GetAttributeLines(*items->Item(i)));
        read.push_back(lines.Values("v"));
    }
    EXPECT_EQ(read, values);

    // A line break inside a value cuts it at the name=value lookup.
    auto broken = ParseXml("<a v=\"" + XmlEscape("one\r\ntwo") + "\"/>");
    // The break is not escaped, so the text reads "v=one", CR LF, "two"; the list takes these as
    // two lines and only the first belongs to v.
    vcl::TStringList lines;
    lines.SetText(GetAttributeLines(*broken->GetDocumentElement()));
    EXPECT_EQ(lines.Values("v"), "one");
}

// Written as the system's writers do: header line, one element per line, CR LF; read back
// through a file, the model is the same, and writing it again gives the same bytes.
TEST(XmlRoundTripTest, WrittenFilesParseBackToTheSameModel)
{
    struct Entry {
        std::string title, file;
    };
    const std::vector<Entry> entries = {{"メモ & 予定"_sj, "/home/u/a.qon"}, {"<tag> \"quoted\"", ""}, {"表示", "./ソ.qon"_sj}};
    // Writes the model the same way both times, so the last check compares the file's bytes with
    // those made from the entries read back.
    auto write = [](const std::vector<Entry>& list) {
        vcl::TStringList lines;
        lines.Add("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
        lines.Add("<Favo>");
        for (const Entry& e : list)
            lines.Add("<doc title=\"" + XmlEscape(e.title) + "\" file=\"" + XmlEscape(e.file) + "\" />");
        lines.Add("</Favo>");
        return lines.Text();
    };
    QTemporaryDir dir;
    const std::string path = win::QStringToSjis(dir.path()) + "/favo.fav";
    const std::string bytes = write(entries);
    win::WriteFileAtomic(path, bytes);

    TXMLParser parser;
    parser.LoadFromFile(path);
    // The parser takes the encoding from the header line that was written to the file.
    EXPECT_EQ(parser.Encoding, encShiftJIS);
    auto doc = parser.CreateDocument();
    ASSERT_EQ(doc->GetDocumentElement()->NodeName(), u"Favo");
    std::vector<Entry> read;
    const TDomNodeList* kids = doc->GetDocumentElement()->GetChildNodes();
    for (int i = 0; i < kids->GetLength(); ++i) {
        if (kids->Item(i)->NodeName() != u"doc")
            continue;
        vcl::TStringList lines;
        lines.SetText(GetAttributeLines(*kids->Item(i)));
        read.push_back({lines.Values("title"), lines.Values("file")});
    }
    // Ends the test on a wrong count, because the loop below indexes read with the positions of
    // entries.
    ASSERT_EQ(read.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].title, entries[i].title);
        EXPECT_EQ(read[i].file, entries[i].file);
    }
    EXPECT_EQ(write(read), bytes);
}

} // namespace
} // namespace orrelin
