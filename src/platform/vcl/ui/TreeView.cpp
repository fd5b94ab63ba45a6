/*
 * Shows a tree of TTreeNode objects in a QTreeView and keeps the two in step. The nodes hold the
 * expanded state and `selected_` the main selection: Qt's signals are turned into changes of
 * these, and changes made here are written to Qt under `guard_` or `expandGuard_`, so that they
 * don't come back as input. While the model isn't live (`Bulk`), the selection is kept in
 * `selected_` and `bulkSelection_`, and UpdateEnded brings Qt up to date. Removals run between
 * BeginDeletions and EndDeletions, which nest; the outermost end moves a lost selection and
 * reports it. The rest measures rows, edits captions and runs drags, with handlers able to veto or
 * adjust many steps.
 */
#include "platform/vcl/ui/TreeView.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/ScrollBarGrooves.h"
#include "platform/vcl/ui/TreeViewModel.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// The drag carries this format with no data in it. Its presence alone tells dragEnterEvent that a
// tree like this one began the drag; what is dragged must be asked of the event's source.
constexpr char kDragFormat[] = "application/x-orrelin-tree-node";

// The path of child indexes from the top level: nodes compare in tree order by it.
std::vector<int> PathOf(const TTreeNode* node)
{
    // The third child of the first top-level node gives {0, 2}. Vectors compare element by element
    // and a shorter prefix comes first, so a parent {0} sorts before its children and {0, 2}
    // before {1}. A null node gives an empty path.
    std::vector<int> path;
    for (const TTreeNode* n = node; n; n = n->Parent())
        path.push_back(n->Index());
    std::reverse(path.begin(), path.end());
    return path;
}

// The application's style, except that a selected row shows no selection in its indentation and
// branch area: the item delegate paints the selection over the caption alone.
class TTreeStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// `top` counts as part of its own subtree, and null is in none, so the view's node pointers can be
// tested without checking first whether they are set.
bool InSubtree(const TTreeNode* node, const TTreeNode* top)
{
    return node && (node == top || node->HasAsParent(top));
}

// Visits `top` and its subtree, children before their parent.
template <typename Visit>
void PostOrder(TTreeNode* top, Visit visit)
{
    // Each entry is a node and the index of its next child to enter. The stack is a vector and not
    // recursion, so deep nesting doesn't use up the call stack. For a top with children a and b
    // the visits are a, b, top.
    std::vector<std::pair<TTreeNode*, int>> stack{{top, 0}};
    while (!stack.empty()) {
        // Both names refer into the vector. `next` is therefore advanced before emplace_back,
        // which may move the entries, and the node is copied to `done` before pop_back ends its
        // entry.
        auto& [node, next] = stack.back();
        if (next < node->Count()) {
            TTreeNode* child = node->Item(next++);
            stack.emplace_back(child, 0);
        } else {
            TTreeNode* done = node;
            stack.pop_back();
            visit(done);
        }
    }
}

// The key the library's key-press notice sees, 0 for none.
char KeyChar(const QKeyEvent* event)
{
    // These keys are told by their code, so Return and the keypad's Enter give the same 13.
    switch (event->key()) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    // Only a single printable ASCII character counts, 0x20 to 0x7E. Arrow keys have no text and
    // Ctrl+A gives 0x01, so both return 0 and keyPressEvent hands them on without calling
    // KeyPress.
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() < 0x7F)
        return static_cast<char>(text.at(0).unicode());
    return 0;
}

} // namespace

TTreeView::TTreeView(QWidget* parent) : QTreeView(parent), items_(std::make_unique<TTreeNodes>())
{
    // The order matters: the model needs the node list, and a view accepts a selection model only
    // if it works on the view's current model, so setModel comes before setSelectionModel.
    model_ = std::make_unique<TTreeNodesModel>(this, items_.get());
    items_->SetObserver(model_.get());
    setModel(model_.get());
    QItemSelectionModel* old = selectionModel();
    selectionModel_ = new TTreeSelectionModel(this, model_.get());
    setSelectionModel(selectionModel_);
    // setModel gave the view a selection model of its own. setSelectionModel doesn't delete the
    // one it replaces, so that is done here.
    delete old;
    delegate_ = new TTreeItemDelegate(this);
    setItemDelegate(delegate_);

    auto* style = new TTreeStyle;
    // setStyle doesn't take ownership; as a child of the view the style goes with it.
    style->setParent(this);
    setStyle(style);
    CacheScrollBarGrooves(*this);
    setHeaderHidden(true);
    // The one column is as wide as its rows (FitColumn), and scrolls sideways by the pixel.
    header()->setStretchLastSection(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setUniformRowHeights(true);
    setAnimated(false);
    setIconSize(QSize(16, 16));
    setEditTriggers(SelectedClicked | EditKeyPressed);
    setSelectionMode(SingleSelection);
    // Qt's drop indicator stays off because paintEvent draws the tree's own insert mark.
    setDropIndicatorShown(false);
    setDragDropMode(NoDragDrop);

    // The timer works as a one-shot. It is switched off before the notice, so a handler that
    // changes the selection can start it again without having that undone here.
    changeTimer_.OnTimer = [this] {
        changeTimer_.SetEnabled(false);
        ChangeTimerFired();
    };
    connect(selectionModel_, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { Guarded([&] { CurrentChanged(current); }); });
    connect(selectionModel_, &QItemSelectionModel::selectionChanged, this,
            [this] { Guarded([this] { QtSelectionChanged(); }); });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { Guarded([&] { QtExpanded(index, true); }); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { Guarded([&] { QtExpanded(index, false); }); });
}

TTreeView::~TTreeView()
{
    // The nodes go first and silently; the model then holds nothing.
    items_->SetObserver(nullptr);
    // Not lowered again: signals from the selection model that still arrive during destruction are
    // dropped by CurrentChanged and QtSelectionChanged.
    ++guard_;
    items_.reset();
    model_->Detach();
}

// While this is true the Qt side is left alone: the selection is answered from `selected_` and
// `bulkSelection_`, and expanding changes the nodes only.
bool TTreeView::Bulk() const { return !model_->Live(); }

QModelIndex TTreeView::NodeIndex(const TTreeNode* node) const { return model_->IndexOf(node); }

TTreeNode* TTreeView::NodeFromIndex(const QModelIndex& index) const { return TTreeNodesModel::NodeOf(index); }

// The work runs from the event loop, after the current handler has returned. With the tree as the
// context object, work still waiting when the tree is destroyed is dropped.
void TTreeView::Post(std::function<void()> work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); }

