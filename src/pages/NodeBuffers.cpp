/*
 * Copies, cuts and pastes tree nodes within and between open notebooks by way of two node lists,
 * and carries attachments from node to node. CopyNodes and CutNodes empty both lists and fill one;
 * PasteNodes asks where to paste and hands over to PasteCutNodes or PasteCopiedNodes, and a cut
 * then becomes a move inside one tree or a copy and delete across two. A page has to go through
 * BindPage first, so that its deletion notices take dead nodes out of the lists. Copied nodes stay
 * in their list and can be pasted again, while a finished cut paste empties both lists. Node
 * copies and the attachment move command both send their bytes through CarryAttachment.
 */
#include "pages/NodeBuffers.h"

#include "dialogs/AttachMove.h"
#include "dialogs/NodeChoices.h"
#include "dialogs/PastePos.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/AttachListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/Format.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/Files.h"

#include <algorithm>

namespace orrelin {

using namespace win::literals;
using vcl::TNodeAttachMode;

namespace {

// The root has no siblings: before and after it mean its first and last child.
int PositionAt(const T_TreeNode& target, int position)
{
    if (target.Level() != 0)
        return position;
    if (position == kPasteBefore)
        return kPasteFirstChild;
    if (position == kPasteAfter)
        return kPasteLastChild;
    return position;
}

// The tree's repainting and history held back for a scope.
class TreeHold {
public:
    explicit TreeHold(T_TreeViewEx& tree) : history_(tree), update_(tree) {}

private:
    // Members are built in this order and destroyed in reverse, so the update hold ends while the
    // history lock is still in force.
    T_TreeView::HistoryLock history_;
    T_TreeUpdate update_;
};

// Touches every node of the list, so the caller must know beforehand that the nodes still exist;
// ClearBuffers makes sure by looking for the list's tree among the open notebooks.
void Uncut(const T_TreeNodeList& list)
{
    for (T_TreeNode* node : list.Nodes())
        node->SetCut(false);
}

// Attachment `index` of `node` (in `from`) becomes an attachment of `dest` (in `to`) under the
// same display name: its bytes go into a new work file of `to`. The work file is named by its
// number, never by the display name, so no name can reach or replace another file there.
void CarryAttachment(TfraPage& from, T_TreeNode& node, int index, TfraPage& to, T_TreeNode& dest)
{
    win::MakePrivateFolder(to.GetWorkFolder());
    // A new number for each attachment keeps two of the same display name apart in the work
    // folder.
    const int32_t number = to.NewAttachmentNumber();
    const std::string workFile = T_NoteFile::AttachmentWorkFileName(to.GetWorkFolder(), number);
    const std::string name = node.Attachments[static_cast<size_t>(index)].FileName;
    from.WriteAttachment(&node, index, workFile);
    // Only another program's notebook holds one too large to save; it goes no further.
    const std::optional<win::FileInfo> written = win::GetFileInfo(workFile);
    try {
        // The size is checked on the file just written. Over the limit, the work file is removed
        // and the exception goes on to the caller, with `dest` still unchanged.
        CheckAttachmentSize(name, written ? static_cast<uint64_t>(written->size) : 0);
    } catch (...) {
        win::RemoveFile(workFile);
        throw;
    }
    // The entry is added last, so `dest` gets an attachment only once its bytes are on disk and
    // its size has passed.
    dest.AddAttachment(name, number | R_Attach::kInWorkFile);
}

// The open notebooks and their node tabs, as the move dialog shows them.
T_AttachMoveFiles MoveTargets(const std::vector<TfraPage*>& pages)
{
    T_AttachMoveFiles files;
    for (TfraPage* page : pages) {
        R_AttachMoveFile file;
        // An untitled notebook has no file name: its tab caption names it.
        file.FileName = page->FileName.empty() ? page->GetCaption(0) : page->FileName;
        file.ReadOnly = page->GetState(TfraPage::kStateReadOnly);
        T_NoteControl& notes = *page->Notes();
        for (int t = 0; t < notes.PageCount(); ++t) {
            T_NoteSheet* sheet = notes.GetSheet(t);
            // A tab that shows no node cannot receive anything.
            if (sheet->Node())
                file.Tabs.push_back({sheet->GetCaption(), sheet->Node()});
        }
        // Each page adds one entry, even when none of its tabs shows a node. A file index that the
        // dialog returns is therefore also an index into `pages`, and MoveAttachments uses it that
        // way.
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace

TfraPage* T_NodeBufferPages::PageOfTree(const T_TreeViewEx* tree) const
{
    if (!tree)
        return nullptr;
    // Only addresses are compared and `tree` itself is never read, so the pointer of a tree that
    // is already gone may be passed and simply finds no page.
    for (TfraPage* page : OpenPages()) {
        if (page && page->Tree() == tree)
            return page;
    }
    return nullptr;
}

T_NodeBuffers::T_NodeBuffers(T_NodeBufferPages& pages, TfrmPastePos& pastePos, TfrmAttachMove& attachMove)
    : pages_(pages), pastePos_(pastePos), attachMove_(attachMove)
{
}

T_NodeBuffers::~T_NodeBuffers() = default;

void T_NodeBuffers::BindPage(TfraPage& page)
{
    // The handlers capture `this`, so the page must not call them once the buffers are destroyed.
    // A deletion goes to NodeDeleted and not to ForgetNode, because a node that is being deleted
    // must not have its cut look changed.
    page.OnNodeDeleted = [this](TfraPage*, T_TreeNode* node) { NodeDeleted(node); };
    page.OnTreeEscape = [this](TfraPage*) { ForgetNode(nullptr); };
    page.OnCopyAttachments = [this](TfraPage* target, T_TreeNode* source, T_TreeNode* copy) {
        AttachmentsCopied(*target, source, copy);
    };
}

void T_NodeBuffers::CopyNodes(TfraPage& page)
{
    // Clearing comes first so that the nodes of an earlier cut lose their cut look before the list
    // lets go of them. It also leaves at most one of the two buffers filled.
    ClearBuffers();
    copied_.AssignSelection(*page.Tree(), false);
}

void T_NodeBuffers::CutNodes(TfraPage& page)
{
    // The copy buffer has to be emptied here too: after this the cut buffer alone decides what the
    // next paste does.
    ClearBuffers();
    cut_.AssignSelection(*page.Tree(), true);
}

void T_NodeBuffers::ClearBuffers()
{
    for (T_TreeNodeList* list : {&copied_, &cut_}) {
        // A list still bound to its tree holds only nodes of that tree: the tree takes every
        // node it deletes out of it.
        if (pages_.PageOfTree(list->TreeView()))
            Uncut(*list);
        // The list is emptied even when its tree is closed; in that case its nodes are left
        // untouched, as they went with the tree.
        list->Clear();
    }
}

void T_NodeBuffers::ForgetNode(T_TreeNode* node)
{
    Forget(node, false);
}

void T_NodeBuffers::NodeDeleted(T_TreeNode* node)
{
    Forget(node, true);
}

void T_NodeBuffers::Forget(T_TreeNode* node, bool deleting)
{
    // Without a node everything is dropped, which is how Escape in a tree cancels a pending copy
    // or cut.
    if (!node) {
        ClearBuffers();
        if (pages_.ForgetFindNode)
            pages_.ForgetFindNode(nullptr);
        return;
    }
    for (T_TreeNodeList* list : {&copied_, &cut_}) {
        // The nodes are gathered first and removed afterwards, since RemoveNode changes the list
        // that the loop walks. If the buffer holds A1 and B and `node` is A, the parent of A1,
        // then A1 leaves and B stays.
        std::vector<T_TreeNode*> leaving;
        for (T_TreeNode* n : list->Nodes()) {
            if (n == node || n->HasAsParent(node))
                leaving.push_back(n);
        }
        // The cut look is taken off only where the node lives on: not during a deletion, and not
        // when the list's tree does not know `node`. One test of `node` serves for the nodes below
        // it as well, as they are in the same tree.
        const bool inTree = list->TreeView() && list->TreeView()->IsNodeValid(node);
        for (T_TreeNode* n : leaving) {
            if (!deleting && inTree)
                n->SetCut(false);
            list->RemoveNode(n);
        }
    }
    if (pages_.ForgetFindNode)
        pages_.ForgetFindNode(node);
}

void T_NodeBuffers::AttachmentsCopied(TfraPage& target, T_TreeNode* source, T_TreeNode* copy)
{
    // The page that sent the notice must own the copy, because the attachment bytes will go into
    // that page's work folder.
    if (PageOfNode(copy) != &target)
        vcl::AssertionFailure("NodeBuffers");
    CopyAttachmentsAcross(source, copy);
}

void T_NodeBuffers::CopyAttachmentsAcross(T_TreeNode* source, T_TreeNode* copy)
{
    TfraPage* from = PageOfNode(source);
    TfraPage* to = PageOfNode(copy);
    // A node cannot be its own copy: the loop below reads the attachment count anew on each pass,
    // and adding to the same list would keep it from ending.
    if (!from || !to || source == copy)
        vcl::AssertionFailure("NodeBuffers");
    // An edit copy another program changed since the last check is newer than the bytes the
    // page holds: it is taken in first, so that the copy carries what the user last saved.
    from->TakeBackEditCopies(source, false);
    for (size_t i = 0; i < source->Attachments.size(); ++i)
        CarryAttachment(*from, *source, static_cast<int>(i), *to, *copy);
    to->MarkModified();
}

void T_NodeBuffers::MoveAttachments()
{
    // One snapshot of the open notebooks serves the whole command: the dialog's file list, the
    // source's index and the returned destination index all refer to positions in it.
    const std::vector<TfraPage*> open = pages_.OpenPages();
    TfraPage* page = pages_.ActivePage();
    const auto sourceIt = std::find(open.begin(), open.end(), page);
    if (!page || sourceIt == open.end())
        return;
    T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    if (!sheet || !sheet->Node())
        return;
    T_TreeNode& node = *sheet->Node();

    T_TreeNode* destNode = nullptr;
    int destFileIndex = -1;
    const int result = attachMove_.Execute(MoveTargets(open), static_cast<int>(sourceIt - open.begin()), destNode,
                                           destFileIndex, &node);
    // mrOk means move and mrYes means copy; every other result ends the command. So does a missing
    // destination node or an index outside the snapshot: with three notebooks open, 0 to 2 are
    // accepted.
    const bool move = result == vcl::mrOk;
    if ((!move && result != vcl::mrYes) || !destNode || destFileIndex < 0
        || destFileIndex >= static_cast<int>(open.size()))
        return;
    TfraPage& target = *open[static_cast<size_t>(destFileIndex)];
    if (&node == destNode)
        vcl::AssertionFailure("NodeBuffers");

    // The selection is read before anything is carried. Each row number is used directly as an
    // index into the node's Attachments, so the list must show them in that same order.
    const std::vector<int> rows = sheet->AttachList() ? sheet->AttachList()->SelectedRows() : std::vector<int>{};
    T_NoteControl& targetNotes = *target.Notes();
    const int targetTab = targetNotes.IndexOfNode(destNode);
    // The dialog offers only nodes shown in tabs; one that has none takes the active tab's place.
    T_NoteSheet* targetSheet = targetTab >= 0 ? targetNotes.GetSheet(targetTab) : targetNotes.GetActiveSheet();
    if (!targetSheet || !targetSheet->Node())
        return;
    T_TreeNode& dest = *targetSheet->Node();
    // New entries would reorder the source's list under the selected rows.
    if (&dest == &node)
        return;
    // Edit copies are taken in before the bytes are read, for the same reason as in
    // CopyAttachmentsAcross.
    page->TakeBackEditCopies(&node, false);
    for (const int row : rows)
        CarryAttachment(*page, node, row, target, dest);
    targetSheet->FillAttachList();
    target.Tree()->viewport()->update();
    target.MarkModified();
    // Deleting comes after all the copying, so an exception from CarryAttachment leaves the
    // originals where they are. DeleteAttachments is given no rows, which is why the source's
    // selection must not have changed until here.
    if (move && !rows.empty())
        page->DeleteAttachments();

    const std::string done = move ? "%d 項目を移動しました。"_sj : "%d 項目をコピーしました。"_sj;
    if (MessageDlgCentered(page, vcl::Format(done + "\r\nページを切り替えますか？"_sj, {static_cast<int>(rows.size())}),
                           vcl::mtInformation, vcl::mbYesNo)
        != vcl::mrYes)
        return;
    if (&target != page)
        pages_.ActivatePage(target);
    // The tab is looked up again by the node that really received the attachments. It may be the
    // active tab's node, in which case targetTab is -1 and cannot be used.
    targetNotes.SelectSheet(targetNotes.IndexOfNode(&dest));
}

TfraPage* T_NodeBuffers::PageOfNode(const T_TreeNode* node) const
{
    if (!node)
        return nullptr;
    // A node belongs to the page whose tree items are its owner. Unlike PageOfTree, this reads the
    // node, so the pointer must be to a live one.
    for (TfraPage* page : pages_.OpenPages()) {
        if (page && &page->Tree()->Items() == node->Owner())
            return page;
    }
    return nullptr;
}

TfraPage& T_NodeBuffers::TargetPage(T_TreeNode* target) const
{
    TfraPage* page = PageOfNode(target);
    // A null target also ends here, as PageOfNode finds no page for it. The assertion raises, so
    // the reference returned below is made only from a page that was found.
    if (!page || page->Tree()->IsEditing())
        vcl::AssertionFailure("NodeBuffers");
    return *page;
}

void T_NodeBuffers::PasteNodes(T_TreeNode* target)
{
    // The cut buffer goes before the copy buffer, both in this count and in the choice at the end.
    const int count = cut_.Count() > 0 ? cut_.Count() : copied_.Count();
    TfraPage* page = PageOfNode(target);
    if (!page)
        return;
    if (count == 0) {
        if (NodesLost()) {
            // The buffers are emptied before the message is shown, so the next paste finds nothing
            // lost and stays silent.
            ClearBuffers();
            MessageDlgCentered(page, "コピーまたは切り取りをしたノートが閉じられたため、ノードを貼り付けできません。"_sj,
                               vcl::mtInformation, {vcl::mbOK});
        }
        return;
    }
    int position = kPasteLastChild;
    // Cancelling either question returns with the buffers still filled, so the user can try the
    // paste again.
    if (page->SysOptions().Contains(TSysOption::eSYS_CONFIRM_PASTEPOS)) {
        if (vcl::RunModal(pastePos_) != vcl::mrOk)
            return;
        position = pastePos_.GetPastePosition();
    } else {
        if (MessageDlgCentered(page, vcl::Format("%d 個のノードを貼り付けますか？"_sj, {count}), vcl::mtConfirmation,
                               vcl::mbYesNo)
            != vcl::mrYes)
            return;
        position = page->SysOptions().Contains(TSysOption::eSYS_PASTENODE_PREV) ? kPasteFirstChild : kPasteLastChild;
    }
    // `select` is false on both paths, so here the paste dialog's select box alone decides whether
    // the pasted nodes become selected.
    if (cut_.Count() > 0)
        PasteCutNodes(target, position, false);
    else
        PasteCopiedNodes(target, position, false);
}

std::vector<T_TreeNode*> T_NodeBuffers::CopyNodesTo(T_TreeViewEx& tree, const std::vector<T_TreeNode*>& nodes,
                                                    T_TreeNode* target, int position, bool withChildren,
                                                    bool selectEach)
{
    std::vector<T_TreeNode*> copies(nodes.size());
    switch (position) {
    case kPasteBefore:
    case kPasteAfter:
        // Each copy lands directly before the target, so A and B give A, B, target. For "after",
        // the target is then moved in front of the first copy, giving target, A, B.
        for (size_t i = 0; i < nodes.size(); ++i)
            copies[i] = tree.CopyNode(target, nodes[i], withChildren, 0, selectEach);
        if (position == kPasteAfter && !copies.empty())
            tree.MoveNode(target, copies.front(), TNodeAttachMode::naInsert);
        break;
    case kPasteFirstChild:
        // Each copy becomes the first child and pushes the earlier ones down, so the nodes are
        // taken from last to first: C, B, A end up as A, B, C. The test `i-- > 0` lets the
        // unsigned index reach 0 without wrapping round in the body. `copies` still follows the
        // buffer's order.
        for (size_t i = nodes.size(); i-- > 0;)
            copies[i] = tree.CopyNode(target, nodes[i], withChildren, 2, selectEach);
        break;
    default:
        for (size_t i = 0; i < nodes.size(); ++i)
            copies[i] = tree.CopyNode(target, nodes[i], withChildren, 3, selectEach);
        break;
    }
    return copies;
}

void T_NodeBuffers::PasteCopiedNodes(T_TreeNode* target, int position, bool select)
{
    TfraPage& page = TargetPage(target);
    // A buffer whose notebook was closed is empty and belongs to no tree.
    TfraPage* source = pages_.PageOfTree(copied_.TreeView());
    if (!source) {
        ClearBuffers();
        return;
    }
    source->Notes()->StoreAllTexts(false);

    bool withChildren = true;
    // The question is asked only when a copied node has children. Without any, withChildren stays
    // true and makes no difference.
    if (copied_.AnyHasChildren()) {
        const int answer =
            MessageDlgCentered(&page, "配下ノードも貼り付けますか？"_sj, vcl::mtConfirmation, vcl::mbYesNoCancel);
        if (answer == vcl::mrCancel || (answer != vcl::mrYes && answer != vcl::mrNo))
            return;
        withChildren = answer == vcl::mrYes;
        const std::vector<T_TreeNode*>& nodes = copied_.Nodes();
        // Copying with children onto a copied node, or onto one below it, would feed the new
        // copies back into what is being copied. With the answer "no" each node is copied alone,
        // so that case is allowed.
        if (withChildren
            && (std::find(nodes.begin(), nodes.end(), target) != nodes.end() || copied_.HasAncestorOf(target))) {
            MessageDlgCentered(&page, "配下ノードには再帰複写できません。"_sj, vcl::mtError, {vcl::mbOK});
            return;
        }
    }

    T_TreeViewEx& tree = *page.Tree();
    const bool selectBox = pastePos_.GetSelectInserted();
    // Read before the paste, which may open the target; a target that was closed is closed again
    // afterwards unless it is the root.
    const bool wasExpanded = target->Expanded();
    const bool atRoot = target->Level() == 0;
    position = PositionAt(*target, position);
    const std::vector<T_TreeNode*> nodes = copied_.Nodes();
    std::vector<T_TreeNode*> copies;
    {
        // The old selection goes first, so that with the select box on the copies are not added to
        // nodes selected earlier. The hold ends with this block, before the first copy is selected
        // and scrolled into view.
        tree.ClearSelection(true);
        TreeHold hold(tree);
        copies = CopyNodesTo(tree, nodes, target, position, withChildren, selectBox);
        if (atRoot)
            target->SetExpanded(true);
    }
    if ((select || selectBox) && !copies.empty()) {
        tree.SelectNode(copies.front());
        tree.MakeVisible(copies.front());
    } else {
        target->SetExpanded(atRoot || wasExpanded);
    }
    page.MarkModified();
}

void T_NodeBuffers::PasteCutNodes(T_TreeNode* target, int position, bool select)
{
    TfraPage& page = TargetPage(target);
    const std::vector<T_TreeNode*>& nodes = cut_.Nodes();
    TfraPage* source = pages_.PageOfTree(cut_.TreeView());
    // Pasting a cut node onto itself has no meaning and cancels the cut. A source whose notebook
    // is closed is dropped in the same way.
    if (std::find(nodes.begin(), nodes.end(), target) != nodes.end() || !source) {
        ClearBuffers();
        return;
    }
    // Asked only when the cut came from a notebook other than the active one. Declining keeps the
    // cut pending.
    if (source != pages_.ActivePage() && page.SysOptions().Contains(TSysOption::eSYS_CONFIRM_PASTE)
        && MessageDlgCentered(&page, "ページ間貼り付けを行いますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo)
               != vcl::mrYes)
        return;
    source->Notes()->StoreAllTexts(false);
    // Before and after the root would make a second top-level node, which no notebook has.
    position = PositionAt(*target, position);
    if (source == &page) {
        if (cut_.HasAncestorOf(target)) {
            MessageDlgCentered(&page, "配下ノードには移動できません。"_sj, vcl::mtError, {vcl::mbOK});
            return;
        }
        MoveWithinTree(page, target, position, select);
    } else {
        MoveAcrossTrees(*source, page, target, position, select);
    }
    page.Tree()->MakeVisible(page.Tree()->Selected());
    // A cut can be pasted once. After a move inside one tree the nodes are still in the buffer,
    // and this also takes off their cut look.
    ClearBuffers();
}

void T_NodeBuffers::MoveWithinTree(TfraPage& page, T_TreeNode* target, int position, bool select)
{
    T_TreeViewEx& tree = *page.Tree();
    // A copy of the list keeps the loops independent of what the moves do to the buffer. It must
    // hold at least one node, since front() is read below.
    const std::vector<T_TreeNode*> nodes = cut_.Nodes();
    const bool wasExpanded = target->Expanded();
    {
        TreeHold hold(tree);
        switch (position) {
        case kPasteBefore:
        case kPasteAfter:
            for (T_TreeNode* node : nodes)
                tree.MoveNode(node, target, TNodeAttachMode::naInsert);
            // The nodes now stand before the target; moving the target in front of the first of
            // them puts all of them after it, in their order.
            if (position == kPasteAfter)
                tree.MoveNode(target, nodes.front(), TNodeAttachMode::naInsert);
            break;
        case kPasteFirstChild:
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                tree.MoveNode(*it, target, TNodeAttachMode::naAddChildFirst);
            break;
        default:
            for (T_TreeNode* node : nodes)
                tree.MoveNode(node, target, TNodeAttachMode::naAddChild);
            break;
        }
    }
    if (select || pastePos_.GetSelectInserted())
        tree.SelectNode(nodes.front());
    else
        target->SetExpanded(wasExpanded || target->Level() == 0);
    page.MarkModified();
}

void T_NodeBuffers::MoveAcrossTrees(TfraPage& source, TfraPage& page, T_TreeNode* target, int position, bool select)
{
    T_TreeViewEx& tree = *page.Tree();
    const bool selectBox = select || pastePos_.GetSelectInserted();
    std::vector<T_TreeNode*> copies;
    {
        TreeHold holdTarget(tree);
        TreeHold holdSource(*source.Tree());
        // All copies are made before the first original is deleted, and always with their
        // children, because the deletions below take whole subtrees away.
        copies = CopyNodesTo(tree, cut_.Nodes(), target, position, true, selectBox);
        // Each deletion takes the node out of the cut buffer, so the buffer's last node is
        // always one still in the source tree.
        while (cut_.Count() > 0)
            cut_.GetItem(cut_.Count() - 1)->Delete();
        cut_.Clear();
    }
    source.MarkModified();
    if (copies.empty())
        return;
    if (selectBox) {
        // The copy made last is selected. For the first-child position CopyNodesTo works
        // backwards, so that is the front one; for the other positions it is the back one.
        T_TreeNode* lastMade = position == kPasteFirstChild ? copies.front() : copies.back();
        tree.SelectNode(lastMade);
    } else if (position == kPasteFirstChild || position == kPasteLastChild) {
        target->SetExpanded(true);
    }
    page.MarkModified();
}

} // namespace orrelin
