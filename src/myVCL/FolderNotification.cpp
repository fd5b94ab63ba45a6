#include "myVCL/FolderNotification.h"

#include "platform/vcl/Guard.h"

#include <QMetaObject>
#include <QObject>

#include <array>

namespace orrelin {

T_FolderNotification::T_FolderNotification(const std::string& folder, bool watchSubtree)
    : folder_(folder), change_(folder, watchSubtree), receiver_(std::make_unique<QObject>())
{
}

T_FolderNotification::~T_FolderNotification()
{
    Stop();
    WaitFor();
    // Queued notices for the receiver go with it.
    receiver_.reset();
}

void T_FolderNotification::Resume()
{
    if (thread_.joinable() || finished_.load())
        return;
    if (!stopEvent_.Valid()) {
        // Nothing could ever wake the thread: it is not started.
        terminated_ = true;
        finished_ = true;
        return;
    }
    thread_ = std::thread([this] { Execute(); });
}

void T_FolderNotification::Stop()
{
    terminated_ = true;
    if (stopEvent_.Valid())
        stopEvent_.Set();
}

void T_FolderNotification::WaitFor()
{
    if (thread_.joinable())
        thread_.join();
}

void T_FolderNotification::Lock() { ++lockCount_; }

void T_FolderNotification::Unlock()
{
    // The owner's own writes are done by now and their changes are waiting in the watch: take
    // them while still locked, so that none is reported after the unlock.
    const std::lock_guard<std::mutex> guard(readMutex_);
    if (change_.ReadChanges())
        ++changeCount_;
    --lockCount_;
}

void T_FolderNotification::Execute()
{
    const std::array<int, 2> descriptors{stopEvent_.Descriptor(), change_.Descriptor()};
    while (!terminated_.load()) {
        const int signalled = win::WaitForDescriptors(descriptors, Timeout);
        if (signalled == 1) {
            const std::lock_guard<std::mutex> guard(readMutex_);
            if (!change_.ReadChanges())
                continue;
            if (lockCount_.load() <= 0 && !terminated_.load() && !pending_.exchange(true))
                QMetaObject::invokeMethod(receiver_.get(),
                                          vcl::GuardedSlot([this] { Deliver(); }), Qt::QueuedConnection);
            ++changeCount_;
        } else if (signalled != win::kWaitTimeout) {
            break;  // stopped, or the wait failed
        }
    }
    Stop();
    finished_ = true;
}

void T_FolderNotification::Deliver()
{
    pending_ = false;
    if (terminated_.load() || lockCount_.load() > 0)
        return;
    if (OnChange)
        OnChange(this);
}

} // namespace orrelin
