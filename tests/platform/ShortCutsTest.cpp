/*
 * Checks shortcuts, which hold a virtual key code and modifier flags in one number, against their
 * text and against Qt's keys. Writing gives one fixed spelling, while reading is looser about case
 * and the order of modifiers but rejects the whole text if a part is unknown. Key mapping runs
 * both ways, though several Qt keys may lead to one virtual key, so only some of them can come
 * back unchanged.
 */
#include "platform/vcl/ShortCuts.h"

#include <gtest/gtest.h>

#include <string>

using namespace vcl;

TEST(ShortCutTexts, ModifiersPrecedeTheKeyNameAndReadBack)
{
    struct Case {
        TShortCut shortCut;
        const char* text;
    };
    // A bare number such as 0x72 is a key without modifiers. Function keys run on from F1 at 0x70,
    // so F24 is 0x70 + 23 = 0x87.
    const Case cases[] = {
        {ShortCut('O', scCtrl), "Ctrl+O"},
        {ShortCut('F', scShift | scCtrl), "Ctrl+Shift+F"},
        {ShortCut('F', scShift | scCtrl | scAlt), "Ctrl+Alt+Shift+F"},
        {0x72, "F3"},
        {ShortCut(0x74, scShift), "Shift+F5"},
        {0x87, "F24"},
        {0x2E, "Del"},
        {ShortCut(0x25, scAlt), "Alt+Left"},
        {ShortCut(0x21, scCtrl), "Ctrl+PgUp"},
        {0x08, "BkSp"},
        {0x0D, "Enter"},
        {ShortCut('1', scCtrl), "Ctrl+1"},
        {ShortCut(0x61, scCtrl), "Ctrl+Num 1"},  // not Ctrl+1: the keypad key reads back as itself
        {ShortCut(0x6B, scCtrl), "Ctrl+Num +"},
        {ShortCut(0xBC, scCtrl), "Ctrl+,"},
        {ShortCut(0xDC, scAlt), "Alt+\\"},
    };
    // Each row is checked in both directions, so its text must be spelled exactly as
    // ShortCutToText writes it.
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
    }
}

// The key-binding dialog names a key as the menus name the action's key: the same modifiers in
// the same order.
TEST(ShortCutTexts, ModifiersComeInTheOrderOfTheMenus)
{
    // These are the seven ways to hold at least one of the three modifiers.
    for (const TShortCut modifiers : {scShift, scCtrl, scAlt, TShortCut(scShift | scCtrl), TShortCut(scShift | scAlt),
                                      TShortCut(scCtrl | scAlt), TShortCut(scShift | scCtrl | scAlt)}) {
        const TShortCut shortCut = ShortCut('K', modifiers);
        // PortableText is the same in every language, so the comparison does not depend on the
        // locale.
        EXPECT_EQ(ShortCutToText(shortCut), ShortCutToKeySequence(shortCut).toString(QKeySequence::PortableText).toStdString());
        // ModifiersText ends without a plus sign; the caller adds it before the key name.
        EXPECT_EQ(ModifiersText(shortCut) + "+K", ShortCutToText(shortCut));
    }
}

TEST(ShortCutTexts, ReadingIgnoresCaseAndOrderButNotUnknownNames)
{
    EXPECT_EQ(TextToShortCut("ctrl+shift+f"), ShortCut('F', scShift | scCtrl));
    EXPECT_EQ(TextToShortCut("ALT+del"), ShortCut(0x2E, scAlt));
    // One bad part spoils the whole text: "Ctrl+" has no key, "F25" is one past the last function
    // key, and the blank before " Ctrl+A" is not trimmed.
    for (const char* bad : {"", "Ctrl+", "Ctrl+Foo", "F25", "Hyper+A", " Ctrl+A", "Ctrl+AB"})
        EXPECT_EQ(TextToShortCut(bad), scNone) << bad;
    EXPECT_EQ(ShortCutToText(scNone), "");
    EXPECT_EQ(ShortCutToText(ShortCut(0xFF, scCtrl)), "");  // no name: no text at all
}

TEST(ShortCutKeys, QtKeysAndVirtualKeysMapBothWays)
{
    struct Case {
        int qtKey;
        bool keypad;
        uint8_t vk;
    };
    // Qt gives the digit row and the keypad the same key code, so the flag must tell them apart:
    // Key_5 is '5' without it and 0x65 with it. Only pairs that also map back belong in this
    // table.
    const Case cases[] = {
        {Qt::Key_A, false, 'A'},       {Qt::Key_5, false, '5'},           {Qt::Key_5, true, 0x65},
        {Qt::Key_F12, false, 0x7B},    {Qt::Key_Return, false, 0x0D},     {Qt::Key_Delete, false, 0x2E},
        {Qt::Key_Minus, false, 0xBD},  {Qt::Key_Minus, true, 0x6D},       {Qt::Key_Shift, false, 0x10},
        {Qt::Key_Control, false, 0x11}, {Qt::Key_Alt, false, 0x12},       {Qt::Key_Colon, false, 0xBA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOfQtKey(c.qtKey, c.keypad), c.vk) << c.qtKey;
        // Starting from the opposite value makes the test fail if the call leaves the flag
        // untouched.
        bool keypad = !c.keypad;
        EXPECT_EQ(QtKeyOfVirtualKey(c.vk, &keypad), c.qtKey) << int(c.vk);
        EXPECT_EQ(keypad, c.keypad) << int(c.vk);
    }
    // What Shift makes of a key gives the key it is typed on; Enter of the keypad is Enter.
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Exclam, false), '1');
    // Key_Equal shares 0xBD with Key_Minus, as on a Japanese keyboard, where Shift and minus type
    // an equals sign. The way back gives Key_Minus, so this pair cannot join the table above.
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Equal, false), 0xBD);
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Asterisk, true), 0x6A);
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Asterisk, false), 0xBA);
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Enter, true), 0x0D);
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_Backtab, false), 0x09);
    // Zero means no matching key, in this direction and in the one below.
    EXPECT_EQ(VirtualKeyOfQtKey(Qt::Key_unknown, false), 0);
    EXPECT_EQ(QtKeyOfVirtualKey(0xFF), 0);
}
