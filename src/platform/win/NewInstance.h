#pragma once
// One running instance per executable path. The first process started from a path holds a lock
// file and, once its window exists, listens on a local socket; a later process started from the
// same path hands its command-line arguments over that socket and ends, or starts as a second
// full instance when the running one does not take them.
//
// Both names lie in a private folder of the user (mode 0700, see InstanceFolder) and are named
// after a hash of the executable's absolute path.
// The lock (flock) decides which process is the running instance: the system drops it when the
// process ends however it ends, so a killed instance blocks nobody.
//
// The hand-over: "ORH2", the sender's executable stamp (4 bytes, little-endian), the length of
// the text (4 bytes, little-endian) and the text: the sender's current folder, a zero byte, and
// every argument followed by CR LF. The arguments are the sender's shell's, so their relative
// names are relative to that folder. The receiver answers with one byte (THandOverAnswer) and
// closes.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace win {

class TAlarm;

// The packed DOS date (high word) and time (low word) of the last write of a file, local time,
// as the stamp of an executable; 0 when the file cannot be read.
uint32_t FileAgeStamp(const QByteArray& nativePath);
// The running executable: its absolute path and the stamp of the file the process runs (an
// executable replaced on disk keeps the stamp of the old one for the process).
QByteArray ExecutablePath(const char* argv0);
uint32_t ExecutableStamp();

// What a start hands over: the folder it was started in and its command-line arguments 1 to n
// as file specifications, both in code page 932.
struct THandOverParams {
    std::string Folder;
    std::vector<std::string> Specs;
    bool operator==(const THandOverParams&) const = default;
};

// This process's own: its current folder and its arguments.
THandOverParams CommandLineParams(int argc, char** argv);
// The process's current folder as the system names it; empty when it has none any more.
QByteArray CurrentFolder();

// The hand-over text: `folder`, a zero byte, then every argument followed by CR LF.
QByteArray HandOverText(const QByteArray& folder, const std::vector<QByteArray>& args);
// The non-empty lines of the arguments' part, in order, as file specifications (code page 932).
// CR LF, CR and LF each end a line.
std::vector<std::string> HandOverLines(const QByteArray& lines);
// A hand-over text read back; nothing for a text without the zero byte after the folder.
std::optional<THandOverParams> ReadHandOverText(const QByteArray& text);

// What a receiver takes at most; more is refused unread.
struct TInstanceLimits {
    int64_t maxBytes = 1 << 20;
    int maxLines = 4096;
};

QByteArray EncodeHandOver(uint32_t stamp, const QByteArray& text);

// Reads one hand-over as its bytes arrive.
class THandOverReader {
public:
    enum class TState { Incomplete, Complete, Malformed, TooLarge };
    explicit THandOverReader(TInstanceLimits limits = {}) : limits_(limits) {}

    TState Feed(const QByteArray& bytes);
    TState State() const { return state_; }
    uint32_t Stamp() const { return stamp_; }
    const QByteArray& Text() const { return text_; }

private:
    TInstanceLimits limits_;
    TState state_ = TState::Incomplete;
    QByteArray header_;
    uint32_t stamp_ = 0;
    int64_t length_ = -1;
    QByteArray text_;
};

enum class THandOverAnswer : char { Accepted = 'A', StampDiffers = 'S', Refused = 'R' };

// The running instance's end of the hand-over. It takes hand-overs only from processes of the
// same user, within the limits and with its own executable stamp; it answers each, brings its
// window forward and queues what was handed over, which reaches the window (OnOpenParams) in
// order once CanDeliver allows, that is once no modal dialog is up.
class TInstanceReceiver : public QObject {
public:
    explicit TInstanceReceiver(uint32_t stamp, TInstanceLimits limits = {});
    ~TInstanceReceiver() override;
    TInstanceReceiver(const TInstanceReceiver&) = delete;
    TInstanceReceiver& operator=(const TInstanceReceiver&) = delete;

    std::function<void(THandOverParams)> OnOpenParams;
    std::function<void()> OnBringForward;
    // False while the window must not open files (a modal dialog is up); unset means always.
    std::function<bool()> CanDeliver;

    // Listens at `socketPath` (absolute), replacing what is left of a socket of that name: the
    // caller holds the instance lock, so no living instance uses it. False when it cannot;
    // `why` then says why.
    bool Listen(const QByteArray& socketPath, std::string* why = nullptr);
    bool Listening() const;

