#pragma once
// The class library's timer: while it is enabled and its interval is above 0 it calls OnTimer
// every Interval milliseconds from the event loop. It runs on the program's clock (win::Clock),
// so a test brings its ticks about with win::TFakeClock::Advance instead of waiting.
//
// Enabling a running timer or setting the interval it already has changes nothing, while a new
// interval restarts the count; Restart counts from now again. A timer is made disabled; its owner
// enables it when it is to run.
//
// GUI thread only: another thread posts a call to the GUI thread to touch a timer.

#include "platform/win/Clock.h"

#include <functional>
#include <memory>

namespace vcl {

class TTimer {
public:
    TTimer() = default;
    explicit TTimer(unsigned interval, std::function<void()> onTimer = {});
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool on);
    unsigned Interval() const noexcept { return interval_; }
    void SetInterval(unsigned ms);
    // Disabled, then enabled: the next tick comes a whole interval from now.
    void Restart();
    // Whether a tick is pending: enabled with an interval above 0.
    bool Running() const noexcept { return alarm_ != nullptr; }

    // Called on each tick; it may stop, restart or destroy the timer. No handler: ticks pass
    // unnoticed.
    std::function<void()> OnTimer;
    // Free for the owner's use (the class library's Tag).
    int Tag = 0;

private:
    void Update();
    void Tick();

    unsigned interval_ = 1000;
    bool enabled_ = false;
    std::unique_ptr<win::TAlarm> alarm_;
};

} // namespace vcl
