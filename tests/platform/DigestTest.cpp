#include "platform/win/Digest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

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

// A file's digest is that of its bytes, also for a file longer than the pieces it is read in;
// what is no readable file has none.
TEST(DigestTest, FileSha256IsTheDigestOfTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string long_;
    for (int i = 0; long_.size() < 2'600'000; ++i)
        long_ += std::to_string(i) + '\0';
    for (const std::string& bytes : {std::string(), std::string("abc"), long_}) {
        SCOPED_TRACE(bytes.size());
        const QString name = dir.filePath(QStringLiteral("file"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        const std::optional<QByteArray> digest = FileSha256(name.toStdString());
        ASSERT_TRUE(digest);
        EXPECT_EQ(digest->toHex().toStdString(), Hex(Sha256(bytes)));
    }
    EXPECT_FALSE(FileSha256(dir.filePath(QStringLiteral("missing")).toStdString()));
    EXPECT_FALSE(FileSha256(dir.path().toStdString()));
}

} // namespace
} // namespace win
