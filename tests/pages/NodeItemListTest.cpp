// The rows of the node list without a widget: extractions by mode, column texts, sorting and the
// search by title, over a small notebook on a fixed clock (today 2026/04/01).

#include "pages/NodeItemList.h"
#include "pages/NodeListColumn.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// Checks how rows are collected, given column texts, sorted and searched, by building real node
// trees and comparing the results with expected lists. One group of tests uses a small hand-made
// tree with expectations written out. The other numbers its nodes, derives their properties from
// the numbers and works out the expected rows with its own rules. The fixtures hold a fake clock,
// a tree with a node factory, and eight icon names that go into a list context. The date below
// goes straight to CollectRows while the context is made through Now, so it has to stay equal to
// the fake clock's day.
constexpr const char* kToday = "2026/04/01";

// ルート( overdue( done-late, today ) tomorrow( marked, checked( both ) ) attached star )
// with the dates, marks, icons and attachments the names say.
class Notebook : public testing::Test {
protected:
    // Parents are added before their children, because Add looks the parent up by title. The order
    // of the calls is also the tree order that the tests expect.
    void SetUp() override
    {
        // Has to come before the first Add, which casts each new node to T_TreeNode without a
        // check.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        Add("ルート"_sj, "");
        Add("overdue", "ルート"_sj)->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/31";
        // Its deadline is long past but it has a completion date, so it tells apart the modes that
        // look at open deadlines from a plain comparison of dates.
        T_TreeNode* late = Add("done-late", "overdue");
        late->NodeDate.Dates[R_NodeDate::kDue] = "2025/01/01";
        late->NodeDate.Dates[R_NodeDate::kCompleted] = "2025/02/01";
        Add("today", "overdue")->NodeDate.Dates[R_NodeDate::kDue] = kToday;
        Add("tomorrow", "ルート"_sj)->NodeDate.Dates[R_NodeDate::kDue] = "2026/04/02";
        Add("marked", "tomorrow")->SetMark(T_TreeNode::kMarkMarked);
        Add("checked", "tomorrow")->SetMark(T_TreeNode::kMarkChecked);
        Add("both", "checked")->SetMark(T_TreeNode::kMarkMarked | T_TreeNode::kMarkChecked);
        Add("attached", "ルート"_sj)->AddAttachment("a.txt", 1);
        // Images come in two blocks of twelve, so 17 is icon 5 of the second block. The icon mode
        // is asked for 5 and must still find this node.
        Add("star", "ルート"_sj)->SetImageIndex(12 + 5);  // plain-text node with icon 5
        for (int i = 0; i < 8; ++i)
            names[static_cast<size_t>(i)] = "icon" + std::to_string(i + 1);
    }

    // An empty parent puts the node at the top level; a parent not yet added makes at() throw.
    // Titles serve as keys here, so they must be unique: a second node with the same title would
    // replace the first in the map. Created and updated dates are cleared so that those columns
    // start empty whatever the new node came with.
    T_TreeNode* Add(const std::string& title, const std::string& parent)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent.empty() ? nullptr : n.at(parent), title));
        node->NodeDate.Dates[R_NodeDate::kCreated].clear();
        node->NodeDate.Dates[R_NodeDate::kUpdated].clear();
        return n[title] = node;
    }

    // Converts the Shift-JIS titles to UTF-8, so that expected rows can be written as ordinary
    // literals.
    std::vector<std::string> Titles(const std::vector<T_TreeNode*>& rows) const
    {
        std::vector<std::string> titles;
        for (const T_TreeNode* node : rows)
            titles.push_back(win::SjisToUtf8(node->Text()));
        return titles;
    }

    // Built anew on each call, so a test that replaces the icon names must do so before it calls
    // this.
    R_NodeListContext Context(const std::string& format = "yyyy/mm/dd") const
    {
        return R_NodeListContext::Now(format, names);
    }

    win::TFakeClock clock;  // 2026/04/01 09:00
    // Declared before the tree whose factory is made from it, so it is destroyed only after the
    // tree.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    // Keys are Shift-JIS, like the titles. Reading with [] adds a null pointer for a misspelt
    // title, where at() throws.
    std::map<std::string, T_TreeNode*> n;
    std::array<std::string, 8> names;
};

