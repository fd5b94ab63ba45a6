/*
 * Serves rows, cells and header captions to a Qt item view from the list view's owner, keeps the
 * row selection, and draws and edits the items. The model holds just the two counts; cell contents
 * come through the view, with text converted between Shift-JIS and QString. A selection command
 * runs through select, SelectRows and Apply, which work out runs of rows, and Publish then writes
 * them into Qt's selection. Changes that Qt makes by itself go the other way, through Adopt. An
 * edited caption passes from the delegate's editor to setData and on to the view.
 */
#include "platform/vcl/ui/ListViewModel.h"

#include "platform/win/Codepage932.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace vcl {

namespace {

Qt::Alignment ToQt(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// The list is flat, so a valid parent has no children and gets an invalid index, as does a row or
// column outside the counts.
QModelIndex TListViewModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return {};
    return createIndex(row, column);
}

QModelIndex TListViewModel::parent(const QModelIndex&) const { return {}; }

int TListViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TListViewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

// An invalid QVariant is the answer for a row the view cannot fetch and for roles not handled
// here. Column 0 is the caption and column n reads SubItems[n - 1], so column 2 shows SubItems[1];
// an item with fewer sub-items shows an empty string there.
QVariant TListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const TListItem* item = view_->Fetched(index.row());
        if (!item)
            return {};
        if (column == 0)
            return win::SjisToQString(item->Caption);
        const auto sub = static_cast<size_t>(column - 1);
        return sub < item->SubItems.size() ? win::SjisToQString(item->SubItems[sub]) : QString();
    }
    case Qt::DecorationRole: {
        if (column != 0 || !view_->smallImages_)
            return {};
        const TListItem* item = view_->Fetched(index.row());
        if (!item || item->ImageIndex < 0)
            return {};
        return view_->smallImages_->Icon(item->ImageIndex);
    }
    // The model keeps one column even when the view defines none, so the column may lie past the
    // view's column list and must be checked before it is looked up.
    case Qt::TextAlignmentRole:
        // The first column is always left aligned, as in the control.
        if (column == 0 || column >= view_->columns_.Count())
            return QVariant::fromValue(ToQt(TAlignment::taLeftJustify));
        return QVariant::fromValue(ToQt(view_->columns_[column].Alignment()));
    default:
        return {};
    }
}

// Nothing is stored here and no dataChanged is emitted: the text goes to the view, and true means
// that it was handed over.
bool TListViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole)
        return false;
    view_->EditCommitted(index.row(), win::QStringToSjis(value.toString()));
    return true;
}

QVariant TListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= view_->columns_.Count())
        return {};
    const TListColumn& column = view_->columns_[section];
    switch (role) {
    case Qt::DisplayRole:
        return win::SjisToQString(column.Caption());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQt(section == 0 ? TAlignment::taLeftJustify : column.Alignment()));
    default:
        return {};
    }
}

Qt::ItemFlags TListViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Rows come and go at the end: from 5 to 3 removes rows 3 to 4, from 3 to 5 inserts them. Qt
// requires rows_ to change between the begin and end calls, and the end call emits the signal on
// which the selection model reads its runs back.
void TListViewModel::SetCount(int count)
{
    if (count == rows_)
        return;
    if (count < rows_) {
        beginRemoveRows({}, count, rows_ - 1);
        rows_ = count;
        endRemoveRows();
    } else {
        beginInsertRows({}, rows_, count - 1);
        rows_ = count;
        endInsertRows();
    }
}

// The end calls make the selection model publish its runs again over the new width.
void TListViewModel::SetColumnCount(int count)
{
    count = std::max(1, count);
    if (count == columns_)
        return;
    if (count < columns_) {
        beginRemoveColumns({}, count, columns_ - 1);
        columns_ = count;
        endRemoveColumns();
    } else {
        beginInsertColumns({}, columns_, count - 1);
        columns_ = count;
        endInsertColumns();
    }
}

void TListViewModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// The range is cut to the rows there are: with 10 rows, -2 to 20 becomes 0 to 9. An empty list
// gives last = -1, so nothing is emitted.
void TListViewModel::RowsChanged(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (first > last)
        return;
    emit dataChanged(index(first, 0), index(last, columns_ - 1));
}

// --- the selection ---

