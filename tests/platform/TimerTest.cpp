/*
 * Checks the timer against a fake clock, so time moves only when a test calls Advance and nothing
 * really waits. Handlers made by Note record a name and the offset from the start, and the tests
 * compare that list with the expected times. Together they fix when the count begins anew, what
 * stopping, destroying or reconfiguring a timer does, also from inside its own handler, and that
 * the date functions read the same clock.
 */
#include "platform/vcl/Timer.h"

#include "platform/vcl/DateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using vcl::TTimer;

namespace {

// A fake clock and the ticks of the timers, as offsets from the start in milliseconds.
struct TimerTest : testing::Test {
    // Members are built in this order, so the fake clock is in place before start reads the tick
    // count.
    win::TFakeClock clock;
    const uint64_t start = win::GetTickCount();
    std::vector<std::pair<std::string, uint64_t>> ticks;

    // The handler keeps the fixture's address and the bare name pointer; literals and timers local
    // to a test meet both lifetimes.
    std::function<void()> Note(const char* name)
    {
        return [this, name] { ticks.emplace_back(name, win::GetTickCount() - start); };
    }
    using Ticks = std::vector<std::pair<std::string, uint64_t>>;
};

} // namespace

TEST_F(TimerTest, TicksEveryIntervalWhileEnabled)
{
    TTimer timer(100, Note("t"));
    EXPECT_FALSE(timer.Enabled());  // made disabled
    clock.Advance(1000);
    EXPECT_TRUE(ticks.empty());

    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
    clock.Advance(99);
    EXPECT_TRUE(ticks.empty());
    // The timer was enabled at 1000 and the clock now reaches 1349. One Advance delivers all three
    // ticks, and each handler sees its own due time, not the end of the jump.
    clock.Advance(250);
    EXPECT_EQ(ticks, (Ticks{{"t", 1100}, {"t", 1200}, {"t", 1300}}));
}

TEST_F(TimerTest, TimersTickInTheOrderTheyFallDue)
{
    TTimer slow(50, Note("slow"));
    TTimer fast(20, Note("fast"));
    slow.SetEnabled(true);
    fast.SetEnabled(true);
    clock.Advance(100);
    // Both timers are due at 100; slow, waiting since 50, ticks before fast, waiting since 80.
    EXPECT_EQ(ticks, (Ticks{{"fast", 20}, {"fast", 40}, {"slow", 50}, {"fast", 60}, {"fast", 80}, {"slow", 100},
                            {"fast", 100}}));
}

TEST_F(TimerTest, StoppedBeforeItIsDueItNeverTicks)
{
    TTimer timer(100, Note("t"));
    timer.SetEnabled(true);
    clock.Advance(99);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    clock.Advance(1000);
    EXPECT_TRUE(ticks.empty());

    // Nor does a timer destroyed while it runs.
    {
        TTimer gone(10, Note("gone"));
        gone.SetEnabled(true);
    }
    clock.Advance(100);
    EXPECT_TRUE(ticks.empty());
    // Stopping and destroying must both withdraw the alarm, not merely ignore it when it comes.
    EXPECT_EQ(clock.PendingAlarms(), 0);
}

