#include "platform/win/FileCopy.h"

#include "platform/win/Files.h"

#include <cerrno>
#include <sys/stat.h>

namespace win {

void ClearReadOnly(const std::string& fileName)
{
    const QByteArray native = NativePath(fileName);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && !(st.st_mode & S_IWUSR))
        ::chmod(native.constData(), st.st_mode | S_IWUSR);
}

bool ReplaceFileFrom(const ReadOnlyFile& file, int64_t offset, uint64_t length, const std::string& target)
{
    FileReplacement replacement(target);
    // A read-only target (a view opened before) is replaced all the same; the copy is writable.
    // A new target takes the usual bits of a new file.
    if (const auto old = GetFileStatus(target))
        replacement.SetMode(old->mode | S_IWUSR);
    replacement.Sink().ExpectSize(length);
    if (!replacement.Sink().CopyFrom(file, offset, length))
        return false;
    replacement.Commit();
    return true;
}

void CopyFileKeepTimes(const std::string& source, const std::string& target)
{
    const ReadOnlyFile from(source);
    const auto info = GetFileInfo(source);
    // The source was cut short while it was copied.
    if (!ReplaceFileFrom(from, 0, static_cast<uint64_t>(from.Size()), target))
        FailRead(source, EIO);
    if (info)
        SetFileTimes(target, info->lastAccessTime, info->lastWriteTime);
}

} // namespace win
