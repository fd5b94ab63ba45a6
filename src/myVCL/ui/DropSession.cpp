/*
 * Carries one drop-down from request to takedown. DropDown asks the owner for a window, WMDropDown
 * and Open start the watch on the application's events, and eventFilter then sorts input between
 * the button, the owner and its target. CloseUp only marks the end; Finish does the takedown,
 * either from the event loop or when the waiting DropDown resumes. dropping_ spans the whole run
 * up to the end of Finish, while droppedDown_ is true only as long as input is watched. The
 * running_ slot is shared with other sessions, so each step checks whether it still points here.
 */
#include "myVCL/ui/DropSession.h"

#include "myVCL/ui/DropButtonEx.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Controls.h"
#include "platform/vcl/ui/WatchedWidget.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

namespace orrelin {

T_DropSession::T_DropSession(T_CustomDropButton& button, T_DropSessionOwner& owner, T_DropSession*& running)
    : button_(button), owner_(owner), running_(running)
{
}

T_DropSession::~T_DropSession() { Abandon(); }

void T_DropSession::Abandon()
{
    // Finish may still run after this, in a waiting DropDown; the flag keeps it from calling the
    // owner or refreshing the button's hover look.
    abandoned_ = true;
    if (running_ == this) {
        qApp->removeEventFilter(this);
        running_ = nullptr;
        ShowCaret();
    }
    if (waitLoop_)
        waitLoop_->quit();
}

void T_DropSession::DropDown(bool post)
{
    if (dropping_)
        return;
    QWidget* control = dropControl_;
    if (owner_.DoCreateDropDown(control))
        return;
    dropControl_ = control;
    button_.ClearDragging();
    if (post) {
        // The session is the context object, so Qt discards the queued call if the session is
        // destroyed before it is delivered.
        QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { WMDropDown(); }), Qt::QueuedConnection);
        return;
    }
    WMDropDown();
    if (!droppedDown_)
        return;
    QEventLoop loop;
    waitLoop_ = &loop;
    // The nested loop delivers arbitrary events, among them ones that destroy the button and this
    // session. The guarded pointer tells that apart from a normal close, after which the members
    // may be touched again.
    QPointer<T_DropSession> self(this);
    loop.exec();
    if (!self)
        return;
    waitLoop_ = nullptr;
    Finish();
}

void T_DropSession::WMDropDown()
{
    owner_.DropOpening();
    // Must be set before Open: Finish returns at once without it, and the catch below relies on
    // Finish to undo a half-done opening.
    dropping_ = true;
    try {
        Open();
    } catch (...) {
        Finish();
        throw;
    }
}

void T_DropSession::Open()
{
    if (droppedDown_)
        return;
    // The other session only queues its Finish or quits its wait loop here, so its filter stays
    // installed for a while. Handing over the slot makes that filter inert, since eventFilter
    // compares running_ with itself.
    if (running_ && running_ != this)
        running_->CloseUp();
    running_ = this;
    droppedDown_ = true;
    HideCaret();
    qApp->installEventFilter(this);
}

void T_DropSession::CloseUp()
{
    if (!droppedDown_)
        return;
    // Cleared first, so a second reason to close within the same event finds nothing left to do.
    droppedDown_ = false;
    if (waitLoop_) {
        waitLoop_->quit();
        return;
    }
    // The event at hand is still being delivered: the drop-down goes once it has been.
    if (!finishQueued_) {
        finishQueued_ = true;
        QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { Finish(); }), Qt::QueuedConnection);
    }
}

void T_DropSession::Finish()
{
    finishQueued_ = false;
    if (!dropping_)
        return;
    droppedDown_ = false;
    qApp->removeEventFilter(this);
    ShowCaret();
    // Another session may have taken the slot between CloseUp and this call; its entry must stay.
    if (running_ == this)
        running_ = nullptr;
    if (!abandoned_)
        owner_.DoCloseDropDown();
    // Reset only after the owner's close handler, so a DropDown called from inside that handler is
    // refused instead of opening over a window being taken down.
    dropping_ = false;
    dropControl_ = nullptr;
    button_.ClearDragging();
    button_.ResetPress();
    if (!abandoned_)
        button_.UpdateTracking();
}

