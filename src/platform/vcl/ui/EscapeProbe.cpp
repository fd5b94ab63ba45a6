#include "platform/vcl/ui/EscapeProbe.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWindow>

namespace vcl {

bool ModalQuestionShowing(const QWidget* guarded)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != guarded;
}

TEscapeProbe::TEscapeProbe() : guarded_(QApplication::activeModalWidget())
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TEscapeProbe::~TEscapeProbe()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool TEscapeProbe::Pressed()
{
    QCoreApplication::processEvents();
    return pressed_;
}

bool TEscapeProbe::Poll()
{
    constexpr auto kInterval = std::chrono::milliseconds(15);
    if (pressed_)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll_ < kInterval)
        return false;
    lastPoll_ = now;
    return Pressed();
}

bool TEscapeProbe::LetsThrough(QObject* watched, QEvent* event) const
{
    if (!letThrough_ || !event->isPointerEvent())
        return false;
    if (watched == letThrough_)
        return true;
    // A click comes to the top-level window first, which hands it to the widget under the
    // pointer; that delivery passes the filter again and is judged on its own.
    const QWidget* window = letThrough_->window();
    return window && window->windowHandle() && watched == static_cast<QObject*>(window->windowHandle());
}

bool TEscapeProbe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (ModalQuestionShowing(guarded_)) {
        // Input of a question asked by the work: the question's own. The next poll then looks
        // at once for an Esc the user gives right after answering.
        lastPoll_ = {};
        return false;
    }
    if (LetsThrough(watched, event))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        pressed_ = true;
    return true;
}

} // namespace vcl
