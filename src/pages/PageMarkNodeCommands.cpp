// The Mark and Node commands of the main window by ordinal, on the active notebook's tree, its
// node list and the plain editor of its active node tab; and the rules of PageMarkNodeCommands.h.

#include "pages/PageMarkNodeCommands.h"

#include "dialogs/NodeSort.h"
#include "editors/EditEx.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <optional>
#include <vector>

namespace orrelin {

using namespace win::literals;

namespace {

// MarkCommandEnabled and ExecuteMarkCommand both switch on these values, and callers hand them in
// as plain ints, so a number must keep its meaning. A number outside the list is disabled by the
// one and ignored by the other.
enum : int {
    kMarkAttach = 0,
    kMarkClearEdit = 1,
    kMarkNext = 2,
    kMarkNextEdit = 3,
    kMarkPrev = 4,
    kMarkPrevEdit = 5,
    kMarkSet = 6,
    kMarkSetEdit = 7,
};

// Shared in the same way by NodeCommandEnabled and ExecuteNodeCommand; a command added here needs
// a case in both, or it stays disabled and does nothing.
enum : int {
    kNodeAdd = 0,
    kNodeAddChild = 1,
    kNodeCheck = 2,
    kNodeCollapseChild = 3,
    kNodeCopyTitle = 4,
    kNodeCopyPath = 5,
    kNodeDown = 6,
    kNodeExpandChild = 7,
    kNodeLeft = 8,
    kNodeLoadKeepNode = 9,
    kNodeReadOnly = 10,
    kNodeRename = 11,
    kNodeRight = 12,
    kNodeSaveKeepNode = 13,
    kNodeSort = 14,
    kNodeTextIsFirst = 15,
    kNodeUp = 16,
    kNodePrev = 17,
    kNodeNext = 18,
};

// Looks at direct children and no deeper. A leaf does not count, because it has nothing to open.
bool HasCollapsedChildWithChildren(const vcl::TTreeNode& node)
{
    for (int i = 0; i < node.Count(); ++i)
        if (const vcl::TTreeNode* child = node.Item(i); child->HasChildren() && !child->Expanded())
            return true;
    return false;
}

// Folds the direct children only. ExpandOneLevel calls this before it opens a node, so that
// branches left open below do not show along with the new level.
void CollapseChildren(vcl::TTreeNode& node)
{
    for (int i = 0; i < node.Count(); ++i)
        node.Item(i)->SetExpanded(false);
}

// The level the expansion goes down to, as S(n, bound) defines it: the parent's level + 1 of a
// collapsed node with children found under n, searched through expanded nodes; a subtree whose
// top is at or below `bound` is not searched, and the last answer found among the children wins.
// Walked with a stack of its own, so that no depth of tree can exhaust the call stack.
int ExpandLevel(const vcl::TTreeNode& top)
{
    // Judges a node on arrival: a level if one of its children can still be opened, -1 if the node
    // is to be skipped, no value if its children must be searched. A node at level 1 with a folded
    // child that has children answers 2.
    auto enter = [](const vcl::TTreeNode& n, int bound) -> std::optional<int> {
        if (HasCollapsedChildWithChildren(n))
            return n.Level() + 1;
        // Tested second, so a node at or below the bound still answers for its own children and
        // just the search further down is cut off. A bound of -1 means no answer yet and cuts
        // nothing.
        if (bound != -1 && n.Level() >= bound)
            return -1;
        return std::nullopt;
    };
    if (const std::optional<int> answer = enter(top, -1))
        return *answer;
    struct Frame {
        const vcl::TTreeNode* node;
        int next;
        int found;
    };
    // Each frame starts at -1 and uses its own answer as the bound for its later children. Say A
    // and B are open at level 1 under a top at level 0. A has a folded child with children, so the
    // top's answer becomes 2. B has none and 1 is below 2, so B is searched; if its open child at
    // level 2 holds such a folded node, the answer is 3, and 3 replaces 2.
    std::vector<Frame> stack{{&top, 0, -1}};
    for (;;) {
        Frame& frame = stack.back();
        if (frame.next < frame.node->Count()) {
            const vcl::TTreeNode* child = frame.node->Item(frame.next++);
            if (const std::optional<int> answer = enter(*child, frame.found)) {
                // A skipped child answers -1, which must not wipe out the level an earlier sibling
                // gave.
                if (*answer >= 0)
                    frame.found = *answer;
            } else {
                // The push may move the frames in memory, so `frame` must not be used after it;
                // the loop fetches it afresh. `next` was already advanced when the child was
                // taken.
                stack.push_back({child, 0, -1});
            }
            continue;
        }
        // Copied out first, because the pop ends the life of the frame that `frame` refers to.
        const int found = frame.found;
        stack.pop_back();
        if (stack.empty())
            return found;
        if (found >= 0)
            stack.back().found = found;
    }
}

} // namespace

// Folds the deepest open level under `node` in two walks: the first finds that level, the second
// closes the nodes on it. With open nodes at levels 1, 2 and 3, calls starting from the level 1
// node close level 3, then level 2, then the node itself.
void CollapseOneLevel(vcl::TTreeNode& node)
{
    if (!node.Expanded())
        return;
    // The deepest level reached through expanded nodes with children.
    int depth = node.Level();
    // Apart from `node` itself, only open nodes with children enter the list, so `depth` ends as
    // the level of the deepest open branch and not of the deepest leaf.
    std::vector<vcl::TTreeNode*> pending{&node};
    while (!pending.empty()) {
        vcl::TTreeNode* n = pending.back();
        pending.pop_back();
        depth = std::max(depth, n->Level());
        for (int i = 0; i < n->Count(); ++i)
            if (vcl::TTreeNode* child = n->Item(i); child->HasChildren() && child->Expanded())
                pending.push_back(child);
    }
    // Nothing below is open, so the node itself is the level to close.
    if (depth == node.Level()) {
        node.SetExpanded(false);
        return;
    }
    pending = {&node};
    while (!pending.empty()) {
        vcl::TTreeNode* n = pending.back();
        pending.pop_back();
        for (int i = 0; i < n->Count(); ++i) {
            vcl::TTreeNode* child = n->Item(i);
            if (!child->Expanded())
                continue;
            // Open nodes above `depth` stay open and are walked further; a branch that ends higher
            // up than the deepest one therefore keeps its shape.
            if (child->Level() == depth)
                child->SetExpanded(false);
            else if (child->Level() < depth)
                pending.push_back(child);
        }
    }
}

// The counterpart of CollapseOneLevel. A folded node simply opens, with its children folded; an
// open one gets its next level opened, down to the level that ExpandLevel reports.
void ExpandOneLevel(vcl::TTreeNode& node)
{
    if (!node.Expanded()) {
        CollapseChildren(node);
        node.SetExpanded(true);
        return;
    }
    // -1 means that the search found no folded node with children, so there is nothing left to
    // open.
    const int level = ExpandLevel(node);
    if (level == -1)
        return;
    // In tree order: each collapsed node with children opens one level, and the walk goes on
    // below every node above `level`.
    struct Frame {
        vcl::TTreeNode* node;
        int next;
    };
    std::vector<Frame> stack{{&node, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.node->Count()) {
            stack.pop_back();
            continue;
        }
        vcl::TTreeNode* child = frame.node->Item(frame.next++);
        if (child->HasChildren() && !child->Expanded()) {
            CollapseChildren(*child);
            child->SetExpanded(true);
        }
        // Nodes on `level` are opened but not entered. A node opened just above is entered if it
        // lies higher, so its freshly folded children open in turn until `level` is reached.
        if (child->Level() < level)
            stack.push_back({child, 0});
    }
}

std::string NodePathLink(const vcl::TTreeNode& node, const std::string& fileName)
{
    std::string parentPath;
    if (!node.Parent()) {
        parentPath = "/";
    } else {
        // Collected from the parent upwards, hence the reversed walk when joining. The loop stops
        // before the node that has no parent, so a direct child of the top gets an empty path and
        // just the one slash added at the end.
        std::vector<const std::string*> titles;
        for (const vcl::TTreeNode* n = node.Parent(); n->Parent(); n = n->Parent())
            titles.push_back(&n->Text());
        for (auto it = titles.rbegin(); it != titles.rend(); ++it)
            parentPath += (it == titles.rbegin() ? "" : "/") + **it;
        parentPath = vcl::Trim(parentPath);
        if (!parentPath.empty() && parentPath.front() != '/')
            parentPath.insert(0, "/");
    }
    std::string link = "<node:";
    if (!fileName.empty()) {
        std::string file = fileName;
        std::replace(file.begin(), file.end(), '\\', '/');
        link += file + "?";
    }
    return link + parentPath + "/" + node.Text() + ">";
}

// The tests run from the loosest commands to the strictest: first those that work on a read-only
// page, then those that also apply to the top node, then those that need a parent. Moving a case
// across one of the returns changes when its command is available.
bool NodeCommandEnabled(int ordinal, const R_NodeFacts& facts)
{
    const vcl::TTreeNode* node = facts.Current;
    if (!node)
        return false;
    switch (ordinal) {
    case kNodePrev: return node->Parent() != nullptr;
    case kNodeNext: return node->GetNext() != nullptr;
    case kNodeCopyTitle:
    case kNodeCopyPath:
    case kNodeLoadKeepNode: return true;
    default: break;
    }
    if (facts.ReadOnlyPage)
        return false;
    switch (ordinal) {
    case kNodeAddChild:
    case kNodeCheck:
    case kNodeSort: return true;
    case kNodeReadOnly: return facts.SheetActive && !facts.SheetLockedForAttachment;
    case kNodeSaveKeepNode: return !facts.SaveKeepNode;
    // Counts the nodes of the whole tree, not the children of the current node.
    case kNodeTextIsFirst: return facts.NodeCount > 1;
    default: break;
    }
    if (!node->Parent())
        return false;
    switch (ordinal) {
    case kNodeDown: return node->GetNextSibling() != nullptr;
    // A node at level 1 sits directly under a top node; moving it left would put it beside that
    // one.
    case kNodeLeft: return node->Level() > 1;
    case kNodeRight:
    case kNodeUp: return node->GetPrevSibling() != nullptr;
    case kNodeAdd:
    case kNodeCollapseChild:
    case kNodeExpandChild:
    case kNodeRename: return facts.SelectionCount < 2;
    default: return false;
    }
}

// Node marks need just an open page. Row marks need a plain editor, and clearing or jumping also
// needs an existing mark, while setting does not, or the first mark could never be made.
bool MarkCommandEnabled(int ordinal, const R_MarkFacts& facts)
{
    switch (ordinal) {
    case kMarkAttach:
    case kMarkNext:
    case kMarkPrev:
    case kMarkSet: return facts.PageOpen;
    case kMarkClearEdit:
    case kMarkNextEdit:
    case kMarkPrevEdit: return facts.PageOpen && facts.SheetShowsPlain && facts.EditorHasRowMarks;
    case kMarkSetEdit: return facts.PageOpen && facts.SheetShowsPlain;
    default: return false;
    }
}

// The commands ------------------------------------------------------------------------------------

namespace {

// The plain editor of the active node tab when that tab shows a plain-text node.
T_EditEx* ActivePlainEditor(const TfraPage& page)
{
    // The result is null without an active tab, for a tab without a node and for other document
    // types, so callers must test it. The editor belongs to the tab.
    T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
    if (!sheet || !sheet->Node() || sheet->Node()->DocType != T_TreeNode::kDocTxt)
        return nullptr;
    return &sheet->PlainEditor();
}

// Rewrites the mark bit on every node of the tree: set where there are attachments, cleared
// elsewhere, so marks the user set by hand on other nodes are lost. The remaining bits of Mark are
// kept.
void MarkAttachmentNodes(T_PageControl& control, TfraPage& page)
{
    if (control.OnBusyStart)
        control.OnBusyStart(&control, "添付ファイルノード検索中..."_sj);
    for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext()) {
        T_TreeNode* node = T_TreeViewEx::AsNode(n);
        const uint8_t others = node->Mark & static_cast<uint8_t>(~T_TreeNode::kMarkMarked);
        node->SetMark(node->Attachments.empty() ? others : others | T_TreeNode::kMarkMarked);
    }
    if (control.OnBusyEnd)
        control.OnBusyEnd(&control, "");
    page.Tree()->viewport()->update();
    if (page.List())
        page.List()->viewport()->update();
}

// From the selected node on, the next (or previous) node in tree order with the mark bit.
void JumpNodeMark(TfraPage& page, bool forward)
{
    // The walk starts beside the selected node, not on it, so repeated calls move on. It does not
    // wrap round: with no further mark the selection stays where it is.
    T_TreeViewEx& tree = *page.Tree();
    vcl::TTreeNode* n = tree.Selected();
    if (!n)
        return;
    for (n = forward ? n->GetNext() : n->GetPrev(); n; n = forward ? n->GetNext() : n->GetPrev()) {
        if (T_TreeViewEx::AsNode(n)->Mark & T_TreeNode::kMarkMarked) {
            tree.SelectNode(n);
            return;
        }
    }
}

// A single node gives its bare title; with several selected, the string list puts each title on a
// line of its own.
void CopyTitles(const T_TreeViewEx& tree, const T_TreeNode& current)
{
    std::string text = current.Text();
    if (tree.SelectionCount() > 1) {
        vcl::TStringList titles;
        for (const vcl::TTreeNode* node : tree.Selections())
            titles.Add(node->Text());
        text = titles.Text();
    }
    QGuiApplication::clipboard()->setText(win::SjisToQString(text));
}

// Sorts below `node` by the order chosen in the dialog, which opens with the last choice.
// Cancelling leaves options, nodes and the modified state untouched; OK marks the page modified
// even if the order comes out the same.
void SortChildren(T_PageControl& control, TfraPage& page, T_TreeNode& node)
{
    if (!node.HasChildren())
        return;
    TfrmNodeSort dialog(control.ParentForm() ? control.ParentForm() : &control);
    dialog.SetSortFlags(static_cast<uint8_t>(control.NodeSortOptions.ToBits()));
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    control.NodeSortOptions = TNodeSortOptions::FromBits(dialog.GetSortFlags());
    // Kept in the settings store as well, which writes it at shut-down.
    control.Settings().NodeSorts = control.NodeSortOptions;
    {
        vcl::TWaitCursor wait;
        dialog.SortNode(node);
    }
    page.SetState(TfraPage::kStateModified, true);
}

// Moves the tree's selection by `command`; an editor of the node tab that had the focus gets it
// back when it is showing.
void StepNode(TfraPage& page, uint8_t command)
{
    // Whether the editor had the focus must be settled before the command runs, since the move can
    // change the active tab. Afterwards the tab is asked for again instead of reusing these
    // pointers.
    const T_NoteSheet* before = page.Notes()->GetActiveSheet();
    const QWidget* editor = before ? before->GetEditorControl() : nullptr;
    const QWidget* focus = QApplication::focusWidget();
    const bool editorHadFocus = editor && focus && (focus == editor || editor->isAncestorOf(focus));
    page.Tree()->ExecuteCommand(command);
    if (!editorHadFocus)
        return;
    if (const T_NoteSheet* sheet = page.Notes()->GetActiveSheet())
        if (QWidget* control = sheet->GetEditorControl(); control && control->isVisible())
            control->setFocus();
}

} // namespace

