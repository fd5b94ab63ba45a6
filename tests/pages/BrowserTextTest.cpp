// The texts of the browser view that need no browser: the ">>> " redirect line, the "./"
// references of a written page, clicked node links made absolute, and what a navigation of the
// pane means.
#include "pages/BrowserText.h"

#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {

TEST(ExpandFileLink, TakesDotTargetsFromTheNotebooksFolder)
{
    struct Case {
        std::string line, notebook, expected;
    };
    const Case cases[] = {
        {">>>  http://example.com/a ", "/n/x.qon", "http://example.com/a"},
        {">>> file://./a.html", "/n/x.qon", "/n/./a.html"},
        {">>> file:./sub/a.html", "/n/x.qon", "/n/./sub/a.html"},
        // The trail byte of 表 is a backslash, which stays what it is.
        {">>> file://./a.html", "/n/表/x.qon"_sj, "/n/表/./a.html"_sj},
        {">>> file://./a.html", "", "file://./a.html"},
        {">>> FILE://./a.html", "/n/x.qon", "FILE://./a.html"},
        {">>> file:///etc/hosts", "/n/x.qon", "file:///etc/hosts"},
        {">>>", "/n/x.qon", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandFileLink(c.line, c.notebook), c.expected) << c.line << " in " << c.notebook;
}

TEST(RewriteDotSlash, PointsDotSlashAttributesIntoTheNotebooksFolder)
{
    const std::string page = "<a href=\"./b.html\"><img src=\"./p/c.png\"> ./d <a href='./e'>";
    EXPECT_EQ(RewriteDotSlash(page, "/n/x.qon"), "<a href=\"/n/b.html\"><img src=\"/n/p/c.png\"> ./d <a href='./e'>");
    EXPECT_EQ(RewriteDotSlash(page, ""), page);
}

// A notebook's folder with files in and beside it; requests reach only what lies inside.
TEST(NotebookFolderFile, ServesFilesInsideTheNotebooksFolderAndNothingElse)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath("n/sub") && QDir(root).mkpath("n/sub2"));
    for (const char* name : {"n/x.qon", "n/a.png", "n/sub/b.css", "n/my file.png", "n/画像.png", "far.png"}) {
        QFile file(root + "/" + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(root + "/far.png", root + "/n/link.png"));
    const std::string folder = win::QStringToSjis(root + "/n");
    const std::string book = folder + "/x.qon";
    const std::string base = "qon://doc" + folder;

    struct Case {
        std::string url;
        std::optional<std::string> file;  // under the notebook's folder
    };
    const Case cases[] = {
        {base + "/a.png", "/a.png"},
        {base + "/sub/b.css?v=1#top", "/sub/b.css"},
        {base + "/my%20file.png", "/my file.png"},
        {base + "/画像.png"_sj, "/画像.png"_sj},
        {base + "/../far.png", std::nullopt},
        {base + "/%2E%2E/far.png", std::nullopt},
        {base + "/sub2/%2e%2e/%2e%2e/far.png", std::nullopt},
        {base + "/link.png", std::nullopt},
        {base + "/sub", std::nullopt},
        {base + "/missing.png", std::nullopt},
        {"qon://doc/etc/passwd", std::nullopt},
        {"qon://doc" + win::QStringToSjis(root) + "/far.png", std::nullopt},
        {"qon://other" + folder + "/a.png", std::nullopt},
        {"node:/a.png", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<std::string> file = NotebookFolderFile(c.url, book);
        EXPECT_EQ(file, c.file ? std::optional<std::string>(folder + *c.file) : std::nullopt);
    }
    EXPECT_EQ(NotebookFolderFile(base + "/a.png", ""), std::nullopt) << "an unsaved notebook has no folder";
}

// root( top( a( child ) ) other )
class ResolveNodeLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = Add(nullptr, "root");
        top = Add(root, "top");
        a = Add(top, "a");
        Add(a, "child");
        Add(root, "other");
    }
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title)
    {
        return static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
    }

    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root = nullptr;
    T_TreeNode* top = nullptr;
    T_TreeNode* a = nullptr;
};

TEST_F(ResolveNodeLinkTest, RelativePathsStartAtTheShownNode)
{
    struct Case {
        std::string link, expected;
    };
    const Case cases[] = {
        {"node:./child", "node:top/a/child"},
        {"node:../x", "node:top/x"},
        {"node:.\\child\\y", "node:top/a/child/y"},
        {"node: ./child ", "node:top/a/child"},
        {"node:.hidden", "node:top/a/.hidden"},
        // A ".." at the root stays and stops the walk.
        {"node:../../../z", "node:../z"},
        // Another notebook's path is not the shown node's to resolve.
        {"node:x.qon?./y", "node:x.qon?./y"},
        {"node:/top/a", "node:/top/a"},
        {"node:other\\b", "node:other/b"},
        {"http://example.com/", "http://example.com/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveNodeLink(c.link, a), c.expected) << c.link;
    EXPECT_EQ(ResolveNodeLink("node:./child", nullptr), "node:./child");
}

TEST(PaneNavigation, SaysWhatANavigationOfThePaneMeans)
{
    using K = R_PaneNavigation::TKind;
    struct Case {
        std::string url;
        bool isDocument;
        K kind;
        std::string text;
    };
    const std::string base = "qon://doc/";
    const Case cases[] = {
        {"about:blank>>> Title  ", false, K::Link, "Title"},
        // A relative ">>> " reference of a written page.
        {"qon://doc/>>>%20A%20&amp;%20B", false, K::Link, "A & B"},
        {"node:/A/b", false, K::Link, "node:/A/b"},
        {"node:a&lt;b", false, K::Link, "node:a<b"},
        {"node:", false, K::Cancel, ""},
        {"about:blank#top", false, K::Cancel, ""},
        {"qon://doc/#top", false, K::Cancel, ""},
        {"exec:tool?-a", false, K::Outside, "exec:tool?-a"},
        {"open:memo.txt", false, K::Outside, "open:memo.txt"},
        {"becky:mail", false, K::Outside, "becky:mail"},
        {"file:///etc/passwd", false, K::Outside, "file:///etc/passwd"},
        // A clicked "file:" link, sent on by the pane's click script.
        {"qon://file-link/file%3A%2F%2F%2Fetc%2Fpasswd", false, K::Outside, "file:///etc/passwd"},
        {"qon://file-link/file%3A.%2F資料%20一.txt"_sj, false, K::Outside, "file:./資料 一.txt"_sj},
        {"qon://file-link/exec%3Atool", false, K::Cancel, ""},
        {"qon://file-link/", false, K::Cancel, ""},
        {"http://example.com/", false, K::Proceed, ""},
        {"https://example.com/", false, K::Proceed, ""},
        {"qon://doc/3", true, K::Proceed, ""},
    };
    for (const Case& c : cases) {
        const R_PaneNavigation got = PaneNavigation(c.url, base, c.isDocument);
        EXPECT_EQ(got.Kind, c.kind) << c.url;
        EXPECT_EQ(got.Text, c.text) << c.url;
    }
}

} // namespace
