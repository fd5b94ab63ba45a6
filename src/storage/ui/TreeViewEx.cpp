/*
 * Extends the node tree with work on several selected nodes, captions for new nodes, saved
 * expansion and selection, icon filter counts and item drawing. Commands and drops that concern
 * two or more selected nodes are handled here, while smaller selections go on to T_TreeView. Moves
 * of several nodes run inside an update bracket and a history lock. T_TreeNodeList keeps pointers
 * to chosen nodes and registers with the tree, which tells it of deleted nodes and cuts the tie in
 * its own destructor.
 */
#include "storage/ui/TreeViewEx.h"

#include "platform/vcl/DateTime.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QMenu>

#include <algorithm>
#include <unordered_set>

namespace orrelin {

using namespace win::literals;
using vcl::TNodeAttachMode;
using vcl::TTreeNode;

namespace {

// The container's update lock for a scope.
class ItemsUpdate {
public:
    // The destructor ends the update, so an exception in the scope cannot leave the container
    // locked.
    explicit ItemsUpdate(vcl::TTreeNodes& items) : items_(items) { items_.BeginUpdate(); }
    ~ItemsUpdate() { items_.EndUpdate(); }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    ItemsUpdate(const ItemsUpdate&) = delete;
    ItemsUpdate& operator=(const ItemsUpdate&) = delete;

private:
    vcl::TTreeNodes& items_;
};

// Visits `top` and its subtree in pre-order.
template <typename Visit>
void PreOrder(TTreeNode* top, Visit visit)
{
    // An explicit stack keeps deep trees from using up the call stack.
    std::vector<TTreeNode*> stack{top};
    while (!stack.empty()) {
        TTreeNode* node = stack.back();
        stack.pop_back();
        visit(node);
        // Children are pushed last to first so that the first is popped next: for children B and C
        // the stack gets C, then B, and B's whole subtree is visited before C.
        for (int i = node->Count() - 1; i >= 0; --i)
            stack.push_back(node->Item(i));
    }
}

} // namespace

T_TreeViewEx::T_TreeViewEx(QWidget* parent) : T_TreeView(parent)
{
    // The factory is set before any node exists, because the methods here treat the tree's nodes
    // as T_TreeNode through AsNode.
    Items().SetNodeFactory(T_TreeNode::Factory(defaults_));
    NewNodeCaption.clear();
    SetChangeDelay(100);
    UseInsertMark = true;
    SetMultiSelect(true);
}

T_TreeViewEx::~T_TreeViewEx()
{
    // The nodes go with the tree, after this class's own Delete can no longer hear of them.
    for (T_TreeNodeList* list : std::vector<T_TreeNodeList*>(nodeLists_)) {
        // lost_ tells a list that lost its nodes with the tree from one that was merely empty.
        list->lost_ = !list->nodes_.empty();
        list->nodes_.clear();
        // With tree_ null, the list's later Clear or destructor does not call back into this
        // destroyed tree.
        list->tree_ = nullptr;
    }
    nodeLists_.clear();
}

void T_TreeViewEx::Delete(TTreeNode* node)
{
    // The loop runs over a copy: a list that loses its last node clears itself and leaves
    // nodeLists_ through RemoveNodeList, which would upset iteration over the member.
    for (T_TreeNodeList* list : std::vector<T_TreeNodeList*>(nodeLists_))
        list->NodeDeleted(node);
    T_TreeView::Delete(node);
}

void T_TreeViewEx::AddNodeList(T_TreeNodeList* list)
{
    // A list is entered once at most, however often it registers.
    if (std::find(nodeLists_.begin(), nodeLists_.end(), list) == nodeLists_.end())
        nodeLists_.push_back(list);
}

void T_TreeViewEx::RemoveNodeList(const T_TreeNodeList* list)
{
    std::erase(nodeLists_, list);
}

void T_TreeViewEx::Added(TTreeNode* node)
{
    // Only a node without a caption gets the default one, and it gets it before the base class
    // handles the addition. NewTitle serves as a date format or as literal text, depending on
    // NewTitleIsDateFormat.
    if (node->Text().empty()) {
        if (NewTitle.empty())
            node->SetText("(新規)"_sj);
        else if (NewTitleIsDateFormat)
            node->SetText(vcl::FormatDateTime(NewTitle, vcl::Now()));
        else
            node->SetText(NewTitle);
    }
    T_TreeView::Added(node);
}

void T_TreeViewEx::BeginUpdate()
{
    // This count is separate from the container's lock: CustomDrawItem reads it and draws nothing
    // extra while it is above zero. An ItemsUpdate scope does not raise it.
    ++updateCount_;
    Items().BeginUpdate();
}

void T_TreeViewEx::EndUpdate()
{
    // An unmatched call is ignored, so it cannot release a container lock that someone else holds.
    if (updateCount_ == 0)
        return;
    --updateCount_;
    Items().EndUpdate();
    viewport()->update();
}

T_TreeNode* T_TreeViewEx::GetSavedSelection() const
{
    // The first node flagged as selected wins; with no flag set, the first node of the tree stands
    // in.
    for (TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNext()) {
        if (AsNode(n)->StateFlags & T_TreeNode::kStateSelected)
            return AsNode(n);
    }
    return AsNode(Items().GetFirstNode());
}

void T_TreeViewEx::RestoreNodeStates()
{
    TTreeNode* selected = nullptr;
    {
        ItemsUpdate update(Items());
        for (TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNext()) {
            const uint8_t flags = AsNode(n)->StateFlags;
            n->SetExpanded((flags & T_TreeNode::kStateExpanded) != 0);
            // If several nodes carry the flag, the last one is kept. It is selected only after the
            // update bracket has closed and all expansion states are set.
            if (flags & T_TreeNode::kStateSelected)
                selected = n;
        }
    }
    if (selected) {
        SelectNode(selected);
        MakeVisible(selected);
    }
}

T_TreeNode* T_TreeViewEx::ValidNode(const TTreeNode* node) const
{
    return IsNodeValid(node) ? AsNode(const_cast<TTreeNode*>(node)) : nullptr;
}

std::string T_TreeViewEx::CleanTitle(std::string_view text) { return CleanCaption(text); }

void T_TreeViewEx::TitlesFromText(TTreeNode* node)
{
    std::vector<TTreeNode*> tops;
    if (node) {
        tops.push_back(node);
    } else if (TTreeNode* root = Items().GetFirstNode()) {
        // Without a given node, the subtrees below the first root are processed; the root itself
        // keeps its title.
        for (int i = 0; i < root->Count(); ++i)
            tops.push_back(root->Item(i));
    }
    ItemsUpdate update(Items());
    for (TTreeNode* top : tops) {
        PreOrder(top, [this](TTreeNode* n) {
            if (AsNode(n)->TitleFromText())
                DoModified();
        });
    }
}

void T_TreeViewEx::ToggleExpandAll(TTreeNode* node)
{
    if (!node)
        node = CurrentNode();
    if (!node)
        return;
    ChangeLock lock(*this);
    // A level 0 node is judged by its children, not by its own state. With three children of which
    // one is expanded, everything collapses; the next call finds none expanded and opens the whole
    // subtree.
    bool expanded = node->Expanded();
    if (node->Level() == 0) {
        expanded = false;
        for (int i = 0; i < node->Count() && !expanded; ++i)
            expanded = node->Item(i)->Expanded();
    }
    {
        ItemsUpdate update(Items());
        if (expanded) {
            // Children first, so that each collapsing node counts its collapsed children.
            std::vector<TTreeNode*> order;
            // Pre-order puts a parent before its descendants, so walking the collected order
            // backwards reaches the children first.
            PreOrder(node, [&order](TTreeNode* n) { order.push_back(n); });
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                if ((*it)->HasChildren())
                    (*it)->SetExpanded(false);
            }
        } else {
            PreOrder(node, [](TTreeNode* n) {
                if (n->HasChildren())
                    n->SetExpanded(true);
            });
        }
    }
    MakeVisible(node);
}

