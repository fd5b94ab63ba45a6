#include "platform/vcl/ui/EscapeProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace vcl {

TEscapeProbe::TEscapeProbe()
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

bool TEscapeProbe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            pressed_ = true;
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace vcl
