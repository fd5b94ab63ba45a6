#pragma once
// Open files held by their descriptors: a file read by position, the whole of a file in memory,
// and a buffered writer. File names are code page 932 strings as everywhere in the
// system; failures raise vcl::Exception with the file error messages of Files.h.

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// The system calls by which files are written, synced to the disk and renamed into place. Tests
// install others (SetFileCalls) to make one step fail as a full or broken disk would; the program
// never changes them, and nothing in a file's content reaches them.
struct TFileCalls {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
const TFileCalls& FileCalls();
// Installs `calls` and returns the ones installed before.
TFileCalls SetFileCalls(const TFileCalls& calls);

// Owns one descriptor and closes it when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now. Closing reports the last deferred write error on some file systems, so a
    // writer checks it: false (with errno set) on such an error.
    bool Close();

private:
    int fd_ = -1;
};

// A regular file opened for reading, read by position.
class ReadOnlyFile {
public:
    // Raises when the file cannot be opened or is no regular file.
    explicit ReadOnlyFile(const std::string& fileName);
    // nullopt when the file does not exist; raises for other failures.
    static std::optional<ReadOnlyFile> OpenIfExists(const std::string& fileName);
    ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
    ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
    // A second descriptor of the same open file, which reads it as this one does (also after
    // another file took its name) and lives on when this one is closed. Raises when the system
    // gives no descriptor.
    ReadOnlyFile Duplicate() const;

    int64_t Size() const { return size_; }
    unsigned Mode() const { return mode_; }  // permission bits
    // Best effort: takes every permission the file gives its group and the other accounts away;
    // the owner's stay.
    void RestrictToOwner();
    int Descriptor() const { return fd_.Get(); }
    const std::string& Name() const { return name_; }
    // Reads exactly `count` bytes at `offset`; false when the file is shorter. Raises on a read
    // error.
    bool ReadAt(int64_t offset, size_t count, char* out) const;
    // Reads up to `count` bytes at `offset` of the file as it is now; fewer only at its end, 0
    // there. Raises on a read error.
    size_t ReadUpTo(int64_t offset, size_t count, char* out) const;
    // The bytes from the start to the end of the file as it is now: a file that grew since it
    // was opened is read whole, and one the system shows without a size (as in /proc) too.
    // Raises on a read error.
    std::string ReadAll() const;

private:
    ReadOnlyFile(std::string name, FileDescriptor fd, int64_t size, unsigned mode);
    std::string name_;
    FileDescriptor fd_;
    int64_t size_ = 0;
    unsigned mode_ = 0;
};

// The whole content of a file, read into memory at once. Raises when the file cannot be opened or
// read. It is read rather than mapped: another process may truncate the file while it is parsed,
// and a mapping would then kill the program (SIGBUS) at the first access past the new end.
class FileView {
public:
    explicit FileView(const std::string& fileName);
    std::string_view Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Writes a file through a buffer of at most 1 MiB, made at the first write that needs it; large
// pieces go straight to the file. Failures raise the write error naming the file; the descriptor
// is closed then.
class FileSink {
public:
    // Creates `nativePath` with the permission bits `mode` (before the umask), never through a
    // symbolic link. `exclusive`: the file must not exist yet; otherwise an existing file is
    // truncated. `fileName` names the file in messages.
    FileSink(const std::string& fileName, const QByteArray& nativePath, unsigned mode, bool exclusive);
    // Writes into a descriptor opened for writing.
    FileSink(const std::string& fileName, FileDescriptor fd);
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // The number of bytes that will be written, where the caller knows it before the first write:
    // a small file then takes a buffer of its own size instead of the whole 1 MiB.
    void ExpectSize(uint64_t bytes);
    void Write(std::string_view bytes);
    // Appends `length` bytes of `file` from `offset`; false when the file does not hold them all.
    bool CopyFrom(const ReadOnlyFile& file, int64_t offset, uint64_t length);
    void SetMode(unsigned mode);
    // Writes out the buffer, optionally syncs the file to the disk, and closes it.
    void Finish(bool flushToDisk);

private:
    void Flush();
    char* Buffer();
    void WriteDirect(const char* data, size_t size);
    [[noreturn]] void Fail(int error);

    std::string name_;
    FileDescriptor fd_;
    std::vector<char> buffer_;  // empty until needed, then `capacity_` bytes
    size_t capacity_;
    size_t used_ = 0;
};

} // namespace win
