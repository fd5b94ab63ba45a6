// The help loader and the help window: what the loader hands the control, what it answers
// without one, and a compiled help file written by the tests shown page by page.
#include "myVCL/ui/HtmlHelp.h"

#include "platform/browser/ChmFile.h"
#include "platform/browser/HelpControl.h"
#include "platform/win/Codepage932.h"
#include "platform/browser/ChmWriter.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// A control that records what it is asked.
struct RecordingControl : web::THelpControl {
    // One recorded call. The texts are copied because the pointers passed to the control belong to
    // the caller, and the keyword fields keep their defaults for other commands.
    struct Call {
        std::string file;
        unsigned command;
        uintptr_t data;
        std::string keywords;
        int indexOnFail = -1;
        int size = 0;
        bool otherTextsEmpty = true;
    };
    // Not owned: the loader holds the control, so the record must be declared before the loader in
    // order to outlive it.
    std::vector<Call>* calls;
    // Set to false, the control exists but offers no entry to call, which the loader has to tell
    // apart from having no control.
    bool entry = true;
    explicit RecordingControl(std::vector<Call>& record) : calls(&record) {}
    bool HasEntry() const override { return entry; }
    intptr_t HtmlHelpA(QWidget*, const char* file, unsigned command, uintptr_t data) override
    {
        Call call{file, command, data, {}, -1, 0, true};
        // Only for a keyword lookup is data the address of an HH_AKLINK; for another command the
        // cast would read through a plain number.
        if (command == web::HH_KEYWORD_LOOKUP) {
            const auto* link = reinterpret_cast<const web::HH_AKLINK*>(data);
            call.keywords = link->pszKeywords;
            call.indexOnFail = link->fIndexOnFail;
            call.size = link->cbStruct;
            call.otherTextsEmpty = !link->fReserved && !link->pszUrl && !link->pszMsgText && !link->pszMsgTitle
                && !link->pszWindow;
            // The address means nothing once the caller's structure is gone, so it is not kept for
            // later comparison.
            call.data = 0;
        }
        calls->push_back(call);
        // An arbitrary answer, neither 0 nor -1, by which the tests see that the loader returns
        // the control's result unchanged.
        return 77;
    }
};

// DisplayTopic and KeywordLookup are short forms that must reach the same entry as HtmlHelp. The
// commands are compared as numbers, 1 for the contents, 0 for a topic and 13 for a keyword,
// because those are the values of the HTML Help interface.
TEST(HtmlHelp, HandsTheCommandsToTheControl)
{
    std::vector<RecordingControl::Call> calls;
    T_HtmlHelp help([&] { return std::make_unique<RecordingControl>(calls); });
    ASSERT_TRUE(help.IsAvailable());
    EXPECT_EQ(help.HtmlHelp(nullptr, "/h/Orrelin.chm", web::HH_DISPLAY_TOC, 0), 77);
    EXPECT_EQ(help.DisplayTopic(nullptr, "/h/User.chm"), 77);
    EXPECT_EQ(help.KeywordLookup(nullptr, "/h/User.chm", "印刷"_sj), 77);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].file, "/h/Orrelin.chm");
    EXPECT_EQ(calls[0].command, 1u);
    EXPECT_EQ(calls[1].command, 0u);
    EXPECT_EQ(calls[1].data, 0u);
    EXPECT_EQ(calls[2].command, 13u);
    EXPECT_EQ(calls[2].keywords, "印刷"_sj);
    // Asks the control to open the index when no keyword matches.
    EXPECT_EQ(calls[2].indexOnFail, 1);
    // The structure states its own size, as the HTML Help interface requires of its callers.
    EXPECT_EQ(calls[2].size, static_cast<int>(sizeof(web::HH_AKLINK)));
    EXPECT_TRUE(calls[2].otherTextsEmpty);
}

