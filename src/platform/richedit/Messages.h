#pragma once
// The messages that reach the rich-edit control, with the numbers of the platform the program
// was written against, and the record that carries one through a window procedure. A component
// that hooks the control (the multi-level undo, the node editor) replaces the control's
// WindowProc and passes what it does not consume on to the one it replaced.
//
// Payloads: EM_REPLACESEL, WM_SETTEXT and EM_STREAMIN carry a `const std::string*` (code page
// 932; for EM_STREAMIN the stream's bytes) in LParam, EM_STREAMOUT a `std::string*` to fill;
// EM_SETCHARFORMAT and EM_SETPARAFORMAT a pointer to the record; CN_NOTIFY with EN_PROTECTED in
// WParam an `ENPROTECTED*`, answered by a non-zero Result to refuse the change. Key messages
// carry the virtual-key code (WM_KEYDOWN, WM_KEYUP) or the code page 932 byte (WM_CHAR) in
// WParam. WM_IME_COMPOSITION carries GCS_RESULTSTR in LParam when a result string is there.
// WM_PASTE pastes the clipboard, or with a `const QMimeData*` in LParam that data (a drop).

#include <cstdint>

namespace richedit {

struct TMessage {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
inline constexpr uint32_t WM_IME_CHAR = 0x0286;
inline constexpr uint32_t WM_CUT = 0x0300;
inline constexpr uint32_t WM_COPY = 0x0301;
inline constexpr uint32_t WM_PASTE = 0x0302;
inline constexpr uint32_t WM_CLEAR = 0x0303;
inline constexpr uint32_t WM_UNDO = 0x0304;
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_APP = 0x8000;

// The class library reflects notifications back to the control that sent them.
inline constexpr uint32_t CN_BASE = 0xBC00;
inline constexpr uint32_t CN_NOTIFY = CN_BASE + WM_NOTIFY;

inline constexpr uint32_t EM_REPLACESEL = 0x00C2;
inline constexpr uint32_t EM_CANUNDO = 0x00C6;
inline constexpr uint32_t EM_UNDO = 0x00C7;
inline constexpr uint32_t EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr uint32_t EM_SETREADONLY = 0x00CF;
inline constexpr uint32_t EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr uint32_t EM_SETPARAFORMAT = WM_USER + 71;
inline constexpr uint32_t EM_STREAMIN = WM_USER + 73;
inline constexpr uint32_t EM_STREAMOUT = WM_USER + 74;

inline constexpr uint32_t GCS_COMPSTR = 0x0008;
inline constexpr uint32_t GCS_RESULTSTR = 0x0800;

// Virtual-key codes the editors look at.
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_SHIFT = 0x10;
inline constexpr uint16_t VK_CONTROL = 0x11;
inline constexpr uint16_t VK_MENU = 0x12;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;
inline constexpr uint16_t VK_NEXT = 0x22;
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_F1 = 0x70;

} // namespace richedit
