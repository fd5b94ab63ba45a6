#include "platform/win/PrivateFolders.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "support/FolderHolder.h"
#include "support/OtherAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPrefix = "orrelin-";

bool Exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// A process that makes a private folder in `base`, with an attachment in it, and then waits to
// be killed.
class Holder {
public:
    explicit Holder(const QByteArray& base)
        : holder_([&](const testsupport::FolderHolder::Report& report) {
              const win::PrivateFolder folder(base, kPrefix);
              std::ofstream(folder.NativePath().toStdString() + "/A001") << "attachment";
              report(folder.NativePath().toStdString());
          })
    {
    }

    QByteArray Path() const { return QByteArray::fromStdString(holder_.Path()); }
    void Kill() { holder_.Kill(); }

private:
    testsupport::FolderHolder holder_;
};

TEST(PrivateFolder, IsPrivateLockedAndGoesWithItsOwner)
{
    QTemporaryDir base;
    const QByteArray native = QFile::encodeName(base.path());
    QByteArray path;
    {
        const win::PrivateFolder folder(native, kPrefix);
        path = folder.NativePath();
        EXPECT_EQ(folder.Path(), path.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(Exists(path + "/.lock"));
        std::ofstream(path.toStdString() + "/A001") << "x";
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(path + "/sub/deeper")));
        EXPECT_EQ(win::SweepPrivateFolders(native, kPrefix), 0) << "the folder of a living process stays";
        const win::PrivateFolder other(native, kPrefix);
        EXPECT_NE(other.NativePath(), path);
    }
    EXPECT_FALSE(Exists(path));
}

// The message names the folder and the reason the system gave for the failed call, also where
// turning the folder's name into the system's text takes calls of its own.
TEST(PrivateFolder, AFolderThatCannotBeMadeRaisesTheSystemsReason)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path() + QString::fromUtf8("/作業"));
    ASSERT_EQ(::mkdir(base.constData(), 0700), 0);
    std::ofstream((base + "/file").toStdString()) << "x";
    const struct {
        QByteArray base;
        int error;
    } cases[] = {{base + "/no such folder", ENOENT}, {base + "/file", ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        try {
            const win::PrivateFolder folder(c.base, kPrefix);
            ADD_FAILURE() << "no exception";
        } catch (const vcl::Exception& e) {
            EXPECT_NE(e.Message().find(win::SjisPath(c.base) + "/orrelin-"), std::string::npos);
            EXPECT_NE(e.Message().find("(" + win::SystemErrorText(c.error) + ")"), std::string::npos)
                << win::SjisToQString(e.Message()).toStdString();
        }
    }
}

// Folders of killed processes go; everything that is not plainly such a folder stays.
TEST(PrivateFolder, SweepRemovesOnlyTheFoldersOfProcessesThatAreGone)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());

    Holder killed(base);
    Holder living(base);
    ASSERT_FALSE(killed.Path().isEmpty());
    ASSERT_FALSE(living.Path().isEmpty());
    killed.Kill();
    ASSERT_TRUE(Exists(killed.Path() + "/A001"));
    const win::PrivateFolder own(base, kPrefix);

    // A dead folder seen through a symbolic link with our pattern: neither goes.
    QTemporaryDir otherBase;
    Holder linked(QFile::encodeName(otherBase.path()));
    linked.Kill();
    const QByteArray link = base + "/orrelin-Link01";
    ASSERT_EQ(::symlink(linked.Path().constData(), link.constData()), 0);
    // A folder of our pattern without a lock file: nothing shows its process is gone.
    const QByteArray unlocked = base + "/orrelin-NoLock";
    ASSERT_EQ(::mkdir(unlocked.constData(), 0700), 0);
    // A dead folder under a name of another pattern.
    Holder renamed(base);
    renamed.Kill();
    const QByteArray otherName = base + "/orrelin-longer-name";
    ASSERT_EQ(::rename(renamed.Path().constData(), otherName.constData()), 0);
    // A plain file with our pattern.
    const QByteArray file = base + "/orrelin-File01";
    std::ofstream(file.toStdString()) << "x";

    EXPECT_EQ(win::SweepPrivateFolders(base, kPrefix), 1);

    EXPECT_FALSE(Exists(killed.Path()));
    EXPECT_TRUE(Exists(living.Path() + "/A001"));
    EXPECT_TRUE(Exists(own.NativePath() + "/.lock"));
    EXPECT_TRUE(Exists(link));
    EXPECT_TRUE(Exists(linked.Path() + "/A001"));
    EXPECT_TRUE(Exists(unlocked));
    EXPECT_TRUE(Exists(otherName + "/A001"));
    EXPECT_TRUE(Exists(file));

    living.Kill();
    EXPECT_EQ(win::SweepPrivateFolders(base, kPrefix), 1);
    EXPECT_FALSE(Exists(living.Path()));
    EXPECT_EQ(win::SweepPrivateFolders(base + "/no such folder", kPrefix), 0);
}

