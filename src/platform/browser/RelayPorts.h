#pragma once
// The loopback ports the relays of this process listen at (CrossOriginRelay.h). The engine's host
// resolver learns as it starts at which ports the relay's name leads to this machine (HostRules.h),
// so those ports are reserved before it starts and stay the process's until it ends: where no
// relay listens, no other program can listen either.

#include <QtGlobal>

#include <vector>

namespace web {

// Reserves `count` ports of the loopback address for the relays of this process; their numbers.
// Only the first call reserves: a later one gives the same ports.
std::vector<quint16> ReserveRelayPorts(int count);

// One of the reserved ports that no relay uses now, held for the life of this object; none when
// none was reserved or every one is held.
class TRelayPort {
public:
    TRelayPort();
    ~TRelayPort();
    TRelayPort(const TRelayPort&) = delete;
    TRelayPort& operator=(const TRelayPort&) = delete;

    // A new descriptor (the caller's to close) of the socket listening at the port; -1 for none.
    int ListeningSocket() const;

private:
    int slot_ = -1;
};

}  // namespace web
