/*
 * Tests the DOM: making nodes, inserting and removing them, attribute values, cloning, output as
 * XML, and the memory behind it. A TDomDocument makes its nodes and owns them, detached ones
 * included, so many tests compare AllNodesCount before and after a call to see what was made or
 * freed. Failures are EDomException codes, which CodeOf turns into numbers. An attribute's value
 * has two forms, a string and a list of text and reference children, and the tests check that both
 * agree, also after a refused change. The last tests use large and very deep trees and text shared
 * with the parser.
 */
#include "myVCL/skDom.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace orrelin {
namespace {

using namespace win::literals;

// Gives the code page 932 bytes, for comparing with _sj literals and for failure messages;
// Japanese text passes through it as well.
std::string Ascii(const std::u16string& s) { return win::WideToSjis(s); }

// Runs `action` and answers the code of the EDomException it raised (0 when none).
int CodeOf(const std::function<void()>& action)
{
    // Only EDomException is caught. Another exception leaves this function and fails the test
    // instead of being taken for a code.
    try {
        action();
    } catch (const EDomException& e) {
        return e.Code();
    }
    return 0;
}

TEST(EDomExceptionTest, EveryCodeCarriesItsMessage)
{
    const struct {
        int code;
        std::string message;
    } cases[] = {
        {1, "添え字またはサイズが負であるか，許容値よりも大きい"_sj},
        {2, "指定された範囲のテキストが１つの DOMString に収まらない"_sj},
        {3, "ノードの属さない箇所にノードが挿入された"_sj},
        {4, "ノードを作成した文書と異なる（そのノードをサポートしない）文書でノードが使われた"_sj},
        {5, "名前の中などで，不当なキャラクタが指定された"_sj},
        {6, "データをサポートしないノードにデータが指定された"_sj},
        {7, "修正が許されないオブジェクトを修正しようと試みられた"_sj},
        {8, "ノードが存在しない文脈でそのノードを参照しようと試みられた"_sj},
        {9, "実装が，要求されたオブジェクトの型をサポートしない"_sj},
        {10, "既に他の箇所で利用されているアトリビュートを追加しようと試みられた"_sj},
        {11, "If an attempt is made to use an object that is not, or is no longer, usable. "},  // ends with a blank
        {12, "If an invalid or illegal string is specified."},
        {13, "If an attempt is made to modify the type of the underlying object."},
        {14, "不整な名前空間が使用された"_sj},
        {15, "引数または操作はオブジェクトでサポートされない"_sj},
    };
    for (const auto& c : cases) {
        const EDomException e(c.code);
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_EQ(e.Message(), c.message) << c.code;
    }
    // The bytes themselves, full-width comma included, for the message readers meet most.
    const vcl::Exception& base = EDomException(5);
    // The message must also be there for handlers that know only the base class. Binding the
    // temporary to a const reference keeps it alive until the end of the test.
    EXPECT_EQ(base.Message(), "\x96\xBC\x91\x4F\x82\xCC\x92\x86\x82\xC8\x82\xC7\x82\xC5\x81\x43\x95\x73\x93\x96\x82\xC8"
                              "\x83\x4C\x83\x83\x83\x89\x83\x4E\x83\x5E\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD");
    // Codes run from 1 to 15; the numbers next to both ends have no message and throw
    // std::out_of_range.
    EXPECT_THROW(EDomException(0), std::out_of_range);
    EXPECT_THROW(EDomException(16), std::out_of_range);
}

// GoogleTest builds this fixture anew for each test, so a test starts with an empty document and a
// node count of 0. The document goes with the fixture and frees what is left.
class DomTest : public ::testing::Test {
protected:
    TDomDocument doc;
};

TEST_F(DomTest, CreateChecksNamesAndData)
{
    EXPECT_EQ(Ascii(doc.CreateElement(u"日本語ひらがなカタカナ")->NodeName()), "日本語ひらがなカタカナ"_sj);
    // A table of attempts: code 0 means that a node is made, 5 that the name or the content is
    // refused. Text forbids "<", "&" and the sequence "]]>", but not its characters in another
    // order; a CDATA section forbids only "]]>", and a comment only "--".
    const struct {
        const char* what;
        std::function<void()> create;
        int code;
    } cases[] = {
        {"element name with a digit first", [&] { doc.CreateElement(u"1a"); }, 5},
        {"empty element name", [&] { doc.CreateElement(u""); }, 5},
        {"attribute name with a blank", [&] { doc.CreateAttribute(u"a b"); }, 5},
        {"reference #65", [&] { doc.CreateEntityReference(u"#65"); }, 0},
        {"reference #x4E00", [&] { doc.CreateEntityReference(u"#x4E00"); }, 0},
        {"reference #", [&] { doc.CreateEntityReference(u"#"); }, 5},
        {"reference #x", [&] { doc.CreateEntityReference(u"#x"); }, 5},
        {"empty reference", [&] { doc.CreateEntityReference(u""); }, 5},
        {"reference 1a", [&] { doc.CreateEntityReference(u"1a"); }, 5},
        {"text with <", [&] { doc.CreateTextNode(u"a<b"); }, 5},
        {"text with &", [&] { doc.CreateTextNode(u"a&b"); }, 5},
        {"text with ]]>", [&] { doc.CreateTextNode(u"a]]>"); }, 5},
        {"text with ] and >", [&] { doc.CreateTextNode(u"a]>]"); }, 0},
        {"CDATA with < and &", [&] { doc.CreateCDATASection(u"<&>"); }, 0},
        {"CDATA with ]]>", [&] { doc.CreateCDATASection(u"x]]>"); }, 5},
        {"comment with -", [&] { doc.CreateComment(u"a - b"); }, 0},
        {"comment with --", [&] { doc.CreateComment(u"a--b"); }, 5},
    };
    for (const auto& c : cases) {
        // The new nodes are never inserted anywhere and still count, because the document owns a
        // node from its creation.
        const size_t before = doc.AllNodesCount();
        EXPECT_EQ(CodeOf(c.create), c.code) << c.what;
        // A refused node leaves nothing behind in the document.
        EXPECT_EQ(doc.AllNodesCount(), before + (c.code == 0 ? 1 : 0)) << c.what;
    }
}

TEST_F(DomTest, CharacterDataPositionsOfTheFault)
{
    TDomText* text = doc.CreateTextNode(u"");
    // CheckData counts from 1 and gives the start of the first fault: in "ab]]>c<" the "]]>"
    // begins at the third character, before the "<" is reached. In "]]]>" the first bracket is
    // harmless and the sequence begins at 2.
    EXPECT_EQ(text->CheckData(u"ab]]>c<"), 3);
    EXPECT_EQ(text->CheckData(u"a<b]]>"), 2);
    EXPECT_EQ(text->CheckData(u"]]]>"), 2);
    EXPECT_EQ(doc.CreateCDATASection(u"")->CheckData(u"<]]>"), 2);
    EXPECT_EQ(doc.CreateComment(u"")->CheckData(u"a-b--"), 4);
    // A refused value changes nothing: the text is still the empty one it was created with.
    EXPECT_EQ(CodeOf([&] { text->SetNodeValue(u"x&y"); }), 5);
    EXPECT_EQ(text->GetNodeValue(), u"");
}

TEST_F(DomTest, NodeNamesKindsAndReadOnlyValues)
{
    // Elements, references and the document have no value to set and answer with 7, the same code
    // as for a read-only node; the other four kinds accept one.
    const struct {
        TDomNode* node;
        int type;
        const char16_t* name;
        int setValueCode;
    } cases[] = {
        {doc.CreateElement(u"e"), ELEMENT_NODE, u"e", 7},
        {doc.CreateAttribute(u"a"), ATTRIBUTE_NODE, u"a", 0},
        {doc.CreateTextNode(u"t"), TEXT_NODE, u"#text", 0},
        {doc.CreateCDATASection(u"c"), CDATA_SECTION_NODE, u"#cdata-section", 0},
        {doc.CreateEntityReference(u"amp"), ENTITY_REFERENCE_NODE, u"amp", 7},
        {doc.CreateComment(u"c"), COMMENT_NODE, u"#comment", 0},
        {&doc, DOCUMENT_NODE, u"#document", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.node->GetNodeType(), c.type);
        EXPECT_EQ(c.node->NodeName(), c.name);
        EXPECT_EQ(CodeOf([&] { c.node->SetNodeValue(u"v"); }), c.setValueCode) << c.type;
        // The document belongs to no document, so its own answer is null.
        EXPECT_EQ(c.node->OwnerDocument(), c.type == DOCUMENT_NODE ? nullptr : &doc);
    }
    TDomText* text = doc.CreateTextNode(u"t");
    text->ReadOnly = true;
    EXPECT_EQ(CodeOf([&] { text->SetNodeValue(u"u"); }), 7);
}

std::u16string Children(const TDomNode& node)
{
    // Writes text children as "(text)" and references as "[name]", so a single string shows how a
    // value was split.
    std::u16string out;
    const TDomNodeList* list = node.GetChildNodes();
    for (int i = 0; i < list->GetLength(); ++i) {
        const TDomNode* child = list->Item(i);
        out += child->GetNodeType() == ENTITY_REFERENCE_NODE ? u"[" + child->NodeName() + u"]"
                                                             : u"(" + child->GetNodeValue() + u")";
    }
    return out;
}

TEST_F(DomTest, AttributeValuesAreSplitIntoTextAndReferences)
{
    // "a&amp;b" becomes three children: text "a", reference amp, text "b". A reference needs its
    // semicolon and a valid name or number, so "&amp" at the end, "&;" and "&1a;" are refused with
    // 5.
    const struct {
        std::u16string value;
        int code;
        std::u16string children;
    } cases[] = {
        {u"a&amp;b", 0, u"(a)[amp](b)"},
        {u"&lt;", 0, u"[lt]"},
        {u"&#65;&#x4E00;", 0, u"[#65][#x4E00]"},
        {u"He said 'hi'", 0, u"(He said 'hi')"},
        {u"\"q\"", 0, u"(\"q\")"},
        {u"\"a'", 0, u"(\"a')"},  // the first character of a piece is not examined
        {u"a\"b'c", 5, u""},      // both kinds of quotation mark
        {u"a<b", 5, u""},
        {u"<a", 5, u""},          // refused by the text node's own check
        {u"a&amp", 5, u""},
        {u"a&b&c;", 5, u""},
        {u"&;", 5, u""},
        {u"&#;", 5, u""},
        {u"&#x;", 5, u""},
        {u"&1a;", 5, u""},
    };
    for (const auto& c : cases) {
        // A fresh attribute for each row, so the children of the row before cannot show in the
        // result.
        TDomAttr* attr = doc.CreateAttribute(u"a");
        EXPECT_EQ(CodeOf([&] { attr->SetNodeValue(c.value); }), c.code) << Ascii(c.value);
        if (c.code == 0) {
            EXPECT_EQ(Children(*attr), c.children) << Ascii(c.value);
            // Reading puts the pieces together again, so the value comes back with its references
            // still written as references.
            EXPECT_EQ(attr->GetNodeValue(), c.value);
            EXPECT_TRUE(attr->Specified);
        }
    }
}

TEST_F(DomTest, AttributeValueChangesAndFailures)
{
    TDomAttr* attr = doc.CreateAttribute(u"a");
    attr->SetNodeValue(u"");  // equal to the current (empty) value: nothing happens
    EXPECT_FALSE(attr->Specified);
    attr->SetNodeValue(u"x&amp;y");
    // Assigning the value the attribute already has must not make nodes; the count taken here
    // proves it.
    const size_t nodes = doc.AllNodesCount();
    attr->SetNodeValue(u"x&amp;y");
    EXPECT_EQ(doc.AllNodesCount(), nodes);

    // The empty value passed above only because it equalled the current one. As a change of a
    // filled attribute it is refused with 5.
    EXPECT_EQ(CodeOf([&] { attr->SetNodeValue(u""); }), 5);
    EXPECT_EQ(CodeOf([&] { attr->SetNodeValue(u"a<"); }), 5);
    EXPECT_EQ(attr->GetNodeValue(), u"x&amp;y");  // a refused split keeps the old children

    attr->SetNodeValue(u"z");
    // Three children (x, amp, y) went and one (z) came, so the count falls by 2.
    EXPECT_EQ(doc.AllNodesCount(), nodes - 2);  // the old children were freed

    // "]]>" passes the split and fails in the text node: the pieces before it stay.
    EXPECT_EQ(CodeOf([&] { attr->SetNodeValue(u"a&amp;]]>"); }), 5);
    EXPECT_EQ(Children(*attr), u"(a)[amp]");

    // The read-only mark is reported with 7, although "q" itself would be a valid value.
    attr->ReadOnly = true;
    EXPECT_EQ(CodeOf([&] { attr->SetNodeValue(u"q"); }), 7);
}

// A value whose split fails is refused whole, even where a text run before the fault would be
// refused on its own: the old value stays, in both forms and whether or not its children are made.
TEST_F(DomTest, ARefusedValueIsCheckedWholeBeforeAnythingChanges)
{
    const std::u16string values[] = {
        u"a]]>b&x",       // an unterminated reference after a "]]>"
        u"]]>&1a;",       // a reference that is no name
        u"a]]>'&amp;x\"", // both kinds of quotation mark
        u"]]>b<c",        // "<" in the run of the "]]>"
    };
    for (const std::u16string& value : values) {
        // The value reaches the attribute in two ways, as UTF-16 on the node and as code page 932
        // bytes through the element; the refusal has to be the same.
        for (const bool sjis : {false, true}) {
            for (const bool childrenMade : {false, true}) {
                SCOPED_TRACE(Ascii(value) + (sjis ? " code page 932" : " UTF-16") +
                             (childrenMade ? ", children made" : ""));
                TDomElement* e = doc.CreateElement(u"e");
                e->SetAttribute(u"v", u"old&amp;value");
                TDomAttr* attr = e->GetAttributes()->Item(0);
                // Asking for the child list makes the three children. In the other rounds the
                // attribute is left untouched, so the refusal meets a value whose children were
                // not yet asked for.
                if (childrenMade) {
                    ASSERT_EQ(attr->GetChildNodes()->GetLength(), 3);
                }
                const size_t nodes = doc.AllNodesCount();
                EXPECT_EQ(CodeOf([&] {
                              if (sjis)
                                  e->SetAttributeSjis("v", win::WideToSjis(value));
                              else
                                  attr->SetNodeValue(value);
                          }),
                          5);
                EXPECT_EQ(attr->GetNodeValue(), u"old&amp;value");
                EXPECT_EQ(Children(*attr), u"(old)[amp](value)");
                // In the rounds without childrenMade the line before asks for the children for the
                // first time. The count must match all the same, so it includes an attribute's
                // pieces before anyone has looked at them.
                EXPECT_EQ(doc.AllNodesCount(), nodes);
            }
        }
    }
}

// The child list handed out for an attribute is the attribute's for its whole life: a new value
// empties and refills it, in either form, and a value cut short at a refused text run too.
TEST_F(DomTest, AnAttributesChildListStaysWhileItsValueChanges)
{
    TDomElement* e = doc.CreateElement(u"e");
    e->SetAttribute(u"v", u"x&amp;y");
    TDomAttr* attr = e->GetAttributes()->Item(0);
    // This pointer is taken once and used through all steps; code that holds such a list must see
    // the new children without asking the attribute again.
    const TDomNodeList* list = attr->GetChildNodes();
    ASSERT_EQ(list->GetLength(), 3);

    // The steps build on each other, so their order matters. "cut short" leaves "(a)[amp]" behind,
    // and "refused whole" expects just that, because a value whose split fails touches nothing.
    const struct {
        const char* what;
        std::function<void()> assign;
        int code;
        std::u16string children;
    } steps[] = {
        {"UTF-16", [&] { attr->SetNodeValue(u"p&lt;q&gt;r"); }, 0, u"(p)[lt](q)[gt](r)"},
        {"code page 932", [&] { e->SetAttributeSjis("v", "s&amp;t"); }, 0, u"(s)[amp](t)"},
        {"through the element", [&] { e->SetAttribute(u"v", u"&#65;"); }, 0, u"[#65]"},
        {"cut short", [&] { attr->SetNodeValue(u"a&amp;]]>b"); }, 5, u"(a)[amp]"},
        {"refused whole", [&] { attr->SetNodeValue(u"a<b"); }, 5, u"(a)[amp]"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(CodeOf(step.assign), step.code);
        // Read through the list held since the start, before the attribute is asked again.
        EXPECT_EQ(list->Owner(), attr);
        std::u16string seen;
        for (int i = 0; i < list->GetLength(); ++i) {
            const TDomNode* child = list->Item(i);
            EXPECT_EQ(child->ParentNode(), attr);
            seen += child->GetNodeType() == ENTITY_REFERENCE_NODE ? u"[" + child->NodeName() + u"]"
                                                                  : u"(" + child->GetNodeValue() + u")";
        }
        EXPECT_EQ(seen, step.children);
        // The attribute still hands out the same list object, not an equal one. The line after it
        // checks that the counted nodes and the listed nodes agree.
        EXPECT_EQ(attr->GetChildNodes(), list);
        EXPECT_EQ(doc.AllNodes().size(), doc.AllNodesCount());
    }
}

TEST_F(DomTest, InsertBeforeAcceptsTheKindsOfEachParent)
{
    using Maker = std::function<TDomNode*()>;
    // Makers and kinds run in parallel: the maker at an index creates a node of the kind at the
    // same index of the next array, so both must be extended together.
    const Maker makers[] = {
        [&] { return doc.CreateElement(u"e"); },        [&] { return doc.CreateAttribute(u"a"); },
        [&] { return doc.CreateTextNode(u"t"); },       [&] { return doc.CreateCDATASection(u"c"); },
        [&] { return doc.CreateEntityReference(u"r"); }, [&] { return doc.CreateComment(u"c"); },
    };
    const int kinds[] = {ELEMENT_NODE, ATTRIBUTE_NODE, TEXT_NODE, CDATA_SECTION_NODE, ENTITY_REFERENCE_NODE,
                         COMMENT_NODE};
    // The child kinds each parent accepts; another kind gives 3. An attribute takes only text and
    // references, an element takes anything except an attribute, and the last four parents take
    // nothing.
    const struct {
        Maker parent;
        std::vector<int> accepted;
    } parents[] = {
        {[&] { return doc.CreateElement(u"p"); }, {ELEMENT_NODE, TEXT_NODE, CDATA_SECTION_NODE, ENTITY_REFERENCE_NODE, COMMENT_NODE}},
        {[&] { return doc.CreateAttribute(u"p"); }, {TEXT_NODE, ENTITY_REFERENCE_NODE}},
        {[&] { return doc.CreateTextNode(u"p"); }, {}},
        {[&] { return doc.CreateCDATASection(u"p"); }, {}},
        {[&] { return doc.CreateComment(u"p"); }, {}},
        {[&] { return doc.CreateEntityReference(u"p"); }, {}},
    };
    for (const auto& p : parents) {
        for (size_t k = 0; k < std::size(kinds); ++k) {
            // Parent and child are new in each round, so a refusal can come only from the two
            // kinds and not from an earlier insertion.
            TDomNode* parent = p.parent();
            const bool ok = std::find(p.accepted.begin(), p.accepted.end(), kinds[k]) != p.accepted.end();
            EXPECT_EQ(CodeOf([&] { parent->AppendChild(makers[k]()); }), ok ? 0 : 3)
                << "parent " << parent->GetNodeType() << " child " << kinds[k];
        }
    }
    TDomDocument other;
    // The document itself accepts comments and one element. The loop has put that element in, so
    // the second one after it is refused with 3, although its kind is right.
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const bool ok = kinds[k] == ELEMENT_NODE || kinds[k] == COMMENT_NODE;
        TDomNode* child = makers[k]();
        EXPECT_EQ(CodeOf([&] { doc.AppendChild(child); }), ok ? 0 : 3) << kinds[k];
    }
    EXPECT_EQ(CodeOf([&] { doc.AppendChild(doc.CreateElement(u"second")); }), 3);
}

TEST_F(DomTest, InsertBeforeChecksTheTree)
{
    // Builds the chain a, b, c. Appending a to c would close it into a ring, which is refused with
    // 3, and so is a node put into itself.
    TDomElement* a = doc.CreateElement(u"a");
    TDomElement* b = doc.CreateElement(u"b");
    TDomElement* c = doc.CreateElement(u"c");
    a->AppendChild(b);
    b->AppendChild(c);
    EXPECT_EQ(CodeOf([&] { c->AppendChild(a); }), 3);  // into its own descendant
    EXPECT_EQ(CodeOf([&] { a->AppendChild(a); }), 3);

    TDomDocument other;
    // Nodes cannot move between documents; the attempt gives 4.
    EXPECT_EQ(CodeOf([&] { a->AppendChild(other.CreateElement(u"x")); }), 4);
    EXPECT_EQ(CodeOf([&] { a->InsertBefore(doc.CreateElement(u"x"), c); }), 8);  // c is no child of a

    // Read-only is checked on the parent that would change. It is taken back at once, since the
    // following steps insert into a.
    a->ReadOnly = true;
    EXPECT_EQ(CodeOf([&] { a->AppendChild(doc.CreateElement(u"x")); }), 7);
    a->ReadOnly = false;

    TDomElement* d = doc.CreateElement(u"d");
    a->InsertBefore(d, b);
    EXPECT_EQ(a->GetChildNodes()->Item(0), d);
    EXPECT_EQ(a->GetChildNodes()->Item(1), b);
    EXPECT_EQ(a->InsertBefore(d, d), d);  // before itself: stays where it is
    EXPECT_EQ(a->GetChildNodes()->GetLength(), 2);

    // Inserting a node that has a parent moves it.
    c->AppendChild(d);
    // The move takes d out of a before it appears in c, so a is left with b alone.
    EXPECT_EQ(d->ParentNode(), c);
    EXPECT_EQ(a->GetChildNodes()->GetLength(), 1);
}

TEST_F(DomTest, RemoveChild)
{
    TDomElement* a = doc.CreateElement(u"a");
    TDomText* t = doc.CreateTextNode(u"t");
    a->AppendChild(t);
    // Three different refusals: 8 when the node is no child of the one asked, 3 when that kind of
    // parent can have no children, and 7 when the parent is read-only.
    EXPECT_EQ(CodeOf([&] { doc.RemoveChild(t); }), 8);
    EXPECT_EQ(CodeOf([&] { doc.CreateEntityReference(u"r")->RemoveChild(t); }), 3);
    a->ReadOnly = true;
    EXPECT_EQ(CodeOf([&] { a->RemoveChild(t); }), 7);
    a->ReadOnly = false;
    // Removing detaches the node and returns it without freeing it, so t can still be used
    // afterwards.
    EXPECT_EQ(a->RemoveChild(t), t);
    EXPECT_EQ(t->ParentNode(), nullptr);
    EXPECT_FALSE(a->HasChildNodes());
    EXPECT_EQ(CodeOf([&] { a->RemoveChild(t); }), 8);
    EXPECT_EQ(t->OwnerDocument(), &doc);  // still owned by the document
}

std::u16string AttrNames(const TDomElement& e)
{
    // Writes the attributes as "name=value;" in the order of the map, so one comparison covers
    // order, names and values.
    std::u16string names;
    for (int i = 0; i < e.GetAttributes()->GetLength(); ++i)
        names += e.GetAttributes()->Item(i)->NodeName() + u"=" + e.GetAttributes()->Item(i)->GetNodeValue() + u";";
    return names;
}

TEST_F(DomTest, SetAttributeKeepsFirstOrderAndReplacesValues)
{
    TDomElement* e = doc.CreateElement(u"e");
    e->SetAttribute(u"b", u"1");
    e->SetAttribute(u"a", u"2");
    // Setting an existing name changes the value in place: b stays before a and gets 3.
    e->SetAttribute(u"b", u"3");
    EXPECT_EQ(AttrNames(*e), u"b=3;a=2;");
    // Two accessors with different answers: ParentNode gives the element that holds the attribute,
    // while GetParentNode gives null, as the DOM standard has it for attributes.
    EXPECT_EQ(e->GetAttributes()->Item(0)->ParentNode(), e);
    EXPECT_EQ(e->GetAttributes()->Item(0)->GetParentNode(), nullptr);
    EXPECT_TRUE(e->HasAttributes());

    const size_t before = doc.AllNodesCount();
    EXPECT_EQ(CodeOf([&] { e->SetAttribute(u"c", u"<"); }), 5);
    EXPECT_EQ(doc.AllNodesCount(), before);  // the new attribute that failed is not kept
    EXPECT_EQ(CodeOf([&] { e->SetAttribute(u"1c", u"x"); }), 5);
    e->ReadOnly = true;
    EXPECT_EQ(CodeOf([&] { e->SetAttribute(u"c", u"x"); }), 7);
}

TEST_F(DomTest, SetAttributeNodeAndRemoveAttributeNode)
{
    TDomElement* e = doc.CreateElement(u"e");
    e->SetAttribute(u"x", u"old");
    e->SetAttribute(u"y", u"1");
    TDomAttr* x = doc.CreateAttribute(u"x");
    x->SetNodeValue(u"new");
    // Taken after x and its text exist, so the difference below shows only what the replacement
    // frees.
    const size_t before = doc.AllNodesCount();
    e->SetAttributeNode(x);
    EXPECT_EQ(AttrNames(*e), u"x=new;y=1;");                // replaced in place
    EXPECT_EQ(doc.AllNodesCount(), before - 2);              // old attribute and its text freed
    EXPECT_EQ(CodeOf([&] { e->SetAttributeNode(x); }), 10);  // already in use
    EXPECT_EQ(CodeOf([&] { doc.CreateElement(u"f")->SetAttributeNode(x); }), 10);
    TDomDocument other;
    EXPECT_EQ(CodeOf([&] { e->SetAttributeNode(other.CreateAttribute(u"z")); }), 4);

    // A different node with the same name. The element looks up the name and returns its own
    // attribute, detached but alive; the second call finds no y any more and gives 8.
    TDomAttr* probe = doc.CreateAttribute(u"y");
    TDomAttr* removed = e->RemoveAttributeNode(probe);  // by name
    EXPECT_NE(removed, probe);
    EXPECT_EQ(removed->GetNodeValue(), u"1");
    EXPECT_EQ(removed->ParentNode(), nullptr);
    EXPECT_EQ(AttrNames(*e), u"x=new;");
    EXPECT_EQ(CodeOf([&] { e->RemoveAttributeNode(probe); }), 8);
    e->SetAttributeNode(removed);  // detached, so it may be added again
    EXPECT_EQ(AttrNames(*e), u"x=new;y=1;");
}

TEST_F(DomTest, ManyAttributesStayInOrderAndFindable)
{
    TDomElement* e = doc.CreateElement(u"e");
    // Adds a0 to a39, enough entries to show that lookups still hit the right one after a
    // replacement, a removal and a freeing in the middle of the map.
    for (int i = 0; i < 40; ++i)
        e->SetAttribute(u"a" + win::SjisToWide(std::to_string(i)), u"v");
    e->SetAttribute(u"a3", u"w");
    TDomAttr* a5 = doc.CreateAttribute(u"a5");
    a5->SetNodeValue(u"z");
    e->SetAttributeNode(a5);
    e->RemoveAttributeNode(a5);
    e->GetAttributes()->Item(0)->Free();  // a0 leaves the map as it is freed
    // Of the 40, a5 was removed and a0 freed, which leaves 38. The list now begins a1, a2, a3, so
    // the "w" set on a3 is found at index 2.
    EXPECT_EQ(e->GetAttributes()->GetLength(), 38);
    EXPECT_EQ(e->GetAttributes()->Item(0)->NodeName(), u"a1");
    EXPECT_EQ(e->GetAttributes()->Item(2)->GetNodeValue(), u"w");
    e->SetAttribute(u"a0", u"back");
    // A name that had left the map is appended like a new one, so a0 comes last at index 38.
    // Setting it once more replaces the value and the length stays 39.
    EXPECT_EQ(e->GetAttributes()->Item(38)->NodeName(), u"a0");
    e->SetAttribute(u"a0", u"again");
    EXPECT_EQ(e->GetAttributes()->GetLength(), 39);
}

TEST_F(DomTest, AllNodesFollowsCreationAndFreeing)
{
    TDomElement* root = doc.CreateElement(u"root");
    doc.AppendChild(root);
    TDomElement* child = doc.CreateElement(u"child");
    root->AppendChild(child);
    child->SetAttribute(u"a", u"x&amp;y");  // attribute + 3 children
    child->AppendChild(doc.CreateTextNode(u"t"));
    TDomText* loose = doc.CreateTextNode(u"loose");
    // The eight are root, child, the attribute, its three pieces, the text t and the loose text.
    // The list follows creation, not the tree, so the detached text is last.
    EXPECT_EQ(doc.AllNodesCount(), 8u);
    EXPECT_EQ(doc.AllNodes().front(), root);
    EXPECT_EQ(doc.AllNodes().back(), loose);

    // Frees the whole branch: the element, its attribute with three pieces and its text, six nodes
    // in all. It also leaves the parent's child list.
    child->Free();
    EXPECT_EQ(doc.AllNodesCount(), 2u);
    EXPECT_FALSE(root->HasChildNodes());
    loose->Free();
    EXPECT_EQ(doc.AllNodes(), std::vector<TDomNode*>{root});

    // Many children freed in one call; root stays, so one node is left until the document frees
    // its own children.
    for (int i = 0; i < 500; ++i)
        root->AppendChild(doc.CreateTextNode(u"x"));
    root->FreeChildren();
    EXPECT_EQ(doc.AllNodesCount(), 1u);
    doc.FreeChildren();
    EXPECT_EQ(doc.AllNodesCount(), 0u);
    EXPECT_EQ(doc.GetDocumentElement(), nullptr);
}

TEST_F(DomTest, GetElementsByTagNameInDocumentOrder)
{
    TDomElement* a = doc.CreateElement(u"x");
    doc.AppendChild(a);
    TDomElement* b = doc.CreateElement(u"y");
    TDomElement* c = doc.CreateElement(u"x");
    TDomElement* d = doc.CreateElement(u"x");
    a->AppendChild(b);
    b->AppendChild(c);
    a->AppendChild(doc.CreateTextNode(u"t"));
    a->AppendChild(d);
    TDomNodeList list;
    // The caller owns the list and the call fills it. The starting element is compared too, and a
    // parent comes before its children: a, then c inside b, then d.
    a->GetElementsByTagName(u"x", list);
    ASSERT_EQ(list.GetLength(), 3);
    EXPECT_EQ(list.Item(0), a);
    EXPECT_EQ(list.Item(1), c);
    EXPECT_EQ(list.Item(2), d);
    EXPECT_EQ(list.Item(3), nullptr);
    TDomNodeList all;
    doc.GetElementsByTagName(u"*", all);
    EXPECT_EQ(all.GetLength(), 4);  // elements only, the document itself not
    TDomNodeList texts;
    // Only elements are searched, so the name that text nodes carry finds nothing, although the
    // tree holds one.
    doc.GetElementsByTagName(u"#text", texts);
    EXPECT_EQ(texts.GetLength(), 0);
}

TEST_F(DomTest, CloneCopiesAttributesAlwaysAndChildrenWhenDeep)
{
    TDomElement* a = doc.CreateElement(u"a");
    doc.AppendChild(doc.CreateComment(u" c "));
    doc.AppendChild(a);
    a->SetAttribute(u"k", u"v&amp;w");
    a->AppendChild(doc.CreateTextNode(u"t"));
    a->AppendChild(doc.CreateCDATASection(u"<c>"));
    a->AppendChild(doc.CreateEntityReference(u"lt"));
    TDomElement* b = doc.CreateElement(u"b");
    a->AppendChild(b);
    b->AppendChild(doc.CreateElement(u"c"));

    // A shallow copy has no children, so it is written as an empty element, but its attributes are
    // there. The copy is not inserted anywhere.
    TDomNode* shallow = a->CloneNode(false);
    EXPECT_EQ(shallow->GetXml(), u"<a k=\"v&amp;w\"/>");
    EXPECT_EQ(shallow->ParentNode(), nullptr);
    TDomNode* deep = a->CloneNode(true);
    EXPECT_EQ(deep->GetXml(), a->GetXml());
    EXPECT_EQ(deep->GetXml(), u"<a k=\"v&amp;w\">t<![CDATA[<c>]]>&lt;<b><c/></b></a>");

    doc.Version = u"1.1";
    doc.Encoding = 1;
    std::unique_ptr<TDomDocument> copy = doc.CloneNode(true);
    // The document was set to version 1.1 above, yet the copy is written with 1.0. The comment and
    // the root element follow in their old order.
    EXPECT_EQ(copy->GetXml(), u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!-- c -->\r\n" + a->GetXml());
    EXPECT_EQ(copy->GetDocumentElement()->OwnerDocument(), copy.get());
    EXPECT_FALSE(doc.CloneNode(false)->HasChildNodes());
    // Through a TDomNode reference the general CloneNode is called, and for a document it throws.
    // A document has to be cloned with its own CloneNode, which hands the copy over in a
    // unique_ptr.
    EXPECT_THROW(static_cast<TDomNode&>(doc).CloneNode(true), std::logic_error);
}

TEST_F(DomTest, GetXmlLaysOutElementOnlyContentOnLines)
{
    TDomElement* list = doc.CreateElement(u"list");
    doc.AppendChild(list);
    TDomElement* group = doc.CreateElement(u"group");
    list->AppendChild(group);
    group->SetAttribute(u"title", u"say \"hi\"");  // not escaped on output
    group->AppendChild(doc.CreateElement(u"item"));
    TDomElement* mixed = doc.CreateElement(u"p");
    list->AppendChild(mixed);
    mixed->AppendChild(doc.CreateElement(u"b"));
    mixed->AppendChild(doc.CreateTextNode(u" text"));
    mixed->AppendChild(doc.CreateComment(u"c"));

    // Indent is the number of blanks before the node, step the blanks added per level: with 2 and
    // 3 the item stands at 5. A step of 0 writes everything on one line. An element with text
    // among its children stays on one line too, as added blanks would become part of its content.
    // References and text ignore the indent for the same reason.
    const struct {
        const TDomNode* node;
        int indent, step;
        std::u16string xml;
    } cases[] = {
        {doc.CreateElement(u"empty"), 4, 2, u"    <empty/>"},
        {group, 0, 2, u"<group title=\"say \"hi\"\">\r\n  <item/>\r\n</group>"},
        {group, 2, 3, u"  <group title=\"say \"hi\"\">\r\n     <item/>\r\n  </group>"},
        {group, 0, 0, u"<group title=\"say \"hi\"\"><item/></group>"},
        {mixed, 2, 2, u"  <p><b/> text<!--c--></p>"},
        {list, 0, 2,
         u"<list>\r\n  <group title=\"say \"hi\"\">\r\n    <item/>\r\n  </group>\r\n  <p><b/> text<!--c--></p>\r\n</list>"},
        {doc.CreateComment(u" x "), 3, 0, u"   <!-- x -->"},
        {doc.CreateEntityReference(u"#65"), 3, 0, u"&#65;"},
        {doc.CreateTextNode(u" t "), 3, 0, u" t "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.node->GetXml(c.indent, c.step), c.xml) << Ascii(c.xml);

    doc.InsertBefore(doc.CreateComment(u"top"), list);
    doc.Encoding = 2;
    // The document does not use the two arguments: despite 2 and 99 its content is laid out with
    // indent 0 and step 2. Encoding 2 is named UTF-16 in the header.
    EXPECT_EQ(doc.GetXml(2, 99), u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<!--top-->\r\n" + list->GetXml(0, 2));
    TDomDocument empty;
    // Without children only the header is written, and no line break follows it.
    EXPECT_EQ(empty.GetXml(), u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
}

// Names are numbered per document: an attribute of another document is found by its name.
TEST_F(DomTest, RemoveAttributeNodeOfAnotherDocumentGoesByName)
{
    TDomElement* e = doc.CreateElement(u"e");
    e->SetAttribute(u"a", u"1");
    e->SetAttribute(u"b", u"2");
    TDomDocument other;
    TDomAttr* b = other.CreateAttribute(u"b");  // the first name of `other`, the second of `doc`
    TDomAttr* removed = e->RemoveAttributeNode(b);
    EXPECT_EQ(removed->NodeName(), u"b");
    EXPECT_EQ(AttrNames(*e), u"a=1;");
    // No attribute of e has the name zz, so the search by name ends with 8.
    EXPECT_EQ(CodeOf([&] { e->RemoveAttributeNode(other.CreateAttribute(u"zz")); }), 8);
}

// Nodes fill many blocks of the document's memory; freed places are used again. Each node still
// knows its document, and AllNodes keeps the order in which the living nodes were made.
TEST_F(DomTest, ManyNodesFreedAndMadeAgain)
{
    // A second document with a node of its own, to show that the way from a node to its document
    // does not mix the two up.
    TDomDocument other;
    other.AppendChild(other.CreateElement(u"o"));
    TDomElement* root = doc.CreateElement(u"root");
    doc.AppendChild(root);
    // Holds the nodes in the order of their creation: root, then element, attribute and text in
    // threes. The pieces of the attribute values are left out.
    std::vector<TDomNode*> made{root};
    for (int i = 0; i < 30000; ++i) {
        TDomElement* e = doc.CreateElement(u"e");
        root->AppendChild(e);
        e->SetAttribute(u"n", u"v&amp;w");
        TDomText* t = doc.CreateTextNode(u"t");
        e->AppendChild(t);
        made.insert(made.end(), {e, e->GetAttributes()->Item(0), t});
    }
    for (TDomNode* node : made)
        ASSERT_EQ(node->OwnerDocument(), &doc);
    EXPECT_EQ(other.GetDocumentElement()->OwnerDocument(), &other);

    // Free every other element with its attribute and text, then make as many again.
    std::vector<TDomNode*> living{root};
    // Index 0 is root, so the elements stand at 1, 4, 7 and so on. Dividing by 3 gives the number
    // of the element: 0 is freed, 1 kept, 2 freed. Free also takes the attribute and the text, so
    // the pointers at i + 1 and i + 2 must not be used afterwards; only those of kept elements go
    // to living.
    for (size_t i = 1; i < made.size(); i += 3) {
        if ((i / 3) % 2 == 0)
            made[i]->Free();
        else
            living.insert(living.end(), {made[i], made[i + 1], made[i + 2]});
    }
    // Root plus 15000 kept elements of six nodes each, 90001 in all.
    EXPECT_EQ(doc.AllNodesCount(), 1 + 15000 * 6u);  // element, attribute, its three pieces, text
    for (int i = 0; i < 15000; ++i) {
        // These comments are made while the memory of the freed nodes is available again, yet they
        // have to come after the older nodes in AllNodes.
        TDomComment* c = doc.CreateComment(u"c");
        root->AppendChild(c);
        living.push_back(c);
    }
    const std::vector<TDomNode*> all = doc.AllNodes();
    ASSERT_EQ(all.size(), 1 + 15000 * 7u);
    // AllNodes also reports the pieces of attribute values, which the test never collected. They
    // are recognised by their parent being an attribute and left out before the comparison.
    std::vector<TDomNode*> withoutPieces;
    for (TDomNode* node : all)
        if (node->ParentNode() == nullptr || node->ParentNode()->GetNodeType() != ATTRIBUTE_NODE)
            withoutPieces.push_back(node);
    EXPECT_EQ(withoutPieces, living);
    for (TDomNode* node : all)
        ASSERT_EQ(node->OwnerDocument(), &doc);
}

TEST_F(DomTest, LongTextsAndLongChildLists)
{
    const std::u16string longText(100000, u'x');
    TDomElement* root = doc.CreateElement(u"r");
    doc.AppendChild(root);
    root->AppendChild(doc.CreateTextNode(longText));
    // The value is split into long text, reference and long text, so index 2 below is the second
    // long run.
    root->SetAttribute(u"a", longText + u"&amp;" + longText);
    for (int i = 0; i < 5000; ++i)
        root->AppendChild(doc.CreateElement(u"c"));
    EXPECT_EQ(root->GetChildNodes()->Item(0)->GetNodeValue(), longText);
    EXPECT_EQ(root->GetAttributes()->Item(0)->GetNodeValue(), longText + u"&amp;" + longText);
    EXPECT_EQ(root->GetAttributes()->Item(0)->GetChildNodes()->Item(2)->GetNodeValue(), longText);
    EXPECT_EQ(root->GetChildNodes()->GetLength(), 5001);
    EXPECT_EQ(root->GetChildNodes()->Item(5000)->NodeName(), u"c");
    // A long text can be replaced by a short one in the same node, and reading it gives the new
    // length.
    static_cast<TDomText*>(root->GetChildNodes()->Item(0))->SetNodeValue(u"short");
    EXPECT_EQ(root->GetChildNodes()->Item(0)->GetNodeValue(), u"short");
    root->FreeChildren();
    EXPECT_EQ(doc.AllNodesCount(), 5u);  // root, its attribute and the attribute's three pieces
}

// Input decides how deep a tree gets, so nothing may recurse per level.
TEST_F(DomTest, DeepTreesNeedNoRecursion)
{
    constexpr int kDepth = 100000;
    TDomNode* parent = &doc;
    for (int i = 0; i < kDepth; ++i) {
        TDomElement* e = doc.CreateElement(u"d");
        parent->AppendChild(e);
        parent = e;
    }
    parent->AppendChild(doc.CreateTextNode(u"leaf"));
    const std::u16string xml = doc.GetDocumentElement()->GetXml();
    // A level adds "<d>" and "</d>", 7 characters, and the text adds 4: 700004 in all. That holds
    // because the default output has neither line breaks nor blanks.
    EXPECT_EQ(xml.size(), static_cast<size_t>(kDepth) * 7 + 4);
    TDomNodeList list;
    doc.GetElementsByTagName(u"d", list);
    EXPECT_EQ(list.GetLength(), kDepth);
    // Cloning and freeing walk the same depth as output and search. The copy has one node per
    // level and the text, and freeing its root element leaves nothing.
    std::unique_ptr<TDomDocument> copy = doc.CloneNode(true);
    EXPECT_EQ(copy->AllNodesCount(), static_cast<size_t>(kDepth) + 1);
    copy->GetDocumentElement()->Free();
    EXPECT_EQ(copy->AllNodesCount(), 0u);
    // `doc` is destroyed with its deep tree by the fixture.
}

// Nodes made from the parser's text keep their places in it, so the document takes that text
// when it is made and nothing can put another text under those places later.
template <typename D>
concept SourceCanBeSwapped = requires(D& d, std::shared_ptr<const std::string> s) { d.ShareSource(s); };
// Checked while compiling: the build fails as soon as a TDomDocument can be given another source
// through ShareSource.
static_assert(!SourceCanBeSwapped<TDomDocument>);

TEST(DomSourceTest, NodesReadTheTextTheDocumentWasMadeWith)
{
    auto source = std::make_shared<const std::string>("<a t=\"x&amp;y\">本文</a>"_sj);
    const std::string_view text(*source);
    TDomDocument document(source);
    // The pieces are cut from the source by offset: 1 is the element name, 3 the attribute name, 6
    // to 12 its value, and 15 to 18 the four bytes of the two Japanese characters.
    TDomElement* a = document.CreateElementSjis(text.substr(1, 1));
    a->SetAttributeSjis(text.substr(3, 1), text.substr(6, 7));
    TDomText* body = document.CreateTextNodeSjis(text.substr(15, 4));
    source.reset();  // the document shares the text: it stays while the document lives
    EXPECT_EQ(a->NodeName(), u"a");
    EXPECT_EQ(a->GetAttributes()->Item(0)->GetNodeValue(), u"x&amp;y");
    EXPECT_EQ(body->GetNodeValue(), u"本文");
}

} // namespace
} // namespace orrelin
