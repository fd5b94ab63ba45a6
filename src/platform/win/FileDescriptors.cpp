/*
 * Moves file bytes between disk and memory over owned descriptors. Reads pass explicit offsets to
 * pread, so duplicated descriptors, which share one file position, do not disturb each other.
 * Opening records size and mode once: ReadAt is bounded by that size, while ReadUpTo and ReadAll
 * go by what the file holds now. The writer gathers pieces in one buffer and sends them on in
 * order through the replaceable call table. Finish must come last, because destroying a sink
 * closes the descriptor without writing what is still buffered.
 */
#include "platform/win/FileDescriptors.h"

#include "platform/win/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace win {

namespace {

TFileCalls g_fileCalls{::write, ::fsync, ::rename};

} // namespace

const TFileCalls& FileCalls() { return g_fileCalls; }

TFileCalls SetFileCalls(const TFileCalls& calls) { return std::exchange(g_fileCalls, calls); }

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileDescriptor::Close()
{
    // The member becomes -1 before the result is known, so the destructor cannot close the same
    // number again, even after an error; by then it could belong to another open file.
    return ::close(std::exchange(fd_, -1)) == 0;
}

ReadOnlyFile::ReadOnlyFile(std::string name, FileDescriptor fd, int64_t size, unsigned mode)
    : name_(std::move(name)), fd_(std::move(fd)), size_(size), mode_(mode)
{
}

ReadOnlyFile::ReadOnlyFile(const std::string& fileName)
{
    auto opened = OpenIfExists(fileName);
    if (!opened)
        FailRead(fileName, ENOENT);
    // Taken over member by member, as move assignment of the whole object is deleted.
    name_ = std::move(opened->name_);
    fd_ = std::move(opened->fd_);
    size_ = opened->size_;
    mode_ = opened->mode_;
}

