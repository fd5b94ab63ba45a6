#include "platform/win/Files.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "support/JapaneseSystemMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <fcntl.h>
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
    QByteArray NativeName(const std::string& name) const { return QFile::encodeName(Native(name)); }
    struct stat Stat(const std::string& name) const
    {
        struct stat st {};
        EXPECT_EQ(::stat(NativeName(name).constData(), &st), 0) << name;
        return st;
    }
    // True when `other` is a folder on another file system than the test folder.
    bool OnAnotherFileSystem(const QTemporaryDir& other) const
    {
        struct stat here {};
        struct stat there {};
        return other.isValid() && ::stat(QFile::encodeName(dir_.path()).constData(), &here) == 0 &&
               ::stat(QFile::encodeName(other.path()).constData(), &there) == 0 && here.st_dev != there.st_dev;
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

// The end of the file is where reading stops, not the size seen at the open.
TEST_F(Files, ReadAllReadsToTheEndOfTheFileAsItIsNow)
{
    Put("grows", "first");
    const win::ReadOnlyFile file(Path("grows"));
    {
        QFile f(Native("grows"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(std::string(100000, 'x').c_str());
    }
    EXPECT_EQ(file.ReadAll(), "first" + std::string(100000, 'x'));
    EXPECT_EQ(file.Size(), 5);  // as it was opened

    // The system's own files show no size.
    const std::string status = win::ReadFileBytes("/proc/self/status");
    EXPECT_NE(status.find("Pid:"), std::string::npos);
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

// Another process may cut the file short while the program parses its view.
TEST_F(Files, AFileViewKeepsItsBytesWhenTheFileIsCutShort)
{
    std::string bytes(3 * 65536 + 5, 'x');
    bytes.back() = 'y';
    Put("notebook", bytes);
    const win::FileView view(Path("notebook"));
    ASSERT_EQ(::truncate(NativeName("notebook").constData(), 0), 0);
    EXPECT_EQ(view.Bytes().back(), 'y');
    EXPECT_EQ(view.Bytes(), bytes);
}

// A pipe under a file's name has no end until a writer comes: reading it must neither wait for
// one nor take it for a file.
TEST_F(Files, ReadingAPipeRaisesAtOnce)
{
    ASSERT_EQ(::mkfifo(NativeName("pipe").constData(), 0600), 0);
    const std::function<void()> reads[] = {
        [this] { win::ReadFileBytes(Path("pipe")); },
        [this] { win::ReadOnlyFile::OpenIfExists(Path("pipe")); },
    };
    for (const auto& read : reads) {
        auto reading = std::async(std::launch::async, [&read]() -> std::string {
            try {
                read();
            } catch (const vcl::Exception& e) {
                return e.Message();
            }
            return "no exception";
        });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read waits for a writer";
            // Lets the waiting open go on, so that the test ends.
            const int writer = ::open(NativeName("pipe").constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        const std::string message = reading.get();
        EXPECT_NE(message.find(Path("pipe")), std::string::npos) << win::SjisToUtf8(message);
    }
}

TEST_F(Files, FileExistsAndDirectoryExists)
{
    Put("f", "x");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    EXPECT_TRUE(win::FileExists(Path("f")));
    EXPECT_FALSE(win::FileExists(Path("sub")));
    EXPECT_FALSE(win::FileExists(Path("nothing")));
    EXPECT_FALSE(win::FileExists(""));
    EXPECT_TRUE(win::DirectoryExists(Path("sub")));
    EXPECT_FALSE(win::DirectoryExists(Path("f")));
    EXPECT_FALSE(win::DirectoryExists(Path("nothing")));
    EXPECT_FALSE(win::DirectoryExists(""));
}

// The folder a path names, else the nearest one above it that exists: a file on the way is no
// folder, and a relative path whose folders are all gone gives none.
TEST_F(Files, TheNearestExistingFolderIsTheFirstFolderUpThePath)
{
    Put("f", "x");
    ASSERT_TRUE(QDir(dir_.path()).mkpath("a/b"));
    const std::string top = win::QStringToSjis(dir_.path());
    struct Case {
        std::string path;
        std::string folder;
    };
    const Case cases[] = {
        {Path("a/b"), Path("a/b")},
        {Path("a/b/"), Path("a/b")},
        {Path("a/gone/deeper"), Path("a")},
        {Path("f/x"), top},
        {"/no-such-folder-here", "/"},
        {"/", "/"},
        {"no-such-relative/folder", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::NearestExistingFolder(c.path), c.folder) << c.path;
}

// Renaming without replacing takes the name only while nothing has it.
TEST_F(Files, RenamingWithoutReplacingLeavesAnExistingFile)
{
    Put("from", "new");
    Put("taken", "old");
    EXPECT_EQ(win::RenameFileNoReplace(Path("from"), Path("taken")), EEXIST);
    EXPECT_EQ(Get("from"), "new");
    EXPECT_EQ(Get("taken"), "old");
    EXPECT_EQ(win::RenameFileNoReplace(Path("from"), Path("free")), 0);
    EXPECT_EQ(Get("free"), "new");
    EXPECT_EQ(Get("from"), "<missing>");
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

// Written as root too: the old file's inode and a handle opened on it still give the old bytes
// after the replacement, which a write into the old file would change.
TEST_F(Files, ReplacementLeavesTheOldFileAsItWas)
{
    Put("f", "old bytes");
    const int fd = ::open(NativeName("f").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ino_t inode = Stat("f").st_ino;
    win::WriteFileAtomic(Path("f"), "new");
    char buffer[32] = {};
    EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), 9);
    EXPECT_EQ(std::string(buffer), "old bytes");
    struct stat opened {};
    ASSERT_EQ(::fstat(fd, &opened), 0);
    EXPECT_EQ(opened.st_nlink, 0u) << "the old file is no longer under any name";
    ::close(fd);
    EXPECT_NE(Stat("f").st_ino, inode);
    EXPECT_EQ(Get("f"), "new");
}

// A save killed after it made its temporary file leaves it behind, with the read-only mode of
// the file it replaced, or (by a stray link) as a second name of some other file. The next save
// must neither fail on it nor write into it.
TEST_F(Files, StaleTemporaryFileIsReplacedNotWrittenInto)
{
    struct Case {
        const char* name;
        bool linkedToOther;
    } cases[] = {{"read-only leftover", false}, {"leftover linked to another file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("f", "old");
        ASSERT_EQ(::chmod(NativeName("f").constData(), 0444), 0);
        QFile::remove(Native("f.$$$"));
        if (c.linkedToOther) {
            Put("other", "someone else's bytes");
            ASSERT_EQ(::link(NativeName("other").constData(), NativeName("f.$$$").constData()), 0);
        } else {
            Put("f.$$$", "half a save");
        }
        ::chmod(NativeName("f.$$$").constData(), 0444);

        win::WriteFileAtomic(Path("f"), "new");
        EXPECT_EQ(Get("f"), "new");
        EXPECT_EQ(Stat("f").st_mode & 0777, 0444u);
        EXPECT_FALSE(QFileInfo::exists(Native("f.$$$")));
        if (c.linkedToOther) {
            EXPECT_EQ(Get("other"), "someone else's bytes");
        }
        ::chmod(NativeName("f").constData(), 0644);
    }
}

// The bytes are written while only the owner can read them, whether the file replaced exists or
// the name is new; the file's own mode comes at Commit.
TEST_F(Files, TemporaryFileStaysPrivateAndWritableUntilCommitted)
{
    struct UmaskScope {
        explicit UmaskScope(mode_t mask) : before(::umask(mask)) {}
        ~UmaskScope() { ::umask(before); }
        mode_t before;
    };
    const struct {
        const char* name;
        bool exists;
        mode_t umask;
        unsigned finalMode;
    } cases[] = {{"read-only file replaced", true, 022, 0444},
                 {"new file", false, 022, 0644},
                 {"new file under a stricter umask", false, 027, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UmaskScope umask(c.umask);
        QFile::remove(Native("f"));
        if (c.exists) {
            Put("f", "old");
            ASSERT_EQ(::chmod(NativeName("f").constData(), 0444), 0);
        }
        {
            win::FileReplacement replacement(Path("f"));
            replacement.Sink().Write("new");
            struct stat st {};
            ASSERT_EQ(::stat(replacement.TemporaryPath().constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << "the mode is set only once the bytes are written";
            replacement.Commit();
        }
        EXPECT_EQ(Stat("f").st_mode & 0777, c.finalMode);
        EXPECT_EQ(Get("f"), "new");
        {
            win::FileReplacement dropped(Path("f"));
            dropped.Sink().Write("never");
        }
        EXPECT_EQ(Get("f"), "new");
        EXPECT_EQ(Entries(), QStringList{"f"});
    }
}

TEST_F(Files, BackupIsASecondNameOfTheOldFile)
{
    Put("f.txt", "one");
    win::BackupFile(Path("f.txt"), Path("f.bak"));
    EXPECT_EQ(Stat("f.bak").st_ino, Stat("f.txt").st_ino);
    win::WriteFileAtomic(Path("f.txt"), "two");
    EXPECT_EQ(Get("f.bak"), "one");
    EXPECT_EQ(Get("f.txt"), "two");

    // An older backup goes; a backup that is the file itself stays as it is.
    win::BackupFile(Path("f.txt"), Path("f.bak"));
    EXPECT_EQ(Get("f.bak"), "two");
    win::BackupFile(Path("f.txt"), Path("f.txt"));
    EXPECT_EQ(Get("f.txt"), "two");
    win::BackupFile(Path("f.txt"), Path("f.bak"));
    EXPECT_EQ(Get("f.bak"), "two");
    EXPECT_EQ(Entries(), (QStringList{"f.bak", "f.txt"}));
}

// A file reached through a link on another file system cannot be linked beside the link: the
// backup is a copy then, with the file's permissions. The file is read under its own name, also
// where the link's target has a name code page 932 cannot hold.
TEST_F(Files, BackupAcrossFileSystemsIsACopy)
{
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/orrelin-test-XXXXXX"));
    if (!OnAnotherFileSystem(elsewhere))
        GTEST_SKIP() << "no second file system at hand";
    for (const QString& name : {QStringLiteral("real.txt"), QString::fromUtf8("caf\u00e9 \U0001F600.txt")}) {
        SCOPED_TRACE(name.toStdString());
        const QString real = elsewhere.path() + "/" + name;
        {
            QFile f(real);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        QFile::remove(Native("link.txt"));
        ASSERT_TRUE(QFile::link(real, Native("link.txt")));
        win::BackupFile(Path("link.txt"), Path("link.bak"));
        win::WriteFileAtomic(Path("link.txt"), "new");
        EXPECT_FALSE(QFileInfo(Native("link.bak")).isSymLink());
        EXPECT_EQ(Get("link.bak"), "old");
        EXPECT_EQ(Stat("link.bak").st_mode & 0777, 0640u);
        EXPECT_EQ(Get("link.txt"), "new");
        EXPECT_TRUE(QFileInfo(Native("link.txt")).isSymLink());
    }
}

// A backup name that is a symbolic link, to another file or to nothing, is itself replaced by
// the backup: nothing is written through the link. Both ways of making a backup: a second name
// of the file, and a copy of a file on another file system.
TEST_F(Files, BackupReplacesALinkUnderItsNameNotWhatItPointsTo)
{
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/orrelin-test-XXXXXX"));
    const struct {
        const char* name;
        bool dangling;
        bool copied;
    } cases[] = {{"link to another file", false, false},
                 {"dangling link", true, false},
                 {"link to another file, copied", false, true},
                 {"dangling link, copied", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.copied && !OnAnotherFileSystem(elsewhere))
            continue;  // no second file system at hand
        QFile::remove(Native("f.txt"));
        QFile::remove(Native("f.bak"));
        if (c.copied) {
            QFile f(elsewhere.path() + "/real.txt");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("current");
            f.close();
            ASSERT_TRUE(QFile::link(f.fileName(), Native("f.txt")));
        } else {
            Put("f.txt", "current");
        }
        Put("third", "someone else's bytes");
        ASSERT_TRUE(QFile::link(Native(c.dangling ? "gone" : "third"), Native("f.bak")));

        win::BackupFile(Path("f.txt"), Path("f.bak"));
        EXPECT_FALSE(QFileInfo(Native("f.bak")).isSymLink());
        EXPECT_EQ(Get("f.bak"), "current");
        EXPECT_EQ(Get("third"), "someone else's bytes");
        EXPECT_FALSE(QFileInfo::exists(Native("gone")));
        EXPECT_EQ(Get("f.txt"), "current");
    }
}

// Pieces smaller than the buffer, filling it, and larger than it, mixed with copies from a file,
// land in order whatever size the writer was told to expect.
TEST_F(Files, SinkWritesEveryPieceInOrder)
{
    std::string source;
    for (int i = 0; source.size() < 3 * 1048576; ++i)
        source += std::to_string(i) + ',';
    Put("source", source);
    const win::ReadOnlyFile file(Path("source"));
    const std::vector<std::pair<size_t, size_t>> pieces = {
        {0, 10}, {10, 4086}, {4096, 1}, {4097, 1048576}, {1052673, 0}, {1052673, 4095}, {1056768, 2000000}};
    for (const std::optional<uint64_t> expected : {std::optional<uint64_t>{}, std::optional<uint64_t>{0},
                                                   std::optional<uint64_t>{4096}, std::optional<uint64_t>{100000}}) {
        for (const bool copy : {false, true}) {
            SCOPED_TRACE(testing::Message() << "expected " << expected.value_or(-1) << (copy ? ", copied" : ""));
            win::FileSink sink(Path("dest"), NativeName("dest"), 0600, false);
            if (expected)
                sink.ExpectSize(*expected);
            std::string written;
            for (const auto& [offset, length] : pieces) {
                if (copy) {
                    ASSERT_TRUE(sink.CopyFrom(file, static_cast<int64_t>(offset), length));
                } else {
                    sink.Write(std::string_view(source).substr(offset, length));
                }
                written += source.substr(offset, length);
            }
            sink.Finish(false);
            EXPECT_TRUE(Get("dest") == written);
        }
    }
}

TEST_F(Files, CopyToNewFileTakesTheWholeRangeOrLeavesNothing)
{
    Put("source", "0123456789");
    Put("dest", "an old file of the same name");
    const win::ReadOnlyFile source(Path("source"));
    EXPECT_TRUE(win::CopyToNewFile(source, 2, 5, Path("dest"), 0600));
    EXPECT_EQ(Get("dest"), "23456");
    EXPECT_EQ(Stat("dest").st_mode & 0777, 0600u);
    EXPECT_FALSE(win::CopyToNewFile(source, 8, 5, Path("short"), 0600));
    EXPECT_FALSE(QFileInfo::exists(Native("short")));

    const auto info = win::GetFileInfo(Path("dest"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 5);
    EXPECT_FALSE(info->readOnly);
    win::SetFileTimes(Path("dest"), std::nullopt, 1049522828);
    win::SetReadOnly(Path("dest"));
    EXPECT_EQ(win::GetFileInfo(Path("dest"))->lastWriteTime, 1049522828);
    EXPECT_TRUE(win::GetFileInfo(Path("dest"))->readOnly);
    EXPECT_FALSE(win::GetFileInfo(Path("missing")));
    win::DeleteFile(Path("dest"));
    EXPECT_FALSE(QFileInfo::exists(Native("dest")));
}

// The system's texts are UTF-8; a message of the system is code page 932 throughout.
TEST_F(Files, ErrorMessagesCarryTheSystemsTextInCodePage932)
{
    const testsupport::JapaneseSystemMessages japanese;
    if (!testsupport::JapaneseSystemMessages::Available(ENOENT))
        GTEST_SKIP() << "the system has no Japanese error texts";
    const std::string utf8 = std::strerror(ENOENT);
    EXPECT_EQ(win::SystemErrorText(ENOENT), win::Utf8ToSjis(utf8));
    try {
        win::ReadFileBytes(Path("missing"));
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        const std::string message = e.Message();
        EXPECT_NE(message.find(win::Utf8ToSjis(utf8)), std::string::npos) << win::SjisToUtf8(message);
        EXPECT_EQ(message.find(utf8), std::string::npos);
    }
}

// The reason a file error gives is Japanese whatever the environment's language, the C locale
// of a bare desktop included.
TEST_F(Files, SystemErrorTextsAreJapaneseUnderAnyLocale)
{
    const std::pair<int, const char*> cases[] = {
        {EACCES, "許可がありません"},
        {ENOENT, "そのようなファイルやディレクトリはありません"},
        {ENOSPC, "デバイスに空き領域がありません"},
        {EROFS, "読み込み専用ファイルシステムです"},
        {EISDIR, "ディレクトリです"},
    };
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        for (const auto& [error, text] : cases)
            EXPECT_EQ(win::SjisToUtf8(win::SystemErrorText(error)), text) << locale << " " << error;
    }
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
