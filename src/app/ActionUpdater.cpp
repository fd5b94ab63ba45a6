/*
 * Filters the application's events and turns those that reach the window into action updates. A
 * shortcut-override event updates the matching actions at once, inside the filter, while releases,
 * focus and activation only queue a pass over the tool bars. The flag scheduled_ is true while
 * such a pass waits in the event loop.
 */
#include "app/ActionUpdater.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/vcl/ui/WatchedWidget.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace orrelin {

T_ActionUpdater::T_ActionUpdater(QWidget& window, std::vector<vcl::TActionList*> lists)
    : window_(window), lists_(std::move(lists))
{
    qApp->installEventFilter(this);
}

T_ActionUpdater::~T_ActionUpdater()
{
    // qApp is null once the application object is gone, and then there is no filter left to
    // remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

void T_ActionUpdater::Schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] {
        // Cleared before the pass, so a Schedule call made by an update handler queues another
        // pass instead of being dropped.
        scheduled_ = false;
        UpdateBarActions();
    }), Qt::QueuedConnection);
}

void T_ActionUpdater::UpdateBarActions()
{
    if (!window_.isVisible())
        return;
    for (vcl::TToolBar* bar : window_.findChildren<vcl::TToolBar*>()) {
        if (!bar->isVisible())
            continue;
        // By index: an update handler may change the bar.
        for (int i = 0; i < bar->ButtonCount(); ++i)
            if (vcl::TAction* action = bar->Buttons(i)->Action())
                action->Update();
    }
}

void T_ActionUpdater::UpdateShortcutActions(const QKeyEvent& event)
{
    // The combination includes the modifiers, so Ctrl+S does not update an action bound to plain
    // S.
    const QKeySequence key(event.keyCombination());
    for (vcl::TActionList* list : lists_) {
        for (int i = 0; i < list->Count(); ++i) {
            vcl::TAction* action = list->Actions(i);
            if (action->QtAction()->shortcuts().contains(key))
                action->Update();
        }
    }
}

bool T_ActionUpdater::InWindow(QObject* object) const
{
    QWidget* widget = vcl::WatchedWidget(object);
    // isAncestorOf stops at window borders, so input to a separate dialog owned by the window does
    // not count.
    return widget && (widget == &window_ || window_.isAncestorOf(widget));
}

bool T_ActionUpdater::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (InWindow(watched))
            UpdateShortcutActions(*static_cast<QKeyEvent*>(event));
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        if (InWindow(watched))
            Schedule();
        break;
    default:
        break;
    }
    // The event must go on to its receiver, or Qt would never reach the shortcut match.
    return false;
}

} // namespace orrelin