std::optional<ReadOnlyFile> ReadOnlyFile::OpenIfExists(const std::string& fileName)
{
    // O_NONBLOCK: opening a pipe for reading waits for a writer, and the open must not hang
    // before it can see that the name holds no regular file. It is taken off again for the reads.
    FileDescriptor fd(::open(NativePath(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        // ENOTDIR counts as missing too: in "a.txt/b" with a.txt a plain file, nothing named b can
        // exist.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        FailRead(fileName, errno);
    }
    struct stat st {};
    // Asks the descriptor, not the name, so the checks and the recorded size concern the very file
    // that was opened.
    if (::fstat(fd.Get(), &st) != 0)
        FailRead(fileName, errno);
    if (!S_ISREG(st.st_mode))
        FailRead(fileName, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        FailRead(fileName, errno);
    return ReadOnlyFile(fileName, std::move(fd), static_cast<int64_t>(st.st_size), st.st_mode & 07777);
}

ReadOnlyFile ReadOnlyFile::Duplicate() const
{
    FileDescriptor fd(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
    if (!fd.Valid())
        FailRead(name_, errno);
    return ReadOnlyFile(name_, std::move(fd), size_, mode_);
}

bool ReadOnlyFile::ReadAt(int64_t offset, size_t count, char* out) const
{
    // Subtracting avoids the overflow that offset + count could run into. With size 10, offset 8
    // and count 3, 2 < 3 gives false; offset 10 with count 0 passes. A false from the loop below
    // may leave `out` partly filled.
    if (offset < 0 || offset > size_ || static_cast<uint64_t>(size_ - offset) < count)
        return false;
    while (count > 0) {
        const ssize_t n = ::pread(fd_.Get(), out, count, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FailRead(name_, errno);
        }
        if (n == 0)
            return false;  // the file shrank under us
        out += n;
        offset += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

void ReadOnlyFile::RestrictToOwner()
{
    // `mode_` follows only when the change succeeded, so it keeps matching the file: 0644 becomes
    // 0600.
    if ((mode_ & 077) != 0 && ::fchmod(fd_.Get(), mode_ & ~077u) == 0)
        mode_ &= ~077u;
}

size_t ReadOnlyFile::ReadUpTo(int64_t offset, size_t count, char* out) const
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_.Get(), out + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FailRead(name_, errno);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::string ReadOnlyFile::ReadAll() const
{
    // One byte more than the size, so that a file of that size shows its end by a short read; a
    // file that grew meanwhile is read to its new end.
    std::string bytes(static_cast<size_t>(size_) + 1, '\0');
    size_t used = 0;
    for (;;) {
        used += ReadUpTo(static_cast<int64_t>(used), bytes.size() - used, bytes.data() + used);
        if (used < bytes.size())
            break;
        // Reached only when the buffer is full, so the end is not yet seen. A 5000-byte file shown
        // with size 0 fills 1 byte, grows the buffer to 65536, then reads 4999 more and stops.
        bytes.resize(std::max<size_t>(bytes.size() * 2, 65536));
    }
    bytes.resize(used);
    return bytes;
}

FileView::FileView(const std::string& fileName) : bytes_(ReadOnlyFile(fileName).ReadAll()) {}

namespace {

constexpr size_t kSinkBuffer = size_t{1} << 20;
constexpr size_t kSmallestSinkBuffer = 4096;

FileDescriptor CreateForWriting(const std::string& fileName, const QByteArray& nativePath, unsigned mode, bool exclusive)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
    FileDescriptor fd(::open(nativePath.constData(), flags, mode));
    if (!fd.Valid())
        FailWrite(fileName, errno);
    return fd;
}

} // namespace

FileSink::FileSink(const std::string& fileName, const QByteArray& nativePath, unsigned mode, bool exclusive)
    : FileSink(fileName, CreateForWriting(fileName, nativePath, mode, exclusive))
{
}

FileSink::FileSink(const std::string& fileName, FileDescriptor fd)
    : name_(fileName), fd_(std::move(fd)), capacity_(kSinkBuffer)
{
}

void FileSink::ExpectSize(uint64_t bytes)
{
    // 100 expected bytes give 4096, 300000 give 300000, 5 MiB give 1 MiB. Ignored once the buffer
    // exists, since its length must stay equal to `capacity_`. A wrong estimate costs only extra
    // flushes.
    if (buffer_.empty())
        capacity_ = static_cast<size_t>(std::clamp<uint64_t>(bytes, kSmallestSinkBuffer, kSinkBuffer));
}

char* FileSink::Buffer()
{
    if (buffer_.empty())
        buffer_.resize(capacity_);
    return buffer_.data();
}

void FileSink::Fail(int error)
{
    // Closed before the throw; `error` was passed by value, so a close that changes errno cannot
    // alter the message.
    fd_ = FileDescriptor();
    FailWrite(name_, error);
}

void FileSink::WriteDirect(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = FileCalls().write(fd_.Get(), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        // The system may accept only part of a piece; the loop goes on with the rest.
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void FileSink::Flush()
{
    WriteDirect(buffer_.data(), used_);
    used_ = 0;
}

void FileSink::Write(std::string_view bytes)
{
    // A piece that fills the buffer goes straight on: copying it first would gain nothing.
    if (bytes.size() >= capacity_ - used_) {
        // Earlier bytes go out first to keep the order. With capacity 4096 and 4000 used, 50 bytes
        // are just copied, 96 cause a flush and are then buffered, and 4096 go directly.
        Flush();
        if (bytes.size() >= capacity_) {
            WriteDirect(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(Buffer() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

bool FileSink::CopyFrom(const ReadOnlyFile& file, int64_t offset, uint64_t length)
{
    while (length > 0) {
        if (used_ == capacity_)
            Flush();
        const size_t n = static_cast<size_t>(std::min<uint64_t>(length, capacity_ - used_));
        // On false, earlier rounds may already be in the buffer or the file, so the caller has to
        // discard the output.
        if (!file.ReadAt(offset, n, Buffer() + used_))
            return false;
        used_ += n;
        offset += static_cast<int64_t>(n);
        length -= n;
    }
    return true;
}

void FileSink::SetMode(unsigned mode)
{
    if (::fchmod(fd_.Get(), mode) != 0)
        Fail(errno);
}

void FileSink::Finish(bool flushToDisk)
{
    Flush();
    if (flushToDisk && FileCalls().fsync(fd_.Get()) != 0) {
        // Saved first, because closing the descriptor may overwrite errno.
        const int error = errno;
        fd_ = FileDescriptor();
        FailFlush(name_, error);
    }
    if (!fd_.Close())
        FailWrite(name_, errno);
}

} // namespace win
