#include "platform/win/PrivateFolders.h"

#include "platform/win/FileDescriptors.h"
#include "platform/win/Files.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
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

// An absolute path in its plain form: "/a/b" for "/a//b/"; empty for a relative path, for "/"
// itself and for a path that names "." or "..".
QByteArray PlainPath(const QByteArray& path)
{
    if (!path.startsWith('/'))
        return {};
    QByteArray plain;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty())
            continue;
        if (part == "." || part == "..")
            return {};
        plain += '/' + part;
    }
    return plain;
}

// The private folders this process made, as they were when made. Only these, and folders inside
// them, are ever deleted on request.
struct OwnFolder {
    const PrivateFolder* owner;
    QByteArray path;  // plain
    dev_t device;
    ino_t inode;
    bool removed;  // deleted before its owner went: a folder of that name now is someone else's
};

std::mutex g_ownMutex;
std::vector<OwnFolder> g_ownFolders;

// The folder `dir` holds, opened when it still is the folder that was made.
bool SameFolder(int dir, const OwnFolder& own)
{
    struct stat st {};
    return ::fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == own.device && st.st_ino == own.inode;
}

// Opens `name` in the folder `dir` as a folder, refusing a symbolic link.
FileDescriptor OpenSubfolder(int dir, const char* name)
{
    return FileDescriptor(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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

    struct stat st {};
    if (::fstat(dir.Get(), &st) == 0) {
        const std::lock_guard guard(g_ownMutex);
        g_ownFolders.push_back({this, PlainPath(nativePath_), st.st_dev, st.st_ino, false});
    }
}

PrivateFolder::~PrivateFolder()
{
    std::optional<OwnFolder> own;
    {
        const std::lock_guard guard(g_ownMutex);
        const auto found = std::find_if(g_ownFolders.begin(), g_ownFolders.end(),
                                        [this](const OwnFolder& f) { return f.owner == this; });
        if (found != g_ownFolders.end()) {
            own = *found;
            g_ownFolders.erase(found);
        }
    }
    if (!own || own->removed)
        return;
    // Removed while the lock is still held, so that no sweep works on it at the same time.
    const FileDescriptor dir(::open(nativePath_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.Valid() && SameFolder(dir.Get(), *own)) {
        RemoveContents(dir.Get());
        ::rmdir(nativePath_.constData());
    }
}

bool DeleteOwnFolder(const std::string& path)
{
    const QByteArray plain = PlainPath(NativePath(path));
    if (plain.isEmpty())
        return false;
    // Held throughout, so that the folder's owner cannot go (and its folder with it) meanwhile.
    const std::lock_guard guard(g_ownMutex);
    const auto own = std::find_if(g_ownFolders.begin(), g_ownFolders.end(), [&plain](const OwnFolder& f) {
        return !f.removed && !f.path.isEmpty() &&
               (plain == f.path || (plain.startsWith(f.path) && plain[f.path.size()] == '/'));
    });
    if (own == g_ownFolders.end())
        return false;

    // Walked one name at a time from the folder that holds the private folder, each opened
    // without following a link, so that what is removed is the folder the path names inside ours.
    const qsizetype slash = own->path.lastIndexOf('/');
    FileDescriptor parent(::open(slash == 0 ? "/" : own->path.left(slash).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.Valid())
        return false;
    QByteArray name = own->path.mid(slash + 1);
    FileDescriptor folder = OpenSubfolder(parent.Get(), name.constData());
    if (!folder.Valid() || !SameFolder(folder.Get(), *own))
        return false;
    const QByteArray rest = plain.mid(own->path.size());
    for (const QByteArray& part : rest.split('/')) {
        if (part.isEmpty())
            continue;
        FileDescriptor sub = OpenSubfolder(folder.Get(), part.constData());
        if (!sub.Valid())
            return false;  // missing, no folder, or a symbolic link
        parent = std::move(folder);
        folder = std::move(sub);
        name = part;
    }
    RemoveContents(folder.Get());
    if (::unlinkat(parent.Get(), name.constData(), AT_REMOVEDIR) != 0)
        return false;
    if (rest.isEmpty())
        own->removed = true;
    return true;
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
