// The relay that serves the notebook's files to its pages as another origin's: its addresses
// stand for the notebook's and back, and it answers only what a page of the program may ask.
#include "platform/browser/CrossOriginRelay.h"
#include "platform/browser/LoopbackPeer.h"
#include "platform/browser/RelayHttp.h"
#include "platform/browser/RelayPorts.h"
#include "platform/browser/WebSchemes.h"
#include "support/OtherAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace web;

namespace {

// The length of the whole answer (head and body) at the start of `bytes`; 0 while it is not all
// there.
qsizetype WholeAnswerLength(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    const QByteArray field = "\r\nContent-Length: ";
    const qsizetype at = end < 0 ? -1 : bytes.left(end).indexOf(field);
    if (at < 0)
        return 0;
    const qint64 length = bytes.mid(at + field.size(), bytes.indexOf("\r\n", at + 2) - at - field.size()).toLongLong();
    return bytes.size() >= end + 4 + length ? end + 4 + length : 0;
}

// The whole answers in `bytes`, one after another, each as its status and its body ("200 body").
std::vector<std::string> Answers(QByteArray bytes)
{
    std::vector<std::string> answers;
    while (const qsizetype length = WholeAnswerLength(bytes)) {
        const qsizetype body = bytes.indexOf("\r\n\r\n") + 4;
        answers.push_back((bytes.mid(9, 3) + " " + bytes.mid(body, length - body)).toStdString());
        bytes.remove(0, length);
    }
    return answers;
}

class CrossOriginRelayTest : public ::testing::Test {
protected:
    CrossOriginRelayTest()
        : relay([this](const QByteArray& url) -> std::optional<R_Served> {
              asked.push_back(url);
              if (const auto onDisk = films.find(url); onDisk != films.end())
                  return R_Served{"video/mp4", {}, onDisk->second, {}};
              if (const auto source = sources.find(url); source != sources.end())
                  return R_Served{"video/mp4", {}, {}, source->second};
              const auto it = files.find(url);
              if (it == files.end())
                  return std::nullopt;
              return R_Served{"image/png", it->second, {}, {}};
          }, nullptr)
    {
    }

    // Sends `request` as it stands to the relay and returns all it answers: a whole answer, or
    // what came before the relay closed the connection.
    QByteArray Exchange(const QByteArray& request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), Port());
        if (!socket.waitForConnected(5000))
            return {};
        socket.write(request);
        QByteArray answer;
        const bool done = QTest::qWaitFor([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState || WholeAnswerLength(answer) > 0;
        }, 5000);
        return done ? answer + socket.readAll() : "(no whole answer) " + answer;
    }
    quint16 Port() const { return quint16(relay.RelayUrl(QUrl("qon-folder:/a")).port()); }
    // A get of the relay's address for "qon-folder:/pic.png", with `keyHeader` among its headers.
    QByteArray Request(const QByteArray& keyHeader) const
    {
        const QUrl pic = relay.RelayUrl(QUrl("qon-folder:/pic.png"));
        return "GET " + pic.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " + pic.authority().toLatin1() + "\r\n" +
               keyHeader + "\r\n";
    }
    // The header the engine's requests carry.
    QByteArray KeyHeader() const { return QByteArray(relay::kKeyHeader) + ": " + relay.Key() + "\r\n"; }

    std::map<QByteArray, QByteArray> files = {{"qon-folder:/pic.png", "0123456789"}};
    std::map<QByteArray, QString> films;  // served as files on disk
    std::map<QByteArray, std::shared_ptr<const IServedBytes>> sources;  // served as read by position
    std::vector<QByteArray> asked;
    TCrossOriginRelay relay;
};

