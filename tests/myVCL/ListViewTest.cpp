/*
 * Drives T_ListView through real mouse, key and context menu events, with a fixture that plays the
 * owner of the data. The list holds no rows: it fetches each through OnData and asks for a new
 * order through OnSort, while the fixture keeps the rows still and permutes an index over them.
 * Selection notices reach OnSelectItem only after a delay, so tests move a fake clock forward to
 * let them out or to prove that none comes. The tests cover sorting, muting during updates, saving
 * and restoring the selection, columns and their header menu, and caption editing. Two tests of
 * their own list or page stand beside those that use the shared one.
 */
#include "myVCL/ui/ListView.h"

#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using vcl::TListItem;

namespace {

// A layout text of columns given as caption/width/visible.
std::string Layout(const std::vector<std::tuple<std::string, int, bool>>& columns)
{
    T_ColumnItemList list;
    for (const auto& [caption, width, visible] : columns)
        list.AddColumn(caption, width, false, visible, 0);
    return list.GetText();
}

// Counts the selection notices the list is told: one per item, or one per run of items.
class CountingList : public T_ListView {
public:
    using T_ListView::T_ListView;

    // Counts first and then hands on, so the list behaves as it would without the counter.
    void ItemChanged(int index, unsigned oldState, unsigned newState) override
    {
        ++notices;
        T_ListView::ItemChanged(index, oldState, newState);
    }
    void DataStateChanged(int first, int last, unsigned oldState, unsigned newState) override
    {
        ++notices;
        T_ListView::DataStateChanged(first, last, oldState, newState);
    }

