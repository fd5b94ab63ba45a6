#pragma once
// The page's handling of its notebook file, without any widget: numbered backups, the save that
// puts the new file in place, the read-only decision, the lock held on the file and the stamp
// that tells whether another program rewrote it.

#include "myVCL/Types.h"
#include "platform/win/FileDescriptors.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrelin {

class T_NoteFile;
class T_TreeNode;

// Raised when the user declined a save (No to overwriting a file another program changed): the
// caller stops and shows nothing, since the user already knows why.
class ESaveDeclined : public vcl::Exception {
public:
    ESaveDeclined() : vcl::Exception(std::string()) {}
};

// What a failed save tells the user to do: the edits are still held, and 名前を付けて保存 puts
// them in another place. Every failed save's message ends with it.
const std::string& SaveElsewhereAdvice();

// The name of backup `number` (1 newest .. 9) of `fileName`: in `backupFolder`, or beside the
// file when it is empty.
std::string BackupName(const std::string& fileName, const std::string& backupFolder, int number);

// The backups 1..9 of `fileName` that exist beside it, then those in `backupFolder` (empty, or
// the notebook's own folder: none more), in that order.
std::vector<std::string> ExistingBackups(const std::string& fileName, const std::string& backupFolder);

// Shifts backups 1..count-1 up by one number (the oldest, backup `count`, is dropped) and makes
// backup 1 hold the file as it is now. The file keeps its name all the time: backup 1 becomes a
// second name of it (a copy on another file system), and the save that follows replaces the
// name's content. Returns backup 1's name; empty when `count` is outside 1..9 or the file does
// not exist. A missing backup number is skipped; any other failed step raises vcl::Exception
// naming the step and the system's reason, since going on would keep fewer copies than asked.
std::string RotateBackups(const std::string& fileName, int count, const std::string& backupFolder);

// The page's save: the notebook written to `fileName` + ".$$$" (SaveNotebookFile), then the
// backups (as RotateBackups), then the new file synced and renamed over `fileName`. A failure at
// any step raises vcl::Exception naming the step; `fileName` then still holds the previous file,
// and a failed write leaves the backups as they were.
// Backup 1, once it no longer shares the file, is made read-only. Returns backup 1's name or an
// empty text.
// `beforeReplace`, when given, runs once the new file is written, before the backups move and
// the new file takes the name; an exception from it leaves everything as it was.
std::string SaveNotebookWithBackups(T_NoteFile& noteFile, const std::string& fileName, const std::string& currentFile,
                                    const TSysOptions& options, const std::string& workFolder, T_TreeNode* root,
                                    int backupCount, const std::string& backupFolder,
                                    const std::function<void()>& beforeReplace = {});
// The same with the attachments still in the notebook file taken from `attachmentSource`, a
// "dataFile" the caller prepared (SaveNotebookFileFrom), which is deleted when the save ends.
std::string SaveNotebookWithBackupsFrom(T_NoteFile& noteFile, const std::string& fileName,
                                        const std::string& attachmentSource, const TSysOptions& options,
                                        const std::string& workFolder, T_TreeNode* root, int backupCount,
                                        const std::string& backupFolder, const std::function<void()>& beforeReplace);

// The work file "NAME.$$$" that a save of the notebook `notebook` left beside it when it was
// stopped (the program killed, the machine down) before the new file took the notebook's name.
struct R_LeftWorkFile {
    std::string FileName;
    int64_t LastWriteTime = 0;  // seconds since 1970 (UTC)
    // It reads back as a whole notebook: every node record complete and every stored attachment
    // there. An enciphered one is checked without its password.
    bool Whole = false;
};
// nullopt when the notebook has no such file beside it (its link's target, for a link).
std::optional<R_LeftWorkFile> FindLeftWorkFile(const std::string& notebook);
// Whether `fileName` reads back as a whole notebook (see R_LeftWorkFile::Whole).
bool ReadsBackWhole(const std::string& fileName);
// The name a work file of `notebook` written at `time` (seconds since 1970, shown in local time)
// is kept under: "NAME.recovered-YYYYMMDD-HHMMSS.EXT" beside the notebook, with "-2", "-3", ...
// after the time for `attempt` 2, 3, ... A name no save of the notebook ever writes.
std::string RecoveredName(const std::string& notebook, int64_t time, int attempt = 1);
// Gives the work file `left` a name of its own beside it (RecoveredName of the file the save was
// writing, never over an existing file) and returns that name; raises vcl::Exception when it
// cannot be renamed.
std::string KeepLeftWorkFile(const R_LeftWorkFile& left);

// Whether `user` may not write a file of `status`, by its permission bits as the read-only
// attribute would tell it: the owner's bit for the owner, the group's bit for a member, else the
// others' bit. The superuser writes every file, so for it only a file that nobody may write (no
// write bit at all) counts as read-only. A read-only file system makes every file read-only.
bool IsReadOnlyFor(const win::FileStatus& status, const win::UserIds& user);
// The same for the file `fileName` and this process; false for a missing file.
bool IsReadOnlyNotebook(const std::string& fileName);
// Whether a file of `status` is read-only for `user` by its own permission bits alone, so that
// clearing them lets a save write it: false on a read-only file system, where nothing helps.
bool ReadOnlyByItsBits(const win::FileStatus& status, const win::UserIds& user);
// Whether the read-only question fits a save over `fileName` by this process: the file is
// read-only by its bits (ReadOnlyByItsBits) and its folder takes the new file the save puts in
// its place. Elsewhere the save is tried and fails with the system's reason.
bool ClearingReadOnlyHelps(const std::string& fileName);

// What the page records of its file after a load or a save.
struct R_FileStamp {
    int64_t size = 0;
    int64_t lastWriteSeconds = 0;
    int64_t lastWriteNanoseconds = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const R_FileStamp&) const = default;
};
R_FileStamp StampOf(const win::FileStatus& status);
// nullopt when the file is not there.
std::optional<R_FileStamp> RecordFileStamp(const std::string& fileName);
// True when the file is no longer the one recorded: written in place (size or time), touched,
// replaced by another file under its name, or gone. False when nothing was recorded.
bool FileRewritten(const std::string& fileName, const std::optional<R_FileStamp>& recorded);

// Asks whether to overwrite `fileName` when another program wrote it since `recorded` was taken;
// raises ESaveDeclined when the user says no. Nothing when the file is as recorded.
void ConfirmOverwriteIfRewritten(const std::string& fileName, const std::optional<R_FileStamp>& recorded);

// The notebook file held open for reading while the page may still read attachments from it.
// Linux has no share modes that keep writers out: other copies of the program keep out by the
// page's win::FileLock, and the page checks FileRewritten before it saves for any other program.
class T_ShareLock {
public:
    // Opens the file when it exists; true when it is held afterwards. Opening a held lock is a
    // programming error (std::logic_error).
    bool Open(const std::string& fileName);
    void Close() { file_.reset(); }
    bool IsOpen() const { return file_.has_value(); }
    const win::ReadOnlyFile* File() const { return file_ ? &*file_ : nullptr; }

private:
    std::optional<win::ReadOnlyFile> file_;
};

} // namespace orrelin