TEST_F(CrossOriginRelayTest, ItsAddressesStandForTheNotebooksAndNothingElse)
{
    ASSERT_TRUE(relay.Listening());
    const char* round[] = {
        "qon-folder:/pic.png",
        "qon-folder:/sub/b%20c.css",
        "qon-folder:/a.png?x=1",
        "node:/A/%E3%81%82.png",
        "node:./x.png",
        "node:../up/x.png",
        "node:A/b",
    };
    for (const char* own : round) {
        const QUrl relayed = relay.RelayUrl(QUrl::fromEncoded(own));
        ASSERT_FALSE(relayed.isEmpty()) << own;
        EXPECT_EQ(relayed.scheme(), QLatin1String("http")) << own;
        EXPECT_EQ(relayed.host(), QLatin1String(kRelayHost)) << own;
        EXPECT_TRUE(relay.IsRelayUrl(relayed)) << own;
        const std::optional<QUrl> back = relay.OwnUrl(relayed);
        ASSERT_TRUE(back) << own;
        EXPECT_EQ(back->toEncoded(), QByteArray(own));
    }

    // A style sheet's or script's address relative to itself stays in its folder.
    const QUrl sheet = relay.RelayUrl(QUrl("qon-folder:/css/look.css"));
    EXPECT_EQ(relay.OwnUrl(sheet.resolved(QUrl("more.css")))->toEncoded(), QByteArray("qon-folder:/css/more.css"));
    EXPECT_EQ(relay.OwnUrl(sheet.resolved(QUrl("../bg.png")))->toEncoded(), QByteArray("qon-folder:/bg.png"));
    // Above the relay's word there is nothing.
    EXPECT_FALSE(relay.OwnUrl(sheet.resolved(QUrl("../../other/qon-folder/x.png"))));
    EXPECT_FALSE(relay.OwnUrl(sheet.resolved(QUrl("/qon-folder/x.png"))));

    // Only the notebook's schemes go through it, and only its own word and port come back.
    for (const char* other : {"qon://doc/1", "http://example.com/a.png", "file:///etc/passwd"})
        EXPECT_TRUE(relay.RelayUrl(QUrl(other)).isEmpty()) << other;
    QUrl otherPort = sheet;
    otherPort.setPort(sheet.port() == 1 ? 2 : 1);
    QUrl otherWord = sheet;
    otherWord.setPath(QStringLiteral("/0123456789abcdef0123456789abcdef/qon-folder/css/look.css"));
    QUrl otherScheme = sheet;
    otherScheme.setPath(sheet.path().replace(QLatin1String("qon-folder"), QLatin1String("file")));
    for (const QUrl& foreign : {otherPort, otherWord, otherScheme})
        EXPECT_FALSE(relay.OwnUrl(foreign)) << foreign.toString().toStdString();
}

