#pragma once
// The rules of a page's attachments that need no widget: which display names may become file
// names, where an opened copy goes, and how work-file numbers are handed out.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orrelin {

// True for a name that can stand as one file name in a folder: not empty, not "." or "..", no
// "/" or "\" (a trail byte 0x5C of a double-byte character is no separator) and no control byte.
bool IsBareAttachmentName(std::string_view name);
// Raises vcl::Exception naming the attachment when IsBareAttachmentName refuses the name.
void CheckAttachmentName(std::string_view name);

// `path` with `suffix` put before the extension of its file name ("a.txt", "_v" -> "a_v.txt";
// a name without extension takes the suffix at its end). An empty suffix leaves the path.
std::string AddFileSuffix(std::string_view path, std::string_view suffix);

// The next work-file number after `counter` (counted modulo 0x1000, so 0xFFF is followed by 0)
// that `taken` does not refuse; `counter` becomes it. Raises vcl::Exception when every one of
// the 0x1000 numbers is taken.
int32_t NextAttachmentNumber(int32_t& counter, const std::function<bool(int32_t)>& taken);

// What the desktop's opener could start instead of showing, for a file named `name` whose
// content begins with `head` (a few dozen bytes are enough) and whose permission bits are `mode`.
enum class TRunnableKind {
    None,
    Program,       // an executable image (ELF, or the DOS/Windows "MZ" one a loader may run)
    RunBit,        // any other file carrying a run bit, a script with "#!" among them
    DesktopEntry,  // a desktop entry: the opener launches the command it names
};
TRunnableKind RunnableKind(std::string_view name, std::string_view head, unsigned mode);
// The same for the file at `path`, from its name, first bytes and permission bits; None when
// there is no such file. Raises vcl::Exception when it cannot be read.
TRunnableKind RunnableFileKind(const std::string& path);

} // namespace orrelin
