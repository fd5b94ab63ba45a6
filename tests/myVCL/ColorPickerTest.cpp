// The colour chooser's rules without widgets: the palette, the grid's rows, hit-testing, cursor
// moves, the system colour list and its letter search.

#include "myVCL/ColorPicker.h"

#include <gtest/gtest.h>

using namespace orrelin::colorpicker;

namespace {

// Tables of inputs and expected answers check the plain functions behind the colour chooser. The
// grid tests share one layout of 8 columns and 7 rows: row 0 is the automatic colour, rows 1 to 5
// the palette, and row 6 leads to other colours. The list tests rely on fixed positions in the
// system colours, counted from 0, with -1 for not found.
constexpr vcl::TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST(ColorPickerGrid, CellsAnswerTheAutomaticColourThePaletteOrTheOtherColoursRow)
{
    // Passed in by the caller, so row 0 must hand back exactly this value. Row 6 has no colour of
    // its own and answers clNone.
    const vcl::TColor automatic = vcl::clWindow;
    const struct {
        TCell cell;
        vcl::TColor color;
    } cases[] = {
        {{0, 0}, automatic},          {{5, 0}, automatic},  // the whole first row is one entry
        {{0, 1}, Rgb(0, 0, 0)},       {{1, 1}, Rgb(153, 51, 0)},    {{7, 1}, Rgb(51, 51, 51)},
        {{1, 2}, Rgb(255, 102, 0)},   {{2, 3}, Rgb(153, 204, 0)},   {{7, 4}, Rgb(192, 192, 192)},
        {{0, 5}, Rgb(255, 153, 204)}, {{7, 5}, Rgb(255, 255, 255)},
        {{0, 6}, vcl::clNone},        {{7, 6}, vcl::clNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellColor(c.cell, automatic), c.color) << c.cell.Col << "," << c.cell.Row;
    EXPECT_EQ(PaletteColors().size(), 40u);
}

TEST(ColorPickerGrid, APaletteColourIsFoundInItsCellOthersInNone)
{
    // The reverse of CellColor for palette cells. A system colour such as clWindowText gets no
    // cell, even though row 0 may show one.
    EXPECT_EQ(CellOfColor(Rgb(51, 102, 255)), (TCell{5, 3}));
    EXPECT_EQ(CellOfColor(Rgb(255, 255, 255)), (TCell{7, 5}));
    EXPECT_FALSE(CellOfColor(Rgb(1, 2, 3)));
    EXPECT_FALSE(CellOfColor(vcl::clWindowText));
}

TEST(ColorPickerGrid, HitTestingKeepsToTheSevenRowsAndEightColumns)
{
    const struct {
        int x, y;
        std::optional<TCell> cell;
    } cases[] = {
        {0, 0, TCell{0, 0}},     {23, 24, TCell{0, 0}}, {24, 25, TCell{1, 1}}, {191, 174, TCell{7, 6}},
        {192, 10, std::nullopt}, {10, 175, std::nullopt}, {-1, 5, std::nullopt}, {5, -1, std::nullopt},
    };
    // With cells of 24 by 25 the grid ends at 8 * 24 = 192 and 7 * 25 = 175, so (191, 174) is the
    // last point inside. Negative points need their own check, because -1 / 24 is 0 in C++ and
    // would land in the first column.
    for (const auto& c : cases)
        EXPECT_EQ(CellAt(c.x, c.y, 24, 25), c.cell) << c.x << "," << c.y;
}

TEST(ColorPickerGrid, CursorKeysMoveAndStopAtTheEdges)
{
    const struct {
        TCell from;
        TMove move;
        TCell to;
    } cases[] = {
        {{3, 3}, TMove::Left, {2, 3}},  {{0, 3}, TMove::Left, {0, 3}},  {{6, 3}, TMove::Right, {7, 3}},
        {{7, 3}, TMove::Right, {7, 3}}, {{3, 1}, TMove::Up, {3, 0}},    {{3, 0}, TMove::Up, {3, 0}},
        {{3, 5}, TMove::Down, {3, 6}},  {{3, 6}, TMove::Down, {3, 6}},  {{5, 2}, TMove::Home, {0, 2}},
        {{2, 2}, TMove::End, {7, 2}},
    };
    // A move at the edge returns the same cell and does not wrap. Up and Down keep the column even
    // into rows 0 and 6, and Home and End keep the row.
    for (const auto& c : cases)
        EXPECT_EQ(MoveCell(c.from, c.move), c.to) << c.from.Col << "," << c.from.Row;
}

TEST(ColorPickerSystemList, ThirtyNamesWithoutTheirPrefixInListOrder)
{
    // The order matters as much as the names, because a position in this list serves as the index
    // in the lookups and the letter search.
    const auto& list = SystemColors();
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(list.front().Name, "ActiveBorder");
    EXPECT_EQ(list.front().Color, vcl::clActiveBorder);
    EXPECT_EQ(list[9].Name, "GradientActiveCaption");
    EXPECT_EQ(list[25].Name, "3DDkShadow");
    EXPECT_EQ(list.back().Name, "WindowText");
    EXPECT_EQ(list.back().Color, vcl::clWindowText);
}

TEST(ColorPickerSystemList, OnlyASystemColourFindsItsName)
{
    EXPECT_EQ(SystemIndexOf(vcl::clWindow), 27);
    EXPECT_EQ(SystemIndexOf(vcl::clBtnFace), 4);
    EXPECT_EQ(SystemIndexOf(Rgb(255, 0, 0)), -1);  // clRed is a name, but no system colour
    EXPECT_EQ(SystemIndexOf(Rgb(1, 2, 3)), -1);
    EXPECT_EQ(SystemIndexOf(vcl::clNone), -1);
}

TEST(ColorPickerSystemList, ALetterFindsTheNextNameRoundFromTheSelection)
{
    const auto& list = SystemColors();
    const struct {
        int selected;
        char letter;
        int found;
    } cases[] = {
        {0, 'W', 27},   // Window
        {27, 'W', 28},  // WindowFrame
        {28, 'w', 29},  // WindowText, lower case alike
        {29, 'W', 27},  // round again
        {0, 'A', 1},    // from ActiveBorder on to ActiveCaption
        {2, 'A', 0},    // from AppWorkSpace round to ActiveBorder
        {5, 'Z', -1},   // no name
        {5, '3', -1},   // no letter
        {-1, 'B', 3},   // nothing selected: from the top
    };
    // The search begins after the selection and wraps: from 2, 'A' finds nothing up to 29 and goes
    // on to 0. Starting at -1 makes 0 the first entry tried. A digit finds nothing, although entry
    // 25 is 3DDkShadow.
    for (const auto& c : cases)
        EXPECT_EQ(FindByLetter(list, c.selected, c.letter), c.found) << c.selected << " " << c.letter;
}

} // namespace
