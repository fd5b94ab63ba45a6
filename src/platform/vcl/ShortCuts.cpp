/*
 * Translates a key between its virtual-key code, its text and its Qt key. Letters, digits,
 * function keys and keypad digits are computed from code ranges; other keys are looked up in
 * kKeys, and shifted symbols in kShifted. Text is read by comparing it with the name of one code
 * after another, so NameOf serves both directions and a new name needs adding in one place only.
 */
#include "platform/vcl/ShortCuts.h"

#include "platform/vcl/SysUtils.h"

#include <cctype>
#include <utility>

namespace vcl {

namespace {

struct KeyEntry {
    uint8_t vk;
    const char* name;  // nullptr: no shortcut text (the modifier keys themselves)
    int qtKey;
    // Tells apart keys that share a Qt key: "Num -" and "-" are both Qt::Key_Minus.
    bool keypad;
};

// Every key with a name or a Qt counterpart, in key-code order. Letters, digits and function
// keys are computed (see NameOf and QtKey).
constexpr KeyEntry kKeys[] = {
    {0x08, "BkSp", Qt::Key_Backspace, false},
    {0x09, "Tab", Qt::Key_Tab, false},
    {0x0D, "Enter", Qt::Key_Return, false},
    {0x10, nullptr, Qt::Key_Shift, false},
    {0x11, nullptr, Qt::Key_Control, false},
    {0x12, nullptr, Qt::Key_Alt, false},
    {0x13, "Pause", Qt::Key_Pause, false},
    {0x1B, "Esc", Qt::Key_Escape, false},
    {0x20, "Space", Qt::Key_Space, false},
    {0x21, "PgUp", Qt::Key_PageUp, false},
    {0x22, "PgDn", Qt::Key_PageDown, false},
    {0x23, "End", Qt::Key_End, false},
    {0x24, "Home", Qt::Key_Home, false},
    {0x25, "Left", Qt::Key_Left, false},
    {0x26, "Up", Qt::Key_Up, false},
    {0x27, "Right", Qt::Key_Right, false},
    {0x28, "Down", Qt::Key_Down, false},
    {0x2D, "Ins", Qt::Key_Insert, false},
    {0x2E, "Del", Qt::Key_Delete, false},
    {0x6A, "Num *", Qt::Key_Asterisk, true},
    {0x6B, "Num +", Qt::Key_Plus, true},
    {0x6D, "Num -", Qt::Key_Minus, true},
    {0x6E, "Num .", Qt::Key_Period, true},
    {0x6F, "Num /", Qt::Key_Slash, true},
    // The punctuation keys of a Japanese keyboard.
    {0xBA, ":", Qt::Key_Colon, false},
    {0xBB, ";", Qt::Key_Semicolon, false},
    {0xBC, ",", Qt::Key_Comma, false},
    {0xBD, "-", Qt::Key_Minus, false},
    {0xBE, ".", Qt::Key_Period, false},
    {0xBF, "/", Qt::Key_Slash, false},
    {0xC0, "@", Qt::Key_At, false},
    {0xDB, "[", Qt::Key_BracketLeft, false},
    {0xDC, "\\", Qt::Key_Backslash, false},
    {0xDD, "]", Qt::Key_BracketRight, false},
    {0xDE, "^", Qt::Key_AsciiCircum, false},
    {0xE2, "_", Qt::Key_Underscore, false},
};

// What the keyboard reports with Shift held on a Japanese keyboard, and the key it is typed on.
struct ShiftedKey {
    int qtKey;
    uint8_t vk;
};
constexpr ShiftedKey kShifted[] = {
    {Qt::Key_Exclam, '1'},        {Qt::Key_QuoteDbl, '2'},     {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},        {Qt::Key_Percent, '5'},      {Qt::Key_Ampersand, '6'},
    {Qt::Key_Apostrophe, '7'},    {Qt::Key_ParenLeft, '8'},    {Qt::Key_ParenRight, '9'},
    {Qt::Key_Equal, 0xBD},        {Qt::Key_AsciiTilde, 0xDE},  {Qt::Key_Bar, 0xDC},
    {Qt::Key_yen, 0xDC},          {Qt::Key_QuoteLeft, 0xC0},   {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Plus, 0xBB},         {Qt::Key_Asterisk, 0xBA},    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Less, 0xBC},         {Qt::Key_Greater, 0xBE},     {Qt::Key_Question, 0xBF},
};

constexpr uint8_t kF1 = 0x70;
// F1 to F24, the codes 0x70 to 0x87.
constexpr int kFunctionKeys = 24;

// Null for the computed keys as well as for unknown codes, so callers check the ranges first.
const KeyEntry* EntryOf(uint8_t vk)
{
    for (const KeyEntry& entry : kKeys)
        if (entry.vk == vk)
            return &entry;
    return nullptr;
}

std::string NameOf(uint8_t vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, static_cast<char>(vk));
    // The prefix keeps the two sets of digits apart: 0x61 is "Num 1", while 0x31 is "1".
    if (vk >= 0x60 && vk <= 0x69)
        return "Num " + std::string(1, static_cast<char>('0' + (vk - 0x60)));
    if (vk >= kF1 && vk < kF1 + kFunctionKeys)
        return "F" + std::to_string(vk - kF1 + 1);
    const KeyEntry* entry = EntryOf(vk);
    // The modifier keys have an entry with a null name, which must not reach std::string.
    return entry && entry->name ? entry->name : "";
}

