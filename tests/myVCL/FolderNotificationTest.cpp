// The folder watcher in a temporary folder: each kind of change reaches the owner on its own
// thread; locking drops changes; Stop ends the thread whether or not anything happened.
#include "myVCL/FolderNotification.h"

#include "platform/win/Files.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orrelin::T_FolderNotification;

constexpr int kPatience = 20000;  // ms; a cap on waiting, never a measure

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Writes into the file's own blocks: no new file, no rename.
void RewriteInPlace(const fs::path& path, const std::string& text)
{
    // Opened without O_TRUNC or O_CREAT, so the only change is the write itself. The caller
    // replaces "first" with "FIRST", both five bytes, so not even the size differs.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// Sets up a watched folder beside one that is not watched, both in one temporary folder, so that
// renames between them stay within a file system. The notices are counted by the handler that
// Watch installs, and two flags record whether each came from the right sender and on the right
// thread.
class FolderNotificationTest : public testing::Test {
protected:
    FolderNotificationTest()
        : root(fs::path(temp.path().toStdString())), folder(root / "watched"), outside(root / "outside")
    {
        fs::create_directories(folder / "sub");
        fs::create_directories(outside);
        WriteFile(folder / "note.qon", "first");
        WriteFile(folder / "sub" / "deep.txt", "deep");
        WriteFile(outside / "stranger.txt", "stranger");
    }

    void Watch(bool subtree)
    {
        // Replaces any earlier watcher. The handler is set before Resume, so no change can be
        // reported while there is nobody to take it.
        watcher = std::make_unique<T_FolderNotification>(folder.string(), subtree);
        watcher->OnChange = [this](T_FolderNotification* sender) {
            ++notices;
            // Both flags only ever go from true to false, so one wrong notice among many still
            // shows at the end.
            sameSender = sameSender && sender == watcher.get();
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        watcher->Resume();
    }
    // Runs the event loop while it waits, which is what delivers the queued notices to this
    // thread. It asks for at least count, since one change to a file may be reported more than
    // once.
    bool WaitForNotices(int count)
    {
        return QTest::qWaitFor([&] { return notices >= count; }, kPatience);
    }

    // Declared first, because the paths below are made from it, and destroyed after the watcher,
    // so the folder is still there while the thread is being stopped.
    QTemporaryDir temp;
    fs::path root;
    fs::path folder;
    fs::path outside;
    std::unique_ptr<T_FolderNotification> watcher;
    // A plain int is enough, as the handler is expected on the thread that reads it; onGuiThread
    // checks just that.
    int notices = 0;
    bool sameSender = true;
    bool onGuiThread = true;
};

TEST_F(FolderNotificationTest, EveryKindOfChangeReachesTheOwnerOnItsThread)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fs::path& outside)> change;
    };
    // Each change gets the watched folder and the outside one, and works on files that the
    // fixture, or the clean-up after the previous case, has put there.
    const Case cases[] = {
        {"append", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { std::ofstream(in / "note.qon", std::ios::app) << "more"; }},
        {"rewrite in place", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { RewriteInPlace(in / "note.qon", "FIRST"); }},
        {"create", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { WriteFile(in / "new.txt", "new"); }},
        {"delete", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { fs::remove(in / "note.qon"); }},
        {"rename inside", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { fs::rename(in / "note.qon", in / "renamed.qon"); }},
        {"rename into", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { fs::rename(out / "stranger.txt", in / "stranger.txt"); }},
        {"rename out of", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { fs::rename(in / "note.qon", out / "note.qon"); }},
        {"replace by rename", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { fs::rename(out / "stranger.txt", in / "note.qon"); }},
        {"atomic save", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { win::WriteFileAtomic((in / "note.qon").string(), "saved"); }},
        {"times set", [](const fs::path& in, [[maybe_unused]] const fs::path& out) { win::SetFileTimes((in / "note.qon").string(), std::nullopt, 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new watcher for every case, so no change of an earlier one can count for the next.
        Watch(false);
        ASSERT_TRUE(watcher->Watching());
        notices = 0;
        k.change(folder, outside);
        EXPECT_TRUE(WaitForNotices(1));
        EXPECT_TRUE(onGuiThread);
        EXPECT_TRUE(sameSender);
        // The watcher goes first, so that putting the folder back is not reported as a change.
        watcher.reset();
        // Put the folder back for the next case.
        fs::remove_all(folder);
        // The outside folder is rebuilt too, since some cases take stranger.txt out of it or move
        // note.qon into it.
        fs::remove_all(outside);
        fs::create_directories(folder / "sub");
        fs::create_directories(outside);
        WriteFile(folder / "note.qon", "first");
        WriteFile(outside / "stranger.txt", "stranger");
    }
}

TEST_F(FolderNotificationTest, SubfoldersCountOnlyWithWatchSubtree)
{
    Watch(true);
    // This file lies one level down, so only a watch that includes subfolders can report it.
    WriteFile(folder / "sub" / "deep.txt", "changed");
    ASSERT_TRUE(WaitForNotices(1));

    // A folder made after the start is watched as well, once its making was seen.
    fs::create_directories(folder / "later");
    ASSERT_TRUE(WaitForNotices(2));
    WriteFile(folder / "later" / "file.txt", "x");
    EXPECT_TRUE(WaitForNotices(3));
    EXPECT_TRUE(onGuiThread);
}

TEST_F(FolderNotificationTest, WhileLockedNothingIsReportedNorLater)
{
    Watch(false);
    watcher->Lock();
    // ChangeCount goes up for changes that were taken but not reported, so it can show that the
    // watcher saw something while notices stays 0.
    const int taken = watcher->ChangeCount();
    WriteFile(folder / "note.qon", "our own save");
    WriteFile(folder / "other.txt", "x");
    // Either the thread takes the changes while locked, or Unlock does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->ChangeCount() > taken; }, kPatience));
    // Delivers whatever may be queued, so that 0 means no notice was sent and not that one is
    // still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
    watcher->Unlock();
    // Read after Unlock, so it includes the changes of the locked time whichever side took them;
    // the final check counts from here.
    const int afterUnlock = watcher->ChangeCount();
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
    EXPECT_GT(afterUnlock, taken);

    // Nothing of the locked time is left in the watch: the next change (one rename, one
    // event) is the first and only notice.
    fs::rename(outside / "stranger.txt", folder / "stranger.txt");
    ASSERT_TRUE(WaitForNotices(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 1);
    // Exactly one more: a leftover from the locked time would have raised the count further.
    EXPECT_EQ(watcher->ChangeCount(), afterUnlock + 1);
}

TEST_F(FolderNotificationTest, LocksNest)
{
    Watch(false);
    watcher->Lock();
    watcher->Lock();
    watcher->Unlock();
    // Two locks and one unlock leave one, and the write below has to go unreported still.
    EXPECT_EQ(watcher->LockCount(), 1);
    const int taken = watcher->ChangeCount();
    WriteFile(folder / "note.qon", "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->ChangeCount() > taken; }, kPatience));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
    // The last lock goes, so the next write must be reported again.
    watcher->Unlock();
    WriteFile(folder / "note.qon", "y");
    EXPECT_TRUE(WaitForNotices(1));
}

TEST_F(FolderNotificationTest, StopEndsTheThreadWithoutAnyChange)
{
    Watch(false);
    watcher->Stop();
    // Waits with a time limit for the thread to end by itself, though nothing in the folder
    // changed to wake it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->Finished(); }, kPatience));
    watcher->WaitFor();
    EXPECT_TRUE(watcher->Terminated());
}

TEST_F(FolderNotificationTest, NoNoticeAfterStop)
{
    Watch(false);
    watcher->Stop();
    // Joins the thread before the file is written, so the late change meets a watcher that has
    // truly ended.
    watcher->WaitFor();
    WriteFile(folder / "note.qon", "late");
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
}

TEST_F(FolderNotificationTest, ANoticeOnItsWayIsDroppedWithTheWatcher)
{
    Watch(false);
    const int taken = watcher->ChangeCount();
    // A rename is a single event, so there is one change to take and one notice to drop.
    fs::rename(outside / "stranger.txt", folder / "stranger.txt");
    // Waiting without running the event loop, so that the notice stays queued.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
    while (watcher->ChangeCount() == taken && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Without this the test could pass for the wrong reason, with no notice ever having been sent.
    ASSERT_GT(watcher->ChangeCount(), taken);
    // The watcher goes while its notice is still queued. Running the event loop afterwards must
    // not call the handler of an object that no longer exists.
    watcher.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
}

TEST_F(FolderNotificationTest, AFolderThatCannotBeWatchedGivesNoNoticesAndStops)
{
    // One path does not exist, the other is a file and not a folder.
    for (const fs::path& path : {root / "missing", folder / "note.qon"}) {
        SCOPED_TRACE(path.string());
        T_FolderNotification missing(path.string(), false);
        // Known before Resume: the constructor alone settles whether the folder can be watched.
        EXPECT_FALSE(missing.Watching());
        missing.OnChange = [this](T_FolderNotification*) { ++notices; };
        // The thread is started all the same, and Stop has to end it though it has nothing to
        // watch.
        missing.Resume();
        WriteFile(folder / "note.qon", "x");
        missing.Stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return missing.Finished(); }, kPatience));
        QCoreApplication::processEvents();
        EXPECT_EQ(notices, 0);
    }
}

TEST_F(FolderNotificationTest, DestroyingARunningWatcherStopsIt)
{
    Watch(true);
    watcher.reset();  // joins; a hang here is the fault
    SUCCEED();
}

} // namespace