// IsAvailable tells only whether there is a control. One without its entry counts as available,
// yet its calls answer -1 just as if it were missing.
TEST(HtmlHelp, WithoutTheControlOrItsEntryEveryCallAnswersMinusOne)
{
    std::vector<RecordingControl::Call> calls;
    T_HtmlHelp missing([] { return std::unique_ptr<web::THelpControl>(); });
    T_HtmlHelp noEntry([&] {
        auto control = std::make_unique<RecordingControl>(calls);
        control->entry = false;
        return control;
    });
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_TRUE(noEntry.IsAvailable());
    for (T_HtmlHelp* help : {&missing, &noEntry}) {
        EXPECT_EQ(help->HtmlHelp(nullptr, "a.chm", web::HH_DISPLAY_TOC, 0), -1);
        EXPECT_EQ(help->DisplayTopic(nullptr, "a.chm"), -1);
        EXPECT_EQ(help->KeywordLookup(nullptr, "a.chm", "x"), -1);
    }
    // The entry is asked for before the call is made, so the control without one has recorded
    // nothing.
    EXPECT_TRUE(calls.empty());
}

// The sample mixes the case of tags and attributes, an escaped ampersand, a fragment, a backslash,
// a leading "./" and a repeated name. The level is the depth of the nested lists, counted from 0
// for the outermost, and it falls back to 0 once the inner list closes.
TEST(HelpSitemap, ReadsNamesPagesAndLevels)
{
    const std::string html =
        "<HTML><BODY><UL>\n"
        "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Start &amp; end\">"
        "<param name=\"Local\" value=\"intro.htm#top\"></OBJECT>\n"
        "<UL><LI><OBJECT type=\"text/sitemap\"><PARAM NAME=\"Name\" VALUE=\"Deeper\">"
        "<param name=\"Local\" value=\"sub\\deep.htm\"></OBJECT></UL>\n"
        "<LI><object type=\"text/sitemap\"><param name=\"Name\" value=\"" + "印刷"_sj + "\">"
        "<param name=\"Name\" value=\"second\"><param name=\"Local\" value=\"./print.htm\"></object>\n"
        "</UL></BODY></HTML>";
    // Of the two names in the last object the first is kept, and the fragment "#top" is cut so
    // that Local names a page that can be read.
    const std::vector<web::THelpLink> links = web::ParseSitemap(html);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].Name, "Start & end");
    EXPECT_EQ(links[0].Local, "/intro.htm");
    EXPECT_EQ(links[0].Level, 0);
    EXPECT_EQ(links[1].Local, "/sub/deep.htm");
    EXPECT_EQ(links[1].Level, 1);
    EXPECT_EQ(QString::fromStdString(links[2].Name), QString::fromUtf8("印刷"));  // code page 932 read
    EXPECT_EQ(links[2].Level, 0);

    // Keywords are separated by semicolons and tried in turn: "none" matches nothing, so the
    // second one finds the page. Case does not count, and an empty path means that no keyword
    // matched.
    EXPECT_EQ(web::KeywordPage(links, "none;印刷"_sj), "/print.htm");
    EXPECT_EQ(web::KeywordPage(links, "DEEPER"), "/sub/deep.htm");
    EXPECT_EQ(web::KeywordPage(links, "missing"), "");
}

// A path is made absolute with forward slashes, and its query and fragment are dropped. Stepping
// up is fine while it stays below the root: "/x/../b.htm" becomes "/b.htm", but "/a/../../b"
// leaves the root at its second step and gives an empty path.
TEST(HelpSitemap, PathsStayInsideTheFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.htm", "/a.htm"},       {"/x/../b.htm", "/b.htm"}, {"x\\y.htm", "/x/y.htm"},
        {"../etc/passwd", ""},     {"/a/../../b", ""},        {"./c.htm?q#f", "/c.htm"},
        {"", ""},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(web::NormalHelpPath(path), normal) << path;
}

