#pragma once
// What the colour chooser knows without any widget: the 40-colour palette, the grid of seven rows
// (the automatic row, five palette rows, the row of other colours) with its hit-testing and
// keyboard moves, the list of system colours and its letter search.

#include "platform/vcl/Graphics.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orrelin::colorpicker {

inline constexpr int kColumns = 8;
inline constexpr int kRows = 7;
inline constexpr int kAutomaticRow = 0;
inline constexpr int kOtherRow = kRows - 1;
// The answer of the other-colours row: the colour dialog decides.
inline constexpr vcl::TColor clOtherColors = vcl::clNone;

// Row by row, eight to a row, as the grid's rows 1 to 5 and the colour menu show them.
const std::array<vcl::TColor, 40>& PaletteColors();

struct TCell {
    int Col = 0;
    int Row = 0;
    friend bool operator==(const TCell&, const TCell&) = default;
};

// The automatic and other-colours rows are one wide entry each.
constexpr bool IsTextRow(int row) noexcept { return row == kAutomaticRow || row == kOtherRow; }

// The colour of a cell: the automatic row answers `defaultColor`, the last row clOtherColors.
vcl::TColor CellColor(TCell cell, vcl::TColor defaultColor);
// The palette cell showing `color`, if any.
std::optional<TCell> CellOfColor(vcl::TColor color);
// The cell under (x, y) in a grid of cells `colWidth` x `rowHeight`; none outside the grid.
std::optional<TCell> CellAt(int x, int y, int colWidth, int rowHeight);

enum class TMove { Left, Right, Up, Down, Home, End };
// The cell a cursor key makes current; it stops at the grid's edges.
TCell MoveCell(TCell cell, TMove move);

struct TSystemColor {
    vcl::TColor Color;
    std::string Name;  // the class library's name without its "cl"
};
// The 30 system colours in the order the list shows them.
const std::vector<TSystemColor>& SystemColors();
// The index of the system colour whose name is exactly the name of `color`; -1 for none.
int SystemIndexOf(vcl::TColor color);
// The item after `selected` (searching round from there) whose name begins with `letter` ('A' to
// 'Z', either case); -1 when no name does or `letter` is no letter.
int FindByLetter(const std::vector<TSystemColor>& list, int selected, char letter);

} // namespace orrelin::colorpicker
