/*
 * Passes one short text between two processes through a POSIX shared-memory object. The writer
 * opens, maps, fills and unmaps the block within each Write and unlinks the object's name when it
 * ends. The reader maps the block once, in its constructor; Request copies the text out, and Clear
 * zeroes the first byte in that same mapping.
 */
#include "platform/win/MailBlock.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Whether an open object is ours to use: owned by this user, reachable by nobody else, and
// large enough to map the block.
bool IsOwnBlock(int fd, bool mayBeEmpty)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return false;
    // Touching mapped pages past the end of the object raises SIGBUS, so a reader needs the full
    // size; a writer may pass an empty object because it sets the size afterwards.
    return mayBeEmpty || st.st_size >= static_cast<off_t>(kMailBlockSize);
}

char* MapBlock(int fd)
{
    void* p = ::mmap(nullptr, kMailBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

} // namespace

std::string MailBlockName()
{
    return "/QuirlBecky-" + std::to_string(::geteuid());
}

TMailBlockWriter::TMailBlockWriter(std::string name) : name_(std::move(name)) {}

TMailBlockWriter::~TMailBlockWriter()
{
    if (created_)
        ::shm_unlink(name_.c_str());
}

bool TMailBlockWriter::Write(std::string_view text)
{
    // The terminator needs a byte too: 1,023 bytes fit, 1,024 do not.
    if (text.size() >= kMailBlockSize || text.find('\0') != std::string_view::npos)
        return false;
    const int fd = ::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool written = false;
    if (IsOwnBlock(fd, true)) {
        created_ = true;  // ours: removed when the writer ends
    }
    if (created_ && ::ftruncate(fd, kMailBlockSize) == 0) {
        if (char* data = MapBlock(fd)) {
            std::memcpy(data, text.data(), text.size());
            data[text.size()] = '\0';
            ::munmap(data, kMailBlockSize);
            written = true;
        }
    }
    ::close(fd);
    return written;
}

TMailBlockReader::TMailBlockReader(const std::string& name)
{
    // Opened for writing as well, because Clear stores into the mapping.
    fd_ = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd_ < 0)
        return;
    if (IsOwnBlock(fd_, false))
        data_ = MapBlock(fd_);
    // Also reached when the object was turned down; Request and Clear then do nothing.
    if (data_ == nullptr) {
        ::close(fd_);
        fd_ = -1;
    }
}

TMailBlockReader::~TMailBlockReader()
{
    if (data_ != nullptr)
        ::munmap(data_, kMailBlockSize);
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::string> TMailBlockReader::Request() const
{
    if (data_ == nullptr || data_[0] == '\0')
        return std::nullopt;
    const void* end = std::memchr(data_, '\0', kMailBlockSize);
    const size_t length = end ? static_cast<const char*>(end) - data_ : kMailBlockSize;
    return std::string(data_, length);
}

void TMailBlockReader::Clear()
{
    if (data_ != nullptr)
        data_[0] = '\0';
}

} // namespace win
