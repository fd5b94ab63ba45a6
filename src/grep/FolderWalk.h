#pragma once
// The files a search reads: those of a folder (and, when asked, of its sub-folders) whose names
// match one of the masks. A folder reached a second time, through a symbolic link or otherwise,
// is not entered again (folders are told apart by device and inode), so no link can make the
// walk loop. Names are listed in byte order, so every run visits the files in the same order.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin::grep {

// The masks of a mask text: ";" and "," both separate masks ("*.qon;*.bak" is two masks).
std::vector<std::string> SplitMasks(std::string_view maskText);
// True when `name` matches one of `masks` ("*" and "?" as wildcards, letters without regard to
// case); an empty list matches every name.
bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks);

struct TWalkFailure {
    std::string path;
    std::string message;
};

// Calls `onFile` with the full path of each matching file that is neither hidden (a name that
// starts with ".") nor anything but a regular file. Folders that cannot be listed are added to
// `failures`. Returns false when `cancel` became true (the walk ends at the next entry) or
// `onFile` returned false.
bool WalkFolder(const std::string& folder, bool subFolders, const std::vector<std::string>& masks,
                const std::atomic<bool>& cancel, const std::function<bool(const std::string& path)>& onFile,
                std::vector<TWalkFailure>& failures);

} // namespace orrelin::grep
