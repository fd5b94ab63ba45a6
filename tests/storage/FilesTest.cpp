/*
 * Checks the notebook file format from both sides, in memory and on disk. Most tests build a Tree,
 * write it with one T_NoteFile, load it into a second Tree with another and compare the two with
 * ExpectSameTrees; Record and HandMade build files byte by byte instead, so that the reader is
 * held to the format and not to the writer. Attachment bytes wait in a work folder until
 * SaveNotebookFile takes them into the notebook, renumbers the tree's attachments and removes the
 * work files. Further tests cover attachment names, abandoned work folders and the notebook read
 * before its page exists.
 */
#include "storage/Files.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Digest.h"
#include "storage/AscCrypt.h"
#include "storage/FilesDetail.h"
#include "storage/NotebookPreload.h"
#include "support/FileBytes.h"
#include "support/FolderHolder.h"
#include "support/ShortFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrelin {
namespace {

using namespace win::literals;
namespace fs = std::filesystem;

// A headless notebook tree: the container with the notebook's node factory and a root "ルート".
struct Tree {
    // Declared before nodes, so that it outlives the nodes whose factory is made from it.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;

    Tree()
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = Add(nullptr, "ルート"_sj);
    }
    // The cast holds because the constructor sets the node factory before the first node is added.
    // A null parent gives a top node.
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title)
    {
        return static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
    }
};

// One record of the format: a 32-bit length, low byte first, then the bytes. "abc" becomes 03 00
// 00 00 61 62 63, and an empty record is just four zero bytes, the same as the zero word that ends
// the node records.
std::string Record(std::string_view bytes)
{
    std::string out;
    const auto n = static_cast<uint32_t>(bytes.size());
    out.push_back(static_cast<char>(n));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n >> 16));
    out.push_back(static_cast<char>(n >> 24));
    out.append(bytes);
    return out;
}

std::string Magic() { return std::string(kNoteFileMagic); }

// A notebook written by hand: header keys, then (header, body) per node.
std::string HandMade(const std::vector<std::pair<std::string, std::string>>& nodes, const std::string& header = "version=313\r\n")
{
    // No zero word is added behind the last node, so the reader has to stop at the end of the
    // bytes, and no attachment area follows.
    std::string file = Magic() + Record(header);
    for (const auto& [h, body] : nodes)
        file += Record(h) + Record(body);
    return file;
}

using testsupport::Slurp;
using testsupport::Spit;

// Everything a notebook file stores of a node, for comparing trees.
std::string Describe(const T_TreeNode& n, bool withNumbers)
{
    // The title comes first, so that ExpectSameTrees can cut it off the front. The body enters
    // with its length only; its bytes are compared separately, which keeps the message of a failed
    // check readable.
    std::string s = n.Text() + "|" + std::to_string(n.ImageIndex()) + "|" + std::to_string(n.SelectedIndex()) + "|" +
                    std::to_string(n.Mark) + "|" + std::to_string(n.OverlayIndex()) + "|" + n.Ext + "|" +
                    std::to_string(n.DocType) + "|" + std::to_string(n.EditColor) + "|" + std::to_string(n.FontColor) +
                    "|" + std::to_string(n.KeepIndex) + "|" + std::to_string(n.ReadOnly) + "|" +
                    std::to_string(n.StateFlags) + "|" + std::to_string(n.NodeDate.Progress) + "|" +
                    std::to_string(n.CaretData.SelStart) + "|" + std::to_string(n.CaretData.TopRow) + "|" +
                    std::to_string(n.Count()) + "|" + std::to_string(n.Body.Text().size()) + "|";
    for (const auto& d : n.NodeDate.Dates)
        s += d + ",";
    for (int m : n.LineMarks)
        s += std::to_string(m) + ";";
    // The numbers can be left out, for trees whose attachments were numbered differently.
    for (const auto& a : n.Attachments)
        s += a.FileName + (withNumbers ? "#" + std::to_string(a.Number) : std::string()) + ";";
    return s;
}

// A fatal check in here ends this function and not the calling test. The walk stops as soon as one
// side runs out; a node that one tree has more still shows, because Describe includes each node's
// number of children.
void ExpectSameTrees(T_TreeNode* a, T_TreeNode* b, bool withNumbers = true)
{
    vcl::TTreeNode* x = a;
    vcl::TTreeNode* y = b;
    int count = 0;
    // Walk both subtrees in pre-order; the roots' titles may differ (the root keeps its own).
    while (x && y && (count == 0 || (x->HasAsParent(a) && y->HasAsParent(b)))) {
        auto* nx = static_cast<T_TreeNode*>(x);
        auto* ny = static_cast<T_TreeNode*>(y);
        std::string dx = Describe(*nx, withNumbers), dy = Describe(*ny, withNumbers);
        // With the title's bytes dropped, "ルート|2|..." leaves "|2|...", so the fields of two
        // differently named roots can be compared.
        if (count == 0) {
            dx = dx.substr(nx->Text().size());
            dy = dy.substr(ny->Text().size());
        }
        ASSERT_EQ(dx, dy) << "node " << count;
        ASSERT_EQ(nx->Body.Text(), ny->Body.Text()) << "node " << count;
        x = x->GetNext();
        y = y->GetNext();
        ++count;
    }
}

// These options bring the optional fields into play: marks, the read-only state, line marks and
// the expanded state. A comparison of whole trees needs them when writing and when reading.
const TSysOptions kAllOptions{TSysOption::eSYS_SAVE_MARK, TSysOption::eSYS_SAVENODEREADONLY,
                              TSysOption::eSYS_SAVELINEMARK, TSysOption::eSYS_KEEPNODE};

// Appends whole words until the length is reached, so no double-byte character is cut and the text
// may be a few bytes longer than asked: 10 bytes can become twice "日本語", which is 12. Among the
// words are characters whose second byte is 0x5C, half-width kana, line ends and an RTF group.
std::string RandomJapanese(std::mt19937& random, size_t length)
{
    static const std::vector<std::string> words = {
        "日本語"_sj, "ノート"_sj, "テキスト"_sj, "abc", "123", " ", "\r\n", "表示"_sj, "ｶﾅ"_sj, "\t", "ソ"_sj, "{\\b x}",
    };
    std::string text;
    while (text.size() < length)
        text += words[random() % words.size()];
    return text;
}

// A random tree below `root`: deep runs and wide fans, rich and plain bodies, every stored field.
void FillRandomTree(Tree& tree, uint32_t seed, int count)
{
    // The generator's numbers are fixed by the C++ standard, so a seed gives the same tree in each
    // run. Adding or moving a draw changes everything drawn after it.
    std::mt19937 random(seed);
    std::vector<T_TreeNode*> all{tree.root};
    for (int i = 0; i < count; ++i) {
        // One time in four the parent is the node added last, which grows long chains; otherwise
        // it is any node so far, which gives wide fans. The root is in the list from the start, so
        // the list is not empty.
        T_TreeNode* parent = random() % 4 == 0 ? all.back() : all[random() % all.size()];
        std::string title = "ノード"_sj + std::to_string(i) + RandomJapanese(random, random() % 12);
        // A title is stored on one header line, where the writer turns line breaks into blanks, so
        // a title with a break would not read back equal.
        std::replace(title.begin(), title.end(), '\r', '_');
        std::replace(title.begin(), title.end(), '\n', '_');
        T_TreeNode* node = tree.Add(parent, title);
        node->DocType = static_cast<uint8_t>(random() % 2);
        node->SetImageIndex(static_cast<int>(random() % 24));
        node->SetSelectedIndex(node->ImageIndex());
        node->SetMark(static_cast<uint8_t>(random() % 4));
        node->Ext = node->DocType ? "txt" : "";
        node->EditColor = random() % 3 ? vcl::clWindow : static_cast<vcl::TColor>(random() & 0xFFFFFF);
        node->FontColor = random() % 3 ? vcl::clWindowText : vcl::clRed;
        // Four nodes in five keep -1, which is also what a node without the key gets.
        node->KeepIndex = random() % 5 ? -1 : static_cast<int32_t>(random() % 9);
        node->ReadOnly = random() % 7 == 0;
        node->StateFlags = static_cast<uint8_t>(random() % 8);
        if (random() % 3 == 0)
            node->SetLineMarks({static_cast<int32_t>(random() % 100), 7, 300});
        node->NodeDate.Progress = static_cast<int32_t>(random() % 101);
        // The day is a zero and one digit from 1 to 9, as in "2020/01/07", so the date stays well
        // formed. The third and fourth date may be empty.
        node->NodeDate.Dates = {"2020/01/0" + std::to_string(1 + random() % 9), "2024/12/31",
                                random() % 2 ? "2025/06/30" : "", random() % 3 ? "" : "2025/07/01"};
        node->CaretData.SelStart = static_cast<int32_t>(random() % 1000);
        node->CaretData.TopRow = static_cast<int32_t>(random() % 50);
        // One body in five is empty, since an empty body is a bare zero word in the file and must
        // not be taken for the end of the nodes.
        const size_t bodySize = random() % 5 == 0 ? 0 : random() % 3000;
        node->Body = node->DocType ? RandomJapanese(random, bodySize)
                                   : "{\\rtf1\\ansi " + RandomJapanese(random, bodySize) + "}";
        all.push_back(node);
    }
}

// Gives each test a folder of its own, named after the process and the test, so that test programs
// running at the same time do not meet. Notebooks lie in folder_, work files of attachments in
// work_ below it.
class NoteFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("orrelin-files-test-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died may have left a folder of the same name, and its files would disturb
        // checks for missing or empty ones.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        work_ = folder_ / "work";
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Work() const { return work_.string(); }
    // Writes the bytes into the work file of that number and gives the node an attachment whose
    // number carries the kInWorkFile bit. The bit sends a save to the work folder for the bytes
    // instead of to the notebook. Number 5 lies in the file "A005".
    void AddWorkAttachment(T_TreeNode* node, const std::string& name, int32_t number, std::string_view bytes)
    {
        Spit(T_NoteFile::AttachmentWorkFileName(Work(), number), bytes);
        node->AddAttachment(name, number | R_Attach::kInWorkFile);
    }

    fs::path folder_;
    fs::path work_;
};

// The writer gets the hash of the password and not the password itself; with this verifier set,
// titles and bodies are enciphered.
T_NoteFile WithPassword(const std::string& password)
{
    T_NoteFile file;
    file.Verifier = PasswordHash(password);
    return file;
}

TEST_F(NoteFileTest, RandomTreesReadBackEqualWithAndWithoutPassword)
{
    for (const bool enciphered : {false, true}) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
            Tree source;
            FillRandomTree(source, seed, 300);
            T_NoteFile writer = enciphered ? WithPassword("秘密"_sj) : T_NoteFile();
            const std::string bytes = writer.WriteToBytes(kAllOptions, Work(), "", source.root);
            writer.CommitSave();

            Tree loaded;
            T_NoteFile reader;
            int asked = 0;
            // Counts the questions: one for the enciphered notebook, because the first answer
            // matches, and none for the plain one.
            reader.OnPassword = [&](T_NoteFile&, const std::string&, std::string& password) {
                ++asked;
                password = "秘密"_sj;
            };
            ASSERT_EQ(reader.LoadFromBytes(bytes, loaded.root, kAllOptions, false), kLoadOk);
            EXPECT_EQ(asked, enciphered ? 1 : 0);
            EXPECT_EQ(loaded.root->Text(), "ルート"_sj);
            EXPECT_EQ(loaded.nodes.Count(), source.nodes.Count());
            ExpectSameTrees(source.root, loaded.root);
            if (enciphered) {
                // The titles of FillRandomTree all begin with this word, so a single title left in
                // plain would be found.
                EXPECT_EQ(bytes.find("ノード"_sj), std::string::npos) << "titles must not be written in plain";
                EXPECT_EQ(bytes.find("日本語"_sj), std::string::npos) << "bodies must not be written in plain";
            }
        }
    }
}

TEST_F(NoteFileTest, SavingTwiceGivesTheSameBytesAndLoadSaveIsStable)
{
    Tree tree;
    FillRandomTree(tree, 11, 200);
    T_NoteFile file;
    file.DrawIconNum = 3;
    const std::string first = file.WriteToBytes(kAllOptions, Work(), "", tree.root);
    // The first write must leave nothing behind in the object or the tree that would alter the
    // second.
    EXPECT_EQ(file.WriteToBytes(kAllOptions, Work(), "", tree.root), first);

    Tree loaded;
    T_NoteFile reader;
    ASSERT_EQ(reader.LoadFromBytes(first, loaded.root, kAllOptions, false), kLoadOk);
    // The object that read the file writes it again, so the header fields it took over,
    // DrawIconNum 3 among them, have to come out as they went in.
    EXPECT_EQ(reader.WriteToBytes(kAllOptions, Work(), "", loaded.root), first);
}

