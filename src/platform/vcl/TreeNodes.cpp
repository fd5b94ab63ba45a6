/*
 * Keeps a tree as nested vectors of owning pointers, in which each node also stores its parent and
 * its index among its siblings. Adding, deleting and moving go through Link and Unlink, which
 * renumber the siblings and raise generation_; Attach, Detach and MoveNode wrap these with a call
 * to the observer before and after. Sorting and clearing work on the vectors directly and raise
 * generation_ themselves. count_ must follow whenever a subtree enters or leaves, because Item
 * relies on it. Walks over whole subtrees use an explicit stack instead of recursion.
 */
#include "platform/vcl/TreeNodes.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>

namespace vcl {

TTreeNode::~TTreeNode()
{
    std::vector<std::unique_ptr<TTreeNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        // Drops the emptied pointers. `node` is destroyed at the end of this pass, and its own
        // destructor then finds no children, so destructors never nest deeper than one level.
        node->children_.clear();
    }
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const
{
    // Valid only while the node is in place: Unlink clears parent_, and a loose node would be
    // taken for a top-level one.
    return parent_ ? parent_->children_ : owner_->top_;
}

void TTreeNode::Changed()
{
    // A node that a factory is still filling in has not been announced by NodeInserted, so the
    // observer must not hear of its changes yet.
    if (!linked_)
        return;
    if (TTreeNodesObserver* observer = owner_->Observer())
        observer->NodeChanged(this);
}

void TTreeNode::SetText(std::string text)
{
    if (text == text_)
        return;
    text_ = std::move(text);
    Changed();
}

// Setting the value a node already has tells nobody, which spares the view needless repaints.
#define ORRELIN_NODE_SETTER(Name, Type, member) \
    void TTreeNode::Set##Name(Type value)       \
    {                                           \
        if (member == value)                    \
            return;                             \
        member = value;                         \
        Changed();                              \
    }
ORRELIN_NODE_SETTER(ImageIndex, int, imageIndex_)
ORRELIN_NODE_SETTER(SelectedIndex, int, selectedIndex_)
ORRELIN_NODE_SETTER(OverlayIndex, int, overlayIndex_)
ORRELIN_NODE_SETTER(Cut, bool, cut_)
ORRELIN_NODE_SETTER(DropTarget, bool, dropTarget_)
#undef ORRELIN_NODE_SETTER

void TTreeNode::SetExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    // The observer is asked while expanded_ still holds the old state. If it refuses, the state
    // stays and no NodeChanged follows.
    if (linked_) {
        if (TTreeNodesObserver* observer = owner_->Observer(); observer && !observer->NodeExpanding(this, expanded))
            return;
    }
    expanded_ = expanded;
    Changed();
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const auto& siblings = Siblings();
    const size_t i = static_cast<size_t>(index_) + 1;
    return i < siblings.size() ? siblings[i].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    return index_ > 0 ? Siblings()[static_cast<size_t>(index_ - 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!children_.empty())
        return children_.front().get();
    // Without children, the next node is the next sibling of the nearest ancestor that has one,
    // counting the node itself. If A has the one child B and is followed by C, B finds no sibling,
    // climbs to A and returns C.
    for (const TTreeNode* n = this; n; n = n->parent_) {
        if (TTreeNode* next = n->GetNextSibling())
            return next;
    }
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const
{
    TTreeNode* prev = GetPrevSibling();
    if (!prev)
        return parent_;
    // The node just before this one in pre-order is the last, deepest descendant of the previous
    // sibling, not that sibling itself.
    while (prev->HasChildren())
        prev = prev->GetLastChild();
    return prev;
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

int TTreeNode::AbsoluteIndex() const
{
    // The nodes before this one: its earlier siblings with their subtrees, and the same for
    // every ancestor, plus the ancestors themselves.
    int index = 0;
    // For top nodes A with two children and B with one child C, C adds 1 for its parent B, then B
    // adds 3 for the subtree of A, giving 4. Nothing is cached, so the cost grows with the nodes
    // that lie before.
    for (const TTreeNode* n = this; n; n = n->parent_) {
        const auto& siblings = n->Siblings();
        for (int i = 0; i < n->index_; ++i)
            index += TTreeNodes::SubtreeSize(siblings[static_cast<size_t>(i)].get());
        if (n->parent_)
            ++index;
    }
    return index;
}

bool TTreeNode::HasAsParent(const TTreeNode* ancestor) const
{
    // Starts at the parent, so a node is not its own ancestor; MoveTo tests that case separately.
    for (const TTreeNode* p = parent_; p; p = p->parent_) {
        if (p == ancestor)
            return true;
    }
    return false;
}

void TTreeNode::DeleteChildren()
{
    // Taking the last child leaves no later siblings to shift or renumber. The observer hears of
    // each child on its own.
    while (!children_.empty())
        children_.back()->Delete();
}

void TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode)
{
    if (destination && destination->owner_ != owner_)
        return;
    // Stands for "after the last sibling"; MoveNode cuts it down to the real number of siblings.
    constexpr size_t kEnd = static_cast<size_t>(-1);
    TTreeNode* parent = nullptr;
    size_t position = kEnd;
    switch (mode) {
    case TNodeAttachMode::naAdd:
    case TNodeAttachMode::naAddFirst:
        parent = destination ? destination->parent_ : nullptr;
        position = mode == TNodeAttachMode::naAdd ? kEnd : 0;
        break;
    case TNodeAttachMode::naAddChild:
    case TNodeAttachMode::naAddChildFirst:
        parent = destination;
        position = mode == TNodeAttachMode::naAddChild ? kEnd : 0;
        break;
    case TNodeAttachMode::naInsert:
        if (destination == this)
            return;
        if (destination) {
            parent = destination->parent_;
            // The place counts the siblings without this node.
            position = static_cast<size_t>(destination->index_);
            // Taking this node out moves later siblings down by one. To put A before D in A B C D,
            // D's index 3 becomes 2, which gives B C A D.
            if (parent_ == parent && index_ < destination->index_)
                --position;
        }
        break;
    }
    // Putting a node below itself would cut the subtree off from the container, as the new parent
    // would leave together with the node.
    if (parent == this || (parent && parent->HasAsParent(this)))
        return;
    owner_->MoveNode(this, parent, position);
}

void TTreeNode::SortSiblings(std::vector<std::unique_ptr<TTreeNode>>& nodes, const TCompare& compare)
{
    // Only the owning pointers change places; the nodes stay at their addresses, so pointers held
    // elsewhere remain valid. Their index_ values are wrong until Renumber has run.
    std::stable_sort(nodes.begin(), nodes.end(), [&compare](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
    TTreeNodes::Renumber(nodes, 0);
}

void TTreeNode::CustomSort(const TCompare& compare, bool recurse)
{
    // Read once, so that the observer told of LayoutChanging is also the one told of
    // LayoutChanged.
    TTreeNodesObserver* observer = linked_ ? owner_->Observer() : nullptr;
    if (observer)
        observer->LayoutChanging();
    ++owner_->generation_;
    // Sorts the children of this node, not its own place among its siblings. With `recurse` the
    // children are pushed after their level is sorted, and each then has its own children sorted.
    std::vector<TTreeNode*> pending{this};
    while (!pending.empty()) {
        TTreeNode* node = pending.back();
        pending.pop_back();
        SortSiblings(node->children_, compare);
        if (recurse) {
            for (const auto& child : node->children_)
                pending.push_back(child.get());
        }
    }
    if (observer)
        observer->LayoutChanged();
}

void TTreeNode::AlphaSort(bool recurse)
{
    // AnsiCompareStr gives 0 only for captions with identical bytes, so only those depend on the
    // sort being stable.
    CustomSort([](const TTreeNode& a, const TTreeNode& b) { return AnsiCompareStr(a.Text(), b.Text()); }, recurse);
}

void TTreeNode::Delete()
{
    TTreeNodes* owner = owner_;
    // Detach has already told the observer of the removal when it returns, so the memory is freed
    // only after NodeRemoved.
    std::unique_ptr<TTreeNode> self = owner->Detach(this);
    // `self` goes out of scope here and frees the subtree.
}

TTreeNodes::~TTreeNodes()
{
    // Makes the Clear below silent, so an observer that was destroyed before the container is not
    // called.
    observer_ = nullptr;
    Clear();
}

int TTreeNodes::SubtreeSize(const TTreeNode* node)
{
    // A leaf is answered without allocating the stack; the count includes the node itself.
    if (node->children_.empty())
        return 1;
    int size = 0;
    std::vector<const TTreeNode*> pending{node};
    while (!pending.empty()) {
        const TTreeNode* n = pending.back();
        pending.pop_back();
        ++size;
        for (const auto& child : n->children_)
            pending.push_back(child.get());
    }
    return size;
}

void TTreeNodes::Renumber(std::vector<std::unique_ptr<TTreeNode>>& siblings, size_t from)
{
    for (size_t i = from; i < siblings.size(); ++i)
        siblings[i]->index_ = static_cast<int>(i);
}

// `position` must be at most the number of children; Attach and MoveNode clip it before they call.
void TTreeNodes::Link(std::unique_ptr<TTreeNode> node, TTreeNode* parent, size_t position)
{
    ++generation_;
    auto& children = ChildrenOf(parent);
    node->parent_ = parent;
    node->linked_ = true;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
    // The new node and the siblings behind it have shifted; those before `position` keep their
    // index.
    Renumber(children, position);
}

std::unique_ptr<TTreeNode> TTreeNodes::Unlink(TTreeNode* node)
{
    ++generation_;
    // Looked up before parent_ is cleared below, which would otherwise lead to the top level.
    // index_ must be exact here, as it picks the pointer that is taken out.
    auto& siblings = ChildrenOf(node->parent_);
    const size_t position = static_cast<size_t>(node->index_);
    std::unique_ptr<TTreeNode> owned = std::move(siblings[position]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(position));
    Renumber(siblings, position);
    node->parent_ = nullptr;
    return owned;
}

void TTreeNodes::Attach(std::unique_ptr<TTreeNode> node, TTreeNode* parent, size_t position)
{
    // Clipped before the observer is told, so that NodeInserting names the place the node really
    // gets.
    position = std::min(position, ChildrenOf(parent).size());
    if (observer_)
        observer_->NodeInserting(parent, static_cast<int>(position));
    TTreeNode* raw = node.get();
    // Counts the whole subtree, because TakeNodes attaches nodes that bring descendants along.
    // NodeInserting still sees the old count, NodeInserted the new one.
    count_ += SubtreeSize(raw);
    Link(std::move(node), parent, position);
    if (observer_)
        observer_->NodeInserted(raw);
}

std::unique_ptr<TTreeNode> TTreeNodes::Detach(TTreeNode* node)
{
    if (observer_)
        observer_->NodeRemoving(node);
    // Kept for NodeRemoved, since Unlink clears the parent and closes the gap.
    TTreeNode* parent = node->parent_;
    const int position = node->index_;
    count_ -= SubtreeSize(node);
    std::unique_ptr<TTreeNode> owned = Unlink(node);
    if (observer_)
        observer_->NodeRemoved(parent, position);
    return owned;
}

void TTreeNodes::MoveNode(TTreeNode* node, TTreeNode* parent, size_t position)
{
    // Within the same parent the node does not count itself: among four siblings the last place is
    // 3. count_ is left alone, as no node enters or leaves.
    const size_t others = ChildrenOf(parent).size() - (node->parent_ == parent ? 1 : 0);
    position = std::min(position, others);
    if (observer_)
        observer_->NodeMoving(node, parent, static_cast<int>(position));
    std::unique_ptr<TTreeNode> owned = Unlink(node);
    Link(std::move(owned), parent, position);
    if (observer_)
        observer_->NodeMoved(node);
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, size_t position, const std::string& text)
{
    std::unique_ptr<TTreeNode> node = factory_ ? factory_(this) : std::make_unique<TTreeNode>(this);
    // Written directly, before the node is linked, so the caption is already there when
    // NodeInserted arrives and no NodeChanged is sent. A factory must return a node, as it is used
    // without a test.
    node->text_ = text;
    TTreeNode* raw = node.get();
    Attach(std::move(node), parent, position);
    return raw;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    return InsertAt(parent, ChildrenOf(parent).size(), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) { return InsertAt(parent, 0, text); }

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text)
{
    return AddChild(sibling ? sibling->Parent() : nullptr, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text)
{
    if (!sibling)
        return AddChild(nullptr, text);
    // Taking the sibling's own index pushes it and those behind it one place on.
    return InsertAt(sibling->Parent(), static_cast<size_t>(sibling->Index()), text);
}

void TTreeNodes::Clear()
{
    // One pair of calls covers the whole container; there is no NodeRemoving for single nodes.
    if (observer_)
        observer_->NodesClearing();
    top_.clear();
    count_ = 0;
    ++generation_;
    if (observer_)
        observer_->NodesCleared();
}

void TTreeNodes::TakeNodes(TTreeNodes& from)
{
    if (&from == this || from.top_.empty())
        return;
    if (from.observer_)
        from.observer_->NodesClearing();
    std::vector<std::unique_ptr<TTreeNode>> taken = std::move(from.top_);
    // A moved-from vector is valid but its content is not specified in general, so it is emptied
    // explicitly before the observer of `from` looks at it.
    from.top_.clear();
    from.count_ = 0;
    ++from.generation_;
    if (from.observer_)
        from.observer_->NodesCleared();
    for (std::unique_ptr<TTreeNode>& top : taken) {
        std::vector<TTreeNode*> pending{top.get()};
        while (!pending.empty()) {
            TTreeNode* node = pending.back();
            pending.pop_back();
            // The whole subtree must name its new owner before Attach announces it, because
            // siblings, the observer and Delete are reached through owner_.
            node->owner_ = this;
            for (const auto& child : node->children_)
                pending.push_back(child.get());
        }
        // Appends one top-level subtree at a time, so this container's observer gets one insertion
        // for each of them, in the old order.
        Attach(std::move(top), nullptr, top_.size());
    }
}

void TTreeNodes::BeginUpdate()
{
    // The counter holds nothing back: Attach, Detach and the others still call the observer
    // between the two ends. It only marks the bulk change, which the observer may use to put off
    // its work.
    if (updateCount_++ == 0 && observer_)
        observer_->UpdateBegun();
}

void TTreeNodes::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the counter cannot go negative and spoil the next pair.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0 && observer_)
        observer_->UpdateEnded();
}

TTreeNode* TTreeNodes::Item(int absoluteIndex) const
{
    // This test also ends the loop below: as long as count_ matches the tree, some sibling on each
    // level holds the remaining index.
    if (absoluteIndex < 0 || absoluteIndex >= count_)
        return nullptr;
    // Descend by subtree sizes: skip whole subtrees that lie before the index.
    const std::vector<std::unique_ptr<TTreeNode>>* level = &top_;
    int remaining = absoluteIndex;
    while (true) {
        for (const auto& node : *level) {
            const int size = SubtreeSize(node.get());
            if (remaining < size) {
                if (remaining == 0)
                    return node.get();
                // Steps past the node itself before going down. With A holding two children, index
                // 2 enters A with 1 left, passes the first child, and returns the second at 0.
                --remaining;
                level = &node->children_;
                break;
            }
            remaining -= size;
        }
    }
}

} // namespace vcl
