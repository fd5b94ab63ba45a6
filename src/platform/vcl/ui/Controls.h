#pragma once
// What the class library's controls share: the states of a drag over a control, how a control
// answers the request for its context menu, and whether one control lies inside another.

#include "platform/vcl/Geometry.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace vcl {

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// The control's context-menu notice: `doContextPopup(pos, handled)` hears the point in the control
// ((-1, -1) when the menu key asked); unless it handled the notice, `popupMenu` (when there is one)
// pops up at the mouse. The event is always taken, so the parent sees no second request.
template <class DoContextPopup>
void AnswerContextMenu(QContextMenuEvent* event, QMenu* popupMenu, DoContextPopup&& doContextPopup)
{
    const QPoint pos = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->pos();
    bool handled = false;
    doContextPopup(pos, handled);
    if (!handled && popupMenu)
        popupMenu->popup(event->globalPos());
    event->accept();
}

// `widget` is `container` or one of its children at any depth, also across window boundaries
// (unlike QWidget::isAncestorOf, which stops at a window: a drop-down is a window of its own).
inline bool IsWithin(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

// A rectangle of Qt's (left, top, width, height) as the class library's (left, top, right, bottom),
// and back.
inline TRect RectOf(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }
inline QRect QRectOf(const TRect& r) { return {r.Left, r.Top, r.Width(), r.Height()}; }

} // namespace vcl
