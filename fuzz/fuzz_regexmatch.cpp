// Pattern and text from one input: the first byte gives the pattern's length. A match must lie
// inside the text and begin and end on character boundaries counted from the text's start; the
// same search on the text with more after it never finds a later start. The automaton alone,
// without the literal prefilter, finds the very same match.
#include "automation/AwkStr.h"
#include "platform/win/Codepage932.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<bool> Boundaries(const std::string& text)
{
    std::vector<bool> at(text.size() + 1, false);
    for (std::size_t i = 0; i < text.size(); i += win::CharLengthAt(text, i))
        at[i] = true;
    at[text.size()] = true;
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orrelin;
    if (size == 0)
        return 0;
    const std::size_t patternLength = std::min<std::size_t>(data[0], size - 1);
    const std::string pattern(reinterpret_cast<const char*>(data + 1), patternLength);
    const std::string text(reinterpret_cast<const char*>(data + 1 + patternLength), size - 1 - patternLength);
    static T_AwkStr awk;
    static T_AwkStr alone;
    try {
        awk.LineSeparator = (data[0] & 1) ? mcls_LF : mcls_CRLF;
        awk.SetRegExp(pattern);
        alone.LineSeparator = awk.LineSeparator;
        alone.UsePrefilter = false;
        alone.SetRegExp(pattern);
    } catch (const ERegExpParser&) {
        return 0;
    }
    int start = 0, length = 0;
    const int result = awk.Match(text, start, length);
    if (result != start || length < 0)
        std::abort();
    int aloneStart = 0, aloneLength = 0;
    alone.Match(text, aloneStart, aloneLength);
    if (aloneStart != start || aloneLength != length)
        std::abort();
    if (start == 0) {
        if (length != 0)
            std::abort();
        return 0;
    }
    const auto at = Boundaries(text);
    const std::size_t first = static_cast<std::size_t>(start) - 1;
    const std::size_t end = first + static_cast<std::size_t>(length);
    if (end > text.size() || !at[first] || !at[end])
        std::abort();
    // What was found stays found, at the same start, when the text goes on after a line end
    // (unless its last byte is a lone lead byte, which the line end would complete).
    if (!text.empty() && at[text.size() - 1] && win::IsDBCSLeadByte(text.back()))
        return 0;
    int start2 = 0, length2 = 0;
    awk.Match(text + (awk.LineSeparator == mcls_LF ? "\nq" : "\r\nq"), start2, length2);
    if (start2 == 0 || start2 > start)
        std::abort();
    return 0;
}
