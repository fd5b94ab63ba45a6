/*
 * Drives a TListView in a shown window with simulated mouse, key and context-menu events, and
 * checks its selection, focus, columns, caption editor and the notices it sends. The fixture plays
 * the owner: it hands out items through OnData when the view asks and counts the requests.
 * RecordingList logs the notices as they pass through its overrides. Tests empty these logs
 * between steps, so that each comparison covers one gesture only; a test that leaves out the
 * clearing sees the earlier notices too.
 */
#include "platform/vcl/ui/ListView.h"

#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vcl;
using namespace win::literals;

namespace {

// One state change of one item, as bits before and after. An index of -1 means all items at once.
// The defaulted equality lets whole vectors of notices be compared.
struct Notice {
    int index;
    unsigned oldState;
    unsigned newState;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// GoogleTest prints through this operator when a comparison fails; the states appear as plain
// numbers of the combined bits.
std::ostream& operator<<(std::ostream& os, const Notice& n)
{
    return os << "{" << n.index << ": " << n.oldState << "->" << n.newState << "}";
}

// Short names keep the expected notices readable: F | S is an item with both focus and selection,
// 0 one with neither.
constexpr unsigned F = lvisFocused;
constexpr unsigned S = lvisSelected;

// Records the notices of the library's view.
class RecordingList : public TListView {
public:
    using TListView::TListView;

    // Logged before the base class decides, so a change that is refused afterwards still appears
    // in asked. The base's answer is returned as it is, which keeps the recording from altering
    // the outcome.
    bool ItemChanging(int index, unsigned oldState, unsigned newState) override
    {
        asked.push_back({index, oldState, newState});
        return TListView::ItemChanging(index, oldState, newState);
    }
    void ItemChanged(int index, unsigned oldState, unsigned newState) override
    {
        told.push_back({index, oldState, newState});
        TListView::ItemChanged(index, oldState, newState);
    }
    // A run of items is kept as four integers: first, last, old state, new state. Both ends belong
    // to the run, so {7, 12, 0, S} covers six items.
    void DataStateChanged(int first, int last, unsigned oldState, unsigned newState) override
    {
        ranges.push_back({first, last, static_cast<int>(oldState), static_cast<int>(newState)});
    }
    void HeaderNotify(THeaderNotice notice, int column) override
    {
        headerNotices.emplace_back(notice, column);
        TListView::HeaderNotify(notice, column);
    }

    std::vector<Notice> asked;
    std::vector<Notice> told;
    std::vector<std::vector<int>> ranges;
    std::vector<std::pair<THeaderNotice, int>> headerNotices;
};

// The owner: items "item N" with sub-item "sub N", fetched on demand and counted.
class ListViewTest : public testing::Test {
protected:
    // OnData is set before the item count and before the window is shown, so every item the view
    // asks for has an owner to answer. The events are processed at the end so that the tests start
    // with the window laid out.
    ListViewTest() : view(&host)
    {
        host.resize(400, 300);
        view.resize(400, 300);
        view.SetMultiSelect(true);
        view.OnData = [this](TListView*, TListItem& item) {
            ++fetches;
            // When captions is filled it replaces the generated texts and is indexed without a
            // range check, so a test must bring the item count down to its size before anything is
            // fetched.
            item.Caption = captions.empty() ? "item " + std::to_string(item.Index) : captions[static_cast<size_t>(item.Index)];
            item.SubItems.push_back("sub " + std::to_string(item.Index));
            // The index plus one keeps the pointer of item 0 from being null; item 3 carries 4,
            // which the search by data relies on.
            item.Data = reinterpret_cast<void*>(static_cast<intptr_t>(item.Index + 1));
        };
        view.SetItemCount(20);
        host.show();
        QApplication::processEvents();
    }

