/*
 * Tests how a second start of the program passes its folder and arguments to the instance already
 * running, from the encoding of the text up to real processes. A guard takes a lock in a private
 * folder or, when another holds it, sends a stamped message to that instance's socket; the
 * receiver answers with one byte and opens the files later from its event loop. Sending blocks
 * until the answer comes, so tests with both ends in this process send from another thread while
 * this one runs events. The lock must be won before a receiver can be registered with the guard.
 */
#include "platform/win/NewInstance.h"

#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "support/ShortFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

namespace {

using win::THandOverAnswer;
using win::THandOverReader;
using win::THandOverResult;
using win::TInstanceGuard;
using win::TInstanceReceiver;

// The receiver and QProcess need an application object; one serves every test of the program.
void EnsureApplication()
{
    // Qt allows one application object at a time, so one that already exists is used as it is.
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps a reference to argc and the argv pointer, so these have to live as
    // long as the static application.
    static int argc = 1;
    static char name[] = "test_win";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Runs the event loop until `done` holds; false when it does not within the bound.
template <class F>
bool RunUntil(F done, int ms = 10000)
{
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running any event. processEvents returns when nothing is pending, so the loop polls, and it
    // can therefore also watch a future, whose completion posts no event to this thread.
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// ---- the hand-over text and its reader ---------------------------------------------------

TEST(HandOverText, TheFolderThenEveryArgumentEndingWithCrLf)
{
    // The written \0 ends the folder and belongs to the text. sizeof also counts the literal's
    // implicit terminator, so 9 - 1 = 8 bytes are compared: the 7 of the folder and its \0.
    const char none[] = "/home/u\0";
    EXPECT_EQ(win::HandOverText("/home/u", {}), QByteArray(none, sizeof none - 1));
    // An empty argument still writes its bare CR LF here. It is dropped when the text is read
    // back.
    const char three[] = "/home/u\0a.qon\r\n\r\nb c.qon?Node,3,4\r\n";
    EXPECT_EQ(win::HandOverText("/home/u", {"a.qon", "", "b c.qon?Node,3,4"}), QByteArray(three, sizeof three - 1));
}

// The receiver reads back the folder the sender was started in, which its relative names are
// relative to, and the arguments; a text that is not a hand-over of this build is nothing.
TEST(HandOverText, ReadBackAsFolderAndArguments)
{
    // Names travel as the file system's bytes and are read into the Shift_JIS form: the bytes E3
    // 83 8E in the text come out as 83 6D.
    const std::string sjisFolder = "/home/u/" + std::string("\x83\x6D");
    // The \0 after the folder is what marks a hand-over. An empty folder followed by \0 is still
    // accepted, while lines without any \0 give no result.
    const struct {
        const char* name;
        QByteArray text;
        std::optional<win::THandOverParams> params;
    } cases[] = {
        {"arguments", win::HandOverText("/home/u", {"nb/a.qon", "b.qon?Node,1,2"}),
         win::THandOverParams {"/home/u", {"nb/a.qon", "b.qon?Node,1,2"}}},
        {"none", win::HandOverText("/home/u", {}), win::THandOverParams {"/home/u", {}}},
        {"a folder the system has not any more", win::HandOverText("", {"/x/a.qon"}),
         win::THandOverParams {"", {"/x/a.qon"}}},
        {"a Japanese folder", win::HandOverText("/home/u/\xE3\x83\x8E", {"a.qon"}),
         win::THandOverParams {sjisFolder, {"a.qon"}}},
        {"lines only", "a.qon\r\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::ReadHandOverText(c.text), c.params) << c.name;
}

TEST(HandOverText, NonEmptyLinesInOrder)
{
    // CR and LF each end a line and empty lines are dropped, so a CR LF pair adds nothing of its
    // own. A last line without an ending still counts, as the d of the fifth case shows.
    const struct {
        QByteArray text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\r\n\r\n", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n\nd", {"a", "b", "c", "d"}},
        {"/tmp/n\xE3\x83\x8E.qon\r\n", {"/tmp/n" + std::string("\x83\x6D") + ".qon"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::HandOverLines(c.text), c.lines) << c.text.toStdString();
}

TEST(HandOverReader, StatesAsBytesArrive)
{
    // The header takes 12 bytes and this text 6 bytes in 2 lines. The limits in the cases, bytes
    // first and then lines, lie just below or exactly at those numbers.
    const QByteArray good = win::EncodeHandOver(0x12345678, "a\r\nb\r\n");
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        win::TInstanceLimits limits;
        THandOverReader::TState state;
    } cases[] = {
        {"whole", {good}, {}, THandOverReader::TState::Complete},
        {"byte by byte", [&] {
             // Feeding single bytes splits the header and the text at each possible place, so the
             // reader has to keep what it got between calls to Feed.
             std::vector<QByteArray> bytes;
             for (char c : good)
                 bytes.emplace_back(1, c);
             return bytes;
         }(), {}, THandOverReader::TState::Complete},
        {"header only", {good.left(12)}, {}, THandOverReader::TState::Incomplete},
        {"half the header", {good.left(5)}, {}, THandOverReader::TState::Incomplete},
        {"empty text", {win::EncodeHandOver(1, "")}, {}, THandOverReader::TState::Complete},
        {"wrong magic", {badMagic}, {}, THandOverReader::TState::Malformed},
        {"more than announced", {good + "x"}, {}, THandOverReader::TState::Malformed},
        {"text over the byte bound", {good.left(12)}, {5, 100}, THandOverReader::TState::TooLarge},
        {"text at the byte bound", {good}, {6, 100}, THandOverReader::TState::Complete},
        {"lines over the bound", {good}, {100, 1}, THandOverReader::TState::TooLarge},
        {"lines at the bound", {good}, {100, 2}, THandOverReader::TState::Complete},
        {"CR, LF and an open last line count", {win::EncodeHandOver(1, "a\rb\nc")}, {100, 2},
         THandOverReader::TState::TooLarge},
    };
    // In the case over the byte bound the reader is given the 12 header bytes alone: the announced
    // length of 6 exceeds 5, so the state is TooLarge before any text has come.
    for (const auto& c : cases) {
        THandOverReader reader(c.limits);
        for (const QByteArray& chunk : c.chunks)
            reader.Feed(chunk);
        EXPECT_EQ(reader.State(), c.state) << c.name;
        // Stamp and text are compared where the first chunk is the whole message. The byte-by-byte
        // case does not match this condition and is checked for its state alone.
        if (c.state == THandOverReader::TState::Complete && c.chunks.front() == good) {
            EXPECT_EQ(reader.Stamp(), 0x12345678u) << c.name;
            EXPECT_EQ(reader.Text(), QByteArray("a\r\nb\r\n")) << c.name;
        }
    }
}

TEST(FileAgeStamp, PackedDosDateAndTimeOfTheLastWrite)
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.path()) + "/f";
    // The temporary QFile creates an empty file and closes it at the end of the statement, before
    // its date is set.
    QFile(QFile::decodeName(file)).open(QIODevice::WriteOnly);
    std::tm local {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;  // March
    local.tm_mday = 9;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    // A negative value lets mktime work out whether daylight saving time applies on that date, so
    // the local hour stays 13 in any time zone.
    local.tm_isdst = -1;
    const utimbuf times {std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(::utime(file.constData(), &times), 0);
    // The year counts from 1980 and the seconds go in steps of two: 2024 gives 44 and 31 gives 15.
    // The date half is 0x5869 and the time half 0x6DAF, together 0x58696DAF. A file that is
    // missing gives 0.
    EXPECT_EQ(win::FileAgeStamp(file), ((44u << 9 | 3u << 5 | 9u) << 16) | (13u << 11 | 45u << 5 | 15u));
    EXPECT_EQ(win::FileAgeStamp(file + "-missing"), 0u);
}

TEST(InstanceFolder, OnlyAPrivateFolderOfThisUser)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The folder does not exist yet, so the call makes it, and the mode below shows that it is
    // closed to group and others.
    EXPECT_EQ(win::PrivateInstanceFolder(base, "made"), base + "/made");
    struct stat st {};
    ASSERT_EQ(::stat((base + "/made").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(::mkdir((base + "/open").constData(), 0755), 0);
    // The umask may have taken bits from the mode given to mkdir, so chmod makes sure that the
    // folder really is open to others.
    ASSERT_EQ(::chmod((base + "/open").constData(), 0755), 0);
    EXPECT_EQ(win::PrivateInstanceFolder(base, "open"), QByteArray());
    // The link leads to the folder accepted above, yet is refused: the check looks at the name
    // itself and not at what it points to.
    ASSERT_EQ(::symlink((base + "/made").constData(), (base + "/link").constData()), 0);
    EXPECT_EQ(win::PrivateInstanceFolder(base, "link"), QByteArray());
    EXPECT_EQ(win::PrivateInstanceFolder("relative", "x"), QByteArray());
    // One level is made at most. A base that does not exist is not created along the way.
    EXPECT_EQ(win::PrivateInstanceFolder(base + "/missing", "x"), QByteArray());
}

// A private folder of `length` bytes inside `base` (made of nested folders named with `letter`).
QByteArray FolderOfLength(const QByteArray& base, char letter, qsizetype length, mode_t mode = 0700)
{
    QByteArray path = base;
    // Folder names have a length limit of their own, so a long path is built from several parts.
    // Since mkdir fails on an existing folder, each call on one base needs a letter of its own.
    while (path.size() < length) {
        // Each part "/ddd...": the last one takes what is left, the others leave room for it.
        const qsizetype left = length - path.size();
        // The slash takes one of the bytes left, so 61 left are finished by a part of 60. With 62
        // left a part of 60 would leave one byte, enough for the slash alone; min(60, 59) takes 59
        // instead and leaves 2, a slash and one letter.
        const qsizetype part = left <= 61 ? left - 1 : std::min<qsizetype>(60, left - 3);
        if (part < 1)
            return {};
        path += "/" + QByteArray(part, letter);
        if (::mkdir(path.constData(), 0700) != 0)
            return {};
    }
    ::chmod(path.constData(), mode);
    // A base already longer than the wanted length skips the loop and ends here with an empty
    // result, which callers check for.
    return path.size() == length ? path : QByteArray();
}

// The lock and the socket go to the first private folder whose socket path the system can bind:
// a runtime or temporary folder too long for it is passed over, and so is one open to others.
TEST(InstanceFolder, TheFirstPrivateFolderShortEnoughForTheSocket)
{
    testsupport::ShortFolder dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The folders below are base + 10 bytes long and get a name added to them, so the base must
    // leave room under the limit.
    ASSERT_LT(base.size() + 20, win::MaxInstanceFolderLength());
    // A runtime folder belongs to one user and gets a plain name inside it. A temporary folder is
    // shared, so the name there carries the user's number.
    const QByteArray own = "orrelin-" + QByteArray::number(::geteuid());
    const qsizetype longest = win::MaxInstanceFolderLength();
    const QByteArray shortRuntime = FolderOfLength(base, 'r', base.size() + 10);
    const QByteArray fitsRuntime = FolderOfLength(base, 'f', longest - 8);  // + "/orrelin"
    // "/orrelin" adds 8 bytes: longest - 8 ends exactly at the limit and longest - 7 ends one byte
    // over it.
    const QByteArray longRuntime = FolderOfLength(base, 'l', longest - 7);
    const QByteArray openRuntime = FolderOfLength(base, 'o', base.size() + 10, 0755);
    const QByteArray shortTemp = FolderOfLength(base, 't', base.size() + 10);
    const QByteArray longTemp = FolderOfLength(base, 'u', longest);
    for (const QByteArray* folder : {&shortRuntime, &fitsRuntime, &longRuntime, &openRuntime, &shortTemp, &longTemp})
        ASSERT_FALSE(folder->isEmpty());
    const struct {
        const char* name;
        QByteArray runtime;
        QByteArray temp;
        QByteArray folder;
    } cases[] = {
        {"a short runtime folder", shortRuntime, shortTemp, shortRuntime + "/orrelin"},
        {"a runtime folder at the limit", fitsRuntime, shortTemp, fitsRuntime + "/orrelin"},
        {"a runtime folder one byte over it", longRuntime, shortTemp, shortTemp + "/" + own},
        {"a runtime folder open to others", openRuntime, shortTemp, shortTemp + "/" + own},
        {"no runtime folder", "", shortTemp, shortTemp + "/" + own},
        {"both too long", longRuntime, longTemp, "/tmp/" + own},
    };
    for (const auto& c : cases) {
        const QByteArray folder = win::InstanceFolder(c.runtime, c.temp);
        EXPECT_EQ(folder, c.folder) << c.name;
        EXPECT_LE(folder.size(), longest) << c.name;
    }
    struct stat st {};
    // The length has to be judged before the folder is made, or a rejected choice would leave an
    // empty folder behind.
    EXPECT_NE(::stat((longRuntime + "/orrelin").constData(), &st), 0) << "nothing is made where no socket fits";
}

// The running instance takes hand-overs however long the runtime folder is: at the limit its
// socket lies there, beyond it elsewhere.
TEST(InstanceFolder, ALongRuntimeFolderStillTakesHandOvers)
{
    EnsureApplication();
    testsupport::ShortFolder dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The first length puts the socket's folder exactly at the limit. The 180 bytes of the second
    // are more than a Unix socket address can hold, which is 108 on Linux.
    for (const auto& [letter, length] : {std::pair {'f', win::MaxInstanceFolderLength() - 8}, std::pair {'l', qsizetype {180}}}) {
        SCOPED_TRACE(length);
        const QByteArray runtime = FolderOfLength(base, letter, length);
        ASSERT_FALSE(runtime.isEmpty());
        // The same folder is given as runtime and temporary folder, so in the long case neither
        // fits and the choice falls on /tmp.
        const QByteArray folder = win::InstanceFolder(runtime, runtime);
        ASSERT_FALSE(folder.isEmpty());
        // An executable of its own, so that no other test meets its names in a shared folder.
        const QByteArray executable = runtime + "/Orrelin";
        TInstanceGuard first({folder, executable, 7, {2000, 2000}});
        ASSERT_EQ(first.CheckRunningInstance({}), TInstanceGuard::TStart::First);
        TInstanceReceiver receiver(7);
        std::vector<std::string> opened;
        receiver.OnOpenParams = [&](const win::THandOverParams& params) { opened = params.Specs; };
        std::string why;
        ASSERT_TRUE(first.RegisterInstanceWindow(receiver, &why)) << why;

        TInstanceGuard second({folder, executable, 7, {2000, 2000}});
        // CheckRunningInstance waits for an answer that the receiver gives from this thread's
        // event loop. Called on this thread it would block that loop and run into its own time
        // limit.
        auto result = std::async(std::launch::async, [&] { return second.CheckRunningInstance({"x.qon"}); });
        ASSERT_TRUE(RunUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(result.get(), TInstanceGuard::TStart::HandedOver);
        // The answer goes out before the files are opened, so the sender can be finished while the
        // delivery is still to come.
        ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
        EXPECT_EQ(opened, std::vector<std::string> {"x.qon"});
    }
}

// ---- the receiver, with both ends of the socket in this process --------------------------------

class Receiver : public testing::Test {
protected:
    void SetUp() override
    {
        // The receiver's socket works through Qt's event loop, so the application object has to
        // exist before a test calls Listen.
        EnsureApplication();
        ASSERT_TRUE(dir_.isValid());
        path_ = QFile::encodeName(dir_.path()) + "/instance.sock";
    }

    void Listen(TInstanceReceiver& receiver)
    {
        // Each delivery adds one list to delivered_, so tests see how arguments were grouped as
        // well as their order. A test that needs the folder or its own handler replaces
        // OnOpenParams afterwards.
        receiver.OnBringForward = [this] { ++forwarded_; };
        receiver.OnOpenParams = [this](win::THandOverParams params) { delivered_.push_back(std::move(params.Specs)); };
        ASSERT_TRUE(receiver.Listen(path_));
    }

    // Sends `bytes` and returns the answer byte, or 0 when the connection closed without one.
    char Exchange(const QByteArray& bytes)
    {
        QLocalSocket client;
        client.connectToServer(QFile::decodeName(path_));
        EXPECT_TRUE(client.waitForConnected(5000));
        client.write(bytes);
        // A connection closed without an answer ends the wait too. The bytes are looked at again
        // afterwards, so an answer that came together with the closing is still returned.
        EXPECT_TRUE(RunUntil([&] {
            return client.bytesAvailable() > 0 || client.state() == QLocalSocket::UnconnectedState;
        }));
        char answer = 0;
        if (client.bytesAvailable() > 0)
            client.read(&answer, 1);
        return answer;
    }

    // A Unix socket address has a small fixed space for the path, so the socket lies in a folder
    // with a short name.
    testsupport::ShortFolder dir_;
    QByteArray path_;
    int forwarded_ = 0;
    std::vector<std::vector<std::string>> delivered_;
};

TEST_F(Receiver, AnswersEveryHandOverAndOpensOnlyWhatItTook)
{
    // Announces one byte more than a receiver takes; refused from the header alone.
    const QByteArray big = win::EncodeHandOver(7, QByteArray(win::TInstanceLimits().maxBytes + 1, 'a')).left(100);
    const std::vector<QByteArray> manyLines(static_cast<size_t>(win::TInstanceLimits().maxLines) + 1, "f");
    const auto handOver = [](uint32_t stamp, const std::vector<QByteArray>& args) {
        return win::EncodeHandOver(stamp, win::HandOverText("/home/u", args));
    };
    // A stands for a hand-over taken, S for one with another stamp and R for one refused; 0 means
    // the connection closed with no byte sent. With no arguments the answer is A and the window
    // comes forward, but nothing is delivered.
    const struct {
        const char* name;
        QByteArray bytes;
        bool otherUser;
        char answer;
        std::vector<std::vector<std::string>> delivered;
    } cases[] = {
        {"same build", handOver(7, {"one.qon", "", "two.qon"}), false, 'A', {{"one.qon", "two.qon"}}},
        {"no arguments", handOver(7, {}), false, 'A', {}},
        {"another build", handOver(8, {"one.qon"}), false, 'S', {}},
        {"another user", handOver(7, {"one.qon"}), true, 0, {}},
        {"over the byte bound", big, false, 'R', {}},
        {"over the line bound", handOver(7, manyLines), false, 'R', {}},
        {"no folder", win::EncodeHandOver(7, "one.qon\r\n"), false, 'R', {}},
        {"not a hand-over", "GET / HTTP/1.0\r\n\r\n", false, 'R', {}},
    };
    for (const auto& c : cases) {
        forwarded_ = 0;
        delivered_.clear();
        TInstanceReceiver receiver(7);
        Listen(receiver);
        // The test cannot connect as another user, so the receiver's side is given a different
        // user number, which makes this client the stranger.
        if (c.otherUser)
            receiver.SetPeerUser(::geteuid() + 1);
        EXPECT_EQ(Exchange(c.bytes), c.answer) << c.name;
        // Delivery follows the answer from the event loop. These rounds let it happen, and they
        // would equally bring out a delivery after a refusal.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(delivered_, c.delivered) << c.name;
        EXPECT_EQ(forwarded_, c.answer == 'A' ? 1 : 0) << c.name;
    }
}

TEST_F(Receiver, DeliversOnlyWhenTheWindowMayOpenFiles)
{
    // The clock is declared before the receiver, so it is in place when the receiver first needs
    // the time and is destroyed after it.
    win::TFakeClock clock;
    TInstanceReceiver receiver(7);
    Listen(receiver);
    bool modalUp = true;
    // This holds back the opening of files alone. The sender still gets its A and the window still
    // comes forward while the answer is false.
    receiver.CanDeliver = [&] { return !modalUp; };

    EXPECT_EQ(Exchange(win::EncodeHandOver(7, win::HandOverText("/home/u", {"one.qon"}))), 'A');
    // Arguments given directly join the same queue as those from the socket, behind the one
    // already waiting.
    receiver.OpenParams({"/home/u", {"two.qon"}});
    QCoreApplication::processEvents();
    clock.Advance(1000);
    EXPECT_TRUE(delivered_.empty());
    EXPECT_EQ(forwarded_, 1);

    modalUp = false;
    // One retry interval after the obstacle has gone, both waiting entries are delivered, in the
    // order in which they came and as two separate calls.
    clock.Advance(TInstanceReceiver::kRetryMs);
    const std::vector<std::vector<std::string>> expected = {{"one.qon"}, {"two.qon"}};
    EXPECT_EQ(delivered_, expected);
}

TEST_F(Receiver, WhatArrivesWhileFilesOpenWaitsItsTurn)
{
    TInstanceReceiver receiver(7);
    Listen(receiver);
    std::vector<std::string> order;
    // This replaces the handler set by Listen, so delivered_ stays empty and the order of begin
    // and end is recorded instead.
    receiver.OnOpenParams = [&](const win::THandOverParams& params) {
        const std::string& name = params.Specs.front();
        order.push_back("begin " + name);
        if (name == "first") {
            // A question while the first file opens runs an event loop, in which more arrives.
            receiver.OpenParams({"/home/u", {"second"}});
            for (int k = 0; k < 3; ++k)
                QCoreApplication::processEvents();
        }
        order.push_back("end " + name);
    };
    receiver.OpenParams({"/home/u", {"first"}});
    ASSERT_TRUE(RunUntil([&] { return order.size() == 4; }));
    // A delivery nested in the first one would give begin first, begin second, end second, end
    // first. The receiver must finish one call before it starts the next.
    const std::vector<std::string> expected = {"begin first", "end first", "begin second", "end second"};
    EXPECT_EQ(order, expected);
}

TEST_F(Receiver, DropsAPeerThatSendsNothing)
{
    win::TFakeClock clock;
    TInstanceReceiver receiver(7);
    Listen(receiver);
    QLocalSocket client;
    client.connectToServer(QFile::decodeName(path_));
    ASSERT_TRUE(client.waitForConnected(5000));
    // Six bytes are half of the header, so the receiver can neither accept nor refuse and has to
    // wait for more.
    client.write(win::EncodeHandOver(7, "one.qon\r\n").left(6));
    // The receiver must have taken the connection before the clock moves, otherwise its time limit
    // would start after the jump and not run out.
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
    EXPECT_EQ(client.state(), QLocalSocket::ConnectedState);
    clock.Advance(TInstanceReceiver::kPeerTimeoutMs);
    // The time limit runs on the fake clock, but the closing reaches the client through the real
    // socket, so real events have to run.
    EXPECT_TRUE(RunUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(delivered_.empty());
}

TEST_F(Receiver, ReplacesWhatAKilledInstanceLeftOfItsSocket)
{
    // A socket name bound by nobody, as a killed process leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.constData());
    // Closing a Unix socket leaves its name in the folder, and a plain bind to that name would
    // then fail as already in use. Listen has to get past this leftover.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path_)));

    TInstanceReceiver receiver(7);
    Listen(receiver);
    EXPECT_EQ(Exchange(win::EncodeHandOver(7, win::HandOverText("/home/u", {"one.qon"}))), 'A');
}

// ---- the sending side ----------------------------------------------------------------------

// Sends from a thread of its own while this one runs the receiver's event loop.
THandOverResult SendWhileReceiving(const QByteArray& path, uint32_t stamp, const QByteArray& text)
{
    // The lambda copies its arguments, so the thread does not depend on the caller's references. A
    // wait of 0 seconds only asks whether the result is there, which lets the loop go on serving
    // the receiver.
    auto result = std::async(std::launch::async, [=] { return win::SendToRunningInstance(path, stamp, text); });
    EXPECT_TRUE(RunUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

TEST_F(Receiver, SenderLearnsWhatBecameOfItsHandOver)
{
    TInstanceReceiver receiver(7);
    Listen(receiver);
    const QByteArray text = win::HandOverText("/home/u", {"a"});
    // The receiver has stamp 7. Its answer bytes A, S and R come back to the sender as Accepted,
    // StampDiffers and Refused.
    EXPECT_EQ(SendWhileReceiving(path_, 7, text), THandOverResult::Accepted);
    EXPECT_EQ(SendWhileReceiving(path_, 9, text), THandOverResult::StampDiffers);
    EXPECT_EQ(SendWhileReceiving(path_, 7, QByteArray(win::TInstanceLimits().maxBytes + 1, 'a')),
              THandOverResult::Refused);
}

TEST(SendToRunningInstance, NoAnswerWithinTheBound)
{
    testsupport::ShortFolder dir;
    const QByteArray path = QFile::encodeName(dir.path()) + "/silent.sock";
    // Listens and never accepts: the connection is made, the answer never comes.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.constData());
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    // The system completes the connection from the listen queue without accept, so the sender
    // writes its message and then waits out the bound of 200.
    EXPECT_EQ(win::SendToRunningInstance(path, 7, "a\r\n", {200, 200}), THandOverResult::NoAnswer);
    ::close(silent);
    // The name is still in the folder, but with no listener behind it the connection is refused.
    // That is reported apart from a peer that stays silent.
    EXPECT_EQ(win::SendToRunningInstance(path, 7, "a\r\n", {100, 100}), THandOverResult::NotReached);
}

// ---- two guards of one executable in this process ----------------------------------------------

TEST(InstanceGuard, SecondGuardHandsOverOrStartsWhenNotTaken)
{
    EnsureApplication();
    testsupport::ShortFolder dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // Folder and executable stay the same and the stamp alone varies, so all guards made from this
    // compete for one lock.
    const auto settings = [&](uint32_t stamp) {
        return TInstanceGuard::TSettings {folder, "/opt/orrelin/Orrelin", stamp, {2000, 2000}};
    };
    TInstanceGuard first(settings(7));
    ASSERT_EQ(first.CheckRunningInstance({}), TInstanceGuard::TStart::First);
    TInstanceReceiver receiver(7);
    std::vector<std::string> opened;
    std::string handedFolder;
    receiver.OnOpenParams = [&](const win::THandOverParams& params) {
        handedFolder = params.Folder;
        opened = params.Specs;
    };
    // Registering works here because this guard won the lock above. The second guards below are
    // turned down when they try the same.
    ASSERT_TRUE(first.RegisterInstanceWindow(receiver));

    // Each call makes a new guard that ends with the call, so the two starts do not affect each
    // other. Whatever the outcome, the guard must not hold the lock, since the first one still
    // does.
    const auto start = [&](uint32_t stamp, std::string* why) {
        TInstanceGuard second(settings(stamp));
        auto result = std::async(std::launch::async, [&] { return second.CheckRunningInstance({"x.qon"}, why); });
        EXPECT_TRUE(RunUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        const TInstanceGuard::TStart start = result.get();
        EXPECT_FALSE(second.HoldsLock());
        EXPECT_FALSE(second.RegisterInstanceWindow(receiver));
        return start;
    };
    std::string why;
    // Stamp 8 meets a receiver with stamp 7. The arguments are not taken, and the result Second
    // tells the caller to run beside the first instance, with the reason in why.
    EXPECT_EQ(start(8, &why), TInstanceGuard::TStart::Second);
    EXPECT_NE(why.find("another build"), std::string::npos) << why;
    EXPECT_EQ(start(7, &why), TInstanceGuard::TStart::HandedOver);
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string> {"x.qon"});
    // The caller passes arguments alone. The guard adds the current folder itself, and it arrives
    // in Shift_JIS form.
    EXPECT_EQ(handedFolder, win::SjisPath(win::CurrentFolder()));

    // Another executable path is another instance.
    TInstanceGuard other({folder, "/opt/orrelin/OrrelinGrep", 7, {}});
    // The first guard still holds its lock in the same folder, so this can be First because the
    // lock's name depends on the path of the executable.
    EXPECT_EQ(other.CheckRunningInstance({}), TInstanceGuard::TStart::First);
}

// ---- real processes ----------------------------------------------------------------------

// One run of the probe program, whose guard works in the folder of the test; `shell` is the
// folder it is started in (the test's own when empty).
class Probe {
public:
    Probe(const QString& runtime, const QStringList& args, const QString& program = QStringLiteral(INSTANCE_PROBE),
          const QString& shell = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The probe finds its private folder through this variable, so it has to be set before the
        // start, as does the working folder.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process_.setProcessEnvironment(env);
        if (!shell.isEmpty())
            process_.setWorkingDirectory(shell);
        process_.start(program, args);
    }
    ~Probe()
    {
        // A probe that keeps listening does not end by itself. It is killed and waited for, so
        // that it is gone before the test's folder is removed.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // The next line of its output; empty when none comes.
    QByteArray Line()
    {
        const QDeadlineTimer deadline(10000);
        // A process that has ended may have left whole lines in the buffer, so reading gives up
        // only when it is not running and no line is left. Waiting in steps of 100 ms lets the
        // deadline be checked in between.
        while (!process_.canReadLine()) {
            if (deadline.hasExpired() || (process_.state() == QProcess::NotRunning && !process_.canReadLine()))
                return {};
            process_.waitForReadyRead(100);
        }
        return process_.readLine().trimmed();
    }
    int ExitCode()
    {
        EXPECT_TRUE(process_.waitForFinished(10000));
        // A probe that was killed or crashed gives -1, which keeps it apart from a normal end with
        // code 0 or 2.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QProcess& Process() { return process_; }

private:
    QProcess process_;
};

class Processes : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(runtime_.isValid());
        // A copy of the program of this test's own: its instance names are its own even where a
        // long temporary folder sends them to the shared one.
        ASSERT_TRUE(QFile::copy(QStringLiteral(INSTANCE_PROBE), program_));
        // The owner needs the right to execute the copy, and the right to write to it as one test
        // changes its date.
        ASSERT_TRUE(QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // program_ is built from the path of runtime_ and so has to be declared after it.
    QTemporaryDir runtime_;
    const QString program_ = runtime_.path() + QStringLiteral("/probe");
};

TEST_F(Processes, SecondStartHandsItsArgumentsOverAndEnds)
{
    Probe first(runtime_.path(), {}, program_);
    // Waiting for this line makes sure that the first probe has its lock and socket before another
    // one starts.
    ASSERT_EQ(first.Line(), "listening");
    // Started from a shell in another folder, which its relative names are relative to.
    const QString shell = QFileInfo(runtime_.path()).canonicalFilePath() + QStringLiteral("/shell");
    // The folder must exist before the probe starts in it. Its path is canonical because a process
    // learns its current folder with links resolved, and the line beginning with "in" is compared
    // byte for byte.
    ASSERT_TRUE(QDir().mkpath(shell));
    Probe second(runtime_.path(), {"one.qon", "two.qon?Node,1,2"}, program_, shell);
    EXPECT_EQ(second.Line(), "handed-over");
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(first.Line(), "forward");
    EXPECT_EQ(first.Line(), "in " + QFile::encodeName(shell));
    EXPECT_EQ(first.Line(), "open one.qon");
    EXPECT_EQ(first.Line(), "open two.qon?Node,1,2");

    Probe third(runtime_.path(), {}, program_);
    EXPECT_EQ(third.Line(), "handed-over");
    EXPECT_EQ(third.ExitCode(), 0);
    // Without arguments the window comes forward and nothing else is printed: no folder and no
    // file.
    EXPECT_EQ(first.Line(), "forward");
}

TEST_F(Processes, SimultaneousStartsMakeOneRunningInstance)
{
    std::vector<std::unique_ptr<Probe>> probes;
    // All four are started before any output is read, so they really compete for the lock. Each
    // has an argument of its own, by which it can be found again.
    for (int k = 0; k < 4; ++k)
        probes.push_back(std::make_unique<Probe>(runtime_.path(), QStringList {QStringLiteral("p%1").arg(k)}, program_));
    Probe* running = nullptr;
    int handedOver = 0;
    for (auto& probe : probes) {
        const QByteArray line = probe->Line();
        if (line == "listening") {
            EXPECT_EQ(running, nullptr) << "two running instances";
            running = probe.get();
        } else {
            EXPECT_EQ(line, "handed-over");
            // A loser of the race has to end normally after handing over; only the winner keeps
            // running.
            EXPECT_EQ(probe->ExitCode(), 0);
            ++handedOver;
        }
    }
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(handedOver, 3);
    std::set<QByteArray> opened;
    // The winner's own argument is expected along with the three handed over. Their order depends
    // on the race, so they are gathered in a set, and lines of other kinds are skipped. An empty
    // line means that nothing more came and ends the loop.
    while (opened.size() < 4) {
        const QByteArray line = running->Line();
        if (line.isEmpty())
            break;
        if (line.startsWith("open "))
            opened.insert(line.mid(5));
    }
    EXPECT_EQ(opened, (std::set<QByteArray> {"p0", "p1", "p2", "p3"}));
}

TEST_F(Processes, KilledInstanceBlocksNoNextStart)
{
    {
        Probe killed(runtime_.path(), {}, program_);
        ASSERT_EQ(killed.Line(), "listening");
        killed.Process().kill();
        // The system releases the lock when the process is gone, so the test waits for its end
        // before it looks further.
        ASSERT_TRUE(killed.Process().waitForFinished(5000));
    }
    // Its lock went with it; its socket's name stays behind.
    const QByteArray folder = win::InstanceFolder(QFile::encodeName(runtime_.path()), QFile::encodeName(QDir::tempPath()));
    // Qt lists sockets as system entries, not as ordinary files, so without this filter the
    // leftover name would not be found.
    EXPECT_FALSE(QDir(QFile::decodeName(folder)).entryList({QStringLiteral("*.sock")}, QDir::System).isEmpty());

    Probe next(runtime_.path(), {}, program_);
    // This start has to win the free lock and also replace the socket name left in its way.
    ASSERT_EQ(next.Line(), "listening");
    Probe handing(runtime_.path(), {"x.qon"}, program_);
    EXPECT_EQ(handing.Line(), "handed-over");
    EXPECT_EQ(handing.ExitCode(), 0);
    EXPECT_EQ(next.Line(), "forward");
    // The handing probe got no folder of its own, so it started in the test's current folder and
    // reports that one.
    EXPECT_EQ(next.Line(), "in " + win::CurrentFolder());
    EXPECT_EQ(next.Line(), "open x.qon");
}

TEST_F(Processes, InstanceOfAnotherBuildLeavesTheNewOneToStart)
{
    // The program's own copy: rewriting its date touches nobody else's.
    const QString& program = program_;
    Probe first(runtime_.path(), {}, program);
    ASSERT_EQ(first.Line(), "listening");

    // The same path now holds another build.
    const QByteArray native = QFile::encodeName(program);
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    // The stamp comes from the time of the last write, so moving it back by 3600 seconds makes the
    // same file count as another build. The hour is far more than the two-second step of the
    // stamp.
    const utimbuf times {st.st_atime, st.st_mtime - 3600};
    ASSERT_EQ(::utime(native.constData(), &times), 0);

    Probe second(runtime_.path(), {"x.qon"}, program);
    EXPECT_EQ(second.Line(), "second");
    // The probe ends with 2 when it would have to start beside the other instance, against 0 after
    // a hand-over, and gives the reason on its error output.
    EXPECT_EQ(second.ExitCode(), 2);
    EXPECT_TRUE(second.Process().readAllStandardError().contains("another build"));
}

} // namespace
