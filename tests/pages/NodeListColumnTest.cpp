/*
 * Checks how a column layout text becomes the columns of a T_NodeListColumn and how that list is
 * written back as text. The tests build a layout with Record and Layout, load it with SetText, and
 * compare a copy of the resulting columns, taken by ColumnsOf, with the expected order, widths and
 * visibility. Where the text lacks columns, the expected rest is worked out from the built-in
 * table. The last test loads first and then changes single columns, to see what a change handler
 * can already read.
 */
#include "pages/NodeListColumn.h"

#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// The part of a column the tests compare. The defaulted == checks the four members together, so
// one wrong width fails the whole list. Captions are Shift-JIS bytes, like the _sj literals they
// are compared with.
struct Column {
    std::string caption;
    uint8_t alignment;
    bool visible;
    int width;
    friend bool operator==(const Column&, const Column&) = default;
};

// gtest finds this through the namespace of Column and uses it in failure messages. The caption is
// turned into UTF-8 to be readable, and the alignment goes through int because a uint8_t would be
// printed as a character: 1 would come out as a control code.
std::ostream& operator<<(std::ostream& out, const Column& c)
{
    return out << win::SjisToUtf8(c.caption) << "/" << int(c.alignment) << "/" << c.visible << "/" << c.width;
}

std::vector<Column> ColumnsOf(const T_ColumnItemList& list)
{
    std::vector<Column> columns;
    for (int i = 0; i < list.Count(); ++i) {
        // The values are copied, so the result can still be compared after the list has changed.
        // The vector keeps the list's order, which makes the order part of the comparison.
        const T_ColumnItem* item = list.Items(i);
        columns.push_back({item->Caption, item->Alignment, item->Visible(), item->Width});
    }
    return columns;
}

// One column record of a layout text.
std::string Record(const std::string& caption, int alignment, bool visible, int width)
{
    // CommaText joins the name=value lines with commas, so Record("Color", 1, true, 30) gives
    // alignment=1,caption=Color,visible=1,width=30.
    vcl::TStringList record;
    record.Add("alignment=" + std::to_string(alignment));
    record.Add("caption=" + caption);
    record.Add(std::string("visible=") + (visible ? "1" : "0"));
    record.Add("width=" + std::to_string(width));
    return record.CommaText();
}

std::string Layout(const std::vector<std::string>& records)
{
    // A second level of CommaText: a record holds commas itself, so it is put in double quotes
    // here and comes back as one item when the layout is split. Joined without the quotes, the
    // records would fall apart into loose fields.
    vcl::TStringList list;
    for (const std::string& record : records)
        list.Add(record);
    return list.CommaText();
}

} // namespace

TEST(NodeListColumn, ANewListHasTheElevenColumnsWithTheirDefaultsInTheDefaultOrder)
{
    T_NodeListColumn list;
    list.SetText("");
    const std::vector<Column> expected{
        {"ノード名"_sj, 0, true, 160},     {"進捗率"_sj, 1, true, 46},      {"残り日数"_sj, 1, true, 46},
        {"作成日"_sj, 0, false, 76},       {"更新日"_sj, 0, false, 76},     {"完了日"_sj, 0, true, 76},
        {"期日"_sj, 0, true, 76},          {"アイコン名"_sj, 0, false, 86}, {"進捗グラフ"_sj, 0, true, 46},
        {"親ノード名"_sj, 0, false, 86},   {"添付ファイル数"_sj, 1, false, 46},
    };
    EXPECT_EQ(ColumnsOf(list), expected);
    // Six of the eleven are visible. Their ids come in column order, with the hidden ones skipped.
    EXPECT_EQ(list.VisibleIds(), (std::vector<uint8_t>{eCOL_TITLE, eCOL_PROGRESS, eCOL_REMAINING, eCOL_COMPLETED,
                                                       eCOL_DEADLINE, eCOL_PROGRESSBAR}));
    // The default layout text equals what a list filled from an empty text writes, so comparing
    // with it tells whether a layout is the default.
    EXPECT_EQ(DefaultNodeListLayout(), list.GetText());
}

