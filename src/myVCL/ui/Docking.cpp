/*
 * Docks a form in a panel of a main window or floats it as a tool window, and lets the user drag
 * it between the two. Init supplies the form and panel that the rest works on. DockForm and
 * FloatForm reparent the form, then SetState adjusts panel and splitter and calls the state
 * callbacks. dockedHeight_, floatPos_ and undockedSize_ remember the measures for the next change.
 * A drag on the handle shows a preview, and its release queues DropAt, which docks, undocks or
 * moves the form.
 */
#include "myVCL/ui/Docking.h"

#include "myVCL/SysUtils.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/QtScreen.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace orrelin {

// Splitter ----------------------------------------------------------------------------------------

T_DockSplitter::T_DockSplitter(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(4);
    setCursor(Qt::SizeVerCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void T_DockSplitter::SetPanes(QWidget* above, QWidget* panel)
{
    above_ = above;
    panel_ = panel;
}

int T_DockSplitter::DraggedHeight(int height, int aboveHeight, int dy) const
{
    // The pane above keeps at least MinSize. Were MinSize 30, a panel of 200 under a pane of 300
    // could grow to 470: dy = -50 gives 250, dy = -400 gives 470 and dy = 190 gives 30. If the two
    // limits cross, MinSize wins.
    const int most = height + aboveHeight - MinSize;
    return std::max(MinSize, std::min(height - dy, most));
}

void T_DockSplitter::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !panel_)
        return;
    // Global coordinates, because the splitter itself moves as the panel grows. Each move is
    // reckoned from the press, so a drag past a limit and back finds the pointer and the edge
    // together again.
    pressY_ = static_cast<int>(e->globalPosition().y());
    pressHeight_ = panel_->maximumHeight();
    pressAbove_ = above_ ? above_->height() : 0;
}

void T_DockSplitter::mouseMoveEvent(QMouseEvent* e)
{
    if (pressY_ < 0 || !panel_)
        return;
    const int dy = static_cast<int>(e->globalPosition().y()) - pressY_;
    panel_->setFixedHeight(DraggedHeight(pressHeight_, pressAbove_, dy));
}

void T_DockSplitter::mouseReleaseEvent(QMouseEvent*)
{
    pressY_ = -1;
}

void T_DockSplitter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

// Geometry ----------------------------------------------------------------------------------------

vcl::TRect FloatBounds(vcl::TPoint floatPos, int width, int height, const vcl::TRect& workArea)
{
    int x = floatPos.X;
    int y = floatPos.Y;
    if (x + width > workArea.Width())
        x = workArea.Left + workArea.Width() - width;
    if (y + height > workArea.Height())
        y = workArea.Top + workArea.Height() - height;
    // Negative on both axes means no position, and the form is centred: 300 x 200 in a work area
    // of 1920 x 1040 at the origin goes to 810, 420. A single negative coordinate is kept.
    if (floatPos.X < 0 && floatPos.Y < 0) {
        x = (workArea.Width() - width) / 2 + workArea.Left;
        y = (workArea.Height() - height) / 2 + workArea.Top;
    }
    return vcl::Bounds(x, y, width, height);
}

int ShownPanelHeight(int panelHeight, int clientHeight, int room)
{
    // A panel of 300 in a window of 400 with room 150 gets 250; in a window of 100 it gets 1, not
    // -50, so a height kept from here stays positive.
    return std::max(1, std::min(panelHeight, clientHeight - room));
}

// Dock --------------------------------------------------------------------------------------------

T_DockVert::T_DockVert(QObject* parent) : QObject(parent) {}

T_DockVert::~T_DockVert()
{
    if (form_)
        form_->removeEventFilter(this);
    if (handle_)
        handle_->removeEventFilter(this);
    // Made without a parent, so nothing else deletes it.
    delete preview_;
}

