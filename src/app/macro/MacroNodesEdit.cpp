// The macro host's structural node routines: adding, deleting, copying, cutting, pasting and
// sorting nodes, and setting a node's text extension. Each runs the tree command or the
// file-tab control's command the user would, with the options that would open a dialog
// switched off for the call and put back afterwards.
#include "app/macro/MacroNodes.h"

#include "app/MainForm.h"
#include "editors/EditEx.h"
#include "myVCL/Types.h"
#include "myVCL/ui/ListView.h"
#include "pages/NodeBuffers.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/PageEditCommands.h"
#include "pages/PageTextCommands.h"
#include "platform/vcl/Format.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <vector>

namespace orrelin {

namespace {

T_PageControl& Control(T_MacroCall& call)
{
    T_PageControl* control = call.Host.Window().Pages();
    if (!control)
        throw EMacroArgument("PageControl=nil");
    return *control;
}

// The option set of a page or of the file-tab control (which pushes it into every page)
// changed for as long as it lives, exceptions included.
template <typename Owner>
class T_SysOptionsScope {
public:
    T_SysOptionsScope(Owner& owner, TSysOption option, bool on) : owner_(owner), saved_(owner.SysOptions())
    {
        TSysOptions changed = saved_;
        owner_.SetSysOptions(on ? changed.Include(option) : changed.Exclude(option));
    }
    ~T_SysOptionsScope() { owner_.SetSysOptions(saved_); }
    T_SysOptionsScope(const T_SysOptionsScope&) = delete;
    T_SysOptionsScope& operator=(const T_SysOptionsScope&) = delete;

private:
    Owner& owner_;
    TSysOptions saved_;
};

// What the extension step needs of the file-tab control, for the active notebook only.
class T_MacroTextHost : public T_PageTextHost {
public:
    T_MacroTextHost(T_PageControl& control, TfraPage& page) : control_(control), page_(page) {}

    T_TreeViewEx* ActiveTree() override { return page_.Tree(); }
    void MarkActiveModified() override { page_.SetState(TfraPage::kStateModified, true); }
    T_EditorEx* PlainEditorOf(T_TreeNode* node) override
    {
        T_NoteControl* notes = page_.Notes();
        const int index = notes && node ? notes->IndexOfNode(node) : -1;
        return index >= 0 ? &notes->GetSheet(index)->PlainEditor() : nullptr;
    }
    T_TreeNode* ActiveTabNode() override
    {
        const T_NoteSheet* sheet = page_.Notes() ? page_.Notes()->GetActiveSheet() : nullptr;
        return sheet ? sheet->Node() : nullptr;
    }
    std::vector<T_EditorEx*> AllPlainEditors() override { return {}; }
    void BindEditorDefinition(T_EditorEx& editor) override { control_.BindEditorDefinition(editor); }
    void ExtensionChanged(T_TreeNode* node) override
    {
        T_NoteControl* notes = page_.Notes();
        const int index = notes && node ? notes->IndexOfNode(node) : -1;
        if (index >= 0)
            notes->GetSheet(index)->ExtensionChanged();
    }
    void CommandDone() override
    {
        if (control_.OnCommandDone)
            control_.OnCommandDone(&control_);
    }
    void BusyStart(const std::string&) override {}
    void BusyEnd(const std::string&) override {}
    T_PropList& EditorDefinitions() override { return control_.EditorDefinitions(); }
    R_PagePassword& PagePassword(int) override { throw EMacroArgument("PagePassword"); }
    void MarkModified(int) override { MarkActiveModified(); }
    T_ListView* ActiveNodeList() override { return nullptr; }
    T_ListInit& ListSettings() override { return control_.ListSettings(); }

private:
    T_PageControl& control_;
    TfraPage& page_;
};

} // namespace

void MacroAddNode(T_MacroCall& call, bool child)
{
    TfraPage& page = MacroPage(call);
    T_TreeViewEx& tree = *page.Tree();
    T_TreeNode* selected = MacroSelected(call);
    if (page.TreeReadOnly() || selected->Level() == 0)
        return;
    const int64_t docType = call.Int64(0);
    // Declared first so that it goes last: putting the options back may reset the default type.
    T_DefaultDocType keepType(tree, tree.DefaultDocType());
    T_SysOptionsScope<TfraPage> noTitleDialog(page, TSysOption::eSYS_TITLEDIALOG, false);
    if (docType == 1)
        tree.SetDefaultDocType(T_TreeNode::kDocRtf);
    else if (docType == 2)
        tree.SetDefaultDocType(T_TreeNode::kDocTxt);
    tree.ExecuteCommand(child ? eTREE_NEWCHILD : eTREE_NEW);
    if (tree.IsEditing())
        tree.EndEditing(true);
}

void MacroDeleteNode(T_MacroCall& call)
{
    // The host's node cursor follows the tree's change count, so it is dropped by the delete.
    MacroTree(call).ExecuteCommand(eTREE_DELETE);
}

void MacroCopyNodes(T_MacroCall& call, bool cut)
{
    TfraPage& page = MacroPage(call);
    page.SetState(TfraPage::kStateTreeVisible, true);
    page.Tree()->setFocus();
    Control(call).ExecuteEditCommand(cut ? edit_ordinal::kCut : edit_ordinal::kCopy);
}

void MacroPasteNodes(T_MacroCall& call)
{
    const int64_t position = call.Int64(0);
    if (position < 0 || position > 3)
        throw EMacroArgument(vcl::Format("Position(0-3)=%d", {position}));
    T_PageControl& control = Control(call);
    T_TreeNode* target = MacroSelected(call);
    T_NodeBuffers& buffers = control.Buffers();
    T_SysOptionsScope<T_PageControl> selectPasted(control, TSysOption::eSYS_PASTENODE_SELECT, true);
    if (buffers.GetCutCount() > 0)
        buffers.PasteCutNodes(target, static_cast<int>(position), true);
    else if (buffers.GetCopiedCount() > 0)
        buffers.PasteCopiedNodes(target, static_cast<int>(position), true);
}

void MacroSortNode(T_MacroCall& call)
{
    T_TreeNode* selected = MacroSelected(call);
    if (selected->HasChildren())
        MacroTree(call).ExecuteCommand(call.Int64(0) != 0 ? eTREE_SORTALL : eTREE_SORT);
}

void MacroSetNodeExt(T_MacroCall& call, T_TreeNode* node, const std::string& ext)
{
    T_MacroTextHost host(Control(call), MacroPage(call));
    T_PageTextCommands(host, T_PageTextDialogs{}).SetNodeExt(node, ext);
}

} // namespace orrelin
