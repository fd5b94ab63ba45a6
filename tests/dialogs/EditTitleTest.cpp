/*
 * Drives the dialog that asks for a node title, which can be preset from the selected text, the
 * first line, the node text or the current date and time. Most tests register a script with a
 * prompter and then call Execute, which runs the script while the dialog is open; the calendar
 * test shows the dialog without a modal run instead. The Tag member carries the remembered source
 * from one run to the next, and a fake clock fixes the time wherever a date is expected.
 */
#include "dialogs/EditTitle.h"

#include "dialogs/Calendar.h"
#include "myVCL/ui/TreeView.h"
#include "platform/vcl/SysUtils.h"

#include "platform/vcl/DateTime.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ClickButton;
using testsupport::ShowActive;

namespace {

using win::S;

// What the dialog showed while it was open. The choice starts at -1, which no test expects, so a
// script that never ran shows up as a failure.
struct Seen {
    int choice = -1;
    std::string title;
    bool selectionOn = false;
    bool firstLineOn = false;
};

// Opens the dialog through the prompter, notes what it shows, and closes it with `key`.
Seen Open(TfrmEditTitle& dialog, Qt::Key key = Qt::Key_Return)
{
    Seen seen;
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmEditTitle>([&seen, key](TfrmEditTitle& d) {
        ShowActive(d);
        // Everything is noted before the key is sent, since the key closes the dialog and may
        // change its state.
        seen.choice = d.Choice();
        seen.title = S(d.edtTitle->text());
        seen.selectionOn = d.rdoInsert[TfrmEditTitle::kSelection]->isEnabled();
        seen.firstLineOn = d.rdoInsert[TfrmEditTitle::kFirstLine]->isEnabled();
        // The preset title starts fully selected, so typing replaces it at once.
        EXPECT_EQ(d.edtTitle->selectedText(), d.edtTitle->text());
        QTest::keyClick(&d, key);
        return d.result();
    });
    // Runs the script to its end, so seen is filled by the time this returns.
    dialog.Execute();
    return seen;
}

} // namespace

TEST(EditTitleDialog, SelectionIsPreferredAndTheRememberedChoiceComesBack)
{
    TfrmEditTitle dialog;
    dialog.NodeText = "node"_sj;
    dialog.FirstLine = "first line";
    dialog.Tag = TfrmEditTitle::kFirstLine;

    // The same dialog object is opened three times, so Tag has to survive each run. Here the
    // selection wins although Tag names the first line, and confirming with Enter leaves Tag as it
    // was.
    dialog.SelText = "selected";
    Seen seen = Open(dialog);
    EXPECT_EQ(seen.choice, TfrmEditTitle::kSelection);
    EXPECT_EQ(seen.title, "selected");
    EXPECT_EQ(dialog.Tag, TfrmEditTitle::kFirstLine) << "the selection is never remembered";

    dialog.SelText.clear();
    seen = Open(dialog);
    EXPECT_FALSE(seen.selectionOn);
    EXPECT_EQ(seen.choice, TfrmEditTitle::kFirstLine);
    EXPECT_EQ(seen.title, "first line");

    // Without lines the first-line source is off and the remembered choice falls back to 0.
    dialog.FirstLine.clear();
    seen = Open(dialog);
    EXPECT_FALSE(seen.firstLineOn);
    EXPECT_EQ(seen.choice, TfrmEditTitle::kNodeText);
    EXPECT_EQ(seen.title, "node"_sj);
}

