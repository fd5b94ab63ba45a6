/*
 * Checks the colour values, their conversion to and from text, and their resolution to RGB and
 * QColor. A TColor is either 0x00BBGGRR, a system colour marked in its high byte with an index in
 * its low byte, or one of the special values clNone and clDefault. The text tests go in both
 * directions, and a round trip over GetColorValues ties the two together. The RGB tests run first
 * against the fixed palette and then against a QPalette filled by the test.
 */
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <set>

using namespace vcl;

TEST(Graphics, ColourValuesAsStoredFilesHoldThem)
{
    // The casts go through unsigned because 0xFF000008 doesn't fit a signed 32-bit value. As a
    // TColor it is negative, which the table-order test uses to recognise system colours.
    EXPECT_EQ(clWindowText, static_cast<TColor>(0xFF000008u));
    EXPECT_EQ(clWindow, static_cast<TColor>(0xFF000005u));
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000Fu));
    EXPECT_EQ(clMenuBar, static_cast<TColor>(0xFF00001Eu));
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
    EXPECT_EQ(clRed, 0x0000FF);  // red in the lowest byte
    EXPECT_EQ(clBlue, 0xFF0000);
}

TEST(Graphics, ColorToString)
{
    // A value with a name gives the name, another one "$" and eight hexadecimal digits. The whole
    // value has to match: 0x80000008 has the low byte of clWindowText but a different marker, so
    // it stays a number.
    const struct {
        TColor color;
        const char* text;
    } cases[] = {
        {clBlack, "clBlack"},
        {clWindowText, "clWindowText"},
        {clWindow, "clWindow"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {clMedGray, "clMedGray"},
        {0x00FF8000, "$00FF8000"},
        {0x123456, "$00123456"},
        {0x008001, "$00008001"},
        {SystemColor(25), "$FF000019"},
        {static_cast<TColor>(0x80000008u), "$80000008"},
        {-1, "$FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToString(c.color), c.text) << c.text;
}

TEST(Graphics, StringToColor)
{
    // Names match in any letter case. Numbers may be decimal or hexadecimal, and -16777208 is the
    // signed reading of $FF000008, so both give clWindowText.
    const struct {
        const char* text;
        TColor color;
    } cases[] = {
        {"clRed", clRed},
        {"CLWINDOWTEXT", clWindowText},
        {"clnone", clNone},
        {"clDefault", clDefault},
        {"$00FF8000", 0x00FF8000},
        {"$ff000008", clWindowText},
        {"255", 255},
        {"-16777208", clWindowText},
        {"0x10", 16},
        {"$FFFFFFFF", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
    // Spaces around a name aren't trimmed, "red" lacks its "cl", and $1FFFFFFFF needs 33 bits.
    for (const char* bad : {"", "clUnknown", "red", " clRed", "clRed ", "$1FFFFFFFF", "12pt"})
        EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
    EXPECT_EQ(IdentToColor("clwindow"), clWindow);
    EXPECT_FALSE(IdentToColor("Window"));
    EXPECT_FALSE(ColorToIdent(0x123456));
}

TEST(Graphics, EveryNamedColourRoundTrips)
{
    // Sets drop duplicates, so comparing their sizes with the table's shows that no name or value
    // occurs twice. A duplicate value would make the conversion back to a name ambiguous.
    std::set<TColor> values;
    std::set<std::string> names;
    for (const auto& c : GetColorValues()) {
        EXPECT_EQ(ColorToString(c.Value), c.Name);
        EXPECT_EQ(StringToColor(ColorToString(c.Value)), c.Value) << c.Name;
        EXPECT_EQ(StringToColor(UpperCase(c.Name)), c.Value) << c.Name;
        values.insert(c.Value);
        names.insert(std::string(c.Name));
    }
    EXPECT_EQ(GetColorValues().size(), 52u);
    EXPECT_EQ(values.size(), GetColorValues().size());
    EXPECT_EQ(names.size(), GetColorValues().size());
    // Values without a name have to survive as hexadecimal text, including those with the top bit
    // set: INT32_MIN goes out as "$80000000" and must come back negative.
    for (const TColor unnamed : {0x00FF8000, 0x000001, SystemColor(25), static_cast<TColor>(0x80000005u), INT32_MIN})
        EXPECT_EQ(StringToColor(ColorToString(unnamed)), unnamed) << unnamed;
}

TEST(Graphics, SystemColoursInTableOrder)
{
    // The colour picker lists the system colours in this order, named without their "cl".
    const std::vector<std::string> expected = {
        "ActiveBorder", "ActiveCaption", "AppWorkSpace", "Background", "BtnFace", "BtnHighlight", "BtnShadow",
        "BtnText", "CaptionText", "GradientActiveCaption", "GradientInactiveCaption", "GrayText", "Highlight",
        "HighlightText", "HotLight", "InactiveBorder", "InactiveCaption", "InactiveCaptionText", "InfoBk", "InfoText",
        "Menu", "MenuBar", "MenuHighlight", "MenuText", "ScrollBar", "3DDkShadow", "3DLight", "Window",
        "WindowFrame", "WindowText",
    };
    std::vector<std::string> system;
    // clNone and clDefault are positive, so the sign test leaves them out along with the plain
    // colours.
    for (const auto& c : GetColorValues())
        if (c.Value < 0)
            system.push_back(ColorToString(c.Value).substr(2));
    EXPECT_EQ(system, expected);
}

TEST(Graphics, ColorToRGBWithoutAnApplicationUsesTheFixedLightPalette)
{
    // An index without an entry, such as 200, resolves to black. Plain colours, clNone and
    // clDefault come back unchanged, so a caller still has to handle the last two.
    const struct {
        TColor color;
        TColor rgb;
    } cases[] = {
        {clWindow, clWhite},
        {clWindowText, clBlack},
        {clBtnFace, 0xF0F0F0},
        {clHighlight, 0xD77800},  // #0078D7 as 0x00BBGGRR
        {clHighlightText, clWhite},
        {clGrayText, 0x6D6D6D},
        {clInfoBk, 0xE1FFFF},
        {static_cast<TColor>(0x80000005u), clWhite},  // any system marker resolves by its low byte
        {SystemColor(25), clBlack},
        {SystemColor(200), clBlack},
        {clRed, clRed},
        {0x123456, 0x123456},
        {clNone, clNone},
        {clDefault, clDefault},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToRGB(c.color), c.rgb) << ColorToString(c.color);
}

TEST(Graphics, ColorToRGBReadsThePalette)
{
    QPalette palette(QColor(Qt::gray));
    const struct {
        TColor color;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    } cases[] = {
        {clWindow, QPalette::Active, QPalette::Base},
        {clWindowText, QPalette::Active, QPalette::Text},
        {clBtnFace, QPalette::Active, QPalette::Button},
        {clBtnText, QPalette::Active, QPalette::ButtonText},
        {clHighlight, QPalette::Active, QPalette::Highlight},
        {clHighlightText, QPalette::Active, QPalette::HighlightedText},
        {clGrayText, QPalette::Disabled, QPalette::Text},
        {clInfoBk, QPalette::Active, QPalette::ToolTipBase},
        {clHotLight, QPalette::Active, QPalette::Link},
    };
    // Raised before use, so the first row gets 1 and no row expects plain black. Each row sets a
    // colour of its own, and a lookup of the wrong role can't match by chance.
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        palette.setColor(c.group, c.role, QColor(n, 2 * n, 3 * n));
        // Red goes in the lowest byte: the second row sets QColor(2, 4, 6) and expects 0x060402.
        EXPECT_EQ(ColorToRGB(c.color, palette), n | 2 * n << 8 | 3 * n << 16) << ColorToString(c.color);
    }
}

TEST(Graphics, QColorConversions)
{
    // clNone and clDefault have no RGB value, so they become an invalid QColor, and an invalid
    // QColor comes back as clNone. clDefault therefore doesn't survive the trip.
    EXPECT_FALSE(ToQColor(clNone).isValid());
    EXPECT_FALSE(ToQColor(clDefault).isValid());
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x00FF8000), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(ToQColor(clWindow), QColor(Qt::white));
    EXPECT_EQ(FromQColor(QColor(255, 128, 0)), 0x0080FF);
    EXPECT_EQ(FromQColor(QColor(255, 128, 0, 10)), 0x0080FF);  // alpha dropped
    // A colour held as HSV has to be converted to RGB before its components are read.
    EXPECT_EQ(FromQColor(QColor::fromHsv(0, 255, 255)), clRed);
    EXPECT_EQ(FromQColor(QColor()), clNone);
    // Plain RGB values survive the trip in both directions; 0x010203 has three different bytes, so
    // swapped channels would show.
    for (const TColor c : {clBlack, clWhite, clMoneyGreen, TColor{0x010203}})
        EXPECT_EQ(FromQColor(ToQColor(c)), c);
}
