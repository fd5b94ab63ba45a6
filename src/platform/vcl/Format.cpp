/*
 * Builds the class library's texts from integers, byte strings and doubles. Format walks its
 * format string once through a ConversionReader, which holds both the position in the string and
 * the number of the next argument. The floating-point functions first deal with NaN and infinity,
 * then expand the double into a Decimal, and all rounding works on those digits. An empty picture
 * goes to GeneralForm; otherwise a section is parsed into a Picture, PlaceDigits rounds and lays
 * out the digits for it, and Render merges them with the literal text.
 */
#include "platform/vcl/Format.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace vcl {

using namespace win::literals;

namespace {

// Must not return: Convert relies on it to end its default case without a value.
[[noreturn]] void InvalidFormat(std::string_view format)
{
    throw EConvertError("書式 '"_sj + std::string(format) + "' が正しくないか、引数と合いません"_sj);
}

// Raised when the argument counter is past the end of the list, through too few arguments or too
// large an explicit index.
[[noreturn]] void MissingArgument(std::string_view format)
{
    throw EConvertError("書式 '"_sj + std::string(format) + "' の引数が足りません"_sj);
}

// Cursor over one Format call. It owns neither the format nor the arguments, so it must not
// outlive that call. Width, precision and value share one argument counter, so the order in which
// AppendConversion reads them decides which argument each one gets.
class ConversionReader {
public:
    ConversionReader(std::string_view format, std::initializer_list<FormatArg> args) : format_(format), args_(args) {}

    bool AtEnd() const { return pos_ >= format_.size(); }
    // The '\0' at the end matches no digit or marker, so callers can test the next byte without
    // checking for the end first.
    char Peek() const { return AtEnd() ? '\0' : format_[pos_]; }
    // Running out here is how a conversion cut short is caught: in "%5" the width is read, then
    // the missing type letter raises the error.
    char Take()
    {
        if (AtEnd())
            InvalidFormat(format_);
        return format_[pos_++];
    }

    // Digits of a width, precision or index; bounded so that a slip in a format cannot ask for
    // gigabytes of padding.
    std::optional<int> Number()
    {
        if (Peek() < '0' || Peek() > '9')
            return std::nullopt;
        int value = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            value = value * 10 + (format_[pos_++] - '0');
            // Tested after each digit, so the value stays below 10000000 and the int cannot
            // overflow however long the run of digits is.
            if (value > 999999)
                InvalidFormat(format_);
        }
        return value;
    }

    const FormatArg& NextArg()
    {
        if (next_ >= args_.size())
            MissingArgument(format_);
        return args_.begin()[next_++];
    }
    // An index past the list is not noticed here but by the following NextArg.
    void SetNext(size_t index) { next_ = index; }

    // A width or precision: digits, or "*" taking the next argument (a negative one counts as none).
    std::optional<int> Amount()
    {
        if (Peek() != '*')
            return Number();
        ++pos_;
        const FormatArg& arg = NextArg();
        if (!arg.IsInteger())
            InvalidFormat(format_);
        // The argument has been consumed by now, so a negative amount still uses up its place in
        // the list.
        if (arg.Integer() < 0)
            return std::nullopt;
        if (arg.Integer() > 999999)
            InvalidFormat(format_);
        return static_cast<int>(arg.Integer());
    }

    std::string_view Whole() const { return format_; }

private:
    std::string_view format_;
    std::initializer_list<FormatArg> args_;
    size_t pos_ = 0;
    size_t next_ = 0;
};

// Negating as unsigned keeps INT64_MIN defined: it gives 9223372036854775808, which an int64_t
// cannot hold.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// The bit pattern the class library shows for "%u" and "%x": 32 bits for a narrow negative value.
uint64_t UnsignedBits(const FormatArg& arg)
{
    // Narrowing to 32 bits before widening stops the sign from spreading: -1 gives 4294967295 and
    // not 18446744073709551615.
    if (arg.Narrow() && arg.Integer() < 0)
        return static_cast<uint32_t>(static_cast<int32_t>(arg.Integer()));
    return static_cast<uint64_t>(arg.Integer());
}

std::string Digits(uint64_t value, unsigned base)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    // The body runs at least once, so zero gives "0" and not an empty text.
    do {
        s.insert(s.begin(), kDigits[value % base]);
        value /= base;
    } while (value != 0);
    return s;
}

