// The attachment area of notebooks, the file helpers of the reader and writer, and the private
// work folder.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/Files.h"
#include "storage/FilesDetail.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrelin {

using namespace win::literals;

namespace files {

bool SameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

void HeaderLines::Parse(std::string_view text)
{
    lines_.clear();
    textEmpty_ = text.empty();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const size_t start = i;
        while (i < n && text[i] != '\r' && text[i] != '\n')
            ++i;
        Line line;
        line.text = text.substr(start, i - start);
        const size_t equals = line.text.find('=');
        if (equals != std::string_view::npos) {
            line.name = line.text.substr(0, equals);
            line.value = line.text.substr(equals + 1);
            line.hasName = true;
        }
        lines_.push_back(line);
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
    }
}

std::string_view HeaderLines::Value(std::string_view name) const
{
    for (const Line& line : lines_)
        if (line.hasName && SameAscii(line.name, name))
            return line.value;
    return {};
}

bool HeaderLines::Has(std::string_view name) const
{
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& line) { return line.hasName && SameAscii(line.name, name); });
}

bool HeaderLines::HasLine(std::string_view text) const
{
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) { return SameAscii(line.text, text); });
}

QByteArray NativePath(const std::string& fileName)
{
    return QFile::encodeName(win::SjisToQString(fileName));
}

std::string SjisPath(const QByteArray& nativePath)
{
    return win::QStringToSjis(QFile::decodeName(nativePath));
}

