// Hot keys without a display: what a stored shortcut names in X11 terms, and the desktops that
// have no system-wide hot keys.

#include "platform/win/GlobalHotKey.h"

#include <gtest/gtest.h>

using win::R_X11Key;

TEST(GlobalHotKeyTest, ShortcutsBecomeX11KeysAndModifiers)
{
    const struct {
        uint16_t shortCut;
        std::optional<R_X11Key> key;
    } cases[] = {
        {'A', R_X11Key{'a', 0}},
        {0x2000 | 'Z', R_X11Key{'z', 1}},                  // Shift
        {0x4000 | '5', R_X11Key{'5', 4}},                  // Ctrl
        {0x8000 | 0x4000 | 0x70, R_X11Key{0xFFBE, 12}},    // Ctrl+Alt+F1
        {0xE000 | 0x87, R_X11Key{0xFFD5, 13}},             // all three with F24
        {0x4000 | 0x60, R_X11Key{0xFFB0, 4}},              // numeric pad 0
        {0x4000 | 0x6F, R_X11Key{0xFFAF, 4}},              // numeric pad /
        {0x4000 | 0x20, R_X11Key{0x20, 4}},                // Space
        {0x4000 | 0x2E, R_X11Key{0xFFFF, 4}},              // Delete
        {0x4000 | 0xBA, R_X11Key{':', 4}},                 // the Japanese keyboard's ":" key
        {0x4000 | 0xDE, R_X11Key{'^', 4}},
        {0x4000 | 0x100 | 'A', std::nullopt},              // the key code has 12 bits
        {0, std::nullopt},
        {0x4000, std::nullopt},                            // a modifier alone
        {0x4000 | 0xE5, std::nullopt},                     // the input method's key
        {0x4000 | 0x5B, std::nullopt},                     // the Windows key
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::X11KeyOf(c.shortCut), c.key) << std::hex << c.shortCut;
}

TEST(GlobalHotKeyTest, DesktopsWithoutSystemWideKeysRefuseEveryRegistration)
{
    for (const char* platform : {"offscreen", "wayland", "minimal", ""}) {
        const std::unique_ptr<win::TGlobalHotKey> keys = win::CreateGlobalHotKey(platform);
        int called = 0;
        keys->OnHotKey = [&](int) { ++called; };
        EXPECT_FALSE(keys->Available()) << platform;
        EXPECT_FALSE(keys->Register(1, 0x4000 | 0x8000 | 'C')) << platform;
        keys->Unregister(1);
        EXPECT_EQ(called, 0);
    }
}
