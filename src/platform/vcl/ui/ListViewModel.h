#pragma once
// The parts of TListView that stay behind it: the model over the owner's data, the selection
// model that turns batches of Qt selection changes into the library's item notices, the delegate
// that draws items and edits captions, and the header that draws the column images. Only
// ListView.cpp includes this.

#include "platform/vcl/ui/ListView.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>

#include <utility>

namespace vcl {

// Flat rows 0 .. count-1; at least one column (the caption). Every cell is fetched from the
// owner through the view; the view caches one row, since painting a row asks for each of its
// cells in turn.
class TListViewModel final : public QAbstractItemModel {
public:
    explicit TListViewModel(TListView* view) : view_(view) {}

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetCount(int count);
    void SetColumnCount(int count);
    void Reset();
    void RowsChanged(int first, int last);
    void HeaderChanged(int first, int last) { emit headerDataChanged(Qt::Horizontal, first, last); }

private:
    TListView* view_;
    int rows_ = 0;
    int columns_ = 1;
};

// Merged row intervals [first, last] of a selection, ascending.
using TRowIntervals = std::vector<std::pair<int, int>>;

// Every change of the selection or the current row runs in a batch of the view; at the end of
// the outermost batch the view compares the states before and after, asks and tells.
class TListSelectionModel final : public QItemSelectionModel {
public:
    TListSelectionModel(TListView* view, QAbstractItemModel* model) : QItemSelectionModel(model, view), view_(view) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clearCurrentIndex() override;

    // Changes without a batch or notices (restoring, dropping states).
    void SilentSelect(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
    {
        QItemSelectionModel::select(selection, command);
    }
    void SilentSetCurrent(const QModelIndex& index) { QItemSelectionModel::setCurrentIndex(index, NoUpdate); }
    void SilentClearCurrent() { QItemSelectionModel::clearCurrentIndex(); }

    TRowIntervals Rows() const;

    int batch = 0;
    QItemSelection before;
    int beforeFocus = -1;

private:
    TListView* view_;
};

class TListItemDelegate final : public QStyledItemDelegate {
public:
    explicit TListItemDelegate(TListView* view) : QStyledItemDelegate(view), view_(view) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

private:
    TListView* view_;
};

// Draws a column's header image right of its caption.
class TListHeader final : public QHeaderView {
public:
    explicit TListHeader(TListView* view) : QHeaderView(Qt::Horizontal, view), view_(view) {}

    // The width that shows the section's caption whole, with the picture drawn at its right.
    int FitWidth(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TListView* view_;
};

} // namespace vcl
