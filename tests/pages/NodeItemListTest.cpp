// The rows of the node list without a widget: extractions by mode, column texts, sorting and the
// search by title, over a small notebook on a fixed clock (today 2026/04/01).

#include "pages/NodeItemList.h"
#include "pages/NodeListColumn.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

constexpr const char* kToday = "2026/04/01";

// ルート( overdue( done-late, today ) tomorrow( marked, checked( both ) ) attached star )
// with the dates, marks, icons and attachments the names say.
class Notebook : public testing::Test {
protected:
    void SetUp() override
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        Add("ルート"_sj, "");
        Add("overdue", "ルート"_sj)->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/31";
        T_TreeNode* late = Add("done-late", "overdue");
        late->NodeDate.Dates[R_NodeDate::kDue] = "2025/01/01";
        late->NodeDate.Dates[R_NodeDate::kCompleted] = "2025/02/01";
        Add("today", "overdue")->NodeDate.Dates[R_NodeDate::kDue] = kToday;
        Add("tomorrow", "ルート"_sj)->NodeDate.Dates[R_NodeDate::kDue] = "2026/04/02";
        Add("marked", "tomorrow")->SetMark(T_TreeNode::kMarkMarked);
        Add("checked", "tomorrow")->SetMark(T_TreeNode::kMarkChecked);
        Add("both", "checked")->SetMark(T_TreeNode::kMarkMarked | T_TreeNode::kMarkChecked);
        Add("attached", "ルート"_sj)->AddAttachment("a.txt", 1);
        Add("star", "ルート"_sj)->SetImageIndex(12 + 5);  // plain-text node with icon 5
        for (int i = 0; i < 8; ++i)
            names[static_cast<size_t>(i)] = "icon" + std::to_string(i + 1);
    }

    T_TreeNode* Add(const std::string& title, const std::string& parent)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent.empty() ? nullptr : n.at(parent), title));
        node->NodeDate.Dates[R_NodeDate::kCreated].clear();
        node->NodeDate.Dates[R_NodeDate::kUpdated].clear();
        return n[title] = node;
    }

    std::vector<std::string> Titles(const std::vector<T_TreeNode*>& rows) const
    {
        std::vector<std::string> titles;
        for (const T_TreeNode* node : rows)
            titles.push_back(win::SjisToUtf8(node->Text()));
        return titles;
    }

    R_NodeListContext Context(const std::string& format = "yyyy/mm/dd") const
    {
        return R_NodeListContext::Now(format, names);
    }

    win::TFakeClock clock;  // 2026/04/01 09:00
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    std::map<std::string, T_TreeNode*> n;
    std::array<std::string, 8> names;
};

using Rows = std::vector<std::string>;

TEST_F(Notebook, EachModeCollectsItsNodesInTreeOrder)
{
    struct Case {
        int mode;
        const char* start;  // "" the whole tree
        int icon;
        Rows rows;
    };
    const Case cases[] = {
        {kListOpen, "", -1, {"overdue", "today", "tomorrow"}},
        {kListOverdue, "", -1, {"overdue"}},  // done-late is completed
        {kListDueToday, "", -1, {"today"}},
        {kListIcon, "", 5, {"star"}},
        {kListMarked, "", -1, {"marked", "both"}},
        {kListChecked, "", -1, {"checked", "both"}},
        {kListAttached, "", -1, {"attached"}},
        // A subtree starts at its node and takes the node itself.
        {kListOpen, "overdue", -1, {"overdue", "today"}},
        {kListChecked, "checked", -1, {"checked", "both"}},
        {kListMarked, "both", -1, {"both"}},
        {kListAttached, "tomorrow", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " from " + c.start);
        T_NodeItemList list;
        T_TreeNode* start = *c.start ? n.at(c.start) : nullptr;
        CollectRows(list, nodes, start, start, c.mode, c.icon, kToday);
        EXPECT_EQ(Titles(list.Nodes), c.rows);
        EXPECT_EQ(list.Parent, nullptr);
    }
}

