#include "platform/win/FileLock.h"

#include "platform/win/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// A descriptor of its own for the lock: a lock belongs to the open file, which a duplicate
// handed elsewhere would share and keep after the page let it go.
FileDescriptor OpenForLock(const std::string& fileName)
{
    // O_NONBLOCK: a pipe under the name would wait for a writer.
    return FileDescriptor(::open(NativePath(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

int FlockRetried(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

FileLock::TResult FileLock::Lock(const std::string& fileName)
{
    Unlock();
    FileDescriptor fd = OpenForLock(fileName);
    if (!fd.Valid())
        return TResult::NotLocked;
    if (FlockRetried(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? TResult::InUse : TResult::NotLocked;
    fd_ = std::move(fd);
    return TResult::Locked;
}

bool FileLock::Holds(const std::string& fileName) const
{
    if (!fd_.Valid())
        return false;
    struct stat held {};
    struct stat named {};
    return ::fstat(fd_.Get(), &held) == 0 && ::stat(NativePath(fileName).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool LockedElsewhere(const std::string& fileName)
{
    const FileDescriptor fd = OpenForLock(fileName);
    // A shared lock asks without standing in the way of another copy that asks the same.
    return fd.Valid() && FlockRetried(fd.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace win
