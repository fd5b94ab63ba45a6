#pragma once
// Lets a widget test's queued calls and timers run: events are processed while the fake clock
// moves on, so that delays (a tree's change delay, a list's selection delay) expire at once.

#include "platform/win/Clock.h"

#include <QCoreApplication>

namespace testsupport {

inline void SettleWidgets(win::TFakeClock& clock)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        clock.Advance(200);
    }
    QCoreApplication::processEvents();
}

} // namespace testsupport
