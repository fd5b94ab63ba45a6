/*
 * Presents a node container to Qt's view classes as a one-column item model, with the selection
 * rule and the row drawing that go with it. Each index carries its node's pointer, so no second
 * copy of the tree is kept. Container notices come in before/after pairs that are turned into Qt's
 * begin/end calls, and the view is told on the side where it can still, or already, use the rows.
 * While live_ is false the model looks empty and Qt hears nothing of single nodes, but the view is
 * still told of additions and removals. The selection model asks the view before the current row
 * moves; the delegate paints and edits captions with geometry taken from the view.
 */
#include "platform/vcl/ui/TreeViewModel.h"

#include "platform/win/Codepage932.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace vcl {

// Cuts the model off from its container for good: with nodes_ null, a later UpdateEnded leaves
// live_ false too.
void TTreeNodesModel::Detach()
{
    beginResetModel();
    live_ = false;
    nodes_ = nullptr;
    endResetModel();
}

QModelIndex TTreeNodesModel::IndexOf(const TTreeNode* node) const
{
    if (!node || !live_)
        return {};
    // The row is looked up at each call, since a node's position shifts as siblings come and go. A
    // null node, which stands for the root, gives the invalid index above.
    return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
}

QModelIndex TTreeNodesModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!live_ || column != 0 || row < 0 || parent.column() > 0)
        return {};
    const TTreeNode* p = NodeOf(parent);
    // Keeps Item and TopItem within range; a null p means that the row is one of the top-level
    // nodes.
    if (row >= (p ? p->Count() : nodes_->TopCount()))
        return {};
    return createIndex(row, 0, p ? p->Item(row) : nodes_->TopItem(row));
}

QModelIndex TTreeNodesModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = NodeOf(child);
    // A top-level node has no parent node, so IndexOf(nullptr) gives the invalid index Qt expects
    // for the root.
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TTreeNodesModel::rowCount(const QModelIndex& parent) const
{
    if (!live_ || parent.column() > 0)
        return 0;
    const TTreeNode* p = NodeOf(parent);
    return p ? p->Count() : nodes_->TopCount();
}

int TTreeNodesModel::columnCount(const QModelIndex&) const { return 1; }

bool TTreeNodesModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TTreeNodesModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = NodeOf(index);
    if (!node || !live_)
        return {};
    if (role == Qt::DisplayRole)
        return win::SjisToQString(node->Text());
    // The editor opens with the view's edit caption, which a derived tree may make different from
    // the caption shown.
    if (role == Qt::EditRole)
        return win::SjisToQString(view_->EditCaption(node));
    return {};
}

bool TTreeNodesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TTreeNode* node = NodeOf(index);
    if (!node || !live_ || role != Qt::EditRole)
        return false;
    // Nothing is stored here and no dataChanged is emitted: the view decides what becomes of the
    // typed text. The true returned means handed over, not that the caption changed.
    view_->EditCommitted(node, win::QStringToSjis(value.toString()));
    return true;
}

