#include "platform/browser/CrossOriginRelay.h"

#include "platform/browser/LoopbackGate.h"
#include "platform/browser/RelayPorts.h"
#include "platform/browser/RelayHttp.h"
#include "platform/browser/WebSchemes.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <map>
#include <memory>

#include <unistd.h>

namespace web {

namespace {

// A socket that sends no full request head within this time is closed; one that has had an answer
// waits this long for the engine's next request.
constexpr int kHeadWaitMs = 10'000;
constexpr int kNextRequestWaitMs = 60'000;
// A body goes out in pieces of this size, and no more is read while this much waits unsent.
constexpr qint64 kPiece = 64 * 1024;
constexpr qint64 kUnsentBound = 256 * 1024;

// "name:port", as the relay's addresses name it.
QByteArray RelayOrigin(quint16 port)
{
    return QByteArray(kRelayHost) + ":" + QByteArray::number(port);
}

QByteArray RandomHex(size_t words32)
{
    std::vector<quint32> words(words32);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(words.size() * sizeof(quint32))).toHex();
}

// The bytes [offset, offset + length) of what `served` holds, read now; shorter when a file
// shrank meanwhile.
QByteArray ReadServed(const R_Served& served, qint64 offset, qint64 length)
{
    if (served.Bytes)
        return served.Bytes->Read(offset, length).value_or(QByteArray());
    if (served.File.isEmpty())
        return served.Data.mid(offset, length);
    QFile file(served.File);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(length);
}

} // namespace

// The relay's sockets, on the relay's thread. The gate lets in only this process's own connections
// (LoopbackGate.h). A connection carries the engine's requests one after another: a head is read,
// the question what it serves put to the relay's own thread, and the answer sent as the socket
// takes it; then the connection waits for the next request, so that the engine's requests do
// not meet the other programs' connections that the kernel queues with its new ones. A refusal
// closes the connection.
class TRelayServer final : public QObject {
public:
    TRelayServer(TCrossOriginRelay& relay, QByteArray key) : relay_(relay), key_(std::move(key)) {}

    // Called on the server's thread: listens on `reserved`, a socket listening at a port of the
    // process's (RelayPorts.h) that the server takes over, or at a port of its own where it is -1.
    // The port listened on, 0 when none could be had.
    quint16 Listen(int reserved)
    {
        // Any program of any account may connect to the port; the gate lets in only the
        // connections of this process, whose engine alone is answered.
        auto* gate = new TLoopbackGate([this](qintptr descriptor) { Accept(descriptor); }, this);
        const quint16 port = gate->Listen(reserved);
        origin_ = RelayOrigin(port);
        return port;
    }

    // The answer to connection `id`'s request, back from the relay's thread.
    void Send(quint64 id, TCrossOriginRelay::R_Response response)
    {
        const auto found = connections_.find(id);
        if (found == connections_.end())
            return;  // the peer went meanwhile
        Connection& connection = found->second;
        connection.answering = true;
        connection.keepOpen = response.KeepOpen;
        connection.socket->write(response.Head);
        connection.left = response.Length;
        connection.next = response.Offset;
        if (!response.Served.File.isEmpty() && connection.left > 0) {
            connection.file = std::make_unique<QFile>(response.Served.File);
            if (!connection.file->open(QIODevice::ReadOnly) || !connection.file->seek(connection.next)) {
                connection.socket->abort();
                return;
            }
        }
        connection.data = response.Served.Data;
        connection.bytes = response.Served.Bytes;
        Pump(id);
    }

private:
    struct Connection {
        QTcpSocket* socket = nullptr;  // a child of the server
        QTimer* wait = nullptr;        // a child of the socket; closes it when no request comes
        QByteArray head;               // read so far
        bool asked = false;      // a head is read, and its answer not yet sent whole
        bool answering = false;  // the answer is being sent
        bool keepOpen = false;   // after the answer the connection waits for the next request
        std::unique_ptr<QFile> file;
        QByteArray data;
        std::shared_ptr<const IServedBytes> bytes;  // read here, a piece at a time
        qint64 next = 0;  // offset of the next byte of the body to send
        qint64 left = 0;  // bytes of the body still to send
    };