TEST_F(CrossOriginRelayTest, AnswersAGetOfItsOwnHostAndNothingElse)
{
    const QUrl pic = relay.RelayUrl(QUrl("qon-folder:/pic.png"));
    const QByteArray host = "Host: " + pic.authority().toLatin1() + "\r\n" + KeyHeader();
    const QByteArray path = pic.path(QUrl::FullyEncoded).toLatin1();
    struct Case {
        const char* what;
        QByteArray request;
        const char* status;
        const char* body;  // nullptr: not checked
    };
    const Case cases[] = {
        {"the file", "GET " + path + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK", "0123456789"},
        {"a part", "GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=2-4\r\n\r\n", "HTTP/1.1 206 Partial Content", "234"},
        {"an open part", "GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=7-\r\n\r\n", "HTTP/1.1 206 Partial Content", "789"},
        {"the last bytes", "GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=-2\r\n\r\n", "HTTP/1.1 206 Partial Content", "89"},
        {"a part past the end", "GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=20-\r\n\r\n", "HTTP/1.1 200 OK", "0123456789"},
        {"a file that is not there", "GET " + path.left(path.lastIndexOf('/')) + "/none.png HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404", ""},
        {"another word", "GET /0123456789abcdef0123456789abcdef/qon-folder/pic.png HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404", ""},
        // A page of another browser whose host name was turned to the loopback address.
        {"another host", "GET " + path + " HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(pic.port()) + "\r\n" + KeyHeader() + "\r\n", "HTTP/1.1 421", ""},
        {"no host", "GET " + path + " HTTP/1.1\r\n" + KeyHeader() + "\r\n", "HTTP/1.1 421", ""},
        {"a post", "POST " + path + " HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", "HTTP/1.1 405", ""},
        {"no request", "hello\r\n" + KeyHeader() + "\r\n", "HTTP/1.1 400", ""},
        {"an endless head", "GET " + path + " HTTP/1.1\r\n" + host + "X: " + QByteArray(TCrossOriginRelay::kMaxHead, 'x'), "HTTP/1.1 431", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray answer = Exchange(c.request);
        EXPECT_TRUE(answer.startsWith(c.status)) << answer.left(200).toStdString();
        const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
        ASSERT_GE(bodyAt, 0);
        EXPECT_EQ(answer.mid(bodyAt + 4), QByteArray(c.body));
        // Nothing another origin could read it by, no referrer that names the relay, and a page
        // of it is an origin of its own.
        EXPECT_FALSE(answer.toLower().contains("access-control-allow-origin"));
        EXPECT_TRUE(answer.contains("\r\nReferrer-Policy: no-referrer\r\n"));
        EXPECT_TRUE(answer.contains("\r\nContent-Security-Policy: sandbox allow-scripts"));
        EXPECT_FALSE(answer.contains("allow-same-origin"));
    }
    EXPECT_TRUE(Exchange("GET " + path + " HTTP/1.1\r\n" + host + "\r\n").contains("Content-Type: image/png\r\n"));
    EXPECT_TRUE(Exchange("GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=2-4\r\n\r\n").contains("Content-Range: bytes 2-4/10\r\n"));
}


// The engine's requests follow one another on one connection, each checked as the first was: a
// request without the key, or one that is refused, ends it.
TEST_F(CrossOriginRelayTest, AConnectionCarriesTheEnginesRequestsOneAfterAnother)
{
    const QUrl pic = relay.RelayUrl(QUrl("qon-folder:/pic.png"));
    const QByteArray path = pic.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray host = "Host: " + pic.authority().toLatin1() + "\r\n";
    const QByteArray whole = "GET " + path + " HTTP/1.1\r\n" + host + KeyHeader() + "\r\n";
    const QByteArray part = "GET " + path + " HTTP/1.1\r\n" + host + KeyHeader() + "Range: bytes=2-4\r\n\r\n";
    const QByteArray keyless = "GET " + path + " HTTP/1.1\r\n" + host + "\r\n";
    const QByteArray missing = "GET " + path.left(path.lastIndexOf('/')) + "/none.png HTTP/1.1\r\n" + host + KeyHeader() + "\r\n";
    struct Case {
        const char* what;
        std::vector<QByteArray> sent;  // each after the answers to the ones before
        std::vector<std::string> answers;
        bool open;  // the connection waits for more
    };
    const Case cases[] = {
        {"one after another", {whole, part, whole}, {"200 0123456789", "206 234", "200 0123456789"}, true},
        {"two at once", {whole + part}, {"200 0123456789", "206 234"}, true},
        {"then one without the key", {whole, keyless, whole}, {"200 0123456789"}, false},
        {"then one refused", {whole, missing, whole}, {"200 0123456789", "404 "}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), Port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        QByteArray received;
        size_t heads = 0;
        for (const QByteArray& request : c.sent) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            socket.write(request);
            heads += size_t(request.count("\r\n\r\n"));
            EXPECT_TRUE(QTest::qWaitFor([&] {
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState || Answers(received).size() >= heads;
            }, 5000));
        }
        if (!c.open) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
        }
        received += socket.readAll();
        EXPECT_EQ(Answers(received), c.answers);
        EXPECT_EQ(socket.state() == QAbstractSocket::ConnectedState, c.open);
    }
}

// Sends `text` to the loopback port `port` from another process, through the shell's own socket as
// any program could, and returns what it was answered; as another account (WhyNoOtherAccount())
// where `asAnotherAccount`. The caller's thread goes on running events meanwhile.
QByteArray FromAnotherProcess(quint16 port, const QByteArray& text, bool asAnotherAccount)
{
    QProcess shell;
    QStringList command = {QStringLiteral("bash"), QStringLiteral("-c"),
                           QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && cat >&3 && timeout 5 cat <&3").arg(port)};
    if (asAnotherAccount)
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(testsupport::kOtherAccount),
                              QStringLiteral("--regid=%1").arg(testsupport::kOtherAccount), QStringLiteral("--clear-groups")} + command;
    shell.start(command.takeFirst(), command);
    shell.write(text);
    shell.closeWriteChannel();
    // The relay asks this thread what an address serves: it must go on running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 10000));
    return shell.readAllStandardOutput();
}

// A loopback server of the test's that answers "heard" to whatever it is sent, and keeps it.
class HearingServer {
public:
    HearingServer()
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                heard += socket->readAll();
                socket->write("heard");
                socket->disconnectFromHost();
            });
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    QByteArray heard;

private:
    QTcpServer server_;
};

