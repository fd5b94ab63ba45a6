#pragma once
// Records and constants of the rich-edit control as the program speaks to it: character and
// paragraph formats with their masks, stream and format scopes, notification masks, IME
// composition colours. Values are those of the control, so numbers stored or passed around by
// the program keep their meaning.
//
// Positions are byte offsets in the code page 932 text, a paragraph break counting two (CR LF).
// Sizes and indents are twips (1/20 point). Colours are 0x00BBGGRR.

#include <array>
#include <cstdint>
#include <string>

namespace richedit {

using COLORREF = uint32_t;

struct CHARRANGE {
    int cpMin = 0;
    int cpMax = 0;
    bool operator==(const CHARRANGE&) const = default;
};

// Character format: which fields a change sets, or which fields are the same over the whole
// selection when read.
inline constexpr uint32_t CFM_BOLD = 0x00000001;
inline constexpr uint32_t CFM_ITALIC = 0x00000002;
inline constexpr uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr uint32_t CFM_STRIKEOUT = 0x00000008;
inline constexpr uint32_t CFM_PROTECTED = 0x00000010;
inline constexpr uint32_t CFM_CHARSET = 0x08000000;
inline constexpr uint32_t CFM_FACE = 0x20000000;
inline constexpr uint32_t CFM_COLOR = 0x40000000;  // the text colour and the automatic-colour effect
inline constexpr uint32_t CFM_SIZE = 0x80000000;
inline constexpr uint32_t CFM_EFFECTS = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR;
inline constexpr uint32_t CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_CHARSET;

inline constexpr uint32_t CFE_BOLD = 0x00000001;
inline constexpr uint32_t CFE_ITALIC = 0x00000002;
inline constexpr uint32_t CFE_UNDERLINE = 0x00000004;
inline constexpr uint32_t CFE_STRIKEOUT = 0x00000008;
inline constexpr uint32_t CFE_PROTECTED = 0x00000010;
inline constexpr uint32_t CFE_AUTOCOLOR = 0x40000000;  // the window-text colour, whatever it is

inline constexpr size_t LF_FACESIZE = 32;  // a face name holds at most 31 bytes

inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t SYMBOL_CHARSET = 2;
inline constexpr uint8_t SHIFTJIS_CHARSET = 128;

struct CHARFORMAT {
    uint32_t dwMask = 0;
    uint32_t dwEffects = 0;
    int yHeight = 0;  // twips
    COLORREF crTextColor = 0;
    uint8_t bCharSet = 0;
    uint8_t bPitchAndFamily = 0;
    std::string szFaceName;  // code page 932
    bool operator==(const CHARFORMAT&) const = default;
};

// Scope of a character-format change or query.
inline constexpr uint32_t SCF_DEFAULT = 0x0000;
inline constexpr uint32_t SCF_SELECTION = 0x0001;
inline constexpr uint32_t SCF_ALL = 0x0004;

// Paragraph format.
inline constexpr uint32_t PFM_STARTINDENT = 0x00000001;
inline constexpr uint32_t PFM_RIGHTINDENT = 0x00000002;
inline constexpr uint32_t PFM_OFFSET = 0x00000004;
inline constexpr uint32_t PFM_ALIGNMENT = 0x00000008;
inline constexpr uint32_t PFM_TABSTOPS = 0x00000010;
inline constexpr uint32_t PFM_NUMBERING = 0x00000020;
inline constexpr uint32_t PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING;

inline constexpr uint16_t PFN_BULLET = 1;
inline constexpr uint16_t PFA_LEFT = 1;
inline constexpr uint16_t PFA_RIGHT = 2;
inline constexpr uint16_t PFA_CENTER = 3;
inline constexpr int MAX_TAB_STOPS = 32;

struct PARAFORMAT {
    uint32_t dwMask = 0;
    uint16_t wNumbering = 0;
    int dxStartIndent = 0;  // first line, from the left edge
    int dxRightIndent = 0;
    int dxOffset = 0;       // the other lines, relative to the first line
    uint16_t wAlignment = PFA_LEFT;
    int16_t cTabCount = 0;
    std::array<int, MAX_TAB_STOPS> rgxTabs{};
    bool operator==(const PARAFORMAT&) const = default;
};

// Stream formats.
inline constexpr uint32_t SF_TEXT = 0x0001;
inline constexpr uint32_t SF_RTF = 0x0002;
inline constexpr uint32_t SFF_PLAINRTF = 0x4000;  // accepted and ignored
inline constexpr uint32_t SFF_SELECTION = 0x8000;

// Notifications the control sends, and the mask that switches them on.
inline constexpr uint32_t ENM_NONE = 0x00000000;
inline constexpr uint32_t ENM_CHANGE = 0x00000001;
inline constexpr uint32_t ENM_SELCHANGE = 0x00080000;
inline constexpr uint32_t ENM_PROTECTED = 0x00200000;

inline constexpr uint32_t EN_CHANGE = 0x0300;
inline constexpr uint32_t EN_SELCHANGE = 0x0702;
inline constexpr uint32_t EN_PROTECTED = 0x0704;

// What the protected-text notification tells: the message about to change protected text and
// the range it touches.
struct ENPROTECTED {
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    CHARRANGE chrg;
};

// IME composition colours, one entry per composition attribute (input, target converted,
// converted, target not converted).
struct COMPCOLOR {
    COLORREF crText = 0;
    COLORREF crBackground = 0;
    uint32_t dwEffects = 0;  // CFE_UNDERLINE only
    bool operator==(const COMPCOLOR&) const = default;
};
using TImeColors = std::array<COMPCOLOR, 4>;

} // namespace richedit
