#pragma once
// Code page 932 (Shift_JIS as Windows speaks it) to and from Unicode.
//
// Every text of the system is a byte string in this code page. Conversion happens only at the
// edges: widgets, file names, the clipboard. The tables follow glibc's CP932 with the single
// bytes Windows adds (0x80, 0xA0, 0xFD-0xFF). Conversion never fails:
//  - to Unicode, an undefined or broken double-byte sequence becomes U+30FB ("・"), the
//    default character of this code page, and a broken lead byte never swallows the next byte;
//  - from Unicode, every character the code page cannot hold becomes "?" (one per code point).

#include <QString>

#include <string>
#include <string_view>

namespace win {

// Lead bytes of a double-byte character.
constexpr bool IsDBCSLeadByte(unsigned char b) noexcept
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsDBCSLeadByte(char c) noexcept { return IsDBCSLeadByte(static_cast<unsigned char>(c)); }

// Bytes of the character at `pos` of `text`: two at a lead byte with a byte after it, else one.
constexpr std::size_t CharLengthAt(std::string_view text, std::size_t pos) noexcept
{
    return pos + 1 < text.size() && IsDBCSLeadByte(text[pos]) ? 2 : 1;
}

// Bytes that may follow a lead byte.
constexpr bool IsDBCSTrailByte(unsigned char b) noexcept
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

std::u16string SjisToWide(std::string_view sjis);
std::string WideToSjis(std::u16string_view wide);

std::string SjisToUtf8(std::string_view sjis);
// Malformed UTF-8 gives one "?" per maximal ill-formed subsequence.
std::string Utf8ToSjis(std::string_view utf8);

QString SjisToQString(std::string_view sjis);
std::string QStringToSjis(const QString& text);

// One code point of the code page: the Unicode value of a single byte (`code` < 0x100) or of a
// double-byte code (lead << 8 | trail); 0 when the code is undefined.
char16_t DecodeSjisChar(unsigned code) noexcept;
// The code page's code for one UTF-16 unit (single byte or lead << 8 | trail); -1 when the code
// page cannot hold it.
int EncodeSjisChar(char16_t unit) noexcept;

// One UTF-16 code unit as UTF-8: one to three bytes; a surrogate half is encoded on its own.
void AppendUtf8Unit(std::string& out, char16_t unit);

inline namespace literals {
// The system's Japanese texts are written once as UTF-8 in the source: "変換不能"_sj.
inline std::string operator""_sj(const char* utf8, std::size_t length)
{
    return Utf8ToSjis(std::string_view(utf8, length));
}
} // namespace literals

} // namespace win
