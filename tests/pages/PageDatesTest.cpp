// The page's date, progress, icon, mark and check commands and its user icons, driven through
// its menus over a small notebook shown offscreen.

#include "dialogs/Calendar.h"
#include "pages/DatePanel.h"
#include "pages/NodeListColumn.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/TreeImages.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/ListView.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"
#include "support/SettleWidgets.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// A page over ルート( A B C ) with A2 under A, the node list showing A, B and C.
class PageDatesFixture : public testing::Test {
protected:
    // The order matters: settings are loaded before the page is built, the shared images are
    // filled before the page gets them, and the modified flag is cleared last, so a test sees just
    // the changes it makes itself.
    void SetUp() override
    {
        settings.Load();
        tabs.resize(900, 600);
        sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(temp.path().toStdString());
        AddTreeImages16(shared);
        BuildOverlayImages(shared);
        page->SetTreeImages(&shared);
        tabs.show();
        // A fatal failure here makes the framework skip the test body. The tests click by widget
        // geometry, so the window has to be up first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));

        page->Tree()->ResetRoot("ルート"_sj);
        // Entered before any call of Add, which finds the parent by its title and throws when the
        // map lacks it.
        n["root"] = T_TreeViewEx::AsNode(page->Tree()->Items().GetFirstNode());
        for (const char* title : {"A", "B", "C"})
            Add(title, "root", T_TreeNode::kDocRtf);
        // A2 is the one plain text node. Being a child of A and not of the root, it has no row in
        // the list, so the tests reach it through the tree.
        Add("A2", "A", T_TreeNode::kDocTxt);
        page->SetState(TfraPage::kStateListVisible, true);
        // Opens A's tab. Tests that use the active sheet without showing another node rely on
        // this.
        page->ShowNode(n["A"], false);
        Settle();
        page->SetState(TfraPage::kStateModified, false);
    }

