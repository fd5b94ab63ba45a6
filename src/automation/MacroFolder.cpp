/*
 * Builds a tree of macro scripts from a folder on disk, and reads a function-key number out of a
 * caption. ScanMacroFolder starts the path with the root's identity and hands over to Fill, which
 * calls itself for each subfolder it accepts. Scripts are added at their own level, while a
 * subfolder joins its parent once it is filled and found not empty. A folder that can't be listed
 * counts as empty.
 */
#include "automation/MacroFolder.h"

#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/FolderEntries.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace orrelin {

namespace {

bool Listed(const std::string& name) { return !name.empty() && name[0] != '$' && name[0] != '.'; }

void SortByName(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return vcl::CompareText(a, b) < 0; });
}

struct R_FolderId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const R_FolderId&) const = default;
};

void Fill(R_MacroFolder& target, const std::string& folder, std::vector<R_FolderId>& path)
{
    std::vector<win::FolderEntry> entries;
    try {
        entries = win::ListFolder(folder);
    } catch (const std::exception&) {
        return;
    }
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const win::FolderEntry& entry : entries) {
        if (!Listed(entry.name))
            continue;
        if (entry.kind == win::FolderEntry::kFolder) {
            // A link leading back up the tree would never end: such a folder is left out.
            const R_FolderId id{entry.device, entry.inode};
            // path holds the folders from the root down to this one, so just a loop is refused; a
            // folder reached through two separate branches is listed in both.
            if (std::find(path.begin(), path.end(), id) == path.end())
                folders.push_back(entry.name);
        } else if (entry.kind == win::FolderEntry::kFile) {
            const std::string ext = vcl::UpperCase(vcl::ExtractFileExt(entry.name));
            if (ext == ".PPA" || ext == ".QPA")
                files.push_back(entry.name);
        }
    }
    SortByName(folders);
    SortByName(files);
    const std::string base = vcl::IncludeTrailingPathDelimiter(folder);
    for (const std::string& name : folders) {
        R_MacroFolder sub;
        sub.Caption = name;
        R_FolderId id;
        if (!win::FolderIdentity(base + name, id.device, id.inode))
            continue;
        // The identity stays on the path while the folder's own contents are read, then goes, so
        // that its siblings are not compared with it.
        path.push_back(id);
        Fill(sub, base + name, path);
        path.pop_back();
        if (!sub.Empty())
            target.Folders.push_back(std::move(sub));
    }
    for (const std::string& name : files) {
        R_MacroScript script;
        script.Caption = vcl::ChangeFileExt(name, "");
        if (vcl::UpperCase(vcl::ExtractFileExt(name)) == ".QPA")
            script.Caption += " (*)";
        script.FileName = base + name;
        target.Scripts.push_back(std::move(script));
    }
}

} // namespace

R_MacroFolder ScanMacroFolder(const std::string& folder)
{
    R_MacroFolder root;
    R_FolderId id;
    if (folder.empty() || !win::FolderIdentity(folder, id.device, id.inode))
        return root;
    std::vector<R_FolderId> path{id};
    Fill(root, folder, path);
    return root;
}

int MacroKeySlot(const std::string& caption)
{
    // The size test comes first so that the indexes up to 3 exist. "F05 Sort" gives 5, while "F1
    // Sort" gives 0 because its third character is no digit.
    if (caption.size() < 5 || (caption[0] != 'F' && caption[0] != 'f'))
        return 0;
    const char tens = caption[1];
    const char ones = caption[2];
    if (tens < '0' || tens > '2' || ones < '0' || ones > '9' || caption[3] != ' ')
        return 0;
    const int slot = (tens - '0') * 10 + (ones - '0');
    // "F00 x" and "F25 x" pass the digit tests but lie outside the slots, so they give 0 as well.
    return slot >= 1 && slot <= 24 ? slot : 0;
}

} // namespace orrelin