void T_DockVert::Init(QWidget* form, QWidget* panel, bool visible, const vcl::TRect& floatRect, int dockedHeight,
                      bool docked, T_DockSplitter* splitter)
{
    if (!form || !panel)
        throw std::invalid_argument("T_DockVert::Init: a form and a panel are required");
    form_ = form;
    panel_ = panel;
    splitter_ = splitter;
    dockedHeight_ = dockedHeight > 0 ? dockedHeight : kDefaultDockedHeight;
    // DockForm adds the form to this layout without testing for one.
    if (!panel_->layout()) {
        auto* layout = new QVBoxLayout(panel_);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    form_->installEventFilter(this);
    floatPos_ = {floatRect.Left, floatRect.Top};
    if (floatRect.Width() > 0 && floatRect.Height() > 0)
        undockedSize_ = QSize(floatRect.Width(), floatRect.Height());
    if (docked) {
        DockForm();
        SetState(dsDock);
    } else if (IsStoredPlace(floatRect)) {
        // A stored place fits the screen as the main window does, frame and all; pulled in, the
        // form keeps clear of the floating bars already shown. The frame is the one expected of
        // a tool window: it is measured once the form is shown (PlaceOnScreen).
        FloatForm(FitWindowToScreen(floatRect, vcl::ExpectedFrameMargins(Qt::Tool, *form_),
                                    ToolWindowFrames(panel_->window(), form_)));
        SetState(dsFloat);
    } else {
        // No stored rectangle (the first start): centred.
        FloatForm(FloatBounds(floatPos_, undockedSize_.width(), undockedSize_.height(), vcl::Screen().WorkArea()));
        SetState(dsFloat);
    }
    // Both ways start from a hidden panel. A docked, visible form passes through dsDock, dsHide
    // and dsShow, and the callbacks see each step; a floating one ends with the panel hidden and
    // only its own visibility set.
    SetState(dsHide);
    if (!docked) {
        form_->setVisible(visible);
    } else if (visible) {
        form_->setVisible(true);
        SetState(dsShow);
    }
}

bool T_DockVert::GetDocked() const
{
    // Read from the form instead of a flag: FloatForm makes it a window with Qt::Tool, while
    // DockForm's setParent turns it into a child.
    return form_ && !form_->isWindow();
}

void T_DockVert::SetDocked(bool value)
{
    if (!form_ || value == GetDocked())
        return;
    if (value) {
        // Must be saved before DockForm, after which the form's geometry is that of a child in the
        // panel.
        floatPos_ = {form_->geometry().x(), form_->geometry().y()};
        undockedSize_ = form_->size();
        DockForm();
        DockDrop();
    } else {
        const vcl::TRect bounds = FloatBounds(floatPos_, undockedSize_.width(), undockedSize_.height(),
                                              vcl::Screen().WorkArea());
        floatPos_ = {bounds.Left, bounds.Top};
        FloatForm(bounds);
        UnDock();
    }
}

bool T_DockVert::GetVisible() const
{
    if (GetDocked())
        return panel_ && !panel_->isHidden();
    return form_ && !form_->isHidden();
}

void T_DockVert::SetVisible(bool value)
{
    if (!form_)
        return;
    if (GetDocked()) {
        SetState(value ? dsShow : dsHide);
        // Also when hiding: the panel hides the form with it, and the form is ready to appear at
        // the next dsShow. This brings back a form that had hidden itself.
        form_->setVisible(true);
    } else {
        form_->setVisible(value);
        if (value) {
            form_->raise();
            form_->activateWindow();
        }
    }
}

vcl::TPoint T_DockVert::GetFloatPos() const
{
    if (form_ && !GetDocked())
        return {form_->geometry().x(), form_->geometry().y()};
    return floatPos_;
}

QSize T_DockVert::UndockedSize() const
{
    return form_ && !GetDocked() ? form_->size() : undockedSize_;
}

int T_DockVert::PanelHeight() const
{
    if (!panel_)
        return 0;
    // A panel whose height was never fixed has the height the layout gave it.
    return panel_->minimumHeight() == panel_->maximumHeight() ? panel_->maximumHeight() : panel_->height();
}

int T_DockVert::ClientHeight() const
{
    return panel_ ? panel_->window()->height() : 0;
}

void T_DockVert::SetState(int state)
{
    if (!panel_)
        return;
    if (OnStateChanging)
        OnStateChanging(*this, state);
    switch (state) {
    case dsHide:
        // A height of 0 is what dsFloat left behind, and must not replace the height to dock with.
        if (PanelHeight() > 0)
            dockedHeight_ = PanelHeight();
        if (splitter_)
            splitter_->hide();
        panel_->hide();
        break;
    case dsFloat:
        if (PanelHeight() > 0)
            dockedHeight_ = PanelHeight();
        panel_->setFixedHeight(0);
        if (splitter_)
            splitter_->hide();
        break;
    case dsDock:
    case dsShow: {
        if (state == dsDock)
            panel_->setFixedHeight(dockedHeight_);
        // What the panel must leave free. Were MinSize 30, a splitter of 4 and an ExtraRoom of 66
        // would make 100: in a window of 600, a panel of 550 is cut to 500, and 500 becomes the
        // remembered height.
        const int room = (splitter_ ? splitter_->MinSize + splitter_->height() : 0) + (ExtraRoom ? ExtraRoom() : 0);
        if (ClientHeight() - room < PanelHeight()) {
            const int height = ShownPanelHeight(PanelHeight(), ClientHeight(), room);
            panel_->setFixedHeight(height);
            dockedHeight_ = height;
        }
        panel_->show();
        if (splitter_)
            splitter_->show();
        break;
    }
    default:
        break;
    }
    if (OnStateChange)
        OnStateChange(*this, state);
}

QRect T_DockVert::PanelTopEdge() const
{
    if (!panel_)
        return {};
    // A hidden panel has no useful position, so the bottom edge of its parent stands in for the
    // place where it would open.
    if (!panel_->isHidden() || !panel_->parentWidget())
        return QRect(panel_->mapToGlobal(QPoint(0, 0)), QSize(panel_->width(), 0));
    const QWidget* site = panel_->parentWidget();
    return QRect(site->mapToGlobal(QPoint(0, site->height())), QSize(site->width(), 0));
}

QRect T_DockVert::DockOverRect() const
{
    const QRect edge = PanelTopEdge();
    // The area lies above the edge: with the edge at y = 700 and a docked height of 200 it runs
    // from 500 to 700. OverDockSite adds the panel itself while that is not hidden.
    return QRect(edge.x(), edge.y() - dockedHeight_, edge.width(), dockedHeight_);
}

bool T_DockVert::OverDockSite(QPoint global) const
{
    if (!panel_)
        return false;
    QRect site = DockOverRect();
    if (!panel_->isHidden())
        site = site.united(QRect(panel_->mapToGlobal(QPoint(0, 0)), panel_->size()));
    return site.contains(global);
}

QRect T_DockVert::DragPreview(QPoint global, QPoint grip) const
{
    if (OverDockSite(global))
        return DockOverRect();
    return QRect(global - grip, UndockedSize());
}

void T_DockVert::DropAt(QPoint global, QPoint grip)
{
    if (!form_)
        return;
    // A docked form dropped on its own site stays as it is, since SetDocked ignores an unchanged
    // value.
    if (OverDockSite(global)) {
        SetDocked(true);
        return;
    }
    const QPoint topLeft = global - grip;
    if (GetDocked()) {
        // SetDocked takes the floating position from here, so it must be set first.
        floatPos_ = {topLeft.x(), topLeft.y()};
        SetDocked(false);
    } else {
        const vcl::TRect bounds = FitRectToArea(vcl::Bounds(topLeft.x(), topLeft.y(), form_->width(), form_->height()),
                                                vcl::Screen().WorkArea());
        form_->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
}

QRect T_DockVert::ShownPreview() const
{
    return preview_ && preview_->isVisible() ? preview_->geometry() : QRect();
}

void T_DockVert::SetDragHandle(QWidget* handle)
{
    if (handle_)
        handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_)
        handle_->installEventFilter(this);
}

bool T_DockVert::HandleDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !form_)
            return false;
        pressed_ = true;
        pressGlobal_ = e->globalPosition().toPoint();
        // The distance from the form's top left to the pointer, which keeps the form under the
        // same spot: with a grip of 40, 10, a drop at 500, 300 puts it at 460, 290.
        grip_ = pressGlobal_ - form_->mapToGlobal(QPoint(0, 0));
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint global = e->globalPosition().toPoint();
        // The threshold only starts a drag; once begun, it goes on even back at the press point.
        // Until then events pass through, so plain clicks still reach the handle.
        if (!dragging_ && (global - pressGlobal_).manhattanLength() < QApplication::startDragDistance())
            return false;
        dragging_ = true;
        if (!preview_)
            preview_ = new QRubberBand(QRubberBand::Rectangle);
        preview_->setGeometry(DragPreview(global, grip_));
        preview_->show();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        // Read before the flags are cleared. The queued call takes point and grip by value,
        // because another press could overwrite grip_ before it runs.
        const bool dropped = dragging_;
        pressed_ = false;
        dragging_ = false;
        if (preview_)
            preview_->hide();
        // Docking and floating re-create the form's window: not inside the handle's own event.
        if (dropped)
            QMetaObject::invokeMethod(
                this,
                vcl::GuardedSlot([this, global = e->globalPosition().toPoint(), grip = grip_] { DropAt(global, grip); }),
                Qt::QueuedConnection);
        return dropped;
    }
    default:
        return false;
    }
}

