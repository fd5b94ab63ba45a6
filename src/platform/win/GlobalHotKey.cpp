#include "platform/win/GlobalHotKey.h"

namespace win {

namespace {

// X11 key symbols (keysymdef.h) of the virtual keys a shortcut can name.
constexpr uint32_t kXkF1 = 0xFFBE;
constexpr uint32_t kXkKp0 = 0xFFB0;

struct VirtualKeySym {
    uint16_t vk;
    uint32_t keySym;
};

constexpr VirtualKeySym kNamedKeys[] = {
    {0x08, 0xFF08},  // BackSpace
    {0x09, 0xFF09},  // Tab
    {0x0D, 0xFF0D},  // Return
    {0x13, 0xFF13},  // Pause
    {0x1B, 0xFF1B},  // Escape
    {0x20, 0x0020},  // space
    {0x21, 0xFF55},  // Prior
    {0x22, 0xFF56},  // Next
    {0x23, 0xFF57},  // End
    {0x24, 0xFF50},  // Home
    {0x25, 0xFF51},  // Left
    {0x26, 0xFF52},  // Up
    {0x27, 0xFF53},  // Right
    {0x28, 0xFF54},  // Down
    {0x2D, 0xFF63},  // Insert
    {0x2E, 0xFFFF},  // Delete
    {0x6A, 0xFFAA},  // KP_Multiply
    {0x6B, 0xFFAB},  // KP_Add
    {0x6D, 0xFFAD},  // KP_Subtract
    {0x6E, 0xFFAE},  // KP_Decimal
    {0x6F, 0xFFAF},  // KP_Divide
    // The punctuation keys as a Japanese keyboard labels them.
    {0xBA, 0x003A},  // colon
    {0xBB, 0x003B},  // semicolon
    {0xBC, 0x002C},  // comma
    {0xBD, 0x002D},  // minus
    {0xBE, 0x002E},  // period
    {0xBF, 0x002F},  // slash
    {0xC0, 0x0040},  // at
    {0xDB, 0x005B},  // bracketleft
    {0xDC, 0x005C},  // backslash
    {0xDD, 0x005D},  // bracketright
    {0xDE, 0x005E},  // asciicircum
};

// The hot keys of a desktop that has none.
class TUnavailableHotKey final : public TGlobalHotKey {
public:
    bool Available() const override { return false; }
    bool Register(int, uint16_t) override { return false; }
    void Unregister(int) override {}
};

} // namespace

std::optional<R_X11Key> X11KeyOf(uint16_t shortCut)
{
    const uint16_t vk = shortCut & 0x0FFF;
    R_X11Key key;
    if (vk >= 'A' && vk <= 'Z')
        key.KeySym = vk - 'A' + 'a';  // the unshifted symbol is the key's own
    else if (vk >= '0' && vk <= '9')
        key.KeySym = vk;
    else if (vk >= 0x70 && vk <= 0x87)
        key.KeySym = kXkF1 + (vk - 0x70u);
    else if (vk >= 0x60 && vk <= 0x69)
        key.KeySym = kXkKp0 + (vk - 0x60u);
    else
        for (const VirtualKeySym& named : kNamedKeys)
            if (named.vk == vk)
                key.KeySym = named.keySym;
    if (key.KeySym == 0)
        return std::nullopt;
    if (shortCut & 0x2000)
        key.Modifiers |= 1;  // ShiftMask
    if (shortCut & 0x4000)
        key.Modifiers |= 4;  // ControlMask
    if (shortCut & 0x8000)
        key.Modifiers |= 8;  // Mod1Mask: Alt
    return key;
}

std::unique_ptr<TGlobalHotKey> CreateUnavailableHotKey()
{
    return std::make_unique<TUnavailableHotKey>();
}

} // namespace win
