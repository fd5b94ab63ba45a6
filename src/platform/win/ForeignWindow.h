#pragma once
// Typing into another program's window (the window below ours brought to the front, key presses
// synthesised for it): what GetWindow, SetForegroundWindow and keybd_event do for the
// field-by-field paste. Only an X11 display allows it: there the stacking order and the active
// window are read from the server (from the window manager's lists where one keeps them), and key
// presses go through the server's test extension. Under Wayland or offscreen no program may
// type into another's window, so there is none.

#include <cstdint>
#include <memory>
#include <string_view>

namespace win {

class TForeignWindow {
public:
    virtual ~TForeignWindow() = default;

    // Takes as target the first window below the top-level window `own` in the stacking order
    // that is shown, not a pop-up, not part of the desktop itself and not empty. False when the
    // walk runs out of windows.
    virtual bool FindBelow(uintptr_t own) = 0;
    // Asks for the target to be brought to the front with the keyboard.
    virtual void Activate() = 0;
    // Whether the target is the active window now.
    virtual bool IsActive() const = 0;
    // Key presses for whichever window has the keyboard: Ctrl+V, and TAB. Each returns once the
    // server has taken them.
    virtual void SendPaste() = 0;
    virtual void SendTab() = 0;
};

// The foreign windows of the Qt platform `platformName` (QGuiApplication::platformName()): X11
// for "xcb" when its display opens and offers the test extension; none otherwise.
std::unique_ptr<TForeignWindow> CreateForeignWindow(std::string_view platformName);

} // namespace win
