/*
 * Pairs each showing with one closing notice through a flag set on show and cleared on hide.
 */
#include "dialogs/PopupForm.h"

#include <QKeyEvent>

namespace orrelin {

T_PopupForm::T_PopupForm(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {}

void T_PopupForm::showEvent(QShowEvent* event)
{
    open_ = true;
    QWidget::showEvent(event);
}

void T_PopupForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!open_)
        return;
    // Cleared first, so a nested hide during PopupClosed cannot run it again.
    open_ = false;
    PopupClosed();
}

void T_PopupForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orrelin
