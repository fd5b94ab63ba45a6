/*
 * Watches the root window's active-window property and passes each new window to a callback.
 * StartForegroundWatcher opens the display and a pipe and hands both to the watcher, which owns
 * and closes them. The constructor subscribes and then starts the thread; from there until the
 * join in the destructor, only that thread uses the display connection. A byte written to the pipe
 * ends it.
 */
#include "mailplugin/ForegroundWatcher.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace quirl {

namespace {

class TX11ForegroundWatcher final : public IForegroundWatcher {
public:
    TX11ForegroundWatcher(Display* display, int stopRead, int stopWrite, TForegroundEvent onForeground)
        : display_(display), stopRead_(stopRead), stopWrite_(stopWrite), onForeground_(std::move(onForeground))
    {
        root_ = DefaultRootWindow(display_);
        activeWindow_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        // Selected before the thread starts, so no change after the plug-in's load is missed.
        XSelectInput(display_, root_, PropertyChangeMask);
        // XSelectInput only queues its request; this sends it and waits until the server has
        // handled it. False keeps events that have already arrived.
        XSync(display_, False);
        // Comes last because Run reads the members set above.
        thread_ = std::thread([this] { Run(); });
    }

    ~TX11ForegroundWatcher() override
    {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopWrite_, &stop, 1);
        // The thread still uses the display and the pipe, so they are closed only after the join.
        // A running callback is waited for, so onForeground must not destroy the watcher.
        thread_.join();
        ::close(stopRead_);
        ::close(stopWrite_);
        XCloseDisplay(display_);
    }

private:
    void Run()
    {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stopRead_, POLLIN, 0}};
        for (;;) {
            // Xlib may already have read events into its own queue, where poll cannot see them.
            // The queue must be empty before poll, or they would lie there until the next traffic.
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == activeWindow_ &&
                    event.xproperty.state == PropertyNewValue) {
                    if (const WindowId window = ActiveWindow())
                        onForeground_(window);
                }
            }
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0)
                return;
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0)
                return;  // the display went away
        }
    }

    WindowId ActiveWindow()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        WindowId window = 0;
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the
        // unsigned long read below.
        if (XGetWindowProperty(display_, root_, activeWindow_, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr && type == XA_WINDOW && format == 32 && count == 1)
            window = static_cast<WindowId>(*reinterpret_cast<unsigned long*>(data));
        // Data of an unexpected type or count has to be freed as well, so this stands outside the
        // check.
        if (data != nullptr)
            XFree(data);
        return window;
    }

    Display* display_;
    int stopRead_;
    int stopWrite_;
    TForegroundEvent onForeground_;
    Window root_ = 0;
    Atom activeWindow_ = None;
    std::thread thread_;
};

} // namespace

std::unique_ptr<IForegroundWatcher> StartForegroundWatcher(TForegroundEvent onForeground)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        // No watcher owns the display yet, so it is closed here.
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<TX11ForegroundWatcher>(display, stop[0], stop[1], std::move(onForeground));
}

} // namespace quirl
