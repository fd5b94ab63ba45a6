/*
 * Runs one child process to its end inside a nested event loop and gathers its output as it
 * arrives. Run resets the results, creates a new QProcess and starts it; the finished or
 * failed-to-start signal ends the loop, then the remaining output is read and the outcome chosen.
 * Cancel, called while that loop runs, sets a flag and asks the process to end, and Run reports
 * the result.
 */
#include "automation/ExecDos.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace orrelin {

namespace {

// How long a program asked to end may take before it is killed.
constexpr int kTerminateGraceMs = 1500;
// The exit code of a cancelled run, whatever ended the program.
constexpr int kCancelledExitCode = 255;

} // namespace

T_ExecDos::T_ExecDos() = default;

// A program still running is killed at once, without the grace period that Cancel gives, and
// waited for at most 1500 ms.
T_ExecDos::~T_ExecDos()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(kTerminateGraceMs);
    }
}

bool T_ExecDos::Running() const { return process_ && process_->state() != QProcess::NotRunning; }

T_ExecDos::TResult T_ExecDos::Run()
{
    output_.clear();
    errorOutput_.clear();
    errorText_.clear();
    exitCode_ = 0;
    cancelled_ = false;
    process_ = std::make_unique<QProcess>();
    QProcess& process = *process_;
    process.setProgram(QFile::decodeName(win::NativePath(Program)));
    QStringList arguments;
    for (const std::string& argument : Arguments)
        arguments << win::SjisToQString(argument);
    process.setArguments(arguments);
    if (!CurrentDir.empty())
        process.setWorkingDirectory(QFile::decodeName(win::NativePath(CurrentDir)));
    if (MergeErrorOutput)
        process.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child between fork and exec, where only async-signal-safe calls
    // such as setsid are allowed.
    if (!ShowConsole)
        process.setChildProcessModifier([] { ::setsid(); });

    QEventLoop loop;
    bool failedToStart = false;
    // The loop is the context object of these connections, so they end with it when Run returns
    // and the locals they capture are gone.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, vcl::GuardedSlot([this, &process] {
        const QByteArray bytes = process.readAllStandardOutput();
        output_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    }));
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, vcl::GuardedSlot([this, &process] {
        const QByteArray bytes = process.readAllStandardError();
        errorOutput_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    }));
    QObject::connect(&process, &QProcess::finished, &loop, vcl::GuardedSlot([&loop] { loop.quit(); }));
    QObject::connect(&process, &QProcess::errorOccurred, &loop, vcl::GuardedSlot([&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    }));
    process.start(QIODevice::ReadWrite);
    // The error signal can come inside start(), before the loop runs, when quit() has no effect.
    // The flag and the state check keep exec() from waiting for a signal that has already passed.
    if (!failedToStart) {
        process.closeWriteChannel();
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    }
    if (failedToStart) {
        errorText_ = win::QStringToSjis(process.errorString());
        return TResult::FailedToStart;
    }
    const QByteArray rest = process.readAllStandardOutput();
    output_.append(rest.constData(), static_cast<size_t>(rest.size()));
    if (!MergeErrorOutput) {
        const QByteArray restError = process.readAllStandardError();
        errorOutput_.append(restError.constData(), static_cast<size_t>(restError.size()));
    }
    exitCode_ = process.exitCode();
    // Tested before the exit status, because a program ended by terminate or kill would otherwise
    // count as crashed.
    if (cancelled_) {
        exitCode_ = kCancelledExitCode;
        return TResult::Cancelled;
    }
    return process.exitStatus() == QProcess::CrashExit ? TResult::Crashed : TResult::Finished;
}

void T_ExecDos::Cancel()
{
    if (!Running())
        return;
    cancelled_ = true;
    process_->terminate();
    QProcess* process = process_.get();
    // The process is the timer's context object, so nothing fires when a later Run or the
    // destructor has deleted it before the 1500 ms are over.
    QTimer::singleShot(kTerminateGraceMs, process, vcl::GuardedSlot([process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    }));
}

} // namespace orrelin
