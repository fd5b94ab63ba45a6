#include "editors/LinkFinder.h"

#include "editors/heFountain.h"
#include "platform/win/Codepage932.h"

namespace orrelin {

namespace {

// The offset after the character at `pos`: two bytes at a lead byte, never past the line.
size_t NextChar(std::string_view line, size_t pos)
{
    return pos < line.size() ? pos + win::CharLengthAt(line, pos) : pos + 1;
}

// The first byte from `pos` on that is below 0x20, or ">" when `stopAtGt`; the end of the line
// counts as such a byte.
size_t FindEnd(std::string_view line, size_t pos, bool stopAtGt)
{
    while (pos < line.size()) {
        const auto b = static_cast<unsigned char>(line[pos]);
        if (b < 0x20 || (stopAtGt && b == '>'))
            break;
        pos = NextChar(line, pos);
    }
    return pos;
}

} // namespace

bool FindLinkAt(std::string_view line, int32_t position, int32_t& start, int32_t& length)
{
    size_t i = 0;
    while (i < line.size()) {
        if (static_cast<int64_t>(i) > position)
            return false;
        for (std::string_view prefix : LinkPrefixes) {
            if (!line.substr(i).starts_with(prefix))
                continue;
            size_t linkStart = i;
            size_t linkEnd = 0;
            if (line[i] == '>' && NodeLinkGt3Enabled) {
                linkStart = i += 4;
                linkEnd = FindEnd(line, linkStart, false);
            } else if (line[i] == '<') {
                // Searching for the end starts after the whole prefix.
                const size_t afterPrefix = i + prefix.size();
                linkStart = i += 1;
                linkEnd = FindEnd(line, afterPrefix, true);
            } else {
                linkEnd = i + prefix.size();
                while (linkEnd < line.size() && UrlChars.Contains(line[linkEnd]))
                    ++linkEnd;
            }
            if (static_cast<int64_t>(linkEnd) >= position) {
                start = static_cast<int32_t>(linkStart);
                length = static_cast<int32_t>(linkEnd - linkStart);
                return true;
            }
            // The next prefix is compared where the cursor now stands.
        }
        i = NextChar(line, i);
    }
    return false;
}

} // namespace orrelin
