/*
 * Lets a later start of the program pass its folder and arguments to the process already running,
 * over a local socket. CheckRunningInstance first tries a file lock: its holder is the first
 * instance, and a process that fails to get it sends a header and text with SendToRunningInstance
 * and goes by a one-byte answer. In the first instance TInstanceReceiver gathers the bytes through
 * THandOverReader, compares user and stamp, answers, and queues the arguments for Deliver.
 * CheckRunningInstance has to run before RegisterInstanceWindow, since only a process that holds
 * the lock may listen.
 */
#include "platform/win/NewInstance.h"

#include "platform/win/Clock.h"
#include "platform/win/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace win {

namespace {

constexpr char kMagic[4] = {'O', 'R', 'H', '2'};
// The magic, the stamp and the text length, four bytes each.
constexpr int kHeaderSize = 12;
// "/instance-" + 16 hexadecimal digits + ".sock"
constexpr qsizetype kSocketNameLength = 10 + 16 + 5;
// The listening side binds in a private folder beside the name first ("<name>-XXXXXX/s"), so
// that the socket has its permissions before it takes the name.
constexpr qsizetype kBindDetourLength = 9;

// Low byte first, whatever the machine's own byte order: 0x01020304 goes out as 04 03 02 01.
void PutLE32(QByteArray& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t GetLE32(const char* bytes)
{
    uint32_t value = 0;
    // Without the unsigned cast a byte of 0x80 or more could be sign-extended and set all the bits
    // above it.
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes[k]);
    return value;
}

// Lines as CR LF, CR and LF end them; a last line without an end counts too.
int64_t CountLines(const QByteArray& text)
{
    int64_t lines = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
            // CR LF is one line end, so its LF is stepped over: "a\r\nb" counts one line here and
            // the unended "b" below, 2 in all.
            if (k + 1 < text.size() && text[k + 1] == '\n')
                ++k;
            ++lines;
        } else if (text[k] == '\n') {
            ++lines;
        }
    }
    if (!text.isEmpty() && text.back() != '\r' && text.back() != '\n')
        ++lines;
    return lines;
}

bool SameUser(qintptr socket, uid_t uid)
{
    // The kernel records these credentials when the connection is made; they are not taken from
    // the message.
    ucred cred {};
    socklen_t length = sizeof cred;
    return ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
           length == sizeof cred && cred.uid == uid;
}

// A folder that only this user can enter: not a link, owned by the user, closed to others.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    // lstat reports on a link itself, where stat would follow it and describe the target.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

using SteadyClock = std::chrono::steady_clock;

