/*
 * Checks the column layout list: its text form, its search by caption, its change notices, its
 * copies to and from another list or a view's columns, and its moves. Describe flattens a list
 * into one line, so a single comparison covers the order and every field. Layout builds input text
 * without the list's own writer, so reading is tested apart from writing and with records the
 * writer would not produce. The view tests go round in a circle: the layout fills the view, the
 * view is changed, and the layout takes the changes back.
 */
#include "myVCL/Columns.h"

#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// One column as "caption/width/visible/alignment".
std::string Describe(const T_ColumnItemList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const T_ColumnItem* item = list.Items(i);
        s += (i ? " " : "") + item->Caption + "/" + std::to_string(item->Width) + "/" + (item->Visible() ? "v" : "h") +
             "/" + std::to_string(item->Alignment);
    }
    return s;
}

// A layout text of records, each given as its name=value pairs.
std::string Layout(const std::vector<std::vector<std::string>>& records)
{
    // The text is nested: each record is a comma text of its own and becomes one entry of the
    // outer list. CommaText quotes that entry, so the record's commas do not split it.
    vcl::TStringList outer;
    for (const auto& pairs : records) {
        vcl::TStringList record;
        for (const auto& pair : pairs)
            record.Add(pair);
        outer.Add(record.CommaText());
    }
    return outer.CommaText();
}

struct ReadCase {
    // Becomes part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* name;
    std::string text;
    std::string columns;
};

class ColumnLayoutRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ColumnLayoutRead, GivesTheColumns)
{
    T_ColumnItemList list;
    // A column from before, to show that SetText replaces the list, even when the text is empty.
    list.AddColumn("old", 10, false, true, 0);
    list.SetText(GetParam().text);
    EXPECT_EQ(Describe(list), GetParam().columns);
}

