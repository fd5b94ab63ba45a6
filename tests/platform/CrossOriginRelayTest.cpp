// The relay that serves the notebook's files to its pages as another origin's: its addresses
// stand for the notebook's and back, and it answers only what a page of the program may ask.
#include "platform/browser/CrossOriginRelay.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace web;

namespace {

class CrossOriginRelayTest : public ::testing::Test {
protected:
    CrossOriginRelayTest()
        : relay([this](const QByteArray& url) -> std::optional<R_Served> {
              asked.push_back(url);
              const auto it = files.find(url);
              if (it == files.end())
                  return std::nullopt;
              return R_Served{"image/png", it->second};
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
    QByteArray Get(const QUrl& url, const QByteArray& extraHeaders = {})
    {
        return Exchange("GET " + url.path(QUrl::FullyEncoded).toLatin1() +
                        (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toLatin1() : QByteArray()) + " HTTP/1.1\r\nHost: " +
                        url.authority().toLatin1() + "\r\n" + extraHeaders + "\r\n");
    }
    quint16 Port() const { return quint16(relay.RelayUrl(QUrl("qon-folder:/a")).port()); }

    std::map<QByteArray, QByteArray> files = {{"qon-folder:/pic.png", "0123456789"}};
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
        EXPECT_EQ(relayed.host(), QLatin1String("127.0.0.1")) << own;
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
    const QByteArray host = "Host: " + pic.authority().toLatin1() + "\r\n";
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
        {"another host", "GET " + path + " HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(pic.port()) + "\r\n\r\n", "HTTP/1.1 421", ""},
        {"no host", "GET " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 421", ""},
        {"a post", "POST " + path + " HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", "HTTP/1.1 405", ""},
        {"no request", "hello\r\n\r\n", "HTTP/1.1 400", ""},
        {"an endless head", "GET " + path + " HTTP/1.1\r\n" + host + "X: " + QByteArray(TCrossOriginRelay::kMaxHead, 'x'), "HTTP/1.1 431", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray answer = Exchange(c.request);
        EXPECT_TRUE(answer.startsWith(c.status)) << answer.left(200).toStdString();
        const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
        ASSERT_GE(bodyAt, 0);
        EXPECT_EQ(answer.mid(bodyAt + 4), QByteArray(c.body));
        // Nothing another origin could read it by.
        EXPECT_FALSE(answer.toLower().contains("access-control-allow-origin"));
    }
    EXPECT_TRUE(Exchange("GET " + path + " HTTP/1.1\r\n" + host + "\r\n").contains("Content-Type: image/png\r\n"));
    EXPECT_TRUE(Exchange("GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=2-4\r\n\r\n").contains("Content-Range: bytes 2-4/10\r\n"));
}

}  // namespace
