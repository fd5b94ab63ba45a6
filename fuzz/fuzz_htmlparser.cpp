// Walks the input with both tag readers to its end and splits it as a URL. Each step must stay
// inside the input and the read position must never go back; more steps than twice the input's
// bytes means a reader stopped advancing.
#include "myVCL/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <class Parser>
void Walk(std::string_view input)
{
    const auto size = static_cast<std::int64_t>(input.size());
    Parser parser(input);
    size_t steps = 0;
    std::int64_t position = 0;
    while (parser.Next()) {
        Check(++steps <= 2 * input.size() + 2);
        Check(parser.TextStart() >= 0 && parser.TextLength() >= 0
              && parser.TextStart() + parser.TextLength() <= size);
        Check(parser.Position() >= position && parser.Position() <= size);
        position = parser.Position();
        if (parser.TagStart() >= 0) {
            Check(input.substr(static_cast<size_t>(parser.TagStart())).starts_with(parser.TagText()));
            Check(!parser.TagText().empty());
        }
    }
    Check(parser.TextStart() + parser.TextLength() == size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Walk<orrelin::T_XmlParser>(input);
    Walk<orrelin::T_HtmlParser>(input);
    orrelin::R_UrlInfo info;
    orrelin::SplitUrl(input, info);
    return 0;
}
