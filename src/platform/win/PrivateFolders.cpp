#include "platform/win/PrivateFolders.h"

#include "platform/win/FileDescriptors.h"
#include "platform/win/Files.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win {

namespace {

constexpr const char* kLock = ".lock";
constexpr const char* kNewLock = ".lock-new";

// The names in the folder `dir` (an open descriptor), without "." and "..".
std::vector<std::string> Names(int dir)
{
    std::vector<std::string> names;
    const int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return names;
    DIR* stream = ::fdopendir(copy);
    if (!stream) {
        ::close(copy);
        return names;
    }
    ::rewinddir(stream);
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(stream);
    return names;
}

// Removes everything inside the folder `dir`, never following a symbolic link out of it.
void RemoveContents(int dir)
{
    for (const std::string& name : Names(dir)) {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const FileDescriptor sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.Valid())
                RemoveContents(sub.Get());
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dir, name.c_str(), 0);
        }
    }
}

bool MatchesPattern(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
        return false;
    const std::string_view random = name.substr(prefix.size());
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

} // namespace

PrivateFolder::PrivateFolder(const QByteArray& base, std::string_view prefix)
{
    QByteArray pattern = base + "/" + QByteArray(prefix.data(), static_cast<qsizetype>(prefix.size())) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        // Read before the name is converted: the conversion may make calls that set errno.
        const int error = errno;
        FailWrite(SjisPath(pattern), error);
    }
    nativePath_ = pattern;
    path_ = SjisPath(pattern);

    // The lock is taken before the lock file gets its name, so that a sweep never finds the
    // folder of a living process with its lock file unlocked.
    const FileDescriptor dir(::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    FileDescriptor lock(dir.Valid() ? ::openat(dir.Get(), kNewLock, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                                    : -1);
    if (!lock.Valid() || ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0 ||
        ::renameat(dir.Get(), kNewLock, dir.Get(), kLock) != 0) {
        const int error = errno;
        if (dir.Valid())
            RemoveContents(dir.Get());
        ::rmdir(pattern.constData());
        FailWrite(path_, error);
    }
    lock_ = std::move(lock);
}

PrivateFolder::~PrivateFolder()
{
    // Removed while the lock is still held, so that no sweep works on it at the same time.
    const FileDescriptor dir(::open(nativePath_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.Valid())
        RemoveContents(dir.Get());
    ::rmdir(nativePath_.constData());
}

QByteArray PrivateFolderBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::access(runtime.constData(), W_OK) == 0)
        return runtime;
    return QFile::encodeName(QDir::tempPath());
}

int SweepPrivateFolders(const QByteArray& base, std::string_view prefix)
{
    const FileDescriptor folder(::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        return 0;
    const uid_t me = ::geteuid();
    int removed = 0;
    for (const std::string& name : Names(folder.Get())) {
        if (!MatchesPattern(name, prefix))
            continue;
        struct stat st {};
        if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != me)
            continue;
        const FileDescriptor dir(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!dir.Valid() || ::fstat(dir.Get(), &opened) != 0 || opened.st_dev != st.st_dev ||
            opened.st_ino != st.st_ino || opened.st_uid != me)
            continue;
        // O_NONBLOCK: a pipe planted under the name must not stall the start-up.
        const FileDescriptor lock(::openat(dir.Get(), kLock, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat lockStat {};
        if (!lock.Valid() || ::fstat(lock.Get(), &lockStat) != 0 || !S_ISREG(lockStat.st_mode))
            continue;  // no lock file: nothing shows that its process is gone
        if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;  // its process lives
        RemoveContents(dir.Get());
        if (::unlinkat(folder.Get(), name.c_str(), AT_REMOVEDIR) == 0)
            ++removed;
    }
    return removed;
}

int SweepPrivateFolders(std::string_view prefix)
{
    const QByteArray runtime = PrivateFolderBase();
    const QByteArray temporary = QFile::encodeName(QDir::tempPath());
    int removed = SweepPrivateFolders(runtime, prefix);
    if (temporary != runtime)
        removed += SweepPrivateFolders(temporary, prefix);
    return removed;
}

} // namespace win
