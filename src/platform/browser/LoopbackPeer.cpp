#include "platform/browser/LoopbackPeer.h"

#include <QFile>

#include <charconv>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace web {

namespace {

// "0100007F:1F90": the loopback address (in the kernel's byte order, as the table writes it) and
// a port in hexadecimal.
std::optional<quint16> LoopbackPort(std::string_view field)
{
    constexpr std::string_view loopback = "0100007F:";
    if (field.size() != loopback.size() + 4 || field.substr(0, loopback.size()) != loopback)
        return std::nullopt;
    unsigned port = 0;
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data() + loopback.size(), end, port, 16);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return static_cast<quint16>(port);
}

template <typename T>
std::optional<T> Number(std::string_view field)
{
    T value{};
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

// The fields of a line, split at runs of blanks.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (true) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos)
            return fields;
        const size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
}

// Whether one of this process's descriptors is the socket with `inode`.
bool OwnSocket(quint64 inode)
{
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        char target[64];
        const ssize_t length = ::readlinkat(::dirfd(descriptors), entry->d_name, target, sizeof target);
        if (length > 0 && std::string_view(target, size_t(length)) == wanted) {
            found = true;
            break;
        }
    }
    ::closedir(descriptors);
    return found;
}

} // namespace

std::optional<R_SocketOwner> LoopbackSocketOwner(std::string_view table, quint16 port, quint16 peerPort)
{
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ..."
    constexpr size_t kLocal = 1, kRemote = 2, kUid = 7, kInode = 9;
    size_t start = 0;
    while (start < table.size()) {
        const size_t end = std::min(table.find('\n', start), table.size());
        const std::vector<std::string_view> fields = Fields(table.substr(start, end - start));
        start = end + 1;
        if (fields.size() <= kInode || LoopbackPort(fields[kLocal]) != port || LoopbackPort(fields[kRemote]) != peerPort)
            continue;
        const std::optional<unsigned> uid = Number<unsigned>(fields[kUid]);
        const std::optional<quint64> inode = Number<quint64>(fields[kInode]);
        if (!uid || !inode || *inode == 0)
            return std::nullopt;
        return R_SocketOwner{*uid, *inode};
    }
    return std::nullopt;
}

bool PeerIsThisProcess(quint16 port, quint16 peerPort)
{
    QFile file(QStringLiteral("/proc/net/tcp"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file has no size; readAll reads it to its end.
    const QByteArray table = file.readAll();
    // The socket that connected has the peer's port as its own.
    const std::optional<R_SocketOwner> owner = LoopbackSocketOwner(std::string_view(table.constData(), size_t(table.size())), peerPort, port);
    return owner && owner->Uid == ::geteuid() && OwnSocket(owner->Inode);
}

}  // namespace web
