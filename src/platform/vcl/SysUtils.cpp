/*
 * String helpers for code page 932 byte strings, plus number parsing. Case folding goes through
 * one character walk, FoldEach, which hands a letter rule the first byte of a character and steps
 * over the trail byte. Byte comparison rests on CompareStr; the Ansi comparisons go through
 * Collate, which asks a Japanese collator first and falls back to bytes on a tie. Number parsing
 * has a single digit loop in TryStrToInt64; the 32-bit functions narrow its result, and the
 * StrToInt and Def variants differ only in how they report failure.
 */
#include "platform/vcl/SysUtils.h"

#include "platform/win/Codepage932.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace vcl {

// The scan starts at byte 0 because a trail byte can have the same value as a lead byte or an
// ASCII letter, so a byte cannot be judged alone. `index` must not exceed text.size(), since the
// loop reads text[i] up to it.
TMbcsByteType ByteType(std::string_view text, size_t index)
{
    size_t i = 0;
    while (i < index) {
        if (win::IsDBCSLeadByte(text[i]) && i + 1 < text.size())
            i += 2;
        else
            ++i;
    }
    // Stepping over `index` means it was the second half of a pair: for the bytes 82 A0 and index
    // 1, i jumps from 0 to 2.
    if (i > index)
        return TMbcsByteType::mbTrailByte;
    // A lead byte that ends the text has no partner and counts as a single byte.
    if (index < text.size() && win::IsDBCSLeadByte(text[index]) && index + 1 < text.size())
        return TMbcsByteType::mbLeadByte;
    return TMbcsByteType::mbSingleByte;
}

