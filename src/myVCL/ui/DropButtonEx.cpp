#include "myVCL/ui/DropButtonEx.h"

#include "platform/win/Codepage932.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

namespace orrelin {

namespace {

T_DropButton* runningDropButton = nullptr;

bool IsWithin(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

} // namespace

bool PointInButton(QPoint pos, QSize size)
{
    return pos.x() >= 0 && pos.x() < size.width() && pos.y() >= 0 && pos.y() <= size.height();
}

QPoint PlaceDropDown(QPoint anchor, QSize size, const QRect& area)
{
    int left = anchor.x();
    int top = anchor.y();
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    if (left + size.width() > areaRight)
        left = areaRight - size.width();
    if (left < area.x())
        left = area.x();
    if (top + size.height() > areaBottom)
        top = areaBottom - size.height();
    if (top < area.y())
        top = area.y();
    return {left, top};
}

// T_CustomDropButton -----------------------------------------------------------------------------

T_CustomDropButton::T_CustomDropButton(QWidget* parent) : QWidget(parent)
{
    setGeometry(0, 0, 22, 23);
    setAttribute(Qt::WA_Hover, false);
    setMouseTracking(false);
    setFocusPolicy(Qt::NoFocus);
    glyph_.OnInvalidate = [this] { update(); };
}

T_CustomDropButton::~T_CustomDropButton() { destroying_ = true; }

void T_CustomDropButton::SetGlyph(const QPixmap& glyph) { glyph_.SetGlyph(glyph); }

void T_CustomDropButton::SetFlat(bool value)
{
    if (flat_ == value)
        return;
    flat_ = value;
    update();
}

void T_CustomDropButton::SetCaption(const std::string& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    setAccessibleName(win::SjisToQString(caption_));
    update();
}

void T_CustomDropButton::SetCaptionColor(const QColor& color)
{
    if (captionColor_ == color)
        return;
    captionColor_ = color;
    update();
}

void T_CustomDropButton::RepaintNow()
{
    repaint();
    update();
}

void T_CustomDropButton::UpdateTracking()
{
    if (!flat_ || !isEnabled())
        return;
    // The flag is set to the opposite of the truth so that the transition below happens and
    // repaints.
    const bool over = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (over) {
        mouseInControl_ = false;
        MouseEnter(false);
    } else {
        mouseInControl_ = true;
        MouseLeave(false);
    }
}

void T_CustomDropButton::MouseEnter(bool forwarded)
{
    if (forwardCount_ > 0)
        return;
    if (flat_ && !mouseInControl_ && isEnabled() && !QWidget::mouseGrabber()) {
        mouseInControl_ = true;
        update();
    }
    if (partner_ && !forwarded) {
        ++forwardCount_;
        if (auto* partner = qobject_cast<T_CustomDropButton*>(partner_.data()))
            partner->MouseEnter(true);
        --forwardCount_;
    }
}

void T_CustomDropButton::MouseLeave(bool forwarded)
{
    if (forwardCount_ > 0)
        return;
    if (flat_ && mouseInControl_ && isEnabled() && !dragging_) {
        mouseInControl_ = false;
        update();
    }
    if (partner_ && !forwarded) {
        ++forwardCount_;
        if (auto* partner = qobject_cast<T_CustomDropButton*>(partner_.data()))
            partner->MouseLeave(true);
        --forwardCount_;
    }
}

void T_CustomDropButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void T_CustomDropButton::PressPartnerState(bool down)
{
    if (!partner_ || !pressPartner_)
        return;
    if (auto* partner = qobject_cast<T_CustomDropButton*>(partner_.data())) {
        partner->SetState(down ? bsDown : bsUp);
        partner->update();
    } else if (auto* button = qobject_cast<QAbstractButton*>(partner_.data())) {
        button->setDown(down);
    }
}

void T_CustomDropButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (isEnabled()) {
            state_ = bsDown;
            update();
            dragging_ = true;
        }
        PressPartnerState(true);
    }
    if (OnMouseDown)
        OnMouseDown(this, event->button());
}

