#pragma once
// Plain text of a rich-text node body without a rich-edit control, for searching, exporting,
// node titles and the grep tool. Text that is not RTF comes back unchanged, so any node body
// may be passed.

#include <string>
#include <string_view>

namespace orrelin {

// One pass over the bytes: font and colour tables, style sheets, pictures, footnotes and list
// numbering texts vanish; \par, \page and \sect give CR LF, \tab a TAB, \bullet "?", escaped
// bytes their value; every other control word, the braces and control characters vanish.
// The result is never longer than the input and nothing past the input's end is read.
std::string RtfToText(std::string_view rtf);
// The decoders a conversion can use; all give the same text. `Wide` decodes runs of escaped
// bytes with wide vector instructions where the processor has them (RtfWideDecoderPresent) and
// is `Portable` elsewhere; `Fastest` is `Wide` unless ORRELIN_PORTABLE_PATHS is set in the
// environment, which makes a run take the portable decoder.
enum class RtfDecoder { Fastest, Portable, Wide };

// The same into `text`, which has room for rtf.size() bytes; the number of bytes written. For a
// caller that converts many bodies through one buffer of its own. Bytes of `text` past those
// written may change.
size_t RtfToText(std::string_view rtf, char* text, RtfDecoder decoder = RtfDecoder::Fastest);

// Whether this processor can run the wide decoder.
bool RtfWideDecoderPresent() noexcept;

} // namespace orrelin
