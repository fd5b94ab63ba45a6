// The popup calendar and the date-input dialog offscreen: how a day is chosen or the popup is
// cancelled, what the owner is told, and how the dialog formats the date and keeps its history.
#include "dialogs/Calendar.h"
#include "dialogs/CalendarDlg.h"

#include "platform/vcl/DateTime.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QDateTime>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// The work area ends 40 pixels above the screen's bottom (700 against 740), as with a taskbar
// there, so a popup kept to the full screen alone could still fail the placement checks.
const vcl::TFixedScreen kScreen{1, {0, 0, 1000, 700}, {0, 0, 1000, 740}};

// The days of the calendar's month table.
QTableView* Days(TfrmCalendar& calendar) { return calendar.Calendar()->findChild<QTableView*>(); }

// The centre of the cell that shows `day` (of the month shown).
QPoint CellOf(QTableView* days, int day)
{
    // The month table also shows days of the neighbouring months, so a day number can occur twice.
    // Low numbers are taken from rows 0 to 2 and numbers from 20 up from row 3 on: a 30 in the
    // first week is passed over, and so is a 1 in the last.
    const QAbstractItemModel* model = days->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            // toInt() gives 0 for a text that is no number, so weekday names never match a day.
            const QModelIndex index = model->index(row, column);
            // The first row holding a 1 starts the month; days before it belong to the last one.
            if (model->data(index).toInt() == day && (day > 7 || row <= 2) && (day < 20 || row >= 3))
                return days->visualRect(index).center();
        }
    // A helper that returns a value can't use a fatal ASSERT. The failure is recorded and the
    // caller goes on with the point (0, 0).
    ADD_FAILURE() << "no cell for day " << day;
    return {};
}

// What the OnClose handler saw. The defaults look like a cancelled popup, so `count` has to be
// checked too: it alone tells a cancel from a handler that never ran.
struct Closed {
    int count = 0;
    bool cancelled = true;
    vcl::TDateTime date = 0;
};

class CalendarPopupTest : public testing::Test {
protected:
    // Opens the popup on 15 July 2026, the day the key moves of the cases start from. `closed` is
    // captured by reference and must live until the popup has closed. A failed ASSERT leaves this
    // helper but not the calling test.
    void Show(TfrmCalendar& calendar, Closed& closed)
    {
        calendar.OnClose = [&closed](TfrmCalendar* sender) {
            ++closed.count;
            closed.cancelled = sender->Cancelled;
            closed.date = sender->GetDate();
        };
        calendar.SetDate(vcl::EncodeDate(2026, 7, 15));
        // Close to the bottom right corner, which also keeps the popup clear of a window at the
        // top left.
        calendar.PlaceAt(QPoint(990, 690));
        calendar.ShowPopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    }
    // A fixture member outlives the locals of the test body, so the fixed screen is in force for
    // as long as the test's calendar exists.
    vcl::TScreenScope screen{kScreen};
};

TEST_F(CalendarPopupTest, ADayIsChosenByClickOrEnterAndNothingByEscOrFocusLoss)
{
    // `date` is compared when `chosen` is true; the cancelling cases carry 0 as a filler.
    struct Case {
        const char* name;
        std::function<void(TfrmCalendar&)> act;
        bool chosen;
        vcl::TDateTime date;
    };
    const std::vector<Case> cases = {
        {"click on the 20th",
         [](TfrmCalendar& c) { QTest::mouseClick(Days(c)->viewport(), Qt::LeftButton, {}, CellOf(Days(c), 20)); },
         true, vcl::EncodeDate(2026, 7, 20)},
        {"two days on, then Enter",
         [](TfrmCalendar& c) {
             // Each Right moves one day, 15 to 16 to 17, and Return then takes the day reached.
             QTest::keyClick(Days(c), Qt::Key_Right);
             QTest::keyClick(Days(c), Qt::Key_Right);
             QTest::keyClick(Days(c), Qt::Key_Return);
         },
         true, vcl::EncodeDate(2026, 7, 17)},
        {"a week on, then Esc",
         [](TfrmCalendar& c) {
             // Down moves a week, from the 15th to the 22nd. Esc has to drop that move, though the
             // selection has already changed.
             QTest::keyClick(Days(c), Qt::Key_Down);
             QTest::keyClick(Days(c), Qt::Key_Escape);
         },
         false, 0},
        {"another window takes the focus",
         [](TfrmCalendar& c) {
             c.close();  // what the window system does to a popup when a click lands elsewhere
         },
         false, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new popup and a new record for each case, so that `count` starts from 0 and no
        // selection carries over.
        TfrmCalendar calendar;
        Closed closed;
        Show(calendar, closed);
        test.act(calendar);
        // Lets events still queued by the action run before the outcome is read.
        QApplication::processEvents();
        EXPECT_FALSE(calendar.isVisible());
        // Choosing a day also closes the popup. Were both steps reported, the count would be 2.
        EXPECT_EQ(closed.count, 1) << "the owner is told once";
        EXPECT_EQ(!closed.cancelled, test.chosen);
        if (test.chosen) {
            EXPECT_EQ(closed.date, test.date);
        }
    }
}

TEST_F(CalendarPopupTest, AClickOutsideTheOpenPopupCancelsIt)
{
    // Covers (0, 0) to (199, 199), far from the popup in the opposite corner, so the click at (10,
    // 10) lands on this window and outside the calendar.
    QWidget other;
    other.resize(200, 200);
    other.move(0, 0);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    TfrmCalendar calendar;
    Closed closed;
    Show(calendar, closed);
    // Through the window system, as the popup sees a click elsewhere only there.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_FALSE(calendar.isVisible());
    EXPECT_EQ(closed.count, 1);
    EXPECT_TRUE(closed.cancelled);
}

TEST_F(CalendarPopupTest, ItStaysInsideTheWorkAreaAndShowsTodayForNoDate)
{
    // Has to exist before SetDate() falls back to today, and stays in force to the end of the
    // test.
    const win::TFakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    TfrmCalendar calendar;
    // A TDateTime counts days from 30 December 1899, so 0 is a real date and can't stand for
    // "none".
    calendar.SetDate(0);
    EXPECT_EQ(calendar.GetDate(), vcl::EncodeDate(1899, 12, 30)) << "0 is a date of its own";
    // A billion days before that start is far outside the calendar years 1 to 9999, and the popup
    // then takes the clock's day.
    calendar.SetDate(-1e9);
    EXPECT_EQ(calendar.GetDate(), vcl::EncodeDate(2026, 3, 9)) << "no date: today";
    // From here just 10 pixels remain to the right and to the bottom of the work area, so the
    // popup has to be shifted. The point (10, 20) below has room and must be kept exactly.
    calendar.PlaceAt(QPoint(990, 690));
    EXPECT_LE(calendar.frameGeometry().right(), 1000);
    EXPECT_LE(calendar.frameGeometry().bottom(), 700);
    calendar.PlaceAt(QPoint(10, 20));
    EXPECT_EQ(calendar.pos(), QPoint(10, 20));
}

TEST(CalendarDateText, FormatsTheDateWithTheFormatCodes)
{
    // A one-digit month and day make the padded codes differ from the short ones: mm gives 07, m
    // gives 7.
    const vcl::TDateTime date = vcl::EncodeDate(2026, 7, 5);
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"yyyy/mm/dd", "2026/07/05"},
        {"yy-m-d", "26-7-5"},
        {"yyyy年m月d日", "2026年7月5日"},
        {"'Day' dd", "Day 05"},
        {"", "2026/07/05"},
    };
    // The table is UTF-8 like the source, while CalendarDateText() takes and returns Shift_JIS, so
    // both sides are converted.
    for (const auto& c : cases)
        EXPECT_EQ(CalendarDateText(win::Utf8ToSjis(c.format), date), win::Utf8ToSjis(c.text)) << c.format;
}