void T_CustomDropButton::ResetPress()
{
    if (dragging_)
        PressPartnerState(false);
    dragging_ = false;
    state_ = isEnabled() ? bsUp : bsDisabled;
    mouseInControl_ = false;
    update();
}

// The control takes double-clicks as plain presses.
void T_CustomDropButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void T_CustomDropButton::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        const uint8_t state = PointInButton(event->position().toPoint(), size()) ? bsDown : bsUp;
        if (state != state_) {
            state_ = state;
            update();
        }
    } else if (!mouseInControl_) {
        UpdateTracking();
    }
}

void T_CustomDropButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPointer<T_CustomDropButton> self(this);
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        dragging_ = false;
        state_ = bsUp;
        mouseInControl_ = false;
        if (PointInButton(pos, size())) {
            update();
            Click();
            if (!self)
                return;
        }
        UpdateTracking();
        PressPartnerState(false);
    }
    if (OnMouseUp)
        OnMouseUp(this, event->button(), pos);
}

void T_CustomDropButton::enterEvent(QEnterEvent*) { MouseEnter(false); }

void T_CustomDropButton::leaveEvent(QEvent*) { MouseLeave(false); }

void T_CustomDropButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        UpdateTracking();
        update();
    } else if (event->type() == QEvent::FontChange) {
        update();
    }
    QWidget::changeEvent(event);
}

bool T_CustomDropButton::event(QEvent* event)
{
    // The accelerator of the caption clicks the button.
    if (event->type() == QEvent::Shortcut && isEnabled() && isVisible()) {
        Click();
        return true;
    }
    return QWidget::event(event);
}

void T_CustomDropButton::paintEvent(QPaintEvent*)
{
    if (!isEnabled()) {
        state_ = bsDisabled;
        dragging_ = false;
    } else if (state_ == bsDisabled) {
        state_ = bsUp;
    }
    QPainter painter(this);
    QRect face = rect();
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    if (flat_) {
        if (pressed || (mouseInControl_ && isEnabled())) {
            const QBrush* fill = Transparent ? nullptr : &palette().brush(QPalette::Button);
            qDrawShadePanel(&painter, face, palette(), pressed, 1, fill);
        } else if (!Transparent) {
            painter.fillRect(face, palette().button());
        }
        face.adjust(1, 1, -1, -1);
    } else {
        qDrawWinButton(&painter, face, palette(), pressed, &palette().brush(QPalette::Button));
        face.adjust(2, 2, -2, -2);
    }
    const QPoint offset = pressed ? QPoint(1, 1) : QPoint();
    if (state_ == bsExclusive && !(flat_ && mouseInControl_))
        painter.fillRect(face.translated(offset), QBrush(palette().light().color(), Qt::Dense4Pattern));

    painter.setPen(captionColor_.isValid() ? captionColor_ : palette().color(QPalette::ButtonText));
    glyph_.Draw(painter, palette(), face, offset, win::SjisToQString(caption_), Layout, Margin, Spacing,
                static_cast<TGlyphState>(state_), Transparent, Qt::TextShowMnemonic);
}

// T_DropButton -----------------------------------------------------------------------------------

T_DropButton::T_DropButton(QWidget* parent) : T_CustomDropButton(parent) {}

T_DropButton::~T_DropButton()
{
    destroying_ = true;
    if (runningDropButton == this) {
        qApp->removeEventFilter(this);
        runningDropButton = nullptr;
    }
    if (waitLoop_)
        waitLoop_->quit();
}

T_DropButton* T_DropButton::Running() { return runningDropButton; }

void T_DropButton::MakeDropWindow(QWidget& window)
{
    window.setParent(nullptr);
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
}

bool T_DropButton::DoCreateDropDown(QWidget*& dropControl)
{
    dropControl = nullptr;
    bool cancel = false;
    if (OnCreateDropDown)
        OnCreateDropDown(this, dropControl, cancel);
    return cancel;
}

