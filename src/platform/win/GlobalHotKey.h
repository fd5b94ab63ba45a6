#pragma once
// System-wide hot keys (RegisterHotKey / UnregisterHotKey): a key combination that reaches this
// program whichever window has the focus. Only an X11 display offers them: there the key is
// grabbed on the root window through a display connection of its own, watched from the event
// loop. Under Wayland or offscreen no program may grab keys from others, so registering answers
// false and nothing ever arrives.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace win {

// A shortcut value as the settings keep it (virtual-key code in the low 12 bits; Alt 0x8000,
// Ctrl 0x4000, Shift 0x2000) in X11 terms: the key symbol and the modifier mask (ShiftMask 1,
// ControlMask 4, Mod1Mask 8). nullopt for a key without an X11 counterpart.
struct R_X11Key {
    uint32_t KeySym = 0;
    uint32_t Modifiers = 0;
    bool operator==(const R_X11Key&) const = default;
};
std::optional<R_X11Key> X11KeyOf(uint16_t shortCut);

class TGlobalHotKey {
public:
    virtual ~TGlobalHotKey() = default;

    // Whether this desktop offers system-wide hot keys at all.
    virtual bool Available() const = 0;
    // Registers `shortCut` under `id`, replacing what `id` held. False when hot keys are not
    // available, when the key has no counterpart here, or when another program holds it.
    virtual bool Register(int id, uint16_t shortCut) = 0;
    // Nothing happens for an id that holds no key.
    virtual void Unregister(int id) = 0;

    // A registered key was pressed; called from the event loop.
    std::function<void(int id)> OnHotKey;
};

// The hot keys of the Qt platform `platformName` (QGuiApplication::platformName()): X11 for
// "xcb" when its display opens, else the kind that is never available.
std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey(std::string_view platformName);
// The kind that is never available.
std::unique_ptr<TGlobalHotKey> CreateUnavailableHotKey();

} // namespace win
