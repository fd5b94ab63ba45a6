// The base tab control, driven by clicks and drags on its strip.
#include "myVCL/ui/Pages.h"

#include "platform/vcl/ui/Panel.h"
#include "platform/win/Exception.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using orrelin::T_CustomPageControl;
using vcl::TTabSheet;

// Records what the owner drawing and the drag decisions hand out.
class SpyControl : public T_CustomPageControl {
public:
    using T_CustomPageControl::T_CustomPageControl;

    // Filled by DrawTab, so it holds what the latest painting left; Paint() empties it first.
    std::map<int, vcl::TColor> fontColors;  // by tab index
    // One entry for each DragOver call. Empty means no drag got under way, and the last entry is
    // the answer in force when the button is released.
    std::vector<bool> dragAnswers;

    void DrawTab(int tabIndex, const vcl::TRect& rect, bool active) override
    {
        // The base class picks the font colour while it draws, so the canvas is read only after it
        // returns.
        T_CustomPageControl::DrawTab(tabIndex, rect, active);
        fontColors[tabIndex] = Canvas()->Font.Color;
    }
    void DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept) override
    {
        // accept is passed by reference and decided by the base class; recording it before this
        // call would store the caller's value instead.
        T_CustomPageControl::DragOver(source, x, y, state, accept);
        dragAnswers.push_back(accept);
    }
};

class PagesTest : public testing::Test {
protected:
    PagesTest()
    {
        panel.resize(500, 300);
        Renew();
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // A new control in place of the old one.
    void Renew()
    {
        // On the first call, from the constructor, control is still null and the delete does
        // nothing. The log is cleared after the delete, so that nothing the old control reports on
        // its way out stays in it.
        delete control;
        log.clear();
        control = new SpyControl(&panel);
        control->setGeometry(0, 0, 500, 300);
        // The three handlers write to one log, which lets a test check the order of events as well
        // as their number.
        control->OnChange = [this](vcl::TPageControl*) { log.push_back("change"); };
        control->OnPageAdded = [this](T_CustomPageControl*) { log.push_back("added"); };
        control->OnPageRemoved = [this](T_CustomPageControl*) { log.push_back("removed"); };
        // Qt keeps a child created under an already visible parent hidden until it is shown, which
        // matters when a test calls Renew() again.
        control->show();
    }

    TTabSheet* Add(const std::string& caption)
    {
        auto* sheet = new TTabSheet;
        sheet->SetCaption(caption);
        sheet->setObjectName(QString::fromStdString(caption));
        sheet->SetPageControl(control);
        return sheet;
    }

    // Captions in page order.
    std::string Order() const
    {
        std::string order;
        for (int i = 0; i < control->PageCount(); ++i)
            order += control->Pages(i)->Caption();
        return order;
    }
    // Captions from the most recently used sheet to the least recently used one, independent of
    // page order.
    std::string Access() const
    {
        std::string order;
        for (int i = 0; i < control->AccessList().Count(); ++i)
            order += control->AccessList().GetItem(i)->Caption();
        return order;
    }
    std::string Active() const { return control->ActivePage() ? control->ActivePage()->Caption() : "-"; }

    // The centre of a tab in the control's coordinates, moved sideways by dx. The index counts
    // tabs on the strip, which differs from the page index once a sheet's tab is hidden.
    QPoint TabPoint(int tab, int dx = 0) const
    {
        const vcl::TRect r = control->TabRect(tab);
        return {(r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2};
    }
    // QTest delivers events straight to the widget it is given, without looking for a child under
    // the pointer, so the child that covers the point must be found first.
    QWidget* StripAt(QPoint p) const
    {
        QWidget* strip = control->childAt(p);
        EXPECT_NE(strip, nullptr);
        return strip;
    }
    void ClickTab(int tab)
    {
        const QPoint p = TabPoint(tab);
        QWidget* strip = StripAt(p);
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->mapFrom(control, p));
    }
    // Presses on `from`, moves to `to` with the button held and releases there.
    void Drag(QPoint from, QPoint to)
    {
        // The widget that took the press also gets the move and the release, even if the pointer
        // leaves it, as Qt does with a real held button.
        QWidget* strip = StripAt(from);
        QTest::mousePress(strip, Qt::LeftButton, {}, strip->mapFrom(control, from));
        QTest::mouseMove(strip, strip->mapFrom(control, to));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->mapFrom(control, to));
    }
    void Paint()
    {
        control->fontColors.clear();
        // grab() renders at once, so DrawTab has run by the time it returns and no event loop is
        // needed.
        control->grab();
    }

