/*
 * Looks up a mail by its Message-ID in the index files of a mail client's data folder and passes
 * the place found to that client through a shared memory block. The tests build up from the bytes
 * of one index, through Locate walking a folder tree, to OpenMail, which locates the mail, writes
 * the request and then starts the client. The fixture builds the tree before each test and removes
 * the block afterwards. Programs are started through a callback, which the tests replace with one
 * that records the name or does nothing, so no client runs.
 */
#include "pages/Becky.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "platform/win/MailBlock.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace win::literals;

namespace {

using orrelin::R_MailClient;
using orrelin::T_Becky;
namespace fs = std::filesystem;

// One index line: six fields before the Message-ID, the index in the second.
std::string IndexLine(const std::string& index, const std::string& id, const std::string& end = "\r\n")
{
    // Fields are separated by 0x01, and exactly six separators stand before the id. The pieces are
    // joined at run time because a digit written straight after \x01 would become part of the
    // escape.
    return "100\x01" + index + "\x01" + "3\x01" + "4\x01" + "5\x01" + "6\x01" + id + "\x01" + "tail" + end;
}

struct FieldCase {
    const char* name;
    std::string buffer;
    std::string id;
    std::string expected;
};

TEST(BeckyIndex, TheSecondFieldOfALineWithExactlySixSeparatorsBeforeTheHit)
{
    const std::string id = "<a@b>";
    // Separators are counted from the start of the line to the hit, and only a count of six is
    // accepted. In the row with the bad line the first hit has two before it, so the search goes
    // on and takes 77 from the next line. The answer is "?" and the second field, but an empty
    // field gives an empty answer, not a lone "?".
    const std::vector<FieldCase> cases = {
        {"first line", IndexLine("11", id) + IndexLine("22", "<x@y>"), id, "?11"},
        {"last line without a line end", IndexLine("22", "<x@y>") + IndexLine("33", id, ""), id, "?33"},
        {"LF and CR line ends", IndexLine("1", "<p>", "\n") + IndexLine("44", id, "\r"), id, "?44"},
        {"a seventh separator after the id still counts", IndexLine("55", id + "\x01more"), id, "?55"},
        {"seven separators before the hit", "x\x01" + IndexLine("66", id), id, ""},
        {"five separators before the hit", "1\x01" "2\x01" "3\x01" "4\x01" "5\x01" + id + "\r\n", id, ""},
        {"a bad line is skipped, the next good one found",
         "1\x01" "2\x01" + id + "\r\n" + IndexLine("77", id), id, "?77"},
        {"at the very start of the file, fields all empty", "\x01\x01\x01\x01\x01\x01" + id, id, ""},
        // A hit that starts before the pattern's length, on a first line whose first field is
        // empty, is still the mail.
        {"at the very start, short fields", "\x01" "9\x01\x01\x01\x01\x01<abcdefgh@example.jp>",
         "<abcdefgh@example.jp>", "?9"},
        {"missing", IndexLine("1", "<z@z>"), id, ""},
        {"empty file", "", id, ""},
        {"separators only", std::string(40, '\x01'), id, ""},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(T_Becky::FindInIndexBytes(c.buffer, c.id), c.expected) << c.name;
}

TEST(BeckyIndex, FieldOfHitNeverReadsOutsideTheBuffer)
{
    // An offset past the end is treated as the end of the buffer. "abc" holds no separators there
    // and gives nothing, while the third buffer holds six and gives its second field, 7. The "?"
    // is not part of this result; FindInIndexBytes adds it.
    EXPECT_EQ(T_Becky::IndexFieldOfHit("", 0), "");
    EXPECT_EQ(T_Becky::IndexFieldOfHit("abc", 99), "");
    EXPECT_EQ(T_Becky::IndexFieldOfHit("\x01" "7\x01\x01\x01\x01\x01", 99), "7");
}

// A data folder of the mail client, with index files in nested and Japanese-named folders.
class BeckyLocate : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root;
    // The process id keeps test runs at the same time from sharing one block.
    std::string blockName = "/orrelin-becky-test-" + std::to_string(::getpid());
    // Programs that OpenMail asked to start, in order, filled by the callbacks of the tests.
    std::vector<std::string> started;

    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
        root = fs::path(dir.path().toStdString()) / "data";
        fs::create_directories(root / "1234abcd.mb" / "Inbox");
        fs::create_directories(root / "1234abcd.mb" / "Inbox" / "Sub");
        fs::create_directories(root / "1234abcd.mb" / "受信箱");
        fs::create_directories(root / "empty");
        testsupport::Spit(root / "1234abcd.mb" / "Inbox" / "Folder.idx",
                          IndexLine("10", "<in@box>") + IndexLine("11", "<dup@x>"));
        // The index files are spelled in three ways, so the walk must match their name without
        // regard to case.
        testsupport::Spit(root / "1234abcd.mb" / "Inbox" / "Sub" / "FOLDER.IDX", IndexLine("20", "<deep@x>"));
        testsupport::Spit(root / "1234abcd.mb" / "受信箱" / "folder.idx", IndexLine("30", "<jp@x>"));
        // Too few separators for a valid line; the walk must get past such a file without an
        // error.
        testsupport::Spit(root / "empty" / "Folder.idx", "garbage\x01\x01\r\n\x01");
        // Holds an id that Inbox has too, so a walk that read other files could answer 99 instead
        // of 10.
        testsupport::Spit(root / "notes.txt", IndexLine("99", "<in@box>"));  // not an index file
    }
    // A shared memory object outlives its process until it is unlinked. In tests that never made
    // the block the call just fails, and the result is ignored.
    void TearDown() override { ::shm_unlink(blockName.c_str()); }