// A deadline that has passed gives 0, with which poll returns at once; a negative time would make
// it wait without end.
int MsLeft(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Waits for `events` on `fd` until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        pollfd entry {fd, events, 0};
        // The remaining time is worked out anew on each pass, so signals that interrupt poll do
        // not lengthen the wait.
        const int ready = ::poll(&entry, 1, MsLeft(deadline));
        // Also true when poll reports a hang-up or an error; the send or recv that follows finds
        // out which.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

// Packs the local modification time as DOS date and time, the date in the high half; 0 means no
// stamp. For 2024-03-05 14:30:10 the date is 44 << 9 | 3 << 5 | 5 = 0x5865 and the time 14 << 11 |
// 30 << 5 | 5 = 0x73C5, giving 0x586573C5. Seconds are halved, so two times within the same
// two-second step give the same stamp.
uint32_t FileAgeStamp(const QByteArray& nativePath)
{
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0)
        return 0;
    std::tm local {};
    // tm_year counts from 1900, so 80 is 1980, where the packed year starts; an earlier year would
    // turn negative.
    if (!::localtime_r(&st.st_mtime, &local) || local.tm_year < 80)
        return 0;
    const uint32_t date = static_cast<uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

QByteArray ExecutablePath(const char* argv0)
{
    char buffer[PATH_MAX];
    // readlink adds no terminator and cuts a long path without an error, so a result that fills
    // the buffer is not used and argv0 decides instead.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer)
        return QByteArray(buffer, length);
    return QFile::encodeName(QFileInfo(QFile::decodeName(argv0 ? argv0 : "")).absoluteFilePath());
}

uint32_t ExecutableStamp()
{
    // The link names the file the process runs even after a new one took its path.
    return FileAgeStamp("/proc/self/exe");
}

QByteArray CurrentFolder()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return QByteArray(buffer.data());
        // ERANGE means the buffer was too small, and it is doubled; another error, such as a
        // folder that was removed, gives an empty path.
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

// argv[0] is left out. Folder and arguments pass through SjisPath here, as ReadHandOverText does
// for those that arrive from another process.
THandOverParams CommandLineParams(int argc, char** argv)
{
    THandOverParams params {SjisPath(CurrentFolder()), {}};
    for (int k = 1; k < argc; ++k)
        params.Specs.push_back(SjisPath(QByteArray(argv[k])));
    return params;
}

// Joins the bytes unconverted, since the receiving side does the conversion. Folder "/home/u" with
// "a" and "b" becomes "/home/u", a zero byte, then "a\r\nb\r\n".
QByteArray HandOverText(const QByteArray& folder, const std::vector<QByteArray>& args)
{
    QByteArray text = folder;
    text += '\0';
    for (const QByteArray& arg : args)
        text += arg + "\r\n";
    return text;
}

std::optional<THandOverParams> ReadHandOverText(const QByteArray& text)
{
    const qsizetype zero = text.indexOf('\0');
    // A path cannot hold a zero byte, so the first one ends the folder. With nothing after it the
    // result is valid and has no Specs.
    if (zero < 0)
        return std::nullopt;
    return THandOverParams {SjisPath(text.left(zero)), HandOverLines(text.mid(zero + 1))};
}

std::vector<std::string> HandOverLines(const QByteArray& text)
{
    std::vector<std::string> lines;
    qsizetype start = 0;
    // Adds the bytes from start up to end as one entry and drops empty lines, so "a\r\n\r\nb"
    // gives two entries.
    const auto take = [&](qsizetype end) {
        if (end > start)
            lines.push_back(SjisPath(text.mid(start, end - start)));
    };
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] != '\r' && text[k] != '\n')
            continue;
        take(k);
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            ++k;
        start = k + 1;
    }
    // The last line may lack an end.
    take(text.size());
    return lines;
}

// Puts the header before the text: a text of 20 bytes makes a message of 32, with 20 in the last
// four header bytes.
QByteArray EncodeHandOver(uint32_t stamp, const QByteArray& text)
{
    QByteArray bytes(kMagic, sizeof kMagic);
    PutLE32(bytes, stamp);
    PutLE32(bytes, static_cast<uint32_t>(text.size()));
    return bytes + text;
}

// Takes the message in pieces of whatever size the socket yields. A negative length_ means that
// the header is still incomplete. Once the state is no longer Incomplete it stays as it is and
// further bytes are ignored.
THandOverReader::TState THandOverReader::Feed(const QByteArray& bytes)
{
    if (state_ != TState::Incomplete)
        return state_;
    qsizetype used = 0;
    if (length_ < 0) {
        // Takes only what the header still lacks: with 8 bytes held and 10 arriving, 4 complete it
        // and the other 6 begin the text.
        used = std::min<qsizetype>(kHeaderSize - header_.size(), bytes.size());
        header_ += bytes.left(used);
        if (header_.size() < kHeaderSize)
            return state_;
        if (std::memcmp(header_.constData(), kMagic, sizeof kMagic) != 0)
            return state_ = TState::Malformed;
        stamp_ = GetLE32(header_.constData() + 4);
        length_ = GetLE32(header_.constData() + 8);
        // Judged by the announced length, so an oversized message is turned down before its text
        // is stored.
        if (length_ > limits_.maxBytes)
            return state_ = TState::TooLarge;
    }
    text_ += bytes.mid(used);
    if (text_.size() > length_)
        return state_ = TState::Malformed;
    if (text_.size() < length_)
        return state_;
    // The folder has no line end after it, so it shares a line with the first argument and adds
    // none to the count, unless there are no arguments.
    return state_ = CountLines(text_) > limits_.maxLines ? TState::TooLarge : TState::Complete;
}