    // A widget has the focus only while its window is the active one, hence the activation first.
    // The assertion is fatal for this helper alone: the calling test goes on after a failure.
    void Focus()
    {
        QApplication::setActiveWindow(&host);
        view.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(view.hasFocus());
    }
    // Scrolls the item into view before asking for its rectangle, since a mouse event needs a
    // point inside the viewport. Calling it can therefore change TopIndex.
    QPoint At(int index)
    {
        view.MakeVisible(index, false);
        return view.ItemRect(index).center();
    }
    void Click(int index, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, At(index));
    }
    // Walks the view's own states, not Qt's selection model. NextSelected searches after the index
    // it is given, so -1 starts at item 0, and a negative result ends the loop. The rows come out
    // in ascending order.
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int i = view.NextSelected(-1); i >= 0; i = view.NextSelected(i))
            rows.push_back(i);
        return rows;
    }
    // Switches to the report style with two columns. The first keeps the default width of 50 and
    // the second gets 80, numbers that the header tests count on. The update bracket turns the
    // setup into one change for the view.
    void Report()
    {
        view.SetViewStyle(TViewStyle::vsReport);
        view.Columns().BeginUpdate();
        view.Columns().Add().SetCaption("名前"_sj);
        TListColumn& size = view.Columns().Add();
        size.SetCaption("Size");
        size.SetWidth(80);
        size.SetAlignment(TAlignment::taRightJustify);
        view.Columns().EndUpdate();
        QApplication::processEvents();
    }
    // Without fromRight the point is the middle of the section; otherwise it lies that many pixels
    // left of the section's last pixel. For a section at 0 that is 50 wide, the middle is x = 25
    // and fromRight 1 gives x = 48, close enough to the edge to take hold of the divider.
    QPoint HeaderPoint(int column, int fromRight = -1)
    {
        QHeaderView* header = view.header();
        const int left = header->sectionViewportPosition(column);
        const int x = fromRight < 0 ? left + header->sectionSize(column) / 2 : left + header->sectionSize(column) - 1 - fromRight;
        return {x, header->height() / 2};
    }

    // The owner's data outlives the view, which fetches while it goes.
    win::TFakeClock clock;
    std::vector<std::string> captions;
    int fetches = 0;
    // Declared before the view, its child, so that the view is destroyed first and detaches
    // itself. In the other order the host would try to delete a child that is a member of the
    // fixture and not on the heap.
    QWidget host;
    RecordingList view;
};

TEST_F(ListViewTest, OwnerDataIsFetchedOnDemandOnly)
{
    // The fixture has already shown 20 items; resetting the counter leaves those fetches out.
    fetches = 0;
    view.SetItemCount(100000);
    view.repaint();
    EXPECT_EQ(view.ItemCount(), 100000);
    EXPECT_GT(fetches, 0);
    EXPECT_LT(fetches, 500) << "only the rows on the screen are fetched";

    Focus();
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.ItemFocused(), 99999);
    EXPECT_TRUE(view.IsItemSelected(99999));
    // The top index plus the number of visible rows equals the count only when the last row is at
    // the bottom.
    EXPECT_EQ(view.TopIndex() + view.VisibleRowCount(), 100000) << "scrolled to the end";
    EXPECT_EQ(view.Item(99999)->Caption, "item 99999");
    // Valid indexes end at 99999, so the count itself gives an empty result instead of an item.
    EXPECT_FALSE(view.Item(100000).has_value());

    // Back to no items and again: the states went with the items.
    view.SetItemCount(0);
    EXPECT_EQ(view.ItemFocused(), -1);
    EXPECT_EQ(view.SelCount(), 0);
    view.SetItemCount(10);
    EXPECT_EQ(view.ItemFocused(), -1);
    EXPECT_EQ(view.SelCount(), 0);
}

TEST_F(ListViewTest, ShrinkingKeepsTheStatesOfItemsThatStay)
{
    // The arguments are the item, the new bits and the mask of bits to change; a bit outside the
    // mask keeps its value.
    view.SetItemState(2, S, S);
    view.SetItemState(15, S | F, S | F);
    // Item 15 falls outside the new range of 0 to 9 and takes both its selection and the focus
    // with it, while item 2 stays selected.
    view.SetItemCount(10);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(view.ItemFocused(), -1) << "the focus is not handed to another item";
}

