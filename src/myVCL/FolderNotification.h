#pragma once
// A worker thread that waits for changes in one folder (the folder of an open notebook, or of
// the copies of attachments being edited) and tells its owner about each.
//
// The notice reaches the owner on the thread that made the watcher (the GUI thread), through
// that thread's event loop, so that its handler may touch timers and widgets; notices that pile
// up while the loop is busy arrive as one. While locked (the owner writes the folder itself)
// changes are dropped, not kept for later: unlocking first takes every change that happened
// while locked. A folder that cannot be watched gives no notices; Stop still ends the thread.

#include "platform/win/ChangeNotification.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

namespace orrelin {

class T_FolderNotification {
public:
    // Made suspended: the owner sets OnChange (and Timeout) and then calls Resume. `folder` is
    // code page 932. To be made, resumed and destroyed on the thread that gets the notices.
    T_FolderNotification(const std::string& folder, bool watchSubtree);
    // Stops the thread and waits for it; notices not yet delivered are dropped.
    ~T_FolderNotification();
    T_FolderNotification(const T_FolderNotification&) = delete;
    T_FolderNotification& operator=(const T_FolderNotification&) = delete;

    // Starts the thread; once only.
    void Resume();
    // Ends the wait at once and the thread with it; no notice is delivered after it.
    void Stop();
    // Waits until the thread has ended (after Stop).
    void WaitFor();

    void Lock();
    void Unlock();
    int LockCount() const { return lockCount_.load(); }

    const std::string& Folder() const { return folder_; }
    // Whether the folder could be watched.
    bool Watching() const { return change_.Valid(); }
    bool Terminated() const { return terminated_.load(); }
    // The thread has left its loop.
    bool Finished() const { return finished_.load(); }
    // How many times changes were taken from the watch, reported or dropped; counted after a
    // notice for them is on its way.
    int ChangeCount() const { return changeCount_.load(); }

    // The longest wait before the watch is looked at again, in ms; -1: no limit. Set before
    // Resume.
    int Timeout = -1;
    // Called on the owner's thread for changes seen while not locked.
    std::function<void(T_FolderNotification*)> OnChange;

private:
    void Execute();
    void Deliver();

    std::string folder_;
    win::TWakeEvent stopEvent_;
    win::TChangeNotification change_;
    std::mutex readMutex_;  // one reader of the watch at a time: the thread, or Unlock
    std::atomic<int> lockCount_{0};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> changeCount_{0};
    std::atomic<bool> pending_{false};  // a notice is on its way to the owner
    std::unique_ptr<QObject> receiver_;  // lives on the owner's thread; takes the notices
    std::thread thread_;
};

} // namespace orrelin
