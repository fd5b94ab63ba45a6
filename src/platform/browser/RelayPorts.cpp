#include "platform/browser/RelayPorts.h"
#include "platform/browser/LoopbackGate.h"

#include <mutex>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace web {

namespace {

struct R_Slot {
    int Socket = -1;  // bound to the port; listening once a relay first used it
    quint16 Port = 0;
    bool Listening = false;
    bool Held = false;
};

struct R_Reserve {
    std::mutex Lock;
    bool Made = false;
    std::vector<R_Slot> Slots;
};

// The process's ports, kept until it ends.
R_Reserve& Reserve()
{
    static R_Reserve* reserve = new R_Reserve;
    return *reserve;
}

// A socket bound to a port of the loopback address that the system picks; nothing when none can
// be had. Without SO_REUSEADDR no other socket binds the port, not even to the wildcard address.
R_Slot BoundSocket()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket >= 0)
            ::close(socket);
        return {};
    }
    return {socket, ntohs(address.sin_port)};
}

} // namespace

std::vector<quint16> ReserveRelayPorts(int count)
{
    R_Reserve& reserve = Reserve();
    const std::lock_guard lock(reserve.Lock);
    if (!reserve.Made) {
        reserve.Made = true;
        for (int i = 0; i < count; ++i) {
            const R_Slot slot = BoundSocket();
            if (slot.Socket >= 0)
                reserve.Slots.push_back(slot);
        }
    }
    std::vector<quint16> ports;
    for (const R_Slot& slot : reserve.Slots)
        ports.push_back(slot.Port);
    return ports;
}

TRelayPort::TRelayPort()
{
    R_Reserve& reserve = Reserve();
    const std::lock_guard lock(reserve.Lock);
    for (size_t i = 0; i < reserve.Slots.size(); ++i) {
        if (!reserve.Slots[i].Held) {
            reserve.Slots[i].Held = true;
            slot_ = int(i);
            return;
        }
    }
}

TRelayPort::~TRelayPort()
{
    if (slot_ < 0)
        return;
    // The socket stays open, and listening once it has: its port is still the process's.
    R_Reserve& reserve = Reserve();
    const std::lock_guard lock(reserve.Lock);
    reserve.Slots[size_t(slot_)].Held = false;
}

int TRelayPort::ListeningSocket() const
{
    if (slot_ < 0)
        return -1;
    R_Reserve& reserve = Reserve();
    const std::lock_guard lock(reserve.Lock);
    R_Slot& slot = reserve.Slots[size_t(slot_)];
    if (!slot.Listening && ::listen(slot.Socket, TLoopbackGate::kBacklog) != 0)
        return -1;
    slot.Listening = true;
    return ::fcntl(slot.Socket, F_DUPFD_CLOEXEC, 0);
}

}  // namespace web