TEST_F(NoteFileTest, HeaderFieldsReadBack)
{
    Tree tree;
    // Where MissingHeaderKeysTakeTheirDefaults lists a default, the value set here differs from
    // it; a key that is not written or not read then shows as a default.
    T_NoteFile file;
    file.DefaultExt = "md";
    file.DefaultIcon = 5;
    file.DrawIconNum = 7;
    file.IsDateTimeFormat = true;
    file.MarkSave = 1;
    file.NewNodeName = "yyyy/mm/dd";
    file.NewEditor = 2;
    file.NodeViewColumn = "0,100,1,80";
    file.NodeViewHeight = 120;
    file.NotifyLimitOut = true;
    file.NotifyLimitToday = true;
    file.PasswordHint = "ヒント"_sj;
    file.RichFont.FontCharset = 1;
    file.RichFont.FontName = "IPAゴシック"_sj;
    file.RichFont.FontSize = 12;
    file.VisibleDateEx = 3;
    file.VisibleListEx = 2;
    file.WordWrap = false;
    file.IconMenuVisible = 0b10100101;
    file.IconNames[4] = "五番"_sj;
    // The explicit length is needed because the literal holds a zero byte. The zero, 0xFF and 0x7F
    // show that binary data survives in a header made of text lines.
    file.UserIcon = std::string("BM\0\x01\xFF\x7F", 6);
    file.KeepTreeAlignTop = true;
    file.KeepTreeHeight = 300;
    file.KeepTreeWidth = 250;
    // Written without options, and the load below gets none either, so these fields have to be
    // stored independently of them; that includes the KeepTree fields.
    const std::string bytes = file.WriteToBytes({}, Work(), "", tree.root);

    Tree loaded;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromBytes(bytes, loaded.root, {}, false), kLoadOk);
    EXPECT_EQ(r.Version, kNoteFileVersion);
    EXPECT_EQ(r.DefaultExt, "md");
    EXPECT_EQ(r.DefaultIcon, 5);
    EXPECT_EQ(r.DrawIconNum, 7);
    EXPECT_TRUE(r.IsDateTimeFormat);
    EXPECT_EQ(r.MarkSave, 1);
    EXPECT_EQ(r.NewNodeName, "yyyy/mm/dd");
    EXPECT_EQ(r.NewEditor, 2);
    EXPECT_EQ(r.NodeViewColumn, "0,100,1,80");
    EXPECT_EQ(r.NodeViewHeight, 120);
    EXPECT_TRUE(r.NotifyLimitOut);
    EXPECT_TRUE(r.NotifyLimitToday);
    EXPECT_EQ(r.PasswordHint, "ヒント"_sj);
    EXPECT_EQ(r.RichFont.FontCharset, 1);
    EXPECT_EQ(r.RichFont.FontName, "IPAゴシック"_sj);
    EXPECT_EQ(r.RichFont.FontSize, 12);
    EXPECT_EQ(r.VisibleDateEx, 3);
    EXPECT_EQ(r.VisibleListEx, 2);
    EXPECT_FALSE(r.WordWrap);
    EXPECT_EQ(r.IconMenuVisible, 0b10100101);
    EXPECT_EQ(r.IconNames[4], "五番"_sj);
    // Only name 4 was changed, so its neighbours must still have their standard text with a number
    // counted from 1.
    EXPECT_EQ(r.IconNames[0], "アイコン-&1"_sj);
    EXPECT_EQ(r.UserIcon, file.UserIcon);
    EXPECT_TRUE(r.KeepTreeAlignTop);
    EXPECT_EQ(r.KeepTreeHeight, 300);
    EXPECT_EQ(r.KeepTreeWidth, 250);
}

TEST_F(NoteFileTest, MissingHeaderKeysTakeTheirDefaults)
{
    Tree tree;
    T_NoteFile r;
    // "x=1" sets nothing the reader knows, yet makes the header a record with content. An empty
    // header would be refused as no notebook.
    ASSERT_EQ(r.LoadFromBytes(HandMade({{"level=0\r\n", ""}}, "x=1\r\n"), tree.root, {}, false), kLoadOk);
    EXPECT_EQ(r.Version, 0);
    EXPECT_EQ(r.DefaultIcon, 2);
    EXPECT_EQ(r.DrawIconNum, -1);
    EXPECT_TRUE(r.WordWrap);
    EXPECT_EQ(r.RichFont.FontName, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(r.RichFont.FontSize, 9);
    EXPECT_EQ(r.RichFont.FontCharset, 128);
    EXPECT_EQ(r.IconMenuVisible, 0xFF);
    EXPECT_EQ(r.IconNames[7], "アイコン-&8"_sj);
    EXPECT_TRUE(r.UserIcon.empty());
    // Node defaults: image 2, dates created/updated today, no due date, tab index -1.
    EXPECT_EQ(tree.root->ImageIndex(), 2);
    // Compared with the reader's own Today and not with the clock, so that a test run across
    // midnight still holds.
    EXPECT_EQ(tree.root->NodeDate.Dates[0], r.Today);
    EXPECT_EQ(tree.root->NodeDate.Dates[1], r.Today);
    EXPECT_EQ(tree.root->NodeDate.Dates[2], "");
    EXPECT_EQ(tree.root->KeepIndex, -1);
}

TEST_F(NoteFileTest, LevelsBuildTheTree)
{
    // Levels 0 1 2 1 3 1 2 2: a record two deeper than its predecessor is still its child.
    std::vector<std::pair<std::string, std::string>> records;
    // Record n4 has level 3 right after n3 with level 1; it becomes a child of n3 at level 2, and
    // n5 with level 1 goes back below the root. The title of n0 does not appear, because the root
    // keeps its own.
    const int levels[] = {0, 1, 2, 1, 3, 1, 2, 2};
    for (int i = 0; i < 8; ++i)
        records.push_back({"level=" + std::to_string(levels[i]) + "\r\ntext=n" + std::to_string(i) + "\r\n", ""});
    Tree tree;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromBytes(HandMade(records), tree.root, {}, false), kLoadOk);
    std::string shape;
    // GetNext walks in pre-order, so title and level together describe the shape completely.
    for (vcl::TTreeNode* n = tree.root; n; n = n->GetNext())
        shape += n->Text() + ":" + std::to_string(n->Level()) + " ";
    EXPECT_EQ(shape, "ルート:0 n1:1 n2:2 n3:1 n4:2 n5:1 n6:2 n7:2 "_sj);
    EXPECT_NE(r.Damage, "") << "the repaired level is reported";
}

TEST_F(NoteFileTest, ReadsIntoASubtreeAndTheRootKeepsItsTitle)
{
    Tree tree;
    // The levels in the file count from the node that is read into: this holder lies at level 2 of
    // its own tree, and the record with level 0 still fills it.
    T_TreeNode* holder = tree.Add(tree.Add(tree.root, "a"), "テンプレート"_sj);
    T_NoteFile r;
    const std::string file = HandMade({{"level=0\r\ntext=ignored\r\n", "root body"},
                                       {"level=1\r\ntext=child\r\n", ""},
                                       {"level=2\r\ntext=grandchild\r\n", ""},
                                       {"level=1\r\ntext=second\r\n", ""}});
    ASSERT_EQ(r.LoadFromBytes(file, holder, {}, false), kLoadOk);
    EXPECT_EQ(holder->Text(), "テンプレート"_sj);
    EXPECT_EQ(holder->Body.Text(), "root body");
    ASSERT_EQ(holder->Count(), 2);
    EXPECT_EQ(holder->Item(0)->Item(0)->Text(), "grandchild");
    EXPECT_EQ(holder->Item(1)->Text(), "second");

    Tree only;
    T_NoteFile r2;
    // With true as the last argument only the root's record is taken, so the three nodes below it
    // do not appear.
    ASSERT_EQ(r2.LoadFromBytes(file, only.root, {}, true), kLoadOk);
    EXPECT_EQ(only.nodes.Count(), 1);
    EXPECT_EQ(only.root->Body.Text(), "root body");
}

// One input and what must come of it, tried both from bytes and from a file.
struct BadInput {
    const char* name;
    std::string bytes;
    int result;  // 99: raises vcl::Exception
};

TEST_F(NoteFileTest, BadInputGivesTheResultCodeOrAnError)
{
    const std::string good = HandMade({{"level=0\r\n", "root"}, {"level=1\r\ntext=a\r\n", "body a"}});
    // A length of 0xFFFFFFFF in the header and of 0x7FFFFFFF in a body, each with next to nothing
    // behind it: the reader has to raise instead of believing the word.
    std::string hugeHeader = Magic() + std::string("\xFF\xFF\xFF\xFF", 4) + "k=v\r\n";
    std::string hugeBody = Magic() + Record("version=313\r\n") + Record("level=0\r\n") + std::string("\xFF\xFF\xFF\x7F", 4);
    // A result code stands for a file that is no notebook or has a second root, an exception for
    // one that breaks off inside a record. In the row with the truncated length word the appended
    // literal ends at its zero byte, so a single byte 05 follows the last body, too little for a
    // length. A notebook without nodes and one with a missing level still load.
    const std::vector<BadInput> cases = {
        {"empty", "", kLoadNotNotebook},
        {"eight bytes", Magic().substr(0, 8), kLoadNotNotebook},
        {"magic only", Magic(), kLoadNotNotebook},
        {"wrong magic", "Orrelin2" + good.substr(8), kLoadNotNotebook},
        {"empty header", Magic() + Record(""), kLoadNotNotebook},
        {"absurd header length", hugeHeader, 99},
        {"absurd body length", hugeBody, 99},
        {"truncated in a body", good.substr(0, good.size() - 3), 99},
        {"truncated length word", good + "\x05\x00", 99},
        {"second root", HandMade({{"level=0\r\n", ""}, {"level=1\r\ntext=a\r\n", ""}, {"level=0\r\ntext=b\r\n", ""}}),
         kLoadNotNotebook},
        {"no nodes", Magic() + Record("version=313\r\n"), kLoadOk},
        {"missing level ends the tree", HandMade({{"level=0\r\n", ""}, {"text=a\r\n", ""}}), kLoadOk},
    };
    for (const BadInput& c : cases) {
        Spit(Path("bad.qon"), c.bytes);
        for (const bool fromFile : {false, true}) {
            Tree tree;
            T_NoteFile r;
            // Both ways of reading go through this one call, so they are held to the same result.
            // The fresh tree and reader keep one attempt from affecting the next.
            const auto load = [&] {
                return fromFile ? r.LoadFromFile(Path("bad.qon"), tree.root, {}, false)
                                : r.LoadFromBytes(c.bytes, tree.root, {}, false);
            };
            if (c.result == 99)
                EXPECT_THROW(load(), vcl::Exception) << c.name << (fromFile ? " (file)" : "");
            else
                EXPECT_EQ(load(), c.result) << c.name << (fromFile ? " (file)" : "");
        }
    }
}

// A file is read a window at a time: whatever the window, the reader hands out the records the
// bytes hold, and fails where reading the bytes fails.
TEST_F(NoteFileTest, RecordsOfAFileAreTheRecordsOfItsBytesWhateverTheWindow)
{
    std::string letters;
    for (int i = 0; i < 700; ++i)
        letters.push_back(static_cast<char>('a' + i % 26));
    const std::string records =
        Record("version=313\r\n") + Record("") + Record(letters) + Record("x") + Record("vwxyz");
    std::string small;  // records ending at every offset of a small window
    // The lengths run from 0 to 22, so with its length word a record takes 4 to 26 bytes and the
    // boundaries drift through a window of 9 or 64.
    for (int i = 0; i < 60; ++i)
        small += Record(letters.substr(static_cast<size_t>(i), static_cast<size_t>(i % 23)));
    // The explicit length 2 keeps the zero byte in the cut length word. In the last row the word
    // is 0x7F000001: a reader that dropped the top byte would read 1 and hand out "z" instead of
    // failing.
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"magic and records", Magic() + records},
        {"many small records", Magic() + small},
        {"magic only", Magic()},
        {"short of the magic", Magic().substr(0, 5)},
        {"another magic", "Orrelin2" + records.substr(0, 1) + records},
        {"cut in a length word", Magic() + records + std::string("\x05\x00", 2)},
        {"cut in a record", Magic() + records.substr(0, records.size() - 2)},
        {"length word above 24 bits", Magic() + std::string("\x01\x00\x00\x7F", 4) + "z"},
    };
    // Turns an exception into nullopt, so that failing at the same record counts as equal. The
    // bytes are copied at once and do not depend on what the reader does with its buffer next.
    const auto next = [](files::RecordReader& reader) -> std::optional<std::string> {
        try {
            return std::string(reader.Next());
        } catch (const vcl::Exception&) {
            return std::nullopt;
        }
    };
    for (const auto& [name, bytes] : inputs) {
        Spit(Path("records"), bytes);
        const win::ReadOnlyFile file(Path("records"));
        // Windows of 1 and 3 bytes are smaller than a length word, 4 is exactly one and 9 is the
        // length of the magic; 4096 holds each of these inputs whole.
        for (const size_t window : {1, 3, 4, 9, 64, 4096}) {
            SCOPED_TRACE(std::string(name) + ", window " + std::to_string(window));
            files::RecordReader expected(bytes);
            files::RecordReader actual(file, window);
            // The result is compared and not required to be true: for a short or wrong magic both
            // readers must say no, and must still agree on what they read afterwards.
            ASSERT_EQ(actual.Skip(kNoteFileMagic), expected.Skip(kNoteFileMagic));
            // The first input holds five records, so the reads from the sixth on compare what the
            // two readers do at the end. After a failure there is nothing further to compare.
            for (int i = 0; i < 8; ++i) {  // on past the end
                const std::optional<std::string> want = next(expected);
                ASSERT_EQ(next(actual), want) << "record " << i;
                if (!want)
                    break;
            }
        }
    }
    // The loop above only shows that the two readers agree; this checks the one over bytes against
    // known records.
    const std::string notebook = Magic() + records;
    files::RecordReader reader(notebook);
    ASSERT_TRUE(reader.Skip(kNoteFileMagic));
    EXPECT_EQ(reader.Next(), "version=313\r\n");
    EXPECT_EQ(reader.Next(), "");
    EXPECT_EQ(reader.Next(), letters);
}

