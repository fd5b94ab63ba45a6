/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, for bytes in memory, for pieces as
 * they arrive and for a whole file. One fetched algorithm serves all of them. The in-memory and
 * file functions share the thread's context, so neither may start on a thread while the other is
 * between its start and its finish; a stream owns its context and may overlap with both. A library
 * failure becomes an exception from Sha256 and an empty result elsewhere.
 */
#include "platform/win/Digest.h"

#include "platform/win/FileDescriptors.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace win {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct DigestFree {
    void operator()(EVP_MD* digest) const { EVP_MD_free(digest); }
};

// Fetched once: an implicit fetch at every start of a digest would cost more than hashing a small
// body.
const EVP_MD* Algorithm()
{
    // The initialisation of a function's static is thread-safe, so threads may race to the first
    // call. A failed fetch is kept as null, and every later digest then fails too.
    static const std::unique_ptr<EVP_MD, DigestFree> algorithm(EVP_MD_fetch(nullptr, "SHA256", nullptr));
    return algorithm.get();
}

// This thread's context, started afresh on SHA-256; nullptr when the library cannot. One per
// thread, reused: the reader thread and the thread that owns the nodes take digests at once.
EVP_MD_CTX* StartedContext()
{
    thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    return Algorithm() && context && EVP_DigestInit_ex2(context.get(), Algorithm(), nullptr) ? context.get() : nullptr;
}

// Ends the digest in `context`, which must be initialised again before it takes more bytes.
std::optional<Sha256Digest> Finished(EVP_MD_CTX* context)
{
    Sha256Digest digest{};
    unsigned int size = 0;
    if (!EVP_DigestFinal_ex(context, digest.data(), &size) || size != digest.size())
        return std::nullopt;
    return digest;
}

} // namespace

Sha256Digest Sha256(std::string_view bytes)
{
    EVP_MD_CTX* context = StartedContext();
    std::optional<Sha256Digest> digest;
    if (context && EVP_DigestUpdate(context, bytes.data(), bytes.size()))
        digest = Finished(context);
    if (!digest)
        throw std::runtime_error("SHA-256 is not available");
    return *digest;
}

struct Sha256Stream::Context {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context{EVP_MD_CTX_new()};
};

Sha256Stream::Sha256Stream() : context_(new Context)
{
    failed_ = !Algorithm() || !context_->context || !EVP_DigestInit_ex2(context_->context.get(), Algorithm(), nullptr);
}

Sha256Stream::~Sha256Stream()
{
    delete context_;
}

void Sha256Stream::Add(std::string_view bytes)
{
    // An empty piece changes no digest and may come with a null data pointer, so the library is
    // not called for it.
    if (!failed_ && !bytes.empty() && !EVP_DigestUpdate(context_->context.get(), bytes.data(), bytes.size()))
        failed_ = true;
}

std::optional<Sha256Digest> Sha256Stream::Finish()
{
    if (failed_)
        return std::nullopt;
    // Set before the digest is taken: a second Finish then gives nothing, and a later Add does not
    // touch the finished context.
    failed_ = true;
    return Finished(context_->context.get());
}

std::string HexDigest(const Sha256Digest& digest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (const uint8_t byte : digest) {
        // High half first, zeros kept: 0x0A gives "0a", so the text has 64 characters.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

std::optional<QByteArray> FileSha256(const std::string& fileName)
{
    EVP_MD_CTX* context = StartedContext();
    if (!context)
        return std::nullopt;
    try {
        const ReadOnlyFile file(fileName);
        std::vector<char> piece(size_t{1} << 20);
        int64_t offset = 0;
        while (const size_t got = file.ReadUpTo(offset, piece.size(), piece.data())) {
            // Leaving here abandons a half-fed context; the next StartedContext initialises it
            // again.
            if (!EVP_DigestUpdate(context, piece.data(), got))
                return std::nullopt;
            offset += static_cast<int64_t>(got);
        }
    } catch (const std::exception&) {
        return std::nullopt;  // not opened, no regular file, or a read error
    }
    const std::optional<Sha256Digest> digest = Finished(context);
    if (!digest)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(digest->data()), static_cast<qsizetype>(digest->size()));
}

} // namespace win
