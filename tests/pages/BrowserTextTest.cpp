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

// A "./" counts where it directly follows a double quote: "./b.html becomes "qon-folder:/b.html.
// The "./d" in the text and the single-quoted './e' stay. The new address does not name the
// folder; NotebookFolderFile finds it again from the notebook's path.
TEST(RewriteDotSlash, PointsDotSlashAttributesToTheFoldersAddress)
{
    const std::string page = "<a href=\"./b.html\"><img src=\"./p/c.png\"> ./d <a href='./e'>";
    EXPECT_EQ(RewriteDotSlash(page, "/n/x.qon"),
              "<a href=\"qon-folder:/b.html\"><img src=\"qon-folder:/p/c.png\"> ./d <a href='./e'>");
    // Without a notebook there is no folder to point to, and the page comes back unchanged.
    EXPECT_EQ(RewriteDotSlash(page, ""), page);
}

// A notebook's folder with files in and beside it: requests reach only the shown files inside.
class FolderFileTest : public testing::Test {
protected:
    // Real files are needed because links and missing files show up on the disk and not in the
    // address. The temporary folder is removed with the fixture.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The temporary path may itself run through a link. The canonical path is used so that the
        // expected paths compare equal to resolved ones.
        root = QFileInfo(temp.path()).canonicalFilePath();
        // mkpath makes the folders above as well, so "n" and "n/sub" come with the first entry.
        // "n/sub2" stays empty and serves as a way to climb out by "..".
        for (const char* folder : {"n/sub/deep", "n/sub2", "n/.ssh", "n/.git/objects"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromUtf8(folder)));
        // "far.png" lies beside "n", so a request that reaches it has left the notebook's folder.
        for (const char* name : {"n/x.qon", "n/x.qon.bak1", "n/x.qon.bak9", "n/other.qon.bak3", "n/x.qon.$$$", "n/a.png",
                                 "n/sub/b.css", "n/sub/deep/c.png", "n/my file.png", "n/画像.png", "n/.secret",
                                 "n/.ssh/id_test", "n/.git/objects/o", "n/sub/.hidden.png", "n/x.bak", "n/x.bak10",
                                 "far.png"}) {
            // Opening for writing creates the file; it stays empty, since the tests look at paths
            // and not at contents.
            QFile file(root + "/" + QString::fromUtf8(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Both links have ordinary names inside the folder. What rules them out is the target: one
        // lies outside, the other is a hidden file.
        ASSERT_TRUE(QFile::link(root + "/far.png", root + "/n/link.png"));
        ASSERT_TRUE(QFile::link(root + "/n/.secret", root + "/n/alias.txt"));
        // The functions under test take and give Shift-JIS strings, so the folder is converted
        // once here.
        folder = win::QStringToSjis(root + "/n");
        book = folder + "/x.qon";
    }

    QTemporaryDir temp;
    QString root;
    std::string folder, book;
};

TEST_F(FolderFileTest, ServesTheShownFilesOfTheFolderAndNothingElse)
{
    struct Case {
        std::string url;
        // The expected path starts at the folder and has its "." and ".." worked out; nullopt
        // means the request is refused.
        std::optional<std::string> file;  // under the notebook's folder
    };
    // The query and the fragment are cut off and "%20" becomes a blank before the file is looked
    // up. A ".." that stays inside is fine: "/./sub/../a.png" gives "/a.png". "x.bak" and
    // "x.bak10" are served because the refused backups have ".qon" ahead of their ".bak".
    const Case cases[] = {
        {"qon-folder:/a.png", "/a.png"},
        {"qon-folder:/sub/b.css?v=1#top", "/sub/b.css"},
        {"qon-folder:/sub/deep/c.png", "/sub/deep/c.png"},
        {"qon-folder:/my%20file.png", "/my file.png"},
        {"qon-folder:/画像.png"_sj, "/画像.png"_sj},
        {"qon-folder:/./sub/../a.png", "/a.png"},
        {"qon-folder:/x.bak", "/x.bak"},
        {"qon-folder:/x.bak10", "/x.bak10"},
        // Hidden files and everything in hidden folders.
        {"qon-folder:/.secret", std::nullopt},
        {"qon-folder:/%2Esecret", std::nullopt},
        {"qon-folder:/.ssh/id_test", std::nullopt},
        {"qon-folder:/.git/objects/o", std::nullopt},
        {"qon-folder:/sub/.hidden.png", std::nullopt},
        {"qon-folder:/sub/../.secret", std::nullopt},
        {"qon-folder:/alias.txt", std::nullopt},
        // The notebook, its backups and its work file.
        {"qon-folder:/x.qon", std::nullopt},
        {"qon-folder:/sub/../x.qon", std::nullopt},
        {"qon-folder:/x.qon.bak1", std::nullopt},
        {"qon-folder:/x.qon.bak9", std::nullopt},
        {"qon-folder:/other.qon.bak3", std::nullopt},
        {"qon-folder:/x.qon.$$$", std::nullopt},
        // Out of the folder, by "..", escaped "..", a link or an absolute path.
        {"qon-folder:/../far.png", std::nullopt},
        {"qon-folder:/%2E%2E/far.png", std::nullopt},
        {"qon-folder:/sub2/%2e%2e/%2e%2e/far.png", std::nullopt},
        {"qon-folder:/link.png", std::nullopt},
        {"qon-folder:/" + win::QStringToSjis(root) + "/far.png", std::nullopt},
        // Folders, missing files and other addresses.
        {"qon-folder:/sub", std::nullopt},
        {"qon-folder:/", std::nullopt},
        {"qon-folder:/missing.png", std::nullopt},
        {"qon://doc" + folder + "/a.png", std::nullopt},
        {"node:/a.png", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<std::string> file = NotebookFolderFile(c.url, book);
        // The answer is the full path, so the folder goes in front of the expected part.
        EXPECT_EQ(file, c.file ? std::optional<std::string>(folder + *c.file) : std::nullopt);
    }
    EXPECT_EQ(NotebookFolderFile("qon-folder:/a.png", ""), std::nullopt) << "an unsaved notebook has no folder";
}

// FolderAddress and NotebookFolderFile undo each other, apart from the "./" in the path, which is
// gone after the round trip.
TEST_F(FolderFileTest, APathInTheFolderHasAnAddressThatServesIt)
{
    for (const char* name : {"a.png", "sub/deep/c.png", "my file.png"}) {
        // The "/./" is the form in which ExpandFileLink puts a folder and a target together.
        const std::string path = folder + "/./" + name;
        const std::optional<std::string> address = FolderAddress(path, book);
        // The address is dereferenced below, so a missing one must end the test here.
        ASSERT_TRUE(address) << name;
        EXPECT_EQ(address->find(win::QStringToSjis(root)), std::string::npos) << *address << " tells the folder's path";
        EXPECT_EQ(NotebookFolderFile(*address, book), folder + "/" + name);
    }
    EXPECT_EQ(FolderAddress(win::QStringToSjis(root) + "/far.png", book), std::nullopt);
    EXPECT_EQ(FolderAddress(folder + "/a.png", ""), std::nullopt);
}

// root( top( a( child ) ) other )
class ResolveNodeLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be set before the first node is added: Add casts to T_TreeNode
        // without a check.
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

    // Declared ahead of the tree, so it is destroyed after the tree whose factory was made from
    // it.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    // Pointers to nodes of the tree above; the fixture does not delete them.
    T_TreeNode* root = nullptr;
    T_TreeNode* top = nullptr;
    T_TreeNode* a = nullptr;
};

TEST_F(ResolveNodeLinkTest, RelativePathsStartAtTheShownNode)
{
    struct Case {
        std::string link, expected;
    };
    // The shown node is "a", whose path is "top/a"; the root's title is no part of a path. The
    // links are worked out as text, so "node:../x" gives "node:top/x" although there is no such
    // node. Three steps up from "top/a" use up two names, and the third ".." is left over:
    // "node:../z". Backslashes become slashes even where nothing else changes.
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
    // Without a shown node a relative link has no starting point and stays as written.
    EXPECT_EQ(ResolveNodeLink("node:./child", nullptr), "node:./child");
}

TEST(PaneNavigation, SaysWhatANavigationOfThePaneMeans)
{
    using K = R_PaneNavigation::TKind;
    // Text is filled for Link and Outside and empty for Cancel and Proceed.
    struct Case {
        std::string url;
        bool isDocument;
        K kind;
        std::string text;
    };
    // The address under which the pane's written pages live. A ">>> " reference without a scheme
    // is completed by the engine with it, so it has to be taken off again.
    const std::string base = "qon://doc/";
    // Escapes are undone first and entities after them: "%20A%20&amp;%20B" becomes "A & B" once
    // the blanks at the ends are gone. A jump to "#top" within the page and a "node:" without a
    // path are cancelled. The last row is the pane's own document being loaded, which isDocument
    // tells.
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

// What the pane's click script reports: only a text with the pane's token carries a link.
TEST(ClickedLink, TakesTheUsersClicksAndNothingAPageMakesUp)
{
    // A report reads "orrelin-link:", the token, "n" or "w", and the link, with colons between
    // them; "w" asks for a new window. The link may hold colons itself.
    struct Case {
        std::string text;
        std::optional<std::string> link;
        bool newWindow = false;
    };
    const std::string token = "5f0c";
    // The token must match as a whole, so "5f0" and "5f0c0" both fail against "5f0c". An empty
    // link or a letter other than "n" and "w" is refused too. In "%E7%94%BB%20x" the first three
    // escapes make one character and are undone, while "%20" is ASCII and stays.
    const Case cases[] = {
        {"orrelin-link:5f0c:n:file:///etc/passwd", "file:///etc/passwd"},
        // A "file:" link comes as written.
        {"orrelin-link:5f0c:n:file:./資料 一.txt"_sj, "file:./資料 一.txt"_sj},
        // Any other link comes as the engine's address, its non-ASCII escapes undone.
        {"orrelin-link:5f0c:n:node:./%E7%94%BB%20x", "node:./画%20x"_sj},
        {"orrelin-link:5f0c:n:qon://doc/%3E%3E%3E%20A", "qon://doc/%3E%3E%3E%20A"},
        {"orrelin-link:5f0c:w:https://example.invalid/", "https://example.invalid/", true},
        {"orrelin-link:5f0c:n:", std::nullopt},
        {"orrelin-link:5f0c:x:node:/A", std::nullopt},
        {"orrelin-link:5f0:n:node:/A", std::nullopt},
        {"orrelin-link:5f0c0:n:node:/A", std::nullopt},
        {"orrelin-link::n:node:/A", std::nullopt},
        {"orrelin-link:n:node:/A", std::nullopt},
        {"node:/A", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<R_ClickedLink> got = ClickedLink(c.text, token);
        // Both sides must agree on whether there is a link before either is dereferenced.
        ASSERT_EQ(got.has_value(), c.link.has_value());
        if (got) {
            EXPECT_EQ(got->Link, *c.link);
            EXPECT_EQ(got->NewWindow, c.newWindow);
        }
    }
    // With an empty token this text would match piece by piece, so the empty token has to be
    // refused by itself.
    EXPECT_EQ(ClickedLink("orrelin-link::n:node:/A", ""), std::nullopt) << "a pane without a token takes nothing";
}

} // namespace
