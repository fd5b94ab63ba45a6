#include "macro/PPASystem.h"

#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Files.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace orrelin {

namespace {

// The interpreter asks at every statement list; a window needs far fewer turns to stay alive.
constexpr auto kMessagePace = std::chrono::milliseconds(20);
constexpr int kWaitSliceMs = 10;

QString ProgramName(const std::string& path) { return QFile::decodeName(win::NativePath(path)); }

QStringList Arguments(const std::string& commandLine)
{
    QStringList arguments;
    for (const std::string& argument : win::SplitCommandLine(commandLine))
        arguments << win::SjisToQString(argument);
    return arguments;
}

} // namespace

void TPPASystem::ProcessMessages(bool always)
{
    if (!QCoreApplication::instance())
        return;
    static auto last = std::chrono::steady_clock::time_point();
    const auto now = std::chrono::steady_clock::now();
    if (!always && now - last < kMessagePace)
        return;
    last = now;
    QCoreApplication::processEvents();
}

void TPPASystem::Sleep(int64_t milliseconds, const std::function<bool()>& stop)
{
    QElapsedTimer timer;
    timer.start();
    while (!stop() && timer.elapsed() < milliseconds) {
        ProcessMessages(true);
        QThread::msleep(static_cast<unsigned long>(std::clamp<int64_t>(milliseconds - timer.elapsed(), 0, kWaitSliceMs)));
    }
}

void TPPASystem::WaitForMessages()
{
    ProcessMessages(true);
    QThread::msleep(kWaitSliceMs);
}

int TPPASystem::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return vcl::MessageBox(text, caption, flags);
}

std::string TPPASystem::InputBox(const std::string&, const std::string&, const std::string& defaultText)
{
    return defaultText;
}

int64_t TPPASystem::Exec(const std::string& path, const std::string& commandLine, bool wait,
                         const std::function<bool()>& stop)
{
    if (!wait)
        return QProcess::startDetached(ProgramName(path), Arguments(commandLine)) ? -1 : 0;
    QProcess process;
    process.setProgram(ProgramName(path));
    process.setArguments(Arguments(commandLine));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted())
        return 0;
    // The program keeps running while the script waits; a stopped script stops waiting, and the
    // program it waited for ends with it (a waited-for process cannot be left behind).
    while (!process.waitForFinished(kWaitSliceMs)) {
        ProcessMessages(true);
        if (stop()) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
    }
    return process.exitCode();
}

int64_t TPPASystem::Shell(const std::string& path, const std::string& parameters)
{
    constexpr int64_t kDone = 42, kFileNotFound = 2, kNoAssociation = 31;
    const QString name = ProgramName(path);
    const QFileInfo info(name);
    if (!info.exists()) {
        // Addresses ("http://...", "mailto:...") go to the desktop's handler of their scheme.
        const QUrl url(win::SjisToQString(path));
        if (url.isValid() && url.scheme().size() > 1)
            return QDesktopServices::openUrl(url) ? kDone : kNoAssociation;
        return kFileNotFound;
    }
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(name, Arguments(parameters)) ? kDone : kNoAssociation;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? kDone : kNoAssociation;
}

std::optional<uint64_t> TPPASystem::CallDllRoutine(const std::string&, const std::string&, const std::vector<uintptr_t>&)
{
    return std::nullopt;
}

TPPASystem& DefaultPPASystem()
{
    static TPPASystem system;
    return system;
}

} // namespace orrelin
