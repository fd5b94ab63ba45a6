#pragma once
// SHA-256 of bytes in memory, through the system's cryptographic library (which uses the
// processor's SHA instructions where it has them): fast enough to take the digest of every body of
// a large notebook while it loads.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

using Sha256Digest = std::array<uint8_t, 32>;

// Safe to call from any thread. Raises std::runtime_error when the library fails (out of memory).
Sha256Digest Sha256(std::string_view bytes);

// The SHA-256 of the whole file `fileName` (code page 932), read in large pieces; nothing when it
// cannot be opened or read.
std::optional<QByteArray> FileSha256(const std::string& fileName);

} // namespace win
