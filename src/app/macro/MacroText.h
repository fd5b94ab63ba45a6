#pragma once
// The text work behind the macro host's string routines, free of the host: line wrapping with
// the Japanese line-breaking rules, joining hard-wrapped lines into paragraphs, quoting, and
// replacing. Texts are code page 932; a character is one byte, or two for a double-byte one, and
// no routine here ever cuts a double-byte character in two.

#include "platform/vcl/Classes.h"

#include <string>
#include <string_view>

namespace orrelin {

// The kind of the byte at the 1-based `index`: 0 a single-byte character (also for an index
// outside the text), 1 the first and 2 the second byte of a double-byte character.
int MacroByteType(std::string_view text, int64_t index);

// The last character of `text`; empty for an empty text.
std::string LastCharOf(std::string_view text);

// The items of `text` split at `delimiter` by the delimited-text rules of the string list: blanks
// and control characters also separate, double quotes group, and a delimiter at the very end
// adds an empty item. A delimiter that is empty or begins with a double-byte character is ",".
void SplitDelimitedText(vcl::TStringList& list, std::string_view text, std::string_view delimiter);

// Every line of `text` wrapped to `wrapByte` bytes (at least 8): a character of `leadStr` (an
// opening bracket) moves to the next line, one of `followStr` (a closing mark) stays on this one
// while a character is left for the next; in word mode a run of ASCII letters, digits and "_"
// moves to the next line whole, and one that starts the piece and reaches the width is cut after
// its first byte. Every piece takes at least one whole character. Pieces are joined with CR LF.
std::string WrapText(std::string_view text, int wrapByte, bool wordWrap, std::string_view leadStr,
                     std::string_view followStr);

// The lines of a hard-wrapped text joined into paragraphs: a line stays on a line of its own when
// the text before it ends with a character of `followStr` or the line begins with one of
// `leadStr`; otherwise it is joined to the line before. An empty line after such a kept break
// becomes an empty line; any other empty line only ends the paragraph.
std::string MergeStr(std::string_view text, std::string_view leadStr, std::string_view followStr);
// The same with `leadStr` and `followStr` as regular expressions: a line stays on its own when
// `followStr` matches in the line before it (as the text has it) or `leadStr` matches in the line.
// An invalid expression raises EMacroArgument with the message naming which one.
std::string MergeStrEx(std::string_view text, std::string_view leadStr, std::string_view followStr);

} // namespace orrelin