TEST(NodeListColumn, AStoredLayoutKeepsItsOrderAndGetsTheMissingColumnsAppended)
{
    const struct {
        const char* name;
        std::vector<std::string> records;
        std::vector<Column> head;        // the stored columns, as read
        std::vector<std::string> added;  // captions appended after them, in this order
        std::vector<uint8_t> visibleIds;
    } cases[] = {
        {"a layout without 親ノード名 gets it hidden with width 86",
         {Record("ノード名"_sj, 0, true, 200), Record("期日"_sj, 0, true, 90), Record("進捗率"_sj, 1, false, 40),
          Record("残り日数"_sj, 1, true, 46), Record("作成日"_sj, 0, true, 76), Record("更新日"_sj, 0, false, 76),
          Record("完了日"_sj, 0, false, 76), Record("アイコン名"_sj, 0, false, 86), Record("進捗グラフ"_sj, 0, true, 46),
          Record("添付ファイル数"_sj, 1, true, 50)},
         {{"ノード名"_sj, 0, true, 200}, {"期日"_sj, 0, true, 90}, {"進捗率"_sj, 1, false, 40},
          {"残り日数"_sj, 1, true, 46}, {"作成日"_sj, 0, true, 76}, {"更新日"_sj, 0, false, 76},
          {"完了日"_sj, 0, false, 76}, {"アイコン名"_sj, 0, false, 86}, {"進捗グラフ"_sj, 0, true, 46},
          {"添付ファイル数"_sj, 1, true, 50}},
         {"親ノード名"_sj},
         {eCOL_TITLE, eCOL_DEADLINE, eCOL_REMAINING, eCOL_CREATED, eCOL_PROGRESSBAR, eCOL_ATTACHCOUNT}},
        {"missing columns follow in the default order, not in id order",
         {Record("期日"_sj, 0, true, 76), Record("ノード名"_sj, 0, true, 160)},
         {{"期日"_sj, 0, true, 76}, {"ノード名"_sj, 0, true, 160}},
         {"進捗率"_sj, "残り日数"_sj, "作成日"_sj, "更新日"_sj, "完了日"_sj, "アイコン名"_sj, "進捗グラフ"_sj,
          "親ノード名"_sj, "添付ファイル数"_sj},
         {eCOL_DEADLINE, eCOL_TITLE, eCOL_PROGRESS, eCOL_REMAINING, eCOL_COMPLETED, eCOL_PROGRESSBAR}},
    };
    for (const auto& c : cases) {
        T_NodeListColumn list;
        list.SetText(Layout(c.records));
        std::vector<Column> expected = c.head;
        // The appended columns are expected with their built-in values. An id is the index into
        // the built-in table, so a scan from 0 up to kNodeListColumnCount finds the entry with
        // this caption.
        for (const std::string& caption : c.added) {
            for (uint8_t id = 0; id < kNodeListColumnCount; ++id) {
                const R_ListColumn& builtIn = NodeListColumn(id);
                if (builtIn.Caption == caption)
                    expected.push_back({caption, builtIn.Alignment, builtIn.Visible, builtIn.Width});
            }
        }
        EXPECT_EQ(ColumnsOf(list), expected) << c.name;
        EXPECT_EQ(list.VisibleIds(), c.visibleIds) << c.name;

        // What it writes reads back the same.
        T_NodeListColumn again;
        // Reads the written text into a second list, so an error in writing or quoting shows up
        // even when the first reading was right.
        again.SetText(list.GetText());
        EXPECT_EQ(ColumnsOf(again), ColumnsOf(list)) << c.name;
    }
}

