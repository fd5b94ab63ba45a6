#pragma once
// SHA-256 of bytes in memory, through the system's cryptographic library (which uses the
// processor's SHA instructions where it has them): fast enough to take the digest of every body of
// a large notebook while it loads.

#include <array>
#include <cstdint>
#include <string_view>

namespace win {

using Sha256Digest = std::array<uint8_t, 32>;

// Safe to call from any thread. Raises std::runtime_error when the library fails (out of memory).
Sha256Digest Sha256(std::string_view bytes);

} // namespace win
