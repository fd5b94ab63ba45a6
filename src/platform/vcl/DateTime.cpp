/*
 * Converts between day-count values and calendar dates, clock times, Qt date-times and code page
 * 932 text. A value holds days from 1899-12-30 in its whole part and the time of day in its
 * fraction, which counts away from zero before that day. Decoding and formatting go through
 * SplitValue, which also rejects values outside the years 1 to 9999; encoding checks the parts
 * first. Formatting walks a format string token by token, while parsing runs a small scanner over
 * year, month, day and then time. Callers pass format settings explicitly, and one shared set is
 * kept in a static.
 */
#include "platform/vcl/DateTime.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace vcl {

using namespace win::literals;

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
constexpr int64_t kFirstDay = -693593;  // 0001-01-01
constexpr int64_t kLastDay = 2958465;   // 9999-12-31
constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01

// Days of the proleptic Gregorian calendar counted from 1970-01-01.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // The year is made to start in March, so that the leap day falls at its end; January and
    // February belong to the year before.
    y -= m <= 2;
    // An era here is a cycle of 400 years, or 146097 days. The adjustment makes the division round
    // down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days before the month, counted from March: April has index 1 and gives (153 + 2) / 5 = 31.
    // The date 1970-01-01 becomes year 1969, index 10, day 306 of that year, and the final result
    // is 0.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, by the same cycles and March-based years. Input 0 gives day 135080
// of cycle 4, year 369 of the cycle and day 306 of the year, which is 1970-01-01.
TDateParts CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // count as the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index from March: day 306 gives 1532 / 153 = 10, which the lines below turn into month
    // 1 of the following calendar year.
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// A value as whole days and milliseconds of the day. Before the epoch the fraction still counts
// forward from midnight, so the day is the value truncated toward zero.
struct Split {
    int64_t day = 0;
    int64_t msec = 0;
    bool valid = false;
};

Split SplitValue(TDateTime value)
{
    Split s;
    // Both limits are exclusive and lie one day outside the range: before the epoch, the first day
    // reaches down to just above kFirstDay - 1. NaN and infinities stop here too, before a
    // conversion to integer.
    if (!std::isfinite(value) || value <= static_cast<double>(kFirstDay - 1) || value >= static_cast<double>(kLastDay + 1))
        return s;
    if (value >= 0) {
        // Rounding the whole value lets a time just short of midnight carry into the next day:
        // 1.9999999999 becomes day 2, 0 ms.
        const auto total = std::llround(value * static_cast<double>(kMSecsPerDay));
        s.day = total / kMSecsPerDay;
        s.msec = total % kMSecsPerDay;
    } else {
        s.day = static_cast<int64_t>(std::trunc(value));
        // For -1.25 the day is -1 and the time 21600000 ms, or 06:00. A fraction that rounds up to
        // a full day is held at the last millisecond, so the day stays as truncated.
        s.msec = std::min<int64_t>(std::llround(std::fabs(value - static_cast<double>(s.day)) * kMSecsPerDay), kMSecsPerDay - 1);
    }
    // Checked again because rounding can carry a value late on the last day past the range.
    s.valid = s.day >= kFirstDay && s.day <= kLastDay;
    return s;
}

// A day and a time of day as a value: the time is added away from zero, as the days count.
TDateTime Combine(TDateTime date, double timeOfDay)
{
    // With 06:00 as 0.25, day 2 gives 2.25 and day -1 gives -1.25, the form SplitValue takes
    // apart.
    return date >= 0 ? date + timeOfDay : date - timeOfDay;
}

double TimeOfDay(TDateTime value) { return std::fabs(value - std::trunc(value)); }

struct Era {
    TDateParts start;
    const char* name;
};

// The eras of the Japanese calendar with the days they began.
constexpr Era kEras[] = {
    {{1868, 1, 1}, "明治"},
    {{1912, 7, 30}, "大正"},
    {{1926, 12, 25}, "昭和"},
    {{1989, 1, 8}, "平成"},
    {{2019, 5, 1}, "令和"},
};