// The engine of this process, and nothing else, opens the relay: its requests carry the key, and
// its sockets are this process's own. Another program that learned an address (a page may send
// its addresses anywhere) gets nothing, not even a refusal.
TEST_F(CrossOriginRelayTest, OnlyTheProgramsOwnEngineIsAnswered)
{
    struct Case {
        const char* who;
        QByteArray answer;
        QByteArray expected;  // the start of the answer; empty: nothing at all
    };
    const Case cases[] = {
        {"the engine (this process, with the key)", Exchange(Request(KeyHeader())), "HTTP/1.1 200 OK"},
        {"this process without the key", Exchange(Request({})), {}},
        {"this process with another key", Exchange(Request(QByteArray(relay::kKeyHeader) + ": " + QByteArray(relay.Key().size(), '0') + "\r\n")), {}},
        {"this process with the key's first half", Exchange(Request(QByteArray(relay::kKeyHeader) + ": " + relay.Key().left(relay.Key().size() / 2) + "\r\n")), {}},
        {"this process with the key as the address's word", Exchange(Request({}).replace("/qon-folder/", "/" + relay.Key() + "/qon-folder/")), {}},
        {"another program with the key", FromAnotherProcess(Port(), Request(KeyHeader()), false), {}},
    };
    for (const Case& c : cases) {
        if (c.expected.isEmpty())
            EXPECT_TRUE(c.answer.isEmpty()) << c.who << ": " << c.answer.left(200).toStdString();
        else
            EXPECT_TRUE(c.answer.startsWith(c.expected)) << c.who << ": " << c.answer.left(200).toStdString();
    }
    EXPECT_TRUE(cases[0].answer.endsWith("0123456789"));
}

// Another account's program, with the key, gets nothing either; the same way reaches a server of
// the test's as that account, so what it was refused is the relay's doing.
TEST_F(CrossOriginRelayTest, AnotherAccountIsNotAnswered)
{
    if (const std::string why = testsupport::WhyNoOtherAccount(); !why.empty())
        GTEST_SKIP() << why;
    const QByteArray answer = FromAnotherProcess(Port(), Request(KeyHeader()), true);
    EXPECT_TRUE(answer.isEmpty()) << answer.left(200).toStdString();
    HearingServer server;
    EXPECT_EQ(FromAnotherProcess(server.Port(), "hello\r\n\r\n", true), QByteArray("heard"));
    EXPECT_EQ(server.heard, QByteArray("hello\r\n\r\n"));
}

// The same shell way reaches a server of this test: what it was refused above is the relay's doing.
TEST_F(CrossOriginRelayTest, AnotherProcessReachesALoopbackServerByTheSameWay)
{
    HearingServer server;
    EXPECT_EQ(FromAnotherProcess(server.Port(), "hello\r\n\r\n", false), QByteArray("heard"));
    EXPECT_EQ(server.heard, QByteArray("hello\r\n\r\n"));
}

