#include "myVCL/Rtf2text.h"

#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORRELIN_RTF_WIDE 1
#endif

namespace orrelin {

namespace {

enum class WordAction : uint8_t { None, LineBreak, Tab, Bullet, SkipGroup };

struct ControlWord {
    std::string_view name;
    WordAction action;
};

// Control words that produce text, and the destinations whose whole group is skipped
// (names compared with case).
constexpr std::array<ControlWord, 12> kControlWords{{
    {"par", WordAction::LineBreak},
    {"tab", WordAction::Tab},
    {"page", WordAction::LineBreak},
    {"sect", WordAction::LineBreak},
    {"pict", WordAction::SkipGroup},
    {"bullet", WordAction::Bullet},
    {"pntext", WordAction::SkipGroup},
    {"pntxtb", WordAction::SkipGroup},
    {"fonttbl", WordAction::SkipGroup},
    {"colortbl", WordAction::SkipGroup},
    {"footnote", WordAction::SkipGroup},
    {"stylesheet", WordAction::SkipGroup},
}};
constexpr size_t kShortestWord = 3;
constexpr size_t kLongestWord = 10;

// Inlined: the byte loop calls it for every control word.
[[gnu::always_inline]] inline WordAction ActionOf(std::string_view name) noexcept
{
    if (name.size() < kShortestWord || name.size() > kLongestWord)
        return WordAction::None;
    for (const ControlWord& word : kControlWords) {
        if (word.name == name)
            return word.action;
    }
    return WordAction::None;
}

enum CharClass : uint8_t { kCopied = 0, kNameChar = 1, kDropped = 2 };

constexpr std::array<uint8_t, 256> MakeCharClasses()
{
    std::array<uint8_t, 256> classes{};
    for (int c = 1; c <= 31; ++c)
        classes[c] = kDropped;
    classes['{'] = kDropped;
    classes['}'] = kDropped;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = kNameChar;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = kNameChar;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kNameChar;
    classes['-'] = kNameChar;
    classes['_'] = kNameChar;
    return classes;
}
constexpr std::array<uint8_t, 256> kCharClasses = MakeCharClasses();

inline uint8_t ClassOf(char c) noexcept { return kCharClasses[static_cast<unsigned char>(c)]; }

// The value of each byte as a hexadecimal digit; any byte that is no digit counts as 0.
constexpr std::array<uint8_t, 256> MakeHexValues()
{
    std::array<uint8_t, 256> values{};
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[c] = static_cast<uint8_t>(c - 'A' + 10);
    return values;
}
constexpr std::array<uint8_t, 256> kHexValues = MakeHexValues();

inline char EscapedByte(const char* p) noexcept
{
    return static_cast<char>(kHexValues[static_cast<unsigned char>(p[2])] << 4 |
                             kHexValues[static_cast<unsigned char>(p[3])]);
}

// The byte two hexadecimal digits give, by the two bytes as one little-endian 16-bit value: an
// escaped byte costs one look-up.
constexpr std::array<uint8_t, 65536> MakeHexPairs()
{
    std::array<uint8_t, 65536> pairs{};
    for (int v = 0; v < 65536; ++v)
        pairs[v] = static_cast<uint8_t>(kHexValues[v & 0xFF] << 4 | kHexValues[v >> 8]);
    return pairs;
}
// Filled when the program starts: too many steps for some compilers' constant evaluation.
const std::array<uint8_t, 65536> kHexPairs = MakeHexPairs();

static_assert(std::endian::native == std::endian::little, "escapes are read as little-endian words");

inline uint32_t Load32(const char* p) noexcept
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t Load64(const char* p) noexcept
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bytes copied to the text as they stand, one at a time: neither a backslash, a brace, a
// control character nor a lead byte.
constexpr std::array<bool, 256> MakeLiteralBytes()
{
    std::array<bool, 256> literal{};
    for (int c = 0; c < 256; ++c)
        literal[c] = kCharClasses[c] != kDropped && c != '\\' && !win::IsDBCSLeadByte(static_cast<unsigned char>(c));
    return literal;
}
constexpr std::array<bool, 256> kLiteralBytes = MakeLiteralBytes();

inline bool IsLiteral(char c) noexcept { return kLiteralBytes[static_cast<unsigned char>(c)]; }

// A lead byte directly followed by a trail byte is one character: its trail byte may be a
// backslash or a brace and must not be read as RTF syntax.
inline bool IsDoubleByteAt(const char* p, const char* end) noexcept
{
    return win::IsDBCSLeadByte(*p) && end - p >= 2 && win::IsDBCSTrailByte(static_cast<unsigned char>(p[1]));
}

// `p` is just after the destination's name, inside a group opened once; returns the position
// after the matching "}", or `end` when the group never closes.
const char* SkipGroup(const char* p, const char* end) noexcept
{
    size_t depth = 1;
    while (p < end) {
        const char c = *p;
        if (c == '\\' || IsDoubleByteAt(p, end)) {
            p += end - p >= 2 ? 2 : 1;
            continue;
        }
        ++p;
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            break;
        }
    }
    return p;
}

// Where a conversion stands between the byte loop and the wide decoder. It goes between them by
// value: the byte loop's cursors never have their address taken, so they stay in registers
// across its stores of the text.
struct TConversion {
    const char* p;
    char* out;
    // Just after the last "{" that opens a group: a destination named there owns that group.
    const char* groupStart;
};

// The bytes the wide decoder needs from where it starts: a step reads 64 and four more.
constexpr ptrdiff_t kWideNeeds = 68;

#ifdef ORRELIN_RTF_WIDE
#define ORRELIN_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,popcnt")))

// The bytes that are RTF syntax or may start a double-byte character: backslashes, braces and
// bytes of 0x80 or more.
ORRELIN_WIDE_TARGET inline uint64_t SyntaxMask(__m512i bytes) noexcept
{
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\\')) | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('{')) |
           _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('}')) | _mm512_movepi8_mask(bytes);
}

// Each byte's entry in a table of all byte values, in one step: a look-up among the first 128
// entries, and 0 for the bytes above them.
ORRELIN_WIDE_TARGET inline __m512i AsciiLookUp(const std::array<uint8_t, 256>& table, __m512i bytes) noexcept
{
    const __m512i low = _mm512_loadu_si512(table.data());
    const __m512i high = _mm512_loadu_si512(table.data() + 64);
    return _mm512_maskz_permutex2var_epi8(~_mm512_movepi8_mask(bytes), low, bytes, high);
}

// Whether each byte may stand in a control word's name (letters, digits, "-" and "_").
ORRELIN_WIDE_TARGET inline uint64_t NameCharMask(__m512i bytes) noexcept
{
    return _mm512_cmpeq_epi8_mask(AsciiLookUp(kCharClasses, bytes), _mm512_set1_epi8(kNameChar));
}

// Runs of escaped bytes, plain ASCII bytes, control characters and paragraph ends, 64 input
// bytes a step, on processors with 512-bit byte instructions (byte permutes and compression).
// Decodes up to the first thing that is not one of those: a backslash that starts neither an
// escape nor "\par", a brace, a byte of 0x80 or more, or an escape whose digits hold a
// backslash. Decodes as the byte loop does: an escape gives hex(digit 1) * 16 + hex(digit 2), a
// non-digit read as 0; "\par" gives CR LF and eats one blank after it; control characters
// vanish; other bytes stand. Steps while kWideNeeds bytes are readable at `p`. Each step stores 64
// bytes at `out`: the text never gets ahead of the input, so a buffer as long as the input has
// room for them.
ORRELIN_WIDE_TARGET TConversion DecodeWide(TConversion at, const char* const end) noexcept
{
    const char* p = at.p;
    char* out = at.out;
    const __m512i backslash = _mm512_set1_epi8('\\');
    const __m512i one = _mm512_set1_epi8(1);
    const __m512i controls = _mm512_set1_epi8(31);
    constexpr uint64_t kLast = uint64_t{1} << 63;
    // The bytes of the last step's escapes and paragraph ends that lie in this step's first bytes.
    uint64_t carried = 0;
    while (end - p >= kWideNeeds) {
        // The block, and the same block one to four bytes on: the bytes that follow a backslash
        // sit at the same position in those as the backslash in the first.
        const __m512i bytes = _mm512_loadu_si512(p);
        const __m512i second = _mm512_loadu_si512(p + 1);
        const __m512i third = _mm512_loadu_si512(p + 2);
        const __m512i fourth = _mm512_loadu_si512(p + 3);
        const __m512i fifth = _mm512_loadu_si512(p + 4);

        const uint64_t syntax = SyntaxMask(bytes);
        const uint64_t slash = _mm512_cmpeq_epi8_mask(bytes, backslash);
        // A carried byte is never a backslash: a digit that is one stopped the step before, and
        // what a paragraph end carries is "ar" and a blank.
        const uint64_t escape = slash & _mm512_cmpeq_epi8_mask(second, _mm512_set1_epi8('\''));
        const uint64_t par = slash & _mm512_cmpeq_epi8_mask(second, _mm512_set1_epi8('p')) &
                             _mm512_cmpeq_epi8_mask(third, _mm512_set1_epi8('a')) &
                             _mm512_cmpeq_epi8_mask(fourth, _mm512_set1_epi8('r')) & ~NameCharMask(fifth);
        const uint64_t blank = par & _mm512_cmpeq_epi8_mask(fifth, _mm512_set1_epi8(' '));
        // "\par" becomes CR at its backslash and LF at its "p"; "ar" and the eaten blank go.
        const uint64_t consumed = escape << 1 | escape << 2 | escape << 3 | par << 2 | par << 3 | blank << 4 | carried;
        // A digit is read as a digit whatever it is, as the byte loop reads it, but a backslash
        // there could start an escape of its own in this step: then the step stops at the escape.
        // Backslashes at the second digits, and, one position on, at the first (the block's own
        // byte 2 for the escape at 0).
        const uint64_t fourthSlash = _mm512_cmpeq_epi8_mask(fourth, backslash);
        const uint64_t digitSlash = fourthSlash | fourthSlash << 1 | (slash >> 2 & 1);
        const uint64_t stops = ((syntax & ~(escape | par)) & ~consumed) | (escape & digitSlash);
        // A paragraph end at the last byte has its LF in the next step: the step ends before it.
        const uint64_t ends = stops | (par & kLast);
        const unsigned length = ends ? static_cast<unsigned>(std::countr_zero(ends)) : 64;
        const uint64_t inBlock = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
        const uint64_t control = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, one), controls);  // 1 to 31
        const uint64_t kept = inBlock & ~(consumed | control);

