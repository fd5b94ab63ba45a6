/*
 * Checks a date type that is a floating-point count of days: the whole part is the date, with zero
 * at 1899-12-30, and the size of the fraction is the time of day. The first tests compare encoding
 * and decoding with literal serials; later ones build expected values from those same encoders, so
 * a fault there shows up in formatting, parsing and QDateTime conversion too. Most tests walk a
 * table of cases. Japanese text is compared as Shift_JIS, so UTF-8 literals are converted before
 * use.
 */
#include "platform/vcl/DateTime.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace win::literals;
using vcl::TDateParts;
using vcl::TDateTime;
using vcl::TTimeParts;

namespace {

// Plain addition is right for dates from the epoch on, and for midnight on earlier ones. With a
// negative serial and a time it would name another moment: 1899-12-29 06:00 would give -1 + 0.25 =
// -0.75, which reads as 1899-12-30 18:00. Such values are therefore written as literals, here
// -1.25.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return vcl::EncodeDate(y, m, d) + vcl::EncodeTime(h, n, s, ms);
}

} // namespace

// 1899-12-31 is 1, so 1900-01-01 is 2, and earlier dates are negative. Decoding the same serial
// must return the same parts, which ties the two directions together at both ends of the supported
// years, 1 and 9999.
TEST(DateTime, EncodeDateCountsDaysFrom18991230)
{
    const struct {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2024, 2, 29, 45351},
        {2026, 4, 1, 46113}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vcl::EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(vcl::DecodeDate(c.serial), (TDateParts{c.y, c.m, c.d})) << c.serial;
    }
}

TEST(DateTime, DaysThatDoNotExistAreRefused)
{
    // 1900 divides by 100 but not by 400, so it has no February 29, while 2000 does. The rest step
    // just outside the limits of month, day and year, including zero and negative fields.
    const struct {
        int y, m, d;
    } cases[] = {
        {2026, 2, 29}, {2026, 2, 30}, {1900, 2, 29}, {2026, 4, 31}, {2026, 13, 1},
        {2026, 0, 1}, {2026, 1, 0}, {0, 1, 1}, {10000, 1, 1}, {-1, 1, 1},
    };
    for (const auto& c : cases) {
        // The two entry points must agree on what is invalid: the Try form returns a result that
        // tests false, and the plain form throws.
        EXPECT_FALSE(vcl::TryEncodeDate(c.y, c.m, c.d)) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_THROW(vcl::EncodeDate(c.y, c.m, c.d), vcl::EConvertError);
    }
    EXPECT_TRUE(vcl::TryEncodeDate(2000, 2, 29));
}

TEST(DateTime, EveryDayOfTheRangeRoundTrips)
{
    // Each day follows the one before: the month, then the year rolls over, and the weekday cycles.
    TDateParts previous = vcl::DecodeDate(-693593);
    // Weekdays run from 1 for Sunday to 7 for Saturday.
    int weekday = vcl::DayOfWeek(-693593);
    EXPECT_EQ(weekday, 2);  // 0001-01-01 was a Monday
    // A double counter is exact here because whole numbers of this size are represented without
    // rounding. The loop covers over 3.6 million days, so the checks inside are ASSERTs that stop
    // at the first bad day instead of reporting every later one.
    for (double serial = -693592; serial <= 2958465; ++serial) {
        const TDateParts d = vcl::DecodeDate(serial);
        const bool sameMonth = d.Year == previous.Year && d.Month == previous.Month && d.Day == previous.Day + 1;
        // A new month may start only after the last day that DaysInMonth gives for the previous
        // one, so this also checks month lengths and leap years across the range.
        const bool nextMonth = d.Day == 1 && previous.Day == vcl::DaysInMonth(previous.Year, previous.Month) &&
            ((d.Year == previous.Year && d.Month == previous.Month + 1) ||
             (d.Year == previous.Year + 1 && d.Month == 1 && previous.Month == 12));
        ASSERT_TRUE(sameMonth || nextMonth) << serial;
        ASSERT_EQ(vcl::EncodeDate(d.Year, d.Month, d.Day), serial);
        // Saturday wraps to Sunday: 7 % 7 + 1 = 1.
        weekday = weekday % 7 + 1;
        // 18:00 of that day: before the epoch the time of day lies further from zero.
        ASSERT_EQ(vcl::DayOfWeek(serial >= 0 ? serial + 0.75 : serial - 0.75), weekday) << serial;
        previous = d;
    }
    EXPECT_EQ(previous, (TDateParts{9999, 12, 31}));
}

