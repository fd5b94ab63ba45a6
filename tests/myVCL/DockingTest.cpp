// The dock of the notepad: where a floating form goes on the work area, how high the docked panel
// may grow in its window, and what hiding, floating and docking again keep.
#include "myVCL/ui/Docking.h"

#include "platform/vcl/Screen.h"

#include <QApplication>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using orrelin::FloatBounds;
using orrelin::ShownPanelHeight;
using orrelin::T_DockSplitter;
using orrelin::T_DockVert;
using vcl::TRect;

const TRect kWorkArea{0, 0, 1024, 740};

TEST(DockGeometry, FloatBoundsCentresAnUnknownPositionAndPullsBackOneOffTheArea)
{
    struct Case {
        vcl::TPoint position;
        TRect expected;
    };
    const Case cases[] = {
        {{-1, -1}, {312, 270, 712, 470}},    // first floating: centred
        {{100, 50}, {100, 50, 500, 250}},    // a known position stays
        {{900, 50}, {624, 50, 1024, 250}},   // beyond the right edge: touches it
        {{100, 700}, {100, 540, 500, 740}},  // below the bottom: touches it
        {{-1, 40}, {-1, 40, 399, 240}},      // only one coordinate negative: kept as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatBounds(c.position, 400, 200, kWorkArea), c.expected) << c.position.X << "," << c.position.Y;
}

TEST(DockGeometry, TheShownPanelKeepsItsHeightUnlessTheWindowIsTooLow)
{
    EXPECT_EQ(ShownPanelHeight(105, 600, 34), 105);
    EXPECT_EQ(ShownPanelHeight(700, 600, 34), 566);
    // A window too low for any panel still shows a sliver instead of failing.
    EXPECT_EQ(ShownPanelHeight(105, 20, 34), 1);
}

// A main window of 800 x 600 with a page area, the splitter and the dock panel, and the form.
class DockTest : public testing::Test {
protected:
    DockTest()
    {
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        pages = new QWidget(&window);
        splitter = new T_DockSplitter(&window);
        panel = new QWidget(&window);
        layout->addWidget(pages, 1);
        layout->addWidget(splitter);
        layout->addWidget(panel);
        splitter->SetPanes(pages, panel);
        form = new QWidget(&window, Qt::Tool);
        form->resize(300, 150);
    }

    bool Shown(const QWidget* w) const { return !w->isHidden(); }

    vcl::TFixedScreen screen{1, kWorkArea, {0, 0, 1024, 768}};
    vcl::TScreenScope scope{screen};
    QWidget window;
    QWidget* pages;
    T_DockSplitter* splitter;
    QWidget* panel;
    QWidget* form;
    T_DockVert dock;
};

TEST_F(DockTest, DockedAndVisibleTheFormFillsTheShownPanel)
{
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 120, true, splitter);
    EXPECT_TRUE(dock.GetDocked());
    EXPECT_EQ(form->parentWidget(), panel);
    EXPECT_TRUE(dock.GetVisible());
    EXPECT_TRUE(Shown(splitter));
    EXPECT_EQ(dock.PanelHeight(), 120);
    EXPECT_TRUE(Shown(form));
}

TEST_F(DockTest, FloatingTheFirstTimeCentresTheFormOnTheWorkArea)
{
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 105, false, splitter);
    EXPECT_FALSE(dock.GetDocked());
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->geometry(), QRect(312, 270, T_DockVert::kDefaultFloatWidth, T_DockVert::kDefaultFloatHeight));
    EXPECT_TRUE(dock.GetVisible());
    EXPECT_FALSE(Shown(panel));
}

TEST_F(DockTest, AStoredFloatingPositionOffTheScreenIsPulledBack)
{
    dock.Init(form, panel, false, {1000, 100, 1300, 250}, 105, false, splitter);
    EXPECT_EQ(form->geometry(), QRect(724, 100, 300, 150));
    EXPECT_FALSE(dock.GetVisible());
}

// Stored on a larger screen: the notepad comes back as large as the work area, not past it.
TEST_F(DockTest, AStoredFloatingFormLargerThanTheScreenIsMadeToFit)
{
    dock.Init(form, panel, true, {100, 50, 1400, 950}, 105, false, splitter);
    EXPECT_EQ(form->size(), QSize(1024, 740));
}