// Writes `selected_` and the `extra` nodes to Qt's selection. ClearAndSelect drops the rows
// selected before, so the extra ones must be added after it. The raised guard makes CurrentChanged
// ignore the move, so callers send the change notice themselves.
void TTreeView::ApplySelection(const std::vector<TTreeNode*>& extra)
{
    if (Bulk())
        return;
    ++guard_;
    if (selected_) {
        selectionModel_->setCurrentIndex(NodeIndex(selected_), QItemSelectionModel::ClearAndSelect);
        for (TTreeNode* node : extra) {
            if (node != selected_)
                selectionModel_->select(NodeIndex(node), QItemSelectionModel::Select);
        }
    } else {
        selectionModel_->clearSelection();
        selectionModel_->clearCurrentIndex();
    }
    --guard_;
}

void TTreeView::SetSelected(TTreeNode* node)
{
    // Selecting the node that is already selected asks no handler and sends no notice, but it
    // still drops the other selected rows of a multiple selection.
    if (node == selected_) {
        if (Bulk())
            bulkSelection_.clear();
        ApplySelection({});
        return;
    }
    // The veto comes before anything is changed, so a refusal leaves both `selected_` and Qt's
    // selection as they were.
    if (!CanChange(node))
        return;
    selected_ = node;
    if (Bulk())
        bulkSelection_.clear();
    ApplySelection({});
    SelectionChangedNotice();
}

void TTreeView::Select(TTreeNode* node, bool addToSelection)
{
    if (!node)
        return;
    // A node is added only in multi-select mode and when there already is a main selection;
    // otherwise it becomes the sole selection. Adding leaves `selected_` alone and sends no change
    // notice.
    if (!addToSelection || !multiSelect_ || !selected_) {
        SetSelected(node);
        return;
    }
    if (Bulk()) {
        // Nodes already in the selection are skipped, so that SelectionCount, which adds the
        // list's size to the main selection, doesn't count them twice.
        if (node != selected_ && std::find(bulkSelection_.begin(), bulkSelection_.end(), node) == bulkSelection_.end())
            bulkSelection_.push_back(node);
        return;
    }
    ++guard_;
    selectionModel_->select(NodeIndex(node), QItemSelectionModel::Select);
    --guard_;
}

bool TTreeView::IsSelected(const TTreeNode* node) const
{
    if (!node)
        return false;
    if (Bulk())
        return node == selected_ || std::find(bulkSelection_.begin(), bulkSelection_.end(), node) != bulkSelection_.end();
    return selectionModel_->isSelected(NodeIndex(node));
}

std::vector<TTreeNode*> TTreeView::Selections() const
{
    std::vector<TTreeNode*> nodes;
    if (Bulk()) {
        if (selected_)
            nodes.push_back(selected_);
        nodes.insert(nodes.end(), bulkSelection_.begin(), bulkSelection_.end());
    } else {
        for (const QModelIndex& index : selectionModel_->selectedIndexes())
            nodes.push_back(NodeFromIndex(index));
    }
    // Sorting by path gives tree order whatever the order of selecting: nodes picked as {1}, {0,
    // 2}, {0} come back as {0}, {0, 2}, {1}. Different nodes have different paths, so the pointer
    // in the pair doesn't decide.
    std::vector<std::pair<std::vector<int>, TTreeNode*>> keyed;
    keyed.reserve(nodes.size());
    for (TTreeNode* node : nodes)
        keyed.emplace_back(PathOf(node), node);
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i)
        nodes[i] = keyed[i].second;
    return nodes;
}

int TTreeView::SelectionCount() const
{
    if (Bulk())
        return (selected_ ? 1 : 0) + static_cast<int>(bulkSelection_.size());
    return static_cast<int>(selectionModel_->selectedIndexes().size());
}

// `selected_` stays as it is in either case; `keepPrimary` decides only whether its row stays
// selected in Qt. During a bulk update just the extra nodes are forgotten.
void TTreeView::ClearSelection(bool keepPrimary)
{
    bulkSelection_.clear();
    if (Bulk())
        return;
    ++guard_;
    selectionModel_->clearSelection();
    if (keepPrimary && selected_)
        selectionModel_->select(NodeIndex(selected_), QItemSelectionModel::Select);
    --guard_;
}

void TTreeView::SetMultiSelect(bool value)
{
    if (value == multiSelect_)
        return;
    multiSelect_ = value;
    setSelectionMode(value ? ExtendedSelection : SingleSelection);
    // The new mode governs later input only, so the extra rows selected under the old one are
    // dropped here.
    if (!value)
        ClearSelection(true);
}

