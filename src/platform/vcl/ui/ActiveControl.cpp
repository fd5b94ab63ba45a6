/*
 * Both lookups pass Qt's focus widget through one helper, which swaps a focused main menu bar for
 * the widget the bar reports; the comparison first follows focus proxies, because Qt gives the
 * focus to the proxy.
 */
#include "platform/vcl/ui/ActiveControl.h"

#include "platform/vcl/ui/ActionBars.h"

#include <QApplication>

namespace vcl {

namespace {

QWidget* ThroughMenuBar(QWidget* focus)
{
    if (const auto* bar = qobject_cast<const TActionMainMenuBar*>(focus))
        return bar->FocusBeforeKeys();
    return focus;
}

} // namespace

QWidget* ActiveControl(const QWidget& form)
{
    return ThroughMenuBar(form.focusWidget());
}

QWidget* ScreenActiveControl()
{
    return ThroughMenuBar(QApplication::focusWidget());
}

bool IsActiveControl(const QWidget& widget)
{
    const QWidget* target = &widget;
    while (target->focusProxy())
        target = target->focusProxy();
    return target == ScreenActiveControl();
}

} // namespace vcl
