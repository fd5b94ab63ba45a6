#pragma once
// The entries of one folder, as a folder walk needs them: names, kinds and the identity (device
// and inode) of each entry after following a symbolic link, so that a walk can tell a folder it
// has entered before, however it is reached. Names are code page 932, as everywhere.

#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct FolderEntry {
    enum Kind : uint8_t { kFile, kFolder, kOther };
    std::string name;        // without the folder
    Kind kind = kOther;      // of what the entry leads to (a link to a folder is a folder)
    bool symbolicLink = false;
    bool hidden = false;     // the name starts with "."
    uint64_t device = 0;     // of what the entry leads to
    uint64_t inode = 0;
};

// The identity (device and inode) of the folder `folder`, after following links; false when it
// cannot be reached as a folder.
bool FolderIdentity(const std::string& folder, uint64_t& device, uint64_t& inode);

// The entries of `folder` without "." and "..", sorted by name (byte order), so that walks give
// the same order on every run. Entries whose target cannot be reached (a dangling link) are
// kOther. Raises vcl::Exception with the system's message when the folder cannot be opened.
std::vector<FolderEntry> ListFolder(const std::string& folder);

} // namespace win
