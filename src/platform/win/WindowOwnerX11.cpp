// The owner goes into the window's WM_TRANSIENT_FOR (ICCCM), over a display connection of our own:
// the window manager reads the property again whenever it changes.

#include "platform/win/WindowOwner.h"
#include "platform/win/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace win {

bool AnnounceWindowOwner(uintptr_t window, uintptr_t owner)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int error;
    {
        TX11ErrorTrap trap(display);
        XSetTransientForHint(display, static_cast<Window>(window), static_cast<Window>(owner));
        error = trap.Sync();
    }
    XCloseDisplay(display);
    return error == Success;
}

} // namespace win
