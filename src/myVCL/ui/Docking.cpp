#include "myVCL/ui/Docking.h"

#include "platform/vcl/Screen.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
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
    const int most = height + aboveHeight - MinSize;
    return std::max(MinSize, std::min(height - dy, most));
}

void T_DockSplitter::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !panel_)
        return;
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

vcl::TRect FitToWorkArea(const vcl::TRect& rect, const vcl::TRect& workArea)
{
    vcl::TRect r = rect;
    auto shift = [&r](int dx, int dy) {
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
    };
    if (r.Right > workArea.Right)
        shift(workArea.Right - r.Right, 0);
    if (r.Bottom > workArea.Bottom)
        shift(0, workArea.Bottom - r.Bottom);
    if (r.Left < workArea.Left)
        shift(workArea.Left - r.Left, 0);
    if (r.Top < workArea.Top)
        shift(0, workArea.Top - r.Top);
    return r;
}

vcl::TRect FloatBounds(vcl::TPoint floatPos, int width, int height, const vcl::TRect& workArea)
{
    int x = floatPos.X;
    int y = floatPos.Y;
    if (x + width > workArea.Width())
        x = workArea.Left + workArea.Width() - width;
    if (y + height > workArea.Height())
        y = workArea.Top + workArea.Height() - height;
    if (floatPos.X < 0 && floatPos.Y < 0) {
        x = (workArea.Width() - width) / 2 + workArea.Left;
        y = (workArea.Height() - height) / 2 + workArea.Top;
    }
    return vcl::Bounds(x, y, width, height);
}

int ShownPanelHeight(int panelHeight, int clientHeight, int room)
{
    return std::max(1, std::min(panelHeight, clientHeight - room));
}

// Dock --------------------------------------------------------------------------------------------

T_DockVert::T_DockVert(QObject* parent) : QObject(parent) {}

T_DockVert::~T_DockVert()
{
    if (form_)
        form_->removeEventFilter(this);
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
    } else {
        const vcl::TRect workArea = vcl::Screen().WorkArea();
        // No stored rectangle (the first start): centred.
        const vcl::TRect bounds = floatRect.Width() > 0 && floatRect.Height() > 0 && (floatPos_.X >= 0 || floatPos_.Y >= 0)
                                      ? FitToWorkArea(floatRect, workArea)
                                      : FloatBounds(floatPos_, undockedSize_.width(), undockedSize_.height(), workArea);
        FloatForm(bounds);
        SetState(dsFloat);
    }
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
    return form_ && !form_->isWindow();
}

void T_DockVert::SetDocked(bool value)
{
    if (!form_ || value == GetDocked())
        return;
    if (value) {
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
    return panel_ ? panel_->maximumHeight() : 0;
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

QRect T_DockVert::DockOverRect() const
{
    if (!panel_)
        return {};
    const QPoint top = panel_->mapToGlobal(QPoint(0, 0));
    return QRect(top.x(), top.y() - dockedHeight_, panel_->width(), dockedHeight_);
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
    form_->setParent(panel_ ? panel_->window() : nullptr, Qt::Tool);
    form_->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    form_->setVisible(shown);
    moving_ = false;
}

bool T_DockVert::eventFilter(QObject* watched, QEvent* event)
{
    // The form hidden by itself (its close box while floating, its own hide while docked): a
    // docked form takes the panel with it. A window hidden around the form is no hide of the form.
    if (watched == form_ && event->type() == QEvent::Hide && !moving_ && form_->isHidden() && GetDocked())
        SetState(dsHide);
    return QObject::eventFilter(watched, event);
}

} // namespace orrelin
