#pragma once
// What the tests of the program as a user meets it share: waiting on a condition with the event
// loop running, a private home for started programs (settings, runtime and data folders, and
// the program itself in a folder of its own), runs of the real Orrelin binary, and what the
// instance guard of such a run holds (its lock and its socket). The folders' names are short:
// a socket's path holds 107 bytes, and the program's folder for it lies inside them.

#include "platform/win/NewInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {

// Generous: a loaded two-core machine starts a window in seconds, not in a minute.
constexpr int kPatienceMs = 60000;

// Runs the event loop until `done` holds; false when it does not within the bound.
template <class F>
bool WaitUntil(F done, int ms = kPatienceMs)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Folders a started program reads as the user's own (HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR,
// XDG_DATA_HOME, XDG_CACHE_HOME), all private to one test, and the Orrelin binary linked (or
// copied) into a read-only folder of its own. Both lie in the temporary folder, which with-xvfb
// makes private to the run and removes even after a crash. The program keeps its settings beside itself when it may write
// there; in that folder it may not, so they go to the private configuration folder and nothing
// is written into the build tree.
class PrivateHome {
public:
#ifdef ORRELIN_PROGRAM
    PrivateHome() : PrivateHome(ORRELIN_PROGRAM) {}
#endif
    // `source`: the program to start from this home, linked into its folder under its own name.
    explicit PrivateHome(const char* source)
        : root_(QDir::tempPath() + QStringLiteral("/h-XXXXXX")),
          bin_(QDir::tempPath() + QStringLiteral("/b-XXXXXX"))
    {
        if (!root_.isValid() || !bin_.isValid())
            return;
        for (const char* name : {"config", "runtime", "data", "cache", "notes"}) {
            if (!QDir(root_.path()).mkdir(QString::fromLatin1(name)) ||
                !QFile::setPermissions(Path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                return;
        }
        const QString program = bin_.filePath(QFileInfo(QFile::decodeName(source)).fileName());
        // A link keeps the program's own file (and so its stamp); another file system needs a copy.
        if (::link(source, QFile::encodeName(program).constData()) != 0 && !QFile::copy(QFile::decodeName(source), program))
            return;
        program_ = QFileInfo(program).canonicalFilePath();
        ok_ = QFile::setPermissions(bin_.path(), QFile::ReadOwner | QFile::ExeOwner);
    }
    ~PrivateHome()
    {
        // The folder must be writable again for its removal.
        QFile::setPermissions(bin_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool Ok() const { return ok_; }
    // Links (or copies) `file` into the program's folder, as an installation puts a companion of
    // the program (its help file) beside it.
    bool AddBesideProgram(const QString& file)
    {
        const QString folder = QFileInfo(program_).absolutePath();
        const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const bool added = ::link(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0
                           || QFile::copy(file, target);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        return added;
    }
    // The window system of the programs started from this home.
    QString platform = QStringLiteral("xcb");
    QString Path(const char* name) const { return root_.filePath(QString::fromLatin1(name)); }
    QString Notes(const QString& name) const { return Path("notes") + QLatin1Char('/') + name; }
    // The absolute path of the program as the system reports it to the program itself.
    const QString& Program() const { return program_; }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path("cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        return env;
    }

    // The guard settings of the program started from this home: the same lock, socket and stamp.
    win::TInstanceGuard::TSettings GuardSettings() const
    {
        const QByteArray program = QFile::encodeName(program_);
        return {win::InstanceFolder(QFile::encodeName(Path("runtime")), QFile::encodeName(QDir::tempPath())), program,
                win::FileAgeStamp(program), {}};
    }
    QByteArray SocketPath() const { return win::TInstanceGuard(GuardSettings()).SocketPath(); }
    QByteArray LockPath() const
    {
        QByteArray path = SocketPath();
        path.chop(4);
        return path + "lock";
    }

private:
    QTemporaryDir root_;
    QTemporaryDir bin_;
    QString program_;
    bool ok_ = false;
};

// The processes that hold the flock of `lockPath`, as the kernel lists them.
inline std::set<qint64> LockHolders(const QByteArray& lockPath)
{
    struct stat st {};
    if (::stat(lockPath.constData(), &st) != 0)
        return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    std::set<qint64> holders;
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:131 0 EOF"; waiters carry "->" and hold nothing.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK")
            continue;
        const QList<QByteArray> device = fields[5].split(':');
        if (device.size() == 3 && device[2].toULongLong() == static_cast<qulonglong>(st.st_ino))
            holders.insert(fields[4].toLongLong());
    }
    return holders;
}

// Whether an instance accepts connections at `socketPath` now. A connection that sends nothing
// is dropped by the instance after a while; it opens nothing.
inline bool Listening(const QByteArray& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(QFile::decodeName(socketPath));
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

// One run of the program of a private home. Its output is collected while the test
// waits; a run still going at the end is killed.
class OrrelinRun {
public:
    // `extra`: variables set for this run besides the home's; `unset`: variables this run goes
    // without; `shell`: the folder it starts in, as a shell's (the test's own when empty).
    OrrelinRun(const PrivateHome& home, const QStringList& args, const QProcessEnvironment& extra = {},
               const QStringList& unset = {}, const QString& shell = {})
    {
        QProcessEnvironment environment = home.Environment();
        environment.insert(extra);
        for (const QString& name : unset)
            environment.remove(name);
        process_.setProcessEnvironment(environment);
        if (!shell.isEmpty())
            process_.setWorkingDirectory(shell);
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { errors_ += process_.readAllStandardError(); });
        process_.start(home.Program(), args);
    }
    ~OrrelinRun() { Kill(); }
    OrrelinRun(const OrrelinRun&) = delete;
    OrrelinRun& operator=(const OrrelinRun&) = delete;

    bool Started() { return process_.waitForStarted(kPatienceMs); }
    qint64 Pid() const { return process_.processId(); }
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // The exit code of a run that ended by itself; -1 for a crash or a kill.
    int ExitCode() const
    {
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // kill -9: the process gets no chance to tidy up.
    void Kill()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kPatienceMs);
        }
    }
    QByteArray Errors()
    {
        errors_ += process_.readAllStandardError();
        return errors_;
    }

private:
    QProcess process_;
    QByteArray errors_;
};

} // namespace e2e