TEST_F(ListViewTest, KeysAndClicksTellOneNoticePerItemWithOldAndNewStates)
{
    Focus();
    Click(3);
    // One notice carries focus and selection together: item 3 goes from 0 to both bits in a single
    // step.
    EXPECT_EQ(view.told, (std::vector<Notice>{{3, 0, F | S}}));
    view.asked.clear();
    view.told.clear();

    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.told, (std::vector<Notice>{{3, F | S, 0}, {4, 0, F | S}}));
    // Each of the two changes was asked about first, with the same states and in the same order as
    // it was told.
    EXPECT_EQ(view.asked, view.told);
    view.told.clear();

    QTest::keyClick(&view, Qt::Key_Up);  // the item taking the focus is told last
    EXPECT_EQ(view.told, (std::vector<Notice>{{4, F | S, 0}, {3, 0, F | S}}));
    view.told.clear();

    Click(6, Qt::ControlModifier);
    // Ctrl+click moves the focus but leaves the selection of item 3 alone, so only its F bit goes.
    EXPECT_EQ(view.told, (std::vector<Notice>{{3, F | S, S}, {6, 0, F | S}}));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 6}));
    view.told.clear();
    view.asked.clear();

    // A range: one notice for the run, the focus items one by one.
    Click(12, Qt::ShiftModifier);
    // The range starts from item 6, the last one clicked. That item is selected already, so the
    // run of newly selected rows is 7 to 12.
    EXPECT_EQ(view.ranges, (std::vector<std::vector<int>>{{7, 12, 0, S}}));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 6, 7, 8, 9, 10, 11, 12}));
    // Item 12 is in the run and is also told here, still with an old state of 0, because the focus
    // reaches it together with the selection.
    EXPECT_EQ(view.told, (std::vector<Notice>{{6, F | S, S}, {12, 0, F | S}}));
    view.told.clear();
    view.asked.clear();

    // A plain click clears the rest: items that only lose the selection are told, not asked.
    Click(0);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    // Only the two items that the focus leaves and enters are asked; 3 and 6 to 11 lose nothing
    // but their selection.
    EXPECT_EQ(view.asked, (std::vector<Notice>{{12, F | S, 0}, {0, 0, F | S}}));
    // The losses are told as well, so only the last entry is compared: the item taking the focus
    // closes the sequence.
    EXPECT_EQ(view.told.back(), (Notice{0, 0, F | S}));
}

TEST_F(ListViewTest, ARefusedChangeLeavesEveryStateAsItWas)
{
    Focus();
    Click(2);
    view.OnChanging = [](TListView*, const TListItem* item, TItemChange, bool& allow) {
        // Refuses item 5 and lets everything else pass, including a call that comes without an
        // item.
        allow = !item || item->Index != 5;
    };
    view.told.clear();
    Click(5);
    // The refusal of item 5 also holds back the deselection of item 2, so nothing has changed and
    // nobody is told.
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(view.ItemFocused(), 2);
    EXPECT_TRUE(view.told.empty());
    // A change made by the program passes the same question as a click and is refused as well.
    view.SetItemState(5, F | S, F | S);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    // The handler is still in place; an item it allows can be chosen as usual after the two
    // refusals.
    Click(7);
    EXPECT_EQ(Selected(), std::vector<int>{7});
}

TEST_F(ListViewTest, ChangeNoticeCarriesTheFetchedItem)
{
    std::vector<std::string> changed;
    view.OnChange = [&](TListView*, const TListItem* item, TItemChange change) {
        EXPECT_EQ(change, TItemChange::ctState);
        changed.push_back(item ? item->Caption : "nil");
    };
    Focus();
    Click(1);
    QTest::keyClick(&view, Qt::Key_Down);
    // Item 1 appears twice: once when the click selects it and once when the Down key takes its
    // states away, just before item 2 gets them.
    EXPECT_EQ(changed, (std::vector<std::string>{"item 1", "item 1", "item 2"}));
}

TEST_F(ListViewTest, ProgramStatesDoNotScrollAndMakeVisibleDoes)
{
    view.SetItemCount(1000);
    view.SetItemState(900, F | S, F | S);
    // Setting the focus from the program leaves the list at the top, although item 900 is far
    // outside the visible rows.
    EXPECT_EQ(view.TopIndex(), 0);
    view.MakeVisible(900, false);
    EXPECT_LE(view.TopIndex(), 900);
    EXPECT_GT(view.TopIndex() + view.VisibleRowCount(), 900);
    const int top = view.TopIndex();
    view.MakeVisible(top, true);
    // The top item is in view already, so making it visible must not move the list.
    EXPECT_EQ(view.TopIndex(), top);
    view.told.clear();
    // An index of -1 addresses every item, so all 1000 are selected by one call.
    view.SetItemState(-1, S, S);
    EXPECT_EQ(view.SelCount(), 1000);
    view.ClearSelection();
    EXPECT_EQ(view.SelCount(), 0);
    // Every item at once: one notice each, the focused item's own state not told apart.
    EXPECT_EQ(view.told, (std::vector<Notice>{{-1, 0, S}, {-1, S, 0}}));
    EXPECT_TRUE(view.ranges.empty());
    view.told.clear();
    // The new bits are 0 and the mask names both, so selection and focus are cleared together.
    // ClearSelection had left the focus on item 900, whose old state is therefore F alone.
    view.SetItemState(-1, 0, S | F);  // nothing is selected; the focus goes item by item
    EXPECT_EQ(view.told, (std::vector<Notice>{{900, F, 0}}));
    EXPECT_EQ(view.ItemFocused(), -1);
}

