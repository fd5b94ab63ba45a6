#pragma once
// Who is at the other end of a TCP connection over the loopback address. Any program of any
// account of the machine may connect to a port there. The kernel's socket-diagnostics interface,
// asked about exactly one connection, names the account and the socket (by its inode) that made
// it, however many other sockets the machine holds; the descriptors of this process tell whether
// that socket is one of its own.

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace web {

// An IPv4 address and port, in the host's byte order.
struct R_Endpoint {
    quint32 Address = 0;
    quint16 Port = 0;
};

struct R_SocketOwner {
    unsigned Uid = 0;
    quint64 Inode = 0;
};

// Asks the kernel about one TCP connection at a time, through a socket of its own.
class TSocketOwners {
public:
    TSocketOwners();
    ~TSocketOwners();
    TSocketOwners(const TSocketOwners&) = delete;
    TSocketOwners& operator=(const TSocketOwners&) = delete;

    // The owner of the open socket at `at` that is connected to `to`; nothing when there is no
    // such socket (it was closed meanwhile) or the kernel does not say.
    std::optional<R_SocketOwner> Owner(R_Endpoint at, R_Endpoint to);

private:
    int socket_ = -1;
    quint32 sequence_ = 0;
};

// What one datagram of the kernel's socket-diagnostics answers says to the question numbered
// `sequence` about the socket at `at` connected to `to`. Whatever the bytes, only an answer to
// that question that names that very connection, open and held by a process, names an owner.
struct R_OwnerAnswer {
    bool Answers = true;  // false: it answers an earlier question, and is passed over
    std::optional<R_SocketOwner> Owner;
};
R_OwnerAnswer ReadOwnerAnswer(const char* datagram, size_t size, quint32 sequence, R_Endpoint at, R_Endpoint to);

// For each of the connections that came to `local` from `peers`: whether its peer is a socket of
// this very process (and so of this user). Another account's connection costs one question to the
// kernel; this process's descriptors are read once for all the others.
std::vector<bool> PeersOfThisProcess(TSocketOwners& owners, R_Endpoint local, const std::vector<R_Endpoint>& peers);

// The same decision for connections whose owners are `owners` (nothing: the kernel named none):
// made by a socket of account `uid` among `ownInodes()`, the sockets this process holds, which is
// called at most once and only when a connection is of that account.
std::vector<bool> OwnPeers(const std::vector<std::optional<R_SocketOwner>>& owners, unsigned uid,
                           const std::function<std::vector<quint64>()>& ownInodes);

}  // namespace web