// A field that is missing or cannot be read falls back to width 50, visible, alignment 0. When a
// caption comes twice, the later record overwrites the first in its place: A stays ahead of B but
// takes width 99 and alignment 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColumnLayoutRead,
    testing::Values(
        ReadCase{"Empty", "", ""},
        ReadCase{"AllFields",
                 Layout({{"alignment=0", "caption=Title", "visible=1", "width=120"},
                         {"alignment=1", "caption=Size", "visible=0", "width=60"}}),
                 "Title/120/v/0 Size/60/h/1"},
        ReadCase{"MissingWidthIs50", Layout({{"caption=A"}, {"caption=B", "width=x7"}}), "A/50/v/0 B/50/v/0"},
        ReadCase{"EmptyVisibleKeepsVisible", Layout({{"caption=A"}, {"caption=B", "visible="}}), "A/50/v/0 B/50/v/0"},
        ReadCase{"OnlyZeroHides", Layout({{"caption=A"}, {"caption=B", "visible=false"}, {"caption=C", "visible=0"}}),
                 "A/50/v/0 B/50/v/0 C/50/h/0"},
        ReadCase{"MalformedAlignmentIsLeft", Layout({{"caption=A", "alignment=right"}}), "A/50/v/0"},
        ReadCase{"SameCaptionOverwrites",
                 Layout({{"caption=A", "width=10"}, {"caption=B"}, {"caption=A", "width=99", "alignment=2"}}),
                 "A/99/v/2 B/50/v/0"},
        // Edited by hand: the first column cannot be hidden, so it stays visible.
        ReadCase{"HiddenFirstColumnStaysVisible", Layout({{"caption=A", "visible=0"}, {"caption=B", "visible=0"}}),
                 "A/50/v/0 B/50/h/0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnLayout, WritesAndReadsBackJapaneseCommasAndQuotes)
{
    T_ColumnItemList list;
    list.AddColumn("タイトル(&T)"_sj, 200, false, true, 0);
    list.AddColumn("a, \"b\"", 40, false, false, 1);
    list.AddColumn("更新日"_sj, 80, false, true, 2);

    const std::string text = list.GetText();
    T_ColumnItemList copy;
    copy.SetText(text);
    EXPECT_EQ(Describe(copy), Describe(list));
    // Writing the copy again must give the same bytes, so loading and saving a layout does not
    // alter it.
    EXPECT_EQ(copy.GetText(), text);

    // The record of one column, in the written order.
    vcl::TStringList records;
    // Taken apart in two steps, as it was nested: first the records, then the pairs of the second
    // one. The caption's comma and quotes must survive both levels of quoting.
    records.SetCommaText(text);
    ASSERT_EQ(records.Count(), 3);
    vcl::TStringList record;
    record.SetCommaText(records[1]);
    EXPECT_EQ(record.Text(), "alignment=1\r\ncaption=a, \"b\"\r\nvisible=0\r\nwidth=40\r\n");
    // An empty list writes an empty text, which also reads back as no columns.
    EXPECT_EQ(T_ColumnItemList().GetText(), "");
}

TEST(ColumnLayout, AddColumnMatchesTheCaptionWithoutHotKeyExactly)
{
    // The third argument of AddColumn says whether a column that is already there takes the new
    // values. The fourth is the visibility and the last the alignment.
    T_ColumnItemList list;
    list.AddColumn("&Title", 100, false, true, 0);
    list.AddColumn("Title", 30, false, false, 1);  // found, no update: unchanged
    EXPECT_EQ(Describe(list), "&Title/100/v/0");
    list.AddColumn("Title", 30, true, true, 1);  // found, updated: takes every value
    EXPECT_EQ(Describe(list), "Title/30/v/1");
    list.AddColumn("title", 20, true, true, 0);  // case counts here
    EXPECT_EQ(Describe(list), "Title/30/v/1 title/20/v/0");
    EXPECT_EQ(list.Items(1)->Owner, &list);
}

TEST(ColumnLayout, IndexOfCaptionIgnoresHotKeysAndCase)
{
    // Both "&Size" and "size" can be in the list because AddColumn tells case apart.
    // IndexOfCaption does not, so "SIZE" fits both and the lower index wins.
    T_ColumnItemList list;
    list.AddColumn("名前(&N)"_sj, 100, false, true, 0);
    list.AddColumn("&Size", 50, false, true, 0);
    list.AddColumn("size", 50, false, true, 0);
    EXPECT_EQ(list.IndexOfCaption("名前"_sj), 0);
    EXPECT_EQ(list.IndexOfCaption("SIZE"), 1);  // the first of the two
    EXPECT_EQ(list.IndexOfCaption("Date"), -1);
}

TEST(ColumnLayout, ChangedFiresForEveryVisibilityChange)
{
    T_ColumnItemList list;
    std::vector<std::string> changes;
    list.OnChange = [&](T_ColumnItemList* sender, T_ColumnItem* item) {
        EXPECT_EQ(sender, &list);
        changes.push_back(item->Caption + (item->Visible() ? "+" : "-"));
    };
    list.AddColumn("A", 10, false, true, 0);
    list.AddColumn("B", 10, false, false, 0);
    list.Items(1)->SetVisible(true);
    // Adding a column reports too, even a hidden one: A and B as they are added, then B again when
    // it is shown.
    EXPECT_EQ(changes, (std::vector<std::string>{"A+", "B-", "B+"}));

    // An item that belongs to no list cannot change its visibility; it throws.
    T_ColumnItem orphan;
    EXPECT_THROW(orphan.SetVisible(false), vcl::Exception);
}

TEST(ColumnLayout, AssignFromAnotherListCopiesInOrder)
{
    T_ColumnItemList source;
    source.AddColumn("A", 10, false, true, 0);
    source.AddColumn("B", 20, false, false, 2);
    T_ColumnItemList dest;
    // Z must be gone afterwards, as Assign replaces what the list held.
    dest.AddColumn("Z", 5, false, true, 0);
    dest.Assign(source);
    EXPECT_EQ(Describe(dest), "A/10/v/0 B/20/h/2");
    T_ColumnItemList other;
    source.AssignTo(other);
    EXPECT_EQ(Describe(other), Describe(source));
    // The copied items belong to the list that received them, not to the source.
    EXPECT_EQ(other.Items(0)->Owner, &other);
}

TEST(ColumnLayout, AssignToAViewAddsTheVisibleColumnsWithoutHotKeys)
{
    T_ColumnItemList list;
    list.AddColumn("名前(&N)"_sj, 150, false, true, 0);
    list.AddColumn("Hidden", 20, false, false, 0);
    list.AddColumn("&Size", 60, false, true, 1);
    vcl::TListColumns view;
    // AssignTo clears the view first, so this column must not be among the two counted below.
    view.Add().SetCaption("old");
    list.AssignTo(view);
    ASSERT_EQ(view.Count(), 2);
    EXPECT_EQ(view[0].Caption(), "名前"_sj);
    EXPECT_EQ(view[0].Width(), 150);
    EXPECT_EQ(view[1].Caption(), "Size");
    EXPECT_EQ(view[1].Alignment(), vcl::TAlignment::taRightJustify);

    // A hidden first column is the program's own fault.
    list.Items(0)->SetVisible(false);
    EXPECT_THROW(list.AssignTo(view), vcl::Exception);
    // The count is back at 0 although AssignTo threw. A leftover update would keep the view from
    // refreshing.
    EXPECT_EQ(view.UpdateCount(), 0);
}

TEST(ColumnLayout, AssignFromAViewReadsVisibilityAndWidthsBack)
{
    T_ColumnItemList list;
    list.AddColumn("Title", 100, false, true, 0);
    list.AddColumn("Size", 50, false, true, 1);
    list.AddColumn("Date", 70, false, false, 0);
    vcl::TListColumns view;
    // Date is hidden, so the view gets only Title and Size, and index 1 below is Size.
    list.AssignTo(view);
    view[0].SetWidth(180);
    view.Delete(1);  // the user hid Size
    vcl::TListColumn& extra = view.Add();  // a column the layout does not know
    extra.SetCaption("Extra");
    extra.SetWidth(33);
    extra.SetAlignment(vcl::TAlignment::taCenter);

    // The view decides what is visible. Title takes the new width 180; Size is no longer there and
    // becomes hidden but keeps its width 50 and alignment 1; Extra is added at the end with
    // taCenter as 2.
    list.Assign(view);
    EXPECT_EQ(Describe(list), "Title/180/v/0 Size/50/h/1 Date/70/h/0 Extra/33/v/2");

    // No columns in the view: the layout stays.
    vcl::TListColumns empty;
    // Taken literally, an empty view would hide every column, so it is ignored.
    list.Assign(empty);
    EXPECT_EQ(Describe(list), "Title/180/v/0 Size/50/h/1 Date/70/h/0 Extra/33/v/2");
}

} // namespace

TEST(ColumnLayout, MoveShiftsTheColumnsBetween)
{
    // The second index is the place the column has after the move: for 1 to 3, B is taken out,
    // leaving ACD, and put back at index 3 as ACDB. The list also lets the first column move, as
    // in 0 to 3; ColumnMoveButtons is what holds that one in place.
    const struct {
        int from, to;
        const char* order;
    } cases[] = {{3, 1, "ADBC"}, {1, 3, "ACDB"}, {2, 3, "ABDC"}, {2, 2, "ABCD"}, {0, 3, "BCDA"}};
    for (const auto& c : cases) {
        T_ColumnItemList list;
        for (const char* caption : {"A", "B", "C", "D"})
            list.AddColumn(caption, 10, false, true, 0);
        list.Move(c.from, c.to);
        std::string order;
        for (int i = 0; i < list.Count(); ++i)
            order += list.Items(i)->Caption;
        EXPECT_EQ(order, c.order) << c.from << " -> " << c.to;
    }
    // With one column, 0 is the only valid index. Either index outside the list throws, and the
    // column is still there afterwards.
    T_ColumnItemList list;
    list.AddColumn("A", 10, false, true, 0);
    EXPECT_THROW(list.Move(0, 1), vcl::Exception);
    EXPECT_THROW(list.Move(-1, 0), vcl::Exception);
    EXPECT_EQ(list.Count(), 1);
}
