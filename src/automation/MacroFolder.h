#pragma once
// The macro folder as the macro menus show it: one level per folder, subfolders first, then the
// script files (".PPA", and ".QPA" for scripts that run without being confirmed), each group
// sorted by name without regard to case. Names beginning with "$" or "." are left out, and so is
// a folder with no script anywhere below it. Names are code page 932.

#include <string>
#include <vector>

namespace orrelin {

struct R_MacroFolder;

struct R_MacroScript {
    std::string Caption;   // the file name without its extension; " (*)" added for ".QPA"
    std::string FileName;  // the full path
};

struct R_MacroFolder {
    std::string Caption;  // the folder's name
    std::vector<R_MacroFolder> Folders;
    std::vector<R_MacroScript> Scripts;
    bool Empty() const { return Folders.empty() && Scripts.empty(); }
};

// The tree below `folder`. A missing or unreadable folder gives no entries; nothing is reported.
R_MacroFolder ScanMacroFolder(const std::string& folder);

// The function-key slot (1 to 24) a macro command's caption binds: "F" or "f", two digits of
// which the first is 0 to 2, a blank, at least 5 characters in all; 0 for none.
int MacroKeySlot(const std::string& caption);

} // namespace orrelin
