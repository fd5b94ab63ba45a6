/*
 * Keeps a list of sheets, a strip of tabs and a stacked widget in step. pages_ holds the order;
 * UpdateTabs rebuilds the strip from it, leaving out sheets whose tab is hidden, so page and tab
 * indexes drift apart and TabIndex and SheetOfTab translate between them. A sheet's setters report
 * to its control through control_, which InsertPage sets and RemovePage clears. Mouse events on
 * the strip are handed to the control, which changes the page and carries a drag from StartDrag
 * through DragMovedTo to EndDrag.
 */
#include "platform/vcl/ui/PageControl.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vcl {

// The strip: Qt's tab bar for the tab shapes, sizes and labels. Selection, drags and the label
// drawing are the control's, so the bar's own mouse handling never runs. On one line the bar
// places the tabs itself (scrolling when they do not fit); on several lines the tabs are placed
// here, row after row as the width allows, and the bar grows to hold every row.
class TPageTabBar : public QTabBar {
public:
    explicit TPageTabBar(TPageControl* control) : QTabBar(control), control_(control)
    {
        setFocusPolicy(Qt::NoFocus);
        setDrawBase(true);
        setExpanding(false);
        setUsesScrollButtons(true);
    }

    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value)
    {
        if (value == multiLine_)
            return;
        multiLine_ = value;
        setUsesScrollButtons(!value);
        Relayout();
    }
    // The tab's place in the bar, on either kind of strip.
    QRect TabRectOf(int index) const
    {
        if (!multiLine_)
            return tabRect(index);
        // rects_ runs parallel to the bar's tabs, so a tab index is also an index into it; an
        // index outside gives a null rectangle.
        return index >= 0 && index < static_cast<int>(rects_.size()) ? rects_[static_cast<size_t>(index)] : QRect();
    }
    int TabAtPoint(QPoint pos) const
    {
        if (!multiLine_)
            return tabAt(pos);
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (rects_[i].contains(pos))
                return static_cast<int>(i);
        }
        return -1;
    }
    QSize sizeHint() const override
    {
        if (!multiLine_)
            return QTabBar::sizeHint();
        // The width wished for is still that of a single row; the height comes from the last
        // Relayout.
        return {QTabBar::sizeHint().width(), RowsHeight()};
    }
    QSize minimumSizeHint() const override
    {
        if (!multiLine_)
            return QTabBar::minimumSizeHint();
        // Wrapping lets the bar shrink until its widest tab stands alone in a row, so that tab
        // sets the least width.
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, tabSizeHint(i).width());
        return {widest, RowsHeight()};
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        if (control_->TabHeight() > 0)
            size.setHeight(control_->TabHeight());
        return size;
    }
    QSize minimumTabSizeHint(int index) const override
    {
        QSize size = QTabBar::minimumTabSizeHint(index);
        if (control_->TabHeight() > 0)
            size.setHeight(control_->TabHeight());
        return size;
    }
    // Qt calls this when it has laid out its tabs anew. The wrapped places are built from the same
    // count and size hints, so they must be rebuilt along with them.
    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        Relayout();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTabBar::resizeEvent(event);
        Relayout();
    }
    void mousePressEvent(QMouseEvent* event) override { Guarded([&] { control_->StripPressed(event); }); }
    // Qt sends a double click in place of the second press, so it is treated as a press; otherwise
    // the second of two quick clicks would be lost.
    void mouseDoubleClickEvent(QMouseEvent* event) override { Guarded([&] { control_->StripPressed(event); }); }
    void mouseMoveEvent(QMouseEvent* event) override { Guarded([&] { control_->StripMoved(event); }); }
    void mouseReleaseEvent(QMouseEvent* event) override { Guarded([&] { control_->StripReleased(event); }); }
    // QTabBar would change its current tab on the wheel, past CanChange and the active page.
    // Ignoring the event passes it on to the parent.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void paintEvent(QPaintEvent* event) override
    {
        // Qt's own painting knows only its one-row places and its own labels, so it serves just
        // the plain single row.
        if (!control_->OwnerDraw() && !multiLine_) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        const TTabSheet* active = control_->ActivePage();
        // An active sheet may have a hidden tab; the index is then -1 and no tab is drawn as
        // selected.
        const int activeTab = active ? active->TabIndex() : -1;
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            // initStyleOption fills in the place from Qt's one-row layout, which is wrong once the
            // tabs wrap.
            option.rect = TabRectOf(i);
            if (!option.rect.intersects(event->rect()))
                continue;
            // The selected look follows the control's active page, since the bar's current index
            // can differ from it while that page has no tab.
            if (i == activeTab)
                option.state |= QStyle::State_Selected;
            else
                option.state &= ~QStyle::State_Selected;
            if (!control_->OwnerDraw()) {
                painter.drawControl(QStyle::CE_TabBarTab, option);
                continue;
            }
            // With text and icon emptied the style draws only the shape, and DrawTab supplies the
            // content.
            option.text.clear();
            option.icon = QIcon();
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            // Keeps the content off the tab's border: a 100 by 24 tab at (0, 0) leaves 96 by 21 at
            // (2, 2).
            const QRect inner = option.rect.adjusted(2, 2, -2, -1);
            // PaintTab shifts the painter's origin; without save and restore the shift would add
            // up from tab to tab.
            painter.save();
            painter.setFont(font());
            control_->PaintTab(painter, i, inner, i == activeTab);
            painter.restore();
        }
    }

