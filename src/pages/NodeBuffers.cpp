#include "pages/NodeBuffers.h"

#include "dialogs/NodeChoices.h"
#include "dialogs/PastePos.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/NoteControl.h"
#include "pages/Page.h"
#include "platform/vcl/Format.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <algorithm>

namespace orrelin {

using namespace win::literals;
using vcl::TNodeAttachMode;

namespace {

[[noreturn]] void AssertionFailure() { throw vcl::Exception("Assertion failure (NodeBuffers)"); }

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
    T_TreeView::HistoryLock history_;
    T_TreeUpdate update_;
};

void Uncut(const T_TreeNodeList& list)
{
    for (T_TreeNode* node : list.Nodes())
        node->SetCut(false);
}

} // namespace

TfraPage* T_NodeBufferPages::PageOfTree(const T_TreeViewEx* tree) const
{
    if (!tree)
        return nullptr;
    for (TfraPage* page : OpenPages()) {
        if (page && page->Tree() == tree)
            return page;
    }
    return nullptr;
}

T_NodeBuffers::T_NodeBuffers(T_NodeBufferPages& pages, TfrmPastePos& pastePos) : pages_(pages), pastePos_(pastePos) {}

T_NodeBuffers::~T_NodeBuffers() = default;

void T_NodeBuffers::BindPage(TfraPage& page)
{
    page.OnNodeDeleted = [this](TfraPage*, T_TreeNode* node) { NodeDeleted(node); };
    page.OnTreeEscape = [this](TfraPage*) { ForgetNode(nullptr); };
    page.OnCopyAttachments = [this](TfraPage* target, T_TreeNode* source, T_TreeNode* copy) {
        AttachmentsCopied(*target, source, copy);
    };
}

void T_NodeBuffers::CopyNodes(TfraPage& page)
{
    ClearBuffers();
    copied_.AssignSelection(*page.Tree(), false);
}

void T_NodeBuffers::CutNodes(TfraPage& page)
{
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
    if (!node) {
        ClearBuffers();
        if (pages_.ForgetFindNode)
            pages_.ForgetFindNode(nullptr);
        return;
    }
    for (T_TreeNodeList* list : {&copied_, &cut_}) {
        std::vector<T_TreeNode*> leaving;
        for (T_TreeNode* n : list->Nodes()) {
            if (n == node || n->HasAsParent(node))
                leaving.push_back(n);
        }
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
    // The attachments of a copied node are written into the target notebook's work folder
    // here, once the pages offer their attachment primitives.
    (void)target;
    (void)source;
    (void)copy;
}

TfraPage* T_NodeBuffers::PageOfNode(const T_TreeNode* node) const
{
    if (!node)
        return nullptr;
    for (TfraPage* page : pages_.OpenPages()) {
        if (page && &page->Tree()->Items() == node->Owner())
            return page;
    }
    return nullptr;
}

TfraPage& T_NodeBuffers::TargetPage(T_TreeNode* target) const
{
    TfraPage* page = PageOfNode(target);
    if (!page || page->Tree()->IsEditing())
        AssertionFailure();
    return *page;
}

void T_NodeBuffers::PasteNodes(T_TreeNode* target)
{
    const int count = cut_.Count() > 0 ? cut_.Count() : copied_.Count();
    TfraPage* page = PageOfNode(target);
    if (!page || count == 0)
        return;
    int position = kPasteLastChild;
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
        for (size_t i = 0; i < nodes.size(); ++i)
            copies[i] = tree.CopyNode(target, nodes[i], withChildren, 0, selectEach);
        if (position == kPasteAfter && !copies.empty())
            tree.MoveNode(target, copies.front(), TNodeAttachMode::naInsert);
        break;
    case kPasteFirstChild:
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
    if (copied_.AnyHasChildren()) {
        const int answer =
            MessageDlgCentered(&page, "配下ノードも貼り付けますか？"_sj, vcl::mtConfirmation, vcl::mbYesNoCancel);
        if (answer == vcl::mrCancel || (answer != vcl::mrYes && answer != vcl::mrNo))
            return;
        withChildren = answer == vcl::mrYes;
        const std::vector<T_TreeNode*>& nodes = copied_.Nodes();
        if (withChildren
            && (std::find(nodes.begin(), nodes.end(), target) != nodes.end() || copied_.HasAncestorOf(target))) {
            MessageDlgCentered(&page, "配下ノードには再帰複写できません。"_sj, vcl::mtError, {vcl::mbOK});
            return;
        }
    }

    T_TreeViewEx& tree = *page.Tree();
    const bool selectBox = pastePos_.GetSelectInserted();
    const bool wasExpanded = target->Expanded();
    const bool atRoot = target->Level() == 0;
    position = PositionAt(*target, position);
    const std::vector<T_TreeNode*> nodes = copied_.Nodes();
    std::vector<T_TreeNode*> copies;
    {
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
    if (std::find(nodes.begin(), nodes.end(), target) != nodes.end() || !source) {
        ClearBuffers();
        return;
    }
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
    ClearBuffers();
}

void T_NodeBuffers::MoveWithinTree(TfraPage& page, T_TreeNode* target, int position, bool select)
{
    T_TreeViewEx& tree = *page.Tree();
    const std::vector<T_TreeNode*> nodes = cut_.Nodes();
    const bool wasExpanded = target->Expanded();
    {
        TreeHold hold(tree);
        switch (position) {
        case kPasteBefore:
        case kPasteAfter:
            for (T_TreeNode* node : nodes)
                tree.MoveNode(node, target, TNodeAttachMode::naInsert);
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
        T_TreeNode* lastMade = position == kPasteFirstChild ? copies.front() : copies.back();
        tree.SelectNode(lastMade);
    } else if (position == kPasteFirstChild || position == kPasteLastChild) {
        target->SetExpanded(true);
    }
    page.MarkModified();
}

} // namespace orrelin
