/*
 * Turns inotify events into a single "something changed" answer and lets a thread sleep until
 * there is one. The constructor puts a watch on the folder and, for a subtree, on the folders
 * below it; a map from watch to path lets later events be traced back to a folder. A waiting
 * thread polls the descriptor, then calls ReadChanges, which empties the queue and keeps the map
 * in step with folders that come and go. Until the queue is emptied the descriptor stays readable
 * and the next wait returns at once.
 */
#include "platform/win/ChangeNotification.h"

#include "platform/win/Files.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace win {

namespace {

// Everything that gives a file of the folder a new last-write state, and the folder itself
// going away.
constexpr uint32_t kChangeMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                 | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// The character after the prefix must be a slash: "/a/b" covers "/a/b/c" but not "/a/bc".
bool Below(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
                              && path[folder.size()] == '/');
}

} // namespace

TChangeNotification::TChangeNotification(const std::string& folder, bool watchSubtree) : subtree_(watchSubtree)
{
    const QByteArray native = NativePath(folder);
    if (native.isEmpty())
        return;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return;
    const std::string root(native.constData(), static_cast<size_t>(native.size()));
    const int wd = inotify_add_watch(fd_, root.c_str(), kChangeMask | IN_ONLYDIR);
    if (wd < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    folders_[wd] = root;
    if (!subtree_)
        return;
    std::error_code error;
    std::filesystem::directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            WatchTree(it->path().string());
    }
}

TChangeNotification::~TChangeNotification()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TChangeNotification::WatchTree(const std::string& path)
{
    // The watch comes before the listing, so a folder made meanwhile is either listed or reported.
    // Found both ways, it gets the same watch number again and the map entry is just rewritten.
    const int wd = inotify_add_watch(fd_, path.c_str(), kChangeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0)
        return;
    folders_[wd] = path;
    std::error_code error;
    std::filesystem::directory_iterator it(path, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // Links are not followed, which keeps a link to a parent folder from recursing without
        // end.
        if (it->is_directory(error) && !it->is_symlink(error))
            WatchTree(it->path().string());
    }
}

void TChangeNotification::Unwatch(const std::string& path)
{
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (Below(it->second, path)) {
            // A moved folder keeps its watch in inotify, so it is removed here; otherwise its
            // events would go on arriving under the old path.
            inotify_rm_watch(fd_, it->first);
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TChangeNotification::ReadChanges()
{
    if (fd_ < 0)
        return false;
    bool changed = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // The descriptor does not block, so an empty queue ends the loop with an error from read.
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Advanced before the branches below, as they continue early. The length counts the
            // name's padding: a 16-byte header with len 16 moves on by 32.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events were lost, so a change is assumed.
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;
                continue;
            }
            // Follows the end of a watch, by deletion or by Unwatch; in the latter case the entry
            // is already gone.
            if (event->mask & IN_IGNORED) {
                folders_.erase(event->wd);
                continue;
            }
            changed = true;
            if (!subtree_ || !(event->mask & IN_ISDIR) || event->len == 0)
                continue;
            const auto folder = folders_.find(event->wd);
            // Events queued before Unwatch may still name a dropped watch.
            if (folder == folders_.end())
                continue;
            const std::string path = folder->second + '/' + event->name;
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                WatchTree(path);
            else if (event->mask & IN_MOVED_FROM)
                Unwatch(path);
        }
    }
    return changed;
}

TWakeEvent::TWakeEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TWakeEvent::~TWakeEvent()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TWakeEvent::Set()
{
    // Sets add up in the counter and one read zeroes it: after three Sets, Reset gives true once,
    // then false.
    const uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool TWakeEvent::Reset()
{
    uint64_t value = 0;
    ssize_t length;
    while ((length = ::read(fd_, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return length == sizeof value && value > 0;
}

int WaitForDescriptors(std::span<const int> descriptors, int timeoutMs)
{
    std::vector<pollfd> fds;
    // Negative descriptors keep their place so that the returned index matches the caller's; poll
    // skips them.
    for (const int fd : descriptors)
        fds.push_back({fd, POLLIN, 0});
    using Clock = std::chrono::steady_clock;
    // A fixed deadline keeps signals from prolonging the wait: interrupted after 200 of 500 ms, it
    // goes on for 300.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        const int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return kWaitFailed;
        if (ready == 0)
            return kWaitTimeout;
        for (size_t i = 0; i < fds.size(); ++i) {
            // Data is tested before errors, so a descriptor that hung up with data left still
            // counts as readable.
            if (fds[i].revents & POLLIN)
                return static_cast<int>(i);
            if (fds[i].revents & (POLLERR | POLLNVAL | POLLHUP))
                return kWaitFailed;
        }
    }
}

} // namespace win