    vcl::TPanel panel;
    // Owned by panel as its Qt parent, except that Renew() deletes it early to replace it.
    SpyControl* control = nullptr;
    std::vector<std::string> log;
};

TEST_F(PagesTest, ClosingReturnsToThePreviouslyUsedTab)
{
    Add("A");
    Add("B");
    TTabSheet* c = Add("C");
    ClickTab(0);
    ClickTab(1);
    ClickTab(2);
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(Access(), "CBA");

    control->DeletePage(c->PageIndex());
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(Access(), "BA");
    EXPECT_EQ(control->PageCount(), 2);
}

TEST_F(PagesTest, JustAddedSheetIsTheMostRecent)
{
    Add("A");
    Add("B");
    EXPECT_EQ(Active(), "A");  // the first sheet shows; adding more changes nothing
    Add("C");
    EXPECT_EQ(Access(), "CBA");
    log.clear();

    control->DeletePage(0);  // A, the active one
    // B is the neighbour, but C was added last and so leads the access list, although it was never
    // shown.
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(Access(), "CB");
    // Closing the active sheet reports a change on both sides of the removal, so a handler runs
    // twice for one close.
    EXPECT_EQ(log, (std::vector<std::string>{"change", "removed", "change"}));
}

TEST_F(PagesTest, ClosingAnInactiveTabKeepsTheActiveOne)
{
    Add("A");
    Add("B");
    Add("C");
    ClickTab(1);
    control->DeletePage(2);
    EXPECT_EQ(Active(), "B");
    // The click on B turns CBA into BCA; closing C then leaves BA.
    EXPECT_EQ(Access(), "BA");
}

TEST_F(PagesTest, WithoutActivateRecentTheNextTabFollows)
{
    control->ActivateRecent = false;
    Add("A");
    Add("B");
    Add("C");
    ClickTab(2);
    ClickTab(0);
    control->DeletePage(0);
    // The access list is ACB by now, so choosing by recent use would give C. B is the sheet that
    // moves up into the closed one's place.
    EXPECT_EQ(Active(), "B");
}

TEST_F(PagesTest, ForbiddenChangesIgnoreClicksAndSelectPageAndDimCaptions)
{
    // Captions are drawn through DrawTab, where the spy reads the colours, only with owner drawing
    // on.
    control->SetOwnerDraw(true);
    Add("A");
    Add("B");
    Add("C");
    Paint();
    EXPECT_EQ(control->fontColors[0], vcl::clNavy);
    EXPECT_EQ(control->fontColors[1], vcl::clWindowText);

    control->SetAllowChange(false);
    log.clear();
    ClickTab(1);
    control->SelectPage(2);
    EXPECT_EQ(Active(), "A");
    EXPECT_TRUE(log.empty());
    Paint();
    EXPECT_EQ(control->fontColors[0], vcl::clNavy);
    EXPECT_EQ(control->fontColors[1], vcl::clInactiveCaption);
    EXPECT_EQ(control->fontColors[2], vcl::clInactiveCaption);

    control->SetAllowChange(true);
    // The same click now works, which shows that the earlier one was refused and did not simply
    // miss the tab.
    ClickTab(1);
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
}