// The last era that began on or before the date, so kEras must stay in ascending order. 1989-01-07
// still finds the third entry and 1989-01-08 the fourth. Null before 1868.
const Era* EraOf(const TDateParts& date)
{
    const Era* found = nullptr;
    for (const Era& era : kEras) {
        const auto& s = era.start;
        if (std::tie(date.Year, date.Month, date.Day) >= std::tie(s.Year, s.Month, s.Day))
            found = &era;
    }
    return found;
}

std::string Padded(int value, size_t digits)
{
    // `digits` is a minimum width; a longer number is not cut.
    std::string s = std::to_string(value);
    if (s.size() < digits)
        s.insert(0, digits - s.size(), '0');
    return s;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `word` must be in upper case, since just the text is folded, and `at` must not exceed the text's
// length or the subtraction wraps.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Upper(text[at + i]) != word[i])
            return false;
    return true;
}

// The empty string for an index out of range covers an undecodable value, whose day of the week is
// 0.
template <size_t N>
std::string NameAt(const std::array<std::string, N>& names, int oneBased)
{
    return oneBased >= 1 && oneBased <= static_cast<int>(N) ? names[static_cast<size_t>(oneBased - 1)] : std::string();
}

// Decodes the value once and appends to one output string, nested formats included. It keeps a
// reference to the settings, which must outlive it.
class DateFormatter {
public:
    DateFormatter(TDateTime value, const TFormatSettings& settings)
        : settings_(settings), date_(DecodeDate(value)), time_(DecodeTime(value)), dayOfWeek_(DayOfWeek(value))
    {
    }

