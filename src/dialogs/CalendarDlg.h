#pragma once
// The date-input dialog ("日付入力フォーム"): a month calendar and a format combo box whose items
// are the formats used before. The page inserts the chosen date, formatted, into the editor.

#include "dialogs/ModalForm.h"
#include "platform/vcl/DateTime.h"

#include <string>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace orrelin {

// `date` formatted with `format` (date-time format codes); with "yyyy/mm/dd" when `format` cannot
// be applied.
std::string CalendarDateText(const std::string& format, vcl::TDateTime date);

class TfrmCalendarDlg : public T_ModalForm {
public:
    // Centred over the window of `owner` each time it shows.
    explicit TfrmCalendarDlg(QWidget* owner = nullptr);

    vcl::TDateTime GetDate() const;
    void SetDate(vcl::TDateTime date);
    // The calendar's date formatted with the combo box's text.
    std::string GetDateText() const;
    // The combo box's items as comma text; setting them chooses the first.
    std::string GetFormatHistory() const;
    void SetFormatHistory(const std::string& commaText);

    // Through the prompter; the calendar shows today. On OK the format used moves to the top of
    // the history.
    int Execute();
    void Prepare() override;
    void done(int result) override;

    QCalendarWidget* Calendar;
    QWidget* Panel1;
    QLabel* Label1;
    QComboBox* cmbFormat;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orrelin
