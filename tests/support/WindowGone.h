#pragma once
// A window of a test watched for going away: hidden, or its native window destroyed (as
// QWidget::setWindowFlags does to a shown window, which under X is made again afterwards).

#include <QEvent>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// Counts the times `window` (shown) is hidden or loses its native window.
class TGoneCounter : public QObject {
public:
    explicit TGoneCounter(QWidget& window)
    {
        window.installEventFilter(this);
        window.windowHandle()->installEventFilter(this);
    }
    int gone = 0;       // hidden or destroyed
    int destroyed = 0;  // the native window only

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool destroying = event->type() == QEvent::PlatformSurface
                                && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                                       == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed;
        destroyed += destroying ? 1 : 0;
        gone += destroying || event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

} // namespace testsupport
