#include "platform/win/Files.h"
#include "platform/win/HeldFileStatus.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libintl.h>
#include <optional>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace win {

using namespace literals;

QByteArray NativePath(const std::string& fileName) { return QFile::encodeName(SjisToQString(fileName)); }

std::string SjisPath(const QByteArray& nativePath) { return QStringToSjis(QFile::decodeName(nativePath)); }

namespace {

// The errors a file operation meets most, in Japanese (UTF-8), for a system without the C
// library's Japanese catalogue.
constexpr std::pair<int, const char*> kJapaneseErrors[] = {
    {EPERM, "許可されていない操作です"},
    {ENOENT, "そのようなファイルやディレクトリはありません"},
    {EIO, "入力/出力エラーです"},
    {ENOMEM, "メモリを確保できません"},
    {EACCES, "許可がありません"},
    {EBUSY, "デバイスもしくはリソースがビジー状態です"},
    {EEXIST, "ファイルが存在します"},
    {EXDEV, "無効なクロスデバイスリンクです"},
    {ENOTDIR, "ディレクトリではありません"},
    {EISDIR, "ディレクトリです"},
    {EINVAL, "無効な引数です"},
    {EMFILE, "ファイルを開きすぎです"},
    {ETXTBSY, "テキストファイルがビジー状態です"},
    {EFBIG, "ファイルが大きすぎます"},
    {ENOSPC, "デバイスに空き領域がありません"},
    {EROFS, "読み込み専用ファイルシステムです"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ENOTEMPTY, "ディレクトリは空ではありません"},
    {ELOOP, "シンボリックリンクの階層が多すぎます"},
    {EDQUOT, "ディスク使用量制限を超過しました"},
};

// The C library's Japanese message catalogue, read once; empty when the system has none. It is
// read directly, because the library translates only under a Japanese locale, which a user's
// environment need not have.
const QByteArray& JapaneseCatalogue()
{
    static const QByteArray catalogue = [] {
        const char* folder = ::bindtextdomain("libc", nullptr);
        QFile file(QFile::decodeName(folder ? folder : "/usr/share/locale") + "/ja/LC_MESSAGES/libc.mo");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return catalogue;
}

// The translation of `text` in a GNU message catalogue (sorted originals, binary search); empty
// when the catalogue is damaged or does not hold the text.
std::string CatalogueLookUp(const QByteArray& mo, std::string_view text)
{
    const auto size = static_cast<uint64_t>(mo.size());
    if (size < 20)
        return {};
    auto word = [&](uint64_t at, bool swapped) -> uint64_t {
        if (at + 4 > size)
            return UINT64_MAX;
        uint32_t value = 0;
        std::memcpy(&value, mo.constData() + at, 4);
        return swapped ? __builtin_bswap32(value) : value;
    };
    const bool swapped = word(0, false) != 0x950412deu;
    if (word(0, swapped) != 0x950412deu)
        return {};
    const uint64_t count = word(8, swapped), originals = word(12, swapped), translations = word(16, swapped);
    // The string of table entry `index`: its length, then its offset.
    auto entry = [&](uint64_t table, uint64_t index) -> std::optional<std::string_view> {
        const uint64_t length = word(table + index * 8, swapped), offset = word(table + index * 8 + 4, swapped);
        if (length == UINT64_MAX || offset == UINT64_MAX || offset + length > size)
            return std::nullopt;
        return std::string_view(mo.constData() + offset, length);
    };
    uint64_t low = 0, high = count;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        const std::optional<std::string_view> original = entry(originals, middle);
        if (!original)
            return {};
        const int order = original->compare(text);
        if (order == 0) {
            const std::optional<std::string_view> translation = entry(translations, middle);
            return translation ? std::string(translation->substr(0, translation->find('\0'))) : std::string();
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return {};
}

} // namespace

std::string SystemErrorText(int error)
{
    // The program speaks Japanese whatever the environment's language: the C library's own
    // translation where the system has it, else the program's table.
    if (const char* english = ::strerrordesc_np(error)) {
        if (std::string text = CatalogueLookUp(JapaneseCatalogue(), english); !text.empty())
            return Utf8ToSjis(text);
    }
    for (const auto& [number, text] : kJapaneseErrors)
        if (number == error)
            return Utf8ToSjis(text);
    char buffer[256];
    // The GNU strerror_r: the text may be a static one instead of the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return QStringToSjis(QString::fromLocal8Bit(text));
}

void FailRead(const std::string& fileName, int error)
{
    throw vcl::Exception("ファイル \""_sj + fileName + "\" を読み込めません。("_sj + SystemErrorText(error) + ")");
}

void FailWrite(const std::string& fileName, int error)
{
    throw vcl::Exception("ファイル \""_sj + fileName + "\" に書き込めません。("_sj + SystemErrorText(error) + ")");
}

void FailFlush(const std::string& fileName, int error)
{
    throw vcl::Exception("ファイル \""_sj + fileName + "\" をディスクに書き出せません。("_sj + SystemErrorText(error) + ")");
}

void FailRename(const std::string& from, const std::string& to, int error)
{
    throw vcl::Exception("ファイル \""_sj + from + "\" の名前を \""_sj + to + "\" に変更できません。("_sj +
                         SystemErrorText(error) + ")");
}

namespace {

// The file a symbolic link points to, or `path` itself (also for a dangling link, which is then
// replaced like a missing file).
QByteArray ResolveLink(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.constData(), resolved) == nullptr)
        return path;
    return QByteArray(resolved);
}

// The temporary file of a FileReplacement of the file at `target` (a link's target).
QByteArray TemporaryPathOf(const QByteArray& target) { return target + ".$$$"; }

// The rename is durable only once the folder entry is on the disk. Some file systems refuse to
// sync a folder; the file itself is already complete then, so this step cannot fail the write.
void SyncFolderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid())
        ::fsync(dir.Get());
}

