#include "platform/vcl/Menus.h"

#include "platform/vcl/SysUtils.h"

namespace vcl {

namespace {

bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

} // namespace

std::string StripHotkey(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (LeadByte(c) && i + 1 < text.size()) {
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        if (c != '&') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // "(&X)": the bracketed hot key of a Japanese caption goes whole.
        if (!out.empty() && out.back() == '(' && i + 2 < text.size() && text[i + 2] == ')' &&
            !LeadByte(static_cast<unsigned char>(text[i + 1]))) {
            out.pop_back();
            i += 3;
            continue;
        }
        // "&&" stands for one "&"; a lone "&" just goes.
        if (i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

bool AnsiSameCaption(std::string_view a, std::string_view b) { return AnsiSameText(StripHotkey(a), StripHotkey(b)); }

} // namespace vcl
