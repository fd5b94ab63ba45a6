#pragma once
// Whole-file reads and atomic whole-file writes.
//
// File names inside the system are code page 932 strings; they become native (UTF-8) paths only
// here, at the file-system call. Failures raise vcl::Exception with a Japanese message that names
// the file.

#include <QByteArray>

#include <string>
#include <string_view>

namespace win {

// The file's bytes as they are.
std::string ReadFileBytes(const std::string& fileName);

// True for an existing file (following links); false for a folder or a missing name.
bool FileExists(const std::string& fileName);

// Replaces the file with `bytes` so that a reader sees either the old file or the new one whole:
// writes `fileName + ".$$$"`, flushes it to the disk, then renames it over the old file. On any
// failure the temporary file is removed and the old file is left as it was. A file reached
// through a symbolic link is replaced at the link's target, and an existing file's permission
// bits carry over to the new one.
void WriteFileAtomic(const std::string& fileName, std::string_view bytes);

// For writers that replace a file by rename themselves (native paths):
// the file a symbolic link points to, or `path` itself (also for a dangling link);
QByteArray ResolveLink(const QByteArray& path);
// and flushing the folder entry of `path` after the rename (best effort: the file is complete).
void SyncFolderOf(const QByteArray& path);

} // namespace win
