// The trace of the url schemes into a FIFO an outside viewer reads: the lines of one request,
// instance numbers counting on, and nothing at all while the factory's pipe is not connected.

#include "pages/QonProtocolLog.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

using orrelin::T_QonProtocolFactory;

namespace {

class QonProtocolLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        path = folder.path().toStdString() + "/viewer";
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        factory.LogPipe().PipeName = path;
    }
    void TearDown() override { ::close(reader); }

    std::string Read() const { return testsupport::ReadAvailable(reader); }

    QTemporaryDir folder;
    std::string path;
    int reader = -1;
    T_QonProtocolFactory factory;
};

} // namespace

TEST_F(QonProtocolLogTest, EveryRequestIsTracedWhileThePipeIsConnected)
{
    ASSERT_TRUE(factory.LogPipe().Connect());
    factory.LogRequest("node:/A/b.png", 1234);
    factory.LogRequest("qon://doc/7", std::nullopt);
    EXPECT_EQ(factory.CreatedCount(), 2);
    EXPECT_EQ(Read(),
              "T_QonProtocolFactory.CreateInstance : \n"
              "(CreateInstance) : S_OK\n"
              "[0001] T_QonProtocol.Create : \n"
              "[0001] T_QonProtocol.Start : URL=[node:/A/b.png]\n"
              "[0001] (Start) : Data size = 1234\n"
              "[0001] T_QonProtocol.Destroy : \n"
              "T_QonProtocolFactory.CreateInstance : \n"
              "(CreateInstance) : S_OK\n"
              "[0002] T_QonProtocol.Create : \n"
              "[0002] T_QonProtocol.Start : URL=[qon://doc/7]\n"
              "[0002] (Start) : not found\n"
              "[0002] T_QonProtocol.Destroy : \n");
}

TEST_F(QonProtocolLogTest, NothingIsOpenedOrCountedWhileThePipeIsNotConnected)
{
    factory.LogRequest("node:/A", 1);
    EXPECT_EQ(factory.CreatedCount(), 0);
    EXPECT_EQ(Read(), "");
    // A viewer that went away ends the trace; the program goes on.
    ASSERT_TRUE(factory.LogPipe().Connect());
    ::close(reader);
    reader = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    factory.LogRequest("node:/A", 1);
    EXPECT_FALSE(factory.LogPipe().Connected());
}
