// The timer on the system clock: its ticks come from the event loop.
#include "platform/vcl/Timer.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
