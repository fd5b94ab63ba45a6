#pragma once
// Reading RTF into a rich text, as the rich-edit control reads a stream: font and colour
// tables, character formats (face, character set, size, colour, bold, italic, underline,
// strike-out, protection), paragraph formats (alignment, indents, tab stops, bullets),
// \'xx bytes in the code page of their font (pairs joined into double-byte characters),
// \uN with its fallback skipped by \ucN. Unknown destinations are skipped. Every \par (also
// the last one) is a paragraph break, so the text read equals what RtfToText makes of the
// same RTF.
//
// Bad input never fails: a truncated or unbalanced text gives what was read up to there,
// nesting is followed without recursion and with bounded memory.

#include "platform/richedit/RichText.h"

#include <string_view>

namespace richedit {

// The text starts with "{\rtf".
bool IsRtf(std::string_view text) noexcept;

// `base` is the format of text for which the RTF names no font or size (the control's default
// format); `para` the paragraph format \pard returns to. A text that is not RTF is read as
// plain text in `base`.
TRichText ReadRtf(std::string_view rtf, const TCharAttrs& base, const TParaAttrs& para = {});

} // namespace richedit