// Pulled in from beyond the screen's edge, the notepad does not come to lie on a floating bar
// shown there; where the user left them on each other, they stay so.
TEST_F(DockTest, AFloatingFormPulledInKeepsClearOfTheFloatingBars)
{
    QWidget bar(&window, Qt::Tool | Qt::FramelessWindowHint);
    bar.setGeometry(624, 100, 300, 30);
    bar.show();
    dock.Init(form, panel, true, {1000, 100, 1300, 250}, 105, false, splitter);
    EXPECT_EQ(form->size(), QSize(300, 150));
    EXPECT_FALSE(form->geometry().intersects(bar.frameGeometry())) << form->geometry().y();
    EXPECT_TRUE(QRect(0, 0, 1024, 740).contains(form->geometry()));

    T_DockVert again;
    QWidget* other = new QWidget(&window, Qt::Tool);
    other->resize(300, 150);
    again.Init(other, new QWidget(&window), true, {700, 90, 1000, 240}, 105, false, nullptr);
    EXPECT_EQ(other->geometry(), QRect(700, 90, 300, 150));
}

TEST_F(DockTest, AStoredHeightThatIsNoHeightTakesTheDefault)
{
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 0, true, splitter);
    EXPECT_EQ(dock.PanelHeight(), T_DockVert::kDefaultDockedHeight);
}

TEST_F(DockTest, ThePanelNeverGrowsTallerThanTheWindowLeavesRoomFor)
{
    dock.ExtraRoom = [] { return 50; };
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 5000, true, splitter);
    const int room = splitter->MinSize + splitter->height() + 50;
    EXPECT_EQ(dock.PanelHeight(), 600 - room);
    EXPECT_EQ(dock.DockedHeight(), 600 - room);
}

TEST_F(DockTest, HidingTheDockedFormRemembersItsHeightAndShowingItAgainRestoresIt)
{
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 105, true, splitter);
    panel->setFixedHeight(140);  // the user dragged the splitter
    dock.SetVisible(false);
    EXPECT_FALSE(dock.GetVisible());
    EXPECT_FALSE(Shown(panel));
    EXPECT_FALSE(Shown(splitter));
    EXPECT_EQ(dock.DockedHeight(), 140);
    dock.SetVisible(true);
    EXPECT_TRUE(Shown(panel));
    EXPECT_EQ(dock.PanelHeight(), 140);
    EXPECT_TRUE(Shown(form));
}

TEST_F(DockTest, FloatingCollapsesThePanelAndDockingAgainRestoresItsHeight)
{
    dock.Init(form, panel, true, {200, 100, 500, 250}, 130, true, splitter);
    dock.SetDocked(false);
    EXPECT_FALSE(dock.GetDocked());
    EXPECT_EQ(dock.PanelHeight(), 0);
    EXPECT_FALSE(Shown(splitter));
    // Floating where it last floated, with the size it had then.
    EXPECT_EQ(form->geometry(), QRect(200, 100, 300, 150));
    EXPECT_TRUE(dock.GetVisible());

    form->setGeometry(250, 120, 320, 160);
    dock.SetDocked(true);
    EXPECT_TRUE(dock.GetDocked());
    EXPECT_EQ(dock.PanelHeight(), 130);
    EXPECT_TRUE(Shown(splitter));
    EXPECT_TRUE(Shown(form));
    EXPECT_EQ(dock.GetFloatPos().X, 250);
    EXPECT_EQ(dock.GetFloatPos().Y, 120);
    EXPECT_EQ(dock.UndockedSize(), QSize(320, 160));
}

TEST_F(DockTest, TheStateEventsSurroundEachChange)
{
    std::vector<std::string> events;
    dock.OnStateChanging = [&](T_DockVert&, int state) { events.push_back("changing " + std::to_string(state)); };
    dock.OnStateChange = [&](T_DockVert& d, int state) {
        events.push_back("change " + std::to_string(state) + (d.GetDocked() ? " docked" : " floating"));
    };
    dock.Init(form, panel, false, {-1, -1, -1, -1}, 105, true, splitter);
    events.clear();
    dock.SetDocked(false);
    EXPECT_EQ(events, (std::vector<std::string>{"changing 2", "change 2 floating"}));
}

TEST_F(DockTest, ThePanelTakesOnlyTheForm)
{
    dock.Init(form, panel, false, {-1, -1, -1, -1}, 105, true, splitter);
    QWidget other(nullptr, Qt::Tool);
    EXPECT_TRUE(dock.AcceptsDock(form));
    EXPECT_FALSE(dock.AcceptsDock(&other));
    EXPECT_FALSE(dock.AcceptsDock(nullptr));
}