void TTreeView::CurrentChanged(const QModelIndex& current)
{
    if (guard_)
        return;
    TTreeNode* node = NodeFromIndex(current);
    // Runs even when the node turns out to be `selected_` already, so the sibling rule is applied
    // against the new current row in either case.
    QtSelectionChanged();
    if (node == selected_)
        return;
    TTreeNode* left = selected_;
    selected_ = node;
    if (autoExpand_)
        ExpandSingle(left, node);
    // A press moves the current row before it selects it: the notice waits for the selection.
    if (pressing_) {
        // mousePressEvent sends the notice once QTreeView has finished with the press.
        pressChanged_ = true;
        return;
    }
    SelectionChangedNotice();
}

// Opens the node selected and closes the one left, unless the new node lies inside it. Going from
// A to its child leaves A open, going from A to its sibling B closes A, and holding Ctrl keeps A
// open.
void TTreeView::ExpandSingle(TTreeNode* left, TTreeNode* selected)
{
    if (selected && selected->HasChildren())
        selected->SetExpanded(true);
    if (!left || left == selected || (selected && selected->HasAsParent(left)) ||
        (QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return;
    // Rows above the one pressed would move under the mouse before it is let go: a press
    // collapses the node left when it ends.
    if (pressing_)
        collapseAfterPress_ = left;
    else
        left->SetExpanded(false);
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    Guarded([&] {
        QTreeView::mouseReleaseEvent(event);
        CollapseAfterPress();
    });
}

void TTreeView::CollapseAfterPress()
{
    // The field is emptied before the node is collapsed, so handlers that run meanwhile find no
    // collapse waiting.
    if (TTreeNode* left = std::exchange(collapseAfterPress_, nullptr))
        left->SetExpanded(false);
}

void TTreeView::QtSelectionChanged()
{
    if (guard_ || !multiSelect_ || !siblingOnly_)
        return;
    const QModelIndex current = selectionModel_->currentIndex();
    if (!current.isValid())
        return;
    // With sibling-only selection, rows whose parent differs from the current row's are
    // deselected: with {0, 1} current, {0, 3} stays and {2} goes. They are collected and dropped
    // in one call, and `guard_` keeps the resulting signal from entering here again.
    QItemSelection drop;
    for (const QModelIndex& index : selectionModel_->selectedIndexes()) {
        if (index.parent() != current.parent())
            drop.select(index, index);
    }
    if (drop.isEmpty())
        return;
    ++guard_;
    selectionModel_->select(drop, QItemSelectionModel::Deselect);
    --guard_;
}

// Without a delay the handler is called at once and a waiting notice is cancelled. With one, each
// change restarts the wait, so running through rows with the arrow keys gives one notice at the
// end. It passes `selected_` as it is when the timer fires, not the node that started the wait.
void TTreeView::SelectionChangedNotice()
{
    if (changeDelay_ <= 0) {
        changeTimer_.SetEnabled(false);
        Change(selected_);
    } else {
        changeTimer_.SetInterval(static_cast<unsigned>(changeDelay_));
        changeTimer_.Restart();
    }
}

void TTreeView::ChangeTimerFired() { Change(selected_); }

void TTreeView::Change(TTreeNode* node)
{
    if (OnChange)
        OnChange(this, node);
}

// Like CanExpand and CanCollapse below, this starts from true: without a handler the step is
// allowed, and a handler vetoes it by clearing the flag.
bool TTreeView::CanChange(TTreeNode* node)
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, node, allow);
    return allow;
}

bool TTreeView::CanExpand(TTreeNode* node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

bool TTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    return allow;
}

// Expand and Collapse do nothing here; NodeExpandedChanged calls them after the row shows the new
// state.
void TTreeView::Expand(TTreeNode*) {}
void TTreeView::Collapse(TTreeNode*) {}

void TTreeView::ShowExpanded(const QModelIndex& index, bool expanded)
{
    if (isExpanded(index) == expanded)
        return;
    // A row without children is laid out as never expanded, so QTreeView would neither store
    // nor forget its state on the spot; after a scheduled layout it only stores it.
    if (!NodeFromIndex(index)->HasChildren())
        scheduleDelayedItemsLayout();
    // setExpanded emits the expanded and collapsed signals; the guard keeps QtExpanded from taking
    // them for the user's doing and changing the node again.
    ++expandGuard_;
    setExpanded(index, expanded);
    --expandGuard_;
}

void TTreeView::NodeExpandedChanged(TTreeNode* node)
{
    // The row is brought up to date later by SyncExpanded from UpdateEnded. Expand and Collapse
    // are not called for such changes.
    if (Bulk())
        return;
    ShowExpanded(NodeIndex(node), node->Expanded());
    if (node->Expanded())
        Expand(node);
    else
        Collapse(node);
}

void TTreeView::QtExpanded(const QModelIndex& index, bool expanded)
{
    // Besides the user, QTreeView itself expands the ancestors of a new current row.
    if (expandGuard_ || Bulk())
        return;
    TTreeNode* node = NodeFromIndex(index);
    if (!node || node->Expanded() == expanded)
        return;
    node->SetExpanded(expanded);
    // The node may have kept its old state, while QTreeView has already changed the row. The row
    // is then set back to what the node says.
    if (node->Expanded() != expanded)
        ShowExpanded(index, node->Expanded());
}

// Copies the expanded state of every node under `subtree`, or of the whole tree for null, to the
// rows. A parent is handled before its children.
void TTreeView::SyncExpanded(TTreeNode* subtree)
{
    if (Bulk())
        return;
    std::vector<TTreeNode*> pending;
    if (subtree) {
        pending.push_back(subtree);
    } else {
        for (int i = 0; i < items_->TopCount(); ++i)
            pending.push_back(items_->TopItem(i));
    }
    while (!pending.empty()) {
        TTreeNode* node = pending.back();
        pending.pop_back();
        ShowExpanded(NodeIndex(node), node->Expanded());
        for (int i = 0; i < node->Count(); ++i)
            pending.push_back(node->Item(i));
    }
}