TEST(DateTime, TimeOfDay)
{
    // Halves and quarters are exact in binary, so strict equality is justified.
    EXPECT_EQ(vcl::EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(vcl::EncodeTime(6, 0, 0, 0), 0.25);
    // Decoding rounds to the nearest millisecond. 0.4 ms past 23:59:59.999 stays on that day,
    // while 0.6 ms carries through the day, month and year to 2027-01-01. Values beyond the
    // calendar, NaN and infinity decode to all-zero parts rather than throwing.
    const struct {
        TDateTime value;
        TDateParts date;
        TTimeParts time;
    } cases[] = {
        {At(2026, 4, 1, 9, 5, 7, 89), {2026, 4, 1}, {9, 5, 7, 89}},
        {At(2026, 4, 1, 23, 59, 59, 999), {2026, 4, 1}, {23, 59, 59, 999}},
        {At(2026, 12, 31, 23, 59, 59, 999) + 0.4 / 86400000, {2026, 12, 31}, {23, 59, 59, 999}},
        {At(2026, 12, 31, 23, 59, 59, 999) + 0.6 / 86400000, {2027, 1, 1}, {0, 0, 0, 0}},  // rounds into the next day
        {-1.25, {1899, 12, 29}, {6, 0, 0, 0}},  // before the epoch the fraction still counts forward
        {-0.5, {1899, 12, 30}, {12, 0, 0, 0}},
        {1e10, {}, {}},
        {-1e10, {}, {}},
        {std::nan(""), {}, {}},
        {HUGE_VAL, {}, {}},
    };
    // Date and time are decoded by separate calls, so both must apply the same rounding; otherwise
    // a value near midnight could pair the old date with 00:00:00.
    for (const auto& c : cases) {
        EXPECT_EQ(vcl::DecodeDate(c.value), c.date) << c.value;
        EXPECT_EQ(vcl::DecodeTime(c.value), c.time) << c.value;
    }
    // Each row puts one field just past its limit, so 24:00 is not accepted as the end of a day.
    const struct {
        int h, n, s, ms;
    } bad[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& b : bad) {
        EXPECT_FALSE(vcl::TryEncodeTime(b.h, b.n, b.s, b.ms));
        EXPECT_THROW(vcl::EncodeTime(b.h, b.n, b.s, b.ms), vcl::EConvertError);
    }
}

TEST(DateTime, CalendarHelpers)
{
    EXPECT_TRUE(vcl::IsLeapYear(2024));
    EXPECT_TRUE(vcl::IsLeapYear(2000));
    EXPECT_FALSE(vcl::IsLeapYear(1900));
    EXPECT_FALSE(vcl::IsLeapYear(2026));
    EXPECT_EQ(vcl::DayOfWeek(0), 7);  // 1899-12-30 was a Saturday
    EXPECT_EQ(vcl::DayOfWeek(vcl::EncodeDate(2026, 4, 1)), 4);
    // Zero lies outside the 1 to 7 weekday range and marks a serial that has no date.
    EXPECT_EQ(vcl::DayOfWeek(1e10), 0);

    // The day is clamped to the length of the target month, so January 31 plus one month is
    // February 29 or 28, and the time of day is kept. Stepping back 13 months from January 2024
    // crosses two year boundaries to December 2022. The last row goes from a negative to a
    // positive serial: 1899-12-29 06:00 becomes 30 + 0.25, so the fraction has to change sign.
    const struct {
        TDateTime from;
        int months;
        TDateTime expected;
    } cases[] = {
        {At(2024, 1, 31), 1, At(2024, 2, 29)},
        {At(2023, 1, 31), 1, At(2023, 2, 28)},
        {At(2024, 3, 31), -1, At(2024, 2, 29)},
        {At(2024, 12, 15), 1, At(2025, 1, 15)},
        {At(2024, 1, 15), -13, At(2022, 12, 15)},
        {At(2024, 1, 31, 12, 30), 1, At(2024, 2, 29, 12, 30)},
        {-1.25, 1, vcl::EncodeDate(1900, 1, 29) + 0.25},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(vcl::IncMonth(c.from, c.months), c.expected) << c.from << " + " << c.months;
    // Leaving years 1 to 9999 in either direction throws, as does starting from a value that has
    // no date.
    EXPECT_THROW(vcl::IncMonth(At(9999, 12, 1), 1), vcl::EConvertError);
    EXPECT_THROW(vcl::IncMonth(At(1, 1, 1), -1), vcl::EConvertError);
    EXPECT_THROW(vcl::IncMonth(1e10, 1), vcl::EConvertError);
}

TEST(DateTime, FormatDateTimeTokens)
{
    const TDateTime morning = At(2026, 4, 1, 9, 5, 7, 89);  // a Wednesday
    const TDateTime evening = At(2026, 4, 1, 21, 5, 7);
    // Tokens ignore case, and a quoted literal between hour and minute does not stop "m" from
    // meaning minutes. An am/pm marker anywhere switches the hour to a 12-hour clock, even when it
    // comes first, so 00:30 gives 12; inside quotes it is plain text. Era years change on the day:
    // 1989-01-07 is year 64 and the next day is year 1. An empty format acts like "c", which
    // leaves the time out at midnight, and an unclosed quote runs to the end.
    const struct {
        const char* format;
        TDateTime value;
        std::string expected;
    } cases[] = {
        {"yyyy/mm/dd hh:nn:ss", morning, "2026/04/01 09:05:07"},
        {"yy/mm/dd(ddd) hh:nn", morning, "26/04/01(水) 09:05"_sj},
        {"y/m/d h:n:s", morning, "26/4/1 9:5:7"},
        {"YYYY/MM/DD HH:NN", evening, "2026/04/01 21:05"},
        {"dddd mmm mmmm", morning, "水曜日 4 4月"_sj},
        {"aaa aaaa", morning, "水 水曜日"_sj},
        {"z zzz", morning, "89 089"},
        {"hh:mm", morning, "09:05"},      // "m" after an hour means minutes
        {"h'時'm", morning, "9時5"_sj},
        {"mm", morning, "04"},
        {"hh:nn", morning, "09:05"},
        {"yyyy年mm月dd日", morning, "2026年04月01日"_sj},  // 年's trail byte is "N"
        {"hh時nn分ss秒", morning, "09時05分07秒"_sj},
        {"ddddd", morning, "2026/04/01"},
        {"dddddd", morning, "2026年4月1日"_sj},
        {"c", morning, "2026/04/01 9:05:07"},
        {"c", At(2026, 4, 1), "2026/04/01"},
        {"", morning, "2026/04/01 9:05:07"},
        {"t|tt", evening, "21:05|21:05:07"},
        {"h:nn am/pm", evening, "9:05 pm"},
        {"h:nn AM/PM", morning, "9:05 AM"},
        {"hh a/p", morning, "09 a"},
        {"h:nn ampm", evening, "9:05 午後"_sj},
        {"ampm h", At(2026, 4, 1, 0, 30), "午前 12"_sj},
        {"h 'am/pm'", evening, "21 am/pm"},
        {"ggge年", morning, "令和8年"_sj},
        {"ge.ee", At(1989, 1, 7), "昭64.64"_sj},
        {"gge", At(1989, 1, 8), "平成1"_sj},
        {"'yyyy'\"dd\"dd", morning, "yyyydd01"},
        {"'open", morning, "open"},
        {"x-b_", morning, "x-b_"},
        {"yyyy/mm/dd ddd mmmm", 1e10, "0000/00/00  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::FormatDateTime(win::Utf8ToSjis(c.format), c.value), c.expected) << c.format;
}

TEST(DateTime, FormatDateTimeFollowsTheSettings)
{
    // The slash and colon in a format are placeholders replaced by the configured separators. Name
    // arrays count from zero, so index 3 is Wednesday (weekday 4) and April (month 4).
    vcl::TFormatSettings s;
    s.DateSeparator = '-';
    s.TimeSeparator = '.';
    s.ShortDayNames[3] = "Wed";
    s.LongMonthNames[3] = "April";
    s.ShortDateFormat = "ddddd";  // names itself: must not recurse forever
    const TDateTime morning = At(2026, 4, 1, 9, 5, 7);
    EXPECT_EQ(vcl::FormatDateTime("yyyy/mm/dd hh:nn", morning, s), "2026-04-01 09.05");
    EXPECT_EQ(vcl::FormatDateTime("ddd mmmm", morning, s), "Wed April");
    // The self-reference expands to nothing while the surrounding brackets are still written.
    EXPECT_EQ(vcl::FormatDateTime("[ddddd]", morning, s), "[]");
    // No settings are passed here, so changes to the local object must not leak into the default
    // date form.
    EXPECT_EQ(vcl::DateToStr(morning), "2026/04/01");
}

TEST(DateTime, StrToDateForms)
{
    // Blanks around the numbers are tolerated and leading zeros are optional, but the separator
    // must be a slash, the year has at most four digits and month and day at most two. Trailing
    // text fails the whole parse, even a valid time.
    const struct {
        const char* text;
        std::optional<TDateTime> expected;
    } cases[] = {
        {"2026/04/01", At(2026, 4, 1)},
        {"2026/4/1", At(2026, 4, 1)},
        {" 2026 / 04 / 01 ", At(2026, 4, 1)},
        {"0001/01/01", At(1, 1, 1)},
        {"9999/12/31", At(9999, 12, 31)},
        {"30/01/01", At(2030, 1, 1)},  // two-digit years fall in the century window
        {"99/12/31", At(1999, 12, 31)},
        {"2026/02/30", std::nullopt},
        {"2026/13/01", std::nullopt},
        {"0000/01/01", std::nullopt},
        {"2026-04-01", std::nullopt},
        {"2026/04", std::nullopt},
        {"2026/04/01 12:00", std::nullopt},
        {"20260/01/01", std::nullopt},
        {"2026/004/01", std::nullopt},
        {"2026/04/01x", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::TryStrToDate(c.text), c.expected) << c.text;
    EXPECT_EQ(vcl::StrToDate("2026/04/01"), At(2026, 4, 1));
    // EXPECT_THROW checks just the type, so the exception is caught by hand to compare its
    // message, which quotes the rejected input.
    try {
        vcl::StrToDate("2026/02/30");
        ADD_FAILURE() << "no error";
    } catch (const vcl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'2026/02/30' は正しい日付ではありません"_sj);
    }
}

TEST(DateTime, StrToDateTimeForms)
{
    // A date alone means midnight, and a time alone gives a bare fraction with day zero. The date
    // must come first, and a time needs at least hours and minutes.
    const struct {
        const char* text;
        std::optional<TDateTime> expected;
    } cases[] = {
        {"2026/04/01 12:30:05", At(2026, 4, 1, 12, 30, 5)},
        {"2008/01/31 12:30", At(2008, 1, 31, 12, 30)},
        {"2026/04/01", At(2026, 4, 1)},
        {"2026/4/1  0:00:00", At(2026, 4, 1)},
        {"12:30", vcl::EncodeTime(12, 30, 0, 0)},
        {"2026/04/01 24:00", std::nullopt},
        {"2026/04/01 12:60", std::nullopt},
        {"2026/04/01 12", std::nullopt},
        {"2026/04/01 12:30:05 x", std::nullopt},
        {"2026/02/30 12:00", std::nullopt},
        {"12:30 2026/04/01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::TryStrToDateTime(c.text), c.expected) << c.text;
    EXPECT_THROW(vcl::StrToDateTime("2026/04/01 25:00"), vcl::EConvertError);

    // The stored forms read back what they were written from.
    for (const TDateTime value : {At(2026, 4, 1, 9, 5, 7), At(1, 1, 1), At(9999, 12, 31, 23, 59, 59)}) {
        // Exact equality works because these values have no milliseconds, which this format would
        // drop.
        EXPECT_EQ(vcl::StrToDateTime(vcl::FormatDateTime("yyyy/mm/dd hh:nn:ss", value)), value);
        EXPECT_EQ(vcl::StrToDate(vcl::DateToStr(value)), std::trunc(value));
    }
}

TEST(DateTime, QDateTimeConversions)
{
    const QDateTime local(QDate(2026, 4, 1), QTime(12, 30, 15, 250), Qt::LocalTime);
    const TDateTime value = At(2026, 4, 1, 12, 30, 15, 250);
    EXPECT_DOUBLE_EQ(vcl::QDateTimeToDateTime(local), value);
    EXPECT_EQ(vcl::DateTimeToQDateTime(value), local);

    // UTC fields are taken as they stand, whatever the local zone.
    const QDateTime utc(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(vcl::QDateTimeToDateTime(utc, Qt::UTC), At(2000, 1, 1));
    EXPECT_EQ(vcl::DateTimeToQDateTime(At(2000, 1, 1), Qt::UTC), utc);
    // Both objects are the same instant, so the default conversion to local time must agree
    // whatever zone the machine runs in.
    EXPECT_EQ(vcl::QDateTimeToDateTime(utc.toLocalTime()), vcl::QDateTimeToDateTime(utc));

    // Six hours after the start of day -1 is -1.25, not -0.75: the time has to be subtracted when
    // the day is negative.
    const QDateTime early(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
    EXPECT_EQ(vcl::QDateTimeToDateTime(early, Qt::UTC), -1.25);
    EXPECT_EQ(vcl::DateTimeToQDateTime(-1.25, Qt::UTC), early);

    // A null QDateTime becomes 0, which is also the valid date 1899-12-30, so the two cannot be
    // told apart afterwards. In the other direction, values without a date give an invalid
    // QDateTime.
    EXPECT_EQ(vcl::QDateTimeToDateTime(QDateTime()), 0);
    EXPECT_FALSE(vcl::DateTimeToQDateTime(1e10).isValid());
    EXPECT_FALSE(vcl::DateTimeToQDateTime(std::nan("")).isValid());
}

TEST(DateTime, NowAndDate)
{
    win::TFakeClock clock(QDateTime(QDate(2026, 2, 28), QTime(18, 30, 15, 250), Qt::LocalTime));
    EXPECT_EQ(vcl::Now(), vcl::EncodeDate(2026, 2, 28) + vcl::EncodeTime(18, 30, 15, 250));
    EXPECT_EQ(vcl::Date(), vcl::EncodeDate(2026, 2, 28));
    // Six hours after 18:30:15.250 is 00:30:15.250 the next day, and since 2026 is not a leap year
    // that day is March 1. Date must follow the moved clock and drop the time.
    clock.Advance(6 * 3600 * 1000);
    EXPECT_EQ(vcl::Date(), vcl::EncodeDate(2026, 3, 1));
}
