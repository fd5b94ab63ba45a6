// The node date panel: its date and progress rules, and the panel driven offscreen with clicks
// and keys; its place in a node tab, which writes the values into the node.

#include "NoteFixture.h"
#include "pages/DatePanel.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {

// Handling one event can post another, so a few rounds are made instead of one.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A date is a count of days with the time as its fraction: kToday + 1 is tomorrow, and kToday +
// 0.75 is 18:00 today.
vcl::TDateTime Day(int year, int month, int day) { return vcl::EncodeDate(year, month, day); }

// The fake clock's day.
const vcl::TDateTime kToday = Day(2026, 4, 1);

TEST(DateRules, RemainingDaysShowOnlyForAnOpenDeadlineInTheColourOfItsDistance)
{
    const QColor red(255, 0, 0), blue(0, 0, 255), fuchsia(255, 0, 255);
    const struct {
        vcl::TDateTime deadline, completed;
        int progress;
        std::optional<int> days;
        QColor color;
    } cases[] = {
        {kToday, 0, 0, 0, fuchsia},
        {kToday + 1, 0, 50, 1, fuchsia},
        {kToday + 2, 0, 99, 2, blue},
        {kToday - 1, 0, 0, -1, red},
        {kToday - 30, 0, -1, -30, red},
        {0, 0, 0, std::nullopt, {}},             // no deadline
        {kToday + 5, kToday, 0, std::nullopt, {}},  // completed
        {kToday + 5, 0, 100, std::nullopt, {}},     // done by progress
    };
    for (const auto& c : cases) {
        // The time given is 18:00, and yet a deadline of today has 0 days left: days are counted,
        // not hours. Past deadlines are red, today and tomorrow fuchsia, two days ahead blue. A
        // progress of -1, meaning none set, leaves the deadline open.
        const auto remaining = RemainingDays(c.deadline, c.completed, c.progress, kToday + 0.75);
        // Stops before the value is read below if one side has days and the other none.
        ASSERT_EQ(remaining.has_value(), c.days.has_value()) << c.deadline;
        if (!remaining)
            continue;
        EXPECT_EQ(remaining->Days, *c.days);
        EXPECT_EQ(remaining->Color, c.color) << *c.days;
        EXPECT_EQ(remaining->Text, vcl::Format("<残り %d 日>"_sj, {*c.days}));
    }
}