std::string ZeroPadded(std::string digits, std::optional<int> precision)
{
    // The test for a positive precision guards the cast: a negative one, which IntToHex can pass
    // on, would become a huge size_t.
    if (precision && *precision > 0 && digits.size() < static_cast<size_t>(*precision))
        digits.insert(0, static_cast<size_t>(*precision) - digits.size(), '0');
    return digits;
}

std::string Convert(char type, const FormatArg& arg, std::optional<int> precision, std::string_view format)
{
    switch (type) {
    case 'd':
    case 'D':
        if (!arg.IsInteger())
            InvalidFormat(format);
        // The sign is added after padding and does not count as a digit: -5 with precision 3 is
        // "-005".
        return (arg.Integer() < 0 ? "-" : "") + ZeroPadded(Digits(Magnitude(arg.Integer()), 10), precision);
    case 'u':
    case 'U':
        if (!arg.IsInteger())
            InvalidFormat(format);
        return ZeroPadded(Digits(UnsignedBits(arg), 10), precision);
    case 'x':
    case 'X':
        if (!arg.IsInteger())
            InvalidFormat(format);
        return ZeroPadded(Digits(UnsignedBits(arg), 16), precision);
    case 's':
    case 'S':
        if (!arg.IsText())
            InvalidFormat(format);
        return std::string(precision ? CutAtByteLimit(arg.Text(), static_cast<size_t>(*precision)) : arg.Text());
    default:
        InvalidFormat(format);
    }
}

// One conversion after its "%": [index:][-][width][.precision]type.
void AppendConversion(ConversionReader& in, std::string& out)
{
    bool left = false;
    std::optional<int> width;
    bool widthRead = false;
    // A leading number is ambiguous until the byte after it is seen. In "%1:5d" the 1 selects the
    // second argument and the 5 is read as the width further down; in "%5d" the 5 is the width
    // itself.
    if (const auto number = in.Number()) {
        if (in.Peek() == ':') {
            in.Take();
            in.SetNext(static_cast<size_t>(*number));
        } else {
            width = number;
            widthRead = true;
        }
    }
    if (!widthRead) {
        if (in.Peek() == '-') {
            in.Take();
            left = true;
        }
        width = in.Amount();
    }
    std::optional<int> precision;
    if (in.Peek() == '.') {
        in.Take();
        // A bare "." means precision 0, while a negative "*" argument leaves the precision unset.
        precision = in.Peek() == '*' ? in.Amount() : in.Number().value_or(0);
    }
    const char type = in.Take();
    // The value is taken last, so "%*.*d" uses up width, precision and value in that order.
    const std::string text = Convert(type, in.NextArg(), precision, in.Whole());
    // The comparison keeps the subtraction from wrapping; a text longer than the width is left
    // whole.
    const size_t pad = width && text.size() < static_cast<size_t>(*width) ? *width - text.size() : 0;
    if (!left)
        out.append(pad, ' ');
    out += text;
    if (left)
        out.append(pad, ' ');
}

// |value| = 0.d1d2d3... x 10^exponent; no leading or trailing zeros in `digits`, empty for zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool negative = false;

    bool IsZero() const { return digits.empty(); }
};

