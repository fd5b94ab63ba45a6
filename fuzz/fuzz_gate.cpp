// The relay's gate decides from what others write: which connection the kernel's answers say a
// socket of this process made (LoopbackPeer.h), and where the engine's resolver sends a host name
// that a page wrote (HostRules.h). The input's first byte chooses which is fed.
//
// Peer check (even first byte): the connections' endpoints, the answers the kernel would give
// about them (any bytes), the account of this process and the sockets it holds. A connection is
// let in exactly when an answer to its own question names that very connection, open and held,
// made by this account with a socket this process holds; this process's sockets are read at most
// once, and not at all when no connection is of its account.
//
// Host names (odd first byte): two relay ports, a port, a host name as a page writes it and the
// engine's switches as the environment gives them. A host of this machine or a private network
// resolves to nothing, the relay's name to this machine only at the relay's ports, and no other
// host to this machine; the rules come first in the switches whatever switches were given.

#include "platform/browser/HostRules.h"
#include "platform/browser/LoopbackPeer.h"
#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"
#include "support/HostResolverRules.h"

#include <QHostAddress>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>

namespace {

// Takes the input a field at a time; a field past its end reads as zeros.
class TInput {
public:
    TInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <class T>
    T Take()
    {
        T value{};
        const size_t count = std::min(sizeof value, size_ - at_);
        std::memcpy(&value, data_ + at_, count);
        at_ += count;
        return value;
    }
    // Up to `most` bytes.
    QByteArray Bytes(size_t most)
    {
        const size_t count = std::min(most, size_ - at_);
        const QByteArray bytes(reinterpret_cast<const char*>(data_ + at_), qsizetype(count));
        at_ += count;
        return bytes;
    }
    QByteArray Rest() { return Bytes(size_ - at_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// What the answer says, read here on its own from the kernel's layout: the owner when it answers
// question `sequence` about the connection from `at` to `to`, open and held by a process.
std::optional<web::R_SocketOwner> Expected(const QByteArray& answer, quint32 sequence, web::R_Endpoint at, web::R_Endpoint to)
{
    nlmsghdr header;
    inet_diag_msg message;
    if (size_t(answer.size()) < NLMSG_LENGTH(sizeof message))
        return std::nullopt;
    std::memcpy(&header, answer.constData(), sizeof header);
    std::memcpy(&message, answer.constData() + NLMSG_LENGTH(0), sizeof message);
    if (header.nlmsg_len > size_t(answer.size()) || header.nlmsg_len < NLMSG_LENGTH(sizeof message) || header.nlmsg_seq != sequence ||
        header.nlmsg_type != SOCK_DIAG_BY_FAMILY)
        return std::nullopt;
    if (message.idiag_state == TCP_LISTEN || message.idiag_inode == 0 || ntohl(message.id.idiag_src[0]) != at.Address ||
        ntohs(message.id.idiag_sport) != at.Port || ntohl(message.id.idiag_dst[0]) != to.Address || ntohs(message.id.idiag_dport) != to.Port)
        return std::nullopt;
    return web::R_SocketOwner{message.idiag_uid, message.idiag_inode};
}

void CheckPeers(TInput& input)
{
    const web::R_Endpoint local{INADDR_LOOPBACK, input.Take<quint16>()};
    const unsigned uid = input.Take<quint32>();
    const size_t count = input.Take<uint8_t>() % 9;
    std::vector<std::optional<web::R_SocketOwner>> owners;
    for (size_t i = 0; i < count; ++i) {
        const web::R_Endpoint peer{input.Take<quint32>(), input.Take<quint16>()};
        const quint32 sequence = input.Take<quint32>();
        const QByteArray answer = input.Bytes(input.Take<uint8_t>());
        const web::R_OwnerAnswer read = web::ReadOwnerAnswer(answer.constData(), size_t(answer.size()), sequence, peer, local);
        const std::optional<web::R_SocketOwner> expected = Expected(answer, sequence, peer, local);
        if (read.Owner.has_value() != expected.has_value() || (expected && (read.Owner->Uid != expected->Uid || read.Owner->Inode != expected->Inode)))
            std::abort();
        if (read.Owner && !read.Answers)
            std::abort();
        // The socket asks again past an answer only when it is to another question.
        nlmsghdr header{};
        std::memcpy(&header, answer.constData(), std::min(sizeof header, size_t(answer.size())));
        if (!read.Answers && header.nlmsg_seq == sequence)
            std::abort();
        owners.push_back(read.Answers ? read.Owner : std::nullopt);
    }
    std::vector<quint64> held;
    for (size_t k = input.Take<uint8_t>() % 8; k > 0; --k)
        held.push_back(input.Take<quint64>());

    int reads = 0;
    const std::vector<bool> own = web::OwnPeers(owners, uid, [&] {
        ++reads;
        return held;
    });
    if (own.size() != owners.size() || reads > 1)
        std::abort();
    bool ofThisAccount = false;
    for (size_t i = 0; i < owners.size(); ++i) {
        ofThisAccount = ofThisAccount || (owners[i] && owners[i]->Uid == uid);
        const bool expected = owners[i] && owners[i]->Uid == uid && std::count(held.begin(), held.end(), owners[i]->Inode) > 0;
        if (own[i] != expected)
            std::abort();
    }
    if (!ofThisAccount && reads != 0)
        std::abort();
}

// `written`, the host of an address a page wrote, as the engine writes it: in lower case, an IPv4
// address in four decimal octets, an IPv6 address in its shortest form with no dotted part
// (RFC 5952); empty where it is no host.
QString EngineHost(const QByteArray& written)
{
    const QUrl url(QStringLiteral("http://") + QString::fromUtf8(written) + QLatin1Char('/'), QUrl::StrictMode);
    const QString host = url.host(QUrl::FullyEncoded);
    if (!url.isValid() || host.isEmpty())
        return {};
    // An address may end in a dot as a name may ("8." is 0.0.0.8).
    QHostAddress address;
    if (!address.setAddress(host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host))
        return host.toLower();
    if (!address.scopeId().isEmpty())
        return {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return address.toString();
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    quint16 groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = quint16(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // The first of the longest runs of two or more zero groups is written "::".
    int runStart = -1, runLength = 1;
    for (int i = 0; i < 8;) {
        int length = 0;
        while (i + length < 8 && groups[i + length] == 0)
            ++length;
        if (length > runLength)
            runStart = i, runLength = length;
        i += std::max(length, 1);
    }
    QString text;
    for (int i = 0; i < 8;) {
        if (i == runStart) {
            text += QLatin1String("::");
            i += runLength;
            continue;
        }
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(':')))
            text += QLatin1Char(':');
        text += QString::number(groups[i], 16);
        ++i;
    }
    return text;
}

void CheckHost(TInput& input)
{
    const std::vector<quint16> relayPorts = {input.Take<quint16>(), input.Take<quint16>()};
    const quint16 port = input.Take<quint16>();
    const QByteArray flags = input.Bytes(input.Take<uint8_t>());
    const QString host = EngineHost(input.Rest());
    const QStringList rules = web::PageHostRules(relayPorts);

    if (!host.isEmpty()) {
        const std::optional<QString> resolved = testsupport::ResolveByHostRules(rules, host, port);
        const bool relay = host == QLatin1String(web::kRelayHost);
        if (resolved == QLatin1String("127.0.0.1") &&
            (!relay || std::count(relayPorts.begin(), relayPorts.end(), port) == 0))
            std::abort();  // reaches this machine
        if (!relay && web::IsLocalNetworkHost(host) && resolved != QLatin1String("~NOTFOUND"))
            std::abort();  // reaches this machine or the private network
    }

    const QString switchName = QStringLiteral("--host-resolver-rules=");
    const QStringList switches = QProcess::splitCommand(QString::fromLocal8Bit(web::WithHostRules(flags, rules)));
    if (switches.isEmpty() || !switches.back().startsWith(switchName + rules.join(QLatin1String(", "))))
        std::abort();
    for (qsizetype i = 0; i + 1 < switches.size(); ++i) {
        if (switches[i].startsWith(switchName))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TInput input(data, size);
    if (input.Take<uint8_t>() % 2 == 0)
        CheckPeers(input);
    else
        CheckHost(input);
    return 0;
}