TEST_F(ListViewTest, FindsByCaptionOrDataFromAStart)
{
    captions = {"a", "b", "a", "c"};
    view.SetItemCount(4);
    EXPECT_EQ(view.FindCaption(0, "a"), 0);
    // The start index is itself part of the search: from 0 the item at 0 is found, from 1 the next
    // "a" at 2.
    EXPECT_EQ(view.FindCaption(1, "a"), 2);
    // The search is case-sensitive, unlike AnsiSameCaption.
    EXPECT_EQ(view.FindCaption(0, "A"), -1);
    // Data holds the index plus one, so the pointer value 4 belongs to item 3.
    EXPECT_EQ(view.FindData(0, reinterpret_cast<void*>(4)), 3);
    // Once the owner has its own search, its answer is taken as the result: "zzz" matches no
    // caption and still gives 2.
    view.OnDataFind = [](TListView*, int, const std::string&, const void*, bool byData) { return byData ? 1 : 2; };
    EXPECT_EQ(view.FindCaption(0, "zzz"), 2);
    EXPECT_EQ(view.FindData(0, nullptr), 1);
}

// Columns laid out narrower than their captions (the node list's task columns are 46 pixels
// wide) show the caption whole, with the sort picture beside it; a column laid out wide enough
// keeps its width, and a hidden (zero-wide) column stays hidden.
TEST_F(ListViewTest, ColumnsAreAtLeastAsWideAsTheirCaptions)
{
    vcl::TCustomImageList images;
    // The width of 11 is the same 11 that the needed width below adds for a column with a picture;
    // the two must change together.
    QPixmap arrow(11, 6);
    arrow.fill(Qt::black);
    images.Add(QIcon(arrow));
    view.SetHeaderImages(&images);
    view.SetViewStyle(TViewStyle::vsReport);
    const struct {
        const char* caption;
        int width;
        int image;
    } columns[] = {{"ノード名", 160, -1}, {"進捗率", 46, 0}, {"残り日数", 46, -1}, {"進捗グラフ", 46, -1},
                   {"添付ファイル数", 0, -1}};
    view.Columns().BeginUpdate();
    for (const auto& c : columns) {
        TListColumn& column = view.Columns().Add();
        // The table holds UTF-8 for Qt's font metrics, whereas the library's captions are
        // Shift-JIS and need the conversion.
        column.SetCaption(win::Utf8ToSjis(c.caption));
        column.SetWidth(c.width);
        column.SetImageIndex(c.image);
    }
    view.Columns().EndUpdate();
    QApplication::processEvents();

    QHeaderView* header = view.header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < 5; ++i) {
        const QString caption = QString::fromUtf8(columns[i].caption);
        const int size = header->sectionSize(i);
        if (columns[i].width == 0) {
            EXPECT_EQ(size, 0) << columns[i].caption;
            continue;
        }
        // The least width is the text as the header's font draws it, a margin on both sides and
        // the picture if there is one. The style and font are asked at run time, so the test does
        // not depend on a particular desktop.
        const int needed = header->fontMetrics().horizontalAdvance(caption) + 2 * margin + (columns[i].image >= 0 ? 11 : 0);
        EXPECT_GE(size, needed) << columns[i].caption;
        EXPECT_GE(size, columns[i].width) << columns[i].caption;
    }
    EXPECT_EQ(header->sectionSize(0), 160);
    // Only the section on the screen grows. The column still reports 46, so a layout saved from it
    // would not pick up the widening.
    EXPECT_EQ(view.Columns()[1].Width(), 46) << "the layout keeps the width it was given";
}