using Rows = std::vector<std::string>;

// The start node is passed both as the selection and as the start of the subtree. An empty name
// becomes null, which stands for the whole tree.
TEST_F(Notebook, EachModeCollectsItsNodesInTreeOrder)
{
    struct Case {
        int mode;
        const char* start;  // "" the whole tree
        int icon;
        Rows rows;
    };
    // The node "both" carries two marks and so appears under marked as well as checked. "tomorrow"
    // has nothing attached below it, which covers the empty result. Icon -1 goes with the modes
    // that don't choose by icon.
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
        // These modes leave the parent unset; only the siblings test below expects one.
        EXPECT_EQ(list.Parent, nullptr);
    }
}

// The selected node is part of its own sibling list: selecting "today" gives "done-late" and
// "today" with "overdue" as the parent. With no selection, or with a top-level node selected, the
// rows are the top level and the parent is null.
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
        // The case table is in UTF-8 while the map keys are Shift-JIS, so the name is converted
        // before the lookup.
        T_TreeNode* selected = *c.selected ? n.at(win::Utf8ToSjis(c.selected)) : nullptr;
        CollectRows(list, nodes, selected, nullptr, kListSiblings, -1, kToday);
        EXPECT_EQ(Titles(list.Nodes), c.rows);
        EXPECT_EQ(list.Parent, *c.parent ? n.at(win::Utf8ToSjis(c.parent)) : nullptr);
    }
}

TEST_F(Notebook, GivenNodesAreKeptAsTheCallerPutThem)
{
    T_NodeItemList list;
    // Deliberately against tree order, where "today" comes before "star", so collecting again or
    // sorting would show.
    list.Nodes = {n["star"], n["today"]};
    CollectRows(list, nodes, n["today"], nullptr, kListGiven, -1, kToday);
    EXPECT_EQ(Titles(list.Nodes), (Rows{"star", "today"}));
}

// The number is the deadline minus today: 2026/03/31 gives -1, the day itself 0, and 2027/04/01
// gives 365. A completion date, a missing deadline or one that can't be read as a date gives an
// empty text.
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
        // Both dates are written on every pass, so nothing carries over from the case before.
        node->NodeDate.Dates[R_NodeDate::kDue] = c.due;
        node->NodeDate.Dates[R_NodeDate::kCompleted] = c.completed;
        EXPECT_EQ(NodeColumnText(*node, eCOL_REMAINING, Context()), c.text);
    }
}

// One node is given a value for most columns, and the date format varies by case. In "yyyy年m月d日"
// the single letters drop the leading zero, so 2026/01/02 becomes 2026年1月2日. The progress bar
// column has no text, although the progress is 40.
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
    // A top-level node has no parent title to show.
    EXPECT_EQ(NodeColumnText(*n["ルート"_sj], eCOL_PARENT, Context()), "");
    // No attachments gives an empty text, not "0".
    EXPECT_EQ(NodeColumnText(*n["star"], eCOL_ATTACHCOUNT, Context()), "");
}

// February 30 doesn't exist, so it can't be converted to "mm/dd". In the format the dates are
// stored in, the text comes back unchanged, without being checked as a date.
TEST_F(Notebook, AnUnreadableStoredDateShowsEmptyInAnotherFormat)
{
    EXPECT_EQ(DateText("2026/02/30", "mm/dd"), "");
    EXPECT_EQ(DateText("2026/02/30", "yyyy/mm/dd"), "2026/02/30");  // shown as stored
    EXPECT_EQ(DateText("", "mm/dd"), "");
}

// Within a block of twelve, images 2 to 8 take the first seven names and 11 takes the eighth; 0,
// 1, 9 and 10 have none. The second block repeats this twelve higher: 14 is 12 + 2, so "icon1",
// and 23 is 12 + 11, so "icon8".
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

