#pragma once
// Catches the errors of one display's requests for as long as it lives (requests about windows
// that may go away at any time, a grab another program may hold); the errors of any other
// display go to the handler that was there before. Its end waits for the server's answers, so
// that no error of its requests reaches that handler afterwards.

#include <X11/Xlib.h>

namespace win {

class TX11ErrorTrap {
public:
    explicit TX11ErrorTrap(Display* display)
    {
        display_ = display;
        error_ = Success;
        previous_ = XSetErrorHandler(&Handle);
    }
    ~TX11ErrorTrap()
    {
        XSync(display_, False);
        XSetErrorHandler(previous_);
        display_ = nullptr;
    }
    TX11ErrorTrap(const TX11ErrorTrap&) = delete;
    TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;

    // Waits until the server has answered every request so far; the first error among them.
    int Sync()
    {
        XSync(display_, False);
        return error_;
    }

private:
    static int Handle(Display* display, XErrorEvent* event)
    {
        if (display == display_) {
            if (error_ == Success)
                error_ = event->error_code;
            return 0;
        }
        return previous_ ? previous_(display, event) : 0;
    }

    static inline Display* display_ = nullptr;
    static inline int error_ = Success;
    static inline XErrorHandler previous_ = nullptr;
};

} // namespace win