TEST_F(NoteFileTest, BodiesLargerThanTheReadWindowComeBackFromAFile)
{
    constexpr size_t kWindow = files::RecordReader::kWindow;
    for (const bool enciphered : {false, true}) {
        Tree source;
        FillRandomTree(source, 5, 60);
        // One byte below the window, exactly the window, one above it and several windows: the
        // sizes at which the end of a body meets the end of the buffer. RandomJapanese may add up
        // to seven bytes, so these are lower bounds.
        const std::vector<size_t> sizes = {kWindow - 1, kWindow, kWindow + 1, 3 * kWindow + 5};
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Nodes 10, 17, 24 and 31, so that ordinary records lie between the large ones and
            // follow the last.
            auto* node = static_cast<T_TreeNode*>(source.nodes.Item(static_cast<int>(10 + 7 * i)));
            std::mt19937 random(static_cast<uint32_t>(i));
            node->Body = RandomJapanese(random, sizes[i]);
        }
        T_NoteFile writer = enciphered ? WithPassword("pw") : T_NoteFile();
        writer.WriteToFile(Path("large.qon"), kAllOptions, Work(), "", source.root);

        for (const bool leftInFile : {false, true}) {
            Tree loaded;
            T_NoteFile reader;
            reader.OnPassword = [](T_NoteFile&, const std::string&, std::string& password) { password = "pw"; };
            // Setting this handler is what allows a load to leave bodies in the file; without it
            // they are read at once.
            if (leftInFile)
                reader.OnBodiesRead = [](const std::string&) {};
            ASSERT_EQ(reader.LoadFromFile(Path("large.qon"), loaded.root, kAllOptions, false), kLoadOk);
            ExpectSameTrees(source.root, loaded.root);
        }
    }
}

// A load that leaves the bodies in the file gives the tree an eager load gives, whenever its nodes
// read them; the bodies of an enciphered notebook and of a small one are read at once. A save in
// place of that file keeps every body.
TEST_F(NoteFileTest, BodiesLeftInTheFileReadBackEqual)
{
    // nodes decides the size of the file and so whether it is large enough; leftInFile is the
    // outcome expected from size and password together.
    struct Case {
        const char* name;
        bool enciphered;
        int nodes;
        bool leftInFile;
    };
    for (const Case c : {Case{"large", false, 1200, true}, Case{"enciphered", true, 1200, false},
                         Case{"small", false, 100, false}}) {
        SCOPED_TRACE(c.name);
        const bool enciphered = c.enciphered;
        Tree source;
        FillRandomTree(source, 7, c.nodes);
        T_NoteFile writer = enciphered ? WithPassword("pw") : T_NoteFile();
        writer.WriteToFile(Path("lazy.qon"), kAllOptions, Work(), "", source.root);
        const std::string written = Slurp(Path("lazy.qon"));
        // Makes sure that the written file lies on the intended side of the threshold. If the
        // threshold or the random trees change, the test fails here instead of quietly checking
        // the wrong case.
        ASSERT_EQ(written.size() >= static_cast<size_t>(T_NoteFile::kBodiesInFileFrom), c.nodes > 1000);

        Tree loaded;
        T_NoteFile reader;
        reader.OnPassword = [](T_NoteFile&, const std::string&, std::string& password) { password = "pw"; };
        // The report may come from the thread that reads the bodies; the promise carries its text
        // over to the test, where an empty text means no problem.
        std::promise<std::string> finished;
        reader.OnBodiesRead = [&finished](const std::string& problem) { finished.set_value(problem); };
        ASSERT_EQ(reader.LoadFromFile(Path("lazy.qon"), loaded.root, kAllOptions, false), kLoadOk);
        // The digest of what the load read is the file's, read to its end.
        EXPECT_EQ(reader.LoadDigest, win::HexDigest(win::Sha256(written)));
        auto* last = static_cast<T_TreeNode*>(loaded.nodes.Item(loaded.nodes.Count() - 1));
        EXPECT_EQ(last->Body.InFile(), c.leftInFile);
        if (c.leftInFile) {
            EXPECT_EQ(finished.get_future().get(), "");
        }
        ExpectSameTrees(source.root, loaded.root);

        Tree again;
        T_NoteFile rereader;
        rereader.OnPassword = reader.OnPassword;
        rereader.OnBodiesRead = [](const std::string&) {};
        Tree rootOnly;
        // The load of the root alone and the full load after it use the same object, so nothing of
        // the first may disturb the second.
        ASSERT_EQ(rereader.LoadFromFile(Path("lazy.qon"), rootOnly.root, kAllOptions, true), kLoadOk);
        EXPECT_EQ(rereader.LoadDigest, reader.LoadDigest) << "a load of the root alone reads the rest for the digest";
        ASSERT_EQ(rereader.LoadFromFile(Path("lazy.qon"), again.root, kAllOptions, false), kLoadOk);
        T_NoteFile inPlace = enciphered ? WithPassword("pw") : T_NoteFile();
        // The nodes of this tree may still take their bodies from the very file that is being
        // replaced, so the save has to get hold of them before the old content is gone.
        inPlace.WriteToFile(Path("lazy.qon"), kAllOptions, Work(), "", again.root);
        if (!enciphered) {
            EXPECT_EQ(Slurp(Path("lazy.qon")), written);
        }
        ExpectSameTrees(source.root, again.root);
    }
}

// Where the node records end in a zero word, the load tells where the attachment area starts, as
// searching the file finds it; an index made from that start finds what a search finds.
TEST_F(NoteFileTest, TheLoadFindsTheAttachmentAreaTheSearchFinds)
{
    Tree tree;
    FillRandomTree(tree, 9, 30);
    AddWorkAttachment(static_cast<T_TreeNode*>(tree.nodes.Item(3)), "a.txt", 1, "alpha");
    AddWorkAttachment(static_cast<T_TreeNode*>(tree.nodes.Item(9)), "b.txt", 2, "beta");
    T_NoteFile writer;
    const std::string with = writer.WriteToBytes({}, Work(), "", tree.root);
    // The second file has no zero word at its end. The third ends with a header of just a line end
    // and an empty body, so its last four bytes are zero although no attachment area follows.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"with attachments", with},
        {"without", HandMade({{"level=0\r\n", "root"}, {"level=1\r\ntext=a\r\n", "body"}})},
        {"records ending in a blank header", HandMade({{"level=0\r\n", "root"}, {"\r\n", ""}})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Spit(Path("area.qon"), bytes);
        Tree loaded;
        T_NoteFile reader;
        ASSERT_EQ(reader.LoadFromFile(Path("area.qon"), loaded.root, {}, false), kLoadOk);
        EXPECT_EQ(reader.AttachmentAreaStart, T_NoteFile::SkipToAttachmentArea(bytes));
        const T_AttachmentArea known(Path("area.qon"), reader.AttachmentAreaStart);
        const T_AttachmentArea searched(Path("area.qon"));
        EXPECT_EQ(known.Start(), searched.Start());
        // Numbers 1 and 2 exist in the first file; 3 exists in none, so both ways must also agree
        // on what is missing.
        for (const int32_t number : {1, 2, 3})
            EXPECT_EQ(known.Find(number), searched.Find(number)) << number;
    }
    // A start that is no area's (the file changed since the load) is not taken.
    Spit(Path("area.qon"), with);
    // Offset 20 lies inside the header record, which begins at 13 behind the nine bytes of the
    // magic and a length word. The start has to be checked and found anew.
    const T_AttachmentArea wrong(Path("area.qon"), 20);
    EXPECT_EQ(wrong.Start(), T_NoteFile::SkipToAttachmentArea(with));
}

// What a load keeps of the attachment area gives later reads the bytes the load read: through the
// file it read after another file took its name, never what another program wrote in its place,
// whether the records were walked before the write or after it, and whether the bodies stayed in
// the file or not.
TEST_F(NoteFileTest, AttachmentsReadAfterTheLoadAreTheBytesTheLoadRead)
{
    std::mt19937 random(11);
    // Over a megabyte, so that a load may leave the bodies in the file.
    std::string film((size_t{1} << 20) + 123, '\0');
    for (char& c : film)
        c = static_cast<char>(random());
    const std::string book = Path("book.qon");
    // Both versions of the notebook differ in the script alone, with the same titles and the same
    // film, so the length of the script decides whether the files have the same size.
    const auto write = [&](const std::string& path, const std::string& script) {
        Tree tree;
        T_TreeNode* web = tree.Add(tree.root, "web");
        AddWorkAttachment(web, "1-run.js", 1, script);
        AddWorkAttachment(web, "2-film.bin", 2, film);
        T_NoteFile writer;
        writer.SaveToFile(path, {}, Work(), "", tree.root);
    };
    // Gives nullopt when the area has no such number and also when ReadAt refuses. Callers can
    // then tell the right bytes, wrong bytes and no bytes apart.
    const auto attachment = [](const T_LoadedArea& area, int32_t number) -> std::optional<std::string> {
        const std::optional<R_FilePart> part = area.Attachment(number);
        if (!part)
            return std::nullopt;
        std::string bytes(static_cast<size_t>(part->Length), '\0');
        if (!area.ReadAt(part->Offset, bytes.size(), bytes.data()))
            return std::nullopt;
        return bytes;
    };

    // Renamed gives the name to another file and leaves the loaded one intact; the other two
    // change the loaded file itself.
    enum class How { Renamed, InPlace, CutShort };
    struct Case {
        const char* what;
        How how;
        const char* script;  // of the file written over the loaded one
    };
    const Case cases[] = {
        {"another file renamed over it, same size", How::Renamed, "run('B');"},
        {"another file renamed over it, longer", How::Renamed, "run('Bigger');"},
        {"written in place, same size", How::InPlace, "run('B');"},
        {"written in place, longer", How::InPlace, "run('Bigger');"},
        {"cut short in place", How::CutShort, "run('B');"},
    };
    for (const Case& c : cases) {
        for (const bool bodiesInFile : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bodiesInFile ? ", bodies left in the file" : ""));
            write(book, "run('A');");
            // One load walks the records before the file is written, the other after.
            std::shared_ptr<T_LoadedArea> areas[2];
            Tree trees[2];
            for (int k = 0; k < 2; ++k) {
                T_NoteFile reader;
                // Asks the load to keep the area; without this LoadedArea stays null, as the end
                // of this test checks.
                reader.HoldAttachmentArea = true;
                if (bodiesInFile)
                    reader.OnBodiesRead = [](const std::string&) {};
                ASSERT_EQ(reader.LoadFromFile(book, trees[k].root, {}, false), kLoadOk);
                areas[k] = reader.LoadedArea;
                ASSERT_NE(areas[k], nullptr);
                std::string digest;
                // A second way to the same area, made from the file without building a tree. It
                // must agree in digest and content.
                const std::shared_ptr<T_LoadedArea> readBack = T_LoadedArea::ReadBack(book, digest);
                EXPECT_EQ(digest, reader.LoadDigest) << "a read-back takes the digest a load takes";
                ASSERT_NE(readBack, nullptr);
                EXPECT_EQ(attachment(*readBack, 1), "run('A');");
            }
            // Only areas[0] is read before the file changes, which makes it walk its records now;
            // areas[1] is asked for the first time after the change.
            EXPECT_EQ(attachment(*areas[0], 1), "run('A');");
            EXPECT_TRUE(attachment(*areas[0], 2) == film);

            write(Path("other.qon"), c.script);
            // "run('B');" is as long as "run('A');", so in those cases the size of the file gives
            // the change away to nobody.
            if (std::string_view(c.script).size() == std::string_view("run('A');").size()) {
                ASSERT_EQ(fs::file_size(Path("other.qon")), fs::file_size(book));
            }
            if (c.how == How::Renamed) {
                // The old file loses its name but lives on as long as it is held open, so the
                // loaded bytes stay readable.
                fs::rename(Path("other.qon"), book);
            } else {
                const std::string other = Slurp(Path("other.qon"));
                // Opening with in and out together does not truncate, so the bytes are written
                // over the same file that the areas hold open.
                std::fstream inPlace(book, std::ios::in | std::ios::out | std::ios::binary);
                ASSERT_TRUE(inPlace.is_open());
                inPlace.write(other.data(), static_cast<std::streamsize>(other.size()));
                inPlace.close();
                // Leaves 40 bytes of the attachment area, far too few for the film.
                if (c.how == How::CutShort)
                    fs::resize_file(book, static_cast<uintmax_t>(areas[0]->Start() + 40));
            }

            for (const std::shared_ptr<T_LoadedArea>& area : areas) {
                const std::optional<std::string> script = attachment(*area, 1);
                const std::optional<std::string> rest = attachment(*area, 2);
                if (c.how == How::Renamed) {
                    EXPECT_EQ(script, "run('A');");
                    EXPECT_TRUE(rest == film);
                    EXPECT_FALSE(area->Rewritten());
                } else {
                    EXPECT_EQ(script, std::nullopt) << "bytes another program wrote in place were taken";
                    // The film is the same in both notebooks, so reading it may succeed or be
                    // refused, but other bytes would be wrong.
                    EXPECT_TRUE(!rest || *rest == film);
                    EXPECT_TRUE(area->Rewritten());
                }
            }
        }
    }
    // Nothing is kept of a notebook without attachments, nor for a load that did not ask.
    write(book, "run('A');");
    Spit(Path("none.qon"), HandMade({{"level=0\r\n", "root"}}));
    for (const std::string& file : {Path("none.qon"), book}) {
        Tree tree;
        T_NoteFile reader;
        // The notebook without attachments is loaded with the request, the one with attachments
        // without it.
        reader.HoldAttachmentArea = file != book;
        ASSERT_EQ(reader.LoadFromFile(file, tree.root, {}, false), kLoadOk);
        EXPECT_EQ(reader.LoadedArea, nullptr) << file;
    }
}

