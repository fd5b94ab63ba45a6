// The RTF reader of the rich-edit stand-in on arbitrary bytes, as they are and behind an RTF
// signature. What it reads must be a sound document (only code page 932 characters, no line
// break inside a paragraph), and writing it and reading that back must give the same text and
// the same RTF again.

#include "platform/richedit/CodePages.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(std::string_view input)
{
    const richedit::TCharAttrs base;
    const richedit::TRichText doc = richedit::ReadRtf(input, base);
    for (size_t i = 0; i < doc.ParagraphCount(); ++i) {
        const std::string& text = doc.Paragraph(i).text;
        if (text.find_first_of("\r\n") != std::string::npos || richedit::SanitizeSjis(text) != text)
            __builtin_trap();
    }
    const std::string rtf = richedit::WriteRtf(doc);
    const richedit::TRichText back = richedit::ReadRtf(rtf, base);
    if (back.Text() != doc.Text() || richedit::WriteRtf(back) != rtf)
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