// One connection being served. The server owns the socket, so the pointer here is only borrowed.
struct TInstanceReceiver::TPeer {
    QLocalSocket* socket;
    THandOverReader reader;
    std::unique_ptr<TAlarm> deadline;
};

TInstanceReceiver::TInstanceReceiver(uint32_t stamp, TInstanceLimits limits)
    : stamp_(stamp), limits_(limits), peerUser_(::geteuid())
{
}

TInstanceReceiver::~TInstanceReceiver()
{
    // Peers go before the server: a disconnected signal raised while the sockets are being closed
    // then finds no peer, and Drop returns.
    retry_.reset();
    peers_.clear();
    server_.reset();  // owns the peers' sockets; closing removes the socket's name
}

bool TInstanceReceiver::Listen(const QByteArray& socketPath, std::string* why)
{
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QFile::decodeName(socketPath);
    // A socket file left by a process that crashed would make listen fail. This would also take
    // the name from a live listener, which is why RegisterInstanceWindow asks for the lock first.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        if (why)
            *why = server_->errorString().toStdString();
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &TInstanceReceiver::Accept);
    return true;
}

bool TInstanceReceiver::Listening() const { return server_ && server_->isListening(); }

void TInstanceReceiver::OpenParams(THandOverParams params)
{
    // A start without arguments has nothing to open; Read has already called OnBringForward for
    // it.
    if (params.Specs.empty())
        return;
    queue_.push_back(std::move(params));
    ScheduleDelivery(0);
}

void TInstanceReceiver::Accept()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        // The folder is private, but a process of another user with the rights to reach it
        // anyway gets nothing opened.
        if (!SameUser(socket->socketDescriptor(), peerUser_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto peer = std::make_unique<TPeer>(TPeer {socket, THandOverReader(limits_), nullptr});
        peer->deadline = Clock().SetAlarm(kPeerTimeoutMs, [this, socket] { Drop(socket); });
        // Refers to the object on the heap, so it holds even if the list moves its pointers.
        TPeer& added = *peers_.emplace_back(std::move(peer));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const auto found = std::find_if(peers_.begin(), peers_.end(),
                                            [socket](const auto& p) { return p->socket == socket; });
            if (found != peers_.end())
                Read(**found);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
        // Bytes may have come before readyRead was connected, and no signal would tell of them.
        if (socket->bytesAvailable() > 0)
            Read(added);
    }
}

// Feeds what has arrived to the reader and answers once the message is complete or turned down.
// The stamp is compared before the text is taken apart, so a sender with another stamp learns that
// and nothing of its text is used.
void TInstanceReceiver::Read(TPeer& peer)
{
    switch (peer.reader.Feed(peer.socket->readAll())) {
    case THandOverReader::TState::Incomplete:
        return;
    case THandOverReader::TState::Malformed:
    case THandOverReader::TState::TooLarge:
        Finish(peer, THandOverAnswer::Refused);
        return;
    case THandOverReader::TState::Complete:
        break;
    }
    if (peer.reader.Stamp() != stamp_) {
        Finish(peer, THandOverAnswer::StampDiffers);
        return;
    }
    std::optional<THandOverParams> params = ReadHandOverText(peer.reader.Text());
    if (!params) {
        Finish(peer, THandOverAnswer::Refused);
        return;
    }
    // The sender gets its answer before anything is opened, so it does not wait for the windows.
    // params was taken out first, because the peer may be gone after this call.
    Finish(peer, THandOverAnswer::Accepted);
    if (OnBringForward)
        OnBringForward();
    OpenParams(std::move(*params));
}

