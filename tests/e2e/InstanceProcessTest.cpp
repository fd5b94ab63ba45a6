// The single-instance guard of the real Orrelin binary: a later start hands what it is to
// open to the running instance and ends; a killed instance blocks no later start; of
// processes started at once only one becomes the running instance.
#include "E2eSupport.h"
#include "Notebooks.h"
#include "RunningWindow.h"

#include "app/MainForm.h"
#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "myVCL/ui/InstanceWindow.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/QtScreen.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using e2e::OrrelinRun;
using e2e::PrivateHome;
using e2e::WaitUntil;
using win::literals::operator""_sj;

class InstanceProcesses : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.Ok()); }

    // Waits until `run` is the running instance: it holds the lock and takes connections.
    bool BecomesRunningInstance(OrrelinRun& run)
    {
        return WaitUntil([&] {
            return run.Running() && e2e::LockHolders(home.LockPath()) == std::set<qint64> {run.Pid()} &&
                   e2e::Listening(home.SocketPath());
        });
    }

    PrivateHome home;
};

// The running instance lives in the test process, as the Orrelin binary's main routine builds it
// (the same lock, socket and executable stamp), so that its window can be examined; only the
// second start is a process of its own.
TEST_F(InstanceProcesses, SecondStartHandsItsSpecificationToTheRunningWindow)
{
    const QString book = home.Notes(QStringLiteral("book.qon"));
    e2e::WriteNotebook(book);

    e2e::RunningWindow running(home);
    ASSERT_NO_FATAL_FAILURE(running.Start());
    orrelin::TfrmOrrelin& window = running.window;

    OrrelinRun second(home, {book + QStringLiteral("?節B,6,4")});
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(WaitUntil([&] { return !second.Running(); })) << "the second start did not end";
    EXPECT_EQ(second.ExitCode(), 0) << second.Errors().constData();
    EXPECT_TRUE(second.Errors().isEmpty()) << second.Errors().constData();

    orrelin::T_PageControl& pages = *window.Pages();
    ASSERT_TRUE(WaitUntil([&] { return pages.PageCount() == 1; })) << "the running window opened nothing";
    EXPECT_EQ(pages.GetPage(0)->FileName, win::QStringToSjis(book));

    // The node handed over is selected in the tree and its byte range in the editor.
    ASSERT_TRUE(WaitUntil([&] {
        orrelin::T_NoteSheet* sheet = window.ActiveNoteSheet();
        return sheet && sheet->Node() && sheet->Node()->Text() == "節B"_sj;
    })) << "節B was not selected";
    orrelin::T_TreeViewEx& tree = *pages.GetPage(0)->Tree();
    EXPECT_EQ(tree.currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("節B"));
    EXPECT_TRUE(tree.selectionModel()->isSelected(tree.currentIndex()));
    orrelin::T_TextEditor& editor = *window.ActiveNoteSheet()->GetEditor();
    EXPECT_EQ(editor.SelStart(), 6);
    EXPECT_EQ(editor.SelLength(), 4);
    EXPECT_EQ(editor.SelText(), "本文"_sj);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == &editor.Control() || editor.Control().isAncestorOf(focus)))
        << "the editor has no focus";
}

