/*
 * Hooks a window up to two receiver callbacks, one raising it and one refusing delivery under a
 * modal dialog.
 */
#include "myVCL/ui/InstanceWindow.h"

#include "platform/win/NewInstance.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace orrelin {

void BringWindowForward(QWidget& window)
{
    // Clearing just this bit keeps a maximised window maximised.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void BindInstanceWindow(win::TInstanceReceiver& receiver, QWidget& window)
{
    // The QPointer turns null once the window is destroyed; a later call then does nothing.
    receiver.OnBringForward = [target = QPointer<QWidget>(&window)] {
        if (target)
            BringWindowForward(*target);
    };
    receiver.CanDeliver = [] { return QApplication::activeModalWidget() == nullptr; };
}

} // namespace orrelin
