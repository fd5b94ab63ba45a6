/*
 * Tests the replaceable clock behind win::GetLocalTime, GetSystemTime and GetTickCount. A
 * TFakeClock takes over these functions for as long as it lives and hands back to the previous
 * clock when destroyed. Advance moves wall time and tick count together and fires the alarms that
 * fall due on the way, while SetTime moves wall time alone. An alarm lives as long as the handle
 * SetAlarm returns, so the tests keep handles in variables even where they don't use them again.
 */
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using win::TFakeClock;

namespace {

// Builds a time in the local zone, the form GetLocalTime returns; months count from 1.
QDateTime Local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

TEST(FakeClock, StandsStillUntilAdvanced)
{
    TFakeClock clock(Local(2026, 4, 1, 23, 59, 59, 500));
    EXPECT_EQ(&win::Clock(), &clock);
    EXPECT_EQ(win::GetLocalTime(), Local(2026, 4, 1, 23, 59, 59, 500));
    EXPECT_EQ(win::GetLocalTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(win::GetSystemTime().timeSpec(), Qt::UTC);
    // QDateTime compares instants, so the UTC and local forms are equal although their time specs
    // differ.
    EXPECT_EQ(win::GetSystemTime(), win::GetLocalTime());  // the same instant
    const uint64_t tick = win::GetTickCount();
    EXPECT_EQ(win::GetTickCount(), tick);

    // 500 ms plus 700 ms carries past midnight: 23:59:59.500 becomes 00:00:00.200 on the next day.
    clock.Advance(700);
    EXPECT_EQ(win::GetLocalTime(), Local(2026, 4, 2, 0, 0, 0, 200));
    EXPECT_EQ(win::GetTickCount(), tick + 700);
    clock.Advance(-5);  // time never goes back
    EXPECT_EQ(win::GetTickCount(), tick + 700);
}

TEST(FakeClock, SettingTheTimeMovesTheWallClockOnly)
{
    // Without an argument the clock starts at 9:00 on 1 April 2026, a default that this test
    // fixes.
    TFakeClock clock;
    EXPECT_EQ(win::GetLocalTime(), Local(2026, 4, 1, 9, 0));
    std::vector<std::string> fired;
    auto alarm = clock.SetAlarm(1000, [&] { fired.push_back("a"); });
    const uint64_t tick = win::GetTickCount();

    // Alarms are measured on the tick count, which stands still here, so neither the jump back nor
    // the one forward brings the alarm nearer. It still needs the full 1000 ms.
    clock.SetTime(Local(2025, 12, 31, 18, 30));
    EXPECT_EQ(win::GetLocalTime(), Local(2025, 12, 31, 18, 30));
    EXPECT_EQ(win::GetTickCount(), tick);
    clock.SetTime(Local(2027, 1, 1, 0, 0));  // a jump forward does not make the alarm due
    EXPECT_TRUE(fired.empty());
    clock.Advance(1000);
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    EXPECT_EQ(win::GetLocalTime(), Local(2027, 1, 1, 0, 0, 1));
}

TEST(FakeClock, AlarmsFireInTheOrderTheyFallDueAndSeeTheirOwnTime)
{
    TFakeClock clock;
    const uint64_t start = win::GetTickCount();
    std::vector<std::pair<std::string, uint64_t>> fired;
    // Records the tick seen inside the callback, which must be the alarm's own due time and not
    // the end of the span being advanced.
    auto note = [&](const char* name) { return [&fired, name] { fired.emplace_back(name, win::GetTickCount()); }; };
    std::vector<std::unique_ptr<win::TAlarm>> alarms;
    alarms.push_back(clock.SetAlarm(300, note("c")));
    alarms.push_back(clock.SetAlarm(100, note("a")));
    alarms.push_back(clock.SetAlarm(200, note("b1")));
    alarms.push_back(clock.SetAlarm(200, note("b2")));  // equal due times: in the order set
    alarms.push_back(clock.SetAlarm(301, note("late")));
    EXPECT_EQ(clock.PendingAlarms(), 5);

    clock.Advance(99);
    EXPECT_TRUE(fired.empty());
    // From 99 to 300 in one step: the alarms at 100, 200, 200 and 300 fire, and the one at 301
    // stays pending.
    clock.Advance(201);  // through 300 exactly
    const std::vector<std::pair<std::string, uint64_t>> expected = {
        {"a", start + 100}, {"b1", start + 200}, {"b2", start + 200}, {"c", start + 300}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(win::GetTickCount(), start + 300);
    EXPECT_EQ(clock.PendingAlarms(), 1);
    clock.Advance(0);
    EXPECT_EQ(fired.size(), 4u);
    clock.Advance(1);
    EXPECT_EQ(fired.back().first, "late");

    // An alarm fires once.
    clock.Advance(10000);
    EXPECT_EQ(fired.size(), 5u);
    EXPECT_EQ(clock.PendingAlarms(), 0);
}

TEST(FakeClock, CancelledAlarmsNeverFire)
{
    TFakeClock clock;
    // The increments 1, 100 and 1000 make the total show which alarms fired; 1 means the kept one
    // alone.
    int fired = 0;
    auto kept = clock.SetAlarm(50, [&] { ++fired; });
    auto dropped = clock.SetAlarm(10, [&] { fired += 100; });
    // An alarm may cancel another that falls due within the same span.
    std::unique_ptr<win::TAlarm> victim = clock.SetAlarm(40, [&] { fired += 1000; });
    // Fires at 20, before the victim's 40, within the same Advance. The pending alarms must
    // therefore be looked up again after each callback.
    auto killer = clock.SetAlarm(20, [&] { victim.reset(); });
    dropped.reset();
    clock.Advance(100);
    EXPECT_EQ(fired, 1);
}

TEST(FakeClock, AnAlarmSetByAnAlarmFiresWithinTheSameSpan)
{
    TFakeClock clock;
    const uint64_t start = win::GetTickCount();
    std::vector<uint64_t> ticks;
    std::unique_ptr<win::TAlarm> alarm;
    // A std::function, because the callback has to name itself to set the next alarm.
    std::function<void()> again = [&] {
        ticks.push_back(win::GetTickCount() - start);
        if (ticks.size() < 10)
            alarm = clock.SetAlarm(30, again);  // replaces (and so destroys) the alarm that is firing
    };
    alarm = clock.SetAlarm(30, again);
    // Each new delay counts from the tick at which the callback runs, giving 30, 60 and 90. The
    // next alarm is due at 120, beyond the span.
    clock.Advance(100);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{30, 60, 90}));
    // A zero delay falls due at once and fires on the next advance, even by nothing.
    auto now = clock.SetAlarm(0, [&] { ticks.push_back(0); });
    clock.Advance(0);
    EXPECT_EQ(ticks.back(), 0u);
}

TEST(FakeClock, FakesNestAndAlarmsOutlivingTheirClockAreInert)
{
    std::unique_ptr<win::TAlarm> orphan;
    {
        TFakeClock outer(Local(2026, 1, 1, 0, 0));
        {
            TFakeClock inner(Local(2030, 6, 1, 12, 0));
            EXPECT_EQ(win::GetLocalTime().date().year(), 2030);
            // The handle is stored outside the block, so it outlives the clock that made it.
            orphan = inner.SetAlarm(10, [] { FAIL() << "an alarm of a dead clock fired"; });
        }
        EXPECT_EQ(&win::Clock(), &outer);
        EXPECT_EQ(win::GetLocalTime().date().year(), 2026);
        // Well past the orphan's delay of 10 ms, yet the outer clock must not fire an alarm it did
        // not set.
        outer.Advance(100);
    }
    orphan.reset();  // cancelling it touches nothing that is gone
    EXPECT_EQ(dynamic_cast<TFakeClock*>(&win::Clock()), nullptr);
}

TEST(SystemClock, ReadsTheSystemTimeAndATickThatNeverGoesBack)
{
    // No fake is alive here, so the real clock answers; its reading must lie between two taken
    // directly from Qt.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = win::GetSystemTime().toMSecsSinceEpoch();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    const uint64_t first = win::GetTickCount();
    // Equality is allowed because both calls may fall within the same tick.
    EXPECT_LE(first, win::GetTickCount());
}