// A connection to the loopback port `port` made by a child process of the test's, which is not
// this process: it connects and sends `head` (nothing when empty), and when asked looks, without
// waiting, at what became of its connection.
class StrangersConnection {
public:
    StrangersConnection(quint16 port, const QByteArray& head)
    {
        int toChild[2], toParent[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0)
            return;
        if (::pipe2(toParent, O_CLOEXEC) != 0) {
            ::close(toChild[0]), ::close(toChild[1]);
            return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        child_ = ::fork();
        if (child_ == 0) {
            // Only calls that are safe in the child of a process with threads.
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const bool connected = socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            // The relay may have reset the connection before the head goes: the send then says so,
            // and the reset is no longer told to the look below.
            const bool resetBeforeTheHead = connected && !head.isEmpty() &&
                                            ::send(socket, head.constData(), size_t(head.size()), MSG_NOSIGNAL) < 0 && errno == ECONNRESET;
            const char said = connected ? 'C' : 'N';
            char asked = 0;
            if (::write(toParent[1], &said, 1) != 1 || ::read(toChild[0], &asked, 1) != 1)
                ::_exit(1);
            char byte = 0;
            const ssize_t got = ::recv(socket, &byte, 1, MSG_DONTWAIT);
            const char seen = resetBeforeTheHead                         ? 'R'
                              : got > 0                                  ? 'D'   // data came
                              : got == 0                                 ? 'F'   // an orderly end
                              : errno == ECONNRESET                      ? 'R'   // reset
                              : errno == EAGAIN || errno == EWOULDBLOCK ? 'O'   // open, nothing came
                                                                         : 'E';
            ::_exit(::write(toParent[1], &seen, 1) == 1 ? 0 : 1);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        toChild_ = toChild[1];
        fromChild_ = toParent[0];
    }
    ~StrangersConnection()
    {
        if (toChild_ >= 0)
            ::close(toChild_);
        if (fromChild_ >= 0)
            ::close(fromChild_);
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    StrangersConnection(const StrangersConnection&) = delete;
    StrangersConnection& operator=(const StrangersConnection&) = delete;

    // True once the child connected and sent its head (or found the connection reset before).
    bool Made() { return child_ > 0 && ReadFromChild() == 'C'; }
    // 'R': the connection was reset; 'F': ended in order; 'O': open, nothing came; 'D': data came.
    char Seen()
    {
        const char ask = 1;
        return ::write(toChild_, &ask, 1) == 1 ? ReadFromChild() : '?';
    }

private:
    char ReadFromChild()
    {
        char byte = '?';
        while (::read(fromChild_, &byte, 1) < 0 && errno == EINTR) {
        }
        return byte;
    }

    pid_t child_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// Another program's connection is reset as soon as the relay takes it, before a byte of it is
// read: the relay neither waits for a request head that never comes nor reads one sent slowly.
// (The relay takes connections in the order they came: once a later request of the program's own
// is answered, the stranger's connection has been dealt with.)
TEST_F(CrossOriginRelayTest, AStrangersConnectionIsResetWithoutWaitingForItsHead)
{
    struct Case {
        const char* what;
        QByteArray head;
    };
    const Case cases[] = {
        {"sending nothing", {}},
        {"sending the start of a head", Request(KeyHeader()).left(20)},
        {"sending a head but for its end", Request(KeyHeader()).chopped(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrangersConnection stranger(Port(), c.head);
        ASSERT_TRUE(stranger.Made());
        const QByteArray own = Exchange(Request(KeyHeader()));
        ASSERT_TRUE(own.startsWith("HTTP/1.1 200 OK")) << own.left(200).toStdString();
        EXPECT_EQ(stranger.Seen(), 'R');
    }
}

// Connections to a port of the test's, made by this process, by another process of this user and
// by another account, looked at all at once as the relay looks at those waiting for it: the
// kernel names the maker of each, and only this process's own sockets are its peers.
class LoopbackPeerTest : public testing::Test {
protected:
    struct Case {
        const char* who;
        std::function<bool()> connect;
        bool own;
        std::optional<unsigned> uid;  // nothing: the kernel names no owner
    };

    void SetUp() override { ASSERT_TRUE(server_.listen(QHostAddress::LocalHost)); }
    void TearDown() override
    {
        for (auto& other : others_)
            other->kill();
        for (auto& other : others_)
            other->waitForFinished(5000);
    }

    bool FromThisProcess(const QString& address)
    {
        sockets_.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& socket = *sockets_.back();
        if (!address.isEmpty())
            socket.bind(QHostAddress(address));
        socket.connectToHost(QStringLiteral("127.0.0.1"), server_.serverPort());
        return socket.waitForConnected(5000);
    }
    bool FromAnotherProcess(bool asAnotherAccount)
    {
        QStringList command = {QStringLiteral("bash"), QStringLiteral("-c"),
                               QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && sleep 60").arg(server_.serverPort())};
        if (asAnotherAccount)
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(testsupport::kOtherAccount),
                                  QStringLiteral("--regid=%1").arg(testsupport::kOtherAccount), QStringLiteral("--clear-groups")} + command;
        others_.push_back(std::make_unique<QProcess>());
        others_.back()->start(command.takeFirst(), command);
        return others_.back()->waitForStarted(5000);
    }

    // Makes the connection of each case, then looks at them all at once.
    void Check(const std::vector<Case>& cases)
    {
        const R_Endpoint local{QHostAddress(QHostAddress::LocalHost).toIPv4Address(), server_.serverPort()};
        std::vector<R_Endpoint> peers;
        std::vector<std::unique_ptr<QTcpSocket>> taken;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.who);
            ASSERT_TRUE(c.connect());
            ASSERT_TRUE(QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, 10000));
            taken.emplace_back(server_.nextPendingConnection());
            peers.push_back({taken.back()->peerAddress().toIPv4Address(), taken.back()->peerPort()});
        }
        TSocketOwners owners;
        const std::vector<bool> own = PeersOfThisProcess(owners, local, peers);
        ASSERT_EQ(own.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].who);
            EXPECT_EQ(own[i], cases[i].own);
            const std::optional<R_SocketOwner> owner = owners.Owner(peers[i], local);
            ASSERT_EQ(owner.has_value(), cases[i].uid.has_value());
            if (owner) {
                EXPECT_EQ(owner->Uid, *cases[i].uid);
            }
        }
        // The inode named for a socket of this process is that of its descriptor.
        if (!sockets_.empty() && cases.front().own) {
            struct stat status {};
            ASSERT_EQ(::fstat(int(sockets_.front()->socketDescriptor()), &status), 0);
            EXPECT_EQ(owners.Owner(peers.front(), local)->Inode, quint64(status.st_ino));
        }
    }

    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;  // this process's
    std::vector<std::unique_ptr<QProcess>> others_;     // hold theirs open until the test ends
};

TEST_F(LoopbackPeerTest, OnlyThisProcesssOwnSocketsAreItsPeers)
{
    Check({
        {"this process", [&] { return FromThisProcess({}); }, true, ::geteuid()},
        {"this process from another loopback address", [&] { return FromThisProcess(QStringLiteral("127.0.0.2")); }, true, ::geteuid()},
        {"another process of this user", [&] { return FromAnotherProcess(false); }, false, ::geteuid()},
        // Closed by its maker before it is looked at: no process holds the socket any more.
        {"this process, closed since", [&] { return FromThisProcess({}) && (sockets_.back()->abort(), true); }, false, std::nullopt},
    });
}

// Another account's connection among this process's: the kernel names that account, and it is
// no peer.
TEST_F(LoopbackPeerTest, AnotherAccountsSocketsAreNoPeers)
{
    if (const std::string why = testsupport::WhyNoOtherAccount(); !why.empty())
        GTEST_SKIP() << why;
    Check({
        {"this process", [&] { return FromThisProcess({}); }, true, ::geteuid()},
        {"another account", [&] { return FromAnotherProcess(true); }, false, testsupport::kOtherAccount},
    });
}

namespace {

// The bytes the relay's thread has read so far, through any call: the files it serves, the
// requests, and what it reads to check each peer that connects.
qint64 BytesReadByTheRelaysThread()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "relay")
            continue;
        QFile io(tasks.filePath(task + QStringLiteral("/io")));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

} // namespace