void TInstanceReceiver::Finish(TPeer& peer, THandOverAnswer answer)
{
    peer.deadline.reset();
    QLocalSocket* socket = peer.socket;
    const char byte = static_cast<char>(answer);
    socket->write(&byte, 1);
    socket->flush();
    // May drop the peer at once; nothing of it is used after this.
    socket->disconnectFromServer();
}

void TInstanceReceiver::Drop(QLocalSocket* socket)
{
    const auto found =
        std::find_if(peers_.begin(), peers_.end(), [socket](const auto& p) { return p->socket == socket; });
    if (found == peers_.end())
        return;
    // Out of the list at once, but alive until Drop returns, as the peer's own alarm may be the
    // caller.
    const std::unique_ptr<TPeer> peer = std::move(*found);
    peers_.erase(found);
    // Cut before abort, whose disconnected signal would otherwise call Drop again. The socket is
    // deleted later because this may be running inside one of its signals.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void TInstanceReceiver::ScheduleDelivery(uint64_t ms)
{
    // Even without a delay, delivery is posted to the event loop, so OpenParams returns before a
    // handler runs. A surplus posted call just finds the queue empty.
    if (ms == 0) {
        QMetaObject::invokeMethod(this, &TInstanceReceiver::Deliver, Qt::QueuedConnection);
        return;
    }
    retry_ = Clock().SetAlarm(ms, [this] { Deliver(); });
}

// Hands queued entries to OnOpenParams one at a time, asking CanDeliver before each. On a refusal
// the rest stay queued and an alarm calls here again after kRetryMs.
void TInstanceReceiver::Deliver()
{
    // A window that opens a file may run a nested event loop (a password question); what arrives
    // meanwhile waits for the loop below.
    if (delivering_)
        return;
    retry_.reset();
    delivering_ = true;
    // Lowers the flag on each way out, also when a handler throws; left set, it would block later
    // deliveries.
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset {delivering_};
    while (!queue_.empty()) {
        if (CanDeliver && !CanDeliver()) {
            ScheduleDelivery(kRetryMs);
            return;
        }
        // Taken off the queue before the handler runs, since a nested event loop may add entries
        // meanwhile.
        THandOverParams params = std::move(queue_.front());
        queue_.pop_front();
        if (OnOpenParams)
            OnOpenParams(std::move(params));
    }
}

// Connects, sends the whole message and waits for the answer byte. Connecting has its own time
// limit; sending and waiting share a second one. NotReached means that nothing was sent, while
// NoAnswer leaves open whether the other side received the message.
THandOverResult SendToRunningInstance(const QByteArray& socketPath, uint32_t stamp, const QByteArray& text,
                                      THandOverBounds bounds, const std::function<bool()>& stillRunning)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path leaves no room for the terminator, which otherwise comes from the
    // zeroed address.
    if (socketPath.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return THandOverResult::NotReached;
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));

    const auto connectDeadline = SteadyClock::now() + std::chrono::milliseconds(bounds.connectMs);
    FileDescriptor socket;
    for (;;) {
        // Each attempt uses a new socket, because the state of one whose connect failed is not
        // specified by POSIX.
        socket = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!socket.Valid())
            return THandOverResult::NotReached;
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        // The running instance may still be creating its window, or be gone.
        if (MsLeft(connectDeadline) == 0 || (stillRunning && !stillRunning()))
            return THandOverResult::NotReached;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const auto answerDeadline = SteadyClock::now() + std::chrono::milliseconds(bounds.answerMs);
    const QByteArray bytes = EncodeHandOver(stamp, text);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(socket.Get(), POLLOUT, answerDeadline))
            return THandOverResult::NoAnswer;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // process. Fewer bytes than asked for may go out; the loop sends the rest.
        const ssize_t written = ::send(socket.Get(), bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (written < 0)
            break;  // refused before the end: the answer may be waiting
        sent += written;
    }
    char answer = 0;
    for (;;) {
        if (!WaitFor(socket.Get(), POLLIN, answerDeadline))
            return THandOverResult::NoAnswer;
        const ssize_t got = ::recv(socket.Get(), &answer, 1, MSG_DONTWAIT);
        if (got == 1)
            break;
        if (got == 0)
            return THandOverResult::Refused;  // closed without an answer
        if (errno != EAGAIN && errno != EINTR)
            return THandOverResult::Refused;
    }
    // A byte that matches no known answer falls through the switch and counts as Refused.
    switch (static_cast<THandOverAnswer>(answer)) {
    case THandOverAnswer::Accepted:
        return THandOverResult::Accepted;
    case THandOverAnswer::StampDiffers:
        return THandOverResult::StampDiffers;
    case THandOverAnswer::Refused:
        break;
    }
    return THandOverResult::Refused;
}

