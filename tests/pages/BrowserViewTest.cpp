// html, wiki and web-archive nodes shown in the browser pane of a node tab, links followed
// between them, and what a shown page can and cannot reach.

#include "FakeNotePage.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "pages/Browser.h"
#include "pages/BrowserText.h"
#include "pages/BrowserView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/ScriptsBar.h"
#include "platform/browser/WebContext.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/TreeNode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// What a test waits for from the engine (a load, a scroll, a link) comes within a second on a
// quiet machine; the limit is far above that, for a machine under load.
constexpr int kPageWaitMs = 60000;

// The picture is 4 pixels wide, and that width is what the tests see: a page that loads it reads
// naturalWidth as 4 and reports "own=4". The same bytes serve as a node's attachment and as a file
// on the disk, so that a different outcome comes from the address and not from the picture.
std::string PngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A notebook's page: its tree serves "node:" addresses through a browser context of its own,
// and a followed "node:" link shows the named node in the active tab.
class WebNotePage : public testsupport::FakeNotePage {
public:
    // Root and ActiveSheet are asked anew at each request, because the page object exists before
    // the tree is filled and before the control is made. Both must be set before the context
    // serves a "node:" address; ActiveSheet may answer null.
    std::function<T_TreeNode*()> Root;
    std::function<T_NoteSheet*()> ActiveSheet;
    // The bytes of the attachments by node and file name; the node itself is given just the name.
    // OnServe looks them up with operator[], so a name that was not filled in here is served as
    // empty content, not refused.
    std::map<const T_TreeNode*, std::map<std::string, std::string>> attachmentData;

    // Makes the context at the first call and hands out the same one from then on, so panes of one
    // page share it while a second WebNotePage gets its own. The serving function captures this
    // page, which therefore has to outlive any use of the context.
    std::shared_ptr<web::TWebContext> WebContext() override
    {
        if (!context_) {
            context_ = std::make_shared<web::TWebContext>();
            context_->OnServe = [this](const std::string& url) -> std::optional<web::R_WebContent> {
                // An empty answer means that this notebook does not serve the address, which is
                // also the answer below for a node that cannot be found.
                if (url.rfind("node:", 0) != 0)
                    return std::nullopt;
                // With no active sheet the address is resolved without a current node. An address
                // from the root, such as "node:/Home", reaches the resolver as "/Home" once the
                // five characters of "node:" are cut off.
                T_NoteSheet* sheet = ActiveSheet();
                const auto target = ResolveNodeUrl(url.substr(5), Root(), sheet ? sheet->Node() : nullptr);
                if (!target)
                    return std::nullopt;
                // An index of 0 or more names an attachment of the node; a negative one means the
                // node itself. FollowLink goes by the same rule.
                if (target->Attachment >= 0)
                    return web::R_WebContent{attachmentData[target->Node][target->Node->Attachments[target->Attachment].FileName], "", "", {}};
                // The node's text goes out as it is stored: a wiki node asked for by address is
                // not converted here.
                return web::R_WebContent{target->Node->Body.Text(), "", "", {}};
            };
        }
        return context_;
    }

    // The base class is told first, before the scheme is looked at, so a "file:" link reaches it
    // as well although it shows no node here. The tests read what was followed from page.links.
    void FollowLink(T_NoteControl& sender, const std::string& link) override
    {
        FakeNotePage::FollowLink(sender, link);
        if (link.rfind("node:", 0) != 0)
            return;
        // No current node is passed here, unlike when serving, so the "node:" links in these tests
        // are written from the root.
        const auto target = ResolveNodeUrl(link.substr(5), Root(), nullptr);
        // A link to an attachment shows nothing, nor does one to a node the tree lacks; the sheet
        // then stays on its page.
        if (target && target->Attachment < 0)
            sender.ShowNode(target->Node);
    }

private:
    // Empty until WebContext() is first called.
    std::shared_ptr<web::TWebContext> context_;
};

