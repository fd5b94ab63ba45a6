// A save killed at any moment leaves the notebook file whole: either the notebook that was there
// or the one being saved, never a mix or a torn file.

#include "pages/NotebookFile.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/Files.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orrelin {
namespace {

namespace fs = std::filesystem;

struct SaveTree {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;

    SaveTree() : root(nullptr)
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    }
};

using testsupport::Slurp;
using testsupport::Spit;

std::string RandomBytes(std::mt19937& random, size_t size)
{
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Plain and rich bodies of mixed Japanese and ASCII text.
std::string Body(std::mt19937& random, size_t size)
{
    static const std::string pieces[] = {win::Utf8ToSjis("日本語の本文"), "ascii text ", "\r\n",
                                         win::Utf8ToSjis("ノード")};
    std::string text;
    while (text.size() < size)
        text += pieces[random() % 4];
    return text;
}

// Adds `count` nodes below `parent` (some nested) with bodies of about `bodyBytes`, and one
// attachment in a work file every `attachEvery` nodes, numbered from `firstNumber`.
void AddNodes(SaveTree& tree, std::mt19937& random, int count, size_t bodyBytes, int attachEvery, int firstNumber,
              const std::string& work)
{
    T_TreeNode* parent = tree.root;
    int number = firstNumber;
    for (int i = 0; i < count; ++i) {
        auto* node = static_cast<T_TreeNode*>(tree.nodes.AddChild(parent, "node " + std::to_string(i)));
        node->DocType = i % 2 ? T_TreeNode::kDocTxt : T_TreeNode::kDocRtf;
        const std::string text = Body(random, bodyBytes);
        node->Body = node->DocType == T_TreeNode::kDocTxt ? text : "{\\rtf1 " + text + "\\par}";
        if (i % attachEvery == attachEvery - 1) {
            Spit(T_NoteFile::AttachmentWorkFileName(work, number), RandomBytes(random, 48 * 1024));
            node->AddAttachment("a" + std::to_string(number) + ".bin", number | R_Attach::kInWorkFile);
            ++number;
        }
        if (i % 7 == 0)
            parent = node;
        else if (i % 11 == 0)
            parent = tree.root;
    }
}

class InterruptedSaveTest : public ::testing::Test {
public:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("orrelin-killsave-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "work");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(InterruptedSaveTest, TheFileIsAlwaysTheOldOrTheNewNotebook)
{
    const std::string book = Path("book.qon");
    const std::string work = Path("work");
    std::mt19937 random(20261213);

    // The old notebook: a few MB, attachments stored in it.
    std::string oldBytes;
    {
        SaveTree old;
        AddNodes(old, random, 1500, 1500, 40, 1, work);
        T_NoteFile file;
        file.SaveToFile(book, {}, work, "", old.root);
        oldBytes = Slurp(book);
    }
    ASSERT_GT(oldBytes.size(), size_t{2} << 20);

    // The new notebook: the old one read back (its attachments stay in the file), bodies changed,
    // nodes and attachments in work files added.
    SaveTree changed;
    {
        T_NoteFile file;
        ASSERT_EQ(file.LoadFromFile(book, changed.root, {}, false), kLoadOk);
    }
    for (vcl::TTreeNode* n = changed.root->GetFirstChild(); n; n = n->GetNextSibling())
        static_cast<T_TreeNode*>(n)->Body.Append("changed");
    std::mt19937 extraRandom(7);
    const auto makeWorkFiles = [&] {
        // The same random stream each round: a completed save deletes the work files it stored.
        SaveTree scratch;
        extraRandom.seed(7);
        AddNodes(scratch, extraRandom, 300, 1500, 30, 1000, work);
        // The attachment records keep the files' times. A file's access time moves at a read
        // while it is not later than the file's last change; one ahead of now stays.
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        for (int number = 1000; number < 1010; ++number)
            win::SetFileTimes(T_NoteFile::AttachmentWorkFileName(work, number), now + 3600, now - 100);
    };
    extraRandom.seed(7);
    AddNodes(changed, extraRandom, 300, 1500, 30, 1000, work);
    makeWorkFiles();
    std::string newBytes;
    {
        T_NoteFile file;
        newBytes = file.WriteToBytes({}, work, book, changed.root);
    }
    ASSERT_TRUE(newBytes != oldBytes);

    // How long one whole save takes here, to spread the kills over it.
    const auto saveInChild = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                T_NoteFile file;
                SaveNotebookWithBackups(file, book, book, {}, work, changed.root, 2, "");
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        return pid;
    };
    const auto start = std::chrono::steady_clock::now();
    {
        const pid_t pid = saveInChild();
        ASSERT_GT(pid, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(Slurp(book) == newBytes);
    }
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::uniform_int_distribution<long> delay(0, saveTime.count() * 5 / 4);
    int keptOld = 0, tookNew = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        Spit(book, oldBytes);
        makeWorkFiles();
        // The work files are made anew each round, with new times.
        newBytes = T_NoteFile().WriteToBytes({}, work, book, changed.root);
        const pid_t pid = saveInChild();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the save failed on its own";

        const std::string onDisk = Slurp(book);
        ASSERT_TRUE(onDisk == oldBytes || onDisk == newBytes)
            << "a torn notebook of " << onDisk.size() << " bytes; old " << oldBytes.size() << ", new " << newBytes.size()
            << ", same start as new for "
            << std::mismatch(onDisk.begin(), onDisk.end(), newBytes.begin(), newBytes.end()).first - onDisk.begin()
            << ", as old for "
            << std::mismatch(onDisk.begin(), onDisk.end(), oldBytes.begin(), oldBytes.end()).first - onDisk.begin();
        (onDisk == oldBytes ? keptOld : tookNew)++;
        SaveTree loaded;
        T_NoteFile file;
        EXPECT_EQ(file.LoadFromFile(book, loaded.root, {}, false), kLoadOk);
        EXPECT_GE(file.AttachCount, 1);
    }
    RecordProperty("keptOld", keptOld);
    RecordProperty("tookNew", tookNew);
}

} // namespace
} // namespace orrelin
