#pragma once
// The parts of TListView that stay behind it: the model over the owner's data, the selection
// model that turns batches of Qt selection changes into the library's item notices, the delegate
// that draws items and edits captions, and the header that draws the column images. Only
// ListView.cpp includes this.

#include "platform/vcl/RowIntervals.h"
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

// The selection of a list of rows. It is kept here as runs of rows and worked out on them: Qt's
// own selection ranges are merged pairwise, which grows with the square of the ranges once a
// selection is scattered over thousands of runs (after a sort that kept part of the rows
// selected). Qt's selection mirrors the runs, for drawing; what changes it from outside (rows
// removed, a reset) is taken over from it.
//
// Every change of the selection or the current row runs in a batch of the view; at the end of
// the outermost batch the view compares the states before and after, asks and tells.
class TListSelectionModel final : public QItemSelectionModel {
public:
    TListSelectionModel(TListView* view, QAbstractItemModel* model);

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clearCurrentIndex() override;
    void reset() override;

    // `rows` selected or deselected as one command (in a batch of the view).
    void SelectRows(const TRowIntervals& rows, QItemSelectionModel::SelectionFlags command);
    // Changes without a batch or notices (restoring, dropping states).
    void SilentSetRows(const TRowIntervals& rows);
    void SilentSetCurrent(const QModelIndex& index) { QItemSelectionModel::setCurrentIndex(index, NoUpdate); }
    void SilentClearCurrent() { QItemSelectionModel::clearCurrentIndex(); }

    const TRowIntervals& Rows() const { return rows_; }

    int batch = 0;
    TRowIntervals before;
    int beforeFocus = -1;

private:
    // A command as Qt's selection model carries it out: Clear empties the selection; a command
    // without Current first makes the selection so far the base; Select, Deselect or Toggle then
    // lays its rows onto the base, and a later command with Current replaces those rows.
    void Apply(TRowIntervals rows, QItemSelectionModel::SelectionFlags command);
    void Publish(bool whole = false);
    void Adopt();
    TRowIntervals Clipped(TRowIntervals rows) const;

    TListView* view_;
    TRowIntervals base_;
    TRowIntervals current_;
    TRowsOperation currentOperation_ = TRowsOperation::Unite;
    TRowIntervals rows_;       // base_ with current_ laid on
    TRowIntervals published_;  // what Qt's selection holds
    int publishing_ = 0;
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