// A fake wiki converter: "*" heads a line as a heading, "[[T]]" links the node T, other lines
// are paragraphs; the template's "$BODY" takes the result.
std::string FakeWiki(const R_WikiRequest& request)
{
    std::string body;
    size_t start = 0;
    // The bound includes the end of the text, so that empty text still takes one pass. For "ab"
    // the end is 2 and start becomes 4, past the size, which stops the loop; for "ab\r\n" start
    // becomes 4, equal to the size, and one more pass sees an empty line that adds nothing.
    while (start <= request.Text.size()) {
        size_t end = request.Text.find("\r\n", start);
        if (end == std::string::npos)
            end = request.Text.size();
        const std::string line = request.Text.substr(start, end - start);
        if (line.rfind("*", 0) == 0) {
            body += "<h1>" + line.substr(1) + "</h1>";
        } else if (line.rfind("[[", 0) == 0 && line.size() > 4) {
            // "[[Home]]" has 8 characters, so 4 are taken from position 2: "Home". The size test
            // before it keeps "[[]]" from becoming a link without a name. The id "go" is what
            // ClickGo looks for.
            const std::string name = line.substr(2, line.size() - 4);
            body += "<a id=\"go\" href=\"node:/" + name + "\">" + name + "</a>";
        } else if (!line.empty()) {
            body += "<p>" + line + "</p>";
        }
        start = end + 2;
    }
    std::string page = request.Template;
    // The template must hold "$BODY", as the one written by SetUp does; without it find gives npos
    // and replace throws. The 5 is the length of the placeholder, and the rest of the template
    // stays around the body.
    page.replace(page.find("$BODY"), 5, body);
    return page;
}

// The page that most tests start from. Its link has the id that ClickGo needs and names the wiki
// node by its title from the root, so the title given in SetUp must stay equal to it.
const std::string kHomeHtml = "<html><body><p>こんにちは Home</p>"
                              "<a id=\"go\" href=\"node:/ウィキ\">to wiki</a></body></html>"_sj;

// The part is quoted-printable, where "=3D" stands for "=", so the link must be written this way
// to come out with its attributes. Each part begins with two dashes and the boundary, and two more
// dashes close the last one. The link is a block 300 pixels high so that a click at a fixed point
// hits it: its place is not asked of a script.
const std::string kArchive =
    "From: <Saved by the test>\r\n"
    "Subject: Archive\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; type=\"text/html\"; boundary=\"----=_Part_0\"\r\n"
    "\r\n"
    "------=_Part_0\r\n"
    "Content-Type: text/html\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "Content-Location: http://example.invalid/page.html\r\n"
    "\r\n"
    "<html><body><p>Archived page text</p><a id=3D\"go\" style=3D\"display:block;height:300px\" href=3D\"node:/Home\">home</a></body></html>\r\n"
    "------=_Part_0--\r\n";

// Sets up one notebook with a html, a wiki, an archive and an attachment node, shown by a real
// control in a real window. The control works on the page, and the page's callbacks lead back to
// the control and the tree, so these objects depend on each other for as long as a test runs.
class BrowserViewTest : public testing::Test {
protected:
    // The converter settings come first because they are static and must be there before a wiki
    // page is made; the tree and the callbacks follow, and the control is made last. A failing
    // ASSERT here ends the setup, and the test body is then not run.
    void SetUp() override
    {
        ASSERT_TRUE(programFolder.isValid());
        win::WriteFileAtomic(win::SjisPath(QFile::encodeName(programFolder.path())) + "/wiki.template",
                             "<html><head><title>t</title></head><body>$BODY</body></html>");
        // These members are static and would carry over into the next test, which is why TearDown
        // puts them back.
        T_BrowserConverters::ProgramFolder = win::SjisPath(QFile::encodeName(programFolder.path()));
        T_BrowserConverters::WikiToHtml = FakeWiki;
        T_BrowserConverters::ForgetTemplate();

        // The factory has to be set before the first Add, whose static_cast counts on the tree
        // making T_TreeNode objects.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = Add(nullptr, "ルート"_sj, "", "");
        home = Add(root, "Home", "html", kHomeHtml);
        wiki = Add(root, "ウィキ"_sj, "wiki", "*見出し\r\nwiki paragraph\r\n[[Home]]"_sj);
        archive = Add(root, "Archive", "mht", kArchive);
        pics = Add(root, "Pics", "txt", "pictures");
        // The name must equal the key used for the bytes on the next line, since OnServe finds
        // them by the attachment's FileName.
        pics->AddAttachment("dot.png", 1);
        page.attachmentData[pics]["dot.png"] = PngBytes();
        page.Root = [this] { return root; };
        // The lambda reads control when it is called, so it may be set while control is still
        // null, but it must not be called before the control is made.
        page.ActiveSheet = [this] { return control->GetActiveSheet(); };

        window.resize(640, 480);
        // The window owns the layout, so nothing here deletes it.
        new QVBoxLayout(&window);
        control = std::make_unique<T_NoteControl>(page);
        // The window becomes the parent although the unique_ptr owns the control. That works as
        // long as the control goes first: its destructor takes it out of the window's children,
        // and the window then does not delete it again.
        control->SetParent(&window);
        window.layout()->addWidget(control.get());
        // Each test starts with the browser view on; those about switching turn it off themselves.
        control->SetBrowserView(true);
        window.show();
        // The tests ask isVisible() of widgets deep in the window and send clicks to them, which
        // needs the window on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The control goes before the converter settings are taken back, while the window, the
        // page and the tree it uses still exist.
        control.reset();
        T_BrowserConverters::WikiToHtml = nullptr;
        T_BrowserConverters::ProgramFolder.clear();
        T_BrowserConverters::ForgetTemplate();
    }