// Content read by position (an attachment in its notebook file) goes out in parts read on the
// relay's thread, never on the thread that asks what an address serves; a part that cannot be
// had as it was ends the answer short, with nothing of it sent.
TEST_F(CrossOriginRelayTest, ContentReadByPositionIsReadOnTheRelaysThreadAndEndsWhereItFails)
{
    // A pattern of bytes that refuses every read reaching past `failFrom`, and notes where it is
    // read and how much at once.
    class TPattern final : public IServedBytes {
    public:
        TPattern(qint64 size, qint64 failFrom) : size_(size), failFrom_(failFrom) {}
        qint64 Size() const override { return size_; }
        std::optional<QByteArray> Read(qint64 offset, qint64 length) const override
        {
            {
                const std::lock_guard lock(mutex);
                threads.insert(QThread::currentThread());
                largest = std::max(largest, length);
            }
            length = std::min(length, size_ - offset);
            if (offset + length > failFrom_)
                return std::nullopt;
            return Bytes(offset, length);
        }
        static QByteArray Bytes(qint64 offset, qint64 length)
        {
            QByteArray out(length, Qt::Uninitialized);
            for (qint64 i = 0; i < length; ++i)
                out[i] = char((offset + i) % 251);
            return out;
        }
        mutable std::mutex mutex;
        mutable std::set<QThread*> threads;
        mutable qint64 largest = 0;

    private:
        qint64 size_, failFrom_;
    };

    constexpr qint64 kSize = 3 << 20;
    struct Case {
        const char* what;
        QByteArray range;  // the Range header's value; empty: none
        qint64 failFrom;
        const char* status;
        qint64 from, length;  // the run of the pattern the body is, or begins with when cut short
        bool whole;
    };
    const Case cases[] = {
        {"the whole", {}, kSize, "HTTP/1.1 200 OK", 0, kSize, true},
        {"a part", "bytes=1000000-1000009", kSize, "HTTP/1.1 206 Partial Content", 1000000, 10, true},
        {"an open part", "bytes=2000000-", kSize, "HTTP/1.1 206 Partial Content", 2000000, kSize - 2000000, true},
        {"the whole, failing half-way", {}, kSize / 2, "HTTP/1.1 200 OK", 0, kSize / 2, false},
        {"a part, failing at once", "bytes=2000000-", 0, "HTTP/1.1 206 Partial Content", 2000000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = std::make_shared<TPattern>(kSize, c.failFrom);
        sources["node:/web/film.bin"] = source;
        const QUrl url = relay.RelayUrl(QUrl("node:/web/film.bin"));
        const QByteArray answer = Exchange("GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " +
                                           url.authority().toLatin1() + "\r\n" + KeyHeader() +
                                           (c.range.isEmpty() ? QByteArray() : "Range: " + c.range + "\r\n") + "\r\n");
        {
            const std::lock_guard lock(source->mutex);
            EXPECT_FALSE(source->threads.count(QThread::currentThread())) << "the content was read on the asking thread";
            EXPECT_LT(source->largest, qint64{1} << 20) << "the content was read in one piece";
        }
        // An answer cut short may lose its head too: the connection is dropped at once.
        if (!c.whole && answer.isEmpty())
            continue;
        EXPECT_TRUE(answer.startsWith(c.status)) << answer.left(200).toStdString();
        const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
        ASSERT_GE(bodyAt, 0);
        const QByteArray body = answer.mid(bodyAt + 4);
        if (c.whole) {
            EXPECT_EQ(body.size(), c.length);
            EXPECT_TRUE(body == TPattern::Bytes(c.from, c.length)) << "the body is not the content";
        } else {
            EXPECT_LE(body.size(), c.length) << "bytes that could not be read went out";
            EXPECT_TRUE(body == TPattern::Bytes(c.from, body.size()));
        }
    }
}

// A film beside a notebook is read only as far as its answer is taken: a part of it asked for
// is read alone, and the whole of it is read while the player takes it, never all at once. What
// the relay may read ahead of a player that takes nothing is its own bound and what the sockets'
// buffers hold (a few MiB on loopback), a fraction of the film.
TEST_F(CrossOriginRelayTest, AFileIsReadOnlyAsFarAsItsAnswerIsTaken)
{
    constexpr qint64 kSize = qint64{32} << 20;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sparse: it takes no room on the disk.
    QFile film(dir.filePath(QStringLiteral("film.bin")));
    ASSERT_TRUE(film.open(QIODevice::WriteOnly) && film.resize(kSize) && film.seek(kSize - 4) && film.write("tail") == 4);
    film.close();
    films["qon-folder:/film.bin"] = film.fileName();
    // The head of a get of `own` without its closing blank line.
    const auto getOf = [&](const char* own) {
        const QUrl url = relay.RelayUrl(QUrl(own));
        return "GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " + url.authority().toLatin1() + "\r\n" + KeyHeader();
    };
    const QByteArray get = getOf("qon-folder:/film.bin");
    ASSERT_GE(BytesReadByTheRelaysThread(), 0);
    // Sends `head` but for its blank line on a new connection of `socket`, and returns once the
    // relay has taken the connection: the relay takes connections one after the other on its
    // thread, and it has answered one that came later.
    const auto begin = [&](QTcpSocket& socket, const QByteArray& head) {
        socket.connectToHost(QStringLiteral("127.0.0.1"), Port());
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(head);
        return Exchange(getOf("qon-folder:/pic.png") + "\r\n").endsWith("0123456789");
    };

    QTcpSocket range;
    ASSERT_TRUE(begin(range, get + "Range: bytes=" + QByteArray::number(kSize - 6) + "-\r\n"));
    qint64 before = BytesReadByTheRelaysThread();
    range.write("\r\n");
    QByteArray part;
    // The relay keeps the connection for a next request: the answer is whole once its last bytes came.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        part += range.readAll();
        return part.endsWith("tail") || range.state() == QAbstractSocket::UnconnectedState;
    }, 60000));
    part += range.readAll();
    EXPECT_TRUE(part.startsWith("HTTP/1.1 206 Partial Content")) << part.left(100).toStdString();
    EXPECT_TRUE(part.contains("Content-Range: bytes " + QByteArray::number(kSize - 6) + "-" + QByteArray::number(kSize - 1) + "/" + QByteArray::number(kSize)));
    EXPECT_TRUE(part.endsWith(QByteArray(2, '\0') + "tail"));
    EXPECT_LT(BytesReadByTheRelaysThread() - before, qint64{1} << 20) << "a part of the film was answered by reading more of it";

    // A player that asks for the whole and takes nothing yet. The relay reads on its thread and
    // sends what it read once it returns to its events: by the time the answer begins, it has
    // read all it reads by itself.
    QTcpSocket player;
    player.setReadBufferSize(64 * 1024);
    ASSERT_TRUE(begin(player, get));
    before = BytesReadByTheRelaysThread();
    player.write("\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.bytesAvailable() > 0; }, 60000));
    EXPECT_LT(BytesReadByTheRelaysThread() - before, kSize / 4) << "the film was read ahead of what its player took";

    // It takes all of it, as fast as it comes, and all of it comes.
    player.setReadBufferSize(0);
    qint64 received = 0;
    QByteArray last;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QByteArray got = player.readAll();
        received += got.size();
        if (!got.isEmpty())
            last = (last + got).right(4);
        return received > kSize && last == "tail";
    }, 120000));
    EXPECT_GT(received, kSize);  // the head and the whole body
    EXPECT_EQ(last, QByteArray("tail"));
}