TEST_F(NoteFileTest, FilesThatCannotBeOpenedRaise)
{
    Tree tree;
    T_NoteFile r;
    EXPECT_THROW(r.LoadFromFile(Path("missing.qon"), tree.root, {}, false), vcl::Exception);
    Spit(Path("empty.qon"), "");
    // An empty file can be opened, so it gives a result code where the missing one raises.
    EXPECT_EQ(r.LoadFromFile(Path("empty.qon"), tree.root, {}, false), kLoadNotNotebook);
}

TEST_F(NoteFileTest, BrokenTreeKeepsTheNodesReadSoFar)
{
    Tree tree;
    T_NoteFile r;
    const std::string file =
        HandMade({{"level=0\r\n", ""}, {"level=1\r\ntext=a\r\n", ""}, {"level=0\r\ntext=b\r\n", ""}});
    EXPECT_EQ(r.LoadFromBytes(file, tree.root, {}, false), kLoadNotNotebook);
    // The root and "a" stay; the second record with level 0 ends the load.
    EXPECT_EQ(tree.nodes.Count(), 2);
}

TEST_F(NoteFileTest, DeepNestingNeitherOverflowsTheStackWhenReadingNorWhenWriting)
{
    Tree tree;
    T_TreeNode* node = tree.root;
    // One chain of 100000 nodes: code that recursed from parent to child would need as many stack
    // frames. The count below has the root in addition.
    for (int i = 0; i < 100000; ++i)
        node = tree.Add(node, "d");
    T_NoteFile w;
    const std::string bytes = w.WriteToBytes({}, Work(), "", tree.root);
    Tree loaded;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromBytes(bytes, loaded.root, {}, false), kLoadOk);
    EXPECT_EQ(loaded.nodes.Count(), 100001);
}

TEST_F(NoteFileTest, PasswordIsAskedUntilItMatchesOrTheUserGivesUp)
{
    Tree source;
    source.Add(source.root, "秘密のノード"_sj)->Body = "本文"_sj;
    T_NoteFile w = WithPassword("right");
    w.PasswordHint = "hint";
    const std::string bytes = w.WriteToBytes({}, Work(), "", source.root);

    struct Case {
        std::vector<std::string> answers;
        int result;
        int calls;
    };
    // The handler is asked again after each wrong answer, and an empty answer means that the user
    // gives up.
    for (const Case& c : std::vector<Case>{{{"wrong", "wrong again", "right"}, kLoadOk, 3},
                                           {{""}, kLoadCancelled, 1},
                                           {{"wrong", ""}, kLoadCancelled, 2}}) {
        Tree tree;
        T_NoteFile r;
        std::vector<std::string> seen;
        size_t next = 0;
        // On entry the password holds the previous answer, empty the first time and "wrong" the
        // second; the handler overwrites it with the next.
        r.OnPassword = [&](T_NoteFile&, const std::string& hint, std::string& password) {
            EXPECT_EQ(hint, "hint");
            seen.push_back(password);
            // at() throws if the reader asks more often than the case has answers.
            password = c.answers.at(next++);
        };
        EXPECT_EQ(r.LoadFromBytes(bytes, tree.root, {}, false), c.result);
        EXPECT_EQ(static_cast<int>(seen.size()), c.calls);
        EXPECT_EQ(seen.front(), "");
        if (c.calls > 1) {
            EXPECT_EQ(seen[1], "wrong");
        }
        if (c.result == kLoadOk) {
            EXPECT_EQ(tree.root->Item(0)->Text(), "秘密のノード"_sj);
        }
    }
    Tree tree;
    T_NoteFile noHandler;
    // Without a handler nobody can give the password, which counts as cancelled; the tree keeps
    // its bare root.
    EXPECT_EQ(noHandler.LoadFromBytes(bytes, tree.root, {}, false), kLoadCancelled);
    EXPECT_EQ(tree.nodes.Count(), 1);
}

TEST_F(NoteFileTest, MarkSaveDecidesWhetherMarksAreWritten)
{
    struct Case {
        uint8_t markSave;
        bool option;
        bool written;
    };
    // MarkSave 0 follows the option, 1 writes marks without it and 2 leaves them out in spite of
    // it.
    for (const Case& c : {Case{0, true, true}, Case{0, false, false}, Case{1, false, true}, Case{2, true, false}}) {
        Tree tree;
        // Mark 3 sets two bits, which the file stores under the keys mark and check. Only the
        // first depends on MarkSave; check is written in each case.
        tree.Add(tree.root, "m")->SetMark(3);
        T_NoteFile w;
        w.MarkSave = c.markSave;
        TSysOptions options;
        if (c.option)
            options.Include(TSysOption::eSYS_SAVE_MARK);
        const std::string bytes = w.WriteToBytes(options, Work(), "", tree.root);
        EXPECT_EQ(bytes.find("mark=1\r\n") != std::string::npos, c.written) << int(c.markSave) << c.option;
        EXPECT_NE(bytes.find("check=1\r\n"), std::string::npos);
    }
}

TEST_F(NoteFileTest, NodeKeysAsReadByHand)
{
    TSysOptions withMarks{TSysOption::eSYS_SAVELINEMARK, TSysOption::eSYS_KEEPNODE};
    // Node keys as a careless hand would write them: a key in capitals, a number that is none, an
    // unknown colour, a bad entry among the line marks, and a doctype in both cases of letters.
    const std::string file = HandMade(
        {{"level=0\r\nKeepTreeHeight=10\r\n", ""},
         {"LEVEL=1\r\ntext=a\r\noverlayindex=x\r\nReadOnly=yes\r\nexpanded=1\r\nLineMark=1,x,3\r\ndoctype=txt\r\n"
          "EditColor=clRed\r\nFontColor=nonsense\r\nKeepTreeHeight=20\r\n",
          ""},
         {"level=2\r\ntext=b\r\ndoctype=TXT\r\nimageindex=15\r\nKeepTreeAlignTop=1\r\n", ""}});
    Tree tree;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromBytes(file, tree.root, withMarks, false), kLoadOk);
    auto* a = static_cast<T_TreeNode*>(tree.root->Item(0));
    auto* b = static_cast<T_TreeNode*>(a->Item(0));
    EXPECT_EQ(a->Mark, T_TreeNode::kMarkMarked);
    EXPECT_EQ(a->OverlayIndex(), 0);
    EXPECT_TRUE(a->ReadOnly);
    EXPECT_TRUE(a->Expanded());
    // The unreadable middle entry becomes -1 and keeps its place, so the entries after it are not
    // shifted.
    EXPECT_EQ(a->LineMarks, (std::vector<int32_t>{1, -1, 3}));
    EXPECT_EQ(a->DocType, T_TreeNode::kDocRtf) << "doctype is case-sensitive";
    EXPECT_EQ(a->EditColor, vcl::clRed);
    EXPECT_EQ(a->FontColor, vcl::clWindowText);
    EXPECT_EQ(b->DocType, T_TreeNode::kDocTxt);
    // The record has no key for the selected image, so it follows imageindex=15.
    EXPECT_EQ(b->SelectedIndex(), 15);
    // The heights read are 10, then 20, then none in the third record, which counts as 0 and
    // replaces the earlier ones.
    EXPECT_EQ(r.KeepTreeHeight, 0) << "the last record read wins";
    EXPECT_TRUE(r.KeepTreeAlignTop);

    // The same file read without options: line marks and the expanded state are in it but are not
    // taken over.
    Tree plain;
    T_NoteFile r2;
    ASSERT_EQ(r2.LoadFromBytes(file, plain.root, {}, false), kLoadOk);
    EXPECT_TRUE(static_cast<T_TreeNode*>(plain.root->Item(0))->LineMarks.empty());
    EXPECT_FALSE(plain.root->Item(0)->Expanded()) << "expanded only with eSYS_KEEPNODE";
}

TEST_F(NoteFileTest, DueDatesAreCountedAgainstToday)
{
    T_NoteFile r;
    // Set before the load, so that the counts do not depend on the day of the test.
    r.Today = "2025/05/10";
    std::vector<std::pair<std::string, std::string>> records{{"level=0\r\n", ""}};
    // The first date is today and counts as due today; the second and third lie before it and
    // count as overdue. The fourth is tomorrow and counts nowhere, and neither does the last,
    // which is past but has a LIMIT date as well. That gives 1 and 2.
    for (const char* dates : {"END.DateStr=2025/05/10", "END.DateStr=2025/05/09", "END.DateStr=2024/12/31",
                              "END.DateStr=2025/05/11", "END.DateStr=2025/01/01\r\nLIMIT.DateStr=2025/01/02"})
        records.push_back({std::string("level=1\r\ntext=x\r\n") + dates + "\r\n", ""});
    Tree tree;
    ASSERT_EQ(r.LoadFromBytes(HandMade(records, "NotifyLimitToday=1\r\n"), tree.root, {}, false), kLoadOk);
    EXPECT_EQ(r.LimitTodayCount, 1);
    EXPECT_EQ(r.LimitOutCount, 2);
}

TEST_F(NoteFileTest, SelectedNodeOfTheHeaderIsMarkedSelected)
{
    Tree tree;
    T_NoteFile r;
    // The header names the node by its place in pre-order, where the root is 0 and "a" is 1, so 2
    // is "b".
    const std::string file = HandMade({{"level=0\r\n", ""}, {"level=1\r\ntext=a\r\n", ""}, {"level=1\r\ntext=b\r\n", ""}},
                                      "selectednode=2\r\n");
    ASSERT_EQ(r.LoadFromBytes(file, tree.root, {}, false), kLoadOk);
    EXPECT_EQ(static_cast<T_TreeNode*>(tree.root->Item(1))->StateFlags, T_TreeNode::kStateSelected);
    Tree other;
    T_NoteFile r2;
    // A negative number names no node; the load has to ignore it and still succeed.
    ASSERT_EQ(r2.LoadFromBytes(HandMade({{"level=0\r\n", ""}}, "selectednode=-5\r\n"), other.root, {}, false), kLoadOk);
}

TEST_F(NoteFileTest, HeaderValuesStayOnTheirLine)
{
    Tree tree;
    // Written as it stands, the title would put a second level line into the node's header. Both
    // CR and LF become a blank, which is why two blanks come back.
    T_TreeNode* node = tree.Add(tree.root, "title\r\nlevel=0");
    node->Ext = "t\nx";
    T_NoteFile w;
    const std::string bytes = w.WriteToBytes({}, Work(), "", tree.root);
    Tree loaded;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromBytes(bytes, loaded.root, {}, false), kLoadOk);
    EXPECT_EQ(loaded.root->Item(0)->Text(), "title  level=0");
    EXPECT_EQ(static_cast<T_TreeNode*>(loaded.root->Item(0))->Ext, "t x");
}

TEST_F(NoteFileTest, EncipheredEmptyTitleReadsAsEmpty)
{
    T_NoteFile r;
    r.OnPassword = [](T_NoteFile&, const std::string&, std::string& p) { p = "pw"; };
    // The texts "A" and "B" are one character long, while an enciphered byte takes two.
    const std::string file = HandMade({{"level=0\r\n", ""}, {"level=1\r\ntext=\r\n", ""}, {"level=1\r\ntext=A\r\n", "B"}},
                                      "password=" + PasswordHash("pw") + "\r\n");
    Tree tree;
    ASSERT_EQ(r.LoadFromBytes(file, tree.root, {}, false), kLoadOk);
    EXPECT_EQ(tree.root->Item(0)->Text(), "");
    EXPECT_EQ(tree.root->Item(1)->Text().size(), 1u) << "an odd enciphered text is padded, not refused";
    EXPECT_EQ(static_cast<T_TreeNode*>(tree.root->Item(1))->Body.Text().size(), 1u);
}