    // Adds a node of plain-text type; the extension, not the type, then tells a page from a text.
    // The caller gets a pointer it must not delete. A null parent makes a node at the top, as for
    // the root.
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title, const std::string& ext, const std::string& body)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Ext = ext;
        node->Body = body;
        return node;
    }

    // Needs an active sheet, so a node must have been shown before this is called.
    T_NoteSheet& Active() { return *control->GetActiveSheet(); }
    // Null while the sheet has no pane, for example after the view was switched off.
    T_Browser* ActivePage() { return Active().BrowserPane(); }

    // Gives an empty string while there is no pane, so it can be polled before the pane has come.
    QString PlainText()
    {
        T_Browser* shown = ActivePage();
        return shown ? shown->PlainText() : QString();
    }
    // The page's text once it holds `expected`, or what it held when it never did.
    QString WaitForText(const QString& expected)
    {
        // Each poll overwrites the text, and the last one is returned. Running out of time is no
        // failure by itself: the caller has to check the text, and its message then shows what the
        // page held instead.
        QString text;
        (void)QTest::qWaitFor(
            [&] {
                text = PlainText();
                return text.contains(expected);
            },
            15000);
        return text;
    }
    // The document title once a script of the page has set it (scripts report through it).
    QString WaitForTitle()
    {
        (void)QTest::qWaitFor([&] { return ActivePage() && ActivePage()->Title().startsWith(QLatin1String("own=")); }, 15000);
        // When the wait runs out, the title of that moment is returned, so a failed comparison
        // shows how far the page got.
        return ActivePage() ? ActivePage()->Title() : QString();
    }
    // Scrolls the shown page and waits until the pane reports the place.
    bool ScrollTo(int y)
    {
        // The wait is for exactly this place, so the page must be tall enough to be scrolled
        // there; the tests use one of 4000 pixels for 500 and 700.
        Active().BrowserPane()->SetScrollTop(y);
        return QTest::qWaitFor([&] { return Active().BrowserPane()->GetScrollTop() == y; }, kPageWaitMs);
    }
    // The user's click on the page's link "go" (a click of the page's script follows nothing).
    void ClickGo()
    {
        // Asks the page where its link lies and sends a mouse click there. A link at left 8, top
        // 50 with a height of 20 is clicked at (10, 60). An ASSERT in a helper leaves just the
        // helper, not the test, so callers go on to check page.links themselves.
        T_Browser* pane = ActivePage();
        QVariantList box;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            box = pane->RunScript(QStringLiteral("var r = document.getElementById('go');"
                                                 " r = r && r.getBoundingClientRect(); r ? [r.left + 2, r.top + r.height / 2] : null"))
                      .toList();
            // As long as the link is not there the script gives null, which becomes an empty list,
            // and the wait polls again.
            return box.size() == 2;
        }, kPageWaitMs));
        QTest::mouseClick(pane->Surface(), Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
    }

    QTemporaryDir programFolder;
    // Declared before the tree, whose factory is made from it, and so destroyed after it.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root = nullptr;
    T_TreeNode* home = nullptr;
    T_TreeNode* wiki = nullptr;
    T_TreeNode* archive = nullptr;
    T_TreeNode* pics = nullptr;
    WebNotePage page;
    QWidget window;
    // Declared last and so destroyed first, before the window, the page and the tree it works on,
    // even when a test ends early.
    std::unique_ptr<T_NoteControl> control;
};

