/*
 * A row list on top of QTreeView that asks a callback for item content and keeps no items beyond
 * one cached row. Input handlers and state setters let Qt do its work inside a batch: selection
 * and focus are recorded at the start and compared at the end, and the difference goes out as
 * notices, some of which a handler may refuse. Column widths travel both ways between the column
 * collection and the header, with a guard counter marking the view's own resizes. Caption editing
 * starts from the edit key, a direct call or a timer set by a click, and the three meet in
 * OpenEditor.
 */
#include "platform/vcl/ui/ListView.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Controls.h"
#include "platform/vcl/ui/ListViewModel.h"
#include "platform/vcl/ui/ScrollBarGrooves.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

namespace vcl {

namespace {

// An inclusive run of rows that changed the same way; a single row has first == last, and EndBatch
// reports it differently from a longer run.
struct TRowDiff {
    int first;
    int last;
    bool gained;  // selected after, not before
};

// The rows whose selection differs between `before` and `after`, as runs in row order.
std::vector<TRowDiff> Differences(const TRowIntervals& before, const TRowIntervals& after)
{
    // With rows 2-5 selected before and 4-7 after, gained is 6-7 and lost is 2-3; the merge below
    // then yields 2-3 (lost) followed by 6-7 (gained).
    const TRowIntervals gained = CombineRows(after, before, TRowsOperation::Subtract);
    const TRowIntervals lost = CombineRows(before, after, TRowsOperation::Subtract);
    std::vector<TRowDiff> diffs;
    diffs.reserve(gained.size() + lost.size());
    size_t g = 0;
    size_t l = 0;
    while (g < gained.size() || l < lost.size()) {
        // A row cannot be both gained and lost, so comparing the first rows is enough to order two
        // runs; once one list is used up, the rest of the other is copied.
        if (l == lost.size() || (g < gained.size() && gained[g].first < lost[l].first)) {
            diffs.push_back({gained[g].first, gained[g].second, true});
            ++g;
        } else {
            diffs.push_back({lost[l].first, lost[l].second, false});
            ++l;
        }
    }
    return diffs;
}

} // namespace

// Forwards changes of the column collection to the view. It holds a plain pointer, so the view's
// destructor has to detach it.
class TListView::ColumnsObserver final : public TListColumnsObserver {
public:
    explicit ColumnsObserver(TListView* view) : view_(view) {}
    void ColumnsChanged() override { view_->SyncColumns(); }
    void ColumnChanged(int index) override { view_->SyncColumn(index); }

private:
    TListView* view_;
};

TListView::TListView(QWidget* parent) : QTreeView(parent)
{
    model_ = std::make_unique<TListViewModel>(this);
    setModel(model_.get());
    // setModel created a selection model of its own, and setSelectionModel does not delete the one
    // it replaces; it is kept here and deleted once the new one is in place.
    QItemSelectionModel* old = selectionModel();
    selectionModel_ = new TListSelectionModel(this, model_.get());
    setSelectionModel(selectionModel_);
    delete old;
    header_ = new TListHeader(this);
    setHeader(header_);
    delegate_ = new TListItemDelegate(this);
    setItemDelegate(delegate_);

    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Qt then measures one row instead of all of them; VisibleRowCount relies on the same rule
    // when it takes row 0 for the height of each.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // A click on the focused, selected item is handled by the view itself (StartDelayedEdit).
    setEditTriggers(EditKeyPressed);
    setIconSize(QSize(16, 16));
    header_->setSectionsMovable(false);
    header_->setSectionsClickable(columnClick_);
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->viewport()->installEventFilter(this);
    CacheScrollBarGrooves(*this);

    // The end of a divider double click is the view's own notice; its default sizes the column.
    disconnect(header_, SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { Guarded([&] { HeaderNotify(THeaderNotice::hnDividerDblClick, column); }); });
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
        if (columnClick_)
            Guarded([&] { ColClick(column); });
    });
    // This signal comes for resizes made by the program too; SectionResized tells them apart by
    // syncGuard_.
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int oldSize, int newSize) {
        Guarded([&] { SectionResized(logical, oldSize, newSize); });
    });

    columnsObserver_ = std::make_unique<ColumnsObserver>(this);
    columns_.SetObserver(columnsObserver_.get());
    // Each request is used once: the timer is switched off and pendingEditRow_ cleared before the
    // editor opens. If the focus has moved to another row since the click, the request lapses.
    editTimer_.OnTimer = [this] {
        editTimer_.SetEnabled(false);
        const int row = pendingEditRow_;
        pendingEditRow_ = -1;
        if (row >= 0 && row == ItemFocused())
            OpenEditor(row);
    };
    ApplyStyle();
}