// Damage that the format lets the reader tell is reported; the load still succeeds with what
// could be read, so that the page can show it for reading.
TEST_F(NoteFileTest, DamageTheFormatShowsIsReportedWithTheNodesRead)
{
    const std::pair<std::string, std::string> root{"level=0\r\n", ""};
    const std::pair<std::string, std::string> a{"level=1\r\ntext=a\r\n", ""};
    const std::pair<std::string, std::string> last{"level=1\r\ntext=z\r\n", ""};
    const std::string password = "version=313\r\npassword=" + PasswordHash("pw") + "\r\n";
    // Enciphers the title "a" with the key that the verifier gives. The rows further down damage
    // this line: position 5 is the first cipher character, behind "text=", and cutting at 6 leaves
    // a single one.
    const std::string cipherA = "text=" + [] {
        T_AscCrypt cipher(7);
        cipher.SetKey(PasswordHash("pw"));
        return cipher.Encrypt("a");
    }() + "\r\n";
    // A level that is merely too deep can be mended, so its node and the ones after it stay and
    // the tree has 4 nodes. A level that is negative, missing or no integer ends the tree there,
    // which leaves the root and "a". A damaged title or body costs no node.
    const struct {
        const char* name;
        std::string bytes;
        int nodes;           // in the tree after reading
        std::string damage;  // a part of the report; empty: there is none
    } cases[] = {
        {"sound", HandMade({root, a, {"level=2\r\ntext=b\r\n", ""}, last}), 4, ""},
        {"sound, enciphered", HandMade({root, {"level=1\r\n" + cipherA, ""}}, password), 2, ""},
        {"nothing after the header", Magic() + Record("version=313\r\n"), 1, "ノードの記録がありません"_sj},
        {"the zero word right after the header", Magic() + Record("version=313\r\n") + Record(""), 1,
         "ノードの記録がありません"_sj},
        {"a level two deeper", HandMade({root, a, {"level=3\r\ntext=b\r\n", ""}, last}), 4,
         "3 番目のノードの階層が飛んでいます"_sj},
        {"a huge level", HandMade({root, a, {"level=2147483647\r\ntext=b\r\n", ""}, last}), 4,
         "3 番目のノードの階層が飛んでいます"_sj},
        {"a negative level", HandMade({root, a, {"level=-1\r\ntext=b\r\n", ""}, last}), 2,
         "3 番目のノードの階層が壊れています"_sj},
        {"a level past any integer", HandMade({root, a, {"level=99999999999\r\ntext=b\r\n", ""}, last}), 2,
         "3 番目のノードの階層が壊れています"_sj},
        {"no level", HandMade({root, a, {"text=b\r\n", ""}, last}), 2, "3 番目のノードの階層が壊れています"_sj},
        {"an enciphered title with a byte no cipher writes",
         HandMade({root, {"level=1\r\n" + cipherA.substr(0, 5) + "\"" + cipherA.substr(6), ""}}, password), 2,
         "2 番目のノードの暗号化されたタイトルが壊れています"_sj},
        {"an enciphered title of odd length",
         HandMade({root, {"level=1\r\n" + cipherA.substr(0, 6) + "\r\n", ""}}, password), 2,
         "2 番目のノードの暗号化されたタイトルが壊れています"_sj},
        {"an enciphered body with a byte no cipher writes",
         HandMade({root, {"level=1\r\n" + cipherA, "AB\x81\x40"}}, password), 2,
         "2 番目のノードの暗号化された本文が壊れています"_sj},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        T_NoteFile r;
        r.OnPassword = [](T_NoteFile&, const std::string&, std::string& p) { p = "pw"; };
        ASSERT_EQ(r.LoadFromBytes(c.bytes, tree.root, {}, false), kLoadOk);
        EXPECT_EQ(tree.nodes.Count(), c.nodes);
        if (c.damage.empty()) {
            EXPECT_EQ(r.Damage, "");
        } else {
            // Looks for a part of the report, since it may hold more than this one sentence. The
            // conversion to UTF-8 is for the failure message.
            EXPECT_NE(r.Damage.find(c.damage), std::string::npos) << win::SjisToUtf8(r.Damage);
        }
        // A root-only read stops before anything that follows the root.
        if (c.nodes > 1) {
            // The cases with the root alone are left out, because their report is about the
            // missing node records themselves.
            Tree rootOnly;
            T_NoteFile first;
            first.OnPassword = r.OnPassword;
            ASSERT_EQ(first.LoadFromBytes(c.bytes, rootOnly.root, {}, true), kLoadOk);
            EXPECT_EQ(first.Damage, "");
        }
    }
}

// A damaged password verifier cannot be matched by any password: the reader says so at once
// instead of asking for one again and again.
TEST_F(NoteFileTest, DamagedVerifierIsReportedWithoutAskingForThePassword)
{
    const std::string verifier = PasswordHash("pw");
    // The first verifier has one character replaced by a quotation mark, the second is ten
    // characters too long.
    for (const std::string& damaged : {verifier.substr(0, 2) + "\"" + verifier.substr(3), verifier + std::string(10, verifier[0])}) {
        SCOPED_TRACE(damaged);
        Tree tree;
        T_NoteFile r;
        int asked = 0;
        // Should the reader ask after all, it gets "pw" four times and then an empty answer, so
        // the test comes to an end and does not loop.
        r.OnPassword = [&asked](T_NoteFile&, const std::string&, std::string& p) { p = ++asked < 5 ? "pw" : ""; };
        try {
            r.LoadFromBytes(HandMade({{"level=0\r\n", ""}}, "password=" + damaged + "\r\n"), tree.root, {}, false);
            ADD_FAILURE() << "read";
        } catch (const vcl::Exception& e) {
            EXPECT_EQ(e.Message(), "パスワードの照合情報が壊れています。このファイルは開けません。"_sj);
        }
        EXPECT_EQ(asked, 0);
    }
    // The check that refuses a damaged verifier must accept that of any real password, an empty
    // one and one in Japanese included.
    EXPECT_TRUE(IsPasswordHash(PasswordHash("")));
    EXPECT_TRUE(IsPasswordHash(PasswordHash("長いパスワード、いろいろな文字 !\"#$%&'"_sj)));
}

// Whatever the writer makes reads without a word of damage, in its tree and in its attachments:
// deep and wide trees, empty bodies and titles, with and without a password, attachments of
// several nodes, renamed, saved again from the notebook itself.
TEST_F(NoteFileTest, NotebooksTheWriterMakesReportNoDamage)
{
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered);
        Tree tree;
        FillRandomTree(tree, 5, 200);
        T_TreeNode* deep = tree.root;
        // A chain of 50 nodes whose titles alternate between "d" and nothing, so empty titles
        // occur at many depths.
        for (int i = 0; i < 50; ++i)
            deep = tree.Add(deep, i % 2 ? "" : "d");
        // Attachments at the root, at the deepest node and at the root's first child: one of text,
        // one of 3000 zero bytes and one that is empty. The zero bytes look like a row of zero
        // words inside the area.
        AddWorkAttachment(tree.root, "r.txt", 1, "root's");
        AddWorkAttachment(deep, "d.bin", 2, std::string(3000, '\0'));
        AddWorkAttachment(static_cast<T_TreeNode*>(tree.root->Item(0)), "e.txt", 3, "");
        const std::string notebook = Path("sound.qon");
        T_NoteFile w = enciphered ? WithPassword("pw") : T_NoteFile();
        SaveNotebookFile(w, notebook, "", kAllOptions, Work(), tree.root);

        // The first round loads the notebook whose attachments came from work files, the second
        // the one saved again with the attachments copied out of itself.
        for (int round = 0; round < 2; ++round) {
            Tree loaded;
            T_NoteFile r;
            r.OnPassword = [](T_NoteFile&, const std::string&, std::string& p) { p = "pw"; };
            ASSERT_EQ(r.LoadFromFile(notebook, loaded.root, kAllOptions, false), kLoadOk);
            EXPECT_EQ(r.Damage, "");
            EXPECT_EQ(r.AttachCount, 3);
            EXPECT_EQ(T_AttachmentArea(notebook).Damage(loaded.root), "");
            // The stored name stays in the attachment's record when the node's name changes.
            loaded.root->RenameAttachment(0, "renamed.txt");
            T_NoteFile again = enciphered ? WithPassword("pw") : T_NoteFile();
            SaveNotebookFile(again, notebook, notebook, kAllOptions, Work(), loaded.root);
        }
    }
}

TEST(BareAttachmentName, ReducesNamesToAFileName)
{
    // What follows the last separator is kept and control bytes are dropped; if nothing, "." or
    // ".." is left, a standard name takes its place. "dir/.." is cut to ".." and so becomes the
    // standard name, and "a\tb\x01\x7F.txt" loses three bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"report.txt", "report.txt"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\x\\a.doc", "a.doc"},
        {"..", "添付ファイル"_sj},
        {"dir/..", "添付ファイル"_sj},
        {"", "添付ファイル"_sj},
        {"a\tb\x01\x7F.txt", "ab.txt"},
        {"表示.txt"_sj, "表示.txt"_sj},  // the trail byte 0x5C of "表" is no separator
        {"a\\表示.txt"_sj, "表示.txt"_sj},
        {"名前/ソ.txt"_sj, "ソ.txt"_sj},
    };
    for (const auto& [name, bare] : cases)
        EXPECT_EQ(BareAttachmentName(name), bare) << name;
}

// Names from a notebook reach the file system only through this reduction. A lead byte takes
// the next byte as its partner only when that byte can end a double-byte character; otherwise
// both are judged alone, so no separator or control byte hides behind a lead byte, and none
// appears once the control bytes are gone.
TEST(BareAttachmentName, HostileNamesCannotKeepASeparatorOrAControlByte)
{
    // "/" cannot be the second byte of a character, so in "\x81/.." it separates and ".." is left.
    // A lone lead byte stays when the byte it would meet cannot pair with it, as before ".txt"; it
    // goes when the two would form a new character. In "\x81\x01\xE0\\x" the 0x81 would pair with
    // 0xE0 once 0x01 is gone and bare the backslash, so it is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"\x81/..", "添付ファイル"_sj},
        {"\x81/../../etc/passwd", "passwd"},
        {"\x81\\..", "\x81\\.."},  // 0x5C after a lead byte is the second byte of a character
        {"\x81\n.txt", "\x81.txt"},
        {std::string("\xE0\0" "evil", 6), "evil"},  // "\xE0" would take the "e" once the zero is gone
        {"\x81\x01\xE0\\x", "\xE0\\x"},
        {"\xFC\x7F.txt", "\xFC.txt"},
        {"\x9F\x1F/x.txt", "x.txt"},
        {"a/\x81", "\x81"},
        {"\x81", "\x81"},
        {"..\x81", "..\x81"},
        {"表\\..\\secret"_sj, "secret"},
        {"\x81.\x81/.", "添付ファイル"_sj},
    };
    for (const auto& [name, bare] : cases)
        EXPECT_EQ(BareAttachmentName(name), bare) << ::testing::PrintToString(name);

    // Whatever the bytes, what is left holds no separator and no control byte where a character
    // starts, and is no name of a folder.
    const char alphabet[] = {'\x81', '\x9F', '\xE0', '\xFC', '/', '\\', '.', '\n', '\x7F', '\0', 'a', '\x40', '\xFD'};
    // A fixed seed, so that a failing name turns up again in the next run. Names have 0 to 7
    // bytes, short enough for the awkward neighbours to meet often in 20000 rounds.
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        std::string name(random() % 8, '\0');
        for (char& c : name)
            c = alphabet[random() % sizeof(alphabet)];
        const std::string bare = BareAttachmentName(name);
        ASSERT_FALSE(bare.empty() || bare == "." || bare == "..") << ::testing::PrintToString(name);
        for (size_t i = 0; i < bare.size(); ++i) {
            const auto c = static_cast<unsigned char>(bare[i]);
            // Steps over both bytes of a character, so that 0x5C as its second byte is not taken
            // for a backslash. A lead byte at the end has no partner and is judged alone.
            if (win::IsDBCSLeadByte(c) && i + 1 < bare.size() && win::IsDBCSTrailByte(bare[i + 1])) {
                ++i;
                continue;
            }
            ASSERT_TRUE(c >= 0x20 && c != 0x7F && c != '/' && c != '\\')
                << ::testing::PrintToString(name) << " -> " << ::testing::PrintToString(bare);
        }
        // The native name made of it stays one entry of the attachment's folder.
        const QString native = win::SjisToQString(bare);
        ASSERT_FALSE(native.contains(u'/') || native == u"." || native == u"..")
            << ::testing::PrintToString(name) << " -> " << native.toStdString();
    }
}

TEST_F(NoteFileTest, AttachmentNamesFromAFileAreBareAndNumberedInReadingOrder)
{
    // The root's names are x.txt as number 1 and b.txt as number 2. The list is sorted by name, so
    // b.txt comes first, but the numbers follow the order in the file.
    const std::string file = HandMade({{"AttachFileCount=2\r\nAttachFile.1=../../x.txt\r\nAttachFile.2=b.txt\r\nlevel=0\r\n", ""},
                                       {"AttachFileCount=1000000000\r\nAttachFile.1=a/c.txt\r\nlevel=1\r\ntext=n\r\n", ""}});
    Tree tree;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromBytes(file, tree.root, {}, false), kLoadOk);
    ASSERT_EQ(tree.root->Attachments.size(), 2u);
    EXPECT_EQ(tree.root->Attachments[0].FileName, "b.txt");
    EXPECT_EQ(tree.root->Attachments[0].Number, 2);
    EXPECT_EQ(tree.root->Attachments[1].FileName, "x.txt");
    EXPECT_EQ(tree.root->Attachments[1].Number, 1);
    const auto& child = static_cast<T_TreeNode*>(tree.root->Item(0))->Attachments;
    // An absurd count is cut to the lines the header holds.
    EXPECT_LE(child.size(), 4u);
    EXPECT_EQ(r.AttachCount, 2 + static_cast<int>(child.size()));
}

