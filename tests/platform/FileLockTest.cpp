// The lock one copy of the program holds on a notebook file: another open of the file, in this
// process or another, finds it in use until the holder lets it go or ends.
#include "platform/win/FileLock.h"

#include "platform/win/Codepage932.h"
#include "support/FolderHolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using TResult = win::FileLock::TResult;

class FileLockTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return win::QStringToSjis(dir.path()) + "/" + name; }
    void Put(const std::string& name, const char* bytes) const
    {
        QFile file(win::SjisToQString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(FileLockTest, ASecondOpenFindsTheFileInUseUntilTheFirstLetsGo)
{
    Put("book.qon", "one");
    win::FileLock first;
    ASSERT_EQ(first.Lock(Path("book.qon")), TResult::Locked);
    EXPECT_TRUE(first.Locked());
    EXPECT_TRUE(win::LockedElsewhere(Path("book.qon")));
    win::FileLock second;
    EXPECT_EQ(second.Lock(Path("book.qon")), TResult::InUse);
    EXPECT_FALSE(second.Locked());

    // A lock moved to another holder is still the one lock.
    win::FileLock moved = std::move(first);
    EXPECT_EQ(second.Lock(Path("book.qon")), TResult::InUse);
    moved.Unlock();
    EXPECT_FALSE(win::LockedElsewhere(Path("book.qon")));
    EXPECT_EQ(second.Lock(Path("book.qon")), TResult::Locked);

    EXPECT_EQ(win::FileLock().Lock(Path("missing.qon")), TResult::NotLocked);
    EXPECT_FALSE(win::LockedElsewhere(Path("missing.qon")));
}

// A save renames a new file over the name: the lock stays with the file it was taken on, which
// the name no longer names, and the new file is free.
TEST_F(FileLockTest, TheLockStaysWithTheFileNotTheName)
{
    Put("book.qon", "old");
    win::FileLock lock;
    ASSERT_EQ(lock.Lock(Path("book.qon")), TResult::Locked);
    EXPECT_TRUE(lock.Holds(Path("book.qon")));

    Put("book.qon.new", "new");
    ASSERT_EQ(std::rename(Path("book.qon.new").c_str(), Path("book.qon").c_str()), 0);
    EXPECT_FALSE(lock.Holds(Path("book.qon")));
    EXPECT_FALSE(win::LockedElsewhere(Path("book.qon")));
    win::FileLock onNew;
    EXPECT_EQ(onNew.Lock(Path("book.qon")), TResult::Locked);
    EXPECT_TRUE(onNew.Holds(Path("book.qon")));
}

TEST_F(FileLockTest, AnotherProcessHoldingTheLockKeepsTheFileInUseUntilItEnds)
{
    Put("book.qon", "shared");
    const std::string path = Path("book.qon");
    testsupport::FolderHolder other([&](const testsupport::FolderHolder::Report& report) {
        win::FileLock lock;
        if (lock.Lock(path) == TResult::Locked)
            report(path);
    });
    ASSERT_EQ(other.Path(), path) << "the other process did not take the lock";
    EXPECT_TRUE(win::LockedElsewhere(path));
    win::FileLock lock;
    EXPECT_EQ(lock.Lock(path), TResult::InUse);

    other.Kill();
    EXPECT_FALSE(win::LockedElsewhere(path));
    EXPECT_EQ(lock.Lock(path), TResult::Locked);
}

} // namespace
