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

// A SHA-256 taken of bytes as they pass, a piece at a time: of a file as a reader takes it, so
// that the digest is of the very bytes read and not of the file as it is a moment later. Each
// has a context of its own, so that other digests may be taken on the same thread meanwhile.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void Add(std::string_view bytes);
    // The digest of all bytes added; nothing when the library failed. The stream is done then.
    std::optional<Sha256Digest> Finish();

private:
    struct Context;
    Context* context_;
    bool failed_ = false;
};

// The digest in lower-case hexadecimal.
std::string HexDigest(const Sha256Digest& digest);

// The SHA-256 of the whole file `fileName` (code page 932), read in large pieces; nothing when it
// cannot be opened or read.
std::optional<QByteArray> FileSha256(const std::string& fileName);

} // namespace win
