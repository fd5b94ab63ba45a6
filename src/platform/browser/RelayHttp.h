#pragma once
// The little HTTP the relay speaks (CrossOriginRelay.h): what one request head asks, and the head
// of the answer to it. Apart from the relay's sockets and threads, so that it is tested and fuzzed
// as it stands.

#include "platform/browser/EngineApi.h"

#include <QByteArray>

#include <optional>
#include <variant>

namespace web::relay {

// The header through which the program's own engine shows itself to the relay. Its value is a
// random key that lives only in the program's memory: no page reads the headers of its requests,
// and no other program or account learns it, whatever addresses of the relay they know.
inline constexpr char kKeyHeader[] = "X-Orrelin-Relay-Key";

// What a request head that passed every check asks for.
struct R_RelayAsk {
    QByteArray Target;               // the path and query of the request line, as sent
    std::optional<QByteArray> Range; // the Range header's value
};

// What one request head (without the blank line that ends it) asks of the relay at `origin`
// ("name:port"), or the whole answer that refuses it. `key` is the engine's: a head without it
// gets nothing, not even a refusal (an empty answer: the connection is closed unanswered).
std::variant<R_RelayAsk, QByteArray> ReadRequestHead(const QByteArray& head, const QByteArray& origin, const QByteArray& key);

// A whole answer without a body, after which the connection closes.
QByteArray Refusal(const QByteArray& status, const QByteArray& extraHeaders = {});

// How a served file or its part is answered: the head, and the run of the content that follows it.
struct R_RelayAnswer {
    QByteArray Head;
    qint64 Offset = 0;
    qint64 Length = 0;
};

// The answer to a GET of content `size` bytes long, of type `mimeType`, with the request's
// Range header `range` (a single byte range gets its part; any other is ignored). The connection
// stays open for the next request.
R_RelayAnswer Answer(const QByteArray& mimeType, qint64 size, const std::optional<QByteArray>& range);

// The size of what `served` holds: its bytes, its source's, or its file's size now (-1 when the
// file is gone).
qint64 ServedSize(const R_Served& served);

}  // namespace web::relay