TEST_F(TimerTest, RestartAndANewIntervalCountFromNow)
{
    TTimer timer(100, Note("t"));
    timer.SetEnabled(true);
    clock.Advance(80);
    // The restarts come at 80 and 160, so the tick is due at 160 + 100 = 260 and not at 100.
    timer.Restart();  // a burst of restarts gives one tick a whole interval after the last
    clock.Advance(80);
    timer.Restart();
    clock.Advance(99);
    EXPECT_TRUE(ticks.empty());
    clock.Advance(1);
    EXPECT_EQ(ticks, (Ticks{{"t", 260}}));

    // Enabling a running timer or giving it the interval it has changes nothing.
    clock.Advance(50);
    // The clock stands at 310 here. The due time stays 260 + 100 = 360, where a restart would have
    // moved it to 410.
    timer.SetEnabled(true);
    timer.SetInterval(100);
    clock.Advance(50);
    EXPECT_EQ(ticks.back(), (std::pair<std::string, uint64_t>{"t", 360}));

    // A new interval restarts the count.
    clock.Advance(50);
    // The change comes at 410, halfway through the old interval, so the next tick is at 410 + 30 =
    // 440.
    timer.SetInterval(30);
    clock.Advance(29);
    EXPECT_EQ(ticks.size(), 2u);
    clock.Advance(1);
    EXPECT_EQ(ticks.back(), (std::pair<std::string, uint64_t>{"t", 440}));

    // Restart enables a stopped timer.
    timer.SetEnabled(false);
    timer.Restart();
    EXPECT_TRUE(timer.Enabled());
}

TEST_F(TimerTest, IntervalZeroOrNoHandler)
{
    // With interval 0 the timer can be enabled yet not run; giving it a real interval later starts
    // it without another SetEnabled.
    TTimer timer(0, Note("t"));
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.Running());
    clock.Advance(1000);
    EXPECT_TRUE(ticks.empty());
    timer.SetInterval(10);
    EXPECT_TRUE(timer.Running());

    TTimer silent(10);
    silent.SetEnabled(true);
    clock.Advance(25);  // ticks without a handler pass unnoticed
    // The clock is at 1025, so both entries are the first timer's, at 1010 and 1020.
    EXPECT_EQ(ticks.size(), 2u);
    silent.OnTimer = Note("silent");
    clock.Advance(5);
    // Both timers tick at 1030. The check of the last entry relies on silent, which was started
    // second, coming second.
    EXPECT_EQ(ticks.back(), (std::pair<std::string, uint64_t>{"silent", 1030}));
}

TEST_F(TimerTest, TheHandlerMayStopRestartOrDestroyItsTimer)
{
    // A one-shot, as the triple-click and the delayed notices use it.
    TTimer once(50);
    // Disabling the timer inside its handler must also prevent the next round, so there is no tick
    // at 100.
    once.OnTimer = [&] {
        once.SetEnabled(false);
        Note("once")();
    };
    once.SetEnabled(true);

    auto doomed = std::make_unique<TTimer>(30);
    // The reset destroys the timer and the OnTimer it holds while the handler is still running, so
    // it stays the last statement.
    doomed->OnTimer = [&] {
        Note("doomed")();
        doomed.reset();
    };
    doomed->SetEnabled(true);

    TTimer stretching(20);
    // The new interval counts from the current tick: 20, then 20 + 40 = 60, then 60 + 80 = 140.
    // The next would be 140 + 160 = 300, beyond the 200 the clock advances.
    stretching.OnTimer = [&] {
        Note("stretching")();
        stretching.SetInterval(stretching.Interval() * 2);
    };
    stretching.SetEnabled(true);

    clock.Advance(200);
    EXPECT_EQ(ticks, (Ticks{{"stretching", 20}, {"doomed", 30}, {"once", 50}, {"stretching", 60}, {"stretching", 140}}));
    EXPECT_FALSE(once.Enabled());
    EXPECT_EQ(doomed, nullptr);
}

TEST_F(TimerTest, NowFollowsTheClock)
{
    // The time is 100 ms before midnight, so the Advance below must carry over into the next day
    // exactly.
    clock.SetTime(QDateTime(QDate(2026, 4, 1), QTime(23, 59, 59, 900), Qt::LocalTime));
    // In this format mm is the month and nn the minutes.
    EXPECT_EQ(vcl::FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", vcl::Now()), "2026/04/01 23:59:59.900");
    EXPECT_EQ(vcl::Date(), vcl::EncodeDate(2026, 4, 1));
    clock.Advance(100);
    EXPECT_EQ(vcl::Now(), vcl::EncodeDate(2026, 4, 2));
}