TEST_F(DockTest, TheDockPreviewEndsAtThePanelsTopEdge)
{
    window.show();
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 105, true, splitter);
    window.layout()->activate();
    const QRect preview = dock.DockOverRect();
    const QPoint top = panel->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(preview, QRect(top.x(), top.y() - 105, panel->width(), 105));
}

TEST_F(DockTest, TheFormHidingItselfWhileDockedHidesThePanelButAWindowAroundItDoesNot)
{
    window.show();
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 105, true, splitter);
    window.hide();
    EXPECT_TRUE(Shown(panel));
    window.show();
    form->hide();
    EXPECT_FALSE(Shown(panel));
    EXPECT_FALSE(dock.GetVisible());
}

TEST_F(DockTest, DroppedOverThePanelOrAboveItTheFormDocksAndElsewhereItFloatsThere)
{
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    dock.Init(form, panel, true, {600, 50, 900, 200}, 100, false, splitter);
    window.layout()->activate();
    // The panel is hidden while the form floats: it would open at the window's bottom edge.
    const QPoint bottom = window.mapToGlobal(QPoint(0, window.height()));
    EXPECT_EQ(dock.DockOverRect(), QRect(bottom.x(), bottom.y() - 100, window.width(), 100));
    const QPoint grip(10, 5);
    const QPoint overSite = bottom + QPoint(200, -40);
    const QPoint elsewhere = bottom + QPoint(200, -300);
    EXPECT_TRUE(dock.OverDockSite(overSite));
    EXPECT_FALSE(dock.OverDockSite(elsewhere));
    EXPECT_EQ(dock.DragPreview(overSite, grip), dock.DockOverRect());
    EXPECT_EQ(dock.DragPreview(elsewhere, grip), QRect(elsewhere - grip, QSize(300, 150)));

    dock.DropAt(elsewhere, grip);  // floating: it only moves
    EXPECT_FALSE(dock.GetDocked());
    EXPECT_EQ(form->geometry().topLeft(), elsewhere - grip);

    dock.DropAt(overSite, grip);
    EXPECT_TRUE(dock.GetDocked());
    EXPECT_EQ(dock.PanelHeight(), 100);
    EXPECT_EQ(dock.GetFloatPos().X, (elsewhere - grip).x());

    window.layout()->activate();
    const QPoint out = window.mapToGlobal(QPoint(300, 40));
    dock.DropAt(out, grip);  // docked: dragged off the panel it floats where it was let go
    EXPECT_FALSE(dock.GetDocked());
    EXPECT_EQ(form->geometry(), QRect(out - grip, QSize(300, 150)));
    EXPECT_EQ(dock.PanelHeight(), 0);
}

TEST_F(DockTest, DraggingTheHandleShowsThePreviewAndDropsTheForm)
{
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* handle = new QWidget(form);
    handle->setGeometry(0, 0, 300, 20);
    dock.SetDragHandle(handle);
    dock.Init(form, panel, true, {-1, -1, -1, -1}, 100, true, splitter);
    window.layout()->activate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QPoint press(10, 10);
    QTest::mousePress(handle, Qt::LeftButton, {}, press);
    QTest::mouseMove(handle, press + QPoint(1, 0));  // within the drag distance: nothing yet
    EXPECT_TRUE(dock.ShownPreview().isEmpty());
    const QPoint above = handle->mapFromGlobal(window.mapToGlobal(QPoint(200, 60)));
    QTest::mouseMove(handle, above);
    EXPECT_FALSE(dock.ShownPreview().isEmpty());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, above);
    EXPECT_TRUE(dock.ShownPreview().isEmpty());
    QApplication::processEvents();
    EXPECT_FALSE(dock.GetDocked());
    EXPECT_TRUE(form->isWindow());
}

TEST(DockSplitter, DraggingKeepsMinSizeOnBothSides)
{
    T_DockSplitter splitter;
    splitter.MinSize = 30;
    EXPECT_EQ(splitter.DraggedHeight(100, 400, -50), 150);  // up: the panel grows
    EXPECT_EQ(splitter.DraggedHeight(100, 400, 50), 50);
    EXPECT_EQ(splitter.DraggedHeight(100, 400, 90), 30);    // not below MinSize
    EXPECT_EQ(splitter.DraggedHeight(100, 400, -500), 470); // MinSize left above
}

} // namespace
