#include "platform/browser/CrossOriginRelay.h"

#include "platform/browser/WebSchemes.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <array>

namespace web {

namespace {

// A socket that sends no full request head within this time is closed.
constexpr int kHeadWaitMs = 10'000;

QByteArray RandomWord()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

// The value of header `name` (lower case, with its colon) in a request head, trimmed.
std::optional<QByteArray> HeaderValue(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        if (line.trimmed().toLower().startsWith(name))
            return line.trimmed().mid(name.size()).trimmed();
    }
    return std::nullopt;
}

// The bytes [first, last] that a "bytes=first-last", "bytes=first-" or "bytes=-count" range
// asks of `size` bytes; nothing for any other range, which is then ignored.
std::optional<std::pair<qint64, qint64>> ByteRange(const QByteArray& range, qint64 size)
{
    if (!range.startsWith("bytes=") || range.contains(',') || size == 0)
        return std::nullopt;
    const QByteArray bounds = range.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool firstOk = false;
    bool lastOk = false;
    const qint64 first = bounds.left(dash).toLongLong(&firstOk);
    const qint64 last = bounds.mid(dash + 1).toLongLong(&lastOk);
    if (dash == 0)
        return lastOk && last > 0 ? std::optional(std::pair(std::max<qint64>(0, size - last), size - 1)) : std::nullopt;
    if (!firstOk || first < 0 || first >= size)
        return std::nullopt;
    if (dash + 1 == bounds.size())
        return std::pair(first, size - 1);
    return lastOk && last >= first ? std::optional(std::pair(first, std::min(last, size - 1))) : std::nullopt;
}

QByteArray Response(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TCrossOriginRelay::TCrossOriginRelay(ServeFunction serve, QObject* parent)
    : QObject(parent), serve_(std::move(serve)), word_(RandomWord())
{
    connect(&server_, &QTcpServer::newConnection, this, &TCrossOriginRelay::Accept);
    server_.listen(QHostAddress::LocalHost);
}

QByteArray TCrossOriginRelay::Origin() const
{
    return "127.0.0.1:" + QByteArray::number(server_.serverPort());
}

QUrl TCrossOriginRelay::RelayUrl(const QUrl& ownUrl) const
{
    if (!Listening() || !IsNotebookFileScheme(ownUrl.scheme()))
        return {};
    const QByteArray base = "http://" + Origin() + "/" + word_ + "/";
    const QByteArray path = ownUrl.path(QUrl::FullyEncoded).toLatin1();
    // "node:./x" and "node:A/b" name nodes relative to the page's own, which no form below the
    // relay's keeps: the whole address goes as the query.
    if (!path.startsWith('/'))
        return QUrl::fromEncoded(base + "?" + ownUrl.toEncoded().toBase64(QByteArray::Base64UrlEncoding));
    QByteArray url = base + ownUrl.scheme().toLatin1() + path;
    if (ownUrl.hasQuery())
        url += "?" + ownUrl.query(QUrl::FullyEncoded).toLatin1();
    return QUrl::fromEncoded(url);
}

bool TCrossOriginRelay::IsRelayUrl(const QUrl& url) const
{
    return Listening() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") &&
           url.port() == server_.serverPort();
}

std::optional<QUrl> TCrossOriginRelay::OwnUrl(const QUrl& relayUrl) const
{
    if (!IsRelayUrl(relayUrl))
        return std::nullopt;
    const QByteArray prefix = "/" + word_ + "/";
    const QByteArray path = relayUrl.path(QUrl::FullyEncoded).toLatin1();
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QByteArray rest = path.mid(prefix.size());
    QUrl own;
    if (rest.isEmpty()) {
        own = QUrl::fromEncoded(QByteArray::fromBase64(relayUrl.query(QUrl::FullyEncoded).toLatin1(), QByteArray::Base64UrlEncoding));
    } else {
        const qsizetype slash = rest.indexOf('/');
        if (slash <= 0)
            return std::nullopt;
        QByteArray url = rest.left(slash) + ":" + rest.mid(slash);
        if (relayUrl.hasQuery())
            url += "?" + relayUrl.query(QUrl::FullyEncoded).toLatin1();
        own = QUrl::fromEncoded(url);
    }
    if (!own.isValid() || !IsNotebookFileScheme(own.scheme()))
        return std::nullopt;
    return own;
}

void TCrossOriginRelay::Accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        QTimer::singleShot(kHeadWaitMs, socket, [socket] { socket->abort(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // The head so far waits on the socket.
            const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0 && head.size() <= kMaxHead) {
                socket->setProperty("head", head);
                return;
            }
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            socket->write(end < 0 ? Response("431 Request Header Fields Too Large", {}, {}) : Answer(head.left(end)));
            socket->disconnectFromHost();
        });
    }
}

QByteArray TCrossOriginRelay::Answer(const QByteArray& head) const
{
    // "GET /word/qon-folder/a.png HTTP/1.1"
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> request = (lineEnd < 0 ? head : head.left(lineEnd)).split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.") || !request[1].startsWith('/'))
        return Response("400 Bad Request", {}, {});
    if (request[0] != "GET")
        return Response("405 Method Not Allowed", "Allow: GET\r\n", {});
    if (HeaderValue(head, "host:") != Origin())
        return Response("421 Misdirected Request", {}, {});
    const std::optional<QUrl> own = OwnUrl(QUrl::fromEncoded("http://" + Origin() + request[1]));
    const std::optional<R_Served> served = own ? serve_(own->toEncoded()) : std::nullopt;
    if (!served)
        return Response("404 Not Found", {}, {});
    QByteArray headers = "Accept-Ranges: bytes\r\n";
    if (!served->MimeType.isEmpty())
        headers += "Content-Type: " + served->MimeType + "\r\n";
    // Sounds and films are asked for in parts.
    if (const std::optional<QByteArray> range = HeaderValue(head, "range:")) {
        if (const auto part = ByteRange(*range, served->Data.size())) {
            headers += "Content-Range: bytes " + QByteArray::number(part->first) + "-" + QByteArray::number(part->second) + "/" +
                       QByteArray::number(served->Data.size()) + "\r\n";
            return Response("206 Partial Content", headers, served->Data.mid(part->first, part->second - part->first + 1));
        }
    }
    return Response("200 OK", headers, served->Data);
}

}  // namespace web
