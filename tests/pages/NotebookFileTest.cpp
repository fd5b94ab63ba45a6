/*
 * Checks how notebooks are saved, backed up, recovered and locked, working on real files in a
 * scratch folder. The fixture's Save builds a one-node tree and passes it to
 * SaveNotebookWithBackups; the tests then compare the names and bytes on disk with what stood
 * there before. Failures are provoked by swapping the file layer's system calls or lowering the
 * process's file size limit, and destructors undo both, so their scope decides which step fails.
 * Tests driven by a table that save inside the loop empty the folder for each row, because the
 * fixture sets it up once per test. The remaining tests check the rules for read-only files,
 * changed files and the lock on an open notebook.
 */
#include "pages/NotebookFile.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/AscCrypt.h"
#include "storage/Files.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrelin {
namespace {

using namespace win::literals;
namespace fs = std::filesystem;

// `defaults` is declared before `nodes`, so it is built first and destroyed last: whatever the
// node factory keeps of it stays valid as long as the nodes. `root` is a plain pointer into
// `nodes` and is not deleted here.
struct Tree {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;

    explicit Tree(const std::string& title)
    {
        // The factory must be set before the first AddChild, since the downcast of the root relies
        // on the node having been made as a T_TreeNode.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, title));
    }
};

using testsupport::Slurp;
using testsupport::Spit;

// The title of the first node below the root of the notebook `path`, as a reader sees it.
std::string RootTitle(const std::string& path)
{
    Tree tree("");
    T_NoteFile file;
    // A failed load and a load that brings no node give the same marker, so a comparison with an
    // expected title fails in both cases instead of following a null pointer.
    if (file.LoadFromFile(path, tree.root, {}, false) != kLoadOk || !tree.root->GetFirstChild())
        return "(unreadable)";
    return tree.root->GetFirstChild()->Text();
}

// The members are public because the lambdas in the case tables reach them through a
// NotebookFileTest&, which protected access from the derived test classes would not allow.
class NotebookFileTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        folder_ = fs::temp_directory_path() / ("orrelin-pagesave-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so remains of an earlier run that died before
        // TearDown are removed first.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "work");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Work() const { return Path("work"); }

    // Saves a notebook with one node titled `title` into `name`, with the given backups.
    std::string Save(const std::string& name, const std::string& title, int count = 0, const std::string& backupFolder = "")
    {
        // The tree and the T_NoteFile are new in each call, so two saves share nothing but what is
        // on disk. The result is the name of backup 1, or empty when `count` calls for no backup.
        Tree tree("root");
        tree.nodes.AddChild(tree.root, title);
        T_NoteFile file;
        return SaveNotebookWithBackups(file, Path(name), Path(name), {}, Work(), tree.root, count, backupFolder);
    }

    fs::path folder_;
};

// A backup folder replaces the notebook's directory but keeps its file name, and a slash at the
// folder's end is not doubled.
TEST_F(NotebookFileTest, BackupNamesBesideTheFileOrInTheBackupFolder)
{
    EXPECT_EQ(BackupName("/a/book.qon", "", 1), "/a/book.qon.bak1");
    EXPECT_EQ(BackupName("/a/book.qon", "/b", 9), "/b/book.qon.bak9");
    EXPECT_EQ(BackupName("/a/book.qon", "/b/", 3), "/b/book.qon.bak3");
}

// Each case: the backups there before a save with `count`, and what each number holds after it.
TEST_F(NotebookFileTest, SavingRotatesTheNumberedBackups)
{
    struct Case {
        const char* name;
        int count;
        std::vector<std::pair<int, std::string>> before;
        std::vector<std::pair<int, std::string>> after;  // "" : the number must not exist
    };
    // Backups move up by one, the highest first, and the notebook on disk becomes number 1. With
    // count 2, B2 is dropped, B1 goes to 2 and the old file to 1. With count 3 and just a number 2
    // there, B2 goes to 3 and nothing refills 2, so the gap moves instead of closing.
    const std::vector<Case> cases = {
        {"three of three", 3, {{1, "B1"}, {2, "B2"}}, {{1, "old"}, {2, "B1"}, {3, "B2"}}},
        {"oldest dropped", 2, {{1, "B1"}, {2, "B2"}}, {{1, "old"}, {2, "B1"}, {3, ""}}},
        {"gap skipped", 3, {{2, "B2"}}, {{1, "old"}, {2, ""}, {3, "B2"}}},
        {"one", 1, {{1, "B1"}}, {{1, "old"}, {2, ""}}},
        {"none", 0, {{1, "B1"}}, {{1, "B1"}, {2, ""}}},
        {"out of range", 10, {{1, "B1"}}, {{1, "B1"}, {2, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Backups left by the previous row would be rotated along with this one's, so each row
        // starts from an empty folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "work");
        Save("book.qon", "old");
        // Kept as bytes because backup 1 must be the old file itself, not a notebook that merely
        // reads the same.
        const std::string oldBytes = Slurp(Path("book.qon"));
        for (const auto& [n, text] : c.before)
            Spit(Path("book.qon.bak" + std::to_string(n)), text);

        const std::string backup = Save("book.qon", "new", c.count);

        EXPECT_EQ(RootTitle(Path("book.qon")), "new");
        // Counts outside 1 to 9 switch backups off: 0 and 10 return no name and leave an existing
        // B1 where it was.
        EXPECT_EQ(backup.empty(), c.count < 1 || c.count > 9);
        for (const auto& [n, text] : c.after) {
            const fs::path bak = Path("book.qon.bak" + std::to_string(n));
            if (text.empty()) {
                EXPECT_FALSE(fs::exists(bak)) << n;
            } else if (text == "old") {
                // "old" stands at number 1 in the rows that have it, which is why the returned
                // name can be compared with this file.
                EXPECT_EQ(Slurp(bak), oldBytes);
                EXPECT_EQ(backup, bak.string());
                // Masking with the three write bits leaves the read bits out of the comparison;
                // backup 1 must have no write bit for owner, group or others.
                EXPECT_EQ(fs::status(bak).permissions() & fs::perms::all & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
                          fs::perms::none);
            } else {
                EXPECT_EQ(Slurp(bak), text) << n;
            }
        }
        EXPECT_FALSE(fs::exists(Path("book.qon.$$$")));
        // The new file took the old file's bits, not the read-only ones of backup 1.
        EXPECT_NE(fs::status(Path("book.qon")).permissions() & fs::perms::owner_write, fs::perms::none);
    }
}

// Another program writes the file after the new one is written and before it takes the name: the
// user is asked again, and a No leaves the other program's file, the backups and no work file.
TEST_F(NotebookFileTest, AFileRewrittenWhileTheSaveWritesIsReplacedOnlyOnYes)
{
    for (const int answer : {win::IDNO, win::IDYES}) {
        SCOPED_TRACE(answer);
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "work");
        Save("book.qon", "old");
        // Taken before the save starts, so that a change made while the save is running shows up
        // against it.
        const std::optional<R_FileStamp> atStart = RecordFileStamp(Path("book.qon"));
        const std::string theirs = "written in place by another program";
        Tree tree("root");
        tree.nodes.AddChild(tree.root, "new");
        T_NoteFile file;
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(answer, "他のプログラムによって変更されています"_sj);
        const auto save = [&] {
            // The callback first plays the other program and then makes the check. The other way
            // round, the file would still match `atStart` and no question would come up.
            return SaveNotebookWithBackups(file, Path("book.qon"), Path("book.qon"), {}, Work(), tree.root, 3, "", [&] {
                Spit(Path("book.qon"), theirs);
                ConfirmOverwriteIfRewritten(Path("book.qon"), atStart);
            });
        };
        if (answer == win::IDNO) {
            // The refusal leaves the callback as an exception and passes through the save before
            // any backup has been moved.
            EXPECT_THROW(save(), ESaveDeclined);
            EXPECT_EQ(Slurp(Path("book.qon")), theirs);
            EXPECT_FALSE(fs::exists(Path("book.qon.bak1")));
        } else {
            EXPECT_EQ(save(), Path("book.qon.bak1"));
            EXPECT_EQ(RootTitle(Path("book.qon")), "new");
            // Backup 1 holds the other program's text, that is, what was on disk at the moment of
            // replacement and not what was there when the save began.
            EXPECT_EQ(Slurp(Path("book.qon.bak1")), theirs);
        }
        EXPECT_FALSE(fs::exists(Path("book.qon.$$$")));
    }
    // A file as recorded is replaced without a question.
    Save("book.qon", "same");
    EXPECT_NO_THROW(ConfirmOverwriteIfRewritten(Path("book.qon"), RecordFileStamp(Path("book.qon"))));
}

// The rotation takes place wholly inside the backup folder: B1 moves to number 2 there, the old
// notebook becomes number 1 there, and no backup appears beside the notebook.
TEST_F(NotebookFileTest, BackupFolderReceivesTheBackups)
{
    fs::create_directories(folder_ / "backups");
    Save("book.qon", "old");
    const std::string oldBytes = Slurp(Path("book.qon"));
    Spit(Path("backups/book.qon.bak1"), "B1");
    EXPECT_EQ(Save("book.qon", "new", 2, Path("backups")), Path("backups/book.qon.bak1"));
    EXPECT_EQ(Slurp(Path("backups/book.qon.bak1")), oldBytes);
    EXPECT_EQ(Slurp(Path("backups/book.qon.bak2")), "B1");
    EXPECT_FALSE(fs::exists(Path("book.qon.bak1")));
    EXPECT_EQ(RootTitle(Path("book.qon")), "new");
}

TEST_F(NotebookFileTest, BackupFolderOnAnotherFileSystemGetsACopy)
{
    // A rename cannot cross file systems, so a backup folder here can be filled only by copying.
    // /dev/shm is usually a memory file system apart from the temporary folder.
    const fs::path shm = "/dev/shm";
    struct stat a {}, b {};
    // Equal device numbers mean that a plain rename would do, and the test would pass without
    // reaching the copy, so it is skipped.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(folder_.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    const fs::path other = shm / ("orrelin-pagesave-" + std::to_string(::getpid()));
    // This folder lies outside the fixture's own, so TearDown does not reach it; the test removes
    // it before use and again at the end.
    fs::remove_all(other);
    fs::create_directories(other);
    Save("book.qon", "old");
    const std::string oldBytes = Slurp(Path("book.qon"));
    Save("book.qon", "new", 1, other.string());
    EXPECT_EQ(Slurp(other / "book.qon.bak1"), oldBytes);
    EXPECT_EQ(RootTitle(Path("book.qon")), "new");
    fs::remove_all(other);
}

// Lifts a limit on the size of files this process writes, so that a write fails as on a full disk.
class FileSizeLimit {
public:
    // Lowers just the soft limit. The hard limit stays as it was, which lets the destructor raise
    // the soft one again without privileges. The limit holds for the whole process, so an object
    // of this class should live no longer than the save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write returns an error with errno set to EFBIG. Under a limit of 8,
        // the first 8 bytes can still be written and the next write fails.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // The handler comes back after the limit, so the low limit is never in force with the
        // signal's default action.
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_ {};
    void (*oldHandler_)(int) = nullptr;
};

// Replaces the system calls of the file layer while it lives.
class FileCallsInstalled {
public:
    // SetFileCalls hands back the calls that were in force, and the destructor reinstalls them, so
    // nested objects unwind in the right order.
    explicit FileCallsInstalled(const win::TFileCalls& calls) : old_(win::SetFileCalls(calls)) {}
    ~FileCallsInstalled() { win::SetFileCalls(old_); }

private:
    win::TFileCalls old_;
};

// Fails the way the system call does, with -1 and the reason in errno, because the save's message
// must carry the text of that reason. FailingSync does the same.
ssize_t FailingWrite(int, const void*, size_t)
{
    errno = EIO;
    return -1;
}
int FailingSync(int)
{
    errno = EIO;
    return -1;
}
// Only the rename that puts a new notebook in place fails; backups still move.
int FailingReplaceRename(const char* from, const char* to)
{
    // The temporary name is the source of just the final rename, so its ending tells that step
    // from the moves of backups, which go on to the real call.
    if (std::string_view(from).ends_with(".$$$")) {
        errno = EXDEV;
        return -1;
    }
    return ::rename(from, to);
}

// A failure at each step of a save: the save raises naming the step and giving the system's
// reason, the notebook file still holds the previous notebook, and no temporary file is left.
TEST_F(NotebookFileTest, AFailedStepKeepsThePreviousFile)
{
    // Read before anything is replaced, so that a row can swap one call and keep the other two
    // real.
    const win::TFileCalls real = win::FileCalls();
    struct Case {
        const char* name;
        int count;
        std::string backupFolder;  // relative to the test folder; "" beside the file
        std::function<void(NotebookFileTest&)> fault;
        std::string step;  // a text the message must hold
        int reason = 0;    // the error whose text the message must hold; 0: any "(...)"
        // Without a value the real calls stay in place; likewise a `sizeLimit` of 0 sets no limit.
        std::optional<win::TFileCalls> calls = std::nullopt;
        rlim_t sizeLimit = 0;
    };
    const auto none = [](NotebookFileTest&) {};
    const std::vector<Case> cases = {
        {"oldest backup cannot go", 2, "",
         [](NotebookFileTest& t) {
             // With count 2, number 2 has to go before B1 can take its place. It is a folder with
             // something in it, so removing it as a file fails and the rotation stops.
             Spit(t.Path("book.qon.bak1"), "B1");
             fs::create_directories(t.folder_ / "book.qon.bak2" / "inside");
         },
         "バックアップを作成できません。"_sj},
        {"backup folder missing", 1, "missing", none, "バックアップを作成できません。"_sj, ENOENT},
        {"backup folder is a file", 1, "plain", [](NotebookFileTest& t) { Spit(t.Path("plain"), "x"); },
         "バックアップを作成できません。"_sj},
        {"temporary name taken by a folder", 1, "",
         [](NotebookFileTest& t) { fs::create_directories(t.folder_ / "book.qon.$$$" / "inside"); },
         "を保存できません。"_sj},
        {"write fails", 1, "", none, "に書き込めません。"_sj, EIO, win::TFileCalls{FailingWrite, real.fsync, real.rename}},
        {"disk full", 1, "", none, "に書き込めません。"_sj, EFBIG, std::nullopt, 8},
        {"flush fails", 1, "", none, "をディスクに書き出せません。"_sj, EIO,
         win::TFileCalls{real.write, FailingSync, real.rename}},
        {"rename fails", 0, "", none, "の名前を"_sj, EXDEV, win::TFileCalls{real.write, real.fsync, FailingReplaceRename}},
        {"rename fails after the backups", 2, "", none, "に変更できません。"_sj, EXDEV,
         win::TFileCalls{real.write, real.fsync, FailingReplaceRename}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "work");
        Save("book.qon", "old");
        const std::string oldBytes = Slurp(Path("book.qon"));
        // The fault is planted after the good save, so that there is a previous notebook to keep.
        c.fault(*this);

        try {
            // Both guards live inside the try block: unwinding puts back the real calls and the
            // old limit before the handler and the checks below run.
            std::optional<FileCallsInstalled> calls;
            if (c.calls)
                calls.emplace(*c.calls);
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            // The 4000-character title makes the notebook far larger than the 8 bytes the "disk
            // full" row allows.
            Save("book.qon", std::string(4000, 'n'), c.count, c.backupFolder.empty() ? "" : Path(c.backupFolder));
            ADD_FAILURE() << "the save reported success";
        } catch (const vcl::Exception& e) {
            // The message is in Shift-JIS and is converted for the test output alone; the searches
            // below compare the unconverted bytes.
            const std::string shown = win::SjisToQString(e.Message()).toStdString();
            EXPECT_NE(e.Message().find(c.step), std::string::npos) << shown;
            EXPECT_NE(e.Message().find("book.qon"), std::string::npos) << shown;
            const std::string reason = c.reason ? "(" + win::SystemErrorText(c.reason) + ")" : "(";
            EXPECT_NE(e.Message().find(reason), std::string::npos) << shown;
        }
        EXPECT_EQ(Slurp(Path("book.qon")), oldBytes);
        EXPECT_EQ(RootTitle(Path("book.qon")), "old");
        // Asks for a regular file and not for mere existence, because one row puts a folder under
        // the temporary name and that folder may still be there.
        EXPECT_FALSE(fs::is_regular_file(Path("book.qon.$$$")));
    }
}

TEST_F(NotebookFileTest, AFullDiskKeepsThePreviousFile)
{
    Save("book.qon", "old");
    const std::string oldBytes = Slurp(Path("book.qon"));
    Spit(Path("book.qon.bak1"), "B1");
    {
        // The inner block ends the limit before the results are checked.
        const FileSizeLimit full(8);
        EXPECT_THROW(Save("book.qon", std::string(4000, 'n'), 2), vcl::Exception);
    }
    EXPECT_EQ(Slurp(Path("book.qon")), oldBytes);
    EXPECT_EQ(RootTitle(Path("book.qon")), "old");
    EXPECT_FALSE(fs::exists(Path("book.qon.$$$")));
    // The write failed before the backups were touched.
    EXPECT_EQ(Slurp(Path("book.qon.bak1")), "B1");
    // With count 2 a rotation would have moved B1 to this name, so its absence, together with B1
    // still at number 1, shows that writing comes before rotating.
    EXPECT_FALSE(fs::exists(Path("book.qon.bak2")));
}

// The folder is not empty, so a rename cannot replace it. It must also not be taken for an old
// notebook and moved to backup 1, though the count of 3 asks for backups.
TEST_F(NotebookFileTest, ATargetThatIsAFolderIsNeverReportedSaved)
{
    fs::create_directories(folder_ / "book.qon" / "inside");
    EXPECT_THROW(Save("book.qon", "new", 3), vcl::Exception);
    EXPECT_TRUE(fs::is_directory(folder_ / "book.qon" / "inside"));
    EXPECT_FALSE(fs::exists(Path("book.qon.$$$")));
    EXPECT_FALSE(fs::exists(Path("book.qon.bak1")));
}

// What a stopped save may leave of a notebook: whole, it reads back with every record and every
// stored attachment there (an enciphered one without its password); cut anywhere inside a
// record or before the attachments, it does not.
TEST_F(NotebookFileTest, AWorkFileIsWholeOnlyWithEveryRecordAndAttachment)
{
    // Returns the bytes of a saved notebook with three nodes. Bodies of 3000 bytes make the file
    // long enough for a cut at 4000 to fall inside a body. The plain variant alone carries an
    // attachment.
    const auto write = [&](bool enciphered) {
        Tree tree("root");
        for (const char* title : {"one", "two", "three"}) {
            auto* node = static_cast<T_TreeNode*>(tree.nodes.AddChild(tree.root, title));
            node->Body = std::string(3000, *title);
        }
        if (!enciphered) {
            // The attachment's data goes into work file 1 and the node gets the same number with
            // the kInWorkFile flag, which tells the save to take the data from the work folder.
            Spit(T_NoteFile::AttachmentWorkFileName(Work(), 1), std::string(5000, 'x'));
            static_cast<T_TreeNode*>(tree.root->GetFirstChild())->AddAttachment("a.bin", 1 | R_Attach::kInWorkFile);
        }
        T_NoteFile file;
        if (enciphered)
            file.Verifier = PasswordHash("secret");
        file.SaveToFile(Path("source.qon"), {}, Work(), "", tree.root);
        return Slurp(Path("source.qon"));
    };
    const std::string plain = write(false);
    const std::string enciphered = write(true);
    const int64_t area = T_NoteFile::SkipToAttachmentArea(plain);
    // The cut below is at area - 4. A smaller or negative offset would wrap to a huge size_t,
    // substr would return the whole file, and the row would no longer test a cut.
    ASSERT_GT(area, 4);
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    };
    // The attachment's 5000 bytes stand at the end of the plain file, so taking off the last 100
    // leaves every node record whole and damages the attachment alone.
    const Case cases[] = {
        {"whole, with an attachment", plain, true},
        {"whole, enciphered", enciphered, true},
        {"cut inside the attachment's data", plain.substr(0, plain.size() - 100), false},
        {"cut inside a node's body", plain.substr(0, 4000), false},
        {"cut where the attachments start", plain.substr(0, static_cast<size_t>(area - 4)), false},
        {"enciphered, cut inside a body", enciphered.substr(0, enciphered.size() - 10), false},
        {"empty", "", false},
        {"no notebook", "not a notebook", false},
    };
    // No question is asked, a password above all.
    testsupport::ScriptedPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row overwrites the same file, so only its bytes differ between rows.
        Spit(Path("book.qon.$$$"), c.bytes);
        EXPECT_EQ(ReadsBackWhole(Path("book.qon.$$$")), c.whole);
    }
}

// The work file of a save is found beside the file the save writes (a link's target) only as a
// file of its own: a link or a folder of that name is none.
TEST_F(NotebookFileTest, ALeftWorkFileIsFoundBesideTheFileTheSaveWrites)
{
    Save("book.qon", "old");
    // A save that went through leaves no work file behind, so there is nothing to find yet.
    EXPECT_FALSE(FindLeftWorkFile(Path("book.qon")));
    fs::create_directories(folder_ / "real");
    // The notebook moves to another folder and a link takes its old name. The search starts from
    // the link but must look beside the target.
    fs::rename(Path("book.qon"), Path("real/book.qon"));
    fs::create_symlink(Path("real/book.qon"), Path("book.qon"));
    // A copy of a good notebook, so that `Whole` is expected to be true.
    Spit(Path("real/book.qon.$$$"), Slurp(Path("real/book.qon")));
    const int64_t written = 1700000000;
    // A fixed time in the past cannot be mistaken for the time at which the copy was made.
    win::SetFileTimes(Path("real/book.qon.$$$"), std::nullopt, written);

    const std::optional<R_LeftWorkFile> left = FindLeftWorkFile(Path("book.qon"));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->FileName, Path("real/book.qon.$$$"));
    EXPECT_EQ(left->LastWriteTime, written);
    EXPECT_TRUE(left->Whole);

