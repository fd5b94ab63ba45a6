#include "platform/win/Files.h"

#include "platform/win/Exception.h"
#include "platform/win/Codepage932.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

QByteArray NativePath(const std::string& fileName) { return QFile::encodeName(SjisToQString(fileName)); }

std::string SystemReason(int error)
{
    return QStringToSjis(QString::fromLocal8Bit(std::strerror(error)));
}

[[noreturn]] void FailRead(const std::string& fileName, int error)
{
    using namespace literals;
    throw vcl::Exception("ファイル \""_sj + fileName + "\" を読み込めません。("_sj + SystemReason(error) + ")");
}

[[noreturn]] void FailWrite(const std::string& fileName, int error)
{
    using namespace literals;
    throw vcl::Exception("ファイル \""_sj + fileName + "\" に書き込めません。("_sj + SystemReason(error) + ")");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closing reports the last deferred write error on some file systems, so it is checked.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

QByteArray ResolveLink(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.constData(), resolved) == nullptr)
        return path;  // a dangling link is replaced like a missing file
    return QByteArray(resolved);
}

// The rename is durable only once the folder entry is on the disk. Some file systems refuse to
// sync a folder; the file itself is already complete then, so this step cannot fail the write.
void SyncFolderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

std::string ReadFileBytes(const std::string& fileName)
{
    FileDescriptor file(::open(NativePath(fileName).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        FailRead(fileName, errno);
    std::string bytes;
    struct stat st {};
    if (::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FailRead(fileName, errno);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

bool FileExists(const std::string& fileName)
{
    if (fileName.empty())
        return false;
    struct stat st {};
    return ::stat(NativePath(fileName).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes)
{
    if (fileName.empty())
        FailWrite(fileName, ENOENT);
    const QByteArray target = ResolveLink(NativePath(fileName));
    const QByteArray temporary = target + ".$$$";

    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;

    FileDescriptor file(::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file.valid())
        FailWrite(fileName, errno);

    const auto fail = [&](int error) {
        if (file.valid())
            file.Close();
        ::unlink(temporary.constData());
        FailWrite(fileName, error);
    };
    if (replacing && ::fchmod(file.get(), old.st_mode & 07777) != 0)
        fail(errno);
    if (!WriteAll(file.get(), bytes))
        fail(errno);
    if (::fsync(file.get()) != 0)
        fail(errno);
    if (!file.Close())
        fail(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        fail(errno);
    SyncFolderOf(target);
}

} // namespace win
