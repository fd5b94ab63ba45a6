// Feeds every input twice: as it stands (mostly the not-RTF path) and behind an RTF signature
// so that the scanner itself is reached. The result must never outgrow its input.

#include "myVCL/Rtf2text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(std::string_view input)
{
    const std::string text = orrelin::RtfToText(input);
    if (text.size() > input.size())
        __builtin_trap();
    if (!input.starts_with("{\\rtf") && text != input)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input);
    std::string rtf = "{\\rtf1 ";
    rtf.append(input);
    Check(rtf);
    return 0;
}