// Makes base/name, or accepts one that exists, and returns it only if IsPrivateFolder agrees. In a
// shared base such as /tmp another user may have made that name first, and the result is then
// empty.
QByteArray PrivateInstanceFolder(const QByteArray& base, const QByteArray& name)
{
    struct stat st {};
    if (!base.startsWith('/') || ::stat(base.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    const QByteArray folder = base + "/" + name;
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? folder : QByteArray();
}

// On Linux sun_path has 108 bytes, so this is 108 - 1 - 31 - 9 = 67, the 1 being the terminator.
qsizetype MaxInstanceFolderLength()
{
    return static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)) - 1 - kSocketNameLength - kBindDetourLength;
}

// Tries the runtime folder, then the temporary folder, then /tmp, and returns the first that
// yields a private folder, or nothing. The runtime folder must itself belong to the user and be
// closed to others; the other bases may be shared, so the name made there carries the user id. For
// user 1000, "/tmp" needs 4 + 1 + 12 = 17 characters of the 67.
QByteArray InstanceFolder(const QByteArray& runtime, const QByteArray& temp)
{
    const QByteArray own = "orrelin-" + QByteArray::number(::geteuid());
    std::vector<std::pair<QByteArray, QByteArray>> candidates;
    if (!runtime.isEmpty()) {
        struct stat st {};
        if (::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0)
            candidates.emplace_back(runtime, "orrelin");
    }
    if (!temp.isEmpty())
        candidates.emplace_back(temp, own);
    // The system's own temporary folder is short, whatever TMPDIR says.
    candidates.emplace_back("/tmp", own);
    for (const auto& [base, name] : candidates) {
        // Nothing is made in a folder whose socket could not be bound.
        if (base.size() + 1 + name.size() > MaxInstanceFolderLength())
            continue;
        const QByteArray folder = PrivateInstanceFolder(base, name);
        if (!folder.isEmpty())
            return folder;
    }
    return {};
}

QByteArray InstanceFolder()
{
    return InstanceFolder(qgetenv("XDG_RUNTIME_DIR"), QFile::encodeName(QDir::tempPath()));
}

// Sixteen hexadecimal digits of a hash of the executable's path name the files, so programs at
// different paths do not meet and the name length stays fixed. With no folder both paths stay
// empty, and CheckRunningInstance answers Second.
TInstanceGuard::TInstanceGuard(TSettings settings) : settings_(std::move(settings))
{
    const QByteArray name =
        QCryptographicHash::hash(settings_.executable, QCryptographicHash::Sha256).toHex().left(16);
    if (!settings_.folder.isEmpty()) {
        lockPath_ = settings_.folder + "/instance-" + name + ".lock";
        socketPath_ = settings_.folder + "/instance-" + name + ".sock";
    }
}

TInstanceGuard::~TInstanceGuard()
{
    // Closing the descriptor gives up the lock. The file stays, as unlinking it could let two
    // processes hold locks on different files of the same name.
    if (lock_ >= 0)
        ::close(lock_);
}

bool TInstanceGuard::HoldsLock() const { return locked_; }

