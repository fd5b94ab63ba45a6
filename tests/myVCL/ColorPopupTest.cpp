// The colour palette menu driven offscreen: the history of colours chosen in the dialog, the
// dialog's OK and Cancel, an empty history cell, the rows that can be hidden, and its place over
// a tool bar.

#include "myVCL/ui/ColorPopup.h"
#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::Settle;

namespace {

// GoogleTest builds a new fixture for each test, so the popup's history, its last colour and the
// recorded clicks start afresh every time.
class ColorPopupFixture : public testing::Test {
protected:
    // QColorDialog keeps its custom colours in static storage that outlives a test. Setting each
    // slot to white stops the colours one test stores from showing up in the next.
    void SetUp() override
    {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::white);
        // Each report is appended, so clicks.back() is the newest colour and clicks.size() counts
        // the reports.
        popup.OnClick = [this](T_ColorPopup*, vcl::TColor color) { clicks.push_back(color); };
    }

    // The menu is opened before each click, because a cell in a closed menu is not on screen to
    // take the mouse.
    void Click(QAbstractButton* cell)
    {
        popup.Menu()->popup(QPoint(0, 0));
        Settle();
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        Settle();
    }

    // "その他の色..." answered with `color` and OK.
    void ChooseOther(QColor color)
    {
        // The answer is registered before the click, since the click is what opens the dialog. The
        // callback then plays the user: it picks the colour and returns the button pressed.
        prompter.AnswerDialog<T_ColorDialog>([color](T_ColorDialog& d) {
            d.Dialog().setCurrentColor(color);
            return vcl::mrOk;
        });
        Click(popup.OtherButton());
    }

    // Splits the popup's comma text into its entries, so a test can compare the whole history, or
    // its ends, as plain strings.
    std::vector<std::string> History() const
    {
        vcl::TStringList names;
        names.SetCommaText(popup.History());
        std::vector<std::string> out;
        for (int i = 0; i < names.Count(); ++i)
            out.push_back(names[i]);
        return out;
    }

    // Declared before the popup, so the prompter exists first and is destroyed last.
    testsupport::ScriptedPrompter prompter;
    T_ColorPopup popup;
    std::vector<vcl::TColor> clicks;
};