    // Queues file specifications for the window, as a hand-over does (nothing for none);
    // delivery happens from the event loop, never inside this call.
    void OpenParams(THandOverParams params);
    int Pending() const { return static_cast<int>(queue_.size()); }

    // The user a peer must run as; the effective user unless a test sets another.
    void SetPeerUser(uid_t uid) { peerUser_ = uid; }
    // How long a peer may take to send its hand-over before it is dropped.
    static constexpr uint64_t kPeerTimeoutMs = 5000;
    // How often delivery is tried again while CanDeliver refuses.
    static constexpr uint64_t kRetryMs = 100;

private:
    struct TPeer;
    void Accept();
    void Read(TPeer& peer);
    void Finish(TPeer& peer, THandOverAnswer answer);
    void Drop(QLocalSocket* socket);
    void ScheduleDelivery(uint64_t ms);
    void Deliver();

    uint32_t stamp_;
    TInstanceLimits limits_;
    uid_t peerUser_;
    std::unique_ptr<QLocalServer> server_;
    std::vector<std::unique_ptr<TPeer>> peers_;
    std::deque<THandOverParams> queue_;
    std::unique_ptr<TAlarm> retry_;
    bool delivering_ = false;
};

enum class THandOverResult { Accepted, StampDiffers, Refused, NoAnswer, NotReached };

struct THandOverBounds {
    int connectMs = 3000;  // a running instance still creating its window listens within this
    int answerMs = 5000;
};

// Sends a hand-over to the instance listening at `socketPath` and waits, within the bounds, for
// its answer. Blocking; needs no event loop. `stillRunning` (when given) is asked between
// attempts to connect: false ends the attempts (the running instance has gone meanwhile).
THandOverResult SendToRunningInstance(const QByteArray& socketPath, uint32_t stamp, const QByteArray& text,
                                      THandOverBounds bounds = {},
                                      const std::function<bool()>& stillRunning = {});

// The private folder for instance names inside `base` (created 0700 when missing); empty when
// `base` or the folder is not a private folder of this user (a link, another owner, open to
// others).
QByteArray PrivateInstanceFolder(const QByteArray& base, const QByteArray& name);
// The longest folder whose instance socket the system can bind: a local socket's path has room
// for 107 bytes only, and the listening side binds it in a folder beside its name first.
qsizetype MaxInstanceFolderLength();
// The folder of the instance names: `runtime`/orrelin when the runtime folder is private, else
// `temp`/orrelin-<uid>, else /tmp/orrelin-<uid>: the first that is a private folder of this user
// and short enough for the socket (a long runtime or temporary folder is passed over); empty
// when none is.
QByteArray InstanceFolder(const QByteArray& runtime, const QByteArray& temp);
// The same for $XDG_RUNTIME_DIR and the temporary folder of the environment.
QByteArray InstanceFolder();

// The guard of one executable path.
class TInstanceGuard {
public:
    struct TSettings {
        QByteArray folder;      // private folder for the lock and the socket
        QByteArray executable;  // absolute path; names the instance
        uint32_t stamp = 0;
        THandOverBounds bounds;
    };
    explicit TInstanceGuard(TSettings settings);
    ~TInstanceGuard();
    TInstanceGuard(const TInstanceGuard&) = delete;
    TInstanceGuard& operator=(const TInstanceGuard&) = delete;

    enum class TStart { First, HandedOver, Second };
    // First: this process holds the lock and becomes the running instance. HandedOver: the
    // running instance took `args`. Second: it did not, or there is no guard; `why` says why.
    TStart CheckRunningInstance(const std::vector<QByteArray>& args, std::string* why = nullptr);
    // The window exists: the running instance starts listening. False for any other process
    // and when listening fails (`why` then says why).
    bool RegisterInstanceWindow(TInstanceReceiver& receiver, std::string* why = nullptr);
    bool HoldsLock() const;
    const QByteArray& SocketPath() const { return socketPath_; }

private:
    bool TryLock();

    TSettings settings_;
    QByteArray lockPath_;
    QByteArray socketPath_;
    int lock_ = -1;
    bool locked_ = false;
};

// The guard of this process, for the main routine. True when the running instance took the
// arguments: the process ends at once with exit code 0. Otherwise the program starts; when it
// could not hand over, it says so on standard error.
bool CheckRunningInstance(int argc, char** argv);
// The main window exists: this process, when it is the running instance, starts taking
// hand-overs through `receiver`, which must outlive the event loop. When it cannot, it says so
// on standard error: later starts then open windows of their own.
bool RegisterInstanceWindow(TInstanceReceiver& receiver);

} // namespace win
