#include "platform/vcl/ui/QtScreen.h"

#include "platform/vcl/ui/Controls.h"

#include <QGuiApplication>
#include <QScreen>

namespace vcl {

int TQtScreen::MonitorCount() const
{
    return static_cast<int>(QGuiApplication::screens().size());
}

TRect TQtScreen::WorkArea() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? RectOf(primary->availableGeometry()) : TRect{};
}

TRect TQtScreen::DesktopRect() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? RectOf(primary->virtualGeometry()) : TRect{};
}

} // namespace vcl
