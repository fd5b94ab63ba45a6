/*
 * Converts file bytes to code page 932 text and back, and loads and saves a string list through
 * that pair. Decoding drops a leading byte-order mark if there is one; encoding writes one for
 * every form except Shift_JIS, whose bytes pass through unchanged. The list detects nothing
 * itself, so its Encoding must be set before a load as well as before a save.
 */
#include "myVCL/skUnicode.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <stdexcept>

namespace orrelin {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

std::string DecodeUtf16(std::string_view bytes, std::string_view mark, bool bigEndian)
{
    if (bytes.starts_with(mark))
        bytes.remove_prefix(mark.size());
    // Halving drops an odd last byte: 5 bytes give 2 units.
    std::u16string units(bytes.size() / 2, u'\0');
    // Read as unsigned, since a negative char would spoil the OR; little-endian 42 30 gives
    // 0x3042.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < units.size(); ++i, p += 2)
        units[i] = static_cast<char16_t>(bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
    return win::WideToSjis(units);
}

std::string EncodeUtf16(std::string_view text, std::string_view mark, bool bigEndian)
{
    const std::u16string units = win::SjisToWide(text);
    std::string bytes(mark);
    bytes.reserve(mark.size() + units.size() * 2);
    for (const char16_t u : units) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
    return bytes;
}

// Being noreturn, it lets the switches below end in default without a return value.
[[noreturn]] void UnknownEncoding() { throw std::invalid_argument("TStringListWS: unknown encoding"); }

} // namespace

std::optional<std::string> DecodeFileText(std::string_view bytes, uint8_t encoding)
{
    switch (encoding) {
    case encShiftJIS:
        return std::string(bytes);
    case encUTF8:
        if (bytes.starts_with(kUtf8Mark))
            bytes.remove_prefix(kUtf8Mark.size());
        // One "?" per maximal ill-formed sequence and per character beyond the 16-bit plane.
        return win::Utf8ToSjis(bytes);
    case encUTF16LE:
    case encUTF16BE:
        // Too short for one unit gives nullopt, whereas a lone mark decodes to an empty string.
        if (bytes.size() < 2)
            return std::nullopt;
        return encoding == encUTF16LE ? DecodeUtf16(bytes, kUtf16LEMark, false)
                                      : DecodeUtf16(bytes, kUtf16BEMark, true);
    default:
        UnknownEncoding();
    }
}

std::string EncodeFileText(std::string_view text, uint8_t encoding)
{
    switch (encoding) {
    case encShiftJIS:
        return std::string(text);
    case encUTF8:
        // Code page 932 holds only characters of the 16-bit plane, so no surrogates arise here.
        return std::string(kUtf8Mark) + win::SjisToUtf8(text);
    case encUTF16LE:
        return EncodeUtf16(text, kUtf16LEMark, false);
    case encUTF16BE:
        return EncodeUtf16(text, kUtf16BEMark, true);
    default:
        UnknownEncoding();
    }
}

void TStringListWS::LoadFromFile(const std::string& fileName) { LoadFromBytes(win::ReadFileBytes(fileName)); }

void TStringListWS::LoadFromBytes(std::string_view bytes)
{
    // On nullopt the list keeps the lines it had.
    if (std::optional<std::string> text = DecodeFileText(bytes, Encoding))
        SetText(*text);
}

void TStringListWS::SaveToFile(const std::string& fileName) const
{
    // The text is encoded before the write starts, so an unknown encoding throws with the file
    // untouched.
    win::WriteFileAtomic(fileName, EncodeFileText(Text(), Encoding));
}

} // namespace orrelin
