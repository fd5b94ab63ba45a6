#pragma once
// The nodes of a tree view, kept apart from any widget so that notebooks, the grep tool and
// tests hold and walk trees headless. A view (QTreeView over a model adapter) shows them.
//
// A TTreeNodes container owns every node; nodes own their children. The absolute index of a
// node is its position in pre-order over all nodes of the container.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TTreeNodes;

class TTreeNode {
public:
    explicit TTreeNode(TTreeNodes* owner) : owner_(owner) {}
    virtual ~TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    std::string Text;
    int ImageIndex = -1;
    int SelectedIndex = -1;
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
    int Index() const;  // position among its siblings
    int Level() const;  // 0 for a top-level node
    int AbsoluteIndex() const;

    // Removes this node with its subtree from the container; `this` is gone afterwards.
    void Delete();
    void DeleteChildren();

private:
    friend class TTreeNodes;
    std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;

    TTreeNodes* owner_;
    TTreeNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

class TTreeNodes {
public:
    // Makes the nodes of this container; a tree whose nodes carry more (the notebook's nodes)
    // installs its own factory.
    using NodeFactory = std::function<std::unique_ptr<TTreeNode>(TTreeNodes*)>;

    TTreeNodes() = default;
    virtual ~TTreeNodes() = default;
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    void SetNodeFactory(NodeFactory factory) { factory_ = std::move(factory); }

    // `parent` nullptr: at the top level.
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // A new last sibling of `sibling` (top level when nullptr).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    // A new node just before `sibling` (last top-level node when nullptr).
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);

    void Delete(TTreeNode* node) { node->Delete(); }
    void Clear() { top_.clear(); }

    int Count() const;  // all nodes
    TTreeNode* GetFirstNode() const { return top_.empty() ? nullptr : top_.front().get(); }
    int TopCount() const { return static_cast<int>(top_.size()); }
    TTreeNode* TopItem(int index) const { return top_.at(static_cast<size_t>(index)).get(); }
    // The node at `absoluteIndex` in pre-order, or nullptr when out of range.
    TTreeNode* Item(int absoluteIndex) const;

private:
    friend class TTreeNode;
    TTreeNode* InsertAt(TTreeNode* parent, size_t position, const std::string& text);
    std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(TTreeNode* parent) { return parent ? parent->children_ : top_; }

    NodeFactory factory_;
    std::vector<std::unique_ptr<TTreeNode>> top_;
};

} // namespace vcl