// Extends the small notebook with values that collide on purpose: two rows share progress 50, and
// two rows have deadlines but are completed.
class SortFixture : public Notebook {
protected:
    // Five rows in this fill order, with progress, deadlines and parents to sort by.
    void SetUp() override
    {
        // Must run first, since it fills the map; before that, each lookup below would give a null
        // pointer.
        Notebook::SetUp();
        rows = {n["tomorrow"], n["overdue"], n["star"], n["today"], n["done-late"]};
        n["tomorrow"]->NodeDate.Progress = 50;
        n["overdue"]->NodeDate.Progress = 10;
        n["star"]->NodeDate.Progress = 50;
        n["today"]->NodeDate.Progress = 100;
        n["done-late"]->NodeDate.Progress = 0;
        // With the completion date on the next line this row sorts by its deadline text in the
        // deadline column, but counts as having no open deadline in the remaining days column.
        n["star"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/01";
        n["star"]->NodeDate.Dates[R_NodeDate::kCompleted] = "2026/03/02";
        n["attached"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/31";
        // ListIndex holds a row's place in the fill order, which SortRowsByFillOrder needs to undo
        // a sort.
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->ListIndex = static_cast<int32_t>(i);
    }

    std::vector<T_TreeNode*> rows;
};

// Descending turns the title tie-break round as well: with progress 50 each, "star" comes before
// "tomorrow" ascending and after it descending. Empty dates sort before filled ones, so the three
// open rows lead the completed column.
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
        // A fresh copy for each case, so no case starts from the result of another.
        std::vector<T_TreeNode*> sorted = rows;
        SortRows(sorted, c.id, c.descending, Context());
        EXPECT_EQ(Titles(sorted), c.order);
    }
    // Sorts by title first so that the fill order is really lost, then expects it back.
    std::vector<T_TreeNode*> sorted = rows;
    SortRows(sorted, eCOL_TITLE, false, Context());
    SortRowsByFillOrder(sorted);
    EXPECT_EQ(Titles(sorted), Titles(rows));
}

TEST_F(SortFixture, ParentColumnPutsTheRootFirstAndIconColumnKeepsEqualImagesInFillOrder)
{
    std::vector<T_TreeNode*> withRoot = {n["today"], n["ルート"_sj], n["tomorrow"]};
    // This list has its own positions, so the fill order is numbered again to match it.
    for (size_t i = 0; i < withRoot.size(); ++i)
        withRoot[i]->ListIndex = static_cast<int32_t>(i);
    // The root has no parent and goes first. The others compare the titles of their parents,
    // "overdue" for "today" and "ルート" for "tomorrow".
    SortRows(withRoot, eCOL_PARENT, false, Context());
    EXPECT_EQ(Titles(withRoot), (Rows{"ルート", "today", "tomorrow"}));

    // The first two names are out of alphabetical order, so sorting by name differs from sorting
    // by image: image 3 ("a") must come before image 2 ("b"). Set before Context() is called
    // below.
    names = {"b", "a", "c", "d", "e", "f", "g", "h"};
    n["tomorrow"]->SetImageIndex(2);   // "b"
    n["overdue"]->SetImageIndex(3);    // "a"
    n["star"]->SetImageIndex(2);       // "b"
    // Has the same name as images 2, so the image number decides and 14 puts it after both of
    // them.
    n["today"]->SetImageIndex(14);     // "b", plain text
    n["done-late"]->SetImageIndex(0);  // no name
    std::vector<T_TreeNode*> sorted = rows;
    SortRows(sorted, eCOL_ICONNAME, false, Context());
    EXPECT_EQ(Titles(sorted), (Rows{"done-late", "overdue", "tomorrow", "star", "today"}));
}