void T_TreeViewEx::PopupAtSelection()
{
    TTreeNode* node = CurrentNode();
    QMenu* menu = PopupMenu();
    if (!node || !menu)
        return;
    // The node is scrolled into view first, because the menu opens at its rectangle.
    MakeVisible(node);
    // The menu carries the tree as a property, so that its handlers can find out where it was
    // opened.
    menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
    menu->popup(viewport()->mapToGlobal(DisplayRect(node, true).topLeft()));
}

void T_TreeViewEx::SetNodeImage(T_TreeNode* node, int index)
{
    if (!node || index == node->SelectedIndex())
        return;
    const int oldIcon = node->IconNumber();
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
    // Filter counts are kept on ancestors, so they are updated only when the icon number really
    // changed and the node is not at level 0.
    if (node->IconNumber() != oldIcon && node->Level() != 0)
        IconMatchChanged(node);
}

void T_TreeViewEx::IconMatchChanged(T_TreeNode* node)
{
    if (node)
        UpdateIconFilterAncestors(*node, IconFilter, IconCountMode);
}

void T_TreeViewEx::RecountIconFilter()
{
    // The namespace qualifier is needed: the member of the same name would otherwise hide the free
    // function.
    orrelin::RecountIconFilter(Items(), IconFilter, IconCountMode);
    viewport()->update();
}

