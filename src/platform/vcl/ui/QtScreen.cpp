#include "platform/vcl/ui/QtScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace vcl {

namespace {

TRect ToRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

int TQtScreen::MonitorCount() const
{
    return static_cast<int>(QGuiApplication::screens().size());
}

TRect TQtScreen::WorkArea() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? ToRect(primary->availableGeometry()) : TRect{};
}

TRect TQtScreen::DesktopRect() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? ToRect(primary->virtualGeometry()) : TRect{};
}

} // namespace vcl
