/*
 * Takes path strings apart and puts them together directly on code page 932 bytes, without
 * checking that anything exists. The Extract functions search backwards for the last "/" or ".",
 * and ChangeFileExt uses ExtractFileExt to learn how much to drop. ExpandFileName is the one that
 * goes through Unicode and depends on the current folder, so SameFileName does too.
 * PathCompactPathEx yields text for display, not a usable path.
 */
#include "platform/vcl/FileNames.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QDir>

namespace vcl {

std::string ExpandFileName(std::string_view fileName)
{
    // Without this test an empty name would expand to the current folder and compare equal to ".".
    if (fileName.empty())
        return {};
    const QString path = win::SjisToQString(fileName);
    return win::QStringToSjis(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

bool SameFileName(std::string_view a, std::string_view b) { return ExpandFileName(a) == ExpandFileName(b); }

std::string ExtractFilePath(std::string_view fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash + 1));
}

std::string ExtractFileDir(std::string_view fileName)
{
    const size_t slash = fileName.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(fileName.substr(0, slash == 0 ? 1 : slash));
}

std::string ExtractFileName(std::string_view fileName)
{
    const size_t slash = fileName.rfind('/');
    return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view fileName)
{
    const size_t slash = fileName.rfind('/');
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: in "/a.b/c" the dot is at 2 but the name
    // starts at 5, so there is no extension.
    if (dot == std::string_view::npos || dot < start)
        return {};
    return std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension)
{
    const std::string ext = ExtractFileExt(fileName);
    return std::string(fileName.substr(0, fileName.size() - ext.size())) + std::string(extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string s(path);
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

std::string PathCompactPathEx(std::string_view path, size_t maxChars)
{
    static constexpr std::string_view ellipsis = "...";
    // The test keeps a size of 0 from wrapping round to a huge unsigned limit.
    const size_t limit = maxChars > 0 ? maxChars - 1 : 0;
    if (path.size() <= limit)
        return std::string(path);
    if (limit <= ellipsis.size())
        return std::string(ellipsis.substr(0, limit));
    // '/' is never a trail byte, so the last one found is a real separator.
    const size_t slash = path.rfind('/');
    const std::string_view tail = slash == std::string_view::npos ? path : path.substr(slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (slash != std::string_view::npos) {
        if (tail.size() + ellipsis.size() <= limit) {
            // The condition above keeps this subtraction from going below zero. With maxChars 16,
            // "/home/user/notes/a.txt" has a limit of 15 and a tail of 6 bytes, which leaves 6 for
            // the head: "/home/.../a.txt".
            const std::string_view head = CutAtByteLimit(path.substr(0, slash), limit - ellipsis.size() - tail.size());
            return std::string(head) + std::string(ellipsis) + std::string(tail);
        }
        // Reached with success just when the separator is the one byte too many, so "..." and the
        // name fill the limit exactly.
        if (name.size() + ellipsis.size() <= limit)
            return std::string(ellipsis) + std::string(name);
    }
    return std::string(CutAtByteLimit(name, limit - ellipsis.size())) + std::string(ellipsis);
}

} // namespace vcl
