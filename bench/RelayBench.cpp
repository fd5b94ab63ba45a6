// The relay's answers to the program's own requests while other processes flood its port, and
// while the machine holds many loopback connections that have nothing to do with it. Any program
// of any account may connect to the relay; the program's own requests must keep about the times
// they have when nobody else does.
//
// The program's requests are made from this process, one after another, as the engine makes
// them: a request head with the key, and the whole answer (a picture of 20 kB), on a connection
// of its own (keep 0) or on one connection kept for the next request (keep 1), as the engine
// keeps it when the relay lets it (all its requests then come without a new connection). The
// flooders are processes of their own that connect and send a request head in a loop, as fast as
// they can; with otherAccount they run as the account "nobody" (only when the benchmark runs as
// root). The holders are processes that keep `held` loopback connections open among their own
// sockets. Counters: the median, 99th percentile and longest time of the program's requests, the
// connections the flooders made each second, and the processor time the relay's thread spent
// for each of them.
//
// Run it as root to have the other account's flood as well; each case takes a few seconds.

#include "platform/browser/CrossOriginRelay.h"
#include "platform/browser/RelayHttp.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRequests = 400;
// Between two requests of the program, so that they meet the flood at every stage of it.
constexpr auto kPause = std::chrono::milliseconds(5);
// A case stops after this long, however few requests were answered by then; a request that
// gets no answer for kRequestLimit counts as failed.
constexpr auto kCaseLimit = std::chrono::seconds(60);
constexpr auto kRequestLimit = std::chrono::seconds(20);
// Connections held by each holder process: two descriptors each, within the usual limit.
constexpr int kHeldPerProcess = 2500;
constexpr uid_t kNobody = 65534;

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_relay";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// The processes of a case, killed when it ends.
class Processes {
public:
    ~Processes()
    {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }

    // A process that connects to `port` and sends a request head, again and again, and counts
    // the connections it made in `made`. After the fork it makes system calls only.
    bool StartFlooder(quint16 port, bool otherAccount, std::atomic<long>* made)
    {
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid > 0) {
            pids_.push_back(pid);
            return true;
        }
        if (otherAccount && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(1);
        const sockaddr_in relay = Loopback(port);
        static const char head[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        while (true) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&relay), sizeof relay) == 0) {
                [[maybe_unused]] const ssize_t sent = ::write(fd, head, sizeof head - 1);
                made->fetch_add(1, std::memory_order_relaxed);
            }
            ::close(fd);
        }
    }

    // A process that holds `count` loopback connections to a port of its own; true once they
    // are all made.
    bool StartHolder(int count)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = Loopback(0);
            socklen_t length = sizeof address;
            if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 16) != 0 ||
                ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                ::_exit(1);
            for (int i = 0; i < count; ++i) {
                const int client = ::socket(AF_INET, SOCK_STREAM, 0);
                if (client < 0 || ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                    ::accept(listener, nullptr, nullptr) < 0)
                    ::_exit(1);
            }
            [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
            while (true)
                ::pause();
        }
        pids_.push_back(pid);
        ::close(ready[1]);
        char byte = 0;
        const bool made = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        return made;
    }

private:
    std::vector<pid_t> pids_;
};

// The processor time the thread named `name` of this process has used, in seconds.
double ThreadCpuSeconds(const std::string& name)
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    double seconds = 0;
    while (const dirent* task = ::readdir(tasks)) {
        const std::string folder = std::string("/proc/self/task/") + task->d_name;
        std::string comm;
        std::getline(std::ifstream(folder + "/comm"), comm);
        if (comm != name)
            continue;
        std::string stat;
        std::getline(std::ifstream(folder + "/stat"), stat);
        // The fields after the name in parentheses: state is the 3rd, utime the 14th, stime the 15th.
        std::vector<std::string> fields;
        size_t at = stat.rfind(')') + 2;
        while (at < stat.size()) {
            const size_t end = std::min(stat.find(' ', at), stat.size());
            fields.push_back(stat.substr(at, end - at));
            at = end + 1;
        }
        if (fields.size() > 12)
            seconds = double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(::sysconf(_SC_CLK_TCK));
    }
    ::closedir(tasks);
    return seconds;
}

// The program's connection to the relay: a new one for each request, or, with `keep`, one kept
// for the next request as the engine keeps it.
class ProgramConnection {
public:
    ProgramConnection(quint16 port, bool keep) : relay_(Loopback(port)), keep_(keep) {}
    ~ProgramConnection() { Close(); }

