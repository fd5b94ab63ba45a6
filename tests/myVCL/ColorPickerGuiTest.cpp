// The colour drop button and its picker driven offscreen with the mouse and the keyboard: the
// palette, the system page, the other-colours dialog after the drop-down, the page kept between
// pickers, placement inside the work area, and the drop-down loop of the arrow itself.

#include "myVCL/ui/ColorPicker.h"
#include "myVCL/ui/ColorPopup.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using colorpicker::TCell;
using testsupport::Settle;

namespace {

// Two fixtures send synthetic mouse, key and wheel events to the widgets and read the outcome from
// widget state and recording callbacks. In the first, a press on the arrow opens a picker, a cell,
// a list entry or a key settles it, and the button's handler stores the colour in chosen and puts
// it on the swatch, from which the next opening takes its current colour. The second drives the
// bare drop control with a plain window as its drop-down. State is read after Settle, except where
// a call is expected to finish the whole drop-down itself.
constexpr vcl::TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// A window with two colour drop buttons and a text field that has the focus.
class ColorPickerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The page last shown outlives the picker and is shared by the buttons, so without this
        // reset a test would open on the page the previous test left.
        TfraColorPicker::RememberPage(0);
        auto* layout = new QHBoxLayout(&window);
        edit = new QLineEdit(&window);
        // A reference to the array slot: the assignment below has to fill buttons[], and a plain
        // copy would leave both entries null.
        for (T_ColorDropButton*& button : buttons) {
            button = new T_ColorDropButton(&window);
            button->SetButtonCaption("文字"_sj);
            button->SetButtonWidth(64);
            layout->addWidget(button);
            // Supplies the colours for the picker: the first grid row answers with clWindowText,
            // and the marked cell follows what the swatch shows at that moment.
            button->OnGetColors = [this](T_ColorDropButton* sender, vcl::TColor& automatic, vcl::TColor& selected) {
                automatic = vcl::clWindowText;
                selected = sender->SwatchColor();
            };
            // Besides recording the choice, this puts it on the swatch, so a later opening in the
            // same test starts from the colour chosen last.
            button->OnColorSelected = [this](T_ColorDropButton* sender, vcl::TColor color) {
                chosen.push_back(color);
                ShowColor(*sender, color);
            };
        }
        layout->addWidget(edit);
        window.move(400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }

    static T_ColorPicker* Picker(T_ColorDropButton* button) { return button->Arrow()->Picker(); }

    // The arrow's press opens the picker.
    T_ColorPicker* Open(T_ColorDropButton* button)
    {
        QTest::mousePress(button->Arrow(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button->Arrow(), Qt::LeftButton, {}, QPoint(5, 5));
        Settle(4);
        // ASSERT macros need a void function, so a failed opening does not end the test here and
        // the returned pointer can be null.
        EXPECT_TRUE(button->Arrow()->DroppedDown());
        return Picker(button);
    }

    // A click that makes a choice also closes the picker, so do not use the passed pointer
    // afterwards; ask Picker() or open a new one.
    static void ClickCell(T_ColorPicker* picker, TCell cell)
    {
        T_ColorGrid* grid = picker->Frame->grdCustom;
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(cell).center());
        Settle(4);
    }

    // Page 0 is the palette and page 1 the system list. The click goes to the tab bar itself
    // because tabRect() answers in its coordinates.
    static void ShowPage(T_ColorPicker* picker, int page)
    {
        QTabBar* bar = picker->Frame->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        Settle(4);
    }

    QWidget window;
    QLineEdit* edit = nullptr;
    T_ColorDropButton* buttons[2] = {};
    std::vector<vcl::TColor> chosen;
    testsupport::ScriptedPrompter prompter;
};

TEST_F(ColorPickerFixture, AClickOnACellChoosesItsColourAndClosesThePicker)
{
    const struct {
        TCell cell;
        vcl::TColor color;
    } cases[] = {
        {{1, 2}, Rgb(255, 102, 0)},
        {{7, 5}, Rgb(255, 255, 255)},
        {{4, 0}, vcl::clWindowText},  // anywhere on the "自動" row
    };
    // Each round opens the picker again, so the loop also needs the arrow to be usable after a
    // choice. Row 0 ignores the column, which is why {4, 0} gives the automatic colour from
    // OnGetColors.
    for (const auto& c : cases) {
        chosen.clear();
        T_ColorPicker* picker = Open(buttons[0]);
        ASSERT_TRUE(picker);
        ClickCell(picker, c.cell);
        EXPECT_FALSE(buttons[0]->Arrow()->DroppedDown());
        EXPECT_FALSE(Picker(buttons[0]));
        EXPECT_EQ(chosen, std::vector<vcl::TColor>{c.color});
        EXPECT_EQ(buttons[0]->SwatchColor(), c.color);
    }
}

