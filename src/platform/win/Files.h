#pragma once
// Whole-file reads, files replaced atomically, backups, and the messages of file errors.
//
// File names inside the system are code page 932 strings; they become native (UTF-8) paths only
// here, at the file-system call. Failures raise vcl::Exception with a Japanese message that names
// the file and gives the system's reason.

#include "platform/win/FileDescriptors.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// A file name of the system (code page 932) as a native path, and back.
QByteArray NativePath(const std::string& fileName);
std::string SjisPath(const QByteArray& nativePath);

// The system's text for an error number (errno), in code page 932 and in Japanese whatever the
// environment's locale: the C library's Japanese text where the system has its catalogue, else
// the program's own for the common file errors, else the system's text as it stands. Every file
// error message takes its reason from here.
std::string SystemErrorText(int error);
// "ファイル "NAME" を読み込めません。(reason)" and "... に書き込めません。(reason)".
[[noreturn]] void FailRead(const std::string& fileName, int error);
[[noreturn]] void FailWrite(const std::string& fileName, int error);
// The steps after the writing: "ファイル "NAME" をディスクに書き出せません。(reason)" when the sync
// fails, "ファイル "FROM" の名前を "TO" に変更できません。(reason)" when the rename does.
[[noreturn]] void FailFlush(const std::string& fileName, int error);
[[noreturn]] void FailRename(const std::string& from, const std::string& to, int error);

// The bytes of a regular file as they are (ReadOnlyFile::ReadAll); anything else raises the
// read error.
std::string ReadFileBytes(const std::string& fileName);

// True for an existing file (following links); false for a folder or a missing name.
bool FileExists(const std::string& fileName);
// True for an existing folder (following links).
bool DirectoryExists(const std::string& path);
// The folder `path` names, or the nearest folder above it that exists (the path taken as it is
// written, "/" at the top); empty for a relative path none of whose folders exists.
std::string NearestExistingFolder(const std::string& path);
// True when the name stands for anything at all: a file, a folder, a device, a pipe (following
// links).
bool PathExists(const std::string& path);

// True when this user may write the file (its read-only state, as the editor shows it).
bool CanWriteFile(const std::string& fileName);

// Removes the file. Best effort, for clean-up: a failure is left to later steps to meet.
void DeleteFile(const std::string& fileName);

// For steps that must be checked: 0, or the error number of the failure (ENOENT when there was
// nothing to remove or rename). A rename replaces a file of the new name in one step.
int RemoveFile(const std::string& fileName);
int RenameFile(const std::string& from, const std::string& to);

// Makes `folder` with mode 0700 unless it is a folder already (its parent must exist); raises the
// write error.
void MakePrivateFolder(const std::string& folder);

// What decides who may write a file, and whether it is still the file that was seen before.
struct FileStatus {
    unsigned mode = 0;  // permission bits
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t lastWriteSeconds = 0;
    int64_t lastWriteNanoseconds = 0;
    bool readOnlyFileSystem = false;  // mounted read-only: nobody can write it
};
// nullopt when there is no regular file of that name (following links).
std::optional<FileStatus> GetFileStatus(const std::string& fileName);
// The same file with the same size and time of its last write: nobody wrote it in between.
inline bool SameFileState(const FileStatus& a, const FileStatus& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.lastWriteSeconds == b.lastWriteSeconds && a.lastWriteNanoseconds == b.lastWriteNanoseconds;
}

// The effective user and groups of this process.
struct UserIds {
    uint32_t user = 0;
    uint32_t group = 0;
    std::vector<uint32_t> groups;  // the supplementary groups
};
UserIds EffectiveUserIds();

// What the file system keeps of a regular file; times in seconds since 1970 (UTC).
struct FileInfo {
    int64_t size = 0;
    int64_t creationTime = 0;  // the last write time where the file system keeps none
    int64_t lastAccessTime = 0;
    int64_t lastWriteTime = 0;
    bool readOnly = false;  // its owner may not write it
};
// nullopt when there is no regular file of that name.
std::optional<FileInfo> GetFileInfo(const std::string& fileName);
// Best effort, as for a file just made: the times given (a missing one stays), and the read-only
// state (no one may write the file).
void SetFileTimes(const std::string& fileName, std::optional<int64_t> lastAccessTime,
                  std::optional<int64_t> lastWriteTime);
void SetReadOnly(const std::string& fileName);
// Best effort: the owner may write the file again (the other permission bits stay).
void SetWritable(const std::string& fileName);

// Copies `length` bytes of `file` from `offset` into a new file `dest` made with `mode` (an old
// file of that name is removed first). False, with no file left, when `file` does not hold all
// those bytes; write errors raise.
bool CopyToNewFile(const ReadOnlyFile& file, int64_t offset, uint64_t length, const std::string& dest, unsigned mode);

// A file being replaced so that its name holds either the old file or the new one whole, never
// a part: the new bytes go into a temporary file `NAME.$$$` beside the file, which is created
// fresh (a stale one left by a killed save is removed first, never written into), written,
// given its permission bits, synced to the disk, and then renamed over the file. A file reached
// through a symbolic link is replaced at the link's target. Until Commit the temporary file
// stays private to its owner; it then takes the permission bits of the file it replaces (a new
// file: the usual bits under the umask). Without Commit the temporary file is removed and the
// old file stays as it was.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& fileName);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    FileSink& Sink() { return *sink_; }
    const QByteArray& TemporaryPath() const { return temporary_; }
    // The permission bits the file takes at Commit, instead of those of the file it replaces.
    void SetMode(unsigned mode) { mode_ = mode; }
    // `beforeRename`, when given, runs once the temporary file is complete and synced, just before
    // it takes the file's name; an exception from it leaves the old file and removes the new one.
    void Commit(const std::function<void()>& beforeRename = {});

private:
    std::string fileName_;
    QByteArray target_;
    QByteArray temporary_;
    std::optional<unsigned> mode_;
    std::optional<FileSink> sink_;
    bool committed_ = false;
};

// The temporary file a FileReplacement of `fileName` left behind when its process ended before
// Commit or the clean-up (a kill, a crash, a power cut): a regular file, not a link, under the
// name FileReplacement writes. nullopt when there is none.
struct LeftTemporaryFile {
    std::string fileName;
    int64_t size = 0;
    int64_t lastWriteTime = 0;  // seconds since 1970 (UTC)
};
std::optional<LeftTemporaryFile> FindLeftTemporaryFile(const std::string& fileName);

// Renames `from` to `to` unless something of that name exists (EEXIST then): 0, or the error
// number of the failure.
int RenameFileNoReplace(const std::string& from, const std::string& to);

// Replaces the file with `bytes` (see FileReplacement).
void WriteFileAtomic(const std::string& fileName, std::string_view bytes);

// Makes `backupName` hold what `fileName` holds now, without taking `fileName` away: an older
// backup is removed, then the backup becomes a second name of the same file (a hard link), or a
// copy where the file system cannot link. A backup that already is the same file stays as it is.
// The file itself is replaced afterwards by a FileReplacement, which leaves the backup the old
// content.
void BackupFile(const std::string& fileName, const std::string& backupName);

} // namespace win
