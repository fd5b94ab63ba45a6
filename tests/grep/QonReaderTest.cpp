/*
 * Checks what the notebook reader hands over and how it ends on plain, enciphered, damaged and
 * foreign input. Notebooks are built in memory, by the fixture or record by record, and mostly
 * pass through Read, which sets the handlers, runs SearchBytes and gathers nodes, outcome and
 * message. Handlers must be set before the search, and outcome and message are taken after it. The
 * return value is separate from the outcome: it stays true for skipped, foreign, damaged and
 * missing files, and turns false when a node handler asks to stop.
 */
#include "grep/QonReader.h"

#include "GrepFixture.h"
#include "storage/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrelin::grep {
namespace {

using namespace win::literals;
using grepfixture::NodePlan;
using TOutcome = T_QonFile::TOutcome;

// Puts the length in bytes before the content, as four bytes with the lowest first: 1000 is 0x3E8
// and becomes E8 03 00 00. The braces build the string from single characters, so zero bytes in
// the length are kept.
std::string Record(std::string_view bytes)
{
    const auto n = static_cast<uint32_t>(bytes.size());
    std::string out{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                    static_cast<char>(n >> 24)};
    return out + std::string(bytes);
}

std::string Magic() { return std::string(kNoteFileMagic); }

// A notebook written by hand: (header, body) per node.
std::string HandMade(const std::vector<std::pair<std::string, std::string>>& nodes)
{
    // The first record after the magic describes the whole file. It has no password key here, so
    // the nodes are read as plain text.
    std::string file = Magic() + Record("version=313\r\n");
    for (const auto& [header, body] : nodes)
        file += Record(header) + Record(body);
    return file;
}

// What one run of the reader gave; asked counts the calls of the password handler.
struct Reading {
    std::vector<R_NodeItem> nodes;
    bool result = true;
    TOutcome outcome = TOutcome::Read;
    std::string message;
    int asked = 0;
};

// Reads `bytes`, answering password questions from `answers` in turn (an empty one skips).
Reading Read(std::string_view bytes, R_FileData& settings, std::vector<std::string> answers = {},
             bool skipAll = false)
{
    Reading r;
    T_QonFile file;
    // Stores a copy of the node and leaves the stop flag alone, so reading goes on to the end.
    file.OnNode = [&](T_QonFile&, R_NodeItem& node, bool&) { r.nodes.push_back(node); };
    // With no answers and no skipAll the handler stays unset, which is how the case without a
    // handler is tested.
    if (!answers.empty() || skipAll)
        file.OnPassword = [&](T_QonFile&, const std::string&, bool& all, std::string& password, const std::string&) {
            // Once the answers run out an empty one is given, which skips the file, so a password
            // that does not fit cannot make the questions go on forever.
            password = static_cast<size_t>(r.asked) < answers.size() ? answers[static_cast<size_t>(r.asked)] : "";
            all = skipAll;
            ++r.asked;
        };
    r.result = file.SearchBytes(bytes, settings);
    r.outcome = file.Outcome();
    r.message = file.Message();
    return r;
}

// Level, title, whether the node is plain text (TXT) or not (RTF), and text. The fixture puts an
// RTF root node in front, so reading gives five nodes and "a" has index 1.
const std::vector<NodePlan> kTree = {
    {1, "a", true, "first"},
    {2, "b", false, "日本語のテキスト"_sj},
    {3, "深い"_sj, true, "deep\r\ntext"},
    {1, "c", true, "last"},
};

TEST(QonReaderTest, NodesComeWithTitlesPathsAndPlainTextWithAndWithoutPassword)
{
    for (const std::string& password : {std::string(), "秘密"_sj}) {
        SCOPED_TRACE(password.empty() ? "plain" : "enciphered");
        std::vector<grepfixture::ModelNode> model;
        const std::string bytes = grepfixture::NotebookBytes(kTree, password, &model);
        R_FileData settings;
        // The plain run passes one empty answer, so a handler is set there too and must not be
        // called.
        const Reading r = Read(bytes, settings, {password});
        EXPECT_EQ(r.outcome, TOutcome::Read);
        EXPECT_EQ(r.asked, password.empty() ? 0 : 1);
        // Has to be fatal, since the loop indexes the nodes by the size of the model.
        ASSERT_EQ(r.nodes.size(), model.size());
        for (size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(r.nodes[i].Title, model[i].title) << i;
            EXPECT_EQ(r.nodes[i].Path, model[i].path) << i;
            EXPECT_EQ(r.nodes[i].Text, model[i].text) << i;
        }
        // A path names the nodes above, without the root and without the node itself.
        EXPECT_EQ(r.nodes[3].Path, "\\a\\b");
    }
}

TEST(QonReaderTest, DocumentTypesChooseTheNodesHandedOver)
{
    const std::string bytes = grepfixture::NotebookBytes(kTree, "");
    struct Case {
        TDocTypes types;
        std::vector<std::string> titles;
    };
    // A node left out still counts for the tree: "深い" arrives in the first case although its
    // parent "b" is RTF.
    const Case cases[] = {
        {{TDocType::eDOC_TXT}, {"a", "深い"_sj, "c"}},
        {{TDocType::eDOC_RTF}, {"ルート"_sj, "b"}},
        {{TDocType::eDOC_RTF, TDocType::eDOC_TXT}, {"ルート"_sj, "a", "b", "深い"_sj, "c"}},
    };
    for (const Case& c : cases) {
        R_FileData settings;
        settings.DocTypes = c.types;
        const Reading r = Read(bytes, settings);
        std::vector<std::string> titles;
        for (const R_NodeItem& node : r.nodes)
            titles.push_back(node.Title);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(QonReaderTest, PasswordsDefaultAskedRetriedSkipped)
{
    const std::string bytes = grepfixture::NotebookBytes(kTree, "pw");
    struct Case {
        const char* name;
        std::string defaultPassword;
        std::vector<std::string> answers;
        bool skipAll;
        int asked;
        TOutcome outcome;
        bool skipSet;
    };
    // The default password is tried first and does not count as a question. With the answers x, y
    // and pw the handler runs three times and the third opens the file; an empty answer gives up
    // at once.
    const Case cases[] = {
        {"default opens without asking", "pw", {}, false, 0, TOutcome::Read, false},
        {"another default asks", "other", {"pw"}, false, 1, TOutcome::Read, false},
        {"wrong answers are asked again", "", {"x", "y", "pw"}, false, 3, TOutcome::Read, false},
        {"an empty answer skips the file", "", {"x", ""}, false, 2, TOutcome::PasswordSkipped, false},
        {"skip all marks the settings", "", {""}, true, 1, TOutcome::PasswordSkipped, true},
        {"no handler skips", "", {}, false, 0, TOutcome::PasswordSkipped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R_FileData settings;
        settings.DefaultPassword = c.defaultPassword;
        const Reading r = Read(bytes, settings, c.answers, c.skipAll);
        EXPECT_EQ(r.asked, c.asked);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(settings.SkipPassword, c.skipSet);
        EXPECT_EQ(r.nodes.empty(), c.outcome != TOutcome::Read);
        // A skipped file leaves a message, a file that was read leaves none.
        EXPECT_EQ(r.message.empty(), c.outcome == TOutcome::Read);
        // Skipping a file must not end a search over several files.
        EXPECT_TRUE(r.result);
    }
    // Once skipping is chosen, later files are skipped without a question.
    R_FileData settings;
    // The answer below would open the file, so zero questions show that the flag is obeyed before
    // the handler is called.
    settings.SkipPassword = true;
    const Reading r = Read(bytes, settings, {"pw"});
    EXPECT_EQ(r.asked, 0);
    EXPECT_EQ(r.outcome, TOutcome::PasswordSkipped);
}

TEST(QonReaderTest, AnEmptyPasswordValueMeansNoCipher)
{
    // The password key is present but empty. No handler is set, so taking this for a cipher would
    // skip the file and give no node.
    std::string bytes = Magic() + Record("version=313\r\npassword=\r\n") + Record("level=0\r\ntext=root\r\ndoctype=TXT\r\n") +
                        Record("body");
    R_FileData settings;
    const Reading r = Read(bytes, settings);
    ASSERT_EQ(r.nodes.size(), 1u);
    EXPECT_EQ(r.nodes[0].Text, "body");
}

TEST(QonReaderTest, FilesThatAreNoNotebooksGiveNothingAndNoMessage)
{
    // The third case continues with a well-formed record, so its leading bytes alone must rule it
    // out. The zero byte is added as a string of length one because a literal would end there.
    const std::string cases[] = {"", "Orrelin3", "Orrelin4" + std::string(1, '\0') + Record("x"), "plain text file"};
    for (const std::string& bytes : cases) {
        R_FileData settings;
        const Reading r = Read(bytes, settings);
        EXPECT_TRUE(r.nodes.empty());
        EXPECT_EQ(r.outcome, TOutcome::NotNotebook);
        EXPECT_TRUE(r.message.empty());
        EXPECT_TRUE(r.result);
    }
}

TEST(QonReaderTest, LevelsThatJumpOrRunOutOfRangeAreClamped)
{
    // A level may go at most one below the node before it. After "a" at level 1, the 5 counts as
    // 2; after "under" at 3, the largest 32-bit integer counts as 4. A negative level, like an
    // unreadable one, leaves the path as it was, and "back" shows that a valid level climbs up
    // again.
    const std::string bytes = HandMade({
        {"level=0\r\ntext=root\r\ndoctype=TXT\r\n", ""},
        {"level=1\r\ntext=a\r\ndoctype=TXT\r\n", ""},
        {"level=5\r\ntext=jump\r\ndoctype=TXT\r\n", ""},       // below a, as the file gives no b, c, d
        {"level=3\r\ntext=under\r\ndoctype=TXT\r\n", ""},      // below jump
        {"level=2147483647\r\ntext=huge\r\ndoctype=TXT\r\n", ""},
        {"level=99999999999\r\ntext=nan\r\ndoctype=TXT\r\n", ""},  // no integer: the path stays
        {"level=-3\r\ntext=neg\r\ndoctype=TXT\r\n", ""},
        {"level=2\r\ntext=back\r\ndoctype=TXT\r\n", ""},
    });
    R_FileData settings;
    const Reading r = Read(bytes, settings);
    ASSERT_EQ(r.outcome, TOutcome::Read);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"root", ""},           {"a", ""},
        {"jump", "\\a"},        {"under", "\\a\\jump"},
        {"huge", "\\a\\jump\\under"}, {"nan", "\\a\\jump\\under"},
        {"neg", "\\a\\jump\\under"},  {"back", "\\a"},
    };
    ASSERT_EQ(r.nodes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.nodes[i].Title, expected[i].first);
        EXPECT_EQ(r.nodes[i].Path, expected[i].second) << expected[i].first;
    }
}

TEST(QonReaderTest, ARecordPastTheEndStopsTheFileWithAMessage)
{
    std::string bytes = HandMade({{"level=0\r\ntext=root\r\ndoctype=TXT\r\n", "first"}});
    const std::string header = "level=1\r\ntext=cut\r\ndoctype=TXT\r\n";
    // Only five bytes follow the promised length, so "cut" has a header but no complete body and
    // is not handed over.
    bytes += Record(header) + std::string{'\xE8', '\x03', '\0', '\0'} + "short";  // 1000 bytes promised
    R_FileData settings;
    const Reading r = Read(bytes, settings);
    EXPECT_EQ(r.outcome, TOutcome::Failed);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(r.result);
    // The node completed before the damage has already been delivered and stays.
    ASSERT_EQ(r.nodes.size(), 1u);
    EXPECT_EQ(r.nodes[0].Text, "first");
}

TEST(QonReaderTest, ReadingStopsAtTheRecordBeforeTheAttachments)
{
    std::string bytes = HandMade({{"level=0\r\ntext=root\r\ndoctype=TXT\r\n", "body"}});
    // An empty record in the place of a header ends the nodes, while an empty body does not. The
    // last record looks like a node header and would add a second node if reading went on.
    bytes += Record("") + Record("AttachFile=x\r\n") + Record("level=1\r\ntext=not a node\r\n");
    R_FileData settings;
    const Reading r = Read(bytes, settings);
    EXPECT_EQ(r.outcome, TOutcome::Read);
    ASSERT_EQ(r.nodes.size(), 1u);
}

TEST(QonReaderTest, AHandlerThatStopsEndsTheFileWithFalse)
{
    const std::string bytes = grepfixture::NotebookBytes(kTree, "");
    R_FileData settings;
    T_QonFile file;
    int seen = 0;
    // Sets stop to the result of the comparison: false on the first node, true on the second. The
    // tree has five nodes, so a count of 2 shows that none came after the stop.
    file.OnNode = [&](T_QonFile&, R_NodeItem&, bool& stop) { stop = ++seen == 2; };
    EXPECT_FALSE(file.SearchBytes(bytes, settings));
    EXPECT_EQ(seen, 2);
}

TEST(QonReaderTest, MissingFilesGoOnQuietly)
{
    T_QonFile file;
    R_FileData settings;
    // A missing file has its own outcome and returns true without a message, so a search can move
    // on.
    EXPECT_TRUE(file.SearchFile("/nonexistent/folder/x.qon", settings));
    EXPECT_EQ(file.Outcome(), TOutcome::Missing);
    EXPECT_TRUE(file.Message().empty());
}

} // namespace
} // namespace orrelin::grep
