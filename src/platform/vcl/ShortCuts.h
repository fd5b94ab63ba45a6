#pragma once
// Shortcuts as the class library keeps them: a virtual-key code in the low byte with Shift,
// Ctrl and Alt as the bits 0x2000, 0x4000 and 0x8000 (key-binding texts and files use this
// form), their texts ("Ctrl+Shift+F", "F3", "Del"), and their Qt key sequence for the actions
// that carry them. Qt keys and virtual-key codes map both ways for the keys of a Japanese
// keyboard.

#include <QKeySequence>

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

using TShortCut = uint16_t;

constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

constexpr TShortCut ShortCut(uint8_t key, TShortCut modifiers = 0) { return static_cast<TShortCut>(key | modifiers); }

// An empty sequence for scNone and for keys that have no Qt counterpart.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);

// The modifiers of `shortCut` as "Ctrl", "Alt" and "Shift" joined by "+", in the order the menus
// show them ("Ctrl+Alt+Shift"); empty without any.
std::string ModifiersText(TShortCut shortCut);
// The modifiers (ModifiersText) and "+" before the key's name; empty for a key without a name.
// Keys of the numeric pad are named "Num 0" .. "Num 9", "Num *" and so on, so that they read
// back as themselves.
std::string ShortCutToText(TShortCut shortCut);
// The reverse; modifiers and key names are read ignoring case. scNone for a text that names no
// key.
TShortCut TextToShortCut(std::string_view text);

// The virtual-key code of a Qt key (`keypad`: the key event carried the keypad modifier); 0 for
// a key without one. Shifted symbols of the number row and the punctuation keys give the key
// they are typed on ("!" gives the "1" key), as the keyboard reports them.
uint8_t VirtualKeyOfQtKey(int qtKey, bool keypad);
// The Qt key of a virtual-key code, 0 for none; for a key of the numeric pad `keypad` is set.
int QtKeyOfVirtualKey(uint8_t vk, bool* keypad = nullptr);

} // namespace vcl