private:
    // The rows share the height of the tallest tab; without tabs it is 0.
    int RowHeight() const
    {
        int height = 0;
        for (int i = 0; i < count(); ++i)
            height = std::max(height, tabSizeHint(i).height());
        return height;
    }
    int RowsHeight() const
    {
        int rows = 0;
        // QRect::bottom() is the last row of pixels inside, hence the 1: two rows of height 20 end
        // at 39 and need 40. RowHeight below is the floor while no places have been worked out.
        for (const QRect& r : rects_)
            rows = std::max(rows, r.bottom() + 1);
        return std::max(rows, RowHeight());
    }
    // Row after row, a tab going to the next row when it would cross the right edge; a tab
    // wider than the bar fills a row of its own.
    void Relayout()
    {
        rects_.clear();
        if (multiLine_) {
            // A bar not yet given a width counts as one pixel wide, so that tabs still get a
            // place.
            const int width = std::max(1, this->width());
            const int height = RowHeight();
            int x = 0;
            int y = 0;
            for (int i = 0; i < count(); ++i) {
                // With a width of 200 and tabs of 90, 80 and 60, the first two stand at x 0 and
                // 90; the third would end at 230 and starts the next row. The test for x > 0 keeps
                // a tab already at the left edge from leaving an empty row above it.
                const int w = std::min(tabSizeHint(i).width(), width);
                if (x > 0 && x + w > width) {
                    x = 0;
                    y += height;
                }
                rects_.emplace_back(x, y, w, height);
                x += w;
            }
        }
        // A new height makes the parent layout resize the bar, and resizeEvent comes back here.
        // Asking only when the height differs from the last one reported lets that round trip
        // settle; -1 stands for the single row.
        const int rowsHeight = multiLine_ ? RowsHeight() : -1;
        if (rowsHeight != laidOutHeight_) {
            laidOutHeight_ = rowsHeight;
            updateGeometry();
        }
        update();
    }

    TPageControl* control_;
    bool multiLine_ = false;
    std::vector<QRect> rects_;  // the tabs' places while on several lines
    int laidOutHeight_ = -1;
};

namespace {

// Qt's bar tells the layout about a new size only while it is shown. Tabs that come while the
// control is still hidden (a notebook loads before its page is first shown) would otherwise
// leave the strip at the size it had without them, no height at all for a strip that had no
// tab, until a caption changes while it is shown.
void StripSizeChanged(QTabBar& bar) { bar.updateGeometry(); }

} // namespace

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) {}

TTabSheet::~TTabSheet()
{
    // The control drops its pointers to this sheet while the TTabSheet members still exist; parts
    // of a derived class are already gone when Notification runs.
    if (control_)
        control_->RemovePage(this, true);
}

void TTabSheet::SetPageControl(TPageControl* control)
{
    // Joining the same control again must not move the sheet to the end.
    if (control == control_)
        return;
    // Leaving comes first, so a sheet is never in the lists of two controls.
    if (control_)
        control_->RemovePage(this, false);
    if (control)
        control->InsertPage(this);
}

