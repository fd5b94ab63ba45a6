/*
 * Checks the text form of a menu in both directions. MenuLinesToText turns a flat list of level,
 * kind and payload into quoted entries joined by commas, and ParseMenuText turns such text back
 * into lines plus a count of the entries it skipped. The tree exists only through the levels: an
 * entry belongs to the nearest shallower one before it, so the order of lines matters. Parsing is
 * checked case by case from a table, then by a round trip and at the nesting limit.
 */
#include "automation/MenuText.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

using K = TMenuEntryKind;
using Lines = std::vector<R_MenuLine>;

TEST(MenuText, WritesOneLinePerEntryWithDotsTypeAndPayload)
{
    const Lines lines = {
        {0, K::Command, "acEditCopy"},
        {0, K::Separator, ""},
        {0, K::Submenu, "外部ツール"_sj},
        {1, K::Command, "acEditPaste"},
    };
    // Level 0 is written as one dot and level 1 as two. A separator gets the payload "-" although
    // its line holds none, and reading drops it again.
    EXPECT_EQ(MenuLinesToText(lines), "\". 0acEditCopy\",\". 1-\",\". 2"_sj + "外部ツール"_sj + "\",\".. 0acEditPaste\"");
}

struct ReadCase {
    const char* name;
    std::string text;
    Lines lines;
    int skipped;
};

class MenuTextRead : public testing::TestWithParam<ReadCase> {};

TEST_P(MenuTextRead, GivesTheValidLinesAndCountsTheRest)
{
    const R_MenuText read = ParseMenuText(GetParam().text);
    EXPECT_EQ(read.Lines, GetParam().lines);
    EXPECT_EQ(read.Skipped, GetParam().skipped);
}

// GoogleTest builds the test names from the first field, so it must be unique and made of letters
// and digits. The skipped count covers entries after an unknown type too: UnknownTypeEnds has
// three entries, keeps one and counts 2, though the third is well formed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuTextRead,
    testing::Values(
        ReadCase{"Empty", "", {}, 0},
        ReadCase{"SeparatorPayloadIgnored", "\". 1-\",\". 1anything\"", {{0, K::Separator, ""}, {0, K::Separator, ""}}, 0},
        ReadCase{"Nested",
                 "\". 2Sub\",\".. 2Inner\",\"... 0acEditCut\",\". 0acEditCopy\"",
                 {{0, K::Submenu, "Sub"}, {1, K::Submenu, "Inner"}, {2, K::Command, "acEditCut"}, {0, K::Command, "acEditCopy"}},
                 0},
        // The program writes what it reads, unknown names included: the menu decides what they mean.
        ReadCase{"UnknownCommandKept", "\". 0acNoSuchThing\"", {{0, K::Command, "acNoSuchThing"}}, 0},
        ReadCase{"CaptionWithBlanksAndCommas", "\". 2a, b c\"", {{0, K::Submenu, "a, b c"}}, 0},
        ReadCase{"EmptySubmenuCaption", "\". 2\"", {{0, K::Submenu, ""}}, 0},
        // A line deeper than the first level, or jumping two levels, goes with what hangs below it.
        ReadCase{"StartsTooDeep", "\".. 0acEditCut\",\"... 0acEditCopy\",\". 0acEditPaste\"", {{0, K::Command, "acEditPaste"}}, 2},
        ReadCase{"JumpsTwoLevels",
                 "\". 2Sub\",\"... 0acEditCut\",\".. 0acEditCopy\"",
                 {{0, K::Submenu, "Sub"}, {1, K::Command, "acEditCopy"}},
                 1},
        ReadCase{"NoDots", "\"0acEditCut\",\" 0acEditCut\",\". 0acEditCopy\"", {{0, K::Command, "acEditCopy"}}, 2},
        ReadCase{"NoType", "\".\",\". \",\". 0acEditCopy\"", {{0, K::Command, "acEditCopy"}}, 2},
        // An unknown type ends the reading; what came before stays.
        ReadCase{"UnknownTypeEnds", "\". 0acEditCut\",\". 9x\",\". 0acEditCopy\"", {{0, K::Command, "acEditCut"}}, 2}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(MenuText, RoundTripsEveryKindAtEveryLevel)
{
    // The caption with quotes and a comma uses the characters that delimit entries, so it survives
    // only if writer and parser agree on quoting. The step from level 2 back to 0 is covered as
    // well.
    const Lines lines = {
        {0, K::Submenu, "親メニュー"_sj},  {1, K::Command, "acEditCopy"}, {1, K::Separator, ""},
        {1, K::Submenu, "a \"quoted\", b"}, {2, K::Command, "acEditCut"},  {0, K::Separator, ""},
        {0, K::Command, "acEditPaste"},
    };
    const R_MenuText read = ParseMenuText(MenuLinesToText(lines));
    EXPECT_EQ(read.Lines, lines);
    EXPECT_EQ(read.Skipped, 0);
}

TEST(MenuText, RefusesNestingBeyondTheLimit)
{
    Lines deep;
    // Levels run from 0 to kMaxMenuLevel + 4. Those below kMaxMenuLevel are kept, so the deepest
    // valid level is kMaxMenuLevel - 1 and the last five are skipped.
    for (int level = 0; level < kMaxMenuLevel + 5; ++level)
        deep.push_back({level, K::Submenu, "s"});
    const R_MenuText read = ParseMenuText(MenuLinesToText(deep));
    EXPECT_EQ(static_cast<int>(read.Lines.size()), kMaxMenuLevel);
    EXPECT_EQ(read.Skipped, 5);
}

TEST(MenuText, DotCountCountsLeadingDotsOnly)
{
    EXPECT_EQ(DotCount(""), 0);
    EXPECT_EQ(DotCount(".. 0a.b"), 2);
    EXPECT_EQ(DotCount("x."), 0);
}

} // namespace