TEST_F(BrowserViewTest, HtmlNodeShowsItsPageAndItsLinkLeadsToTheWikiNode)
{
    control->ShowNode(home);
    // The flag is checked without waiting: the sheet switches to the pane within ShowNode, whereas
    // the page's text comes later.
    ASSERT_TRUE(Active().GetFlag(T_NoteSheet::kFlagBrowserShowing));
    EXPECT_FALSE(Active().PlainEditor().isVisible());
    EXPECT_TRUE(WaitForText(QString::fromUtf8("こんにちは Home")).contains(QString::fromUtf8("こんにちは Home")));

    ClickGo();
    // The click travels through the engine and comes back as a link some time later, so the list
    // is polled rather than read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.links.empty(); }, kPageWaitMs));
    EXPECT_EQ(page.links.front(), "node:/ウィキ"_sj);
    // FollowLink records the link and shows the node in the same call, so the sheet's node can be
    // checked right after the link has arrived.
    EXPECT_EQ(Active().Node(), wiki);
    const QString text = WaitForText(QStringLiteral("wiki paragraph"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("見出し"))) << text.toStdString();
    // The brackets must be gone: if they were still there, the pane would be showing the wiki
    // source and not the converted page.
    EXPECT_FALSE(text.contains(QStringLiteral("[[Home]]"))) << text.toStdString();
}

// The way back: FakeWiki turned "[[Home]]" into "node:/Home". The greeting is checked at the end
// rather than the word "Home", which the wiki page's own link shows too.
TEST_F(BrowserViewTest, WikiNodeLinksBackToTheHtmlNode)
{
    control->ShowNode(wiki);
    WaitForText(QStringLiteral("wiki paragraph"));
    ClickGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.links.empty(); }, kPageWaitMs));
    EXPECT_EQ(page.links.front(), "node:/Home");
    EXPECT_TRUE(WaitForText(QStringLiteral("Home")).contains(QString::fromUtf8("こんにちは")));
}

TEST_F(BrowserViewTest, WebArchiveNodeShowsFromItsPrivateCopy)
{
    control->ShowNode(archive);
    const QString text = WaitForText(QStringLiteral("Archived page text"));
    EXPECT_TRUE(text.contains(QStringLiteral("Archived page text"))) << text.toStdString();
    // The pane shows the archive from a file on the disk, so its address gives the path of the
    // copy whose folder is examined next.
    const QUrl shown(win::SjisToQString(ActivePage()->LocationUrl()));
    ASSERT_TRUE(shown.isLocalFile()) << shown.toString().toStdString();
    // The copy lies in a folder of this process that nobody else may enter.
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(shown.toLocalFile()).path()).constData(), &folder), 0);
    // The mask leaves the nine permission bits; 0700 lets the owner read, write and enter, and
    // group and others nothing.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The page is a local file itself, and still it gets no access to other local files.
    EXPECT_FALSE(Active().BrowserPane()->FileAccess());

    // Scripts of an archive do not run: the user's own click follows the link.
    QWidget* surface = Active().BrowserPane()->Surface();
    ASSERT_NE(surface, nullptr);
    // The link is a block 300 pixels high below one paragraph, so a point 150 pixels down lies
    // inside it without asking the page.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.links.empty(); }, kPageWaitMs));
    EXPECT_EQ(page.links.front(), "node:/Home");
    EXPECT_TRUE(WaitForText(QStringLiteral("Home")).contains(QString::fromUtf8("こんにちは")));
}

