#pragma once
// The lock a copy of the program holds on a notebook file it may write, so that another copy
// opens the file for reading only. It stands in for the share modes by which the file, held
// open, would keep other writers out: Linux has none, and its advisory lock (flock, taken on a
// descriptor of its own) binds only the programs that ask for it, here the copies of this one.
// Every program else still writes the file freely.

#include "platform/win/FileDescriptors.h"

#include <string>

namespace win {

class FileLock {
public:
    enum class TResult {
        Locked,     // held by this object from now on
        InUse,      // another open of the file holds it (another process, or another FileLock here)
        NotLocked,  // the file cannot be opened, or its file system keeps no such locks
    };

    FileLock() = default;
    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of `fileName` without waiting; a lock held before is let go first.
    TResult Lock(const std::string& fileName);
    void Unlock() { fd_ = FileDescriptor(); }
    bool Locked() const { return fd_.Valid(); }
    // Whether the lock is held on the file that `fileName` names now: a file put in its place
    // since (a save renames a new file over it) is another file.
    bool Holds(const std::string& fileName) const;

private:
    FileDescriptor fd_;
};

// Whether another open of `fileName` holds its FileLock, also one of this process; false when
// the file is missing, cannot be read or its file system keeps no locks.
bool LockedElsewhere(const std::string& fileName);

} // namespace win