namespace {

// Qt tells a change of the selection by comparing the old and the new ranges pairwise: each range
// of one without an equal in the other is held against all of the other's. Past this many such
// runs the selection is emptied first and filled again, two changes that cost by the runs.
constexpr size_t kDirectChangeRuns = 16;

// The runs of `a` and of `b` (both ascending) that the other does not have.
size_t UnmatchedRuns(const TRowIntervals& a, const TRowIntervals& b)
{
    size_t unmatched = 0;
    size_t i = 0;
    size_t j = 0;
    // Both lists are walked as in a merge, and two runs match only when both ends are equal. For
    // {1-2, 5-6} and {1-2, 5-7} the first runs match, 5-6 counts as one, and the 5-7 left over
    // makes two.
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
        } else if (a[i] < b[j]) {
            ++i;
            ++unmatched;
        } else {
            ++j;
            ++unmatched;
        }
    }
    return unmatched + (a.size() - i) + (b.size() - j);
}

} // namespace

TListSelectionModel::TListSelectionModel(TListView* view, QAbstractItemModel* model) : QItemSelectionModel(model, view), view_(view)
{
    // Connected after Qt's own handling of the model's changes, so that it sees their outcome.
    connect(this, &QItemSelectionModel::selectionChanged, this, [this] {
        // Publish's own write into Qt also emits selectionChanged; publishing_ is above 0 then, so
        // the echo does not overwrite base_ and current_.
        if (!publishing_)
            Adopt();
    });
    // Qt can adjust its ranges on these changes without emitting selectionChanged, so the runs are
    // read back each time.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { Adopt(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Adopt(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { Adopt(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Adopt(); });
    // Qt's ranges cover the columns there were: new columns of selected rows are selected too.
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { Publish(true); });
    connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { Publish(true); });
}

// Qt's version calls the virtual select as well, so the batch joins the move of the current row
// and the change of the selection into one.
void TListSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    view_->Batched([&] { QItemSelectionModel::setCurrentIndex(index, command); });
}

void TListSelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    select(QItemSelection(index, index), command);
}

// Columns are dropped: a range over a single cell selects its whole row. Invalid ranges and those
// of another model are skipped.
void TListSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    TRowIntervals rows;
    rows.reserve(static_cast<size_t>(selection.size()));
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid() && range.model() == model())
            rows.emplace_back(range.top(), range.bottom());
    }
    SelectRows(NormalRows(std::move(rows)), command);
}

void TListSelectionModel::SelectRows(const TRowIntervals& rows, QItemSelectionModel::SelectionFlags command)
{
    view_->Batched([&] { Apply(rows, command); });
}

void TListSelectionModel::clearCurrentIndex()
{
    view_->Batched([&] { QItemSelectionModel::clearCurrentIndex(); });
}

// The base version emits no signals, so the selectionChanged connection would miss the change.
void TListSelectionModel::reset()
{
    QItemSelectionModel::reset();
    Adopt();
}

// An example of a drag: ClearAndSelect on row 2 leaves the base empty and current_ at 2-2. Select
// with Current on 2-5 then replaces current_, giving 2-5, and the same command on 2-3 shrinks the
// selection again.
void TListSelectionModel::Apply(TRowIntervals rows, QItemSelectionModel::SelectionFlags command)
{
    if (command == NoUpdate)
        return;
    if (command & Clear) {
        base_.clear();
        current_.clear();
    }
    if (!(command & Current)) {
        // rows_ still holds the state before this command, as it is worked out only further down,
        // so Clear has to be tested again here.
        base_ = (command & Clear) ? TRowIntervals{} : rows_;
        current_.clear();
    }
    if (command & (Select | Deselect | Toggle)) {
        current_ = Clipped(std::move(rows));
        // When several operations are given, Deselect goes before Toggle, and Toggle before
        // Select.
        currentOperation_ = (command & Deselect)  ? TRowsOperation::Subtract
                            : (command & Toggle) ? TRowsOperation::Toggle
                                                 : TRowsOperation::Unite;
    }
    rows_ = current_.empty() ? base_ : CombineRows(base_, current_, currentOperation_);
    Publish();
}

void TListSelectionModel::SilentSetRows(const TRowIntervals& rows)
{
    // The rows become the base, so a following command with Current lays its rows onto them
    // instead of replacing them.
    base_ = Clipped(rows);
    current_.clear();
    rows_ = base_;
    Publish();
}

