#pragma once
// Width, case and tab conversion of code page 932 text, with no editor involved. The width and
// case conversions answer a list of edits, so that an editor can make them one by one (a rich
// editor keeps the formatting of every character it does not touch) or a caller can apply them
// to a string at once; the tab conversions answer the converted text.
//
// A walk steps over a double-byte character as one (its lead byte decides), so a trail byte is
// never taken for a character of its own.

#include "myVCL/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// The conversion the user chose, as the settings store keeps it (section LetterConv).
struct TLetterConvOptions {
    int32_t ActivePageIndex = 0;  // 0 width, 1 case, 2 tabs and blanks
    bool Lrg2Sml = false;         // case: true to lower case, false to upper case
    TLrgSmlOptions LrgSmls{};     // the letters whose case changes: single-byte, double-byte
    bool Tab2Spc = false;         // true: tabs to blanks; false: blanks to tabs
    bool Zen2Han = false;         // true: full width to half width; false: the other way
    TZenHanOptions ZenHans{};     // the classes of characters whose width changes
};

// One replacement: `Length` bytes at `Pos` become `Text`. `Pos` counts in the text as the edits
// before it in the list have left it, so edits are made in list order.
struct T_LetterEdit {
    std::size_t Pos = 0;
    std::size_t Length = 0;
    std::string Text;
    friend bool operator==(const T_LetterEdit&, const T_LetterEdit&) = default;
};
using T_LetterEdits = std::vector<T_LetterEdit>;

// The class of a character by its half-width byte: blank, digit, letter, the half-width full stop
// and comma (0xA1, 0xA4), half-width katakana with the voicing marks (0xA6 to 0xDF), else a mark.
TZenHanOption ZenHanClassOf(unsigned char halfWidthByte) noexcept;

// Half-width characters of the chosen classes to full width. A half-width katakana followed by a
// half-width voicing mark becomes one voiced katakana; so does a full-width katakana followed by a
// voicing mark of either width (both when katakana are chosen).
T_LetterEdits FullWidthEdits(TZenHanOptions classes, std::string_view text);

// Full-width characters of the chosen classes to half width, the class taken from the half-width
// result; a voiced katakana becomes a katakana and its voicing mark. Kanji, hiragana and
// characters without a half-width form stay.
T_LetterEdits HalfWidthEdits(TZenHanOptions classes, std::string_view text);

// Letters to lower case (`toLower`) or upper case: the ASCII letters with eLRGSML_HAN, the
// double-byte letters (full-width Latin, Greek, Cyrillic ...) with eLRGSML_ZEN. Lengths never change.
T_LetterEdits LetterCaseEdits(bool toLower, TLrgSmlOptions kinds, std::string_view text);

// `text` with the edits made in order.
std::string ApplyLetterEdits(std::string_view text, const T_LetterEdits& edits);

// Tabs to blanks up to the next tab stop, from `startColumn`; CR and LF count the column from 0
// again, a double-byte character counts two columns. A tab width below 1 counts as 1.
std::string TabsToSpaces(std::string_view text, int startColumn, int tabWidth);

// Runs of blanks that reach a tab stop to tabs, from `startColumn`, the tabs of `text` expanded
// first; blanks that reach no tab stop stay, and a run at the very end of the text becomes one tab.
std::string SpacesToTabs(std::string_view text, int startColumn, int tabWidth);

} // namespace orrelin
