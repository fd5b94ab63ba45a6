// Arbitrary request heads to the relay that serves a notebook's files to its pages over the
// loopback address, where any program of the machine may send them. In the input "{P}" stands
// for the relay's address of a file it serves, "{H}" for its host and "{K}" for the engine's key,
// so that the fuzzer reaches the answers past the key, host and word checks. Every answer must be
// nothing (a head without the key) or one whole HTTP/1.1 response whose length header counts its
// body, serve only the file asked for and a part of it, give no other origin leave to read it,
// and tell its pages to send no referrer.

#include "platform/browser/CrossOriginRelay.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray kFile = "0123456789abcdefghijklmnopqrstuvwxyz";

web::TCrossOriginRelay& Relay()
{
    static int argc = 1;
    static char name[] = "fuzz_relay";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static web::TCrossOriginRelay relay(
        [](const QByteArray& url) -> std::optional<web::R_Served> {
            if (url == "qon-folder:/a.png")
                return web::R_Served{"image/png", kFile};
            return std::nullopt;
        },
        nullptr);
    return relay;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    web::TCrossOriginRelay& relay = Relay();
    if (!relay.Listening())
        return 0;
    QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    head.replace("{P}", relay.RelayUrl(QUrl("qon-folder:/a.png")).path(QUrl::FullyEncoded).toLatin1());
    head.replace("{H}", relay.Origin());
    const bool keyed = head.contains("{K}");
    head.replace("{K}", relay.Key());
    const QByteArray answer = relay.AnswerNow(head);
    if (answer.isEmpty())
        return 0;
    // Only a head that names the key gets an answer (the fuzzer may write the key itself only by
    // chance beyond any count of runs).
    if (!keyed)
        std::abort();

    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 ") || headEnd < 0)
        std::abort();
    const QByteArray headers = answer.left(headEnd).toLower();
    const QByteArray body = answer.mid(headEnd + 4);
    const qsizetype lengthAt = headers.indexOf("\r\ncontent-length: ");
    if (lengthAt < 0 || headers.mid(lengthAt + 18, headers.indexOf("\r\n", lengthAt + 2) - lengthAt - 18).toLongLong() != body.size())
        std::abort();
    if (headers.contains("access-control-") || !headers.contains("\r\nreferrer-policy: no-referrer\r\n"))
        std::abort();
    // Whatever was asked, only the one file's bytes, or a run of them, come back.
    if (!body.isEmpty() && !kFile.contains(body))
        std::abort();
    return 0;
}
