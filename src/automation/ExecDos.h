#pragma once
// The console command runner of the external tools: one program started with an argument vector
// (never through a shell), its standard output and standard error captured, waited for while the
// event loop runs on, so the window that shows the run stays responsive and can stop it. Texts
// are code page 932.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace orrelin {

class T_ExecDos {
public:
    enum class TResult { Finished, FailedToStart, Crashed, Cancelled };

    T_ExecDos();
    ~T_ExecDos();
    T_ExecDos(const T_ExecDos&) = delete;
    T_ExecDos& operator=(const T_ExecDos&) = delete;

    std::string Program;                 // the program file
    std::vector<std::string> Arguments;  // each one argument, as it stands
    std::string CurrentDir;              // empty: the program's own current folder
    // Standard error goes into Output too, in the order the program wrote it; ErrorOutput stays
    // empty.
    bool MergeErrorOutput = false;
    // The program may reach the terminal this program was started from (to ask or tell something
    // there), as a console program has its console window. Hidden, it runs in a session of its
    // own, without a terminal: whatever it would ask there fails at once instead of waiting where
    // nobody looks. Its output is captured either way.
    bool ShowConsole = false;

    // Starts the program and returns when it has ended, was stopped or could not start. Standard
    // input is closed at once, so a program reading it sees its end instead of waiting.
    TResult Run();
    // Stops the running program: asked to end first, killed when it does not within a moment.
    // Run then returns Cancelled with exit code 255 and the output written up to then.
    void Cancel();
    bool Running() const;

    int ExitCode() const { return exitCode_; }
    const std::string& Output() const { return output_; }
    const std::string& ErrorOutput() const { return errorOutput_; }
    // The system's reason when the program could not start.
    const std::string& ErrorText() const { return errorText_; }

private:
    std::unique_ptr<QProcess> process_;
    std::string output_;
    std::string errorOutput_;
    std::string errorText_;
    int exitCode_ = 0;
    bool cancelled_ = false;
};

} // namespace orrelin
