/*
 * Shows tree nodes as rows of an owner-data report list and keeps those rows in step with the
 * tree. FillRows collects node pointers into items_, numbers them, sorts them and sets the item
 * count; the control then asks OwnerDataFetch for each row's texts, and the delegate paints
 * colours, glyphs and the progress bar over the base drawing. The layout's visible ids translate a
 * column position into a column id for fetching, sorting, painting and the context menus. Rows are
 * bare pointers, so RemoveNode has to hear of a node before it goes away, and items_ and the item
 * count have to change together.
 */
#include "pages/NodeListView.h"

#include "pages/NodeListColumn.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

// --- drawing rules ---

R_ProgressBarParts ProgressBarParts(const QRect& cell, int progress)
{
    R_ProgressBarParts parts;
    parts.Frame = cell.adjusted(2, 2, -2, -2);
    const QRect inner = parts.Frame.adjusted(1, 1, -1, -1);
    if (inner.width() <= 0 || inner.height() <= 0)
        return parts;
    const int p = std::clamp(progress, 0, 100);
    const int w = inner.width();
    const int split = inner.left() + p * w / 100;
    if (p < 100) {
        const int from = std::max(inner.left(), split - 1);
        parts.ToDo = QRect(QPoint(from, inner.top()), QPoint(inner.right(), inner.bottom()));
    }
    // The integer division can still give no width: 1 percent of 40 pixels is 0, and the empty
    // Done is then not drawn.
    if (p >= 1)
        parts.Done = QRect(inner.left(), inner.top(), split - inner.left(), inner.height());
    return parts;
}

// In a focused selection the node's own colour becomes the background, with dark text on the five
// light colours and highlight text on the others. A selection without focus keeps the node's
// colour as text on the button face: a yellow node turns from dark on yellow to yellow on grey
// when the focus leaves.
R_CaptionColors CaptionColors(vcl::TColor nodeColor, bool selected, bool focused)
{
    if (selected && focused) {
        const vcl::TColor background = nodeColor == vcl::clWindowText ? vcl::clHighlight : nodeColor;
        const bool light = nodeColor == vcl::clLime || nodeColor == vcl::clYellow || nodeColor == vcl::clSilver ||
                           nodeColor == vcl::clAqua || nodeColor == vcl::clWhite;
        return {background, light ? vcl::clWindowText : vcl::clHighlightText};
    }
    if (selected)
        return {vcl::clBtnFace, nodeColor};
    return {vcl::clWindow, nodeColor};
}

int NodeOverlayImage(int overlay)
{
    switch (overlay) {
    case 0:
        return 0;   // marked
    case 1:
        return 1;   // checked
    case 2:
        return 12;  // both
    default:
        return -1;
    }
}

// Looks at the first character only, so "-3" and "0" are urgent and "10" is not. This relies on
// the number being written without leading zeros or blanks.
bool IsUrgentRemaining(const std::string& text)
{
    return !text.empty() && (text[0] == '-' || text[0] == '0');
}

// --- the delegate: the control's drawing first, then the node's colour, the bar, the red days ---

class T_NodeListView::Delegate final : public QStyledItemDelegate {
public:
    Delegate(T_NodeListView* view, QAbstractItemDelegate* base) : QStyledItemDelegate(view), view_(view), base_(base)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base delegate draws the complete cell first; what follows paints over it. A row
        // without a node keeps just that base drawing.
        base_->paint(painter, option, index);
        const T_TreeNode* node = view_->NodeAt(index.row());
        if (!node)
            return;
        const bool selected = view_->IsItemSelected(index.row());
        const bool focused = view_->hasFocus();
        const int id = view_->ColumnIdAt(index.column());
        painter->save();
        // The glyph and the caption can both apply to one title cell. DrawCaption fills only to
        // the right of the icon area, so it does not wipe out the glyph drawn here.
        if (id == eCOL_TITLE && node->OverlayIndex() >= 0)
            DrawOverlay(painter, option, index, *node);
        if (id == eCOL_TITLE && node->FontColor != vcl::clWindowText)
            DrawCaption(painter, option, *node, selected, focused);
        else if (id == eCOL_PROGRESSBAR)
            DrawBar(painter, option.rect, node->NodeDate.Progress);
        else if (id == eCOL_REMAINING)
            DrawRemaining(painter, option.rect, *node, selected, focused);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return base_->sizeHint(option, index);
    }