        const __m512i values =
            _mm512_or_si512(_mm512_slli_epi16(AsciiLookUp(kHexValues, third), 4), AsciiLookUp(kHexValues, fourth));
        __m512i decoded = _mm512_mask_mov_epi8(bytes, escape, values);
        decoded = _mm512_mask_mov_epi8(decoded, par, _mm512_set1_epi8('\r'));
        decoded = _mm512_mask_mov_epi8(decoded, par << 1, _mm512_set1_epi8('\n'));
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(kept, decoded));
        out += std::popcount(kept);
        if (ends) {
            // Before a paragraph end at the last byte nothing reaches past the step.
            p += length;
            carried = 0;
            if (stops >> length & 1)
                break;
            continue;
        }
        p += 64;
        carried = escape >> 61 | escape >> 62 | escape >> 63 | par >> 62 | par >> 61 | blank >> 60;
    }
    return {p + std::popcount(carried), out, at.groupStart};
}

bool HasWideDecoder() noexcept
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
    return has;
}
#undef ORRELIN_WIDE_TARGET
#else
bool HasWideDecoder() noexcept { return false; }
#endif

} // namespace

std::string RtfToText(std::string_view rtf)
{
    // The output is never longer than the input. A find over a tree converts thousands of bodies
    // one after the other: bodies up to a size share one buffer kept between calls, so no
    // body-sized string is zero-filled and then cut; larger ones get a buffer of their own.
    constexpr size_t kKeptBuffer = size_t{1} << 20;
    thread_local std::vector<char> kept;
    std::unique_ptr<char[]> own;
    char* buffer = nullptr;
    if (rtf.size() <= kKeptBuffer) {
        if (kept.size() < rtf.size())
            kept.resize(std::max(rtf.size(), std::min(kept.size() * 2, kKeptBuffer)));
        buffer = kept.data();
    } else {
        own.reset(new char[rtf.size()]);
        buffer = own.get();
    }
    return std::string(buffer, RtfToText(rtf, buffer));
}