// The caret blinks in the focused field although the keys now go to the drop-down; the text
// editors can hide theirs.
void T_DropSession::HideCaret()
{
    caretHidden_ = false;
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
        caretWidth_ = edit->cursorWidth();
        edit->setCursorWidth(0);
        caretHidden_ = true;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        caretWidth_ = plain->cursorWidth();
        plain->setCursorWidth(0);
        caretHidden_ = true;
    }
    caretOwner_ = caretHidden_ ? focus : nullptr;
}

void T_DropSession::ShowCaret()
{
    if (!caretHidden_)
        return;
    caretHidden_ = false;
    // An editor deleted meanwhile leaves caretOwner_ null; both casts then fail and nothing is
    // restored.
    if (auto* edit = qobject_cast<QTextEdit*>(caretOwner_.data()))
        edit->setCursorWidth(caretWidth_);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(caretOwner_.data()))
        plain->setCursorWidth(caretWidth_);
    caretOwner_ = nullptr;
}

bool T_DropSession::ClosesOnPress(const QWidget* target, bool closeOnAnyClick) const
{
    return !dropControl_ || closeOnAnyClick || !vcl::IsWithin(target, dropControl_);
}

template <class Deliver>
void T_DropSession::Forwarding(Deliver&& deliver)
{
    // sendEvent passes through the application's event filters again. Without the flag,
    // eventFilter would hand a forwarded key straight back to the button, which could forward it
    // again without end.
    forwarding_ = true;
    try {
        deliver();
    } catch (...) {
        forwarding_ = false;
        throw;
    }
    forwarding_ = false;
}

void T_DropSession::ForwardKey(QWidget* target, QKeyEvent* event)
{
    if (!target)
        return;
    // A fresh event is sent, so whether the target accepts it leaves the original's accepted flag
    // alone.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    Forwarding([&] { QCoreApplication::sendEvent(target, &copy); });
}

void T_DropSession::ForwardWheel(QWidget* target, QWheelEvent* event)
{
    if (!target)
        return;
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted());
    Forwarding([&] { QCoreApplication::sendEvent(target, &copy); });
}

bool T_DropSession::eventFilter(QObject* watched, QEvent* event)
{
    // The filter outlives droppedDown_ until Finish removes it, so input arriving after CloseUp
    // passes through untouched.
    if (!droppedDown_ || running_ != this || forwarding_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (QWidget* target = vcl::WatchedWidget(watched))
            owner_.DropMouseMessage(target, event);
        return false;
    case QEvent::Wheel:
        // The wheel may turn what the drop-down shows, not what lies under the mouse.
        if (watched == &button_ || !vcl::WatchedWidget(watched))
            return false;
        return owner_.DropWheel(static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Closing does not end the handling: the Alt press still goes on to the button below.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Alt)
            CloseUp();
        // Keys already addressed to the button take their normal way; calling its handler here too
        // would process them twice.
        if (watched == &button_ || !vcl::WatchedWidget(watched))
            return false;
        if (event->type() == QEvent::KeyPress)
            button_.keyPressEvent(key);
        else
            button_.keyReleaseEvent(key);
        return true;
    }
    case QEvent::ShortcutOverride:
        // Keys are the drop-down's while it is open, not the menus'.
        event->accept();
        return true;
    case QEvent::Close:
        // A window of the program closing; tool tips and menus come and go on their own.
        if (QWidget* widget = vcl::WatchedWidget(watched); widget && watched != dropControl_) {
            if (widget->isWindow() && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup)
                CloseUp();
        }
        return false;
    case QEvent::WindowActivate:
        // Another window of the program became active; the drop-down itself never does.
        if (QWidget* widget = vcl::WatchedWidget(watched); widget && widget->isWindow() && watched != dropControl_
            && watched != button_.window())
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
