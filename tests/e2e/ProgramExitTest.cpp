// Ending the program: ファイル → 終了, chosen with the keys in the real program, ends the process
// also while another window of it is open (the help window here), which closes with it.
#include "E2eSupport.h"
#include "Notebooks.h"

#include "support/XTestInput.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::OrrelinRun;
using e2e::PrivateHome;
using e2e::WaitUntil;

class ProgramExit : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.Ok());
        ASSERT_TRUE(input.Usable()) << "no XTEST on this display";
        // The program's own help file lies beside it, as installed.
        ASSERT_TRUE(home.AddBesideProgram(QStringLiteral(ORRELIN_HELP_FILE)));
        notebook = home.Notes(QStringLiteral("exit.qon"));
        e2e::WriteNotebook(notebook);
    }

    PrivateHome home;
    QString notebook;
    testsupport::XTestInput input;
};

TEST_F(ProgramExit, ExitEndsTheProcessWhileTheHelpWindowIsOpen)
{
    QProcessEnvironment web;
    web.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // In a sanitized build the help window's GL driver is unloaded at the program's exit before
    // the leak check, which then reports the driver's own memory without a name to suppress it
    // by. The program's leaks are checked by the tests that run its window in their own process;
    // every other check of the sanitizers stays on here.
    const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
    if (!sanitizer.isEmpty())
        web.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral(":detect_leaks=0"));
    OrrelinRun run(home, {notebook}, web);
    ASSERT_TRUE(run.Started());
    const long pid = static_cast<long>(run.Pid());
    unsigned long main = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& [title, window] : input.WindowsOf(pid))
            if (title.find("exit.qon") != std::string::npos)
                main = window;
        return main != 0;
    })) << "the main window did not show: " << run.Errors().constData();
    QTest::qWait(500);

    // ヘルプ → 目次 opens the help window beside the main window.
    input.Focus(main);
    QTest::qWait(200);
    input.Tap(Qt::Key_H, Qt::AltModifier);
    QTest::qWait(300);
    input.Tap(Qt::Key_C);
    ASSERT_TRUE(WaitUntil([&] { return input.WindowsOf(pid).size() >= 2; })) << "no help window: " << run.Errors().constData();

    // ファイル → 終了 in the main window; nothing is unsaved, so nothing is asked. On a busy
    // machine the help window may still be taking the keyboard: the keys come once the main
    // window has held it for a moment.
    ASSERT_TRUE(WaitUntil([&] {
        input.Focus(main);
        QTest::qWait(300);
        if (input.FocusedWindow() != main)
            return false;
        QTest::qWait(300);
        return input.FocusedWindow() == main;
    })) << "the main window does not keep the keyboard";
    input.Tap(Qt::Key_F, Qt::AltModifier);
    QTest::qWait(300);
    input.Tap(Qt::Key_X);
    EXPECT_TRUE(WaitUntil([&] { return !run.Running(); }, 30000))
        << "the process went on with " << input.WindowsOf(pid).size() << " window(s) shown";
    EXPECT_EQ(run.ExitCode(), 0) << run.Errors().constData();
}

} // namespace