// Three rows without attachments come first, by title, then "overdue" with one and "star" with
// two.
TEST_F(SortFixture, AttachmentCountThenTitle)
{
    n["star"]->AddAttachment("1", 1);
    n["star"]->AddAttachment("2", 2);
    n["overdue"]->AddAttachment("1", 1);
    std::vector<T_TreeNode*> sorted = rows;
    SortRows(sorted, eCOL_ATTACHCOUNT, false, Context());
    EXPECT_EQ(Titles(sorted), (Rows{"done-late", "today", "tomorrow", "overdue", "star"}));
}

// The start row itself is searched: "to" from row 0 finds row 0. Upwards from row 1, "st" passes
// rows 1 and 0 without a match; only with wrapping does it go on from the last row and reach
// "star" at 2. Other finds nothing even where the start row would match.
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
    // With a node given, its row is returned although the text matches no title.
    EXPECT_EQ(FindRow(rows, "zzz", n["star"], TSearchDirection::All, 3, false), 2);  // the node decides
    // An empty list gives -1 even though the start row 0 doesn't exist.
    EXPECT_EQ(FindRow({}, "to", nullptr, TSearchDirection::All, 0, true), -1);
}

// A generated notebook of 240 nodes whose properties follow from each node's number, so that
// every mode's rows are known from the numbers alone, and every column's sort can be checked
// against a sort written here from the rules of the list. Titles repeat, in both letter cases,
// so that sorting meets ties, which must keep the fill order.
class GeneratedNotebook : public testing::Test {
protected:
    // The root comes on top of these, as number 0, so the tree holds 241 nodes.
    static constexpr int kNodes = 240;
    // Deadline offsets from today: -3 to 3 days.
    static constexpr const char* kDue[] = {"2026/03/29", "2026/03/30", "2026/03/31", "2026/04/01",
                                           "2026/04/02", "2026/04/03", "2026/04/04"};

    static bool HasDue(int i) { return i % 3 == 0; }
    // Runs through -3 to 3 and repeats every 21 numbers. Node 9 gives 9 / 3 % 7 - 3 = 0, due
    // today. It returns a value for numbers without a deadline too, so HasDue has to be asked
    // first.
    static int DueOffset(int i) { return (i / 3) % 7 - 3; }
    // Doesn't depend on HasDue: node 5 is completed without ever having a deadline.
    static bool Completed(int i) { return i % 5 == 0; }
    // Odd numbers get the second block. As twelve is even, an odd number also has an odd
    // remainder, so icon 5 always occurs here as image 17, never as 5.
    static int Image(int i) { return i % 12 + (i % 2 ? 12 : 0); }
    static int Mark(int i) { return i % 4; }
    // Every ninth node has one to four: node 9 has 2, node 27 has 4, node 36 has 1.
    static int AttachmentCount(int i) { return i % 9 == 0 ? i % 4 + 1 : 0; }
    // Restates each mode's rule from the node's number alone, without reading the node, so a
    // mistake in storing or reading the properties can't hide in the expectation.
    static bool InMode(int i, int mode)
    {
        switch (mode) {
        case kListOpen:
            return HasDue(i) && !Completed(i);
        case kListOverdue:
            return HasDue(i) && !Completed(i) && DueOffset(i) < 0;
        case kListDueToday:
            return HasDue(i) && !Completed(i) && DueOffset(i) == 0;
        case kListIcon:
            return i % 12 == 5;
        case kListMarked:
            return Mark(i) & T_TreeNode::kMarkMarked;
        case kListChecked:
            return Mark(i) & T_TreeNode::kMarkChecked;
        case kListAttached:
            return AttachmentCount(i) > 0;
        // Siblings and given rows depend on the selection or the caller, not on the node, so they
        // have no rule here.
        default:
            return false;
        }
    }

