/*
 * Drives the pointer and keyboard through three XTEST functions looked up in libXtst at run time,
 * and asks the X server about windows, focus and stacking. The constructor fills one shared
 * TLibrary with the functions and a connection. Either part can stay null, and the input calls use
 * them unchecked, so Usable() has to be true first. Tap and TypeChar turn a key or character into
 * key symbols and pass them to Chord, which presses and releases them. WindowsOf, FocusedWindow
 * and Stacking need only the connection and give an empty result or 0 without it.
 */
#include "support/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <dlfcn.h>

namespace testsupport {

namespace {

// The key symbol of a Qt key code; 0 when there is none here.
KeySym KeySymOf(int key)
{
    // Letters map to the lower-case symbol, since Tap adds Shift on its own: Qt::Key_C is Key_A +
    // 2 and gives XK_a + 2, which is XK_c.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + static_cast<KeySym>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + static_cast<KeySym>(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + static_cast<KeySym>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    // Backtab is the Tab key with Shift held; Tap adds that Shift.
    case Qt::Key_Backtab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Period: return XK_period;
    case Qt::Key_Comma: return XK_comma;
    case Qt::Key_Minus: return XK_minus;
    case Qt::Key_Slash: return XK_slash;
    default: return 0;
    }
}

} // namespace

// The aliases repeat the C signatures in libXtst. The compiler can't check them against what dlsym
// returns, so they must match exactly.
struct XTestInput::TLibrary {
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned int, int, unsigned long);
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);

    void* handle = nullptr;
    FakeKey fakeKey = nullptr;
    FakeButton fakeButton = nullptr;
    FakeMotion fakeMotion = nullptr;
    Display* display = nullptr;

    // XTEST takes keycodes, so the symbol only picks the physical key: XK_a and XK_A press the
    // same one, and Shift has to be sent as a key of its own.
    void Key(KeySym symbol, bool down) const { fakeKey(display, XKeysymToKeycode(display, symbol), down ? 1 : 0, 0); }

    // A CARDINAL property as its decimal number, a text property as its text; empty when unset.
    std::string Property(Window window, Atom name, Atom type) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        // The length 1024 counts 32-bit units, so at most 4096 bytes are read. A property of
        // another type comes back with no items and gives an empty string.
        if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual, &format, &items, &after, &data)
                == Success
            && data && items > 0) {
            // Xlib hands out format 32 items as longs, even where a long has 64 bits.
            if (type == XA_CARDINAL && format == 32)
                value = std::to_string(*reinterpret_cast<unsigned long*>(data));
            else if (format == 8)
                value.assign(reinterpret_cast<const char*>(data), items);
        }
        if (data)
            XFree(data);
        return value;
    }
};

XTestInput::XTestInput() : library_(std::make_unique<TLibrary>())
{
    library_->handle = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library_->handle) {
        library_->fakeKey = reinterpret_cast<TLibrary::FakeKey>(dlsym(library_->handle, "XTestFakeKeyEvent"));
        library_->fakeButton = reinterpret_cast<TLibrary::FakeButton>(dlsym(library_->handle, "XTestFakeButtonEvent"));
        library_->fakeMotion = reinterpret_cast<TLibrary::FakeMotion>(dlsym(library_->handle, "XTestFakeMotionEvent"));
    }
    // Opened even when libXtst did not load, because the window queries work without it.
    library_->display = XOpenDisplay(nullptr);
}

// The display closes first: libXtst hooks into the closing of a display it has used, so its code
// must still be loaded then.
XTestInput::~XTestInput()
{
    if (library_->display)
        XCloseDisplay(library_->display);
    if (library_->handle)
        dlclose(library_->handle);
}

bool XTestInput::Usable() const
{
    return library_->fakeKey && library_->fakeButton && library_->fakeMotion && library_->display;
}

void XTestInput::MoveTo(QPoint global)
{
    // Screen -1 means the screen the pointer is on; the last 0 is no delay.
    library_->fakeMotion(library_->display, -1, global.x(), global.y(), 0);
    XSync(library_->display, False);
}

void XTestInput::Button(unsigned button, bool down)
{
    // One call is half a click; a drag puts MoveTo between press and release.
    library_->fakeButton(library_->display, button, down ? 1 : 0, 0);
    XSync(library_->display, False);
}

void XTestInput::Chord(const std::vector<unsigned long>& keySymbols)
{
    // Modifiers must come first in the list, so that they are down before the main key and let go
    // after it.
    for (const KeySym symbol : keySymbols)
        library_->Key(symbol, true);
    for (auto it = keySymbols.rbegin(); it != keySymbols.rend(); ++it)
        library_->Key(*it, false);
    XSync(library_->display, False);
}

bool XTestInput::Tap(int key, Qt::KeyboardModifiers modifiers)
{
    const KeySym symbol = KeySymOf(key);
    if (symbol == 0 || XKeysymToKeycode(library_->display, symbol) == 0)
        return false;
    std::vector<unsigned long> keys;
    if (modifiers & Qt::ControlModifier)
        keys.push_back(XK_Control_L);
    if (modifiers & Qt::AltModifier)
        keys.push_back(XK_Alt_L);
    // Ctrl with Backtab becomes Control_L, Shift_L, Tab.
    if ((modifiers & Qt::ShiftModifier) || key == Qt::Key_Backtab)
        keys.push_back(XK_Shift_L);
    keys.push_back(symbol);
    Chord(keys);
    return true;
}

bool XTestInput::TypeChar(char c)
{
    if (c < 0x20 || c > 0x7E)
        return false;
    // Printable ASCII codes equal their X key symbols: 'A' is 0x41, and so is XK_A.
    const auto symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(library_->display, symbol);
    if (code == 0)
        return false;
    // Group 0, level 0 is what the key gives without Shift. For 'A' on a US layout that is 'a', so
    // Shift is added.
    if (XkbKeycodeToKeysym(library_->display, code, 0, 0) == symbol)
        Chord({symbol});
    else
        Chord({XK_Shift_L, symbol});
    return true;
}

std::vector<std::pair<std::string, unsigned long>> XTestInput::WindowsOf(long pid)
{
    std::vector<std::pair<std::string, unsigned long>> shown;
    Display* display = library_->display;
    if (!display)
        return shown;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        // Compared as text, so a window without the property gives an empty string and never
        // matches.
        if (library_->Property(children[i], pidAtom, XA_CARDINAL) == std::to_string(pid))
            shown.emplace_back(library_->Property(children[i], nameAtom, utf8), children[i]);
    }
    if (children)
        XFree(children);
    return shown;
}

void XTestInput::Focus(unsigned long window)
{
    XRaiseWindow(library_->display, window);
    // X accepts the focus only for a viewable window. If it is later hidden, the focus goes to its
    // nearest viewable ancestor.
    XSetInputFocus(library_->display, window, RevertToParent, CurrentTime);
    XSync(library_->display, False);
}

unsigned long XTestInput::FocusedWindow()
{
    if (!library_->display)
        return 0;
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus(library_->display, &focused, &revertTo);
    return focused;
}

std::vector<unsigned long> XTestInput::Stacking()
{
    std::vector<unsigned long> stacking;
    Display* display = library_->display;
    if (!display)
        return stacking;
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Each window takes one 32-bit unit, so up to 4096 windows are read.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0,
                           4096, False, XA_WINDOW, &actual, &format, &items, &after, &data) == Success
        && data && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        stacking.assign(windows, windows + items);
    }
    if (data)
        XFree(data);
    return stacking;
}

} // namespace testsupport
