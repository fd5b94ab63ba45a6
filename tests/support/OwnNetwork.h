#pragma once
// A test that must watch what a program sends to addresses besides loopback runs again in a
// network namespace of its own: no packet of it can leave the machine, and the addresses it gives
// its own interface are on no real network. The test runs itself again (RunAgainInOwnNetwork),
// with a hosts file of its own where it names one; the run inside makes its interface
// (MakeOwnInterface) or says why it skips (SkipOwnRun).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// Where the run inside writes why it skipped, and the network namespace it must not be in.
inline constexpr char kOwnNetworkReport[] = "ORRELIN_TEST_OWN_NETWORK_REPORT";
inline constexpr char kOwnNetworkOutside[] = "ORRELIN_TEST_OWN_NETWORK_OUTSIDE";

inline std::string NetworkNamespaceId()
{
    struct stat info {};
    if (stat("/proc/self/ns/net", &info) != 0)
        return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// True in the run inside a namespace that RunAgainInOwnNetwork made (never in the one it came from).
inline bool InOwnNetwork()
{
    const char* outside = std::getenv(kOwnNetworkOutside);
    return std::getenv(kOwnNetworkReport) && outside && *outside && NetworkNamespaceId() != outside;
}

// In the run inside: records why it skips, for the run outside to say.
inline void SkipOwnRun(const std::string& reason)
{
    if (const char* report = std::getenv(kOwnNetworkReport)) {
        QFile file(QFile::decodeName(report));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(reason));
    }
}

struct R_OwnNetworkRun {
    enum Kind { Passed, Failed, Skipped } Outcome = Failed;
    std::string Reason;
};

// Runs the current test again in a network namespace of its own (with a user namespace of its
// own where this process is not root), waiting for it at most `limitSeconds`. With `hosts`, the run
// has a mount namespace of its own too, where a file of that text lies over /etc/hosts.
inline R_OwnNetworkRun RunAgainInOwnNetwork(int limitSeconds, const QByteArray& hosts = {})
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir folder;
    if (!folder.isValid())
        return {R_OwnNetworkRun::Failed, "no temporary folder"};
    const QByteArray report = QFile::encodeName(folder.filePath(QStringLiteral("report")));
    const std::string hostsFile = QFile::encodeName(folder.filePath(QStringLiteral("hosts"))).toStdString();
    if (!hosts.isEmpty()) {
        QFile file(QString::fromStdString(hostsFile));
        if (!file.open(QIODevice::WriteOnly) || file.write(hosts) != hosts.size() || !file.flush())
            return {R_OwnNetworkRun::Failed, "no hosts file"};
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    // Everything the child needs is made before the fork: after it, in a copy of a process with
    // threads, only calls that allocate nothing are safe.
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, kOwnNetworkReport, std::strlen(kOwnNetworkReport)) != 0 &&
            std::strncmp(*entry, kOwnNetworkOutside, std::strlen(kOwnNetworkOutside)) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back(std::string(kOwnNetworkReport) + "=" + report.toStdString());
    environment.push_back(std::string(kOwnNetworkOutside) + "=" + NetworkNamespaceId());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string selfArg = self;
    std::string filterArg = filter;
    char* argv[] = {selfArg.data(), filterArg.data(), nullptr};
    const bool root = geteuid() == 0;
    const std::string uidMap = "0 " + std::to_string(geteuid()) + " 1\n";
    const std::string gidMap = "0 " + std::to_string(getegid()) + " 1\n";
    int errors[2];
    if (pipe(errors) != 0)
        return {R_OwnNetworkRun::Failed, "no pipe"};

    const pid_t child = fork();
    if (child < 0)
        return {R_OwnNetworkRun::Failed, "no fork"};
    if (child == 0) {
        close(errors[0]);
        const auto fail = [&](int step) {
            const int codes[2] = {step, errno};
            [[maybe_unused]] const ssize_t written = write(errors[1], codes, sizeof codes);
            _exit(111);
        };
        const auto writeFile = [&](const char* path, const std::string& text) {
            const int fd = open(path, O_WRONLY);
            if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()))
                fail(2);
            close(fd);
        };
        const int mounts = hosts.isEmpty() ? 0 : CLONE_NEWNS;
        if (unshare((root ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET) | mounts) != 0)
            fail(1);
        if (!root) {
            writeFile("/proc/self/setgroups", "deny");
            writeFile("/proc/self/uid_map", uidMap);
            writeFile("/proc/self/gid_map", gidMap);
        }
        // Mounts made here stay here.
        if (mounts && (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                       mount(hostsFile.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0))
            fail(4);
        fcntl(errors[1], F_SETFD, FD_CLOEXEC);
        execve(argv[0], argv, envp.data());
        fail(3);
    }
    close(errors[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        close(errors[0]);
        return {R_OwnNetworkRun::Failed, "the run in its own network namespace took longer than " + std::to_string(limitSeconds) + " s"};
    }
    int codes[2] = {0, 0};
    const bool childFailed = read(errors[0], codes, sizeof codes) == sizeof codes;
    close(errors[0]);
    if (childFailed) {
        static const char* const steps[] = {"", "making the namespaces", "mapping the user", "running the test again", "laying a hosts file of its own over /etc/hosts"};
        return {R_OwnNetworkRun::Skipped, std::string("no network namespace of its own: ") + steps[codes[0]] + " failed (" + std::strerror(codes[1]) + ")"};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {R_OwnNetworkRun::Failed, "the run in its own network namespace failed (see its output above)"};
    QFile skipped(QFile::decodeName(report));
    if (skipped.open(QIODevice::ReadOnly))
        return {R_OwnNetworkRun::Skipped, skipped.readAll().toStdString()};
    return {R_OwnNetworkRun::Passed, {}};
}

// In the run inside: brings loopback up and makes an interface that leads nowhere with
// `addresses` (CIDR): a dummy one, or where the kernel has none, one end of a pair of virtual
// Ethernet ends that lead only to each other. Empty when done, else why not.
inline std::string MakeOwnInterface(const QStringList& addresses)
{
    if (!InOwnNetwork())
        return "not in a network namespace of the test's own";
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (ip.isEmpty())
        return "the command ip (iproute2) is not installed";
    const auto run = [&ip](const QStringList& arguments) -> std::string {
        QProcess process;
        process.start(ip, arguments);
        if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return {};
        return "ip " + arguments.join(QLatin1Char(' ')).toStdString() + " failed: " + process.readAllStandardError().trimmed().toStdString();
    };
    if (std::string failed = run({"link", "set", "lo", "up"}); !failed.empty())
        return failed;
    QStringList up = {"link", "set", "own0", "up"};
    if (const std::string noDummy = run({"link", "add", "own0", "type", "dummy"}); !noDummy.empty()) {
        if (const std::string noPair = run({"link", "add", "own0", "type", "veth", "peer", "name", "own1"}); !noPair.empty())
            return noDummy + "; " + noPair;
        if (std::string failed = run({"link", "set", "own1", "up"}); !failed.empty())
            return failed;
    }
    for (const QString& address : addresses) {
        if (std::string failed = run({"address", "add", address, "dev", "own0"}); !failed.empty())
            return failed;
    }
    return run(up);
}

}  // namespace testsupport
