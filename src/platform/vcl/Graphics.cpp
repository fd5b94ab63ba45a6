/*
 * Translates colours between the class library's TColor numbers, their names and Qt's QColor.
 * Names go through one table that is searched in both directions. A negative TColor is a system
 * colour whose low byte is an index: SlotOf maps it to a place in a Qt palette, and ColorToRGB
 * reads the colour there, from the application's palette if there is a GUI application and from a
 * fixed light one otherwise. A TColor of zero or above counts as a plain RGB value.
 */
#include "platform/vcl/Graphics.h"

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"

#include <QGuiApplication>

namespace vcl {

namespace {

// Both lookups take the first match, so if two names shared a value, ColorToIdent would give the
// earlier one.
constexpr TColorIdent kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

struct PaletteSlot {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Where each system colour index finds its value in a Qt palette. Index 25 has no colour.
std::optional<PaletteSlot> SlotOf(int index)
{
    using P = QPalette;
    // The position in this table is the system colour index, so entries cannot be moved or
    // dropped; the one for 25 keeps 26 to 30 in place.
    static constexpr PaletteSlot kSlots[] = {
        {P::Active, P::Button},             // 0 scroll bar
        {P::Active, P::Dark},               // 1 desktop background
        {P::Active, P::Highlight},          // 2 active caption
        {P::Inactive, P::Highlight},        // 3 inactive caption
        {P::Active, P::Window},             // 4 menu
        {P::Active, P::Base},               // 5 window
        {P::Active, P::Shadow},             // 6 window frame
        {P::Active, P::WindowText},         // 7 menu text
        {P::Active, P::Text},               // 8 window text
        {P::Active, P::HighlightedText},    // 9 caption text
        {P::Active, P::Window},             // 10 active border
        {P::Inactive, P::Window},           // 11 inactive border
        {P::Active, P::Mid},                // 12 application work space
        {P::Active, P::Highlight},          // 13 highlight
        {P::Active, P::HighlightedText},    // 14 highlight text
        {P::Active, P::Button},             // 15 button face
        {P::Active, P::Mid},                // 16 button shadow
        {P::Disabled, P::Text},             // 17 grey text
        {P::Active, P::ButtonText},         // 18 button text
        {P::Inactive, P::HighlightedText},  // 19 inactive caption text
        {P::Active, P::Light},              // 20 button highlight
        {P::Active, P::Shadow},             // 21 3-D dark shadow
        {P::Active, P::Midlight},           // 22 3-D light
        {P::Active, P::ToolTipText},        // 23 info text
        {P::Active, P::ToolTipBase},        // 24 info background
        {P::Active, P::NoRole},             // 25 unused
        {P::Active, P::Link},               // 26 hot light
        {P::Active, P::Highlight},          // 27 gradient of the active caption
        {P::Inactive, P::Highlight},        // 28 gradient of the inactive caption
        {P::Active, P::Highlight},          // 29 menu highlight
        {P::Active, P::Window},             // 30 menu bar
    };
    // The range test must come before the table is read: callers pass a low byte, which can be as
    // high as 255, and the table ends at 30.
    if (index < 0 || index >= static_cast<int>(std::size(kSlots)) || kSlots[index].role == P::NoRole)
        return std::nullopt;
    return kSlots[index];
}

// The colours of a plain light desktop, for use without a GUI application (tests, tools).
const QPalette& FixedLightPalette()
{
    // Built on the first call and shared afterwards. Each role that SlotOf can return needs a
    // colour here.
    static const QPalette palette = [] {
        QPalette p;
        const struct {
            QPalette::ColorRole role;
            // Red is the high byte here, the reverse of TColor.
            QRgb rgb;
        } colours[] = {
            {QPalette::Window, 0xF0F0F0},      {QPalette::WindowText, 0x000000},  {QPalette::Base, 0xFFFFFF},
            {QPalette::AlternateBase, 0xF7F7F7}, {QPalette::Text, 0x000000},     {QPalette::Button, 0xF0F0F0},
            {QPalette::ButtonText, 0x000000},  {QPalette::Light, 0xFFFFFF},       {QPalette::Midlight, 0xE3E3E3},
            {QPalette::Mid, 0xA0A0A0},         {QPalette::Dark, 0x696969},        {QPalette::Shadow, 0x646464},
            {QPalette::Highlight, 0x0078D7},   {QPalette::HighlightedText, 0xFFFFFF}, {QPalette::Link, 0x0066CC},
            {QPalette::ToolTipBase, 0xFFFFE1}, {QPalette::ToolTipText, 0x000000}, {QPalette::BrightText, 0xFFFFFF},
        };
        for (const auto& c : colours)
            p.setColor(c.role, QColor::fromRgb(c.rgb));
        // setColor without a group fills every group, so this has to follow the loop, or the
        // normal text colour would overwrite the grey.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgb(0x6D6D6D));
        return p;
    }();
    return palette;
}

// Expects components from 0 to 255. Red goes into the lowest byte: 0x00, 0x78 and 0xD7 give
// 0xD77800. Such a result is never negative, so ColorToRGB hands it back unchanged.
TColor FromRgb(int r, int g, int b) { return r | g << 8 | b << 16; }

} // namespace

std::span<const TColorIdent> GetColorValues() { return kColors; }

std::optional<std::string> ColorToIdent(TColor color)
{
    for (const auto& c : kColors)
        if (c.Value == color)
            return std::string(c.Name);
    return std::nullopt;
}

std::optional<TColor> IdentToColor(std::string_view ident)
{
    for (const auto& c : kColors)
        if (SameText(c.Name, ident))
            return c.Value;
    return std::nullopt;
}

std::string ColorToString(TColor color)
{
    if (auto name = ColorToIdent(color))
        return *name;
    // Zero-padded to eight digits, so an unnamed 0xD77800 is written as "$00D77800".
    return "$" + IntToHex(color, 8);
}

TColor StringToColor(std::string_view text)
{
    if (const auto color = IdentToColor(text))
        return *color;
    // Whatever is not a known name is taken as a number, so unreadable text ends as StrToInt
    // decides.
    return StrToInt(text);
}

TColor ColorToRGB(TColor color, const QPalette& palette)
{
    if (color >= 0)
        return color;
    // Only the low byte counts; the other bits of a negative colour are ignored.
    const auto slot = SlotOf(color & 0xFF);
    // An index without a palette place, such as 25 or one above 30, still has to give a colour, so
    // it becomes black.
    if (!slot)
        return clBlack;
    const QColor c = palette.color(slot->group, slot->role);
    return FromRgb(c.red(), c.green(), c.blue());
}

TColor ColorToRGB(TColor color)
{
    if (color >= 0)
        return color;
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // and either case takes the fixed palette. The GUI palette is read on each call, so a changed
    // palette shows at once.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ColorToRGB(color, QGuiApplication::palette());
    return ColorToRGB(color, FixedLightPalette());
}

QColor ToQColor(TColor color)
{
    // These two stand for no particular colour and become an invalid QColor before any palette is
    // asked. FromQColor turns an invalid colour into clNone, so clDefault does not survive the
    // round trip.
    if (color == clNone || color == clDefault)
        return {};
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
}

TColor FromQColor(const QColor& color)
{
    if (!color.isValid())
        return clNone;
    // Brings colours held in another model, such as HSV, to RGB before the components are read.
    // The alpha value is dropped.
    const QColor rgb = color.toRgb();
    return FromRgb(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace vcl
