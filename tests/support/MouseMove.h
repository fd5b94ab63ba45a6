#pragma once
// A mouse move with no button held, delivered straight to the widget. QTest's own move goes
// through the cursor position when it believes no button is held, which the offscreen platform
// does not turn into move events.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

inline void MouseMove(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton,
                      Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &event);
}

} // namespace testsupport
