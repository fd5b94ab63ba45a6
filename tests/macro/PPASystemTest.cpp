// The interpreter's default outside world: real processes, waiting that a stop ends, and the
// native-library call that finds nothing.
#include "macro/PPA.h"
#include "macro/PPASystem.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace orrelin;

TEST(PPASystem, ExecStartsWithAnArgumentVector)
{
    TPPASystem system;
    const auto never = [] { return false; };
    struct Case {
        const char* path;
        const char* commandLine;
        bool wait;
        int64_t expected;
    } cases[] = {
        {"/bin/sh", "-c \"exit 3\"", true, 3},
        // The words reach the program as they are, no shell reads them: ";" is an argument.
        {"/bin/sh", "-c \"exit $#\" name a;b \"c d\"", true, 2},
        {"/bin/sh", "-c true", false, -1},
        {"/nonexistent/program", "", true, 0},
        {"/nonexistent/program", "", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(system.Exec(c.path, c.commandLine, c.wait, never), c.expected) << c.commandLine;
}

TEST(PPASystem, WaitingEndsWhenTheScriptStops)
{
    TPPASystem system;
    const auto start = std::chrono::steady_clock::now();
    int asked = 0;
    const auto stopSoon = [&] { return ++asked > 3; };
    EXPECT_EQ(system.Exec("/bin/sleep", "30", true, stopSoon), -1);
    system.Sleep(30000, stopSoon);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(PPASystem, ShellAndLibrariesFindNothingMissing)
{
    TPPASystem system;
    EXPECT_EQ(system.Shell("/nonexistent/file.txt", ""), 2);
    EXPECT_EQ(system.CallDllRoutine("libc.so.6", "abort", {}), std::nullopt);
    EXPECT_EQ(system.InputBox("caption", "prompt", "default"), "default");
}