    // Nested formats (c, ddddd, t ...) expand one level deep, which also stops a format that names
    // itself from recursing.
    void Append(std::string_view f, int level = 0)
    {
        if (level >= 2)
            return;
        char last = ' ';
        bool twelveHour = false;
        size_t i = 0;
        while (i < f.size()) {
            const char c = f[i];
            // Double byte characters are copied whole, because their second byte can look like a
            // letter and would be taken for a token. They also break the link between an hour and
            // a following "m".
            if (win::IsDBCSLeadByte(c) && i + 1 < f.size()) {
                out_.append(f.substr(i, 2));
                i += 2;
                last = ' ';
                continue;
            }
            ++i;
            char token = Upper(c);
            if (token >= 'A' && token <= 'Z') {
                // An "m" whose preceding letter token was an hour means minutes: in "h:mm" the
                // colon leaves `last` alone. After that `last` is N, so a further "m" is a month
                // again.
                if (token == 'M' && last == 'H')
                    token = 'N';
                last = token;
            }
            // Consumes the rest of a run of the same letter in either case and gives its length.
            // It moves `i`, so a token must call it once.
            auto count = [&] {
                size_t n = 1;
                while (i < f.size() && Upper(f[i]) == Upper(c)) {
                    ++i;
                    ++n;
                }
                return n;
            };
            switch (token) {
            case 'Y':
                // One or two letters give 05 for 2005; three or more give 2005.
                out_ += count() <= 2 ? Padded(date_.Year % 100, 2) : Padded(date_.Year, 4);
                break;
            case 'G':
                AppendEraName(count());
                break;
            case 'E': {
                const Era* era = EraOf(date_);
                // The year in which an era began is its year 1: 1989-01-08 gives 1989 - 1989 + 1.
                // Dates before the first era show the western year.
                const int year = era ? date_.Year - era->start.Year + 1 : date_.Year;
                out_ += Padded(year, count() == 1 ? 1 : 2);
                break;
            }
            case 'M':
                switch (const size_t n = count()) {
                case 1:
                case 2: out_ += Padded(date_.Month, n); break;
                case 3: out_ += NameAt(settings_.ShortMonthNames, date_.Month); break;
                default: out_ += NameAt(settings_.LongMonthNames, date_.Month); break;
                }
                break;
            case 'D':
                switch (const size_t n = count()) {
                case 1:
                case 2: out_ += Padded(date_.Day, n); break;
                case 3: out_ += NameAt(settings_.ShortDayNames, dayOfWeek_); break;
                case 4: out_ += NameAt(settings_.LongDayNames, dayOfWeek_); break;
                // Five letters stand for the short date format and six or more for the long one,
                // expanded at the next level.
                case 5: Append(settings_.ShortDateFormat, level + 1); break;
                default: Append(settings_.LongDateFormat, level + 1); break;
                }
                break;
            case 'H': {
                const size_t n = count();
                // Once set, the flag holds for the later hours of this format; a nested format
                // starts with its own.
                twelveHour = twelveHour || AmPmFollows(f, i);
                int hour = time_.Hour;
                // Hour 0 shows as 12 and hour 13 as 1, while 12 stays 12.
                if (twelveHour)
                    hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
                out_ += Padded(hour, std::min<size_t>(n, 2));
                break;
            }
            case 'N': out_ += Padded(time_.Min, std::min<size_t>(count(), 2)); break;
            case 'S': out_ += Padded(time_.Sec, std::min<size_t>(count(), 2)); break;
            case 'Z': out_ += Padded(time_.MSec, std::min<size_t>(count(), 3)); break;
            case 'T':
                Append(count() == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, level + 1);
                break;
            case 'A':
                // `i` is already past the "a", but the marker has to be matched from its first
                // letter.
                i = AppendAmPmOrDayName(f, i - 1, twelveHour);
                break;
            case 'C':
                count();
                Append(settings_.ShortDateFormat, level + 1);
                // The time is left out at exactly midnight; milliseconds alone do not bring it in.
                if (time_.Hour != 0 || time_.Min != 0 || time_.Sec != 0) {
                    out_ += ' ';
                    Append(settings_.LongTimeFormat, level + 1);
                }
                break;
            case '/':
                // A separator set to NUL puts nothing into the text.
                if (settings_.DateSeparator != '\0')
                    out_ += settings_.DateSeparator;
                break;
            case ':':
                if (settings_.TimeSeparator != '\0')
                    out_ += settings_.TimeSeparator;
                break;
            case '\'':
            case '"': {
                const size_t start = i;
                // Text up to the same kind of quote is copied as it stands. Without a closing
                // quote, the rest of the format is literal.
                while (i < f.size() && f[i] != c)
                    i += win::IsDBCSLeadByte(f[i]) && i + 1 < f.size() ? 2 : 1;
                out_.append(f.substr(start, i - start));
                if (i < f.size())
                    ++i;
                break;
            }
            default:
                out_ += c;
                break;
            }
        }
    }