TEST_F(NoteFileTest, PageSaveWritesAttachmentsRenumbersAndRemovesWorkFiles)
{
    Tree tree;
    T_TreeNode* a = tree.Add(tree.root, "a");
    T_TreeNode* b = tree.Add(a, "b");
    // Three megabytes and 17 bytes of noise: large, and not a multiple of a round block size, so a
    // lost last piece would show.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    std::mt19937 random(5);
    for (char& c : big)
        c = static_cast<char>(random());
    // The work numbers 9, 3, 7 and 1 are in no useful order on purpose; the save has to hand out
    // new ones.
    AddWorkAttachment(tree.root, "root.bin", 9, "");
    AddWorkAttachment(b, "big.bin", 3, big);
    AddWorkAttachment(b, "a-first.txt", 7, "first");
    AddWorkAttachment(a, "添付.txt"_sj, 1, "ア"_sj);

    const std::string notebook = Path("book.qon");
    T_NoteFile w;
    // The empty third argument says that there is no older notebook to take attachments from; here
    // they all lie in work files.
    SaveNotebookFile(w, notebook, "", kAllOptions, Work(), tree.root);
    EXPECT_EQ(w.AttachCount, 4);
    EXPECT_EQ(w.Version, kNoteFileVersion);
    EXPECT_TRUE(fs::is_empty(work_)) << "work files go once they are in the notebook";
    // The save writes under this name first, and nothing of it may remain.
    EXPECT_FALSE(fs::exists(notebook + ".$$$"));
    // Pre-order, list order: root.bin 1, 添付.txt 2, a-first.txt 3, big.bin 4.
    EXPECT_EQ(tree.root->Attachments[0].Number, 1);
    EXPECT_EQ(a->Attachments[0].Number, 2);
    EXPECT_EQ(b->Attachments[0].FileName, "a-first.txt");
    EXPECT_EQ(b->Attachments[0].Number, 3);
    EXPECT_EQ(b->Attachments[1].Number, 4);

    std::string out;
    T_NoteFile::AttachmentToStream(notebook, out, 4);
    EXPECT_EQ(out, big);
    const std::string extracted = Path("x.txt");
    T_NoteFile::ExtractAttachment(notebook, extracted, 2);
    EXPECT_EQ(Slurp(extracted), "ア"_sj);
    // Cleared so that the empty result is that of attachment 1 and not a leftover of the large
    // one.
    out.clear();
    T_NoteFile::AttachmentToStream(notebook, out, 1);
    EXPECT_EQ(out, "");

    Tree loaded;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromFile(notebook, loaded.root, kAllOptions, false), kLoadOk);
    EXPECT_EQ(r.AttachCount, 4);
    ExpectSameTrees(tree.root, loaded.root);

    // Saved again, the attachments come from the notebook itself and the bytes stay the same.
    const std::string first = Slurp(notebook);
    T_NoteFile again;
    SaveNotebookFile(again, notebook, notebook, kAllOptions, Work(), loaded.root);
    EXPECT_EQ(Slurp(notebook), first);
    // No file of this name may stay behind in the work folder once the save is through.
    EXPECT_FALSE(fs::exists(work_ / "dataFile"));
}

TEST_F(NoteFileTest, FailedSaveLeavesFileTreeAndWorkFilesAsTheyWere)
{
    const std::string notebook = Path("book.qon");
    Spit(notebook, "old contents");
    Tree tree;
    T_TreeNode* a = tree.Add(tree.root, "a");
    // "kept.txt" sorts before "missing.txt", so the save has already dealt with one attachment
    // when the other one fails.
    AddWorkAttachment(a, "kept.txt", 5, "kept");
    a->AddAttachment("missing.txt", 6 | R_Attach::kInWorkFile);
    T_NoteFile w;
    try {
        SaveNotebookFile(w, notebook, "", {}, Work(), tree.root);
        FAIL() << "a missing work file must fail the save";
    } catch (const vcl::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
    }
    EXPECT_EQ(Slurp(notebook), "old contents");
    EXPECT_FALSE(fs::exists(notebook + ".$$$"));
    EXPECT_TRUE(fs::exists(T_NoteFile::AttachmentWorkFileName(Work(), 5)));
    // The new numbers go into the tree only when the save has succeeded; until then the old number
    // with its work-file bit has to stand, or a second try would look in the wrong place.
    EXPECT_EQ(a->Attachments[0].Number, 5 | R_Attach::kInWorkFile);
}

// A save whose file cannot be opened neither made nor emptied anything: whatever stands at the
// name stays. Each case fails the open for root as well; the read-only file does so for a user
// who may not write it (as root the save runs in a child process of such a user).
TEST_F(NoteFileTest, SaveThatCannotOpenItsFileLeavesWhatStandsThere)
{
    Tree tree;
    tree.Add(tree.root, "a")->Body = "new";
    // Calls SaveToFile directly, which writes to the very name it is given. SaveNotebookFile goes
    // through a temporary file and behaves differently with links.
    const auto save = [&](const std::string& name) {
        T_NoteFile w;
        w.SaveToFile(name, {}, Work(), "", tree.root);
    };

    const std::string target = Path("target.qon");
    Spit(target, "the target");
    const std::string link = Path("link.qon");
    fs::create_symlink(target, link);
    EXPECT_THROW(save(link), vcl::Exception) << "a link is never written through";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(target), "the target");

    // A socket's name must fit in 107 bytes: it lies in a folder with a short name.
    const testsupport::ShortFolder socketFolder;
    ASSERT_TRUE(socketFolder.isValid());
    const std::string socketName = socketFolder.filePath(QStringLiteral("socket.qon")).toStdString();
    // Binding the socket makes an entry in the folder that no open() accepts, not even for root.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    // Zeroed first, and the name is checked to be shorter than the field, so the copied path ends
    // in a zero byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketName.size(), sizeof(address.sun_path));
    socketName.copy(address.sun_path, socketName.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_THROW(save(socketName), vcl::Exception);
    ::close(sock);
    EXPECT_TRUE(fs::is_socket(socketName));

    const std::string readOnly = Path("read-only.qon");
    Spit(readOnly, "old notebook");
    ::chmod(readOnly.c_str(), 0444);
    // Root may write a file whatever its mode says, so the check has to run as another user then.
    if (::geteuid() != 0) {
        EXPECT_THROW(save(readOnly), vcl::Exception);
    } else {
        // The folder is the user's to change, as a user's own folder is.
        fs::permissions(folder_, fs::perms::all);
        // The child reports by its exit code alone: 0 when the save raised as expected, 1 when it
        // went through, 2 for any other exception and 3 when the user could not be changed. It
        // leaves with _exit, so it does not run on into the parent's tests and clean-up.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the process is no longer root it may not change its
            // group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            try {
                save(readOnly);
            } catch (const vcl::Exception&) {
                ::_exit(0);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3)
            GTEST_SKIP() << "no other user to run the save as";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail";
    }
    EXPECT_EQ(Slurp(readOnly), "old notebook");
}

TEST_F(NoteFileTest, PageSaveThroughALinkReplacesItsTargetAndKeepsThePermissions)
{
    const std::string target = Path("real.qon");
    const std::string link = Path("link.qon");
    Spit(target, "old");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, link);
    Tree tree;
    tree.Add(tree.root, "a")->Body = "new";
    T_NoteFile w;
    // The link is both the target and the notebook to take attachments from, as when a page saves
    // what it opened through a link.
    SaveNotebookFile(w, link, link, {}, Work(), tree.root);
    EXPECT_TRUE(fs::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // A file newly made by the save would get its mode from the defaults, so 0640 here means that
    // the mode of the replaced file was carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    Tree loaded;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromFile(target, loaded.root, {}, false), kLoadOk);
    EXPECT_EQ(static_cast<T_TreeNode*>(loaded.root->Item(0))->Body.Text(), "new");
}

// Written as root too: the page's save never writes into the old file, so its inode and a handle
// opened on it still give the old notebook afterwards.
TEST_F(NoteFileTest, PageSaveLeavesTheOldFileAsItWasUnderAnOpenHandle)
{
    const std::string notebook = Path("book.qon");
    Tree tree;
    tree.Add(tree.root, "a")->Body = "first";
    T_NoteFile first;
    SaveNotebookFile(first, notebook, "", {}, Work(), tree.root);
    const std::string old = Slurp(notebook);
    // The handle keeps the first notebook's file reachable after its name has gone to the new one.
    const int fd = ::open(notebook.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(fd, &before), 0);

    static_cast<T_TreeNode*>(tree.root->Item(0))->Body = "second, and longer";
    T_NoteFile second;
    SaveNotebookFile(second, notebook, notebook, {}, Work(), tree.root);
    // 64 bytes more than the old notebook, so that a file that had grown would be noticed and not
    // just one that had changed.
    std::string seen(old.size() + 64, '\0');
    const ssize_t n = ::pread(fd, seen.data(), seen.size(), 0);
    ::close(fd);
    ASSERT_GE(n, 0);
    seen.resize(static_cast<size_t>(n));
    EXPECT_EQ(seen, old);
    struct stat after {};
    ASSERT_EQ(::stat(notebook.c_str(), &after), 0);
    // A different inode shows that a new file took the name and the old one was not rewritten.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_NE(Slurp(notebook), old);
}

// A save killed after it made "book.qon.$$$" leaves it behind with the old file's read-only mode,
// or (by a stray link) as a second name of another file. The next save makes its own.
TEST_F(NoteFileTest, PageSaveNeverWritesIntoAStaleTemporaryFile)
{
    const std::string notebook = Path("book.qon");
    Spit(notebook, "old");
    ::chmod(notebook.c_str(), 0444);
    Spit(Path("other.qon"), "another notebook");
    // The temporary name is now a second name of other.qon, so writing into it would overwrite
    // that notebook.
    ASSERT_EQ(::link(Path("other.qon").c_str(), (notebook + ".$$$").c_str()), 0);
    ::chmod((notebook + ".$$$").c_str(), 0444);
    Tree tree;
    tree.Add(tree.root, "a")->Body = "new";
    T_NoteFile w;
    SaveNotebookFile(w, notebook, "", {}, Work(), tree.root);
    EXPECT_EQ(Slurp(Path("other.qon")), "another notebook");
    EXPECT_FALSE(fs::exists(notebook + ".$$$"));
    struct stat st {};
    ASSERT_EQ(::stat(notebook.c_str(), &st), 0);
    // The finished notebook takes the mode of the one it replaces, read-only included.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    Tree loaded;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromFile(notebook, loaded.root, {}, false), kLoadOk);
    EXPECT_EQ(static_cast<T_TreeNode*>(loaded.root->Item(0))->Body.Text(), "new");
}

TEST_F(NoteFileTest, RecordsTheReadersCannotTakeBackAreRefusedBeforeTheFileIsTouched)
{
    const std::string notebook = Path("book.qon");
    struct Case {
        size_t bodySize;
        bool enciphered;
        bool refused;
    };
    // A body of exactly the limit passes and one byte more is refused. Enciphering doubles the
    // length, so half the limit plus one already makes a record two bytes or so too long.
    for (const Case& c : {Case{kMaxRecordSize, false, false}, Case{kMaxRecordSize + 1, false, true},
                          Case{kMaxRecordSize / 2 + 1, true, true}}) {
        Spit(notebook, "old contents");
        Tree tree;
        tree.Add(tree.root, "大きい"_sj)->Body = std::string(c.bodySize, 'x');
        T_NoteFile w = c.enciphered ? WithPassword("p") : T_NoteFile();
        if (c.refused) {
            // Tried through both ways of saving. SaveToFile writes the named file directly, so it
            // has to refuse before opening it, or the old contents would be lost.
            EXPECT_THROW(SaveNotebookFile(w, notebook, "", {}, Work(), tree.root), vcl::Exception);
            EXPECT_THROW(w.SaveToFile(notebook, {}, Work(), "", tree.root), vcl::Exception);
            EXPECT_EQ(Slurp(notebook), "old contents");
        } else {
            SaveNotebookFile(w, notebook, "", {}, Work(), tree.root);
            Tree loaded;
            T_NoteFile r;
            ASSERT_EQ(r.LoadFromFile(notebook, loaded.root, {}, false), kLoadOk);
            EXPECT_EQ(static_cast<T_TreeNode*>(loaded.root->Item(0))->Body.Text().size(), c.bodySize);
        }
    }
}

TEST_F(NoteFileTest, MoreAttachmentsThanNumbersAreRefused)
{
    Tree tree;
    T_TreeNode* node = tree.Add(tree.root, "many");
    // The <= gives one attachment more than kMaxAttachments.
    for (int i = 0; i <= kMaxAttachments; ++i)
        node->Attachments.push_back(R_Attach{0, {}, 0, "f", 1});
    T_NoteFile w;
    EXPECT_THROW(w.WriteToBytes({}, Work(), "", tree.root), vcl::Exception);
}

