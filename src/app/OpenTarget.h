#pragma once
// What to open: the text every way of opening a notebook hands to the main
// window. "FILE" names a notebook; "FILE?NODE" also a node in it, by title or by path;
// "FILE?NODE,START,LENGTH" also a selection in that node's text (code page 932 byte positions,
// as the node tab's selection accessors take them). The grep tool writes its hits this way.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orrelin {

struct R_FileSpec {
    std::string File;       // the notebook file; empty when the text names a node only
    std::string Reference;  // the node reference after "?", as written
};

// The first "?" splits the text: the file part trimmed of blanks and control characters at
// both ends, the reference part as it is. Without "?" the whole text is the file part, untrimmed.
R_FileSpec SplitFileSpec(std::string_view target);

// What a text to open names, "?" and "," being legal in file names: a whole file name (one a
// file dialog or a drop gives) is never split. Any other text names the file `isFile` finds for
// it as it stands; else it is split at the first "?" that leaves such a file before it; else at
// its first "?" (SplitFileSpec).
R_FileSpec ResolveFileSpec(std::string_view target, bool wholeName, const std::function<bool(const std::string&)>& isFile);

struct R_NodeRange {
    std::string Reference;  // what comes before the comma ahead of the start
    int64_t Start = -1;     // -1 when it is no integer
    int64_t Length = -1;
};

// A reference that found no node as a whole, read as "NODE,START,LENGTH": the length after the
// last comma, the start after the comma before it. Nothing for a text with fewer than two
// commas: a reference with one number only is never split.
std::optional<R_NodeRange> SplitNodeRange(std::string_view reference);

// Whether the file is one of a notebook's numbered backups: its extension is ".bak" (exactly
// this case) followed by one digit from 1 to 9.
bool IsBackupFileName(std::string_view fileName);

} // namespace orrelin
