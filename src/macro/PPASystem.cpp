/*
 * Serves the interpreter's requests to the outside: event processing, timed waits, message boxes,
 * processes, the desktop's opener and calls into native libraries. Paths and command lines arrive
 * as byte strings and go through the win helpers before Qt or the loader sees them. Sleep and a
 * waiting Exec share one pattern: turn the event loop, pause for at most one short slice, ask stop
 * again. The turns go through ProcessMessages, whose record of the last turn is common to all
 * objects of the class.
 */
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

#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <bit>
#include <chrono>

namespace orrelin {

namespace {

// The interpreter asks at every statement list; a window needs far fewer turns to stay alive.
constexpr auto kMessagePace = std::chrono::milliseconds(20);
// The longest single pause between two turns of the event loop, so a stop request is noticed
// within about this time plus whatever the events themselves take.
constexpr int kWaitSliceMs = 10;

QString ProgramName(const std::string& path) { return QFile::decodeName(win::NativePath(path)); }

QStringList Arguments(const std::string& commandLine)
{
    QStringList arguments;
    for (const std::string& argument : win::SplitCommandLine(commandLine))
        arguments << win::SjisToQString(argument);
    return arguments;
}

// A native library loaded by name for one call and released when the call is over.
class TLoadedLibrary {
public:
    // RTLD_NOW resolves the library's functions at load, so an unresolved one gives a null handle
    // here instead of ending the program in mid-call. RTLD_LOCAL keeps its symbols out of the
    // lookups of libraries loaded later.
    explicit TLoadedLibrary(const QByteArray& name) : handle_(::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL)) {}
    ~TLoadedLibrary()
    {
        if (handle_)
            ::dlclose(handle_);
    }
    // A copy would close the same handle a second time.
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

    // The address of the routine exported as `name` (exact case), or null.
    void* Find(const std::string& name) const { return handle_ ? ::dlsym(handle_, name.c_str()) : nullptr; }

private:
    void* handle_;
};

} // namespace

void TPPASystem::ProcessMessages(bool always)
{
    if (!QCoreApplication::instance())
        return;
    static auto last = std::chrono::steady_clock::time_point();
    const auto now = std::chrono::steady_clock::now();
    if (!always && now - last < kMessagePace)
        return;
    // Set before the events run, so a paced call made from inside one of their handlers measures
    // from this turn and does not start another at once.
    last = now;
    QCoreApplication::processEvents();
}

void TPPASystem::Sleep(int64_t milliseconds, const std::function<bool()>& stop)
{
    QElapsedTimer timer;
    timer.start();
    // stop is asked before the first pause, so a script already stopped does not wait, and a time
    // of zero or less returns without touching the event loop.
    while (!stop() && timer.elapsed() < milliseconds) {
        ProcessMessages(true);
        // The rest is measured after the events ran: with 4 ms left it sleeps 4, not 10. If they
        // overran the end the rest is negative, and the clamp to 0 keeps the unsigned cast from
        // making a huge pause of it.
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
    // The program's output goes straight to this program's own streams, so nothing piles up in a
    // QProcess that nobody reads.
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
        // A one-letter scheme is taken for a drive letter: a missing "C:\a.txt" parses with the
        // scheme "c" and must answer file not found.
        if (url.isValid() && url.scheme().size() > 1)
            return QDesktopServices::openUrl(url) ? kDone : kNoAssociation;
        return kFileNotFound;
    }
    // Directories usually carry the execute bit too, so isFile is needed to send them to the
    // opener below.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(name, Arguments(parameters)) ? kDone : kNoAssociation;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? kDone : kNoAssociation;
}

bool TPPASystem::CallDllRoutine(const std::string& dllName, const std::string& exportName,
                                const std::vector<uintptr_t>& words, TDllReturn kind,
                                const std::function<void(uint64_t)>& take)
{
    if (dllName.empty() || exportName.empty())
        return false;
    const TLoadedLibrary library(win::NativePath(dllName));
    void* routine = library.Find(exportName);
    if (!routine)
        return false;

    // Every argument is one pointer-sized integer word; the result comes back in the register the
    // calling convention gives its type.
    std::vector<ffi_type*> types(words.size(), &ffi_type_pointer);
    std::vector<void*> values;
    values.reserve(words.size());
    // libffi takes the address of each argument. The loop variable must be a reference: a copy
    // would leave the pointers aimed at a local that is gone when the call is made.
    for (const uintptr_t& word : words)
        values.push_back(const_cast<uintptr_t*>(&word));
    ffi_cif cif;
    ffi_type* const result = kind == TDllReturn::Real ? &ffi_type_double : &ffi_type_uint64;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(words.size()), result, types.data()) != FFI_OK)
        return false;
    const auto call = reinterpret_cast<void (*)()>(routine);
    if (kind == TDllReturn::Real) {
        double returned = 0;
        ffi_call(&cif, call, &returned, values.data());
        // take has one integer parameter for both kinds, so a double travels as its bits: 1.0
        // arrives as 0x3FF0000000000000.
        take(std::bit_cast<uint64_t>(returned));
    } else {
        // libffi widens integer results to ffi_arg, so the buffer must be at least that wide.
        ffi_arg returned = 0;
        ffi_call(&cif, call, &returned, values.data());
        take(static_cast<uint64_t>(returned));
    }
    return true;
}

TPPASystem& DefaultPPASystem()
{
    static TPPASystem system;
    return system;
}

} // namespace orrelin