TEST_F(ColorPickerFixture, TheCurrentColourIsMarkedWhenThePickerOpens)
{
    ShowColor(*buttons[0], Rgb(51, 102, 255));
    T_ColorPicker* picker = Open(buttons[0]);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->Frame->SelectedColor(), Rgb(51, 102, 255));
    // Column 5, row 3. Row 0 is the automatic entry, so this is the sixth cell of the third
    // palette row.
    EXPECT_EQ(picker->Frame->grdCustom->Current(), (TCell{5, 3}));
    // A palette colour leaves the system list where it was.
    EXPECT_EQ(picker->Frame->lstSystem->currentRow(), 0);
    // The key is sent to the text field but closes the picker. It has to be closed before the next
    // Open, because the new current colour is read on opening.
    QTest::keyClick(edit, Qt::Key_Escape);
    Settle(4);

    ShowColor(*buttons[0], vcl::clWindow);
    picker = Open(buttons[0]);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->Frame->lstSystem->currentItem()->text(), QStringLiteral("Window"));
}

TEST_F(ColorPickerFixture, CursorKeysAndEnterChooseEscapeChoosesNothing)
{
    // Fixes the starting cell: black is {0, 1}, Right leads to {1, 1} and Down to {1, 2}, which
    // holds Rgb(255, 102, 0).
    ShowColor(*buttons[0], Rgb(0, 0, 0));
    Open(buttons[0]);
    // The keys go to the picker although the text field keeps the focus.
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_Return);
    Settle(4);
    EXPECT_EQ(chosen, std::vector<vcl::TColor>{Rgb(255, 102, 0)});
    EXPECT_FALSE(buttons[0]->Arrow()->DroppedDown());

    chosen.clear();
    Open(buttons[0]);
    // The swatch now holds the colour chosen above, so this moves from {1, 2} to {0, 2}. Escape
    // must drop the move without a call to OnColorSelected.
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Escape);
    Settle(4);
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(buttons[0]->Arrow()->DroppedDown());
    EXPECT_EQ(edit, QApplication::focusWidget());
}

TEST_F(ColorPickerFixture, LettersSearchTheSystemPageAndEnterChoosesTheName)
{
    T_ColorPicker* picker = Open(buttons[0]);
    ShowPage(picker, 1);
    ASSERT_FALSE(picker->Frame->OnPalettePage());
    EXPECT_TRUE(buttons[0]->Arrow()->DroppedDown());  // the tab is inside the picker
    QTest::keyClick(edit, Qt::Key_W);
    EXPECT_EQ(picker->Frame->lstSystem->currentItem()->text(), QStringLiteral("Window"));
    // The same letter again searches on from the selected entry, so it leaves Window for the next
    // name with a W instead of staying there.
    QTest::keyClick(edit, Qt::Key_W);
    EXPECT_EQ(picker->Frame->lstSystem->currentItem()->text(), QStringLiteral("WindowFrame"));
    // Other keys go to the list box.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(picker->Frame->lstSystem->currentItem()->text(), QStringLiteral("WindowText"));
    // This is the keypad's Enter; the palette test uses Return, so both keys are covered.
    QTest::keyClick(edit, Qt::Key_Enter);
    Settle(4);
    EXPECT_EQ(chosen, std::vector<vcl::TColor>{vcl::clWindowText});
}

TEST_F(ColorPickerFixture, AClickOnASystemNameChoosesIt)
{
    T_ColorPicker* picker = Open(buttons[0]);
    ShowPage(picker, 1);
    QListWidget* list = picker->Frame->lstSystem;
    // visualItemRect() answers in viewport coordinates, so the click must go to the viewport and
    // not to the list. Entry 4 is BtnFace.
    const QRect item = list->visualItemRect(list->item(4));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    Settle(4);
    EXPECT_EQ(chosen, std::vector<vcl::TColor>{vcl::clBtnFace});
}

TEST_F(ColorPickerFixture, TheWheelScrollsTheSystemListWhereverTheMouseIs)
{
    T_ColorPicker* picker = Open(buttons[0]);
    ShowPage(picker, 1);
    QListWidget* list = picker->Frame->lstSystem;
    ASSERT_EQ(list->verticalScrollBar()->value(), 0);
    for (QWidget* under : {static_cast<QWidget*>(edit), list->viewport()}) {
        // An angle delta of -120 is one notch downwards. The first event is addressed to the text
        // field, outside the picker, and the second to the list's own viewport.
        QWheelEvent wheel(QPointF(5, 5), under->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
    }
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(buttons[0]->Arrow()->DroppedDown());
}

TEST_F(ColorPickerFixture, ThePageShownAtCloseIsThePageTheNextPickerOpensOn)
{
    T_ColorPicker* picker = Open(buttons[0]);
    ShowPage(picker, 1);
    QTest::keyClick(edit, Qt::Key_Escape);
    Settle(4);
    // The other button is used on purpose: the remembered page belongs to all pickers, not to the
    // button that opened the last one.
    picker = Open(buttons[1]);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->Frame->OnPalettePage());
    ShowPage(picker, 0);
    QTest::keyClick(edit, Qt::Key_Escape);
    Settle(4);
    EXPECT_TRUE(Open(buttons[0])->Frame->OnPalettePage());
}