namespace {

std::string SystemReason(int error)
{
    return win::QStringToSjis(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

void FailRead(const std::string& fileName, int error)
{
    throw vcl::Exception("ファイル \""_sj + fileName + "\" を読み込めません。("_sj + SystemReason(error) + ")");
}

void FailWrite(const std::string& fileName, int error)
{
    throw vcl::Exception("ファイル \""_sj + fileName + "\" に書き込めません。("_sj + SystemReason(error) + ")");
}

void FailTruncated()
{
    throw vcl::Exception("ファイルが壊れています。データが途中で終わっています。"_sj);
}

ReadOnlyFile::ReadOnlyFile(const std::string& fileName)
{
    auto opened = OpenIfExists(fileName);
    if (!opened)
        FailRead(fileName, ENOENT);
    std::swap(name_, opened->name_);
    std::swap(fd_, opened->fd_);
    std::swap(size_, opened->size_);
}

std::optional<ReadOnlyFile> ReadOnlyFile::OpenIfExists(const std::string& fileName)
{
    const int fd = ::open(NativePath(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        FailRead(fileName, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        FailRead(fileName, error);
    }
    return ReadOnlyFile(fileName, fd, static_cast<int64_t>(st.st_size));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_)
{
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReadOnlyFile::ReadAt(int64_t offset, size_t count, char* out) const
{
    if (offset < 0 || offset > size_ || static_cast<uint64_t>(size_ - offset) < count)
        return false;
    while (count > 0) {
        const ssize_t n = ::pread(fd_, out, count, offset);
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

FileView::FileView(const std::string& fileName)
{
    const ReadOnlyFile file(fileName);
    const auto size = static_cast<size_t>(file.Size());
    if (size > 0) {
        // Populated at once: a page fault per page costs more than the whole read on some systems.
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.Descriptor(), 0);
        if (map != MAP_FAILED) {
            map_ = map;
            mapSize_ = size;
            bytes_ = std::string_view(static_cast<const char*>(map), size);
            return;
        }
    }
    copy_ = win::ReadFileBytes(fileName);
    bytes_ = copy_;
}

FileView::~FileView()
{
    if (map_)
        ::munmap(map_, mapSize_);
}

std::optional<uint32_t> ByteSource::WordAt(int64_t offset) const
{
    char word[4];
    if (!read(offset, 4, word))
        return std::nullopt;
    return Le32(word);
}

ByteSource ByteSource::Of(std::string_view bytes)
{
    ByteSource source;
    source.size = static_cast<int64_t>(bytes.size());
    source.read = [bytes](int64_t offset, size_t count, char* out) {
        if (offset < 0 || static_cast<uint64_t>(offset) > bytes.size() || bytes.size() - static_cast<size_t>(offset) < count)
            return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    };
    return source;
}

ByteSource ByteSource::Of(const ReadOnlyFile& file)
{
    ByteSource source;
    source.size = file.Size();
    source.read = [&file](int64_t offset, size_t count, char* out) { return file.ReadAt(offset, count, out); };
    return source;
}

int64_t FindAttachmentArea(const ByteSource& bytes)
{
    if (bytes.size <= 8)
        return -1;
    char magic[9];
    if (!bytes.read(0, kNoteFileMagic.size(), magic) || std::string_view(magic, 9) != kNoteFileMagic)
        return -1;
    int64_t pos = static_cast<int64_t>(kNoteFileMagic.size());
    const auto header = bytes.WordAt(pos);
    if (!header)
        return -1;
    pos += 4 + (*header & kLengthMask);
    for (;;) {
        const auto nodeHeader = bytes.WordAt(pos);
        if (!nodeHeader)
            return -1;
        pos += 4;
        if ((*nodeHeader & kLengthMask) == 0)
            return pos;
        pos += *nodeHeader & kLengthMask;
        const auto body = bytes.WordAt(pos);
        if (!body)
            return -1;
        pos += 4 + (*body & kLengthMask);
    }
}

std::optional<AttachmentRecord> FindRecordIn(const ByteSource& bytes, const std::vector<std::string>* lines)
{
    int64_t pos = FindAttachmentArea(bytes);
    if (pos < 0)
        return std::nullopt;
    AttachmentRecord record;
    record.position = pos;
    if (!lines)
        return record;
    HeaderLines header;
    std::string text;
    for (;;) {
        const auto headerLength = bytes.WordAt(pos);
        if (!headerLength || (*headerLength & kLengthMask) == 0)
            return std::nullopt;
        const uint32_t h = *headerLength & kLengthMask;
        if (bytes.size - (pos + 4) < static_cast<int64_t>(h))
            return std::nullopt;
        text.resize(h);
        if (!bytes.read(pos + 4, h, text.data()))
            return std::nullopt;
        header.Parse(text);
        const auto dataLength = bytes.WordAt(pos + 4 + h);
        if (std::all_of(lines->begin(), lines->end(), [&](const std::string& line) { return header.HasLine(line); })) {
            record.position = pos;
            record.header = text;
            record.dataOffset = pos + 8 + h;
            record.dataLength = dataLength.value_or(0);
            record.complete = dataLength && record.dataOffset + static_cast<int64_t>(record.dataLength) <= bytes.size;
            return record;
        }
        if (!dataLength)
            return std::nullopt;
        pos += 8 + h + (*dataLength & kLengthMask);
    }
}

std::string AttachmentName(int32_t number)
{
    return vcl::IntToHex(number, 3);
}

std::vector<std::string> AttachmentLines(int32_t number)
{
    return {"type=Attach", "name=" + AttachmentName(number & R_Attach::kNumberMask)};
}

namespace {

std::string FormatStamp(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!::gmtime_r(&t, &parts))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace

std::optional<FileStamp> StampOf(const QByteArray& nativePath, int64_t* size)
{
    struct statx st {};
    if (::statx(AT_FDCWD, nativePath.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 || !S_ISREG(st.stx_mode))
        return std::nullopt;
    if (size)
        *size = static_cast<int64_t>(st.stx_size);
    FileStamp stamp;
    const auto& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    stamp.creation = FormatStamp(born.tv_sec);
    stamp.lastAccess = FormatStamp(st.stx_atime.tv_sec);
    stamp.lastWrite = FormatStamp(st.stx_mtime.tv_sec);
    stamp.attributes = 0x20;  // archive
    if (!(st.stx_mode & S_IWUSR))
        stamp.attributes |= 0x01;  // read-only
    return stamp;
}

std::optional<int64_t> ParseStampTime(std::string_view text)
{
    int parts[6];
    const char separators[6] = {'/', '/', ' ', ':', ':', '\0'};
    size_t i = 0;
    for (int p = 0; p < 6; ++p) {
        const size_t start = i;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4)
            value = value * 10 + (text[i++] - '0');
        if (i == start)
            return std::nullopt;
        parts[p] = value;
        if (separators[p] != '\0') {
            if (i >= text.size() || text[i] != separators[p])
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size() || parts[0] < 1601 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 ||
        parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
        return std::nullopt;
    struct tm t {};
    t.tm_year = parts[0] - 1900;
    t.tm_mon = parts[1] - 1;
    t.tm_mday = parts[2];
    t.tm_hour = parts[3];
    t.tm_min = parts[4];
    t.tm_sec = parts[5];
    return static_cast<int64_t>(::timegm(&t));
}

void StringSink::CopyFrom(const ReadOnlyFile& file, int64_t offset, uint64_t length)
{
    const size_t start = out.size();
    if (length > static_cast<uint64_t>(std::max<int64_t>(0, file.Size() - offset)))
        FailTruncated();
    out.resize(start + length);
    if (!file.ReadAt(offset, length, out.data() + start))
        FailTruncated();
}

FileSink::FileSink(const std::string& fileName, const QByteArray& nativePath, unsigned mode, bool exclusive)
    : name_(fileName)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
    fd_ = ::open(nativePath.constData(), flags, mode);
    if (fd_ < 0)
        FailWrite(fileName, errno);
    buffer_.resize(size_t{1} << 20);
}

FileSink::~FileSink()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FileSink::Fail(int error)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    FailWrite(name_, error);
}

void FileSink::WriteDirect(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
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
    if (bytes.size() > buffer_.size() - used_) {
        Flush();
        if (bytes.size() >= buffer_.size()) {
            WriteDirect(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FileSink::CopyFrom(const ReadOnlyFile& file, int64_t offset, uint64_t length)
{
    while (length > 0) {
        if (used_ == buffer_.size())
            Flush();
        const size_t n = static_cast<size_t>(std::min<uint64_t>(length, buffer_.size() - used_));
        if (!file.ReadAt(offset, n, buffer_.data() + used_))
            FailTruncated();
        used_ += n;
        offset += static_cast<int64_t>(n);
        length -= n;
    }
}

void FileSink::SetMode(unsigned mode)
{
    if (::fchmod(fd_, mode) != 0)
        Fail(errno);
}

void FileSink::Finish(bool flushToDisk)
{
    Flush();
    if (flushToDisk && ::fsync(fd_) != 0)
        Fail(errno);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        FailWrite(name_, errno);
}

void CopyToNewFile(const ReadOnlyFile& file, int64_t offset, uint64_t length, const std::string& dest, unsigned mode)
{
    const QByteArray native = NativePath(dest);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        FailWrite(dest, errno);
    try {
        FileSink sink(dest, native, mode, true);
        sink.CopyFrom(file, offset, length);
        sink.Finish(false);
    } catch (...) {
        ::unlink(native.constData());
        throw;
    }
}

} // namespace files

// ---------------------------------------------------------------------------------------------

int64_t T_NoteFile::SkipToAttachmentArea(std::string_view bytes)
{
    return files::FindAttachmentArea(files::ByteSource::Of(bytes));
}

int64_t T_NoteFile::FindRecord(const std::string& fileName, const vcl::TStringList* lines)
{
    const auto file = files::ReadOnlyFile::OpenIfExists(fileName);
    if (!file)
        return -1;
    std::vector<std::string> wanted;
    if (lines)
        for (int i = 0; i < lines->Count(); ++i)
            wanted.push_back(lines->Strings(i));
    const auto record = files::FindRecordIn(files::ByteSource::Of(*file), lines ? &wanted : nullptr);
    return record ? record->position : -1;
}

int64_t T_NoteFile::FindAttachment(const std::string& fileName, int32_t number)
{
    vcl::TStringList lines;
    for (const std::string& line : files::AttachmentLines(number))
        lines.Add(line);
    return FindRecord(fileName, &lines);
}

namespace {

// The data of attachment `number`, found and checked; raises when it is not there whole.
files::AttachmentRecord LocateAttachment(const files::ReadOnlyFile& file, int32_t number)
{
    const auto lines = files::AttachmentLines(number);
    auto record = files::FindRecordIn(files::ByteSource::Of(file), &lines);
    if (!record)
        throw vcl::Exception("添付ファイルが見つかりません。"_sj + "\r\n" + file.Name() + " (" +
                             files::AttachmentName(number & R_Attach::kNumberMask) + ")");
    if (!record->complete)
        files::FailTruncated();
    return *record;
}

} // namespace

void T_NoteFile::ExtractAttachment(const std::string& fileName, const std::string& destFile, int32_t number)
{
    const files::ReadOnlyFile file(fileName);
    const files::AttachmentRecord record = LocateAttachment(file, number);
    files::CopyToNewFile(file, record.dataOffset, record.dataLength, destFile, 0666);

    files::HeaderLines header;
    header.Parse(record.header);
    const QByteArray native = files::NativePath(destFile);
    // The creation time cannot be set here; the file keeps the time it was made.
    const auto accessed = files::ParseStampTime(header.Value("LastAccessTime"));
    const auto written = files::ParseStampTime(header.Value("LastWriteTime"));
    if (accessed || written) {
        struct timespec times[2];
        times[0].tv_sec = accessed.value_or(0);
        times[0].tv_nsec = accessed ? 0 : UTIME_OMIT;
        times[1].tv_sec = written.value_or(0);
        times[1].tv_nsec = written ? 0 : UTIME_OMIT;
        ::utimensat(AT_FDCWD, native.constData(), times, 0);
    }
    const int32_t attributes = vcl::StrToIntDef(header.Value("FileAttributes"), 0);
    struct stat st {};
    if ((attributes & 0x01) && ::stat(native.constData(), &st) == 0)
        ::chmod(native.constData(), st.st_mode & ~static_cast<mode_t>(0222));
}

void T_NoteFile::AttachmentToStream(const std::string& fileName, std::string& out, int32_t number)
{
    const files::ReadOnlyFile file(fileName);
    const files::AttachmentRecord record = LocateAttachment(file, number);
    files::StringSink sink;
    sink.out = std::move(out);
    sink.CopyFrom(file, record.dataOffset, record.dataLength);
    out = std::move(sink.out);
}

// ---------------------------------------------------------------------------------------------

T_WorkFolder::T_WorkFolder()
{
    QByteArray base = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (base.isEmpty() || ::stat(base.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(base.constData(), W_OK) != 0)
        base = QFile::encodeName(QDir::tempPath());
    QByteArray pattern = base + "/orrelin-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        files::FailWrite(files::SjisPath(pattern), errno);
    nativePath_ = pattern.toStdString();
    path_ = files::SjisPath(pattern);
}

T_WorkFolder::~T_WorkFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(nativePath_), ignored);
}

void CopyAttachmentToWorkFile(const R_Attach& attach, const std::string& sourceFile, const std::string& sourceWorkFolder,
                              const std::string& destWorkFolder, int32_t newNumber)
{
    const std::string dest = T_NoteFile::AttachmentWorkFileName(destWorkFolder, newNumber);
    if ((attach.Number & R_Attach::kStateMask) == R_Attach::kInWorkFile) {
        const files::ReadOnlyFile work(T_NoteFile::AttachmentWorkFileName(sourceWorkFolder, attach.Number));
        files::CopyToNewFile(work, 0, static_cast<uint64_t>(work.Size()), dest, 0600);
        return;
    }
    const files::ReadOnlyFile file(sourceFile);
    const files::AttachmentRecord record = LocateAttachment(file, attach.Number);
    files::CopyToNewFile(file, record.dataOffset, record.dataLength, dest, 0600);
}

} // namespace orrelin