private:
    // Takes the system colours from the view's palette, so that repainted areas match what the
    // base delegate drew around them; other colours are converted directly.
    QColor Color(vcl::TColor color) const
    {
        const QPalette& palette = view_->palette();
        if (color == vcl::clWindow)
            return palette.color(QPalette::Base);
        if (color == vcl::clWindowText)
            return palette.color(QPalette::Text);
        if (color == vcl::clHighlight)
            return palette.color(QPalette::Highlight);
        if (color == vcl::clHighlightText)
            return palette.color(QPalette::HighlightedText);
        if (color == vcl::clBtnFace)
            return palette.color(QPalette::Button);
        return vcl::ToQColor(color);
    }

    // The mark, check or both glyph over the node's icon.
    void DrawOverlay(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                     const T_TreeNode& node) const
    {
        vcl::TCustomImageList* images = view_->SmallImages();
        const int image = NodeOverlayImage(node.OverlayIndex());
        if (!images || image < 0)
            return;
        QStyleOptionViewItem item = option;
        // The style can only work out the icon's rectangle once the option describes this index's
        // icon and text, so a copy of the option is filled in first.
        initStyleOption(&item, index);
        const QWidget* widget = view_;
        const QRect icon = widget->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, widget);
        if (!icon.isEmpty())
            images->Icon(image).paint(painter, icon);
    }

    void DrawCaption(QPainter* painter, const QStyleOptionViewItem& option, const T_TreeNode& node, bool selected,
                     bool focused) const
    {
        const R_CaptionColors colors = CaptionColors(node.FontColor, selected, focused);
        QRect label = option.rect;
        // Leaves the icon and its margins alone and repaints the rest of the cell, covering the
        // caption the base delegate drew in the ordinary colour.
        label.setLeft(label.left() + view_->IconAreaWidth());
        painter->fillRect(label, Color(colors.Background));
        painter->setPen(Color(colors.Text));
        painter->setFont(option.font);
        const QRect text = label.adjusted(2, 0, -2, 0);
        const QString caption = option.fontMetrics.elidedText(win::SjisToQString(node.Text()), Qt::ElideRight,
                                                              text.width());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }

    static void DrawBar(QPainter* painter, const QRect& cell, int progress)
    {
        const R_ProgressBarParts parts = ProgressBarParts(cell, progress);
        if (parts.Frame.isEmpty())
            return;
        painter->setPen(Qt::yellow);
        painter->setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect reaches one pixel beyond the rectangle's width and height,
        // hence the reduction by one to stay within Frame.
        painter->drawRect(parts.Frame.adjusted(0, 0, -1, -1));
        if (!parts.ToDo.isEmpty())
            painter->fillRect(parts.ToDo, QColor(255, 255, 225));
        if (!parts.Done.isEmpty())
            painter->fillRect(parts.Done, QColor(0, 255, 0));
    }

    void DrawRemaining(QPainter* painter, const QRect& cell, const T_TreeNode& node, bool selected,
                       bool focused) const
    {
        const std::string text = NodeColumnText(node, eCOL_REMAINING, view_->Context());
        if (!IsUrgentRemaining(text))
            return;
        const vcl::TColor background = selected ? (focused ? vcl::clHighlight : vcl::clBtnFace) : vcl::clWindow;
        // The base delegate has already drawn the number in the normal colour, so the cell is
        // filled again with the background fitting its selection state before the red text goes
        // on.
        painter->fillRect(cell, Color(background));
        painter->setPen(QColor(255, 0, 0));
        const QRect area = cell.adjusted(6, 0, -6, 0);
        const QString shown = view_->fontMetrics().elidedText(win::SjisToQString(text), Qt::ElideRight, area.width());
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    T_NodeListView* view_;
    // The delegate that was in place before this one; it is used for drawing and sizes and is not
    // deleted here.
    QAbstractItemDelegate* base_;
};

// --- the list ---

