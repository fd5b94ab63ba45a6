/*
 * Builds a tree of notebook nodes in memory and saves it as a file, with fixed content for each
 * TBook. The constructor of TBookWriter makes the root; WriteBook then fills the tree in one case
 * of its switch and ends in a single SaveToFile. Returned node pointers serve as parents for
 * further nodes and are used only while the writer lives. Literals beyond ASCII carry the _sj
 * suffix, which new ones need too.
 */
#include "monkey/MonkeyBooks.h"

#include "platform/win/Codepage932.h"
#include "storage/AscCrypt.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"

namespace monkey {

namespace {

using orrelin::T_TreeNode;
using win::literals::operator""_sj;

// The text goes in as raw RTF, so callers can pass control words such as \b. Braces in it must
// balance, and a bare backslash starts a control word.
std::string RichBody(const std::string& text)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 MS Gothic;}}\\f0 " + text + "\\par}";
}

class TBookWriter {
public:
    TBookWriter()
    {
        // Set before the first AddChild: the casts to T_TreeNode here and in Add rely on nodes
        // made by this factory.
        nodes_.SetNodeFactory(T_TreeNode::Factory(defaults_));
        root = static_cast<T_TreeNode*>(nodes_.AddChild(nullptr, "ルート"_sj));
        root->KeepIndex = -1;
    }
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title, uint8_t docType, const std::string& ext,
                    const std::string& body)
    {
        auto* node = static_cast<T_TreeNode*>(nodes_.AddChild(parent, title));
        node->DocType = docType;
        node->Ext = ext;
        node->Body = body;
        node->KeepIndex = -1;
        return node;
    }
    T_TreeNode* Plain(T_TreeNode* parent, const std::string& title, const std::string& body)
    {
        return Add(parent, title, T_TreeNode::kDocTxt, "", body);
    }
    T_TreeNode* Rich(T_TreeNode* parent, const std::string& title, const std::string& text)
    {
        return Add(parent, title, T_TreeNode::kDocRtf, "", RichBody(text));
    }

    T_TreeNode* root;
    orrelin::T_NoteFile file;

private:
    orrelin::T_NewNodeDefaults defaults_;
    vcl::TTreeNodes nodes_;
};

} // namespace

void WriteBook(TBook book, const std::string& path)
{
    TBookWriter w;
    switch (book) {
    case TBook::Plain:
    case TBook::Enciphered: {
        // The root's type is set here for a plain body; Rich and Large leave it at the default and
        // give the root an RTF body.
        w.root->DocType = T_TreeNode::kDocTxt;
        w.root->Body = "ルートの本文\r\n"_sj;
        T_TreeNode* first = w.Plain(w.root, "平文ノード"_sj, "一行目\r\n二行目 two\r\nthird line\r\n"_sj);
        w.Plain(first, "子ノード"_sj, "子の本文\r\n"_sj);
        w.Plain(first, "empty", "");
        w.Plain(w.root, "ascii", "The quick brown fox\r\njumps over\r\n");
        // The two kinds differ just here: one rich node more, and the password hash on the file.
        // The node after this block comes last in both.
        if (book == TBook::Enciphered) {
            w.Rich(w.root, "リッチ"_sj, "secret rich text");
            w.file.Verifier = orrelin::PasswordHash(kPassword);
        }
        w.Plain(w.root, "最後"_sj, "<node:ascii>\r\n");
        break;
    }
    case TBook::Rich: {
        w.root->Body = RichBody("root rich text");
        T_TreeNode* first = w.Rich(w.root, "リッチ"_sj, "first {\\b bold} and {\\i italic}\\par second line");
        w.Rich(first, "子"_sj, "child text");
        w.Rich(w.root, "bullets", "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'95}}\\fi-200\\li200 one\\par two");
        w.Plain(w.root, "平文ノード"_sj, "plain among rich\r\n"_sj);
        w.Rich(w.root, "最後"_sj, "last");
        break;
    }
    case TBook::Pages: {
        w.root->DocType = T_TreeNode::kDocTxt;
        w.root->Body = "pages\r\n";
        w.Plain(w.root, "平文ノード"_sj, "plain text\r\n");
        w.Rich(w.root, "リッチ"_sj, "rich text");
        // The type stays plain text and the extension tells the page kind. The link names the rich
        // node added above, so the two titles must stay the same.
        w.Add(w.root, "HTMLページ"_sj, T_TreeNode::kDocTxt, "html",
              "<html><body><h1>見出し</h1><p>本文 <a href=\"node:/リッチ\">link</a></p></body></html>\r\n"_sj);
        w.Add(w.root, "ウィキ"_sj, T_TreeNode::kDocTxt, "wiki", "* 見出し\r\n本文 [[リッチ]]\r\n- 項目\r\n"_sj);
        break;
    }
    case TBook::Large: {
        // Ten chapters of ten sections of 99 notes: 10,010 nodes, every third note rich text.
        w.root->Body = RichBody("large");
        int made = 0;
        for (int c = 0; c < 10; ++c) {
            T_TreeNode* chapter = w.Plain(w.root, "章 "_sj + std::to_string(c), "chapter\r\n");
            for (int s = 0; s < 10; ++s) {
                T_TreeNode* section = w.Plain(chapter, "節 "_sj + std::to_string(c) + "." + std::to_string(s), "");
                // made runs on across sections, so the note titles are unique from 0 to 9899. The
                // 3300 numbers divisible by three, 0 to 9897, become rich notes.
                for (int n = 0; n < 99; ++n, ++made) {
                    const std::string title = "ノート "_sj + std::to_string(made);
                    if (made % 3 == 0)
                        w.Rich(section, title, "note " + std::to_string(made) + "\\par second line");
                    else
                        w.Plain(section, title, title + " の本文です。\r\nline two\r\n"_sj);
                }
            }
        }
        break;
    }
    }
    w.file.SaveToFile(path, {}, "", "", w.root);
}

} // namespace monkey
