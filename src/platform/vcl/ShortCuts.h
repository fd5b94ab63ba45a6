#pragma once
// Shortcuts as the class library keeps them: a virtual-key code in the low byte with Shift,
// Ctrl and Alt as the bits 0x2000, 0x4000 and 0x8000 (key-binding texts and files use this
// form), and their Qt key sequence for the actions that carry them.

#include <QKeySequence>

#include <cstdint>

namespace vcl {

using TShortCut = uint16_t;

constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

constexpr TShortCut ShortCut(uint8_t key, TShortCut modifiers = 0) { return static_cast<TShortCut>(key | modifiers); }

// An empty sequence for scNone and for keys that have no Qt counterpart.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);

} // namespace vcl
