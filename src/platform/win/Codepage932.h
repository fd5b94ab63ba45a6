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

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace win {

// The single-byte letters A to Z and a to z.
constexpr bool IsAsciiLetter(unsigned char b) noexcept { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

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

// Bytes of the character at `pos` of `text`, strictly: a lead byte pairs only with a byte that can
// follow it, so a broken lead byte never swallows a delimiter, a quote or a line end after it.
constexpr std::size_t PairedCharLengthAt(std::string_view text, std::size_t pos) noexcept
{
    return pos + 1 < text.size() && IsDBCSLeadByte(text[pos])
            && IsDBCSTrailByte(static_cast<unsigned char>(text[pos + 1]))
        ? 2
        : 1;
}

// The bytes of the UTF-8 sequence at `pos` of `text` when it is well formed: 1 to 4, for a scalar
// value U+0000 to U+10FFFF with no surrogate and no overlong form. An ill-formed one gives 0, and
// `illFormed` (when given) the bytes of its maximal ill-formed subsequence (at least 1), which a
// decoder replaces as one character.
constexpr std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos,
                                         std::size_t* illFormed = nullptr) noexcept
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return 1;
    // The second byte's range narrows at the edges: no overlong form, no surrogate, nothing
    // above U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    std::size_t got = 1;
    for (; got < length && pos + got < text.size(); ++got) {
        const auto b = static_cast<unsigned char>(text[pos + got]);
        if (got == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80)
            break;
    }
    if (length != 0 && got == length)
        return length;
    if (illFormed)
        *illFormed = got;
    return 0;
}

// The code point of the well-formed UTF-8 sequence of `length` bytes at `pos` of `text`.
constexpr char32_t Utf8CodePoint(std::string_view text, std::size_t pos, std::size_t length) noexcept
{
    if (length == 1)
        return static_cast<unsigned char>(text[pos]);
    char32_t value = static_cast<unsigned char>(text[pos]) & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3Fu);
    return value;
}

std::u16string SjisToWide(std::string_view sjis);
std::string WideToSjis(std::u16string_view wide);

std::string SjisToUtf8(std::string_view sjis);
// SjisToUtf8 in pieces, for a large text that goes on elsewhere: `sink` is handed the UTF-8 text
// in consecutive chunks of whole characters, a few kilobytes each, valid during the call.
void SjisToUtf8Chunks(std::string_view sjis, const std::function<void(std::string_view)>& sink);
// The length of SjisToUtf8(sjis), found without building it.
size_t SjisUtf8Length(std::string_view sjis);
// Malformed UTF-8 gives one "?" per maximal ill-formed subsequence.
std::string Utf8ToSjis(std::string_view utf8);
// True when the text comes back byte for byte from a trip through UTF-8, that is when
// Utf8ToSjis(SjisToUtf8(sjis)) == sjis, found without building either text. Broken and
// undefined codes, and duplicate codes of which the code page keeps the other, do not.
bool SjisRoundTripsUtf8(std::string_view sjis);

QString SjisToQString(std::string_view sjis);
std::string QStringToSjis(const QString& text);
// The short forms that the dialogs bring in (`using win::Q;`) for their captions and fields.
inline QString Q(const std::string& sjis) { return SjisToQString(sjis); }
inline std::string S(const QString& text) { return QStringToSjis(text); }

// Text handed to the desktop (the clipboard, a drag): the system's CR LF line ends become the LF
// that the other programs of this desktop expect.
QString SjisToDesktopText(std::string_view sjis);
// Text that came from the desktop, in the code page, with the system's line ends: LF, CR LF and
// a lone CR all become CR LF. (Neither byte is ever part of a double-byte character.)
std::string CrLfLineEnds(std::string_view text);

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