// Needs ascending runs, as it looks at the end alone. With 5 rows, {1-2, 4-8, 9-9} loses 9-9 and
// 4-8 is cut to 4-4.
TRowIntervals TListSelectionModel::Clipped(TRowIntervals rows) const
{
    const int count = model()->rowCount();
    while (!rows.empty() && rows.back().first >= count)
        rows.pop_back();
    if (!rows.empty())
        rows.back().second = std::min(rows.back().second, count - 1);
    return rows;
}

// `whole` forces the write when the columns changed: the runs are then equal to published_, but
// Qt's ranges have the wrong width.
void TListSelectionModel::Publish(bool whole)
{
    if (!whole && rows_ == published_)
        return;
    const int lastColumn = model()->columnCount() - 1;
    QItemSelection selection;
    selection.reserve(static_cast<qsizetype>(rows_.size()));
    for (const auto& [first, last] : rows_)
        selection.append(QItemSelectionRange(model()->index(first, 0), model()->index(last, std::max(0, lastColumn))));
    const bool direct =
        !whole && (published_.empty() || rows_.empty() || UnmatchedRuns(published_, rows_) <= kDirectChangeRuns);
    // A count, not a flag, so that nested calls keep the guard up until the outermost one ends;
    // the destructor lowers it on every way out.
    ++publishing_;
    struct Done {
        int& count;
        ~Done() { --count; }
    } done{publishing_};
    // Set before Qt emits its signals, so that a listener that leads back here compares with the
    // new state.
    published_ = rows_;
    if (!direct)
        QItemSelectionModel::select(QItemSelection(), Clear);
    // The base version is named outright: the override would lead back into Apply and Publish.
    QItemSelectionModel::select(selection, ClearAndSelect);
}

// Takes Qt's ranges as the truth. They become the base with nothing laid on it, and published_ is
// set too, as Qt already holds them and needs no write.
void TListSelectionModel::Adopt()
{
    TRowIntervals rows;
    for (const QItemSelectionRange& range : QItemSelectionModel::selection()) {
        if (range.isValid())
            rows.emplace_back(range.top(), range.bottom());
    }
    base_ = NormalRows(std::move(rows));
    current_.clear();
    rows_ = base_;
    published_ = rows_;
}

// Only the drawing changes: without the focus the rows lose their highlight but stay selected.
void TListItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (view_->hideSelection_ && !view_->hasFocus())
        option->state &= ~QStyle::State_Selected;
}

QWidget* TListItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    view_->EditorOpened(editor);
    return editor;
}

// The casts here and in setModelData rely on createEditor making nothing but a QLineEdit.
void TListItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void TListItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void TListItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The view's pointer is dropped before the editor goes, but only if it still points to this
    // one, so that a newer editor is kept.
    if (view_->editBox_ == editor)
        view_->editBox_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

namespace {

// Measuring and painting both take the size from here, so the room reserved fits the image drawn.
// An icon that names no sizes counts as 11 by 6.
QSize HeaderImageSize(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QSize(11, 6) : sizes.first();
}

} // namespace

// A caption section 80 wide with an image 11 wide gives 80 + 11 + 6 = 97. The 6 is the same gap
// that paintSection leaves at the right edge.
int TListHeader::FitWidth(int logicalIndex) const
{
    int width = sectionSizeFromContents(logicalIndex).width();
    const TListColumns& columns = view_->columns_;
    if (TCustomImageList* images = view_->headerImages_; images && logicalIndex < columns.Count()) {
        if (const QIcon icon = images->Icon(columns[logicalIndex].ImageIndex()); !icon.isNull())
            width += HeaderImageSize(icon).width() + 6;
    }
    return width;
}

void TListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base version may leave the painter's pen, font or clip changed, which must not affect
    // the image drawn after it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const TListColumns& columns = view_->columns_;
    TCustomImageList* images = view_->headerImages_;
    if (!images || logicalIndex < 0 || logicalIndex >= columns.Count())
        return;
    const QIcon icon = images->Icon(columns[logicalIndex].ImageIndex());
    if (icon.isNull())
        return;
    const QSize size = HeaderImageSize(icon);
    // In a section from x = 0 to 99 and 20 high, an 11 by 6 image starts at x = 99 - 11 - 6 = 82
    // and 7 below the top.
    const QPoint at(rect.right() - size.width() - 6, rect.top() + (rect.height() - size.height()) / 2);
    painter->drawPixmap(at, icon.pixmap(size));
}

} // namespace vcl
