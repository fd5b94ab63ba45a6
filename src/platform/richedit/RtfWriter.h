#pragma once
// Writing a rich text (or a range of it) as RTF, the dialect the rest of the system reads:
// "{\rtf1\ansi\ansicpg932\deff0", a font table numbered from 0 in the order the fonts are
// first used, a colour table only when a colour other than the automatic one is used (entry 0
// empty, so \cf0 is automatic), then the paragraphs. Each paragraph whose format differs from
// the one before starts with \pard, its paragraph properties and \plain followed by the full
// character format; \par stands between paragraphs, never after the last, so the plain text
// that RtfToText reads from the output equals the document's text. Every byte below 0x20 and
// from 0x80 up, and both bytes of a double-byte character, are written as \'xx (so no trail
// byte ever stands as \\, \{ or \}), a tab as \tab. The output depends only on the content.

#include "platform/richedit/RichText.h"

#include <string>
#include <string_view>
#include <vector>

namespace richedit {

std::string WriteRtf(const TRichText& doc);
std::string WriteRtf(const TRichText& doc, int from, int to);

// Whole paragraphs [first, last] of a document.
struct TRtfSegment {
    const TRichText* doc = nullptr;
    size_t first = 0;
    size_t last = 0;
};
// The paragraphs of several documents, in order, written as the one document they make
// together: the same bytes as WriteRtf of a document holding all of them.
std::string WriteRtf(const std::vector<TRtfSegment>& segments);

// Code page 932 text (no line breaks: a caller that writes paragraphs puts \par between them)
// as RTF text for a font of that code page, escaped as WriteRtf escapes it: bytes below 0x20
// and from 0x80 up and both bytes of a double-byte character as \'xx, a tab as \tab (with a
// space after it before a plain character and at the end), a backslash or a brace as \\, \{, \}.
std::string EscapeRtfText(std::string_view sjis);

// RTF as a node body keeps it: every line of `rtf` ended by CR LF; with `cutLineEnds` each line
// also loses the blanks and control bytes at its end.
std::string RtfBodyLines(std::string_view rtf, bool cutLineEnds);

// Where the blank lines at the end of `doc` begin: the end of the text of its last paragraph
// that holds more than blanks, 0 when none does. Equal to doc.Length() when nothing is blank.
int TrailingBlankStart(const TRichText& doc);

} // namespace richedit
