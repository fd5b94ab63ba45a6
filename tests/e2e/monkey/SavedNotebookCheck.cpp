/*
 * Loads a saved notebook into a second tree of its own and compares that with the tree the page
 * holds. Both trees are flattened in the same order, so nodes pair up by index, and the first
 * difference found is returned in words. Once the trees agree, the text of the active editor is
 * compared with the body read from the file, which catches typing that never reached the node.
 * Texts stay in code page 932 until they go into a message.
 */
#include "monkey/SavedNotebookCheck.h"

#include "editors/TextEditor.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <exception>
#include <vector>

namespace monkey {

namespace {

using orrelin::T_TreeNode;

// The pointers belong to `nodes` and last as long as it does. The cast needs a tree whose nodes
// were all made as T_TreeNode.
std::vector<const T_TreeNode*> PreOrder(const vcl::TTreeNodes& nodes)
{
    std::vector<const T_TreeNode*> order;
    for (const vcl::TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        order.push_back(static_cast<const T_TreeNode*>(node));
    return order;
}

// A plain text as its lines without trailing blanks, the empty lines at its end dropped: a stored
// plain text ends every line with CR LF, and the option to trim line ends may be on.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without CR LF runs to the end of the text; `start` then passes the end and
        // the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For a line of blanks only the search gives npos, and npos + 1 wraps to 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(" \t") + 1);
        lines.push_back(std::move(line));
        start = end + 2;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string Named(size_t index, const T_TreeNode& node)
{
    return "node " + std::to_string(index) + " (" + win::SjisToQString(node.Text()).toStdString() + ")";
}

std::string Compare(size_t index, const T_TreeNode& memory, const T_TreeNode& file)
{
    // The root keeps the title its reader gives it.
    if (index > 0 && memory.Text() != file.Text())
        return Named(index, memory) + ": the file has the title " + win::SjisToQString(file.Text()).toStdString();
    // Equal levels at each index of two pre-order lists mean the same tree shape, so parents need
    // no check of their own.
    if (memory.Level() != file.Level())
        return Named(index, memory) + ": level " + std::to_string(memory.Level()) + " in memory, "
               + std::to_string(file.Level()) + " in the file";
    if (memory.DocType != file.DocType || memory.Ext != file.Ext)
        return Named(index, memory) + ": its kind or text extension differs in the file";
    // Compared byte for byte, without the trimming of Lines; the two sizes in the message can be
    // equal when only the content differs.
    if (memory.Body.Text() != file.Body.Text())
        return Named(index, memory) + ": its body has " + std::to_string(memory.Body.Text().size())
               + " bytes in memory, " + std::to_string(file.Body.Text().size()) + " in the file";
    return {};
}

} // namespace

std::string CheckSavedNotebook(const orrelin::TfraPage& page, const std::string& password)
{
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes read;
    // Set before the first node is added: the cast of `root` and those in PreOrder rely on it.
    read.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(read.AddChild(nullptr, ""));
    orrelin::T_NoteFile file;
    // Gives the password while `typed` is empty; asked again with the earlier answer still there,
    // it answers with nothing instead of repeating it.
    file.OnPassword = [&password](orrelin::T_NoteFile&, const std::string&, std::string& typed) {
        typed = typed.empty() ? password : std::string();
    };
    try {
        if (file.LoadFromFile(page.FileName, root, {}, false) != orrelin::kLoadOk)
            return "the saved file does not read back as a notebook";
    } catch (const std::exception& e) {
        return std::string("the saved file does not read back: ") + e.what();
    }
    if (!file.Damage.empty())
        return "the reader found the saved file damaged: " + win::SjisToQString(file.Damage).toStdString();

    const std::vector<const T_TreeNode*> memory = PreOrder(page.Tree()->Items());
    const std::vector<const T_TreeNode*> onDisk = PreOrder(read);
    // Equal counts also keep `onDisk[i]` in range below.
    if (memory.size() != onDisk.size())
        return std::to_string(memory.size()) + " nodes in memory, " + std::to_string(onDisk.size()) + " in the file";
    for (size_t i = 0; i < memory.size(); ++i)
        if (std::string difference = Compare(i, *memory[i], *onDisk[i]); !difference.empty())
            return difference;

    // The text the user sees is the text saved.
    const orrelin::T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
    // No sheet gives no editor, so the test of `editor` also guards `sheet->Node()`.
    const orrelin::T_TextEditor* editor = sheet ? sheet->GetEditor() : nullptr;
    if (!editor || !sheet->Node() || sheet->Node()->DocType != T_TreeNode::kDocTxt)
        return {};
    for (size_t i = 0; i < memory.size(); ++i) {
        if (memory[i] != sheet->Node())
            continue;
        const std::vector<std::string> shown = Lines(editor->Text());
        const std::vector<std::string> saved = Lines(onDisk[i]->Body.Text());
        if (shown == saved)
            return {};
        size_t line = 0;
        while (line < shown.size() && line < saved.size() && shown[line] == saved[line])
            ++line;
        auto quoted = [](const std::vector<std::string>& lines, size_t at) {
            return at < lines.size() ? "\"" + win::SjisToQString(lines[at]).toStdString() + "\"" : std::string("none");
        };
        return Named(i, *memory[i]) + (sheet->Modified() ? " (its tab modified)" : " (its tab unmodified)")
               + ": line " + std::to_string(line + 1) + " is " + quoted(shown, line) + " in the editor, "
               + quoted(saved, line) + " in the file";
    }
    return {};
}

} // namespace monkey
