#pragma once
// Input on the test's X server as a user makes it: the server's XTEST extension (loaded at run
// time) moves the pointer, presses buttons and keys, and the server hands the events to the
// window under the pointer or with the keyboard focus, through the window manager and Qt's own
// event path, grabs, drags and shortcuts included. Each call reaches the server before it returns.
// The X headers stay in the source file: their macros would meet the names of whatever follows.

#include <QPoint>
#include <Qt>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class XTestInput {
public:
    // A connection of its own to $DISPLAY.
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool Usable() const;

    // The pointer to `global` (screen coordinates).
    void MoveTo(QPoint global);
    // Button 1 left, 2 middle, 3 right.
    void Button(unsigned button, bool down);
    // `key` (a Qt key code: letters, digits, F1-F12, the editing and moving keys) pressed and let
    // go with `modifiers` held around it; false when this keyboard has no key for it.
    bool Tap(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A printable ASCII character typed with Shift where this keyboard needs it; false when it
    // has no key for it.
    bool TypeChar(char c);
    // X key symbols held down in order, then let go in reverse order.
    void Chord(const std::vector<unsigned long>& keySymbols);

    // The shown top-level windows of the process `pid` (the root window's children that carry its
    // _NET_WM_PID, without a window manager), each with its title.
    std::vector<std::pair<std::string, unsigned long>> WindowsOf(long pid);
    // The window takes the keyboard, as a click on it would under a window manager.
    void Focus(unsigned long window);
    // The window that has the keyboard now.
    unsigned long FocusedWindow();
    // The windows a window manager manages, lowest first (its _NET_CLIENT_LIST_STACKING); empty
    // without one.
    std::vector<unsigned long> Stacking();

private:
    struct TLibrary;
    std::unique_ptr<TLibrary> library_;
};

} // namespace testsupport
