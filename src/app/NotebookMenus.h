#pragma once
// The rules behind the menus the main window fills from the active notebook, kept free of
// widgets: what an icon-menu choice applies, which history positions the Back and Forward
// drop-downs list and where their entries lead, which list-extraction action stands for which
// list mode, and the day and month names of date formatting.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {
struct TFormatSettings;
}

namespace orrelin {

// Image of icon-menu item i relative to its base: the icon order's entry i.
int IconMenuImage(int base, int position);

// What choosing an icon-menu item applies: the icon the page sets on the selected nodes and the
// image acNodeIcon shows from then on (the built-in icons' images, or the slot a notebook's own
// icon is copied to).
struct R_IconChoice {
    int Icon = 0;
    int ButtonImage = 0;
};
// `itemImage` is the chosen item's image, `position` its place in the menu; `ownIcons` whether
// the notebook shows icons of its own.
R_IconChoice IconMenuChoice(int itemImage, int position, bool ownIcons);

// The history positions the Back drop-down lists, top item first (the nearest entry on top).
std::vector<int> PrevHistoryPositions(int historyIndex);
// The same for the Forward drop-down over a history of `count` entries.
std::vector<int> NextHistoryPositions(int count, int historyIndex);
// Where the item at `itemPosition` of the Back drop-down (holding `itemCount` items) or of the
// Forward drop-down leads.
inline int PrevHistoryTarget(int itemCount, int itemPosition) { return itemCount - itemPosition - 1; }
inline int NextHistoryTarget(int historyIndex, int itemPosition) { return historyIndex + itemPosition + 1; }


// The date-panel column set with the bit of column `position` toggled.
inline unsigned ToggleColumn(unsigned columns, int position) { return columns ^ (1u << position); }

// The day and month names for date formatting: each a comma text whose entries replace the
// defaults one by one; an entry left empty or not given keeps its default.
struct R_DateNames {
    std::string LongDayNames;
    std::string ShortDayNames;
    std::string LongMonthNames;
    std::string ShortMonthNames;
};
void ApplyDateNames(const R_DateNames& names, vcl::TFormatSettings& formats);

} // namespace orrelin
