#pragma once
// Which link of a line covers a byte position, so that a click or a command at the caret can open
// the link under it. Knows the same vocabulary as the tokenizer's link recogniser with a table of
// its own, and measures only: following a link is the notebook pages' job.

#include <array>
#include <cstdint>
#include <string_view>

namespace orrelin {

// Searched in this order at every character of the line.
inline constexpr std::array<std::string_view, 15> LinkPrefixes = {
    ">>> ",  "<becky:", "<exec:",  "<file:",   "<ftp:",     "ftp:",   "<http:", "http:",
    "<https:", "https:", "mailto:", "ms-help:", "<ms-help:", "<node:", "<open:",
};

// True when a link begins at or before `position` (a 0-based byte offset into `line`) and ends at
// or after it; then `start` and `length` delimit its text in the line:
//  - bracketed ("<node:...>"): the text between "<" and the first ">" or control byte;
//  - ">>> " while NodeLinkGt3Enabled: the rest of the line after the prefix, up to a control
//    byte; while it is off ">>> " is measured like a bare prefix;
//  - bare ("http:", "mailto:" ...): the prefix and the UrlChars bytes after it.
// On false, `start` and `length` are unspecified.
bool FindLinkAt(std::string_view line, int32_t position, int32_t& start, int32_t& length);

} // namespace orrelin