    // Tests set it back to 0 just before the action they measure, since the preparation raises it
    // too.
    int notices = 0;
};

// The owner of a node list in small: rows of (name, size) that it sorts itself when the list
// asks, shown in a T_ListView inside a page with another focusable control.
class ListViewTest : public testing::Test {
protected:
    // The handlers and rows are in place before the page is shown, because showing it already
    // fetches and sorts. The focus goes to the other control, so each test starts with a list that
    // isn't focused.
    ListViewTest()
    {
        page.resize(500, 400);
        other = new QLineEdit(&page);
        other->setGeometry(0, 0, 100, 20);
        list = new CountingList(&page);
        list->setGeometry(0, 30, 500, 370);
        list->OnData = [this](vcl::TListView*, TListItem& item) {
            // The index is a position on screen; order turns it into the row that is shown there
            // now.
            const Row& row = rows[order[static_cast<size_t>(item.Index)]];
            item.Caption = row.name;
            item.SubItems.push_back(std::to_string(row.size));
            // The address of the row serves as its identity, which stays the same when sorting
            // moves the row to another position. It holds only until SetRows fills the vector
            // anew.
            item.Data = const_cast<Row*>(&row);
        };
        list->OnSort = [this](T_ListView* sender) {
            sorts.push_back(sender->SortColumn());
            Sort(sender->SortColumn());
        };
        list->OnSelectItem = [this](T_ListView*, const TListItem* item) {
            selections.push_back(item ? item->Caption : "nil");
        };
        SetRows(20);
        list->SetViewStyle(vcl::TViewStyle::vsReport);
        list->SetColumnText(Layout({{"名前"_sj, 150, true}, {"Size", 80, true}, {"Date", 90, false}}));
        page.show();
        QApplication::setActiveWindow(&page);
        other->setFocus();
        QApplication::processEvents();
        // The window's creation sorted once by the (empty) sort column.
        sorts.clear();
        selections.clear();
    }
    // Adds an item to the selection as the user does, with Ctrl and a click (it takes the focus).
    void CtrlClick(int index)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, At(index));
    }

    struct Row {
        std::string name;
        int size;
    };

    // Sizes are spread but repeatable: row 1 gets 919, row 2 gets 838. As 7919 and 1000 share no
    // factor, each block of 1000 rows has every size from 0 to 999 once. The largest product, for
    // 100000 rows, still fits an int.
    void SetRows(int count)
    {
        rows.clear();
        for (int i = 0; i < count; ++i)
            rows.push_back({"row " + std::to_string(i), (i * 7919) % 1000});
        order.resize(rows.size());
        std::iota(order.begin(), order.end(), 0);
        list->SetItemCount(count);
    }
    // The column counts from 1 and its sign gives the direction: 2 is Size ascending, -2 is Size
    // descending, 0 the original order. Starting from the original order each time keeps an
    // earlier sort from showing through among equal rows.
    void Sort(int column)
    {
        std::iota(order.begin(), order.end(), 0);
        if (column == 0)
            return;
        const bool bySize = std::abs(column) == 2;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool less = bySize ? rows[a].size < rows[b].size : rows[a].name < rows[b].name;
            const bool greater = bySize ? rows[a].size > rows[b].size : rows[a].name > rows[b].name;
            // Descending uses the opposite comparison instead of reversing the result, so equal
            // rows keep their original order in both directions.
            return column > 0 ? less : greater;
        });
    }
    std::string Caption(int index) const { return list->Item(index)->Caption; }
    // Captions come in the order shown, not in the order of selecting, so tests that sort in
    // between must compare them sorted.
    std::vector<std::string> SelectedCaptions() const
    {
        std::vector<std::string> captions;
        for (int i = list->NextSelected(-1); i >= 0; i = list->NextSelected(i))
            captions.push_back(Caption(i));
        return captions;
    }
    QPoint At(int index)
    {
        // Scrolling comes first, because the rectangle of an item depends on the scroll position
        // and a click must land inside the viewport.
        list->MakeVisible(index, false);
        return list->ItemRect(index).center();
    }
    QPoint HeaderPoint(int column)
    {
        QHeaderView* header = list->header();
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
    }
    void ClickHeader(int column) { QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, HeaderPoint(column)); }
    // Qt's test functions would send only the mouse button, so the context menu event is built and
    // sent by hand.
    void RightClickHeader(int column)
    {
        QWidget* header = list->header()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, HeaderPoint(column), header->mapToGlobal(HeaderPoint(column)));
        QApplication::sendEvent(header, &event);
    }
    // One image index for each shown column: 0 is blank, 1 the down arrow, 2 the up arrow. Hidden
    // columns have no element.
    std::vector<int> SortImages() const
    {
        std::vector<int> images;
        for (int i = 0; i < list->Columns().Count(); ++i)
            images.push_back(list->Columns()[i].ImageIndex());
        return images;
    }

    // The owner's data outlives the page, which fetches while it goes.
    win::TFakeClock clock;
    std::vector<Row> rows;
    std::vector<int> order;
    // The sort column of each OnSort call, in order, so tests can check both how often and by what
    // the list asked.
    std::vector<int> sorts;
    // The caption handed to each OnSelectItem call, or "nil" when it came without an item.
    std::vector<std::string> selections;
    QWidget page;
    QLineEdit* other;
    CountingList* list;
};

