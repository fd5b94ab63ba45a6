#include "platform/win/Codepage932.h"

#include "platform/win/Codepage932Layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace win {
namespace {

using cp932::kDefaultChar;
using cp932::kLeadCount;
using cp932::LeadIndex;

// The tables the build wrote from glibc's CP932 converter (orrelin_cp932_tables): kSingleTable,
// kPairTable and kEncodeTable.
#include "platform/win/Codepage932Tables.inc"

// Each byte and each valid pair as UTF-8, packed: the bytes from the lowest one up, their count
// in the top byte. Written out with one four-byte copy, the lowest byte first.
static_assert(std::endian::native == std::endian::little);
constexpr uint32_t PackUtf8(char16_t c)
{
    if (c < 0x80)
        return 1u << 24 | c;
    if (c < 0x800)
        return 2u << 24 | (0x80u | (c & 0x3Fu)) << 8 | (0xC0u | c >> 6);
    return 3u << 24 | (0x80u | (c & 0x3Fu)) << 16 | (0x80u | (c >> 6 & 0x3Fu)) << 8 | (0xE0u | c >> 12);
}

constexpr std::array<uint32_t, 256> MakeSingleUtf8()
{
    std::array<uint32_t, 256> packed{};
    for (unsigned b = 0; b < 256; ++b)
        packed[b] = PackUtf8(b < 0x80 ? static_cast<char16_t>(b) : kSingleTable[b]);
    return packed;
}

// An undefined pair gives what decoding gives for it.
constexpr std::array<std::array<uint32_t, 256>, kLeadCount> MakePairUtf8()
{
    std::array<std::array<uint32_t, 256>, kLeadCount> packed{};
    for (size_t lead = 0; lead < packed.size(); ++lead) {
        for (size_t trail = 0; trail < 256; ++trail) {
            const char16_t c = kPairTable[lead][trail];
            packed[lead][trail] = PackUtf8(c ? c : kDefaultChar);
        }
    }
    return packed;
}

constexpr std::array<uint32_t, 256> kSingleUtf8 = MakeSingleUtf8();
constexpr std::array<std::array<uint32_t, 256>, kLeadCount> kPairUtf8 = MakePairUtf8();
constexpr uint32_t kDefaultUtf8 = PackUtf8(kDefaultChar);

// Copies a run of ASCII eight bytes at a time, as far as it goes: most text of a notebook is
// ASCII. Returns where the run ends.
template <typename Unit>
const unsigned char* CopyAscii(const unsigned char* p, const unsigned char* end, Unit*& d)
{
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            break;
        for (int i = 0; i < 8; ++i)
            d[i] = static_cast<Unit>(p[i]);
        p += 8;
        d += 8;
    }
    return p;
}

// The character at `p`, which moves past it.
inline char16_t DecodeOne(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char b = *p;
    if (b < 0x80) {
        ++p;
        return b;
    }
    if (!IsDBCSLeadByte(b)) {
        ++p;
        return kSingleTable[b];
    }
    if (p + 1 < end && IsDBCSTrailByte(p[1])) {
        const char16_t c = kPairTable[LeadIndex(b)][p[1]];
        p += 2;
        return c ? c : kDefaultChar;
    }
    ++p;  // broken lead byte: the next byte stands on its own
    return kDefaultChar;
}

// Decodes into `out`, which has room for one unit per byte; returns the units written.
size_t DecodeTo(std::string_view sjis, char16_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
    const auto* end = p + sjis.size();
    char16_t* d = out;
    while (p < end) {
        p = CopyAscii(p, end, d);
        if (p < end)
            *d++ = DecodeOne(p, end);
    }
    return static_cast<size_t>(d - out);
}

void WriteUtf8(char*& d, char16_t c)
{
    if (c < 0x80) {
        *d++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *d++ = static_cast<char>(0xC0 | (c >> 6));
        *d++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *d++ = static_cast<char>(0xE0 | (c >> 12));
        *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *d++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// At most two bytes for one unit.
void WriteSjis(char*& d, char16_t unit)
{
    if (unit < 0x80) {
        *d++ = static_cast<char>(unit);
        return;
    }
    const uint16_t code = kEncodeTable[unit];
    if (code == 0) {
        *d++ = '?';
    } else if (code < 0x100) {
        *d++ = static_cast<char>(code);
    } else {
        *d++ = static_cast<char>(code >> 8);
        *d++ = static_cast<char>(code & 0xFF);
    }
}

} // namespace

void AppendUtf8Unit(std::string& out, char16_t c)
{
    char bytes[3];
    char* d = bytes;
    WriteUtf8(d, c);
    out.append(bytes, static_cast<size_t>(d - bytes));
}

char16_t DecodeSjisChar(unsigned code) noexcept
{
    if (code < 0x80)
        return static_cast<char16_t>(code);
    if (code < 0x100)
        return kSingleTable[code];
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (code > 0xFFFF || !IsDBCSLeadByte(static_cast<unsigned char>(lead)))
        return 0;
    return kPairTable[LeadIndex(static_cast<unsigned char>(lead))][trail];
}

int EncodeSjisChar(char16_t unit) noexcept
{
    if (unit < 0x80)
        return unit;
    const uint16_t code = kEncodeTable[unit];
    return code ? code : -1;
}

std::u16string SjisToWide(std::string_view sjis)
{
    std::u16string out(sjis.size(), u'\0');
    out.resize(DecodeTo(sjis, out.data()));
    return out;
}

std::string WideToSjis(std::u16string_view wide)
{
    std::string out(wide.size() * 2, '\0');
    char* d = out.data();
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t u = wide[i];
        if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate pair is one character the code page lacks: one "?".
            if (u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
                ++i;
            *d++ = '?';
            continue;
        }
        WriteSjis(d, u);
    }
    out.resize(static_cast<size_t>(d - out.data()));
    return out;
}