void TTreeView::Added(TTreeNode*) {}

void TTreeView::Delete(TTreeNode* node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

// Begin and end calls nest, and OnDeletionsBegin is called for the outermost only.
void TTreeView::BeginDeletions()
{
    if (deletions_++ == 0 && OnDeletionsBegin)
        OnDeletionsBegin(this);
}

void TTreeView::EndDeletions()
{
    if (deletions_ == 0 || --deletions_ > 0)
        return;
    if (OnDeletionsEnd)
        OnDeletionsEnd(this);
    // The selection goes to the successor once, when the deletion is over: moved from node to
    // node while the nodes go one by one, each move would lay out the whole tree.
    if (!selectionLost_)
        return;
    selectionLost_ = false;
    selected_ = successor_;
    successor_ = nullptr;
    // During a bulk update only the field is set, and UpdateEnded's ApplySelection selects the
    // row. Otherwise Select without Clear keeps the other rows of a multiple selection.
    if (selected_ && !Bulk()) {
        ++guard_;
        selectionModel_->setCurrentIndex(NodeIndex(selected_), QItemSelectionModel::Select);
        --guard_;
    }
    // Sent also when no successor was found; the handler then gets a null node.
    SelectionChangedNotice();
}

// Makes one batch of all the deletions in `body`: deleting three nodes one by one gives one
// OnDeletionsBegin and one OnDeletionsEnd, and the selection moves at most once. The end also runs
// when `body` throws, as the count would otherwise stay raised and hold back later ends.
void TTreeView::Deleting(const std::function<void()>& body)
{
    BeginDeletions();
    try {
        body();
    } catch (...) {
        EndDeletions();
        throw;
    }
    EndDeletions();
}

void TTreeView::NodeRemoving(TTreeNode* top)
{
    // Ended by NodeRemoved, once the node is out; here when a handler throws (it stays in).
    BeginDeletions();
    try {
        // The handlers run first, children before parents, while the subtree is still whole and
        // the view's pointers are still set. Those are cleared only afterwards, so one that a
        // handler sets into the subtree is caught too.
        PostOrder(top, [this](TTreeNode* node) { Delete(node); });
    } catch (...) {
        EndDeletions();
        throw;
    }
    // Each node pointer the view keeps must be dropped when its node goes, or it would be left
    // dangling. A new field of this kind needs a line here and one in NodesClearing.
    if (InSubtree(dropTarget_, top))
        dropTarget_ = nullptr;
    if (InSubtree(collapseAfterPress_, top))
        collapseAfterPress_ = nullptr;
    if (InSubtree(insertMark_, top))
        insertMark_ = nullptr;
    if (InSubtree(bulkTop_, top))
        bulkTop_ = nullptr;
    std::erase_if(bulkSelection_, [top](TTreeNode* n) { return InSubtree(n, top); });
    if (editBox_ && InSubtree(editingNode_, top)) {
        // With the guard raised, EditCommitted ignores text that arrives while the editor closes,
        // so the caption of a node on its way out isn't set.
        ++guard_;
        closeEditor(editBox_, QAbstractItemDelegate::NoHint);
        --guard_;
        editingNode_ = nullptr;
    }
    // The node the selection goes to is the next sibling, else the previous one, else the
    // parent; a successor that goes in the same deletion hands on by the same rule.
    auto successorOf = [](TTreeNode* node) {
        TTreeNode* next = node->GetNextSibling();
        if (!next)
            next = node->GetPrevSibling();
        return next ? next : node->Parent();
    };
    // Take A, B and C under P with B selected, all removed in one batch. Removing B names C;
    // removing C finds no next sibling and names A; removing A names P. After the first step
    // `selected_` is null, so the later ones are followed through `successor_`.
    if (InSubtree(successor_, top))
        successor_ = successorOf(top);
    if (InSubtree(selected_, top)) {
        selected_ = nullptr;
        successor_ = successorOf(top);
        selectionLost_ = true;
        if (!Bulk()) {
            ++guard_;
            // If the row going were still current, Qt would pick a neighbour when the rows are
            // removed, and CurrentChanged would report that before the deletion is over.
            selectionModel_->clearCurrentIndex();
            --guard_;
        }
    }
}

void TTreeView::NodeRemoved()
{
    EndDeletions();
}

void TTreeView::NodesClearing()
{
    // Ended by NodesCleared.
    BeginDeletions();
    try {
        for (int i = items_->TopCount() - 1; i >= 0; --i)
            PostOrder(items_->TopItem(i), [this](TTreeNode* node) { Delete(node); });
    } catch (...) {
        EndDeletions();
        throw;
    }
    // Must be read before the next line nulls `selected_`. As `successor_` is null too,
    // EndDeletions reports an empty selection.
    selectionLost_ = selected_ != nullptr;
    dropTarget_ = insertMark_ = bulkTop_ = successor_ = selected_ = collapseAfterPress_ = nullptr;
    bulkSelection_.clear();
    if (editBox_) {
        ++guard_;
        closeEditor(editBox_, QAbstractItemDelegate::NoHint);
        --guard_;
    }
    editingNode_ = nullptr;
}

void TTreeView::NodesCleared()
{
    EndDeletions();
}

void TTreeView::UpdateBegun()
{
    // This has to run while the model is still live: during a bulk update TopItem gives null, and
    // Selections would read the list that is cleared on the next line.
    bulkTop_ = TopItem();
    bulkSelection_.clear();
    for (TTreeNode* node : Selections()) {
        if (node != selected_)
            bulkSelection_.push_back(node);
    }
    setUpdatesEnabled(false);
}

void TTreeView::UpdateEnded()
{
    // Needs the model live again, as each of these steps does nothing during a bulk update. Rows
    // are opened first, so that the selected and top nodes have a place in the layout; the top row
    // comes last, because making a row current can scroll the view.
    SyncExpanded(nullptr);
    std::vector<TTreeNode*> extra;
    extra.swap(bulkSelection_);
    ApplySelection(extra);
    // Null when the former top node was removed during the update; the scroll position is then
    // left to Qt.
    if (bulkTop_)
        SetTopItem(bulkTop_);
    bulkTop_ = nullptr;
    setUpdatesEnabled(true);
    viewport()->update();
}

void TTreeView::SetHideSelection(bool value)
{
    hideSelection_ = value;
    viewport()->update();
}

void TTreeView::SetDragMode(TDragMode mode)
{
    dragMode_ = mode;
    setDragDropMode(mode == TDragMode::dmAutomatic ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(false);
}

void TTreeView::SetColor(TColor color)
{
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(color));
    setPalette(pal);
}

void TTreeView::SetFontColor(TColor color)
{
    fontColor_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ToQColor(color));
    setPalette(pal);
}