// A help file of three pages, a contents and an index file, written for the test.
class HelpFile : public testing::Test {
protected:
    // A skip or a failed assertion here keeps the test's body from running, so the tests may rely
    // on the file being there.
    void SetUp() override
    {
        if (!web::TChmLibrary::Load())
            GTEST_SKIP() << "the CHM library is not installed";
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("User.chm")).toStdString();
        const std::string sitemapHead = "<html><body><ul>";
        // The texts go into the attributes unescaped, so they must hold no quotes or ampersands.
        auto item = [](const char* name, const char* local) {
            return std::string("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"") + name
                + "\"><param name=\"Local\" value=\"" + local + "\"></object>";
        };
        // System names the contents file, the index file and the first page. They are given
        // without a leading slash, and the reader answers with one.
        web::TChmWriter writer;
        writer.Add("/start.htm", "<html><head><title>Start page</title></head><body>start</body></html>")
            .Add("/pages/beta.htm", "<html><head><title>Beta page</title></head><body>beta</body></html>")
            .Add("/pages/gamma.htm", "<html><head><title>Gamma page</title></head><body>gamma</body></html>")
            .Add("/toc.hhc", sitemapHead + item("Start", "start.htm") + item("Beta", "pages/beta.htm") + "</ul>")
            .Add("/index.hhk", sitemapHead + item("beta", "pages/beta.htm") + item("gamma", "pages/gamma.htm") + "</ul>")
            .System("toc.hhc", "index.hhk", "start.htm");
        ASSERT_TRUE(writer.Save(file));
    }
    // The title of the page the window shows, once it has loaded.
    QString ShownTitle(web::THelpWindow& window)
    {
        // Waits for one load that is still to come, so a caller must start a page right before and
        // must not run the event loop in between. Each page shown needs its own call.
        QSignalSpy loaded(&window, &web::THelpWindow::loadFinished);
        // The page loads once the event loop runs, so the signal cannot have gone by yet.
        EXPECT_TRUE(loaded.wait(20000));
        return window.Title();
    }

    // Deletes the directory together with the help file when the fixture goes, so file is a valid
    // path only for the length of one test.
    QTemporaryDir dir;
    std::string file;
};

// Read gives an empty result for an object that is not there, and Open a null pointer for a file
// that is not there. Contents and Index hold the entries of the two sitemap files, with their
// paths already made absolute.
TEST_F(HelpFile, ReadsObjectsAndTheRecordsOfTheFile)
{
    const std::unique_ptr<web::TChmFile> chm = web::TChmFile::Open(file);
    ASSERT_TRUE(chm);
    EXPECT_EQ(chm->Read("/pages/beta.htm")->substr(0, 6), "<html>");
    EXPECT_FALSE(chm->Read("/nothing.htm"));
    EXPECT_EQ(chm->DefaultTopic(), "/start.htm");
    ASSERT_EQ(chm->Contents().size(), 2u);
    EXPECT_EQ(chm->Contents()[1].Local, "/pages/beta.htm");
    ASSERT_EQ(chm->Index().size(), 2u);
    EXPECT_FALSE(web::TChmFile::Open(dir.filePath(QStringLiteral("missing.chm")).toStdString()));
}

// Serve answers for pages only. The format's own records such as "/#SYSTEM", a path that climbs
// out of the root and a page that does not exist are all refused.
TEST_F(HelpFile, TheWindowServesTheFilesPagesOnly)
{
    web::THelpWindow window(web::TChmFile::Open(file), QStringLiteral("User"));
    std::string mime;
    std::string data;
    EXPECT_TRUE(window.Serve("/pages/gamma.htm", mime, data));
    EXPECT_NE(data.find("gamma"), std::string::npos);
    // Only the start is compared, since a character set may follow the type.
    EXPECT_EQ(mime.substr(0, 9), "text/html");
    for (const char* refused : {"/#SYSTEM", "/../start.htm", "/missing.htm", "/:other"})
        EXPECT_FALSE(window.Serve(refused, mime, data)) << refused;
    // The index page is not stored in the help file but made from its index entries, with links
    // that start at the root so that they work from whatever page is shown.
    EXPECT_TRUE(window.Serve(web::kHelpIndexPage, mime, data));
    EXPECT_NE(data.find("href=\"/pages/gamma.htm\""), std::string::npos);
}

