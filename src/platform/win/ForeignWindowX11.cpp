// Foreign windows on an X11 display, over a display connection of our own. Where a window manager
// keeps the stacking list and the active window (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW),
// those are used, since its frames hide the clients from the server's own order; without one, the
// root window's children are the stacking order and the input focus is the active window. Key
// presses are made by the XTEST extension, whose library is loaded at run time.

#include "platform/win/ForeignWindow.h"
#include "platform/win/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace win {

namespace {

// The XTEST library and its key call.
class TXTest {
public:
    TXTest()
    {
        library_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library_)
            fakeKey_ = reinterpret_cast<FakeKey>(dlsym(library_, "XTestFakeKeyEvent"));
    }
    ~TXTest()
    {
        if (library_)
            dlclose(library_);
    }
    TXTest(const TXTest&) = delete;
    TXTest& operator=(const TXTest&) = delete;

    bool Usable() const { return fakeKey_ != nullptr; }
    void Key(Display* display, KeySym key, bool down) const
    {
        fakeKey_(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    }

private:
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    void* library_ = nullptr;
    FakeKey fakeKey_ = nullptr;
};

class TX11ForeignWindow final : public TForeignWindow {
public:
    explicit TX11ForeignWindow(Display* display)
        : display_(display), root_(DefaultRootWindow(display)),
          activeAtom_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
          stackingAtom_(XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False)),
          wmStateAtom_(XInternAtom(display, "WM_STATE", False)),
          typeAtom_(XInternAtom(display, "_NET_WM_WINDOW_TYPE", False)),
          dockAtom_(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False)),
          desktopAtom_(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False))
    {
    }
    ~TX11ForeignWindow() override { XCloseDisplay(display_); }

    bool Usable() const { return xtest_.Usable(); }

    bool FindBelow(uintptr_t own) override
    {
        const TX11ErrorTrap trap(display_);
        target_ = 0;
        std::vector<Window> stack = Windows(root_, stackingAtom_, XA_WINDOW);
        managed_ = !stack.empty();
        if (!managed_)
            stack = Children(root_);
        const Window ours = managed_ ? static_cast<Window>(own) : TopLevelOf(static_cast<Window>(own));
        const auto at = std::find(stack.begin(), stack.end(), ours);
        if (at == stack.end())
            return false;
        // The stacking order lists the bottom first: the windows below ours come before it.
        for (auto it = std::make_reverse_iterator(at); it != stack.rend(); ++it) {
            if (Eligible(*it)) {
                target_ = managed_ ? *it : ClientOf(*it);
                return true;
            }
        }
        return false;
    }

    void Activate() override
    {
        if (target_ == 0)
            return;
        const TX11ErrorTrap trap(display_);
        if (managed_) {
            // Asked as a pager would, which window managers grant without focus-stealing rules.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = target_;
            event.xclient.message_type = activeAtom_;
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            XRaiseWindow(display_, target_);
            XSetInputFocus(display_, target_, RevertToParent, CurrentTime);
        }
    }

    bool IsActive() const override
    {
        if (target_ == 0)
            return false;
        const TX11ErrorTrap trap(display_);
        // Where a window manager names the active window, that is the target; and the keys go
        // where the input focus is, which must lie in the target's window (a manager may raise
        // a window that takes no focus and leave the focus where it was).
        if (managed_) {
            const std::vector<Window> active = Windows(root_, activeAtom_, XA_WINDOW);
            if (active.empty() || active.front() != target_)
                return false;
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus != None && focus != PointerRoot && TopLevelOf(focus) == TopLevelOf(target_);
    }

    void SendPaste() override
    {
        xtest_.Key(display_, XK_Control_L, true);
        xtest_.Key(display_, XK_v, true);
        xtest_.Key(display_, XK_v, false);
        xtest_.Key(display_, XK_Control_L, false);
        XSync(display_, False);
    }

    void SendTab() override
    {
        xtest_.Key(display_, XK_Tab, true);
        xtest_.Key(display_, XK_Tab, false);
        XSync(display_, False);
    }

private:
    // The values of a 32-bit list property of `window`.
    std::vector<Window> Windows(Window window, Atom property, Atom type) const
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<Window> windows;
        if (XGetWindowProperty(display_, window, property, 0, 65536, False, type, &actualType, &format, &count,
                               &after, &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            windows.assign(values, values + count);
        }
        if (data)
            XFree(data);
        return windows;
    }

    // The children of `window`, the bottom of the stacking order first.
    std::vector<Window> Children(Window window) const
    {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) && children)
            result.assign(children, children + count);
        if (children)
            XFree(children);
        return result;
    }

    // The child of the root that holds `window` (the window itself or its frame).
    Window TopLevelOf(Window window) const
    {
        for (int depth = 0; depth < 64 && window != 0; ++depth) {
            Window rootReturn = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == rootReturn)
                return window;
            window = parent;
        }
        return 0;
    }

    bool HasProperty(Window window, Atom property) const
    {
        int count = 0;
        Atom* properties = XListProperties(display_, window, &count);
        const bool found = properties && std::find(properties, properties + count, property) != properties + count;
        if (properties)
            XFree(properties);
        return found;
    }

    // The application's window within a frame: the first window below it that carries WM_STATE,
    // or the frame itself when there is none.
    Window ClientOf(Window window) const
    {
        std::deque<Window> queue{window};
        for (int seen = 0; !queue.empty() && seen < 256; ++seen) {
            const Window w = queue.front();
            queue.pop_front();
            if (HasProperty(w, wmStateAtom_))
                return w;
            for (const Window child : Children(w))
                queue.push_back(child);
        }
        return window;
    }

    // Shown, not a pop-up (which takes no input of its own), not empty, and no panel or desktop
    // background of the desktop itself.
    bool Eligible(Window window) const
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return false;
        if (attributes.map_state != IsViewable || attributes.override_redirect || attributes.c_class != InputOutput ||
            attributes.width <= 0 || attributes.height <= 0)
            return false;
        for (const Window type : Windows(managed_ ? window : ClientOf(window), typeAtom_, XA_ATOM))
            if (type == dockAtom_ || type == desktopAtom_)
                return false;
        return true;
    }

    Display* display_;
    Window root_;
    Atom activeAtom_;
    Atom stackingAtom_;
    Atom wmStateAtom_;
    Atom typeAtom_;
    Atom dockAtom_;
    Atom desktopAtom_;
    TXTest xtest_;
    Window target_ = 0;
    bool managed_ = false;
};

} // namespace

std::unique_ptr<TForeignWindow> CreateForeignWindow(std::string_view platformName)
{
    if (platformName != "xcb")
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XTEST", &opcode, &event, &error)) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto window = std::make_unique<TX11ForeignWindow>(display);
    if (!window->Usable())
        return nullptr;
    return window;
}

} // namespace win
