#pragma once
// Copies of files that replace their target in one step (FileReplacement), so that a copy that
// fails half-way leaves the target as it was; and the read-only state given back.

#include "platform/win/FileDescriptors.h"

#include <cstdint>
#include <string>

namespace win {

// Best effort: its owner may write the file again.
void ClearReadOnly(const std::string& fileName);

// Replaces `target` with `length` bytes of `file` from `offset`; the new file is writable by its
// owner (a read-only file replaced keeps its other permission bits). False, with `target` as it
// was, when `file` does not hold all those bytes; write errors raise naming `target`, which then
// stays as it was too.
bool ReplaceFileFrom(const ReadOnlyFile& file, int64_t offset, uint64_t length, const std::string& target);

// Replaces `target` with a copy of the regular file `source` and gives it the source's
// last-access and last-write times. A failure raises the read error naming `source` or the write
// error naming `target`; `target` then stays as it was.
void CopyFileKeepTimes(const std::string& source, const std::string& target);

} // namespace win