// Anything below 50 goes to 50, from there below 100 to 100, and from 100 on back to 0. A progress
// not yet set, -1, counts as below 50 and is written as dashes.
TEST(DateRules, TheProgressButtonStepsThroughFiftyAndHundred)
{
    const struct {
        int from, to;
    } cases[] = {{-1, 50}, {0, 50}, {49, 50}, {50, 100}, {60, 100}, {99, 100}, {100, 0}, {150, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NextProgressStep(c.from), c.to) << c.from;
    EXPECT_EQ(ProgressCaption(-1), "進捗：---%"_sj);
    EXPECT_EQ(ProgressCaption(70), "進捗：70%"_sj);
}

// Text that is no date gives 0, the same as empty text. A time after the date is dropped, but it
// must be a possible one: "25:00:00" makes the whole text unreadable. Reading takes one or two
// digits for the month and day, writing gives two.
TEST(DateRules, NodeDateTextsReadAndWrite)
{
    const struct {
        std::string text;
        vcl::TDateTime date;
    } cases[] = {
        {"2026/04/01", kToday}, {"2026/4/1", kToday}, {"2026/04/01 12:30:00", kToday},
        {"", 0},                {"someday", 0},       {"2026/02/30", 0},
        // The days a calendar has, and no others.
        {"2024/02/29", Day(2024, 2, 29)}, {"2025/02/29", 0}, {"2026/12/31", Day(2026, 12, 31)},
        {"2026/13/01", 0}, {"2026/00/10", 0}, {"2026/04/31", 0}, {"2026/04/00", 0},
        // The last second of a day is still that day.
        {"2026/04/01 23:59:59", kToday},
        {"2026/04/01 25:00:00", 0}, {"2026//01", 0}, {"2026/04/01/05", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodeDateValue(c.text), c.date) << c.text;
    EXPECT_EQ(NodeDateText(Day(2026, 12, 3)), "2026/12/03");
    EXPECT_EQ(NodeDateText(0), "");
}

// The date is formatted first and its digits are replaced afterwards, so the length follows the
// day: "m" gives one dash for April, "mm" two.
TEST(DateRules, ThePlaceholderIsTheFormatWithEveryDigitADash)
{
    EXPECT_EQ(DatePlaceholder("yyyy/mm/dd", kToday), "----/--/--");
    // The trail bytes of double-byte characters are never taken for digits.
    EXPECT_EQ(DatePlaceholder("yyyy年m月d日"_sj, kToday), "----年-月-日"_sj);
}

// The panel alone in a window, on a fixed screen, at the fake clock's 2026-04-01.
class DatePanelFixture : public testing::Test {
protected:
    // The window is the panel's parent and deletes it. OnChange is counted in changes, with which
    // the tests tell a user's change from a value that was merely loaded.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        panel = new T_DatePanelEx(&window);
        layout->addWidget(panel);
        panel->OnChange = [this](T_DatePanelEx*) { ++changes; };
        window.resize(800, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Closes a calendar that a test left open and lets its events run while the panel and the
    // window still exist.
    void TearDown() override { panel->CloseDropDown(); Settle(); }

    // The index runs created 0, updated 1, deadline 2, completed 3, the same order as the node's
    // dates.
    T_MonthPanel& Date(int index) { return *panel->Bar()->DatePanel(index); }
    std::string Caption(int index) { return Date(index).Caption(); }
    void ClickText(int index) { QTest::mouseClick(Date(index).TextButton(), Qt::LeftButton, {}, QPoint(5, 5)); }
    void ClickProgress()
    {
        QTest::mouseClick(panel->Bar()->ProgressPanel()->MainButton(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Presses and releases the month button and gives the calendar that has opened, or null when
    // none did, as on a read-only panel.
    QCalendarWidget* OpenCalendar(int index)
    {
        QTest::mousePress(Date(index).MonthButton(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(Date(index).MonthButton(), Qt::LeftButton, {}, QPoint(3, 3));
        Settle();
        return Date(index).MonthButton()->Calendar();
    }

    // Stands before the panel, which is made in SetUp and takes its today from this clock.
    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1024, 700}, {0, 0, 1024, 768}};
    // Declared after the screen it puts in place, so it ends before that screen is destroyed.
    vcl::TScreenScope screenScope{screen};
    QWidget window;
    T_DatePanelEx* panel = nullptr;
    int changes = 0;
};

TEST_F(DatePanelFixture, ANodeWithoutDatesShowsTodayCreatedAndUpdatedAndPlaceholdersElsewhere)
{
    for (int i = 0; i < 4; ++i)
        panel->SetDate(i, 0);
    EXPECT_EQ(Caption(0), "作成：2026/04/01"_sj);
    EXPECT_EQ(Caption(1), "更新：2026/04/01"_sj);
    EXPECT_EQ(Caption(2), "期日：----/--/--"_sj);
    EXPECT_EQ(Caption(3), "完了：----/--/--"_sj);
    // The dashes are just shown; the value behind them stays 0. The created and updated fields, by
    // contrast, show today when they are given 0.
    EXPECT_EQ(panel->GetDate(2), 0);
    EXPECT_EQ(changes, 0);  // loading is no change of the user's
}

// The completion field has two uses: it counts the days while the deadline is open and shows the
// completion date otherwise. A progress of 100 ends the count even without such a date, and the
// colour goes back to the default, an invalid QColor.
TEST_F(DatePanelFixture, TheCompletionFieldCountsTheDaysLeftUntilDoneOrCompleted)
{
    const struct {
        vcl::TDateTime deadline;
        int progress;
        std::string caption;
        QColor color;
    } cases[] = {
        {kToday, 0, "<残り 0 日>"_sj, QColor(255, 0, 255)},
        {kToday + 1, 0, "<残り 1 日>"_sj, QColor(255, 0, 255)},
        {kToday + 2, 0, "<残り 2 日>"_sj, QColor(0, 0, 255)},
        {kToday - 1, 0, "<残り -1 日>"_sj, QColor(255, 0, 0)},
        {kToday + 2, 100, "完了：----/--/--"_sj, QColor()},
    };
    for (const auto& c : cases) {
        panel->SetProgress(c.progress);
        panel->SetDate(2, c.deadline);
        EXPECT_EQ(Caption(3), c.caption);
        EXPECT_EQ(Date(3).CaptionColor(), c.color) << c.caption;
    }
    // Opens the deadline again, so that it is the completion date alone that ends the count here.
    panel->SetProgress(0);
    panel->SetDate(3, kToday);
    EXPECT_EQ(Caption(3), "完了：2026/04/01"_sj);
}

TEST_F(DatePanelFixture, ClickingTheProgressButtonStepsItAndReportsEachChange)
{
    const struct {
        int from, to;
    } cases[] = {{60, 100}, {100, 0}, {-1, 50}};
    for (const auto& c : cases) {
        panel->SetProgress(c.from);
        // Read after SetProgress, so that the difference below is the click's alone.
        const int before = changes;
        ClickProgress();
        EXPECT_EQ(panel->GetProgress(), c.to) << c.from;
        EXPECT_EQ(changes, before + 1);
    }
    EXPECT_EQ(panel->Bar()->ProgressPanel()->MainButton()->Caption(), "進捗：50%"_sj);
}

TEST_F(DatePanelFixture, TheProgressArrowOffersTenPercentSteps)
{
    T_ProgressPanel& progress = *panel->Bar()->ProgressPanel();
    // A press without a release is enough to drop the menu.
    QTest::mousePress(progress.ArrowButton(), Qt::LeftButton, {}, QPoint(3, 3));
    Settle();
    QMenu* menu = progress.StepMenu();
    ASSERT_TRUE(menu->isVisible());
    // The menu hangs from the lower left corner of the main button, not of the arrow that was
    // pressed.
    EXPECT_EQ(menu->pos(), progress.MainButton()->mapToGlobal(QPoint(0, progress.MainButton()->height())));
    // From 0 to 100 in steps of ten makes 11 entries, so the entry at index 7 is 70%.
    ASSERT_EQ(menu->actions().size(), 11);
    EXPECT_EQ(menu->actions()[7]->text(), QStringLiteral(" 70%"));
    EXPECT_FALSE(progress.isEnabled());  // no second menu while this one is up

    menu->actions()[7]->trigger();
    // Triggering an action from code does not close the menu as a click would, so it is hidden
    // here.
    menu->hide();
    Settle();
    EXPECT_EQ(panel->GetProgress(), 70);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(progress.isEnabled());
    EXPECT_EQ(progress.DropCount(), 0);
}

// A click on an empty field sets today, on a filled one clears it, and on a cleared one brings
// back the last date. The count of 3 is for the three clicks; SetDate in between reports nothing.
TEST_F(DatePanelFixture, TheDeadlineTextButtonClearsAndRestoresTheDate)
{
    ClickText(2);  // empty, never set: today
    EXPECT_EQ(panel->GetDate(2), kToday);
    panel->SetDate(2, Day(2026, 5, 10));
    ClickText(2);
    EXPECT_EQ(panel->GetDate(2), 0);
    ClickText(2);  // the last date comes back
    EXPECT_EQ(panel->GetDate(2), Day(2026, 5, 10));
    EXPECT_EQ(changes, 3);
}

TEST_F(DatePanelFixture, TheCalendarTakesArrowKeysAndEnterAndEscapeChangesNothing)
{
    panel->SetDate(2, Day(2026, 5, 10));
    QCalendarWidget* calendar = OpenCalendar(2);
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 5, 10));

    // The keys go to the window and not to the calendar, and still they must move its selection.
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Date(2).MonthButton()->Calendar(), nullptr);
    // The arrow had moved the selection to the 11th; Escape drops that, and no change is reported.
    EXPECT_EQ(panel->GetDate(2), Day(2026, 5, 10));
    EXPECT_EQ(changes, 0);

    OpenCalendar(2);
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Date(2).MonthButton()->Calendar(), nullptr);
    // The second calendar starts from the 10th again, so one step to the right gives the 11th.
    EXPECT_EQ(panel->GetDate(2), Day(2026, 5, 11));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Caption(2), "期日：2026/05/11"_sj);
}

TEST_F(DatePanelFixture, ClickingADayOfTheCalendarTakesItAndCloses)
{
    QCalendarWidget* calendar = OpenCalendar(3);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 4, 1));  // no date yet: today
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    // Row 0 names the days, column 0 numbers the weeks.
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    QModelIndex fifteenth;
    // Looks for the cell with "15". Days of the neighbouring months stand in the grid as well, but
    // never a 15, since six weeks leave at most 14 cells after a month. Week 15 of 2026 lies in
    // April, though, so the column of week numbers must be skipped when it is there.
    for (int row = 1; row < days->model()->rowCount() && !fifteenth.isValid(); ++row)
        for (int column = firstColumn; column < days->model()->columnCount(); ++column) {
            const QModelIndex index = days->model()->index(row, column);
            if (index.data().toString() == QLatin1String("15")) {
                fifteenth = index;
                break;
            }
        }
    ASSERT_TRUE(fifteenth.isValid());
    // visualRect is in coordinates of the viewport, so the click has to go to the viewport and not
    // to the table.
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(fifteenth).center());
    Settle();
    EXPECT_EQ(Date(3).MonthButton()->Calendar(), nullptr);
    EXPECT_EQ(panel->GetDate(3), Day(2026, 4, 15));
    EXPECT_EQ(changes, 1);
}

