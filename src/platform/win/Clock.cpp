#include "platform/win/Clock.h"

#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

namespace win {

namespace {

// An alarm of the system clock: a timer of the event loop owned by the alarm, so that
// destroying the alarm takes the timer away at once (a cancelled alarm holds nothing until its
// time would have come).
class SystemAlarm : public QObject, public TAlarm {
public:
    SystemAlarm(uint64_t ms, std::function<void()> due) : due_(std::move(due))
    {
        const int interval = static_cast<int>(std::min<uint64_t>(ms, INT_MAX));
        // Precise below two seconds, as Qt's single-shot timers: a short delay is meant exactly.
        id_ = startTimer(interval, interval < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    }
    ~SystemAlarm() override
    {
        if (id_ != 0)
            killTimer(id_);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != id_)
            return;
        killTimer(std::exchange(id_, 0));
        // Moved out first: the call may destroy this alarm.
        const std::function<void()> due = std::move(due_);
        if (due)
            due();
    }

private:
    std::function<void()> due_;
    int id_ = 0;
};

class SystemClock : public TClock {
public:
    int64_t SystemTimeMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    uint64_t TickCount() const override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    std::unique_ptr<TAlarm> SetAlarm(uint64_t ms, std::function<void()> due) override
    {
        return std::make_unique<SystemAlarm>(ms, std::move(due));
    }
};

SystemClock& TheSystemClock()
{
    static SystemClock clock;
    return clock;
}

std::atomic<TClock*> g_clock{nullptr};

} // namespace

TClock& Clock()
{
    TClock* clock = g_clock.load(std::memory_order_acquire);
    return clock ? *clock : TheSystemClock();
}

QDateTime GetLocalTime() { return QDateTime::fromMSecsSinceEpoch(Clock().SystemTimeMs(), Qt::LocalTime); }

QDateTime GetSystemTime() { return QDateTime::fromMSecsSinceEpoch(Clock().SystemTimeMs(), Qt::UTC); }

uint64_t GetTickCount() { return Clock().TickCount(); }

// The fake's time and alarms; alarms hold it weakly, so that one outliving its clock is inert.
struct TFakeClock::State {
    struct Entry {
        uint64_t id;
        uint64_t due;
        std::function<void()> call;
    };

    mutable std::mutex mutex;
    int64_t systemMs = 0;
    uint64_t tick = 86'400'000;  // as after a day of uptime, so that differences never go below 0
    uint64_t nextId = 1;
    std::vector<Entry> alarms;

    void Cancel(uint64_t id)
    {
        std::lock_guard lock(mutex);
        std::erase_if(alarms, [id](const Entry& e) { return e.id == id; });
    }
};

namespace {

class FakeAlarm : public TAlarm {
public:
    FakeAlarm(std::weak_ptr<TFakeClock::State> state, uint64_t id) : state_(std::move(state)), id_(id) {}
    ~FakeAlarm() override
    {
        if (auto state = state_.lock())
            state->Cancel(id_);
    }

private:
    std::weak_ptr<TFakeClock::State> state_;
    uint64_t id_;
};

} // namespace

TFakeClock::TFakeClock() : TFakeClock(QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::LocalTime)) {}

TFakeClock::TFakeClock(const QDateTime& localStart) : state_(std::make_shared<State>())
{
    state_->systemMs = localStart.toMSecsSinceEpoch();
    previous_ = g_clock.exchange(this, std::memory_order_acq_rel);
}

TFakeClock::~TFakeClock()
{
    TClock* self = this;
    g_clock.compare_exchange_strong(self, previous_, std::memory_order_acq_rel);
}

int64_t TFakeClock::SystemTimeMs() const
{
    std::lock_guard lock(state_->mutex);
    return state_->systemMs;
}

uint64_t TFakeClock::TickCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->tick;
}

std::unique_ptr<TAlarm> TFakeClock::SetAlarm(uint64_t ms, std::function<void()> due)
{
    std::lock_guard lock(state_->mutex);
    const uint64_t id = state_->nextId++;
    state_->alarms.push_back({id, state_->tick + ms, std::move(due)});
    return std::make_unique<FakeAlarm>(state_, id);
}

void TFakeClock::SetTime(const QDateTime& now)
{
    std::lock_guard lock(state_->mutex);
    state_->systemMs = now.toMSecsSinceEpoch();
}

void TFakeClock::Advance(int64_t ms)
{
    // Keeps the state alive should a call destroy this clock.
    const std::shared_ptr<State> state = state_;
    std::unique_lock lock(state->mutex);
    const uint64_t target = state->tick + static_cast<uint64_t>(std::max<int64_t>(ms, 0));
    auto moveTo = [&state](uint64_t tick) {
        if (tick > state->tick) {
            state->systemMs += static_cast<int64_t>(tick - state->tick);
            state->tick = tick;
        }
    };
    for (;;) {
        auto next = std::min_element(state->alarms.begin(), state->alarms.end(), [](const auto& a, const auto& b) {
            return a.due != b.due ? a.due < b.due : a.id < b.id;
        });
        if (next == state->alarms.end() || next->due > target)
            break;
        std::function<void()> call = std::move(next->call);
        moveTo(next->due);
        state->alarms.erase(next);
        lock.unlock();
        call();
        lock.lock();
    }
    moveTo(target);
}

int TFakeClock::PendingAlarms() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->alarms.size());
}

} // namespace win