    void SetUp() override
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        // The root gets none of the generated properties, yet the rules would answer for number 0:
        // AttachmentCount(0) is 1. The mode test therefore leaves the root out of its expected
        // rows.
        number[root] = 0;
        byNumber.push_back(root);
        // The formula for later parents always gives a number from 1 to i - 1, a node that already
        // exists: for 11 it is 407 % 10 + 1 = 8. From 39 on it comes to 38, so node 38 holds nodes
        // 39 to 240 as its children. Starting it after ten also avoids a division by zero at i =
        // 1.
        for (int i = 1; i <= kNodes; ++i) {
            // The first ten at the top level, each later one below an earlier node.
            T_TreeNode* parent = i <= 10 ? root : byNumber[static_cast<size_t>((i * 37) % (i - 1) + 1)];
            // Repeats every 50 numbers: 1, 51 and 101 are all "N1". Letter case matters between
            // different titles, as "n10" falls between "N1" and "N11" only if case is ignored.
            const std::string title = (i % 2 ? "N" : "n") + std::to_string(i % 50);
            auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
            R_NodeDate& date = node->NodeDate;
            // The month is a single digit from 1 to 9, so the fixed "0" before it keeps the date
            // well formed. Every fourth node stays empty.
            date.Dates[R_NodeDate::kCreated] = i % 4 ? "2025/0" + std::to_string(i % 9 + 1) + "/10" : "";
            date.Dates[R_NodeDate::kUpdated] = "2026/01/" + std::to_string(10 + i % 3);
            // Adding 3 turns the offset into an index from 0 to 6. The table has to stay in day
            // order with today in the middle, since the tests take the offset as the remaining
            // days.
            date.Dates[R_NodeDate::kDue] = HasDue(i) ? kDue[DueOffset(i) + 3] : "";
            date.Dates[R_NodeDate::kCompleted] = Completed(i) ? (i % 10 ? "2026/03/15" : "2026/03/16") : "";
            // Gives 0 to 100 in steps of ten: node 1 has 13 % 11 * 10 = 20.
            date.Progress = (i * 13) % 11 * 10;
            node->SetImageIndex(Image(i));
            node->SetMark(static_cast<uint8_t>(Mark(i)));
            for (int a = 0; a < AttachmentCount(i); ++a)
                node->AddAttachment("f" + std::to_string(a), a + 1);
            // Appending in step with the loop keeps byNumber[i] the node numbered i, the reverse
            // of this map.
            number[node] = i;
            byNumber.push_back(node);
        }
        // The names run downwards, "icon8", "Icon7" and so on to "Icon1", so a sort by image
        // instead of by name would fail, as would one that minds letter case.
        for (int k = 0; k < 8; ++k)
            names[static_cast<size_t>(k)] = k % 2 ? "Icon" + std::to_string(8 - k) : "icon" + std::to_string(8 - k);
    }

    // GetNext visits a node's children before its next sibling, which gives the tree order that
    // the collected rows are compared with.
    std::vector<T_TreeNode*> PreOrder() const
    {
        std::vector<T_TreeNode*> all;
        for (vcl::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
            all.push_back(static_cast<T_TreeNode*>(n));
        return all;
    }
    // Rows are compared by number because titles repeat and would not tell two nodes apart.
    std::vector<int> Numbers(const std::vector<T_TreeNode*>& rows) const
    {
        std::vector<int> numbers;
        for (const T_TreeNode* node : rows)
            numbers.push_back(number.at(node));
        return numbers;
    }

    win::TFakeClock clock;  // 2026/04/01 09:00
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root = nullptr;
    std::map<const T_TreeNode*, int> number;
    std::vector<T_TreeNode*> byNumber;
    std::array<std::string, 8> names;
};

