#include "platform/vcl/ui/WindowFlags.h"

#include <QWidget>
#include <QWindow>

namespace vcl {

void SetWindowFlagsInPlace(QWidget& window, Qt::WindowFlags flags)
{
    if (window.windowFlags() == flags)
        return;
    QWindow* handle = window.windowHandle();
    if (!window.isWindow() || !handle || !handle->handle()) {
        window.setWindowFlags(flags);
        return;
    }
    // The widget's own record first, so that it reads the new flags back; then the native window.
    window.overrideWindowFlags(flags);
    handle->setFlags(flags);
}

void SetStayOnTop(QWidget& window, bool on)
{
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    SetWindowFlagsInPlace(window, flags);
}

} // namespace vcl