TEST_F(ColorPopupFixture, DialogColoursEnterTheHistoryNewestFirstTwiceIfChosenTwiceAndAtMostNine)
{
    // A TColor holds blue, green, red from the high byte down, so RGB 12 34 56 becomes $00563412.
    ChooseOther(QColor(0x12, 0x34, 0x56));
    ChooseOther(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(History(), (std::vector<std::string>{"$00563412", "$00563412"}));
    EXPECT_EQ(popup.HistoryColor(0), 0x563412);
    EXPECT_EQ(popup.HistoryColor(1), 0x563412);

    // Red sits in the low byte, so these eight colours have the values 1 to 8. With the two before
    // them ten colours were chosen: 8 down to 1 remain, followed by one of the two $00563412.
    for (int i = 1; i <= 8; ++i)
        ChooseOther(QColor(i, 0, 0));
    const auto history = History();
    ASSERT_EQ(history.size(), 9u);  // the tenth colour dropped the oldest
    EXPECT_EQ(history.front(), "$00000008");
    EXPECT_EQ(history.back(), "$00563412");
    // Eight cells show the first eight entries.
    EXPECT_EQ(popup.HistoryColor(0), 8);
    // The eighth cell holds the eighth newest colour, 1. The ninth entry, $00563412, is in the
    // history text but has no cell.
    EXPECT_EQ(popup.HistoryColor(7), 1);
    // A palette colour does not enter the history.
    Click(popup.PaletteButton(3));
    // The palette click was reported, yet the newest history entry is still the last one from the
    // dialog.
    EXPECT_EQ(History().front(), "$00000008");
    EXPECT_EQ(clicks.back(), T_ColorPopup::PaletteColors()[3]);
}

TEST_F(ColorPopupFixture, OkKeepsTheDialogsCustomColoursCancelChangesNothing)
{
    // Pure red, as red is the low byte of a TColor.
    popup.LastColor = 0x0000FF;
    prompter.AnswerDialog<T_ColorDialog>([](T_ColorDialog& d) {
        EXPECT_EQ(d.Color(), 0x0000FF);  // the dialog starts from the last colour
        QColorDialog::setCustomColor(0, QColor(0xAB, 0xCD, 0xEF));
        d.Dialog().setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
        return vcl::mrOk;
    });
    Click(popup.OtherButton());
    // Slot 0 is stored under ColorA with its bytes in TColor order, so RGB AB CD EF is written as
    // EFCDAB.
    EXPECT_NE(popup.CustomColors.find("ColorA=EFCDAB"), std::string::npos) << popup.CustomColors;
    EXPECT_EQ(popup.LastColor, 0xEFCDAB);
    EXPECT_EQ(clicks, std::vector<vcl::TColor>{0xEFCDAB});

    // Copies taken before the second dialog, to compare with after Cancel.
    const std::string history = popup.History();
    const std::string custom = popup.CustomColors;
    prompter.AnswerDialog<T_ColorDialog>([](T_ColorDialog& d) {
        // Both a custom slot and the current colour are changed before Cancel, so a leak of either
        // would show below.
        QColorDialog::setCustomColor(1, QColor(1, 1, 1));
        d.Dialog().setCurrentColor(QColor(1, 1, 1));
        return vcl::mrCancel;
    });
    Click(popup.OtherButton());
    EXPECT_EQ(popup.History(), history);
    EXPECT_EQ(popup.CustomColors, custom);
    EXPECT_EQ(popup.LastColor, 0xEFCDAB);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ColorPopupFixture, AnEmptyHistoryCellReportsTheWindowColour)
{
    // One name fills cell 0 only, which leaves cell 1 empty for the click.
    popup.SetHistory("clRed");
    Click(popup.HistoryButton(1));
    EXPECT_EQ(clicks, std::vector<vcl::TColor>{vcl::clWindow});
    EXPECT_EQ(popup.LastColor, vcl::clWindow);
}

TEST_F(ColorPopupFixture, AnInvalidNameKeepsItsCellAndTheNextNamesFillTheNextCells)
{
    popup.SetHistory("clRed,clBlue");
    // The second list is laid over the first. "nonsense" names no colour, so cell 1 keeps clBlue
    // from the first call, while clYellow still goes to cell 2 and does not move up. Cell 3 was
    // never filled and gives clWindow.
    popup.SetHistory("clLime,nonsense,clYellow");
    EXPECT_EQ(popup.HistoryColor(0), vcl::clLime);
    EXPECT_EQ(popup.HistoryColor(1), vcl::clBlue);
    EXPECT_EQ(popup.HistoryColor(2), vcl::clYellow);
    EXPECT_EQ(popup.HistoryColor(3), vcl::clWindow);
}

TEST_F(ColorPopupFixture, RowsHideAndTheOtherColoursCaptionChangesTheEightColumnsStay)
{
    // The menu has to be open here: in a closed menu isVisible() is false for every child, and the
    // checks for hidden rows would prove nothing.
    popup.Menu()->popup(QPoint(0, 0));
    Settle();
    // The width from the left edge of cell 0 to the right edge of cell 7, taken while all rows
    // show. It must be the same once the wider rows' buttons are gone.
    const int paletteWidth = popup.PaletteButton(7)->geometry().right() - popup.PaletteButton(0)->x();
    popup.SetUseDefault(false);
    popup.SetUseCustom(false);
    popup.SetUseHist(false);
    Settle();
    EXPECT_FALSE(popup.AutomaticButton()->isVisible());
    EXPECT_FALSE(popup.OtherButton()->isVisible());
    EXPECT_FALSE(popup.HistoryButton(0)->isVisible());
    EXPECT_TRUE(popup.PaletteButton(39)->isVisible());
    EXPECT_EQ(popup.PaletteButton(7)->y(), popup.PaletteButton(0)->y());
    EXPECT_EQ(popup.PaletteButton(7)->geometry().right() - popup.PaletteButton(0)->x(), paletteWidth);
    EXPECT_FALSE(popup.UseDefault());
    popup.SetUseDefault(true);
    popup.SetUseCustom(true);
    Settle();
    EXPECT_TRUE(popup.AutomaticButton()->isVisible());
    EXPECT_TRUE(popup.OtherButton()->isVisible());

    popup.SetCustomText("ほかの色..."_sj);
    EXPECT_EQ(popup.CustomText(), "ほかの色..."_sj);
    popup.Menu()->hide();
}

TEST_F(ColorPopupFixture, OverAToolBarThePaletteOverlapsTheBarsBottomByTwoPixels)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QToolBar(&window);
    auto* button = new QToolButton(bar);
    button->setText("A");
    bar->addWidget(button);
    layout->addWidget(bar);
    // The stretch takes the spare height, so the bar stays at the top and there is free window
    // below it.
    layout->addStretch();
    window.resize(300, 200);
    window.show();
    // Global positions are read only after the window is really shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first row below the bar: a bar 30 high covers rows 0 to 29, and this gives 30.
    const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
    const QPoint onButton = button->mapToGlobal(button->rect().center());
    const QPoint below = window.mapToGlobal(QPoint(5, window.height() - 5));
    EXPECT_EQ(T_ColorPopup::PopupTop(onButton), barBottom - 2);
    // A point that is not over a tool bar keeps its own y.
    EXPECT_EQ(T_ColorPopup::PopupTop(below), below.y());

    popup.Popup(onButton.x(), onButton.y());
    Settle();
    EXPECT_EQ(popup.Menu()->y(), barBottom - 2);
    popup.Menu()->hide();

    // Dropped from the bar's button, the menu moves up onto the bar as well.
    button->setMenu(popup.Menu());
    button->setPopupMode(QToolButton::InstantPopup);
    // showMenu() returns only when the menu has closed, so the call that hides it is queued first
    // and runs from the menu's own event loop. The hidden menu still keeps the position checked
    // afterwards.
    QTimer::singleShot(0, popup.Menu(), [this] { popup.Menu()->hide(); });
    button->showMenu();
    EXPECT_EQ(popup.Menu()->y(), barBottom - 2);
}

} // namespace
