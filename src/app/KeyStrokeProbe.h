#pragma once
// Whether a key has been pressed since the last question about it, as the help commands ask to
// tell a command run by its key from one chosen in a menu. An application event filter notes
// every key pressed in the program, shortcut keys included (they reach the focused control as a
// shortcut-override event before their action runs).

#include <QObject>

#include <cstdint>

namespace orrelin {

class T_KeyStrokeProbe : public QObject {
public:
    // Watches the application's events while it lives.
    explicit T_KeyStrokeProbe(QObject* parent = nullptr);

    // True when the key with virtual-key code `vk` was pressed since the last call; every call
    // forgets the key pressed so far.
    bool PressedSinceLastQuery(uint8_t vk);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    uint8_t lastKey_ = 0;
};

} // namespace orrelin
