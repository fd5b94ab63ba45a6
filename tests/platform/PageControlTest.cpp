// The page control stand-in: pages against tabs, the change notices of clicks, the drag of a
// sheet over the strip, its own visibility, tabs that come before it first shows, and a strip of
// several rows.
#include "platform/vcl/ui/PageControl.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vcl::TPageControl;
using vcl::TTabSheet;

class Recorder : public TPageControl {
public:
    using TPageControl::TPageControl;
    std::vector<std::string> log;

    void Notification(TTabSheet* sheet, vcl::TOperation operation) override
    {
        log.push_back((operation == vcl::TOperation::opInsert ? "insert " : "remove ") + sheet->Caption() + " "
                      + std::to_string(PageCount()));
    }
    void VisibleChanging() override { log.push_back(Visible() ? "hiding" : "showing"); }
};

class PageControlTest : public testing::Test {
protected:
    PageControlTest()
    {
        control.resize(500, 200);
        control.OnChanging = [this](TPageControl*, bool& allow) {
            control.log.push_back("changing");
            allow = allowChanges;
        };
        control.OnChange = [this](TPageControl*) { control.log.push_back("change"); };
        control.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&control));
    }

    TTabSheet* Add(const std::string& caption)
    {
        auto* sheet = new TTabSheet;
        sheet->SetCaption(caption);
        sheet->SetPageControl(&control);
        return sheet;
    }
    QPoint TabPoint(int tab, int dx = 0) const
    {
        const vcl::TRect r = control.TabRect(tab);
        return {(r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2};
    }
    QWidget* Strip() const { return control.childAt(TabPoint(0)); }
    QPoint OnStrip(QPoint p) const { return Strip()->mapFrom(&control, p); }
    std::string Active() const { return control.ActivePage() ? control.ActivePage()->Caption() : "-"; }

    Recorder control;
    bool allowChanges = true;
};

TEST_F(PageControlTest, HiddenTabsHaveNoTabIndex)
{
    TTabSheet* a = Add("first page");
    TTabSheet* b = Add("second page");
    TTabSheet* c = Add("third page");
    b->SetTabVisible(false);
    EXPECT_EQ(control.TabCount(), 2);
    EXPECT_EQ(a->TabIndex(), 0);
    EXPECT_EQ(b->TabIndex(), -1);
    EXPECT_EQ(c->TabIndex(), 1);
    EXPECT_EQ(c->PageIndex(), 2);
    EXPECT_EQ(control.SheetOfTab(1), c);
    EXPECT_EQ(control.IndexOfTabAt(TabPoint(1).x(), TabPoint(1).y()), 1);
    EXPECT_EQ(control.IndexOfTabAt(490, TabPoint(0).y()), -1);
    EXPECT_EQ(control.IndexOfTabAt(TabPoint(0).x(), 190), -1);

    c->SetPageIndex(0);
    EXPECT_EQ(c->TabIndex(), 0);
    EXPECT_EQ(a->PageIndex(), 1);
    c->SetPageIndex(99);  // clamped to the last page
    EXPECT_EQ(c->PageIndex(), 2);
}

TEST_F(PageControlTest, TheActivePageFollowsInsertionsRemovalsAndHiding)
{
    TTabSheet* a = Add("A");
    Add("B");
    TTabSheet* c = Add("C");
    EXPECT_EQ(Active(), "A");  // the first page only

    a->SetTabVisible(false);
    EXPECT_EQ(Active(), "B");  // the tab that takes its place
    a->SetTabVisible(true);
    EXPECT_EQ(Active(), "B");

    control.SetActivePage(c);
    c->SetTabVisible(false);  // the last tab: the new last one
    EXPECT_EQ(Active(), "B");
    c->SetTabVisible(true);

    control.SetActivePage(c);
    delete c;  // the next visible page, wrapping to the first
    EXPECT_EQ(Active(), "A");
    delete control.Pages(1);  // not the active one
    EXPECT_EQ(Active(), "A");
    delete a;
    EXPECT_EQ(Active(), "-");
    EXPECT_EQ(control.ActivePageIndex(), -1);

    // Setting the page from code fires nothing.
    for (const std::string& entry : control.log)
        EXPECT_NE(entry, "change");
}

TEST_F(PageControlTest, SheetsJoinAndLeaveWithANotice)
{
    TTabSheet* a = Add("A");
    Add("B");
    a->SetPageControl(nullptr);
    EXPECT_EQ(a->PageControl(), nullptr);
    delete a;
    delete control.Pages(0);
    EXPECT_EQ(control.log, (std::vector<std::string>{"insert A 1", "insert B 2", "remove A 1", "remove B 0"}));
}