// The page tries four addresses and reports through its title. Each answer is kept under its own
// key, and the title is set once all four are in, so the order in which they arrive does not
// matter. A picture that loads gives its width, one that fails gives "error".
TEST_F(BrowserViewTest, PageReachesItsOwnAttachmentsButNoLocalFileAndNoOtherNotebook)
{
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QString localPng = local.filePath(QStringLiteral("dot.png"));
    // A picture that exists and can be decoded: "file=error" then means that the page was refused,
    // not that there was nothing to load.
    win::WriteFileAtomic(win::SjisPath(QFile::encodeName(localPng)), PngBytes());
    // Another notebook holds "Secret"; this one does not.
    const std::string probe =
        "<html><body><script>\n"
        "var results = {};\n"
        "function report() { if (Object.keys(results).length == 4) document.title = ['own=' + results.own, 'other=' + results.other, 'file=' + results.file, 'passwd=' + results.passwd].join(';'); }\n"
        "function probe(key, src) { var i = new Image(); i.onload = function() { results[key] = i.naturalWidth; report(); };"
        " i.onerror = function() { results[key] = 'error'; report(); }; i.src = src; }\n"
        "probe('own', 'node:/Pics/dot.png');\n"
        "probe('other', 'node:/Secret/dot.png');\n"
        "probe('file', '" + QUrl::fromLocalFile(localPng).toString().toStdString() + "');\n"
        "fetch('file:///etc/passwd').then(function(r) { return r.text(); })"
        ".then(function(t) { results.passwd = 'read ' + t.length; report(); })"
        ".catch(function() { results.passwd = 'refused'; report(); });\n"
        "</script></body></html>";
    // The body is replaced before the node is first shown, so the pane loads the probe and not the
    // usual page.
    home->Body = probe;
    control->ShowNode(home);
    const QString title = WaitForTitle();
    // Pics/dot.png comes from this notebook with its width of 4; the node Secret is not in its
    // tree; the local picture and the fetched file are both refused.
    EXPECT_EQ(title.toStdString(), "own=4;other=error;file=error;passwd=refused");
}

// The user's click on a "file:" link reaches link following with the link as the page wrote
// it, and the page stays: the engine alone would refuse the local address without a word. A
// click the page's script makes, and one the page's own handler keeps, reach nothing.
TEST_F(BrowserViewTest, ClickedFileLinksAreFollowedAsLinks)
{
    // Without a margin and with links 40 pixels high, "abs" covers 0 to 40, "ja" 40 to 80 and
    // "kept" 80 to 120. The clicks at 20, 60 and 100 hit their middles.
    home->Body = "<html><body style=\"margin:0\">"
                 "<a id=\"abs\" style=\"display:block;height:40px\" href=\"file:///etc/passwd\">abs</a>"
                 "<a id=\"ja\" style=\"display:block;height:40px\" href=\" file:./資料 一.txt\">ja</a>"
                 "<a id=\"kept\" style=\"display:block;height:40px\" href=\"file:///tmp/kept\" onclick=\"return false\">kept</a>"
                 "</body></html>"_sj;
    control->ShowNode(home);
    ASSERT_TRUE(WaitForText(QStringLiteral("kept")).contains(QStringLiteral("abs")));
    QWidget* surface = Active().BrowserPane()->Surface();
    ASSERT_NE(surface, nullptr);
    // Clicks and then waits until at least so many links have been followed in all; the exact list
    // is compared at the end.
    const auto click = [&](int y, size_t linksAfter) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, y));
        return QTest::qWaitFor([&] { return page.links.size() >= linksAfter; }, kPageWaitMs);
    };

    ASSERT_TRUE(click(20, 1));
    // Nothing can be waited for here, since a script's click should have no effect. Were it
    // followed, the list compared below would hold one link more.
    ActivePage()->RunScriptLater(QStringLiteral("document.getElementById('abs').click();"));
    ASSERT_TRUE(click(60, 2));
    // The page's handler returns false and so keeps this click. The real click after it gives a
    // stray link time to show up before the list is compared.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, 100));
    ASSERT_TRUE(click(20, 3));
    // The space before "file:" is gone, while the one inside the name and the Japanese characters
    // are as the page wrote them, not percent-encoded.
    EXPECT_EQ(page.links, (std::vector<std::string>{"file:///etc/passwd", "file:./資料 一.txt"_sj, "file:///etc/passwd"}));
    // Following a file link neither changes the node nor loads another page into the pane.
    EXPECT_EQ(Active().Node(), home);
    EXPECT_TRUE(PlainText().contains(QStringLiteral("kept")));
}