// Takes `front` off the start of `text` when it is there, ignoring case.
bool TakeFront(std::string_view& text, std::string_view front)
{
    // The text changes only on a match, so a caller can try one prefix after another.
    if (text.size() < front.size() || !SameText(text.substr(0, front.size()), front))
        return false;
    text.remove_prefix(front.size());
    return true;
}

} // namespace

int QtKeyOfVirtualKey(uint8_t vk, bool* keypad)
{
    // Cleared first, so that every early return below leaves it set to a definite value.
    if (keypad)
        *keypad = false;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;  // Qt::Key_0.. and Qt::Key_A.. share the codes
    if (vk >= kF1 && vk < kF1 + kFunctionKeys)
        return Qt::Key_F1 + (vk - kF1);
    // Qt has no separate codes for keypad digits: 0x65 gives Qt::Key_5, and only the flag tells it
    // from the 5 of the number row.
    if (vk >= 0x60 && vk <= 0x69) {
        if (keypad)
            *keypad = true;
        return Qt::Key_0 + (vk - 0x60);
    }
    const KeyEntry* entry = EntryOf(vk);
    if (!entry)
        return 0;
    if (keypad)
        *keypad = entry->keypad;
    return entry->qtKey;
}

uint8_t VirtualKeyOfQtKey(int qtKey, bool keypad)
{
    // Qt::Key_5 is 0x35, the code of the digit itself; with the keypad flag it becomes 0x65.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<uint8_t>(keypad ? 0x60 + (qtKey - Qt::Key_0) : qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<uint8_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys)
        return static_cast<uint8_t>(kF1 + (qtKey - Qt::Key_F1));
    // Qt reports Shift+Tab as Key_Backtab and the keypad's Enter as Key_Enter; both go back to the
    // one code their key has here.
    switch (qtKey) {
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Meta: return 0;
    default: break;
    }
    // The keypad's own keys first: "*" and "+" are typed on both.
    for (const KeyEntry& entry : kKeys)
        if (entry.qtKey == qtKey && entry.keypad == keypad)
            return entry.vk;
    // Reached when no entry has both this key and this keypad state. "+" from the main keys fails
    // above, because its entry is a keypad one, and gives 0xBB here; "+" from the keypad has
    // already given 0x6B.
    for (const ShiftedKey& shifted : kShifted)
        if (shifted.qtKey == qtKey)
            return shifted.vk;
    // Last, the keypad state is ignored, so an arrow reported with the keypad flag is still found:
    // Qt::Key_Left gives 0x25 either way.
    for (const KeyEntry& entry : kKeys)
        if (entry.qtKey == qtKey)
            return entry.vk;
    return 0;
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut)
{
    const int key = QtKeyOfVirtualKey(static_cast<uint8_t>(shortCut & 0xFF));
    // Covers scNone too, whose low byte 0 has no entry.
    if (key == 0)
        return {};
    int modifiers = 0;
    if (shortCut & scShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & scAlt)
        modifiers |= Qt::ALT;
    // Qt keeps modifiers in bits that key codes do not use, so the two can be joined: 0x4046 gives
    // Ctrl+F.
    return QKeySequence(key | modifiers);
}

std::string ModifiersText(TShortCut shortCut)
{
    // The order Qt's menus show the keys of an action in.
    std::string text;
    for (const auto& [bit, name] : {std::pair{scCtrl, "Ctrl"}, std::pair{scAlt, "Alt"}, std::pair{scShift, "Shift"}}) {
        if (shortCut & bit)
            text += text.empty() ? name : std::string("+") + name;
    }
    return text;
}

std::string ShortCutToText(TShortCut shortCut)
{
    const std::string name = NameOf(static_cast<uint8_t>(shortCut & 0xFF));
    // Modifiers alone make no text: 0x4011, the Ctrl key with scCtrl, gives an empty string rather
    // than "Ctrl+".
    if (name.empty())
        return "";
    const std::string modifiers = ModifiersText(shortCut);
    return modifiers.empty() ? name : modifiers + "+" + name;
}

TShortCut TextToShortCut(std::string_view text)
{
    TShortCut modifiers = 0;
    // Takes modifiers in any order until none is left. Only a whole prefix is removed, so the plus
    // in a key's name survives: "Ctrl+Num +" leaves "Num +".
    for (;;) {
        if (TakeFront(text, "Shift+"))
            modifiers |= scShift;
        else if (TakeFront(text, "Ctrl+"))
            modifiers |= scCtrl;
        else if (TakeFront(text, "Alt+"))
            modifiers |= scAlt;
        else
            break;
    }
    // Must come before the search: codes without a name, such as 0x0A, have an empty NameOf, which
    // the rest of "Ctrl+" would match.
    if (text.empty())
        return scNone;
    // The counter is an int because a uint8_t would wrap after 0xFF and never end the loop.
    // "ctrl+f3" stops at 0x72 and gives 0x4072.
    for (int vk = 0x08; vk <= 0xFF; ++vk) {
        if (SameText(NameOf(static_cast<uint8_t>(vk)), text))
            return static_cast<TShortCut>(vk | modifiers);
    }
    return scNone;
}

} // namespace vcl