TEST_F(ListViewTest, ReportShowsColumnsAndListShowsCaptionsOnly)
{
    Report();
    EXPECT_FALSE(view.header()->isHidden());
    EXPECT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.header()->sectionSize(1), 80);
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("名前"));
    // Column 0 is the caption, so model column 1 is the first sub-item of the row.
    EXPECT_EQ(view.model()->data(view.model()->index(4, 1)).toString(), "sub 4");
    // The mask drops the vertical flags, which may be combined with the horizontal ones in the
    // same value.
    EXPECT_EQ(view.model()->data(view.model()->index(4, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    view.SetViewStyle(TViewStyle::vsList);
    EXPECT_TRUE(view.header()->isHidden());
    EXPECT_TRUE(view.isColumnHidden(1));
    view.SetViewStyle(TViewStyle::vsReport);
    EXPECT_FALSE(view.isColumnHidden(1));
    // The width of 80 comes back after the list style has hidden the column.
    EXPECT_EQ(view.header()->sectionSize(1), 80);
    EXPECT_EQ(view.Columns()[0].Width(), 50) << "the list style's full-width column is not stored";
}

TEST_F(ListViewTest, HeaderClicksRightClicksAndSizing)
{
    Report();
    std::vector<int> clicked;
    view.OnColumnClick = [&](TListView*, int column) { clicked.push_back(column); };
    QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {}, HeaderPoint(1));
    EXPECT_EQ(clicked, std::vector<int>{1});
    view.SetColumnClick(false);
    QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {}, HeaderPoint(0));
    // The click on column 0 adds nothing while column clicks are off; the vector still holds the
    // first click alone.
    EXPECT_EQ(clicked, std::vector<int>{1});
    view.SetColumnClick(true);

    // A right click on the header, then the context-menu notice, as the control sends them.
    std::vector<std::string> order;
    view.OnColumnRightClick = [&](TListView*, int column, QPoint) { order.push_back("column " + std::to_string(column)); };
    view.OnContextPopup = [&](TListView*, QPoint, bool&) { order.push_back("popup"); };
    // The event is built by hand with both the position in the header and its global position, and
    // is sent straight to the header's viewport.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, HeaderPoint(1), view.header()->viewport()->mapToGlobal(HeaderPoint(1)));
    QApplication::sendEvent(view.header()->viewport(), &menu);
    EXPECT_EQ(order, (std::vector<std::string>{"column 1", "popup"}));

    // Dragging the divider of column 0 ends in one notice and the width is read back.
    QWidget* header = view.header()->viewport();
    // One pixel inside the right edge of column 0. It is computed once, so the moves are measured
    // from the point where the drag began.
    const QPoint divider = HeaderPoint(0, 1);
    QTest::mousePress(header, Qt::LeftButton, {}, divider);
    QTest::mouseMove(header, divider + QPoint(20, 0));
    QTest::mouseMove(header, divider + QPoint(40, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, divider + QPoint(40, 0));
    // Two moves and a release still give one notice, sent when the tracking ends. The assertion is
    // fatal because the entry is read next.
    ASSERT_EQ(view.headerNotices.size(), 1u);
    EXPECT_EQ(view.headerNotices[0], std::make_pair(THeaderNotice::hnEndTrack, 0));
    // The default width of 50 plus the 40 pixels dragged.
    EXPECT_EQ(view.Columns()[0].Width(), 90);

    // The point is computed afresh, as the divider has moved with the new width.
    QTest::mouseDClick(header, Qt::LeftButton, {}, HeaderPoint(0, 1));
    ASSERT_EQ(view.headerNotices.size(), 2u);
    EXPECT_EQ(view.headerNotices[1], std::make_pair(THeaderNotice::hnDividerDblClick, 0));
    EXPECT_LT(view.Columns()[0].Width(), 90) << "sized to the captions";
}

TEST_F(ListViewTest, HeaderImageIsKeptPerColumn)
{
    Report();
    TCustomImageList images;
    images.Add(QIcon(QPixmap(11, 6)));
    view.SetHeaderImages(&images);
    view.Columns()[1].SetImageIndex(0);
    // Makes the header paint at once with one column that has a picture and one without; neither
    // index may change through it.
    view.header()->repaint();
    EXPECT_EQ(view.Columns()[1].ImageIndex(), 0);
    EXPECT_EQ(view.Columns()[0].ImageIndex(), -1);
}

TEST_F(ListViewTest, CaptionEditorOpensAfterTheDoubleClickTimeOnAClickOnTheFocusedItem)
{
    std::string edited;
    view.OnEdited = [&](TListView*, const TListItem& item, std::string& text) {
        edited = item.Caption + " -> " + text;
    };
    Focus();
    // The first click gives the item the focus, and only the second one, on the item that has it
    // already, starts the wait for the editor.
    Click(2);
    Click(2);
    EXPECT_FALSE(view.IsEditing());
    // The fake clock is moved on by the double-click time, so the test does not really wait and is
    // not affected by a slow machine.
    clock.Advance(QApplication::doubleClickInterval());
    ASSERT_TRUE(view.IsEditing());
    view.EditBox()->setText("new");
    QTest::keyClick(view.EditBox(), Qt::Key_Return);
    QApplication::processEvents();  // the editor commits and closes from the event loop
    EXPECT_FALSE(view.IsEditing());
    // The item passed to OnEdited still has its old caption while the new text comes separately,
    // hence "item 2 -> new".
    EXPECT_EQ(edited, "item 2 -> new");

    // A double click comes first: no editor.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, At(2));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, At(2));
    // Moving the clock on shows that the waiting editor was given up, not merely delayed.
    clock.Advance(2000);
    EXPECT_FALSE(view.IsEditing());

    // F2 opens it at once; read-only lists never.
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_TRUE(view.IsEditing());
    view.EndEditing(true);
    view.SetReadOnly(true);
    view.SetItemState(2, F | S, F | S);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_FALSE(view.IsEditing());
    // With a read-only list the direct call refuses too and reports it by its result.
    EXPECT_FALSE(view.EditCaption(2));
}

TEST_F(ListViewTest, KeysClicksAndTheContextMenuReachTheOwner)
{
    std::vector<std::string> events;
    // The key is passed by reference, so the handler can set it to 0 to keep it from the list.
    view.OnKeyDown = [&](TListView*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            events.push_back("enter");
        if (key == Qt::Key_X)
            key = 0;  // swallowed
    };
    view.OnClick = [&](TListView*) { events.push_back("click " + std::to_string(view.ClickedIndex())); };
    view.OnDblClick = [&](TListView*) { events.push_back("dblclick"); };
    view.OnEnter = [&](TListView*) { events.push_back("enter focus"); };
    view.OnContextPopup = [&](TListView*, QPoint pos, bool& handled) {
        events.push_back(pos == QPoint(-1, -1) ? "menu key" : "menu");
        handled = true;
    };
    // The focus is taken away first; otherwise Focus might change nothing and OnEnter would stay
    // silent.
    view.clearFocus();
    Focus();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, At(4));
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_X);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, At(4));
    // The event carries (5, 5), but because its reason is the keyboard the owner receives (-1, -1)
    // and can place the menu itself.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view.viewport(), &key);
    EXPECT_EQ(events, (std::vector<std::string>{"enter focus", "click 4", "enter", "dblclick", "menu key"}));
}

