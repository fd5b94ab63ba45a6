/*
 * Checks what the program learns from the system it runs on: user name, own path, settings folder,
 * write permission, system version and keyring. The folder tests work under a temporary directory
 * and point the environment at it through EnvScope, so the real settings stay untouched and the
 * variables return when the scope ends. The keyring test needs a process in which no keyring has
 * been installed.
 */
#include "platform/win/Keyring.h"
#include "platform/win/SystemInfo.h"

#include "platform/win/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable while it lives and puts back what was there.
class EnvScope {
public:
    // The name is kept as a bare pointer and used again in the destructor, so pass a literal or
    // something that outlives the scope.
    EnvScope(const char* name, const std::string& value) : name_(name)
    {
        // The old value must be copied before setenv, which may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvScope()
    {
        // An empty optional means the variable was not set at all, which differs from being set to
        // an empty text, so it is removed again.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type, so a folder's mode can be compared with plain 0700.
    return st.st_mode & 07777;
}

TEST(SystemInfo, TheUserNameCanStandInAFileName)
{
    const std::string name = win::GetUserName();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 127u);
    // A slash would split a file name built from the user name into a folder and a file.
    EXPECT_EQ(name.find('/'), std::string::npos);
}

TEST(SystemInfo, TheProgramIsTheRunningExecutable)
{
    const std::string program = win::GetModuleFileName();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), '/');
    EXPECT_TRUE(win::FileExists(program));
}

TEST(SystemInfo, TheUserConfigFolderIsMadePrivate)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    {
        // The block ends the scope before the next one sets the same variable. Neither folder
        // exists yet, so the call has to create both levels, each with mode 0700.
        EnvScope xdg("XDG_CONFIG_HOME", base + "/xdg");
        EXPECT_EQ(win::UserConfigFolder("orrelin"), base + "/xdg/orrelin/");
        EXPECT_EQ(ModeOf(base + "/xdg"), 0700u);
        EXPECT_EQ(ModeOf(base + "/xdg/orrelin"), 0700u);
        // Made once; a second call finds it.
        EXPECT_EQ(win::UserConfigFolder("orrelin"), base + "/xdg/orrelin/");
        EXPECT_TRUE(win::CanWriteFolder(base + "/xdg/orrelin"));
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
        EnvScope xdg("XDG_CONFIG_HOME", "relative");
        // With XDG_CONFIG_HOME unusable, the folder is built from HOME and .config. The home
        // folder is made beforehand with mode 0755, as an ordinary home would be.
        EnvScope home("HOME", base + "/home");
        ASSERT_EQ(::mkdir((base + "/home").c_str(), 0755), 0);
        EXPECT_EQ(win::UserConfigFolder("orrelin"), base + "/home/.config/orrelin/");
        EXPECT_EQ(ModeOf(base + "/home/.config/orrelin"), 0700u);
    }
    // Neither a missing path nor a plain file counts as a writable folder.
    EXPECT_FALSE(win::CanWriteFolder(base + "/missing"));
    win::WriteFileAtomic(base + "/file", "");
    EXPECT_FALSE(win::CanWriteFolder(base + "/file"));
}

TEST(SystemInfo, AFolderTheUserMayNotWriteIsNotWritable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user: run it as another user";
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_TRUE(win::CanWriteFolder(base));
    // Mode 0500 leaves reading and entering but takes away writing, even from the owner.
    ASSERT_EQ(::chmod(base.c_str(), 0500), 0);
    EXPECT_FALSE(win::CanWriteFolder(base));
    ::chmod(base.c_str(), 0700);
}

TEST(SystemInfo, TheKernelReleaseGivesTheSystemVersion)
{
    const win::TOsVersion version = win::OsVersion();
    EXPECT_GT(version.Major, 1);
    EXPECT_GE(version.Minor, 0);
}

TEST(Keyring, WithoutAnInstalledKeyringNothingIsKept)
{
    // The results below hold only while no keyring is installed, so the test stops here if there
    // is one.
    ASSERT_EQ(win::Keyring(), nullptr);
    // A failed read must clear the output, or a caller could take the old text for the stored
    // secret.
    std::string secret = "stale";
    EXPECT_EQ(win::ReadSecret("Orrelin", "k", secret), win::TKeyringResult::NotAvailable);
    EXPECT_EQ(secret, "");
    EXPECT_EQ(win::WriteSecret("Orrelin", "k", "pw"), win::TKeyringResult::NotAvailable);
    EXPECT_EQ(win::DeleteSecret("Orrelin", "k"), win::TKeyringResult::NotAvailable);
}

} // namespace
