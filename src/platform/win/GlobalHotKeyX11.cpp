// Hot keys on an X11 display: each key is grabbed on the root window over a display connection
// of our own, and its presses are read from that connection when the event loop sees it
// readable. The toolkit's own connection is left alone.

#include "platform/win/GlobalHotKey.h"
#include "platform/win/X11ErrorTrap.h"

#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>

#include <array>
#include <map>
#include <vector>

namespace win {

namespace {

class TX11HotKey final : public TGlobalHotKey {
public:
    explicit TX11HotKey(Display* display) : display_(display), root_(DefaultRootWindow(display))
    {
        numLockMask_ = NumLockMask();
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Drain(); });
    }

    ~TX11HotKey() override
    {
        notifier_.reset();
        for (const auto& [id, key] : keys_)
            Ungrab(key);
        XCloseDisplay(display_);
    }

    bool Available() const override { return true; }

    bool Register(int id, uint16_t shortCut) override
    {
        Unregister(id);
        const std::optional<R_X11Key> key = X11KeyOf(shortCut);
        if (!key)
            return false;
        const KeyCode code = XKeysymToKeycode(display_, key->KeySym);
        if (code == 0)
            return false;
        const Grab grab{code, key->Modifiers};
        bool held;
        {
            TX11ErrorTrap trap(display_);
            for (const unsigned extra : LockVariants())
                XGrabKey(display_, grab.code, grab.modifiers | extra, root_, False, GrabModeAsync, GrabModeAsync);
            // BadAccess: another program holds the combination.
            held = trap.Sync() == Success;
            if (!held) {
                Ungrab(grab);
                trap.Sync();
            }
        }
        if (held)
            keys_[id] = grab;
        // The sync may have read events past the notifier.
        QTimer::singleShot(0, notifier_.get(), [this] { Drain(); });
        return held;
    }

    void Unregister(int id) override
    {
        const auto it = keys_.find(id);
        if (it == keys_.end())
            return;
        Ungrab(it->second);
        keys_.erase(it);
        // Another program may grab the key as soon as this returns.
        XSync(display_, False);
    }

private:
    struct Grab {
        KeyCode code = 0;
        unsigned modifiers = 0;
    };

    // Caps Lock and Num Lock must not stop the key from being seen.
    std::array<unsigned, 4> LockVariants() const
    {
        return {0u, static_cast<unsigned>(LockMask), numLockMask_, LockMask | numLockMask_};
    }

    void Ungrab(const Grab& grab)
    {
        for (const unsigned extra : LockVariants())
            XUngrabKey(display_, grab.code, grab.modifiers | extra, root_);
    }

    // The modifier bit the keyboard gives Num Lock; 0 when it has none.
    unsigned NumLockMask() const
    {
        unsigned mask = 0;
        const KeyCode numLock = XKeysymToKeycode(display_, 0xFF7F);  // Num_Lock
        XModifierKeymap* map = XGetModifierMapping(display_);
        if (map == nullptr)
            return 0;
        for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                    mask = 1u << modifier;
        XFreeModifiermap(map);
        return mask;
    }

    void Drain()
    {
        std::vector<int> pressed;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != KeyPress)
                continue;
            const unsigned state = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
            for (const auto& [id, grab] : keys_)
                if (grab.code == event.xkey.keycode && grab.modifiers == state)
                    pressed.push_back(id);
        }
        // The handler may register or unregister keys.
        for (const int id : pressed)
            if (OnHotKey)
                OnHotKey(id);
    }

    Display* display_;
    Window root_;
    unsigned numLockMask_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, Grab> keys_;
};

} // namespace

std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey(std::string_view platformName)
{
    if (platformName != "xcb")
        return CreateUnavailableHotKey();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return CreateUnavailableHotKey();
    return std::make_unique<TX11HotKey>(display);
}

} // namespace win