// The expected rows come from walking the whole tree and asking InMode, first for the full
// notebook and then for one subtree.
TEST_F(GeneratedNotebook, EveryModeListsTheNodesItsRuleNamesInTreeOrder)
{
    const std::vector<T_TreeNode*> all = PreOrder();
    ASSERT_EQ(all.size(), size_t(kNodes + 1));
    for (int mode = kListOpen; mode < kListModeCount; ++mode) {
        if (mode == kListGiven)
            continue;
        SCOPED_TRACE(mode);
        std::vector<int> expected;
        for (const T_TreeNode* node : all)
            if (node != root && InMode(number.at(node), mode))
                expected.push_back(number.at(node));
        // Keeps an empty result from passing as a match. It also stops the test if a mode in this
        // range has no rule in InMode.
        ASSERT_FALSE(expected.empty());
        T_NodeItemList list;
        CollectRows(list, nodes, byNumber[7], nullptr, mode, 5, kToday);
        EXPECT_EQ(Numbers(list.Nodes), expected);

        // A subtree: the start node and what lies below it.
        T_TreeNode* start = byNumber[3];
        expected.clear();
        // HasAsParent looks at all ancestors but not at the node itself, so the start node is
        // asked for separately.
        for (const T_TreeNode* node : all)
            if ((node == start || node->HasAsParent(start)) && node != root && InMode(number.at(node), mode))
                expected.push_back(number.at(node));
        // Reuses the list just filled, so the rows of the full search have to be replaced, not
        // added to.
        CollectRows(list, nodes, byNumber[7], start, mode, 5, kToday);
        EXPECT_EQ(Numbers(list.Nodes), expected);
    }

    // The siblings of a deep node, and of a top-level one.
    for (T_TreeNode* selected : {byNumber[200], byNumber[4]}) {
        T_NodeItemList list;
        CollectRows(list, nodes, selected, nullptr, kListSiblings, -1, kToday);
        std::vector<int> expected;
        // Never null here, as both nodes lie below the root: the parent of 200 is node 38, that of
        // 4 is the root.
        auto* parent = static_cast<T_TreeNode*>(selected->Parent());
        for (int c = 0; c < parent->Count(); ++c)
            expected.push_back(number.at(static_cast<T_TreeNode*>(parent->Item(c))));
        EXPECT_EQ(Numbers(list.Nodes), expected);
        EXPECT_EQ(list.Parent, parent);
    }

    // Given nodes stay as the caller put them.
    T_NodeItemList given;
    // Node 9 is there twice and out of tree order; neither is tidied up.
    given.Nodes = {byNumber[9], byNumber[2], byNumber[9]};
    CollectRows(given, nodes, byNumber[7], nullptr, kListGiven, -1, kToday);
    EXPECT_EQ(Numbers(given.Nodes), (std::vector<int>{9, 2, 9}));
}

