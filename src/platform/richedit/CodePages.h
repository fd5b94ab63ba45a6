#pragma once
// The character sets a rich text may name and the one the document holds. A rich-edit
// document holds only characters that code page 932 can hold: whatever enters it (typing, IME,
// paste, drop, RTF) is turned into code page 932 here, one "?" for each character the code page
// has no room for.

#include <QString>

#include <string>
#include <string_view>

namespace richedit {

inline constexpr int kCodePage932 = 932;

// The code page of a font character set (\fcharset); DEFAULT_CHARSET gives `documentCodePage`.
// 0 for the symbol set, whose bytes name glyphs rather than characters.
int CodePageOfCharset(int charset, int documentCodePage) noexcept;

// Code page 932 bytes made safe to hold: every defined single byte and defined double-byte
// character is kept; a broken or undefined sequence becomes "?"; NUL bytes are dropped.
// Line breaks are left alone (the caller splits paragraphs).
std::string SanitizeSjis(std::string_view bytes);
// Appends instead of returning.
void AppendSanitizedSjis(std::string& out, std::string_view bytes);

// Bytes of `codePage` as code page 932 (sanitized as above). A code page the system cannot
// convert, and the symbol set, give "?" for each byte from 0x80 up.
void AppendFromCodePage(std::string& out, std::string_view bytes, int codePage);

// One UTF-16 code unit or code point as code page 932, "?" when it cannot be held; NUL gives
// nothing.
void AppendCodePoint(std::string& out, char32_t codePoint);

// A text from the widget side: line and paragraph separators become CR LF, everything else
// is converted as above.
std::string SjisFromQString(const QString& text);

// Characters (not bytes) in a sanitized code page 932 text.
int CountChars(std::string_view sanitized) noexcept;
// Byte offset of character `chars` in a sanitized text (clamped to its end).
size_t ByteOffsetOfChar(std::string_view sanitized, int chars) noexcept;
// True when `offset` falls between two characters of a sanitized text.
bool IsCharBoundary(std::string_view sanitized, size_t offset) noexcept;

} // namespace richedit