TEST(EditTitleDialog, ChoosingASourcePresetsTheTitleAndOkRemembersIt)
{
    // The clock stands at 09:05:07 on 1 April 2026, so the title made from the current time can be
    // compared exactly.
    const win::TFakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 5, 7)));
    TfrmEditTitle dialog;
    dialog.NodeText = "node";
    dialog.FirstLine = "line";
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmEditTitle>([](TfrmEditTitle& d) {
        ShowActive(d);
        // In this format "mm" is the month and "nn" the minute. The format is set before the date
        // source is clicked, as the click is what fills the title from it.
        d.cmbTitleFormat->setEditText("yyyy-mm-dd hh:nn:ss");
        ClickButton(d.rdoInsert[TfrmEditTitle::kDateTime]);
        EXPECT_EQ(S(d.edtTitle->text()), "2026-04-01 09:05:07");
        ClickButton(d.rdoInsert[TfrmEditTitle::kFirstLine]);
        EXPECT_EQ(S(d.edtTitle->text()), "line");
        ClickButton(d.rdoInsert[TfrmEditTitle::kDateTime]);
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    // Value 1 is the format history as comma text, value 0 the title. The history starts with two
    // formats; the one typed in the script goes in front and comes back in quotes because it
    // contains a space.
    dialog.SetValue(1, "yyyy/mm/dd,hh:nn");
    EXPECT_EQ(dialog.Execute(), vcl::mrOk);
    EXPECT_EQ(dialog.GetValue(0), "2026-04-01 09:05:07");
    EXPECT_EQ(dialog.Tag, TfrmEditTitle::kDateTime);
    // The format used moves to the top of the history.
    EXPECT_EQ(dialog.GetValue(1), "\"yyyy-mm-dd hh:nn:ss\",yyyy/mm/dd,hh:nn");
}

// OK on a title that is empty once cleaned is answered with a word; the dialog stays for a name.
TEST(EditTitleDialog, AnEmptyTitleIsRefusedWithAWordAndTheDialogStays)
{
    for (const char* typed : {"", "  ", "\t"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(typed)));
        TfrmEditTitle dialog;
        dialog.NodeText = "node";
        testsupport::ScriptedPrompter prompter;
        bool stayed = false;
        prompter.AnswerDialog<TfrmEditTitle>([typed, &stayed](TfrmEditTitle& d) {
            ShowActive(d);
            d.edtTitle->setText(QString::fromLatin1(typed));
            // The refusal opens its message inside this key press, and the answer registered
            // further down closes it. When keyClick returns the message is gone, so isVisible
            // tells whether the title dialog itself stayed open.
            QTest::keyClick(&d, Qt::Key_Return);
            stayed = d.isVisible();
            EXPECT_TRUE(d.edtTitle->hasFocus());
            QTest::keyClicks(d.edtTitle, "new");
            QTest::keyClick(&d, Qt::Key_Return);
            return d.result();
        });
        // Registered after the dialog's script because the message comes up second, while that
        // script is still running.
        prompter.Answer(vcl::mrOk, "ノード名を空にすることはできません。"_sj);
        EXPECT_EQ(dialog.Execute(), vcl::mrOk);
        // No answer may be left over, which proves that the refusal message really appeared.
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_TRUE(stayed);
        // Trimmed because the blanks set earlier may still stand beside the typed name.
        EXPECT_EQ(vcl::Trim(dialog.GetValue(0)), "new");
    }
}

TEST(EditTitleDialog, TheCalendarButtonPutsTheChosenDayInTheFormatIntoTheTitle)
{
    const win::TFakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 5, 7)));
    const vcl::TScreenScope screen(testsupport::kDialogScreen);
    TfrmEditTitle dialog;
    // Shown without a modal run, so the test itself can click the button and then send keys to the
    // calendar.
    ShowActive(dialog);
    dialog.cmbTitleFormat->setEditText(QStringLiteral("yyyy-mm-dd"));
    // One calendar object serves all three cases, so the second also shows that the day chosen in
    // the first does not linger.
    TfrmCalendar& calendar = PopupCalendar();
    // QCalendarWidget handles its keys in an inner table view, so the keys have to be sent there
    // and not to the calendar widget.
    auto days = [&calendar] { return calendar.Calendar()->findChild<QTableView*>(); };
    const struct {
        const char* title;
        Qt::Key key;
        const char* result;
    } cases[] = {
        {"2026/12/24", Qt::Key_Return, "2026-12-24"},  // a title that is a date starts the calendar there
        {"no date", Qt::Key_Return, "2026-04-01"},     // else today
        {"2026/12/24", Qt::Key_Escape, "2026/12/24"},  // cancelled: the title stays
    };
    for (const auto& c : cases) {
        dialog.edtTitle->setText(QString::fromLatin1(c.title));
        dialog.spbCalendar->click();
        // ASSERT, since sending keys to a calendar that did not open would make the remaining
        // checks meaningless.
        ASSERT_TRUE(calendar.isVisible()) << c.title;
        QTest::keyClick(days(), c.key);
        EXPECT_FALSE(calendar.isVisible());
        EXPECT_EQ(dialog.edtTitle->text(), QString::fromLatin1(c.result)) << c.title;
        if (c.key == Qt::Key_Return) {
            EXPECT_EQ(dialog.edtTitle->selectedText(), dialog.edtTitle->text()) << "the new title is selected";
        }
    }
}

TEST(EditTitleDialog, CancelUnticksContinuousCreationAndKeepsTheChoice)
{
    TfrmEditTitle dialog;
    dialog.NodeText = "node";
    dialog.Tag = TfrmEditTitle::kNodeText;
    // Ticked beforehand, so that finding it unticked afterwards can only come from the cancelled
    // run.
    dialog.chkContinue->setChecked(true);
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmEditTitle>([](TfrmEditTitle& d) {
        ShowActive(d);
        // Picks a source other than the remembered one; Escape must then leave Tag at the node
        // text.
        ClickButton(d.rdoInsert[TfrmEditTitle::kDateTime]);
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(dialog.Execute(), vcl::mrCancel);
    EXPECT_FALSE(dialog.chkContinue->isChecked());
    EXPECT_EQ(dialog.Tag, TfrmEditTitle::kNodeText);
}

TEST(EditTitleDialog, OnlyWiderNeverTallerOrNarrower)
{
    TfrmEditTitle dialog;
    EXPECT_EQ(dialog.minimumWidth(), 370);
    // Equal minimum and maximum heights fix the height, while the maximum width above 370 leaves
    // room to widen.
    EXPECT_EQ(dialog.minimumHeight(), dialog.maximumHeight());
    EXPECT_GT(dialog.maximumWidth(), 370);
    EXPECT_EQ(S(dialog.windowTitle()), "ノード名編集"_sj);
}
