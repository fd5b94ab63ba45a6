#pragma once
// The popup calendar: a borderless window holding only a month calendar. It drops down under a
// menu or a button, closes on a click on a day, on Enter, on Esc or when it loses the focus, and
// tells its owner through its close notice whether a day was chosen. One instance serves the
// whole program (the node list's date columns, the node-title dialog); each user sets the close
// notice before it shows the popup.

#include "dialogs/PopupForm.h"
#include "platform/vcl/DateTime.h"

#include <functional>

class QCalendarWidget;

namespace orrelin {

class TfrmCalendar : public T_PopupForm {
public:
    explicit TfrmCalendar(QWidget* parent = nullptr);

    vcl::TDateTime GetDate() const;
    // A date outside the calendar's range shows today.
    void SetDate(vcl::TDateTime date);
    // Places the popup's top-left corner at `point` (screen coordinates), moved left and up as far
    // as needed to stay within the screen's work area.
    void PlaceAt(QPoint point);
    // Cancelled := true; shown without waiting.
    void ShowPopup();

    // True until a day is clicked or Enter is pressed: the close notice reads it.
    bool Cancelled = true;
    // Free for the user of the popup (the page keeps the date index there).
    int Tag = 0;
    // Raised once each time the popup closes, however it closes.
    std::function<void(TfrmCalendar* sender)> OnClose;

    QCalendarWidget* Calendar() const noexcept { return calendar_; }

protected:
    void PopupClosed() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Choose();

    QCalendarWidget* calendar_;
};

// The program's one popup calendar, made on first use. It has no parent, so that it can drop
// down from any window.
TfrmCalendar& PopupCalendar();

} // namespace orrelin
