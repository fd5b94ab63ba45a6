#pragma once
// File-name helpers of the class library on the system's code page 932 strings. Paths are
// native: "/" separates folders, and names compare exactly (after making them absolute).

#include <string>
#include <string_view>

namespace vcl {

// Absolute, with "." and ".." resolved against the current folder; no file-system lookup.
std::string ExpandFileName(std::string_view fileName);
// Both names denote the same path once expanded (case matters).
bool SameFileName(std::string_view a, std::string_view b);

std::string ExtractFilePath(std::string_view fileName);  // the folder with its trailing "/"
std::string ExtractFileDir(std::string_view fileName);   // the folder without it ("/" for the root)
std::string ExtractFileName(std::string_view fileName);  // after the last "/"
std::string ExtractFileExt(std::string_view fileName);   // from the last "." of the name on, or ""
// The name with its extension replaced by `extension` (which carries its own "." or is empty).
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
std::string IncludeTrailingPathDelimiter(std::string_view path);

// `path` shortened for display to fit a buffer of `maxChars` bytes with its terminating zero
// (so at most maxChars - 1 bytes): the file name is kept and the middle of the folder part gives
// way to "..." (all of it, and the separator too, when need be). When even "..." and the name do
// not fit, the name itself is cut and ends in "...". A double-byte character is never split. A path that fits comes back unchanged.
std::string PathCompactPathEx(std::string_view path, size_t maxChars);

} // namespace vcl
