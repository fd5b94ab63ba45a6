/*
 * Turns the bytes of an older XML notebook into tree nodes and notebook settings. LoadXmlFile
 * reads the file and passes the bytes to LoadXmlBytes, which checks the first line, parses a DOM,
 * looks for the "outline" element and settles password and settings before NodeReader builds the
 * tree. The password comes first because a cancelled prompt must leave the tree untouched, and
 * because the key for the bodies is made in the same step. DOM names and text are wide strings and
 * the tree holds Shift_JIS, so both pass through WideToSjis on the way.
 */
#include "storage/FilesXml.h"

#include "myVCL/XMLTools.h"
#include "myVCL/skDom.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Digest.h"
#include "platform/win/Files.h"
#include "storage/AscCrypt.h"

#include <string.h>

#include <stdexcept>
#include <vector>

namespace orrelin {
namespace {

constexpr int kDefaultNodeImage = 2;
constexpr uint8_t kDefaultCharset = 128;
constexpr int32_t kDefaultFontSize = 9;

// The bytes are zeroed before clear(), which only sets the length to 0 and may leave them in the
// buffer. explicit_bzero is used because a plain memset on memory that is not read again may be
// optimised away.
void Wipe(std::string& secret) noexcept
{
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// The attributes of an element as name=value lines, unescaped once (by GetAttributeLines).
vcl::TStringList AttributesOf(const TDomNode& element)
{
    vcl::TStringList lines;
    lines.SetText(GetAttributeLines(element));
    return lines;
}

std::string_view FirstLine(std::string_view bytes)
{
    // Without a line break `end` is npos and substr gives the whole input. Stopping at either
    // character covers CR, LF and CRLF files alike. The result is a view into `bytes`, not a copy.
    const size_t end = bytes.find_first_of("\r\n");
    return bytes.substr(0, end);
}

// The text of a body's entity reference: the known ones as their characters, any other as
// written, its name without surrounding blanks.
std::string EntityText(const TDomNode& reference)
{
    return EntityToText(vcl::Trim(win::WideToSjis(reference.NodeName())));
}

// Reads the node elements below `outline` into `root`, depth first with a stack of its own, so
// that no nesting of the file can exhaust the call stack.
class NodeReader {
public:
    NodeReader(bool enciphered, std::string inverseDigitKey)
        : m_Enciphered(enciphered), m_InverseDigitKey(std::move(inverseDigitKey))
    {
    }

    void Read(const TDomNode& outline, T_TreeNode& root)
    {
        std::vector<Frame> stack;
        stack.push_back({&outline, &root, 0, {}});
        // The top frame takes one child per turn and is finished when none are left. For
        // <a>x<b/>y</a>, "x" goes to a, b is pushed, found childless and popped, then "y" goes to
        // a, whose body becomes "xy". The text of "outline" itself ends up as the body of the
        // root.
        while (!stack.empty()) {
            Frame& top = stack.back();
            const TDomNodeList* children = top.element->GetChildNodes();
            if (!children || top.next >= children->GetLength()) {
                Finish(top);
                stack.pop_back();
                continue;
            }
            // `next` moves on before the child is pushed, so that the parent goes on with the
            // following sibling once the child's frame is popped.
            const TDomNode* child = children->Item(top.next++);
            switch (child->GetNodeType()) {
            case ELEMENT_NODE:
                if (T_TreeNode* node = AddNode(*child, *top.node))
                    stack.push_back({child, node, 0, {}});  // `top` is not used after this
                break;
            case TEXT_NODE:
                top.body += win::WideToSjis(static_cast<const TDomCharacterData*>(child)->Data());
                break;
            case ENTITY_REFERENCE_NODE:
                top.body += EntityText(*child);
                break;
            default:
                break;
            }
        }
    }

private:
    struct Frame {
        const TDomNode* element;
        T_TreeNode* node;
        int next;
        std::string body;
    };

    // A new last child of `parent` for a node element, or nullptr when the element has no title
    // (then it is skipped with its subtree).
    T_TreeNode* AddNode(const TDomNode& element, T_TreeNode& parent)
    {
        const vcl::TStringList attributes = AttributesOf(element);
        std::string title = attributes.Values("name");
        if (title.empty())
            return nullptr;
        // Titles are deciphered one by one as their nodes are made and need no key from here;
        // bodies wait for Finish and use the inverse digit key.
        if (m_Enciphered) {
            title = DecryptV2(title);
            if (title.empty())
                throw vcl::Exception("Assertion failure (_Files)");
        }
        vcl::TTreeNode* added = parent.Owner()->AddChild(&parent, title);
        // AddChild returns the base node type and the owning tree decides what it really creates.
        // The fields set below exist only in T_TreeNode, hence the check.
        auto* node = dynamic_cast<T_TreeNode*>(added);
        if (!node)
            throw std::logic_error("LoadXmlFile: the tree does not make notebook nodes");
        node->DocType = T_TreeNode::kDocRtf;
        const int image = vcl::StrToIntDef(attributes.Values("image"), kDefaultNodeImage);
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
        // A missing or non-numeric "mark" becomes -1 and sets nothing, while any number from 0 up,
        // "0" included, sets the flag. It is or-ed in to keep the other bits.
        if (vcl::StrToIntDef(attributes.Values("mark"), -1) >= 0)
            node->SetMark(node->Mark | T_TreeNode::kMarkMarked);
        return node;
    }

    // Runs once per node, after its text and entity pieces have been joined. The substitution is
    // undone before trimming, so that the blanks removed are those of the readable text.
    void Finish(Frame& frame)
    {
        // Bodies of an enciphered notebook went through the substitution only.
        if (m_Enciphered)
            frame.body = UnsubstituteV2(frame.body, m_InverseDigitKey);
        frame.node->Body = vcl::TrimRight(frame.body);
    }

    bool m_Enciphered;
    std::string m_InverseDigitKey;
};

// The password loop: asks until the older verifier of the answer equals `storedVerifier`. False
// when no password was given.
bool AskPassword(T_NoteFile& noteFile, const std::string& storedVerifier, std::string& password)
{
    // Cleared only once: after a wrong answer the handler gets that answer back in `password` and
    // has to change it, or empty it to give up. Without a handler the string stays empty and the
    // first turn returns false.
    password.clear();
    do {
        if (noteFile.OnPassword)
            noteFile.OnPassword(noteFile, noteFile.PasswordHint, password);
        if (password.empty())
            return false;
    } while (PasswordHashV2(password) != storedVerifier);
    return true;
}

void ReadFont(const vcl::TStringList& attributes, T_FontData& font)
{
    // Only 0 to 255 is accepted. A value such as "300" gives the default 128, where a bare cast
    // would wrap it to 44. Name and size, in contrast, keep what `font` already holds when their
    // attribute is absent.
    const std::optional<int32_t> charset = vcl::TryStrToInt(attributes.Values("font.charset"));
    font.FontCharset = charset && *charset >= 0 && *charset <= 255 ? static_cast<uint8_t>(*charset) : kDefaultCharset;
    const std::string name = attributes.Values("font.name");
    if (!name.empty())
        font.FontName = name;
    const std::string size = attributes.Values("font.size");
    if (!size.empty())
        font.FontSize = vcl::StrToIntDef(size, kDefaultFontSize);
}

} // namespace

int LoadXmlBytes(T_NoteFile& noteFile, std::string_view bytes, T_TreeNode& root)
{
    // Compared before any parsing, so that a file of another kind gives a result code and not the
    // exception malformed XML would raise.
    if (bytes.empty() || FirstLine(bytes) != kXmlHeader)
        return kLoadNotNotebook;

    std::unique_ptr<TDomDocument> document;
    {
        vcl::TStringList lines;
        lines.SetText(bytes);
        TXMLParser parser;
        parser.LoadFromString(lines.Text());
        document = parser.CreateDocument();
    }
    if (!document->HasChildNodes())
        return kLoadNotNotebook;
    // Points into `document`, which must therefore live until NodeReader is done.
    const TDomNode* outline = nullptr;
    const TDomNodeList* top = document->GetChildNodes();
    for (int i = 0; i < top->GetLength() && !outline; ++i) {
        if (top->Item(i)->NodeName() == u"outline")
            outline = top->Item(i);
    }
    // A document without the element counts as an empty notebook: only Version is set, and tree,
    // password fields and font stay as they were.
    if (!outline) {
        noteFile.Version = kXmlNoteFileVersion;
        return kLoadOk;
    }
    if (outline->GetNodeType() != ELEMENT_NODE)
        return kLoadNotNotebook;

    const vcl::TStringList attributes = AttributesOf(*outline);
    noteFile.PasswordHint = attributes.Values("passwdhint");
    const std::string storedVerifier = attributes.Values("passwd");
    // A stored verifier is the only sign of an enciphered notebook; a missing or empty "passwd"
    // means that titles and bodies are taken as plain text.
    const bool enciphered = !storedVerifier.empty();
    std::string inverseDigitKey;
    if (enciphered) {
        std::string password;
        if (!AskPassword(noteFile, storedVerifier, password))
            return kLoadCancelled;
        // The next save writes the current format, so the current verifier takes over.
        noteFile.Verifier = PasswordHash(password);
        Wipe(password);
        std::string digitKey;
        // Both keys come from the stored verifier text. Only the inverse one is passed on, since
        // reading just undoes the substitution.
        MakeDigitKey(storedVerifier, digitKey, inverseDigitKey);
    }
    const std::string image = attributes.Values("image");
    if (!image.empty()) {
        const int index = vcl::StrToIntDef(image, root.ImageIndex());
        root.SetImageIndex(index);
        root.SetSelectedIndex(index);
    }
    // The two switches have opposite defaults: word wrap is on unless the file says "0",
    // TitleIsFirstLine is off unless it says "1".
    noteFile.WordWrap = attributes.Values("wordwrap") != "0";
    noteFile.TitleIsFirstLine = attributes.Values("TitleIsFirstLine") == "1";
    ReadFont(attributes, noteFile.RichFont);

    NodeReader(enciphered, std::move(inverseDigitKey)).Read(*outline, root);
    // Set last, so that an exception while the nodes are read leaves the former version in place.
    noteFile.Version = kXmlNoteFileVersion;
    return kLoadOk;
}

int LoadXmlFile(T_NoteFile& noteFile, const std::string& fileName, T_TreeNode& root)
{
    // Emptied first, so that no digest of an earlier load survives a failed or cancelled one. The
    // new digest covers the file's raw bytes, before any parsing.
    noteFile.LoadDigest.clear();
    const std::string bytes = win::ReadFileBytes(fileName);
    const int result = LoadXmlBytes(noteFile, bytes, root);
    if (result == kLoadOk)
        noteFile.LoadDigest = win::HexDigest(win::Sha256(bytes));
    return result;
}

} // namespace orrelin