TEST_F(DatePanelFixture, ACalendarDroppedNearTheCornerStaysInsideTheWorkArea)
{
    // The window's top is at 640 and its height 60, so a calendar dropped below the panel would
    // leave the work area, which ends at 700.
    window.move(900, 640);
    Settle();
    QCalendarWidget* calendar = OpenCalendar(3);
    ASSERT_NE(calendar, nullptr);
    const QRect frame = calendar->geometry();
    // QRect::right() and bottom() are the last pixels inside, hence 1023 and 699 for an area of
    // 1024 by 700.
    EXPECT_LE(frame.right(), 1023);
    EXPECT_LE(frame.bottom(), 699);
    EXPECT_GE(frame.left(), 0);
    EXPECT_GE(frame.top(), 0);
}

TEST_F(DatePanelFixture, OpeningOneCalendarClosesTheOtherAndCloseDropDownAnswersWhetherOneWasOpen)
{
    ASSERT_NE(OpenCalendar(2), nullptr);
    ASSERT_NE(OpenCalendar(3), nullptr);
    // Opening the second calendar has closed the first without a date being taken from it, as the
    // count of changes at the end confirms.
    EXPECT_EQ(Date(2).MonthButton()->Calendar(), nullptr);
    EXPECT_TRUE(panel->CloseDropDown());
    Settle();
    EXPECT_EQ(Date(3).MonthButton()->Calendar(), nullptr);
    EXPECT_FALSE(panel->CloseDropDown());
    EXPECT_EQ(changes, 0);
}

