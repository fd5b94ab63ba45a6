#include "platform/vcl/ui/ControlKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

namespace vcl {

namespace {

// While it is installed on the control, the control claims every key offered to the shortcuts:
// Qt then hands the key to the control itself. Filters installed last run first, so this one
// answers before the control's own and before any recorder watching it.
class TShortcutShield final : public QObject {
public:
    explicit TShortcutShield(QObject& control) : control_(&control) { control.installEventFilter(this); }
    ~TShortcutShield() override
    {
        // The key may have closed the control's window.
        if (control_)
            control_->removeEventFilter(this);
    }
    TShortcutShield(const TShortcutShield&) = delete;
    TShortcutShield& operator=(const TShortcutShield&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_ || event->type() != QEvent::ShortcutOverride)
            return false;
        event->accept();
        return true;
    }

private:
    QPointer<QObject> control_;
};

void SendKeyToControl(QObject& control, QKeyEvent& event)
{
    const TShortcutShield shield(control);
    QCoreApplication::sendEvent(&control, &event);
}

} // namespace

void PressKeyOnControl(QObject& control, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    SendKeyToControl(control, press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    SendKeyToControl(control, release);
}

} // namespace vcl