TEST_F(PageControlTest, AClickAsksBeforeAndTellsAfter)
{
    Add("first page");
    Add("second page");
    std::vector<std::string> downs;
    control.OnMouseDown = [&](TPageControl*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int) {
        downs.push_back((button == Qt::LeftButton ? "left " : "right ") + std::string(x >= 0 ? "in" : "out"));
    };
    control.log.clear();
    QTest::mouseClick(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(1)));
    EXPECT_EQ(Active(), "second page");
    EXPECT_EQ(control.log, (std::vector<std::string>{"changing", "change"}));

    control.log.clear();
    allowChanges = false;
    QTest::mouseClick(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(0)));
    EXPECT_EQ(Active(), "second page");
    EXPECT_EQ(control.log, (std::vector<std::string>{"changing"}));

    control.log.clear();
    allowChanges = true;
    QTest::mouseClick(Strip(), Qt::RightButton, {}, OnStrip(TabPoint(0)));
    QTest::mouseClick(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(1)));  // the active tab
    EXPECT_EQ(Active(), "second page");
    EXPECT_TRUE(control.log.empty());
    EXPECT_EQ(downs, (std::vector<std::string>{"left in", "left in", "right in", "left in"}));
}

TEST_F(PageControlTest, ASheetDragStartsAfterTheSystemDistanceAndDropsOnTheStrip)
{
    TTabSheet* a = Add("first page");
    Add("second page");
    control.OnMouseDown = [&](TPageControl*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        a->BeginDrag(false);
    };
    std::vector<std::string> over;
    std::vector<QObject*> dropped;
    control.OnDragOver = [&](TPageControl*, QObject* source, int, int, vcl::TDragState state, bool& accept) {
        EXPECT_EQ(source, a);
        over.push_back(state == vcl::TDragState::dsDragEnter  ? "enter"
                       : state == vcl::TDragState::dsDragMove ? "move"
                                                              : "leave");
        accept = true;
    };
    control.OnDragDrop = [&](TPageControl*, QObject* source, int, int) { dropped.push_back(source); };

    const int distance = QApplication::startDragDistance();
    const QPoint start = TabPoint(0);
    QTest::mousePress(Strip(), Qt::LeftButton, {}, OnStrip(start));
    EXPECT_EQ(control.DragSource(), a);
    QTest::mouseMove(Strip(), OnStrip(start + QPoint(distance - 1, 0)));
    EXPECT_FALSE(control.Dragging());
    EXPECT_TRUE(over.empty());
    QTest::mouseMove(Strip(), OnStrip(start + QPoint(distance, 0)));
    EXPECT_TRUE(control.Dragging());
    QTest::mouseMove(Strip(), OnStrip(TabPoint(1)));
    QTest::mouseRelease(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(1)));
    EXPECT_EQ(over, (std::vector<std::string>{"enter", "move", "move"}));
    EXPECT_EQ(dropped, (std::vector<QObject*>{a}));
    EXPECT_EQ(control.DragSource(), nullptr);

    // Released away from the strip: it leaves, and nothing is dropped.
    over.clear();
    QTest::mousePress(Strip(), Qt::LeftButton, {}, OnStrip(start));
    QTest::mouseMove(Strip(), OnStrip(TabPoint(1)));
    QTest::mouseMove(Strip(), OnStrip(QPoint(start.x(), 150)));
    QTest::mouseRelease(Strip(), Qt::LeftButton, {}, OnStrip(QPoint(start.x(), 150)));
    EXPECT_EQ(over, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(dropped.size(), 1u);

    // The button up before the distance: no drag is left waiting.
    QTest::mousePress(Strip(), Qt::LeftButton, {}, OnStrip(start));
    QTest::mouseRelease(Strip(), Qt::LeftButton, {}, OnStrip(start));
    EXPECT_EQ(control.DragSource(), nullptr);
}

TEST_F(PageControlTest, WithoutADragOverHandlerNothingIsAccepted)
{
    TTabSheet* a = Add("first page");
    Add("second page");
    std::vector<QObject*> dropped;
    control.OnDragDrop = [&](TPageControl*, QObject* source, int, int) { dropped.push_back(source); };
    control.OnMouseDown = [&](TPageControl*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        a->BeginDrag(false);
    };
    QTest::mousePress(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(0)));
    QTest::mouseMove(Strip(), OnStrip(TabPoint(1)));
    QTest::mouseRelease(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(1)));
    EXPECT_TRUE(dropped.empty());
}

TEST_F(PageControlTest, DeletingTheDraggedSheetEndsTheDrag)
{
    TTabSheet* a = Add("first page");
    Add("second page");
    control.OnMouseDown = [&](TPageControl*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        a->BeginDrag(false);
    };
    QTest::mousePress(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(0)));
    QTest::mouseMove(Strip(), OnStrip(TabPoint(1)));
    delete a;
    EXPECT_EQ(control.DragSource(), nullptr);
    QTest::mouseRelease(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(0)));
}

