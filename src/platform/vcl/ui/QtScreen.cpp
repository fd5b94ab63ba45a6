/*
 * Answers questions about monitors and window frames from what Qt reports at the moment of asking.
 * A frame is the gap between a window's outer and client rectangles. On xcb and wayland
 * FrameMarginsOf also stores what it measured, by kind of window, and ExpectedFrameMargins hands
 * that out for a window not framed yet. The stored frames are plain globals without a lock, so
 * calls belong on the GUI thread.
 */
#include "platform/vcl/ui/QtScreen.h"

#include "platform/vcl/ui/Controls.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace vcl {

namespace {

// The frames last measured on a framed window and a framed tool window: the window manager
// frames every window of a kind alike.
std::optional<TFrameMargins> g_measured[2];

bool Frameless(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return window.windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Popup || type == Qt::ToolTip
           || type == Qt::SplashScreen || type == Qt::Desktop;
}

// The platforms on which a window manager frames the windows after they are shown.
bool FramedLater()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

std::optional<TFrameMargins>& MeasuredFor(Qt::WindowType type)
{
    return g_measured[type == Qt::Tool ? 1 : 0];
}

TFrameMargins Measure(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    // The right and bottom edges of a QRect are inclusive, but that cancels out here: a frame from
    // x 0 to 109 round a client area from 5 to 104 gives 5 on either side.
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

bool FrameMeasured(const QWidget& window)
{
    if (Frameless(window))
        return true;
    // The frame is the platform window's: none before the window is made.
    if (!window.testAttribute(Qt::WA_WState_Created))
        return false;
    // Equal rectangles on a visible window mean that the window manager has not framed it yet;
    // measuring then would store an empty frame for its kind.
    return !FramedLater() || (window.isVisible() && window.frameGeometry() != window.geometry());
}

TFrameMargins FrameMarginsOf(const QWidget& window)
{
    if (Frameless(window))
        return {};
    if (FrameMeasured(window)) {
        const TFrameMargins margins = Measure(window);
        if (FramedLater())
            MeasuredFor(window.windowType()) = margins;
        return margins;
    }
    return ExpectedFrameMargins(window.windowType(), window);
}

TFrameMargins ExpectedFrameMargins(Qt::WindowType type, const QWidget& styleOf)
{
    if (!FramedLater())
        return {};
    if (const std::optional<TFrameMargins>& last = MeasuredFor(type))
        return *last;
    const QStyle* style = styleOf.style();
    // At least 1, even where the style reports 0: a border of 1 and a title bar of 24 give 1, 25,
    // 1, 1.
    const int border = std::max(1, style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &styleOf));
    return {border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &styleOf) + border, border, border};
}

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

std::vector<TRect> TQtScreen::WorkAreas() const
{
    std::vector<TRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.push_back(RectOf(primary->availableGeometry()));
    // The primary monitor already stands first, so it is skipped here rather than listed twice.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            areas.push_back(RectOf(screen->availableGeometry()));
    return areas;
}

} // namespace vcl
