/*
 * Looks up an action name in a fixed table, or recognises it as an icon action, and gives the
 * extraction it stands for; the check mark is then decided by comparing that extraction with the
 * one on show. The letter count is separate: its counters are summed, and the page number is
 * worked out from the summed rows.
 */
#include "app/ListCommands.h"

#include "app/MainActions.h"
#include "pages/NodeItemList.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"


namespace orrelin {

using namespace win::literals;

namespace {

struct R_ListActionMode {
    std::string_view Name;
    int Mode;
};

// The menu's action and the popup's action of each extraction but the icon one.
constexpr R_ListActionMode kListModes[] = {
    {"acListNode", kListSiblings},    {"acListExNode", kListSiblings},
    {"acListAttach", kListAttached},  {"acListExAttach", kListAttached},
    {"acListChecks", kListChecked},   {"acListExChecks", kListChecked},
    {"acListLimit", kListOverdue},    {"acListExLimit", kListOverdue},
    {"acListMarks", kListMarked},     {"acListExMarks", kListMarked},
    {"acListNoend", kListOpen},       {"acListExNoend", kListOpen},
    {"acListToday", kListDueToday},   {"acListExToday", kListDueToday},
};

constexpr std::string_view kIconActionPrefix = "acListExIcon";

} // namespace

bool IsListIconAction(std::string_view name)
{
    // The size test admits exactly one character after the prefix: acListExIcon10 is too long, and
    // acListExIcon9 fails the digit range.
    return name.size() == kIconActionPrefix.size() + 1 && name.starts_with(kIconActionPrefix)
           && name.back() >= '1' && name.back() <= '8';
}

std::optional<R_ListChoice> ListChoiceOf(std::string_view name, int imageIndex)
{
    for (const R_ListActionMode& entry : kListModes)
        if (entry.Name == name)
            return R_ListChoice{entry.Mode, -1};
    // Takes off the base that the action table added: with base 9, image index 12 gives icon 3.
    if (IsListIconAction(name))
        return R_ListChoice{kListIcon, imageIndex - kListIconImageBase};
    return std::nullopt;
}

bool ListActionChecked(std::string_view name, int imageIndex, const std::optional<R_ListChoice>& shown)
{
    const std::optional<R_ListChoice> choice = ListChoiceOf(name, imageIndex);
    if (!shown || !choice || choice->Mode != shown->Mode)
        return false;
    if (choice->Mode != kListIcon)
        return true;
    // The list keeps its icon modulo the icon count.
    const int wanted = ((choice->Icon % T_TreeNode::kIconCount) + T_TreeNode::kIconCount) % T_TreeNode::kIconCount;
    // Adding the count before the second % lifts a negative remainder: icon -1 becomes the last
    // icon.
    return shown->Icon == wanted;
}

int64_t LetterCountPages(int64_t rows)
{
    // Worked through: 20 rows give 1, 21 give 20 / 20 + 1 = 2, 41 give 3; no rows still count as
    // one page.
    return rows <= 20 ? 1 : (rows - 1) / 20 + 1;
}

// Add texts up before asking for pages: two texts of 5 rows make one page together, not two.
R_TextCount& operator+=(R_TextCount& sum, const R_TextCount& count)
{
    sum.Chars += count.Chars;
    sum.Bytes += count.Bytes;
    sum.Lines += count.Lines;
    sum.Rows += count.Rows;
    return sum;
}

std::string LetterCountText(const R_TextCount& count)
{
    auto number = [](int64_t value) { return " " + std::to_string(value) + " "; };
    return number(count.Chars) + "文字 /"_sj + number(count.Bytes) + "バイト /"_sj + number(count.Lines)
           + "論理行 /"_sj + number(count.Rows) + "行(20文字/行) /"_sj + number(LetterCountPages(count.Rows))
           + "頁(400文字)"_sj;
}

} // namespace orrelin
