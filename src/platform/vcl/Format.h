#pragma once
// Text formatting of the class library the program was written against, on code page 932 byte
// strings: Format with its %-conversions, hexadecimal and floating-point texts, and the picture
// formats of currency amounts.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace vcl {

// One argument of Format: an integer or a text. A 32-bit signed integer keeps its width, so that
// "%x" and "%u" show a negative one as its 32-bit two's complement ("FFFFFFFF" for -1) as the class
// library does, while a 64-bit one shows 16 digits. A bool counts as 0 or 1. A text is held as a
// view: a FormatArg lives only as an element of Format's argument list.
class FormatArg {
public:
    template <std::integral T>
    FormatArg(T value) noexcept  // NOLINT(google-explicit-constructor)
        : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)),
          narrow_(std::is_signed_v<T> && sizeof(T) <= 4)
    {
    }
    FormatArg(std::string_view text) noexcept : kind_(Kind::Text), text_(text) {}  // NOLINT
    FormatArg(const std::string& text) noexcept : kind_(Kind::Text), text_(text) {}  // NOLINT
    FormatArg(const char* text) noexcept : kind_(Kind::Text), text_(text) {}  // NOLINT
    // A single character is ambiguous (code or text): pass std::string(1, c) instead.
    FormatArg(char) = delete;
    // No system format takes a floating-point value; use FloatToStr.
    FormatArg(double) = delete;

    bool IsInteger() const noexcept { return kind_ == Kind::Integer; }
    bool IsText() const noexcept { return kind_ == Kind::Text; }
    int64_t Integer() const noexcept { return integer_; }
    bool Narrow() const noexcept { return narrow_; }
    std::string_view Text() const noexcept { return text_; }

private:
    enum class Kind { Integer, Text };
    Kind kind_;
    int64_t integer_ = 0;
    bool narrow_ = false;
    std::string_view text_;
};

// Conversions "%[index:][-][width][.precision]type", width and precision also "*" (the next argument);
// "%%" is a percent sign. Types (either case):
//  d  decimal; precision = minimum digits, zero-padded after the sign ("%.2d" of 3 is "03")
//  u  unsigned decimal; x  upper-case hexadecimal; precision = minimum digits for both
//  s  text; precision = maximum bytes, never splitting a double-byte character
// Width pads with blanks on the left, or on the right after "-", counted in bytes. An explicit
// index makes the following implicit arguments continue after it. A wrong type, a missing argument
// or a malformed conversion raises EConvertError naming the format.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// Upper-case hexadecimal with at least `digits` digits. A negative value that fits 32 bits is shown
// as the 8 digits of its 32-bit two's complement (IntToHex(-1, 2) is "FFFFFFFF"); a more negative
// one as the 16 digits of its 64-bit two's complement.
std::string IntToHex(int64_t value, int digits);

// The general form with 15 significant digits: "1.5", "0.1", "100", "-2.5"; scientific form
// ("1E20", "1.5E-7") when the value needs more than 15 integer digits or is below 0.0001 in
// magnitude. Halves round away from zero; "NAN", "INF", "-INF" for the non-finite values.
std::string FloatToStr(double value);

// A picture format: up to three sections "positive;negative;zero" (an empty or missing section
// falls back to the first, which then gets a leading "-" for negative values). In a section:
// "0" a digit, "#" a digit shown only when significant, "." the decimal point, "," thousands
// separators in the integer part, "E+"/"E-"/"e+"/"e-" scientific form followed by up to four "0"
// for the exponent's minimum digits, '...' and "..." literal text; any other character is copied.
// An empty format gives FloatToStr's form.
std::string FormatFloat(std::string_view format, double value);
// FormatFloat of a currency amount: the value is first rounded to four decimals.
std::string FormatCurr(std::string_view format, double value);

} // namespace vcl
