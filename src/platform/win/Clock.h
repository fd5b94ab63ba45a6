#pragma once
// The one clock of the program: the local and the system time now, a millisecond tick count, and
// alarms that call back after a number of milliseconds. Everything that reads "now" or waits for
// a time to pass goes through it, so that a test can set the time and make it pass at will
// (TFakeClock) instead of waiting.
//
// Reading the clock is safe from any thread; alarms belong to the thread of the event loop.

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>

namespace win {

// A pending call of the clock. Destroying it cancels the call; once the call has been made it
// does nothing.
class TAlarm {
public:
    virtual ~TAlarm() = default;
};

class TClock {
public:
    virtual ~TClock() = default;

    // Milliseconds since 1970-01-01 00:00 UTC. Jumps when the system time is set.
    virtual int64_t SystemTimeMs() const = 0;
    // Milliseconds since an arbitrary start; never goes back.
    virtual uint64_t TickCount() const = 0;
    // Calls `due` once when `ms` milliseconds of tick count have passed: the real clock from the
    // event loop, the fake one from Advance. The call may destroy the alarm, and set new ones.
    virtual std::unique_ptr<TAlarm> SetAlarm(uint64_t ms, std::function<void()> due) = 0;
};

// The clock in use: the system's, or the innermost TFakeClock alive.
TClock& Clock();

// Now as local wall-clock time (Qt::LocalTime) and as UTC (Qt::UTC).
QDateTime GetLocalTime();
QDateTime GetSystemTime();
// The tick count in milliseconds (as GetTickCount64: it does not wrap).
uint64_t GetTickCount();

// A clock that stands still until a test moves it. While it lives it is the clock of the process
// (a fake made inside another hides it until destroyed). Alarms set on it fire only in Advance;
// those still pending when it dies never fire.
class TFakeClock : public TClock {
public:
    // Starts at `localStart`, a local wall-clock time; the default is 2026-04-01 09:00.
    TFakeClock();
    explicit TFakeClock(const QDateTime& localStart);
    ~TFakeClock() override;
    TFakeClock(const TFakeClock&) = delete;
    TFakeClock& operator=(const TFakeClock&) = delete;

    int64_t SystemTimeMs() const override;
    uint64_t TickCount() const override;
    std::unique_ptr<TAlarm> SetAlarm(uint64_t ms, std::function<void()> due) override;

    // Sets the wall clock, as a user setting the system time would: the tick count and the
    // alarms are not moved.
    void SetTime(const QDateTime& now);
    // Lets `ms` milliseconds pass (a negative value counts as 0). Alarms due by then fire in the
    // order of their due times (in the order they were set when equal), each seeing the clock at
    // its own due time; alarms that a call sets fire too when they fall due within the span.
    void Advance(int64_t ms);
    // Alarms set and neither fired nor cancelled.
    int PendingAlarms() const;

    struct State;  // the time and the alarms, shared with the alarms set

private:
    std::shared_ptr<State> state_;
    TClock* previous_;
};

} // namespace win
