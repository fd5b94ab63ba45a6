#pragma once
// Code page 932 text as RTF writes it, for tests that build RTF by hand: bytes above 0x7F, and
// every second byte of a double-byte character, as \'hh.

#include "platform/win/Codepage932.h"

#include <string>

namespace testsupport {

inline std::string RtfText(const std::string& sjis)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    bool trail = false;  // the second byte of a double-byte character may be any byte
    for (const char c : sjis) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80 && !trail) {
            out += c;
        } else {
            out += "\\'";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        trail = !trail && win::IsDBCSLeadByte(c);
    }
    return out;
}

} // namespace testsupport
