#pragma once
// The messages that reach the rich-edit control, with the numbers of the platform the program
// was written against, and the record that carries one through a window procedure. A component
// that hooks the control (the multi-level undo, the node editor) replaces the control's
// WindowProc and passes what it does not consume on to the one it replaced.
//
// A message that edits, or carries data, holds a typed request (TEditRequest): the key, the
// character, the IME result, the text that replaces the selection or the whole text, the
// format, the stream, the dropped data, the protected-text notice. Its numbers (Msg, WParam and
// LParam: key and character codes, scopes, stream formats, flags, never an address) are read
// from the request: a hook may look at either, and what the control does follows the request,
// so the two never disagree. A message built from numbers alone (a
// caller that names WM_CHAR or WM_KEYDOWN, a posted message) is translated into its request
// here. Numbers cannot carry text, a format, a stream or a notice: naming a message of a kind
// that needs them (EM_REPLACESEL, WM_SETTEXT, EM_SETCHARFORMAT, EM_SETPARAFORMAT, EM_STREAMIN,
// EM_STREAMOUT, WM_IME_COMPOSITION, WM_NOTIFY and CN_NOTIFY) by its numbers is a fault of the
// caller and raises std::logic_error. Messages without data (WM_UNDO, EM_CANUNDO, focus, the
// editors' own WM_APP messages) are plain numbers.

#include "platform/richedit/RichEditDefs.h"

#include <cstdint>
#include <string>
#include <variant>

class QMimeData;

namespace richedit {

// WM_KEYDOWN, WM_KEYUP: a virtual-key code.
struct TKeyDown {
    uint16_t Key = 0;
};
struct TKeyUp {
    uint16_t Key = 0;
};
// WM_CHAR: one code page 932 byte.
struct TCharInput {
    uint8_t Code = 0;
};
// WM_IME_CHAR: a character from the input method, a single byte or lead << 8 | trail.
struct TImeChar {
    uint16_t Code = 0;
    std::string Bytes() const;
};
// WM_IME_STARTCOMPOSITION, WM_IME_ENDCOMPOSITION.
struct TImeStart {};
struct TImeEnd {};
// WM_IME_COMPOSITION with GCS_RESULTSTR: the composition's result string (code page 932).
struct TImeResult {
    std::string Text;
};
// EM_REPLACESEL: plain text (code page 932) in place of the selection.
struct TReplaceSel {
    std::string Text;
};
// WM_SETTEXT: the whole text, plain.
struct TSetText {
    std::string Text;
};
// WM_CUT, WM_CLEAR.
struct TCut {};
struct TClear {};
// WM_PASTE: the clipboard's data at the selection.
struct TPaste {};
// WM_PASTE of data other than the clipboard's (dropped, or handed over by the view) at the
// selection; the data outlives the message.
struct TDrop {
    const QMimeData* Data = nullptr;
};
// EM_SETCHARFORMAT: SCF_SELECTION, SCF_ALL or SCF_DEFAULT.
struct TSetCharFormat {
    uint32_t Scope = 0;
    CHARFORMAT Format;
};
// EM_SETPARAFORMAT.
struct TSetParaFormat {
    PARAFORMAT Format;
};
// EM_STREAMIN: SF_RTF or SF_TEXT, SFF_SELECTION for the selection only.
struct TStreamIn {
    uint32_t Format = 0;
    std::string Data;
};
// EM_STREAMOUT: the control fills Data.
struct TStreamOut {
    uint32_t Format = 0;
    std::string Data;
};
// CN_NOTIFY with EN_PROTECTED: a change of protected text is about to happen; a non-zero
// Result refuses it.
struct TProtectedChange {
    ENPROTECTED Notice;
};

using TEditRequest = std::variant<std::monostate, TKeyDown, TKeyUp, TCharInput, TImeChar, TImeStart, TImeEnd,
                                  TImeResult, TReplaceSel, TSetText, TCut, TClear, TPaste, TDrop, TSetCharFormat,
                                  TSetParaFormat, TStreamIn, TStreamOut, TProtectedChange>;

// Lambdas for std::visit, one per kind of request.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments yet (clang before 17).
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

class TMessage {
public:
    TMessage() = default;
    // From numbers: the request they describe, or none for a message without data. Raises
    // std::logic_error for a message that needs data (see above).
    explicit TMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // From a request: its message number and numbers.
    explicit TMessage(TEditRequest request);

    // The numbers: while the message carries a request, those of the request as it is now.
    uint32_t Msg() const;
    uintptr_t WParam() const;
    intptr_t LParam() const;

    intptr_t Result = 0;
    // What the control does; a hook may change it.
    TEditRequest Request;

private:
    uint32_t msg_ = 0;
    uintptr_t wParam_ = 0;
    intptr_t lParam_ = 0;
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