    std::string Take() { return std::move(out_); }

private:
    // The hour is on the 12-hour clock when an am/pm marker follows before the next hour token.
    static bool AmPmFollows(std::string_view f, size_t from)
    {
        bool quoted = false;
        for (size_t j = from; j < f.size(); ++j) {
            const char c = f[j];
            // The second byte is skipped, as it could pass for an "a" or "h".
            if (win::IsDBCSLeadByte(c)) {
                ++j;
            } else if (c == '\'' || c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == 'a' || c == 'A')) {
                // The first "a" outside quotes decides, whether or not it begins a marker.
                return StartsWithNoCase(f, j, "AM/PM") || StartsWithNoCase(f, j, "A/P") || StartsWithNoCase(f, j, "AMPM");
            } else if (!quoted && (c == 'h' || c == 'H')) {
                return false;
            }
        }
        return false;
    }

    // At an "a": am/pm, a/p, ampm, aaaa or aaa; otherwise the letter itself. Returns the index
    // after what was consumed.
    size_t AppendAmPmOrDayName(std::string_view f, size_t at, bool& twelveHour)
    {
        const bool pm = time_.Hour >= 12;
        if (StartsWithNoCase(f, at, "AM/PM")) {
            // The marker's own letters are copied from the format, so "AM/PM" gives PM and "am/pm"
            // gives pm; "ampm" below takes the strings of the settings instead.
            out_.append(f.substr(at + (pm ? 3 : 0), 2));
            twelveHour = true;
            return at + 5;
        }
        if (StartsWithNoCase(f, at, "A/P")) {
            out_.append(f.substr(at + (pm ? 2 : 0), 1));
            twelveHour = true;
            return at + 3;
        }
        if (StartsWithNoCase(f, at, "AMPM")) {
            out_ += pm ? settings_.TimePMString : settings_.TimeAMString;
            twelveHour = true;
            return at + 4;
        }
        // The longer form must be tested first, since "aaaa" also begins with "aaa".
        if (StartsWithNoCase(f, at, "AAAA")) {
            out_ += NameAt(settings_.LongDayNames, dayOfWeek_);
            return at + 4;
        }
        if (StartsWithNoCase(f, at, "AAA")) {
            out_ += NameAt(settings_.ShortDayNames, dayOfWeek_);
            return at + 3;
        }
        out_ += f[at];
        return at + 1;
    }

    // "g" shows the first character of the era's name, "gg" the whole name.
    void AppendEraName(size_t count)
    {
        const Era* era = EraOf(date_);
        if (!era)
            return;
        // The table's names are UTF-8 and the output is code page 932, where the first character
        // of each of these names takes two bytes.
        const std::string name = win::Utf8ToSjis(era->name);
        out_ += count == 1 ? name.substr(0, 2) : name;
    }

    const TFormatSettings& settings_;
    TDateParts date_;
    TTimeParts time_;
    int dayOfWeek_;
    std::string out_;
};

