#pragma once
// The screen of the running program: the monitors Qt reports, read afresh on every question so
// that a monitor plugged in or out while the program runs counts at once.

#include "platform/vcl/Screen.h"

#include <Qt>

class QWidget;

namespace vcl {

class TQtScreen : public TScreenGeometry {
public:
    int MonitorCount() const override;
    TRect WorkArea() const override;
    TRect DesktopRect() const override;
    std::vector<TRect> WorkAreas() const override;
};

// What the window system's frame adds round the client area of `window`, a window. Measured once
// the window is made and framed; under X11 and Wayland a window manager frames it only after it
// is shown, and until then the frame last measured on a window of its kind stands in, else a
// guess from the style's title bar. None for frameless windows, and none before a window is made
// where the platform frames windows itself.
TFrameMargins FrameMarginsOf(const QWidget& window);
// Whether FrameMarginsOf measured the frame rather than guessed it.
bool FrameMeasured(const QWidget& window);
// The frame a window of that kind (Qt::Tool, or any other framed window) will get where the window
// manager frames windows after they are shown: the one last measured on such a window, else the
// guess from the title bar of `styleOf`'s style. None where the platform frames windows itself.
TFrameMargins ExpectedFrameMargins(Qt::WindowType type, const QWidget& styleOf);

} // namespace vcl
