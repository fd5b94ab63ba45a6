#include "platform/vcl/TreeNodes.h"

#include <algorithm>

namespace vcl {

std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const
{
    return parent_ ? parent_->children_ : owner_->top_;
}

int TTreeNode::Index() const
{
    const auto& siblings = Siblings();
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const auto& siblings = Siblings();
    const size_t i = static_cast<size_t>(Index()) + 1;
    return i < siblings.size() ? siblings[i].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    const int i = Index();
    return i > 0 ? Siblings()[static_cast<size_t>(i - 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!children_.empty())
        return children_.front().get();
    for (const TTreeNode* n = this; n; n = n->parent_) {
        if (TTreeNode* next = n->GetNextSibling())
            return next;
    }
    return nullptr;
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
    int index = 0;
    for (const TTreeNode* n = owner_->GetFirstNode(); n && n != this; n = n->GetNext())
        ++index;
    return index;
}

void TTreeNode::DeleteChildren() { children_.clear(); }

void TTreeNode::Delete()
{
    auto& siblings = Siblings();
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    siblings.erase(it);  // destroys this node and its subtree
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, size_t position, const std::string& text)
{
    std::unique_ptr<TTreeNode> node = factory_ ? factory_(this) : std::make_unique<TTreeNode>(this);
    node->parent_ = parent;
    node->Text = text;
    auto& children = ChildrenOf(parent);
    position = std::min(position, children.size());
    return children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), std::move(node))->get();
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
    return InsertAt(sibling->Parent(), static_cast<size_t>(sibling->Index()), text);
}

int TTreeNodes::Count() const
{
    int count = 0;
    for (const TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
        ++count;
    return count;
}

TTreeNode* TTreeNodes::Item(int absoluteIndex) const
{
    if (absoluteIndex < 0)
        return nullptr;
    TTreeNode* n = GetFirstNode();
    for (int i = 0; n && i < absoluteIndex; ++i)
        n = n->GetNext();
    return n;
}

} // namespace vcl