TEST_F(ListViewTest, RecreatingTheWindowKeepsTheCountAndDropsTheStates)
{
    EXPECT_TRUE(view.HandleAllocated());
    view.SetItemState(3, F | S, F | S);
    view.told.clear();
    view.RecreateWnd();
    EXPECT_EQ(view.ItemCount(), 20);
    EXPECT_EQ(view.SelCount(), 0);
    EXPECT_EQ(view.ItemFocused(), -1);
    // The states disappear with the old window without a notice, so an owner that tracks the
    // selection must not wait for one here.
    EXPECT_TRUE(view.told.empty());
}

TEST_F(ListViewTest, HideSelectionHidesItOnlyWithoutTheFocus)
{
    view.SetItemState(1, F | S, F | S);
    view.clearFocus();
    ASSERT_FALSE(view.hasFocus());
    // Samples the row's background near its right edge, away from the short caption. Row 2 is
    // never selected and serves as the reference, so no colour of the palette has to be known.
    auto rowColor = [this](int index) {
        const QImage image = view.viewport()->grab().toImage();
        return image.pixelColor(view.ItemRect(index).right() - 2, view.ItemRect(index).center().y());
    };
    view.SetHideSelection(false);
    EXPECT_NE(rowColor(1), rowColor(2)) << "shown without the focus";
    view.SetHideSelection(true);
    EXPECT_EQ(rowColor(1), rowColor(2)) << "hidden without the focus";
    Focus();
    EXPECT_NE(rowColor(1), rowColor(2)) << "shown with the focus";
}

TEST_F(ListViewTest, ItemsUpdateBracketHoldsThePaint)
{
    view.BeginItemsUpdate();
    view.BeginItemsUpdate();
    EXPECT_FALSE(view.updatesEnabled());
    view.EndItemsUpdate();
    // The brackets are counted: painting is allowed again only after as many ends as begins.
    EXPECT_FALSE(view.updatesEnabled());
    view.EndItemsUpdate();
    EXPECT_TRUE(view.updatesEnabled());
}

