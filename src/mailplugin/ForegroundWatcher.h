#pragma once
// Tells the plug-in which window came to the foreground. On X11 a thread of its own watches the
// root window's _NET_ACTIVE_WINDOW (set by the window manager) on a display connection of its
// own; without an X display there is no watcher and the plug-in stays passive.

#include "mailplugin/BeckyAPI.h"

#include <functional>
#include <memory>

namespace quirl {

class IForegroundWatcher {
public:
    virtual ~IForegroundWatcher() = default;
};

using TForegroundEvent = std::function<void(WindowId window)>;

// A watcher that calls `onForeground` (on its own thread) each time the active window is set,
// or nullptr when no display can be watched. Destroying it stops and joins its thread.
std::unique_ptr<IForegroundWatcher> StartForegroundWatcher(TForegroundEvent onForeground);

} // namespace quirl