// For each column and direction, SortRows is compared with std::stable_sort over the fill order,
// using comparisons written here.
TEST_F(GeneratedNotebook, SortingByEveryColumnMatchesAStableReferenceSort)
{
    // The rows in fill order: every node, the root among them, in a shuffled but fixed order.
    std::vector<T_TreeNode*> rows = PreOrder();
    // Each step only swaps two rows, so every node stays in the list exactly once. The factor is
    // fixed, which makes the order the same on every run.
    for (size_t k = 0; k < rows.size(); ++k)
        std::swap(rows[k], rows[(k * 131) % rows.size()]);
    // Done after the shuffle, so that the shuffled order is the fill order that ties must keep.
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k]->ListIndex = static_cast<int32_t>(k);
    const R_NodeListContext context = R_NodeListContext::Now("yyyy/mm/dd", names);

    const auto upper = [](std::string s) {
        // The cast matters because toupper is undefined for negative values, which a plain char
        // may hold.
        for (char& ch : s)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    const auto text = [&](const std::string& a, const std::string& b) { return upper(a).compare(upper(b)); };
    const auto sign = [](long long v) { return (v > 0) - (v < 0); };
    const auto title = [&](const T_TreeNode* a, const T_TreeNode* b) { return text(a->Text(), b->Text()); };
    // The table lists the images within a block that have a name, in the order of the names. Image
    // 17 gives 17 % 12 = 5, the fourth entry, and so names[3], "Icon5".
    const auto iconName = [&](const T_TreeNode* node) -> std::string {
        static const int named[] = {2, 3, 4, 5, 6, 7, 8, 11};
        for (int k = 0; k < 8; ++k)
            if (node->ImageIndex() % 12 == named[k])
                return names[static_cast<size_t>(k)];
        return "";
    };
    // Worked out from the number instead of the stored dates. The root, as number 0, counts as
    // completed and so has no days.
    const auto days = [&](const T_TreeNode* node) -> std::optional<int> {
        const int i = number.at(node);
        if (!HasDue(i) || Completed(i))
            return std::nullopt;
        return DueOffset(i);
    };
    // Each comparison returns a negative, zero or positive value. Zero leaves the two rows in fill
    // order. The date columns and the progress bar are missing because the loop below supplies
    // them.
    const std::map<uint8_t, std::function<int(const T_TreeNode*, const T_TreeNode*)>> reference{
        {eCOL_TITLE, title},
        {eCOL_PROGRESS,
         [&](auto a, auto b) {
             const int r = sign(a->NodeDate.Progress - b->NodeDate.Progress);
             return r ? r : title(a, b);
         }},
        {eCOL_REMAINING,
         [&](auto a, auto b) {
             const auto p = days(a), q = days(b);
             // A row without an open deadline comes before one with any number of days, however
             // far overdue.
             if (p.has_value() != q.has_value())
                 return p ? 1 : -1;
             if (p && *p != *q)
                 return sign(*p - *q);
             return title(a, b);
         }},
        {eCOL_ICONNAME,
         [&](auto a, auto b) {
             // Equal images end the comparison without looking at the titles, unlike the other
             // columns, so such rows stay in fill order.
             if (a->ImageIndex() == b->ImageIndex())
                 return 0;
             const int r = text(iconName(a), iconName(b));
             // Decides between different images with the same name, such as the unnamed ones: 0,
             // 10, 13 and 21 come in that order.
             return r ? sign(r) : sign(a->ImageIndex() - b->ImageIndex());
         }},
        {eCOL_PARENT,
         [&](auto a, auto b) {
             // A row's own title counts only among siblings. Rows with different parents are
             // compared by the parents' titles and nothing more.
             if (a->Parent() == b->Parent())
                 return title(a, b);
             if (!a->Parent() || !b->Parent())
                 return a->Parent() ? 1 : -1;
             return text(a->Parent()->Text(), b->Parent()->Text());
         }},
        {eCOL_ATTACHCOUNT,
         [&](auto a, auto b) {
             // The sizes are made signed before subtracting, as an unsigned difference would wrap
             // round instead of going below zero.
             const int r = sign(static_cast<long long>(a->Attachments.size()) -
                                static_cast<long long>(b->Attachments.size()));
             return r ? r : title(a, b);
         }},
    };
    // Covers every column id, so a new column without a rule here makes at() throw. The date
    // columns share one comparison, which relies on their ids running in the same order as the
    // entries of Dates.
    for (uint8_t id = 0; id < kNodeListColumnCount; ++id) {
        std::function<int(const T_TreeNode*, const T_TreeNode*)> compare;
        if (id == eCOL_PROGRESSBAR)
            compare = reference.at(eCOL_PROGRESS);
        else if (id >= eCOL_CREATED && id <= eCOL_COMPLETED)
            compare = [&, index = static_cast<size_t>(id - eCOL_CREATED)](auto a, auto b) {
                const int r = text(a->NodeDate.Dates[index], b->NodeDate.Dates[index]);
                return r ? r : title(a, b);
            };
        else
            compare = reference.at(id);
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::to_string(id) + (descending ? " descending" : " ascending"));
            // Descending swaps the two arguments instead of reversing the result. Ties thus keep
            // the fill order in both directions, where a reversal would turn them round.
            std::vector<T_TreeNode*> expected = rows;
            std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) {
                return descending ? compare(b, a) < 0 : compare(a, b) < 0;
            });
            // Whatever order the rows had before, the sort starts from the fill order.
            std::vector<T_TreeNode*> sorted = rows;
            // Puts ties in the opposite of their fill order, so a sort that only kept the incoming
            // order of equal rows would fail.
            std::reverse(sorted.begin(), sorted.end());
            SortRows(sorted, id, descending, context);
            EXPECT_EQ(Numbers(sorted), Numbers(expected));
        }
    }
}

} // namespace
