/*
 * Carries out the commands on plain-text nodes, encryption and list columns without knowing the
 * main window: trees, editors and notices are reached through the host, and dialogs through
 * replaceable functions. The dialogs work by callbacks, so a change is applied while they run, and
 * each callback asks the host for the active tree again. An extension change goes through
 * SetNodeExt, which keeps node, open editor and view in step. New editor definitions are stored
 * first and then bound to every open plain-text editor.
 */
#include "pages/PageTextCommands.h"

#include "dialogs/ColDetail.h"
#include "editors/EditorEx.h"
#include "editors/EditorExCust.h"
#include "editors/EditorExData.h"
#include "myVCL/Types.h"
#include "myVCL/ui/ListView.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/ui/TreeViewEx.h"

#include <stdexcept>

namespace orrelin {

using namespace win::literals;

namespace {

// Runs `work` between the busy notices; the end notice also follows an error.
template <typename Work>
void WhileBusy(T_PageTextHost& host, const std::string& text, Work&& work)
{
    // Outside the try block: if the start notice itself fails, no end notice follows.
    host.BusyStart(text);
    try {
        work();
    } catch (...) {
        host.BusyEnd(text);
        throw;
    }
    host.BusyEnd(text);
}

} // namespace

const std::string& SelMoveUnsupportedCaption()
{
    // Built once at the first call, so the returned reference stays valid for later callers.
    static const std::string caption = "ドラッグ＆ドロップ編集モード(&D) <未サポート>"_sj;
    return caption;
}

T_PageTextCommands::T_PageTextCommands(T_PageTextHost& host, T_PageTextDialogs dialogs)
    : host_(host), dialogs_(std::move(dialogs))
{
    // A function given by the caller is kept. The default one captures `this`, so it must not be
    // used after this object is gone. The qualified name picks the free function, which the member
    // of the same name would otherwise hide.
    if (!dialogs_.EditorSettings) {
        dialogs_.EditorSettings = [this](const T_PropList& definitions, int index, const T_PageTextDialogs::TApply& apply) {
            orrelin::EditPlainTextFormats(definitions, index, SelMoveUnsupportedCaption(), apply, host_.DialogParent());
        };
    }
}

void T_PageTextCommands::ChangeExtensions()
{
    T_TreeViewEx* tree = host_.ActiveTree();
    if (!tree)
        return;
    const std::vector<R_ExtCount> extensions = CollectTextExtensions(tree->Items());
    if (extensions.empty()) {
        vcl::MessageDlg("テキストノードは存在しません。"_sj, vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK});
        return;
    }
    if (!dialogs_.ChangeExt)
        vcl::AssertionFailure("PageControl");
    // The dialog gets the extensions as counted now and two callbacks, one to replace an extension
    // and one to find the next node that has it.
    dialogs_.ChangeExt(
        extensions, [this](const std::string& oldExt, const std::string& newExt) { ReplaceExtension(oldExt, newExt); },
        [this](const std::string& ext, int direction) { FindNodeByExt(ext, direction); });
}

void T_PageTextCommands::ReplaceExtension(const std::string& oldExt, const std::string& newExt)
{
    T_TreeViewEx* tree = host_.ActiveTree();
    if (!tree)
        return;
    // Collected first: renaming changes what a second look would find.
    for (T_TreeNode* node : NodesWithExt(tree->Items(), oldExt))
        SetNodeExt(node, newExt);
}

void T_PageTextCommands::FindNodeByExt(const std::string& ext, int direction)
{
    T_TreeViewEx* tree = host_.ActiveTree();
    if (!tree)
        return;
    // The search starts from the tree's selected node, and selecting the match lets a repeated
    // call go on from there. Without a match the selection stays.
    WhileBusy(host_, "検索中..."_sj, [&] {
        if (T_TreeNode* node = FindTextNodeByExt(tree->Items(), tree->Selected(), ext, direction)) {
            tree->SelectNode(node);
            tree->MakeNodeVisible(false, node);
        }
    });
}

