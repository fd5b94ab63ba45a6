#pragma once
// The status of a file held open, as opposed to the file its name points to now.

#include "platform/win/FileDescriptors.h"
#include "platform/win/Files.h"

#include <optional>

namespace win {

// The status of the file `file` holds open now, whatever its name holds meanwhile; nullopt when
// it cannot be had.
std::optional<FileStatus> GetFileStatus(const ReadOnlyFile& file);

} // namespace win
