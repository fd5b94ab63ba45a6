#pragma once
// String and number helpers of the class library the program was written against, on code
// page 932 byte strings. Every scan steps over a double-byte character as one, so a trail
// byte is never folded, trimmed or matched on its own.

#include "platform/win/Exception.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// A text that is no number, date or colour of the expected form.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

enum class TMbcsByteType { mbSingleByte, mbLeadByte, mbTrailByte };

// The kind of the byte at `index`, found by scanning from the start of `text`.
TMbcsByteType ByteType(std::string_view text, size_t index);
// `text` cut to at most `limit` bytes without splitting a double-byte character.
std::string_view CutAtByteLimit(std::string_view text, size_t limit);

// Blanks and control characters (bytes up to 0x20) removed from the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// ASCII letters folded; the bytes of double-byte characters are left alone.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Also the full-width Latin letters (Ａ-Ｚ, ａ-ｚ) are folded, as the Japanese system does.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Byte comparisons (<0, 0, >0): CompareText ignores the case of ASCII letters.
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Comparisons in the Japanese collation of the user's locale, the second ignoring case.
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// CR LF, a lone CR and a lone LF all become CR LF.
std::string AdjustLineBreaks(std::string_view s);
// True when every line break of `s` is already CR LF, so that AdjustLineBreaks would copy it as it is.
bool LineBreaksAdjusted(std::string_view s) noexcept;

std::string IntToStr(int64_t value);
// Decimal, or hexadecimal after "$", "0x" or "0X"; an optional sign; leading blanks allowed.
// Hexadecimal takes up to 32 bits and wraps ("$FFFFFFFF" is -1); decimal must fit 32 bits.
std::optional<int32_t> TryStrToInt(std::string_view s);
int32_t StrToInt(std::string_view s);  // raises EConvertError
int32_t StrToIntDef(std::string_view s, int32_t defaultValue);
std::optional<int64_t> TryStrToInt64(std::string_view s);
int64_t StrToInt64Def(std::string_view s, int64_t defaultValue);
// The value of a hexadecimal digit of either case; -1 for any other byte.
constexpr int HexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace vcl
