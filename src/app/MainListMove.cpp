// The node-list, move and pseudo-macro commands of the main window: extractions into the node list
// of the active notebook (menu "一覧(&L)" and the list button's drop-down), the node history and
// the link jump (menu "移動(&M)"), and the date insertion and letter count (menu "擬似マクロ(&M)").
#include "app/MainForm.h"

#include "app/ListCommands.h"
#include "dialogs/ListMode.h"
#include "editors/EditorEx.h"
#include "editors/RichEditEx.h"
#include "editors/heFountain.h"
#include "myVCL/Rtf2text.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "pages/NodeListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFont>

namespace orrelin {

namespace {

using vcl::AsAction;

// The editor of class E that holds the focus (the focus may sit in one of its parts).
template <class E>
E* FocusedEditor()
{
    for (QWidget* widget = vcl::ScreenActiveControl(); widget; widget = widget->parentWidget())
        if (auto* editor = dynamic_cast<E*>(widget))
            return editor;
    return nullptr;
}

// The rich editor of the active node tab when it has the focus.
T_RichEditEx* FocusedNodeRichEditor(T_NoteSheet* sheet)
{
    T_RichEditEx* rich = FocusedEditor<T_RichEditEx>();
    return sheet && rich == &sheet->RichEditor() ? rich : nullptr;
}

} // namespace

// Creation ---------------------------------------------------------------------------------------

void TfrmOrrelin::BindListCommands()
{
    // The icon extractions have no update: they stay enabled, shown as the drop-down decides.
    for (vcl::TAction* action : actions_->FamilyActions(TActionFamily::List))
        if (IsListIconAction(action->Name()))
            action->OnUpdate = nullptr;
}

// List -------------------------------------------------------------------------------------------

void TfrmOrrelin::acListExecute(vcl::TObject* sender)
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    const vcl::TAction& action = AsAction(sender);
    const std::string& name = action.Name();
    if (name == "acListVisible") {
        page->SetState(TfraPage::kStateListVisible, !page->GetState(TfraPage::kStateListVisible));
        return;
    }
    if (name == "acListColDetail") {
        page->EditListColumns();
        return;
    }
    const std::optional<R_ListChoice> choice = ListChoiceOf(name, action.ImageIndex());
    if (choice && choice->Mode == kListSiblings) {
        page->ShowList(kListSiblings, settings_->ListModeRoot, -1);
        return;
    }
    if (!choice && name != "acListExRoot")
        return;
    bool fromRoot = settings_->ListModeRoot;
    if (!AskListModeRoot(fromRoot, this))
        return;
    settings_->ListModeRoot = fromRoot;
    if (choice)
        page->ShowList(choice->Mode, fromRoot, choice->Icon);
}

void TfrmOrrelin::acListUpdate(vcl::TObject* sender)
{
    AsAction(sender).SetEnabled(ActivePage() != nullptr);
}

// Move -------------------------------------------------------------------------------------------

void TfrmOrrelin::acMoveExecute(vcl::TObject* sender)
{
    TfraPage* page = ActivePage();
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!page || !sheet)
        return;
    const std::string& name = AsAction(sender).Name();
    T_TreeViewEx& tree = *page->Tree();
    if (name == "acMovePrev") {
        tree.GoHistory(tree.HistoryIndex() - 1);
    } else if (name == "acMoveNext") {
        tree.GoHistory(tree.HistoryIndex() + 1);
    } else if (name == "acMoveNode") {
        // The link at the caret, which the update found there (the last click may lie elsewhere
        // once the caret has been moved by keys).
        if (T_RichEditEx* rich = FocusedNodeRichEditor(sheet))
            rich->OpenLinkAtCaret(false);
        else if (T_EditorEx* plain = FocusedEditor<T_EditorEx>())
            plain->PostOpenLink();
    }
}

void TfrmOrrelin::acMoveUpdate(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    TfraPage* page = ActivePage();
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!page || !sheet) {
        action.SetEnabled(false);
        return;
    }
    const std::string& name = action.Name();
    const T_TreeViewEx& tree = *page->Tree();
    if (name == "acMovePrev") {
        action.SetEnabled(tree.HistoryIndex() > 0);
    } else if (name == "acMoveNext") {
        action.SetEnabled(tree.HistoryIndex() < tree.History().Count() - 1);
    } else if (name == "acMoveNode") {
        bool enabled = false;
        if (const T_RichEditEx* rich = FocusedNodeRichEditor(sheet)) {
            enabled = rich->GetOption(1);
        } else if (const T_EditorEx* plain = FocusedEditor<T_EditorEx>()) {
            const int kind = plain->TokenAtCaret();
            enabled = kind == TokenKind::Link || kind == TokenKind::Mail;
        }
        action.SetEnabled(enabled);
    }
}

// Pseudo-macros ----------------------------------------------------------------------------------

void TfrmOrrelin::acMacroExExecute(vcl::TObject* sender)
{
    const std::string& name = AsAction(sender).Name();
    try {
        if (name == "acMacExCountLetter") {
            CountLetters();
        } else if (name == "acMacExNow") {
            if (T_NoteSheet* sheet = ActiveNoteSheet())
                sheet->SetStr(T_NoteSheet::kStrSelText, vcl::FormatDateTime(settings_->FormatDateTime, vcl::Now()));
        } else if (name == "acMacExCalendar") {
            if (TfraPage* page = ActivePage())
                settings_->CalendarDlgHist = page->InsertDate(settings_->CalendarDlgHist);
        }
    } catch (const std::exception&) {
        // The pseudo-macros leave the text as it is when they fail; there is nothing to report.
    }
}

void TfrmOrrelin::acMacroExUpdate(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const T_NoteSheet* sheet = ActiveNoteSheet();
    if (!sheet) {
        action.SetEnabled(false);
        return;
    }
    action.SetEnabled(action.Name() == "acMacExCountLetter" || !sheet->GetFlag(T_NoteSheet::kFlagReadOnly));
}

void TfrmOrrelin::CountLetters()
{
    TfraPage* page = ActivePage();
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!page || !sheet)
        return;
    sheet->StoreText(false);
    const std::vector<vcl::TTreeNode*> selected = page->Tree()->Selections();
    R_TextCount count;
    if (selected.empty())
        return;
    if (selected.size() == 1) {
        count = sheet->CountText();
    } else {
        for (vcl::TTreeNode* item : selected) {
            const auto* node = static_cast<const T_TreeNode*>(item);
            count += CountTextOf(node->DocType == T_TreeNode::kDocRtf ? RtfToText(node->Body.Text()) : node->Body.Text());
        }
    }
    const std::string text = LetterCountText(count);
    QApplication::clipboard()->setText(win::SjisToQString(text));
    SetStatusText(-1, text);
}

} // namespace orrelin
