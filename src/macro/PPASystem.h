#pragma once
// What the macro interpreter needs from outside itself: the message loop, the clock, the user's
// answers, processes and native libraries. The interpreter speaks only to this interface, so a
// test gives a fake and the widget side gives the input box (macro/ui).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orrelin {

class TPPASystem {
public:
    virtual ~TPPASystem() = default;

    // Lets the application process its pending window messages. `always` false: the call comes
    // from the interpreter's own pacing (once per statement list) and may be skipped when the
    // last one was only a moment ago, so that a tight loop is not slowed down by the event loop.
    virtual void ProcessMessages(bool always);
    // Suspends the script for `milliseconds` (never below 0); returns early once `stop` answers
    // true. Window messages are processed meanwhile, so the program stays responsive.
    virtual void Sleep(int64_t milliseconds, const std::function<bool()>& stop);
    // Waits a moment for window messages while a script is paused.
    virtual void WaitForMessages();

    // The system message box through the prompter: the code of the button pressed.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
    // A modal input box; the text on OK, `defaultText` otherwise. The headless default has no
    // window to show and answers `defaultText`.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText);

    // Starts `path` with the arguments of `commandLine` (split by Windows rules), never through
    // a shell. `wait`: waits for the end (messages processed, `stop` honoured) and answers the
    // exit code; otherwise answers -1 at once. 0 when the program cannot be started.
    virtual int64_t Exec(const std::string& path, const std::string& commandLine, bool wait,
                         const std::function<bool()>& stop);
    // The desktop's "open" of `path`: a program (a file with its run bit) starts with the
    // arguments of `parameters`, anything else goes to the desktop's opener. Answers above 32 on
    // success, 2 when the file is missing, 31 when nothing could open it.
    virtual int64_t Shell(const std::string& path, const std::string& parameters);

    // How a native routine hands back its result: in the integer register, or (result letter R)
    // in the floating-point register, where this platform's calling convention returns a double.
    enum class TDllReturn { Word, Real };
    // Loads the native library `dllName` by name, calls its routine `exportName` with `words` as
    // its machine-word arguments in order (this platform's calling convention), and releases the
    // library. `take` receives the returned word (for TDllReturn::Real the bits of the double)
    // while the library is still loaded, so that a text or a number at a returned address is
    // read before the library goes away. False, and `take` is not called, when the library or
    // the routine cannot be found. A macro file is code the user chose to run; the routine runs
    // in this program as the macro asks.
    virtual bool CallDllRoutine(const std::string& dllName, const std::string& exportName,
                                const std::vector<uintptr_t>& words, TDllReturn kind,
                                const std::function<void(uint64_t returned)>& take);
};

// The shared default: the headless implementation above.
TPPASystem& DefaultPPASystem();

} // namespace orrelin