// Does not block, and once the lock is held it just answers true, so it can be called repeatedly
// while waiting for the other process.
bool TInstanceGuard::TryLock()
{
    if (!locked_ && lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0)
        locked_ = true;
    return locked_;
}

// Decides the role of this start: First holds the lock, HandedOver has passed its arguments on,
// and Second runs on its own, with the reason in why.
TInstanceGuard::TStart TInstanceGuard::CheckRunningInstance(const std::vector<QByteArray>& args, std::string* why)
{
    const auto second = [why](const char* reason) {
        if (why)
            *why = reason;
        return TStart::Second;
    };
    if (lockPath_.isEmpty())
        return second("no private folder for the instance lock and socket (the runtime and temporary folders "
                      "and /tmp hold none of this user's that is closed to others and short enough for a socket)");
    if (lock_ < 0)
        lock_ = ::open(lockPath_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0)
        return second("the instance lock cannot be opened");
    if (TryLock())
        return TStart::First;

    // While the connection fails, each retry also tries the lock. If the running instance ends,
    // this process gets the lock, sending stops with NotReached, and the test of locked_ below
    // must come before the result is looked at.
    const THandOverResult result = SendToRunningInstance(socketPath_, settings_.stamp, HandOverText(CurrentFolder(), args),
                                                         settings_.bounds, [this] { return !TryLock(); });
    if (locked_)
        return TStart::First;  // the running instance ended meanwhile
    switch (result) {
    case THandOverResult::Accepted:
        return TStart::HandedOver;
    case THandOverResult::StampDiffers:
        return second("the running instance was started from another build of the program");
    case THandOverResult::Refused:
        return second("the running instance refused the arguments");
    case THandOverResult::NoAnswer:
        return second("the running instance did not answer");
    case THandOverResult::NotReached:
        break;
    }
    return second("the running instance could not be reached");
}

bool TInstanceGuard::RegisterInstanceWindow(TInstanceReceiver& receiver, std::string* why)
{
    // Without the lock nothing is tried and why stays untouched.
    return locked_ && receiver.Listen(socketPath_, why);
}

namespace {
// Lives until the process ends, which keeps the lock held for as long as this instance runs.
std::unique_ptr<TInstanceGuard> g_guard;
// The program's file name, for what the guard says on standard error.
std::string g_program;
}

// True means that the running instance took the arguments. Otherwise this process goes on; as a
// second instance it first says why on standard error.
bool CheckRunningInstance(int argc, char** argv)
{
    const char* argv0 = argc > 0 ? argv[0] : "";
    g_program = QFileInfo(QFile::decodeName(argv0)).fileName().toLocal8Bit().toStdString();
    g_guard = std::make_unique<TInstanceGuard>(
        TInstanceGuard::TSettings {InstanceFolder(), ExecutablePath(argv0), ExecutableStamp(), {}});
    // Left as raw bytes, since the receiver converts them.
    std::vector<QByteArray> args;
    for (int k = 1; k < argc; ++k)
        args.emplace_back(argv[k]);
    std::string why;
    switch (g_guard->CheckRunningInstance(args, &why)) {
    case TInstanceGuard::TStart::HandedOver:
        return true;
    case TInstanceGuard::TStart::Second:
        std::fprintf(stderr, "%s: %s; starting another instance.\n", g_program.c_str(), why.c_str());
        break;
    case TInstanceGuard::TStart::First:
        break;
    }
    return false;
}

bool RegisterInstanceWindow(TInstanceReceiver& receiver)
{
    if (!g_guard)
        return false;
    std::string why;
    if (g_guard->RegisterInstanceWindow(receiver, &why))
        return true;
    // A process that runs beside the running instance said so at its start already.
    if (g_guard->HoldsLock())
        std::fprintf(stderr, "%s: cannot take hand-overs at %s (%s); later starts open windows of their own.\n",
                     g_program.c_str(), g_guard->SocketPath().constData(), why.c_str());
    return false;
}

} // namespace win
