// Flat drop buttons and their drop-downs, driven offscreen with the mouse and the keyboard.

#include "myVCL/ui/DropButton.h"
#include "myVCL/ui/DropButtonEx.h"
#include "platform/win/Codepage932.h"
#include "support/SettleWidgets.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::Settle;

namespace {

// Delivers the event directly and synchronously, so hovering can be tested without moving the real
// pointer.
void SendEnter(QWidget* widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &event);
}

void SendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// For a button of 22 x 23 the accepted x run from 0 to 21, but the accepted y from 0 to 23: one
// row more than the widget has.
TEST(DropButtonRules, AReleaseOnTheBottomEdgeCountsAsInsideButNotOnTheRightEdge)
{
    const QSize size(22, 23);
    const struct {
        QPoint pos;
        bool inside;
    } cases[] = {
        {{0, 0}, true},    {{21, 22}, true},   {{10, 23}, true},  // the bottom edge itself
        {{22, 10}, false}, {{-1, 10}, false}, {{10, -1}, false}, {{10, 24}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInButton(c.pos, size), c.inside) << c.pos.x() << "," << c.pos.y();
}

// A window holding a drop button, a text field that has the focus and a push button elsewhere.
class DropButtonFixture : public testing::Test {
protected:
    // Records the keys that reach the button. The override does not call the base class, so a
    // recorded key has no further effect on the button.
    class KeyedDropButton : public T_DropButton {
    public:
        using T_DropButton::T_DropButton;
        std::vector<int> keys;

    protected:
        void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
    };

    void SetUp() override
    {
        auto* layout = new QHBoxLayout(&window);
        button = new KeyedDropButton(&window);
        button->setFixedSize(22, 23);
        edit = new QLineEdit(&window);
        other = new QPushButton("other", &window);
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(other);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        button->OnClick = [this](T_CustomDropButton*) { ++clicks; };
        // The fixture keeps ownership of the drop-down and hands the button a bare pointer.
        // Creates is counted before the cancel check, so refused attempts count as well; on a
        // refusal drop is left untouched.
        button->OnCreateDropDown = [this](T_DropButton*, QWidget*& drop, bool& cancel) {
            ++creates;
            if (cancelDrop) {
                cancel = true;
                return;
            }
            dropWindow = std::make_unique<QWidget>();
            inner = new QPushButton("inner", dropWindow.get());
            dropWindow->resize(120, 80);
            dropWindow->show();
            drop = dropWindow.get();
        };
        // Frees the drop-down together with its child, so inner dangles from here until the next
        // creation.
        button->OnCloseDropDown = [this](T_DropButton*) {
            ++closes;
            dropWindow.reset();
        };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The field holds the focus so that the key tests can tell a key taken by the button from
        // one that went its normal way.
        edit->setFocus();
    }

    // Presses without releasing, since the press alone opens the drop-down; Settle lets the
    // pending events run first. A failed ASSERT only leaves this helper, not the test that called
    // it.
    void Open()
    {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        Settle();
        ASSERT_TRUE(button->DroppedDown());
    }

    QWidget window;
    KeyedDropButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* other = nullptr;
    std::unique_ptr<QWidget> dropWindow;
    QPushButton* inner = nullptr;
    bool cancelDrop = false;
    int clicks = 0, otherClicks = 0, creates = 0, closes = 0;
};

TEST_F(DropButtonFixture, AReleaseOnePixelBelowClicksOnePixelRightDoesNot)
{
    cancelDrop = true;  // a cancelled drop-down leaves a plain button
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // With a height of 23 this is y = 23, just below the last pixel row, and still a click. The
    // release further down at x = 22, just past the last column, is not.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, button->height()));
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width(), 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->State(), T_CustomDropButton::bsUp);
    EXPECT_FALSE(button->DroppedDown());
    // Each press asked for a drop-down, wherever the release landed.
    EXPECT_EQ(creates, 2);
}

