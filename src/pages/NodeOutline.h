#pragma once
// Outline text, one node per line with its depth in leading tabs: read into the items of new
// nodes, and written from a subtree's titles.

#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TTreeNode;
}

namespace orrelin {

int CountLeadingTabs(std::string_view line);

// One node an outline makes: its title and the item it goes under (-1: under the node the
// outline is read into). Items come in the order the nodes are made, parents first.
struct R_OutlineItem {
    int Parent = -1;
    std::string Title;

    friend bool operator==(const R_OutlineItem&, const R_OutlineItem&) = default;
};

// Lines blank after trimming are left out. The first line's tabs are the top depth; a line
// deeper than the one before goes one level below it (its title keeping the tabs beyond that
// level as blanks); a line above the top depth ends the outline. Titles are cleaned as typed
// titles are.
std::vector<R_OutlineItem> ReadOutline(std::string_view text);

// `top` and every node below it in pre-order, one line each: as many tabs as the node lies below
// `top`, its title and CR LF.
std::string OutlineOf(const vcl::TTreeNode& top);

} // namespace orrelin
