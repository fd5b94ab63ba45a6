#pragma once
// What the class library's controls share: the states of a drag over a control, and how a
// control answers the request for its context menu.

#include <QContextMenuEvent>
#include <QMenu>
#include <QPoint>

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

} // namespace vcl
