#pragma once
// The column layout offered to the user as check items of a menu.

#include "myVCL/Columns.h"

#include <functional>

class QAction;
class QMenu;

namespace orrelin {

// Appends one check item per column to `parent`: the caption, checked when visible, enabled for
// every column but the first (which can never be hidden); a click calls `onClick` with the item.
void BuildColumnMenu(const T_ColumnItemList& list, QMenu* parent, const std::function<void(QAction*)>& onClick);

} // namespace orrelin
