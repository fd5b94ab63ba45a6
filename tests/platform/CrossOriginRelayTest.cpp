// The relay that serves the notebook's files to its pages as another origin's: its addresses
// stand for the notebook's and back, and it answers only what a page of the program may ask.
#include "platform/browser/CrossOriginRelay.h"
#include "platform/browser/LoopbackPeer.h"
#include "platform/browser/RelayHttp.h"
#include "platform/browser/RelayPorts.h"
#include "platform/browser/WebSchemes.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <unistd.h>

using namespace web;

namespace {

class CrossOriginRelayTest : public ::testing::Test {
protected:
    CrossOriginRelayTest()
        : relay([this](const QByteArray& url) -> std::optional<R_Served> {
              asked.push_back(url);
              if (const auto onDisk = films.find(url); onDisk != films.end())
                  return R_Served{"video/mp4", {}, onDisk->second};
              const auto it = files.find(url);
              if (it == files.end())
                  return std::nullopt;
              return R_Served{"image/png", it->second, {}};
          }, nullptr)
    {
    }

    // Sends `request` as it stands to the relay and returns all it answers.
    QByteArray Exchange(const QByteArray& request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), Port());
        if (!socket.waitForConnected(5000))
            return {};
        socket.write(request);
        QByteArray answer;
        const bool closed = QTest::qWaitFor([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }, 5000);
        return closed ? answer + socket.readAll() : "(still open) " + answer;
    }
    quint16 Port() const { return quint16(relay.RelayUrl(QUrl("qon-folder:/a")).port()); }
    // The header the engine's requests carry.
    QByteArray KeyHeader() const { return QByteArray(relay::kKeyHeader) + ": " + relay.Key() + "\r\n"; }

    std::map<QByteArray, QByteArray> files = {{"qon-folder:/pic.png", "0123456789"}};
    std::map<QByteArray, QString> films;  // served as files on disk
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


// The engine of this process, and nothing else, opens the relay: its requests carry the key, and
// its sockets are this process's own. Another program that learned an address (a page may send
// its addresses anywhere), of this user or of another, gets nothing, not even a refusal.
TEST_F(CrossOriginRelayTest, OnlyTheProgramsOwnEngineIsAnswered)
{
    const QUrl pic = relay.RelayUrl(QUrl("qon-folder:/pic.png"));
    const auto request = [&](const QByteArray& keyHeader) {
        return "GET " + pic.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " + pic.authority().toLatin1() + "\r\n" +
               keyHeader + "\r\n";
    };
    // Another process sends the request through the shell's own socket, as any program could.
    const auto fromAnotherProcess = [&](const QByteArray& text, bool asAnotherAccount) {
        QProcess shell;
        QStringList command = {QStringLiteral("bash"), QStringLiteral("-c"),
                               QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && cat >&3 && timeout 5 cat <&3").arg(Port())};
        if (asAnotherAccount)
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")} + command;
        shell.start(command.takeFirst(), command);
        shell.write(text);
        shell.closeWriteChannel();
        // The relay asks this thread what an address serves: it must go on running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 10000));
        return shell.readAllStandardOutput();
    };
    struct Case {
        const char* who;
        QByteArray answer;
        QByteArray expected;  // the start of the answer; empty: nothing at all
    };
    std::vector<Case> cases = {
        {"the engine (this process, with the key)", Exchange(request(KeyHeader())), "HTTP/1.1 200 OK"},
        {"this process without the key", Exchange(request({})), {}},
        {"this process with another key", Exchange(request(QByteArray(relay::kKeyHeader) + ": " + QByteArray(relay.Key().size(), '0') + "\r\n")), {}},
        {"this process with the key's first half", Exchange(request(QByteArray(relay::kKeyHeader) + ": " + relay.Key().left(relay.Key().size() / 2) + "\r\n")), {}},
        {"this process with the key as the address's word", Exchange(request({}).replace("/qon-folder/", "/" + relay.Key() + "/qon-folder/")), {}},
        {"another program with the key", fromAnotherProcess(request(KeyHeader()), false), {}},
    };
    if (::geteuid() == 0)
        cases.push_back({"another account with the key", fromAnotherProcess(request(KeyHeader()), true), {}});
    for (const Case& c : cases) {
        if (c.expected.isEmpty())
            EXPECT_TRUE(c.answer.isEmpty()) << c.who << ": " << c.answer.left(200).toStdString();
        else
            EXPECT_TRUE(c.answer.startsWith(c.expected)) << c.who << ": " << c.answer.left(200).toStdString();
    }
    EXPECT_TRUE(cases.front().answer.endsWith("0123456789"));
}

// The same shell way reaches a server of this test: what it was refused above is the relay's doing.
TEST_F(CrossOriginRelayTest, AnotherProcessReachesALoopbackServerByTheSameWay)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray heard;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&heard, socket] {
            heard += socket->readAll();
            socket->write("heard");
            socket->disconnectFromHost();
        });
    });
    QProcess shell;
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && cat >&3 && timeout 5 cat <&3").arg(server.serverPort())});
    shell.write("hello\r\n\r\n");
    shell.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(heard, QByteArray("hello\r\n\r\n"));
    EXPECT_EQ(shell.readAllStandardOutput(), QByteArray("heard"));
}

