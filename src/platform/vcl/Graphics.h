#pragma once
// Colours of the class library the program was written against: a TColor is 0x00BBGGRR, a system
// colour is 0xFF000000 plus the system colour index (window text 0xFF000008), clNone and clDefault
// are markers without a colour of their own. Files and settings keep a colour as a colour
// constant's name or "$" and eight hexadecimal digits.

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vcl {

using TColor = int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

constexpr TColor SystemColor(int index) noexcept { return clSystemColor | index; }

inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

struct TColorIdent {
    TColor Value;
    std::string_view Name;
};

// Every named colour in the class library's order: the twenty standard colours, then the system
// colours with clDefault and clNone among them.
std::span<const TColorIdent> GetColorValues();

// Names compare without regard to the case of ASCII letters.
std::optional<std::string> ColorToIdent(TColor color);
std::optional<TColor> IdentToColor(std::string_view ident);

// The name, else "$" and eight upper-case hexadecimal digits ("$00FF8000", "$FF000019").
std::string ColorToString(TColor color);
// A name, else a number as StrToInt reads it ("$00FF8000", "255", "-16777208"); raises EConvertError.
TColor StringToColor(std::string_view text);

// A system colour (any value with the top bit set, by its low byte) resolved to 0x00BBGGRR through
// the palette: the application's palette when a GUI application exists, otherwise a fixed light
// palette. Other values, clNone and clDefault included, come back unchanged, as in the class library.
TColor ColorToRGB(TColor color);
TColor ColorToRGB(TColor color, const QPalette& palette);

// clNone and clDefault have no colour of their own: both give an invalid QColor, which the caller
// reads as "leave the colour as it is". Otherwise the colour after ColorToRGB, from its low 24 bits.
QColor ToQColor(TColor color);
// The RGB of a valid colour (alpha dropped); an invalid QColor gives clNone.
TColor FromQColor(const QColor& color);

} // namespace vcl