void TTreeView::SetImages(TCustomImageList* images)
{
    images_ = images;
    if (images)
        setIconSize(images->Size());
    // Row heights and caption positions depend on the image size, so the rows are laid out anew.
    scheduleDelayedItemsLayout();
}

// 0 means that there are no images. iconSize() can't tell, since it keeps its last value when the
// images are taken away.
int TTreeView::ImageSize() const { return images_ ? iconSize().height() : 0; }

void TTreeView::SetDropTarget(TTreeNode* node)
{
    if (node == dropTarget_)
        return;
    TTreeNode* old = dropTarget_;
    dropTarget_ = node;
    if (old)
        old->SetDropTarget(false);
    if (node)
        node->SetDropTarget(true);
    viewport()->update();
}

void TTreeView::SetInsertMark(TTreeNode* node, bool after)
{
    if (node == insertMark_ && after == insertMarkAfter_)
        return;
    insertMark_ = node;
    insertMarkAfter_ = after;
    viewport()->update();
}

void TTreeView::SetInsertMarkColor(TColor color)
{
    insertMarkColor_ = color;
    viewport()->update();
}

QRect TTreeView::ItemRect(const QModelIndex& index) const { return visualRect(index); }

QRect TTreeView::IconRect(const QModelIndex& index) const
{
    const QRect item = ItemRect(index);
    // Without images the result has no width but keeps the row's place and height, so callers test
    // the width.
    if (item.isEmpty() || ImageSize() == 0)
        return QRect(item.left(), item.top(), 0, item.height());
    const QSize size = iconSize();
    return QRect(item.left() + 1, item.top() + (item.height() - size.height()) / 2, size.width(), size.height());
}

QRect TTreeView::CaptionRect(const QModelIndex& index) const
{
    // ItemDraw runs the custom-draw handler. Code that already holds a TTreeItemDraw should call
    // the other overload and spare the handler a second run.
    return CaptionRect(index, ItemDraw(index));
}

// The caption's text with its padding, narrowed where the column ends before the caption and
// what is drawn right of it. The column is widened for each row's caption up to CaptionLimit, so
// a row nested deep shows its caption beyond the pane's edge, where the horizontal scroll bar
// brings it into view; only a caption wider than the pane ends in "…". Nothing here depends on
// where the pane stands sideways: scrolling moves the drawn rows as they are and paints only the
// strip that comes into view.
QRect TTreeView::CaptionRect(const QModelIndex& index, const TTreeItemDraw& draw) const
{
    const QRect item = ItemRect(index);
    if (item.isEmpty())
        return {};
    const int left = ImageSize() > 0 ? IconRect(index).right() + 4 : item.left() + 1;
    const TTreeNode* node = NodeFromIndex(index);
    const int full = fontMetrics().horizontalAdvance(win::SjisToQString(node->Text())) + 2 * kCaptionPadding;
    // QRect::right() is the last pixel inside, hence the + 1. For a row from 40 to 199 with
    // 16-pixel icons, the icon ends at 56 and the caption starts at 60, leaving 140 pixels, or 120
    // with 20 pixels of extras. The width never falls below the padding.
    const int room = item.right() + 1 - left - ExtrasWidth(draw);
    return QRect(left, item.top(), std::max(std::min(full, room), 2 * kCaptionPadding), item.height());
}

QString TTreeView::ShownCaption(const QModelIndex& index, const TTreeItemDraw& draw) const
{
    const TTreeNode* node = NodeFromIndex(index);
    if (!node)
        return {};
    const QString text = win::SjisToQString(node->Text());
    // Whole when it has its whole width: the advance is rounded, and eliding to the rounded width
    // would cut a caption that fits.
    const int room = CaptionRect(index, draw).width() - 2 * kCaptionPadding;
    if (room >= fontMetrics().horizontalAdvance(text))
        return text;
    return fontMetrics().elidedText(text, Qt::ElideRight, std::max(room, 0));
}

QString TTreeView::ShownText(const TTreeNode* node) const
{
    const QModelIndex index = NodeIndex(node);
    return index.isValid() ? ShownCaption(index, ItemDraw(index)) : QString();
}

