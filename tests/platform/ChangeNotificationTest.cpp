// The change watch of a folder, read straight after each change: the system queues the change
// while the changing call runs, so no waiting is involved.
#include "platform/win/ChangeNotification.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using win::TChangeNotification;

// The stream is closed when the function returns, so the whole change has happened before the
// caller reads the watch.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives each test a fresh folder tree of its own, with a file directly in the watched folder,
// another two levels down, and a sibling folder beyond the watch.
class ChangeNotificationTest : public testing::Test {
protected:
    ChangeNotificationTest()
    {
        std::string pattern = (fs::temp_directory_path() / "orrelin-watch-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer.
        root = mkdtemp(pattern.data());
        folder = root / "watched";
        fs::create_directories(folder / "sub" / "deeper");
        fs::create_directories(root / "outside");
        WriteFile(folder / "note.qon", "first");
        WriteFile(folder / "sub" / "deeper" / "deep.txt", "deep");
    }
    ~ChangeNotificationTest() override { fs::remove_all(root); }

    fs::path root;
    fs::path folder;
};

TEST_F(ChangeNotificationTest, ChangesBelowTheFolderCountOnlyWithTheSubtree)
{
    struct Case {
        bool subtree;
        fs::path file;
        bool counts;
    };
    const Case cases[] = {
        {false, "note.qon", true},
        {false, "sub/deeper/deep.txt", false},
        {true, "note.qon", true},
        {true, "sub/deeper/deep.txt", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.string() + (k.subtree ? " with subtree" : ""));
        TChangeNotification watch(folder.string(), k.subtree);
        ASSERT_TRUE(watch.Valid());
        // The new watch starts empty: what earlier cases wrote to the same files must not show up
        // in it.
        EXPECT_FALSE(watch.ReadChanges());
        WriteFile(folder / k.file, "changed");
        EXPECT_EQ(watch.ReadChanges(), k.counts);
        EXPECT_FALSE(watch.ReadChanges());  // all taken
    }
}

TEST_F(ChangeNotificationTest, FoldersMadeOrMovedFollowTheSubtree)
{
    TChangeNotification watch(folder.string(), true);
    fs::create_directories(folder / "later");
    EXPECT_TRUE(watch.ReadChanges());
    // The folder did not exist when the watch began, so this write is noticed only if the watch
    // has taken the folder in.
    WriteFile(folder / "later" / "new.txt", "x");
    EXPECT_TRUE(watch.ReadChanges());

    // A folder moved out is no longer watched; one moved in is.
    fs::rename(folder / "sub", root / "outside" / "sub");
    EXPECT_TRUE(watch.ReadChanges());
    WriteFile(root / "outside" / "sub" / "deeper" / "deep.txt", "gone");
    EXPECT_FALSE(watch.ReadChanges());
    fs::rename(root / "outside" / "sub", folder / "back");
    EXPECT_TRUE(watch.ReadChanges());
    // The file lies two levels below the moved-in folder's parent, so the subfolders of that
    // folder must be watched too.
    WriteFile(folder / "back" / "deeper" / "deep.txt", "back");
    EXPECT_TRUE(watch.ReadChanges());
}

TEST_F(ChangeNotificationTest, WithoutTheSubtreeNewFoldersAreNotWatched)
{
    TChangeNotification watch(folder.string(), false);
    // The new folder is itself an entry of the watched one and counts; what is written inside it
    // does not.
    fs::create_directories(folder / "later");
    EXPECT_TRUE(watch.ReadChanges());
    WriteFile(folder / "later" / "new.txt", "x");
    EXPECT_FALSE(watch.ReadChanges());
}

TEST_F(ChangeNotificationTest, WhatCannotBeWatchedHasNoDescriptor)
{
    // A missing path, a file instead of a folder, and an empty path; reading changes stays
    // possible and reports none.
    for (const fs::path& path : {root / "missing", folder / "note.qon", fs::path()}) {
        TChangeNotification watch(path.string(), false);
        EXPECT_FALSE(watch.Valid());
        EXPECT_EQ(watch.Descriptor(), -1);
        EXPECT_FALSE(watch.ReadChanges());
    }
}

TEST_F(ChangeNotificationTest, WaitEndsAtTheFirstReadyDescriptor)
{
    win::TWakeEvent stop;
    TChangeNotification watch(folder.string(), false);
    // The result of a wait is a position in this array: 0 for the stop event, 1 for the watch.
    const std::array<int, 2> both{stop.Descriptor(), watch.Descriptor()};
    EXPECT_EQ(win::WaitForDescriptors(both, 0), win::kWaitTimeout);

    WriteFile(folder / "note.qon", "x");
    EXPECT_EQ(win::WaitForDescriptors(both, -1), 1);
    // Takes the change, so that the watch is no longer ready; otherwise the last wait on both
    // could not time out.
    watch.ReadChanges();

    stop.Set();
    EXPECT_EQ(win::WaitForDescriptors(both, -1), 0);
    // Reset tells whether the event was set and clears it, so the second call returns false.
    EXPECT_TRUE(stop.Reset());
    EXPECT_FALSE(stop.Reset());
    EXPECT_EQ(win::WaitForDescriptors(both, 0), win::kWaitTimeout);

    // An unwatchable folder leaves only the stop event to wait for.
    const std::array<int, 2> stopOnly{stop.Descriptor(), -1};
    stop.Set();
    EXPECT_EQ(win::WaitForDescriptors(stopOnly, -1), 0);
}

} // namespace