// Runs before the members and the child header are destroyed, so that neither the columns nor the
// header calls into a view that is already half gone.
TListView::~TListView()
{
    columns_.SetObserver(nullptr);
    header_->viewport()->removeEventFilter(this);
}

int TListView::ItemCount() const { return model_->rowCount(); }

// Runs the work from the event loop, after the current handler has returned; Qt drops the queued
// call if the view is destroyed first.
void TListView::Post(std::function<void()> work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); }

// --- items ---

const TListItem* TListView::Fetched(int row) const
{
    // The result points to the single cached item, so its content changes with the next fetch of
    // another row or with InvalidateCache. A caller that needs it longer should use Item, which
    // returns a copy.
    if (row < 0 || row >= ItemCount())
        return nullptr;
    if (cacheRow_ != row) {
        // The row number is stored only after the fetch: should the data handler throw, no
        // half-filled item counts as cached.
        cacheRow_ = -1;
        cacheItem_ = TListItem{};
        cacheItem_.Index = row;
        OwnerDataFetch(cacheItem_);
        cacheRow_ = row;
    }
    return &cacheItem_;
}

void TListView::InvalidateCache() const
{
    cacheRow_ = -1;
    cacheItem_ = TListItem{};
}

// Goes past the one-row cache, so an item handed to a notice handler is not altered by fetches
// made while the handler runs.
std::optional<TListItem> TListView::Item(int index) const
{
    if (index < 0 || index >= ItemCount())
        return std::nullopt;
    TListItem item;
    item.Index = index;
    OwnerDataFetch(item);
    return item;
}

bool TListView::OwnerDataFetch(TListItem& item) const
{
    // Without a handler the item keeps its default content and its Index, and the call still
    // answers true.
    if (OnData)
        OnData(const_cast<TListView*>(this), item);
    return true;
}

void TListView::SetItemCount(int count)
{
    count = std::max(0, count);
    if (count == ItemCount())
        return;
    // The editor is closed without a commit while its row still exists; after SetCount its index
    // would be gone.
    if (editingRow_ >= count)
        EndEditing(true);
    // Items beyond the new end take their states with them; the focus is not handed on.
    const int focused = ItemFocused();
    if (focused >= count)
        selectionModel_->SilentClearCurrent();
    // Cleared before and after, since a fetch made during SetCount would leave an item cached from
    // the middle of the change.
    InvalidateCache();
    model_->SetCount(count);
    InvalidateCache();
}

void TListView::BeginItemsUpdate()
{
    if (itemsUpdateCount_++ == 0)
        setUpdatesEnabled(false);
}

void TListView::EndItemsUpdate()
{
    // Only the outermost pair repaints: with two Begin calls the first End takes the count from 2
    // to 1 and returns, the second reaches 0 and goes on. An End without a Begin is ignored.
    if (itemsUpdateCount_ == 0 || --itemsUpdateCount_ > 0)
        return;
    setUpdatesEnabled(true);
    Refresh();
}

void TListView::Refresh()
{
    InvalidateCache();
    viewport()->update();
}

void TListView::UpdateItems(int first, int last)
{
    InvalidateCache();
    model_->RowsChanged(first, last);
}

void TListView::Clear() { SetItemCount(0); }

// --- style and properties ---

