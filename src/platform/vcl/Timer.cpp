#include "platform/vcl/Timer.h"

#include "platform/vcl/Guard.h"

namespace vcl {

TTimer::TTimer(unsigned interval, std::function<void()> onTimer) : OnTimer(std::move(onTimer)), interval_(interval) {}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    Update();
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    Update();
}

void TTimer::Restart()
{
    enabled_ = true;
    Update();
}

void TTimer::Update()
{
    alarm_.reset();
    if (enabled_ && interval_ > 0)
        alarm_ = win::Clock().SetAlarm(interval_, [this] { Tick(); });
}

void TTimer::Tick()
{
    // The next tick is set before the handler runs, so that the handler may stop, restart or
    // destroy the timer; nothing of the timer is touched after it.
    Update();
    if (const std::function<void()> handler = OnTimer)
        Guarded(handler);
}

} // namespace vcl