    // A locator that writes and starts nothing of its own.
    T_Becky Locator(std::string dataDir) const
    {
        return T_Becky(R_MailClient{std::move(dataDir), ""}, orrelin::ProcessMailBlock(),
                       [](const std::string&) { return false; });
    }

    std::string Data() const { return win::SjisPath(QByteArray::fromStdString(root.string())); }
};

TEST_F(BeckyLocate, FindsTheMailAndAnswersItsFolderTheClientsWay)
{
    // The answer is the folder relative to the data folder, with backslashes, then "?" and the
    // index. An id without a leading "<" is put in angle brackets first. "<in@box" already has
    // one, so it is searched as given and still hits the start of "<in@box>".
    struct Case {
        const char* id;
        std::string expected;
    } cases[] = {
        {"in@box", "1234abcd.mb\\Inbox\\?10"},
        {"<in@box>", "1234abcd.mb\\Inbox\\?10"},
        {"deep@x", "1234abcd.mb\\Inbox\\Sub\\?20"},
        {"jp@x", "1234abcd.mb\\"_sj + "受信箱"_sj + "\\?30"},
        {"nowhere@x", ""},
        {"", ""},
        {"<in@box", "1234abcd.mb\\Inbox\\?10"},  // given with "<" it is searched unchanged
    };
    T_Becky becky = Locator(Data());
    for (const Case& c : cases)
        EXPECT_EQ(becky.Locate(c.id), c.expected) << c.id;
}

TEST_F(BeckyLocate, TheDataFolderComesFromTheObjectOrTheSettings)
{
    T_Becky unset = Locator("");
    EXPECT_EQ(unset.Locate("in@box"), "");
    // The folder is read at each call, so setting it after construction is enough. The slash at
    // its end must not leave a trace in the relative path.
    unset.DataFolder = Data() + "/";
    EXPECT_EQ(unset.Locate("in@box"), "1234abcd.mb\\Inbox\\?10");

    // A folder that does not exist counts as mail not found and raises nothing.
    T_Becky missing = Locator(Data() + "/gone");
    EXPECT_EQ(missing.Locate("in@box"), "");
}

