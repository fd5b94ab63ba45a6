// The mail locator's reader of index files on arbitrary bytes. The first input byte picks how
// long a Message-ID to look for, taken from the input itself, so that hits happen. A found
// index is always a piece of the input.

#include "pages/Becky.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t idLength = std::min<size_t>(data[0] % 16 + 1, input.size());
    const std::string_view id = input.substr(input.size() - idLength);
    const std::string found = orrelin::T_Becky::FindInIndexBytes(input, id);
    if (!found.empty() && (found[0] != '?' || input.find(found.substr(1)) == std::string_view::npos))
        __builtin_trap();
    for (size_t pos = 0; pos <= input.size() + 1; pos += 1 + pos / 4) {
        const std::string field = orrelin::T_Becky::IndexFieldOfHit(input, pos);
        if (!field.empty() && input.find(field) == std::string_view::npos)
            __builtin_trap();
    }
    return 0;
}