// A caption none of the built-in columns has is left out on its own: the rest of the stored
// layout still applies, and the missing built-in columns follow as for any layout.
TEST(NodeListColumn, AForeignCaptionIsLeftOutAndTheRestOfTheLayoutApplies)
{
    const struct {
        const char* name;
        std::vector<std::string> records;
        std::vector<Column> head;  // the columns kept, in order, before the appended ones
    } cases[] = {
        {"in the middle",
         {Record("ノード名"_sj, 0, true, 200), Record("色"_sj, 0, true, 50), Record("期日"_sj, 0, false, 90)},
         {{"ノード名"_sj, 0, true, 200}, {"期日"_sj, 0, false, 90}}},
        {"at the end",
         {Record("期日"_sj, 0, true, 70), Record("ノード名"_sj, 0, true, 150), Record("Color", 1, true, 30)},
         {{"期日"_sj, 0, true, 70}, {"ノード名"_sj, 0, true, 150}}},
        {"first, and the next one was hidden: it shows, as a first column always does",
         {Record("色"_sj, 0, true, 50), Record("進捗率"_sj, 1, false, 40), Record("ノード名"_sj, 0, true, 120)},
         {{"進捗率"_sj, 1, true, 40}, {"ノード名"_sj, 0, true, 120}}},
        {"two foreign ones and an empty caption",
         {Record("色"_sj, 0, true, 50), Record("ノード名"_sj, 0, true, 99), Record("", 0, true, 10),
          Record("重要度"_sj, 1, true, 20), Record("完了日"_sj, 0, true, 80)},
         {{"ノード名"_sj, 0, true, 99}, {"完了日"_sj, 0, true, 80}}},
        {"nothing but foreign ones: the defaults", {Record("色"_sj, 0, true, 50)}, {}},
    };
    for (const auto& c : cases) {
        T_NodeListColumn list;
        ASSERT_NO_THROW(list.SetText(Layout(c.records))) << c.name;
        // The tail is the default order minus the captions already in head. With ノード名 and 期日 kept,
        // the other nine follow; with an empty head the result is the full set of defaults.
        std::vector<Column> expected = c.head;
        for (uint8_t id : NodeListDefaultOrder()) {
            const R_ListColumn& builtIn = NodeListColumn(id);
            bool kept = false;
            for (const Column& k : c.head)
                kept = kept || k.caption == builtIn.Caption;
            if (!kept)
                expected.push_back({builtIn.Caption, builtIn.Alignment, builtIn.Visible, builtIn.Width});
        }
        EXPECT_EQ(ColumnsOf(list), expected) << c.name;
        // The ids are checked by number here: as many as there are visible entries in the expected
        // columns.
        ASSERT_EQ(list.VisibleIds().size(), size_t(std::count_if(expected.begin(), expected.end(),
                                                                  [](const Column& k) { return k.visible; })))
            << c.name;
    }
}

TEST(NodeListColumn, TheVisibleIdsAreCurrentWhenTheChangeNoticeArrives)
{
    T_NodeListColumn list;
    list.SetText("");
    std::vector<uint8_t> seen;
    // Set after SetText, so that loading does not reach the handler. It asks the list from inside
    // the notice; ids brought up to date after the notice would leave the old set in seen.
    list.OnChange = [&](T_ColumnItemList*, T_ColumnItem*) { seen = list.VisibleIds(); };
    // 親ノード名 comes after 進捗グラフ in the default order, so its id joins at the end; the one column
    // behind it is hidden.
    list.Items(list.IndexOfCaption("親ノード名"_sj))->SetVisible(true);
    EXPECT_EQ(seen, (std::vector<uint8_t>{eCOL_TITLE, eCOL_PROGRESS, eCOL_REMAINING, eCOL_COMPLETED, eCOL_DEADLINE,
                                          eCOL_PROGRESSBAR, eCOL_PARENT}));
    // Hiding drops one id from the middle. The others keep their order, including the column shown
    // just before.
    list.Items(list.IndexOfCaption("進捗率"_sj))->SetVisible(false);
    EXPECT_EQ(seen, (std::vector<uint8_t>{eCOL_TITLE, eCOL_REMAINING, eCOL_COMPLETED, eCOL_DEADLINE,
                                          eCOL_PROGRESSBAR, eCOL_PARENT}));
}
