#pragma once
// Quoting and replacing of the class library the program was written against, on code page 932
// byte strings. A byte of a double-byte character is never taken for a quote or for the start of
// a match.

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

// True when `text` begins with `prefix`, byte for byte.
inline bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// `s` enclosed in `quote`, every quote inside doubled.
std::string AnsiQuotedStr(std::string_view s, char quote);
// The quoted text that starts at `i` (at the quote): up to the next single quote, or to the end
// without one, doubled quotes made single; `i` moves past it.
std::string AnsiExtractQuotedStr(std::string_view text, size_t& i, char quote);
// AnsiExtractQuotedStr of `s` when it begins with `quote`; otherwise `s` as it is.
std::string AnsiDequotedStr(std::string_view s, char quote);

// Every occurrence of `from` replaced by `to`, matched at the start of a character only;
// `ignoreCase` compares as AnsiUpperCase folds. An empty `from` leaves the text as it is.
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase = false);

} // namespace vcl
