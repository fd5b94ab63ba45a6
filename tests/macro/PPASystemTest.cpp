// The interpreter's default outside world: real processes, waiting that a stop ends, and the
// routines of native libraries that a macro names.
#include "macro/PPA.h"
#include "macro/PPASystem.h"
#include "PPATestSupport.h"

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
    bool taken = false;
    const auto take = [&](uint64_t) { taken = true; };
    EXPECT_FALSE(system.CallDllRoutine("/nonexistent/libnone.so", "AddInts", {}, TPPASystem::TDllReturn::Word, take));
    EXPECT_FALSE(system.CallDllRoutine(PPA_TEST_ROUTINES, "NoSuchRoutine", {}, TPPASystem::TDllReturn::Word, take));
    EXPECT_FALSE(taken);
    EXPECT_EQ(system.InputBox("caption", "prompt", "default"), "default");
}

TEST(PPASystem, MacroCallsTheRoutinesOfALibraryByName)
{
    testsupport::PPAHarness h;
    h.ppa.SetSystem(nullptr);  // the default world, which loads libraries
    const std::string lib = "'" + std::string(PPA_TEST_ROUTINES) + "'";
    struct Case {
        std::string script;
        std::string expected;
    } cases[] = {
        {"RegisterRoutine(" + lib + ", 'AddInts', 'II', 'I'); Say(IntToStr(AddInts(2, 40)))", "42\n"},
        // An Integer result is the low 32 bits, unsigned.
        {"RegisterRoutine(" + lib + ", 'AddInts', 'ii', 'I'); Say(IntToStr(AddInts(-7, 2)))", "4294967291\n"},
        // An Integer argument passes its low 32 bits.
        {"RegisterRoutine(" + lib + ", 'Echo', 'I', 'I'); Say(IntToStr(Echo(4294967298)))", "2\n"},
        // More arguments than the registers hold: the rest go where the calling convention puts them.
        {"RegisterRoutine(" + lib + ", 'Weigh', 'IIIIIIII', 'I'); Say(IntToStr(Weigh(1, 2, 3, 4, 5, 6, 7, 8)))",
         "204\n"},
        {"RegisterRoutine(" + lib + ", 'Greet', 'S', 'S'); Say(Greet('World'))", "Hello, World!\n"},
        {"RegisterRoutine(" + lib + ", 'TextLength', 'S', 'I'); Say(IntToStr(TextLength('abcde')))", "5\n"},
        {"RegisterRoutine(" + lib + ", 'Scale', 'RI', 'R'); Say(FloatToStr(Scale(1.25, 2)))", "2.5\n"},
        {"RegisterRoutine(" + lib + ", 'Times', 'LI', 'L'); Say(IntToStr(Times(3000000000, 3)))", "9000000000\n"},
        {"RegisterRoutine(" + lib + ", 'AddInts', 'II', ''); AddInts(1, 2); Say('called')", "called\n"},
        // What cannot be found gives 0 and no error.
        {"RegisterRoutine(" + lib + ", 'NoSuchRoutine', 'I', 'I'); Say(IntToStr(NoSuchRoutine(1)))", "0\n"},
        {"RegisterRoutine('/nonexistent/libnone.so', 'AddInts', 'II', 'S'); Say('[' + AddInts(1, 2) + ']')", "[]\n"},
        // Names are looked up with case.
        {"RegisterRoutine(" + lib + ", 'addints', 'II', 'I'); Say(IntToStr(addints(1, 2)))", "0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h.Run(c.script), c.expected) << c.script;
}
