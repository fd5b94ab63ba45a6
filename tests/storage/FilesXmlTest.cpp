/*
 * Loads notebooks of the older XML format into a tree and compares the result code, the nodes and
 * the header fields with what the text should give. A test makes an XmlNotebook, feeds it bytes
 * through Load, LoadXmlBytes or LoadXmlFile, then reads the tree back through Outline and Child.
 * Refused input comes back as a result code, while malformed XML raises vcl::Exception. For
 * enciphered input, EncipheredFile builds the bytes and PasswordScript plays the user who answers
 * the password question. Expected text is code page 932, which is why Japanese literals carry the
 * _sj suffix.
 */
#include "storage/FilesXml.h"

#include "myVCL/XMLTools.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/AscCrypt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// Without the environment variable the path is relative to the working directory, so the test must
// then be started from the folder that holds tests/data.
std::string DataFile(const std::string& name)
{
    const char* dir = std::getenv("ORRELIN_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/xmlnotefile/" + name;
}

// A headless notebook tree with the root a page makes before it loads.
struct XmlNotebook {
    // Declared before nodes, so it is built first and destroyed last; the node factory is made
    // from it.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    // Points into nodes, which owns it. A copy of this struct would still point at the tree of the
    // first one.
    T_TreeNode* root;
    T_NoteFile file;
    XmlNotebook()
    {
        defaults.DefaultDocType = T_TreeNode::kDocTxt;  // the reader must make rich-text nodes anyway
        // The factory has to be in place before the first AddChild: the cast below, and those in
        // Child, hold only if the tree makes T_TreeNode objects.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "ルート"_sj));
    }
    int Load(const std::string& text) { return LoadXmlBytes(file, text, *root); }
    // The index counts from zero among the direct children. Neither the index nor the cast is
    // checked here, so tests assert a successful load before they call it.
    T_TreeNode* Child(const vcl::TTreeNode* parent, int index) const
    {
        return static_cast<T_TreeNode*>(parent->Item(index));
    }
};

// A file of the older format: the declaration line, then `body` (UTF-8 here, stored as code page 932).
std::string XmlFile(const std::string& utf8Body)
{
    // The body must be UTF-8. Text already in code page 932, such as enciphered text, goes
    // straight to WithXmlHeader, or it would be converted twice.
    return WithXmlHeader(win::Utf8ToSjis(utf8Body));
}

// The titles of the tree in pre-order, each indented by its level below the root.
std::string Outline(const vcl::TTreeNodes& nodes)
{
    std::string out;
    // GetNext steps through the whole tree, not just the siblings. A node at level 2 gets four
    // spaces, so a wrong parent shows up as a wrong indent.
    for (vcl::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
        out += std::string(static_cast<size_t>(n->Level()) * 2, ' ') + n->Text() + "\n";
    return out;
}

} // namespace

TEST(FilesXml, HandWrittenNotebookLoadsToTheExpectedTree)
{
    XmlNotebook book;
    // Starts at another value than the file's, so the 5 expected below can only have been read.
    book.root->SetImageIndex(0);
    ASSERT_EQ(LoadXmlFile(book.file, DataFile("notebook.xml"), *book.root), kLoadOk);

    EXPECT_EQ(Outline(book.nodes), "ルート\n"
                                   "  第一章\n"
                                   "    節 1.1\n"
                                   "      項 1.1.1\n"
                                   "  &lt;tag&gt; & \"引用\"\n"
                                   "  空\n"
                                   "  CDATA\n"_sj);
    const T_TreeNode* root = book.root;
    EXPECT_EQ(root->Text(), "ルート"_sj);
    EXPECT_EQ(root->ImageIndex(), 5);
    EXPECT_EQ(root->SelectedIndex(), 5);
    EXPECT_EQ(root->Body.Text(), "ルートの本文"_sj);

    const T_TreeNode* chapter = book.Child(root, 0);
    // References read once: "&amp;lt;" is the text "&lt;", an unknown one stays as written.
    EXPECT_EQ(chapter->Body.Text(), "一行目\r\n二行目 a < b && c > d \"q\" &copy; &lt;"_sj);
    EXPECT_EQ(chapter->ImageIndex(), 3);
    EXPECT_EQ(chapter->SelectedIndex(), 3);
    EXPECT_EQ(chapter->Mark, T_TreeNode::kMarkMarked);
    // The overlay goes with the mark: the marked chapter has overlay 0, while the item further
    // down, with mark 0, has -1.
    EXPECT_EQ(chapter->OverlayIndex(), 0);
    EXPECT_EQ(chapter->DocType, T_TreeNode::kDocRtf);

    const T_TreeNode* section = book.Child(chapter, 0);
    EXPECT_EQ(section->ImageIndex(), 2);
    EXPECT_EQ(section->Body.Text(), "節の本文"_sj);
    const T_TreeNode* item = book.Child(section, 0);
    EXPECT_EQ(item->ImageIndex(), 14);
    EXPECT_EQ(item->Mark, 0);
    EXPECT_EQ(item->OverlayIndex(), -1);
    EXPECT_EQ(item->Body.Text(), "深い本文"_sj);

    const T_TreeNode* page = book.Child(root, 1);
    EXPECT_EQ(page->Mark, 0);  // "x" is no number
    EXPECT_EQ(page->Body.Text(), "見出しの特殊文字"_sj);
    EXPECT_EQ(book.Child(root, 2)->Body.Text(), "");
    EXPECT_EQ(book.Child(root, 3)->Body.Text(), "text");  // CDATA sections are not bodies

    const T_NoteFile& f = book.file;
    EXPECT_EQ(f.Version, kXmlNoteFileVersion);
    EXPECT_EQ(f.PasswordHint, "");
    EXPECT_EQ(f.Verifier, "");
    EXPECT_FALSE(f.WordWrap);
    EXPECT_TRUE(f.TitleIsFirstLine);
    EXPECT_EQ(f.RichFont.FontCharset, 1);
    EXPECT_EQ(f.RichFont.FontName, "ＭＳ 明朝"_sj);
    EXPECT_EQ(f.RichFont.FontSize, 12);
}

// The declaration has to match kXmlHeader byte for byte at the very start, and something other
// than blanks must follow it. Otherwise the load answers kLoadNotNotebook and leaves the tree and
// the file object as they were.
TEST(FilesXml, NotThisFormatChangesNothing)
{
    // A well-formed element, so that the entries using it are refused for what stands before it.
    const std::string element = "\r\n<outline><n name=\"a\"/></outline>\r\n";
    const std::vector<std::string> files = {
        "",
        "\r\n",
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>" + element,   // other spacing
        "<?xml version='1.0' encoding='Shift_JIS'?>" + element,      // other quotes
        "<?xml version=\"1.0\" encoding=\"shift_jis\"?>" + element,   // other spelling
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element,
        "\xEF\xBB\xBF" + std::string(kXmlHeader) + element,          // a byte-order mark
        " " + std::string(kXmlHeader) + element,
        "<outline><n name=\"a\"/></outline>",
        std::string(kXmlHeader),                                     // no document nodes
        std::string(kXmlHeader) + "\r\n  \r\n",
    };
    for (const std::string& text : files) {
        XmlNotebook book;
        book.root->SetImageIndex(7);
        EXPECT_EQ(book.Load(text), kLoadNotNotebook) << text;
        EXPECT_EQ(book.nodes.Count(), 1);
        // Set to 7 before the load: a refusal must not even reset the root's icon.
        EXPECT_EQ(book.root->ImageIndex(), 7);
        EXPECT_EQ(book.root->Body.Text(), "");
        EXPECT_EQ(book.file.Version, 0);
    }
}

// With the right declaration but no outline element the load succeeds and reads nothing. The
// element name is case-sensitive, since <Outline> counts as something else.
TEST(FilesXml, DocumentWithoutOutlineReadsNothing)
{
    for (const char* body : {"\r\n<notes><n name=\"a\"/></notes>", "\r\n<Outline><n name=\"a\"/></Outline>",
                             "\r\n<!-- only a comment -->"}) {
        XmlNotebook book;
        EXPECT_EQ(book.Load(XmlFile(body)), kLoadOk) << body;
        EXPECT_EQ(book.nodes.Count(), 1);
        EXPECT_EQ(book.root->Body.Text(), "");
    }
}

// Shows which fields fall back to a fixed default and which keep what they held. An absent
// font.size keeps 11 but an unreadable one gives 9; an absent or unusable charset gives 128 even
// though the field held 0. An empty font name and an unreadable image leave the old value.
// Charsets must fit a byte: 255 is taken, 256 and -1 are not.
TEST(FilesXml, HeaderAttributesAndTheirDefaults)
{
    const struct {
        const char* attributes;
        bool wordWrap, titleIsFirstLine;
        int charset;
        const char* fontName;
        int fontSize;
        int rootImage;
    } cases[] = {
        {"", true, false, 128, "keep", 11, 4},
        {R"( wordwrap="1" TitleIsFirstLine="0")", true, false, 128, "keep", 11, 4},
        {R"( wordwrap="no" TitleIsFirstLine="yes")", true, false, 128, "keep", 11, 4},
        {R"( wordwrap="0" TitleIsFirstLine="1")", false, true, 128, "keep", 11, 4},
        {R"( font.size="big" font.name="" font.charset="x")", true, false, 128, "keep", 9, 4},
        {R"( font.size="20" font.name="Gothic" font.charset="255")", true, false, 255, "Gothic", 20, 4},
        {R"( font.charset="256")", true, false, 128, "keep", 11, 4},
        {R"( font.charset="-1")", true, false, 128, "keep", 11, 4},
        {R"( image="9")", true, false, 128, "keep", 11, 9},
        {R"( image="nine")", true, false, 128, "keep", 11, 4},
    };
    for (const auto& c : cases) {
        XmlNotebook book;
        book.root->SetImageIndex(4);
        book.root->SetSelectedIndex(4);
        // Values unlike the defaults, so that a field left alone can be told from one that was
        // reset.
        book.file.RichFont.FontName = "keep";
        book.file.RichFont.FontSize = 11;
        book.file.RichFont.FontCharset = 0;
        ASSERT_EQ(book.Load(XmlFile(std::string("\r\n<outline") + c.attributes + "/>")), kLoadOk) << c.attributes;
        EXPECT_EQ(book.file.WordWrap, c.wordWrap) << c.attributes;
        EXPECT_EQ(book.file.TitleIsFirstLine, c.titleIsFirstLine) << c.attributes;
        EXPECT_EQ(book.file.RichFont.FontCharset, c.charset) << c.attributes;
        EXPECT_EQ(book.file.RichFont.FontName, c.fontName) << c.attributes;
        EXPECT_EQ(book.file.RichFont.FontSize, c.fontSize) << c.attributes;
        EXPECT_EQ(book.root->ImageIndex(), c.rootImage) << c.attributes;
        // The selected icon follows the normal one, whether the image was read or kept.
        EXPECT_EQ(book.root->SelectedIndex(), c.rootImage) << c.attributes;
    }
}

TEST(FilesXml, LineEndsOfAnyKindBecomeCrLf)
{
    XmlNotebook book;
    // Joined by hand, so that the declaration too ends in a lone line feed. The body mixes all
    // three kinds of line end.
    const std::string text = std::string(kXmlHeader) + "\n<outline>\n<n name=\"a\">one\ntwo\rthree\r\n</n>\n</outline>\n";
    ASSERT_EQ(book.Load(text), kLoadOk);
    // Each line end inside the body becomes CR LF, and the one before the closing tag is dropped.
    EXPECT_EQ(book.Child(book.root, 0)->Body.Text(), "one\r\ntwo\r\nthree");
}

// The references lt, gt, amp and quot are replaced in a single pass, so "&amp;lt;" ends as "&lt;"
// and not as "<". Others, here copy, apos and nbsp, come back as written.
TEST(FilesXml, EntitiesInBodies)
{
    const struct {
        const char* written;
        const char* read;
    } cases[] = {
        {"a &lt; b", "a < b"},
        {"&gt;&amp;&quot;", ">&\""},
        {"&copy;", "&copy;"},
        {"&apos;", "&apos;"},
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        {"x &nbsp; y", "x &nbsp; y"},
    };
    for (const auto& c : cases) {
        XmlNotebook book;
        ASSERT_EQ(book.Load(XmlFile(std::string("\r\n<outline><n name=\"t\">") + c.written + "</n></outline>")), kLoadOk);
        EXPECT_EQ(book.Child(book.root, 0)->Body.Text(), c.read) << c.written;
    }
}

// Attribute values follow the same single pass as bodies: "&amp;lt;b&amp;gt;" gives the title
// "&lt;b&gt;", not "<b>".
TEST(FilesXml, TitlesAreUnescapedOnce)
{
    XmlNotebook book;
    ASSERT_EQ(book.Load(XmlFile("\r\n<outline><n name=\"&amp;lt;b&amp;gt;\"/><n name=\"a&amp;b\"/>"
                                "<n name=\"&quot;q&quot;\"/></outline>")),
              kLoadOk);
    EXPECT_EQ(Outline(book.nodes), "ルート\n  &lt;b&gt;\n  a&b\n  \"q\"\n"_sj);
}

// An unclosed element, an unquoted attribute, a reference without a name and text after the root
// element each raise. Compare "&copy;", which has a name and is merely kept.
TEST(FilesXml, MalformedXmlRaises)
{
    for (const char* body : {"\r\n<outline><n name=\"a\"></outline>", "\r\n<outline><n name=a/></outline>",
                             "\r\n<outline>&;</outline>", "\r\n<outline>text</outline>stray text"}) {
        XmlNotebook book;
        EXPECT_THROW(book.Load(XmlFile(body)), vcl::Exception) << body;
    }
}

TEST(FilesXml, DeepNestingDoesNotExhaustTheStack)
{
    // A reader that called itself once per level would need this many stack frames. The tree's
    // destructor meets the same depth when book goes out of scope.
    constexpr int kDepth = 100000;
    std::string body = "\r\n<outline>";
    for (int i = 0; i < kDepth; ++i)
        body += "<n name=\"d\">";
    body += "bottom";
    for (int i = 0; i < kDepth; ++i)
        body += "</n>";
    body += "</outline>";
    XmlNotebook book;
    ASSERT_EQ(book.Load(WithXmlHeader(body)), kLoadOk);
    // The extra node is the root made by XmlNotebook.
    EXPECT_EQ(book.nodes.Count(), kDepth + 1);
    const vcl::TTreeNode* n = book.root;
    while (n->HasChildren())
        n = n->GetFirstChild();
    EXPECT_EQ(static_cast<const T_TreeNode*>(n)->Body.Text(), "bottom");
}

// The outline stands for the node passed in: its text becomes that node's body, and its children
// are added after those already there. The child element is <a> here, <n> and <node> in other
// tests, and each makes a node.
TEST(FilesXml, ReadsIntoAnyParentNode)
{
    XmlNotebook book;
    auto* holder = static_cast<T_TreeNode*>(book.nodes.AddChild(book.root, "holder"));
    book.nodes.AddChild(holder, "existing");
    ASSERT_EQ(LoadXmlBytes(book.file, XmlFile("\r\n<outline>body<a name=\"new\"/></outline>"), *holder), kLoadOk);
    EXPECT_EQ(Outline(book.nodes), "ルート\n  holder\n    existing\n    new\n"_sj);
    EXPECT_EQ(holder->Body.Text(), "body");
}

namespace {

// An enciphered notebook of the older format, built with the older cipher: titles through
// EncryptV2, bodies through the substitution keyed by the stored verifier.
std::string EncipheredFile(const std::string& password, const std::string& hint)
{
    // The verifier does two jobs: it is stored in the passwd attribute, and the key for the bodies
    // is derived from it.
    const std::string verifier = PasswordHashV2(password);
    std::string digitKey, inverseDigitKey;
    MakeDigitKey(verifier, digitKey, inverseDigitKey);
    // Enciphering comes before escaping because the enciphered text may hold characters that mean
    // something in XML. The reader has to undo the two in the opposite order.
    auto body = [&](const std::string& text) { return XmlEscape(SubstituteV2(text, digitKey)); };
    auto title = [](const std::string& text) { return XmlEscape(EncryptV2(text)); };
    // The hint is escaped but not enciphered, as it has to be shown before the password is known.
    return WithXmlHeader("<outline passwdhint=\"" + XmlEscape(hint) + "\" passwd=\"" + XmlEscape(verifier) + "\">"
                         + body("Root 0123 text") + "<node name=\"" + title("秘密の章"_sj) + "\">"
                         + body("Body 42 of 秘密 & <more>\r\n"_sj) + "<node name=\"" + title("Child 7") + "\">"
                         + body("zZ9") + "</node></node></outline>");
}

// Answers the password question from a list and records what each call was given. When the list
// runs out it answers with an empty password, which ends the asking, so a script that is too short
// cannot loop for ever. The handler keeps a pointer to this object, which must stay in place while
// the handler is in use.
struct PasswordScript {
    std::vector<std::string> answers;
    std::vector<std::string> seenHints, seenPasswords;
    TPasswordEvent Handler()
    {
        return [this](T_NoteFile&, const std::string& hint, std::string& password) {
            seenHints.push_back(hint);
            // Recorded before the assignment below overwrites it: the parameter brings in the
            // previous answer and takes out the next.
            seenPasswords.push_back(password);
            const size_t i = seenHints.size() - 1;
            password = i < answers.size() ? answers[i] : std::string();
        };
    }
};

} // namespace

TEST(FilesXml, EncipheredNotebookAsksUntilThePasswordFits)
{
    XmlNotebook book;
    PasswordScript script;
    script.answers = {"wrong", "also wrong", "open sesame"};
    book.file.OnPassword = script.Handler();
    ASSERT_EQ(book.Load(EncipheredFile("open sesame", "ヒント"_sj)), kLoadOk);

    EXPECT_EQ(script.seenHints, std::vector<std::string>(3, "ヒント"_sj));
    // The first call gets an empty password; each later one gets the answer that did not fit.
    EXPECT_EQ(script.seenPasswords, (std::vector<std::string>{"", "wrong", "also wrong"}));
    EXPECT_EQ(book.file.PasswordHint, "ヒント"_sj);
    // The current verifier takes the place of the older one.
    EXPECT_EQ(book.file.Verifier, PasswordHash("open sesame"));
    EXPECT_EQ(Outline(book.nodes), "ルート\n  秘密の章\n    Child 7\n"_sj);
    EXPECT_EQ(book.root->Body.Text(), "Root 0123 text");
    EXPECT_EQ(book.Child(book.root, 0)->Body.Text(), "Body 42 of 秘密 & <more>"_sj);
    EXPECT_EQ(book.Child(book.Child(book.root, 0), 0)->Body.Text(), "zZ9");
}

// Both having no handler and giving an empty answer cancel the load. The password is settled
// before anything is read, so the tree, the verifier and the version stay untouched.
TEST(FilesXml, PasswordNotGiven)
{
    const std::string text = EncipheredFile("pw1", "h");
    {
        XmlNotebook book;  // no handler
        EXPECT_EQ(book.Load(text), kLoadCancelled);
        EXPECT_EQ(book.nodes.Count(), 1);
    }
    {
        XmlNotebook book;
        PasswordScript script;
        script.answers = {"bad", ""};
        book.file.OnPassword = script.Handler();
        EXPECT_EQ(book.Load(text), kLoadCancelled);
        EXPECT_EQ(script.seenPasswords.size(), 2u);
        EXPECT_EQ(book.nodes.Count(), 1);
        EXPECT_EQ(book.file.Verifier, "");
        EXPECT_EQ(book.file.Version, 0);
    }
}

// The password fits, so the load gets past the question and fails on the title: "A" was never
// enciphered and gives no text. That raises instead of making a node without a title.
TEST(FilesXml, EncipheredTitleThatDeciphersToNothingRaises)
{
    const std::string verifier = PasswordHashV2("pw");
    XmlNotebook book;
    book.file.OnPassword = [](T_NoteFile&, const std::string&, std::string& password) { password = "pw"; };
    EXPECT_THROW(book.Load(WithXmlHeader("<outline passwd=\"" + XmlEscape(verifier) + "\"><n name=\"A\"/></outline>")),
                 vcl::Exception);
}

TEST(FilesXml, EncipheredNotebookIsSavedInTheCurrentForm)
{
    XmlNotebook book;
    book.file.OnPassword = [](T_NoteFile&, const std::string&, std::string& password) { password = "pw"; };
    ASSERT_EQ(book.Load(EncipheredFile("pw", "hint")), kLoadOk);

    T_NoteFile writer;
    // Only the verifier and the hint are carried over. The verifier was already replaced during
    // loading, so saving needs no password.
    writer.Verifier = book.file.Verifier;
    writer.PasswordHint = book.file.PasswordHint;
    const std::string saved = writer.WriteToBytes({}, {}, {}, book.root);
    ASSERT_TRUE(saved.starts_with(kNoteFileMagic));
    EXPECT_EQ(saved.find("秘密"_sj), std::string::npos);  // titles and bodies are enciphered

    XmlNotebook reread;
    int asked = 0;
    reread.file.OnPassword = [&asked](T_NoteFile&, const std::string&, std::string& password) {
        ++asked;
        password = "pw";
    };
    // The saved bytes are no longer XML, so they are read by LoadFromBytes, and the same password
    // must open them at the first asking.
    ASSERT_EQ(reread.file.LoadFromBytes(saved, reread.root, {}, false), kLoadOk);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reread.file.Verifier, PasswordHash("pw"));
    EXPECT_EQ(Outline(reread.nodes), "ルート\n  秘密の章\n    Child 7\n"_sj);
    EXPECT_EQ(reread.Child(reread.root, 0)->Body.Text(), "Body 42 of 秘密 & <more>"_sj);
}
