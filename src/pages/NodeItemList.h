#pragma once
// The rows of the node list without any widget: which nodes a list mode takes from the tree, the
// text each column shows for a node, the order a sort column gives, and the search by title.
// Rows are node pointers only; nothing of a node is copied.

#include "platform/vcl/DateTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vcl {
class TTreeNode;
class TTreeNodes;
}

namespace orrelin {

class T_TreeNode;

// List modes.
enum : int {
    kListSiblings = 0,   // the children of the selected node's parent
    kListOpen = 1,       // a deadline and no completed date
    kListOverdue = 2,    // a deadline before today and no completed date
    kListDueToday = 3,   // deadline today and no completed date
    kListGiven = 4,      // put in by the caller (node search); never refilled
    kListIcon = 5,       // the icon filter's icon
    kListMarked = 6,     // mark bit 1
    kListChecked = 7,    // mark bit 2
    kListAttached = 8,   // at least one attachment
    kListModeCount = 9,
};

// The rows' nodes in display order, the icon names the icon column shows, and the parent whose
// children the siblings mode shows (nullptr: the top-level nodes).
class T_NodeItemList {
public:
    std::vector<T_TreeNode*> Nodes;
    std::array<std::string, 8> IconNames;
    const vcl::TTreeNode* Parent = nullptr;

    // Also forgets the parent.
    virtual void Clear();
    virtual ~T_NodeItemList() = default;

    int Count() const { return static_cast<int>(Nodes.size()); }
    T_TreeNode* At(int row) const;
    int IndexOf(const void* node) const;
};

// What the column texts and the extractions need besides the node: "today" and the format the
// date columns show.
struct R_NodeListContext {
    vcl::TDateTime Today = 0;      // midnight
    std::string TodayText;         // "yyyy/mm/dd"
    std::string DateFormat;        // "yyyy/mm/dd" shows the stored texts unchanged
    const std::array<std::string, 8>* IconNames = nullptr;

    // Today from the program's clock.
    static R_NodeListContext Now(const std::string& dateFormat, const std::array<std::string, 8>& iconNames);
};

// Whether `node` belongs to an extraction of `mode` (1 to 8 but 4); `icon` is the icon filter.
bool NodeInMode(const T_TreeNode& node, int mode, int icon, const std::string& todayText);

// Fills `list` for `mode`. The siblings mode shows the siblings of `selected` (the top-level
// nodes when it has no parent, or when there is no node at all) and records the parent; the
// extractions walk the tree in pre-order from `start` through its subtree, or over the whole
// tree when `start` is nullptr. The given-nodes mode leaves the list as it is.
void CollectRows(T_NodeItemList& list, const vcl::TTreeNodes& items, T_TreeNode* selected, T_TreeNode* start,
                 int mode, int icon, const std::string& todayText);

// Remaining days to the deadline: only for a node with a readable deadline and no completed date;
// negative when today is past it.
std::optional<int> RemainingDays(const T_TreeNode& node, vcl::TDateTime today);
// The name of the node's icon (images 2..8 and 11 of each set of twelve), else empty.
std::string IconNameOf(const T_TreeNode& node, const std::array<std::string, 8>& iconNames);
// A stored date text in `format`; empty for an empty or unreadable text.
std::string DateText(const std::string& stored, const std::string& format);
// The text of column `id` for `node`.
std::string NodeColumnText(const T_TreeNode& node, uint8_t id, const R_NodeListContext& context);

// Orders the rows by column `id`, descending when asked (the comparison with the two nodes
// swapped). Rows that compare equal keep their fill order (each node's ListIndex).
void SortRows(std::vector<T_TreeNode*>& rows, uint8_t id, bool descending, const R_NodeListContext& context);
// Back to the fill order.
void SortRowsByFillOrder(std::vector<T_TreeNode*>& rows);

// The directions a search by title may take.
enum class TSearchDirection { Left, Above, Right, Below, All, Other };
// The row whose node is `data` (when given), else whose title starts with `text` ignoring case;
// -1 when none. Left and above search back from `start` to row 0, then with `wrap` from the last
// row down to the one after `start`; right, below and all search on from `start`, then with `wrap`
// (always for all) from row 0 onwards.
int FindRow(const std::vector<T_TreeNode*>& rows, const std::string& text, const void* data,
            TSearchDirection direction, int start, bool wrap);

} // namespace orrelin