void T_DockVert::DockDrop()
{
    SetState(dsDock);
}

void T_DockVert::UnDock()
{
    SetState(dsFloat);
}

void T_DockVert::DockForm()
{
    // Changing the parent hides the form. Without moving_, eventFilter could take that for the
    // form's own hide and close the panel; the earlier visibility is restored afterwards.
    moving_ = true;
    const bool shown = !form_->isHidden();
    form_->setParent(panel_);
    panel_->layout()->addWidget(form_);
    form_->setVisible(shown);
    moving_ = false;
}

void T_DockVert::FloatForm(const vcl::TRect& bounds)
{
    moving_ = true;
    const bool shown = !form_->isHidden();
    if (panel_ && panel_->layout())
        panel_->layout()->removeWidget(form_);
    // With the main window as parent the tool window stays above it. The geometry is set before
    // the form is shown again, so that it appears in place.
    form_->setParent(panel_ ? panel_->window() : nullptr, Qt::Tool);
    form_->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    form_->setVisible(shown);
    moving_ = false;
}

bool T_DockVert::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == handle_ && HandleDrag(event))
        return true;
    // The form hidden by itself (its close box while floating, its own hide while docked): a
    // docked form takes the panel with it. A window hidden around the form is no hide of the form.
    if (watched == form_ && event->type() == QEvent::Hide && !moving_ && form_->isHidden() && GetDocked())
        SetState(dsHide);
    return QObject::eventFilter(watched, event);
}

} // namespace orrelin
