/*
 * Exercises the XML parser from the outside in: blank and tag-name helpers, the tokenizer, loading
 * with its nesting checks, building the document model, and reading bytes or files in several
 * encodings. Most tests are tables of inputs with expected results, run through small helpers that
 * turn a token stream, a document or a raised exception into a plain value to compare. Narrow
 * strings holding Japanese are code page 932 bytes, while the model hands back UTF-16, so results
 * are converted before they are compared with narrow text. A load fills the parser's tokens, and
 * documents are then created from them, so loading must come first.
 */
#include "myVCL/skParser.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/XmlParse.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;
using namespace std::string_literals;

// Narrows the model's UTF-16 results so that they can be compared with the byte strings of the
// tables and printed by gtest.
std::string Sjis(const std::u16string& s) { return win::WideToSjis(s); }

TEST(ParserTextTest, BlanksAndTagNames)
{
    // Blank means space, tab, CR and LF here. A form feed counts as content, so it makes a text
    // non-blank and survives trimming.
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t\r\n"));
    EXPECT_FALSE(IsBlankText(" \f "));
    EXPECT_EQ(TrimBlanks("\r\n x y\t "), "x y");
    EXPECT_EQ(TrimBlanks("\f"), "\f");
    // The name starts after any run of "<" and "/" and stops at white space, "/" or ">". A space
    // straight after "<" therefore gives an empty name, as in "< a>".
    const struct {
        const char* tag;
        const char* name;
    } cases[] = {
        {"<a>", "a"}, {"</a>", "a"}, {"<a/>", "a"}, {"<a x='1'>", "a"}, {"<a\r\nx>", "a"},
        {"<<//a>", "a"}, {"<>", ""}, {"< a>", ""}, {"<a:b-c.d>", "a:b-c.d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTagName(c.tag), c.name) << c.tag;
    // The view is given its length of 6 because a plain C string would already end at the zero
    // byte. The name must stop there as well, giving "ab".
    EXPECT_EQ(GetTagName(std::string_view("<ab\0c>", 6)), "ab");
}

// Reads tokens until the end of the text and returns kind and text pairs. An error token is
// recorded and then ends the reading, so it is the last entry in the result.
std::vector<std::pair<int, std::string>> TokensOf(const std::string& text)
{
    TTokenReader reader;
    reader.SetText(text);
    std::vector<std::pair<int, std::string>> tokens;
    // The limit of 50 tokens keeps a reader that makes no progress from looping for ever; the
    // comparison with the expected list then fails instead.
    for (reader.NextToken(); reader.Kind() != tkEnd && tokens.size() < 50; reader.NextToken()) {
        // The token text is copied into a string of its own, because the reader moves on and is
        // gone when the function returns.
        tokens.emplace_back(reader.Kind(), std::string(reader.TokenText()));
        if (reader.Kind() == tkError)
            break;
    }
    return tokens;
}

TEST(TokenReaderTest, ReadsEachKindOfToken)
{
    using T = std::vector<std::pair<int, std::string>>;
    // The kinds are written as bare numbers, so a renumbering of the token constants shows up
    // here. A "<!" token ends where its angle brackets balance: "<!-- a > b -->" stops at the
    // first ">" and is kind 6 with the rest as text, "<!-- <b> -->" is a whole comment of kind 7,
    // and "<!-- <b -->" never balances and is an error. A reference runs to the next ";" whatever
    // lies between, so "&a<b>;" is one token.
    const struct {
        std::string text;
        T tokens;
    } cases[] = {
        {"<a x='1'>t</a>", {{1, "<a x='1'>"}, {3, "t"}, {2, "</a>"}}},
        {"<a/><b / ></b>", {{9, "<a/>"}, {1, "<b / >"}, {2, "</b>"}}},
        {"<a/b>", {{1, "<a/b>"}}},
        {"<?xml version=\"1.0\"?><?pi x?>", {{4, "<?xml version=\"1.0\"?>"}, {5, "<?pi x?>"}}},
        {"<?xm?>", {{5, "<?xm?>"}}},
        {"<?xml x>", {{11, "<?xml x>"}}},
        {"<?>", {{11, "<?>"}}},
        {"<?xml ", {{11, ""}}},
        {"<![CDATA[<a>]]]>x", {{8, "<![CDATA[<a>]]]>"}, {3, "x"}}},
        {"<![CDATA[x", {{11, ""}}},
        {"<!-- c -->", {{7, "<!-- c -->"}}},
        {"<!---->", {{7, "<!---->"}}},
        {"<!-->", {{6, "<!-->"}}},
        {"<!-- a > b -->", {{6, "<!-- a >"}, {3, " b -->"}}},
        {"<!-- <b> -->", {{7, "<!-- <b> -->"}}},
        {"<!-- <b -->", {{11, ""}}},
        {"<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY e \"x\">]>z", {{6, "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY e \"x\">]>"}, {3, "z"}}},
        {"a &amp; b", {{3, "a "}, {10, "&amp;"}, {3, " b"}}},
        {"&;", {{11, "&;"}}},
        {"&amp <x>", {{11, "&amp <x>"}}},
        {"&a<b>;", {{10, "&a<b>;"}}},
        {"<a", {{11, ""}}},
        {"<", {{11, ""}}},
        {"</a", {}},  // an end tag cut off ends the text
        {"x\0<a>"s, {{3, "x"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TokensOf(c.text), c.tokens) << c.text;
}

// A trail byte equal to "]" must not end a CDATA section early.
TEST(TokenReaderTest, CdataEndIsFoundOnCharacterBoundaries)
{
    // A search by bytes would find "]]>" at the trail byte and leave a second "]]>" behind as
    // text. Read by characters, the first 0x5D belongs to 0x81, only "]>" follows it, and the
    // section runs to the final "]]>".
    const std::string text = "<![CDATA[\x81]]>]]>"s;  // 0x81 0x5D is one character
    EXPECT_EQ(TokensOf(text), (std::vector<std::pair<int, std::string>>{{8, text}}));
}

// Loads the text and returns the message of the exception raised, or "(none)" when loading
// succeeds. No document is built, so only errors found during the load are seen.
std::string LoadError(const std::string& text)
{
    TXMLParser parser;
    try {
        parser.LoadFromString(text);
    } catch (const vcl::Exception& e) {
        return e.Message();
    }
    return "(none)";
}

TEST(XMLParserTest, NestingAndTokenErrors)
{
    // A mismatch names the start tag still open, not the end tag that was met: "<a></b>" reports
    // a, and "<a><b></a></b>" reports b, the innermost one. Names are compared with case. In
    // "<a></a" the cut-off end tag ends the text, so the error is an unclosed a and not a bad
    // token. Token errors carry the token's text, which is empty when the token was never
    // finished.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"<a>", "タグが対応しません。:a"_sj},
        {"</a>", "対応する開始タグがありません。:a"_sj},
        {"<a></b>", "タグが対応しません。:a"_sj},
        {"<a><b></a></b>", "タグが対応しません。:b"_sj},
        {"<A></a>", "タグが対応しません。:A"_sj},
        {"<a></a", "タグが対応しません。:a"_sj},
        {"<?xml version=\"1.0\">", "不正なトークン:<?xml version=\"1.0\">"_sj},
        {"<a x='1'", "不正なトークン:"_sj},
        {"<a>&amp</a>", "不正なトークン:&amp</a>"_sj},
        {"<a>&;</a>", "不正なトークン:&;"_sj},
        {"<![CDATA[", "不正なトークン:"_sj},
        {"<a>日本</a>", "(none)"},
        {"<a/>", "(none)"},
        {"", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
}

TEST(XMLParserTest, TokensKeepBlankTextUnlessAskedToSkipIt)
{
    TXMLParser parser;
    parser.LoadFromString("<a>\r\n  <b/>\r\n</a>");
    // The five tokens are the start tag, blank text, "<b/>", blank text and the end tag.
    ASSERT_EQ(parser.Tokens().size(), 5u);
    EXPECT_EQ(parser.Tokens()[1].Kind, tkText);
    EXPECT_EQ(parser.Tokens()[1].Text, "\r\n  ");
    // The flag is set before the load, because blank text is left out while the tokens are
    // collected. Text with other content is kept whole, so " x " keeps its spaces.
    parser.SkipBlankText = true;
    parser.LoadFromString("<a>\r\n  <b/> x </a>");
    ASSERT_EQ(parser.Tokens().size(), 4u);  // each load replaces the tokens
    EXPECT_EQ(parser.Tokens()[2].Text, " x ");
}

using testsupport::ParseXml;

// The document's shape in the serialiser's form without line layout.
std::string Shape(const std::string& text) { return Sjis(ParseXml(text)->GetXml()); }

TEST(XMLParserTest, BuildsTheDocument)
{
    // The serialiser writes this declaration for each case, even when the input has none or one
    // without an encoding.
    const std::string decl = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";
    // Blank text around the root, the DOCTYPE and processing instructions leave no trace in the
    // document, so "<a><?pi?></a>" comes out as "<a/>". Comments, CDATA sections, references and
    // blank text inside an element come back as they were read.
    const struct {
        std::string text;
        std::string shape;
    } cases[] = {
        {"<a>a &amp; b</a>", decl + "\r\n<a>a &amp; b</a>"},
        {"<?xml version=\"1.0\"?>\r\n\r\n<a/>\r\n\r\n", decl + "\r\n<a/>"},
        {"<!DOCTYPE a [<!ELEMENT a ANY>]>\r\n<a/>", decl + "\r\n<a/>"},
        {"<!-- top -->\r\n<a><!--in--><![CDATA[<&>]]>&#65;&#x4E00;</a>",
         decl + "\r\n<!-- top -->\r\n<a><!--in--><![CDATA[<&>]]>&#65;&#x4E00;</a>"},
        {"<a>\r\n <b/>\r\n <c>x</c>\r\n</a>", decl + "\r\n<a>\r\n <b/>\r\n <c>x</c>\r\n</a>"},
        {"<a><?pi?></a>", decl + "\r\n<a/>"},
        {"<名前 属性=\"値\">日本語</名前>"_sj, decl + "\r\n<名前 属性=\"値\">日本語</名前>"_sj},
        {"<a>x]>y</a>", decl + "\r\n<a>x]>y</a>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shape(c.text), c.shape) << c.text;

    // Blank text between children is kept as text nodes.
    auto doc = ParseXml("<a>\r\n <b/>\r\n</a>");
    // The list belongs to the document, so doc has to stay alive while kids is in use.
    const TDomNodeList* kids = doc->GetDocumentElement()->GetChildNodes();
    ASSERT_EQ(kids->GetLength(), 3);
    EXPECT_EQ(kids->Item(0)->GetNodeType(), TEXT_NODE);
    EXPECT_EQ(kids->Item(0)->GetNodeValue(), u"\r\n ");

    // Entity references are not expanded.
    doc = ParseXml("<a>a &amp; b</a>");
    // The earlier list came from the document just replaced, so it has to be fetched again before
    // it is used.
    kids = doc->GetDocumentElement()->GetChildNodes();
    ASSERT_EQ(kids->GetLength(), 3);
    EXPECT_EQ(kids->Item(0)->GetNodeValue(), u"a ");
    EXPECT_EQ(kids->Item(1)->GetNodeType(), ENTITY_REFERENCE_NODE);
    EXPECT_EQ(kids->Item(1)->NodeName(), u"amp");
    EXPECT_EQ(kids->Item(2)->GetNodeValue(), u" b");
}

// Parses the text and returns the code of the model's exception, or 0 when the document could be
// built. Other exceptions, such as nesting errors, are not caught here, so the inputs must be well
// nested.
int DomCode(const std::string& text)
{
    try {
        ParseXml(text);
    } catch (const EDomException& e) {
        return e.Code();
    }
    return 0;
}

TEST(XMLParserTest, TheModelRefusesWhatItCannotHold)
{
    // Code 3 comes from content in the wrong place: text, references or CDATA at the top level, or
    // a second root element. Code 5 comes from a name or value with characters it may not hold,
    // such as a name starting with a digit, "]]>" in text or "--" inside a comment. These inputs
    // pass the tokenizer and are refused only when the nodes are made.
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"text<a/>", 3},
        {"<a/><b/>", 3},
        {"<a/>&amp;", 3},
        {"<![CDATA[x]]><a/>", 3},
        {"<a>x]]>y</a>", 5},
        {"<a><!-- a -- b --></a>", 5},
        {"<a>&1a;</a>", 5},
        {"<a>&#x;</a>", 5},
        {"<1a/>", 5},
        {"<>x</>", 5},
        {"<a 1x='v'/>", 5},
        {"<a x='&bad'/>", 5},
        {"<a x='<'/>", 5},
        {"<a>ok</a>", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DomCode(c.text), c.code) << c.text;
}

// Lists the root's attributes as "name=value;" in map order. When the parser raises, the message
// replaces whatever was collected, so one string serves both outcomes.
std::string Attributes(const std::string& tag)
{
    std::string out;
    try {
        // The document is held in a variable because the map and its items belong to it and are
        // read in the loop below.
        const auto doc = ParseXml(tag);
        const TDomNamedNodeMap* map = doc->GetDocumentElement()->GetAttributes();
        for (int i = 0; i < map->GetLength(); ++i)
            out += Sjis(map->Item(i)->NodeName()) + "=" + Sjis(map->Item(i)->GetNodeValue()) + ";";
    } catch (const vcl::Exception& e) {
        out = e.Message();
    }
    return out;
}

TEST(XMLParserTest, AttributesAreNameEqualsQuotedValueTriples)
{
    // Items are taken in threes: name, "=", quoted value. No white space is needed between
    // triples, a repeated name keeps the last value, and one or two items left over at the end are
    // dropped. Any other sequence raises an error showing the tag without its angle brackets.
    // References stay unexpanded, so in "x=a&amp;b&lt;;" the last semicolon is the one added by
    // the helper.
    const struct {
        const char* tag;
        std::string attributes;
    } cases[] = {
        {"<a x='1' y=\"2\"/>", "x=1;y=2;"},
        {"<a x = \"1\"\r\n\ty\t=\t'2'></a>", "x=1;y=2;"},
        {"<a x=\"1\"y=\"2\"/>", "x=1;y=2;"},
        {"<a x=\"1\" x=\"2\"/>", "x=2;"},
        {"<a x=\"it's\" y='say \"hi\"'/>", "x=it's;y=say \"hi\";"},
        {"<a x=\"a&amp;b&lt;\"/>", "x=a&amp;b&lt;;"},
        {"<a x=\"\"/>", "x=;"},  // an empty value: the attribute is there, without children
        {"<a x=\"1\" y/>", "x=1;"},  // an item cut off by the end is dropped
        {"<a x></a>", ""},  // a lone name is an item cut off by the end
        {"<a x=1></a>", "属性値不正: a x=1"_sj},
        {"<a x='1></a>", "属性値不正: a x='1"_sj},
        {"<a x \"1\"></a>", "属性値不正: a x \"1\""_sj},
        {"<a \"x\"=\"1\"></a>", "属性値不正: a \"x\"=\"1\""_sj},
        {"<a x==\"1\"></a>", "属性値不正: a x==\"1\""_sj},
        {"<a x=\"1\" =\"2\" y></a>", "属性値不正: a x=\"1\" =\"2\" y"_sj},
        {"<a x=\"1\"/ ></a>", "属性値不正: a x=\"1\"/ "_sj},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Attributes(c.tag), c.attributes) << c.tag;
}

TEST(XMLParserTest, DocumentsAreIndependentOfEachOther)
{
    TXMLParser parser;
    parser.LoadFromString("<a x='1'>t</a>");
    auto first = parser.CreateDocument();
    auto second = parser.CreateDocument();
    EXPECT_NE(first->GetDocumentElement(), second->GetDocumentElement());
    EXPECT_EQ(first->GetXml(), second->GetXml());
    // The second document must still be whole after the first is freed, so the two may not share
    // nodes. The single quotes of the input are written back as double ones.
    first.reset();
    EXPECT_EQ(second->GetDocumentElement()->GetXml(), u"<a x=\"1\">t</a>");
}

// What a node holds, for comparing documents: kind, name and value, children in brackets.
std::u16string Outline(const TDomNode& node)
{
    std::u16string out = u"(" + win::SjisToWide(std::to_string(node.GetNodeType())) + u" " + node.NodeName() + u"=" +
                         node.GetNodeValue();
    // Node kinds without attributes or children give a null pointer here and are skipped. The
    // function calls itself for each level, so it suits shallow documents only, not input as deep
    // as that of the nesting test.
    if (const TDomNamedNodeMap* attrs = node.GetAttributes())
        for (int i = 0; i < attrs->GetLength(); ++i)
            out += Outline(*attrs->Item(i));
    if (const TDomNodeList* kids = node.GetChildNodes())
        for (int i = 0; i < kids->GetLength(); ++i)
            out += Outline(*kids->Item(i));
    return out + u")";
}

// The parser gives the model code page 932 text, which a node keeps in place; the model must
// take and refuse exactly what it takes and refuses as UTF-16. The bytes below put "]", "-" and
// "&" next to double-byte characters and broken lead bytes.
TEST(XMLParserTest, CodePageFormsOfTheModelMatchItsUtf16Forms)
{
    // In "]\x81]]>" the byte pair 0x81 0x5D is one character, so no "]]>" is present although the
    // bytes show one. In "]]\x81>" and "a-\x81-b" the lead byte is followed by a byte that cannot
    // be a trail byte, and in "a\x81" by nothing.
    const std::string texts[] = {
        "plain", "x]>y", "a]]>b", "\x81]]>", "\x81]" "]>", "]\x81]]>", "]]\x81>", "x]]]>", "a\x81",
        "\x81]\x81]>", "a-\x81-b", "a--b", "-\x81\x5C-", "<a", "a&b", "日本語]]>"_sj, "ｶﾅ]]>"_sj, "",
    };
    const std::string names[] = {"a", "日本", "1a", "a b", "#65", "#x4E00", "#x", "", "\x81", "amp"};
    // Runs one creation and reduces it to the model's error code, with 0 for success, so that both
    // forms can be compared without stating which code is expected.
    auto code = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EDomException& e) {
            return e.Code();
        }
        return 0;
    };
    for (const std::string& bytes : texts) {
        const std::u16string wide = win::SjisToWide(bytes);
        // Document b is given the source text that its nodes may refer to, while a works from
        // UTF-16 alone. The view below is taken from this shared string and not from bytes, which
        // is a separate buffer.
        auto source = std::make_shared<const std::string>(bytes);
        TDomDocument a, b(source);
        const std::string_view inSource(*source);
        // Each entry makes the same kind of node twice, from UTF-16 and from code page 932. The
        // lambdas capture this iteration's variables by reference and must not outlive it.
        const struct {
            const char* kind;
            std::function<TDomNode*(TDomDocument&)> fromWide;
            std::function<TDomNode*(TDomDocument&)> fromSjis;
        } forms[] = {
            {"text", [&](TDomDocument& d) { return d.CreateTextNode(wide); },
             [&](TDomDocument& d) { return d.CreateTextNodeSjis(inSource); }},
            {"comment", [&](TDomDocument& d) { return d.CreateComment(wide); },
             [&](TDomDocument& d) { return d.CreateCommentSjis(bytes); }},
            {"CDATA", [&](TDomDocument& d) { return d.CreateCDATASection(wide); },
             [&](TDomDocument& d) { return d.CreateCDATASectionSjis(inSource); }},
            {"attribute value",
             [&](TDomDocument& d) {
                 TDomElement* e = d.CreateElement(u"e");
                 e->SetAttribute(u"v", wide);
                 return e;
             },
             [&](TDomDocument& d) {
                 TDomElement* e = d.CreateElement(u"e");
                 e->SetAttributeSjis("v", inSource);
                 return e;
             }},
        };
        for (const auto& form : forms) {
            // A pointer stays null when its creation raised. The outlines are compared only when
            // both nodes exist; the codes are compared in any case.
            TDomNode* fromWide = nullptr;
            TDomNode* fromSjis = nullptr;
            const int wideCode = code([&] { fromWide = form.fromWide(a); });
            EXPECT_EQ(code([&] { fromSjis = form.fromSjis(b); }), wideCode) << form.kind << " " << bytes;
            if (fromWide && fromSjis) {
                EXPECT_EQ(Outline(*fromSjis), Outline(*fromWide)) << form.kind << " " << bytes;
            }
        }
        // A value refused in its pieces keeps those before the refused one, in both forms.
        TDomElement* wideElement = a.CreateElement(u"e");
        TDomElement* sjisElement = b.CreateElement(u"e");
        // Both elements start with an old value, so a difference in how a failed change treats the
        // previous value would show in the outlines.
        wideElement->SetAttribute(u"v", u"old");
        sjisElement->SetAttributeSjis("v", "old");
        // The prefix adds a text piece and a reference before the sample. With "<a" as the sample,
        // "x" and the reference are made first and the third piece is refused.
        const std::u16string value = u"x&amp;" + wide;
        // The narrow value is a temporary outside b's source and is gone before the outline is
        // taken, so the element may not keep pointing into it.
        EXPECT_EQ(code([&] { sjisElement->SetAttributeSjis("v", "x&amp;" + bytes); }),
                  code([&] { wideElement->SetAttribute(u"v", value); }))
            << bytes;
        EXPECT_EQ(Outline(*sjisElement), Outline(*wideElement)) << bytes;
    }
    // Each name is tried as an element, a reference and an attribute, since the rules differ by
    // role: "#65" can name a reference. Only agreement between the two forms is asked for, not a
    // given code.
    for (const std::string& name : names) {
        TDomDocument a, b;
        const std::u16string wide = win::SjisToWide(name);
        EXPECT_EQ(code([&] { b.CreateElementSjis(name); }), code([&] { a.CreateElement(wide); })) << name;
        EXPECT_EQ(code([&] { b.CreateEntityReferenceSjis(name); }), code([&] { a.CreateEntityReference(wide); }))
            << name;
        EXPECT_EQ(code([&] { b.CreateElementSjis("e")->SetAttributeSjis(name, "v"); }),
                  code([&] { a.CreateElement(u"e")->SetAttribute(wide, u"v"); }))
            << name;
    }
}

// An attribute read from a file holds its value whole and makes its children when they are asked
// for; until then they count as nodes, and afterwards they stand in the order of creation.
TEST(XMLParserTest, ParsedAttributesMakeTheirChildrenWhenAskedFor)
{
    const std::string text = "<r a=\"x &amp; y\" b='&lt;&gt;' c=\"plain\">t<e d=\"1\"/></r>";
    auto parsed = ParseXml(text);
    // The same document is built by hand through the UTF-16 calls. Nodes are created in the order
    // in which the parser meets them, because the lists of all nodes are compared index by index
    // further down.
    TDomDocument built;
    TDomElement* r = built.CreateElement(u"r");
    built.AppendChild(r);
    r->SetAttribute(u"a", u"x &amp; y");
    r->SetAttribute(u"b", u"&lt;&gt;");
    r->SetAttribute(u"c", u"plain");
    r->AppendChild(built.CreateTextNode(u"t"));
    TDomElement* e = built.CreateElement(u"e");
    e->SetAttribute(u"d", u"1");
    r->AppendChild(e);

    // This count has to come before the outline, which asks for the attributes' children and so
    // causes them to be made. The same count afterwards shows that children not yet made were
    // already included.
    EXPECT_EQ(parsed->AllNodesCount(), built.AllNodesCount());
    EXPECT_EQ(Outline(*parsed), Outline(built));
    EXPECT_EQ(parsed->AllNodesCount(), built.AllNodesCount());
    const std::vector<TDomNode*> parsedNodes = parsed->AllNodes(), builtNodes = built.AllNodes();
    ASSERT_EQ(parsedNodes.size(), builtNodes.size());
    for (size_t i = 0; i < parsedNodes.size(); ++i) {
        EXPECT_EQ(parsedNodes[i]->NodeName(), builtNodes[i]->NodeName()) << i;
        EXPECT_EQ(parsedNodes[i]->GetNodeValue(), builtNodes[i]->GetNodeValue()) << i;
    }

    // Changing and freeing values that were never split keeps the count right.
    TDomElement* root = parsed->GetDocumentElement();
    // The count starts at 14: r, a with three pieces, b with two, c with one, the text t, and e
    // with its attribute d and that one's piece. Setting a to "z" replaces three pieces by one,
    // which takes off 2. Freeing b removes the attribute and its two references, which takes off 3
    // and leaves 9.
    root->SetAttribute(u"a", u"z");
    root->GetAttributes()->Item(1)->Free();
    EXPECT_EQ(parsed->AllNodesCount(), built.AllNodesCount() - 2 - 3);
    // This removes the text, e, d and d's piece, so 9 becomes 5. Attributes are not children and
    // stay.
    root->FreeChildren();
    EXPECT_EQ(parsed->AllNodesCount(), 1u + 2 + 2);  // r, a and its piece, c and its piece
    EXPECT_EQ(Sjis(root->GetXml()), "<r a=\"z\" c=\"plain\"/>");
}

// The parser reads a file's text as a string list gives it back, without building the list.
TEST(XMLParserTest, LineEndsOfLoadedBytesAsTheStringListMakesThem)
{
    // The samples mix lone CR, lone LF, CR LF and LF CR, with and without a line end at the close,
    // because each combination may split into lines differently.
    const std::string texts[] = {
        "", "a", "a\r", "a\n", "a\r\n", "a\r\nb", "\r\r\n\n", "a\n\rb", "\n", "\r", "a\r\n\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", "<a>\r\n</a>\r", "x\ry\r\n",
    };
    for (const std::string& text : texts) {
        for (const uint8_t encoding : {encShiftJIS, encUTF8, encUTF16LE}) {
            const std::string bytes = EncodeFileText(text, encoding);
            TStringListWS lines;
            // The encoding is detected from the bytes rather than taken from the loop, since the
            // parser also goes by detection. The sample declaring UTF-8 is thus read alike on both
            // sides even when its bytes were written as Shift_JIS. It has to be set before the
            // list loads.
            lines.Encoding = DetectEncodingOfBytes(bytes);
            lines.LoadFromBytes(bytes);
            TXMLParser parser;
            // Some samples may not parse, which does not matter here: the reader's text is
            // compared either way, so it has to be in place before parsing can raise.
            try {
                parser.LoadFromBytes(bytes);
            } catch (const vcl::Exception&) {
            }
            EXPECT_EQ(parser.Reader().Text(), lines.Text()) << text << " " << int(encoding);
        }
    }
}

// Depth is in the input's hands: tokenizer, builder, serialiser and teardown must not recurse.
TEST(XMLParserTest, DeeplyNestedInput)
{
    constexpr int kDepth = 100000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<d>";
    text += "x";
    for (int i = 0; i < kDepth; ++i)
        text += "</d>";
    auto doc = ParseXml(text);
    // One node for each element and one for the innermost text; the document itself is not
    // counted.
    EXPECT_EQ(doc->AllNodesCount(), static_cast<size_t>(kDepth) + 1);
    EXPECT_EQ(Sjis(doc->GetDocumentElement()->GetXml()), text);

    // Cutting the last four characters removes one "</d>" and leaves the outermost element open.
    // The error is thus found only after 99999 levels have been closed.
    text.resize(text.size() - 4);
    EXPECT_EQ(LoadError(text), "タグが対応しません。:d"_sj);
}

TEST(DetectEncodingTest, MarkDeclarationOrDefault)
{
    // A byte order mark wins over the declaration. A declaration that names no encoding means
    // UTF-8, while no declaration at all or an encoding not in the table means Shift_JIS. Only the
    // first 100 bytes count: after 96 spaces just "<?xm" fits, so no declaration is seen, and
    // "<?xml" with 91 spaces leaves room for " enc" only, so the declaration counts as naming
    // none. The s suffix keeps the zero bytes in the samples.
    const struct {
        const char* what;
        std::string head;
        uint8_t encoding;
    } cases[] = {
        {"UTF-8 mark beats the declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", encUTF8},
        {"UTF-16LE mark", "\xFF\xFE<\0?\0"s, encUTF16LE},
        {"UTF-16BE mark", "\xFE\xFF\0<\0?"s, encUTF16BE},
        {"Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", encShiftJIS},
        {"lower case", "<?xml version=\"1.0\" encoding=\"shift_jis\"?>", encShiftJIS},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", encUTF8},
        {"any UTF-16", "<?xml version=\"1.0\" encoding=\"utf-16be\"?>", encUTF16LE},
        {"EUC-JP is not in the table", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", encShiftJIS},
        {"no encoding: XML default", "<?xml version=\"1.0\"?><a/>", encUTF8},
        {"encoding after the declaration", "<?xml version=\"1.0\"?><a encoding=\"UTF-8\"/>", encShiftJIS},
        {"no declaration", "<a encoding=\"UTF-8\"/>", encShiftJIS},
        {"UTF-16 without a mark", "<\0?\0x\0m\0l\0"s, encShiftJIS},
        {"zero byte ends the text", "<?xml\0 encoding=\"UTF-8\"?>"s, encUTF8},
        {"declaration beyond 100 bytes", std::string(96, ' ') + "<?xml version=\"1.0\"?>", encShiftJIS},
        {"encoding beyond 100 bytes", "<?xml" + std::string(91, ' ') + " encoding=\"UTF-16\"?>", encUTF8},
        {"empty", "", encShiftJIS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectEncodingOfBytes(c.head), c.encoding) << c.what;
}

class ParserFileTest : public ::testing::Test {
protected:
    // Writes the bytes unchanged into the test's own temporary directory and returns the path in
    // code page 932, the form the loading functions are given. Writing the same name again
    // replaces the file.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = win::QStringToSjis(m_Dir.path()) + "/" + name;
        win::WriteFileAtomic(path, bytes);
        return path;
    }
    QTemporaryDir m_Dir;
};

TEST_F(ParserFileTest, ReadsEachEncodingAsDetected)
{
    // Used for the UTF-16 cases. "ENC" names no encoding, so the right result there can come only
    // from the byte order mark.
    const std::u16string xml = u"<?xml version=\"1.0\" encoding=\"ENC\"?>\n<r a=\"日本\">本文</r>";
    // The call substr(3) cuts off the three-byte UTF-8 mark, which leaves the declaration as the
    // only sign of the encoding. In the next case the mark stays and contradicts the declaration.
    const struct {
        const char* what;
        std::string bytes;
        uint8_t encoding;
    } cases[] = {
        {"Shift_JIS", win::WideToSjis(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<r a=\"日本\">本文</r>"), encShiftJIS},
        {"UTF-8 by declaration", EncodeFileText(win::WideToSjis(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"日本\">本文</r>"), encUTF8).substr(3), encUTF8},
        {"UTF-8 mark despite the declaration", EncodeFileText(win::WideToSjis(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<r a=\"日本\">本文</r>"), encUTF8), encUTF8},
        {"UTF-16LE", EncodeFileText(win::WideToSjis(xml), encUTF16LE), encUTF16LE},
        {"UTF-16BE", EncodeFileText(win::WideToSjis(xml), encUTF16BE), encUTF16BE},
    };
    for (const auto& c : cases) {
        TXMLParser parser;
        parser.LoadFromFile(Write("in.xml", c.bytes));
        EXPECT_EQ(parser.Encoding, c.encoding) << c.what;
        // The list's text ends every line with CR LF.
        EXPECT_EQ(parser.Reader().Text().substr(parser.Reader().Text().size() - 2), "\r\n") << c.what;
        auto doc = parser.CreateDocument();
        // The detected encoding is handed on from the parser to the document.
        EXPECT_EQ(doc->Encoding, c.encoding);
        EXPECT_EQ(doc->GetDocumentElement()->GetXml(), u"<r a=\"日本\">本文</r>") << c.what;
    }
}

// A broken UTF-8 sequence must not swallow the quotation mark or "<" that follows it.
TEST_F(ParserFileTest, MalformedUtf8DoesNotBreakTheMarkupAfterIt)
{
    // 0xE3 announces two more bytes and 0xC3 one, but a quotation mark follows each. 0xE3 0x81
    // lacks its third byte before "<". The last four bytes are a valid character that code page
    // 932 does not have.
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"x\xE3\" b=\"\xC3\">\xE3\x81<c/>\xF0\x9F\x98\x80</r>";
    TXMLParser parser;
    parser.LoadFromFile(Write("bad.xml", bytes));
    auto doc = parser.CreateDocument();
    // Each broken sequence gives a single "?", even the one of two bytes, and so does the
    // character that cannot be converted. The markup around them is read as usual.
    EXPECT_EQ(Sjis(doc->GetDocumentElement()->GetXml()), "<r a=\"x?\" b=\"?\">?<c/>?</r>");
}

TEST_F(ParserFileTest, MissingFileRaises)
{
    TXMLParser parser;
    EXPECT_THROW(parser.LoadFromFile(win::QStringToSjis(m_Dir.path()) + "/none.xml"), vcl::Exception);
    EXPECT_THROW(DetectEncoding(win::QStringToSjis(m_Dir.path()) + "/none.xml"), vcl::Exception);
    // An existing file is detected by path just as its bytes would be: a declaration without an
    // encoding gives UTF-8.
    EXPECT_EQ(DetectEncoding(Write("u.xml", "<?xml version=\"1.0\"?><a/>")), encUTF8);
}

} // namespace
} // namespace orrelin