// Numbers, separators and blanks of a date or time text.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos_ == text_.size();
    }
    bool Separator(char c)
    {
        SkipBlanks();
        // A NUL separator matches nothing, so texts that need one cannot be parsed with such
        // settings.
        if (c == '\0' || pos_ >= text_.size() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    // One to `maxDigits` decimal digits; a longer run is no number of this place.
    std::optional<int> Number(size_t maxDigits, size_t* digits = nullptr)
    {
        SkipBlanks();
        size_t n = 0;
        int value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // Refusing the run, rather than stopping at the limit, keeps "12345" from being read
            // as year 1234 with a 5 left over.
            if (++n > maxDigits)
                return std::nullopt;
            value = value * 10 + (text_[pos_++] - '0');
        }
        if (n == 0)
            return std::nullopt;
        if (digits)
            *digits = n;
        return value;
    }
    size_t Position() const { return pos_; }
    void Rewind(size_t pos) { pos_ = pos; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Puts a short year into the hundred years that start `window` years before the current one. If
// the current year were 2024 and the window 50, the base would be 1974: 74 gives 1974, and 73
// gives 1973, which moves to 2073. With window 0 the current century is used.
int CenturyOf(int twoDigitYear, int window)
{
    const int base = DecodeDate(Date()).Year - window;
    int year = twoDigitYear + base / 100 * 100;
    if (window > 0 && year < base)
        year += 100;
    return year;
}

// The order is year, month, day, whatever ShortDateFormat says.
std::optional<TDateTime> ScanDate(Scanner& in, const TFormatSettings& settings)
{
    size_t yearDigits = 0;
    const auto y = in.Number(4, &yearDigits);
    if (!y || !in.Separator(settings.DateSeparator))
        return std::nullopt;
    const auto m = in.Number(2);
    if (!m || !in.Separator(settings.DateSeparator))
        return std::nullopt;
    const auto d = in.Number(2);
    if (!d)
        return std::nullopt;
    // The number of digits typed decides, not the size of the number: "05" gets a century, "0005"
    // is the year 5.
    const int year = yearDigits <= 2 ? CenturyOf(*y, settings.TwoDigitYearCenturyWindow) : *y;
    return TryEncodeDate(year, *m, *d);
}

std::optional<TDateTime> ScanTime(Scanner& in, const TFormatSettings& settings)
{
    const auto h = in.Number(2);
    if (!h || !in.Separator(settings.TimeSeparator))
        return std::nullopt;
    const auto n = in.Number(2);
    if (!n)
        return std::nullopt;
    int s = 0;
    // Seconds are optional, but a separator after the minutes requires them: "10:20" is accepted
    // and "10:20:" is not.
    if (in.Separator(settings.TimeSeparator)) {
        const auto sec = in.Number(2);
        if (!sec)
            return std::nullopt;
        s = *sec;
    }
    return TryEncodeTime(*h, *n, s, 0);
}

std::array<std::string, 12> MonthNames(const char* suffix)
{
    std::array<std::string, 12> names;
    // An empty suffix gives plain numbers, "1" to "12".
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = std::to_string(i + 1) + win::Utf8ToSjis(suffix);
    return names;
}

} // namespace

// The texts are held in code page 932. The day names start with Sunday, to match DayOfWeek, where
// 1 is Sunday.
TFormatSettings::TFormatSettings()
    : ShortDateFormat("yyyy/mm/dd"), LongDateFormat("yyyy'年'm'月'd'日'"_sj), ShortTimeFormat("h:mm"),
      LongTimeFormat("h:mm:ss"), TimeAMString("午前"_sj), TimePMString("午後"_sj), ShortMonthNames(MonthNames("")),
      LongMonthNames(MonthNames("月")),
      ShortDayNames{"日"_sj, "月"_sj, "火"_sj, "水"_sj, "木"_sj, "金"_sj, "土"_sj},
      LongDayNames{"日曜日"_sj, "月曜日"_sj, "火曜日"_sj, "水曜日"_sj, "木曜日"_sj, "金曜日"_sj, "土曜日"_sj}
{
}

// Hands out the one shared object by reference, so a change made through it shows in later uses.
TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for a bad month make TryEncodeDate reject it without a month test of its own, as
    // no day is small enough.
    if (month < 1 || month > 12)
        return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

TDateTime EncodeDate(int year, int month, int day)
{
    if (const auto value = TryEncodeDate(year, month, day))
        return *value;
    throw EConvertError("日付の指定が正しくありません ("_sj + std::to_string(year) + "/" + std::to_string(month) + "/" +
                        std::to_string(day) + ")");
}

std::optional<TDateTime> TryEncodeTime(int hour, int min, int sec, int msec)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return std::nullopt;
    // Summed in whole milliseconds and divided once: 18:00 is 64800000 / 86400000 = 0.75.
    const int64_t total = ((static_cast<int64_t>(hour) * 60 + min) * 60 + sec) * 1000 + msec;
    return static_cast<double>(total) / kMSecsPerDay;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    if (const auto value = TryEncodeTime(hour, min, sec, msec))
        return *value;
    throw EConvertError("時刻の指定が正しくありません ("_sj + std::to_string(hour) + ":" + std::to_string(min) + ":" +
                        std::to_string(sec) + "." + std::to_string(msec) + ")");
}

// A value out of range gives empty parts rather than an exception; IncMonth recognises this by the
// year 0.
TDateParts DecodeDate(TDateTime value)
{
    const Split s = SplitValue(value);
    return s.valid ? CivilFromDays(s.day - kUnixEpochDay) : TDateParts{};
}

