#include "pages/NodeListView.h"

#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QKeyEvent>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

T_NodeListView::T_NodeListView(QWidget* parent) : T_ListView(parent)
{
    PushData().ByData = true;
    SetViewStyle(vcl::TViewStyle::vsReport);
    SetReadOnly(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    Columns().Add().SetCaption("タイトル"_sj);
    Columns().Items(0).SetWidth(240);
}

T_NodeListView::~T_NodeListView() = default;

void T_NodeListView::Clear()
{
    nodes_.clear();
    parent_ = nullptr;
    showingTopLevel_ = false;
    T_ListView::Clear();
}

void T_NodeListView::Rebuild(vcl::TTreeNode* parent, T_TreeNode* any)
{
    nodes_.clear();
    if (parent) {
        for (vcl::TTreeNode* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
            nodes_.push_back(static_cast<T_TreeNode*>(child));
    } else {
        vcl::TTreeNode* first = any;
        while (first && first->GetPrevSibling())
            first = first->GetPrevSibling();
        for (vcl::TTreeNode* node = first; node; node = node->GetNextSibling())
            nodes_.push_back(static_cast<T_TreeNode*>(node));
    }
    parent_ = parent;
    showingTopLevel_ = parent == nullptr;
    ClearSelection();
    SetItemCount(static_cast<int>(nodes_.size()));
    Refresh();
}

void T_NodeListView::SyncToNode(T_TreeNode* node)
{
    T_ListView::Update update(*this);  // our own selection raises no row-selection notice
    if (!node) {
        nodes_.clear();
        parent_ = nullptr;
        showingTopLevel_ = false;
        ClearSelection();
        SetItemCount(0);
        return;
    }
    vcl::TTreeNode* parent = node->vcl::TTreeNode::Parent();
    const bool sameRows = parent ? parent == parent_ : showingTopLevel_;
    if (!sameRows || IndexOfNode(node) < 0)
        Rebuild(parent, node);
    SelectItem(IndexOfNode(node));
}

void T_NodeListView::RemoveNode(const T_TreeNode* node)
{
    const int index = IndexOfNode(node);
    if (node && node == parent_) {
        // The parent of the shown rows goes with all of them.
        T_ListView::Update update(*this);
        nodes_.clear();
        parent_ = nullptr;
        ClearSelection();
        SetItemCount(0);
        return;
    }
    if (index < 0)
        return;
    T_ListView::Update update(*this);
    const int focused = ItemFocused();
    nodes_.erase(nodes_.begin() + index);
    ClearSelection();
    SetItemCount(static_cast<int>(nodes_.size()));
    Refresh();
    if (focused >= 0 && focused != index)
        SelectItem(focused > index ? focused - 1 : focused);
}

T_TreeNode* T_NodeListView::NodeAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(nodes_.size()))
        return nullptr;
    return nodes_[static_cast<size_t>(index)];
}

T_TreeNode* T_NodeListView::SelectedNode() const
{
    const int focused = ItemFocused();
    return focused >= 0 && IsItemSelected(focused) ? NodeAt(focused) : nullptr;
}

int T_NodeListView::IndexOfNode(const T_TreeNode* node) const
{
    if (!node)
        return -1;
    const auto it = std::find(nodes_.begin(), nodes_.end(), node);
    return it == nodes_.end() ? -1 : static_cast<int>(it - nodes_.begin());
}

void T_NodeListView::RefreshRows()
{
    Refresh();
}

void T_NodeListView::RefreshRow(int index)
{
    if (index >= 0 && index < ItemCount())
        UpdateItems(index, index);
}

bool T_NodeListView::OwnerDataFetch(vcl::TListItem& item) const
{
    const T_TreeNode* node = NodeAt(item.Index);
    if (!node)
        return false;
    item.Caption = node->Text();
    item.ImageIndex = node->ImageIndex();
    item.Data = const_cast<T_TreeNode*>(node);
    return true;
}

int T_NodeListView::OwnerDataFind(int start, const std::string& caption, const void* data, bool byData) const
{
    for (int i = std::max(0, start); i < static_cast<int>(nodes_.size()); ++i) {
        const T_TreeNode* node = nodes_[static_cast<size_t>(i)];
        if (byData ? node == data : node->Text() == caption)
            return i;
    }
    return -1;
}

void T_NodeListView::keyPressEvent(QKeyEvent* event)
{
    char key = 0;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            key = '\r';
        else if (event->key() == Qt::Key_Backspace)
            key = '\b';
    }
    if (key != 0 && OnKeyPress) {
        OnKeyPress(this, key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    T_ListView::keyPressEvent(event);
}

} // namespace orrelin