    // The parent must already be in the map. Titles serve as keys, so a second node with the same
    // title would replace the first one's entry.
    T_TreeNode* Add(const std::string& title, const std::string& parent, uint8_t docType)
    {
        auto* node = T_TreeViewEx::AsNode(page->Tree()->Items().AddChild(n.at(parent), title));
        node->DocType = docType;
        // The two image numbers are the same slot in two blocks of 12: slot 2 for rich text, and 2
        // + 12 = 14 for plain text.
        node->SetImageIndex(docType == T_TreeNode::kDocTxt ? 14 : 2);
        node->SetSelectedIndex(node->ImageIndex());
        node->Body = docType == T_TreeNode::kDocTxt ? title + " text\r\n" : "";
        return n[title] = node;
    }
    void Settle() { testsupport::SettleWidgets(clock); }
    // Replaces the selection. The focus is set along with each row, so it ends on the last title
    // given, which matters to commands that start from the focused row. A failed ASSERT leaves
    // this helper, not the test that called it.
    void SelectRows(std::initializer_list<const char*> titles)
    {
        T_NodeListView& list = *page->List();
        list.ClearSelection();
        for (const char* title : titles) {
            const int row = list.IndexOfNode(n.at(title));
            ASSERT_GE(row, 0) << title;
            list.SetItemState(row, vcl::lvisSelected | vcl::lvisFocused, vcl::lvisSelected | vcl::lvisFocused);
        }
        // The rows stay selected as they are: the list's delayed selection notice (which would
        // move the tree) waits for the clock.
        QCoreApplication::processEvents();
    }
    // Records a failure with ADD_FAILURE because ASSERT macros can't be used in a function that
    // returns a value.
    QAction* Item(QMenu* menu, const char* name)
    {
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        ADD_FAILURE() << name;
        return nullptr;
    }
    // Triggers a date command without popping the menu up. The column goes into the menu's
    // property beforehand, because that is how the command learns which date to change: 4 leads to
    // the deadline, 5 to the completion date, and 0 to no date at all.
    void DateMenu(int column, const char* name)
    {
        page->DateMenu()->setProperty(kMenuTagProperty, column);
        Item(page->DateMenu(), name)->trigger();
        QCoreApplication::processEvents();
    }
    // Pops up the icon menu for `source` and chooses `name`.
    void IconMenu(QWidget* source, const char* name)
    {
        // The source widget decides what the choice applies to: the list's viewport means the
        // selected rows, the tree's viewport the tree's current node. The menu is popped up first
        // so that its items are set up for that source.
        page->PopupIconMenu(source, QPoint(10, 10));
        Item(page->IconMenu(), name)->trigger();
        // Triggering an action from code does not close its menu, so it is hidden by hand;
        // otherwise it would stay the active popup.
        page->IconMenu()->hide();
        QCoreApplication::processEvents();
    }
    // Right-clicks the cell of column `id` (-1: the row's icon) in `title`'s row as a user opens
    // a task menu, and gives the menu that popped up.
    QMenu* RightClickCell(const char* title, int id)
    {
        T_NodeListView& list = *page->List();
        const QRect cell = ListCell(title, id < 0 ? eCOL_TITLE : id);
        // The icon has no column of its own. It is hit 8 pixels in from the left edge of the title
        // cell, while other cells are clicked in the middle.
        const QPoint at = id < 0 ? QPoint(cell.left() + 8, cell.center().y()) : cell.center();
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at);
        // The simulated click delivers the press and release; the request for a context menu is a
        // separate event and is sent here, with the same point in both viewport and global
        // coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        // Null when no popup is open or the popup is not a menu, so the caller has to check it.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QRect ListCell(const char* title, int id)
    {
        // Column ids are not positions, so the columns are searched for the id. If it is absent
        // the position stays -1, the expectation fails, and the invalid index gives an empty
        // rectangle.
        T_NodeListView& list = *page->List();
        int column = -1;
        for (int c = 0; c < list.Columns().Count(); ++c)
            if (list.ColumnIdAt(c) == id)
                column = c;
        EXPECT_GE(column, 0) << id;
        return list.visualRect(list.model()->index(list.IndexOfNode(n.at(title)), column));
    }
    // The text the list shows in a cell, as its view asks for it.
    QString ShownCell(const char* title, int id)
    {
        // Goes from the cell's rectangle back to an index through the view instead of asking the
        // model directly, so the text is that of the cell really lying at that place on screen.
        T_NodeListView& list = *page->List();
        const QRect cell = ListCell(title, id);
        return list.indexAt(cell.center()).data(Qt::DisplayRole).toString();
    }
    // Chooses the item named (or captioned) `name` with a click, as a user does.
    void Choose(QMenu* menu, const char* name)
    {
        // Progress items are found by caption and the others by object name. A caption must match
        // exactly, including the leading space in " 70%".
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name) || action->text() == QLatin1String(name))
                chosen = action;
        ASSERT_NE(chosen, nullptr) << name;
        // Clicks where the menu has laid the item out, so the menu must be showing. Unlike
        // trigger(), this also closes it the way a user's click does.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        QCoreApplication::processEvents();
    }
    std::string Due(const char* title) { return n.at(title)->NodeDate.Dates[R_NodeDate::kDue]; }
    bool Modified() { return page->GetState(TfraPage::kStateModified); }

    // The clock, the screen, the settings and the shared images are declared ahead of tabs.
    // Members are destroyed in reverse order, so they outlive the widgets that use them.
    win::TFakeClock clock;  // 2026-04-01
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    vcl::TCustomImageList shared;
    vcl::TPageControl tabs;
    vcl::TTabSheet* sheet = nullptr;
    TfraPage* page = nullptr;
    // Nodes by title, as plain pointers into the page's tree; nothing here frees them.
    std::map<std::string, T_TreeNode*> n;
};

