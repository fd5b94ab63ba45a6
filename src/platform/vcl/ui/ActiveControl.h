#pragma once
// The control a window's commands act on. Worked from the keyboard (Alt, or a title's
// accelerator), Qt's menu bar takes the focus until its menus close; the control the user was
// in stays the window's active control all the while, so that a menu opened by keys shows the
// same commands enabled as one opened with the mouse.

class QWidget;

namespace vcl {

// `form`'s focus widget, or the control the main menu bar took the focus from while the bar
// holds it; null when neither is.
QWidget* ActiveControl(const QWidget& form);

// The application's focus widget, read the same way.
QWidget* ScreenActiveControl();

// Whether `widget`, or the widget it hands its focus to, is the application's active control:
// QWidget::hasFocus read the same way.
bool IsActiveControl(const QWidget& widget);

} // namespace vcl
