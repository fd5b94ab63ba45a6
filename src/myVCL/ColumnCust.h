#pragma once
// The rules of the column editor (myVCL/ui/ColumnCust.h) that need no widget: which way the
// selected column may move, and which keys the width field takes.
//
// The first column is the list's own (the node name): it always stays visible and first, so it
// can neither move nor be passed by another column moving up.

namespace orrelin {

struct R_ColumnMoveButtons {
    bool Up = false;
    bool Down = false;

    friend bool operator==(const R_ColumnMoveButtons&, const R_ColumnMoveButtons&) = default;
};

// For the column at `selected` (-1: none) of `count` columns.
R_ColumnMoveButtons ColumnMoveButtons(int selected, int count);

// A typed character of the width field: Backspace and the digits; "-" only at the start of the
// field (`caret`: where the typed character goes), since a width of -1 sizes the column to its
// text. Every other character is dropped.
bool AcceptColumnWidthKey(char key, int caret);

} // namespace orrelin