std::vector<T_TreeNode*> T_TreeViewEx::ActedNodes() const
{
    // Two or more selected nodes are acted on together; otherwise the current node alone, and with
    // no current node the result is empty.
    std::vector<T_TreeNode*> nodes;
    if (SelectionCount() >= 2) {
        for (TTreeNode* n : Selections())
            nodes.push_back(AsNode(n));
    } else if (TTreeNode* current = CurrentNode()) {
        nodes.push_back(AsNode(current));
    }
    return nodes;
}

void T_TreeViewEx::ToggleReadOnly(bool fireModified)
{
    // Each node is flipped by itself, so in a mixed selection the read-only nodes become writable
    // and the others read-only.
    for (T_TreeNode* node : ActedNodes())
        node->ReadOnly = !node->ReadOnly;
    viewport()->update();
    if (fireModified)
        DoModified();
}

void T_TreeViewEx::ToggleSelectionCheck()
{
    for (T_TreeNode* node : ActedNodes())
        ToggleNodeCheck(node);
}

void T_TreeViewEx::ToggleNodeCheck(T_TreeNode* node)
{
    if (!node)
        return;
    // The exclusive or flips the checked bit and leaves the other bits of the mark alone.
    node->SetMark(node->Mark ^ T_TreeNode::kMarkChecked);
    DoModified();
}

void T_TreeViewEx::SetSelectionFontColor(vcl::TColor color)
{
    for (T_TreeNode* node : ActedNodes())
        node->FontColor = color;
    viewport()->update();
    DoModified();
}

T_TreeNode* T_TreeViewEx::CopyNode(T_TreeNode* target, T_TreeNode* source, bool withChildren, uint8_t mode, bool select)
{
    // The target must be a valid node of this tree, while the source is only required not to be
    // null.
    if (!IsNodeValid(target) || !source)
        throw vcl::Exception("Assertion failure (_TreeViewEx)");
    const auto copyAttachments = [this](T_TreeNode& from, T_TreeNode& to) {
        if (OnCopyAttachments)
            OnCopyAttachments(this, &from, &to);
    };
    T_TreeNode* copy = CopyNodeTo(*target, *source, mode, withChildren, copyAttachments);
    if (!copy)
        return nullptr;
    DoModified();
    if (select) {
        SelectNode(copy);
        MakeVisible(copy);
        // The copy takes over the source's expansion only when it is also selected.
        copy->SetExpanded(source->Expanded());
    }
    return copy;
}