TEST_F(ListViewTest, CreatedAsTheBaseOfTheNodeList)
{
    // A list of its own, without the fixture's settings, shows the values the constructor gives.
    T_ListView fresh;
    EXPECT_FALSE(fresh.HideSelection());
    EXPECT_TRUE(fresh.MultiSelect());
    EXPECT_EQ(fresh.ViewStyle(), vcl::TViewStyle::vsList);
    EXPECT_EQ(fresh.SelectTimer().Interval(), 50u);
    EXPECT_FALSE(fresh.SelectTimer().Enabled());
    EXPECT_EQ(fresh.ColumnList()->Count(), 0);
    EXPECT_EQ(fresh.SortColumn(), 0);
    ASSERT_EQ(fresh.SortImages().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fresh.SortImages().Icon(i).availableSizes().value(0), QSize(11, 6));

    vcl::TCustomImageList plain;
    // With false the arrows are made at about half the size, 5 by 3 in place of 11 by 6.
    T_ListView::MakeSortImages(plain, false);
    EXPECT_EQ(plain.Icon(1).availableSizes().value(0), QSize(5, 3));
    // Blank, pointing down, pointing up: the wide row is at the top of the down arrow.
    const QImage down = fresh.SortImages().Icon(1).pixmap(11, 6).toImage();
    const QImage up = fresh.SortImages().Icon(2).pixmap(11, 6).toImage();
    const QImage blank = fresh.SortImages().Icon(0).pixmap(11, 6).toImage();
    EXPECT_GT(qAlpha(down.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(down.pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(up.pixel(0, 5)), 0);
    // Column 5 is the middle of 11, so this is the tip of the up arrow, while its top left corner
    // is clear.
    EXPECT_GT(qAlpha(up.pixel(5, 0)), 0);
    EXPECT_EQ(qAlpha(blank.pixel(5, 3)), 0);
}

TEST_F(ListViewTest, TheWindowAppliesTheColumnLayoutAndItIsReadBack)
{
    // The layout names three columns, but Date is hidden and gets no column in the control.
    ASSERT_EQ(list->Columns().Count(), 2);
    EXPECT_EQ(list->Columns()[0].Caption(), "名前"_sj);
    EXPECT_EQ(list->header()->sectionSize(1), 80);
    EXPECT_EQ(list->HeaderImages(), &list->SortImages());

    // A width changed in the header must find its way into the layout text. The hidden third
    // column must be there too, or it would be lost when the layout is stored and set again.
    list->header()->resizeSection(1, 120);
    T_ColumnItemList read;
    read.SetText(list->GetColumnText());
    EXPECT_EQ(read.Items(1)->Width, 120);
    EXPECT_FALSE(read.Items(2)->Visible());

    // An empty layout leaves the columns alone.
    list->SetColumnText("");
    EXPECT_EQ(list->Columns().Count(), 2);
}

TEST_F(ListViewTest, HeaderClicksSortAscendingDescendingThenNotAtAllOver100000Rows)
{
    // With this many rows, names and sizes are still predictable, and a sort that touched the rows
    // one by one through the control would be noticeable.
    SetRows(100000);
    std::vector<int> firstSizes;
    std::vector<std::string> firstCaptions;
    for (int click = 0; click < 3; ++click) {
        ClickHeader(1);
        firstSizes.push_back(std::stoi(list->Item(0)->SubItems.at(0)));
        firstCaptions.push_back(Caption(0));
    }
    // Size is the second column, so three clicks ask for 2, then -2, then 0, which means unsorted.
    EXPECT_EQ(sorts, (std::vector<int>{2, -2, 0}));
    // Row 0 has size 0 and comes first. Descending starts with 999, which row 321 is the first to
    // have, and the third click brings row 0 back to the top.
    EXPECT_EQ(firstSizes[0], 0);
    EXPECT_EQ(firstSizes[1], 999);
    EXPECT_EQ(firstCaptions[2], "row 0");
    EXPECT_EQ(Caption(99999), "row 99999");
    EXPECT_EQ(SortImages(), (std::vector<int>{0, 0}));

    ClickHeader(1);
    EXPECT_EQ(list->SortColumn(), 2);
    // Ascending shows the up arrow, image 2, and descending the down arrow, image 1.
    EXPECT_EQ(SortImages(), (std::vector<int>{0, 2}));
    ClickHeader(1);
    EXPECT_EQ(SortImages(), (std::vector<int>{0, 1}));
    // Another column: always ascending.
    ClickHeader(0);
    EXPECT_EQ(list->SortColumn(), 1);
    EXPECT_EQ(SortImages(), (std::vector<int>{2, 0}));
    EXPECT_EQ(Caption(0), "row 0");
    EXPECT_EQ(Caption(1), "row 1");
    // Names sort as text, so "row 10" comes before "row 2".
    EXPECT_EQ(Caption(2), "row 10");
}

TEST_F(ListViewTest, SortingKeepsTheSelectedItemsByCaption)
{
    list->SelectItem(3);
    CtrlClick(5);
    // Lets the delayed notice of the two selections come out, so that clearing the record leaves
    // only what the sort causes.
    clock.Advance(100);
    selections.clear();
    ClickHeader(1);
    clock.Advance(100);
    EXPECT_TRUE(selections.empty()) << "clearing for the sort is no selection notice";
    EXPECT_EQ(SelectedCaptions().size(), 2u);
    EXPECT_EQ(Caption(list->ItemFocused()), "row 5");
    // The two rows change places: row 5 has size 595 and row 3 has 757. Sorting the captions makes
    // the comparison independent of that.
    std::vector<std::string> selected = SelectedCaptions();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"row 3", "row 5"}));
}

