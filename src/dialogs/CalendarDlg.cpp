/*
 * Lets the user pick a date and a text format, and turns the two into a string. Prepare puts the
 * calendar on today, the caller reads GetDateText after Execute, and done records the format in
 * the combo box's history when the result is OK. The history itself lives in the combo box's items
 * and passes in and out as comma text.
 */
#include "dialogs/CalendarDlg.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orrelin {

using namespace win::literals;

namespace {
constexpr const char* kDefaultFormat = "yyyy/mm/dd";
// The drop-down count of the format history.
constexpr int kDateHistoryCount = 8;
} // namespace

std::string CalendarDateText(const std::string& format, vcl::TDateTime date)
{
    // The format is free text typed by the user, so a format that raises an exception falls back
    // to the default one instead of failing the caller.
    try {
        return vcl::FormatDateTime(format, date);
    } catch (const std::exception&) {
        return vcl::FormatDateTime(kDefaultFormat, date);
    }
}

TfrmCalendarDlg::TfrmCalendarDlg(QWidget* owner) : T_ModalForm(owner, "日付入力フォーム"_sj, owner)
{
    setObjectName(QStringLiteral("frmCalendarDlg"));
    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("MonthCalendar"));
    Calendar->setMinimumDate(QDate(1, 1, 1));
    Calendar->setMaximumDate(QDate(9999, 12, 31));
    Panel1 = new QWidget(this);
    Label1 = new vcl::TLabel(win::SjisToQString("書式(&D)："_sj), Panel1);
    cmbFormat = new QComboBox(Panel1);
    cmbFormat->setEditable(true);
    // Typed text must not become an item when Enter is pressed; only done adds to the history.
    cmbFormat->setInsertPolicy(QComboBox::NoInsert);
    // Qt drops the items beyond this count, so the history never exceeds eight formats.
    cmbFormat->setMaxCount(kDateHistoryCount);
    cmbFormat->setEditText(QString::fromLatin1(kDefaultFormat));
    Label1->setBuddy(cmbFormat);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(Label1);
    formatRow->addWidget(cmbFormat, 1);
    panel->addLayout(formatRow);
    panel->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Calendar);
    layout->addWidget(Panel1);
    FixSize();
    setTabOrder(Calendar, cmbFormat);
}

vcl::TDateTime TfrmCalendarDlg::GetDate() const
{
    // Built from midnight of the selected day and floored, so the result is a whole day number
    // with no time fraction.
    return std::floor(vcl::QDateTimeToDateTime(QDateTime(Calendar->selectedDate(), QTime(0, 0))));
}

void TfrmCalendarDlg::SetDate(vcl::TDateTime date)
{
    const QDate day = vcl::DateTimeToQDateTime(date).date();
    // An invalid date leaves the selected day and the month shown as they were.
    if (!day.isValid())
        return;
    Calendar->setSelectedDate(day);
    Calendar->setCurrentPage(day.year(), day.month());
}

std::string TfrmCalendarDlg::GetDateText() const
{
    return CalendarDateText(win::QStringToSjis(cmbFormat->currentText()), GetDate());
}

std::string TfrmCalendarDlg::GetFormatHistory() const { return ComboHistoryText(*cmbFormat); }

void TfrmCalendarDlg::SetFormatHistory(const std::string& commaText) { SetComboHistoryText(*cmbFormat, commaText); }

int TfrmCalendarDlg::Execute() { return vcl::RunModal(*this); }

void TfrmCalendarDlg::Prepare()
{
    // This replaces a date set before the dialog is prepared.
    SetDate(vcl::Date());
    Calendar->setFocus();
}

void TfrmCalendarDlg::done(int result)
{
    // A cancelled dialog leaves the history as it was.
    if (result == vcl::mrOk)
        AddComboHistory(*cmbFormat);
    T_ModalForm::done(result);
}

} // namespace orrelin