void SjisToUtf8Chunks(std::string_view sjis, const std::function<void(std::string_view)>& sink)
{
    constexpr size_t kChunk = 16384;
    char buffer[kChunk];
    const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
    const auto* end = p + sjis.size();
    while (p < end) {
        char* d = buffer;
        // One more character always fits, with the fourth byte its packed form writes.
        char* const limit = buffer + kChunk - 4;
        while (p < end && d < limit) {
            p = CopyAscii(p, p + std::min<std::ptrdiff_t>(end - p, limit - d), d);
            // Up to the next run of ASCII, character by character from the packed tables.
            while (p < end && d < limit) {
                const unsigned char b = *p;
                uint32_t packed;
                if (b < 0x80) {
                    // Eight ASCII bytes that fit go back to the word-wise copy.
                    uint64_t word;
                    if (end - p >= 8 && limit - d >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ull) == 0))
                        break;
                    *d++ = static_cast<char>(b);
                    ++p;
                    continue;
                }
                if (!IsDBCSLeadByte(b)) {
                    packed = kSingleUtf8[b];
                    ++p;
                } else if (p + 1 < end && IsDBCSTrailByte(p[1])) {
                    packed = kPairUtf8[static_cast<size_t>(LeadIndex(b))][p[1]];
                    p += 2;
                } else {
                    packed = kDefaultUtf8;  // a broken lead byte: the next byte stands alone
                    ++p;
                }
                std::memcpy(d, &packed, 4);
                d += packed >> 24;
            }
        }
        sink(std::string_view(buffer, static_cast<size_t>(d - buffer)));
    }
}

std::string SjisToUtf8(std::string_view sjis)
{
    // Room for the worst case (a half-width kana byte takes three) is reserved but not written:
    // the text comes in chunks, so that only the memory used is ever touched, which matters for
    // a text of megabytes.
    std::string out;
    out.reserve(sjis.size() * 3);
    SjisToUtf8Chunks(sjis, [&out](std::string_view chunk) { out.append(chunk); });
    return out;
}

size_t SjisUtf8Length(std::string_view sjis)
{
    const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
    const auto* end = p + sjis.size();
    size_t length = 0;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            ++length;
            continue;
        }
        const char16_t unit = DecodeOne(p, end);
        length += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return length;
}

namespace {

// Whether each single byte and each double-byte code comes back from a trip through UTF-8. A
// character's trip is that of any text holding it: the UTF-8 of one unit is well formed and
// stands alone (DecodeOne gives no surrogates), and Utf8ToSjis encodes it back with WriteSjis.
struct TripTables {
    std::array<bool, 256> single{};
    std::array<std::array<bool, 256>, kLeadCount> pair{};

    TripTables()
    {
        const auto trips = [](const unsigned char* code, size_t length) {
            const unsigned char* p = code;
            const char16_t unit = DecodeOne(p, code + length);
            char back[2];
            char* d = back;
            WriteSjis(d, unit);
            return static_cast<size_t>(p - code) == length && static_cast<size_t>(d - back) == length &&
                   std::memcmp(back, code, length) == 0;
        };
        for (unsigned b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            if (!IsDBCSLeadByte(byte))
                single[b] = trips(&byte, 1);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsDBCSLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                const unsigned char code[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
                pair[LeadIndex(code[0])][trail] = IsDBCSTrailByte(code[1]) && trips(code, 2);
            }
        }
    }
};

const TripTables& Trips()
{
    static const auto trips = std::make_unique<const TripTables>();
    return *trips;
}

} // namespace

bool SjisRoundTripsUtf8(std::string_view sjis)
{
    const TripTables& trips = Trips();
    const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
    const auto* end = p + sjis.size();
    while (p < end) {
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char b = *p;
        if (!IsDBCSLeadByte(b)) {
            if (!trips.single[b])
                return false;
            ++p;
        } else if (end - p >= 2 && trips.pair[LeadIndex(b)][p[1]]) {
            p += 2;
        } else {
            return false;  // a broken lead byte, or a code that does not come back
        }
    }
    return true;
}

std::string Utf8ToSjis(std::string_view utf8)
{
    std::string out(utf8.size(), '\0');  // never longer than the UTF-8 text
    char* d = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        p = CopyAscii(p, end, d);
        if (p >= end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            *d++ = static_cast<char>(b);
            ++p;
            continue;
        }
        // One scalar value; a maximal ill-formed subsequence gives one "?".
        const std::string_view rest(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
        size_t illFormed = 0;
        const size_t length = Utf8SequenceLength(rest, 0, &illFormed);
        const char32_t cp = length ? Utf8CodePoint(rest, 0, length) : 0;
        if (length == 0 || cp > 0xFFFF)
            *d++ = '?';
        else
            WriteSjis(d, static_cast<char16_t>(cp));
        p += length ? length : illFormed;
    }
    out.resize(static_cast<size_t>(d - out.data()));
    return out;
}

QString SjisToQString(std::string_view sjis)
{
    QString out(static_cast<qsizetype>(sjis.size()), Qt::Uninitialized);
    out.truncate(static_cast<qsizetype>(DecodeTo(sjis, reinterpret_cast<char16_t*>(out.data()))));
    return out;
}

std::string QStringToSjis(const QString& text)
{
    return WideToSjis(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

QString SjisToDesktopText(std::string_view sjis)
{
    QString text = SjisToQString(sjis);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string CrLfLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace win