TEST_F(ListViewTest, TenDownKeysWithin50msGiveOneSelectNoticeForTheLast)
{
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(0));
    // Exactly the delay of 50 ms, so the click has been reported before the keys start.
    clock.Advance(50);
    ASSERT_EQ(selections, std::vector<std::string>{"row 0"});
    selections.clear();

    // Each key comes 40 ms after the one before, within the delay, and so starts the wait again.
    // After the loop 40 ms of the last wait are over: 9 more make 49, still silent, and 1 more
    // makes 50.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        clock.Advance(40);
    }
    EXPECT_TRUE(selections.empty());
    clock.Advance(9);
    EXPECT_TRUE(selections.empty());
    clock.Advance(1);
    EXPECT_EQ(selections, std::vector<std::string>{"row 10"});
    // A long wait shows that the timer fired once and doesn't repeat.
    clock.Advance(1000);
    EXPECT_EQ(selections.size(), 1u);

    // An interval of 0 switches the delayed notice off.
    list->SelectTimer().SetInterval(0);
    QTest::keyClick(list, Qt::Key_Down);
    clock.Advance(1000);
    EXPECT_EQ(selections.size(), 1u);
}

TEST_F(ListViewTest, NothingIsToldWhileUpdateCountIsAboveZero)
{
    int changes = 0;
    int columnsChanged = 0;
    int resized = 0;
    list->OnChange = [&](vcl::TListView*, const TListItem*, vcl::TItemChange) { ++changes; };
    list->OnColumnsChanged = [&](T_ListView*) { ++columnsChanged; };
    list->OnColumnResized = [&](T_ListView*) { ++resized; };
    list->setFocus();

    // Everything up to EndUpdate would give a notice of some kind outside the bracket.
    list->BeginUpdate();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(2));
    QTest::keyClick(list, Qt::Key_Down);
    list->SetSortColumn(2);
    list->ApplyColumns();
    list->DoColumnResized();
    // Longer than the select delay, so a notice that was merely waiting would show up here.
    clock.Advance(100);
    EXPECT_EQ(list->ItemFocused(), 3) << "the states change, only the notices are muted";
    list->EndUpdate();
    // Notices muted during an update are dropped, not saved up: nothing may arrive after the
    // bracket has closed either.
    clock.Advance(100);
    EXPECT_TRUE(selections.empty());
    EXPECT_TRUE(sorts.empty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(columnsChanged, 0);
    EXPECT_EQ(resized, 0);

    // The same kinds of change outside the bracket prove that the handlers are connected and that
    // the silence above came from the update count.
    QTest::keyClick(list, Qt::Key_Down);
    list->SetSortColumn(1);
    list->ApplyColumns();
    list->DoColumnResized();
    clock.Advance(100);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(sorts, std::vector<int>{1});
    EXPECT_EQ(columnsChanged, 1);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(selections.size(), 1u);
}

TEST_F(ListViewTest, AChangeOfTheSelectionAloneIsRefusedOutsideAnUpdate)
{
    list->SelectItem(2);
    list->SetItemState(7, vcl::lvisSelected, vcl::lvisSelected);  // neither focus nor current item
    EXPECT_EQ(SelectedCaptions(), std::vector<std::string>{"row 2"});
    {
        // The object keeps the list in an update until the end of its block, which lets the
        // selection alone change.
        T_ListView::Update update(*list);
        list->SetItemState(7, vcl::lvisSelected, vcl::lvisSelected);
    }
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"row 2", "row 7"}));

    struct Case {
        unsigned oldState;
        unsigned newState;
        bool selection;
    };
    // The table spells out the rule: a change counts when the item has the focus before or after
    // it. Gaining or losing only the selected state, with no focus on either side, doesn't.
    constexpr unsigned F = vcl::lvisFocused;
    constexpr unsigned S = vcl::lvisSelected;
    for (const Case& c : {Case{0, F, true}, Case{F, 0, true}, Case{F, F | S, true}, Case{F | S, F, true},
                          Case{0, F | S, true}, Case{S, F | S, true}, Case{0, S, false}, Case{S, 0, false}}) {
        EXPECT_EQ(T_ListView::IsSelectionChange(c.oldState, c.newState), c.selection) << c.oldState << "->" << c.newState;
    }
}

