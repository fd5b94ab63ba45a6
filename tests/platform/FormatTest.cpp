/*
 * Calls the formatting functions with fixed input and compares the resulting bytes with literal
 * text. The tables of plain results go through ExpectAll. Tests that need an exception, or one
 * picture applied to several numbers, walk a table of their own. No state is shared between the
 * tests, so they can run in any order. Japanese text is built with the _sj suffix because widths,
 * precisions and picture characters are counted and scanned in code page 932 bytes.
 */
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace win::literals;
using vcl::Format;

namespace {

// Both strings are complete before any row is compared, since the calls run while the initializer
// list is being built. An exception from one row therefore ends the whole test, with no row
// checked.
struct Case {
    std::string actual;
    std::string expected;
};

// The checks are non-fatal, so a mismatch doesn't hide the rows after it. Rows are reported by
// their position, counted from 0.
void ExpectAll(std::initializer_list<Case> cases)
{
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << "row " << row;
        ++row;
    }
}

} // namespace

TEST(Format, FormsTheSystemWrites)
{
    // Precision sets a minimum of digits and width a minimum of characters: "%.2d" makes 1 into
    // "01" but leaves 123 whole, while "%3d%%" pads 50 with a space and then writes one percent
    // sign.
    ExpectAll({
        {Format("Item.%.2d", {1}), "Item.01"},
        {Format("Item.%.2d", {12}), "Item.12"},
        {Format("File.%.2d", {123}), "File.123"},
        {Format("%d,%s", {7, "\"a b.qon\""}), "7,\"a b.qon\""},
        {Format("\"%s?%s,%d,%d\"", {"/home/u/a.qon", "\\親\\子"_sj, 120, 6}), "\"/home/u/a.qon?\\親\\子,120,6\""_sj},
        {Format("%d%%", {46}), "46%"},
        {Format("%3d%%", {50}), " 50%"},
        {Format("実行中(%2d 秒)..."_sj, {5}), "実行中( 5 秒)..."_sj},
        {Format("%d,%d,%d,%d", {-10, 0, 640, 480}), "-10,0,640,480"},
        {Format("%-16s [%s] %s", {"Ctrl+S", "ファイル"_sj, "保存"_sj}), "Ctrl+S           [ファイル] 保存"_sj},
        {Format("　期限当日ノードが %d 個\r\n　期限切れノードが %d 個"_sj, {2, 3}),
         "　期限当日ノードが 2 個\r\n　期限切れノードが 3 個"_sj},
        {Format("%s %spt", {"ＭＳ ゴシック"_sj, "9"}), "ＭＳ ゴシック 9pt"_sj},
        {Format("ReadOnly=%d", {true}), "ReadOnly=1"},
        {Format("%s", {std::string()}), ""},
        {Format("100%%", {}), "100%"},
        {Format("", {}), ""},
    });
}

TEST(Format, IntegerConversions)
{
    // Precision is applied before width: "%5.3d" turns 7 into "007" and then pads it to "  007".
    // Hexadecimal follows the size of the argument, so -1 gives eight digits as an int and sixteen
    // as an int64_t. A width of -4 taken from the arguments pads nothing and doesn't switch to
    // left alignment.
    ExpectAll({
        {Format("%.2d", {3}), "03"},
        {Format("%.3d", {-5}), "-005"},
        {Format("%.0d", {0}), "0"},
        {Format("%5.3d", {7}), "  007"},
        {Format("%-5d|", {42}), "42   |"},
        {Format("%02d", {5}), " 5"},  // no zero flag: "0" starts the width
        {Format("%d", {INT64_MIN}), "-9223372036854775808"},
        {Format("%x", {255}), "FF"},
        {Format("%X", {0xabc}), "ABC"},
        {Format("%.4x", {255}), "00FF"},
        {Format("%.8x", {int32_t{-16777208}}), "FF000008"},
        {Format("%x", {-1}), "FFFFFFFF"},
        {Format("%x", {int64_t{-1}}), "FFFFFFFFFFFFFFFF"},
        {Format("%u", {-1}), "4294967295"},
        {Format("%u", {7u}), "7"},
        {Format("%*d", {4, 7}), "   7"},
        {Format("%-*d|", {4, 7}), "7   |"},
        {Format("%.*d", {3, 7}), "007"},
        {Format("%*d", {-4, 7}), "7"},
    });
}

