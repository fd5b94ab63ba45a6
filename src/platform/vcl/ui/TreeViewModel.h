#pragma once
// The parts of TTreeView that stay behind it: the model adapter over the node container, the
// selection model that asks before the selected node changes, and the item delegate that draws
// nodes and opens the caption editor. Only TreeView.cpp and tests of the adapter include this.

#include "platform/vcl/ui/TreeView.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>

namespace vcl {

// Rows are the children of a node (the top-level nodes under the invisible root); one column;
// the internal pointer of an index is its node. While the container is in a bulk update the
// model shows no rows, and it is rebuilt once at the end.
class TTreeNodesModel final : public QAbstractItemModel, public TTreeNodesObserver {
public:
    TTreeNodesModel(TTreeView* view, TTreeNodes* nodes) : view_(view), nodes_(nodes) {}

    // The view is going: no node is left to show.
    void Detach();
    bool Live() const { return live_; }

    QModelIndex IndexOf(const TTreeNode* node) const;
    static TTreeNode* NodeOf(const QModelIndex& index)
    {
        return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void NodeInserting(TTreeNode* parent, int index) override;
    void NodeInserted(TTreeNode* node) override;
    void NodeRemoving(TTreeNode* node) override;
    void NodeRemoved(TTreeNode* parent, int index) override;
    void NodeChanged(TTreeNode* node) override;
    bool NodeExpanding(TTreeNode* node, bool expand) override;
    void NodeMoving(TTreeNode* node, TTreeNode* parent, int index) override;
    void NodeMoved(TTreeNode* node) override;
    void LayoutChanging() override;
    void LayoutChanged() override;
    void NodesClearing() override;
    void NodesCleared() override;
    void UpdateBegun() override;
    void UpdateEnded() override;

private:
    TTreeView* view_;
    TTreeNodes* nodes_;
    bool live_ = true;  // false during a bulk update or after Detach
    bool moving_ = false;
    TTreeNode* expanding_ = nullptr;  // its expanded state is about to change
    QModelIndexList layoutSaved_;
};

// Asks the view (CanChange) before the user moves the current node; a refused change also keeps
// the selection that the same input event would have made.
class TTreeSelectionModel final : public QItemSelectionModel {
public:
    TTreeSelectionModel(TTreeView* view, QAbstractItemModel* model) : QItemSelectionModel(model, view), view_(view) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

private:
    TTreeView* view_;
    bool refused_ = false;
};

// Draws icon, overlay, caption (with the drawing hook's colours and extras), the cut and drop
// target looks; opens a line editor for captions.
class TTreeItemDelegate final : public QStyledItemDelegate {
public:
    explicit TTreeItemDelegate(TTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

private:
    TTreeView* view_;
};

} // namespace vcl