bool RtfWideDecoderPresent() noexcept { return HasWideDecoder(); }

namespace {

// The byte loop. With `Wide` it hands the body back (false) where escapes give way to a plain
// byte at or after `wideFrom`, for the wide decoder; otherwise it converts to the end (true).
// It works on copies of the cursors: its stores of the text then cannot be taken to change them.
template <bool Wide>
bool ConvertBytes(TConversion& state, const char* const end, [[maybe_unused]] const char* const wideFrom) noexcept
{
    const char* p = state.p;
    char* out = state.out;
    const char* groupStart = state.groupStart;
    bool finished = true;
    while (p < end) {
        // Runs of plain bytes and of escaped bytes make up nearly all of a body's text.
        while (p < end && IsLiteral(*p))
            *out++ = *p++;
        // "\\'" and two digits, read as one 32-bit value; two of them as one 64-bit value.
        constexpr uint64_t kEscapeMark = '\\' | '\'' << 8;
        for (uint64_t v; end - p >= 8 && ((v = Load64(p)) & 0x0000FFFF0000FFFF) == (kEscapeMark | kEscapeMark << 32);
             p += 8) {
            *out++ = static_cast<char>(kHexPairs[v >> 16 & 0xFFFF]);
            *out++ = static_cast<char>(kHexPairs[v >> 48]);
        }
        for (uint32_t v; end - p >= 4 && ((v = Load32(p)) & 0xFFFF) == kEscapeMark; p += 4)
            *out++ = static_cast<char>(kHexPairs[v >> 16]);
        if (p == end)
            break;
        const char c = *p;
        if (c != '\\') {
            if (ClassOf(c) == kDropped) {
                ++p;
                if (c == '{')
                    groupStart = p;
            } else if (IsDoubleByteAt(p, end)) {
                *out++ = p[0];
                *out++ = p[1];
                p += 2;
            } else {
                // A plain byte here follows escapes (the loop of plain bytes above took the
                // others): text that mixes the two, which the loops above take in short runs,
                // each switch a branch the processor cannot foresee.
                if (Wide && IsLiteral(c) && p >= wideFrom && end - p >= kWideNeeds) {
                    finished = false;
                    break;
                }
                *out++ = c;
                ++p;
            }
            continue;
        }

        // A backslash with nothing after it names nothing: the text ends there.
        if (end - p < 2)
            break;
        const char next = p[1];
        if (next == '\'') {
            // An escaped byte cut by the end of the text ends the conversion.
            if (end - p < 4)
                break;
            *out++ = EscapedByte(p);
            p += 4;
            continue;
        }
        switch (next) {
        case '\\':
        case '{':
        case '}':
            *out++ = next;
            p += 2;
            continue;
        case '_':
            *out++ = '-';
            p += 2;
            continue;
        case '~':
            *out++ = ' ';
            p += 2;
            continue;
        default:
            break;
        }

        const char* const nameBegin = p + 1;
        const char* nameEnd = nameBegin;
        while (nameEnd < end && ClassOf(*nameEnd) == kNameChar)
            ++nameEnd;
        if (nameEnd == nameBegin)
            nameEnd += IsDoubleByteAt(nameBegin, end) ? 2 : 1;

        const WordAction action = ActionOf(std::string_view(nameBegin, static_cast<size_t>(nameEnd - nameBegin)));
        if (action == WordAction::SkipGroup && p == groupStart) {
            p = SkipGroup(nameEnd, end);
            continue;
        }
        switch (action) {
        case WordAction::LineBreak:
            *out++ = '\r';
            *out++ = '\n';
            break;
        case WordAction::Tab:
            *out++ = '\t';
            break;
        case WordAction::Bullet:
            *out++ = '?';
            break;
        case WordAction::None:
        case WordAction::SkipGroup:
            break;
        }
        p = nameEnd;
        if (p < end && *p == ' ')
            ++p;
    }
    state = {p, out, groupStart};
    return finished;
}

// The conversion from the first group on; with `Wide`, runs that mix escapes and plain bytes go
// to the wide decoder. The byte loop is a function of its own and holds no call, so that its
// cursors stay in registers.
template <bool Wide>
size_t ConvertGroups(const char* const groups, const char* const end, char* const text) noexcept
{
    TConversion state{groups, text, nullptr};
#ifdef ORRELIN_RTF_WIDE
    if constexpr (Wide) {
        // Where the wide decoder is tried next. A try that stops within a few bytes (text dense
        // with control words) costs more than the byte loop would: the next try waits a while,
        // twice as long after each such try in a row.
        const char* wideFrom = groups;
        ptrdiff_t wideRest = 64;
        constexpr ptrdiff_t kWideWorth = 16;
        constexpr ptrdiff_t kLongestRest = 8192;
        while (!ConvertBytes<true>(state, end, wideFrom)) {
            const char* const tried = state.p;
            state = DecodeWide(state, end);
            if (state.p - tried >= kWideWorth) {
                wideRest = 64;
            } else {
                wideFrom = state.p + wideRest;
                wideRest = std::min(wideRest * 2, kLongestRest);
            }
        }
        return static_cast<size_t>(state.out - text);
    }
#endif
    ConvertBytes<false>(state, end, nullptr);
    return static_cast<size_t>(state.out - text);
}

} // namespace

size_t RtfToText(std::string_view rtf, char* const text, RtfDecoder decoder)
{
    constexpr std::string_view kSignature = "{\\rtf";
    if (!rtf.starts_with(kSignature)) {
        if (!rtf.empty())
            std::memcpy(text, rtf.data(), rtf.size());
        return rtf.size();
    }
    const size_t firstGroup = rtf.find('{', kSignature.size());
    if (firstGroup == std::string_view::npos)
        return 0;
    const char* const groups = rtf.data() + firstGroup;
    const char* const end = rtf.data() + rtf.size();
    static const bool portableRun = std::getenv("ORRELIN_PORTABLE_PATHS") != nullptr;
    const bool wide = decoder == RtfDecoder::Wide || (decoder == RtfDecoder::Fastest && !portableRun);
    if (wide && HasWideDecoder())
        return ConvertGroups<true>(groups, end, text);
    return ConvertGroups<false>(groups, end, text);
}

} // namespace orrelin
