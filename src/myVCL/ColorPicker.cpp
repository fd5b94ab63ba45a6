/*
 * Translates between colours, grid cells, pixel positions and list indexes, keeping no state
 * except two constant tables built on first use. A pixel or key yields a cell, and the cell yields
 * a colour; the way back searches the palette for the exact value. Both palette directions rely on
 * the same layout, in which palette row 1 starts at index 0. System colours are matched by name
 * instead of by value.
 */
#include "myVCL/ColorPicker.h"

#include <algorithm>
#include <cctype>

namespace orrelin::colorpicker {

namespace {

// Red sits in the low byte and blue in the third: Rgb(255, 102, 0) is 255 + 102 * 256 = 26367, or
// 0x0066FF.
constexpr vcl::TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

} // namespace

const std::array<vcl::TColor, 40>& PaletteColors()
{
    // The order is part of the grid: moving an entry moves its cell, and the size must stay five
    // rows times kColumns.
    static const std::array<vcl::TColor, 40> colors{
        Rgb(0, 0, 0),       Rgb(153, 51, 0),    Rgb(51, 51, 0),     Rgb(0, 51, 0),      Rgb(0, 51, 102),
        Rgb(0, 0, 128),     Rgb(51, 51, 153),   Rgb(51, 51, 51),    Rgb(128, 0, 0),     Rgb(255, 102, 0),
        Rgb(128, 128, 0),   Rgb(0, 128, 0),     Rgb(0, 128, 128),   Rgb(0, 0, 255),     Rgb(102, 102, 153),
        Rgb(128, 128, 128), Rgb(255, 0, 0),     Rgb(255, 153, 0),   Rgb(153, 204, 0),   Rgb(51, 153, 102),
        Rgb(51, 204, 204),  Rgb(51, 102, 255),  Rgb(128, 0, 128),   Rgb(153, 153, 153), Rgb(255, 0, 255),
        Rgb(255, 204, 0),   Rgb(204, 255, 0),   Rgb(0, 255, 0),     Rgb(0, 255, 255),   Rgb(0, 204, 255),
        Rgb(153, 51, 102),  Rgb(192, 192, 192), Rgb(255, 153, 204), Rgb(255, 204, 153), Rgb(255, 255, 0),
        Rgb(204, 255, 204), Rgb(204, 255, 255), Rgb(153, 204, 255), Rgb(204, 153, 255), Rgb(255, 255, 255),
    };
    return colors;
}

vcl::TColor CellColor(TCell cell, vcl::TColor defaultColor)
{
    if (cell.Row == kAutomaticRow)
        return defaultColor;
    if (cell.Row == kOtherRow)
        return clOtherColors;
    // Row 0 is the automatic row, hence the minus one: column 3 of row 2 is index (2 - 1) * 8 + 3
    // = 11. An index outside the palette makes at() throw.
    return PaletteColors().at(static_cast<size_t>((cell.Row - 1) * kColumns + cell.Col));
}

std::optional<TCell> CellOfColor(vcl::TColor color)
{
    const auto& colors = PaletteColors();
    const auto it = std::find(colors.begin(), colors.end(), color);
    if (it == colors.end())
        return std::nullopt;
    const int index = static_cast<int>(it - colors.begin());
    // The inverse of CellColor's formula: index 11 gives column 11 % 8 = 3 and row 1 + 11 / 8 = 2.
    return TCell{index % kColumns, 1 + index / kColumns};
}

std::optional<TCell> CellAt(int x, int y, int colWidth, int rowHeight)
{
    // Negative positions must go before the division, which rounds toward zero: -5 / 20 is 0 and
    // would hit the first column. Zero sizes would divide by zero.
    if (x < 0 || y < 0 || colWidth <= 0 || rowHeight <= 0)
        return std::nullopt;
    const TCell cell{x / colWidth, y / rowHeight};
    if (cell.Col >= kColumns || cell.Row >= kRows)
        return std::nullopt;
    return cell;
}

// The column is kept in the text rows too, so going up from column 5 of row 1 and down again
// returns to column 5.
TCell MoveCell(TCell cell, TMove move)
{
    switch (move) {
    case TMove::Left: cell.Col = std::max(cell.Col - 1, 0); break;
    case TMove::Right: cell.Col = std::min(cell.Col + 1, kColumns - 1); break;
    case TMove::Up: cell.Row = std::max(cell.Row - 1, 0); break;
    case TMove::Down: cell.Row = std::min(cell.Row + 1, kRows - 1); break;
    case TMove::Home: cell.Col = 0; break;
    case TMove::End: cell.Col = kColumns - 1; break;
    }
    return cell;
}

const std::vector<TSystemColor>& SystemColors()
{
    static const std::vector<TSystemColor> list = [] {
        const vcl::TColor colors[] = {
            vcl::clActiveBorder, vcl::clActiveCaption, vcl::clAppWorkSpace, vcl::clBackground,
            vcl::clBtnFace, vcl::clBtnHighlight, vcl::clBtnShadow, vcl::clBtnText, vcl::clCaptionText,
            vcl::clGradientActiveCaption, vcl::clGradientInactiveCaption, vcl::clGrayText, vcl::clHighlight,
            vcl::clHighlightText, vcl::clHotLight, vcl::clInactiveBorder, vcl::clInactiveCaption,
            vcl::clInactiveCaptionText, vcl::clInfoBk, vcl::clInfoText, vcl::clMenu, vcl::clMenuBar,
            vcl::clMenuHighlight, vcl::clMenuText, vcl::clScrollBar, vcl::cl3DDkShadow, vcl::cl3DLight,
            vcl::clWindow, vcl::clWindowFrame, vcl::clWindowText,
        };
        std::vector<TSystemColor> made;
        for (const vcl::TColor color : colors)
            made.push_back({color, vcl::ColorToString(color).substr(2)});
        return made;
    }();
    return list;
}

int SystemIndexOf(vcl::TColor color)
{
    const std::string name = vcl::ColorToString(color);
    // A colour whose name lacks the prefix cannot be in the list. One that has it may still be
    // missing there and also ends in -1.
    if (name.size() < 2 || name.compare(0, 2, "cl") != 0)
        return -1;
    const auto& list = SystemColors();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Name == name.substr(2))
            return static_cast<int>(i);
    return -1;
}

int FindByLetter(const std::vector<TSystemColor>& list, int selected, char letter)
{
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || list.empty())
        return -1;
    const int count = static_cast<int>(list.size());
    for (int step = 1; step <= count; ++step) {
        // Starts behind the selection and wraps: with 5 items and 2 selected the order is 3, 4, 0,
        // 1, 2. The selected item comes last, so it is found again when no other matches. Without
        // a selection, -1 + 1 starts at 0.
        const int i = ((selected < 0 ? -1 : selected) + step) % count;
        const std::string& name = list[static_cast<size_t>(i)].Name;
        if (!name.empty() && std::toupper(static_cast<unsigned char>(name[0])) == letter)
            return i;
    }
    return -1;
}

} // namespace orrelin::colorpicker