// The selection that gestures make is the one Qt's own views make: a command with Current
// replaces the rows of the last command without it (a drag, a Shift+click, Shift and an arrow),
// whatever came before.
TEST_F(ListViewTest, GesturesSelectAsAPlainItemViewDoes)
{
    // The 20 rows match the fixture's item count, so a row number means the same in both views.
    // The model is declared before the plain view and so outlives it.
    QStandardItemModel model(20, 2);
    for (int row = 0; row < 20; ++row)
        model.setItem(row, 0, new QStandardItem(QString("item %1").arg(row)));
    QTreeView plain(&host);
    plain.setModel(&model);
    plain.setRootIsDecorated(false);
    plain.setUniformRowHeights(true);
    plain.setSelectionBehavior(QAbstractItemView::SelectRows);
    plain.setSelectionMode(QAbstractItemView::ExtendedSelection);
    plain.setEditTriggers(QAbstractItemView::NoEditTriggers);
    plain.setHeaderHidden(true);
    plain.setGeometry(view.geometry());
    plain.show();
    // Keeps a click on the focused item from opening the caption editor, just as NoEditTriggers
    // does for the plain view.
    view.SetReadOnly(true);
    QApplication::processEvents();

    auto rowsOf = [](QAbstractItemView& v) {
        std::vector<int> rows;
        for (int row = 0; row < 20; ++row)
            if (v.selectionModel()->isSelected(v.model()->index(row, 0)))
                rows.push_back(row);
        return rows;
    };
    auto point = [](QAbstractItemView& v, int row) { return v.visualRect(v.model()->index(row, 0)).center() + QPoint(5, 0); };
    auto press = [&](QAbstractItemView& v, int row, Qt::KeyboardModifiers m) { QTest::mousePress(v.viewport(), Qt::LeftButton, m, point(v, row)); };
    auto move = [&](QAbstractItemView& v, int row, Qt::KeyboardModifiers m) {
        // QTest::mouseMove takes no modifiers, so the move is built by hand with the left button
        // held and the wanted keys. Without them a Ctrl+drag would lose its Ctrl on the way.
        QMouseEvent event(QEvent::MouseMove, point(v, row), v.viewport()->mapToGlobal(point(v, row)), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(v.viewport(), &event);
    };
    auto release = [&](QAbstractItemView& v, int row, Qt::KeyboardModifiers m) { QTest::mouseRelease(v.viewport(), Qt::LeftButton, m, point(v, row)); };
    auto click = [&](QAbstractItemView& v, int row, Qt::KeyboardModifiers m) {
        press(v, row, m);
        release(v, row, m);
    };
    auto drag = [&](QAbstractItemView& v, std::vector<int> rows, Qt::KeyboardModifiers m) {
        // The press is followed by a move on the starting row itself and then by the others; the
        // release falls on the last row. Dragging 2, 3, 6, 4 thus ends with rows 2 to 4, as 5 and
        // 6 are given up on the way back.
        press(v, rows.front(), m);
        for (int row : rows)
            move(v, row, m);
        release(v, rows.back(), m);
    };
    auto key = [](QAbstractItemView& v, Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(&v, k, m); };
    constexpr auto Ctrl = Qt::ControlModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    // The steps run in this order and each one builds on the selection, current row and anchor
    // left by those before. Inserting or moving a step changes what all later ones test.
    const struct {
        const char* name;
        std::function<void(QAbstractItemView&)> gesture;
    } steps[] = {
        {"click 2", [&](QAbstractItemView& v) { click(v, 2, {}); }},
        {"drag 2 down to 6 and back to 4", [&](QAbstractItemView& v) { drag(v, {2, 3, 6, 4}, {}); }},
        {"Ctrl+drag 3 to 8", [&](QAbstractItemView& v) { drag(v, {3, 5, 8}, Ctrl); }},
        {"Ctrl+drag 12 to 9 and back to 11", [&](QAbstractItemView& v) { drag(v, {12, 9, 11}, Ctrl); }},
        {"Ctrl+click 6", [&](QAbstractItemView& v) { click(v, 6, Ctrl); }},
        {"Shift+click 10", [&](QAbstractItemView& v) { click(v, 10, Shift); }},
        {"Shift+click 7", [&](QAbstractItemView& v) { click(v, 7, Shift); }},
        {"Ctrl+click 15", [&](QAbstractItemView& v) { click(v, 15, Ctrl); }},
        {"Shift+Down twice", [&](QAbstractItemView& v) { key(v, Qt::Key_Down, Shift); key(v, Qt::Key_Down, Shift); }},
        {"Shift+Up", [&](QAbstractItemView& v) { key(v, Qt::Key_Up, Shift); }},
        {"Ctrl+Down, Ctrl+Space", [&](QAbstractItemView& v) { key(v, Qt::Key_Down, Ctrl); key(v, Qt::Key_Space, Ctrl); }},
        {"Ctrl+Shift+click 1", [&](QAbstractItemView& v) { click(v, 1, Ctrl | Shift); }},
        {"Down", [&](QAbstractItemView& v) { key(v, Qt::Key_Down, {}); }},
        {"Ctrl+A", [&](QAbstractItemView& v) { key(v, Qt::Key_A, Ctrl); }},
        {"Ctrl+click 0", [&](QAbstractItemView& v) { click(v, 0, Ctrl); }},
    };
    for (const auto& step : steps) {
        for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(&plain), static_cast<QAbstractItemView*>(&view)}) {
            // Both views share one window, so the focus has to be handed over before each gesture
            // for the key steps to work.
            QApplication::setActiveWindow(&host);
            v->setFocus();
            QApplication::processEvents();
            step.gesture(*v);
        }
        // Two comparisons with the plain view: the first reads Qt's selection model, the second
        // the states the list keeps itself. They must not drift apart.
        EXPECT_EQ(rowsOf(view), rowsOf(plain)) << step.name;
        EXPECT_EQ(Selected(), rowsOf(plain)) << step.name << ": the view's own states";
    }
}

