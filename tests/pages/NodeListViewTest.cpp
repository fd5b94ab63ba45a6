// The node list of a page driven as a user drives it: the list modes the page shows, header
// clicks that sort, right clicks that open the task menus, what it draws, and the column dialog
// with the layouts the settings and the notebook file keep. Today is 2026/04/01 (fake clock).

#include "dialogs/ColDetail.h"
#include "myVCL/Types.h"
#include "myVCL/ui/ColumnCust.h"
#include "pages/NodeListColumn.h"
#include "pages/NodeListView.h"
#include "pages/NotebookFile.h"
#include "pages/Page.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

using Rows = std::vector<std::string>;

// A page alone in a tab sheet, shown offscreen, over the notebook
// ルート( A( A1 A2 ) B( B1 ) C ) with these task values:
//   A  deadline yesterday, marked         A1 deadline today, checked, icon 5
//   A2 deadline past but completed        B  deadline tomorrow, 100 %, one attachment
//   B1 icon 5                              C  nothing
class NodeListFixture : public testing::Test {
protected:
    // Builds the tree from the top down: a parent has to be added before its children, because Add
    // looks it up in n. The window is shown and exposed before a test measures anything, as the
    // clicks and pixel checks need widgets that are laid out.
    void SetUp() override
    {
        settings.Load();
        tabs.resize(900, 600);
        page = NewPage();
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        page->SetSize(TfraPage::kSizeListHeight, 250);
        tree().ResetRoot("ルート"_sj);
        n["root"] = T_TreeViewEx::AsNode(tree().Items().GetFirstNode());
        Add("A", "root");
        Add("A1", "A");
        Add("A2", "A");
        Add("B", "root");
        Add("B1", "B");
        Add("C", "root");
        Due("A", "2026/03/31");
        n["A"]->SetMark(T_TreeNode::kMarkMarked);
        Due("A1", "2026/04/01");
        n["A1"]->SetMark(T_TreeNode::kMarkChecked);
        n["A1"]->SetImageIndex(5);
        Due("A2", "2026/01/01");
        // The completion date takes A2 out of the open and overdue lists, although its deadline is
        // three months back.
        n["A2"]->NodeDate.Dates[R_NodeDate::kCompleted] = "2026/01/02";
        Due("B", "2026/04/02");
        // Progress alone does not complete a node: B has 100 % but no completion date, so it still
        // counts as open.
        n["B"]->NodeDate.Progress = 100;
        n["B"]->AddAttachment("b.txt", 1);
        // 17 % 12 = 5, so B1 belongs to the same icon as A1.
        n["B1"]->SetImageIndex(12 + 5);
        Settle();
    }

