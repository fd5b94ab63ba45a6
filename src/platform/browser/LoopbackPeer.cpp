#include "platform/browser/LoopbackPeer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace web {

TSocketOwners::TSocketOwners() : socket_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}

TSocketOwners::~TSocketOwners()
{
    if (socket_ >= 0)
        ::close(socket_);
}

std::optional<R_SocketOwner> TSocketOwners::Owner(R_Endpoint at, R_Endpoint to)
{
    if (socket_ < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;  // this one socket, not a dump of them all
    question.header.nlmsg_seq = ++sequence_;
    question.request.sdiag_family = AF_INET;
    question.request.sdiag_protocol = IPPROTO_TCP;
    question.request.idiag_states = ~0u;
    inet_diag_sockid& id = question.request.id;
    id.idiag_src[0] = htonl(at.Address);
    id.idiag_sport = htons(at.Port);
    id.idiag_dst[0] = htonl(to.Address);
    id.idiag_dport = htons(to.Port);
    id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (::send(socket_, &question, sizeof question, 0) != ssize_t(sizeof question))
        return std::nullopt;
    // The kernel puts its answer, or its error, on the socket before the question's send returns:
    // nothing is waited for. An answer to an earlier question that was left there is passed over.
    alignas(nlmsghdr) char answer[8192];
    while (true) {
        const ssize_t size = ::recv(socket_, answer, sizeof answer, MSG_DONTWAIT);
        if (size < 0)
            return std::nullopt;
        const R_OwnerAnswer read = ReadOwnerAnswer(answer, size_t(size), sequence_, at, to);
        if (read.Answers)
            return read.Owner;
    }
}

R_OwnerAnswer ReadOwnerAnswer(const char* datagram, size_t size, quint32 sequence, R_Endpoint at, R_Endpoint to)
{
    // Copied out: the bytes need not be aligned for the kernel's structures.
    nlmsghdr header;
    if (size < sizeof header)
        return {};
    std::memcpy(&header, datagram, sizeof header);
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > size)
        return {};
    if (header.nlmsg_seq != sequence)
        return {false, std::nullopt};
    if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY || header.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return {};  // NLMSG_ERROR: no such socket
    inet_diag_msg message;
    std::memcpy(&message, datagram + NLMSG_HDRLEN, sizeof message);
    // Only the connection asked about, still open: not a listening socket that the kernel's
    // look-up falls back on, nor one closed since, which no process holds (inode 0).
    if (message.idiag_state == TCP_LISTEN || message.idiag_inode == 0 ||
        message.id.idiag_src[0] != htonl(at.Address) || message.id.idiag_sport != htons(at.Port) ||
        message.id.idiag_dst[0] != htonl(to.Address) || message.id.idiag_dport != htons(to.Port))
        return {};
    return {true, R_SocketOwner{message.idiag_uid, message.idiag_inode}};
}

namespace {

// The inodes of the sockets this process holds now.
std::vector<quint64> OwnSocketInodes()
{
    std::vector<quint64> inodes;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return inodes;
    while (const dirent* entry = ::readdir(descriptors)) {
        const std::string_view name = entry->d_name;
        int fd = -1;
        struct stat status {};
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc() && fd != ::dirfd(descriptors) &&
            ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode))
            inodes.push_back(status.st_ino);
    }
    ::closedir(descriptors);
    return inodes;
}

} // namespace

std::vector<bool> PeersOfThisProcess(TSocketOwners& owners, R_Endpoint local, const std::vector<R_Endpoint>& peers)
{
    std::vector<std::optional<R_SocketOwner>> named;
    named.reserve(peers.size());
    for (const R_Endpoint& peer : peers)
        named.push_back(owners.Owner(peer, local));
    // A socket of this process that connected was among its descriptors before its connection was
    // accepted, and so before this reading.
    return OwnPeers(named, ::geteuid(), OwnSocketInodes);
}

std::vector<bool> OwnPeers(const std::vector<std::optional<R_SocketOwner>>& owners, unsigned uid,
                           const std::function<std::vector<quint64>()>& ownInodes)
{
    std::vector<bool> own(owners.size(), false);
    if (std::none_of(owners.begin(), owners.end(), [uid](const auto& owner) { return owner && owner->Uid == uid; }))
        return own;
    std::vector<quint64> inodes = ownInodes();
    std::sort(inodes.begin(), inodes.end());
    for (size_t i = 0; i < owners.size(); ++i)
        own[i] = owners[i] && owners[i]->Uid == uid && std::binary_search(inodes.begin(), inodes.end(), owners[i]->Inode);
    return own;
}

}  // namespace web
