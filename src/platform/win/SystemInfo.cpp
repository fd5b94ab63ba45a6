/*
 * Answers questions about the process, its user and the system from the kernel, the password
 * database and the environment. Native paths and names are converted to code page 932 before they
 * are returned. The lookups give an empty text, false or zeros when they fail, while
 * UserConfigFolder, which creates folders, raises the write error through MakePrivateFolder or
 * directly.
 */
#include "platform/win/SystemInfo.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"


#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace win {

namespace {

bool IsBareName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// At most `limit` bytes, never ending inside a double-byte character.
std::string CutAtCharacter(const std::string& text, size_t limit)
{
    // `end` moves by whole characters. With a limit of 127 and a double-byte character after 126
    // single bytes, `next` is 128 and the cut falls at 126.
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + CharLengthAt(text, end);
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// Makes `path` a folder of mode 0700 unless it is one already.
void MakePrivateFolder(const QByteArray& path, const std::string& name)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return;
    // Kept at once, because the stat below may overwrite errno. stat follows links, so a link to a
    // folder is accepted too.
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    FailWrite(name, error);
}

} // namespace

std::string GetModuleFileName()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a completely filled buffer may hold only part
    // of it and counts as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return SjisPath(QByteArray(buffer, static_cast<int>(length)));
}

std::string GetUserName()
{
    std::string name;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size; 16384 bytes are used then.
    std::string buffer(static_cast<size_t>(size > 0 ? size : 16384), '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves `found` null.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        name = found->pw_name;
    if (name.empty()) {
        // A user without an entry in the password database (a container's made-up id).
        for (const char* variable : {"USER", "LOGNAME"}) {
            if (const char* value = std::getenv(variable)) {
                name = value;
                break;
            }
        }
    }
    // Cut after the conversion, since the limit counts bytes of code page 932. The environment can
    // hold any text, so the check below turns a name such as "a/b" into an empty one.
    name = CutAtCharacter(QStringToSjis(QString::fromLocal8Bit(name.c_str())), 127);
    return IsBareName(name) ? name : std::string();
}

bool CanWriteFolder(const std::string& folder)
{
    const QByteArray native = NativePath(folder.empty() ? std::string(".") : folder);
    struct stat st {};
    // Creating or renaming an entry takes both rights on the folder, writing and searching.
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && ::access(native.constData(), W_OK | X_OK) == 0;
}

std::string UserConfigFolder(const std::string& program)
{
    QByteArray base = qgetenv("XDG_CONFIG_HOME");
    if (base.isEmpty() || !base.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (home.isEmpty()) {
            long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
            std::string buffer(static_cast<size_t>(size > 0 ? size : 16384), '\0');
            struct passwd entry {};
            struct passwd* found = nullptr;
            if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
                home = found->pw_dir;
        }
        if (home.isEmpty())
            FailWrite("~/.config/" + program, ENOENT);
        base = home + "/.config";
        // mkdir makes one level only, so the base has to exist before the program's folder is made
        // in it.
        MakePrivateFolder(base, SjisPath(base));
    } else {
        MakePrivateFolder(base, SjisPath(base));
    }
    const QByteArray folder = base + '/' + NativePath(program);
    MakePrivateFolder(folder, SjisPath(folder));
    return SjisPath(folder) + "/";
}

TOsVersion OsVersion()
{
    TOsVersion version;
    struct utsname name {};
    if (::uname(&name) != 0)
        return version;
    char* end = nullptr;
    // For "5.15.0", strtol stops at the first dot and leaves `end` there; the second call reads 15
    // and stops at the next dot.
    version.Major = static_cast<int>(std::strtol(name.release, &end, 10));
    if (end != nullptr && *end == '.')
        version.Minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    return version;
}

} // namespace win
