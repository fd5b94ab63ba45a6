#pragma once
// The column layout of the node list: the eleven built-in columns with their defaults, a stored
// layout completed by the columns it lacks, and the ids of the visible columns in display order
// (which the list's rows and sorting go by).

#include "myVCL/Columns.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orrelin {

// One built-in column: its caption (code page 932) and defaults.
struct R_ListColumn {
    uint8_t Alignment = 0;  // 0 left, 1 right
    std::string Caption;
    bool Visible = true;
    int Width = 50;
};

inline constexpr int kNodeListColumnCount = 11;
// Column ids.
enum : uint8_t {
    eCOL_TITLE = 0,
    eCOL_PROGRESS = 1,
    eCOL_CREATED = 2,
    eCOL_UPDATED = 3,
    eCOL_DEADLINE = 4,
    eCOL_COMPLETED = 5,
    eCOL_REMAINING = 6,
    eCOL_PROGRESSBAR = 7,
    eCOL_ICONNAME = 8,
    eCOL_PARENT = 9,
    eCOL_ATTACHCOUNT = 10,
};

// The built-in column of id `id` (0 to 10).
const R_ListColumn& NodeListColumn(uint8_t id);
// The order in which columns missing from a stored layout are appended.
const std::array<uint8_t, kNodeListColumnCount>& NodeListDefaultOrder();
// The layout text of a new list: every built-in column with its defaults, in the default order.
std::string DefaultNodeListLayout();

class T_NodeListColumn : public T_ColumnItemList {
public:
    // Reads the layout, leaving out any column whose caption is none of the built-in ones, then
    // appends every built-in column whose caption it lacks with its defaults, in the default
    // order.
    void SetText(const std::string& text) override;
    // The visible ids are brought up to date before the change notice goes out.
    void Changed(T_ColumnItem* item) override;

    // Ids of the visible columns in display order.
    const std::vector<uint8_t>& VisibleIds() const { return visibleIds_; }

private:
    void RebuildVisibleIds();

    std::vector<uint8_t> visibleIds_;
};

} // namespace orrelin