TEST_F(BeckyLocate, ALinkLoopInTheDataFolderEndsTheWalk)
{
    // The link points back to the root, so following it would lead through empty/loop/empty/loop
    // without end. An id that is nowhere forces the whole tree to be walked; the second lookup
    // shows that real subfolders are still searched.
    fs::create_directory_symlink(root, root / "empty" / "loop");
    T_Becky becky = Locator(Data());
    EXPECT_EQ(becky.Locate("nowhere@x"), "");
    EXPECT_FALSE(becky.Locate("deep@x").empty());
}

TEST_F(BeckyLocate, AnUnreadableIndexFileRaisesTheFileError)
{
    // File permissions don't stop root, so the read would succeed and nothing would be raised.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const fs::path idx = root / "1234abcd.mb" / "Inbox" / "Folder.idx";
    fs::permissions(idx, fs::perms::none);
    T_Becky becky = Locator(Data());
    // A file that can't be read must not look like a mail that isn't there, hence an exception and
    // not an empty result.
    EXPECT_THROW(T_Becky::FindInIndexFile(win::SjisPath(QByteArray::fromStdString(idx.string())), "<in@box>"),
                 vcl::Exception);
    fs::permissions(idx, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BeckyLocate, OpenMailWritesTheRequestAndStartsTheFirstItemOfTheCommand)
{
    win::TMailBlockWriter block(blockName);
    // The first item of the command is quoted, so the space in "mail client" does not end it. The
    // callback gets the path without its quotes and without the arguments after it.
    T_Becky becky(R_MailClient{Data(), "\"/opt/mail client/B2\" -x,\"y\""}, block,
                  [this](const std::string& program) {
                      started.push_back(program);
                      return true;
                  });
    EXPECT_EQ(becky.OpenMail("deep@x"), "1234abcd.mb\\Inbox\\Sub\\?20");
    // The reader opens the block by name, as a separate client would, and so checks what was
    // really written.
    EXPECT_EQ(win::TMailBlockReader(blockName).Request().value_or(""), "1234abcd.mb\\Inbox\\Sub\\?20");
    EXPECT_EQ(started, std::vector<std::string>{"/opt/mail client/B2"});

    // Not found: nothing written over the waiting request, nothing started.
    EXPECT_EQ(becky.OpenMail("nowhere@x"), "");
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(win::TMailBlockReader(blockName).Request().value_or(""), "1234abcd.mb\\Inbox\\Sub\\?20");
}

TEST_F(BeckyLocate, WithoutACommandTheRequestWaitsInTheBlock)
{
    win::TMailBlockWriter block(blockName);
    // The callback would record any start, so an empty list proves that an empty command starts
    // nothing. The place is still returned and the request stays readable.
    T_Becky becky(R_MailClient{Data(), ""}, block, [this](const std::string& program) {
        started.push_back(program);
        return true;
    });
    EXPECT_EQ(becky.OpenMail("in@box"), "1234abcd.mb\\Inbox\\?10");
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(win::TMailBlockReader(blockName).Request().value_or(""), "1234abcd.mb\\Inbox\\?10");
}

TEST_F(BeckyLocate, ARequestThatDoesNotFitTheBlockIsRefusedNotCut)
{
    // Six names of 200 letters make a relative path of more than 1200 characters, while each name
    // alone stays below the usual limit of 255 bytes.
    std::string longName(200, 'f');
    fs::path deep = root;
    for (int i = 0; i < 6; ++i)
        deep /= longName;
    fs::create_directories(deep);
    testsupport::Spit(deep / "Folder.idx", IndexLine("1", "<long@x>"));

    win::TMailBlockWriter block(blockName);
    // An earlier request has to be in the block to show that the refused one leaves it whole,
    // neither cleared nor partly overwritten.
    ASSERT_TRUE(block.Write("old\\?1"));
    T_Becky becky(R_MailClient{Data(), "/bin/true"}, block, [this](const std::string& program) {
        started.push_back(program);
        return true;
    });
    // The write comes before the start, so when it fails the client isn't started to read an old
    // request.
    EXPECT_THROW(becky.OpenMail("long@x"), vcl::Exception);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(win::TMailBlockReader(blockName).Request().value_or(""), "old\\?1");
}

} // namespace