    void Accept(qintptr descriptor)
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(int(descriptor));
            delete socket;
            return;
        }
        // An answer's head and body go out as they are written: on a connection kept for the
        // next request nothing would push out a short last piece until the engine's late
        // acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const quint64 id = ++lastId_;
        Connection& connection = connections_[id];
        connection.socket = socket;
        connection.wait = new QTimer(socket);
        connection.wait->setSingleShot(true);
        connect(connection.wait, &QTimer::timeout, socket, &QTcpSocket::abort);
        connection.wait->start(kHeadWaitMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { Read(id); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { Pump(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { Drop(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, id] { Drop(id); });
    }

    void Read(quint64 id)
    {
        Connection& connection = connections_.at(id);
        if (connection.asked)
            return;  // the next request waits in the socket until this answer is sent whole
        connection.head += connection.socket->readAll();
        const qsizetype end = connection.head.indexOf("\r\n\r\n");
        if (end < 0 && connection.head.size() <= TCrossOriginRelay::kMaxHead)
            return;
        connection.asked = true;
        connection.wait->stop();
        if (end < 0 || end > TCrossOriginRelay::kMaxHead) {
            Close(connection, relay::Refusal("431 Request Header Fields Too Large"));
            return;
        }
        const auto read = relay::ReadRequestHead(connection.head.left(end), origin_, key_);
        connection.head.remove(0, end + 4);  // what came after it is the next request's
        if (const QByteArray* refusal = std::get_if<QByteArray>(&read)) {
            Close(connection, *refusal);
            return;
        }
        // What the address serves is the notebook's to say, on its own thread; the answer comes
        // back to Send. The server is deleted only from the relay's thread, in the relay's
        // destructor, so it is there whenever that thread answers.
        const relay::R_RelayAsk ask = std::get<relay::R_RelayAsk>(read);
        TCrossOriginRelay* relay = &relay_;
        TRelayServer* server = this;
        QMetaObject::invokeMethod(relay, [relay, server, id, ask] {
            TCrossOriginRelay::R_Response response = relay->Respond(ask.Target, ask.Range);
            QMetaObject::invokeMethod(server, [server, id, response] { server->Send(id, response); }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }

    // Sends what the socket takes of the body, up to the bound of what may wait unsent.
    void Pump(quint64 id)
    {
        const auto found = connections_.find(id);
        if (found == connections_.end())
            return;
        Connection& connection = found->second;
        if (!connection.answering)
            return;
        while (connection.left > 0 && connection.socket->bytesToWrite() < kUnsentBound) {
            const qint64 size = std::min(kPiece, connection.left);
            const QByteArray piece = connection.bytes ? connection.bytes->Read(connection.next, size).value_or(QByteArray())
                                     : connection.file ? connection.file->read(size)
                                                       : connection.data.mid(connection.next, size);
            if (piece.isEmpty()) {
                // The file shrank or failed under the read, or no longer holds what it held: the
                // answer cannot be whole.
                connection.socket->abort();
                return;
            }
            connection.socket->write(piece);
            connection.next += piece.size();
            connection.left -= piece.size();
        }
        if (connection.left == 0) {
            connection.file.reset();
            connection.bytes.reset();
            connection.data = QByteArray();
            Answered(id);
        }
    }

    // After a whole answer, the connection closes or takes the next request.
    void Answered(quint64 id)
    {
        Connection& connection = connections_.at(id);
        if (!connection.keepOpen) {
            connection.socket->disconnectFromHost();
            return;
        }
        connection.asked = connection.answering = connection.keepOpen = false;
        connection.wait->start(kNextRequestWaitMs);
        Read(id);  // a request that came meanwhile
    }

    void Close(Connection& connection, const QByteArray& answer)
    {
        if (answer.isEmpty()) {
            connection.socket->abort();
            return;
        }
        connection.socket->write(answer);
        connection.socket->disconnectFromHost();
    }

    void Drop(quint64 id)
    {
        const auto found = connections_.find(id);
        if (found == connections_.end())
            return;
        QTcpSocket* socket = found->second.socket;
        connections_.erase(found);
        socket->disconnect(this);
        socket->deleteLater();
    }

    TCrossOriginRelay& relay_;  // only reached on its own thread, through queued calls
    const QByteArray key_;
    QByteArray origin_;
    std::map<quint64, Connection> connections_;
    quint64 lastId_ = 0;
};

TCrossOriginRelay::TCrossOriginRelay(ServeFunction serve, QObject* parent)
    : QObject(parent), serve_(std::move(serve)), word_(RandomHex(4)), key_(RandomHex(8))
{
    server_ = new TRelayServer(*this, key_);
    server_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("relay"));
    thread_.start();
    const int reserved = reservedPort_.ListeningSocket();
    QMetaObject::invokeMethod(server_, [this, reserved] { port_ = server_->Listen(reserved); }, Qt::BlockingQueuedConnection);
}

TCrossOriginRelay::~TCrossOriginRelay()
{
    TRelayServer* server = server_;
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QByteArray TCrossOriginRelay::Origin() const
{
    return RelayOrigin(port_);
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
    return Listening() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String(kRelayHost) && url.port() == port_;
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

TCrossOriginRelay::R_Response TCrossOriginRelay::Respond(const QByteArray& target, const std::optional<QByteArray>& range) const
{
    const std::optional<QUrl> own = OwnUrl(QUrl::fromEncoded("http://" + Origin() + target));
    std::optional<R_Served> served = own ? serve_(own->toEncoded()) : std::nullopt;
    const qint64 size = served ? relay::ServedSize(*served) : -1;
    if (size < 0)
        return {relay::Refusal("404 Not Found"), {}, 0, 0, false};
    const relay::R_RelayAnswer answer = relay::Answer(served->MimeType, size, range);
    return {answer.Head, std::move(*served), answer.Offset, answer.Length, true};
}

QByteArray TCrossOriginRelay::AnswerNow(const QByteArray& head) const
{
    const auto read = relay::ReadRequestHead(head, Origin(), key_);
    if (const QByteArray* refusal = std::get_if<QByteArray>(&read))
        return *refusal;
    const relay::R_RelayAsk& ask = std::get<relay::R_RelayAsk>(read);
    const R_Response response = Respond(ask.Target, ask.Range);
    return response.Head + ReadServed(response.Served, response.Offset, response.Length);
}

}  // namespace web