TEST_F(NoteFileTest, AttachmentAreaIsFoundOnlyWhenThereIsOne)
{
    Tree tree;
    // The empty body makes the plain file end in a zero word, which looks like the end of the node
    // records but has no area behind it; the answer has to be -1.
    tree.Add(tree.root, "empty body")->Body.Clear();
    T_NoteFile w;
    const std::string plain = w.WriteToBytes({}, Work(), "", tree.root);
    EXPECT_EQ(T_NoteFile::SkipToAttachmentArea(plain), -1);
    Spit(Path("plain.qon"), plain);
    EXPECT_EQ(T_NoteFile::FindRecord(Path("plain.qon"), nullptr), -1);
    // A missing file also gives -1 here and does not raise.
    EXPECT_EQ(T_NoteFile::FindRecord(Path("none.qon"), nullptr), -1);

    AddWorkAttachment(static_cast<T_TreeNode*>(tree.root->Item(0)), "f.txt", 1, "data");
    T_NoteFile w2;
    const std::string with = w2.WriteToBytes({}, Work(), "", tree.root);
    const int64_t area = T_NoteFile::SkipToAttachmentArea(with);
    ASSERT_GT(area, 0);
    // The area starts right behind the zero word that ends the node records.
    EXPECT_EQ(with.substr(static_cast<size_t>(area) - 4, 4), std::string(4, '\0'));
    Spit(Path("with.qon"), with);
    EXPECT_EQ(T_NoteFile::FindRecord(Path("with.qon"), nullptr), area);
    EXPECT_EQ(T_NoteFile::FindAttachment(Path("with.qon"), 1), area);
    EXPECT_EQ(T_NoteFile::FindAttachment(Path("with.qon"), 2), -1);
    vcl::TStringList lines;
    // The lines to look for match whatever the case of the letters; the stored name is "f.txt".
    lines.Add("FILENAME=F.TXT");
    EXPECT_EQ(T_NoteFile::FindRecord(Path("with.qon"), &lines), area);

    const std::string source = PrepareAttachmentSource(Path("with.qon"), Work());
    ASSERT_FALSE(source.empty());
    const std::string data = Slurp(source);
    // The copy is a notebook without nodes: nine bytes of magic and two zero words, an empty
    // header record and the end of the nodes. Together these are 17 bytes, so the first attachment
    // is found at 17.
    EXPECT_EQ(data.substr(0, 17), Magic() + std::string(8, '\0'));
    EXPECT_EQ(data.substr(17), with.substr(static_cast<size_t>(area)));
    EXPECT_EQ(T_NoteFile::FindAttachment(source, 1), 17);
}

TEST_F(NoteFileTest, MissingAttachmentIsAnErrorNotAnAbort)
{
    Tree tree;
    // The number lacks the work-file bit and the save is given no older notebook, so there is
    // nowhere to take the bytes from.
    tree.Add(tree.root, "a")->AddAttachment("gone.txt", 4);
    T_NoteFile w;
    EXPECT_THROW(w.WriteToBytes({}, Work(), "", tree.root), vcl::Exception);
    // The same object writes again after raising. The temporary Tree lives until the end of the
    // whole expression, so its root is valid during the write.
    Spit(Path("plain.qon"), w.WriteToBytes({}, Work(), "", Tree().root));
    std::string out;
    EXPECT_THROW(T_NoteFile::AttachmentToStream(Path("plain.qon"), out, 1), vcl::Exception);
    EXPECT_THROW(T_NoteFile::ExtractAttachment(Path("plain.qon"), Path("x"), 1), vcl::Exception);
}

TEST_F(NoteFileTest, TruncatedAttachmentDataIsAnError)
{
    Tree tree;
    AddWorkAttachment(tree.root, "f.bin", 1, std::string(1000, 'z'));
    T_NoteFile w;
    const std::string bytes = w.WriteToBytes({}, Work(), "", tree.root);
    // The record still gives its full length, but the file ends before that many bytes have come.
    Spit(Path("cut.qon"), bytes.substr(0, bytes.size() - 10));
    std::string out;
    EXPECT_THROW(T_NoteFile::AttachmentToStream(Path("cut.qon"), out, 1), vcl::Exception);
    EXPECT_THROW(T_NoteFile::ExtractAttachment(Path("cut.qon"), Path("x"), 1), vcl::Exception);
}

// The index of the attachment area finds, for every number, the record the walk through the area
// finds (FindRecord with "type=Attach" and "name=" and three hexadecimal digits), and fails alike
// for a missing or truncated one.
TEST_F(NoteFileTest, AttachmentIndexFindsWhatTheWalkFinds)
{
    const std::vector<std::pair<std::string, std::string>> records = {
        {"type=Attach\r\nname=001\r\nFileName=a\r\n", "first"},
        {"type=Attach\r\nname=001\r\n", "a later record of the same number"},
        {"TYPE=attach\r\nNAME=00a\r\n", "case does not matter"},
        {"name=002\r\n", "no type line"},
        {"FileName=x\r\nname=002\r\nname=FfF\r\ntype=Attach\r\n", "two names, in any order"},
        {"type=Attach\r\nname=04\r\n", "two digits"},
        {"type=Attach\r\nname=0005\r\n", "four digits"},
        {"type=Attach\nname=006", "LF alone"},
        {"type=Attach\r\nname=007 \r\n", "a blank after the digits"},
        {"type=Attach\r\n name=008\r\n", "a blank before the name"},
        {"type=Attach\r\nname=009\r\n", ""},
        {"type=Attach\r\nname=0x9\r\n", "not hexadecimal"},
        {"type=Attach\r\nname=00B\r\n", "last"},
    };
    std::string area;
    for (const auto& [header, data] : records)
        area += Record(header) + Record(data);
    // The least a file needs before its area: the header, a root with an empty body, and the zero
    // word that ends the nodes.
    const std::string head = Magic() + Record("version=313\r\n") + Record("level=0\r\n") + Record("") + Record("");
    // The cuts are counted from the end: the last data is "last", so 2 bytes less leave "la", and
    // 8 bytes less remove the word together with its length. The cut header keeps its length word
    // and six characters.
    struct Variant {
        const char* name;
        std::string bytes;
    } variants[] = {
        {"whole", head + area},
        {"records after a zero word", head + Record("type=Attach\r\nname=100\r\n") + Record("x") + std::string(4, '\0') +
                                          Record("type=Attach\r\nname=101\r\n") + Record("y")},
        {"last data cut short", (head + area).substr(0, head.size() + area.size() - 2)},
        {"last data length word missing", head + area.substr(0, area.size() - 8)},
        {"last header cut short", head + area + Record("type=Attach\r\nname=00C\r\n").substr(0, 10)},
        {"no attachment area", HandMade({{"level=0\r\n", ""}})},
    };
    // Every number the records name, their neighbours, and numbers with the work-file state.
    const std::vector<int32_t> numbers = [] {
        // Only the low twelve bits of a number count, so 0x1001 must find what 1 finds and 0x100A
        // what 0x00A finds.
        std::vector<int32_t> some{0x0FF, 0x100, 0x101, 0x102, 0x1001, 0x100A, 0x1FFF, 0x2002};
        for (int32_t n = 0; n <= 0x20; ++n)
            some.push_back(n);
        for (int32_t n = 0xFF0; n <= 0xFFF; ++n)
            some.push_back(n);
        return some;
    }();
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string file = Path("index.qon");
        Spit(file, v.bytes);
        const T_AttachmentArea index(file);
        EXPECT_EQ(index.Start(), T_NoteFile::FindRecord(file, nullptr));
        for (const int32_t number : numbers) {
            vcl::TStringList lines;
            lines.Add("type=Attach");
            // Three digits with leading zeros, as the records carry them: 0x100A is looked up as
            // "name=00A".
            lines.Add("name=" + vcl::IntToHex(number & 0xFFF, 3));
            const int64_t walked = T_NoteFile::FindRecord(file, &lines);
            ASSERT_EQ(index.Find(number), walked) << number;
            ASSERT_EQ(T_NoteFile::FindAttachment(file, number), walked) << number;
            std::string viaIndex, viaWalk;
            // What reading after the walk would give is worked out by hand from the raw bytes, so
            // the index is not checked with its own code.
            bool indexFailed = false, walkFailed = walked < 0;
            try {
                index.ToStream(viaIndex, number);
            } catch (const vcl::Exception&) {
                indexFailed = true;
            }
            if (!walkFailed) {
                const auto at = static_cast<size_t>(walked);
                // The two low bytes of the length word are enough, as the records in this test are
                // far shorter than 65536 bytes.
                const uint32_t h = static_cast<unsigned char>(v.bytes[at]) | static_cast<unsigned char>(v.bytes[at + 1]) << 8;
                // Past the header's length word and the header itself lies the length word of the
                // data. A header of 23 bytes found at offset 100 puts it at 127.
                const size_t data = at + 4 + h;
                if (data + 4 > v.bytes.size()) {
                    walkFailed = true;
                } else {
                    const uint32_t length = static_cast<unsigned char>(v.bytes[data]) |
                                            static_cast<unsigned char>(v.bytes[data + 1]) << 8;
                    walkFailed = data + 4 + length > v.bytes.size();
                    if (!walkFailed)
                        viaWalk = v.bytes.substr(data + 4, length);
                }
            }
            ASSERT_EQ(indexFailed, walkFailed) << number;
            ASSERT_EQ(viaIndex, viaWalk) << number;
        }
    }
    std::string out;
    Spit(Path("index.qon"), head + area);
    // The record has the names 002 and FfF; asking for 0xFFF finds it by the second one, in spite
    // of the different case.
    T_NoteFile::AttachmentToStream(Path("index.qon"), out, 0xFFF);
    EXPECT_EQ(out, "two names, in any order");
}

TEST_F(NoteFileTest, ManyAttachmentsComeBackThroughOneIndex)
{
    Tree tree;
    T_TreeNode* node = tree.Add(tree.root, "many");
    for (int i = 1; i <= kMaxAttachments; ++i) {
        Spit(T_NoteFile::AttachmentWorkFileName(Work(), i), "data " + std::to_string(i));
        // Put into the list directly, which leaves it in the order of the numbers until
        // SortAttachments brings it into the order of the names.
        node->Attachments.push_back(R_Attach{0, {}, 0, "f" + std::to_string(i), i | R_Attach::kInWorkFile});
    }
    node->SortAttachments();
    const std::string notebook = Path("many.qon");
    T_NoteFile w;
    SaveNotebookFile(w, notebook, "", {}, Work(), tree.root);
    // The save numbers the attachments anew along the sorted list, so the contents have to be
    // matched by name: "f12" must hold "data 12", whatever number it now has.
    std::map<std::string, std::string> expected;
    for (const R_Attach& a : node->Attachments)
        expected[a.FileName] = "data " + a.FileName.substr(1);

    // One area object serves all the numbers, so the file is searched for its records once and not
    // again for each attachment.
    const T_AttachmentArea area(notebook);
    for (const R_Attach& a : node->Attachments) {
        std::string out;
        area.ToStream(out, a.Number);
        ASSERT_EQ(out, expected[a.FileName]) << a.FileName;
    }
    // Saved again from the notebook itself: every attachment is taken from the old file.
    Tree loaded;
    T_NoteFile r;
    ASSERT_EQ(r.LoadFromFile(notebook, loaded.root, {}, false), kLoadOk);
    const std::string first = Slurp(notebook);
    // All attachments now come out of the old notebook, which the save replaces at the end, so it
    // has to stay readable until the last one is copied.
    T_NoteFile again;
    SaveNotebookFile(again, notebook, notebook, {}, Work(), loaded.root);
    EXPECT_EQ(Slurp(notebook), first);
}

