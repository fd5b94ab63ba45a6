/*
 * The loops step over text they do not act on by whole characters, with the width taken from
 * win::PairedCharLengthAt. AnsiExtractQuotedStr undoes what AnsiQuotedStr writes, and
 * AnsiDequotedStr relies on it. StringReplace may search a folded copy, but it copies from the
 * original text.
 */
#include "platform/vcl/StrUtils.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

namespace vcl {

std::string AnsiQuotedStr(std::string_view s, char quote)
{
    std::string out(1, quote);
    for (size_t i = 0; i < s.size();) {
        const size_t length = win::PairedCharLengthAt(s, i);
        // The quote is added here and once more by the append below, which doubles it.
        if (length == 1 && s[i] == quote)
            out += quote;
        out.append(s.substr(i, length));
        i += length;
    }
    out += quote;
    return out;
}

std::string AnsiExtractQuotedStr(std::string_view text, size_t& i, char quote)
{
    std::string item;
    // Skips the opening quote unchecked, so `i` must stand on it.
    ++i;
    while (i < text.size()) {
        const size_t length = win::PairedCharLengthAt(text, i);
        if (length == 1 && text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                item += quote;
                i += 2;
                continue;
            }
            ++i;
            return item;
        }
        item.append(text.substr(i, length));
        i += length;
    }
    return item;
}

std::string AnsiDequotedStr(std::string_view s, char quote)
{
    if (s.empty() || s[0] != quote)
        return std::string(s);
    size_t i = 0;
    // What follows the closing quote is dropped, since the final position is not used.
    return AnsiExtractQuotedStr(s, i, quote);
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase)
{
    if (from.empty())
        return std::string(s);
    // Folding keeps every byte in its place, so positions in the folded texts are positions in `s`.
    const std::string foldedText = ignoreCase ? AnsiUpperCase(s) : std::string();
    const std::string foldedFrom = ignoreCase ? AnsiUpperCase(from) : std::string();
    const std::string_view hay = ignoreCase ? std::string_view(foldedText) : s;
    const std::string_view needle = ignoreCase ? std::string_view(foldedFrom) : from;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // Near the end the comparison sees only the bytes left, so a longer needle simply does not
        // match.
        if (hay.compare(i, needle.size(), needle) == 0) {
            out.append(to);
            // Goes on behind the match and never searches the replacement: "aa" to "b" turns "aaa"
            // into "ba".
            i += needle.size();
            continue;
        }
        const size_t length = win::PairedCharLengthAt(s, i);
        out.append(s.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace vcl
