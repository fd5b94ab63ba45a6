/*
 * Works out menu contents and choices as plain numbers and strings, without touching a widget. The
 * icon functions translate between a menu position, an image index and a node icon; the history
 * functions list the entries before and after the current one; ApplyDateNames fills the format
 * settings from comma texts.
 */
#include "app/NotebookMenus.h"

#include "app/MainActions.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DateTime.h"

#include <iterator>

namespace orrelin {

namespace {

constexpr int kIconsPerBlock = 12;

template <size_t N>
void TakeNames(const std::string& commaText, const std::array<std::string, N>& defaults, std::array<std::string, N>& names)
{
    vcl::TStringList list;
    list.SetCommaText(commaText);
    for (size_t i = 0; i < N; ++i) {
        const bool given = static_cast<int>(i) < list.Count() && !list[static_cast<int>(i)].empty();
        // Entries are matched by place: "A,,C" sets the first and third names and keeps the
        // default for the second. Entries beyond N are ignored.
        names[i] = given ? list[static_cast<int>(i)] : defaults[i];
    }
}

} // namespace

// `position` is not checked here and must be a valid index of kNodeIconOrder.
int IconMenuImage(int base, int position) { return base + kNodeIconOrder[position]; }

R_IconChoice IconMenuChoice(int itemImage, int position, bool ownIcons)
{
    int index = itemImage;
    // The built-in icons' images lie above the notebook's: their icon is the order's entry.
    if (index >= kNodeIconImageBase && position >= 0 && position < static_cast<int>(std::size(kNodeIconOrder)))
        index = kNodeIconOrder[position];
    R_IconChoice choice;
    // The button has twelve images per set, so the icon is reduced to its place in a block: own
    // icon 14 shows slot 14 % 12 = 2, while Icon stays 14.
    choice.ButtonImage = (ownIcons ? kUserNodeIconImageBase : kNodeIconImageBase) + index % kIconsPerBlock;
    choice.Icon = index % kNodeIconImageBase;
    return choice;
}

std::vector<int> PrevHistoryPositions(int historyIndex)
{
    std::vector<int> positions;
    // Counts down: index 3 gives 2, 1, 0, and index 0 gives an empty list.
    for (int i = historyIndex - 1; i >= 0; --i)
        positions.push_back(i);
    return positions;
}

std::vector<int> NextHistoryPositions(int count, int historyIndex)
{
    std::vector<int> positions;
    // Counts up: 5 entries at index 2 give 3, 4, and the last entry gives an empty list.
    for (int i = historyIndex + 1; i < count; ++i)
        positions.push_back(i);
    return positions;
}

void ApplyDateNames(const R_DateNames& names, vcl::TFormatSettings& formats)
{
    // The class library's defaults are the Japanese names the settings fall back on.
    static const vcl::TFormatSettings kDefaults;
    TakeNames(names.LongDayNames, kDefaults.LongDayNames, formats.LongDayNames);
    TakeNames(names.ShortDayNames, kDefaults.ShortDayNames, formats.ShortDayNames);
    TakeNames(names.LongMonthNames, kDefaults.LongMonthNames, formats.LongMonthNames);
    TakeNames(names.ShortMonthNames, kDefaults.ShortMonthNames, formats.ShortMonthNames);
}

} // namespace orrelin
