/*
 * Runs the export writer over small note trees and compares the result as plain text, then follows
 * its progress reports and cancellation. The writer goes through the nodes depth first, putting
 * each node's title, built from its level's template, before its body. One writer can run again
 * after a cancelled run, once its token has been reset.
 */
#include "storage/RichExportWriter.h"

#include "myVCL/Rtf2text.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/NoteTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace orrelin {
namespace {

using namespace win::literals;

using testsupport::NoteTree;

// Converting the RTF back to text lets the tests compare lines without markup. A complete run must
// also leave Counter equal to Total.
std::string Text(const T_RichFormat& format, T_TreeNode* start)
{
    T_RichExportWriter writer(format);
    std::string rtf;
    EXPECT_TRUE(writer.Write(start, rtf));
    EXPECT_EQ(writer.Counter, writer.Total);
    return RtfToText(rtf);
}

// The standard format: no title for the root, "1. ", "1-1. " and "1-1-1. " below it, none deeper;
// each body after its title, rich bodies as their text.
TEST(RichExportWriter, StandardFormatNumbersTheLevels)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "ルート"_sj, "根"_sj);
    // Leading spaces and the blank lines at the end are dropped, but the spaces after 本文 on the
    // first line stay.
    T_TreeNode* a = tree.Add(root, "第一"_sj, "  本文  \r\n二行目\r\n\r\n"_sj);
    T_TreeNode* a1 = tree.Add(a, "a1");
    // "deep" is on level 3 and gets 1-1-1.; "deeper" is on level 4, whose title template is empty,
    // so only its body "dd" is written.
    tree.Add(tree.Add(a1, "deep", "d"), "deeper", "dd");
    tree.Add(a, "a2", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 x;}}\\f0 rich\\par text\\par}", T_TreeNode::kDocRtf);
    tree.Add(root, "b", "bb");
    const T_RichFormat format;
    EXPECT_EQ(Text(format, root), "根\r\n1. 第一\r\n本文  \r\n二行目\r\n1-1. a1\r\n1-1-1. deep\r\nd\r\ndd\r\n1-2. a2\r\n"
                                  "rich\r\ntext\r\n2. b\r\nbb\r\n"_sj);
}

TEST(RichExportWriter, TemplatesAndStyles)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "R");
    // 21 children reach one past the last Roman numeral, and the twelfth alone has a body, to show
    // a title with text after it.
    for (int i = 1; i <= 21; ++i)
        tree.Add(root, "c" + std::to_string(i), i == 12 ? std::string("twelve") : std::string());
    T_TreeNode* child = static_cast<T_TreeNode*>(root->GetFirstChild());
    tree.Add(child, "g", "x");
    T_RichFormat format;
    format.NoRoot = true;
    format.Items[1].FormatNum = eNUM_ROMANL;
    format.Items[1].Title = "[%N] %T %U";
    format.UserDefYes = "+";
    format.UserDefNo = "-";
    // %0 is the root's number, available even though NoRoot leaves the root out. Each number keeps
    // the style of its own level, so "g" gets 1 for the root, Ⅰ for c1 and A for itself: "1.Ⅰ.A".
    format.Items[2].Title = "%0.%1.%N";  // no %T: no node title
    format.Items[2].FormatNum = eNUM_HANL;
    const std::string text = Text(format, root);
    EXPECT_EQ(text.find("R"), std::string::npos);
    // %U gives UserDefYes for c1, which has a child, and UserDefNo for c12 and c21, which have
    // none.
    EXPECT_NE(text.find("[Ⅰ] c1 +\r\n1.Ⅰ.A\r\nx\r\n"_sj), std::string::npos) << text;
    EXPECT_NE(text.find("[ⅩⅡ] c12 -\r\ntwelve\r\n"_sj), std::string::npos);
    EXPECT_NE(text.find("[　] c21 -"_sj), std::string::npos);

    // From a node below the root: that node is written, whatever NoRoot says.
    EXPECT_EQ(Text(format, child), "[Ⅰ] c1 +\r\n1.Ⅰ.A\r\nx\r\n"_sj);
}

// Output of many lines is put aside in pieces and joined at the end into the same document.
TEST(RichExportWriter, LongOutputComesOutWhole)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "R");
    std::string expected;
    // Each node gives a title line and a body line, 1400 in all. The root adds nothing, as its
    // title template and its body are empty.
    for (int i = 1; i <= 700; ++i) {
        tree.Add(root, "n" + std::to_string(i), "body " + std::to_string(i));
        expected += std::to_string(i) + ". n" + std::to_string(i) + "\r\nbody " + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(Text(T_RichFormat(), root), expected);
}

TEST(RichExportWriter, CancelledWritesNoFile)
{
    QTemporaryDir dir;
    const std::string file = win::QStringToSjis(QDir(dir.path()).filePath("out.rtf"));
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "R");
    for (int i = 0; i < 5; ++i)
        tree.Add(root, "n", "b");
    const T_RichFormat format;
    T_CancelToken token;
    T_RichExportWriter writer(format);
    writer.CancelToken = &token;
    // Cancels from inside the callback at the third of six nodes, so the writer must look at the
    // token while it runs.
    writer.OnProgress = [&](int counter, int) {
        if (counter == 3)
            token.Cancel();
    };
    EXPECT_FALSE(writer.WriteFile(root, file));
    EXPECT_FALSE(win::FileExists(file));
    token.Reset();
    std::vector<int> reports;
    writer.OnProgress = [&](int counter, int total) {
        reports.push_back(counter);
        EXPECT_EQ(total, 6);
    };
    EXPECT_TRUE(writer.WriteFile(root, file));
    EXPECT_TRUE(win::ReadFileBytes(file).starts_with("{\\rtf1"));
    // After the six nodes come another 6 and then -1 and -2, each with the total still 6, so a
    // progress handler must accept repeated and negative counters. The count starts again at 1
    // after the cancelled run.
    EXPECT_EQ(reports, (std::vector<int>{1, 2, 3, 4, 5, 6, 6, -1, -2}));
}

} // namespace
} // namespace orrelin