T_TreeNode* T_TreeViewEx::FindNode(std::string_view name, TTreeNode* start, bool byPath) const
{
    return AsNode(orrelin::FindNode(Items(), name, start, byPath));
}

std::vector<TTreeNode*> T_TreeViewEx::SortedSelection() const
{
    std::vector<TTreeNode*> nodes = Selections();
    // Nodes are ordered by Index() alone; the stable sort keeps nodes with equal indexes in the
    // order Selections() gave them.
    std::stable_sort(nodes.begin(), nodes.end(), [](const TTreeNode* a, const TTreeNode* b) { return a->Index() < b->Index(); });
    return nodes;
}

void T_TreeViewEx::BeginMultiSelectLock()
{
    // Locks nest: only the outermost one switches multi-select off, and only its matching end
    // switches it on again.
    if (multiSelectLock_++ == 0)
        SetMultiSelect(false);
}

void T_TreeViewEx::EndMultiSelectLock()
{
    if (multiSelectLock_ > 0 && --multiSelectLock_ == 0)
        SetMultiSelect(true);
}

void T_TreeViewEx::ClearSelection(bool keepPrimary)
{
    T_TreeView::ClearSelection(keepPrimary);
    SetRightClickSelect(true);
}

void T_TreeViewEx::SelectNode(TTreeNode* node)
{
    // Multi-select is off during the base call. The catch block balances the lock, since a count
    // left above zero would keep multi-select off for good.
    BeginMultiSelectLock();
    try {
        T_TreeView::SelectNode(node);
    } catch (...) {
        EndMultiSelectLock();
        throw;
    }
    EndMultiSelectLock();
}