Qt::ItemFlags TTreeNodesModel::flags(const QModelIndex& index) const
{
    // The invalid index is the empty area below the rows, which accepts drops as well.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (!view_->ReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

void TTreeNodesModel::NodeInserting(TTreeNode* parent, int index)
{
    if (live_)
        beginInsertRows(IndexOf(parent), index, index);
}

void TTreeNodesModel::NodeInserted(TTreeNode* node)
{
    if (live_)
        endInsertRows();
    // Told after endInsertRows, so that the view can already get a valid index for the new node;
    // also told during a bulk update, when Qt is not.
    view_->Added(node);
}

void TTreeNodesModel::NodeRemoving(TTreeNode* node)
{
    // The view comes first, while the node's row and its neighbours are all still in the model.
    view_->NodeRemoving(node);
    if (live_)
        beginRemoveRows(IndexOf(node->Parent()), node->Index(), node->Index());
}

void TTreeNodesModel::NodeRemoved(TTreeNode*, int)
{
    if (live_)
        endRemoveRows();
    view_->NodeRemoved();
}

void TTreeNodesModel::NodeChanged(TTreeNode* node)
{
    if (live_) {
        const QModelIndex index = IndexOf(node);
        emit dataChanged(index, index);
    }
    // Completes what NodeExpanding began: the container asks there, changes the state, and its
    // next change notice for that node is taken as the expansion or collapse. Other changes of a
    // node only repaint its row.
    if (node == expanding_) {
        expanding_ = nullptr;
        view_->NodeExpandedChanged(node);
    }
}

bool TTreeNodesModel::NodeExpanding(TTreeNode* node, bool expand)
{
    const bool allow = expand ? view_->CanExpand(node) : view_->CanCollapse(node);
    if (allow)
        expanding_ = node;
    return allow;
}

void TTreeNodesModel::NodeMoving(TTreeNode* node, TTreeNode* parent, int index)
{
    if (!live_)
        return;
    const int from = node->Index();
    // The destination row counts the rows before the move.
    const int to = node->Parent() == parent && index >= from ? index + 1 : index;
    // Within one parent, moving row 1 to index 3 passes 4, the row before which it lands in the
    // old numbering; moving row 3 to index 1 passes 1. For a move onto its own place Qt returns
    // false, and then endMoveRows must not be called, so the answer is kept in moving_.
    moving_ = beginMoveRows(IndexOf(node->Parent()), from, from, IndexOf(parent), to);
}

void TTreeNodesModel::NodeMoved(TTreeNode* node)
{
    if (moving_)
        endMoveRows();
    moving_ = false;
    // Done even when Qt saw no move, to bring the expanded rows of the moved subtree in line with
    // the nodes.
    if (live_)
        view_->SyncExpanded(node);
}

void TTreeNodesModel::LayoutChanging()
{
    if (!live_)
        return;
    emit layoutAboutToBeChanged();
    // Saved before the nodes are reordered; the pointers inside these indexes lead LayoutChanged
    // to the new rows.
    layoutSaved_ = persistentIndexList();
}

void TTreeNodesModel::LayoutChanged()
{
    if (!live_)
        return;
    QModelIndexList moved;
    moved.reserve(layoutSaved_.size());
    for (const QModelIndex& index : layoutSaved_) {
        TTreeNode* node = NodeOf(index);
        // An invalid index is appended rather than skipped, because both lists must pair up entry
        // by entry.
        moved.append(node ? createIndex(node->Index(), index.column(), node) : QModelIndex());
    }
    changePersistentIndexList(layoutSaved_, moved);
    layoutSaved_.clear();
    emit layoutChanged();
}

void TTreeNodesModel::NodesClearing()
{
    view_->NodesClearing();
    if (live_)
        beginResetModel();
}

void TTreeNodesModel::NodesCleared()
{
    if (live_)
        endResetModel();
    view_->NodesCleared();
}

void TTreeNodesModel::UpdateBegun()
{
    // The view is told while the indexes still work, since the reset that follows drops Qt's
    // selection, expansion and scroll state.
    view_->UpdateBegun();
    beginResetModel();
    live_ = false;
    endResetModel();
}

void TTreeNodesModel::UpdateEnded()
{
    beginResetModel();
    // Turned on inside the reset, so Qt reads the whole new tree at once; only then can the view
    // put its state back on valid indexes.
    live_ = nodes_ != nullptr;
    endResetModel();
    view_->UpdateEnded();
}

void TTreeSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    // The view's own changes (guard_ above 0) and a repeat of the current row are not put to
    // CanChange.
    if (!view_->guard_ && index != currentIndex() && !view_->CanChange(TTreeNodesModel::NodeOf(index))) {
        refused_ = true;
        // Qt's view may follow a refused move with a separate select call in the same event. The
        // flag blocks that call too, and the timer lifts it once control is back in the event
        // loop.
        QTimer::singleShot(0, this, [this] { refused_ = false; });
        return;
    }
    // Must precede the base call, which selects through the overrides below and would otherwise be
    // stopped by an earlier refusal.
    refused_ = false;
    QItemSelectionModel::setCurrentIndex(index, command);
}

void TTreeSelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (refused_ && !view_->guard_)
        return;
    QItemSelectionModel::select(index, command);
}

void TTreeSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (refused_ && !view_->guard_)
        return;
    QItemSelectionModel::select(selection, command);
}

void TTreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TTreeNode* node = TTreeNodesModel::NodeOf(index);
    if (!node)
        return;
    const QPalette& pal = option.palette;
    const TTreeItemDraw draw = view_->ItemDraw(index);
    const bool selected = view_->selectionModel_->isSelected(index);

    painter->save();
    // A cut node's icon and caption are drawn at half strength; its background and what follows
    // the caption stay at full strength.
    const double opacity = node->Cut() ? 0.5 : 1.0;
    if (const QRect icon = view_->IconRect(index); icon.width() > 0 && view_->images_) {
        painter->setOpacity(opacity);
        const int image = selected ? node->SelectedIndex() : node->ImageIndex();
        view_->images_->Icon(image).paint(painter, icon);
        // The overlay goes over the icon in the same rectangle; an OverlayIndex without an entry
        // in the map draws none.
        if (const auto overlay = view_->overlays_.find(node->OverlayIndex()); overlay != view_->overlays_.end())
            view_->images_->Icon(overlay->second).paint(painter, icon);
        painter->setOpacity(1.0);
    }
    const QRect caption = view_->CaptionRect(index);
    if (draw.BackColor.isValid())
        painter->fillRect(caption, draw.BackColor);
    painter->setOpacity(opacity);
    painter->setPen(draw.TextColor.isValid() ? draw.TextColor : pal.color(QPalette::Text));
    const QString shown = view_->ShownCaption(index, draw);
    painter->drawText(caption.adjusted(TTreeView::kCaptionPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->setOpacity(1.0);
    // The frame is left out while a drop target is shown.
    if (draw.Focused && index == view_->currentIndex() && !view_->dropTarget_) {
        // The style's own focus indication (most show it only after keyboard navigation).
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = caption;
        focus.state |= QStyle::State_HasFocus;
        focus.backgroundColor = draw.BackColor.isValid() ? draw.BackColor : pal.color(QPalette::Base);
        view_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view_);
    }

    // QRect::right() is the last column inside the rectangle, so the extras start one pixel
    // further; x then advances by the width of each piece drawn.
    int x = caption.right() + 1;
    const QFontMetrics metrics = view_->fontMetrics();
    for (const TTreeItemDraw::Extra& extra : draw.After) {
        if (!extra.Glyph.isNull()) {
            const QSize size = extra.Glyph.deviceIndependentSize().toSize();
            painter->drawPixmap(x, caption.top() + (caption.height() - size.height()) / 2, extra.Glyph);
            x += size.width();
        } else if (!extra.Text.empty()) {
            const QString text = win::SjisToQString(extra.Text);
            painter->setPen(extra.Color.isValid() ? extra.Color : pal.color(QPalette::Text));
            const int top = caption.top() + (caption.height() - metrics.height()) / 2 + 1;
            // drawText at a point takes the baseline, hence the ascent. With a caption 20 high and
            // a font 16 high, the text's top lies 3 pixels below the caption's top.
            painter->drawText(x, top + metrics.ascent(), text);
            x += metrics.horizontalAdvance(text);
        }
    }
    painter->restore();
}

// The width the column should give the row: its icon and its caption up to the longest caption
// the tree shows whole (see TTreeView::CaptionLimit), with what is drawn right of it.
QSize TTreeItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const TTreeNode* node = TTreeNodesModel::NodeOf(index);
    if (!node)
        return QSize(view_->IconAreaWidth(), view_->ItemHeight());
    const TTreeItemDraw draw = view_->ItemDraw(index);
    const int text = view_->fontMetrics().horizontalAdvance(win::SjisToQString(node->Text()));
    // Text 100 wide with 20 of extras asks for 126, padding included; under a limit of 120 it gets
    // 120. The icon area is added uncut.
    const int caption = std::min(text + 2 * TTreeView::kCaptionPadding + view_->ExtrasWidth(draw), view_->CaptionLimit());
    return QSize(view_->IconAreaWidth() + caption, view_->ItemHeight());
}

QWidget* TTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    view_->EditorOpened(editor);
    return editor;
}

void TTreeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    QRect rect = view_->CaptionRect(index);
    // Leaves room to type: a caption 100 wide gets an editor of 124, one 40 wide gets the minimum
    // of 80.
    rect.setWidth(std::max(rect.width() + 24, 80));
    editor->setGeometry(rect);
}

void TTreeItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The view is told before the base class disposes of the editor, so it can drop its pointer in
    // time. The cast holds because createEditor makes nothing but QLineEdit.
    view_->EditorClosed(static_cast<QLineEdit*>(editor));
    QStyledItemDelegate::destroyEditor(editor, index);
}

} // namespace vcl
