#include "pages/LogPipeCli.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateFolders.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace win::literals;

namespace orrelin {

namespace {

// A write into a FIFO whose reader is gone raises SIGPIPE, which would end the program: the
// signal is blocked for this thread around the write and a signal it caused is taken back.
ssize_t WriteWithoutSigpipe(int fd, std::string_view text)
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    ssize_t written;
    do {
        written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        const timespec none{};
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return written;
}

bool OwnedByUser(const struct stat& st) { return st.st_uid == ::getuid(); }

} // namespace

std::string T_LogPipeCli::PipePath() const
{
    if (PipeName.starts_with('/'))
        return PipeName;
    return win::QStringToSjis(QFile::decodeName(win::PrivateFolderBase())) + "/" + PipeName;
}

bool T_LogPipeCli::Connect()
{
    if (Connected())
        return true;
    if (PipeName.empty())
        throw vcl::Exception("パイプ名が指定されていません。"_sj);
    if (TryOpen())
        return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return TryOpen();
}

// Only a FIFO or a socket of this user is written: never a file, nor a pipe another user has
// put where ours is looked for.
bool T_LogPipeCli::TryOpen()
{
    const QByteArray path = win::NativePath(PipePath());
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !OwnedByUser(st))
        return false;
    if (S_ISFIFO(st.st_mode)) {
        // Without a reader a FIFO does not open for writing at all, rather than blocking. It
        // stays non-blocking: a viewer that stops reading ends the trace instead of stopping
        // the program once the FIFO is full.
        win::FileDescriptor fd(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
        struct stat opened {};
        if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !S_ISFIFO(opened.st_mode) || !OwnedByUser(opened))
            return false;
        handle_ = std::move(fd);
        socket_ = false;
        return true;
    }
    if (S_ISSOCK(st.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (static_cast<size_t>(path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        win::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.Valid() || ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        handle_ = std::move(fd);
        socket_ = true;
        return true;
    }
    return false;
}

bool T_LogPipeCli::Write(std::string_view text)
{
    if (!Connected())
        return false;
    ssize_t written;
    if (socket_) {
        do {
            written = ::send(handle_.Get(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (written < 0 && errno == EINTR);
    } else {
        written = WriteWithoutSigpipe(handle_.Get(), text);
    }
    if (written < 0 || static_cast<size_t>(written) != text.size()) {
        Close();
        return false;
    }
    return true;
}

void T_LogPipeCli::Close()
{
    handle_ = win::FileDescriptor();
    socket_ = false;
}

} // namespace orrelin