void T_TreeViewEx::Change(TTreeNode* node)
{
    // A change without Shift or Ctrl ends a multiple selection: only the primary node stays
    // selected before the base class reacts.
    if (SelectionCount() >= 2 && !(SelectionModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        ClearSelection(true);
    T_TreeView::Change(node);
}

void T_TreeViewEx::DeleteSelection()
{
    // A node whose ancestor is selected too goes with that ancestor. Looked up by set: a
    // selection may hold thousands of nodes.
    const std::vector<TTreeNode*> selection = SortedSelection();
    const std::unordered_set<const TTreeNode*> selected(selection.begin(), selection.end());
    std::vector<TTreeNode*> doomed;
    // With A, its child A1 and A's sibling B selected, doomed holds A and B. Deleting A1 as well
    // would use a pointer already freed along with A.
    for (TTreeNode* node : selection) {
        bool withAncestor = false;
        for (const TTreeNode* up = node->Parent(); up && !withAncestor; up = up->Parent())
            withAncestor = selected.contains(up);
        if (!withAncestor)
            doomed.push_back(node);
    }
    // One deletion: what shows the nodes takes them out together.
    Deleting([&] {
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
            (*it)->Delete();
    });
    DoModified();
}

void T_TreeViewEx::MoveSelection(uint8_t command)
{
    const std::vector<TTreeNode*> list = SortedSelection();
    if (list.empty())
        return;
    // The first node's expansion is noted before the move and set again afterwards, since moving
    // may alter it.
    const bool expanded = list.front()->Expanded();
    const T_NodeMover move = [this](TTreeNode* node, TTreeNode* target, TNodeAttachMode mode) { MoveNode(node, target, mode); };
    bool moved = false;
    {
        ItemsUpdate update(Items());
        HistoryLock lock(*this);
        switch (command) {
        case eTREE_DOWN:
            moved = MoveNodesDown(list, move);
            break;
        case eTREE_UP:
            moved = MoveNodesUp(list, move);
            break;
        case eTREE_LEVELDOWN:
            moved = MoveNodesLevelDown(list, move);
            break;
        // ExecuteCommand passes four commands, so eTREE_LEVELUP is the one that arrives here.
        default:
            moved = MoveNodesLevelUp(list, CurrentNode(), move);
            break;
        }
    }
    list.front()->SetExpanded(expanded);
    SelectNode(list.front());
    Change(Selected());
    if (moved)
        DoModified();
}

void T_TreeViewEx::ExecuteCommand(uint8_t command, TTreeNode* node)
{
    ChangeLock lock(*this);
    if (SelectionCount() >= 2) {
        // While a caption is being edited, the delete command goes to the base class instead of
        // removing the selected nodes.
        if (command == eTREE_DELETE && !IsEditing()) {
            DeleteSelection();
            return;
        }
        if (command == eTREE_DOWN || command == eTREE_LEVELUP || command == eTREE_LEVELDOWN || command == eTREE_UP) {
            MoveSelection(command);
            return;
        }
    }
    T_TreeView::ExecuteCommand(command, node);
    // Under a lock multi-select has to stay off, so the switch off and on again is left out.
    if (command == eTREE_NEW && multiSelectLock_ == 0) {
        SetMultiSelect(false);
        SetMultiSelect(true);
    }
}

void T_TreeViewEx::DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept)
{
    if (SelectionCount() >= 2) {
        TTreeNode* target = GetNodeAt(x, y);
        bool below = false;
        if (target) {
            // A node cannot move into its own subtree, so a target below any selected node is
            // refused, as is a point with no node. The drop target and insert mark are cleared so
            // that no stale hint remains.
            for (TTreeNode* s : Selections())
                below = below || target->HasAsParent(s);
        }
        if (!target || below) {
            accept = false;
            SetDropTarget(nullptr);
            SetInsertMark(nullptr, false);
            return;
        }
    }
    T_TreeView::DragOver(source, x, y, state, accept);
}

void T_TreeViewEx::DragDrop(QObject* source, int x, int y)
{
    // Target and expansion are read before anything moves, because OnNodeDropped is to report the
    // state from before the drop.
    TTreeNode* target = DropTarget();
    const bool wasExpanded = target && target->Expanded();
    if (SelectionCount() < 2) {
        T_TreeView::DragDrop(source, x, y);
        if (OnNodeDropped)
            OnNodeDropped(this, source, x, y, AsNode(target), wasExpanded);
        return;
    }
    // Several nodes can be dropped only from this same tree, and a level 0 target accepts them
    // only at drop position 1.
    if (source != this || !target || (target->Level() == 0 && DropPosition() != 1))
        return;
    const std::vector<TTreeNode*> list = SortedSelection();
    {
        ItemsUpdate update(Items());
        HistoryLock lock(*this);
        DropNodes(list, target, DropPosition(),
                  [this](TTreeNode* node, TTreeNode* to, TNodeAttachMode mode) { MoveNode(node, to, mode); });
    }
    Change(Selected());
    DoModified();
    // The nodes have already been moved, so this call bypasses T_TreeView::DragDrop, which the
    // single-node route uses.
    vcl::TTreeView::DragDrop(source, x, y);
    if (OnNodeDropped)
        OnNodeDropped(this, source, x, y, AsNode(target), wasExpanded);
    viewport()->update();
}

void T_TreeViewEx::DoEndDrag(QObject* target, int x, int y)
{
    T_TreeView::DoEndDrag(target, x, y);
    window()->update();
}

void T_TreeViewEx::DoContextPopup(QPoint pos, bool& handled)
{
    T_TreeView::DoContextPopup(pos, handled);
    viewport()->update();
}

bool T_TreeViewEx::CanCollapse(TTreeNode* node)
{
    const bool allow = T_TreeView::CanCollapse(node);
    RecountCollapsing(*AsNode(node), IconFilter, IconCountMode);
    return allow;
}

void T_TreeViewEx::CustomDrawItem(TTreeNode* node, vcl::TTreeItemDraw& draw)
{
    if (updateCount_ > 0 || !node)
        return;
    T_TreeNode* n = AsNode(node);
    if (const QPixmap* glyph =
            ChooseNodeGlyph(n->ReadOnly, !n->Attachments.empty(), ReadOnlyGlyph, AttachGlyph, ReadOnlyAttachGlyph))
        draw.After.push_back({*glyph, {}, {}});
    if (std::string marker = IconFilterMarker(*n, IconFilter); !marker.empty())
        draw.After.push_back({QPixmap(), std::move(marker), QColor(Qt::blue)});

    // During a drag the drop target alone is painted as selected, which hides the real selection
    // until the drag ends.
    bool selected = false;
    if (DropTarget())
        selected = node == DropTarget();
    else if (SelectionCount() < 2)
        selected = node == Selected() && IsSelected(node);
    else
        selected = IsSelected(node);
    const T_ItemColors colors =
        NodeItemColors(n->FontColor, selected, draw.Focused, Color(), InactiveSelectionColor, TreeForeColor);
    draw.Selected = selected;
    draw.TextColor = vcl::ToQColor(colors.Text);
    draw.BackColor = vcl::ToQColor(colors.Back);
    T_TreeView::CustomDrawItem(node, draw);  // the drawing event may adjust what the tree chose
}

// Picks the picture drawn after a caption, or null for none. With both states, a combined picture
// that is not transparent gives way to the read-only one. Attachments alone need a transparent
// glyph; read-only alone does not. The result points into one of the arguments, so it lives only
// as long as that glyph.
const QPixmap* ChooseNodeGlyph(bool readOnly, bool hasAttachments, const T_NodeGlyph& readOnlyGlyph,
                               const T_NodeGlyph& attachGlyph, const T_NodeGlyph& readOnlyAttachGlyph)
{
    const T_NodeGlyph* glyph = nullptr;
    if (readOnly && hasAttachments) {
        glyph = &readOnlyAttachGlyph;
        if (!glyph->Picture.isNull() && !glyph->Transparent)
            glyph = &readOnlyGlyph;
    } else if (hasAttachments) {
        glyph = attachGlyph.Transparent ? &attachGlyph : nullptr;
    } else if (readOnly) {
        glyph = &readOnlyGlyph;
    }
    return glyph && !glyph->Picture.isNull() ? &glyph->Picture : nullptr;
}

T_TreeNodeList::~T_TreeNodeList()
{
    Clear();
}

void T_TreeNodeList::Clear()
{
    lost_ = false;
    nodes_.clear();
    // Unregistering here, also on the destructor's way through, keeps the tree from notifying a
    // destroyed list.
    if (tree_)
        tree_->RemoveNodeList(this);
    tree_ = nullptr;
}

void T_TreeNodeList::NodeDeleted(const TTreeNode* node)
{
    std::erase(nodes_, node);
    // Losing the last node this way unregisters the list and leaves lost_ false; only the tree's
    // destructor sets it.
    if (nodes_.empty())
        Clear();
}

void T_TreeNodeList::AssignSelection(T_TreeViewEx& tree, bool cut)
{
    // Earlier nodes and any tie to another tree are dropped before the new selection is taken.
    Clear();
    if (tree.SelectionCount() < 2) {
        if (TTreeNode* current = tree.CurrentNode())
            nodes_.push_back(T_TreeViewEx::AsNode(current));
    } else {
        for (TTreeNode* node : tree.SortedSelection())
            nodes_.push_back(T_TreeViewEx::AsNode(node));
    }
    for (T_TreeNode* node : nodes_)
        node->SetCut(cut);
    // An empty list is not registered, so tree_ is set only while there are nodes to watch.
    if (!nodes_.empty()) {
        tree_ = &tree;
        tree.AddNodeList(this);
    }
}

bool T_TreeNodeList::HasAncestorOf(const TTreeNode* node) const
{
    return node && std::any_of(nodes_.begin(), nodes_.end(), [node](const T_TreeNode* n) { return node->HasAsParent(n); });
}

bool T_TreeNodeList::AnyHasChildren() const
{
    return std::any_of(nodes_.begin(), nodes_.end(), [](const T_TreeNode* n) { return n->HasChildren(); });
}

} // namespace orrelin
