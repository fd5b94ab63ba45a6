#pragma once
// The engine hands a page whatever the program's own schemes serve as the page's own: a picture
// of the notebook's folder drawn on a canvas, the rules of its style sheets, the words of a
// script's errors, the samples of its sounds and the document in a frame beside it would all be
// the page's to read, and no flag of a scheme changes that. Served over HTTP from the loopback
// address the same bytes are another origin's for every page: the engine shows the picture,
// applies the style sheet, runs the script and plays the sound, but hands the page no pixel,
// rule, error text or sample of theirs; and every document it serves is an origin of its own
// (RelayHttp.cpp), which no frame beside it reads.
//
// The relay is that server. The engine's module sends a page's request for such a file on to the
// relay's address for it, which names the notebook's address under a random word at the relay's
// name (WebSchemes.h): the engine resolves that name to the loopback address at the ports
// reserved for the relays (RelayPorts.h), and every other host of this machine to nothing
// (HostRules.h). Every request of the pages passes the page rules again on its way
// (RequestRules.h). Pages may learn those addresses, and send them anywhere: the word only
// routes. What opens the relay is a key that the engine's module adds to each request it lets through (relay::kKeyHeader), and a connection
// whose socket is not one of this process's own is reset before it is read (LoopbackGate.h), so
// that no other program and no other account of the machine reads the notebook through it, and
// none that floods the port with connections holds up the engine's requests.
//
// The engine keeps its connections to the relay for its next requests, as it does with any server
// that lets it: once the page's first pictures have come, the rest come without new connections,
// which would wait in the kernel's queue among those of a program that floods the port.
//
// The sockets live on a thread of their own, and a file, or an attachment in its notebook file,
// is read as it is sent, a part at a time: a film beside the notebook or attached to a node plays
// without holding the window or filling the memory. Only the question what an address serves is
// put to the window's thread, where the notebook lives.

#include "platform/browser/EngineApi.h"
#include "platform/browser/RelayPorts.h"

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <QUrl>

#include <optional>

namespace web {

class TRelayServer;

class TCrossOriginRelay final : public QObject {
public:
    // `serve` answers the notebook's own addresses, as the schemes' handler does; it is called
    // on the thread that makes the relay.
    TCrossOriginRelay(ServeFunction serve, QObject* parent);
    ~TCrossOriginRelay() override;

    // False when no loopback port could be had: then no address is given.
    bool Listening() const { return port_ != 0; }
    // The relay's address for a "node:" or "qon-folder:" address; empty when not listening.
    // A path that starts with "/" keeps its form below the relay's, so that the addresses a
    // style sheet, script or page names relative to itself come to the relay as well.
    QUrl RelayUrl(const QUrl& ownUrl) const;
    // The notebook's address that a relay address stands for; nothing for any other address.
    std::optional<QUrl> OwnUrl(const QUrl& relayUrl) const;
    // True for every address at the relay's host and port, whether it stands for one or not.
    bool IsRelayUrl(const QUrl& url) const;
    // The value of header relay::kKeyHeader that opens the relay.
    const QByteArray& Key() const { return key_; }
    // "name:port" (the relay's name of WebSchemes.h), as a request's Host header must name it.
    QByteArray Origin() const;

    // The whole answer, body and all, to one request head (without the blank line that ends it)
    // of a connection that passed the peer check; empty: the connection is closed unanswered.
    QByteArray AnswerNow(const QByteArray& head) const;

    // A request head longer than this is refused.
    static constexpr qsizetype kMaxHead = 16 * 1024;

    // What the server sends for a request it read: a head, and the run of `Served` after it.
    struct R_Response {
        QByteArray Head;
        R_Served Served;
        qint64 Offset = 0;
        qint64 Length = 0;
        bool KeepOpen = false;  // the connection takes the next request after it (no refusal)
    };
    // The answer to the request line's `target` with the Range header `range`, served now.
    R_Response Respond(const QByteArray& target, const std::optional<QByteArray>& range) const;

private:
    ServeFunction serve_;
    TRelayPort reservedPort_;
    QByteArray word_;
    QByteArray key_;
    quint16 port_ = 0;
    QThread thread_;
    TRelayServer* server_ = nullptr;  // lives on thread_, deleted there
};

}  // namespace web
