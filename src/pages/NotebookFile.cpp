/*
 * Saves a notebook with numbered backups and answers the questions around a save. SaveWithBackups
 * is the core: it hands the save function a last step, and that step runs the caller's check and
 * then RotateBackups while the old notebook still has its name. Failures come out as
 * vcl::Exception with the file name and advice added, and a declined save passes through
 * unchanged. A work file left by an earlier save is found, test-loaded and renamed by
 * FindLeftWorkFile, ReadsBackWhole and KeepLeftWorkFile. The remaining functions judge write
 * permission from status bits, compare file stamps to notice a rewrite by another program, and
 * hold the notebook open.
 */
#include "pages/NotebookFile.h"

#include "platform/vcl/Prompter.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/MessageBoxFlags.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace orrelin {

using namespace win::literals;

namespace {

std::string Reason(int error) { return "("_sj + win::SystemErrorText(error) + ")"; }

[[noreturn]] void FailBackup(const std::string& detail)
{
    throw vcl::Exception("バックアップを作成できません。\r\n"_sj + detail);
}

} // namespace

const std::string& SaveElsewhereAdvice()
{
    static const std::string text =
        "編集した内容は失われていません。「ファイル → 名前を付けて保存」で、書き込める別の場所"
        "（別のフォルダやディスク）に保存すれば残せます。"_sj;
    return text;
}

// The number goes after the whole file name: "/a/n.x" with number 1 gives "/a/n.x.bak1", or
// "/b/n.x.bak1" when the backup folder is "/b". With no folder on either side the result stays a
// bare relative name.
std::string BackupName(const std::string& fileName, const std::string& backupFolder, int number)
{
    // "/" is never the second byte of a double-byte character, so a plain search finds it.
    const size_t slash = fileName.rfind('/');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    std::string folder = backupFolder.empty()
                             ? (slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1))
                             : backupFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name + ".bak" + std::to_string(number);
}

