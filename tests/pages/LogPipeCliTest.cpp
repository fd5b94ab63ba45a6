// The diagnostic pipe client against real FIFOs and sockets in a private folder: what a reader
// receives, and that a reader that goes away ends the connection without ending the program.

#include "pages/LogPipeCli.h"

#include "platform/win/Exception.h"
#include "support/FileBytes.h"
#include "support/ShortFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using orrelin::T_LogPipeCli;

namespace {

class LogPipeCliTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return folder.path().toStdString() + "/" + name; }

    // A FIFO with a reader that does not wait for data.
    int MakeFifoReader(const std::string& path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        return fd;
    }

    // Sockets are bound below it: its name is short whatever TMPDIR is.
    testsupport::ShortFolder folder;
};

} // namespace

TEST_F(LogPipeCliTest, WritesTheTextAsItIsIntoAFifo)
{
    const std::string path = PathOf("log");
    const int reader = MakeFifoReader(path);
    T_LogPipeCli client;
    client.PipeName = path;
    EXPECT_EQ(client.PipePath(), path);
    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(client.Connect()) << "already connected";
    EXPECT_TRUE(client.Write("Create\r\n"));
    EXPECT_TRUE(client.Write("Start qon:x"));
    EXPECT_EQ(testsupport::ReadAvailable(reader), "Create\r\nStart qon:x");
    ::close(reader);
}

TEST_F(LogPipeCliTest, AReaderThatGoesAwayEndsTheConnectionOnly)
{
    const std::string path = PathOf("log");
    const int reader = MakeFifoReader(path);
    T_LogPipeCli client;
    client.PipeName = path;
    ASSERT_TRUE(client.Connect());
    ::close(reader);
    // Without care the write would raise SIGPIPE and end this test program.
    EXPECT_FALSE(client.Write("after the viewer left"));
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(client.Write("later"));
}

// A viewer that stops reading must not stop the program: once the pipe is full the write fails
// at once and the trace ends, for a FIFO and for a socket alike.
TEST_F(LogPipeCliTest, AReaderThatStopsReadingEndsTheTraceWithoutBlocking)
{
    const std::string fifo = PathOf("log");
    const int reader = MakeFifoReader(fifo);
    const std::string socketPath = PathOf("log.sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    for (const std::string& path : {fifo, socketPath}) {
        T_LogPipeCli client;
        client.PipeName = path;
        ASSERT_TRUE(client.Connect()) << path;
        const std::string line(4096, 'x');
        int written = 0;
        while (client.Write(line) && written < 100000)
            ++written;
        EXPECT_FALSE(client.Connected()) << path;
        EXPECT_GT(written, 0) << path;
    }
    ::close(reader);
    ::close(listener);
}

TEST_F(LogPipeCliTest, ASocketReaderThatGoesAwayEndsTheConnectionOnly)
{
    const std::string path = PathOf("log.sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    T_LogPipeCli client;
    client.PipeName = path;
    ASSERT_TRUE(client.Connect());
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(client.Write("one"));
    char buffer[8] = {};
    EXPECT_EQ(::read(peer, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "one");
    ::close(peer);
    ::close(listener);
    // The first write after the peer closed may still be taken by the kernel; the next fails.
    client.Write("two");
    EXPECT_FALSE(client.Write("three"));
    EXPECT_FALSE(client.Connected());
}

TEST_F(LogPipeCliTest, OnlyAPipeThatIsThereIsOpened)
{
    T_LogPipeCli client;
    EXPECT_FALSE(client.Write("not connected"));

    const struct {
        const char* what;
        const char* name;
    } cases[] = {{"no such pipe", "missing"}, {"a regular file", "file"}, {"a FIFO without a reader", "fifo"}};
    ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
    {
        const int fd = ::open(PathOf("file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    for (const auto& c : cases) {
        client.PipeName = PathOf(c.name);
        EXPECT_FALSE(client.Connect()) << c.what;
        EXPECT_FALSE(client.Connected()) << c.what;
    }
    struct stat st {};
    ASSERT_EQ(::stat(PathOf("file").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0) << "the file is left as it was";
}

TEST_F(LogPipeCliTest, NamesAndTheEmptyName)
{
    T_LogPipeCli client;
    EXPECT_EQ(client.PipeName, "Kestrane");
    EXPECT_TRUE(client.PipePath().ends_with("/Kestrane"));
    EXPECT_TRUE(client.PipePath().starts_with("/"));
    client.PipeName.clear();
    EXPECT_THROW(client.Connect(), vcl::Exception);
}