TEST_F(ListViewTest, TheSelectNoticeCannotReenterItself)
{
    list->OnSelectItem = [this](T_ListView* sender, const TListItem* item) {
        selections.push_back(item ? item->Caption : "nil");
        // The list raises its update count around the handler, which is what mutes the selection
        // made inside it.
        EXPECT_EQ(sender->UpdateCount(), 1);
        sender->SelectItem(7);  // muted: no second notice
    };
    list->SelectItem(2);
    // Enough for several delays of 50 ms, so a second notice for row 7 would have been recorded.
    clock.Advance(200);
    EXPECT_EQ(selections, std::vector<std::string>{"row 2"});
    EXPECT_EQ(list->ItemFocused(), 7);
    // The count must be back at 0, or the list would stay mute after its first notice.
    EXPECT_EQ(list->UpdateCount(), 0);
}

TEST_F(ListViewTest, HeaderMenuHidesAndShowsColumnsButNeverTheFirst)
{
    int columnMenus = 0;
    list->OnColumnMenu = [&](T_ListView*) { ++columnMenus; };
    QAction extra("extra");
    // The header menu appends this action but doesn't make it; it belongs to the caller and lies
    // on the test's stack.
    list->HeaderAction = &extra;
    list->SelectItem(4);

    RightClickHeader(1);
    QMenu* menu = list->HeaderMenu();
    ASSERT_TRUE(menu->isVisible());
    // The hidden Date column has its item too, unchecked, since the menu is the way to bring it
    // back. The item of the first column is checked but disabled.
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);  // three columns, a separator, the extra command
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4], &extra);
    EXPECT_FALSE(actions[2]->isChecked());

    // Clicking the first column's item does nothing.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions[0]).center());
    EXPECT_EQ(list->Columns().Count(), 2);
    EXPECT_EQ(columnMenus, 0);
    // The third shows Date.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions[2]).center());
    ASSERT_EQ(list->Columns().Count(), 3);
    EXPECT_EQ(list->Columns()[2].Caption(), "Date");
    EXPECT_EQ(columnMenus, 1);
    // Showing a column rebuilds the columns, which must not cost the selection or the focus.
    EXPECT_EQ(SelectedCaptions(), std::vector<std::string>{"row 4"});
    EXPECT_EQ(list->ItemFocused(), 4);

    // Hiding Size again from a fresh menu.
    RightClickHeader(0);
    // The actions are asked for again, as the menu has been opened anew since the first list was
    // taken. Triggering the action directly doesn't close the menu as a click would, hence the
    // hide at the end.
    menu->actions()[1]->trigger();
    ASSERT_EQ(list->Columns().Count(), 2);
    EXPECT_EQ(list->Columns()[1].Caption(), "Date");
    menu->hide();
}

TEST_F(ListViewTest, TheContextNoticeAfterTheHeaderMenuIsSwallowedOnce)
{
    QMenu items;
    items.addAction("open");
    list->ItemMenu = &items;
    RightClickHeader(0);  // the header menu, then the control's context notice: swallowed
    // The flag is down again already, used up by the notice that it kept from opening the item
    // menu.
    EXPECT_FALSE(list->HeaderMenuShown);
    EXPECT_FALSE(items.isVisible());
    list->HeaderMenu()->hide();

    // A right click on an item afterwards must work as usual, which shows that only one notice was
    // swallowed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, At(1), list->viewport()->mapToGlobal(At(1)));
    QApplication::sendEvent(list->viewport(), &event);
    EXPECT_TRUE(items.isVisible());
    // The menu carries the list that opened it in a property, so handlers of a shared menu can
    // tell where it came from.
    EXPECT_EQ(items.property("PopupComponent").value<QObject*>(), list);
    items.hide();
}