// For the created date the text button opens the calendar, where that of the deadline clears or
// sets the date. The field is disabled while its calendar is up and enabled once the choice is
// made.
TEST_F(DatePanelFixture, TheCreatedDateOpensItsCalendarFromTheTextButton)
{
    QTest::mousePress(Date(0).TextButton(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    ASSERT_NE(Date(0).MonthButton()->Calendar(), nullptr);
    EXPECT_FALSE(Date(0).isEnabled());
    QTest::keyClick(&window, Qt::Key_Left);
    // This is the Enter key of the number pad; it takes the day just as Return does.
    QTest::keyClick(&window, Qt::Key_Enter);
    Settle();
    EXPECT_TRUE(Date(0).isEnabled());
    EXPECT_EQ(panel->GetDate(0), kToday - 1);
    EXPECT_EQ(changes, 1);
}

// Clicks on a read-only panel neither change a value nor open a calendar; the same click counts
// again once the state is lifted.
TEST_F(DatePanelFixture, AReadOnlyPanelTakesNoClicks)
{
    panel->SetReadOnly(true);
    ClickProgress();
    ClickText(2);
    EXPECT_EQ(OpenCalendar(2), nullptr);
    EXPECT_EQ(changes, 0);
    panel->SetReadOnly(false);
    ClickProgress();
    EXPECT_EQ(changes, 1);
}

TEST_F(DatePanelFixture, VisibleFieldsHideTheOthers)
{
    panel->SetVisibleFields(ePANEL_PROGRESS | ePANEL_LIMIT);
    // isHidden() asks for the field's own state, where isVisible() would also depend on the
    // widgets around it.
    EXPECT_TRUE(panel->Bar()->IconPanel()->isHidden());
    EXPECT_FALSE(panel->Bar()->ProgressPanel()->isHidden());
    EXPECT_TRUE(Date(0).isHidden());
    EXPECT_TRUE(Date(1).isHidden());
    EXPECT_FALSE(Date(2).isHidden());
    EXPECT_TRUE(Date(3).isHidden());
}

// The panel in a node tab.
class SheetDatesFixture : public testsupport::NoteFixture {};

TEST_F(SheetDatesFixture, TheTabLoadsTheNodesDatesAndWritesTheUsersChangesBack)
{
    T_TreeNode* node = AddPlain("task");
    // The order is created, updated, deadline and completed; the updated and completed dates are
    // left empty.
    node->NodeDate.Dates = {"2026/03/01", "", "2026/04/03", ""};
    node->NodeDate.Progress = 20;
    control->SetDatePanelFlags(T_NoteSheet::kDateOnDeadline);
    int dateChanges = 0;
    control->OnDateChange = [&](T_NoteControl*) { ++dateChanges; };
    ASSERT_EQ(control->ShowNodeActive(node), 0);
    T_NoteSheet& sheet = Sheet(0);
    ASSERT_FALSE(sheet.DateContainer().isHidden());
    T_DatePanelEx& panel = sheet.DatePanel();
    EXPECT_EQ(panel.GetDate(0), Day(2026, 3, 1));
    EXPECT_EQ(panel.GetDate(1), kToday);  // no text: today
    // From 1 April to the deadline of 3 April are 2 days, and a progress of 20 leaves it open.
    EXPECT_EQ(panel.Bar()->DatePanel(3)->Caption(), "<残り 2 日>"_sj);
    EXPECT_EQ(panel.GetProgress(), 20);

    QTest::mouseClick(panel.Bar()->ProgressPanel()->MainButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(node->NodeDate.Progress, 50);
    // A change of the progress writes the dates as well: the updated date, empty in the node and
    // shown as today, now stands there as text. The completed date was 0 and stays empty.
    EXPECT_EQ(node->NodeDate.Dates, (std::array<std::string, 4>{"2026/03/01", "2026/04/01", "2026/04/03", ""}));
    // Progress and dates were written together, but the change is reported once.
    EXPECT_EQ(dateChanges, 1);

    QTest::mouseClick(panel.Bar()->DatePanel(2)->TextButton(), Qt::LeftButton, {}, QPoint(5, 5));
    // The click cleared the deadline, and a date of 0 is written as empty text.
    EXPECT_EQ(node->NodeDate.Dates[R_NodeDate::kDue], "");
    EXPECT_EQ(dateChanges, 2);
}

TEST_F(SheetDatesFixture, AReadOnlyTabHasAReadOnlyPanel)
{
    T_TreeNode* node = AddPlain("task");
    // Set before the node is shown, so that the tab takes the state over while loading and passes
    // it on to its panel.
    node->ReadOnly = true;
    control->SetDatePanelVisible(true);
    ASSERT_EQ(control->ShowNodeActive(node), 0);
    EXPECT_TRUE(Sheet(0).DatePanel().ReadOnly());
}

} // namespace