TEST(LoopbackPeerTest, TheKernelsTableNamesTheOwnerOfTheSocketThatConnected)
{
    const std::string_view table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 111 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:A1B2 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 222 1 0000000000000000 20 4 30 10 -1\n"
        "   2: 0100007F:1F90 0100007F:A1B2 01 00000000:00000000 00:00000000 00000000  1000        0 333 1 0000000000000000 20 4 30 10 -1\n"
        "   3: 0200007F:C000 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0        0 444 1 0000000000000000 20 4 30 10 -1\n"
        "   4: 0100007F:C001 0100007F:1F90 06 00000000:00000000 03:00000F9E 00000000     0        0 0 3 0000000000000000\n"
        "   5: 0100007F:C002 0100007F:1F90 01 garbage\n";
    struct Case {
        quint16 port, peerPort;
        std::optional<std::pair<unsigned, quint64>> owner;
    };
    const Case cases[] = {
        {0xA1B2, 0x1F90, std::pair(1001u, quint64(222))},  // the socket that connected to 8080
        {0x1F90, 0xA1B2, std::pair(1000u, quint64(333))},  // the one that took it
        {0xC000, 0x1F90, std::nullopt},                    // from 127.0.0.2, not the address listened on
        {0xC001, 0x1F90, std::nullopt},                    // closed: no socket owns it any more
        {0xC002, 0x1F90, std::nullopt},                    // a line cut short
        {0x1234, 0x1F90, std::nullopt},                    // no such connection
    };
    for (const Case& c : cases) {
        const std::optional<R_SocketOwner> owner = LoopbackSocketOwner(table, c.port, c.peerPort);
        ASSERT_EQ(owner.has_value(), c.owner.has_value()) << c.port;
        if (owner) {
            EXPECT_EQ(owner->Uid, c.owner->first);
            EXPECT_EQ(owner->Inode, c.owner->second);
        }
    }

    // And in the real table: a socket of this process that connects is its own.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    EXPECT_TRUE(PeerIsThisProcess(server.serverPort(), socket.localPort()));
    EXPECT_FALSE(PeerIsThisProcess(server.serverPort(), quint16(socket.localPort() + 1)));
}

namespace {

// The bytes this process has read so far, through any call, from files and sockets alike.
qint64 BytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// A film beside a notebook is read only as far as its answer is taken: a part of it asked for
// is read alone, and the whole of it is read while the player takes it, never all at once.
TEST_F(CrossOriginRelayTest, AFileIsReadOnlyAsFarAsItsAnswerIsTaken)
{
    constexpr qint64 kSize = qint64{128} << 20;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sparse: it takes no room on the disk.
    QFile film(dir.filePath(QStringLiteral("film.bin")));
    ASSERT_TRUE(film.open(QIODevice::WriteOnly) && film.resize(kSize) && film.seek(kSize - 4) && film.write("tail") == 4);
    film.close();
    films["qon-folder:/film.bin"] = film.fileName();
    const QUrl url = relay.RelayUrl(QUrl("qon-folder:/film.bin"));
    const QByteArray get = "GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " + url.authority().toLatin1() +
                           "\r\n" + KeyHeader();
    ASSERT_GE(BytesReadByThisProcess(), 0);

    qint64 before = BytesReadByThisProcess();
    const QByteArray part = Exchange(get + "Range: bytes=" + QByteArray::number(kSize - 6) + "-\r\n\r\n");
    EXPECT_TRUE(part.startsWith("HTTP/1.1 206 Partial Content")) << part.left(100).toStdString();
    EXPECT_TRUE(part.contains("Content-Range: bytes " + QByteArray::number(kSize - 6) + "-" + QByteArray::number(kSize - 1) + "/" + QByteArray::number(kSize)));
    EXPECT_TRUE(part.endsWith(QByteArray(2, '\0') + "tail"));
    EXPECT_LT(BytesReadByThisProcess() - before, qint64{1} << 20) << "a part of the film was answered by reading more of it";

    // A player that asks for the whole and takes nothing yet.
    QTcpSocket player;
    player.setReadBufferSize(64 * 1024);
    player.connectToHost(QStringLiteral("127.0.0.1"), Port());
    ASSERT_TRUE(player.waitForConnected(5000));
    before = BytesReadByThisProcess();
    player.write(get + "\r\n");
    QTest::qWait(1500);
    EXPECT_LT(BytesReadByThisProcess() - before, kSize / 4) << "the film was read ahead of what its player took";

    // It takes all of it, and all of it comes.
    qint64 received = 0;
    QByteArray last;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QByteArray got = player.readAll();
        received += got.size();
        if (!got.isEmpty())
            last = (last + got).right(4);
        return player.state() == QAbstractSocket::UnconnectedState && player.bytesAvailable() == 0;
    }, 60000));
    EXPECT_GT(received, kSize);  // the head and the whole body
    EXPECT_EQ(last, QByteArray("tail"));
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
    const ServeFunction serve = [](const QByteArray& url) -> std::optional<R_Served> { return R_Served{"text/plain", "served " + url, {}}; };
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
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 5000));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("served qon-folder:/a.txt")) << answer.toStdString();
}

}  // namespace