TEST_F(PageControlTest, VisibleChangingRunsOnlyForAChange)
{
    control.log.clear();
    control.show();
    control.hide();
    control.hide();
    control.show();
    EXPECT_EQ(control.log, (std::vector<std::string>{"hiding", "showing"}));
    EXPECT_TRUE(control.Visible());
}

TEST_F(PageControlTest, TabHeightAndOwnerDrawing)
{
    Add("first page");
    Add("second page");
    control.SetTabHeight(31);
    EXPECT_EQ(control.TabRect(1).Height(), 31);

    std::vector<std::pair<int, bool>> drawn;
    control.OnDrawTab = [&](TPageControl* sender, int tab, const vcl::TRect& rect, bool active) {
        EXPECT_NE(sender->Canvas(), nullptr);
        EXPECT_GT(rect.Width(), 0);
        drawn.emplace_back(tab, active);
    };
    control.grab();
    EXPECT_TRUE(drawn.empty());
    control.SetOwnerDraw(true);
    control.grab();
    EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
    EXPECT_EQ(control.Canvas(), nullptr);
}

TEST(PageControlLifetime, SheetsGoWithTheControlWithoutNotices)
{
    auto* control = new Recorder;
    auto* sheet = new TTabSheet;
    sheet->SetPageControl(control);
    control->log.clear();
    delete control;  // deletes the sheet; no notice reaches the half-destroyed control
    SUCCEED();
}

// On several lines every tab stays inside the control, the strip grows by whole rows, and
// points and clicks find the tabs of every row; on one line all tabs share a row.
TEST_F(PageControlTest, AMultiLineStripWrapsItsTabsIntoRows)
{
    for (int i = 0; i < 12; ++i)
        Add("page number " + std::to_string(i));
    const auto rowsOf = [this] {
        std::vector<int> tops;
        for (int i = 0; i < control.TabCount(); ++i) {
            const int top = control.TabRect(i).Top;
            if (std::find(tops.begin(), tops.end(), top) == tops.end())
                tops.push_back(top);
        }
        return tops.size();
    };
    EXPECT_EQ(rowsOf(), 1u);
    const int oneRow = control.TabRect(0).Bottom - control.TabRect(0).Top;

    control.SetMultiLine(true);
    QApplication::processEvents();
    ASSERT_GT(rowsOf(), 1u);
    const std::size_t rows = rowsOf();
    for (int i = 0; i < control.TabCount(); ++i) {
        const vcl::TRect r = control.TabRect(i);
        EXPECT_GE(r.Left, 0) << i;
        EXPECT_LE(r.Right, control.width()) << i;
        EXPECT_EQ(control.IndexOfTabAt(TabPoint(i).x(), TabPoint(i).y()), i);
        if (i > 0) {  // in order: right of the one before, or on a lower row
            EXPECT_TRUE(r.Top > control.TabRect(i - 1).Top || r.Left >= control.TabRect(i - 1).Right) << i;
        }
    }
    EXPECT_GE(Strip()->height(), static_cast<int>(rows) * oneRow);

    // A click on a tab of the last row selects it.
    const int last = control.TabCount() - 1;
    QTest::mouseClick(Strip(), Qt::LeftButton, {}, OnStrip(TabPoint(last)));
    EXPECT_EQ(Active(), "page number 11");

    // A wider control needs fewer rows; one line again takes one row.
    control.resize(1200, 200);
    QApplication::processEvents();
    EXPECT_LT(rowsOf(), rows);
    control.SetMultiLine(false);
    QApplication::processEvents();
    EXPECT_EQ(rowsOf(), 1u);
}

// Tabs that come before the control is first shown (a notebook loads before its page shows) are
// on the strip once it shows, where a click finds them.
TEST(PageControlShowing, TabsAddedWhileHiddenAreOnTheStripOnceShown)
{
    QWidget window;
    window.resize(400, 200);
    auto* layout = new QVBoxLayout(&window);
    // As a notebook page places its node tabs: parented while the page is not shown yet.
    auto* control = new TPageControl;
    control->SetParent(&window);
    layout->addWidget(control);
    const std::vector<std::string> captions{"first", "second"};
    for (const std::string& caption : captions) {
        auto* sheet = new TTabSheet;
        sheet->SetCaption(caption);
        sheet->SetPageControl(control);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    std::vector<std::string> seen;
    for (int tab = 0; tab < control->TabCount(); ++tab) {
        const vcl::TRect r = control->TabRect(tab);
        const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        if (auto* strip = qobject_cast<QTabBar*>(control->childAt(centre)))
            seen.push_back(control->SheetOfTab(strip->tabAt(strip->mapFrom(control, centre)))->Caption());
    }
    EXPECT_EQ(seen, captions);
}

} // namespace
