/*
 * Gives a folder walk the identity of one folder and the sorted entries of one folder. Both
 * functions take device and inode from a stat that follows links, so a walk can compare an entry
 * with the folders it has already entered. Neither descends into subfolders or keeps state between
 * calls.
 */
#include "platform/win/FolderEntries.h"

#include "platform/win/Exception.h"
#include "platform/win/FileDescriptors.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

bool FolderIdentity(const std::string& folder, uint64_t& device, uint64_t& inode)
{
    struct stat st {};
    // On failure `device` and `inode` keep the caller's values.
    if (::stat(NativePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    device = static_cast<uint64_t>(st.st_dev);
    inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

std::vector<FolderEntry> ListFolder(const std::string& folder)
{
    const QByteArray native = NativePath(folder);
    const FileDescriptor dir(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        throw vcl::Exception(folder + ": " + SystemErrorText(errno));
    // closedir also closes the stream's descriptor, so the stream gets a duplicate and `dir` stays
    // open for the fstatat calls.
    const int copy = ::fcntl(dir.Get(), F_DUPFD_CLOEXEC, 0);
    DIR* stream = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!stream) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        throw vcl::Exception(folder + ": " + SystemErrorText(error));
    }
    std::vector<FolderEntry> entries;
    while (const dirent* item = ::readdir(stream)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry entry;
        entry.name = SjisPath(QByteArray(item->d_name));
        entry.hidden = name.front() == '.';
        struct stat own {};
        if (::fstatat(dir.Get(), item->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0)
            entry.symbolicLink = S_ISLNK(own.st_mode);
        struct stat st {};
        // Follows links, unlike the call above: a link to a folder becomes kFolder with that
        // folder's identity, while a dangling link fails here and keeps kOther with device and
        // inode 0.
        if (::fstatat(dir.Get(), item->d_name, &st, 0) == 0) {
            entry.kind = S_ISDIR(st.st_mode) ? FolderEntry::kFolder
                         : S_ISREG(st.st_mode) ? FolderEntry::kFile
                                               : FolderEntry::kOther;
            entry.device = static_cast<uint64_t>(st.st_dev);
            entry.inode = static_cast<uint64_t>(st.st_ino);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(stream);
    // readdir promises no order.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

} // namespace win
