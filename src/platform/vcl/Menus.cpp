/*
 * Strips hot-key markers from captions in one pass, character by character, and compares captions
 * by what remains. "&Open" gives "Open", "File(&F)" gives "File" and "A && B" gives "A & B".
 */
#include "platform/vcl/Menus.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

namespace vcl {

std::string StripHotkey(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = win::CharLengthAt(text, i);
        // "(&X)": the bracketed hot key of a Japanese caption goes whole.
        if (length == 1 && text[i] == '(' && i + 3 < text.size() && text[i + 1] == '&'
            && win::CharLengthAt(text, i + 2) == 1 && text[i + 3] == ')') {
            // Steps over all four bytes. An unclosed "(&F" fails the test and loses only its "&",
            // leaving "(F".
            i += 4;
            continue;
        }
        // "&&" stands for one "&"; a lone "&" just goes.
        if (length == 1 && text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

bool AnsiSameCaption(std::string_view a, std::string_view b) { return AnsiSameText(StripHotkey(a), StripHotkey(b)); }

} // namespace vcl
