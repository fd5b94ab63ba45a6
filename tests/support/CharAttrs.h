#pragma once
// Character formats for rich-text tests.

#include "platform/richedit/RichText.h"

#include <cstdint>
#include <string>

namespace testsupport {

// The default format with the font `face` in `charset` (128: Shift_JIS).
inline richedit::TCharAttrs Face(const std::string& face, uint8_t charset = 128)
{
    richedit::TCharAttrs a;
    a.face = face;
    a.charset = charset;
    return a;
}

} // namespace testsupport