TEST_F(DropButtonFixture, AClickInsideTheDropDownKeepsItAndAClickOutsideClosesItAndStillArrives)
{
    Open();
    // The press goes to another top-level window than the button's, so this shows that the
    // drop-down's own children are told apart from the outside.
    QTest::mouseClick(inner, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(button->DroppedDown());
    EXPECT_EQ(closes, 0);

    // A single click has to do both jobs: close the drop-down and press the other button. If it
    // were swallowed, otherClicks would stay 0.
    QTest::mouseClick(other, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(button->DroppedDown());
    EXPECT_FALSE(button->Dropping());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(otherClicks, 1);  // the closing click still reached its target
    EXPECT_EQ(button->State(), T_CustomDropButton::bsUp);
}

TEST_F(DropButtonFixture, KeysGoToTheButtonWhileOpenAndAltClosesIt)
{
    Open();
    // The keys are sent to the focused field, not to the button; while the drop-down is open they
    // are diverted before the field sees them.
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Down);
    Settle();
    EXPECT_EQ(edit->text(), QString());  // the focused field saw nothing
    EXPECT_EQ(button->keys, (std::vector<int>{Qt::Key_A, Qt::Key_Down}));
    EXPECT_TRUE(button->DroppedDown());

    QTest::keyClick(edit, Qt::Key_Alt);
    Settle();
    EXPECT_FALSE(button->DroppedDown());
    EXPECT_EQ(closes, 1);

    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), QStringLiteral("b"));  // closed: keys reach the focus again
}

// The caption's accelerator clicks the button, as a click does (no drop-down); a disabled or
// hidden button ignores it, and a new caption brings its own key.
TEST_F(DropButtonFixture, TheCaptionsAcceleratorClicksTheButton)
{
    button->SetCaption("色(&C)"_sj);
    // Qt matches shortcuts against the active window, so the test waits for activation before it
    // sends the accelerator.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(creates, 0);
    EXPECT_EQ(edit->text(), QString());

    // Disabled and hidden are tried one at a time: the button is enabled again before it is
    // hidden, so each state must block the key by itself. Clicks stays at 1 through both.
    button->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    button->setEnabled(true);
    button->hide();
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    button->show();
    Settle();
    EXPECT_EQ(clicks, 1);

    button->SetCaption("日付(&D)"_sj);
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_D, Qt::AltModifier);
    Settle();
    // Only Alt+D added a click, from 1 to 2. Had the old Alt+C survived the new caption, the count
    // would be 3.
    EXPECT_EQ(clicks, 2);
}

TEST_F(DropButtonFixture, ASecondDropDownWhileOneIsOpenIsIgnored)
{
    Open();
    // Asks again while the first drop-down is still open. Creates staying at 1 shows that the
    // handler is not called, which matters here because a second call would replace dropWindow
    // under the open drop-down.
    button->DropDown(true);
    Settle();
    EXPECT_EQ(creates, 1);
    button->CloseUp();
    Settle();
    EXPECT_EQ(closes, 1);
}

TEST_F(DropButtonFixture, ASentDropDownReturnsOnlyAfterTheDropDownClosed)
{
    // The timer must be set before DropDown(false), which does not return while the drop-down is
    // open. It fires from the event loop running inside that call and closes the drop-down;
    // without it the test would hang.
    QTimer::singleShot(0, button, [this] {
        EXPECT_TRUE(button->DroppedDown());
        button->CloseUp();
    });
    button->DropDown(false);
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(button->Dropping());
    // The close handler has already run and freed the window by the time the call returns, so a
    // caller can rely on the drop-down being gone.
    EXPECT_EQ(dropWindow, nullptr);
}

TEST_F(DropButtonFixture, AnotherWindowOfTheProgramBecomingActiveClosesTheDropDown)
{
    Open();
    // Has no parent, so it is a second top-level window of the same program; activating it takes
    // the activation away without any click or key.
    QWidget dialog;
    dialog.show();
    dialog.activateWindow();
    Settle();
    EXPECT_FALSE(button->DroppedDown());
    EXPECT_EQ(closes, 1);
}

// Two partnered buttons: a main part and an arrow.
class PartnerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        main = new dropbutton::T_SpeedButton(&window);
        arrow = new dropbutton::T_SpeedButton(&window);
        arrow->move(23, 0);
        // Hovering is linked in both directions, but the linked press is switched on for main
        // only, and the press test depends on that difference.
        main->SetPartner(arrow);
        arrow->SetPartner(main);
        main->SetPressPartner(true);
        main->OnMouseEnter = [this](dropbutton::T_SpeedButton*) { ++mainEnters; };
        arrow->OnMouseEnter = [this](dropbutton::T_SpeedButton*) { ++arrowEnters; };
        main->OnMouseLeave = [this](dropbutton::T_SpeedButton*) { ++mainLeaves; };
        arrow->OnMouseLeave = [this](dropbutton::T_SpeedButton*) { ++arrowLeaves; };
        window.resize(100, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Showing the window under the pointer may have entered a button already.
        Settle();
        SendLeave(main);
        // Reset after the leave has been sent, because that event may itself raise the counters.
        mainEnters = arrowEnters = mainLeaves = arrowLeaves = 0;
    }

    QWidget window;
    dropbutton::T_SpeedButton* main = nullptr;
    dropbutton::T_SpeedButton* arrow = nullptr;
    int mainEnters = 0, arrowEnters = 0, mainLeaves = 0, arrowLeaves = 0;
};