TTreeItemDraw TTreeView::ItemDraw(const QModelIndex& index) const
{
    TTreeItemDraw draw;
    TTreeNode* node = NodeFromIndex(index);
    if (!node)
        return draw;
    const QPalette& pal = palette();
    // The caption editor takes the focus from the tree; counting it as the tree's own keeps the
    // selection from fading while a caption is edited.
    draw.Focused = hasFocus() || (editBox_ && editBox_->hasFocus());
    const bool selected = selectionModel_->isSelected(index);
    // While there is a drop target, it alone is drawn as selected and the real selection is not
    // shown.
    if (dropTarget_)
        draw.Selected = node == dropTarget_;
    else
        draw.Selected = selected && (draw.Focused || !hideSelection_);
    // The selection in the style's colours for the focus state: active while the tree (or its
    // caption editor) has the focus or a drop target is shown, inactive otherwise.
    const QPalette::ColorGroup group = draw.Focused || dropTarget_ ? QPalette::Active : QPalette::Inactive;
    if (draw.Selected) {
        draw.TextColor = pal.color(group, QPalette::HighlightedText);
        draw.BackColor = pal.color(group, QPalette::Highlight);
    } else {
        draw.TextColor = pal.color(QPalette::Active, QPalette::Text);
    }
    // The hook only chooses colours and extras; the view stays as it is.
    const_cast<TTreeView*>(this)->CustomDrawItem(node, draw);
    return draw;
}

int TTreeView::ExtrasWidth(const TTreeItemDraw& draw) const
{
    int width = 0;
    for (const TTreeItemDraw::Extra& extra : draw.After) {
        // An extra with a glyph is measured by the glyph alone. The size is in logical pixels: a
        // pixmap 32 wide with a device pixel ratio of 2 counts as 16.
        if (!extra.Glyph.isNull())
            width += extra.Glyph.deviceIndependentSize().toSize().width();
        else if (!extra.Text.empty())
            width += fontMetrics().horizontalAdvance(win::SjisToQString(extra.Text));
    }
    return width;
}

// Has to agree with where CaptionRect starts the caption: a 16-pixel icon covers offsets 1 to 16
// from the row's left, and 4 more give 20, which is the 16 + 4 here.
int TTreeView::IconAreaWidth() const { return ImageSize() > 0 ? iconSize().width() + 4 : 1; }

int TTreeView::CaptionLimit() const
{
    // One indentation is taken off because scrollTo leaves that much left of the row. With a pane
    // of 300, an indentation of 20 and 16-pixel icons the limit is 260, so after such a scroll the
    // widest caption just fits. A narrow pane still allows about ten characters.
    return std::max(viewport()->width() - indentation() - IconAreaWidth(), 10 * fontMetrics().averageCharWidth());
}

void TTreeView::FitColumn()
{
    // Resizing the section can lead back here through updateGeometries; `fitting_` stops that.
    if (fitting_ || Bulk() || model_->columnCount() == 0)
        return;
    fitting_ = true;
    // Qt measures a bounded number of rows around those in view, and at the end of the tree it
    // can leave the last one out: the rows in view are measured here too.
    const int wanted = std::max({viewport()->width(), sizeHintForColumn(0), InViewRowsWidth()});
    if (header()->sectionSize(0) != wanted)
        header()->resizeSection(0, wanted);
    fitting_ = false;
}

int TTreeView::InViewRowsWidth() const
{
    const int left = header()->sectionViewportPosition(0);
    const QStyleOptionViewItem option;
    int width = 0;
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = indexBelow(index)) {
        const QRect row = visualRect(index);
        if (row.top() >= viewport()->height())
            break;
        // Both positions move with the sideways scrolling, so their difference is the row's
        // indentation alone: scrolled by 50, a row at -10 in a section at -50 is indented by 40. A
        // size hint of 120 then asks for 160.
        width = std::max(width, row.left() - left + itemDelegate()->sizeHint(option, index).width());
    }
    return width;
}

void TTreeView::updateGeometries()
{
    // The column is fitted first because the base class sets the scroll bar's range from its
    // width.
    FitColumn();
    QTreeView::updateGeometries();
}

void TTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // The column was fitted to the rows around those then in view; a tree of thousands of open
    // rows is not measured whole.
    if (dy != 0)
        FitColumn();
}

void TTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* bar = horizontalScrollBar();
    const int kept = bar->value();
    QTreeView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // QTreeView may have moved sideways as well. That is undone, and the pane moves only when the
    // row starts left of it or the caption would start beyond its right edge.
    bar->setValue(kept);
    const QRect item = ItemRect(index);
    if (item.isEmpty())
        return;
    const int captionLeft = item.left() + IconAreaWidth();
    // Leaves one indentation visible before the row: in a pane 300 wide at position 0, a row at
    // 500 with an indentation of 20 moves the bar to 480 and then starts at 20.
    if (item.left() < 0 || captionLeft >= viewport()->width())
        bar->setValue(bar->value() + item.left() - indentation());
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const { return NodeFromIndex(indexAt(QPoint(x, y))); }

THitTest TTreeView::GetHitTestInfoAt(int x, int y) const
{
    const QModelIndex index = indexAt(QPoint(x, y));
    if (!index.isValid())
        return THitTest::htNowhere;
    const QRect item = ItemRect(index);
    // The expand button takes the one indentation just before the row's content. With a row
    // starting at 60 and an indentation of 20, x from 40 to 59 is the button if the node has
    // children; everything else left of 60 is indentation.
    if (x < item.left()) {
        const int indent = indentation();
        return NodeFromIndex(index)->HasChildren() && x >= item.left() - indent ? THitTest::htOnButton
                                                                               : THitTest::htOnIndent;
    }
    const QRect icon = IconRect(index);
    if (icon.width() > 0 && x <= icon.right())
        return THitTest::htOnIcon;
    if (x <= CaptionRect(index).right())
        return THitTest::htOnLabel;
    return THitTest::htOnRight;
}

