/*
 * Checks the caption helpers and the column list by their return values and notices, with no
 * window shown. Each StripCase pairs a caption with what StripHotkey must leave of it.
 * TListColumns reports to a Listener that turns every callback into an integer, so a whole
 * sequence of notices is compared as one vector.
 */
#include "platform/vcl/ListColumns.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace vcl;
using namespace win::literals;

namespace {

struct StripCase {
    std::string text;
    std::string stripped;
};

// Without a printer GoogleTest names each case by the raw bytes of the object, the strings'
// unused buffer space among them.
void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text) << " -> " << testing::PrintToString(c.stripped);
}

class StripHotkeyTest : public testing::TestWithParam<StripCase> {};

TEST_P(StripHotkeyTest, RemovesTheMarkers)
{
    EXPECT_EQ(StripHotkey(GetParam().text), GetParam().stripped);
}

// A doubled ampersand leaves one, and a bracketed single letter such as (&F) goes with its
// brackets wherever it stands. "(&FX)" loses only the ampersand, because more than one letter is
// inside.
INSTANTIATE_TEST_SUITE_P(Captions, StripHotkeyTest,
                         testing::Values(StripCase{"&File", "File"}, StripCase{"Save &As", "Save As"},
                                         StripCase{"A&&B", "A&B"}, StripCase{"end&", "end"},
                                         StripCase{"ファイル(&F)"_sj, "ファイル"_sj},
                                         StripCase{"(&F) first", " first"}, StripCase{"(&FX)", "(FX)"},
                                         // Double-byte characters pass whole.
                                         StripCase{"表&示"_sj, "表示"_sj}, StripCase{"", ""},
                                         StripCase{"ユーザー設定(&C)..."_sj, "ユーザー設定..."_sj},
                                         StripCase{"マクロ &1"_sj, "マクロ 1"_sj}, StripCase{"(&", "("}));

TEST(StripHotkeyCases, PrintAsTheirCaptions)
{
    EXPECT_EQ(testing::PrintToString(StripCase{"A&&B", "A&B"}), R"("A&&B" -> "A&B")");
}

TEST(AnsiSameCaption, IgnoresHotKeysAndCase)
{
    EXPECT_TRUE(AnsiSameCaption("&Title", "title"));
    EXPECT_TRUE(AnsiSameCaption("更新日(&U)"_sj, "更新日"_sj));
    EXPECT_FALSE(AnsiSameCaption("Title", "Titles"));
    EXPECT_TRUE(AnsiSameCaption("お気に入り(&O)"_sj, "お気に入り"_sj));
}

// Records what the view would hear.
struct Listener : TListColumnsObserver {
    // -1 stands for the list as a whole and cannot be mistaken for a column, whose indexes start
    // at 0.
    void ColumnsChanged() override { events.push_back(-1); }
    void ColumnChanged(int index) override { events.push_back(index); }
    std::vector<int> events;
};

TEST(TListColumns, TellsTheViewOfEachChangeOrOnceAfterAnUpdate)
{
    TListColumns columns;
    Listener listener;
    columns.SetObserver(&listener);

    TListColumn& first = columns.Add();
    EXPECT_EQ(first.Width(), 50);
    EXPECT_EQ(first.ImageIndex(), -1);
    first.SetCaption("a");
    first.SetCaption("a");  // unchanged: no notice
    columns.Add().SetWidth(80);
    // Add gives -1, the first caption 0, its repetition nothing, the second Add -1 and its width
    // 1.
    EXPECT_EQ(listener.events, (std::vector<int>{-1, 0, -1, 1}));

    listener.events.clear();
    columns.BeginUpdate();
    columns.BeginUpdate();
    columns.Clear();
    columns.Add().SetCaption("x");
    columns.EndUpdate();
    // The brackets nest: the inner EndUpdate stays silent, and the outer one sends a single -1 for
    // Clear, Add and SetCaption together.
    EXPECT_TRUE(listener.events.empty());
    columns.EndUpdate();
    EXPECT_EQ(listener.events, std::vector<int>{-1});

    listener.events.clear();
    columns.StoreWidth(0, 120);  // the view's own width comes back silently
    EXPECT_EQ(columns[0].Width(), 120);
    EXPECT_TRUE(listener.events.empty());
    // One column is left after Clear and Add, so 1 is the first index out of range.
    EXPECT_THROW(columns.Items(1), Exception);
}

} // namespace
