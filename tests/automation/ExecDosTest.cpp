// The console command runner with real child processes: what each output channel captures with
// and without merging, exit codes, programs that fail to start or crash, a stop from the running
// window's side, and whether the program keeps the terminal this program was started from.
#include "automation/ExecDos.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <unistd.h>

namespace orrelin {
namespace {

T_ExecDos::TResult RunShell(T_ExecDos& runner, const std::string& script, bool merge = false)
{
    runner.Program = "/bin/sh";
    runner.Arguments = {"-c", script};
    runner.MergeErrorOutput = merge;
    return runner.Run();
}

TEST(ExecDos, EachChannelHoldsWhatTheProgramWroteToIt)
{
    using R = T_ExecDos::TResult;
    const std::string big(300000, 'a');
    const std::string bigError(300000, 'b');
    // More than a pipe holds on both channels: a runner that drained one channel only after the
    // other ended would wait for ever.
    const std::string flood = "head -c 300000 /dev/zero | tr '\\0' a; head -c 300000 /dev/zero | tr '\\0' b >&2";
    struct Case {
        const char* name;
        std::string script;
        bool merge;
        R result;
        int exitCode;
        std::string output;
        std::string errorOutput;
    };
    const Case cases[] = {
        {"standard output only", "printf out", false, R::Finished, 0, "out", ""},
        {"standard error only", "printf err >&2", false, R::Finished, 0, "", "err"},
        {"standard error only, merged", "printf err >&2", true, R::Finished, 0, "err", ""},
        {"both, apart", "echo a; echo b >&2; echo c", false, R::Finished, 0, "a\nc\n", "b\n"},
        {"both, merged in the order written", "echo a; echo b >&2; echo c", true, R::Finished, 0, "a\nb\nc\n", ""},
        {"an exit code with output", "echo partial; echo why >&2; exit 3", false, R::Finished, 3, "partial\n", "why\n"},
        {"an exit code, merged", "echo partial; echo why >&2; exit 3", true, R::Finished, 3, "partial\nwhy\n", ""},
        {"the highest exit code", "exit 255", false, R::Finished, 255, "", ""},
        {"a flood on both, apart", flood, false, R::Finished, 0, big, bigError},
        {"a flood on both, merged", flood, true, R::Finished, 0, big + bigError, ""},
        {"a crash after output", "echo before; kill -SEGV $$", false, R::Crashed, SIGSEGV, "before\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_ExecDos runner;
        EXPECT_EQ(RunShell(runner, c.script, c.merge), c.result);
        EXPECT_EQ(runner.ExitCode(), c.exitCode);
        EXPECT_EQ(runner.Output().size(), c.output.size());
        EXPECT_TRUE(runner.Output() == c.output) << runner.Output().substr(0, 80);
        EXPECT_TRUE(runner.ErrorOutput() == c.errorOutput) << runner.ErrorOutput().substr(0, 80);
        EXPECT_EQ(runner.ErrorText(), "");
        EXPECT_FALSE(runner.Running());
    }
}

TEST(ExecDos, AProgramThatCannotStartSaysWhyAndCapturesNothing)
{
    for (const bool merge : {false, true}) {
        T_ExecDos runner;
        runner.Program = "/nonexistent/tool";
        runner.MergeErrorOutput = merge;
        EXPECT_EQ(runner.Run(), T_ExecDos::TResult::FailedToStart);
        EXPECT_NE(runner.ErrorText(), "");
        EXPECT_EQ(runner.Output(), "");
        EXPECT_EQ(runner.ErrorOutput(), "");
    }
}

// A stop asked for while the program runs: the program ends, the run says it was cancelled with
// exit code 255, and what was written until then stays. A program that does not end when asked is
// killed.
TEST(ExecDos, CancelEndsTheProgramAndKeepsWhatItWrote)
{
    struct Case {
        const char* name;
        std::string script;
        bool merge;
        std::string output;
        std::string errorOutput;
    };
    const Case cases[] = {
        {"apart", "echo started; echo note >&2; exec sleep 30", false, "started\n", "note\n"},
        {"merged", "echo started; echo note >&2; exec sleep 30", true, "started\nnote\n", ""},
        {"deaf to the request", "trap '' TERM; echo started; echo note >&2; while :; do sleep 1; done", false,
         "started\n", "note\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_ExecDos runner;
        // The stop comes from the event loop that the run keeps going, once all was written.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (runner.Output().size() + runner.ErrorOutput().size() == c.output.size() + c.errorOutput.size()) {
                poll.stop();
                runner.Cancel();
            }
        });
        poll.start(20);
        EXPECT_EQ(RunShell(runner, c.script, c.merge), T_ExecDos::TResult::Cancelled);
        EXPECT_EQ(runner.ExitCode(), 255);
        EXPECT_EQ(runner.Output(), c.output);
        EXPECT_EQ(runner.ErrorOutput(), c.errorOutput);
        EXPECT_FALSE(runner.Running());
    }
}

// Shown, the program stays in this program's session and so keeps its terminal, if it has one;
// hidden, it leads a session of its own, which has no terminal.
TEST(ExecDos, OnlyAShownProgramKeepsThisProgramsTerminal)
{
    const std::string ours = std::to_string(::getsid(0));
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "shown" : "hidden");
        T_ExecDos runner;
        runner.ShowConsole = show;
        // The shell's process id and its session, from the fields of its stat line.
        ASSERT_EQ(RunShell(runner, "echo $$ $(cut -d' ' -f6 /proc/$$/stat)"), T_ExecDos::TResult::Finished);
        const std::string line = runner.Output();
        const size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        const std::string pid = line.substr(0, blank);
        const std::string session = line.substr(blank + 1, line.size() - blank - 2);
        EXPECT_EQ(session, show ? ours : pid);
    }
}

} // namespace
} // namespace orrelin
