#pragma once
// Character classes of XML 1.0 (Second Edition), Appendix B, on UTF-16 code units, and the
// name and reference checks the document model applies to what it is given.

#include <string_view>

namespace orrelin {

bool IsBaseChar(char16_t c) noexcept;
bool IsIdeographic(char16_t c) noexcept;
bool IsCombiningChar(char16_t c) noexcept;
bool IsDigit(char16_t c) noexcept;
bool IsExtender(char16_t c) noexcept;
bool IsLetter(char16_t c) noexcept;    // base character or ideographic
bool IsNameChar(char16_t c) noexcept;  // letter, digit, ".", "-", "_", ":", combining, extender

// Checks answer 0 for acceptable input, otherwise where it fails (positions are 1-based).

// -1 for an empty name; the position of the first character that may not stand there.
int CheckName(std::u16string_view s) noexcept;
// A character reference name ("#65", "#x4E00"): 1 when shorter than 2 or not beginning with "#";
// after "#x", -1 when no digit follows; else the position of the first character that is not a
// (hexadecimal) digit.
int CheckCharRef(std::u16string_view s) noexcept;
// A reference name: a valid name, or else the result of CheckCharRef.
int CheckReference(std::u16string_view s) noexcept;

} // namespace orrelin