// The permission bits a file made now gets: 0666 under the umask. The umask is read from the
// process status; setting it to learn it would change it for every thread in the meantime, so
// that is done only on a system that does not show it, and with a mask that can only make a
// file made meanwhile more private.
unsigned NewFileMode()
{
    unsigned mask = 0;
    bool found = false;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
    }
    if (!found) {
        mask = ::umask(077);
        ::umask(static_cast<mode_t>(mask));
    }
    return 0666 & ~mask;
}

} // namespace

std::string ReadFileBytes(const std::string& fileName) { return ReadOnlyFile(fileName).ReadAll(); }

bool FileExists(const std::string& fileName)
{
    if (fileName.empty())
        return false;
    struct stat st {};
    return ::stat(NativePath(fileName).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    return ::stat(NativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string NearestExistingFolder(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    while (!folder.empty()) {
        if (DirectoryExists(folder))
            return folder;
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos || folder == "/")
            return {};
        folder.resize(slash == 0 ? 1 : slash);
    }
    return {};
}

bool PathExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    return ::stat(NativePath(path).constData(), &st) == 0;
}

bool CanWriteFile(const std::string& fileName)
{
    return ::access(NativePath(fileName).constData(), W_OK) == 0;
}

void DeleteFile(const std::string& fileName)
{
    ::unlink(NativePath(fileName).constData());
}

int RemoveFile(const std::string& fileName)
{
    return ::unlink(NativePath(fileName).constData()) == 0 ? 0 : errno;
}

int RenameFile(const std::string& from, const std::string& to)
{
    return FileCalls().rename(NativePath(from).constData(), NativePath(to).constData()) == 0 ? 0 : errno;
}

void MakePrivateFolder(const std::string& folder)
{
    const QByteArray native = NativePath(folder);
    if (::mkdir(native.constData(), 0700) == 0)
        return;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    FailWrite(folder, error);
}

namespace {

FileStatus StatusFrom(const struct stat& st)
{
    FileStatus status;
    status.mode = st.st_mode & 07777;
    status.owner = st.st_uid;
    status.group = st.st_gid;
    status.device = st.st_dev;
    status.inode = st.st_ino;
    status.size = st.st_size;
    status.lastWriteSeconds = st.st_mtim.tv_sec;
    status.lastWriteNanoseconds = st.st_mtim.tv_nsec;
    return status;
}

} // namespace

std::optional<FileStatus> GetFileStatus(const std::string& fileName)
{
    const QByteArray native = NativePath(fileName);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStatus status = StatusFrom(st);
    struct statvfs fs {};
    status.readOnlyFileSystem = ::statvfs(native.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
    return status;
}

std::optional<FileStatus> GetFileStatus(const ReadOnlyFile& file)
{
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStatus status = StatusFrom(st);
    struct statvfs fs {};
    status.readOnlyFileSystem = ::fstatvfs(file.Descriptor(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
    return status;
}

UserIds EffectiveUserIds()
{
    UserIds ids;
    ids.user = ::geteuid();
    ids.group = ::getegid();
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i)
            ids.groups.push_back(groups[static_cast<size_t>(i)]);
    }
    return ids;
}

std::optional<FileInfo> GetFileInfo(const std::string& fileName)
{
    struct statx st {};
    if (::statx(AT_FDCWD, NativePath(fileName).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 ||
        !S_ISREG(st.stx_mode))
        return std::nullopt;
    FileInfo info;
    info.size = static_cast<int64_t>(st.stx_size);
    info.creationTime = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
    info.lastAccessTime = st.stx_atime.tv_sec;
    info.lastWriteTime = st.stx_mtime.tv_sec;
    info.readOnly = !(st.stx_mode & S_IWUSR);
    return info;
}

void SetFileTimes(const std::string& fileName, std::optional<int64_t> lastAccessTime,
                  std::optional<int64_t> lastWriteTime)
{
    if (!lastAccessTime && !lastWriteTime)
        return;
    struct timespec times[2];
    times[0].tv_sec = lastAccessTime.value_or(0);
    times[0].tv_nsec = lastAccessTime ? 0 : UTIME_OMIT;
    times[1].tv_sec = lastWriteTime.value_or(0);
    times[1].tv_nsec = lastWriteTime ? 0 : UTIME_OMIT;
    ::utimensat(AT_FDCWD, NativePath(fileName).constData(), times, 0);
}

void SetReadOnly(const std::string& fileName)
{
    const QByteArray native = NativePath(fileName);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        ::chmod(native.constData(), st.st_mode & ~static_cast<mode_t>(0222));
}

void SetWritable(const std::string& fileName)
{
    const QByteArray native = NativePath(fileName);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        ::chmod(native.constData(), (st.st_mode & 07777) | S_IWUSR);
}

bool CopyToNewFile(const ReadOnlyFile& file, int64_t offset, uint64_t length, const std::string& dest, unsigned mode)
{
    const QByteArray native = NativePath(dest);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        FailWrite(dest, errno);
    try {
        FileSink sink(dest, native, mode, true);
        sink.ExpectSize(length);
        if (!sink.CopyFrom(file, offset, length)) {
            ::unlink(native.constData());
            return false;
        }
        sink.Finish(false);
    } catch (...) {
        ::unlink(native.constData());
        throw;
    }
    return true;
}

FileReplacement::FileReplacement(const std::string& fileName) : fileName_(fileName)
{
    if (fileName.empty())
        FailWrite(fileName, ENOENT);
    target_ = ResolveLink(NativePath(fileName));
    temporary_ = TemporaryPathOf(target_);

    struct stat old {};
    if (::stat(target_.constData(), &old) == 0)
        mode_ = old.st_mode & 07777;

    // A temporary file left by a killed save may be read-only or a second name of another file:
    // writing into it would fail or change that file. It is removed, and ours made anew, readable
    // by its owner only while the bytes go in (a new file too: its bits come at Commit).
    if (::unlink(temporary_.constData()) != 0 && errno != ENOENT)
        FailWrite(fileName, errno);
    FileDescriptor fd(::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid())
        FailWrite(fileName, errno);
    sink_.emplace(fileName, std::move(fd));
}

FileReplacement::~FileReplacement()
{
    if (committed_)
        return;
    sink_.reset();
    ::unlink(temporary_.constData());
}

void FileReplacement::Commit(const std::function<void()>& beforeRename)
{
    sink_->SetMode(mode_ ? *mode_ : NewFileMode());
    sink_->Finish(true);
    if (beforeRename)
        beforeRename();
    if (FileCalls().rename(temporary_.constData(), target_.constData()) != 0)
        FailRename(SjisPath(temporary_), fileName_, errno);
    committed_ = true;
    SyncFolderOf(target_);
}

std::optional<LeftTemporaryFile> FindLeftTemporaryFile(const std::string& fileName)
{
    if (fileName.empty())
        return std::nullopt;
    const QByteArray temporary = TemporaryPathOf(ResolveLink(NativePath(fileName)));
    struct stat st {};
    if (::lstat(temporary.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return LeftTemporaryFile{SjisPath(temporary), static_cast<int64_t>(st.st_size), st.st_mtim.tv_sec};
}

int RenameFileNoReplace(const std::string& from, const std::string& to)
{
    const QByteArray source = NativePath(from);
    const QByteArray target = NativePath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        SyncFolderOf(target);
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a second name, which is never made
    // over an existing one, then the first name taken away.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());
        return error;
    }
    SyncFolderOf(target);
    return 0;
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes)
{
    FileReplacement replacement(fileName);
    replacement.Sink().ExpectSize(bytes.size());
    replacement.Sink().Write(bytes);
    replacement.Commit();
}

namespace {

// Link errors after which a copy still makes the backup: another file system, one without
// hard links, or a system that allows links only to the owner's files.
bool CopyInstead(int error)
{
    return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS;
}

} // namespace

void BackupFile(const std::string& fileName, const std::string& backupName)
{
    const QByteArray source = ResolveLink(NativePath(fileName));
    const QByteArray backup = NativePath(backupName);
    struct stat current {};
    if (::stat(source.constData(), &current) != 0)
        FailRead(fileName, errno);
    struct stat existing {};
    if (::lstat(backup.constData(), &existing) == 0 && existing.st_dev == current.st_dev &&
        existing.st_ino == current.st_ino)
        return;  // the backup already holds this file (or is the file itself)

    if (::unlink(backup.constData()) != 0 && errno != ENOENT)
        FailWrite(backupName, errno);
    if (::link(source.constData(), backup.constData()) == 0) {
        SyncFolderOf(backup);
        return;
    }
    if (!CopyInstead(errno))
        FailWrite(backupName, errno);
    // Opened by its own name, which reaches the link's target as the link did: the resolved path
    // may hold characters that code page 932 cannot, and a round trip through it would change it.
    const ReadOnlyFile file(fileName);
    FileReplacement copy(backupName);
    copy.Sink().ExpectSize(static_cast<uint64_t>(file.Size()));
    if (!copy.Sink().CopyFrom(file, 0, static_cast<uint64_t>(file.Size())))
        FailRead(fileName, EIO);  // the file shrank while it was copied
    copy.SetMode(file.Mode());
    copy.Commit();
}

} // namespace win