T_NodeListView::T_NodeListView(QWidget* parent) : T_ListView(parent)
{
    PushData().ByData = true;
    SetViewStyle(vcl::TViewStyle::vsReport);
    SetReadOnly(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // itemDelegate() has to be read before setItemDelegate replaces it. Otherwise the new delegate
    // would wrap itself and paint would call itself without end.
    delegate_ = new Delegate(this, itemDelegate());
    setItemDelegate(delegate_);
    ColumnList()->OnChange = nullptr;
    SetColumnText("");
    ColumnList()->AssignTo(Columns());
}

T_NodeListView::~T_NodeListView() = default;

std::unique_ptr<T_ColumnItemList> T_NodeListView::CreateColumnList() { return std::make_unique<T_NodeListColumn>(); }

// The cast holds because CreateColumnList makes a T_NodeListColumn; both have to change together.
const T_NodeListColumn& T_NodeListView::Layout() { return static_cast<const T_NodeListColumn&>(*ColumnList()); }

int T_NodeListView::ColumnIdAt(int column) const
{
    // The view's columns are the visible columns of the layout, in order.
    const auto& ids = const_cast<T_NodeListView*>(this)->Layout().VisibleIds();
    // Checks against the view's columns as well as the ids, so a position that only one of them
    // has gives -1 instead of a wrong id.
    if (column < 0 || column >= Columns().Count() || column >= static_cast<int>(ids.size()))
        return -1;
    return ids[static_cast<size_t>(column)];
}

int T_NodeListView::IconAreaWidth() const
{
    if (!SmallImages())
        return 0;
    const int icon = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return icon + 6;  // the item's margins around its icon
}

// The reference points into the cache, and a later call may replace its contents; callers should
// not keep it beyond the current operation.
const R_NodeListContext& T_NodeListView::Context() const
{
    // Rows are fetched one by one, often thousands at a time, and the local date costs a look at
    // the time zone: "today" is worked out again only when the clock left the span of the day it
    // was worked out for (or went back), or the format changed.
    const int64_t now = win::Clock().SystemTimeMs();
    if (context_ && context_->DateFormat == DateFormat && now >= contextFrom_ && now < contextUntil_)
        return *context_;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
    context_ = R_NodeListContext::Now(DateFormat, IconNames);
    contextFrom_ = now;
    // Midnight is built from the next calendar date rather than by adding 24 hours, because a day
    // on which the clocks change is shorter or longer than that.
    contextUntil_ = QDateTime(local.date().addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return *context_;
}

T_TreeNode* T_NodeListView::TreeSelected() const
{
    return tree_ ? T_TreeViewEx::AsNode(tree_->Selected()) : nullptr;
}

void T_NodeListView::Clear()
{
    items_.Clear();
    T_ListView::Clear();
}

// Also forgets the recorded parent. A later SyncToNode in siblings mode then finds its node
// missing from the empty rows and fills them again.
void T_NodeListView::ClearRows()
{
    Update update(*this);
    items_.Clear();
    ClearSelection();
    SetItemCount(0);
}

void T_NodeListView::SetMode(int mode, bool wholeTree, int icon)
{
    mode_ = mode;
    wholeTree_ = wholeTree;
    icon_ = icon % T_TreeNode::kIconCount;
    Refill();
    viewport()->update();
}

void T_NodeListView::Refill()
{
    FillRows(TreeSelected());
}

// `selected` decides whose siblings are shown, while the start of an extraction and the row
// selected afterwards come from the tree's own selection. The two can differ when SyncToNode
// passes its node.
void T_NodeListView::FillRows(T_TreeNode* selected)
{
    if (!tree_)
        return;
    T_TreeNode* treeSelected = TreeSelected();
    {
        Update update(*this);
        ClearSelection();
        // The count drops to 0 before items_ is refilled, so that the control has no rows to ask
        // for while the pointers are being replaced.
        SetItemCount(0);
        const R_NodeListContext& context = Context();
        T_TreeNode* start = wholeTree_ || !treeSelected ? nullptr : treeSelected;
        CollectRows(items_, tree_->Items(), selected, start, mode_, icon_, context.TodayText);
        SetItemCount(items_.Count());
        if (items_.Count() > 0) {
            // ListIndex has to be set before sorting: it settles the order of rows that compare
            // equal and is what SortRowsByFillOrder goes back to.
            for (int i = 0; i < items_.Count(); ++i)
                items_.Nodes[static_cast<size_t>(i)]->ListIndex = i;
            SortRows();
            if (const int row = items_.IndexOf(treeSelected); row >= 0)
                SelectItem(row);
        }
    }
    Refresh();
}

void T_NodeListView::SortRows()
{
    // The sort column is a position counted from 1, with the sign giving the direction, and 0
    // means the fill order. With visible ids 0, 1, 6 a value of -3 sorts by id 6, descending. A
    // position without a visible column leaves the rows as they are.
    const int column = SortColumn();
    if (column == 0) {
        SortRowsByFillOrder(items_.Nodes);
        return;
    }
    const int id = ColumnIdAt(std::abs(column) - 1);
    if (id < 0)
        return;
    orrelin::SortRows(items_.Nodes, static_cast<uint8_t>(id), column < 0, Context());
}

void T_NodeListView::DoSort()
{
    SortRows();
    T_ListView::DoSort();
}

// In siblings mode the rows are collected again only if the parent, the number of siblings or the
// presence of the node no longer fits; otherwise just the selection moves. The other modes keep
// their rows and select the node if it is among them.
void T_NodeListView::SyncToNode(T_TreeNode* node)
{
    if (UpdateCount() > 0)
        return;
    if (!node) {
        if (mode_ == kListSiblings)
            ClearRows();
        else
            SelectItem(-1);
        return;
    }
    if (mode_ == kListSiblings) {
        const vcl::TTreeNode* parent = node->vcl::TTreeNode::Parent();
        int siblings = 0;
        if (parent) {
            siblings = parent->Count();
        } else {
            // Top-level nodes have no parent to give a count, so they are counted both ways from
            // the node. The first loop includes the node itself: for the third of five it counts
            // 3, the second adds 2.
            for (const vcl::TTreeNode* top = node; top; top = top->GetPrevSibling())
                ++siblings;
            for (const vcl::TTreeNode* top = node->GetNextSibling(); top; top = top->GetNextSibling())
                ++siblings;
        }
        if (parent != items_.Parent || siblings != ItemCount() || items_.IndexOf(node) < 0)
            FillRows(node);
    }
    Update update(*this);
    // FillRows may have selected the tree's node, so the selection is set anew for `node`.
    ClearSelection();
    if (const int row = items_.IndexOf(node); row >= 0)
        SelectItem(row);
    else
        FocusIndex(-1);
}

void T_NodeListView::RemoveNode(const T_TreeNode* node)
{
    if (!node)
        return;
    // When the node is the recorded parent or lies above it, every sibling row belongs to the
    // vanishing subtree. The test follows parent links, so it has to run while the nodes still
    // exist and are linked.
    if (items_.Parent && (items_.Parent == node || items_.Parent->HasAsParent(node))) {
        ClearRows();
        viewport()->update();
        return;
    }
    const int index = items_.IndexOf(node);
    if (index < 0)
        return;
    Update update(*this);
    const int focused = ItemFocused();
    // Only the node's own row goes. Descendants that an extraction lists as separate rows each
    // need their own call.
    items_.Nodes.erase(items_.Nodes.begin() + index);
    ClearSelection();
    SetItemCount(items_.Count());
    Refresh();
    // Rows after the removed one move up by one: removing row 2 takes a focus on row 5 to row 4
    // and leaves one on row 1. If the removed row had the focus, no row is selected in its place.
    if (focused >= 0 && focused != index)
        SelectItem(focused > index ? focused - 1 : focused);
}

T_TreeNode* T_NodeListView::NodeAt(int index) const { return items_.At(index); }

// Needs the focused row to be selected as well; GetFocusedNode returns the focused row's node
// either way.
T_TreeNode* T_NodeListView::SelectedNode() const
{
    const int focused = ItemFocused();
    return focused >= 0 && IsItemSelected(focused) ? NodeAt(focused) : nullptr;
}

T_TreeNode* T_NodeListView::GetFocusedNode() const { return NodeAt(ItemFocused()); }

int T_NodeListView::IndexOfNode(const T_TreeNode* node) const { return items_.IndexOf(node); }

std::vector<T_TreeNode*> T_NodeListView::SelectedNodes() const
{
    std::vector<T_TreeNode*> nodes;
    for (int row = NextSelected(-1); row >= 0; row = NextSelected(row)) {
        if (T_TreeNode* node = NodeAt(row))
            nodes.push_back(node);
    }
    return nodes;
}

void T_NodeListView::RefreshRows() { Refresh(); }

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
    const auto& ids = const_cast<T_NodeListView*>(this)->Layout().VisibleIds();
    // The caption fills the first column, so sub-items start at the second visible id: ids 0, 1, 6
    // give two sub-items. The test also keeps size() - 1 from wrapping round when no column is
    // visible.
    if (ids.size() > 1) {
        const R_NodeListContext& context = Context();
        item.SubItems.reserve(ids.size() - 1);
        for (size_t i = 1; i < ids.size(); ++i)
            item.SubItems.push_back(NodeColumnText(*node, ids[i], context));
    }
    return true;
}

int T_NodeListView::OwnerDataFind(int start, const std::string& caption, const void* data, bool byData) const
{
    // A start past the last row finds nothing, and a negative one searches from row 0. The search
    // goes downwards without wrapping.
    if (start >= ItemCount())
        return -1;
    return FindRow(items_.Nodes, caption, byData ? data : nullptr, TSearchDirection::Below, std::max(0, start), false);
}

int T_NodeListView::FindNode(const std::string& text, const void* data, TSearchDirection direction, int start,
                             bool wrap) const
{
    return FindRow(items_.Nodes, text, data, direction, start, wrap);
}

// --- input ---

void T_NodeListView::Click()
{
    T_ListView::Click();
    if (const int focused = ItemFocused(); focused >= 0)
        DelaySelect(focused);
}

void T_NodeListView::DoEnter()
{
    T_ListView::DoEnter();
    if (const int focused = ItemFocused(); focused >= 0)
        DelaySelect(focused);
}

void T_NodeListView::PopupAt(QMenu* menu, QPoint viewportPos)
{
    if (!menu)
        return;
    // Set before the menu opens, so that its handlers can tell which list it was opened for. A
    // menu that was not assigned does nothing.
    menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
    const QPoint global = viewport()->mapToGlobal(viewportPos);
    if (PopupMenuAt)
        PopupMenuAt(menu, global);
    else
        menu->popup(global);
}

void T_NodeListView::DoContextPopup(QPoint pos, bool& handled)
{
    T_ListView::DoContextPopup(pos, handled);
    if (handled || SelCount() == 0)
        return;
    // From here on the request counts as handled, even if the column has no menu.
    handled = true;
    const int focused = ItemFocused();
    if (focused < 0)
        return;
    const QRect row = ItemRect(focused);
    // The position (-1, -1) stands for a request without a mouse position, such as the menu key;
    // the row menu then opens at the focused row's corner.
    if (pos == QPoint(-1, -1)) {
        PopupAt(RowMenu, row.topLeft());
        return;
    }
    const int firstRight = header()->sectionViewportPosition(0) + header()->sectionSize(0);
    // Points from the row's left edge to the end of the first section count as column 0. Past the
    // last column columnAt gives -1, which ColumnIdAt passes on, and no menu opens.
    const int column = pos.x() >= firstRight || pos.x() < row.left() ? columnAt(pos.x()) : 0;
    const int id = ColumnIdAt(column);
    switch (id) {
    case eCOL_TITLE: {
        const int iconRight = header()->sectionViewportPosition(0) + IconAreaWidth();
        PopupAt(pos.x() < iconRight ? IconMenu : RowMenu, pos);
        return;
    }
    case eCOL_PROGRESS:
    case eCOL_PROGRESSBAR:
        // The progress and bar columns share one menu; the tag tells its handlers which column it
        // was opened from.
        if (ProgressMenu)
            ProgressMenu->setProperty(kMenuTagProperty, id);
        PopupAt(ProgressMenu, pos);
        return;
    case eCOL_DEADLINE:
        if (DeadlineMenu)
            DeadlineMenu->setProperty(kMenuTagProperty, id);
        PopupAt(DeadlineMenu, pos);
        return;
    case eCOL_COMPLETED:
        if (CompletedMenu)
            CompletedMenu->setProperty(kMenuTagProperty, id);
        PopupAt(CompletedMenu, pos);
        return;
    default:
        return;
    }
}

void T_NodeListView::setVisible(bool visible)
{
    // The sibling rows follow the tree only while they are shown: a hidden list forgets them and
    // a list that shows again collects them afresh.
    const bool changing = visible == isHidden();
    if (changing && !visible && mode_ == kListSiblings)
        ClearRows();
    T_ListView::setVisible(visible);
    if (changing && visible && mode_ == kListSiblings)
        Refill();
}

void T_NodeListView::keyPressEvent(QKeyEvent* event)
{
    char key = 0;
    // The Enter key of the numeric keypad arrives with KeypadModifier, so that modifier is let
    // through too.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            key = '\r';
        else if (event->key() == Qt::Key_Backspace)
            key = '\b';
    }
    if (key != 0 && OnKeyPress) {
        OnKeyPress(this, key);
        // A handler consumes the key by setting it to 0; otherwise the base class still gets the
        // event.
        if (key == 0) {
            event->accept();
            return;
        }
    }
    T_ListView::keyPressEvent(event);
}

} // namespace orrelin
