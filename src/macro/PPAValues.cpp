/*
 * Converts the script's tokens and texts to values, narrows reals to integers and raises the
 * interpreter's errors. TextToInt and TextToReal answer nothing for a bad text and leave the
 * decision to the caller. TruncToInt, CheckedReal and DecodeStringToken end in Fail instead, which
 * builds its text with Message and throws EPoorPascal. RoundToInt goes through TruncToInt and so
 * shares its range check, while IntegerView clamps because it may not throw.
 */
#include "macro/PPAValues.h"

#include "macro/PPA.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orrelin::ppa {

std::optional<int64_t> TextToInt(std::string_view text)
{
    // The platform's conversion also reads a C-style "0x" prefix; the macro language knows only
    // "$" for hexadecimal.
    std::string_view body = text;
    // body is only a probe for the prefix: " -0x10" strips down to "0x10" and is refused, while an
    // accepted text goes to the conversion whole, blanks and sign included.
    while (!body.empty() && body.front() == ' ')
        body.remove_prefix(1);
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X'))
        return std::nullopt;
    return vcl::TryStrToInt64(text);
}

std::optional<double> TextToReal(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // trimmed as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    bool negative = false;
    // from_chars takes no leading "+", so the sign is removed here and a minus is put back on the
    // result. Only one sign goes: "+-5" fails below for want of digits.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only the decimal form: from_chars alone would take "inf", "nan" and hexadecimal floats.
    std::size_t i = 0, digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // Digits on either side of the point count together, so "5." and ".5" pass while "." and "e5"
    // do not.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside the range of a double, such as "1e999", is reported as an error by
    // from_chars and gives nothing rather than infinity.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

int64_t IntLiteral(std::string_view token)
{
    // The characters are not checked here, so the token must hold only digits of its base after
    // the optional "$".
    uint64_t value = 0;
    if (!token.empty() && token.front() == '$') {
        token.remove_prefix(1);
        for (char c : token) {
            const unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
            // A larger value would lose its top bits in the shift. Sixteen digits still fit and
            // fill the sign bit too, so "$FFFFFFFFFFFFFFFF" gives -1; a further digit gives 0.
            if (value > (std::numeric_limits<uint64_t>::max() >> 4))
                return 0;
            value = value << 4 | digit;
        }
        return static_cast<int64_t>(value);
    }
    for (char c : token) {
        const auto digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so the product cannot wrap: 9223372036854775807 passes and
        // 9223372036854775808 gives 0.
        if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return static_cast<int64_t>(value);
}

int64_t TruncToInt(double value)
{
    // 2^63 is exact as a double, and no double lies between -2^63 - 1 and -2^63.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        Fail(kInvalidReal);
    return static_cast<int64_t>(value);
}

int64_t IntegerView(double value) noexcept
{
    // Must come first: a NaN passes neither bound below and would reach the cast, whose result is
    // then undefined.
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t RoundToInt(double value)
{
    // The default rounding mode rounds a half to the even neighbour.
    return TruncToInt(std::nearbyint(value));
}

double CheckedReal(double value)
{
    if (std::isnan(value))
        Fail(kInvalidReal);
    if (std::isinf(value))
        Fail(kRealOverflow);
    return value;
}

std::string ZeroTerminated(std::string text)
{
    if (const auto zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

std::string DecodeStringToken(std::string_view token)
{
    // The size test keeps a lone quote out, for which size() - 2 would wrap around.
    if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
        std::string out;
        out.reserve(token.size() - 2);
        const std::string_view inner = token.substr(1, token.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            out += inner[i];
            // A doubled quote stands for one, so the token 'it''s' decodes to it's.
            if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
                ++i;
        }
        return out;
    }
    if (token.empty() || token.front() != '#')
        return std::string(token);
    std::optional<int64_t> code;
    if (token.size() > 1 && token[1] == '$') {
        // At most three characters after the prefix are read: "#$41" becomes "$41", code 65, the
        // text "A".
        const std::string digits = "$" + std::string(token.substr(2, 3));
        code = vcl::TryStrToInt64(digits);
        if (!code)
            Fail(kNotInteger, digits);
    } else {
        const std::string_view digits = token.substr(1, 3);
        code = vcl::TryStrToInt64(digits);
        if (!code)
            Fail(kNotInteger, digits);
    }
    // A code beyond one byte, such as "#300", gives an empty text, whereas "#0" gives a text of
    // one zero byte.
    if (*code < 0 || *code >= 256)
        return {};
    return std::string(1, static_cast<char>(*code));
}

std::string Message(const char* utf8Pattern, std::string_view argument)
{
    // Only the pattern is converted; the argument goes in byte for byte and so must already be in
    // code page 932.
    std::string text = win::Utf8ToSjis(utf8Pattern);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

void Fail(const char* utf8Pattern, std::string_view argument)
{
    throw EPoorPascal(Message(utf8Pattern, argument));
}

} // namespace orrelin::ppa
