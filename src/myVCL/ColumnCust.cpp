/*
 * Both answers depend on the arguments alone: of three columns, index 1 may only move down, index
 * 2 only up, index 0 neither.
 */
#include "myVCL/ColumnCust.h"

namespace orrelin {

R_ColumnMoveButtons ColumnMoveButtons(int selected, int count)
{
    R_ColumnMoveButtons buttons;
    if (selected < 0 || selected >= count)
        return buttons;
    buttons.Up = selected > 1;
    buttons.Down = selected > 0 && selected < count - 1;
    return buttons;
}

bool AcceptColumnWidthKey(char key, int caret)
{
    if (key == '\b' || (key >= '0' && key <= '9'))
        return true;
    return key == '-' && caret == 0;
}

} // namespace orrelin