TEST_F(ListViewTest, ResizingAColumnHidesItsArrowUntilThePostedHandlerRuns)
{
    int resized = 0;
    list->OnColumnResized = [&](T_ListView*) { ++resized; };
    ClickHeader(1);
    ASSERT_EQ(SortImages(), (std::vector<int>{0, 2}));

    QWidget* header = list->header()->viewport();
    // Two pixels inside the right edge of the Size column, near enough for the header to take the
    // press as the start of resizing.
    const QPoint divider(list->header()->sectionViewportPosition(1) + list->header()->sectionSize(1) - 2,
                         list->header()->height() / 2);
    QTest::mousePress(header, Qt::LeftButton, {}, divider);
    // Moving in two steps gives more than one size change, yet the handler below may run only
    // once.
    QTest::mouseMove(header, divider + QPoint(15, 0));
    QTest::mouseMove(header, divider + QPoint(30, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, divider + QPoint(30, 0));
    // Image -1 means no arrow. The header has been resized, but the posted handler hasn't run, as
    // no events have been processed since.
    EXPECT_EQ(SortImages(), (std::vector<int>{0, -1}));
    EXPECT_EQ(resized, 0);
    QApplication::processEvents();
    EXPECT_EQ(SortImages(), (std::vector<int>{0, 2}));
    EXPECT_EQ(resized, 1);
    // 80 at the start and 30 from the drag.
    EXPECT_EQ(list->Columns()[1].Width(), 110);
}

TEST_F(ListViewTest, NestedPushAndPopSaveAndRestoreOnlyOnTheOutside)
{
    list->SelectItem(2);
    // Depth goes from 0 to 1 and row 2 is saved. The inner push and pop move it to 2 and back to 1
    // without touching the selection, so only the outer pop, which reaches 0, brings row 2 back.
    list->PushSelection();
    list->SelectItem(6);
    list->PushSelection();  // nested: saves nothing
    list->SelectItem(9);
    list->PopSelection();   // nested: restores nothing
    EXPECT_EQ(SelectedCaptions(), std::vector<std::string>{"row 9"});
    list->PopSelection();
    EXPECT_EQ(SelectedCaptions(), std::vector<std::string>{"row 2"});
    EXPECT_EQ(list->ItemFocused(), 2);
    EXPECT_EQ(list->PushData().Depth, 0);
    // The depth must not fall below 0, or the next push would no longer count as the outermost and
    // would save nothing.
    list->PopSelection();  // unbalanced: nothing
    EXPECT_EQ(list->PushData().Depth, 0);
}

TEST_F(ListViewTest, RestoringByCaptionPicksTheFirstOfRepeatedCaptions)
{
    // Three rows now share a caption, and a saved caption can't tell which of them was meant: row
    // 11 is saved, but the search from the top meets row 2 first.
    rows[2].name = rows[5].name = rows[11].name = "same";
    list->Refresh();
    list->SelectItem(11);
    list->PushSelection();
    // Drops the selection and the focus, so whatever is selected afterwards comes from the
    // restore.
    list->SelectItem(-1);
    list->PopSelection();
    EXPECT_EQ(list->GetItemIndex(), 2);
    EXPECT_EQ(list->ItemFocused(), 2);

    // By data the very item comes back.
    list->PushData().ByData = true;
    list->SelectItem(11);
    list->PushSelection();
    list->SelectItem(-1);
    list->PopSelection();
    EXPECT_EQ(list->GetItemIndex(), 11);
}

TEST_F(ListViewTest, ManySavedItemsAreFoundAgainInOnePass)
{
    SetRows(2000);
    // Index -1 addresses all items at once.
    list->SetItemState(-1, vcl::lvisSelected, vcl::lvisSelected);
    list->PushSelection();
    // The order is turned round behind the list's back between saving and restoring: row 0 moves
    // from position 0 to 1999. Going back to the old positions isn't enough, each caption must be
    // looked up.
    std::reverse(order.begin(), order.end());
    list->SetItemState(-1, 0, vcl::lvisSelected);
    list->PopSelection();
    EXPECT_EQ(list->SelCount(), 2000);
}

// Sorting, selecting all, flipping and restoring many rows each change the selection in one go:
// a handful of changes of Qt's selection and of notices, not one per row, and the same rows as
// before selected after a sort.
TEST_F(ListViewTest, ListOperationsOnManyRowsChangeTheSelectionInOneGo)
{
    constexpr int kRows = 1000;
    SetRows(kRows);
    int changes = 0;
    // Counts the changes of Qt's selection model, which is separate from the notices the list is
    // told.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, [&] { ++changes; });
    auto selectAll = [&] { list->SetItemState(-1, vcl::lvisSelected, vcl::lvisSelected); };
    // Rows 0, 3, 6 and so on up to 999, which makes 334 single runs, the hard case for anything
    // that works run by run.
    auto selectEveryThird = [&] {
        std::vector<int> rows;
        for (int i = 0; i < kRows; i += 3)
            rows.push_back(i);
        list->ClearSelection();
        list->SetItemsSelected(rows, true);
    };
    // Made when used: rebuilding the rows drops Qt's indexes of them.
    auto all = [&] { return QItemSelection(list->model()->index(0, 0), list->model()->index(kRows - 1, 0)); };
    // Each row prepares a selection, runs one operation, and names the number of rows selected
    // afterwards.
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void()> act;
        int selected;
        bool oneRun;  // the rows that change are one run: a notice or two
    } cases[] = {
        {"sort by name, every row selected", selectAll, [&] { ClickHeader(0); }, kRows, true},
        {"sort by size, every row selected", selectAll, [&] { ClickHeader(1); }, kRows, true},
        {"sort by size, every third row selected", selectEveryThird, [&] { ClickHeader(1); }, 334, false},
        {"sort by name descending, every third row selected", selectEveryThird,
         [&] {
             ClickHeader(0);
             ClickHeader(0);
         },
         334, false},
        {"columns rebuilt, every row selected", selectAll,
         [&] { list->SetColumnText(Layout({{"名前"_sj, 150, true}, {"Size", 80, true}, {"Date", 90, true}})); }, kRows, true},
        {"select all by Ctrl+A", selectEveryThird, [&] { QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier); }, kRows, false},
        {"select all by the call", selectEveryThird, selectAll, kRows, false},
        {"flip every row", selectEveryThird,
         [&] { list->selectionModel()->select(all(), QItemSelectionModel::Toggle | QItemSelectionModel::Rows); }, kRows - 334, false},
        {"clear", selectAll, [&] { list->ClearSelection(); }, 0, true},
    };
    for (const auto& c : cases) {
        // Back to unsorted, so that one click on a header means ascending and two mean descending,
        // whatever the row before did.
        list->SetSortColumn(0);
        c.before();
        std::vector<std::string> before = SelectedCaptions();
        // Both counters restart after the preparation, so only the operation itself is measured.
        changes = 0;
        list->notices = 0;
        c.act();
        EXPECT_EQ(list->SelCount(), c.selected) << c.name;
        // A small fixed limit for 1000 rows: work done row by row would exceed it by far.
        EXPECT_LE(changes, 6) << c.name;
        if (c.oneRun)
            EXPECT_LE(list->notices, 3) << c.name;
        // Equal numbers mean the operation should have kept the selection, so the rows are
        // compared by name. Flipping turns 334 into 666 and has nothing to compare.
        if (c.selected == static_cast<int>(before.size())) {
            std::vector<std::string> after = SelectedCaptions();
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, before) << c.name << ": the same rows are selected";
        }
    }
}

