#pragma once
// Captions of menu items and list columns: the hot-key marker "&" and the comparison that ignores
// it, as the class library does them.

#include <string>
#include <string_view>

namespace vcl {

// The caption without its hot-key markers: a lone "&" goes, "&&" becomes "&", and a Japanese
// style "(&F)" (an opening bracket, "&", one character and a closing bracket) goes as a whole.
// Double-byte characters of code page 932 are stepped over whole.
std::string StripHotkey(std::string_view text);

// Equal captions once the hot keys are stripped, ignoring case (AnsiCompareText).
bool AnsiSameCaption(std::string_view a, std::string_view b);

} // namespace vcl