void TTabSheet::SetCaption(std::string caption)
{
    caption_ = std::move(caption);
    if (control_)
        control_->TabLooksChanged(this);
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (visible == tabVisible_)
        return;
    tabVisible_ = visible;
    if (control_)
        control_->TabShowingChanged(this);
}

void TTabSheet::SetImageIndex(int index)
{
    imageIndex_ = index;
    if (control_)
        control_->TabLooksChanged(this);
}

int TTabSheet::PageIndex() const { return control_ ? control_->IndexOfPage(this) : -1; }

void TTabSheet::SetPageIndex(int index)
{
    if (control_)
        control_->MovePage(this, index);
}

int TTabSheet::TabIndex() const
{
    if (!control_ || !tabVisible_)
        return -1;
    // Counts the visible tabs ahead of this sheet: with A, a hidden B and C, sheet C has page
    // index 2 and tab index 1.
    int tab = 0;
    for (const TTabSheet* sheet : control_->pages_) {
        if (sheet == this)
            return tab;
        if (sheet->tabVisible_)
            ++tab;
    }
    return -1;
}

void TTabSheet::BeginDrag(bool immediate)
{
    if (control_)
        control_->StartDrag(this, immediate);
}

TPageControl::TPageControl(QWidget* parent) : QWidget(parent)
{
    tabBar_ = new TPageTabBar(this);
    stack_ = new QStackedWidget(this);
    // The blank page is in the stack from the start, so there is something to show when no sheet
    // is active.
    blank_ = new QWidget(stack_);
    stack_->addWidget(blank_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    // The stretch gives the sheets the height the strip does not ask for.
    layout->addWidget(stack_, 1);
}

TPageControl::~TPageControl()
{
    // The sheets are children of the stack and are deleted later, by the QWidget destructor.
    // Cutting their link now keeps ~TTabSheet from calling RemovePage on a control that is already
    // half gone.
    for (TTabSheet* sheet : pages_)
        sheet->control_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
    dragSource_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const
{
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int TPageControl::IndexOfPage(const TTabSheet* sheet) const
{
    const auto it = std::find(pages_.begin(), pages_.end(), sheet);
    // A null sheet gives -1, which is what ActivePageIndex answers when no page is active.
    return sheet && it != pages_.end() ? static_cast<int>(it - pages_.begin()) : -1;
}

void TPageControl::SetActivePage(TTabSheet* sheet)
{
    if (sheet && sheet->control_ != this)
        return;
    if (sheet == activePage_)
        return;
    activePage_ = sheet;
    stack_->setCurrentWidget(sheet ? static_cast<QWidget*>(sheet) : blank_);
    // A sheet with a hidden tab is shown all the same; the bar then keeps its current index, as it
    // has no tab to select.
    const int tab = sheet ? sheet->TabIndex() : -1;
    if (tab >= 0) {
        const QSignalBlocker block(tabBar_);
        tabBar_->setCurrentIndex(tab);
    }
    // The bar's paint code reads the active page, which can change without the bar's current index
    // changing.
    tabBar_->update();
}

// Pages gives nullptr for an index out of range, and that clears the active page.
void TPageControl::SetActivePageIndex(int index) { SetActivePage(Pages(index)); }

int TPageControl::TabCount() const { return tabBar_->count(); }

TTabSheet* TPageControl::SheetOfTab(int tabIndex) const
{
    if (tabIndex < 0)
        return nullptr;
    // The reverse of TTabSheet::TabIndex: with A, a hidden B and C, tab 1 is C.
    int tab = 0;
    for (TTabSheet* sheet : pages_) {
        if (!sheet->tabVisible_)
            continue;
        if (tab == tabIndex)
            return sheet;
        ++tab;
    }
    return nullptr;
}

int TPageControl::IndexOfTabAt(int x, int y) const
{
    return tabBar_->TabAtPoint(tabBar_->mapFrom(this, QPoint(x, y)));
}

TRect TPageControl::TabRect(int tabIndex) const
{
    if (tabIndex < 0 || tabIndex >= TabCount())
        return {};
    const QRect r = tabBar_->TabRectOf(tabIndex).translated(tabBar_->mapTo(this, QPoint(0, 0)));
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

void TPageControl::SetTabHeight(int height)
{
    if (height == tabHeight_)
        return;
    tabHeight_ = height;
    // Rebuilding the tabs makes Qt ask for their size hints again, where the new height is
    // applied.
    UpdateTabs();
}

void TPageControl::SetOwnerDraw(bool value)
{
    ownerDraw_ = value;
    tabBar_->update();
}

void TPageControl::SetImages(TCustomImageList* images)
{
    images_ = images;
    // Icons are fetched as the tabs are built, so another list needs a rebuild.
    UpdateTabs();
}

void TPageControl::Invalidate() { tabBar_->update(); }

bool TPageControl::MultiLine() const { return tabBar_->MultiLine(); }

void TPageControl::SetMultiLine(bool value) { tabBar_->SetMultiLine(value); }

void TPageControl::setVisible(bool visible)
{
    // VisibleChanging runs while visible_ still has the old value, and only for a real change;
    // Qt's call below is made either way.
    if (visible != visible_) {
        VisibleChanging();
        visible_ = visible;
    }
    QWidget::setVisible(visible);
}

void TPageControl::SetParent(QWidget* parent)
{
    setParent(parent);
    // The base class is called directly, because the control's own visibility has not changed and
    // VisibleChanging must not run.
    if (visible_)
        QWidget::setVisible(true);
}

bool TPageControl::CanChange()
{
    // Without a handler the change is allowed.
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TPageControl::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TPageControl::DragOver(QObject* source, int x, int y, TDragState state, bool& accept)
{
    accept = false;
    if (OnDragOver) {
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TPageControl::DragDrop(QObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TPageControl::DrawTab(int tabIndex, const TRect& rect, bool active)
{
    if (OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
        return;
    }
    // canvas_ is set only inside PaintTab; a direct call from elsewhere has nothing to draw on.
    if (!canvas_)
        return;
    const TTabSheet* sheet = SheetOfTab(tabIndex);
    canvas_->FillRect(rect);
    if (sheet)
        canvas_->TextOut(rect.Left + 4, rect.Top + 4, sheet->Caption());
}

void TPageControl::Notification(TTabSheet*, TOperation) {}

void TPageControl::VisibleChanging() {}

void TPageControl::DoContextPopup(QPoint pos, bool& handled)
{
    if (OnContextPopup)
        OnContextPopup(this, pos, handled);
}

void TPageControl::contextMenuEvent(QContextMenuEvent* event)
{
    Guarded([&] {
        AnswerContextMenu(event, popupMenu_, [this](QPoint pos, bool& handled) { DoContextPopup(pos, handled); });
    });
}

void TPageControl::InsertPage(TTabSheet* sheet)
{
    // The list and control_ must be set before the rest: UpdateTabs reads the list, and
    // SetActivePage turns away a sheet whose control_ is not this control. addWidget makes the
    // stack the sheet's parent. Notification comes last, so an override finds the sheet fully in
    // place.
    pages_.push_back(sheet);
    sheet->control_ = this;
    stack_->addWidget(sheet);
    UpdateTabs();
    // The first tab of an empty strip is selected, and with it its sheet.
    if (!activePage_ && sheet->tabVisible_)
        SetActivePage(sheet);
    Notification(sheet, TOperation::opInsert);
}

void TPageControl::RemovePage(TTabSheet* sheet, bool destroying)
{
    const bool wasActive = sheet == activePage_;
    // The successor is looked up before the erase, since the search starts from the sheet's own
    // place.
    TTabSheet* next = wasActive ? FindNextPage(sheet) : nullptr;
    if (sheet == dragSource_)
        EndDrag();
    pages_.erase(std::find(pages_.begin(), pages_.end(), sheet));
    sheet->control_ = nullptr;
    if (wasActive) {
        // With the active page cleared and the blank one shown first, the stack does not pick a
        // sheet of its own when this one goes, and UpdateTabs does not look for the leaving sheet.
        // If there is no successor, the blank page simply stays.
        activePage_ = nullptr;
        stack_->setCurrentWidget(blank_);
    }
    stack_->removeWidget(sheet);
    // A sheet taken out lives on its own; one being destroyed needs no new parent.
    if (!destroying)
        sheet->setParent(nullptr);
    UpdateTabs();
    if (wasActive)
        SetActivePage(next);
    Notification(sheet, TOperation::opRemove);
}

void TPageControl::MovePage(TTabSheet* sheet, int index)
{
    const int from = IndexOfPage(sheet);
    // Reached only from a sheet that belongs to this control, so there is at least one page and
    // the clamp has a valid range.
    const int to = std::clamp(index, 0, PageCount() - 1);
    if (from < 0 || from == to)
        return;
    // The index is the place after the move: in A B C, moving A to 2 leaves B C, and inserting at
    // 2 gives B C A.
    pages_.erase(pages_.begin() + from);
    pages_.insert(pages_.begin() + to, sheet);
    UpdateTabs();
}

void TPageControl::TabShowingChanged(TTabSheet* sheet)
{
    // Hiding the active tab selects the tab that takes its place (or the last one), as the
    // strip itself does when a selected tab goes.
    if (!sheet->tabVisible_ && sheet == activePage_) {
        // Counts the tabs before the hidden one. Of A B C, hiding B gives place 1, now held by C;
        // hiding C gives 2, cut to 1, which is B. RemovePage differs: after the last sheet it
        // wraps round to the first.
        int place = 0;
        for (TTabSheet* s : pages_) {
            if (s == sheet)
                break;
            if (s->tabVisible_)
                ++place;
        }
        // The active page has no tab at this moment, so UpdateTabs restores no selection;
        // SetActivePage sets it just after.
        UpdateTabs();
        const int count = TabCount();
        SetActivePage(count > 0 ? SheetOfTab(std::min(place, count - 1)) : nullptr);
        return;
    }
    UpdateTabs();
    // With no page active, the first tab to appear brings its sheet up.
    if (sheet->tabVisible_ && !activePage_)
        SetActivePage(sheet);
}

void TPageControl::TabLooksChanged(TTabSheet* sheet)
{
    const int tab = sheet->TabIndex();
    // A hidden tab has nothing to change on the strip; UpdateTabs reads the caption and image when
    // the tab is shown again.
    if (tab < 0)
        return;
    tabBar_->setTabText(tab, win::SjisToQString(sheet->caption_));
    tabBar_->setTabIcon(tab, images_ ? images_->Icon(sheet->imageIndex_) : QIcon());
    StripSizeChanged(*tabBar_);
}

void TPageControl::UpdateTabs()
{
    // Removing and adding tabs moves the bar's current index about; with signals blocked, nobody
    // hears of these passing selections.
    const QSignalBlocker block(tabBar_);
    while (tabBar_->count() > 0)
        tabBar_->removeTab(tabBar_->count() - 1);
    for (const TTabSheet* sheet : pages_) {
        if (!sheet->tabVisible_)
            continue;
        const QIcon icon = images_ ? images_->Icon(sheet->imageIndex_) : QIcon();
        tabBar_->addTab(icon, win::SjisToQString(sheet->caption_));
    }
    // An emptied bar selects the first tab added to it, so the active page's tab has to be set
    // again.
    const int tab = activePage_ ? activePage_->TabIndex() : -1;
    if (tab >= 0)
        tabBar_->setCurrentIndex(tab);
    tabBar_->update();
    StripSizeChanged(*tabBar_);
}

TTabSheet* TPageControl::FindNextPage(const TTabSheet* sheet) const
{
    const int start = IndexOfPage(sheet);
    const int count = PageCount();
    // From place 2 of 3 the steps visit (2 + 1) % 3 = 0, then 1. Stopping before count leaves out
    // the sheet itself.
    for (int step = 1; step < count; ++step) {
        TTabSheet* candidate = pages_[static_cast<size_t>((start + step) % count)];
        if (candidate->tabVisible_)
            return candidate;
    }
    return nullptr;
}

void TPageControl::StartDrag(TTabSheet* sheet, bool immediate)
{
    // Clears what an earlier drag left behind, its cursor included.
    EndDrag();
    dragSource_ = sheet;
    if (immediate) {
        dragging_ = true;
        // Reports the present mouse position at once, so the target is asked and the cursor set
        // without waiting for a move.
        DragMovedTo(mapFromGlobal(QCursor::pos()));
    }
}

void TPageControl::StripPressed(QMouseEvent* event)
{
    const QPoint pos = tabBar_->mapTo(this, event->position().toPoint());
    // Stored before any handler runs, because an OnMouseDown handler may call BeginDrag, and the
    // drag distance is measured from here. A press of another button clears buttonHeld_.
    pressPos_ = pos;
    buttonHeld_ = event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton) {
        TTabSheet* clicked = SheetOfTab(tabBar_->TabAtPoint(event->position().toPoint()));
        // A click on the page already shown asks nothing. If CanChange refuses, the page stays,
        // but MouseDown below still runs.
        if (clicked && clicked != activePage_ && CanChange()) {
            SetActivePage(clicked);
            Change();
        }
    }
    // Comes after the page change, so a handler that drags the active page gets the sheet just
    // clicked. Presses beside the tabs are reported too.
    MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void TPageControl::StripMoved(QMouseEvent* event)
{
    event->accept();
    if (!dragSource_)
        return;
    const QPoint pos = tabBar_->mapTo(this, event->position().toPoint());
    if (!dragging_) {
        // Both must hold: the left press was made on the strip, and the button is still down now.
        if (!buttonHeld_ || !(event->buttons() & Qt::LeftButton))
            return;
        // The distance is the sum of both axes: from (10, 10) to (14, 13) is 7, which still waits
        // if the system's distance is 10.
        if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return;
        dragging_ = true;
    }
    DragMovedTo(pos);
}

void TPageControl::StripReleased(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        buttonHeld_ = false;
    if (!dragSource_)
        return;
    if (!dragging_) {
        // The button came up before the mouse moved far enough: no drag.
        EndDrag();
        return;
    }
    const QPoint pos = tabBar_->mapTo(this, event->position().toPoint());
    // Asks once more at the point of release, so the drop rests on the answer for that very spot.
    DragMovedTo(pos);
    // EndDrag wipes the drag's state, so source and answer are copied first. It runs before
    // DragDrop, whose handler then finds no drag under way and may move sheets or start another.
    TTabSheet* source = dragSource_;
    const bool drop = overStrip_ && dropAccepted_;
    EndDrag();
    if (drop)
        DragDrop(source, pos.x(), pos.y());
}

void TPageControl::DragMovedTo(QPoint pos)
{
    const bool over = InDropZone(pos);
    bool accept = false;
    // overStrip_ still tells where the previous point was: the first point inside sends
    // dsDragEnter, later ones dsDragMove, and the first outside dsDragLeave, whose answer is not
    // used.
    if (over)
        DragOver(dragSource_, pos.x(), pos.y(), overStrip_ ? TDragState::dsDragMove : TDragState::dsDragEnter,
                 accept);
    else if (overStrip_)
        DragOver(dragSource_, pos.x(), pos.y(), TDragState::dsDragLeave, accept);
    overStrip_ = over;
    dropAccepted_ = over && accept;
    tabBar_->setCursor(dropAccepted_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

bool TPageControl::InDropZone(QPoint pos) const
{
    // geometry() is in the control's coordinates, like the position passed in.
    return tabBar_->geometry().contains(pos);
}

void TPageControl::EndDrag()
{
    // The drag cursor is set only once dragging_ is true; a drag that was still waiting has none
    // to take back. No dsDragLeave is sent from here.
    if (dragging_)
        tabBar_->unsetCursor();
    dragSource_ = nullptr;
    dragging_ = false;
    overStrip_ = false;
    dropAccepted_ = false;
}

void TPageControl::PaintTab(QPainter& painter, int tabIndex, const QRect& rect, bool active)
{
    TCanvas canvas(painter);
    canvas_ = &canvas;
    // DrawTab works in the control's coordinates while the painter belongs to the bar. The
    // rectangle moves by the bar's offset and the origin moves back by as much, so the drawing
    // lands on the tab.
    const QRect r = rect.translated(tabBar_->mapTo(this, QPoint(0, 0)));
    painter.translate(-tabBar_->mapTo(this, QPoint(0, 0)));
    DrawTab(tabIndex, Bounds(r.x(), r.y(), r.width(), r.height()), active);
    // The canvas is a local object, so the pointer must not outlive this call.
    canvas_ = nullptr;
}

} // namespace vcl
