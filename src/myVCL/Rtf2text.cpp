#include "myVCL/Rtf2text.h"

#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

WordAction ActionOf(std::string_view name) noexcept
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

size_t RtfToText(std::string_view rtf, char* const text)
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

    char* out = text;
    const char* p = rtf.data() + firstGroup;
    const char* const end = rtf.data() + rtf.size();
    // Just after the last "{" that opens a group: a destination named there owns that group.
    const char* groupStart = nullptr;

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
    return static_cast<size_t>(out - text);
}

} // namespace orrelin