void TListView::ApplyStyle()
{
    // While the guard is up SectionResized ignores the resizes made here; otherwise a width
    // enlarged to fit the caption would be stored as the column's own.
    ++syncGuard_;
    const bool report = viewStyle_ == TViewStyle::vsReport;
    setHeaderHidden(!report);
    header_->setStretchLastSection(!report);
    for (int i = 0; i < model_->columnCount(); ++i) {
        // Outside the report style column 0 alone stays visible, and stretching the last section
        // gives it the width of the view.
        setColumnHidden(i, !report && i > 0);
        if (report && i < columns_.Count())
            header_->resizeSection(i, SectionWidth(i));
    }
    --syncGuard_;
}

void TListView::SetViewStyle(TViewStyle style)
{
    if (style == viewStyle_)
        return;
    viewStyle_ = style;
    ApplyStyle();
}

void TListView::SetMultiSelect(bool value)
{
    if (value == multiSelect_)
        return;
    multiSelect_ = value;
    setSelectionMode(value ? ExtendedSelection : SingleSelection);
}

void TListView::SetHideSelection(bool value)
{
    hideSelection_ = value;
    viewport()->update();
}

void TListView::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    // Rebuilding closes an open editor and also drops the selection and the focus, as DestroyWnd
    // does; before the first show there is nothing to rebuild.
    if (handle_)
        RecreateWnd();
}

void TListView::SetColumnClick(bool value)
{
    columnClick_ = value;
    header_->setSectionsClickable(value);
}

void TListView::SetHeaderImages(TCustomImageList* images)
{
    headerImages_ = images;
    header_->viewport()->update();
}

void TListView::SetSmallImages(TCustomImageList* images)
{
    smallImages_ = images;
    Refresh();
}

// --- columns ---

void TListView::SyncColumns()
{
    ++syncGuard_;
    model_->SetColumnCount(columns_.Count());
    if (columns_.Count() > 0)
        model_->HeaderChanged(0, columns_.Count() - 1);
    --syncGuard_;
    // Has to follow SetColumnCount, because it hides and sizes sections by the model's column
    // count.
    ApplyStyle();
    InvalidateCache();
    header_->viewport()->update();
    viewport()->update();
}

void TListView::SyncColumn(int index)
{
    ++syncGuard_;
    if (viewStyle_ == TViewStyle::vsReport)
        header_->resizeSection(index, SectionWidth(index));
    model_->HeaderChanged(index, index);
    --syncGuard_;
    header_->viewport()->update();
    viewport()->update();
}

// A shown column is at least as wide as its caption, so that no header is cut; the layout keeps
// the width it was given until the user drags the divider.
int TListView::SectionWidth(int index) const
{
    const int width = columns_[index].Width();
    // A width of 0 stays 0, so a hidden column does not reappear at its caption's width. For a
    // caption that needs 60, a stored 40 gives 60 and a stored 90 gives 90.
    return width > 0 ? std::max(width, header_->FitWidth(index)) : 0;
}

void TListView::SectionResized(int logical, int, int newSize)
{
    // Resizes under the guard and those of the stretched single column are not the user's choice,
    // and a section beyond the collection has no column to store its width in.
    if (syncGuard_ || viewStyle_ != TViewStyle::vsReport || logical >= columns_.Count())
        return;
    columns_.StoreWidth(logical, newSize);
}

void TListView::ColClick(int column)
{
    if (OnColumnClick)
        OnColumnClick(this, column);
}

void TListView::ColRightClick(int column, QPoint pos)
{
    if (OnColumnRightClick)
        OnColumnRightClick(this, column, pos);
}

void TListView::HeaderNotify(THeaderNotice notice, int column)
{
    // Runs without the guard, so in the report style the fitted width is stored just like one the
    // user dragged.
    if (notice == THeaderNotice::hnDividerDblClick)
        resizeColumnToContents(column);
}