TEST_F(NoteFileTest, ExtractedFileTakesTheStoredTimesAndReadOnlyState)
{
    const std::string bytes = Magic() + Record("version=313\r\n") +
                              Record("AttachFileCount=1\r\nAttachFile.1=r.txt\r\nlevel=0\r\n") + Record("") +
                              Record("") +
                              Record("type=Attach\r\nname=001\r\nFileName=r.txt\r\nFileAttributes=0x21\r\n"
                                     "CreationTime=2001/02/03 04:05:06\r\nLastAccessTime=2002/03/04 05:06:07\r\n"
                                     "LastWriteTime=2003/04/05 06:07:08\r\n") +
                              Record("text");
    Spit(Path("t.qon"), bytes);
    const std::string dest = Path("r.txt");
    // The destination exists and is read-only, which must not stop the extraction.
    Spit(dest, "old");
    ::chmod(dest.c_str(), 0444);
    T_NoteFile::ExtractAttachment(Path("t.qon"), dest, 1);
    struct stat st {};
    ASSERT_EQ(::stat(dest.c_str(), &st), 0);
    EXPECT_EQ(Slurp(dest), "text");
    // The stored times are taken as UTC, so the result does not depend on the time zone of the
    // machine.
    EXPECT_EQ(st.st_mtime, 1049522828);  // 2003-04-05 06:07:08 UTC
    EXPECT_EQ(st.st_atime, 1015218367);  // 2002-03-04 05:06:07 UTC
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST_F(NoteFileTest, AttachmentsOfAnotherPageAreCopiedIntoWorkFiles)
{
    Tree tree;
    T_TreeNode* a = tree.Add(tree.root, "a");
    AddWorkAttachment(a, "saved.txt", 1, "saved bytes");
    const std::string notebook = Path("book.qon");
    T_NoteFile w;
    SaveNotebookFile(w, notebook, "", {}, Work(), tree.root);
    // Added after the save: "saved.txt" now lies in the notebook alone, its work file being gone,
    // while "new.txt" lies in a work file alone. The copy has to go to the right place for each.
    AddWorkAttachment(a, "new.txt", 2, "new bytes");

    const fs::path dest = folder_ / "dest";
    fs::create_directories(dest);
    for (const R_Attach& attach : a->Attachments)
        CopyAttachmentToWorkFile(attach, notebook, Work(), dest.string(), attach.FileName == "new.txt" ? 10 : 11);
    EXPECT_EQ(Slurp(T_NoteFile::AttachmentWorkFileName(dest.string(), 10)), "new bytes");
    EXPECT_EQ(Slurp(T_NoteFile::AttachmentWorkFileName(dest.string(), 11)), "saved bytes");
}

TEST(WorkFolder, IsPrivateAndGoesWithItsOwner)
{
    std::string path;
    {
        T_WorkFolder folder;
        path = folder.Path();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A file inside, so that removing the folder has to include its contents.
        Spit(fs::path(path) / "A001", "x");
        // Two folders held at the same time must not share a name.
        T_WorkFolder other;
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(fs::exists(path));
}

// Work folders are made under $XDG_RUNTIME_DIR; the test points it at a folder of its own for as
// long as the guard lives.
class RuntimeFolder {
public:
    RuntimeFolder() : path_(fs::temp_directory_path() / ("orrelin-runtime-test-" + std::to_string(::getpid())))
    {
        // Whether the variable was set at all is remembered, so that the destructor can remove it
        // again instead of setting it to an empty text.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        fs::remove_all(path_);
        fs::create_directories(path_);
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeFolder()
    {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(path_);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    std::optional<std::string> saved_;
};

// A process killed while it holds a work folder (with a copy of a notebook's attachments in it)
// leaves the folder behind; the start-up sweep of a later process removes it, and only it.
TEST(WorkFolder, StartUpSweepRemovesTheFoldersOfKilledProcesses)
{
    // Declared first and so destroyed last, after the work folder below has been removed from it.
    const RuntimeFolder runtime;
    // The function runs in the process that is killed afterwards, so the destructor of its folder
    // does not run. It reports the path, because the test cannot know the random name.
    testsupport::FolderHolder killed([](const testsupport::FolderHolder::Report& report) {
        T_WorkFolder folder;
        Spit(fs::path(folder.Path()) / "dataFile", std::string(4096, 'd'));
        report(folder.Path());
    });
    killed.Kill();
    const std::string abandoned = killed.Path();
    ASSERT_FALSE(abandoned.empty());
    // Shows that the folder was made in the test's own runtime folder, where the sweep can do no
    // harm to others.
    ASSERT_EQ(fs::path(abandoned).parent_path(), runtime.Path());
    ASSERT_TRUE(fs::exists(fs::path(abandoned) / "dataFile"));

    // A folder in use by a living process, which the sweep must leave alone.
    const T_WorkFolder mine;
    const fs::path stranger = runtime.Path() / "orrelin-Abc123";  // our pattern, no lock file
    fs::create_directories(stranger);
    EXPECT_GE(T_WorkFolder::SweepAbandoned(), 1);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(mine.Path()));
    EXPECT_TRUE(fs::exists(stranger));
}

TEST(AttachmentWorkFileName, UsesTheLowTwelveBitsInUpperCaseHex)
{
    // 0x1ABC keeps its low twelve bits, ABC, behind the letter "A". A slash at the end of the
    // folder's name is not doubled.
    EXPECT_EQ(T_NoteFile::AttachmentWorkFileName("/w", 0x1ABC), "/w/AABC");
    EXPECT_EQ(T_NoteFile::AttachmentWorkFileName("/w/", 0x1005), "/w/A005");
}

TEST_F(NoteFileTest, NodeReadHookSeesEveryFilledNode)
{
    Tree source;
    FillRandomTree(source, 3, 40);
    T_NoteFile w;
    const std::string bytes = w.WriteToBytes({}, Work(), "", source.root);
    Tree tree;
    T_NoteFile r;
    int seen = 0;
    r.OnNodeRead = [&](T_TreeNode& node) {
        ++seen;
        // The body must be there when the hook is called. Nodes are read in pre-order, so a node's
        // index is the same in both trees.
        EXPECT_EQ(node.Body.Text(), static_cast<T_TreeNode*>(source.nodes.Item(node.AbsoluteIndex()))->Body.Text());
    };
    ASSERT_EQ(r.LoadFromBytes(bytes, tree.root, {}, false), kLoadOk);
    EXPECT_EQ(seen, source.nodes.Count());
}

// A notebook read before its page exists (the program's start) ------------------------------------

class NotebookPreloadTest : public NoteFileTest {
protected:
    // The title the read gives its root; Take has to name the same one to get the notebook.
    const std::string rootTitle_ = "ルート"_sj;
};

// The read gives what a page's own load gives: the nodes below a root of the page's title, the
// header, and what the load found. Large notebooks keep their bodies in the file here too.
TEST_F(NotebookPreloadTest, GivesTheTreeAndHeaderALoadGives)
{
    // 1200 nodes make a file large enough to keep its bodies in the file, 60 do not.
    for (const int count : {1200, 60}) {
        SCOPED_TRACE(count);
        Tree source;
        FillRandomTree(source, 11, count);
        AddWorkAttachment(static_cast<T_TreeNode*>(source.nodes.Item(5)), "a.txt", 1, "alpha");
        T_NoteFile writer;
        writer.DefaultExt = "md";
        writer.NodeViewColumn = "0,1,2";
        writer.NotifyLimitOut = true;
        writer.WriteToFile(Path("start.qon"), kAllOptions, Work(), "", source.root);

        T_NotebookPreload preload(Path("start.qon"), kAllOptions, rootTitle_);
        EXPECT_EQ(preload.FileName(), Path("start.qon"));
        // Take hands the notebook over to the caller, so a second call with the same arguments
        // finds nothing.
        const std::unique_ptr<T_PreloadedNotebook> read = preload.Take(Path("start.qon"), kAllOptions, rootTitle_);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(preload.Take(Path("start.qon"), kAllOptions, rootTitle_), nullptr) << "handed over once";

        Tree direct;
        T_NoteFile reader;
        ASSERT_EQ(reader.LoadFromFile(Path("start.qon"), direct.root, kAllOptions, false), kLoadOk);
        EXPECT_EQ(read->Result, kLoadOk);
        EXPECT_FALSE(read->Error);
        // The root is counted along with the random nodes.
        EXPECT_EQ(read->NodesRead, count + 1);
        ASSERT_TRUE(read->LoadedStatus);
        EXPECT_EQ(read->LoadedStatus->size, static_cast<int64_t>(fs::file_size(Path("start.qon"))));
        const T_NoteFile& file = read->File;
        EXPECT_EQ(file.DefaultExt, "md");
        EXPECT_EQ(file.NodeViewColumn, "0,1,2");
        EXPECT_EQ(file.LimitOutCount, reader.LimitOutCount);
        EXPECT_EQ(file.AttachCount, 1);
        EXPECT_EQ(file.AttachmentAreaStart, reader.AttachmentAreaStart);
        EXPECT_EQ(file.Damage, "");

        vcl::TTreeNodes& nodes = read->Nodes();
        ASSERT_EQ(nodes.TopCount(), 1);
        auto* root = static_cast<T_TreeNode*>(nodes.GetFirstNode());
        EXPECT_EQ(root->Text(), rootTitle_);
        EXPECT_EQ(root->Expanded(), direct.root->Expanded());
        EXPECT_EQ(nodes.Count(), direct.nodes.Count());
        // One body in the file is enough: which nodes still depend on it is left open, just that
        // the load used this way of reading.
        bool inFile = false;
        for (vcl::TTreeNode* n = root; n; n = n->GetNext())
            inFile = inFile || static_cast<T_TreeNode*>(n)->Body.InFile();
        EXPECT_EQ(inFile, count > 1000);
        std::promise<std::string> finished;
        // The handler is set only now, after the read, and the report still has to arrive. It is
        // waited for only when the bodies stayed in the file.
        read->OnBodiesRead([&finished](const std::string& problem) { finished.set_value(problem); });
        ExpectSameTrees(direct.root, root);
        if (count > 1000) {
            EXPECT_EQ(finished.get_future().get(), "");
        }
    }
}

// Whatever the read might not match, the page reads the file itself: another file, other options
// or root title, an enciphered notebook (only the page can ask for its password), a file written
// after the read, a name that is no file.
TEST_F(NotebookPreloadTest, IsRefusedWhereThePageMustReadTheFileItself)
{
    Tree source;
    FillRandomTree(source, 3, 40);
    T_NoteFile().WriteToFile(Path("plain.qon"), kAllOptions, Work(), "", source.root);
    WithPassword("pw").WriteToFile(Path("secret.qon"), kAllOptions, Work(), "", source.root);
    const TSysOptions fewer{TSysOption::eSYS_KEEPNODE};

    // read is the name the preload was given; taken, options and title are what the page asks
    // with; meanwhile runs between the two.
    struct Case {
        const char* name;
        std::string read;
        std::string taken;
        TSysOptions options;
        std::string title;
        std::function<void()> meanwhile;
    };
    const std::vector<Case> cases = {
        {"another file", Path("plain.qon"), Path("other.qon"), kAllOptions, rootTitle_, {}},
        {"other options", Path("plain.qon"), Path("plain.qon"), fewer, rootTitle_, {}},
        {"another root title", Path("plain.qon"), Path("plain.qon"), kAllOptions, "root", {}},
        {"enciphered", Path("secret.qon"), Path("secret.qon"), kAllOptions, rootTitle_, {}},
        {"no such file", Path("none.qon"), Path("none.qon"), kAllOptions, rootTitle_, {}},
        {"a folder", Work(), Work(), kAllOptions, rootTitle_, {}},
        {"written after the read", Path("plain.qon"), Path("plain.qon"), kAllOptions, rootTitle_,
         [this] { Spit(Path("plain.qon"), Slurp(Path("plain.qon")) + "more"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_NotebookPreload preload(c.read, kAllOptions, rootTitle_);
        if (c.meanwhile) {
            // A take that does not match waits for the read and leaves it: the file changes after.
            EXPECT_EQ(preload.Take(Path("other.qon"), kAllOptions, rootTitle_), nullptr);
            c.meanwhile();
        }
        // A refusal is a null result and no exception, even for the folder and the missing file.
        EXPECT_EQ(preload.Take(c.taken, c.options, c.title), nullptr);
    }
}

// A notebook the read could not take whole comes with what the load raised and the nodes read
// before, for the page to treat as its own load: a file cut inside its records.
TEST_F(NotebookPreloadTest, CarriesWhatTheLoadRaised)
{
    Tree source;
    FillRandomTree(source, 5, 50);
    const std::string bytes = T_NoteFile().WriteToBytes(kAllOptions, Work(), "", source.root);
    // Half of the bytes end somewhere inside the records, so the load gets part of the nodes and
    // then raises.
    Spit(Path("cut.qon"), bytes.substr(0, bytes.size() / 2));

    // A direct load of the same file gives the yardstick: its message, the nodes it reported and
    // the nodes left in the tree.
    Tree direct;
    T_NoteFile reader;
    int directRead = 0;
    reader.OnNodeRead = [&directRead](T_TreeNode&) { ++directRead; };
    std::string raised;
    try {
        reader.LoadFromFile(Path("cut.qon"), direct.root, kAllOptions, false);
    } catch (const vcl::Exception& e) {
        raised = e.Message();
    }
    // If the cut file loaded without an exception, the comparisons below would prove nothing.
    ASSERT_NE(raised, "");

    T_NotebookPreload preload(Path("cut.qon"), kAllOptions, rootTitle_);
    const std::unique_ptr<T_PreloadedNotebook> read = preload.Take(Path("cut.qon"), kAllOptions, rootTitle_);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->Error);
    try {
        // The exception was raised during the read and is carried along as a pointer; throwing it
        // again here gives access to its message.
        std::rethrow_exception(read->Error);
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), raised);
    }
    EXPECT_EQ(read->NodesRead, directRead);
    EXPECT_EQ(read->Nodes().Count(), direct.nodes.Count());
}

// The bodies' reader thread may be through before the page takes the nodes: its report waits for
// the page's handler, and one that comes later goes straight to it.
TEST_F(NotebookPreloadTest, TheBodiesReportReachesTheHandlerSetLater)
{
    Tree source;
    FillRandomTree(source, 2, 5);
    T_NoteFile().WriteToFile(Path("small.qon"), kAllOptions, Work(), "", source.root);
    T_NotebookPreload preload(Path("small.qon"), kAllOptions, rootTitle_);
    const std::unique_ptr<T_PreloadedNotebook> read = preload.Take(Path("small.qon"), kAllOptions, rootTitle_);
    ASSERT_NE(read, nullptr);

    // What the body store calls when it is through.
    const T_BodyStore::FinishedHandler report = read->File.OnBodiesRead;
    ASSERT_TRUE(report);
    report("first");
    std::vector<std::string> heard;
    read->OnBodiesRead([&heard](const std::string& problem) { heard.push_back(problem); });
    // The report made before there was a handler is delivered by the call that sets it; the second
    // goes straight through, and the first is not repeated.
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    report("second");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

} // namespace
} // namespace orrelin