// Looks for numbers 1 to 9 whatever the current backup count is, so backups made under a higher
// count are still found. Gaps are skipped. Those beside the notebook come first, then those in the
// backup folder.
std::vector<std::string> ExistingBackups(const std::string& fileName, const std::string& backupFolder)
{
    const auto withoutSlash = [](std::string folder) {
        // Stops at one character so that the root folder "/" does not become empty.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    };
    const size_t slash = fileName.rfind('/');
    // "/a/n.x" gives "/a", "/n.x" gives "/", and a bare name gives an empty string.
    const std::string own = slash == std::string::npos ? std::string() : fileName.substr(0, slash == 0 ? 1 : slash);
    std::vector<std::string> folders{std::string()};
    // The same folder must not be searched twice, or each backup would be listed twice. The
    // comparison is of text, apart from trailing slashes.
    if (!backupFolder.empty() && withoutSlash(backupFolder) != withoutSlash(own))
        folders.push_back(backupFolder);
    std::vector<std::string> found;
    for (const std::string& folder : folders)
        for (int number = 1; number <= 9; ++number)
            if (const std::string name = BackupName(fileName, folder, number); win::FileExists(name))
                found.push_back(name);
    return found;
}

// With count 3: .bak3 is deleted, .bak2 becomes .bak3, .bak1 becomes .bak2, and the notebook as it
// stands is backed up as .bak1. Returns the name of that newest backup. An empty result means that
// no backup was made, because the count is outside 1 to 9 or there is no file yet.
std::string RotateBackups(const std::string& fileName, int count, const std::string& backupFolder)
{
    if (count < 1 || count > 9 || !win::FileExists(fileName))
        return {};

    const std::string oldest = BackupName(fileName, backupFolder, count);
    // A missing oldest backup is normal until the rotation has filled up. With count 1 the loop
    // below does not run, so this removal alone frees the name for the new backup.
    if (const int error = win::RemoveFile(oldest); error != 0 && error != ENOENT)
        FailBackup("ファイル \""_sj + oldest + "\" を削除できません。"_sj + Reason(error));

    // Goes from the highest number down, so each target name was vacated by the step before. Going
    // upward would move .bak1 onto .bak2 before that one had moved on.
    for (int n = count; n >= 2; --n) {
        const std::string from = BackupName(fileName, backupFolder, n - 1);
        const std::string to = BackupName(fileName, backupFolder, n);
        const int error = win::RenameFile(from, to);
        // ENOENT alone does not prove that the source is missing, so its absence is checked too.
        // If the source is still there, the error counts as a failure.
        if (error == ENOENT && !win::FileExists(from))
            continue;  // that number was never made
        if (error != 0)
            FailBackup("ファイル \""_sj + from + "\" を \""_sj + to + "\" に変更できません。"_sj + Reason(error));
    }

    const std::string newest = BackupName(fileName, backupFolder, 1);
    try {
        win::BackupFile(fileName, newest);
    } catch (const vcl::Exception& e) {
        FailBackup(e.Message());
    }
    return newest;
}

namespace {

// `save` writes the new file and runs the step it is given before the file takes the name.
std::string SaveWithBackups(const std::string& fileName, int backupCount, const std::string& backupFolder,
                            const std::function<void()>& beforeReplace,
                            const std::function<void(const std::function<void()>&)>& save)
{
    // The backups move only once the new file is written: a write that fails (a full disk) leaves
    // them as they were. They are in place before the new file takes the name.
    std::string backup;
    try {
        save([&] {
            // Runs before the rotation, so a check that throws here leaves the backups with their
            // numbers.
            if (beforeReplace)
                beforeReplace();
            backup = RotateBackups(fileName, backupCount, backupFolder);
        });
    } catch (const ESaveDeclined&) {
        // Passed on as it is: the user's refusal gets no failure message and no advice.
        throw;
    } catch (const vcl::Exception& e) {
        throw vcl::Exception("ファイル \""_sj + fileName + "\" を保存できません。\r\n"_sj + e.Message() + "\r\n\r\n" +
                             SaveElsewhereAdvice());
    }
    // Only now is backup 1 a file of its own: before, its bits were the notebook's.
    if (!backup.empty())
        win::SetReadOnly(backup);
    return backup;
}

} // namespace

std::string SaveNotebookWithBackups(T_NoteFile& noteFile, const std::string& fileName, const std::string& currentFile,
                                    const TSysOptions& options, const std::string& workFolder, T_TreeNode* root,
                                    int backupCount, const std::string& backupFolder,
                                    const std::function<void()>& beforeReplace)
{
    // The captures by reference hold because SaveWithBackups calls this function before it returns
    // and does not keep it.
    return SaveWithBackups(fileName, backupCount, backupFolder, beforeReplace, [&](const std::function<void()>& last) {
        SaveNotebookFile(noteFile, fileName, currentFile, options, workFolder, root, last);
    });
}

std::string SaveNotebookWithBackupsFrom(T_NoteFile& noteFile, const std::string& fileName,
                                        const std::string& attachmentSource, const TSysOptions& options,
                                        const std::string& workFolder, T_TreeNode* root, int backupCount,
                                        const std::string& backupFolder, const std::function<void()>& beforeReplace)
{
    return SaveWithBackups(fileName, backupCount, backupFolder, beforeReplace, [&](const std::function<void()>& last) {
        SaveNotebookFileFrom(noteFile, fileName, attachmentSource, options, workFolder, root, last);
    });
}

std::optional<R_LeftWorkFile> FindLeftWorkFile(const std::string& notebook)
{
    const std::optional<win::LeftTemporaryFile> left = win::FindLeftTemporaryFile(notebook);
    if (!left)
        return std::nullopt;
    // The last field costs a complete trial load of the work file.
    return R_LeftWorkFile{left->fileName, left->lastWriteTime, ReadsBackWhole(left->fileName)};
}

// Loads the file into a throwaway tree, and counts it as whole when the load succeeds, reports no
// damage, and the attachment area, if there are attachments, shows none either.
bool ReadsBackWhole(const std::string& fileName)
{
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, std::string()));
    T_NoteFile file;
    file.KeepCipherText = true;
    try {
        if (file.LoadFromFile(fileName, root, {}, false) != kLoadOk || !file.Damage.empty())
            return false;
        // Needs the count, the area start and the tree that the load above filled in, so it cannot
        // come earlier.
        return file.AttachCount == 0 || T_AttachmentArea(fileName, file.AttachmentAreaStart).Damage(root).empty();
    } catch (const vcl::Exception&) {
        // Records that run past the end of the file: a write cut short.
        return false;
    }
}

// "/a/n.x" becomes "/a/n.recovered-yyyyMMdd-HHmmss.x" with `time` as local time. From the second
// attempt on, "-2", "-3" and so on go before the extension, which stays last.
std::string RecoveredName(const std::string& notebook, int64_t time, int attempt)
{
    const size_t slash = notebook.rfind('/');
    const size_t dot = notebook.rfind('.');
    // A dot in a folder name, as in "/a.b/n", starts no extension, nor does the leading dot of
    // "/a/.n".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasExt ? notebook.substr(0, dot) : notebook;
    const std::string ext = hasExt ? notebook.substr(dot) : std::string();
    std::string name = stem + ".recovered-" +
                       QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name + ext;
}

