#include "platform/browser/RelayHttp.h"

#include <QFileInfo>

#include <algorithm>

namespace web::relay {

namespace {

// Headers of every answer. The relay's address must not leave a page: a style sheet or a page of
// the relay sends no referrer, whatever the page that uses it says. A page of the relay shown in a
// frame is an origin of its own that no other frame reads and that reads no other; it may run
// scripts (the engine runs none for a page that may not), send forms, and follow a link the user
// clicks out of its frame.
constexpr char kCommonHeaders[] =
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Content-Security-Policy: sandbox allow-scripts allow-forms allow-popups allow-top-navigation-by-user-activation\r\n";

// The value of header `name` (lower case, with its colon) in a request head, trimmed.
std::optional<QByteArray> HeaderValue(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        if (line.trimmed().toLower().startsWith(name))
            return line.trimmed().mid(name.size()).trimmed();
    }
    return std::nullopt;
}

// Compares in a time that does not depend on where the two differ.
bool SameKey(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || b.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The bytes [first, last] that a "bytes=first-last", "bytes=first-" or "bytes=-count" range
// asks of `size` bytes; nothing for any other range, which is then ignored.
std::optional<std::pair<qint64, qint64>> ByteRange(const QByteArray& range, qint64 size)
{
    if (!range.startsWith("bytes=") || range.contains(',') || size <= 0)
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

QByteArray Head(const QByteArray& status, const QByteArray& headers, qint64 length)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(length) + "\r\n" + kCommonHeaders +
           "\r\n";
}

} // namespace

QByteArray Refusal(const QByteArray& status, const QByteArray& extraHeaders)
{
    return Head(status, extraHeaders + "Connection: close\r\n", 0);
}

std::variant<R_RelayAsk, QByteArray> ReadRequestHead(const QByteArray& head, const QByteArray& origin, const QByteArray& key)
{
    const std::optional<QByteArray> shownKey = HeaderValue(head, QByteArray(kKeyHeader).toLower() + ":");
    if (!shownKey || !SameKey(*shownKey, key))
        return QByteArray();
    // "GET /word/qon-folder/a.png HTTP/1.1"
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> request = (lineEnd < 0 ? head : head.left(lineEnd)).split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.") || !request[1].startsWith('/'))
        return Refusal("400 Bad Request");
    if (request[0] != "GET")
        return Refusal("405 Method Not Allowed", "Allow: GET\r\n");
    if (HeaderValue(head, "host:") != origin)
        return Refusal("421 Misdirected Request");
    return R_RelayAsk{request[1], HeaderValue(head, "range:")};
}

R_RelayAnswer Answer(const QByteArray& mimeType, qint64 size, const std::optional<QByteArray>& range)
{
    QByteArray headers = "Accept-Ranges: bytes\r\n";
    if (!mimeType.isEmpty())
        headers += "Content-Type: " + mimeType + "\r\n";
    // Sounds and films are asked for in parts.
    if (range) {
        if (const auto part = ByteRange(*range, size)) {
            const qint64 length = part->second - part->first + 1;
            headers += "Content-Range: bytes " + QByteArray::number(part->first) + "-" + QByteArray::number(part->second) + "/" +
                       QByteArray::number(size) + "\r\n";
            return {Head("206 Partial Content", headers, length), part->first, length};
        }
    }
    return {Head("200 OK", headers, size), 0, size};
}

qint64 ServedSize(const R_Served& served)
{
    if (served.Bytes)
        return served.Bytes->Size();
    if (served.File.isEmpty())
        return served.Data.size();
    const QFileInfo file(served.File);
    return file.isFile() ? file.size() : -1;
}

}  // namespace web::relay
