#pragma once
// Lets a widget test's queued calls and timers run: events are processed while the fake clock
// moves on, so that delays (a tree's change delay, a list's selection delay) expire at once.

#include "platform/win/Clock.h"

#include <QCoreApplication>

namespace testsupport {

// Lets the calls that widgets queue to themselves run, `rounds` times over (a queued call may
// queue the next).
inline void Settle(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

inline void SettleWidgets(win::TFakeClock& clock)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        clock.Advance(200);
    }
    QCoreApplication::processEvents();
}

} // namespace testsupport