// A saved web archive runs no scripts of its own, and its file links go the same way.
TEST_F(BrowserViewTest, ClickedFileLinksOfAWebArchiveAreFollowedAsLinks)
{
    std::string body = kArchive;
    // Written with "=3D" because it is put into the quoted-printable part of the archive.
    const std::string link = "<a id=3D\"abs\" style=3D\"display:block;height:40px\" href=3D\"file:///etc/passwd\">abs</a>";
    // The link goes before the first paragraph and so to the top of the page. With the usual body
    // margin of 8 pixels it covers 8 to 48, and the click at (10, 20) hits it.
    body.insert(body.find("<p>Archived"), link);
    archive->Body = body;
    control->ShowNode(archive);
    ASSERT_TRUE(WaitForText(QStringLiteral("Archived")).contains(QStringLiteral("abs")));
    QWidget* surface = Active().BrowserPane()->Surface();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.links.empty(); }, kPageWaitMs));
    EXPECT_EQ(page.links, (std::vector<std::string>{"file:///etc/passwd"}));
    EXPECT_EQ(Active().Node(), archive);
}

TEST_F(BrowserViewTest, AnotherNotebooksContextServesItsOwnNodesOnly)
{
    // The same address served from two notebooks gives each its own node.
    WebNotePage other;
    // A second tree with a root of the same title, so that the two notebooks differ by the node
    // "Secret" and not by their addresses.
    vcl::TTreeNodes otherNodes;
    otherNodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* otherRoot = static_cast<T_TreeNode*>(otherNodes.AddChild(nullptr, "ルート"_sj));
    auto* secret = static_cast<T_TreeNode*>(otherNodes.AddChild(otherRoot, "Secret"));
    secret->DocType = T_TreeNode::kDocTxt;
    secret->Ext = "html";
    secret->Body = "<html><body>secret text</body></html>";
    other.Root = [&] { return otherRoot; };
    // This notebook has no sheet, so its addresses are resolved without a current node.
    other.ActiveSheet = [] { return nullptr; };

    // Each pane gets the context of one notebook. They are declared after the pages and the trees
    // and so are gone before them.
    T_Browser mine(page.WebContext());
    T_Browser theirs(other.WebContext());
    mine.resize(300, 200);
    theirs.resize(300, 200);
    mine.show();
    theirs.show();
    auto text = [](T_Browser& pane) { return pane.PlainText(); };
    // The notebook that has the node is asked first. If the two contexts shared what they had
    // loaded, the second pane would now show the secret text.
    theirs.NavigateAndWait("node:/Secret", 15000);
    mine.NavigateAndWait("node:/Secret", 15000);
    EXPECT_TRUE(text(theirs).contains(QStringLiteral("secret text")));
    EXPECT_FALSE(text(mine).contains(QStringLiteral("secret text")));
}

TEST_F(BrowserViewTest, ExactlyHtmlWikiAndMhtNodesShowInThePane)
{
    struct Case {
        const char* ext;
        bool pane;
    };
    // The extension is compared with its letter case: "html" shows in the pane and "HTML" as text,
    // although all five nodes have the same body.
    for (const Case& c : {Case{"html", true}, Case{"wiki", true}, Case{"mht", true}, Case{"HTML", false}, Case{"txt", false}}) {
        T_TreeNode* node = Add(root, c.ext, c.ext, "<p>x</p>\r\n");
        control->ShowNodeActive(node);
        EXPECT_EQ(Active().GetFlag(T_NoteSheet::kFlagBrowserShowing), c.pane) << c.ext;
        // Pane and plain editor exclude each other; the rich editor stays out in all five cases,
        // since the nodes are of plain-text type.
        EXPECT_EQ(Active().PlainEditor().isVisible(), !c.pane) << c.ext;
        EXPECT_FALSE(Active().RichEditor().isVisible()) << c.ext;
    }
}

