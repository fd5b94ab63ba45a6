#include "dialogs/Calendar.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/Screen.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace orrelin {

TfrmCalendar::TfrmCalendar(QWidget* parent) : T_PopupForm(parent)
{
    setObjectName(QStringLiteral("frmCalendar"));
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("MonthCalendar"));
    calendar_->setMinimumDate(QDate(1, 1, 1));
    calendar_->setMaximumDate(QDate(9999, 12, 31));
    calendar_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    setFocusProxy(calendar_);
    // A day clicked chooses it; Enter in the days ends editing with the highlighted day. Esc, and
    // Enter where the days do not take it, come up to the popup (keyPressEvent).
    connect(calendar_, &QCalendarWidget::clicked, this, vcl::GuardedSlot([this](QDate) { Choose(); }));
    connect(calendar_, &QCalendarWidget::activated, this, vcl::GuardedSlot([this](QDate) { Choose(); }));
    SetDate(vcl::Date());
}

vcl::TDateTime TfrmCalendar::GetDate() const
{
    return std::floor(vcl::QDateTimeToDateTime(QDateTime(calendar_->selectedDate(), QTime(0, 0))));
}

void TfrmCalendar::SetDate(vcl::TDateTime date)
{
    QDate day = vcl::DateTimeToQDateTime(date).date();
    if (!day.isValid())
        day = vcl::DateTimeToQDateTime(vcl::Date()).date();
    calendar_->setSelectedDate(day);
    calendar_->setCurrentPage(day.year(), day.month());
}

void TfrmCalendar::PlaceAt(QPoint point)
{
    adjustSize();
    const vcl::TRect area = vcl::Screen().WorkArea();
    move(std::min(point.x(), area.Right - width()), std::min(point.y(), area.Bottom - height()));
}

void TfrmCalendar::ShowPopup()
{
    Cancelled = true;
    show();
    activateWindow();
    calendar_->setFocus();
}

void TfrmCalendar::Choose()
{
    if (!Open())
        return;
    Cancelled = false;
    close();
}

void TfrmCalendar::showEvent(QShowEvent* event)
{
    // The window is the calendar's size.
    adjustSize();
    T_PopupForm::showEvent(event);
}

void TfrmCalendar::PopupClosed()
{
    if (OnClose)
        OnClose(this);
}

void TfrmCalendar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose();
        return;
    default:
        T_PopupForm::keyPressEvent(event);
    }
}

void TfrmCalendar::changeEvent(QEvent* event)
{
    // Losing the focus to another window closes the popup, cancelled.
    if (event->type() == QEvent::ActivationChange && Open() && isVisible() && !isActiveWindow())
        close();
    T_PopupForm::changeEvent(event);
}

TfrmCalendar& PopupCalendar()
{
    // Qt deletes the windows left at its end; the pointer then lets a later use make a new one.
    static QPointer<TfrmCalendar> calendar;
    if (!calendar)
        calendar = new TfrmCalendar;
    return *calendar;
}

} // namespace orrelin