TTimeParts DecodeTime(TDateTime value)
{
    const Split s = SplitValue(value);
    if (!s.valid)
        return {};
    const auto ms = static_cast<int>(s.msec);
    return {ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
}

// 1 for Sunday to 7 for Saturday, and 0 for a value out of range. Day 0, 1899-12-30, gives 693594
// % 7 + 1 = 7, a Saturday.
int DayOfWeek(TDateTime value)
{
    const Split s = SplitValue(value);
    // 0001-01-01 was a Monday.
    return s.valid ? static_cast<int>((s.day - kFirstDay + 1) % 7) + 1 : 0;
}

TDateTime IncMonth(TDateTime value, int months)
{
    const TDateParts date = DecodeDate(value);
    if (date.Year == 0)
        throw EConvertError("日付の指定が正しくありません"_sj);
    // Months counted from year 0, in 64 bits so that a large `months` cannot overflow. January
    // 2024 plus 1 is 24289, which divides into year 2024 and remainder 1, February.
    const int64_t index = int64_t{date.Year} * 12 + (date.Month - 1) + months;
    // 12 is January of year 1 and 120000 would be January of year 10000.
    if (index < 12 || index >= 10000 * 12)
        throw EConvertError("日付の指定が正しくありません"_sj);
    const int year = static_cast<int>(index / 12);
    const int month = static_cast<int>(index % 12) + 1;
    // The day is cut to the length of the new month: January 31 becomes February 29 in 2024.
    const int day = std::min(date.Day, DaysInMonth(year, month));
    // The time is taken without its sign and added again by the new date's sign, so it survives a
    // step across the epoch.
    return Combine(EncodeDate(year, month, day), TimeOfDay(value));
}

TDateTime Now() { return QDateTimeToDateTime(win::GetLocalTime()); }

TDateTime Date() { return std::trunc(Now()); }

TDateTime QDateTimeToDateTime(const QDateTime& value, Qt::TimeSpec timeSpec)
{
    // Invalid input gives 0, which cannot be told from a real 1899-12-30 at midnight; callers that
    // care must test first.
    if (!value.isValid())
        return 0;
    // The same instant is expressed in the requested zone before its clock reading is taken, since
    // the result carries no zone.
    const QDateTime wall = timeSpec == Qt::UTC ? value.toUTC() : value.toLocalTime();
    const auto date = TryEncodeDate(wall.date().year(), wall.date().month(), wall.date().day());
    if (!date)
        return 0;
    return Combine(*date, static_cast<double>(wall.time().msecsSinceStartOfDay()) / kMSecsPerDay);
}

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec)
{
    const Split s = SplitValue(value);
    if (!s.valid)
        return {};
    const TDateParts d = CivilFromDays(s.day - kUnixEpochDay);
    // The clock reading is labelled with the zone, not converted. Anything but UTC is taken as
    // local time.
    return QDateTime(QDate(d.Year, d.Month, d.Day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(s.msec)),
                     timeSpec == Qt::UTC ? Qt::UTC : Qt::LocalTime);
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings)
{
    DateFormatter formatter(value, settings);
    formatter.Append(format.empty() ? std::string_view("c") : format);
    return formatter.Take();
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& settings)
{
    Scanner in(text);
    const auto date = ScanDate(in, settings);
    // Blanks may follow the date, but other text after it makes the whole input invalid.
    if (!date || !in.AtEnd())
        return std::nullopt;
    return date;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings)
{
    if (const auto value = TryStrToDate(text, settings))
        return *value;
    throw EConvertError("'" + std::string(text) + "' は正しい日付ではありません"_sj);
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& settings)
{
    Scanner in(text);
    // A date may stand alone; whatever follows it must be a complete time.
    if (const auto date = ScanDate(in, settings)) {
        if (in.AtEnd())
            return date;
        const auto time = ScanTime(in, settings);
        if (!time || !in.AtEnd())
            return std::nullopt;
        return Combine(*date, *time);
    }
    // The failed date scan has already passed the first number: in "10:20" it read 10 and then
    // missed the date separator. The time scan must start over from the beginning.
    in.Rewind(0);
    const auto time = ScanTime(in, settings);
    if (!time || !in.AtEnd())
        return std::nullopt;
    // A time alone is a bare fraction, so it falls on day 0.
    return time;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings)
{
    if (const auto value = TryStrToDateTime(text, settings))
        return *value;
    throw EConvertError("'" + std::string(text) + "' は正しい日付と時刻ではありません"_sj);
}

} // namespace vcl