std::string KeepLeftWorkFile(const R_LeftWorkFile& left)
{
    // Beside the file the save was writing: the notebook's link's target, for a link.
    constexpr std::string_view kSuffix = ".$$$";
    // The name must end in the suffix and have something before it, since the notebook's name is
    // what remains after cutting it off.
    if (left.FileName.size() <= kSuffix.size() || !left.FileName.ends_with(kSuffix))
        throw std::invalid_argument("KeepLeftWorkFile: no work file name");
    const std::string notebook = left.FileName.substr(0, left.FileName.size() - kSuffix.size());
    constexpr int kAttempts = 100;
    int error = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::string name = RecoveredName(notebook, left.LastWriteTime, attempt);
        // Never replaces a file: a taken name gives EEXIST and the next attempt number is tried.
        // Any other error ends the loop, and so does the hundredth taken name. The last error is
        // then reported.
        error = win::RenameFileNoReplace(left.FileName, name);
        if (error == 0)
            return name;
        if (error != EEXIST)
            break;
    }
    throw vcl::Exception("ファイル \""_sj + left.FileName + "\" の名前を変更できません。"_sj + Reason(error));
}

// Exactly one permission class decides, as in POSIX: owner, else group, else others. With mode
// 0466 the owner is read-only although group and others may write.
bool IsReadOnlyFor(const win::FileStatus& status, const win::UserIds& user)
{
    if (status.readOnlyFileSystem)
        return true;
    // User 0 is not bound by the write bits, so the file counts as read-only here when nobody has
    // one: 0444 does, 0464 does not.
    if (user.user == 0)
        return (status.mode & 0222) == 0;
    if (status.owner == user.user)
        return (status.mode & 0200) == 0;
    const bool member = status.group == user.group ||
                        std::find(user.groups.begin(), user.groups.end(), status.group) != user.groups.end();
    if (member)
        return (status.mode & 0020) == 0;
    return (status.mode & 0002) == 0;
}

bool IsReadOnlyNotebook(const std::string& fileName)
{
    const auto status = win::GetFileStatus(fileName);
    return status && IsReadOnlyFor(*status, win::EffectiveUserIds());
}

// On a read-only file system the bits are not what stops the write, so the answer is false there
// even for mode 0444.
bool ReadOnlyByItsBits(const win::FileStatus& status, const win::UserIds& user)
{
    if (status.readOnlyFileSystem)
        return false;
    return IsReadOnlyFor(status, user);
}

bool ClearingReadOnlyHelps(const std::string& fileName)
{
    const auto status = win::GetFileStatus(fileName);
    if (!status || !ReadOnlyByItsBits(*status, win::EffectiveUserIds()))
        return false;
    // The save writes a new file beside the old one and renames it over; a folder that takes
    // no new file refuses it whatever the old file's bits say.
    const size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
    // Adding a file to a folder takes both write and search permission. AT_EACCESS tests the
    // effective ids, the same ones the bits were judged by above.
    return ::faccessat(AT_FDCWD, win::NativePath(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Device and inode are included so that a file renamed over the old one is noticed even when size
// and time agree.
R_FileStamp StampOf(const win::FileStatus& status)
{
    return R_FileStamp{status.size, status.lastWriteSeconds, status.lastWriteNanoseconds, status.device, status.inode};
}

std::optional<R_FileStamp> RecordFileStamp(const std::string& fileName)
{
    const auto status = win::GetFileStatus(fileName);
    if (!status)
        return std::nullopt;
    return StampOf(*status);
}

// Without a recorded stamp there is nothing to compare, so the answer is false. A file that has
// vanished since counts as rewritten, because an empty stamp differs from the recorded one.
bool FileRewritten(const std::string& fileName, const std::optional<R_FileStamp>& recorded)
{
    if (!recorded)
        return false;
    return RecordFileStamp(fileName) != recorded;
}

void ConfirmOverwriteIfRewritten(const std::string& fileName, const std::optional<R_FileStamp>& recorded)
{
    // The existence check drops the vanished file, which leaves nothing to overwrite.
    if (!FileRewritten(fileName, recorded) || !win::FileExists(fileName))
        return;
    const std::string question = "ファイル \""_sj + fileName + "\" は他のプログラムによって変更されています。\r\n上書きしますか？"_sj;
    // "No" is the default button, and any answer but "Yes" throws. When this runs as the
    // `beforeReplace` step, the throw comes before the backups move.
    if (vcl::MessageBox(question, std::string(), win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) != win::IDYES)
        throw ESaveDeclined();
}

// Returns whether the file is now held. An empty name, a missing file and one that cannot be
// opened all give false without an exception. Opening a second time while one is held is a
// caller's error and throws.
bool T_ShareLock::Open(const std::string& fileName)
{
    if (file_)
        throw std::logic_error("T_ShareLock::Open: the lock is already held");
    if (fileName.empty())
        return false;
    try {
        if (auto opened = win::ReadOnlyFile::OpenIfExists(fileName))
            file_.emplace(std::move(*opened));
    } catch (const vcl::Exception&) {
        // A file that cannot be opened is simply not held.
    }
    return file_.has_value();
}

} // namespace orrelin
