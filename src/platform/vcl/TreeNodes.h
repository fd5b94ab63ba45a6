#pragma once
// The nodes of a tree view, kept apart from any widget so that notebooks, the grep tool and
// tests hold and walk trees headless. A view (QTreeView over a model adapter) shows them and
// learns of every change through the container's observer.
//
// A TTreeNodes container owns every node; nodes own their children. The absolute index of a
// node is its position in pre-order over all nodes of the container.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TTreeNodes;

// Where MoveTo puts a node relative to its destination.
enum class TNodeAttachMode {
    naAdd,            // last sibling of the destination
    naAddFirst,       // first sibling of the destination
    naAddChild,       // last child of the destination
    naAddChildFirst,  // first child of the destination
    naInsert,         // just before the destination
};

class TTreeNode {
public:
    explicit TTreeNode(TTreeNodes* owner) : owner_(owner) {}
    // Frees the subtree without recursing, so that no depth of tree can exhaust the stack.
    virtual ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    // Shown state; every setter tells the container's observer.
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    int OverlayIndex() const { return overlayIndex_; }  // -1: none
    void SetOverlayIndex(int index);
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    bool Cut() const { return cut_; }  // drawn dimmed
    void SetCut(bool cut);
    bool DropTarget() const { return dropTarget_; }
    void SetDropTarget(bool dropTarget);

    // The object the program keeps with the node.
    std::any Data;

    TTreeNodes* Owner() const { return owner_; }
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    bool HasChildren() const { return !children_.empty(); }
    TTreeNode* Item(int index) const { return children_.at(static_cast<size_t>(index)).get(); }
    TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in pre-order over the whole container, or nullptr after the last.
    TTreeNode* GetNext() const;
    // The previous node in pre-order, or nullptr before the first.
    TTreeNode* GetPrev() const;
    int Index() const { return index_; }  // position among its siblings
    int Level() const;                    // 0 for a top-level node
    int AbsoluteIndex() const;
    bool HasAsParent(const TTreeNode* ancestor) const;  // `ancestor` is above this node

    // Removes this node with its subtree from the container; `this` is gone afterwards.
    void Delete();
    void DeleteChildren();

    // Moves this node with its subtree; a nullptr destination means the top level (naInsert:
    // after the last top-level node). Nothing happens when the destination lies in another
    // container, or would put the node into itself or below itself.
    void MoveTo(TTreeNode* destination, TNodeAttachMode mode);

    // <0, 0, >0 for two nodes.
    using TCompare = std::function<int(const TTreeNode& a, const TTreeNode& b)>;
    // Orders the children (with `recurse`, every level below) by `compare`; equal nodes keep
    // their order.
    void CustomSort(const TCompare& compare, bool recurse = false);
    // By caption in the locale's collation (AnsiCompareStr).
    void AlphaSort(bool recurse = false);

private:
    friend class TTreeNodes;
    std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;
    void Changed();
    static void SortSiblings(std::vector<std::unique_ptr<TTreeNode>>& nodes, const TCompare& compare);

    TTreeNodes* owner_;
    TTreeNode* parent_ = nullptr;
    int index_ = 0;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    std::string text_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int overlayIndex_ = -1;
    bool expanded_ = false;
    bool cut_ = false;
    bool dropTarget_ = false;
    bool linked_ = false;  // in the container; a node still being made tells no observer
};

