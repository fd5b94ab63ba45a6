// The page's operations that cut and glue node texts: split at the caret, join with a neighbour,
// outline text to child nodes and back, and clearing the texts of a subtree.

#include "dialogs/NodeChoices.h"
#include "dialogs/NodeConcat.h"
#include "dialogs/NodeSplit.h"
#include "editors/EditEx.h"
#include "editors/EditorEx.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "myVCL/Rtf2text.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/NodeOutline.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <optional>
#include <set>

namespace orrelin {

using namespace win::literals;

namespace {

// The node tab that shows `node`, made active (and made to show it when none does).
T_NoteSheet& SheetOf(T_NoteControl& notes, T_TreeNode* node)
{
    if (!node)
        vcl::AssertionFailure("PageTextOps");
    T_NoteSheet* sheet = notes.GetActiveSheet();
    if (!sheet || sheet->Node() != node)
        sheet = notes.GetSheet(notes.ShowNodeActive(node));
    if (!sheet->GetEditor())
        vcl::AssertionFailure("PageTextOps");
    return *sheet;
}

} // namespace

// Copies the text after the caret, makes and fills the new node, and only then cuts the text from
// the current one, so the tail is held somewhere at every step. The new node ends up selected.
T_TreeNode* TfraPage::SplitNode(bool asChild)
{
    notes_->StoreAllTexts(false);
    T_TreeNode* current = CurrentOf(*tree_);
    T_NoteSheet& sheet = SheetOf(*notes_, current);
    T_TextEditor& editor = *sheet.GetEditor();

    const std::string text = editor.Text();
    // The clamp keeps substr within its range: with a text of 5 bytes and a start of 9 the caret
    // becomes 5, the tail is empty and so is the new body.
    const auto caret = static_cast<size_t>(std::clamp<int64_t>(sheet.GetInt(T_NoteSheet::kIntSelStart), 0,
                                                                static_cast<int64_t>(text.size())));
    const std::string tail = text.substr(caret);
    std::string body;
    if (!tail.empty()) {
        if (current->DocType == T_TreeNode::kDocTxt) {
            body = NormalizeTextBody(tail, false);
        } else {
            // `tail` carries plain text only, so a rich node's part is selected and streamed out
            // to keep its formatting.
            sheet.SetSelection(static_cast<int64_t>(caret), static_cast<int64_t>(tail.size()));
            QBuffer stream;
            stream.open(QIODevice::ReadWrite);
            sheet.WriteToStream(stream, true, false);
            body.assign(stream.data().constData(), static_cast<size_t>(stream.data().size()));
        }
    }

    T_TreeNode* node = nullptr;
    {
        // Nothing below sets the new node's type; it comes from `kind`, so the node has to be made
        // inside this block.
        T_DefaultDocType kind(*tree_, current->DocType);
        // The new node's title: the tail's first line.
        const std::string title = T_TreeViewEx::CleanTitle(std::string_view(tail).substr(0, tail.find_first_of("\r\n")));
        // Insert places a node before the given one, so inserting before the next sibling lands
        // directly after `current`; without a next sibling, Add at the end gives the same place.
        vcl::TTreeNodes& items = tree_->Items();
        // The root has no siblings: it splits into a child whatever is asked.
        if (asChild || current->Level() == 0)
            node = T_TreeViewEx::AsNode(items.AddChildFirst(current, title));
        else if (vcl::TTreeNode* next = current->GetNextSibling())
            node = T_TreeViewEx::AsNode(items.Insert(next, title));
        else
            node = T_TreeViewEx::AsNode(items.Add(current, title));
    }
    node->SetImageIndex(current->ImageIndex());
    node->SetSelectedIndex(current->SelectedIndex());
    node->EditColor = current->EditColor;
    node->Ext = current->Ext;
    node->Body = std::move(body);

    // The plain-text branch selected nothing, so the tail is selected here for both kinds. The cut
    // comes before SelectNode, while the sheet still shows `current`.
    if (!tail.empty()) {
        sheet.SetSelection(static_cast<int64_t>(caret), static_cast<int64_t>(tail.size()));
        sheet.SetStr(T_NoteSheet::kStrSelText, "");
    }
    tree_->SelectNode(node);
    MarkModified();
    return node;
}

// Appends the neighbour's text to the current node and deletes the neighbour. It must exist and
// have no children, because Delete takes a subtree along; a root has no sibling to join and fails
// the check.
void TfraPage::JoinNode(bool withChild)
{
    notes_->StoreAllTexts(false);
    T_TreeNode* current = CurrentOf(*tree_);
    T_NoteSheet& sheet = SheetOf(*notes_, current);
    const int64_t seam = sheet.GetEditor()->TextLength();
    T_TreeNode* other = T_TreeViewEx::AsNode(withChild                  ? current->GetFirstChild()
                                             : current->Level() == 0 ? nullptr
                                                                       : current->GetNextSibling());
    if (!other || other->HasChildren())
        vcl::AssertionFailure("PageTextOps");

    // Plain text is appended to the stored body, with RTF reduced to text first. Rich text goes in
    // through the editor, at an empty selection that replaces nothing, and is then stored so that
    // ReloadText finds it in the node.
    if (current->DocType == T_TreeNode::kDocTxt) {
        current->Body.Append(other->DocType == T_TreeNode::kDocTxt ? other->Body.Text() : RtfToText(other->Body.Text()));
    } else {
        sheet.SetSelection(seam, 0);
        if (other->DocType == T_TreeNode::kDocTxt)
            sheet.SetStr(T_NoteSheet::kStrSelText, other->Body.Text());
        else
            sheet.RichEditor().InsertRtf(other->Body.Text());
        notes_->StoreAllTexts(false);
    }
    // Attachments move while their old node still exists; rebinding the sheet makes it take them
    // up.
    if (!other->Attachments.empty()) {
        current->MoveAttachmentsFrom(*other);
        sheet.SetNode(nullptr);
        sheet.SetNode(current);
    }
    other->Delete();
    sheet.ReloadText();
    sheet.SetSelection(seam, 0);
    MarkModified();
}

void TfraPage::AddNodesFromText(const std::string& text, uint8_t docType)
{
    T_DefaultDocType kind(*tree_, docType);
    const std::vector<R_OutlineItem> items = ReadOutline(text);
    T_TreeNode* top = T_TreeViewEx::AsNode(tree_->Selected());
    if (items.empty() || !top)
        return;
    std::vector<vcl::TTreeNode*> made;
    made.reserve(items.size());
    {
        T_TreeUpdate update(*tree_);
        // `Parent` indexes this same list and `made` fills in its order, so a parent must come
        // before its children. Parents -1, 0, 0, -1 give `top` two children, the first with two of
        // its own.
        for (const R_OutlineItem& item : items)
            made.push_back(tree_->Items().AddChild(item.Parent < 0 ? top : made[static_cast<size_t>(item.Parent)],
                                                   item.Title));
    }
    top->SetExpanded(true);
    MarkModified();
}

void TfraPage::CopyStructure()
{
    if (const T_TreeNode* current = CurrentOf(*tree_))
        QGuiApplication::clipboard()->setText(win::SjisToQString(OutlineOf(*current)));
}

void TfraPage::ClearTexts(T_TreeNode* node, bool withNode)
{
    if (!node || !node->HasChildren())
        return;
    std::set<T_TreeNode*> cleared;
    if (withNode)
        cleared.insert(node);
    // GetNext walks in tree order, so the subtree ends at the first node that is not deeper: from
    // level 1, a node of level 1 or 0 stops the walk.
    for (vcl::TTreeNode* n = node->GetNext(); n && n->Level() > node->Level(); n = n->GetNext())
        cleared.insert(T_TreeViewEx::AsNode(n));
    for (T_TreeNode* n : cleared)
        n->Body.Clear();
    // Open tabs hold their own copy of the text, so those showing a cleared node are emptied too,
    // in both editors whichever is in use.
    for (int i = 0; i < notes_->PageCount(); ++i) {
        T_NoteSheet* sheet = notes_->GetSheet(i);
        if (!cleared.contains(sheet->Node()))
            continue;
        {
            T_SheetUpdate update(*sheet);
            sheet->RichEditor().Clear();
            ClearEditor(sheet->PlainEditor());
        }
        sheet->SetModified(true);
    }
    MarkModified();
}

void TfraPage::SplitNodeCommand()
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    const T_TextEditor* editor = sheet ? sheet->GetEditor() : nullptr;
    const T_TreeNode* current = CurrentOf(*tree_);
    if (!editor || !current || editor->SelStart() >= editor->TextLength())
        return;
    bool editTitle = settings_.NodeSplitEditTitle;
    const std::optional<bool> asChild = AskNodeSplit(*current, editTitle, this);
    if (!asChild)
        return;
    // A cancelled dialog leaves the setting as it was. SplitNode selects the new node, so the edit
    // command below opens that node's title.
    settings_.NodeSplitEditTitle = editTitle;
    SplitNode(*asChild);
    if (editTitle)
        tree_->ExecuteCommand(eTREE_EDIT);
}

void TfraPage::JoinNodeCommand()
{
    T_TreeNode* current = CurrentOf(*tree_);
    if (!current)
        return;
    T_TreeNode* chosen = AskNodeConcat(*current, window());
    if (!chosen)
        return;
    // JoinNode starts from the tree's current node and finds the neighbour itself, so `chosen`
    // only gives the direction: anything but the first child means the next sibling.
    tree_->SelectNode(current);
    JoinNode(chosen == current->GetFirstChild());
}

void TfraPage::ClearTextsCommand()
{
    T_TreeNode* selected = T_TreeViewEx::AsNode(tree_->Selected());
    if (!selected)
        return;
    if (MessageDlgCentered(this, "配下ノードのテキストをすべてクリアしますか？"_sj, vcl::mtWarning, vcl::mbYesNo)
        != vcl::mrYes)
        return;
    ClearTexts(selected, false);
}

} // namespace orrelin