TEST_F(Notebook, SiblingsModeShowsTheChildrenOfTheParentAndRemembersIt)
{
    struct Case {
        const char* selected;  // "" none
        Rows rows;
        const char* parent;  // "" none: the top level
    };
    const Case cases[] = {
        {"today", {"done-late", "today"}, "overdue"},
        {"tomorrow", {"overdue", "tomorrow", "attached", "star"}, "ルート"},
        {"ルート", {"ルート"}, ""},
        {"", {"ルート"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        T_NodeItemList list;
        list.Nodes.push_back(n["star"]);  // whatever was shown before goes
        T_TreeNode* selected = *c.selected ? n.at(win::Utf8ToSjis(c.selected)) : nullptr;
        CollectRows(list, nodes, selected, nullptr, kListSiblings, -1, kToday);
        EXPECT_EQ(Titles(list.Nodes), c.rows);
        EXPECT_EQ(list.Parent, *c.parent ? n.at(win::Utf8ToSjis(c.parent)) : nullptr);
    }
}

TEST_F(Notebook, GivenNodesAreKeptAsTheCallerPutThem)
{
    T_NodeItemList list;
    list.Nodes = {n["star"], n["today"]};
    CollectRows(list, nodes, n["today"], nullptr, kListGiven, -1, kToday);
    EXPECT_EQ(Titles(list.Nodes), (Rows{"star", "today"}));
}

TEST_F(Notebook, RemainingDaysAreShownForOpenDeadlinesOnly)
{
    T_TreeNode* node = n["star"];
    struct Case {
        const char* due;
        const char* completed;
        std::string text;
    };
    const Case cases[] = {
        {kToday, "", "0 日"_sj},
        {"2026/03/31", "", "-1 日"_sj},
        {"2026/04/02", "", "1 日"_sj},
        {"2027/04/01", "", "365 日"_sj},
        {"2026/03/31", "2026/03/30", ""},
        {"", "", ""},
        {"someday", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        node->NodeDate.Dates[R_NodeDate::kDue] = c.due;
        node->NodeDate.Dates[R_NodeDate::kCompleted] = c.completed;
        EXPECT_EQ(NodeColumnText(*node, eCOL_REMAINING, Context()), c.text);
    }
}

TEST_F(Notebook, ColumnTextsOfARow)
{
    T_TreeNode* node = n["today"];
    node->NodeDate.Progress = 40;
    node->NodeDate.Dates[R_NodeDate::kCreated] = "2026/01/02";
    node->AddAttachment("x.bin", 1);
    node->AddAttachment("y.bin", 2);
    struct Case {
        uint8_t id;
        std::string format;
        std::string text;
    };
    const Case cases[] = {
        {eCOL_TITLE, "yyyy/mm/dd", "today"},
        {eCOL_PROGRESS, "yyyy/mm/dd", "40%"},
        {eCOL_CREATED, "yyyy/mm/dd", "2026/01/02"},
        {eCOL_CREATED, "yyyy年m月d日"_sj, "2026年1月2日"_sj},
        {eCOL_UPDATED, "yy-mm-dd", ""},
        {eCOL_DEADLINE, "mm/dd", "04/01"},
        {eCOL_COMPLETED, "mm/dd", ""},
        {eCOL_PROGRESSBAR, "yyyy/mm/dd", ""},
        {eCOL_PARENT, "yyyy/mm/dd", "overdue"},
        {eCOL_ATTACHCOUNT, "yyyy/mm/dd", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        EXPECT_EQ(NodeColumnText(*node, c.id, Context(c.format)), c.text);
    }
    EXPECT_EQ(NodeColumnText(*n["ルート"_sj], eCOL_PARENT, Context()), "");
    EXPECT_EQ(NodeColumnText(*n["star"], eCOL_ATTACHCOUNT, Context()), "");
}

TEST_F(Notebook, AnUnreadableStoredDateShowsEmptyInAnotherFormat)
{
    EXPECT_EQ(DateText("2026/02/30", "mm/dd"), "");
    EXPECT_EQ(DateText("2026/02/30", "yyyy/mm/dd"), "2026/02/30");  // shown as stored
    EXPECT_EQ(DateText("", "mm/dd"), "");
}

TEST_F(Notebook, IconNamesBelongToTheEightChoosableIcons)
{
    T_TreeNode* node = n["star"];
    struct Case {
        int image;
        std::string name;
    };
    const Case cases[] = {{0, ""}, {1, ""}, {2, "icon1"}, {8, "icon7"}, {9, ""}, {10, ""}, {11, "icon8"},
                          {14, "icon1"}, {23, "icon8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        node->SetImageIndex(c.image);
        EXPECT_EQ(IconNameOf(*node, names), c.name);
        EXPECT_EQ(NodeColumnText(*node, eCOL_ICONNAME, Context()), c.name);
    }
}

class SortFixture : public Notebook {
protected:
    // Five rows in this fill order, with progress, deadlines and parents to sort by.
    void SetUp() override
    {
        Notebook::SetUp();
        rows = {n["tomorrow"], n["overdue"], n["star"], n["today"], n["done-late"]};
        n["tomorrow"]->NodeDate.Progress = 50;
        n["overdue"]->NodeDate.Progress = 10;
        n["star"]->NodeDate.Progress = 50;
        n["today"]->NodeDate.Progress = 100;
        n["done-late"]->NodeDate.Progress = 0;
        n["star"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/01";
        n["star"]->NodeDate.Dates[R_NodeDate::kCompleted] = "2026/03/02";
        n["attached"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/31";
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->ListIndex = static_cast<int32_t>(i);
    }

    std::vector<T_TreeNode*> rows;
};

TEST_F(SortFixture, EachColumnOrdersTheRowsByItsKey)
{
    struct Case {
        uint8_t id;
        bool descending;
        Rows order;
    };
    const Case cases[] = {
        {eCOL_TITLE, false, {"done-late", "overdue", "star", "today", "tomorrow"}},
        {eCOL_TITLE, true, {"tomorrow", "today", "star", "overdue", "done-late"}},
        // Equal progress by title.
        {eCOL_PROGRESS, false, {"done-late", "overdue", "star", "tomorrow", "today"}},
        {eCOL_PROGRESSBAR, true, {"today", "tomorrow", "star", "overdue", "done-late"}},
        // Deadlines as text; equal (or empty) by title.
        {eCOL_DEADLINE, false, {"done-late", "star", "overdue", "today", "tomorrow"}},
        {eCOL_COMPLETED, false, {"overdue", "today", "tomorrow", "done-late", "star"}},
        // Without an open deadline first (by title), then the most overdue.
        {eCOL_REMAINING, false, {"done-late", "star", "overdue", "today", "tomorrow"}},
        {eCOL_REMAINING, true, {"tomorrow", "today", "overdue", "star", "done-late"}},
        // Siblings by their titles; other parents by the parents' titles.
        {eCOL_PARENT, false, {"done-late", "today", "overdue", "star", "tomorrow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.descending ? " desc" : " asc"));
        std::vector<T_TreeNode*> sorted = rows;
        SortRows(sorted, c.id, c.descending, Context());
        EXPECT_EQ(Titles(sorted), c.order);
    }
    std::vector<T_TreeNode*> sorted = rows;
    SortRows(sorted, eCOL_TITLE, false, Context());
    SortRowsByFillOrder(sorted);
    EXPECT_EQ(Titles(sorted), Titles(rows));
}

TEST_F(SortFixture, ParentColumnPutsTheRootFirstAndIconColumnKeepsEqualImagesInFillOrder)
{
    std::vector<T_TreeNode*> withRoot = {n["today"], n["ルート"_sj], n["tomorrow"]};
    for (size_t i = 0; i < withRoot.size(); ++i)
        withRoot[i]->ListIndex = static_cast<int32_t>(i);
    SortRows(withRoot, eCOL_PARENT, false, Context());
    EXPECT_EQ(Titles(withRoot), (Rows{"ルート", "today", "tomorrow"}));

    names = {"b", "a", "c", "d", "e", "f", "g", "h"};
    n["tomorrow"]->SetImageIndex(2);   // "b"
    n["overdue"]->SetImageIndex(3);    // "a"
    n["star"]->SetImageIndex(2);       // "b"
    n["today"]->SetImageIndex(14);     // "b", plain text
    n["done-late"]->SetImageIndex(0);  // no name
    std::vector<T_TreeNode*> sorted = rows;
    SortRows(sorted, eCOL_ICONNAME, false, Context());
    EXPECT_EQ(Titles(sorted), (Rows{"done-late", "overdue", "tomorrow", "star", "today"}));
}

TEST_F(SortFixture, AttachmentCountThenTitle)
{
    n["star"]->AddAttachment("1", 1);
    n["star"]->AddAttachment("2", 2);
    n["overdue"]->AddAttachment("1", 1);
    std::vector<T_TreeNode*> sorted = rows;
    SortRows(sorted, eCOL_ATTACHCOUNT, false, Context());
    EXPECT_EQ(Titles(sorted), (Rows{"done-late", "today", "tomorrow", "overdue", "star"}));
}

TEST_F(Notebook, FindRowSearchesByDirectionAndWraps)
{
    const std::vector<T_TreeNode*> rows = {n["today"], n["tomorrow"], n["star"], n["overdue"]};
    struct Case {
        const char* text;
        TSearchDirection direction;
        int start;
        bool wrap;
        int row;
    };
    const Case cases[] = {
        {"to", TSearchDirection::Below, 0, false, 0},
        {"TO", TSearchDirection::Below, 1, false, 1},  // case ignored
        {"to", TSearchDirection::Below, 2, false, -1},
        {"to", TSearchDirection::Below, 2, true, 0},
        {"to", TSearchDirection::All, 2, false, 0},  // always wraps
        {"st", TSearchDirection::Above, 1, false, -1},
        {"st", TSearchDirection::Above, 1, true, 2},
        {"ov", TSearchDirection::Left, 3, false, 3},
        {"today", TSearchDirection::Right, 1, true, 0},
        {"to", TSearchDirection::Other, 0, true, -1},
        {"zzz", TSearchDirection::All, 0, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        EXPECT_EQ(FindRow(rows, c.text, nullptr, c.direction, c.start, c.wrap), c.row);
    }
    EXPECT_EQ(FindRow(rows, "zzz", n["star"], TSearchDirection::All, 3, false), 2);  // the node decides
    EXPECT_EQ(FindRow({}, "to", nullptr, TSearchDirection::All, 0, true), -1);
}

} // namespace