bool TListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != header_->viewport())
        return QTreeView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The widths at the press are the reference for the release: a click that moved no divider
        // then gives no end-of-track notice.
        pressedWidths_.clear();
        for (int i = 0; i < header_->count(); ++i)
            pressedWidths_.push_back(header_->sectionSize(i));
        break;
    case QEvent::MouseButtonRelease: {
        // A drag of a divider ends: the section whose width changed since the press.
        std::vector<int> widths;
        // The swap empties the record, so a release without a recorded press finds no widths and
        // reports nothing.
        widths.swap(pressedWidths_);
        for (int i = 0; i < std::min<int>(header_->count(), static_cast<int>(widths.size())); ++i) {
            // Widths of 80, 120, 60 at the press and 80, 150, 60 at the release report column 1.
            if (header_->sectionSize(i) != widths[static_cast<size_t>(i)]) {
                Guarded([&] { HeaderNotify(THeaderNotice::hnEndTrack, i); });
                break;
            }
        }
        break;
    }
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // Right of the last section this is -1, which is passed on to the handler.
        const int column = header_->logicalIndexAt(menuEvent->pos());
        // The two notices use different origins: the column's right click is told in coordinates
        // of the whole view, the context-menu notice in those of the viewport, where a point on
        // the header has a negative y.
        const QPoint inView = mapFromGlobal(menuEvent->globalPos());
        Guarded([&] {
            ColRightClick(column, inView);
            // The control sends its context-menu notice after the header's right click.
            bool handled = false;
            DoContextPopup(viewport()->mapFromGlobal(menuEvent->globalPos()), handled);
            if (!handled && popupMenu_)
                popupMenu_->popup(menuEvent->globalPos());
        });
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QTreeView::eventFilter(watched, event);
}

// --- states and notices ---

void TListView::Batched(const std::function<void()>& body)
{
    BeginBatch();
    try {
        body();
    } catch (...) {
        AbortBatch();
        throw;
    }
    // Stays outside the try: when a notice handler throws, EndBatch has already lowered the
    // counter, and AbortBatch would lower it a second time, perhaps ending an outer batch.
    EndBatch();
}

void TListView::AbortBatch()
{
    // Closes a batch without notices. What the body had changed up to the exception stays changed;
    // only the outermost batch discards the recorded state.
    if (selectionModel_->batch > 0 && --selectionModel_->batch == 0) {
        selectionModel_->before.clear();
        allItems_ = false;
    }
}

void TListView::BeginBatch()
{
    // Only the outermost call takes the record, so nested batches end in a single comparison with
    // the state before all of them.
    if (selectionModel_->batch++ > 0)
        return;
    selectionModel_->before = selectionModel_->Rows();
    const QModelIndex current = selectionModel_->currentIndex();
    selectionModel_->beforeFocus = current.isValid() ? current.row() : -1;
}

