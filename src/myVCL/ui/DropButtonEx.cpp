/*
 * Implements a self-painted button with flat, hover and pressed looks, and a variant that opens a
 * drop-down window. Mouse events change state_, dragging_ and mouseInControl_ and queue a repaint;
 * paintEvent turns these into a frame, a glyph and a caption. Hover and press can be passed on to
 * a partner widget so that two buttons look like one. T_DropButton leaves opening and closing to
 * its T_DropSession and supplies the window through OnCreateDropDown.
 */
#include "myVCL/ui/DropButtonEx.h"

#include "platform/win/Codepage932.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

namespace orrelin {

// Serves both the pressed look during a drag and the decision to click on release, so the button
// clicks exactly where it looked pressed. The position is relative to the button's top-left
// corner.
bool PointInButton(QPoint pos, QSize size)
{
    return pos.x() >= 0 && pos.x() < size.width() && pos.y() >= 0 && pos.y() <= size.height();
}

// T_CustomDropButton -----------------------------------------------------------------------------

T_CustomDropButton::T_CustomDropButton(QWidget* parent) : QWidget(parent)
{
    setGeometry(0, 0, 22, 23);
    setAttribute(Qt::WA_Hover, false);
    // Without tracking, move events arrive only while a mouse button is held; hover relies on the
    // enter and leave events instead.
    setMouseTracking(false);
    // A click leaves the keyboard focus where it was, for example in a text field.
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
    const QString text = win::SjisToQString(caption_);
    setAccessibleName(text);
    // The caption's accelerator clicks the button (see event()), as the underline it draws says.
    if (captionShortcut_)
        releaseShortcut(captionShortcut_);
    // A caption of "&Open" gives Alt+O; one without a mnemonic gives an empty sequence and the id
    // 0, meaning that nothing is grabbed. The previous shortcut has been released by now, or the
    // old key would go on clicking the button.
    const QKeySequence accelerator = QKeySequence::mnemonic(text);
    captionShortcut_ = accelerator.isEmpty() ? 0 : grabShortcut(accelerator);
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
    // repaints. Whether the mouse is over the button is what its enter and leave events told: asking
    // the display where the pointer is would wait for everything it has still to draw.
    const bool over = isVisible() && underMouse();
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
    // No hover look starts while some widget has grabbed the mouse.
    if (flat_ && !mouseInControl_ && isEnabled() && !QWidget::mouseGrabber()) {
        mouseInControl_ = true;
        update();
    }
    // Partners usually point at each other, so the forwarded flag stops the notice after one step:
    // entering A lights A, A calls B with true, and B lights up without calling back. The count
    // also stops an override that does call back.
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
    // During a press the hover look stays; the release clears the flag and works it out afresh.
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
    // The partner is given only the look of a press and no mouse event, so it does not click. A
    // partner that is neither kind of button is left alone.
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
            // Marks a press that began on this button; a release without it does not click.
            dragging_ = true;
        }
        PressPartnerState(true);
    }
    if (OnMouseDown)
        OnMouseDown(this, event->button());
}

void T_CustomDropButton::ResetPress()
{
    // Ends a press without a click, because a release that follows finds dragging_ off. The
    // partner is let go only if a press was under way, so this test has to come before the flag is
    // cleared.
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
        // Sliding off the button with the mouse button held raises it and sliding back lowers it
        // again; it repaints only when that changes.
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
    // The click handler may delete this button, so no member may be touched after Click() until
    // this pointer has been checked.
    QPointer<T_CustomDropButton> self(this);
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        // The press is over before Click() runs, so a handler sees the button up and may disable
        // it or open a window.
        dragging_ = false;
        state_ = bsUp;
        mouseInControl_ = false;
        if (PointInButton(pos, size())) {
            update();
            Click();
            if (!self)
                return;
        }
        // Leave events were ignored during the press, so the pointer may be elsewhere by now.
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
        // A button enabled under a resting pointer gets no new enter event, so hover is looked up
        // here. When disabling, the call returns at once and the update() below does the repaint.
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
    // The state follows the enabled flag here, at paint time. A button disabled in mid-press also
    // loses its drag, so the later release does not click.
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
        // A flat button has a frame only while pressed or hovered; at rest it paints plain
        // background, or nothing when Transparent.
        if (pressed || (mouseInControl_ && isEnabled())) {
            const QBrush* fill = Transparent ? nullptr : &palette().brush(QPalette::Button);
            qDrawShadePanel(&painter, face, palette(), pressed, 1, fill);
        } else if (!Transparent) {
            painter.fillRect(face, palette().button());
        }
        // Shrunk whether or not a frame was drawn, so the caption does not jump when hovering
        // brings the frame up.
        face.adjust(1, 1, -1, -1);
    } else {
        qDrawWinButton(&painter, face, palette(), pressed, &palette().brush(QPalette::Button));
        face.adjust(2, 2, -2, -2);
    }
    const QPoint offset = pressed ? QPoint(1, 1) : QPoint();
    // A button that stays down gets a dithered face, except while a flat one is hovered.
    if (state_ == bsExclusive && !(flat_ && mouseInControl_))
        painter.fillRect(face.translated(offset), QBrush(palette().light().color(), Qt::Dense4Pattern));

    painter.setPen(captionColor_.isValid() ? captionColor_ : palette().color(QPalette::ButtonText));
    // The button state is cast straight to TGlyphState, so the two enumerations must keep matching
    // values.
    glyph_.Draw(painter, palette(), face, offset, win::SjisToQString(caption_), Layout, Margin, Spacing,
                static_cast<TGlyphState>(state_), Transparent, Qt::TextShowMnemonic);
}

// T_DropButton -----------------------------------------------------------------------------------

namespace {

// Given only to the sessions of T_DropButton, which is what the cast in Running() relies on.
T_DropSession* runningDropButton = nullptr;

} // namespace

T_DropButton::T_DropButton(QWidget* parent) : T_CustomDropButton(parent), session_(*this, *this, runningDropButton) {}

T_DropButton::~T_DropButton()
{
    destroying_ = true;
    session_.Abandon();
}

T_DropButton* T_DropButton::Running()
{
    return runningDropButton ? static_cast<T_DropButton*>(&runningDropButton->Button()) : nullptr;
}

void T_DropButton::MakeDropWindow(QWidget& window)
{
    // The window loses its parent and with it an owner that would delete it. This comes before the
    // flags because reparenting resets them, and both calls hide the window, so it has to be shown
    // afterwards.
    window.setParent(nullptr);
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
}

bool T_DropButton::DoCreateDropDown(QWidget*& dropControl)
{
    // Any window passed in is dropped, so only the handler can supply one; T_DropCtrl keeps it
    // instead.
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

void T_DropButton::DropDown(bool post) { session_.DropDown(post); }

void T_DropButton::CloseUp() { session_.CloseUp(); }

void T_DropButton::DropMouseMessage(QWidget* target, QEvent*)
{
    // With false, a press inside the drop-down leaves it open.
    if (session_.ClosesOnPress(target, false))
        CloseUp();
}

void T_DropButton::mousePressEvent(QMouseEvent* event)
{
    T_CustomDropButton::mousePressEvent(event);
    // The base class has already set the pressed look and run OnMouseDown; the opening itself
    // waits for the event loop.
    if (event->button() == Qt::LeftButton)
        DropDown(true);
}

} // namespace orrelin