// Does not consult MarkCommandEnabled, so each case guards itself: without a plain editor the row
// mark commands do nothing.
void T_PageControl::ExecuteMarkCommand(int ordinal)
{
    TfraPage* page = GetActivePage();
    if (!page)
        return;
    T_EditEx* editor = ActivePlainEditor(*page);
    switch (ordinal) {
    case kMarkAttach: MarkAttachmentNodes(*this, *page); break;
    case kMarkClearEdit:
        // The editor is tested first, so the question is not asked when there is nothing to clear.
        if (editor && ShowMessageDlg("エディタマークをクリアしますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo.ToBits())
                          == vcl::mrYes) {
            editor->ClearRowMarks();
            editor->viewport()->update();
        }
        break;
    case kMarkNext: JumpNodeMark(*page, true); break;
    case kMarkPrev: JumpNodeMark(*page, false); break;
    case kMarkNextEdit:
        if (editor)
            editor->JumpRowMark(1);
        break;
    case kMarkPrevEdit:
        if (editor)
            editor->JumpRowMark(-1);
        break;
    case kMarkSet:
        // The focus decides the target: the node list's marks if the list has it, otherwise the
        // tree's current node.
        if (page->List() && page->List()->hasFocus())
            page->ToggleListMarks();
        else
            page->ToggleNodeMark(CurrentOf(*page->Tree()));
        break;
    case kMarkSetEdit:
        if (editor) {
            // Marks are looked up and set by line, so the caret's row has to be converted first.
            const int line = editor->RowToLine(editor->Row());
            editor->SetRowMark(line, !editor->IsRowMarked(line));
            editor->viewport()->update();
        }
        break;
    default: break;
    }
}

void T_PageControl::UpdateMarkAction(vcl::TAction& action, int ordinal)
{
    R_MarkFacts facts;
    // Without a page the facts keep the values they were created with, and MarkCommandEnabled
    // decides on those.
    if (const TfraPage* page = GetActivePage()) {
        facts.PageOpen = true;
        if (const T_EditEx* editor = ActivePlainEditor(*page)) {
            facts.SheetShowsPlain = true;
            facts.EditorHasRowMarks = !editor->RowMarks().empty();
        }
    }
    action.SetEnabled(MarkCommandEnabled(ordinal, facts));
}

// Relies on its own checks and not on NodeCommandEnabled: `current` may be null, and the cases
// that dereference it test it first.
void T_PageControl::ExecuteNodeCommand(int ordinal)
{
    TfraPage* page = GetActivePage();
    if (!page)
        return;
    T_TreeViewEx& tree = *page->Tree();
    T_TreeNode* current = CurrentOf(tree);
    switch (ordinal) {
    case kNodeAdd: tree.ExecuteCommand(eTREE_NEW); break;
    case kNodeAddChild: tree.ExecuteCommand(eTREE_NEWCHILD); break;
    case kNodeCheck: page->ToggleChecks(); break;
    case kNodeCollapseChild:
        if (current)
            CollapseOneLevel(*current);
        break;
    case kNodeCopyTitle:
        if (current)
            CopyTitles(tree, *current);
        break;
    case kNodeCopyPath:
        if (current) {
            const bool withFile = SysOptions().Contains(TSysOption::eSYS_COPYPATHFILE);
            QGuiApplication::clipboard()->setText(
                win::SjisToQString(NodePathLink(*current, withFile ? page->FileName : std::string())));
        }
        break;
    case kNodeDown: tree.ExecuteCommand(eTREE_DOWN); break;
    case kNodeExpandChild:
        if (current)
            ExpandOneLevel(*current);
        break;
    case kNodeLeft: tree.ExecuteCommand(eTREE_LEVELUP); break;
    case kNodeLoadKeepNode: page->RestoreLayout(); break;
    case kNodeReadOnly: page->ToggleNodeReadOnly(); break;
    case kNodeRename: tree.ExecuteCommand(eTREE_EDIT); break;
    case kNodeRight: tree.ExecuteCommand(eTREE_LEVELDOWN); break;
    case kNodeSaveKeepNode:
        if (ShowMessageDlg("ノード状態を保存しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo.ToBits()) == vcl::mrYes)
            page->StoreNodeStates();
        break;
    case kNodeSort:
        if (current)
            SortChildren(*this, *page, *current);
        break;
    case kNodeTextIsFirst:
        if (ShowMessageDlg("配下ノード名をテキスト１行目で置換しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo.ToBits())
            == vcl::mrYes) {
            // Created after the user has agreed, so the wait cursor covers the renaming and not
            // the question.
            vcl::TWaitCursor wait;
            tree.TitlesFromText(tree.Selected());
        }
        break;
    case kNodeUp: tree.ExecuteCommand(eTREE_UP); break;
    // Goes through StepNode rather than straight to the tree, so that a user typing in the editor
    // can go on typing in the next node.
    case kNodePrev: StepNode(*page, eTREE_PREV); break;
    case kNodeNext: StepNode(*page, eTREE_NEXT); break;
    default: break;
    }
}

void T_PageControl::UpdateNodeAction(vcl::TAction& action, int ordinal)
{
    R_NodeFacts facts;
    if (const TfraPage* page = GetActivePage()) {
        const T_TreeViewEx& tree = *page->Tree();
        facts.Current = CurrentOf(tree);
        facts.ReadOnlyPage = page->GetState(TfraPage::kStateReadOnly);
        facts.SelectionCount = tree.SelectionCount();
        // A tab that holds no node counts as not active, which keeps the read-only command from
        // being enabled through it.
        if (const T_NoteSheet* sheet = page->Notes()->GetActiveSheet(); sheet && sheet->Node()) {
            facts.SheetActive = true;
            facts.SheetLockedForAttachment = sheet->LockedForAttachment;
        }
        facts.SaveKeepNode = SysOptions().Contains(TSysOption::eSYS_SAVEKEEPNODE);
        facts.NodeCount = tree.Items().Count();
    }
    action.SetEnabled(NodeCommandEnabled(ordinal, facts));
}

} // namespace orrelin