TEST_F(ListViewTest, TheClickThatOnlyFocusesTheListOpensNoEditor)
{
    list->SelectItem(3);
    // Lets the select notice pass, so that only the click and its own timers are left to run.
    clock.Advance(100);
    ASSERT_FALSE(list->hasFocus());

    // Focus and click at once on the selected item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(3));
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->EnterIndex, -2);
    // The editor waits until a click can no longer be half of a double click, so only after this
    // interval is it certain that none opens.
    clock.Advance(QApplication::doubleClickInterval());
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->EnterIndex, -3);

    // A later click on it edits the caption.
    clock.Advance(500);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(3));
    clock.Advance(QApplication::doubleClickInterval());
    ASSERT_TRUE(list->IsEditing());
    // Command 5 selects the whole caption, and command 1 then leaves the box empty.
    list->EditCommand(5);
    EXPECT_EQ(list->EditBox()->selectedText(), "row 3");
    list->EditCommand(1);
    EXPECT_EQ(list->EditBox()->text(), "");
    list->EndEditing(true);

    // Focused slowly (after 200 ms): a click on the selected item is not a focusing click.
    other->setFocus();
    list->setFocus();
    // The list got the focus 300 ms before the click, past the limit for a focusing click, so
    // EnterIndex holds the clicked item and the editor opens.
    clock.Advance(300);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(3));
    EXPECT_EQ(list->EnterIndex, 3);
    clock.Advance(QApplication::doubleClickInterval());
    EXPECT_TRUE(list->IsEditing());
    list->EndEditing(true);
}

