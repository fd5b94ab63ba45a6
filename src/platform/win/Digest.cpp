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
    static const std::unique_ptr<EVP_MD, DigestFree> algorithm(EVP_MD_fetch(nullptr, "SHA256", nullptr));
    return algorithm.get();
}

} // namespace

Sha256Digest Sha256(std::string_view bytes)
{
    // One context per thread, reused: the reader thread and the thread that owns the nodes check
    // bodies at the same time.
    thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    Sha256Digest digest{};
    unsigned int size = 0;
    if (!Algorithm() || !context || !EVP_DigestInit_ex2(context.get(), Algorithm(), nullptr) ||
        !EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) ||
        !EVP_DigestFinal_ex(context.get(), digest.data(), &size) || size != digest.size())
        throw std::runtime_error("SHA-256 is not available");
    return digest;
}

std::optional<QByteArray> FileSha256(const std::string& fileName)
{
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!Algorithm() || !context || !EVP_DigestInit_ex2(context.get(), Algorithm(), nullptr))
        return std::nullopt;
    try {
        const ReadOnlyFile file(fileName);
        std::vector<char> piece(size_t{1} << 20);
        int64_t offset = 0;
        while (const size_t got = file.ReadUpTo(offset, piece.size(), piece.data())) {
            if (!EVP_DigestUpdate(context.get(), piece.data(), got))
                return std::nullopt;
            offset += static_cast<int64_t>(got);
        }
    } catch (const std::exception&) {
        return std::nullopt;  // not opened, no regular file, or a read error
    }
    Sha256Digest digest{};
    unsigned int size = 0;
    if (!EVP_DigestFinal_ex(context.get(), digest.data(), &size) || size != digest.size())
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()));
}

} // namespace win