    fs::remove(Path("real/book.qon.$$$"));
    // The link leads to a whole notebook and would pass for a good work file if it were followed,
    // so the name itself has to be examined.
    fs::create_symlink(Path("real/book.qon"), Path("real/book.qon.$$$"));
    EXPECT_FALSE(FindLeftWorkFile(Path("book.qon")));
    fs::remove(Path("real/book.qon.$$$"));
    fs::create_directories(folder_ / "real" / "book.qon.$$$");
    EXPECT_FALSE(FindLeftWorkFile(Path("book.qon")));
}

// A whole work file is kept under a name of its own beside the notebook, named by the time it
// was written, never over a file there.
TEST_F(NotebookFileTest, AKeptWorkFileTakesANameOfItsOwn)
{
    const int64_t time = 1700000000;
    const std::time_t t = time;
    char stamp[32];
    // Formatted in local time, as the expected names are, so the test holds in any time zone. The
    // text has 15 characters and fits the buffer with its terminator.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    const std::string s = stamp;
    struct Case {
        std::string notebook;
        int attempt;
        std::string kept;
    };
    // The time goes before the extension, and an attempt number is added from the second attempt
    // on, as in "-3". A dot in a folder's name, as in /n.d/book, starts no extension, and neither
    // does the leading dot of .qon, so there the addition goes at the end.
    const Case cases[] = {
        {"/n/book.qon", 1, "/n/book.recovered-" + s + ".qon"},
        {"/n/book.qon", 3, "/n/book.recovered-" + s + "-3.qon"},
        {"/n/book", 1, "/n/book.recovered-" + s},
        {"/n.d/book", 1, "/n.d/book.recovered-" + s},
        {"/n/.qon", 1, "/n/.qon.recovered-" + s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecoveredName(c.notebook, time, c.attempt), c.kept) << c.notebook << " " << c.attempt;

    Save("book.qon", "old");
    // This text is no notebook, yet the file is still found and kept: the search reports a work
    // file whether or not it is whole, and keeping it does not depend on that.
    Spit(Path("book.qon.$$$"), "newer");
    win::SetFileTimes(Path("book.qon.$$$"), std::nullopt, time);
    // Occupies the name of the first attempt, which forces the kept file to the name of the
    // second, ending in "-2".
    Spit(RecoveredName(Path("book.qon"), time), "there before");
    const std::optional<R_LeftWorkFile> left = FindLeftWorkFile(Path("book.qon"));
    ASSERT_TRUE(left);
    EXPECT_EQ(KeepLeftWorkFile(*left), RecoveredName(Path("book.qon"), time, 2));
    EXPECT_EQ(Slurp(RecoveredName(Path("book.qon"), time, 2)), "newer");
    EXPECT_EQ(Slurp(RecoveredName(Path("book.qon"), time)), "there before");
    EXPECT_FALSE(fs::exists(Path("book.qon.$$$")));
}

TEST(NotebookReadOnly, DecidedByTheModeBitsForTheUser)
{
    // Group 1000 is the primary one, 27 and 100 are supplementary; a row whose group is 100 tests
    // membership through the list.
    const win::UserIds alice{1000, 1000, {27, 100}};
    const win::UserIds root{0, 0, {}};
    struct Case {
        unsigned mode;
        uint32_t owner, group;
        bool readOnlyFs;
        // A reference, so `alice` and `root` must outlive the table.
        const win::UserIds& user;
        bool readOnly;
    };
    // One class of bits decides for an ordinary user: owner first, then group, then others. With
    // 0464 alice as the owner gets 4 and may not write although her group could; if 2000 owns the
    // file, the group's 6 applies and she may. For the superuser a write bit in any class is
    // enough: 0020 is writable, 0004 is not. A read-only file system outweighs all bits.
    const Case cases[] = {
        {0644, 1000, 1000, false, alice, false},
        {0444, 1000, 1000, false, alice, true},
        {0464, 1000, 1000, false, alice, true},   // the owner's bit rules for the owner
        {0464, 2000, 1000, false, alice, false},  // primary group
        {0464, 2000, 100, false, alice, false},   // supplementary group
        {0644, 2000, 100, false, alice, true},
        {0646, 2000, 3000, false, alice, false},  // others
        {0664, 2000, 3000, false, alice, true},
        {0644, 1000, 1000, true, alice, true},    // read-only file system
        {0444, 1000, 1000, false, root, true},    // the superuser: nobody may write it
        {0400, 0, 0, false, root, true},
        {0200, 1000, 1000, false, root, false},
        {0004, 1000, 1000, false, root, true},
        {0020, 1000, 1000, false, root, false},
        {0644, 0, 0, true, root, true},
    };
    for (const Case& c : cases) {
        win::FileStatus status;
        status.mode = c.mode;
        status.owner = c.owner;
        status.group = c.group;
        status.readOnlyFileSystem = c.readOnlyFs;
        EXPECT_EQ(IsReadOnlyFor(status, c.user), c.readOnly)
            << std::oct << c.mode << std::dec << " owner " << c.owner << " group " << c.group << " user " << c.user.user;
    }
}

TEST_F(NotebookFileTest, ReadOnlyNotebookFollowsTheFilesBits)
{
    Spit(Path("book.qon"), "x");
    // With no write bit at all the file counts as read-only even for the superuser, so the result
    // does not depend on who runs the test.
    fs::permissions(Path("book.qon"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(IsReadOnlyNotebook(Path("book.qon")));
    fs::permissions(Path("book.qon"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(IsReadOnlyNotebook(Path("book.qon")));
    // A file that does not exist is not read-only.
    EXPECT_FALSE(IsReadOnlyNotebook(Path("missing.qon")));
}

TEST_F(NotebookFileTest, RewrittenTellsAChangedFileFromAnUnchangedOne)
{
    struct Case {
        const char* name;
        std::function<void(NotebookFileTest&)> change;
        bool rewritten;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](NotebookFileTest&) {}, false},
        {"read", [](NotebookFileTest& t) { Slurp(t.Path("book.qon")); }, false},
        {"rewritten in place, same size",
         [](NotebookFileTest& t) {
             // Opening for both reading and writing does not truncate, so the file keeps its
             // identity and its size of 6 bytes; only its times can give the change away.
             std::fstream f(t.Path("book.qon"), std::ios::in | std::ios::out | std::ios::binary);
             f.write("ABCDEF", 6);
         },
         true},
        {"replaced by rename",
         [](NotebookFileTest& t) {
             // The content and size are the same as before, but the rename puts a different file
             // under the name.
             Spit(t.Path("other"), "abcdef");
             fs::rename(t.Path("other"), t.Path("book.qon"));
         },
         true},
        {"touched",
         [](NotebookFileTest& t) {
             fs::last_write_time(t.Path("book.qon"), fs::last_write_time(t.Path("book.qon")) + std::chrono::seconds(1));
         },
         true},
        {"removed", [](NotebookFileTest& t) { fs::remove(t.Path("book.qon")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, since the one before may have replaced or removed the file,
        // and then stamped in that fresh state.
        Spit(Path("book.qon"), "abcdef");
        const auto stamp = RecordFileStamp(Path("book.qon"));
        ASSERT_TRUE(stamp);
        c.change(*this);
        EXPECT_EQ(FileRewritten(Path("book.qon"), stamp), c.rewritten);
    }
    // The last row removed the file. With a stamp that counts as rewritten, but with none recorded
    // there is nothing to compare and the answer is no.
    EXPECT_FALSE(FileRewritten(Path("book.qon"), std::nullopt));
}

TEST_F(NotebookFileTest, ShareLockHoldsTheFileItLoaded)
{
    Spit(Path("book.qon"), "first");
    T_ShareLock lock;
    // A missing file is reported by the return value and leaves the lock closed, so the same
    // object can be used for the next Open.
    EXPECT_FALSE(lock.Open(Path("missing.qon")));
    EXPECT_FALSE(lock.IsOpen());
    ASSERT_TRUE(lock.Open(Path("book.qon")));
    // Opening while a file is held is a caller's error and throws instead of silently letting go
    // of the held file.
    EXPECT_THROW(lock.Open(Path("book.qon")), std::logic_error);
    // A save by another program that replaces the file leaves the held one readable as it was.
    Spit(Path("other"), "second!");
    // The rename takes the name away from the first file, but an open file lives on until it is
    // closed, so the lock still reads "first" and not "second!".
    fs::rename(Path("other"), Path("book.qon"));
    EXPECT_EQ(lock.File()->ReadAll(), "first");
    lock.Close();
    EXPECT_FALSE(lock.IsOpen());
    // Once closed, the lock can be opened again, now on the file that took over the name.
    EXPECT_TRUE(lock.Open(Path("book.qon")));
}

} // namespace
} // namespace orrelin
