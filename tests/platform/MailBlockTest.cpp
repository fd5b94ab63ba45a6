/*
 * Passes request texts through a named shared-memory block, with writer and reader both in this
 * process. A request goes in through Write, comes back from a reader opened on the same name, and
 * is gone after Clear, while the block itself lasts until its writer ends. Other tests lay the
 * bytes down with POSIX calls, to give the reader states of length or mode that Write does not
 * produce.
 */
#include "platform/win/MailBlock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A block name of this test process alone, removed after each test.
class MailBlockTest : public ::testing::Test {
protected:
    const std::string name = "/orrelin-mailblock-test-" + std::to_string(::getpid());
    void TearDown() override { ::shm_unlink(name.c_str()); }

    // Makes the object by hand, as another writer might have left it.
    void MakeRaw(mode_t mode, const std::string& bytes)
    {
        // The umask narrows the mode given to shm_open, so fchmod sets it again: with a umask of
        // 022, 0666 would arrive as 0644.
        const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, mode);
        ASSERT_GE(fd, 0);
        ::fchmod(fd, mode);
        ASSERT_EQ(::ftruncate(fd, win::kMailBlockSize), 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
};

TEST(MailBlockName, IsPerUser)
{
    EXPECT_EQ(win::MailBlockName(), "/QuirlBecky-" + std::to_string(::geteuid()));
}

TEST_F(MailBlockTest, ARequestIsReadOnceClearedAndTheObjectIsPrivate)
{
    win::TMailBlockWriter writer(name);
    ASSERT_TRUE(writer.Write("Inbox\\Sub\\?12"));

    struct stat st {};
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, static_cast<off_t>(win::kMailBlockSize));

    {
        win::TMailBlockReader reader(name);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(reader.Request().value_or("none"), "Inbox\\Sub\\?12");
        reader.Clear();
    }
    win::TMailBlockReader again(name);
    // Clear empties the request and leaves the object in place, so a later reader still opens it
    // but finds nothing.
    EXPECT_TRUE(again.IsOpen());
    EXPECT_FALSE(again.Request().has_value());

    // A later request overwrites the block whole, terminator included.
    ASSERT_TRUE(writer.Write("A\\?1"));
    EXPECT_EQ(win::TMailBlockReader(name).Request().value_or("none"), "A\\?1");
}

TEST_F(MailBlockTest, TheReaderNeverCreatesTheBlock)
{
    {
        win::TMailBlockReader reader(name);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_FALSE(reader.Request().has_value());
        reader.Clear();  // harmless
    }
    EXPECT_LT(::shm_open(name.c_str(), O_RDONLY, 0), 0);
}

TEST_F(MailBlockTest, TheWriterRemovesTheBlockWhenItEnds)
{
    {
        win::TMailBlockWriter writer(name);
        ASSERT_TRUE(writer.Write("x\\?1"));
    }
    EXPECT_FALSE(win::TMailBlockReader(name).IsOpen());
}

TEST_F(MailBlockTest, TextsThatDoNotFitAreRefusedAndTheOldRequestStays)
{
    win::TMailBlockWriter writer(name);
    ASSERT_TRUE(writer.Write("old\\?1"));
    // The terminator needs one byte, so the longest text is kMailBlockSize - 1. A text with a zero
    // byte inside is refused as well, since the reader would take that byte for the end.
    EXPECT_FALSE(writer.Write(std::string(win::kMailBlockSize, 'a')));
    EXPECT_FALSE(writer.Write(std::string("a\0b", 3)));
    EXPECT_TRUE(writer.Write(std::string(win::kMailBlockSize - 1, 'b')));
    EXPECT_EQ(win::TMailBlockReader(name).Request().value_or("").size(), win::kMailBlockSize - 1);
}

TEST_F(MailBlockTest, AFullBlockWithoutTerminatorIsReadToItsEndOnly)
{
    MakeRaw(0600, std::string(win::kMailBlockSize, 'z'));
    EXPECT_EQ(win::TMailBlockReader(name).Request().value_or(""), std::string(win::kMailBlockSize, 'z'));
}

TEST_F(MailBlockTest, ABlockOthersCanReachIsNotUsed)
{
    // The text is 7 characters and the count 8 takes in its terminator, so the request is well
    // formed and the mode 0666 is what gets it refused.
    MakeRaw(0666, std::string("evil\\?1", 8));
    EXPECT_FALSE(win::TMailBlockReader(name).IsOpen());
    win::TMailBlockWriter writer(name);
    EXPECT_FALSE(writer.Write("mine\\?2"));
}

} // namespace