// A later start from a shell in another folder opens what its relative names name there, not
// the neighbours of the notebook the running window shows.
TEST_F(InstanceProcesses, ASecondStartsRelativeNamesAreItsShellsFolders)
{
    const QString active = home.Notes(QStringLiteral("here/same.qon"));
    const QString wanted = home.Notes(QStringLiteral("shell/same.qon"));
    const QString sub = home.Notes(QStringLiteral("shell/sub/book.qon"));
    for (const QString& file : {active, wanted, sub}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        e2e::WriteNotebook(file);
    }

    e2e::RunningWindow running(home);
    ASSERT_NO_FATAL_FAILURE(running.Start());
    orrelin::T_PageControl& pages = *running.window.Pages();
    running.window.OpenFileSpec(win::QStringToSjis(active), false, false);
    ASSERT_EQ(pages.PageCount(), 1);

    OrrelinRun second(home, {QStringLiteral("same.qon"), QStringLiteral("sub/book.qon?節B")}, {}, {},
                      home.Notes(QStringLiteral("shell")));
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(WaitUntil([&] { return !second.Running(); })) << "the second start did not end";
    EXPECT_EQ(second.ExitCode(), 0) << second.Errors().constData();

    ASSERT_TRUE(WaitUntil([&] { return pages.PageCount() == 3; })) << "the running window opened " << pages.PageCount() - 1;
    EXPECT_EQ(pages.GetPage(1)->FileName, win::QStringToSjis(wanted));
    EXPECT_EQ(pages.GetPage(2)->FileName, win::QStringToSjis(sub));
    EXPECT_EQ(pages.GetActivePageIndex(), 2);
    EXPECT_EQ(pages.GetPage(2)->Tree()->Selected()->Text(), "節B"_sj);
}

TEST_F(InstanceProcesses, KilledInstanceBlocksNoLaterStart)
{
    {
        OrrelinRun killed(home, {});
        ASSERT_TRUE(killed.Started());
        ASSERT_TRUE(BecomesRunningInstance(killed));
        killed.Kill();
    }
    // The lock went with the process; the socket's name stays behind and leads nowhere.
    EXPECT_TRUE(QFile::exists(QFile::decodeName(home.SocketPath())));
    EXPECT_FALSE(e2e::Listening(home.SocketPath()));

    OrrelinRun next(home, {});
    ASSERT_TRUE(next.Started());
    ASSERT_TRUE(BecomesRunningInstance(next)) << next.Errors().constData();

    OrrelinRun third(home, {});
    ASSERT_TRUE(third.Started());
    ASSERT_TRUE(WaitUntil([&] { return !third.Running(); })) << "the third start did not hand over";
    EXPECT_EQ(third.ExitCode(), 0) << third.Errors().constData();
    EXPECT_TRUE(next.Running());
    EXPECT_EQ(e2e::LockHolders(home.LockPath()), std::set<qint64> {next.Pid()});
}

TEST_F(InstanceProcesses, StartsAtOnceMakeOneRunningInstance)
{
    std::vector<std::unique_ptr<OrrelinRun>> runs;
    for (int k = 0; k < 3; ++k)
        runs.push_back(std::make_unique<OrrelinRun>(home, QStringList {}));
    for (auto& run : runs)
        ASSERT_TRUE(run->Started());

    // One of them holds the lock and listens; every other one hands over and ends, or, when the
    // running window was not up within the hand-over's bound, says so and runs as a plain window
    // that neither holds the lock nor listens.
    ASSERT_TRUE(WaitUntil([&] {
        return e2e::LockHolders(home.LockPath()).size() == 1 && e2e::Listening(home.SocketPath());
    }));
    const qint64 holder = *e2e::LockHolders(home.LockPath()).begin();
    OrrelinRun* running = nullptr;
    for (auto& run : runs)
        if (run->Pid() == holder)
            running = run.get();
    ASSERT_NE(running, nullptr) << "the lock is held by none of them";
    EXPECT_TRUE(WaitUntil([&] {
        for (auto& run : runs)
            if (run.get() != running && run->Running() && !run->Errors().contains("starting another instance"))
                return false;
        return true;
    })) << "a start neither handed over nor said why it runs";
    for (auto& run : runs) {
        if (run.get() == running)
            continue;
        if (!run->Running()) {
            EXPECT_EQ(run->ExitCode(), 0) << run->Errors().constData();
        }
    }
    EXPECT_TRUE(running->Running());
    EXPECT_EQ(e2e::LockHolders(home.LockPath()), std::set<qint64> {running->Pid()});
}

} // namespace