TEST_F(ListViewTest, EnterFiresTheDoubleClickEvent)
{
    int doubles = 0;
    list->OnDblClick = [&](vcl::TListView*) { ++doubles; };
    list->setFocus();
    // Return and the Enter of the keypad are separate keys in Qt, and both must count. Space must
    // not, so the total is 2.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(doubles, 2);
}

TEST_F(ListViewTest, CurrentItemAndItemIndex)
{
    EXPECT_FALSE(list->GetCurrentItem());
    // Gives item 4 the focus without selecting it; the current item needs both.
    list->FocusIndex(4);
    EXPECT_FALSE(list->GetCurrentItem()) << "focused but not selected";
    list->SetItemIndex(6);
    ASSERT_TRUE(list->GetCurrentItem());
    EXPECT_EQ(list->GetCurrentItem()->Caption, "row 6");
    EXPECT_EQ(list->GetItemIndex(), 6);
    list->SetItemIndex(-1);
    EXPECT_EQ(list->GetItemIndex(), -1);
    list->FocusIndex(-1);
    EXPECT_EQ(list->ItemFocused(), -1);
    list->SelectItem(8);
    // Index -1 takes away both selection and focus, unlike FocusIndex, which is asked about the
    // focus alone.
    list->SelectItem(-1);
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_EQ(list->ItemFocused(), -1);
}

TEST_F(ListViewTest, StyleAndReadOnlyChangesKeepTheSelection)
{
    list->SelectItem(5);
    // Two selected items, with the focus on the second, make sure that more than the focused one
    // is kept.
    CtrlClick(7);
    list->SetReadOnly(true);
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"row 5", "row 7"}));
    EXPECT_EQ(list->ItemFocused(), 7);

    // Changing the style there and back must also keep the item count and the columns, which the
    // list view without columns doesn't show.
    list->SetViewStyle(vcl::TViewStyle::vsList);
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"row 5", "row 7"}));
    list->SetViewStyle(vcl::TViewStyle::vsReport);
    EXPECT_EQ(SelectedCaptions(), (std::vector<std::string>{"row 5", "row 7"}));
    EXPECT_EQ(list->ItemCount(), 20);
    EXPECT_EQ(list->Columns().Count(), 2);
}

TEST_F(ListViewTest, ClearEmptiesTheList)
{
    list->SelectItem(1);
    list->Clear();
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(list->SelCount(), 0);
}

TEST(ListInit, ApplyToListSetsTheFontTheColumnsAndTheHeight)
{
    QWidget page;
    T_ListView list(&page);
    page.show();
    T_ListInit init;
    init.FontCharset = 0;
    init.FontName = "DejaVu Sans";
    init.FontSize = 12;
    init.Height = 140;
    // The hidden column in the middle shows that positions in the control count only visible
    // columns: Size is third in the layout but has index 1.
    init.ColumnText = Layout({{"Title", 100, true}, {"Hidden", 30, false}, {"Size", 40, true}});
    ApplyToList(init, list);
    EXPECT_EQ(list.FontCharset(), 0);
    EXPECT_EQ(list.font().family(), "DejaVu Sans");
    EXPECT_EQ(list.font().pointSize(), 12);
    EXPECT_EQ(list.height(), 140);
    ASSERT_EQ(list.Columns().Count(), 2);
    EXPECT_EQ(list.Columns()[1].Caption(), "Size");
    // Filling in the settings must leave no update open, or the list would stay frozen.
    EXPECT_EQ(list.ItemsUpdateCount(), 0);

    // The font alone on the library's plain list.
    vcl::TListView plain;
    // A plain TListView takes the font but no columns, as it doesn't have a column layout.
    ApplyToList(init, plain);
    EXPECT_EQ(plain.font().pointSize(), 12);
    EXPECT_EQ(plain.Columns().Count(), 0);
}

} // namespace