// However many connections the machine holds, another program's connection costs the relay one
// question to the kernel about it: the relay reads nothing of the machine's table of connections
// for it, as it did for each one before, so that a flood of them held the program's own requests
// for seconds.
TEST_F(CrossOriginRelayTest, AnotherProgramsConnectionCostsTheRelayNoReadingOfTheMachinesConnections)
{
    // Loopback connections the machine holds (this test's own).
    constexpr int kHeld = 1000;
    // Both ends of each are descriptors of this process: more than a user's usual soft limit of
    // 1024, which the hard limit lets the test raise.
    constexpr rlim_t kDescriptors = 2 * kHeld + 512;
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < kDescriptors) {
        if (files.rlim_max != RLIM_INFINITY && files.rlim_max < kDescriptors)
            GTEST_SKIP() << "the hard limit of open files, " << files.rlim_max << ", is below the " << kDescriptors << " this test holds";
        files.rlim_cur = kDescriptors;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    holder.setMaxPendingConnections(kHeld);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < kHeld; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QStringLiteral("127.0.0.1"), holder.serverPort());
        ASSERT_TRUE(held.back()->waitForConnected(5000));
        QCoreApplication::processEvents();  // the holder takes it
    }
    QFile table(QStringLiteral("/proc/net/tcp"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const qint64 tableSize = table.readAll().size();
    ASSERT_GT(tableSize, 2 * kHeld * 100);

    const qint64 before = BytesReadByTheRelaysThread();
    QProcess shell;
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                QStringLiteral("for i in $(seq 100); do exec 3<>/dev/tcp/127.0.0.1/%1 && printf 'GET / HTTP/1.1\\r\\n\\r\\n' >&3;"
                               " exec 3>&-; done").arg(Port())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 30000));
    // The program's own request, after all of theirs, is answered: the relay has looked at them all.
    const QUrl pic = relay.RelayUrl(QUrl("qon-folder:/pic.png"));
    const QByteArray answer = Exchange("GET " + pic.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " +
                                       pic.authority().toLatin1() + "\r\n" + KeyHeader() + "\r\n");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << answer.left(100).toStdString();
    EXPECT_LT(BytesReadByTheRelaysThread() - before, tableSize) << "the relay read the machine's connections for another program's";
}