QRect TTreeView::DisplayRect(const TTreeNode* node, bool textOnly) const
{
    const QModelIndex index = NodeIndex(node);
    const QRect item = ItemRect(index);
    if (item.isEmpty())
        return {};
    // The whole-row form spans the pane however far it is scrolled sideways.
    return textOnly ? CaptionRect(index) : QRect(0, item.top(), viewport()->width(), item.height());
}

int TTreeView::ItemHeight() const { return std::max(fontMetrics().height(), ImageSize()) + 2; }
int TTreeView::ClientWidth() const { return viewport()->width(); }
int TTreeView::ClientHeight() const { return viewport()->height(); }

TTreeNode* TTreeView::TopItem() const { return Bulk() ? nullptr : GetNodeAt(1, 1); }

void TTreeView::SetTopItem(TTreeNode* node)
{
    if (node && !Bulk())
        scrollTo(NodeIndex(node), PositionAtTop);
}

void TTreeView::MakeVisible(TTreeNode* node)
{
    if (!node)
        return;
    std::vector<TTreeNode*> ancestors;
    for (TTreeNode* p = node->Parent(); p; p = p->Parent())
        ancestors.push_back(p);
    // The ancestors were collected from the node upwards, so the reverse order opens the topmost
    // first. During a bulk update only the nodes change, and UpdateEnded shows the result.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        (*it)->SetExpanded(true);
    if (!Bulk())
        scrollTo(NodeIndex(node), EnsureVisible);
}

void TTreeView::ScrollLines(int lines)
{
    QScrollBar* bar = verticalScrollBar();
    // The bar counts rows when scrolling per item and pixels otherwise, where 3 lines of 18 pixels
    // make 54. A negative count scrolls up, and the bar keeps the value within its range.
    bar->setValue(bar->value() + lines * (verticalScrollMode() == ScrollPerItem ? 1 : ItemHeight()));
}

bool TTreeView::CanEdit(TTreeNode* node)
{
    if (readOnly_)
        return false;
    bool allow = true;
    if (OnEditing)
        OnEditing(this, node, allow);
    return allow;
}

std::string TTreeView::EditCaption(const TTreeNode* node) const { return node->Text(); }

bool TTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A click on the selected row doesn't open the editor yet: Qt waits out a possible double
    // click and then calls edit again with AllEditTriggers. CanEdit is asked only at that second
    // call, so the handler isn't asked twice for one editor.
    const bool opens = trigger == AllEditTriggers || (trigger != SelectedClicked && (editTriggers() & trigger));
    if (!opens || guard_ || state() == EditingState)
        return QTreeView::edit(index, trigger, event);
    TTreeNode* node = NodeFromIndex(index);
    // Stays false unless CanEdit returns true, so no editor opens if the handler fails.
    bool allowed = false;
    if (node)
        Guarded([&] { allowed = CanEdit(node); });
    if (!allowed)
        return false;
    editingNode_ = node;
    return QTreeView::edit(index, trigger, event);
}

bool TTreeView::EditText(TTreeNode* node)
{
    if (!node || Bulk())
        return false;
    return edit(NodeIndex(node), AllEditTriggers, nullptr);
}

void TTreeView::EndEditing(bool cancel)
{
    if (!editBox_)
        return;
    // The text must be committed while the editor still exists. When cancelling, the
    // RevertModelCache hint is what closeEditor recognises as a cancelled edit.
    if (!cancel)
        commitData(editBox_);
    closeEditor(editBox_, cancel ? QAbstractItemDelegate::RevertModelCache : QAbstractItemDelegate::NoHint);
}

void TTreeView::EditorOpened(QLineEdit* editor) { editBox_ = editor; }

void TTreeView::EditorClosed(QLineEdit* editor)
{
    if (editBox_ == editor)
        editBox_ = nullptr;
}

void TTreeView::EditCommitted(TTreeNode* node, const std::string& text)
{
    if (!guard_)
        Edit(node, text);
}

void TTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    Guarded([&] {
        // The node and the cancelled state are taken before the base call, during which
        // EditorClosed may clear `editBox_`.
        TTreeNode* node = editingNode_;
        const bool cancelled = hint == QAbstractItemDelegate::RevertModelCache && editor == editBox_;
        QTreeView::closeEditor(editor, hint);
        if (editBox_ == editor)
            editBox_ = nullptr;
        if (cancelled && node && !guard_)
            Edit(node, std::nullopt);
    });
}

// No text stands for a cancelled edit and leaves the caption alone. Otherwise the node gets
// whatever `caption` holds after OnEdited has run.
void TTreeView::Edit(TTreeNode* node, const std::optional<std::string>& text)
{
    if (!text || !node)
        return;
    std::string caption = *text;
    if (OnEdited)
        OnEdited(this, node, caption);
    node->SetText(std::move(caption));
}