TEST_F(ColorPickerFixture, OtherColoursClosesThePickerFirstAndTheDialogDecides)
{
    for (const bool confirm : {true, false}) {
        chosen.clear();
        bool closedFirst = false;
        // The answer is set up before the click that leads to the dialog. The lambda stands in for
        // the user and notes whether the picker and its loop had already ended; closedFirst stays
        // false if the dialog never runs.
        prompter.AnswerDialog<T_ColorDialog>([&](T_ColorDialog& dialog) {
            closedFirst = !buttons[0]->Arrow()->DroppedDown() && !Picker(buttons[0])
                          && !dropbutton::T_DropCtrl::Running();
            // vcl::TColor keeps red in the lowest byte, so red 0x12, green 0x34 and blue 0x56 come
            // back as 0x563412.
            dialog.Dialog().setCurrentColor(QColor(0x12, 0x34, 0x56));
            return confirm ? vcl::mrOk : vcl::mrCancel;
        });
        ClickCell(Open(buttons[0]), {3, colorpicker::kOtherRow});
        Settle(4);
        EXPECT_TRUE(closedFirst);
        // Zero pending answers means that the dialog really was shown, also in the cancelled
        // round, where chosen stays empty.
        EXPECT_EQ(prompter.Pending(), 0);
        if (confirm)
            EXPECT_EQ(chosen, std::vector<vcl::TColor>{0x563412});
        else
            EXPECT_TRUE(chosen.empty());
    }
}