// B is selected too but has no deadline. The second round clears dates that are already empty,
// which shows that the modified flag follows real changes and not the mere use of the command.
TEST_F(PageDatesFixture, ClearingDeadlinesChangesOnlyRowsThatHaveOne)
{
    n["A"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/04/10";
    n["C"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/05/01";
    SelectRows({"A", "B", "C"});
    DateMenu(4, "pmnDateClear");
    EXPECT_EQ(Due("A"), "");
    EXPECT_EQ(Due("C"), "");
    EXPECT_TRUE(Modified());

    page->SetState(TfraPage::kStateModified, false);
    DateMenu(4, "pmnDateClear");
    EXPECT_FALSE(Modified());  // nothing left to clear
}

TEST_F(PageDatesFixture, TodayGoesIntoTheColumnTheMenuCameFromAndTheOpenTabFollows)
{
    SelectRows({"A", "B"});
    DateMenu(5, "pmnDateToday");
    EXPECT_EQ(n["A"]->NodeDate.Dates[R_NodeDate::kCompleted], "2026/04/01");
    EXPECT_EQ(n["B"]->NodeDate.Dates[R_NodeDate::kCompleted], "2026/04/01");
    EXPECT_EQ(Due("A"), "");
    T_NoteSheet* tab = page->Notes()->GetActiveSheet();
    ASSERT_NE(tab, nullptr);
    // The tab still shows A although the selection changed, because SelectRows leaves the list's
    // delayed notice pending.
    ASSERT_EQ(tab->Node(), n["A"]);
    // Entry 3 of the panel is the completion date, the same date the list shows in the column used
    // above.
    EXPECT_EQ(tab->DatePanel().GetDate(3), vcl::EncodeDate(2026, 4, 1));

    page->SetState(TfraPage::kStateModified, false);
    DateMenu(0, "pmnDateToday");  // not a date column
    EXPECT_FALSE(Modified());
}

TEST_F(PageDatesFixture, TheCalendarItemAsksWithTheFocusedRowsDateAndItsAnswerIsSet)
{
    std::vector<TfraPage::R_CalendarRequest> asked;
    // Takes the place of a real calendar: requests are just recorded, and the test plays the
    // answer itself through CalendarClosed.
    page->OnShowCalendar = [&](TfraPage*, const TfraPage::R_CalendarRequest& request) { asked.push_back(request); };
    n["B"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/06/30";
    SelectRows({"A", "B"});  // B is focused last
    DateMenu(4, "pmnDateCalendar");
    ASSERT_EQ(asked.size(), 1u);
    // Comes from B, the focused row. A is selected as well but has no date.
    EXPECT_EQ(asked[0].Date, vcl::EncodeDate(2026, 6, 30));
    EXPECT_EQ(asked[0].Tag, R_NodeDate::kDue);

    // The first argument tells whether a day was accepted. With false the date passed along must
    // be ignored; with true it goes to all selected rows, replacing B's old 2026/06/30 too. The
    // tag handed back says which date is meant.
    page->CalendarClosed(false, vcl::EncodeDate(2026, 7, 7), asked[0].Tag);
    EXPECT_EQ(Due("A"), "");
    page->CalendarClosed(true, vcl::EncodeDate(2026, 7, 7), asked[0].Tag);
    EXPECT_EQ(Due("A"), "2026/07/07");
    EXPECT_EQ(Due("B"), "2026/07/07");
    EXPECT_TRUE(Modified());

    page->List()->ClearSelection();
    DateMenu(4, "pmnDateCalendar");
    EXPECT_EQ(asked.size(), 1u);  // nothing selected: no calendar
}

TEST_F(PageDatesFixture, ThePopupCalendarSetsTheDayChosenAndNothingWhenCancelled)
{
    // A smaller screen covers the fixture's for this test. The calendar is asked for at x = 1000
    // on a screen 1024 wide, so it has to move left to fit.
    const vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    const vcl::TScreenScope screenScope(screen);
    SelectRows({"A"});
    // The same calendar object serves both requests below, so the second one also checks that a
    // cancelled calendar can be shown again.
    TfrmCalendar& calendar = PopupCalendar();
    page->ShowCalendar({QPoint(1000, 700), vcl::EncodeDate(2026, 5, 10), R_NodeDate::kDue});
    ASSERT_TRUE(calendar.isVisible());
    EXPECT_EQ(calendar.GetDate(), vcl::EncodeDate(2026, 5, 10));
    EXPECT_LE(calendar.frameGeometry().right(), 1024) << "kept inside the work area";
    // Keys go to the table inside the calendar widget, which is the part that handles them.
    QTest::keyClick(calendar.Calendar()->findChild<QTableView*>(), Qt::Key_Escape);
    EXPECT_FALSE(calendar.isVisible());
    EXPECT_EQ(Due("A"), "");

    page->ShowCalendar({QPoint(10, 10), vcl::EncodeDate(2026, 5, 10), R_NodeDate::kDue});
    // Right moves from May 10 to May 11 and Return accepts it, so the result differs from the date
    // the calendar opened with.
    QTest::keyClick(calendar.Calendar()->findChild<QTableView*>(), Qt::Key_Right);
    QTest::keyClick(calendar.Calendar()->findChild<QTableView*>(), Qt::Key_Return);
    EXPECT_FALSE(calendar.isVisible());
    EXPECT_EQ(Due("A"), "2026/05/11");
    EXPECT_TRUE(Modified());
}

TEST_F(PageDatesFixture, AProgressItemSetsEverySelectedRow)
{
    n["B"]->NodeDate.Progress = 70;
    SelectRows({"A", "B", "C"});
    // The position in the menu is the progress in tens, so entry 7 is 70%. B already has that
    // value, and the command must cope with a mix of rows that change and rows that don't.
    QAction* seventy = page->ProgressMenu()->actions().at(7);
    EXPECT_EQ(seventy->text(), QStringLiteral(" 70%"));
    seventy->trigger();
    QCoreApplication::processEvents();
    for (const char* title : {"A", "B", "C"})
        EXPECT_EQ(n[title]->NodeDate.Progress, 70) << title;
    EXPECT_TRUE(Modified());
}

TEST_F(PageDatesFixture, TheIconMenuOfAPlainTextNodeShowsThePlainTextImages)
{
    page->ShowNode(n["A2"], false);
    Settle();
    page->PopupIconMenu(page->Tree()->viewport(), QPoint(10, 10));
    const vcl::TCustomImageList* images = page->Tree()->Images();
    ASSERT_NE(images, nullptr);
    int shownItems = 0;
    for (QAction* item : page->IconMenu()->actions()) {
        // Items without data are not icon choices and have no image to compare.
        if (!item->data().isValid())
            continue;
        // The remainder gives the slot within a block of 12, and adding 12 moves it to the plain
        // text block: 2 and 14 both give 14, 11 gives 23. The lower bound of 14 below means that
        // slots 0 and 1 are not offered.
        const int image = item->data().toInt() % 12 + 12;
        EXPECT_GE(image, 14);
        // Equal cache keys mean the very same icon, not just one that looks alike.
        EXPECT_EQ(item->icon().cacheKey(), images->Icon(image).cacheKey()) << image;
        ++shownItems;
    }
    EXPECT_EQ(shownItems, 8);
    page->IconMenu()->hide();
}

TEST_F(PageDatesFixture, TheIconMenuHidesItemsAndNamesThemAsTheNotebookSays)
{
    // One bit per item from the lowest up: 0x05 is binary 101, so bits 0 and 2 show items 1 and 3.
    // The names are counted from 0 as well, so IconNames[2] belongs to pmnIcon3.
    page->GetFileProp()->IconMenuVisible = 0x05;  // items 1 and 3
    page->GetFileProp()->IconNames[2] = "予定"_sj;
    page->PopupIconMenu(page->Tree()->viewport(), QPoint(10, 10));
    std::vector<bool> visible;
    for (QAction* item : page->IconMenu()->actions())
        if (item->data().isValid())
            visible.push_back(item->isVisible());
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(Item(page->IconMenu(), "pmnIcon3")->text(), win::SjisToQString("予定"_sj));
    page->IconMenu()->hide();
}

TEST_F(PageDatesFixture, ChoosingAnIconFromTheTreeKeepsTheNodesBlockAndTheSameIconIsNoChange)
{
    page->ShowNode(n["A2"], false);
    Settle();
    // The choice is carried into the node's own block before it is compared: image 2 becomes 2 +
    // 12 = 14, which A2 has, so the page stays unmodified. Image 11 below becomes 23 in the same
    // way.
    IconMenu(page->Tree()->viewport(), "pmnIcon1");  // image 2: A2 already has 14
    EXPECT_EQ(n["A2"]->ImageIndex(), 14);
    EXPECT_FALSE(Modified());

    IconMenu(page->Tree()->viewport(), "pmnIcon8");  // image 11
    EXPECT_EQ(n["A2"]->ImageIndex(), 23);
    EXPECT_EQ(n["A2"]->SelectedIndex(), 23);
    EXPECT_TRUE(Modified());
}

TEST_F(PageDatesFixture, ChoosingAnIconFromTheListSetsEverySelectedRow)
{
    SelectRows({"B", "C"});
    IconMenu(page->List()->viewport(), "pmnIcon3");  // image 4
    // A is the tree's current node but not a selected row, so a choice made from the list must
    // leave it alone.
    EXPECT_EQ(n["A"]->ImageIndex(), 2);
    EXPECT_EQ(n["B"]->ImageIndex(), 4);
    EXPECT_EQ(n["C"]->ImageIndex(), 4);
    EXPECT_TRUE(Modified());
}

TEST_F(PageDatesFixture, TheCheckItemTogglesTheChecksOfTheListRowsOrOfTheTree)
{
    SelectRows({"B", "C"});
    IconMenu(page->List()->viewport(), "pmnIconCheck");
    EXPECT_EQ(n["B"]->Mark, T_TreeNode::kMarkChecked);
    EXPECT_EQ(n["C"]->Mark, T_TreeNode::kMarkChecked);
    EXPECT_EQ(n["C"]->OverlayIndex(), 1);
    EXPECT_EQ(n["A"]->Mark, 0);

    // From the tree the command applies to the current node alone. B and C are still selected in
    // the list, and B keeps its check instead of being toggled back.
    IconMenu(page->Tree()->viewport(), "pmnIconCheck");  // the tree's node is A
    EXPECT_EQ(n["A"]->Mark, T_TreeNode::kMarkChecked);
    EXPECT_EQ(n["B"]->Mark, T_TreeNode::kMarkChecked);
}

// As the table has it, a MarkSave of 0 follows the option, 1 modifies the page even without the
// option, and 2 does not modify it even with the option. A read-only page is not modified in
// either of the cases that would otherwise do so.
TEST_F(PageDatesFixture, MarkingAsksTheNotebooksMarkSaveAndTheOption)
{
    const struct {
        uint8_t markSave;
        bool option;
        bool readOnly;
        bool modified;
    } cases[] = {
        {0, false, false, false}, {0, true, false, true},  {1, false, false, true},
        {2, true, false, false},  {1, true, true, false},  {0, true, true, false},
    };
    for (const auto& c : cases) {
        page->GetFileProp()->MarkSave = c.markSave;
        page->SetSysOptions(c.option ? TSysOptions{TSysOption::eSYS_SAVE_MARK} : TSysOptions{});
        page->SetState(TfraPage::kStateReadOnly, c.readOnly);
        page->SetState(TfraPage::kStateModified, false);
        // The mark carries over from one case to the next, so it is compared with its value just
        // before the toggle. It flips in all the cases, on a read-only page too; what varies is
        // whether the page counts as modified.
        const uint8_t before = n["B"]->Mark;
        page->ToggleNodeMark(n["B"]);
        EXPECT_EQ(n["B"]->Mark, before ^ T_TreeNode::kMarkMarked);
        EXPECT_EQ(Modified(), c.modified) << int(c.markSave) << c.option << c.readOnly;
    }
}

// The toggle has to reach the node, the flag of its open tab and the tab's date panel. On a
// read-only page it throws, and the node must keep the state it had.
TEST_F(PageDatesFixture, TheReadOnlyToggleUpdatesTheTabsAndIsRefusedOnAReadOnlyPage)
{
    T_NoteSheet* tab = page->Notes()->GetActiveSheet();
    ASSERT_NE(tab, nullptr);
    page->ToggleNodeReadOnly();
    EXPECT_TRUE(n["A"]->ReadOnly);
    EXPECT_TRUE(tab->GetFlag(T_NoteSheet::kFlagReadOnly));
    EXPECT_TRUE(tab->DatePanel().ReadOnly());
    page->ToggleNodeReadOnly();
    EXPECT_FALSE(tab->GetFlag(T_NoteSheet::kFlagReadOnly));

    page->SetState(TfraPage::kStateReadOnly, true);
    EXPECT_THROW(page->ToggleNodeReadOnly(), vcl::Exception);
    EXPECT_FALSE(n["A"]->ReadOnly);
}

// A user icon bitmap: 24 squares of 16 pixels on a magenta ground (the top-left pixel).
QImage UserIconBitmap(int width)
{
    // The width is a parameter so that a test can make a bitmap of the wrong size. The right one
    // is 24 * 16 = 384; at 383 the squares are still all complete, as the last ends at pixel 379,
    // so nothing but the size is wrong.
    QImage image(width, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    // Each square covers pixels 4 to 11 of its tile both ways, and its red value is ten times the
    // image number, so a single pixel tells which image was drawn: image 5 has red 50.
    for (int i = 0; i < 24; ++i)
        painter.fillRect(i * 16 + 4, 4, 8, 8, QColor(10 * i, 100, 50));
    return image;
}

TEST_F(PageDatesFixture, AUserIconBitmapOfTheRightSizeReplacesTheTreeImagesAndAnyOtherIsIgnored)
{
    // A refused bitmap leaves the shared images in use by both page and tree, and no bitmap is
    // kept.
    const QImage wrong = UserIconBitmap(383);
    page->SetUserIcons(&wrong);
    EXPECT_EQ(page->GetTreeImages(), &shared);
    EXPECT_EQ(page->Tree()->Images(), &shared);
    EXPECT_TRUE(page->UserIconBitmap().empty());

    const QImage right = UserIconBitmap(384);
    page->SetState(TfraPage::kStateModified, false);
    page->SetUserIcons(&right);
    const vcl::TCustomImageList* icons = page->GetTreeImages();
    ASSERT_NE(icons, &shared);
    ASSERT_EQ(icons->Count(), 24);
    EXPECT_EQ(page->Tree()->Images(), icons);
    EXPECT_EQ(page->List()->SmallImages(), icons);
    EXPECT_TRUE(Modified());
    EXPECT_FALSE(page->UserIconBitmap().empty());

    // Converted to a format with a plain alpha channel, so that transparency and colour can be
    // read pixel by pixel.
    const QImage image5 = icons->Icon(5).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image5.pixel(0, 0)), 0);  // the ground is transparent
    EXPECT_EQ(QColor(image5.pixel(8, 8)), QColor(50, 100, 50));
    // Image 12 became mark and check together: the mark's square with the check's one pixel lower.
    const QImage combined = icons->Icon(12).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // Image 0's square fills rows 4 to 11 and image 1's, one lower, rows 5 to 12. Row 4 can
    // therefore come just from the first and row 12 just from the second.
    EXPECT_EQ(QColor(combined.pixel(8, 4)), QColor(0, 100, 50));   // image 0 where image 1 is not
    EXPECT_EQ(QColor(combined.pixel(8, 12)), QColor(10, 100, 50)); // image 1's bottom row, moved down

    // Null goes back to the shared images and drops the kept bitmap.
    page->SetUserIcons(nullptr);
    EXPECT_EQ(page->GetTreeImages(), &shared);
    EXPECT_TRUE(page->UserIconBitmap().empty());
}

TEST_F(PageDatesFixture, ADateChangeInATabReachesTheListAndMarksThePageModified)
{
    T_NoteSheet* tab = page->Notes()->GetActiveSheet();
    ASSERT_NE(tab, nullptr);
    // Keeps the date panel shown so that its buttons can be clicked; settling afterwards lets it
    // be laid out first.
    tab->SetFlag(T_NoteSheet::kFlagDatePanelAlways, true);
    Settle();
    // Entry 2 is the deadline. It is empty at this point, so a click on its button enters the
    // clock's day.
    QTest::mouseClick(tab->DatePanel().Bar()->DatePanel(2)->TextButton(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_EQ(Due("A"), "2026/04/01");
    EXPECT_TRUE(Modified());
}

// What the user changes in the date panel of A's tab, or through the commands, shows in A's row
// of the node list at once, though the list had just drawn the row with the old values.
TEST_F(PageDatesFixture, ChangesOfDatesProgressAndIconShowInTheListRowAtOnce)
{
    T_NoteSheet* tab = page->Notes()->GetActiveSheet();
    ASSERT_NE(tab, nullptr);
    tab->SetFlag(T_NoteSheet::kFlagDatePanelAlways, true);
    Settle();
    T_DateToolBar& bar = *tab->DatePanel().Bar();
    auto click = [](QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); };
    struct Case {
        const char* what;
        std::function<void()> change;
        int column;
        QString shown;
    };
    // The cases build on one another and must stay in this order. The remaining days are 0 because
    // the first case set the deadline to today, so that case changes nothing itself. The completed
    // button sets today at its first click and clears it at its second.
    const Case cases[] = {
        {"deadline button", [&] { click(bar.DatePanel(2)->TextButton()); }, eCOL_DEADLINE, "2026/04/01"},
        {"remaining days", [&] {}, eCOL_REMAINING, QString::fromUtf8("0 日")},
        {"completed button", [&] { click(bar.DatePanel(3)->TextButton()); }, eCOL_COMPLETED, "2026/04/01"},
        {"progress button", [&] { click(bar.ProgressPanel()->MainButton()); }, eCOL_PROGRESS, "50%"},
        {"progress step", [&] { bar.ProgressPanel()->StepMenu()->actions().at(3)->trigger(); }, eCOL_PROGRESS, "30%"},
        {"completed cleared", [&] { click(bar.DatePanel(3)->TextButton()); }, eCOL_COMPLETED, ""},
        {"progress command", [&] {
             // The progress command works on the selected rows, whereas the panel's buttons work
             // on the tab's node, so A has to be selected here.
             SelectRows({"A"});
             page->ProgressMenu()->actions().at(8)->trigger();
         }, eCOL_PROGRESS, "80%"},
    };
    for (const Case& c : cases) {
        ShownCell("A", c.column);  // the list draws the row as it is
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(ShownCell("A", c.column), c.shown) << c.what;
    }

    // The icon, through the icon menu of the tree.
    T_NodeListView& list = *page->List();
    const QModelIndex row = list.model()->index(list.IndexOfNode(n["A"]), 0);
    // The result is dropped on purpose: asking for the icon once makes sure that an old one kept
    // anywhere would show up in the comparison below.
    row.data(Qt::DecorationRole);
    IconMenu(page->Tree()->viewport(), "pmnIcon8");  // image 11
    // A is rich text, so image 11 is used as it is, without the 12 that is added for A2.
    EXPECT_EQ(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(), page->Tree()->Images()->Icon(11).cacheKey());
}

// Gives the image as the bytes of a BMP file. The string is made with the array's length, so zero
// bytes inside are kept.
std::string BmpBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// Unlike SetUserIcons, which keeps nothing of an image it refuses, this keeps the bytes unchanged
// even if they give no icons. The good bitmap comes first, so the next case also shows the page
// going back from its own icons to the shared ones.
TEST_F(PageDatesFixture, TheNotebooksBitmapGivesTheIconsAndIsKeptAsItCameEvenWhenUnusable)
{
    const struct {
        std::string bytes;
        int icons;  // 0: the shared images
    } cases[] = {
        {BmpBytes(UserIconBitmap(384)), 24},
        {BmpBytes(UserIconBitmap(383)), 0},
        {"BM not really a bitmap", 0},
    };
    for (const auto& c : cases) {
        page->SetUserIconBitmap(c.bytes);
        if (c.icons == 0)
            EXPECT_EQ(page->GetTreeImages(), &shared);
        else
            EXPECT_EQ(page->GetTreeImages()->Count(), c.icons);
        EXPECT_EQ(page->UserIconBitmap(), c.bytes);
    }
    page->SetUserIconBitmap("");
    EXPECT_TRUE(page->UserIconBitmap().empty());
}

// Works without the fixture, as the icons are taken while the page is being built. The file and
// the setting must therefore be in place before the constructor runs, and the page must not count
// as modified afterwards.
TEST(PageUserIcons, ANewPageTakesTheIconsOfTheSettingWithoutBeingModified)
{
    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    const QString file = temp.filePath("icons.bmp");
    ASSERT_TRUE(UserIconBitmap(384).save(file, "BMP"));
    T_IniFile settings{nullptr, ""};
    settings.Load();
    settings.NewFileUserIcon = file.toStdString();
    TfraPage page(settings);
    ASSERT_NE(page.GetTreeImages(), nullptr);
    EXPECT_EQ(page.GetTreeImages()->Count(), 24);
    EXPECT_FALSE(page.UserIconBitmap().empty());
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
    // Its image 5 is the bitmap's, not a built-in one.
    const QImage image5 = page.GetTreeImages()->Icon(5).pixmap(16, 16).toImage();
    EXPECT_EQ(QColor(image5.pixel(8, 8)), QColor(50, 100, 50));
}

TEST_F(PageDatesFixture, RightClickingATaskCellOfTheListSetsTheSelectedRowsFromItsMenu)
{
    using Reader = std::string (*)(const T_TreeNode&);
    using PanelReader = bool (*)(T_DatePanelEx&);
    // The lambdas capture nothing, so they convert to plain function pointers. The order matters:
    // the deadline is cleared after it was set, and progress goes from 0 to 70 to 100, so there is
    // a real change in each case and the modified flag has to come on.
    const struct {
        int id;              // the cell right-clicked; -1: the row's icon
        const char* item;    // chosen in the menu that pops up
        Reader value;        // what the selected rows hold afterwards
        std::string expected;
        int shownIn;         // the list column that shows it (-1: none)
        const char* shown;
        PanelReader panel;   // the open tab's date panel follows (nullptr: not shown there)
    } cases[] = {
        {eCOL_DEADLINE, "pmnDateToday", [](const T_TreeNode& n) { return n.NodeDate.Dates[R_NodeDate::kDue]; },
         "2026/04/01", eCOL_DEADLINE, "2026/04/01",
         [](T_DatePanelEx& p) { return p.GetDate(R_NodeDate::kDue) == vcl::EncodeDate(2026, 4, 1); }},
        {eCOL_COMPLETED, "pmnDateToday",
         [](const T_TreeNode& n) { return n.NodeDate.Dates[R_NodeDate::kCompleted]; }, "2026/04/01", eCOL_COMPLETED,
         "2026/04/01",
         [](T_DatePanelEx& p) { return p.GetDate(R_NodeDate::kCompleted) == vcl::EncodeDate(2026, 4, 1); }},
        {eCOL_DEADLINE, "pmnDateClear", [](const T_TreeNode& n) { return n.NodeDate.Dates[R_NodeDate::kDue]; }, "",
         eCOL_DEADLINE, "", [](T_DatePanelEx& p) { return p.GetDate(R_NodeDate::kDue) == 0; }},
        {eCOL_PROGRESS, " 70%", [](const T_TreeNode& n) { return std::to_string(n.NodeDate.Progress); }, "70",
         eCOL_PROGRESS, "70%", [](T_DatePanelEx& p) { return p.GetProgress() == 70; }},
        {eCOL_PROGRESSBAR, "100%", [](const T_TreeNode& n) { return std::to_string(n.NodeDate.Progress); }, "100",
         eCOL_PROGRESS, "100%", [](T_DatePanelEx& p) { return p.GetProgress() == 100; }},
        {-1, "pmnIcon3", [](const T_TreeNode& n) { return std::to_string(n.SelectedIndex()); }, "4", -1, "", nullptr},
        {-1, "pmnIconCheck", [](const T_TreeNode& n) { return std::to_string(n.Mark); }, "2", -1, "", nullptr},
    };
    // B's tab is open; B and C are the selected rows, A (not selected) keeps its values.
    n["A"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/01";
    n["C"]->NodeDate.Dates[R_NodeDate::kDue] = "2026/05/01";
    page->ShowNode(n["B"], false);
    Settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Selected anew for each case. The right click then lands on C, and B must change as well,
        // so opening the menu must not reduce the selection to the clicked row.
        SelectRows({"B", "C"});
        if (c.shownIn >= 0)
            ShownCell("C", c.shownIn);  // the list has shown the row before
        page->SetState(TfraPage::kStateModified, false);

        QMenu* menu = RightClickCell("C", c.id);
        ASSERT_NE(menu, nullptr);
        Choose(menu, c.item);
        EXPECT_FALSE(menu->isVisible());

        EXPECT_EQ(c.value(*n["B"]), c.expected);
        EXPECT_EQ(c.value(*n["C"]), c.expected);
        // A's values are chosen to differ from all the expected ones: its deadline is 2026/03/01,
        // which is neither today nor empty, its progress and mark are 0, and its icon is 2.
        EXPECT_NE(c.value(*n["A"]), c.expected);
        if (c.shownIn >= 0) {
            EXPECT_EQ(ShownCell("C", c.shownIn), win::SjisToQString(c.shown));
        }
        if (c.panel) {
            T_NoteSheet* open = page->Notes()->GetActiveSheet();
            ASSERT_NE(open, nullptr);
            // The commands must leave B's tab open; its panel is then read to see that it followed
            // the change.
            EXPECT_EQ(open->Node(), n["B"]);
            EXPECT_TRUE(c.panel(open->DatePanel()));
        }
        EXPECT_TRUE(Modified());
    }
    // The table checks just the selected image, so the normal one is checked here.
    EXPECT_EQ(n["B"]->ImageIndex(), 4);  // the tree draws the new icon
}

} // namespace