// The relays of a process listen at ports reserved for it before the engine starts, where the
// engine's host resolver takes the relay's name. A port no relay uses is still the process's: no
// other socket takes it, at the loopback address or at every address.
TEST(RelayPorts, RelaysListenAtPortsReservedForTheProcessThatNoOtherSocketTakes)
{
    const std::vector<quint16> ports = ReserveRelayPorts(2);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ReserveRelayPorts(5), ports) << "the ports are reserved once";
    const auto portOf = [](const TCrossOriginRelay& relay) { return quint16(relay.RelayUrl(QUrl("qon-folder:/a")).port()); };
    const ServeFunction serve = [](const QByteArray& url) -> std::optional<R_Served> { return R_Served{"text/plain", "served " + url, {}, {}}; };
    const auto taken = [](quint16 port) {
        // Every address whose sockets take a connection to the loopback address at `port`.
        for (const QHostAddress& address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::AnyIPv4),
                                            QHostAddress(QHostAddress::Any)}) {
            QTcpServer other;
            if (other.listen(address, port))
                return false;
        }
        return true;
    };
    for (const quint16 port : ports)
        EXPECT_TRUE(taken(port)) << "another socket took a reserved port";

    auto first = std::make_unique<TCrossOriginRelay>(serve, nullptr);
    const TCrossOriginRelay second(serve, nullptr);
    EXPECT_EQ((std::set{portOf(*first), portOf(second)}), std::set<quint16>(ports.begin(), ports.end()));
    // With every reserved port in use a relay listens at a port of its own, which the engine
    // does not resolve its name at.
    const TCrossOriginRelay third(serve, nullptr);
    ASSERT_TRUE(third.Listening());
    EXPECT_EQ(std::count(ports.begin(), ports.end(), portOf(third)), 0);

    const quint16 freed = portOf(*first);
    first.reset();
    EXPECT_TRUE(taken(freed)) << "another socket took the port a relay left";
    // The next relay takes it, and answers there.
    const TCrossOriginRelay next(serve, nullptr);
    ASSERT_EQ(portOf(next), freed);
    const QUrl url = next.RelayUrl(QUrl("qon-folder:/a.txt"));
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), freed);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " + next.Origin() + "\r\n" + relay::kKeyHeader +
                 ": " + next.Key() + "\r\n\r\n");
    QByteArray answer;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState || WholeAnswerLength(answer) > 0;
    }, 5000));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("served qon-folder:/a.txt")) << answer.toStdString();
}

}  // namespace
