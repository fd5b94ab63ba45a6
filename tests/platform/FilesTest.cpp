#include "platform/win/Files.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace win::literals;

namespace {

class Files : public ::testing::Test {
protected:
    // A system file name (code page 932) inside the test folder.
    std::string Path(const std::string& name) const { return win::QStringToSjis(dir_.path()) + "/" + name; }
    QString Native(const std::string& name) const { return win::SjisToQString(Path(name)); }

    void Put(const std::string& name, const std::string& bytes) const
    {
        QFile f(Native(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }
    std::string Get(const std::string& name) const
    {
        QFile f(Native(name));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir dir_;
};

TEST_F(Files, ReadFileBytesGivesTheBytesAsTheyAre)
{
    const std::string bytes = std::string("a\0b\r\n\r", 6) + "日本語\xff"_sj;
    Put("x.bin", bytes);
    Put("empty", "");
    EXPECT_EQ(win::ReadFileBytes(Path("x.bin")), bytes);
    EXPECT_EQ(win::ReadFileBytes(Path("empty")), "");
}

TEST_F(Files, ReadingAMissingFileOrAFolderRaisesNamingTheFile)
{
    for (const std::string& name : {std::string("missing.txt"), "無い.txt"_sj}) {
        try {
            win::ReadFileBytes(Path(name));
            ADD_FAILURE() << "no exception";
        } catch (const vcl::Exception& e) {
            EXPECT_NE(e.Message().find(Path(name)), std::string::npos) << win::SjisToUtf8(e.Message());
        }
    }
    EXPECT_THROW(win::ReadFileBytes(win::QStringToSjis(dir_.path())), vcl::Exception);
}

TEST_F(Files, FileExists)
{
    Put("f", "x");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    EXPECT_TRUE(win::FileExists(Path("f")));
    EXPECT_FALSE(win::FileExists(Path("sub")));
    EXPECT_FALSE(win::FileExists(Path("nothing")));
    EXPECT_FALSE(win::FileExists(""));
}

TEST_F(Files, WriteCreatesAFileUnderItsUtf8Name)
{
    const std::string name = "設定.ini"_sj;
    win::WriteFileAtomic(Path(name), "[A]\r\n"_sj);
    EXPECT_TRUE(QFileInfo::exists(dir_.path() + QString::fromUtf8("/設定.ini")));
    EXPECT_EQ(win::ReadFileBytes(Path(name)), "[A]\r\n");
    EXPECT_EQ(Entries(), QStringList{QString::fromUtf8("設定.ini")});  // no temporary file left
}

TEST_F(Files, WriteReplacesAnExistingFileWhole)
{
    Put("f", std::string(10000, 'x'));
    win::WriteFileAtomic(Path("f"), "short");
    EXPECT_EQ(Get("f"), "short");
    win::WriteFileAtomic(Path("f"), "");
    EXPECT_EQ(Get("f"), "");
    EXPECT_EQ(Entries(), QStringList{"f"});
}

TEST_F(Files, WriteKeepsThePermissionsOfTheReplacedFile)
{
    Put("secret", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Native("secret")).constData(), 0600), 0);
    win::WriteFileAtomic(Path("secret"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Native("secret")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Files, WriteThroughALinkUpdatesItsTarget)
{
    Put("real", "old");
    ASSERT_TRUE(QFile::link(Native("real"), Native("link")));
    win::WriteFileAtomic(Path("link"), "new");
    EXPECT_TRUE(QFileInfo(Native("link")).isSymLink());
    EXPECT_EQ(Get("real"), "new");
}

TEST_F(Files, FailedWritesLeaveTheOldFileAndNoTemporary)
{
    // A folder where the file should be: the temporary is written, the rename fails.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("target"));
    EXPECT_THROW(win::WriteFileAtomic(Path("target"), "x"), vcl::Exception);
    EXPECT_TRUE(QFileInfo(Native("target")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Native("target.$$$")));

    try {
        win::WriteFileAtomic(Path("no such folder/f.ini"), "x");
        ADD_FAILURE() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_NE(e.Message().find(Path("no such folder/f.ini")), std::string::npos);
    }
    EXPECT_THROW(win::WriteFileAtomic("", "x"), vcl::Exception);
    EXPECT_EQ(Entries(), QStringList{"target"});
}

TEST_F(Files, WriteIntoAReadOnlyFolderFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    ASSERT_TRUE(QDir(dir_.path()).mkdir("ro"));
    Put("ro/f", "old");
    const QByteArray folder = QFile::encodeName(Native("ro"));
    ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
    EXPECT_THROW(win::WriteFileAtomic(Path("ro/f"), "new"), vcl::Exception);
    ::chmod(folder.constData(), 0700);
    EXPECT_EQ(Get("ro/f"), "old");
    EXPECT_FALSE(QFileInfo::exists(Native("ro/f.$$$")));
}

} // namespace