// A dead folder of another user is that user's to sweep; a dead folder of this user beside it goes.
TEST(PrivateFolder, SweepLeavesAnotherUsersFoldersAlone)
{
    if (const std::string why = testsupport::WhyNoOtherAccount(); !why.empty())
        GTEST_SKIP() << why;
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    Holder own(base);
    Holder foreign(base);
    ASSERT_FALSE(own.Path().isEmpty());
    ASSERT_FALSE(foreign.Path().isEmpty());
    own.Kill();
    foreign.Kill();
    ASSERT_EQ(::chown(foreign.Path().constData(), testsupport::kOtherAccount, testsupport::kOtherAccount), 0);

    EXPECT_EQ(win::SweepPrivateFolders(base, kPrefix), 1);
    EXPECT_FALSE(Exists(own.Path()));
    EXPECT_TRUE(Exists(foreign.Path() + "/A001"));
}

// A private folder of this process with something in it, beside folders and files that are not
// ours: a folder "outside" with a file, and a folder whose name only begins with the private
// folder's.
class DeleteOwnFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(::mkdir(Outside().constData(), 0700), 0);
        std::ofstream((Outside() + "/keep").toStdString()) << "x";
        ASSERT_EQ(::mkdir(Own("/sub").constData(), 0700), 0);
        ASSERT_EQ(::mkdir(Own("/sub/deeper").constData(), 0700), 0);
        std::ofstream(Own("/sub/deeper/A001").toStdString()) << "x";
        std::ofstream(Own("/file").toStdString()) << "x";
        ASSERT_EQ(::symlink(Outside().constData(), Own("/link").constData()), 0);
        ASSERT_EQ(::mkdir(Sibling().constData(), 0700), 0);
    }

    QByteArray Base() const { return QFile::encodeName(dir_.path()); }
    QByteArray Outside() const { return Base() + "/outside"; }
    QByteArray Own(const char* rest = "") const { return own_.NativePath() + rest; }
    QByteArray Sibling() const { return own_.NativePath() + "x"; }

    QTemporaryDir dir_;
    win::PrivateFolder own_{QFile::encodeName(dir_.path()), kPrefix};
};

TEST_F(DeleteOwnFolderTest, RefusesEverythingButTheProcesssOwnFolders)
{
    Holder other(Base());
    ASSERT_FALSE(other.Path().isEmpty());
    struct Case {
        const char* name;
        QByteArray path;
    };
    const Case cases[] = {
        {"empty", ""},
        {"root", "/"},
        {"root twice", "//"},
        {"relative", "outside"},
        {"the base the private folders are made in", Base()},
        {"a folder outside", Outside()},
        {"a folder whose name begins with the private folder's", Sibling()},
        {"a symbolic link inside pointing outside", Own("/link")},
        {"a symbolic link inside, with a separator", Own("/link/")},
        {"a path through a symbolic link", Own("/link/../outside")},
        {"a way out by ..", Own("/sub/../../outside")},
        {"a file inside", Own("/file")},
        {"a missing name inside", Own("/missing")},
        {"the private folder of another process", other.Path()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(win::DeleteOwnFolder(c.path.toStdString())) << c.name;
    EXPECT_TRUE(Exists(Outside() + "/keep"));
    EXPECT_TRUE(Exists(Sibling()));
    EXPECT_TRUE(Exists(Own("/link")));
    EXPECT_TRUE(Exists(Own("/file")));
    EXPECT_TRUE(Exists(Own("/sub/deeper/A001")));
    EXPECT_TRUE(Exists(other.Path() + "/A001"));
    other.Kill();
}

// Links inside the folder go as links; what they point to stays.
TEST_F(DeleteOwnFolderTest, RemovesAFolderInsideWithoutFollowingLinks)
{
    ASSERT_EQ(::symlink(Outside().constData(), Own("/sub/deeper/dirlink").constData()), 0);
    ASSERT_EQ(::symlink((Outside() + "/keep").constData(), Own("/sub/filelink").constData()), 0);
    EXPECT_TRUE(win::DeleteOwnFolder((Own("/sub") + "//").toStdString()));  // trailing separators
    EXPECT_FALSE(Exists(Own("/sub")));
    EXPECT_TRUE(Exists(Outside() + "/keep"));
    EXPECT_TRUE(Exists(Own("/file")));
    EXPECT_FALSE(win::DeleteOwnFolder(Own("/sub").toStdString())) << "already gone";
}

// The private folder itself may go before its owner. A folder made afterwards under its name is
// someone else's: neither a later request nor the owner's end removes it.
TEST(DeleteOwnFolder, ThePrivateFolderItselfGoesOnceAndItsNameIsNotOursAfterwards)
{
    QTemporaryDir dir;
    QByteArray path;
    {
        const win::PrivateFolder own(QFile::encodeName(dir.path()), kPrefix);
        path = own.NativePath();
        std::ofstream((path + "/A001").toStdString()) << "x";
        EXPECT_TRUE(win::DeleteOwnFolder(own.Path() + "/"));
        EXPECT_FALSE(Exists(path));
        ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        std::ofstream((path + "/theirs").toStdString()) << "x";
        EXPECT_FALSE(win::DeleteOwnFolder(own.Path()));
    }
    EXPECT_TRUE(Exists(path + "/theirs"));
}

} // namespace

