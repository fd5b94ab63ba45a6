#pragma once
// The engine hands a page whatever the program's own schemes serve as the page's own: a picture
// of the notebook's folder drawn on a canvas, the rules of its style sheets, the words of a
// script's errors and the samples of its sounds would all be the page's to read, and no flag of
// a scheme changes that. Served over HTTP from the loopback address the same bytes are another
// origin's for every page: the engine shows the picture, applies the style sheet, runs the
// script and plays the sound, but hands the page no pixel, rule, error text or sample of theirs.
//
// The relay is that server. The engine's module sends a page's request for such a file on to the
// relay's address for it, which names the notebook's address under a random word: only the
// program's own pages learn the word, and every request of theirs passes the page rules again on
// its way (RequestRules.h). The relay answers only GET, only for its own host name (a page of the
// user's browser that renamed its host to the loopback address reaches nothing), one request per
// connection.

#include "platform/browser/EngineApi.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <optional>

class QTcpSocket;

namespace web {

class TCrossOriginRelay final : public QObject {
public:
    // `serve` answers the notebook's own addresses, as the schemes' handler does.
    TCrossOriginRelay(ServeFunction serve, QObject* parent);

    // False when no loopback port could be had: then no address is given.
    bool Listening() const { return server_.isListening(); }
    // The relay's address for a "node:" or "qon-folder:" address; empty when not listening.
    // A path that starts with "/" keeps its form below the relay's, so that the addresses a
    // style sheet or script names relative to itself come to the relay as well.
    QUrl RelayUrl(const QUrl& ownUrl) const;
    // The notebook's address that a relay address stands for; nothing for any other address.
    std::optional<QUrl> OwnUrl(const QUrl& relayUrl) const;
    // True for every address at the relay's host and port, whether it stands for one or not.
    bool IsRelayUrl(const QUrl& url) const;

    // The whole response to one request head (without the blank line that ends it).
    QByteArray Answer(const QByteArray& head) const;
    // "127.0.0.1:port", as a request's Host header must name it.
    QByteArray Origin() const;

    // A request head longer than this is refused.
    static constexpr qsizetype kMaxHead = 16 * 1024;

private:
    void Accept();

    ServeFunction serve_;
    QTcpServer server_;
    QByteArray word_;
};

}  // namespace web