// While the pane takes the text's place, the text never shares the place with it: the editor
// keeps its size until it is hidden, whether the page comes with the view switched on or with
// the node's new extension.
TEST_F(BrowserViewTest, TheTextKeepsItsPlaceUntilThePaneTakesIt)
{
    // The heights the editor was given while it showed.
    struct SizeWatch : QObject {
        std::vector<int> heights;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Sizes given to the hidden editor do not count, as nobody sees them. Returning false
            // below lets the event go on to the editor, so watching changes nothing.
            if (event->type() == QEvent::Resize && static_cast<QWidget*>(watched)->isVisible())
                heights.push_back(static_cast<QResizeEvent*>(event)->size().height());
            return false;
        }
    };
    struct Case {
        const char* how;
        std::function<void(T_TreeNode*)> makePage;
    };
    // Two ways to the same page. In the first the extension is already "html" when the view comes
    // on. In the second the view is on over a text node, and the sheet must be told through
    // ExtensionChanged that the extension is new.
    const Case cases[] = {
        {"the view switched on",
         [&](T_TreeNode* node) {
             node->Ext = "html";
             control->SetBrowserView(true);
         }},
        {"the extension changed",
         [&](T_TreeNode* node) {
             control->SetBrowserView(true);
             node->Ext = "html";
             Active().ExtensionChanged();
         }},
    };
    for (const Case& c : cases) {
        // Both cases begin with the text showing; SetUp and the case before leave the view on.
        control->SetBrowserView(false);
        T_TreeNode* node = Add(root, c.how, "txt", "<html><body><p>made page</p></body></html>");
        control->ShowNode(node);
        // Lets the resizes of showing the node pass before the watch begins, or they would be
        // counted as well.
        QTest::qWait(50);
        QWidget& text = Active().PlainEditor();
        ASSERT_TRUE(text.isVisible()) << c.how;
        SizeWatch watch;
        text.installEventFilter(&watch);
        c.makePage(node);
        EXPECT_TRUE(WaitForText(QStringLiteral("made page")).contains(QLatin1String("made page"))) << c.how;
        // The filter is taken off before the watch leaves its scope at the end of the round.
        text.removeEventFilter(&watch);
        EXPECT_FALSE(text.isVisible()) << c.how;
        // An empty list means that the editor got no new height while it showed; a value here
        // would be the height it was squeezed to.
        EXPECT_EQ(watch.heights, std::vector<int>{}) << c.how;
    }
}

TEST_F(BrowserViewTest, ThePagesPlaceStaysWithTheNodeWhenTheOptionSaysSo)
{
    const std::string tallPage = "<html><body><div style=\"height:4000px\">top</div><p>end</p></body></html>";
    struct Case {
        const char* what;
        bool saveCaret;
        int kept;      // the node's saved place after leaving it
        int restored;  // the page's place when the node is shown again
    };
    for (const Case& c : {Case{"kept", true, 700, 700}, Case{"not kept", false, 0, 0}}) {
        SCOPED_TRACE(c.what);
        // A new node for each case, so that no place saved in the first can reach the second.
        T_TreeNode* tall = Add(root, "Tall", "html", tallPage);
        // The options are read, changed in one point and set again, which leaves the others as
        // they were.
        TSysOptions options = control->SysOptions();
        if (c.saveCaret)
            options.Include(TSysOption::eSYS_SAVECARETATTR);
        else
            options.Exclude(TSysOption::eSYS_SAVECARETATTR);
        control->SetSysOptions(options);

        control->ShowNode(tall);
        WaitForText(QStringLiteral("end"));
        ASSERT_TRUE(ScrollTo(700));
        // Leaving the node is what saves the place: with the option it is 700, without it the
        // field stays 0.
        control->ShowNode(home);
        WaitForText(QStringLiteral("Home"));
        EXPECT_EQ(tall->CaretData.BrowserTop, c.kept);

        control->ShowNode(tall);
        WaitForText(QStringLiteral("end"));
        // A restored place arrives after the page has loaded, so it is polled. When nothing is to
        // be restored there is no event to wait for, and 300 ms give an unwanted scroll time to
        // show.
        if (c.restored > 0)
            EXPECT_TRUE(QTest::qWaitFor([&] { return Active().BrowserPane()->GetScrollTop() == c.restored; }, kPageWaitMs));
        else
            QTest::qWait(300);
        EXPECT_EQ(Active().BrowserPane()->GetScrollTop(), c.restored);
        // Showing the node again takes the saved place out of it, so the field is 0 in both cases.
        EXPECT_EQ(tall->CaretData.BrowserTop, 0);
    }
}

TEST_F(BrowserViewTest, SwitchingTheViewOffAndOnKeepsThePagesPlace)
{
    home->Body = "<html><body><div style=\"height:4000px\">top</div><p>end</p></body></html>";
    control->ShowNode(home);
    WaitForText(QStringLiteral("end"));
    ASSERT_TRUE(ScrollTo(500));
    control->SetBrowserView(false);
    // Read without waiting: the place must be in the node by the time the call returns, because
    // the pane is gone then.
    EXPECT_EQ(home->CaretData.BrowserTop, 500);
    control->SetBrowserView(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Active().BrowserPane()->GetScrollTop() == 500; }, kPageWaitMs));
    // The new pane has taken the place over, and the node no longer holds it.
    EXPECT_EQ(home->CaretData.BrowserTop, 0);
}

