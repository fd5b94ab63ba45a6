// The alarms of the system clock and the timer on it: their calls come from the event loop.
#include "platform/vcl/Timer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The timers the event loop holds for Qt's own single-shot timers (children of the dispatcher)
// and for `alarm`.
qsizetype LiveTimers(const win::TAlarm* alarm)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    qsizetype count = 0;
    for (QObject* child : dispatcher->children())
        count += dispatcher->registeredTimers(child).size();
    if (const auto* object = dynamic_cast<const QObject*>(alarm))
        count += dispatcher->registeredTimers(const_cast<QObject*>(object)).size();
    return count;
}

} // namespace

// A timer restarted on every key press sets a new alarm each time; the cancelled ones must not
// pile up in the event loop until their time would have come.
TEST(SystemClockAlarms, ACancelledAlarmHoldsNoTimer)
{
    const qsizetype before = LiveTimers(nullptr);
    std::unique_ptr<win::TAlarm> alarm;
    for (int i = 0; i < 20000; ++i)
        alarm = win::Clock().SetAlarm(600'000, [] { ADD_FAILURE() << "a ten-minute alarm fired"; });
    EXPECT_EQ(LiveTimers(alarm.get()), before + 1);
    alarm.reset();
    EXPECT_EQ(LiveTimers(nullptr), before);
}

TEST(SystemClockAlarms, TheCallMayDestroyItsAlarm)
{
    int calls = 0;
    std::unique_ptr<win::TAlarm> alarm = win::Clock().SetAlarm(1, [&] {
        ++calls;
        alarm.reset();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return alarm == nullptr; }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
}

TEST(TimerOnTheEventLoop, TicksUntilStopped)
{
    int ticks = 0;
    vcl::TTimer timer(1, [&] { ++ticks; });
    timer.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    timer.SetEnabled(false);
    const int stoppedAt = ticks;
    QTest::qWait(20);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(TimerOnTheEventLoop, AHandlerMayDestroyItsTimer)
{
    int ticks = 0;
    auto timer = std::make_unique<vcl::TTimer>(1);
    timer->OnTimer = [&] {
        ++ticks;
        timer.reset();
    };
    timer->SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer == nullptr; }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(ticks, 1);
}
