#pragma once
// Window flags of a shown window changed in place. QWidget::setWindowFlags on a window destroys
// its native window and makes it again; a web view inside then draws its first frame into the
// new window through an OpenGL swap chain, and the software rasteriser of machines without a GPU
// may crash on it. The flags that the window system takes on a mapped window (staying on top,
// the window type) are handed to the window's QWindow instead, which tells the window manager
// (_NET_WM_STATE_ABOVE, _NET_WM_WINDOW_TYPE) and keeps the native window.

#include <Qt>

class QWidget;

namespace vcl {

// Sets `flags` as `window`'s flags without making its native window again. A window without a
// native window yet takes them as QWidget::setWindowFlags does (nothing to make again).
void SetWindowFlagsInPlace(QWidget& window, Qt::WindowFlags flags);

// Turns `window`'s stay-on-top flag on or off in place.
void SetStayOnTop(QWidget& window, bool on);

} // namespace vcl
