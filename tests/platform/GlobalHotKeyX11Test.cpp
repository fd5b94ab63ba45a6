// System-wide hot keys on a virtual X server: a registered key pressed while another client has
// the keyboard reaches us; a key another program holds is refused; an unregistered key is free
// for others again. Key presses are made by the server's test extension.

#include "platform/win/GlobalHotKey.h"
#include "support/XTestInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Not Ctrl+Alt with a function key: the server itself takes those to switch consoles.
constexpr uint16_t kCtrlAltK = 0x4000 | 0x8000 | 'K';
constexpr uint16_t kShiftQ = 0x2000 | 'Q';

// Runs the event loop until `done` holds or a generous deadline passes.
template <class Done>
bool WaitFor(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class GlobalHotKeyX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display";
        keys = win::CreateGlobalHotKey("xcb");
        keys->OnHotKey = [this](int id) { pressed.push_back(id); };
    }

    std::unique_ptr<win::TGlobalHotKey> keys;
    std::vector<int> pressed;
};

} // namespace

TEST_F(GlobalHotKeyX11Test, ARegisteredKeyPressedAnywhereReachesItsId)
{
    ASSERT_TRUE(keys->Available());
    ASSERT_TRUE(keys->Register(1, kCtrlAltK));
    ASSERT_TRUE(keys->Register(2, kShiftQ));
    testsupport::XTestInput keyboard;
    if (!keyboard.Usable())
        GTEST_SKIP() << "the server's test extension is not available";

    keyboard.Chord({0xFFE3 /* Control_L */, 0xFFE9 /* Alt_L */, 'k'});
    ASSERT_TRUE(WaitFor([&] { return !pressed.empty(); }));
    keyboard.Chord({0xFFE1 /* Shift_L */, 'q'});
    ASSERT_TRUE(WaitFor([&] { return pressed.size() >= 2; }));
    EXPECT_EQ(pressed, (std::vector<int>{1, 2}));

    // The same key without its modifiers, and with one more, is not the hot key: only the
    // grabbed combination comes to us, so a plain Q afterwards is followed by nothing.
    keyboard.Chord({'q'});
    keyboard.Chord({0xFFE3, 0xFFE1, 'q'});
    keyboard.Chord({0xFFE3, 0xFFE9, 'k'});
    ASSERT_TRUE(WaitFor([&] { return pressed.size() >= 3; }));
    EXPECT_EQ(pressed, (std::vector<int>{1, 2, 1}));

    // Caps Lock on does not hide the key.
    keyboard.Chord({0xFFE5 /* Caps_Lock */});
    keyboard.Chord({0xFFE1, 'q'});
    keyboard.Chord({0xFFE5});
    ASSERT_TRUE(WaitFor([&] { return pressed.size() >= 4; }));
    EXPECT_EQ(pressed.back(), 2);
}

TEST_F(GlobalHotKeyX11Test, AKeyAnotherProgramHoldsIsRefusedUntilItLetsGo)
{
    std::unique_ptr<win::TGlobalHotKey> other = win::CreateGlobalHotKey("xcb");
    ASSERT_TRUE(other->Register(1, kCtrlAltK));
    EXPECT_FALSE(keys->Register(1, kCtrlAltK));
    // Registering again under the same id replaces the key, and the old one is let go.
    ASSERT_TRUE(other->Register(1, kShiftQ));
    EXPECT_TRUE(keys->Register(1, kCtrlAltK));
    other->Unregister(1);
    EXPECT_TRUE(keys->Register(2, kShiftQ));
    keys->Unregister(1);
    keys->Unregister(1);  // nothing held any more: nothing happens
    EXPECT_TRUE(other->Register(1, kCtrlAltK));
    // A program that ends lets go of its keys.
    other.reset();
    EXPECT_TRUE(keys->Register(1, kCtrlAltK));
}

TEST_F(GlobalHotKeyX11Test, KeysWithoutAnX11CounterpartAreRefused)
{
    for (const uint16_t shortCut : {uint16_t{0}, uint16_t{0x4000 | 0xFF}, uint16_t{0x4000 | 0xE5}})
        EXPECT_FALSE(keys->Register(1, shortCut)) << shortCut;
}
