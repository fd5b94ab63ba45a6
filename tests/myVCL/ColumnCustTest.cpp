/*
 * Tables of inputs and expected answers for two functions behind column editing: which move
 * buttons a selected row enables, and which keys the width field takes. Both work on plain values,
 * so no widget is needed.
 */
#include "myVCL/ColumnCust.h"

#include <gtest/gtest.h>

using namespace orrelin;

TEST(ColumnMoveButtons, TheFirstColumnNeitherMovesNorIsPassed)
{
    const struct {
        int selected, count;
        // Up, then down. Of two columns, row 1 gets neither: it may not pass row 0 and has nothing
        // below.
        R_ColumnMoveButtons buttons;
    } cases[] = {
        {-1, 4, {false, false}},  // nothing selected
        {0, 4, {false, false}},   // the first column stays first
        {1, 4, {false, true}},    // moving up would pass the first column
        {2, 4, {true, true}},
        {3, 4, {true, false}},    // the last
        {0, 1, {false, false}},
        {1, 2, {false, false}},
        {4, 4, {false, false}},   // past the list
        {0, 0, {false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnMoveButtons(c.selected, c.count), c.buttons) << c.selected << " of " << c.count;
}

TEST(ColumnWidthKeys, DigitsBackspaceAndALeadingMinus)
{
    // The caret matters only for the minus, which is taken at position 0 alone.
    const struct {
        char key;
        int caret;
        bool taken;
    } cases[] = {
        {'0', 0, true}, {'9', 3, true}, {'\b', 2, true}, {'\b', 0, true},
        {'-', 0, true}, {'-', 1, false}, {'-', 3, false},
        {'+', 0, false}, {'a', 0, false}, {' ', 1, false}, {'.', 1, false}, {'\x16', 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptColumnWidthKey(c.key, c.caret), c.taken) << "'" << c.key << "' at " << c.caret;
}