// The events go to main alone; the arrow follows through the partner link. As each part is the
// other's partner, a part that passed the change back would raise the counts above 1 or never
// stop.
TEST_F(PartnerFixture, HoveringOnePartLightsBothOnceWithoutAnEcho)
{
    SendEnter(main);
    EXPECT_TRUE(main->MouseInControl());
    EXPECT_TRUE(arrow->MouseInControl());
    EXPECT_EQ(mainEnters, 1);
    EXPECT_EQ(arrowEnters, 1);

    SendLeave(main);
    EXPECT_FALSE(main->MouseInControl());
    EXPECT_FALSE(arrow->MouseInControl());
    EXPECT_EQ(mainLeaves, 1);
    EXPECT_EQ(arrowLeaves, 1);
}

TEST_F(PartnerFixture, PressingTheMainPartShowsTheArrowPressedOnlyWithLinkedPress)
{
    QTest::mousePress(main, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(arrow->State(), T_CustomDropButton::bsDown);
    QTest::mouseRelease(main, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(arrow->State(), T_CustomDropButton::bsUp);

    // The opposite direction: the arrow goes down while main stays up, since SetPressPartner was
    // called on main only.
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main->State(), T_CustomDropButton::bsUp);  // the arrow has no linked press
    EXPECT_EQ(arrow->State(), T_CustomDropButton::bsDown);
    // Ends the press so that the button is not destroyed while still held down.
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(5, 5));
}

// The panel with a main part and an arrow that pops up a menu.
class PanelDropFixture : public testing::Test {
protected:
    void SetUp() override
    {
        panel = new dropbutton::T_DropButton(&window);
        panel->move(10, 10);
        menu.addAction("one");
        // The panel gets only a pointer; the menu belongs to the fixture and has to exist as long
        // as the panel may pop it up.
        panel->DropDownMenu = &menu;
        panel->OnDropDown = [this](dropbutton::T_DropButton*) { ++dropDowns; };
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Closes a menu that a test left open while the panel still exists, so no popup stays up into
    // the next test.
    void TearDown() override { menu.hide(); }

    QWidget window;
    QMenu menu;
    dropbutton::T_DropButton* panel = nullptr;
    int dropDowns = 0;
};

TEST_F(PanelDropFixture, WithoutAClickHandlerTheMainPartShowsTheMenuUnderItsLeftEdge)
{
    QTest::mouseClick(panel->MainButton(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_TRUE(menu.isVisible());
    // The menu's top left corner lies at (0, height) of the main part, directly below its left
    // edge.
    EXPECT_EQ(menu.pos(), panel->MainButton()->mapToGlobal(QPoint(0, panel->MainButton()->height())));
    // While the menu is up the panel holds one lock and is disabled; hiding the menu must bring
    // the count back to 0 and enable it again.
    EXPECT_EQ(panel->LockCount(), 1);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_EQ(dropDowns, 1);

    menu.hide();
    Settle();
    EXPECT_EQ(panel->LockCount(), 0);
    EXPECT_TRUE(panel->isEnabled());
}

TEST_F(PanelDropFixture, AClickHandlerTakesTheMainPartAndLeavesTheMenuToTheArrow)
{
    int buttonClicks = 0;
    // Setting this handler changes what the main part does: its click now calls the handler
    // instead of opening the menu.
    panel->SetOnButtonClick([&](dropbutton::T_DropButton*) { ++buttonClicks; });
    QTest::mouseClick(panel->MainButton(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_FALSE(menu.isVisible());

    QTest::mouseClick(panel->ArrowButton(), Qt::LeftButton, {}, QPoint(3, 5));
    Settle();
    EXPECT_TRUE(menu.isVisible());
    // Opened from the arrow, the menu still lines up with the main part's left edge, not with the
    // arrow's.
    EXPECT_EQ(menu.pos(), panel->MainButton()->mapToGlobal(QPoint(0, panel->MainButton()->height())));
    // Still 1 from the earlier click: the arrow does not call the handler.
    EXPECT_EQ(buttonClicks, 1);
}

} // namespace