void T_DropButton::DoCloseDropDown()
{
    if (OnCloseDropDown)
        OnCloseDropDown(this);
}

void T_DropButton::DropDown(bool post)
{
    if (dropping_)
        return;
    QWidget* control = nullptr;
    if (DoCreateDropDown(control))
        return;
    dropControl_ = control;
    dragging_ = false;
    if (post) {
        QMetaObject::invokeMethod(this, [this] { WMDropDown(); }, Qt::QueuedConnection);
        return;
    }
    WMDropDown();
    if (!droppedDown_)
        return;
    QEventLoop loop;
    waitLoop_ = &loop;
    QPointer<T_DropButton> self(this);
    loop.exec();
    if (!self)
        return;
    waitLoop_ = nullptr;
    Finish();
}

void T_DropButton::WMDropDown()
{
    dropping_ = true;
    try {
        Open();
    } catch (...) {
        Finish();
        throw;
    }
}

void T_DropButton::Open()
{
    if (droppedDown_)
        return;
    if (runningDropButton && runningDropButton != this)
        runningDropButton->CloseUp();
    runningDropButton = this;
    droppedDown_ = true;
    qApp->installEventFilter(this);
}

void T_DropButton::CloseUp()
{
    if (!droppedDown_)
        return;
    droppedDown_ = false;
    if (waitLoop_) {
        waitLoop_->quit();
        return;
    }
    // The event at hand is still being delivered: the drop-down goes once it has been.
    if (!finishQueued_) {
        finishQueued_ = true;
        QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
    }
}

void T_DropButton::Finish()
{
    finishQueued_ = false;
    if (!dropping_)
        return;
    droppedDown_ = false;
    qApp->removeEventFilter(this);
    if (runningDropButton == this)
        runningDropButton = nullptr;
    if (!destroying_)
        DoCloseDropDown();
    dropping_ = false;
    dropControl_ = nullptr;
    dragging_ = false;
    state_ = bsUp;
    mouseInControl_ = false;
    if (!destroying_) {
        UpdateTracking();
        update();
    }
}

void T_DropButton::ForwardKey(QWidget* target, QKeyEvent* event)
{
    if (!target)
        return;
    forwardingKey_ = true;
    try {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
        QCoreApplication::sendEvent(target, &copy);
    } catch (...) {
        forwardingKey_ = false;
        throw;
    }
    forwardingKey_ = false;
}

void T_DropButton::DropMouseMessage(QWidget* target, QEvent*)
{
    if (!dropControl_ || !IsWithin(target, dropControl_))
        CloseUp();
}

void T_DropButton::mousePressEvent(QMouseEvent* event)
{
    T_CustomDropButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        DropDown(true);
}

bool T_DropButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!droppedDown_ || runningDropButton != this || forwardingKey_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto* target = qobject_cast<QWidget*>(watched))
            DropMouseMessage(target, event);
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Alt)
            CloseUp();
        if (watched == this)
            return false;
        if (event->type() == QEvent::KeyPress)
            keyPressEvent(key);
        else
            keyReleaseEvent(key);
        return true;
    }
    case QEvent::ShortcutOverride:
        // Keys are the drop-down's while it is open, not the menus'.
        event->accept();
        return true;
    case QEvent::Close:
        // A window of the program closing; tool tips and menus come and go on their own.
        if (watched->isWidgetType() && watched != dropControl_) {
            const Qt::WindowType type = static_cast<QWidget*>(watched)->windowType();
            if (type != Qt::ToolTip && type != Qt::Popup && static_cast<QWidget*>(watched)->isWindow())
                CloseUp();
        }
        return false;
    case QEvent::WindowActivate:
        // Another window of the program became active; the drop-down itself never does.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && watched != dropControl_
            && watched != window())
            CloseUp();
        return false;
    case QEvent::ApplicationStateChange:
        // Switching to another application.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            CloseUp();
        return false;
    default:
        return false;
    }
}

} // namespace orrelin