TEST_F(PagesTest, SelectPageChangesAsAClickDoes)
{
    Add("A");
    Add("B");
    log.clear();
    control->SelectPage(1);
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(Access(), "BA");
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));

    control->SelectPage(1);  // already active
    control->SelectPage(5);  // no such page
    control->SelectPage(-1);
    EXPECT_EQ(Active(), "B");
    // Neither the active page nor an index outside 0 to 1 raises an event; the one entry is from
    // the first call.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(PagesTest, OnChangingCanRefuseAClick)
{
    Add("A");
    Add("B");
    control->OnChanging = [](vcl::TPageControl*, bool& allow) { allow = false; };
    ClickTab(1);
    EXPECT_EQ(Active(), "A");
}

TEST_F(PagesTest, AutoHideFollowsTheSheetsAndRecoloursThePanel)
{
    control->AutoHide = true;
    TTabSheet* a = Add("A");
    EXPECT_TRUE(control->isVisible());
    control->DeletePage(a->PageIndex());
    EXPECT_FALSE(control->isVisible());
    // The hidden control leaves its parent bare, and the parent takes the workspace colour until a
    // sheet returns.
    EXPECT_EQ(panel.Color(), vcl::clAppWorkSpace);

    Add("B");
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(panel.Color(), vcl::clBtnFace);
    Add("C");
    control->DeletePage(0);
    EXPECT_TRUE(control->isVisible());  // one sheet remains
}

TEST_F(PagesTest, WithoutAutoHideTheEmptyControlStays)
{
    Add("A");
    control->DeletePage(0);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(panel.Color(), vcl::clBtnFace);
}

TEST_F(PagesTest, DraggingTheActiveTabOntoTheFirstMovesItFirst)
{
    Add("sheet A");
    Add("sheet B");
    Add("sheet C");
    ClickTab(2);
    log.clear();
    Drag(TabPoint(2), TabPoint(0));
    EXPECT_EQ(Order(), "sheet Csheet Asheet B");
    EXPECT_EQ(Active(), "sheet C");
    EXPECT_EQ(control->ActivePage()->TabIndex(), 0);
    // The active sheet is the same before and after, yet its move is reported as one change.
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
}

TEST_F(PagesTest, PressingAnInactiveTabAndDraggingMovesThatTab)
{
    Add("sheet A");
    Add("sheet B");
    Add("sheet C");
    Drag(TabPoint(0), TabPoint(2));  // the press activates A first
    // The sheet takes the index of the tab it is dropped on: moving right it lands behind that
    // tab, moving left in front of it.
    EXPECT_EQ(Order(), "sheet Bsheet Csheet A");
    EXPECT_EQ(Active(), "sheet A");
}

TEST_F(PagesTest, DroppingOnItsOwnPlaceIsRefused)
{
    Add("a long caption one");
    Add("a long caption two");
    ClickTab(1);
    log.clear();
    // Just over the distance at which Qt counts a move as a drag. With a distance of 10, step is
    // 12 and the pointer goes from 6 left of the centre to 6 right of it; the long captions keep
    // both points inside one tab.
    const int step = QApplication::startDragDistance() + 2;
    Drag(TabPoint(1, -step / 2), TabPoint(1, step - step / 2));
    ASSERT_FALSE(control->dragAnswers.empty());  // the drag started
    EXPECT_FALSE(control->dragAnswers.back());
    EXPECT_EQ(Order(), "a long caption onea long caption two");
    EXPECT_TRUE(log.empty());
}

TEST_F(PagesTest, ShortMovesStartNoDrag)
{
    Add("a long caption one");
    Add("a long caption two");
    ClickTab(1);
    // One pixel short of the drag distance, so the pointer does move but not far enough.
    const int step = QApplication::startDragDistance() - 1;
    ASSERT_GT(step, 0);
    Drag(TabPoint(1), TabPoint(1, step));
    EXPECT_TRUE(control->dragAnswers.empty());
}