TEST_F(BrowserViewTest, SwitchingTheViewOffShowsTheTextAgain)
{
    control->ShowNode(home);
    WaitForText(QStringLiteral("Home"));
    control->SetBrowserView(false);
    // The pane is removed, not just hidden.
    EXPECT_EQ(Active().BrowserPane(), nullptr);
    EXPECT_TRUE(Active().PlainEditor().isVisible());
    // The editor holds the html source unchanged, not the text the page showed.
    EXPECT_EQ(Active().PlainEditor().Lines().Text(), kHomeHtml);
}

// A notebook the user does not trust shows its html and wiki pages without their scripts, under
// a bar whose button allows them; once allowed, the page shows again with its scripts.
TEST_F(BrowserViewTest, PagesOfANotebookNotTrustedRunNoScriptUntilTheBarAllowsThem)
{
    // The title begins with "own=" so that WaitForTitle, which waits for this beginning, serves
    // here too.
    const std::string script = "<script>document.title = 'own=ran';</script>";
    home->Body = "<html><head><title>t</title></head><body><p>page text</p>" + script + "</body></html>";
    // Adds the script to each converted page, as the wiki source cannot carry one through the
    // usual test template. TearDown removes this converter with the rest.
    T_BrowserConverters::WikiToHtml = [script](const R_WikiRequest& request) { return FakeWiki(request) + script; };
    bool trusted = false;
    control->OnGetTrusted = [&](T_NoteControl*, bool& answer) { answer = trusted; };
    // The answer is changed before ExtensionChanged makes the sheet show its page again; the other
    // way round the page would still be asked for with the old answer.
    control->OnAllowScripts = [&](T_NoteControl*) {
        trusted = true;
        Active().ExtensionChanged();
    };
    // Reads the title from the document itself. RunScript comes from the program, and it answers
    // even while the page's own scripts are kept from running.
    const auto title = [&] { return ActivePage()->RunScript(QStringLiteral("document.title")).toString(); };

    for (auto [node, text] : {std::pair{home, "page text"}, std::pair{wiki, "wiki paragraph"}}) {
        SCOPED_TRACE(node->Ext);
        // The round before has allowed the scripts, so the trust is taken back before the next
        // node is shown.
        trusted = false;
        control->ShowNode(node);
        ASSERT_TRUE(Active().GetFlag(T_NoteSheet::kFlagBrowserShowing));
        ASSERT_TRUE(WaitForText(QString::fromLatin1(text)).contains(QString::fromLatin1(text)));
        // Checked after the text has come, when a script of the page would have had its chance to
        // run.
        EXPECT_NE(title(), QStringLiteral("own=ran")) << "a script of a notebook not trusted ran";
        auto* bar = Active().findChild<T_ScriptsBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());

        QTest::mouseClick(bar->AllowButton(), Qt::LeftButton);
        EXPECT_EQ(WaitForTitle(), QStringLiteral("own=ran")) << "allowed, the page's script runs";
        EXPECT_TRUE(trusted);
        EXPECT_FALSE(bar->isVisible());
    }

    // A web archive's scripts never run: it shows no bar.
    trusted = false;
    control->ShowNode(archive);
    ASSERT_TRUE(WaitForText(QStringLiteral("Archived page text")).contains(QStringLiteral("Archived")));
    // The bar made in the rounds above is still a child of the sheet, so it is found here and
    // merely hidden.
    EXPECT_FALSE(Active().findChild<T_ScriptsBar*>()->isVisible());

    // The press is answered once the click has returned; a view switched off before that takes
    // the press with it.
    control->ShowNode(home);
    ASSERT_TRUE(WaitForText(QStringLiteral("page text")).contains(QStringLiteral("page text")));
    QTest::mouseClick(Active().findChild<T_ScriptsBar*>()->AllowButton(), Qt::LeftButton);
    control->SetBrowserView(false);
    // Gives a late answer to the press time to arrive; trusted, false since before the archive was
    // shown, must still be false.
    QTest::qWait(200);
    EXPECT_FALSE(trusted);
    EXPECT_EQ(Active().findChild<T_ScriptsBar*>(), nullptr);
}

}  // namespace
