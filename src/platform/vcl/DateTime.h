#pragma once
// Dates and times of the class library the program was written against: a TDateTime counts days
// since 1899-12-30, its fraction is the time of day. Texts are code page 932 byte strings.

#include <QDateTime>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

using TDateTime = double;

// The process-wide date and time conventions, Japanese by default. The program sets them once at
// start-up (names from its settings); everything else only reads them.
struct TFormatSettings {
    TFormatSettings();

    std::string ShortDateFormat;  // "yyyy/mm/dd"
    std::string LongDateFormat;   // "yyyy'年'm'月'd'日'"
    std::string ShortTimeFormat;  // "h:mm"
    std::string LongTimeFormat;   // "h:mm:ss"
    std::string TimeAMString;     // "午前"
    std::string TimePMString;     // "午後"
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::array<std::string, 12> ShortMonthNames;  // "1" .. "12"
    std::array<std::string, 12> LongMonthNames;   // "1月" .. "12月"
    std::array<std::string, 7> ShortDayNames;     // from Sunday: "日", "月", ...
    std::array<std::string, 7> LongDayNames;      // from Sunday: "日曜日", ...
    // A year read with one or two digits lies within this many years before the current one, or after.
    int TwoDigitYearCenturyWindow = 50;
};

TFormatSettings& FormatSettings();

struct TDateParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    bool operator==(const TDateParts&) const = default;
};

struct TTimeParts {
    int Hour = 0;
    int Min = 0;
    int Sec = 0;
    int MSec = 0;
    bool operator==(const TTimeParts&) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// Years 1 to 9999 of the Gregorian calendar; EncodeDate/EncodeTime raise EConvertError otherwise.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
TDateTime EncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeTime(int hour, int min, int sec, int msec);

// All zero for a value outside 0001-01-01 .. 9999-12-31. Before 1899-12-30 the fraction still
// counts forward from midnight: -1.25 is 1899-12-29 06:00.
TDateParts DecodeDate(TDateTime value);
// Rounded to the millisecond.
TTimeParts DecodeTime(TDateTime value);
// 1 for Sunday to 7 for Saturday; 0 outside the date range.
int DayOfWeek(TDateTime value);

// The same time `months` calendar months later (earlier when negative), the day cut to the length
// of the target month (2024/01/31 + 1 month = 2024/02/29). Raises EConvertError when the value or
// the result lies outside the date range.
TDateTime IncMonth(TDateTime value, int months);

// Now on the program's clock (win::Clock), local time.
TDateTime Now();
TDateTime Date();  // today at midnight

// The wall-clock fields in local time, or in UTC for Qt::UTC, taken without further conversion.
// An invalid QDateTime gives 0; a value outside the date range gives an invalid QDateTime.
TDateTime QDateTimeToDateTime(const QDateTime& value, Qt::TimeSpec timeSpec = Qt::LocalTime);
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec = Qt::LocalTime);

// Format tokens (letters in either case):
//  y, yy two-digit year; yyy, yyyy four digits     m, mm month; mmm, mmmm short and long name
//  d, dd day; ddd, dddd short and long day name; ddddd short date; dddddd long date
//  aaa, aaaa short and long day name               e, ee and g, gg year and name of the Japanese era
//  h, hh hour; n, nn minute; s, ss second; z, zzz millisecond; t short time; tt long time
//  c short date, then a blank and the long time unless the time is midnight
//  am/pm, a/p (12-hour clock, shown as written), ampm (TimeAMString or TimePMString)
//  "/" date separator, ":" time separator, '...' and "..." literal text; anything else is copied
// "m"/"mm" directly after an hour token (with only separators or quoted text between) is minutes.
// A double-byte character is copied whole, so "yyyy年mm月dd日" needs no quotes. An empty format
// means "c". Formatting never fails: names of a date outside the range are empty.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
// ShortDateFormat: "yyyy/mm/dd".
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Year/month/day in that order with the date separator, e.g. "2026/04/01" or "2026/4/1" (a one- or
// two-digit year falls in the century window); blanks around the parts are allowed. A calendar
// date that does not exist (2026/02/30) is no date. StrToDate raises EConvertError.
std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings());
// A date, a time ("h:n" or "h:n:s") or a date, blanks and a time: "2026/04/01 12:30:05".
std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings());

} // namespace vcl