TEST_F(ColorPickerFixture, TheMainPartRunsTheWholeDropDownBeforeItReturns)
{
    bool openInside = false;
    // Queued before the click because the click does not return while the picker is open. The
    // timer fires inside the drop-down's own event loop and picks {0, 1}, black, which ends that
    // loop.
    QTimer::singleShot(0, &window, [&] {
        openInside = buttons[0]->Arrow()->DroppedDown()
                     && buttons[0]->MainButton()->State() == T_CustomDropButton::bsDown;
        ClickCell(Picker(buttons[0]), {0, 1});
    });
    // No Settle follows: the picker must be closed, the button up again and the colour reported by
    // the time this call returns.
    QTest::mouseClick(buttons[0]->MainButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(buttons[0]->Arrow()->DroppedDown());
    EXPECT_EQ(buttons[0]->MainButton()->State(), T_CustomDropButton::bsUp);
    EXPECT_EQ(chosen, std::vector<vcl::TColor>{Rgb(0, 0, 0)});
}

TEST_F(ColorPickerFixture, AClickOutsideClosesThePickerAndStillArrives)
{
    auto* other = new QPushButton("other", &window);
    window.layout()->addWidget(other);
    Settle(4);
    int clicks = 0;
    // Counts real clicks on the outside button, so a press that only closed the picker and was
    // swallowed would leave the count at 0.
    QObject::connect(other, &QPushButton::clicked, [&] { ++clicks; });
    Open(buttons[0]);
    QTest::mouseClick(other, Qt::LeftButton);
    Settle(4);
    EXPECT_FALSE(buttons[0]->Arrow()->DroppedDown());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ColorPickerFixture, ThePickerIsMovedInsideTheWorkAreaOrTheDesktopOnSeveralMonitors)
{
    // The lower left corner of the main part in screen coordinates, the place the picker takes
    // when nothing limits it.
    const QPoint anchor = buttons[0]->MainButton()->mapToGlobal(QPoint(0, buttons[0]->MainButton()->height()));
    const struct {
        int monitors;
        vcl::TRect work, desktop;
        QPoint placed;
    } cases[] = {
        // Plenty of room: under the main part.
        {1, {0, 0, 4000, 4000}, {0, 0, 4000, 4000}, anchor},
        // The work area ends just after the anchor: pulled left and up to end at its edges.
        {1, {0, 0, anchor.x() + 50, anchor.y() + 40}, {0, 0, 4000, 4000}, {anchor.x() + 50 - 194, anchor.y() + 40 - 197}},
        // Two monitors: the desktop is the limit, not the work area.
        {2, {0, 0, anchor.x() + 50, anchor.y() + 40}, {0, 0, 4000, 4000}, anchor},
    };
    for (const auto& c : cases) {
        // The screen is declared before the scope that refers to it, so it is destroyed after it.
        // Both last until the picker of this round is closed.
        vcl::TFixedScreen screen(c.monitors, c.work, c.desktop);
        vcl::TScreenScope scope(screen);
        T_ColorPicker* picker = Open(buttons[0]);
        ASSERT_TRUE(picker);
        // In the second case the picker, 194 by 197, has only 50 by 40 pixels beyond the anchor,
        // so it moves 144 to the left and 157 up.
        EXPECT_EQ(picker->pos(), c.placed) << c.monitors;
        QTest::keyClick(edit, Qt::Key_Escape);
        Settle(4);
    }
}

// The arrow's drop-down loop on its own.
class DropCtrlFixture : public testing::Test {
protected:
    class WheelDropCtrl : public dropbutton::T_DropCtrl {
    public:
        using T_DropCtrl::T_DropCtrl;
        int wheels = 0;

    protected:
        // Counts the event and does not pass it to the base class, so the count is the only effect
        // a wheel turn has here.
        void wheelEvent(QWheelEvent*) override { ++wheels; }
    };

    void SetUp() override
    {
        auto* layout = new QHBoxLayout(&window);
        ctrl = new WheelDropCtrl(&window);
        text = new QTextEdit(&window);
        layout->addWidget(ctrl);
        layout->addWidget(text);
        // Runs at each opening. The fixture owns the window, and assigning a new one destroys the
        // previous window together with its inner button, so inner is valid only until the next
        // opening.
        ctrl->OnCreateDropDown = [this](dropbutton::T_DropCtrl*, QWidget*& drop, bool&) {
            dropWindow = std::make_unique<QWidget>();
            dropWindow->setWindowFlags(Qt::Tool);
            inner = new QPushButton("inner", dropWindow.get());
            dropWindow->show();
            drop = dropWindow.get();
        };
        // Only counts. The window itself stays with dropWindow after the control has closed.
        ctrl->OnCloseDropDown = [this](dropbutton::T_DropCtrl*) { ++closes; };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        text->setFocus();
    }

    void Open()
    {
        QTest::mousePress(ctrl, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(ctrl, Qt::LeftButton, {}, QPoint(5, 5));
        Settle(4);
        ASSERT_TRUE(ctrl->DroppedDown());
    }

    QWidget window;
    WheelDropCtrl* ctrl = nullptr;
    QTextEdit* text = nullptr;
    std::unique_ptr<QWidget> dropWindow;
    QPushButton* inner = nullptr;
    int closes = 0;
};

TEST_F(DropCtrlFixture, AClickInsideKeepsTheDropDownOnlyWhenNotEveryClickCloses)
{
    for (const bool anyClick : {true, false}) {
        ctrl->CloseOnAnyClick = anyClick;
        Open();
        int innerClicks = 0;
        // Connected after Open because every opening creates a new inner button; a connection made
        // earlier would belong to the old one.
        QObject::connect(inner, &QPushButton::clicked, [&] { ++innerClicks; });
        QTest::mouseClick(inner, Qt::LeftButton);
        Settle(4);
        EXPECT_EQ(ctrl->DroppedDown(), !anyClick) << anyClick;
        EXPECT_EQ(innerClicks, 1) << anyClick;  // the press arrives either way
        // With CloseOnAnyClick off the drop-down is still open here, and a click outside it has to
        // close it before the next round.
        if (ctrl->DroppedDown()) {
            QTest::mouseClick(text->viewport(), Qt::LeftButton);
            Settle(4);
        }
        EXPECT_FALSE(ctrl->DroppedDown());
    }
}

TEST_F(DropCtrlFixture, TheWheelGoesToTheButtonAndTheCaretHidesWhileOpen)
{
    // Taken before opening, since the caret is hidden by setting the cursor width to 0 and the old
    // width must come back at the end.
    const int width = text->cursorWidth();
    Open();
    EXPECT_TRUE(ctrl->CaretHidden());
    EXPECT_EQ(text->cursorWidth(), 0);
    EXPECT_EQ(ctrl->State(), T_CustomDropButton::bsDown);
    QWheelEvent wheel(QPointF(5, 5), text->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Addressed to the text field's viewport, yet the drop control must receive it, once.
    QApplication::sendEvent(text->viewport(), &wheel);
    EXPECT_EQ(ctrl->wheels, 1);
    // A press of Alt alone ends the drop-down, and the close callback must run exactly once.
    QTest::keyClick(text, Qt::Key_Alt);
    Settle(4);
    EXPECT_FALSE(ctrl->DroppedDown());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ctrl->CaretHidden());
    EXPECT_EQ(text->cursorWidth(), width);
    EXPECT_EQ(ctrl->State(), T_CustomDropButton::bsUp);
}

} // namespace