// The exact decimal expansion: every double has at most 1074 fraction digits, so rounding happens
// only once, at the place the caller asks for, and a true half rounds away from zero.
Decimal ExactDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    // The largest double needs 309 integer digits, the point, 1100 decimals and the final NUL,
    // 1411 bytes in all. Each thread has its own buffer, so calls in different threads do not
    // disturb each other.
    static thread_local std::vector<char> buffer(1500);
    std::snprintf(buffer.data(), buffer.size(), "%.1100f", std::fabs(value));
    const std::string_view text(buffer.data());
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = text.substr(point + 1);
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    if (!whole.empty()) {
        d.exponent = static_cast<int>(whole.size());
        d.digits.assign(whole);
        d.digits.append(fraction);
    } else {
        // Each zero after the point lowers the exponent by one. For the value zero all 1100
        // decimals are skipped, which leaves no digits and exponent -1100.
        size_t zeros = 0;
        while (zeros < fraction.size() && fraction[zeros] == '0')
            ++zeros;
        d.exponent = -static_cast<int>(zeros);
        d.digits.assign(fraction.substr(zeros));
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `count` significant digits, a half rounding away from zero.
void RoundToDigits(Decimal& d, int count)
{
    if (d.IsZero() || count >= static_cast<int>(d.digits.size()))
        return;
    // A negative count means the value is below a tenth of the last place kept, so it becomes
    // zero. A count of 0 must still look at the first digit: 0.0078125 to two decimals has
    // exponent -2 and count 0, and its 7 rounds up to 0.01.
    if (count < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(count)] >= '5';
    d.digits.resize(static_cast<size_t>(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
            d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // Restores the rule against trailing zeros. If no digit is left the value has become zero,
    // though its sign flag stays.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Places outside the stored digits read as '0' on either side, which supplies the zeros of 100
// (digits "1", exponent 3) and the one after the point in 0.03125.
char DigitAt(const Decimal& d, int index)
{
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

std::string GeneralForm(Decimal d, int precision)
{
    // Rounding comes first because a carry can change the exponent that picks the form below. With
    // precision 15, 1E14 has exponent 15 and prints in full, while 1E15 has exponent 16 and prints
    // as "1E15".
    RoundToDigits(d, precision);
    if (d.IsZero())
        return "0";
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent > precision || d.exponent < -3) {
        out += d.digits[0];
        if (n > 1)
            out += "." + d.digits.substr(1);
        // Decimal puts the point before the first digit and the scientific form after it, hence
        // one less.
        const int e = d.exponent - 1;
        out += "E" + std::string(e < 0 ? "-" : "") + std::to_string(std::abs(e));
    } else if (d.exponent <= 0) {
        out += "0." + std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
    } else {
        for (int i = 0; i < d.exponent; ++i)
            out += DigitAt(d, i);
        if (n > d.exponent)
            out += "." + d.digits.substr(static_cast<size_t>(d.exponent));
    }
    return out;
}

std::optional<std::string> NonFiniteText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return std::nullopt;
}

struct PictureItem {
    enum Kind { IntDigit, FracDigit, Point, Literal, Exponent } kind;
    bool zero = false;    // "0" rather than "#"
    std::string text;     // literal text, or the exponent letter
};

// One parsed section. "#,##0.0#" has intDigits 4, firstIntZero 3, fracDigits 2 and lastFracZero 0;
// an index of -1 means that side has no "0".
struct Picture {
    std::vector<PictureItem> items;
    int intDigits = 0;
    int fracDigits = 0;
    int firstIntZero = -1;  // index among the integer placeholders
    int lastFracZero = -1;  // index among the fraction placeholders
    bool thousands = false;
    bool scientific = false;
    bool exponentSign = false;  // "E+": the sign is always shown
    int exponentDigits = 0;
};

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Splits at ";" outside quoted text.
std::vector<std::string_view> Sections(std::string_view format)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (win::IsDBCSLeadByte(c) && i + 1 < format.size()) {
            ++i;
        } else if (quote) {
            if (c == quote)
                quote = 0;
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

Picture ParsePicture(std::string_view section)
{
    Picture p;
    bool afterPoint = false;
    bool afterExponent = false;  // what follows the exponent's digits is plain text
    auto literal = [&](std::string_view text) {
        if (p.items.empty() || p.items.back().kind != PictureItem::Literal)
            p.items.push_back({PictureItem::Literal, false, {}});
        p.items.back().text += text;
    };
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        // A trail byte can have the value of "E" or "e", so the pair must be taken before the
        // tests for format characters.
        if (win::IsDBCSLeadByte(c) && i + 1 < section.size()) {
            literal(section.substr(i++, 2));
        } else if (IsQuote(c)) {
            // Without a closing quote find gives npos, and min turns that into the section's end,
            // so the rest is literal.
            const size_t end = std::min(section.find(c, i + 1), section.size());
            literal(section.substr(i + 1, end - i - 1));
            i = end;
        } else if (afterExponent) {
            literal(section.substr(i, 1));
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                if (c == '0')
                    p.lastFracZero = p.fracDigits;
                ++p.fracDigits;
                p.items.push_back({PictureItem::FracDigit, c == '0', {}});
            } else {
                if (c == '0' && p.firstIntZero < 0)
                    p.firstIntZero = p.intDigits;
                ++p.intDigits;
                p.items.push_back({PictureItem::IntDigit, c == '0', {}});
            }
        } else if (c == '.') {
            if (!afterPoint)
                p.items.push_back({PictureItem::Point, false, {}});
            afterPoint = true;
        } else if (c == ',') {
            // The comma leaves no item behind and may stand anywhere before the exponent; Render
            // works out where the separators go.
            p.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
            p.scientific = true;
            p.exponentSign = section[i + 1] == '+';
            ++i;
            // A fifth zero is left in the section and copied as text.
            while (i + 1 < section.size() && section[i + 1] == '0' && p.exponentDigits < 4) {
                ++p.exponentDigits;
                ++i;
            }
            p.items.push_back({PictureItem::Exponent, false, std::string(1, c)});
            afterExponent = true;
        } else {
            literal(section.substr(i, 1));
        }
    }
    return p;
}

// Decimal texts of the integer and fraction places that a picture shows, and the exponent.
struct Placed {
    std::string whole;     // no leading zeros beyond what the picture asks for
    std::string fraction;  // exactly fracDigits digits
    int exponent = 0;
    bool zero = true;
};

Placed PlaceDigits(const Picture& p, Decimal d)
{
    // Eighteen significant digits at most, as many as the class library's decimal conversion keeps.
    constexpr int kPrecision = 18;
    Placed out;
    if (p.scientific) {
        // 12345 in "0.00E+00" keeps three digits, "123", and its exponent is 5 - 1 = 4, which
        // gives "1.23E+04". The lower limit keeps one digit even for a picture without
        // placeholders.
        RoundToDigits(d, std::clamp(p.intDigits + p.fracDigits, 1, kPrecision));
        out.zero = d.IsZero();
        out.exponent = out.zero ? 0 : d.exponent - p.intDigits;
        for (int i = 0; i < p.intDigits; ++i)
            out.whole += DigitAt(d, i);
        for (int i = 0; i < p.fracDigits; ++i)
            out.fraction += DigitAt(d, p.intDigits + i);
        return out;
    }
    // The exponent plus the decimals is the number of digits down to the last decimal place: 9.75
    // in "0.0" keeps 1 + 1 = 2 and becomes 9.8. The loops below read the exponent again because a
    // carry may have raised it.
    RoundToDigits(d, std::min(d.exponent + p.fracDigits, kPrecision));
    out.zero = d.IsZero();
    for (int i = 0; i < d.exponent; ++i)
        out.whole += DigitAt(d, i);
    for (int i = 0; i < p.fracDigits; ++i)
        out.fraction += DigitAt(d, d.exponent + i);
    // The first "0" and every placeholder to its right demand a digit: "#00" needs 3 - 1 = 2, so 5
    // becomes "05". Without a "0" a value below 1 has no integer digits, and 0.5 in "#.0" gives
    // ".5".
    const int minWhole = p.firstIntZero < 0 ? 0 : p.intDigits - p.firstIntZero;
    if (static_cast<int>(out.whole.size()) < minWhole)
        out.whole.insert(0, static_cast<size_t>(minWhole) - out.whole.size(), '0');
    return out;
}

std::string Render(const Picture& p, const Placed& placed)
{
    std::string out;
    const int length = static_cast<int>(placed.whole.size());
    auto emitWhole = [&](int from, int to) {
        for (int i = std::max(from, 0); i < to; ++i) {
            out += placed.whole[static_cast<size_t>(i)];
            const int fromRight = length - i - 1;
            if (p.thousands && !p.scientific && fromRight > 0 && fromRight % 3 == 0)
                out += ',';
        }
    };
    // The last decimal to show is the last "0" placeholder or the last nonzero digit, whichever
    // lies further right. In "0.0##" 2 gives "2.0"; in "0.##" it stays -1 and the point is dropped
    // too.
    int lastShown = p.lastFracZero;
    for (int i = 0; i < static_cast<int>(placed.fraction.size()); ++i)
        if (placed.fraction[static_cast<size_t>(i)] != '0')
            lastShown = std::max(lastShown, i);
    int intPlace = 0, fracPlace = 0;
    for (const PictureItem& item : p.items) {
        switch (item.kind) {
        case PictureItem::IntDigit: {
            // Placeholders are aligned to the right of the digits; the first also takes any surplus.
            const int at = length - p.intDigits + intPlace;
            // 12345 in "00-00" puts the first placeholder at 5 - 4 = 1, so it emits "12" and the
            // others complete "123-45". With fewer digits than placeholders `at` is negative and
            // nothing is emitted.
            emitWhole(intPlace == 0 ? 0 : at, at + 1);
            ++intPlace;
            break;
        }
        case PictureItem::Point:
            // ".00" has no integer placeholder to carry the integer digits, so they are written
            // here: 12.5 gives "12.50".
            if (p.intDigits == 0)
                emitWhole(0, length);
            if (lastShown >= 0)
                out += '.';
            break;
        case PictureItem::FracDigit:
            if (fracPlace <= lastShown)
                out += placed.fraction[static_cast<size_t>(fracPlace)];
            ++fracPlace;
            break;
        case PictureItem::Exponent: {
            out += item.text;
            if (placed.exponent < 0)
                out += '-';
            else if (p.exponentSign)
                out += '+';
            std::string digits = std::to_string(std::abs(placed.exponent));
            if (static_cast<int>(digits.size()) < p.exponentDigits)
                digits.insert(0, static_cast<size_t>(p.exponentDigits) - digits.size(), '0');
            out += digits;
            break;
        }
        case PictureItem::Literal:
            out += item.text;
            break;
        }
    }
    return out;
}

std::string FormatDecimal(std::string_view format, const Decimal& value, int generalPrecision)
{
    if (format.empty())
        return GeneralForm(value, generalPrecision);
    const std::vector<std::string_view> sections = Sections(format);
    auto section = [&](size_t i) -> std::optional<std::string_view> {
        // Treating an empty section like a missing one is what makes the fallback to the first
        // section work.
        if (i < sections.size() && !sections[i].empty())
            return sections[i];
        return std::nullopt;
    };
    const auto zeroSection = section(2);
    if (value.IsZero() && zeroSection) {
        const Picture p = ParsePicture(*zeroSection);
        return Render(p, PlaceDigits(p, value));
    }
    const auto negativeSection = value.negative && !value.IsZero() ? section(1) : std::nullopt;
    const Picture p = ParsePicture(negativeSection.value_or(sections[0]));
    const Placed placed = PlaceDigits(p, value);
    // The zero section also serves values that only round to zero: -0.001 in "0.00;(0.00);'none'"
    // gives "none". A fresh Decimal keeps the old digits from showing in a zero section with more
    // decimals.
    if (placed.zero && zeroSection) {
        const Picture z = ParsePicture(*zeroSection);
        return Render(z, PlaceDigits(z, Decimal{}));
    }
    // The sign belongs to the first section only; a value that rounds to zero shows none.
    const bool sign = value.negative && !negativeSection && !placed.zero;
    return (sign ? "-" : "") + Render(p, placed);
}

} // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args)
{
    ConversionReader in(format, args);
    std::string out;
    out.reserve(format.size() + 16);
    // A trail byte is never "%" (0x25 is below every trail byte), so a byte scan is safe here.
    while (!in.AtEnd()) {
        const char c = in.Take();
        if (c != '%') {
            out += c;
        } else if (in.Peek() == '%') {
            out += in.Take();
        } else {
            // A lone "%" at the very end also comes here, and the reader raises the error when it
            // finds no type letter.
            AppendConversion(in, out);
        }
    }
    return out;
}

std::string IntToHex(int64_t value, int digits)
{
    // The value decides here, whereas "%x" goes by the argument's type: a 64-bit -1 gives 8 digits
    // here and 16 there.
    const uint64_t bits = value < 0 && value >= INT32_MIN ? static_cast<uint32_t>(static_cast<int32_t>(value))
                                                          : static_cast<uint64_t>(value);
    return ZeroPadded(Digits(bits, 16), digits);
}

std::string FloatToStr(double value)
{
    if (auto text = NonFiniteText(value))
        return *text;
    // Fifteen digits cut off the binary tail: 0.1 expands to 0.1000000000000000055... and rounds
    // back to "0.1".
    return GeneralForm(ExactDecimal(value), 15);
}

std::string FormatFloat(std::string_view format, double value)
{
    if (auto text = NonFiniteText(value))
        return *text;
    return FormatDecimal(format, ExactDecimal(value), 15);
}

std::string FormatCurr(std::string_view format, double value)
{
    if (auto text = NonFiniteText(value))
        return *text;
    Decimal amount = ExactDecimal(value);
    // This rounding comes before the picture's own and can change the result: 0.00496 becomes
    // 0.005 and then "0.01" in "0.00", where FormatFloat gives "0.00".
    RoundToDigits(amount, amount.exponent + 4);
    return FormatDecimal(format, amount, 19);
}

} // namespace vcl