TEST(Format, TextConversions)
{
    // Six bytes for three characters. "%.4s" keeps two characters, "%.3s" would end inside the
    // second and so keeps one, and "%8s" adds two spaces.
    const std::string name = "日本語"_sj;
    // An explicit index also moves the position for what follows: in "%1:s %s" the first specifier
    // takes "b" and the second goes on to "c", giving "b c".
    ExpectAll({
        {Format("%.4s", {name}), "日本"_sj},
        {Format("%.3s", {name}), "日"_sj},  // never half a character
        {Format("%.0s", {name}), ""},
        {Format("%.99s", {name}), name},
        {Format("%8s", {name}), "  日本語"_sj},  // width counts bytes
        {Format("%-*s|", {8, name}), "日本語  |"_sj},
        {Format("%-*s", {31, "Notes"}), "Notes" + std::string(26, ' ')},
        {Format("%-*s", {3, "toolong"}), "toolong"},  // width never cuts
        {Format("%1:s %0:s", {"a", "b"}), "b a"},
        {Format("%1:s %s", {"a", "b", "c"}), "b c"},
        {Format("%0:s-%0:s", {"x"}), "x-x"},
        {Format("%S", {std::string_view("view")}), "view"},
    });
}

TEST(Format, BadFormatsRaiseNamingTheFormat)
{
    // Each call is wrapped in a lambda so that it runs inside the try block below. Called directly
    // in the table, the first exception would leave the test before the loop began.
    const struct {
        std::function<std::string()> call;
        const char* format;
    } cases[] = {
        {[] { return Format("%d", {"x"}); }, "%d"},
        {[] { return Format("%s", {1}); }, "%s"},
        {[] { return Format("%x", {"x"}); }, "%x"},
        {[] { return Format("a%d", {}); }, "a%d"},
        {[] { return Format("%d %d", {1}); }, "%d %d"},
        {[] { return Format("%z", {1}); }, "%z"},
        {[] { return Format("%f", {1}); }, "%f"},
        {[] { return Format("50%", {}); }, "50%"},
        {[] { return Format("%2:s", {"a", "b"}); }, "%2:s"},
        {[] { return Format("%*d", {"4", 7}); }, "%*d"},
        {[] { return Format("%9999999d", {7}); }, "%9999999d"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached when the call returned normally. An exception of another type isn't caught
            // here and ends the test as a failure.
            ADD_FAILURE() << c.format << " did not raise";
        } catch (const vcl::EConvertError& e) {
            // The message has to quote the whole format, not just the specifier at fault: "a%d" is
            // looked for with its leading "a".
            EXPECT_NE(e.Message().find(c.format), std::string::npos) << e.Message();
        }
    }
}

TEST(Format, IntToHex)
{
    // Negative values are written as two's complement. -16777208 is 2^32 - 16777208 = 0xFF000008,
    // eight digits, while one below INT32_MIN no longer fits 32 bits and takes sixteen. A digit
    // count of zero or less still yields at least one digit.
    ExpectAll({
        {vcl::IntToHex(255, 2), "FF"},
        {vcl::IntToHex(255, 4), "00FF"},
        {vcl::IntToHex(0, 0), "0"},
        {vcl::IntToHex(0, 3), "000"},
        {vcl::IntToHex(4095, 3), "FFF"},
        {vcl::IntToHex(0x1001, 3), "1001"},  // digits is a minimum
        {vcl::IntToHex(-1, 2), "FFFFFFFF"},
        {vcl::IntToHex(-16777208, 8), "FF000008"},
        {vcl::IntToHex(INT32_MIN, 1), "80000000"},
        {vcl::IntToHex(int64_t{INT32_MIN} - 1, 1), "FFFFFFFF7FFFFFFF"},
        {vcl::IntToHex(0x123456789, 1), "123456789"},
        {vcl::IntToHex(7, -3), "7"},
    });
}