// Told of every change of a container: a view keeps its model in step through it.
class TTreeNodesObserver {
public:
    virtual ~TTreeNodesObserver() = default;
    virtual void NodeInserting(TTreeNode* /*parent*/, int /*index*/) {}
    virtual void NodeInserted(TTreeNode* /*node*/) {}
    // `node` with its subtree is about to go; it is still in place.
    virtual void NodeRemoving(TTreeNode* /*node*/) {}
    virtual void NodeRemoved(TTreeNode* /*parent*/, int /*index*/) {}
    virtual void NodeChanged(TTreeNode* /*node*/) {}
    // Asked before a node expands or collapses; false keeps the node as it is.
    virtual bool NodeExpanding(TTreeNode* /*node*/, bool /*expand*/) { return true; }
    // `node` with its subtree goes to `index` among the children of `parent` (top level when
    // nullptr); `index` counts the siblings without the node itself.
    virtual void NodeMoving(TTreeNode* /*node*/, TTreeNode* /*parent*/, int /*index*/) {}
    virtual void NodeMoved(TTreeNode* /*node*/) {}
    // Siblings are about to be reordered (sorting); every node stays under its parent.
    virtual void LayoutChanging() {}
    virtual void LayoutChanged() {}
    // Every node is about to go.
    virtual void NodesClearing() {}
    virtual void NodesCleared() {}
    // The outermost BeginUpdate and EndUpdate of the container.
    virtual void UpdateBegun() {}
    virtual void UpdateEnded() {}
};

class TTreeNodes {
public:
    // Makes the nodes of this container; a tree whose nodes carry more (the notebook's nodes)
    // installs its own factory.
    using NodeFactory = std::function<std::unique_ptr<TTreeNode>(TTreeNodes*)>;

    TTreeNodes() = default;
    virtual ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    void SetNodeFactory(NodeFactory factory) { factory_ = std::move(factory); }
    void SetObserver(TTreeNodesObserver* observer) { observer_ = observer; }
    TTreeNodesObserver* Observer() const { return observer_; }

    // `parent` nullptr: at the top level.
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // A new last sibling of `sibling` (top level when nullptr).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    // A new node just before `sibling` (last top-level node when nullptr).
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);

    void Delete(TTreeNode* node) { node->Delete(); }
    void Clear();
    // Moves every node of `from` here, after the last top-level node, in its order and with its
    // subtrees; `from` is left empty. Each container tells its own observer.
    void TakeNodes(TTreeNodes& from);

    // Nest; the observer hears of the outermost pair only, so that a view rebuilds once after
    // a bulk change.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    int Count() const { return count_; }  // all nodes
    TTreeNode* GetFirstNode() const { return top_.empty() ? nullptr : top_.front().get(); }
    int TopCount() const { return static_cast<int>(top_.size()); }
    TTreeNode* TopItem(int index) const { return top_.at(static_cast<size_t>(index)).get(); }
    // The node at `absoluteIndex` in pre-order, or nullptr when out of range.
    TTreeNode* Item(int absoluteIndex) const;
    // Changes whenever a node is added, removed, moved or the siblings are reordered, so that a
    // cache of node positions can tell that it went stale.
    uint64_t Generation() const { return generation_; }

protected:
    // Takes `node` with its subtree out of its place and puts it at `position` among the
    // children of `parent` (top level when nullptr). The caller makes sure `parent` is not
    // `node` or below it.
    void MoveNode(TTreeNode* node, TTreeNode* parent, size_t position);

private:
    friend class TTreeNode;
    TTreeNode* InsertAt(TTreeNode* parent, size_t position, const std::string& text);
    std::unique_ptr<TTreeNode> Detach(TTreeNode* node);
    void Attach(std::unique_ptr<TTreeNode> node, TTreeNode* parent, size_t position);
    // Take a node out and put it in without telling anyone (Detach and Attach tell).
    std::unique_ptr<TTreeNode> Unlink(TTreeNode* node);
    void Link(std::unique_ptr<TTreeNode> node, TTreeNode* parent, size_t position);
    std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(TTreeNode* parent) { return parent ? parent->children_ : top_; }
    static void Renumber(std::vector<std::unique_ptr<TTreeNode>>& siblings, size_t from);
    static int SubtreeSize(const TTreeNode* node);

    NodeFactory factory_;
    TTreeNodesObserver* observer_ = nullptr;
    int updateCount_ = 0;
    uint64_t generation_ = 0;
    std::vector<std::unique_ptr<TTreeNode>> top_;
    int count_ = 0;
};

} // namespace vcl
