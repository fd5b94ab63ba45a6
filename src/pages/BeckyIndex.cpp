// Reading the mail client's index files: kept apart from the folder walk so that the fuzz target
// of the reader compiles it alone.

#include "pages/Becky.h"

#include "automation/Grep.h"

#include <algorithm>

namespace orrelin {

namespace {

constexpr char kSeparator = '\x01';
constexpr size_t kFieldsBeforeId = 6;

} // namespace

std::string T_Becky::FindInIndexBytes(std::string_view bytes, std::string_view pattern)
{
    T_Grep grep;
    grep.SetPattern(pattern);
    // Every position is searched, the first bytes of the file included.
    for (T_Grep::Pos at = grep.FindForward(bytes, 0); at >= 0; at = grep.FindForward(bytes, at + grep.Len())) {
        const std::string field = IndexFieldOfHit(bytes, static_cast<size_t>(at));
        if (!field.empty())
            return "?" + field;
    }
    return {};
}

std::string T_Becky::IndexFieldOfHit(std::string_view buffer, size_t pos)
{
    pos = std::min(pos, buffer.size());
    size_t count = 0;
    size_t fifth = 0;
    std::string field;
    for (size_t i = pos; i-- > 0;) {
        const char c = buffer[i];
        if (c == '\r' || c == '\n')
            break;
        if (c != kSeparator)
            continue;
        ++count;
        if (count == kFieldsBeforeId - 1)
            fifth = i;
        else if (count == kFieldsBeforeId)
            field.assign(buffer.substr(i + 1, fifth - i - 1));
    }
    return count == kFieldsBeforeId ? field : std::string();
}

} // namespace orrelin
