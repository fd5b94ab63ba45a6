// The rules behind the notebook-filled menus, without any window: icon choices, history
// positions of the Back and Forward drop-downs, list modes of the extraction actions and the day
// and month names of date formatting.
#include "app/MainActions.h"
#include "app/NotebookMenus.h"

#include "platform/vcl/DateTime.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

TEST(NotebookMenus, IconChoiceAppliesTheIconAndTheButtonShowsIt)
{
    struct Case {
        int Base;  // the menu's image base: built-in 125, own icons 0 (rich node) or 12 (plain node)
        int Position;
        bool Own;
        int Icon;
        int ButtonImage;
    };
    const Case cases[] = {
        {kNodeIconImageBase, 4, false, 6, 131},  // the fifth built-in item
        {kNodeIconImageBase, 0, false, 2, 127},
        {kNodeIconImageBase, 7, false, 11, 136},
        {0, 4, true, 6, 146},
        {12, 0, true, 14, 142},  // a plain node's own icon: the page takes it modulo 12
        {12, 9, true, 22, 150},
    };
    for (const Case& c : cases) {
        const R_IconChoice choice = IconMenuChoice(IconMenuImage(c.Base, c.Position), c.Position, c.Own);
        EXPECT_EQ(choice.Icon, c.Icon) << c.Base << "/" << c.Position;
        EXPECT_EQ(choice.ButtonImage, c.ButtonImage) << c.Base << "/" << c.Position;
        // Pressing the button later applies the same icon as the menu did.
        EXPECT_EQ(NodeIconOfImageIndex(choice.ButtonImage), choice.Icon % 12) << c.Base << "/" << c.Position;
    }
}

TEST(NotebookMenus, HistoryDropDownsListNearestFirstAndLeadBackThere)
{
    struct Case {
        int Count;
        int Index;
        std::vector<int> Prev;
        std::vector<int> Next;
    };
    const Case cases[] = {
        {5, 0, {}, {1, 2, 3, 4}},  // at the first entry the Back drop-down is empty
        {5, 3, {2, 1, 0}, {4}},
        {5, 4, {3, 2, 1, 0}, {}},
        {1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<int> prev = PrevHistoryPositions(c.Index);
        const std::vector<int> next = NextHistoryPositions(c.Count, c.Index);
        EXPECT_EQ(prev, c.Prev) << c.Count << "/" << c.Index;
        EXPECT_EQ(next, c.Next) << c.Count << "/" << c.Index;
        for (int item = 0; item < static_cast<int>(prev.size()); ++item)
            EXPECT_EQ(PrevHistoryTarget(static_cast<int>(prev.size()), item), prev[static_cast<size_t>(item)]);
        for (int item = 0; item < static_cast<int>(next.size()); ++item)
            EXPECT_EQ(NextHistoryTarget(c.Index, item), next[static_cast<size_t>(item)]);
    }
}

TEST(NotebookMenus, DateNamesReplaceTheDefaultsOneByOne)
{
    vcl::TFormatSettings formats;
    ApplyDateNames({"", "S,M,,W", "Jan,Feb,Mar", ""}, formats);
    EXPECT_EQ(formats.LongMonthNames[0], "Jan");
    EXPECT_EQ(formats.LongMonthNames[2], "Mar");
    EXPECT_EQ(formats.LongMonthNames[3], "4月"_sj);
    EXPECT_EQ(formats.LongMonthNames[11], "12月"_sj);
    EXPECT_EQ(formats.ShortDayNames[1], "M");
    EXPECT_EQ(formats.ShortDayNames[2], "火"_sj) << "an empty entry keeps its default";
    EXPECT_EQ(formats.ShortDayNames[3], "W");
    EXPECT_EQ(formats.LongDayNames[0], "日曜日"_sj);
    EXPECT_EQ(formats.ShortMonthNames[9], "10");

    // A later setting with fewer names leaves no name of the earlier one behind, and the names are
    // what dates are formatted with.
    ApplyDateNames({"Sunday", "", "Jan", ""}, formats);
    EXPECT_EQ(formats.LongMonthNames[1], "2月"_sj);
    EXPECT_EQ(formats.ShortDayNames[1], "月"_sj);
    const vcl::TDateTime newYear = vcl::EncodeDate(2023, 1, 1);  // a Sunday
    EXPECT_EQ(vcl::FormatDateTime("dddd mmmm", newYear, formats), "Sunday Jan");
}

} // namespace
