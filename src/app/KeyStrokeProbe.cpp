/*
 * The event filter writes the newest non-modifier key into a single byte, and the query compares
 * and clears it, so an earlier key is lost once another follows.
 */
#include "app/KeyStrokeProbe.h"

#include "platform/vcl/ShortCuts.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace orrelin {

T_KeyStrokeProbe::T_KeyStrokeProbe(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool T_KeyStrokeProbe::PressedSinceLastQuery(uint8_t vk)
{
    // Zero stands for no key, so asking about 0 gives false even when nothing has been pressed.
    const bool pressed = vk != 0 && lastKey_ == vk;
    lastKey_ = 0;
    return pressed;
}

bool T_KeyStrokeProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A modifier alone is not the key of a shortcut: Ctrl+F1 keeps F1.
        if (const uint8_t vk = vcl::VirtualKeyOfQtKey(key->key(), key->modifiers() & Qt::KeypadModifier);
            vk != 0 && vk != 0x10 && vk != 0x11 && vk != 0x12)
            lastKey_ = vk;
    }
    // The base filter returns false, so the watched object still receives the key.
    return QObject::eventFilter(watched, event);
}

} // namespace orrelin