    // Makes one more page in its own tab and activates that tab, so the new page is the one on
    // screen. The result is not stored in the page member; SetUp does that for the first page.
    // Adding the page to the layout makes the sheet its parent widget.
    TfraPage* NewPage(const TSysOptions& options = {})
    {
        auto* sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        auto* made = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(made);
        made->SetTempFolder(temp.path().toStdString());
        made->SetSysOptions(options);
        tabs.SetActivePageIndex(sheet->PageIndex());
        return made;
    }
    // The parent's title must already be in n, or at() throws. Titles are the keys, so adding the
    // same one twice would lose the first node from the map.
    T_TreeNode* Add(const std::string& title, const std::string& parent)
    {
        auto* node = T_TreeViewEx::AsNode(tree().Items().AddChild(n.at(parent), title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = title + "\r\n";
        // Both dates are emptied so that a node carries no date except those a test sets.
        node->NodeDate.Dates[R_NodeDate::kCreated].clear();
        node->NodeDate.Dates[R_NodeDate::kUpdated].clear();
        return n[title] = node;
    }
    void Due(const std::string& title, const std::string& date) { n.at(title)->NodeDate.Dates[R_NodeDate::kDue] = date; }
    // tree() and list() go through page on each call, so they mean the fixture's page even while a
    // page from a later NewPage is the active tab.
    T_TreeViewEx& tree() { return *page->Tree(); }
    T_NodeListView& list() { return *page->List(); }
    void Settle() { testsupport::SettleWidgets(clock); }
    void Select(const std::string& title)
    {
        tree().SelectNode(n.at(title));
        Settle();
    }
    Rows RowTitles()
    {
        Rows titles;
        for (int i = 0; i < list().ItemCount(); ++i)
            titles.push_back(list().NodeAt(i)->Text());
        return titles;
    }
    // The view column showing column id `id`, -1 when hidden.
    int ViewColumn(uint8_t id)
    {
        // Columns() holds the visible columns, so a position depends on the layout and on which
        // other columns are hidden. That is why the tests name columns by id and look the position
        // up when they need it.
        for (int c = 0; c < list().Columns().Count(); ++c) {
            if (list().ColumnIdAt(c) == id)
                return c;
        }
        return -1;
    }
    QRect Cell(int row, int column) { return list().visualRect(list().model()->index(row, column)); }
    // A failed ASSERT leaves just this helper; the failure is recorded and the calling test goes
    // on.
    void ClickHeader(uint8_t id)
    {
        const int column = ViewColumn(id);
        ASSERT_GE(column, 0);
        QHeaderView* header = list().header();
        // The middle of the section keeps the click clear of the section's edges, where a press
        // would start a resize instead of a sort.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        Settle();
    }
    void ClickRow(int row)
    {
        // Pending work is settled before the cell is measured, otherwise the click could land on
        // another row.
        Settle();
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, Cell(row, 0).center());
        Settle();
    }
    void RightClick(QPoint at)
    {
        // The button click and the menu request are two events: mouseClick delivers the press and
        // release, and the context menu event sent by hand asks for the menu. Both use the same
        // point, which the event also needs in global coordinates.
        QTest::mouseClick(list().viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
        QApplication::sendEvent(list().viewport(), &event);
        Settle();
    }

    // Members are destroyed from the last to the first, so the tabs with their pages go before the
    // settings and the temporary folder those pages were given. Keep that order when adding
    // members.
    win::TFakeClock clock;  // 2026/04/01 09:00
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    vcl::TPageControl tabs;
    TfraPage* page = nullptr;
    std::map<std::string, T_TreeNode*> n;
};

TEST_F(NodeListFixture, EachModeShowsItsNodesAndSelectsTheTreesNode)
{
    struct Case {
        int mode;
        int icon;
        Rows rows;
    };
    // Open means a deadline and no completion date, so A2, B1 and C stay out. Overdue needs a
    // deadline before today: A with 2026/03/31 is in, A1 with today's date is not.
    const Case cases[] = {
        {kListSiblings, -1, {"A1", "A2"}},
        {kListOpen, -1, {"A", "A1", "B"}},
        {kListOverdue, -1, {"A"}},
        {kListDueToday, -1, {"A1"}},
        {kListGiven, -1, {"C", "A1"}},
        {kListIcon, 5 + 12, {"A1", "B1"}},  // the icon is taken modulo 12
        {kListMarked, -1, {"A"}},
        {kListChecked, -1, {"A1"}},
        {kListAttached, -1, {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Hiding the list first gives each case the same start and lets the check below prove that
        // ShowList made it visible.
        page->SetState(TfraPage::kStateListVisible, false);
        Select("A1");
        // This mode lists the nodes put here beforehand, in the order given: C before A1, although
        // the tree has them the other way round.
        if (c.mode == kListGiven)
            list().Items().Nodes = {n["C"], n["A1"]};
        page->ShowList(c.mode, true, c.icon);
        Settle();
        EXPECT_TRUE(page->GetState(TfraPage::kStateListVisible));
        EXPECT_EQ(list().Mode(), c.mode);
        EXPECT_EQ(RowTitles(), c.rows);
        const bool listed = std::find(c.rows.begin(), c.rows.end(), "A1") != c.rows.end();
        // Where the mode does not list A1, the list has no selection at all, not a substitute row.
        EXPECT_EQ(list().SelectedNode(), listed ? n["A1"] : nullptr);
        EXPECT_EQ(tree().Selected(), n["A1"]);  // showing the list moves nothing in the tree
    }
}

// With false as the second argument the search covers the subtree of the tree's selected node. A
// gives A and A1, with A2 left out as completed; B gives itself alone, as B1 has no deadline.
TEST_F(NodeListFixture, AnExtractionOfTheSubtreeStartsAtTheSelectedNode)
{
    Select("A");
    page->ShowList(kListOpen, false, -1);
    EXPECT_EQ(RowTitles(), (Rows{"A", "A1"}));
    Select("B");
    page->ShowList(kListOpen, false, -1);
    EXPECT_EQ(RowTitles(), (Rows{"B"}));
}

TEST_F(NodeListFixture, ClickingARowOfAnExtractionSelectsItsNodeInTheTree)
{
    // C is not among the open nodes, so the click below has to move the tree's selection for the
    // test to pass.
    Select("C");
    page->ShowList(kListOpen, true, -1);
    const int row = list().IndexOfNode(n["B"]);
    ASSERT_GE(row, 0);
    ClickRow(row);
    Settle();
    EXPECT_EQ(tree().Selected(), n["B"]);
    // The tree moving to a node outside the extraction keeps the rows and leaves none focused.
    Select("C");
    EXPECT_EQ(RowTitles(), (Rows{"A", "A1", "B"}));
    EXPECT_EQ(list().ItemFocused(), -1);
}

// The steps build on one another: the first click on a column sorts upwards, the second downwards,
// the third restores the tree order. Reordering them would need new expected rows.
TEST_F(NodeListFixture, HeaderClicksSortUpDownAndBackToTreeOrder)
{
    Select("B");
    page->SetState(TfraPage::kStateListVisible, true);  // siblings A B C
    struct Step {
        uint8_t id;
        Rows rows;
    };
    // The remaining days are -1 for A and 1 for B, while C has no deadline and sorts before both.
    // In the progress step A and C are both at 0 and keep their tree order.
    const Step steps[] = {
        {eCOL_REMAINING, {"C", "A", "B"}},  // no open deadline first, then the most overdue
        {eCOL_REMAINING, {"B", "A", "C"}},
        {eCOL_REMAINING, {"A", "B", "C"}},
        {eCOL_PROGRESS, {"A", "C", "B"}},
        {eCOL_TITLE, {"A", "B", "C"}},
        {eCOL_TITLE, {"C", "B", "A"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.id));
        ClickHeader(s.id);
        EXPECT_EQ(RowTitles(), s.rows);
        EXPECT_EQ(list().SelectedNode(), n["B"]);  // the selection follows its node
    }
    // A refill keeps the sort column.
    Select("A1");
    // Selecting A1 fills the list with A1 and A2, so coming back to B is a real refill. Title
    // downwards, the last step above, is still in force.
    Select("B");
    EXPECT_EQ(RowTitles(), (Rows{"C", "B", "A"}));
}

TEST_F(NodeListFixture, RowsShowTheTaskColumns)
{
    Select("A");
    page->ShowList(kListOpen, true, -1);
    struct Case {
        const char* node;
        uint8_t id;
        std::string text;
    };
    // Remaining days are the deadline minus today: 2026/03/31 gives -1, 2026/04/01 gives 0 and
    // 2026/04/02 gives 1. The completion date A1 does not have is shown as empty text.
    const Case cases[] = {
        {"A", eCOL_REMAINING, "-1 日"_sj}, {"A1", eCOL_REMAINING, "0 日"_sj}, {"B", eCOL_REMAINING, "1 日"_sj},
        {"B", eCOL_PROGRESS, "100%"},       {"A1", eCOL_DEADLINE, "2026/04/01"}, {"A1", eCOL_COMPLETED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.id));
        const int row = list().IndexOfNode(n.at(c.node));
        const int column = ViewColumn(c.id);
        ASSERT_GE(column, 0);
        EXPECT_EQ(win::QStringToSjis(list().model()->index(row, column).data().toString()), c.text);
    }
    // The rows are refreshed after the format changes, so that the deadline of A1 goes from
    // 2026/04/01 to 04/01.
    list().DateFormat = "mm/dd";
    list().RefreshRows();
    EXPECT_EQ(win::QStringToSjis(list().model()->index(list().IndexOfNode(n["A1"]), ViewColumn(eCOL_DEADLINE)).data().toString()),
              "04/01");
}

// Today is worked out once for the rows of a day, and again as soon as the clock leaves that day,
// forwards past midnight or back.
TEST_F(NodeListFixture, RemainingDaysFollowTheClockAcrossMidnight)
{
    Select("A");
    page->ShowList(kListOpen, true, -1);
    // Refreshes before reading, so the text is the one for the current clock time. B is due on
    // 2026/04/02.
    auto remainingOfB = [&] {
        list().RefreshRows();
        const QModelIndex cell = list().model()->index(list().IndexOfNode(n.at("B")), ViewColumn(eCOL_REMAINING));
        return win::QStringToSjis(cell.data().toString());
    };
    EXPECT_EQ(remainingOfB(), "1 日"_sj);
    // The last millisecond of the day still counts 1 day left; one more makes it 2026/04/02 and
    // the count 0.
    clock.SetTime(QDateTime(QDate(2026, 4, 1), QTime(23, 59, 59, 999)));
    EXPECT_EQ(remainingOfB(), "1 日"_sj);
    clock.Advance(1);
    EXPECT_EQ(remainingOfB(), "0 日"_sj) << "midnight passed";
    // Going back covers what a plain check for a later day would miss: from 2026/03/31 to the
    // deadline are 2 days.
    clock.SetTime(QDateTime(QDate(2026, 3, 31), QTime(12, 0)));
    EXPECT_EQ(remainingOfB(), "2 日"_sj) << "the clock was set back a day";
}

// The colour of the pixel at the middle of a cell, and whether any pixel of the cell is red.
struct CellPaint {
    QColor middle;
    bool red = false;
};

TEST_F(NodeListFixture, OverdueDaysAreRedAndTheBarShowsTheProgress)
{
    // C has no row in this extraction, so no row is selected and selection colours do not disturb
    // the pixel checks.
    Select("C");
    page->ShowList(kListOpen, true, -1);
    list().header()->resizeSection(ViewColumn(eCOL_PROGRESSBAR), 60);
    Settle();
    // One picture serves for the cells checked below. visualRect gives viewport coordinates, which
    // are used directly as pixel positions in it.
    const QImage image = list().viewport()->grab().toImage();
    const auto paint = [&](const std::string& title, uint8_t id) {
        const QRect cell = Cell(list().IndexOfNode(n.at(title)), ViewColumn(id));
        CellPaint result;
        result.middle = image.pixelColor(cell.center());
        // Digits cover few pixels, so the whole cell is searched. The limits accept nearly pure
        // red and leave out blended edges: (255, 0, 0) counts, (255, 128, 128) does not.
        for (int x = cell.left(); x <= cell.right(); ++x) {
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                result.red = result.red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
            }
        }
        return result;
    };
    struct Case {
        const char* node;
        bool red;
    };
    // Due today is drawn red just like overdue: A has -1 day, A1 has 0, and B with 1 day stays
    // plain.
    for (const Case& c : {Case{"A", true}, Case{"A1", true}, Case{"B", false}}) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(paint(c.node, eCOL_REMAINING).red, c.red);
    }
    EXPECT_EQ(paint("B", eCOL_PROGRESSBAR).middle, QColor(0, 255, 0));      // 100 %: lime
    EXPECT_EQ(paint("A", eCOL_PROGRESSBAR).middle, QColor(255, 255, 225));  // 0 %: light yellow
}

TEST(NodeListDrawing, ProgressBarParts)
{
    const QRect cell(10, 0, 46, 18);  // frame 12..53, inside 13..52: 40 pixels
    struct Case {
        int progress;
        QRect toDo;
        QRect done;
    };
    // The done part is the inner 40 pixels times the progress, cut to whole pixels. 50 gives 20,
    // pixels 13 to 32, and the to-do part begins on pixel 32 too. 1 gives 0.4, cut to 0; that
    // empty rectangle at 13 is not equal to the default QRect() expected for 0, though neither has
    // any area.
    const Case cases[] = {
        {0, QRect(QPoint(13, 3), QPoint(52, 14)), QRect()},
        {100, QRect(), QRect(13, 3, 40, 12)},
        {50, QRect(QPoint(32, 3), QPoint(52, 14)), QRect(13, 3, 20, 12)},
        {1, QRect(QPoint(13, 3), QPoint(52, 14)), QRect(13, 3, 0, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const R_ProgressBarParts parts = ProgressBarParts(cell, c.progress);
        EXPECT_EQ(parts.Frame, QRect(12, 2, 42, 14));
        EXPECT_EQ(parts.ToDo, c.toDo);
        EXPECT_EQ(parts.Done, c.done);
    }
}

TEST(NodeListDrawing, CaptionColoursFollowTheRowState)
{
    struct Case {
        vcl::TColor node;
        bool selected;
        bool focused;
        vcl::TColor background;
        vcl::TColor text;
    };
    // On a selected row with focus the node's own colour fills the background, except the default
    // text colour, which gives way to the usual highlight. Without focus the node's colour moves
    // to the text on a button-face background, and an unselected row has it as text on the window
    // colour.
    const Case cases[] = {
        {vcl::clRed, true, true, vcl::clRed, vcl::clHighlightText},
        {vcl::clYellow, true, true, vcl::clYellow, vcl::clWindowText},  // light colours get dark text
        {vcl::clWhite, true, true, vcl::clWhite, vcl::clWindowText},
        {vcl::clWindowText, true, true, vcl::clHighlight, vcl::clHighlightText},
        {vcl::clRed, true, false, vcl::clBtnFace, vcl::clRed},
        {vcl::clRed, false, true, vcl::clWindow, vcl::clRed},
    };
    for (const Case& c : cases) {
        const R_CaptionColors colors = CaptionColors(c.node, c.selected, c.focused);
        EXPECT_EQ(colors.Background, c.background);
        EXPECT_EQ(colors.Text, c.text);
    }
    EXPECT_TRUE(IsUrgentRemaining("0 日"_sj));
    EXPECT_TRUE(IsUrgentRemaining("-3 日"_sj));
    // Guards against matching the digit 0 by itself: 10 has a 0 before the unit but is not urgent.
    EXPECT_FALSE(IsUrgentRemaining("10 日"_sj));
    EXPECT_FALSE(IsUrgentRemaining(""));
    // Overlays by the node's marks: marked, checked, both, none.
    EXPECT_EQ(NodeOverlayImage(0), 0);
    EXPECT_EQ(NodeOverlayImage(1), 1);
    // Both marks together take image 12, not 2, so a mark cannot be used as the image number
    // directly.
    EXPECT_EQ(NodeOverlayImage(2), 12);
    EXPECT_EQ(NodeOverlayImage(-1), -1);
}

TEST_F(NodeListFixture, RightClicksOnTaskColumnsOpenTheirMenus)
{
    std::vector<std::pair<QMenu*, int>> opened;  // menu and its Tag
    // Records the menu that would open, and the test goes on. The Tag is read at that moment
    // because one menu serves two columns: ProgressMenu carries the id of the column clicked,
    // which the next click can change.
    list().PopupMenuAt = [&](QMenu* menu, QPoint) { opened.emplace_back(menu, menu->property(kMenuTagProperty).toInt()); };
    QMenu rowMenu;
    page->SetPopupMenu(5, &rowMenu);
    Select("C");
    page->ShowList(kListOpen, true, -1);
    const int row = list().IndexOfNode(n["B"]);
    ClickRow(row);
    Settle();

    struct Case {
        int id;         // column clicked; -1: the row's icon
        QMenu* menu;    // nullptr: none opens
        int tag;
    };
    const Case cases[] = {
        {eCOL_PROGRESS, list().ProgressMenu, eCOL_PROGRESS},
        {eCOL_PROGRESSBAR, list().ProgressMenu, eCOL_PROGRESSBAR},
        {eCOL_DEADLINE, list().DeadlineMenu, eCOL_DEADLINE},
        {eCOL_COMPLETED, list().CompletedMenu, eCOL_COMPLETED},
        {eCOL_REMAINING, nullptr, 0},
        {eCOL_TITLE, &rowMenu, -1},
        {-1, list().IconMenu, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        opened.clear();
        QPoint at;
        // Icon and title share column 0, so the point inside the cell decides: 8 pixels from the
        // left hits the icon, while 4 pixels from the right edge stays clear of it and means the
        // title.
        if (c.id < 0) {
            const QRect cell = Cell(row, 0);
            at = QPoint(cell.left() + 8, cell.center().y());
        } else {
            at = Cell(row, ViewColumn(static_cast<uint8_t>(c.id))).center();
            if (c.id == eCOL_TITLE)
                at.setX(Cell(row, 0).right() - 4);
        }
        RightClick(at);
        if (!c.menu) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        // Ends the test when nothing opened, as the lines below read opened[0].
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].first, c.menu);
        if (c.tag >= 0) {
            EXPECT_EQ(opened[0].second, c.tag);
        }
        // The list is left on the menu as its PopupComponent, the name VCL uses for the component
        // a popup menu was opened for.
        EXPECT_EQ(c.menu->property("PopupComponent").value<QObject*>(), &list());
    }
    // The right clicks have left B as the single selected node.
    EXPECT_EQ(list().SelectedNodes(), std::vector<T_TreeNode*>{n["B"]});
}

TEST_F(NodeListFixture, ForgettingTheSiblingsParentOrAnAncestorEmptiesTheList)
{
    struct Case {
        const char* selected;
        const char* removed;  // as the page tells the list while the tree deletes it
        Rows rows;
    };
    // Losing the parent, or the root above it, empties the sibling list. Losing a sibling takes
    // out its row, and losing a node elsewhere in the tree changes nothing.
    const Case cases[] = {
        {"B1", "B", {}},
        {"A1", "root", {}},
        {"A1", "A2", {"A1"}},
        {"A1", "B", {"A1", "A2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " " + c.removed);
        // Hiding and showing refills the rows, so a node forgotten in one case is back for the
        // next. RemoveNode is called on the list alone: the tree keeps its nodes, and the pointers
        // in n stay good through the loop.
        page->SetState(TfraPage::kStateListVisible, false);
        Select(c.selected);
        page->SetState(TfraPage::kStateListVisible, true);
        list().RemoveNode(n.at(c.removed));
        EXPECT_EQ(RowTitles(), c.rows);
    }
    // What the user sees: the parent deleted, the list follows the node the tree selects next.
    Select("B1");
    // This time the node is really deleted and takes B1 with it. From here on n["B1"] is an
    // address to search for and must not be dereferenced.
    n["B"]->Delete();
    Settle();
    EXPECT_EQ(list().IndexOfNode(n["B1"]), -1);
    EXPECT_EQ(list().SelectedNode(), tree().Selected());
}

TEST_F(NodeListFixture, AHiddenSiblingListForgetsItsRowsAndRefillsWhenShown)
{
    Select("A1");
    page->SetState(TfraPage::kStateListVisible, true);
    ASSERT_EQ(RowTitles(), (Rows{"A1", "A2"}));
    page->SetState(TfraPage::kStateListVisible, false);
    EXPECT_EQ(list().ItemCount(), 0);
    // The selection moves while the list is hidden. Showing it has to use the node selected now,
    // B, not the A1 it was filled for.
    Select("B");
    page->SetState(TfraPage::kStateListVisible, true);
    EXPECT_EQ(RowTitles(), (Rows{"A", "B", "C"}));
    EXPECT_EQ(list().SelectedNode(), n["B"]);

    // An extraction stays as it is while hidden.
    page->ShowList(kListMarked, true, -1);
    page->SetState(TfraPage::kStateListVisible, false);
    EXPECT_EQ(RowTitles(), (Rows{"A"}));
}

TEST_F(NodeListFixture, EnterOutsideTheSiblingsModeMovesNothing)
{
    page->ShowList(kListOpen, true, -1);
    const int row = list().IndexOfNode(n["A"]);
    ClickRow(row);
    Settle();
    ASSERT_EQ(tree().Selected(), n["A"]);
    // A has a parent and children, so a key that stepped up or down the tree would change the
    // selection and be noticed.
    QTest::keyClick(&list(), Qt::Key_Return);
    QTest::keyClick(&list(), Qt::Key_Backspace);
    Settle();
    EXPECT_EQ(tree().Selected(), n["A"]);
    EXPECT_EQ(RowTitles(), (Rows{"A", "A1", "B"}));
}

// --- the column dialog and the stored layouts ---

// Captions of the visible columns, in order.
Rows VisibleCaptions(T_NodeListView& list)
{
    // The result is UTF-8 and is compared with plain literals such as "親ノード名", while
    // IndexOfCaption and EditColumn take the _sj form.
    Rows captions;
    for (int c = 0; c < list.Columns().Count(); ++c)
        captions.push_back(win::SjisToUtf8(list.Columns()[c].Caption()));
    return captions;
}

// In the dialog: ticks the column `caption` on or off and types its width.
void EditColumn(TfrmColDetail& d, const std::string& caption, bool visible, int width)
{
    QListWidget* items = d.fraColumnCust->lstColumns;
    for (int i = 0; i < items->count(); ++i) {
        if (win::QStringToSjis(items->item(i)->text()) != caption)
            continue;
        // The item is clicked before the width is typed, since the edit box works on the item
        // chosen in the list. The old number is selected as well, so the typed digits replace it
        // instead of being added to it.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(i)).center());
        items->item(i)->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
        d.fraColumnCust->edtColumnsWidth->selectAll();
        QTest::keyClicks(d.fraColumnCust->edtColumnsWidth, QString::number(width));
        return;
    }
    // Reached when no item has the caption. The failure is recorded without leaving the caller, so
    // the dialog still gets its answer and closes.
    ADD_FAILURE() << "no column " << win::SjisToUtf8(caption);
}

TEST_F(NodeListFixture, ColumnDialogFromTheHeaderMenuChangesTheListAndOptionallyTheDefault)
{
    QAction columns(QStringLiteral("columns"));
    QObject::connect(&columns, &QAction::triggered, [this] { page->EditListColumns(); });
    page->SetListColumnAction(&columns);
    T_ListInit defaults;
    page->ListSettings = &defaults;
    page->SetState(TfraPage::kStateListVisible, true);
    const Rows before = VisibleCaptions(list());

    struct Case {
        bool ok;
        bool makeDefault;
    };
    // The cases run on the same page in turn: cancel must leave the columns alone, OK shows one
    // more, and the last repeats the edit with the default ticked. Both OK cases expect the same
    // columns, because the second finds the column already shown.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.ok) + std::to_string(c.makeDefault));
        testsupport::ScriptedPrompter prompter;
        // The answer has to be in place before the action is triggered, since the dialog opens
        // during that call.
        prompter.AnswerDialog<TfrmColDetail>([&](TfrmColDetail& d) {
            EditColumn(d, "親ノード名"_sj, true, 120);
            d.chkDefault->setChecked(c.makeDefault);
            QTest::mouseClick(c.ok ? d.btnOk : d.btnCancel, Qt::LeftButton);
            return d.result();
        });
        // What the user does: a right click on the header, then the menu's last item.
        const QPoint at(10, list().header()->height() / 2);
        QTest::mouseClick(list().header()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().header()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list().header()->viewport(), &event);
        QMenu* menu = list().HeaderMenu();
        ASSERT_FALSE(menu->actions().isEmpty());
        ASSERT_EQ(menu->actions().last(), &columns);
        // The menu is closed and its action triggered directly. That runs EditListColumns through
        // the connection above, and the prompter's answer deals with the dialog.
        menu->hide();
        columns.trigger();
        Settle();
        if (!c.ok) {
            EXPECT_EQ(VisibleCaptions(list()), before);
            continue;
        }
        Rows expected = before;
        expected.push_back("親ノード名");
        EXPECT_EQ(VisibleCaptions(list()), expected);
        // The parent column is the last visible one, because the one column after it in the
        // default order is hidden.
        EXPECT_EQ(list().Columns()[list().Columns().Count() - 1].Width(), 120);
        // The settings get the layout when the default is ticked; OK without the tick changes this
        // page's list and leaves ColumnText empty.
        EXPECT_EQ(defaults.ColumnText.empty(), !c.makeDefault);
        if (c.makeDefault) {
            EXPECT_EQ(defaults.ColumnText, list().GetColumnText());
        }
    }

    // A new page takes the default layout from the list settings.
    TfraPage* fresh = NewPage();
    ApplyToList(defaults, *fresh->List());
    EXPECT_EQ(VisibleCaptions(*fresh->List()), VisibleCaptions(list()));
    // The full text also covers the widths and the hidden columns, which the captions leave out.
    EXPECT_EQ(fresh->List()->GetColumnText(), list().GetColumnText());
}

TEST_F(NodeListFixture, TheNotebookFileKeepsTheColumnLayoutAndTheListAtLoad)
{
    // The layout: the parent column shown and narrowed, the progress column hidden.
    T_NodeListColumn layout;
    // Starts from the default columns, so the three changes below are the whole difference from a
    // default layout.
    layout.SetText("");
    layout.Items(layout.IndexOfCaption("親ノード名"_sj))->SetVisible(true);
    layout.Items(layout.IndexOfCaption("親ノード名"_sj))->Width = 99;
    layout.Items(layout.IndexOfCaption("進捗率"_sj))->SetVisible(false);
    list().SetColumnText(layout.GetText());
    n["B"]->Attachments.clear();  // no data behind it to save
    page->GetFileProp()->VisibleListEx = 4;  // overdue nodes of the whole tree
    const std::string path = temp.filePath(QStringLiteral("list.qon")).toStdString();
    page->SaveFile(path, 0, "");

    struct Case {
        bool keepWidth;  // eSYS_KEEPTREEWIDTH: the file's layout is taken
        bool parentShown;
    };
    // Without eSYS_KEEPTREEWIDTH the layout in the file is passed over and the defaults apply.
    // parentShown stands for both changes, as the parent column is shown exactly when the progress
    // column is hidden.
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.keepWidth);
        TSysOptions options;
        if (c.keepWidth)
            options.Include(TSysOption::eSYS_KEEPTREEWIDTH);
        TfraPage* opened = NewPage(options);
        opened->FileName = path;
        ASSERT_TRUE(opened->LoadFile(path));
        Settle();
        const Rows captions = VisibleCaptions(*opened->List());
        EXPECT_EQ(std::find(captions.begin(), captions.end(), "親ノード名") != captions.end(), c.parentShown);
        EXPECT_EQ(std::find(captions.begin(), captions.end(), "進捗率") == captions.end(), c.parentShown);
        // The list shown at load does not depend on the option: both cases open with the overdue
        // nodes, which is A alone.
        EXPECT_TRUE(opened->GetState(TfraPage::kStateListVisible));
        EXPECT_EQ(opened->List()->Mode(), kListOverdue);
        ASSERT_EQ(opened->List()->ItemCount(), 1);
        EXPECT_EQ(opened->List()->NodeAt(0)->Text(), "A");
    }
}

// A column of the file's layout that this program does not know is left out alone: the other
// columns of the layout still apply; a layout of nothing else gives the defaults.
TEST_F(NodeListFixture, AFileLayoutWithAnUnknownColumnKeepsItsOtherColumns)
{
    const std::string path = temp.filePath(QStringLiteral("odd.qon")).toStdString();
    n["B"]->Attachments.clear();  // no data behind it to save
    page->SaveFile(path, 0, "");

    T_NodeListColumn known;
    known.SetText("");
    known.Items(known.IndexOfCaption("親ノード名"_sj))->SetVisible(true);
    known.Items(known.IndexOfCaption("親ノード名"_sj))->Width = 99;
    known.Items(known.IndexOfCaption("進捗率"_sj))->SetVisible(false);
    vcl::TStringList withForeign;
    // Splits the layout into its records, so the foreign one can go in as the third, between known
    // ones. CommaText then puts the quotes around it, the form the second case below writes by
    // hand.
    withForeign.SetCommaText(known.GetText());
    withForeign.Insert(2, "alignment=0,caption=Title,visible=1,width=50");

    // expected is the full text after loading: the known layout unchanged when the foreign record
    // sits among others, the defaults when it stands alone.
    const struct {
        const char* name;
        std::string layout;
        std::string expected;
    } cases[] = {
        {"among known columns", withForeign.CommaText(), known.GetText()},
        {"alone", "\"alignment=0,caption=Title,visible=1,width=50\"", DefaultNodeListLayout()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrite the header's layout.
        T_NewNodeDefaults defaults;
        // A scratch tree to load the file into. The factory has to be set before the first
        // AddChild, as the cast to T_TreeNode relies on the node having been made by it.
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "r"));
        T_NoteFile file;
        ASSERT_EQ(file.LoadFromFile(path, root, {}, true), kLoadOk);
        file.NodeViewColumn = c.layout;
        file.SaveToFile(path, {}, "", "", root);
        // Reads the file back to make sure the layout is in it as given, so a failure further down
        // points to how the page takes it.
        T_NoteFile check;
        ASSERT_EQ(check.LoadFromFile(path, root, {}, true), kLoadOk);
        ASSERT_EQ(check.NodeViewColumn, file.NodeViewColumn);

        TSysOptions options;
        options.Include(TSysOption::eSYS_KEEPTREEWIDTH);
        TfraPage* opened = NewPage(options);
        opened->FileName = path;
        ASSERT_TRUE(opened->LoadFile(path));
        EXPECT_EQ(opened->List()->GetColumnText(), c.expected);
        Settle();
        const Rows captions = VisibleCaptions(*opened->List());
        EXPECT_EQ(std::find(captions.begin(), captions.end(), "Title"), captions.end());
        // The parent column is shown in the known layout and hidden in the defaults, so it tells
        // which of the two the view took.
        EXPECT_EQ(std::find(captions.begin(), captions.end(), "親ノード名") != captions.end(),
                  c.expected != DefaultNodeListLayout());
    }
}

} // namespace
