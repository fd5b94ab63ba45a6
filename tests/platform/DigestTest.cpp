#include "platform/win/Digest.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>
#include <thread>
#include <vector>

namespace win {
namespace {

std::string Hex(const Sha256Digest& digest)
{
    return QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()))
        .toHex()
        .toStdString();
}

// The published test vectors, and a text as long as a body that spans several of the library's
// blocks, with bytes no text of ours would skip.
TEST(DigestTest, Sha256GivesThePublishedDigests)
{
    struct Case {
        std::string bytes;
        const char* digest;
    };
    std::string million(1'000'000, 'a');
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 10));
        EXPECT_EQ(Hex(Sha256(c.bytes)), c.digest);
    }
}

// The reader thread and the thread that owns the nodes take digests at the same time.
TEST(DigestTest, ThreadsTakeDigestsSideBySide)
{
    const std::string text(100'000, 'a');
    std::vector<std::string> seen(4);
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] {
                for (int k = 0; k < 50; ++k)
                    seen[t] = Hex(Sha256(text.substr(0, 1000 * static_cast<size_t>(k))));
            });
    }
    for (const std::string& digest : seen)
        EXPECT_EQ(digest, Hex(Sha256(text.substr(0, 49'000))));
}

} // namespace
} // namespace win