std::string_view CutAtByteLimit(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // Here limit < text.size(), so text[i] stays in range. With two double-byte characters and
    // limit 3, i reaches 2, the next step would end at 4, and 2 bytes are returned. The result is
    // a view into the caller's bytes.
    size_t i = 0;
    while (i < limit) {
        const size_t step = win::IsDBCSLeadByte(text[i]) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return text.substr(0, i);
}

namespace {

// Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and would
// count as blanks. Trail bytes of code page 932 start at 0x40, so trimming from the right cannot
// eat half a character.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// `fold` gets the whole string and the index of a character's first byte. It may change bytes in
// place but must keep the length, as the loop goes on by index.
template <typename Fold>
std::string FoldEach(std::string_view s, Fold&& fold)
{
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        if (win::IsDBCSLeadByte(out[i]) && i + 1 < out.size()) {
            fold(out, i);
            ++i;
        } else {
            fold(out, i);
        }
    }
    return out;
}

void AsciiUpper(std::string& s, size_t i)
{
    if (s[i] >= 'a' && s[i] <= 'z')
        s[i] = static_cast<char>(s[i] - 'a' + 'A');
}
void AsciiLower(std::string& s, size_t i)
{
    if (s[i] >= 'A' && s[i] <= 'Z')
        s[i] = static_cast<char>(s[i] - 'A' + 'a');
}

// Full-width Latin letters: Ａ-Ｚ are 0x8260-0x8279, ａ-ｚ are 0x8281-0x829A.
void WideUpper(std::string& s, size_t i)
{
    if (static_cast<unsigned char>(s[i]) == 0x82 && i + 1 < s.size()) {
        const auto t = static_cast<unsigned char>(s[i + 1]);
        // Upper and lower case lie 0x21 apart in the trail byte: 0x81 becomes 0x60 and 0x9A
        // becomes 0x79. Other characters under lead byte 0x82 fall outside the range and stay as
        // they are.
        if (t >= 0x81 && t <= 0x9A)
            s[i + 1] = static_cast<char>(t - 0x21);
    } else {
        AsciiUpper(s, i);
    }
}
void WideLower(std::string& s, size_t i)
{
    if (static_cast<unsigned char>(s[i]) == 0x82 && i + 1 < s.size()) {
        const auto t = static_cast<unsigned char>(s[i + 1]);
        if (t >= 0x60 && t <= 0x79)
            s[i + 1] = static_cast<char>(t + 0x21);
    } else {
        AsciiLower(s, i);
    }
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Each thread builds its own pair on its first call, so no QCollator is shared between threads and
// none is set up anew for each comparison.
QCollator& Collator(bool ignoreCase)
{
    thread_local QCollator sensitive = [] {
        QCollator c(QLocale(QLocale::Japanese, QLocale::Japan));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local QCollator insensitive = [] {
        QCollator c(QLocale(QLocale::Japanese, QLocale::Japan));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return ignoreCase ? insensitive : sensitive;
}

int Collate(std::string_view a, std::string_view b, bool ignoreCase)
{
    const int r = Collator(ignoreCase).compare(win::SjisToQString(a), win::SjisToQString(b));
    if (r != 0)
        return Sign(r);
    // The collation also takes hiragana and katakana, half and full width, and texts differing
    // only in control characters for equal; the system's comparison ignores case only. Such
    // texts are ordered by their case-folded bytes, so that the order stays total.
    if (ignoreCase)
        return CompareStr(AnsiUpperCase(a), AnsiUpperCase(b));
    return CompareStr(a, b);
}

} // namespace

std::string TrimLeft(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    // Stopping at b keeps a text made of blanks alone from running past its start; it gives an
    // empty string.
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) { return FoldEach(s, AsciiUpper); }
std::string LowerCase(std::string_view s) { return FoldEach(s, AsciiLower); }
std::string AnsiUpperCase(std::string_view s) { return FoldEach(s, WideUpper); }
std::string AnsiLowerCase(std::string_view s) { return FoldEach(s, WideLower); }

// Bytes compare as unsigned values, so double-byte characters sort after ASCII, and a text sorts
// after its own prefix.
int CompareStr(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

int CompareText(std::string_view a, std::string_view b)
{
    // Folding to upper rather than lower case decides where the signs between 'Z' and 'a' go: "a"
    // sorts before "_", as 0x41 is below 0x5F.
    const std::string ua = UpperCase(a), ub = UpperCase(b);
    return Sign(std::string_view(ua).compare(ub));
}

// Folding never changes the length, so texts of different size cannot match and the two folded
// copies are saved.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareStr(std::string_view a, std::string_view b) { return Collate(a, b, false); }
int AnsiCompareText(std::string_view a, std::string_view b) { return Collate(a, b, true); }
// Needs a tie in the collation and equal case-folded bytes, so "A" and its full-width form are not
// the same text.
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

std::string AdjustLineBreaks(std::string_view s)
{
    std::string out;
    // A guess at growth, one added byte per 32; a text with more lone breaks just reallocates.
    out.reserve(s.size() + s.size() / 32);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r') {
            out += "\r\n";
            // The LF of a pair is swallowed so that it does not count as a second break: CR LF LF
            // gives two breaks, not three.
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool LineBreaksAdjusted(std::string_view s) noexcept
{
    // Every LF follows a CR and every CR comes before an LF.
    for (size_t i = s.find('\n'); i != std::string_view::npos; i = s.find('\n', i + 1)) {
        if (i == 0 || s[i - 1] != '\r')
            return false;
    }
    // The first loop alone would accept CR CR LF, whose LF does follow a CR; this one finds the
    // first CR without an LF.
    for (size_t i = s.find('\r'); i != std::string_view::npos; i = s.find('\r', i + 1)) {
        if (i + 1 == s.size() || s[i + 1] != '\n')
            return false;
    }
    return true;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::optional<int64_t> TryStrToInt64(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    // The sign comes before the hexadecimal prefix: "-$10" is -16, while "$-10" fails at the '-'.
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Nothing left to read: an empty text, blanks, a lone sign or a lone prefix is no number.
    // Trailing blanks fail too, in the digit loop.
    if (i >= s.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (hex) {
            // If any of the top four bits is set, the shift below would push it out.
            if (value > (UINT64_MAX >> 4))
                return std::nullopt;
            value = value << 4 | digit;
        } else {
            // Tested before multiplying, so that value * 10 + digit stays within 2^63. After
            // 922337203685477580 a digit 8 still passes, giving exactly 2^63, while a 9 is
            // refused.
            if (value > (static_cast<uint64_t>(INT64_MAX) + 1 - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    // 2^63 itself is allowed with a minus sign only. Hexadecimal skips this test and may use all
    // 64 bits, so sixteen F digits come out as -1.
    if (!hex && value > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0))
        return std::nullopt;
    // Negated in unsigned arithmetic: "-9223372036854775808" is the one value whose magnitude
    // has no positive counterpart.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

std::optional<int32_t> TryStrToInt(std::string_view s)
{
    // Skips blanks and sign just as TryStrToInt64 does, only to learn whether the number is
    // hexadecimal; the two must agree on the syntax, or the wrong range rule below would apply.
    const std::string_view body = [&] {
        std::string_view t = s;
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        if (!t.empty() && (t.front() == '+' || t.front() == '-'))
            t.remove_prefix(1);
        return t;
    }();
    const bool hex = !body.empty() && (body.front() == '$' || (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')));
    const auto v = TryStrToInt64(s);
    if (!v)
        return std::nullopt;
    if (hex) {
        // Up to 32 bits, wrapping into the signed range as a 32-bit register does.
        const uint64_t magnitude = static_cast<uint64_t>(*v < 0 ? -*v : *v);
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
        // "$FFFFFFFF" arrives as 4294967295 and keeps its low 32 bits, which read as -1;
        // "$7FFFFFFF" stays positive.
        return static_cast<int32_t>(static_cast<uint32_t>(*v));
    }
    if (*v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

int32_t StrToInt(std::string_view s)
{
    // A number too large for 32 bits raises the same error as a text that is no number.
    if (const auto v = TryStrToInt(s))
        return *v;
    using namespace win::literals;
    throw EConvertError("'" + std::string(s) + "' は整数ではありません"_sj);
}

// The default also stands in for a number out of range, so the caller cannot tell it from a parsed
// value.
int32_t StrToIntDef(std::string_view s, int32_t defaultValue) { return TryStrToInt(s).value_or(defaultValue); }

int64_t StrToInt64Def(std::string_view s, int64_t defaultValue) { return TryStrToInt64(s).value_or(defaultValue); }

} // namespace vcl