    // One request, as the engine sends it: the time to the end of its answer, a picture of
    // `bodySize` bytes; negative when it was not answered whole, or not within kRequestLimit.
    double RequestMs(const QByteArray& request, qsizetype bodySize)
    {
        const Clock::time_point start = Clock::now();
        if (!Idle())
            Close();
        const bool whole = (fd_ >= 0 || Connect()) && ::write(fd_, request.constData(), size_t(request.size())) == request.size() &&
                           ReadAnswer(bodySize);
        if (!whole || !keep_)
            Close();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return whole ? ms : -1;
    }

private:
    // Whether the kept connection is open and holds nothing unread: one that the relay has
    // closed is not used again.
    bool Idle() const
    {
        char byte = 0;
        return fd_ >= 0 && ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    bool Connect()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval limit{kRequestLimit.count(), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);  // the connection's too
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        return ::connect(fd_, reinterpret_cast<const sockaddr*>(&relay_), sizeof relay_) == 0;
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Reads the answer to the end of its body, as its Content-Length gives it.
    bool ReadAnswer(qsizetype bodySize)
    {
        QByteArray answer;
        qsizetype length = -1;  // of the head and the body, once the head is read
        char buffer[64 * 1024];
        while (length < 0 || answer.size() < length) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            answer.append(buffer, n);
            const qsizetype end = answer.indexOf("\r\n\r\n");
            if (length < 0 && end >= 0) {
                if (!answer.startsWith("HTTP/1.1 200 OK") || !answer.left(end).contains("\r\nContent-Length: " + QByteArray::number(bodySize)))
                    return false;
                length = end + 4 + bodySize;
            }
        }
        return answer.size() == length;
    }

    const sockaddr_in relay_;
    const bool keep_;
    int fd_ = -1;
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Arguments: flooding processes, whether they run as another account, loopback connections held,
// whether the program keeps its connection for the next request.
void BM_RelayOwnRequests(benchmark::State& state)
{
    App();
    const int flooders = int(state.range(0));
    const bool otherAccount = state.range(1) != 0;
    const int held = int(state.range(2));
    const bool keep = state.range(3) != 0;
    if (otherAccount && ::geteuid() != 0) {
        state.SkipWithError("another account's flood needs root");
        return;
    }
    const QByteArray picture(20'000, 'p');
    web::TCrossOriginRelay relay([&](const QByteArray&) { return std::optional(web::R_Served{"image/png", picture, {}}); }, nullptr);
    if (!relay.Listening()) {
        state.SkipWithError("the relay has no port");
        return;
    }
    const QUrl url = relay.RelayUrl(QUrl("qon-folder:/pic.png"));
    const quint16 port = quint16(url.port());
    const QByteArray request = "GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " +
                               url.authority().toLatin1() + "\r\n" + web::relay::kKeyHeader + ": " + relay.Key() + "\r\n\r\n";

    auto* made = static_cast<std::atomic<long>*>(::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (made) std::atomic<long>(0);
    for (auto _ : state) {
        Processes processes;
        for (int left = held; left > 0; left -= kHeldPerProcess) {
            if (!processes.StartHolder(std::min(left, kHeldPerProcess))) {
                state.SkipWithError("the loopback connections could not be held");
                return;
            }
        }
        for (int i = 0; i < flooders; ++i) {
            if (!processes.StartFlooder(port, otherAccount, made)) {
                state.SkipWithError("no flooding process");
                return;
            }
        }
        // The flood is under way before the first request.
        std::this_thread::sleep_for(std::chrono::milliseconds(flooders > 0 ? 500 : 0));
        const long madeBefore = made->load();
        const double relayCpuBefore = ThreadCpuSeconds("relay");
        const Clock::time_point start = Clock::now();

        std::vector<double> times;
        int failed = 0;
        QEventLoop loop;
        // The relay puts what an address serves to this thread: it runs its events meanwhile.
        std::thread program([&] {
            ProgramConnection connection(port, keep);
            for (int i = 0; i < kRequests && Clock::now() - start < kCaseLimit; ++i) {
                const double ms = connection.RequestMs(request, picture.size());
                if (ms < 0)
                    ++failed;
                else
                    times.push_back(ms);
                std::this_thread::sleep_for(kPause);
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        program.join();

        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long strangers = made->load() - madeBefore;
        const double relayCpu = ThreadCpuSeconds("relay") - relayCpuBefore;
        state.SetIterationTime(seconds);
        state.counters["median_ms"] = Percentile(times, 0.5);
        state.counters["p99_ms"] = Percentile(times, 0.99);
        state.counters["max_ms"] = Percentile(times, 1.0);
        state.counters["answered"] = double(times.size());
        state.counters["failed"] = failed;
        state.counters["flood_per_s"] = double(strangers) / seconds;
        if (strangers > 0)
            state.counters["relay_us_per_stranger"] = relayCpu * 1e6 / double(strangers);
    }
    ::munmap(made, sizeof(std::atomic<long>));
}
void Cases(benchmark::internal::Benchmark* benchmark)
{
    for (const int held : {0, 10'000}) {
        for (const auto& [flooders, otherAccount] : {std::pair(0, 0), std::pair(8, 0), std::pair(8, 1)}) {
            for (const int keep : {0, 1})
                benchmark->Args({flooders, otherAccount, held, keep});
        }
    }
}
BENCHMARK(BM_RelayOwnRequests)
    ->ArgNames({"flooders", "otherAccount", "held", "keep"})
    ->Apply(Cases)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