// Runs the dialog through the prompter: `format` typed, OK or Cancel; the text and history after.
struct DialogRun {
    int result = 0;
    std::string text;
    std::string history;
};

// The caller must hold a fake clock set to 31 August 2026, since the handler expects the calendar
// to open on that day. Texts go in and come out as Shift_JIS.
DialogRun RunDialog(const std::string& history, const std::string& format, bool ok)
{
    DialogRun run;
    TfrmCalendarDlg dialog;
    dialog.SetFormatHistory(history);
    testsupport::ScriptedPrompter prompter;
    // Registered before Execute(), which is what runs it. The captured locals are still alive
    // then.
    prompter.AnswerDialog<TfrmCalendarDlg>([&](TfrmCalendarDlg& d) {
        testsupport::ShowActive(d);
        // The focus may sit on a child widget of the calendar, such as its day table, and not on
        // the calendar itself.
        EXPECT_TRUE(d.Calendar->hasFocus() || d.Calendar->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(d.GetDate(), vcl::EncodeDate(2026, 8, 31)) << "the calendar shows today";
        d.cmbFormat->setEditText(QString::fromStdString(win::SjisToUtf8(format)));
        (ok ? d.btnOk : d.btnCancel)->click();
        return d.result();
    });
    run.result = dialog.Execute();
    // Read after the modal run has ended; the dialog object keeps its values until it goes out of
    // scope.
    run.text = dialog.GetDateText();
    run.history = dialog.GetFormatHistory();
    return run;
}

TEST(CalendarDialog, OkPutsTheFormatFirstOnceAndCancelKeepsTheHistory)
{
    // One minute before midnight on the last day of a month: were the time rounded into the date,
    // "m/d" would give 9/1 and not 8/31.
    const win::TFakeClock clock(QDateTime(QDate(2026, 8, 31), QTime(23, 59)));
    // A comma-separated list with the latest format first. Each run below starts a new dialog from
    // this same text.
    const std::string history = "yyyy/mm/dd,m/d,yy.mm.dd";

    const DialogRun used = RunDialog(history, "m/d", true);
    EXPECT_EQ(used.result, vcl::mrOk);
    EXPECT_EQ(used.text, "8/31");
    EXPECT_EQ(used.history, "m/d,yyyy/mm/dd,yy.mm.dd") << "a format used again is not listed twice";

    const DialogRun fresh = RunDialog(history, "dd日"_sj, true);
    EXPECT_EQ(fresh.text, "31日"_sj);
    EXPECT_EQ(fresh.history, "dd日,yyyy/mm/dd,m/d,yy.mm.dd"_sj);

    const DialogRun cancelled = RunDialog(history, "dddd", false);
    EXPECT_EQ(cancelled.result, vcl::mrCancel);
    EXPECT_EQ(cancelled.history, history);
}

TEST(CalendarDialog, TheHistoryKeepsItsDropDownCount)
{
    const win::TFakeClock clock(QDateTime(QDate(2026, 8, 31), QTime(12, 0)));
    // Eight formats and a new one make nine. The new one goes first and the oldest, "h", drops
    // out, so the length stays at eight.
    const DialogRun run = RunDialog("a,b,c,d,e,f,g,h", "new", true);
    EXPECT_EQ(run.history, "new,a,b,c,d,e,f,g");
}

} // namespace
