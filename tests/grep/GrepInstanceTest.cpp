// One grep tool per executable: a later start of the real OrrelinGrep binary hands over to the
// running tool, which comes to the front, and ends without a window of its own. The running tool
// lives in the test process, built as the tool's main routine builds it (the same lock, socket
// and executable stamp), so that its windows can be examined.
#include "E2eSupport.h"

#include "grep/GrepSettings.h"
#include "grep/ui/GrepDialog.h"
#include "grep/ui/GrepMain.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "platform/win/NewInstance.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orrelin::grep {
namespace {

using e2e::PrivateHome;
using e2e::WaitUntil;

class GrepInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.platform = QStringLiteral("offscreen");
        ASSERT_TRUE(home.Ok());
        window = std::make_unique<TfrmGrepMain>(
            std::make_unique<T_GrepIniFile>(win::QStringToSjis(home.Path("config") + QStringLiteral("/grep.ini"))));
        window->OnFirstSearchCancelled = [] {};
        ASSERT_EQ(guard.CheckRunningInstance({}), win::TInstanceGuard::TStart::First);
        BindGrepInstance(receiver, *window);
        ASSERT_TRUE(guard.RegisterInstanceWindow(receiver));
    }

    // Starts the tool a second time and waits until that start has ended; what it left behind.
    struct SecondStart {
        bool ended = false;
        int exitCode = -1;
        QByteArray errors;
    };
    SecondStart StartAgain()
    {
        e2e::OrrelinRun second(home, {});
        SecondStart outcome;
        if (!second.Started())
            return outcome;
        outcome.ended = WaitUntil([&] { return !second.Running(); });
        outcome.exitCode = second.ExitCode();
        outcome.errors = second.Errors();
        return outcome;
    }

    void ExpectHandedOver(const SecondStart& second)
    {
        EXPECT_TRUE(second.ended) << "the second start did not end";
        EXPECT_EQ(second.exitCode, 0) << second.errors.constData();
        EXPECT_TRUE(second.errors.isEmpty()) << second.errors.constData();
        // The running tool stays the one instance.
        EXPECT_EQ(e2e::LockHolders(home.LockPath()), std::set<qint64>{QCoreApplication::applicationPid()});
        EXPECT_TRUE(e2e::Listening(home.SocketPath()));
    }

    PrivateHome home{GREP_PROGRAM};
    vcl::TQtScreen screen;
    vcl::TScreenScope screenScope{screen};
    std::unique_ptr<TfrmGrepMain> window;
    win::TInstanceGuard guard{home.GuardSettings()};
    win::TInstanceReceiver receiver{home.GuardSettings().stamp};
};

// At start only the search dialog shows: a later start brings it back from minimised and
// activates it, and the main window stays unseen.
TEST_F(GrepInstance, ASecondStartBringsTheFirstSearchDialogForward)
{
    testsupport::ScriptedPrompter prompter;
    SecondStart second;
    bool restored = false;
    bool active = false;
    bool mainShown = true;
    prompter.AnswerDialog<TfrmGrep>([&](TfrmGrep& d) {
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        d.showMinimized();
        second = StartAgain();
        restored = WaitUntil([&] { return d.isVisible() && !d.isMinimized(); }, 10000);
        active = WaitUntil([&] { return QApplication::activeWindow() == &d; }, 10000);
        mainShown = window->isVisible();
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        return d.result();
    });
    window->StartFirstSearch();
    ASSERT_TRUE(WaitUntil([&] { return prompter.Pending() == 0; }));
    ExpectHandedOver(second);
    EXPECT_TRUE(restored) << "the search dialog stayed minimised";
    EXPECT_TRUE(active) << "the search dialog was not activated";
    EXPECT_FALSE(mainShown) << "the main window showed before a search was accepted";
}

TEST_F(GrepInstance, ASecondStartBringsTheShownMainWindowForward)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return window->isMinimized(); }));
    ExpectHandedOver(StartAgain());
    EXPECT_TRUE(WaitUntil([&] { return window->isVisible() && !window->isMinimized(); }))
        << "the main window stayed minimised";
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == window.get(); }))
        << "the main window was not activated";
}

} // namespace
} // namespace orrelin::grep
