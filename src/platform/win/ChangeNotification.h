#pragma once
// Change notification of a folder, and the waiting of a watcher thread on it.
//
// TChangeNotification watches one folder (optionally with every folder below it, also ones made
// later) through inotify. The changes that count are those that give a file a new last-write
// state: written in place, created, deleted, renamed into or out of the folder, replaced by a
// rename (an atomic save), and times set on a file. A folder that cannot be watched gives an
// object without a descriptor that never reports anything.
//
// TWakeEvent is an event another thread sets to end a wait. WaitForDescriptors waits for the
// first of several descriptors to become readable.

#include <map>
#include <span>
#include <string>

namespace win {

class TChangeNotification {
public:
    // `folder` is code page 932. Never raises.
    TChangeNotification(const std::string& folder, bool watchSubtree);
    ~TChangeNotification();
    TChangeNotification(const TChangeNotification&) = delete;
    TChangeNotification& operator=(const TChangeNotification&) = delete;

    bool Valid() const { return fd_ >= 0; }
    // Readable when changes wait; -1 when not valid.
    int Descriptor() const { return fd_; }
    // Takes every change that waits, without blocking: true when any counts. Folders made below
    // a subtree are watched from here on. Not safe to call from two threads at once.
    bool ReadChanges();

private:
    void WatchTree(const std::string& path);
    void Unwatch(const std::string& path);

    int fd_ = -1;
    bool subtree_ = false;
    std::map<int, std::string> folders_;  // watch -> native path
};

// An auto-reset event on an eventfd. Set is safe from any thread.
class TWakeEvent {
public:
    TWakeEvent();
    ~TWakeEvent();
    TWakeEvent(const TWakeEvent&) = delete;
    TWakeEvent& operator=(const TWakeEvent&) = delete;

    bool Valid() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    void Set();
    // Clears the event; true when it was set.
    bool Reset();

private:
    int fd_ = -1;
};

inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// The index of the first readable descriptor (negative descriptors are never readable),
// kWaitTimeout after `timeoutMs` (negative: no limit), or kWaitFailed. A signal does not end
// the wait.
int WaitForDescriptors(std::span<const int> descriptors, int timeoutMs);

} // namespace win
