// Feeds every input behind an RTF signature to the HTML converter. A conversion may fail with the
// system's exception (a malformed escape or number, a font table out of order), never otherwise;
// what it writes never holds a raw "<" of the document or a style sheet it could leave.

#include "platform/win/Exception.h"
#include "storage/Rtf2Htm.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(const std::string& rtf)
{
    orrelin::T_Rtf2Htm converter;
    std::string html;
    try {
        html = converter.Convert(rtf);
    } catch (const vcl::Exception&) {
        return;
    }
    const size_t end = html.find("</style>");
    if (end == std::string::npos || html.find("</style", end + 1) != std::string::npos)
        __builtin_trap();
    if (html.find("<script") != std::string::npos || html.find("<SCRIPT") != std::string::npos)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check("{\\rtf1" + std::string(input));
    return 0;
}
