/*
 * Checks the conversions between stored settings and what the option dialog's controls show,
 * without opening the dialog. Most are plain functions from a value to an index or text and back,
 * so the tests use tables of inputs and, where both directions exist, a round trip. The cases
 * concentrate on input outside the expected set: unknown sizes and styles, text that is no number,
 * lists of the wrong length, and empty or repeated names.
 */
#include "dialogs/OptionMap.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

namespace {

using namespace orrelin;
using namespace win::literals;
using O = TSysOption;

// The group has four choices, stored in three members that add up: 0 sets none, 1 shows the
// button, 2 adds the tray on minimizing, 3 adds the tray on closing. Without the first member the
// other two count for nothing and the index is 0.
TEST(OptionMapTest, TheTaskBarGroupStandsForThreeMembers)
{
    struct Case {
        TSysOptions stored;
        int shown;
    };
    const Case cases[] = {
        {{}, 0},
        {{O::eSYS_TRAYMINTASKBAR, O::eSYS_TRAYCLOSEMINIMIZE}, 0},  // not shown at all wins
        {{O::eSYS_SHOWTASKBAR}, 1},
        {{O::eSYS_SHOWTASKBAR, O::eSYS_TRAYCLOSEMINIMIZE}, 1},
        {{O::eSYS_SHOWTASKBAR, O::eSYS_TRAYMINTASKBAR}, 2},
        {{O::eSYS_SHOWTASKBAR, O::eSYS_TRAYMINTASKBAR, O::eSYS_TRAYCLOSEMINIMIZE}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(option::TaskBarIndex(c.stored), c.shown) << c.stored.ToBits();

    for (int index = 0; index < 4; ++index) {
        // The other members stay as they were.
        TSysOptions options{O::eSYS_TRAYCLOSEMINIMIZE, O::eSYS_STAYONTOP};
        // The set starts with the third member on, so indexes 0 to 2 must clear members as well as
        // set them. Index 1, for example, leaves only the first of the three.
        option::SetTaskBarIndex(options, index);
        EXPECT_EQ(options.Contains(O::eSYS_SHOWTASKBAR), index > 0);
        EXPECT_EQ(options.Contains(O::eSYS_TRAYMINTASKBAR), index > 1);
        EXPECT_EQ(options.Contains(O::eSYS_TRAYCLOSEMINIMIZE), index > 2);
        EXPECT_TRUE(options.Contains(O::eSYS_STAYONTOP));
        EXPECT_EQ(option::TaskBarIndex(options), index);
    }
}

TEST(OptionMapTest, TreeIconSizesOutsideTheGroupShowAsTheFirst)
{
    const std::pair<int, int> cases[] = {{14, 0}, {15, 0}, {0, 0}, {16, 1}, {18, 2}, {17, 0}};
    for (const auto& [size, index] : cases)
        EXPECT_EQ(option::TreeIconIndex(size), index) << size;
    // A stored 15 matches no choice, shows as index 0 and is written back as 14, so a round trip
    // replaces an odd size.
    EXPECT_EQ(option::TreeIconSize(option::TreeIconIndex(15)), 14);
    EXPECT_EQ(option::TreeIconSize(1), 16);
    EXPECT_EQ(option::TreeIconSize(2), 18);
    // An index of -1, a group with no button chosen, also gives the first size.
    EXPECT_EQ(option::TreeIconSize(-1), 14);
}

TEST(OptionMapTest, MenuStylesMatchWithoutLetterCase)
{
    EXPECT_EQ(option::MenuStyleIndex("Standard"), 0);
    EXPECT_EQ(option::MenuStyleIndex("xp style"), 1);
    EXPECT_EQ(option::MenuStyleIndex("Office"), -1);
    EXPECT_EQ(option::MenuStyleIndex(""), -1);
}

TEST(OptionMapTest, TextsThatAreNoNumberFallBack)
{
    // The whole text has to be a decimal number, with blanks around it allowed. "0" is a number
    // and so gives 0, not the fallback 7; the last entry does not fit in 32 bits and falls back.
    const std::pair<const char*, int> cases[] = {
        {"480", 480}, {" 30 ", 30}, {"0", 0}, {"", 7}, {"abc", 7}, {"12px", 7}, {"$10", 7}, {"0x10", 7}, {"-", 7},
        {"99999999999", 7},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(option::NumberOr(text, 7), expected) << text;
}

TEST(OptionMapTest, TheDefaultExtensionLosesOneLeadingDot)
{
    EXPECT_EQ(option::DefaultExtOf(".tx"), "tx");
    EXPECT_EQ(option::DefaultExtOf("txt"), "txt");
    EXPECT_EQ(option::DefaultExtOf("..a"), ".a");
    EXPECT_EQ(option::DefaultExtOf(""), "");
}

TEST(OptionMapTest, NameListsHaveTheirFixedLength)
{
    EXPECT_EQ(option::ListItems("a,b", 4), (std::vector<std::string>{"a", "b", "", ""}));
    EXPECT_EQ(option::ListItems("1,2,3,4,5,6,7,8", 7).size(), 7u);
    const std::vector<std::string> items{"日曜", "a b", "c,d", ""};
    // The third name holds the separator itself and the fourth is empty, so writing the list must
    // protect commas and keep empty places for the names to come back unchanged.
    EXPECT_EQ(option::ListItems(option::ListText(items), 4), items);
}

TEST(OptionMapTest, UntickedColoursAreTheDisabledBits)
{
    std::array<bool, kNodeTextColorCount> ticked{};
    ticked.fill(true);
    EXPECT_EQ(option::NodeColorDisabledOf(ticked), 0);
    ticked[0] = ticked[15] = false;
    // Bit n stands for colour n: unticking 0 and 15 gives 0x0001 + 0x8000.
    EXPECT_EQ(option::NodeColorDisabledOf(ticked), 0x8001);
}

TEST(OptionMapTest, AnEmptyToolBarNameBecomesNone)
{
    EXPECT_EQ(option::ToolBarCaption(""), "(なし)"_sj);
    EXPECT_EQ(option::ToolBarCaption("編集"_sj), "編集"_sj);
}

TEST(OptionMapTest, FavouriteFoldersAreAddedOnceTrimmed)
{
    std::vector<std::string> dirs{"/Home/Notes"};
    EXPECT_EQ(option::AddFavoDir(dirs, "   "), -1);
    // Folders are compared without letter case, so this one counts as present. The result is the
    // index of the new entry, or -1 when nothing was added.
    EXPECT_EQ(option::AddFavoDir(dirs, "/home/notes"), -1);
    EXPECT_EQ(option::AddFavoDir(dirs, " /srv/share "), 1);
    EXPECT_EQ(dirs, (std::vector<std::string>{"/Home/Notes", "/srv/share"}));
}

TEST(OptionMapTest, OnlyTheCommandTogglesAreLeftAlone)
{
    const O untouched[] = {O::eSYS_CONFIRM_COLOR_FORMAT, O::eSYS_PAGES_MULTILINE, O::eSYS_SYNCTREETAB,
                           O::eSYS_TITLEDIALOG,          O::eSYS_FINDLISTSTAYONTOP, O::eSYS_FINDPAGESTAYONTOP,
                           O::eSYS_STAYONTOP};
    int edited = 0;
    for (int m = 0; m < 60; ++m)
        edited += option::EditedByDialog(static_cast<O>(m));
    // 60 members less the 7 listed above. A member that changes sides alters this count even if it
    // is not in the list.
    EXPECT_EQ(edited, 53);
    for (O member : untouched)
        EXPECT_FALSE(option::EditedByDialog(member));
}

} // namespace
