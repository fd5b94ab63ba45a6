/*
 * Accepts loopback connections and hands on only those whose other end is a socket of this
 * process. Listen prepares the listening socket and a notifier, which calls TakeConnections from
 * the event loop whenever connections wait. Each batch is accepted first, then checked in one go,
 * and every descriptor ends either with the admit callback or in a reset.
 */
#include "platform/browser/LoopbackGate.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace web {

namespace {

// Connections taken and checked before the thread's other work goes on.
constexpr size_t kBatch = 64;
// When no descriptor is left for a connection, taking them waits this long instead of trying
// again at once.
constexpr int kPauseMs = 100;

// Closes the connection with a reset: its maker reads nothing, not even an end.
void Refuse(int descriptor)
{
    // Lingering switched on with a time of zero makes close drop the connection with a reset
    // instead of the usual orderly end.
    const linger reset{1, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(descriptor);
}

} // namespace

TLoopbackGate::TLoopbackGate(Admit admit, QObject* parent) : QObject(parent), admit_(std::move(admit)) {}

TLoopbackGate::~TLoopbackGate()
{
    // The notifier goes before its descriptor is closed, so the event loop never watches a closed
    // or reused number.
    delete notifier_;
    if (listener_ >= 0)
        ::close(listener_);
}

quint16 TLoopbackGate::Listen(int listening)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listening >= 0) {
        // Stored before the checks, so that the destructor closes it even when 0 is returned.
        listener_ = listening;
        // TakeConnections accepts until nothing is left; on a blocking socket that last accept
        // would hang the thread.
        const int flags = ::fcntl(listener_, F_GETFL);
        if (flags < 0 || ::fcntl(listener_, F_SETFL, flags | O_NONBLOCK) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
            return 0;
    } else {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, kBacklog) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
    }
    local_ = {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TLoopbackGate::TakeConnections);
    return local_.Port;
}

void TLoopbackGate::TakeConnections()
{
    std::vector<int> descriptors;
    std::vector<R_Endpoint> peers;
    // With 100 connections waiting, this call takes 64; the socket stays readable, so the notifier
    // fires again for the other 36.
    while (descriptors.size() < kBatch) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int descriptor = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // The untaken connection keeps the socket readable, so an enabled notifier would
                // fire without pause.
                notifier_->setEnabled(false);
                QTimer::singleShot(kPauseMs, this, [this] { notifier_->setEnabled(true); });
            }
            break;
        }
        descriptors.push_back(descriptor);
        peers.push_back({ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)});
    }
    if (descriptors.empty())
        return;
    // Answers come in the order of `peers`, so index i means the same connection in all three
    // vectors.
    const std::vector<bool> own = PeersOfThisProcess(owners_, local_, peers);
    for (size_t i = 0; i < descriptors.size(); ++i) {
        if (own[i])
            admit_(descriptors[i]);
        else
            Refuse(descriptors[i]);
    }
}

}  // namespace web