// Many rows at once are one change, however scattered the selection: Qt's selection changes once
// (twice where it is emptied before it is filled again) and the result is the same as row by row.
TEST_F(ListViewTest, ChangesOfManyScatteredRowsAreOneChangeEach)
{
    constexpr int kCount = 10000;
    view.SetItemCount(kCount);
    int changes = 0;
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view, [&] { ++changes; });
    std::vector<int> thirds;
    // Rows 0, 3, 6 and so on up to 9999 make 9999 / 3 + 1 = 3334 entries, the number the cases
    // below expect.
    for (int row = 0; row < kCount; row += 3)
        thirds.push_back(row);
    // The range spans column 0 only; the Rows flag given with the command extends it to the whole
    // rows.
    const QItemSelection all(view.model()->index(0, 0), view.model()->index(kCount - 1, 0));
    const struct {
        const char* name;
        std::function<void()> act;
        int selected;
        int maxChanges;
    } cases[] = {
        {"select every third row", [&] { view.SetItemsSelected(thirds, true); }, 3334, 1},
        {"select all by the call", [&] { view.SetItemState(-1, S, S); }, kCount, 2},
        {"select all by Ctrl+A", [&] { QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier); }, kCount, 2},
        {"toggle every row", [&] { view.selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows); },
         kCount - 3334, 2},
        {"deselect every third row", [&] { view.SetItemsSelected(thirds, false); }, 0, 2},
        {"clear", [&] { view.ClearSelection(); }, 0, 2},
    };
    Focus();
    for (const auto& c : cases) {
        // Every case starts from the same state, with each third row selected. Toggling therefore
        // leaves the other 6666 rows, and selecting the thirds again leaves 3334.
        view.ClearSelection();
        view.SetItemsSelected(thirds, true);
        ASSERT_EQ(view.SelCount(), 3334);
        view.told.clear();
        view.ranges.clear();
        // Reset after the preparation, so that only the signals of the action itself are counted.
        changes = 0;
        c.act();
        EXPECT_EQ(view.SelCount(), c.selected) << c.name;
        EXPECT_LE(changes, c.maxChanges) << c.name;
        // The samples cover the start of the pattern and both last rows: 9999 is a multiple of
        // three, 9998 is not.
        for (int row : {0, 1, 2, 3, kCount - 2, kCount - 1}) {
            const bool third = row % 3 == 0;
            // The expected count tells which rows must be selected: 10000 means all, 3334 the
            // thirds, 6666 the others, and 0 matches none of these and so means no row.
            const bool expected = c.selected == kCount || (c.selected == 3334 && third) || (c.selected == kCount - 3334 && !third);
            EXPECT_EQ(view.IsItemSelected(row), expected) << c.name << " row " << row;
        }
    }
    // Selecting every third row from none: one notice per row, every one told and none asked.
    view.ClearSelection();
    view.told.clear();
    view.asked.clear();
    view.SetItemsSelected(thirds, true);
    // No two of these rows are neighbours, so there is no run to combine and each is told as a
    // single item.
    EXPECT_EQ(view.told.size(), thirds.size());
    EXPECT_TRUE(view.asked.empty());
    // Rows 0 to 7 over every third row: the runs between are told once each, a lone row as an item.
    view.ranges.clear();
    view.told.clear();
    // The rows are passed in descending order, yet the runs are told in ascending form. Rows 0, 3
    // and 6 are selected already and give no notice, which leaves 1 to 2, 4 to 5 and the lone 7.
    view.SetItemsSelected({7, 6, 5, 4, 3, 2, 1, 0}, true);
    EXPECT_EQ(view.ranges, (std::vector<std::vector<int>>{{1, 2, 0, S}, {4, 5, 0, S}}));
    EXPECT_EQ(view.told, (std::vector<Notice>{{7, 0, S}}));
}

} // namespace