TEST_F(HelpFile, TopicContentsAndKeywordsShowTheirPages)
{
    // Made without a loader function, so this goes through the program's own help control and a
    // real window.
    T_HtmlHelp help;
    ASSERT_TRUE(help.IsAvailable());
    QWidget owner;
    owner.show();

    ASSERT_GT(help.DisplayTopic(&owner, file), 0);
    web::THelpWindow* window = nullptr;
    // The calls return only a number, so the window is looked for among the visible top-level
    // widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<web::THelpWindow*>(top); w && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PagePath(), "/start.htm");
    EXPECT_EQ(ShownTitle(*window), QStringLiteral("Start page"));

    // The same window is checked from here on: later calls for the file change its page instead of
    // opening another. "Gamma" finds the entry "gamma".
    EXPECT_GT(help.KeywordLookup(&owner, file, "Gamma"), 0);
    EXPECT_EQ(window->PagePath(), "/pages/gamma.htm");
    EXPECT_EQ(ShownTitle(*window), QStringLiteral("Gamma page"));

    // No keyword matches: the index opens.
    EXPECT_GT(help.KeywordLookup(&owner, file, "delta"), 0);
    EXPECT_EQ(window->PagePath(), web::kHelpIndexPage);
    EXPECT_EQ(ShownTitle(*window), QString::fromUtf8("索引"));

    EXPECT_GT(help.HtmlHelp(&owner, file, web::HH_DISPLAY_TOC, 0), 0);
    EXPECT_EQ(window->PagePath(), web::kHelpContentsPage);
    EXPECT_EQ(ShownTitle(*window), QString::fromUtf8("目次"));

    // A file that is no help file shows nothing.
    EXPECT_EQ(help.DisplayTopic(&owner, dir.filePath(QStringLiteral("missing.chm")).toStdString()), 0);
}

// A reader who followed a link goes back with the button or Alt+Left, and forward again.
TEST_F(HelpFile, TheWindowStepsBackAndForwardThroughThePagesItShowed)
{
    web::THelpWindow window(web::TChmFile::Open(file), QStringLiteral("User"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The first page has nothing before or after it, so both buttons start out disabled.
    window.ShowPage("/start.htm");
    EXPECT_EQ(ShownTitle(window), QStringLiteral("Start page"));
    EXPECT_FALSE(window.BackButton()->isEnabled());
    EXPECT_FALSE(window.ForwardButton()->isEnabled());
    window.ShowPage("/pages/gamma.htm");
    EXPECT_EQ(ShownTitle(window), QStringLiteral("Gamma page"));
    EXPECT_TRUE(window.BackButton()->isEnabled());

    // The spy is there before the key is sent, so the load that the key starts cannot be missed.
    QSignalSpy loaded(&window, &web::THelpWindow::loadFinished);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(window.Title(), QStringLiteral("Start page"));
    EXPECT_TRUE(window.ForwardButton()->isEnabled());

    // Going forward reaches the newest page again, where there is nothing further to step to.
    window.ForwardButton()->click();
    EXPECT_EQ(ShownTitle(window), QStringLiteral("Gamma page"));
    EXPECT_FALSE(window.ForwardButton()->isEnabled());
    window.BackButton()->click();
    EXPECT_EQ(ShownTitle(window), QStringLiteral("Start page"));
}

// The window bears the title of the page it shows, not the program's name on every page, and
// Esc closes it wherever the focus is inside it.
TEST_F(HelpFile, TheWindowIsTitledByItsPageAndEscClosesIt)
{
    // The window deletes itself when it is closed, so it has to be made with new; the QPointer
    // turns null at that moment and shows that it is gone.
    QPointer<web::THelpWindow> window = new web::THelpWindow(web::TChmFile::Open(file), QStringLiteral("User"));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->ShowPage("/start.htm");
    EXPECT_EQ(ShownTitle(*window), QStringLiteral("Start page"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Start page"));
    window->ShowPage("/pages/gamma.htm");
    EXPECT_EQ(ShownTitle(*window), QStringLiteral("Gamma page"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Gamma page"));

    QWidget* focus = QApplication::focusWidget();
    // The key goes to the widget that has the focus if it lies in this window, and otherwise to
    // the window itself, as focus may not have been given to a child.
    QTest::keyClick(focus && focus->window() == window ? focus : window.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 5000));
    // Does nothing after a successful close, as the pointer is null by then; it frees the window
    // if Esc did not.
    delete window.data();
}

} // namespace