TEST_F(PagesTest, ASingleSheetNeverStartsADrag)
{
    Add("sheet A");
    const QPoint from = TabPoint(0);
    QWidget* strip = StripAt(from);
    QTest::mousePress(strip, Qt::LeftButton, {}, strip->mapFrom(control, from));
    // With one sheet there is nowhere to move it, so the press does not even note a source.
    EXPECT_EQ(control->DragSource(), nullptr);
    QTest::mouseMove(strip, strip->mapFrom(control, from + QPoint(200, 0)));
    EXPECT_FALSE(control->Dragging());
    QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->mapFrom(control, from + QPoint(200, 0)));
    EXPECT_TRUE(control->dragAnswers.empty());

    Add("sheet B");
    QTest::mousePress(strip, Qt::LeftButton, {}, strip->mapFrom(control, from));
    // With two sheets the press alone sets the source, before any movement.
    EXPECT_NE(control->DragSource(), nullptr);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->mapFrom(control, from));
}

TEST_F(PagesTest, HiddenTabsAreNoPlaceOnTheStrip)
{
    // Each case: the pages (a lower-case letter is a hidden tab), the visible tab dragged and
    // the visible tab it is dropped on (the same: moved inside its own tab), and the pages
    // afterwards.
    struct Case {
        std::string pages;
        // from and to count visible tabs only. In "ABxC" tab 2 is C, whose page index is 3;
        // dropped on tab 1, B at page index 1, it goes in there and gives "ACBx".
        int from;
        int to;
        std::string after;
    };
    const Case cases[] = {
        {"ABxC", 2, 1, "ACBx"},  // a hidden tab between the two places
        {"xAB", 0, 1, "xBA"},    // a hidden tab before both
        {"AxBC", 2, 0, "CAxB"},
        {"xAB", 0, 0, "xAB"},    // its own place
    };
    const int step = QApplication::startDragDistance() + 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pages + " " + std::to_string(k.from) + "->" + std::to_string(k.to));
        Renew();
        for (const char ch : k.pages) {
            // The caption is upper case for hidden sheets too; the case of the letter in the table
            // stands only for visibility and is rebuilt from TabVisible() below.
            TTabSheet* sheet = Add(std::string("page ") + static_cast<char>(std::toupper(ch)));
            if (std::islower(static_cast<unsigned char>(ch)))
                sheet->SetTabVisible(false);
        }
        ClickTab(k.from);
        // A drop on the same tab still has to travel the drag distance, or DragOver would never be
        // asked.
        if (k.from == k.to)
            Drag(TabPoint(k.from, -step / 2), TabPoint(k.to, step - step / 2));
        else
            Drag(TabPoint(k.from), TabPoint(k.to));
        std::string after;
        for (int i = 0; i < control->PageCount(); ++i) {
            const TTabSheet* sheet = control->Pages(i);
            const char letter = sheet->Caption().back();
            after += sheet->TabVisible() ? letter : static_cast<char>(std::tolower(letter));
        }
        EXPECT_EQ(after, k.after);
        ASSERT_FALSE(control->dragAnswers.empty());
        EXPECT_EQ(control->dragAnswers.back(), k.from != k.to);
    }
}

TEST_F(PagesTest, AChangeWithoutTheActiveSheetListedIsAFaultOfTheProgram)
{
    // A new control has no sheets, so there is no active one to be found in the access list.
    EXPECT_THROW(control->Change(), vcl::Exception);
}

TEST(PagesParent, ParentingSetsTheTabHeight)
{
    T_CustomPageControl loose;
    EXPECT_EQ(loose.TabHeight(), 0);
    QWidget parent;
    loose.SetParent(&parent);
    EXPECT_EQ(loose.TabHeight(), T_CustomPageControl::kTabHeight);
    EXPECT_EQ(loose.parentWidget(), &parent);
    // parent is declared later and destroyed first, and a QWidget deletes its children. Without
    // this line it would delete loose, which lives on the stack.
    loose.SetParent(nullptr);
}

} // namespace