void T_PageTextCommands::SetNodeExt(T_TreeNode* node, const std::string& ext)
{
    T_TreeViewEx* tree = host_.ActiveTree();
    // The node must belong to the active tree, since the modified mark below goes to the active
    // page.
    if (!node || !tree || node->Owner() != &tree->Items())
        vcl::AssertionFailure("PageControl");
    if (node->DocType != T_TreeNode::kDocTxt)
        return;
    // The node takes the extension before the host is told, so that the view is chosen by the new
    // one.
    node->Ext = ext;
    host_.MarkActiveModified();
    // Only a node with a plain-text editor needs this; for the others the extension in the node is
    // enough.
    if (T_EditorEx* editor = host_.PlainEditorOf(node)) {
        editor->SetFileName("." + ext);
        host_.BindEditorDefinition(*editor);
    }
    host_.ExtensionChanged(node);
    if (node == host_.ActiveTabNode())
        host_.CommandDone();
}

void T_PageTextCommands::EditPlainTextFormats()
{
    T_PropList& definitions = host_.EditorDefinitions();
    const T_TreeNode* active = AsTextNode(host_.ActiveTabNode());
    // The definition for the active text node's extension is preselected; without such a node the
    // choice is made with an empty extension.
    const int index = ChooseEditorDefinition(definitions, active != nullptr, active ? active->Ext : std::string());
    if (!dialogs_.EditorSettings)
        vcl::AssertionFailure("PageControl");
    dialogs_.EditorSettings(definitions, index, [this](const T_PropList& edited) { ApplyPlainTextFormats(edited); });
}

void T_PageTextCommands::ApplyPlainTextFormats(const T_PropList& edited)
{
    T_PropList& definitions = host_.EditorDefinitions();
    // The host's own list is overwritten in place, and the editors are bound again afterwards so
    // that they take up the new definitions. Saving comes last, when the open editors already show
    // the change.
    definitions.Assign(edited);
    for (T_EditorEx* editor : host_.AllPlainEditors())
        host_.BindEditorDefinition(*editor);
    host_.CommandDone();
    definitions.SaveToFile();
}

void T_PageTextCommands::ToggleEncryption(int pageIndex, const std::string& hintHistory, std::string& newHintHistory)
{
    // The page is marked only when the free function reports a change.
    if (orrelin::ToggleEncryption(host_.PagePassword(pageIndex), hintHistory, newHintHistory, host_.DialogParent()))
        host_.MarkModified(pageIndex);
}

void T_PageTextCommands::EditListColumns()
{
    if (T_ListView* list = host_.ActiveNodeList())
        EditListColumnsOf(*list, &host_.ListSettings(), dialogs_.ColumnDetail, host_.DialogParent());
}

std::optional<R_ColumnChoice> RunColumnDetail(const std::string& layout, QWidget* parent)
{
    // Anything but OK gives an empty result, which EditListColumnsOf takes as "leave the list
    // alone".
    TfrmColDetail dialog(parent);
    dialog.SetText(layout);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return std::nullopt;
    return R_ColumnChoice{dialog.GetText(), dialog.GetDefault()};
}

bool EditListColumnsOf(T_ListView& list, T_ListInit* defaults, const T_PageTextDialogs::TColumnDetail& dialog,
                       QWidget* parent)
{
    const std::string layout = list.GetColumnText();
    // A supplied dialog function replaces the built-in dialog; both start from the list's present
    // layout.
    const std::optional<R_ColumnChoice> choice = dialog ? dialog(layout) : RunColumnDetail(layout, parent);
    if (!choice)
        return false;
    list.SetColumnText(choice->Layout);
    // Without a window the list applies its columns when the window is made; the view's columns
    // follow now so that the rows show them at once.
    if (!list.HandleAllocated())
        list.ColumnList()->AssignTo(list.Columns());
    list.viewport()->update();
    // The layout becomes the default for other lists only if the user asked for it and the caller
    // passed settings to hold it.
    if (choice->Default && defaults)
        defaults->ColumnText = choice->Layout;
    return true;
}

} // namespace orrelin