TEST(Format, FloatToStrGeneralForm)
{
    // Fifteen significant digits are kept, so 0.1 + 0.2 becomes "0.3". The exponent form is chosen
    // after rounding: 999999999999999.9 rounds up to 1E15 and is written that way, though 1e14 is
    // still written out. At the small end 0.0001 stays plain and 1e-5 doesn't.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1.5, "1.5"}, {0.1, "0.1"}, {100, "100"}, {0, "0"}, {-0.0, "0"}, {-2.5, "-2.5"}, {0.5, "0.5"},
        {12345.678, "12345.678"}, {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"},
        {1e14, "100000000000000"}, {1e15, "1E15"}, {1e20, "1E20"}, {-1e20, "-1E20"}, {1e300, "1E300"},
        {123456789012345678.0, "1.23456789012346E17"}, {999999999999999.9, "1E15"},
        {0.0001, "0.0001"}, {0.00012345, "0.00012345"}, {1e-5, "1E-5"}, {1.5e-7, "1.5E-7"},
        {5e-324, "4.94065645841247E-324"}, {0.125, "0.125"},
        {std::nan(""), "NAN"}, {inf, "INF"}, {-inf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::FloatToStr(c.value), c.expected) << c.value;
}

TEST(Format, FormatFloatPictures)
{
    // Each row: the format, then 1234, -1234, 0.5 and 0.
    const struct {
        const char* format;
        // Indexed in step with the values array below; a new value needs a new column in each row.
        const char* results[4];
    } cases[] = {
        {"", {"1234", "-1234", "0.5", "0"}},
        {"0", {"1234", "-1234", "1", "0"}},
        {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
        {"#.##", {"1234", "-1234", ".5", ""}},
        {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
        {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
        {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
        {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
        {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
        {"00000", {"01234", "-01234", "00001", "00000"}},
        {"0.0##", {"1234.0", "-1234.0", "0.5", "0.0"}},
    };
    // One number for each section a picture can have (positive, negative, zero), plus 0.5 for
    // rounding and for the optional leading digit: "0" gives "1", "#.##" gives ".5".
    const double values[] = {1234, -1234, 0.5, 0};
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vcl::FormatFloat(c.format, values[i]), c.results[i]) << c.format << " " << values[i];
}

TEST(Format, FormatFloatRoundingAndText)
{
    // The section is settled by the rounded value: 0.1 under "0;-0;zero" rounds to 0 and takes the
    // third section. Digits beyond the placeholders go in front, so "000-0000" writes 12345678 as
    // "1234-5678". In the row with 界, a scan by single bytes would take its trail byte and the "+"
    // for an exponent.
    ExpectAll({
        {vcl::FormatFloat("0", 2.5), "3"},       // a half rounds away from zero
        {vcl::FormatFloat("0", -2.5), "-3"},
        {vcl::FormatFloat("0.0", 0.25), "0.3"},
        {vcl::FormatFloat("0.00", 1.005), "1.00"},  // the double lies below the half
        {vcl::FormatFloat("0.0", 9.96), "10.0"},
        {vcl::FormatFloat("0", -0.4), "0"},      // no sign on a value that rounds to zero
        {vcl::FormatFloat("0;-0;zero", 0.1), "zero"},
        {vcl::FormatFloat("0;", -5), "-5"},      // an empty negative section falls back to the first
        {vcl::FormatFloat("#,##0", 12345678), "12,345,678"},
        {vcl::FormatFloat("#,##0", -1234567), "-1,234,567"},
        {vcl::FormatFloat("000-0000", 1234567), "123-4567"},
        {vcl::FormatFloat("000-0000", 12345678), "1234-5678"},
        {vcl::FormatFloat("#,##0'円'"_sj, 1500), "1,500円"_sj},
        {vcl::FormatFloat("\"#\"0", 5), "#5"},
        {vcl::FormatFloat("0界+"_sj, 12), "12界+"_sj},  // the trail byte of 界 is "E"
        {vcl::FormatFloat("0", 1e20), "100000000000000000000"},
        {vcl::FormatFloat("0.00E+0000", 123456), "1.23E+0005"},
        {vcl::FormatFloat("0.00", std::nan("")), "NAN"},
    });
}

TEST(Format, FormatCurrRoundsToTheCurrencyFirst)
{
    // A currency amount has four decimals. 0.00499996 becomes 0.0050 first and then "0.01", while
    // FormatFloat rounds once and gives "0.00". With an empty picture, sixteen digits are written
    // out where FloatToStr would have changed to an exponent.
    ExpectAll({
        {vcl::FormatCurr("#,##0", 1234567), "1,234,567"},
        {vcl::FormatCurr("#,##0.00", -42), "-42.00"},
        {vcl::FormatCurr("", 1.5), "1.5"},
        {vcl::FormatCurr("", 1234567890123456.0), "1234567890123456"},
        // 0.00499996 is 0.0050 as a currency amount, which then rounds up.
        {vcl::FormatCurr("0.00", 0.00499996), "0.01"},
        {vcl::FormatFloat("0.00", 0.00499996), "0.00"},
    });
}