// Turns the net difference in selection and focus into notices. The questions come first, and one
// refusal restores the recorded state, so no change is announced and then undone. After that the
// change of the whole list is told, then ranges, then single rows.
void TListView::EndBatch()
{
    TListSelectionModel& sm = *selectionModel_;
    if (sm.batch == 0 || --sm.batch > 0)
        return;
    TRowIntervals before;
    // Moved to a local before handlers run: the counter is already 0, so a handler that changes
    // the selection starts a batch of its own and fills sm.before anew.
    before.swap(sm.before);
    const int beforeFocus = sm.beforeFocus;
    const int afterFocus = ItemFocused();
    const TRowIntervals after = sm.Rows();
    const std::vector<TRowDiff> diffs = Differences(before, after);
    // A row selected and deselected again within the batch leaves no difference, hence no notice.
    if (diffs.empty() && beforeFocus == afterFocus) {
        allItems_ = false;
        return;
    }

    // The states combine lvisSelected and lvisFocused; ask marks the changes a handler may refuse.
    struct Notice {
        int index;
        unsigned oldState;
        unsigned newState;
        bool ask;
    };
    std::vector<int> rows;
    std::vector<TRowDiff> ranges;
    long long changedRows = 0;
    const bool allItems = allItems_;
    allItems_ = false;
    for (const TRowDiff& d : diffs) {
        changedRows += d.last - d.first + 1;
        if (allItems)
            continue;  // told once, as a change of every item
        // Rows 3-3 become a single notice, rows 5-9 one range.
        if (d.first == d.last)
            rows.push_back(d.first);
        else
            ranges.push_back(d);
    }
    auto isDiffRow = [&diffs](int row) {
        return std::any_of(diffs.begin(), diffs.end(), [row](const TRowDiff& d) { return row >= d.first && row <= d.last; });
    };
    for (int focus : {beforeFocus, afterFocus}) {
        // Both ends of a focus move get a notice of their own even inside a range, because a range
        // tells the selection only. They raise changedRows only when their selection stayed the
        // same; otherwise they would count twice.
        if (focus >= 0 && beforeFocus != afterFocus) {
            rows.push_back(focus);
            if (!isDiffRow(focus))
                ++changedRows;
        }
    }
    // A row can be listed for its selection and again for the focus. Moving both from row 5 to row
    // 2 collects 2, 5, 5, 2, which becomes 2, 5 here and 5, 2 after the rotation below.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The item that takes the focus is told last, as the control does.
    if (auto it = std::find(rows.begin(), rows.end(), afterFocus); it != rows.end() && beforeFocus != afterFocus)
        std::rotate(it, it + 1, rows.end());

    std::vector<Notice> notices;
    for (int row : rows) {
        const unsigned oldState = (ContainsRow(before, row) ? lvisSelected : 0u) | (row == beforeFocus ? lvisFocused : 0u);
        const unsigned newState = (ContainsRow(after, row) ? lvisSelected : 0u) | (row == afterFocus ? lvisFocused : 0u);
        if (oldState == newState)
            continue;
        const bool focusChanged = ((oldState ^ newState) & lvisFocused) != 0;
        // Handlers are asked about a focus change, or about a selection change that is the only
        // one. Extending the selection from row 3 to row 6 asks about rows 3 and 6 and tells 4-6
        // as a range without asking.
        notices.push_back({row, oldState, newState, focusChanged || changedRows == 1});
    }

    for (const Notice& n : notices) {
        if (n.ask && !ItemChanging(n.index, n.oldState, n.newState)) {
            // Refused: the states stay as they were.
            sm.SilentSetRows(before);
            if (beforeFocus >= 0)
                sm.SilentSetCurrent(model_->index(beforeFocus, 0));
            else
                sm.SilentClearCurrent();
            viewport()->update();
            return;
        }
    }
    // Index -1 stands for the whole list; Item finds no such row, so the change handler receives a
    // null item.
    if (allItems && !diffs.empty()) {
        const bool gained = diffs.front().gained;
        ItemChanged(-1, gained ? 0u : lvisSelected, gained ? lvisSelected : 0u);
    }
    for (const TRowDiff& d : ranges)
        DataStateChanged(d.first, d.last, d.gained ? 0u : lvisSelected, d.gained ? lvisSelected : 0u);
    for (const Notice& n : notices)
        ItemChanged(n.index, n.oldState, n.newState);
}

bool TListView::ItemChanging(int index, unsigned, unsigned)
{
    const std::optional<TListItem> item = Item(index);
    return CanChange(item ? &*item : nullptr, TItemChange::ctState);
}

void TListView::ItemChanged(int index, unsigned, unsigned)
{
    const std::optional<TListItem> item = Item(index);
    Change(item ? &*item : nullptr, TItemChange::ctState);
}

// A range change raises no OnChange here; handlers hear of single rows and of the whole list.
void TListView::DataStateChanged(int, int, unsigned, unsigned) {}

void TListView::Change(const TListItem* item, TItemChange change)
{
    if (OnChange)
        OnChange(this, item, change);
}

bool TListView::CanChange(const TListItem* item, TItemChange change)
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, item, change, allow);
    return allow;
}

bool TListView::IsItemSelected(int index) const
{
    return index >= 0 && index < ItemCount() && ContainsRow(selectionModel_->Rows(), index);
}

int TListView::SelCount() const { return static_cast<int>(RowCount(selectionModel_->Rows())); }

int TListView::NextSelected(int after) const { return NextRow(selectionModel_->Rows(), after); }