void TTreeView::KeyPress(char& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TTreeView::keyPressEvent(QKeyEvent* event)
{
    Guarded([&] {
        selectionModifiers_ = event->modifiers();
        if (char key = KeyChar(event)) {
            KeyPress(key);
            // A handler swallows the key by setting it to 0. Changing it to another character has
            // no effect, because QTreeView gets the original event.
            if (key == 0) {
                event->accept();
                return;
            }
        }
        QTreeView::keyPressEvent(event);
    });
}

void TTreeView::mousePressEvent(QMouseEvent* event)
{
    Guarded([&] {
        selectionModifiers_ = event->modifiers();
        // The press is kept from QTreeView, so a right click leaves the selection where it is.
        if (event->button() == Qt::RightButton && !rightClickSelect_) {
            event->accept();
            return;
        }
        pressChanged_ = false;
        // A press whose release went elsewhere (a dialog it opened) closes nothing later.
        collapseAfterPress_ = nullptr;
        {
            // The destructor lowers the count even if the base handler throws. It is a count and
            // not a flag, so a press handled inside another one doesn't end the outer one early.
            struct Pressing {
                int& count;
                explicit Pressing(int& c) : count(++c) {}
                ~Pressing() { --count; }
            } pressing(pressing_);
            QTreeView::mousePressEvent(event);
        }
        if (std::exchange(pressChanged_, false))
            SelectionChangedNotice();
    });
}

void TTreeView::DoContextPopup(QPoint pos, bool& handled)
{
    if (OnContextPopup)
        OnContextPopup(this, pos, handled);
}

void TTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    Guarded([&] {
        AnswerContextMenu(event, popupMenu_, [this](QPoint pos, bool& handled) { DoContextPopup(pos, handled); });
    });
}

void TTreeView::focusInEvent(QFocusEvent* event)
{
    Guarded([&] {
        QTreeView::focusInEvent(event);
        // ItemDraw picks the selection's colours by focus, and with `hideSelection_` whether it
        // shows at all, so the rows are repainted when the focus comes or goes.
        viewport()->update();
    });
}

void TTreeView::focusOutEvent(QFocusEvent* event)
{
    Guarded([&] {
        QTreeView::focusOutEvent(event);
        viewport()->update();
    });
}

void TTreeView::DoStartDrag() {}

// Refuses here, which makes dragMoveEvent ignore the move.
void TTreeView::DragOver(QObject*, int, int, TDragState, bool& accept) { accept = false; }

void TTreeView::DragDrop(QObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TTreeView::DoEndDrag(QObject*, int, int)
{
    SetDropTarget(nullptr);
    SetInsertMark(nullptr, false);
}

void TTreeView::startDrag(Qt::DropActions)
{
    Guarded([&] {
        if (dragMode_ != TDragMode::dmAutomatic || !selected_)
            return;
        DoStartDrag();
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(kDragFormat, QByteArray());
        drag->setMimeData(data);
        if (UseDragImage()) {
            const QRect row = DisplayRect(selected_, true);
            if (!row.isEmpty())
                drag->setPixmap(viewport()->grab(row));
        }
        // Set by dropEvent of the tree that takes the drop, while exec is running. Still null
        // afterwards, it means that no tree took it.
        droppedOn_ = nullptr;
        // Qt deletes the drag object when the drag ends, sometimes before exec returns: nothing
        // of it is read afterwards. The run handles events of every kind, so this tree may have
        // closed meanwhile.
        const QPointer<TTreeView> self(this);
        drag->exec(Qt::MoveAction);
        if (!self)
            return;
        const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        // The drag took the mouse's release: the press that began it ends here.
        CollapseAfterPress();
        // The position is in this tree's own coordinates, even when the drop went to another tree.
        DoEndDrag(droppedOn_.data(), pos.x(), pos.y());
    });
}

void TTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    Guarded([&] {
        if (!event->mimeData()->hasFormat(kDragFormat)) {
            event->ignore();
            return;
        }
        bool accept = true;
        const QPoint pos = event->position().toPoint();
        // The answer isn't used: Qt sends no moves to a widget that ignored the enter event, so a
        // refusal at the point of entry would rule out the whole tree.
        DragOver(event->source(), pos.x(), pos.y(), TDragState::dsDragEnter, accept);
        event->setDropAction(Qt::MoveAction);
        event->accept();  // the moves that follow decide
    });
}

void TTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    Guarded([&] {
        bool accept = true;
        const QPoint pos = event->position().toPoint();
        DragOver(event->source(), pos.x(), pos.y(), TDragState::dsDragMove, accept);
        if (accept) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    });
}

void TTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    Guarded([&] {
        bool accept = false;
        // A leave event has no position and no source, hence -1 and null, and there is nothing
        // left to accept.
        DragOver(nullptr, -1, -1, TDragState::dsDragLeave, accept);
        event->accept();
    });
}

void TTreeView::dropEvent(QDropEvent* event)
{
    Guarded([&] {
        const QPoint pos = event->position().toPoint();
        // The source is null for a drag from another program and may be some other widget, in
        // which case no tree has to be told.
        if (auto* source = dynamic_cast<TTreeView*>(event->source()))
            source->droppedOn_ = this;
        DragDrop(event->source(), pos.x(), pos.y());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    });
}

void TTreeView::CustomDrawItem(TTreeNode* node, TTreeItemDraw& draw)
{
    if (OnCustomDrawItem)
        OnCustomDrawItem(this, node, draw);
}

void TTreeView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first so that the mark lies over them.
    QTreeView::paintEvent(event);
    if (!insertMark_ || Bulk())
        return;
    const QModelIndex index = NodeIndex(insertMark_);
    const QRect item = ItemRect(index);
    if (item.isEmpty())
        return;
    // The mark is two pixels high and straddles the row's edge or ends on it: for a row from 36 to
    // 53 it covers 35 and 36 before the row, or 52 and 53 after it.
    const int y = insertMarkAfter_ ? item.bottom() : item.top();
    QPainter painter(viewport());
    painter.fillRect(QRect(CaptionRect(index).left(), y - 1, viewport()->width(), 2), ToQColor(insertMarkColor_));
}

} // namespace vcl
