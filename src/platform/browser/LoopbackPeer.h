#pragma once
// Who is at the other end of a TCP connection over the loopback address. Any program of any
// account of the machine may connect to a port there; the kernel's table of TCP sockets names the
// account and the socket (by its inode) that made the connection, and the descriptors of this
// process tell whether that socket is one of its own.

#include <QtGlobal>

#include <optional>
#include <string_view>

namespace web {

struct R_SocketOwner {
    unsigned Uid = 0;
    quint64 Inode = 0;
};

// The owner of the IPv4 loopback socket at `port` connected to the loopback's `peerPort`, from a
// table in the kernel's form of /proc/net/tcp; nothing when the table has no such connection.
std::optional<R_SocketOwner> LoopbackSocketOwner(std::string_view table, quint16 port, quint16 peerPort);

// True when the connection that came to our `port` from the loopback's `peerPort` was made by a
// socket of this very process, and so of this user.
bool PeerIsThisProcess(quint16 port, quint16 peerPort);

}  // namespace web