int TListView::ItemFocused() const
{
    const QModelIndex current = selectionModel_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Sets the states named in mask to their values in state; a negative index means the whole list,
// and one past the end is ignored. ClearSelection passes -1, 0 and lvisSelected, which deselects
// everything and leaves the focus alone. The focus can be taken from the whole list but not given
// to it.
void TListView::SetItemState(int index, unsigned state, unsigned mask)
{
    if (index >= ItemCount())
        return;
    // Qt scrolls to an index that becomes current; scrollTo does nothing while this counter is up,
    // so a state set by the program leaves the view where it is.
    ++noScroll_;
    try {
        Batched([&] {
            if (mask & lvisSelected) {
                // EndBatch reads this to send one notice for the whole list instead of ranges.
                allItems_ = index < 0;
                if (index < 0) {
                    if ((state & lvisSelected) && ItemCount() > 0)
                        selectionModel_->select(QItemSelection(model_->index(0, 0), model_->index(ItemCount() - 1, 0)),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    else if (!(state & lvisSelected))
                        selectionModel_->clearSelection();
                } else {
                    selectionModel_->select(model_->index(index, 0), ((state & lvisSelected) ? QItemSelectionModel::Select
                                                                                             : QItemSelectionModel::Deselect) |
                                                                         QItemSelectionModel::Rows);
                }
            }
            if (mask & lvisFocused) {
                if (index < 0) {
                    if (!(state & lvisFocused))
                        selectionModel_->clearCurrentIndex();
                } else if (state & lvisFocused) {
                    // NoUpdate leaves the selection alone: a row can have the focus without being
                    // selected.
                    selectionModel_->setCurrentIndex(model_->index(index, 0), QItemSelectionModel::NoUpdate);
                } else if (ItemFocused() == index) {
                    selectionModel_->clearCurrentIndex();
                }
            }
        });
    } catch (...) {
        --noScroll_;
        throw;
    }
    --noScroll_;
}

void TListView::ClearSelection() { SetItemState(-1, 0, lvisSelected); }

void TListView::SetItemsSelected(const std::vector<int>& indexes, bool selected)
{
    selectionModel_->SelectRows(RowsOfIndexes(indexes), selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// --- geometry ---

void TListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // MakeVisible calls the base method directly, so an explicit request scrolls even while this
    // is muted.
    if (noScroll_)
        return;
    QTreeView::scrollTo(index, hint);
}

int TListView::GetItemAt(int x, int y) const
{
    const QModelIndex index = indexAt(QPoint(x, y));
    return index.isValid() ? index.row() : -1;
}

QRect TListView::ItemRect(int index) const
{
    const QRect cell = visualRect(model_->index(index, 0));
    // visualRect is empty for a row that does not exist, and the answer is then empty too.
    if (cell.isEmpty())
        return {};
    // The cells of the row: in the report style up to the end of the last column.
    const int right = viewStyle_ == TViewStyle::vsReport ? header_->length() - header_->offset() : viewport()->width();
    // With columns 300 wide in all, scrolled right by 50, the row starts at -50 and ends at 250,
    // so its width is 300.
    return QRect(cell.left(), cell.top(), std::max(0, right - cell.left()), cell.height());
}

// Probes a point just inside the viewport's corner; an empty list gives -1.
int TListView::TopIndex() const { return GetItemAt(1, 1); }

int TListView::VisibleRowCount() const
{
    // Counts whole rows: a viewport 205 high with rows of 20 gives 10. An empty list has no row to
    // measure and gives 0.
    const int height = ItemCount() > 0 ? rowHeight(model_->index(0, 0)) : 0;
    return height > 0 ? viewport()->height() / height : 0;
}

void TListView::MakeVisible(int index, bool partialOK)
{
    if (index < 0 || index >= ItemCount())
        return;
    // With partialOK a row cut off by the edge already counts as visible.
    if (partialOK && ItemRect(index).intersects(viewport()->rect()))
        return;
    QTreeView::scrollTo(model_->index(index, 0), EnsureVisible);
}

// --- finding ---

int TListView::OwnerDataFind(int start, const std::string& caption, const void* data, bool byData) const
{
    // A handler replaces the search altogether. Otherwise rows are fetched one by one from start
    // to the end without wrapping around, and the first match wins; a miss costs a fetch for each
    // row passed.
    if (OnDataFind)
        return OnDataFind(const_cast<TListView*>(this), start, caption, data, byData);
    for (int i = std::max(0, start); i < ItemCount(); ++i) {
        TListItem item;
        item.Index = i;
        OwnerDataFetch(item);
        if (byData ? item.Data == data : item.Caption == caption)
            return i;
    }
    return -1;
}

int TListView::FindCaption(int start, const std::string& caption) const { return OwnerDataFind(start, caption, nullptr, false); }

int TListView::FindData(int start, const void* data) const { return OwnerDataFind(start, {}, data, true); }

// --- editing ---

bool TListView::CanEdit(const TListItem& item)
{
    if (readOnly_)
        return false;
    bool allow = true;
    if (OnEditing)
        OnEditing(this, item, allow);
    return allow;
}

void TListView::Edit(const TListItem& item, std::string& text)
{
    if (OnEdited)
        OnEdited(this, item, text);
}

void TListView::EditCommitted(int row, const std::string& text)
{
    std::optional<TListItem> item = Item(row);
    // The row may have gone while the editor was open; its text is then dropped.
    if (!item)
        return;
    // The view keeps no caption of its own: the handler has to store the text, and UpdateItems
    // then has the row fetched and drawn again.
    std::string caption = text;
    Edit(*item, caption);
    UpdateItems(row, row);
}

void TListView::StartDelayedEdit(int row)
{
    // The caption editor opens after the double-click time, unless a double click comes first.
    pendingEditRow_ = row;
    editTimer_.SetInterval(static_cast<unsigned>(std::max(1, QApplication::doubleClickInterval())));
    editTimer_.Restart();
}

bool TListView::OpenEditor(int row)
{
    const std::optional<TListItem> item = Item(row);
    if (!item || readOnly_ || !CanEdit(*item))
        return false;
    // Recorded before the editor opens and taken back if Qt opens none; SetItemCount uses it to
    // close an editor whose row goes away.
    editingRow_ = row;
    // While this is up, a call of the overridden edit goes straight to Qt instead of entering
    // OpenEditor again.
    ++editGuard_;
    // AllEditTriggers forces the editor open whatever triggers the view is set to, which is why
    // readOnly_ and the handler are asked first.
    const bool opened = QTreeView::edit(model_->index(row, 0), AllEditTriggers, nullptr);
    --editGuard_;
    if (!opened)
        editingRow_ = -1;
    return opened;
}

bool TListView::EditCaption(int index) { return index >= 0 && index < ItemCount() && OpenEditor(index); }

bool TListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (editGuard_ || !index.isValid())
        return QTreeView::edit(index, trigger, event);
    // The edit key takes the way through OpenEditor, so that the read-only flag and OnEditing have
    // their say; with an editor already open it does nothing.
    if (trigger == EditKeyPressed && (editTriggers() & trigger)) {
        bool opened = false;
        if (state() != EditingState)
            Guarded([&] { opened = OpenEditor(index.row()); });
        return opened;
    }
    return QTreeView::edit(index, trigger, event);
}

void TListView::EndEditing(bool cancel)
{
    if (!editBox_)
        return;
    // Has to come before closeEditor, while the editor still holds its text.
    if (!cancel)
        commitData(editBox_);
    closeEditor(editBox_, cancel ? QAbstractItemDelegate::RevertModelCache : QAbstractItemDelegate::NoHint);
}

void TListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    Guarded([&] {
        QTreeView::closeEditor(editor, hint);
        // Qt calls this as well when the user ends the edit, so the record of the open editor is
        // reset here rather than in EndEditing.
        if (editBox_ == editor)
            editBox_ = nullptr;
        editingRow_ = -1;
    });
}

// --- window ---

void TListView::HandleNeeded()
{
    if (handle_)
        return;
    handle_ = true;
    CreateWnd();
}

void TListView::RecreateWnd()
{
    if (!handle_)
        return;
    DestroyWnd();
    // The flag must be lowered before HandleNeeded, which would otherwise return at once.
    handle_ = false;
    HandleNeeded();
}

void TListView::CreateWnd() { Refresh(); }

// Drops the open editor, the pending edit, the selection and the focus; the item count, columns
// and style stay. No batch is opened, so EndBatch sends no notices for the lost states.
void TListView::DestroyWnd()
{
    EndEditing(true);
    editTimer_.SetEnabled(false);
    pendingEditRow_ = -1;
    selectionModel_->SilentSetRows({});
    selectionModel_->SilentClearCurrent();
    InvalidateCache();
}

void TListView::showEvent(QShowEvent* event)
{
    Guarded([&] {
        QTreeView::showEvent(event);
        // The first show sets the window state up; later ones find the flag set and change
        // nothing.
        HandleNeeded();
    });
}

// --- input ---

void TListView::Click()
{
    if (OnClick)
        OnClick(this);
}

void TListView::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TListView::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TListView::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TListView::DoContextPopup(QPoint pos, bool& handled)
{
    if (OnContextPopup)
        OnContextPopup(this, pos, handled);
}

void TListView::keyPressEvent(QKeyEvent* event)
{
    Guarded([&] {
        int key = event->key();
        KeyDown(key, event->modifiers());
        // A handler that sets the key to 0 has consumed it, and Qt's navigation does not see the
        // event. With another value the original event goes on unchanged.
        if (key == 0) {
            event->accept();
            return;
        }
        Batched([&] { QTreeView::keyPressEvent(event); });
    });
}

void TListView::mousePressEvent(QMouseEvent* event)
{
    Guarded([&] {
        const QPoint pos = event->position().toPoint();
        // Taken before Qt handles the press, which moves focus and selection: afterwards a row
        // clicked for the first time would look as if it had been focused already, and its caption
        // would open for editing.
        pressRow_ = GetItemAt(pos.x(), pos.y());
        // A plain click on the focused, selected item edits its caption (after the double-click time).
        pressOnCurrent_ = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && pressRow_ >= 0 &&
                          pressRow_ == ItemFocused() && IsItemSelected(pressRow_);
        Batched([&] { QTreeView::mousePressEvent(event); });
    });
}

void TListView::mouseMoveEvent(QMouseEvent* event)
{
    Guarded([&] {
        // Moving with the button held can extend the selection, so each move is a batch with its
        // own notices.
        Batched([&] { QTreeView::mouseMoveEvent(event); });
    });
}

void TListView::mouseReleaseEvent(QMouseEvent* event)
{
    Guarded([&] {
        const QPoint pos = event->position().toPoint();
        const int row = GetItemAt(pos.x(), pos.y());
        // The release that ends a double click arrives after mouseDoubleClickEvent; this flag,
        // used once, keeps it from starting a caption edit.
        const bool afterDoubleClick = afterDoubleClick_;
        afterDoubleClick_ = false;
        // Read before Qt handles the release, which can itself change the state.
        const bool editing = state() == EditingState;
        Batched([&] { QTreeView::mouseReleaseEvent(event); });
        if (event->button() != Qt::LeftButton)
            return;
        // A press on row 4 released on row 5 starts no edit, yet still counts as a click on row 5.
        if (pressOnCurrent_ && !afterDoubleClick && !editing && row == pressRow_ && !readOnly_)
            StartDelayedEdit(row);
        pressOnCurrent_ = false;
        // Set before Click, so that it is up to date when OnClick runs; -1 means the click hit no
        // row.
        clickedIndex_ = row;
        Click();
    });
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    Guarded([&] {
        // The first click of the pair may have started the edit timer; stopping it and clearing
        // the row keeps the editor from opening during the double click.
        editTimer_.SetEnabled(false);
        pendingEditRow_ = -1;
        afterDoubleClick_ = true;
        pressOnCurrent_ = false;
        Batched([&] { QTreeView::mouseDoubleClickEvent(event); });
        if (event->button() == Qt::LeftButton)
            DblClick();
    });
}

void TListView::contextMenuEvent(QContextMenuEvent* event)
{
    Guarded([&] {
        AnswerContextMenu(event, popupMenu_, [this](QPoint pos, bool& handled) { DoContextPopup(pos, handled); });
    });
}

void TListView::focusInEvent(QFocusEvent* event)
{
    Guarded([&] {
        // Not the item view's own handling: that would give the first item the focus state, which
        // the control does not do.
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
        DoEnter();
    });
}

void TListView::focusOutEvent(QFocusEvent* event)
{
    Guarded([&] {
        QTreeView::focusOutEvent(event);
        viewport()->update();
    });
}

} // namespace vcl
