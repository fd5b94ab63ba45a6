// The browser pane in the running window on a real X server: the first page shown in a session
// must not re-create the main window's native window (which blanks the whole window while the
// web engine starts), and the window's keys keep working while the page has the focus.
#include "E2eSupport.h"
#include "TreeClicks.h"

#include "app/MainForm.h"
#include "dialogs/FavoAdd.h"
#include "pages/Browser.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/NoteControl.h"
#include "pages/PageControlFixture.h"
#include "pages/ScriptsBar.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/TreeViewEx.h"
#include "support/GlDrivers.h"
#include "support/ScriptedPrompter.h"
#include "support/XTestInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using e2e::WaitUntil;
using orrelin::TfrmOrrelin;
using win::literals::operator""_sj;

class BrowserPaneWindow : public testing::Test {
protected:
    void TearDown() override { testsupport::KeepGlDriversLoaded(); }

    void SetUp() override
    {
        ASSERT_TRUE(home.Ok());
        notebook = home.Notes(QStringLiteral("web.qon"));
        testsupport::NotebookFixture book;
        book.Plain("memo");
        orrelin::T_TreeNode* page = book.Plain("page");
        page->Ext = "html";
        // A notebook someone sent: its script runs only once the user allows it.
        page->Body = "<html><body><p>page text</p><script>document.title = 'ran';</script></body></html>\r\n";
        book.Save(win::QStringToSjis(notebook));
        ASSERT_NO_FATAL_FAILURE(StartWindow());
    }

    // The main window as the program's start makes it, with the notebook open.
    void StartWindow()
    {
        window = std::make_unique<TfrmOrrelin>(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
        window->FormCreate();
        window->resize(900, 640);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->OpenFileSpec(win::QStringToSjis(notebook), false, false);
        ASSERT_TRUE(WaitUntil([&] { return window->ActivePage() != nullptr; }));
    }

    // Turns the browser view on and shows the html node in it.
    orrelin::T_Browser& ShowPage()
    {
        e2e::ClickTreeNode(*window, QStringLiteral("memo"));
        if (!window->ActivePage()->Notes()->BrowserView())
            window->Actions()["acViewBrowser"].Execute();
        e2e::ClickTreeNode(*window, QStringLiteral("page"));
        orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
        EXPECT_TRUE(WaitUntil([&] { return sheet->BrowserPane() && sheet->BrowserPane()->isVisible(); }));
        return *sheet->BrowserPane();
    }

    // The page's title once its text shows.
    QString TitleOfShownPage()
    {
        orrelin::T_Browser& pane = ShowPage();
        EXPECT_TRUE(WaitUntil([&] { return pane.RunScript(QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(QStringLiteral("page text")); }, 20000));
        return pane.RunScript(QStringLiteral("document.title")).toString();
    }

    e2e::PrivateHome home;
    QString notebook;
    vcl::TQtScreen screen;
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    std::unique_ptr<TfrmOrrelin> window;
};

TEST_F(BrowserPaneWindow, TheFirstPageKeepsTheMainWindowsNativeWindow)
{
    const QWindow* before = window->windowHandle();
    const WId id = window->winId();
    orrelin::T_Browser& pane = ShowPage();
    EXPECT_TRUE(WaitUntil([&] { return pane.LocationUrl() != "" && !pane.IsBlank(); }));
    EXPECT_EQ(window->windowHandle(), before);
    EXPECT_EQ(window->winId(), id);
    EXPECT_TRUE(window->isVisible());
    // The pane lies inside the window, where the editor was, once the sheet is laid out (the
    // bar over the page of a notebook not trusted comes with the page).
    QRect paneOnScreen;
    const QRect windowOnScreen(window->mapToGlobal(QPoint(0, 0)), window->size());
    EXPECT_TRUE(WaitUntil([&] {
        paneOnScreen = QRect(pane.windowHandle()->mapToGlobal(QPoint(0, 0)), pane.size());
        return windowOnScreen.contains(paneOnScreen);
    }, 10000)) << "pane at " << paneOnScreen.x() << "," << paneOnScreen.y() << " " << paneOnScreen.width() << "x"
               << paneOnScreen.height();
    EXPECT_GT(pane.width(), 100);
    EXPECT_GT(pane.height(), 100);
}

// The keyboard follows the user between the page's window and the main window's widgets.
TEST_F(BrowserPaneWindow, TheKeysFollowTheClicksAndTheWindowsKeysWorkOverThePage)
{
    orrelin::T_Browser& pane = ShowPage();
    QWindow* paneWindow = pane.windowHandle();
    auto pageHasKeys = [&] { return QGuiApplication::focusWindow() == paneWindow; };
    QTest::mouseClick(paneWindow, Qt::LeftButton, {}, QPoint(pane.width() / 2, pane.height() / 2));
    ASSERT_TRUE(WaitUntil(pageHasKeys, 10000)) << "a click into the page gave it no keys";

    // A key of the window's own, typed over the page, runs the window's command: browser view
    // off hides the pane.
    vcl::TAction& browser = window->Actions()["acViewBrowser"];
    ASSERT_TRUE(window->ActivePage()->Notes()->BrowserView());
    browser.SetShortCut(vcl::ShortCut('B', vcl::scCtrl | vcl::scAlt));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return !window->ActivePage()->Notes()->BrowserView(); }, 10000));
    window->Actions()["acViewBrowser"].Execute();
    orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
    ASSERT_TRUE(WaitUntil([&] { return sheet->BrowserPane() && sheet->BrowserPane()->isVisible(); }));

    // A click into the tree takes the keys back to the main window.
    sheet->FocusBrowserPane();
    orrelin::T_Browser& again = *sheet->BrowserPane();
    ASSERT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == again.windowHandle(); }, 10000))
        << "the page took no keys";
    // Over the page the window's keys still reach it: the main window stays the active one.
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    orrelin::T_TreeViewEx& tree = *window->ActivePage()->Tree();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 10000));
    EXPECT_TRUE(tree.hasFocus());
}

// A notebook someone sent shows its page without scripts, under a bar across the pane. The bar's
// button, clicked with the mouse, allows them; the program started again remembers it.
TEST_F(BrowserPaneWindow, TheBarAllowsTheScriptsOfANotebookAndTheNextStartKeepsIt)
{
    EXPECT_NE(TitleOfShownPage(), QStringLiteral("ran")) << "a script of a notebook someone sent ran";
    QPointer<orrelin::T_ScriptsBar> bar = window->ActiveNoteSheet()->findChild<orrelin::T_ScriptsBar*>();
    ASSERT_TRUE(bar && bar->isVisible());

    testsupport::XTestInput input;
    ASSERT_TRUE(input.Usable());
    QPushButton* allow = bar->AllowButton();
    input.MoveTo(allow->mapToGlobal(allow->rect().center()));
    input.Button(1, true);
    input.Button(1, false);
    orrelin::T_Browser& pane = *window->ActiveNoteSheet()->BrowserPane();
    EXPECT_TRUE(WaitUntil([&] { return pane.RunScript(QStringLiteral("document.title")).toString() == QLatin1String("ran"); }, 20000))
        << "allowed, the page's script runs";
    EXPECT_TRUE(!bar || !bar->isVisible());

    window.reset();
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    EXPECT_EQ(TitleOfShownPage(), QStringLiteral("ran"));
    const orrelin::T_ScriptsBar* again = window->ActiveNoteSheet()->findChild<orrelin::T_ScriptsBar*>();
    EXPECT_TRUE(!again || !again->isVisible());
}

// A keyboard user reaches the bar's button by its access key; the key opens no menu of the window.
TEST_F(BrowserPaneWindow, TheBarsAccessKeyAllowsTheScriptsAndOpensNoMenu)
{
    ASSERT_NE(TitleOfShownPage(), QStringLiteral("ran"));
    QPointer<orrelin::T_ScriptsBar> bar = window->ActiveNoteSheet()->findChild<orrelin::T_ScriptsBar*>();
    ASSERT_TRUE(bar && bar->isVisible());
    const QKeySequence accessKey = QKeySequence::mnemonic(bar->AllowButton()->text());
    ASSERT_FALSE(accessKey.isEmpty());
    const char letter = char(accessKey[0].key());

    testsupport::XTestInput input;
    ASSERT_TRUE(input.Usable());
    input.Chord({0xFFE9 /* Alt_L */, static_cast<unsigned long>(QChar(letter).toLower().unicode())});
    orrelin::T_Browser& pane = *window->ActiveNoteSheet()->BrowserPane();
    EXPECT_TRUE(WaitUntil([&] { return pane.RunScript(QStringLiteral("document.title")).toString() == QLatin1String("ran"); }, 20000))
        << "the access key did not allow the scripts";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the access key opened a menu";
}

// Staying on top, turned on and off with a page shown after a dialog was open: the window and
// the page keep their native windows (a window made again had the page draw its first frame
// anew through OpenGL, on which the software rasteriser crashed), the window system is told, and
// the program lives on with its page.
TEST_F(BrowserPaneWindow, StayOnTopWithAPageShownKeepsTheWindowsAndThePage)
{
    orrelin::T_Browser& pane = ShowPage();
    ASSERT_TRUE(WaitUntil([&] { return pane.RunScript(QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(QStringLiteral("page text")); }, 20000));
    prompter.AnswerDialog<orrelin::TfrmFavoAdd>([](orrelin::TfrmFavoAdd& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.reject();
        return vcl::mrCancel;
    });
    window->Actions()["acFavoAdd"].Execute();
    const WId id = window->winId();
    QWindow* paneWindow = pane.windowHandle();
    vcl::TAction& stayOnTop = window->Actions()["acViewStayOnTop"];
    for (int i = 1; i <= 10; ++i) {
        stayOnTop.Execute();
        const bool on = i % 2 == 1;
        EXPECT_EQ(stayOnTop.Checked(), on);
        EXPECT_EQ(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << "toggle " << i;
        EXPECT_EQ(window->winId(), id) << "toggle " << i;
        EXPECT_EQ(pane.windowHandle(), paneWindow) << "toggle " << i;
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(pane.isVisible());
    EXPECT_EQ(pane.RunScript(QStringLiteral("6 * 7")).toInt(), 42) << "the page is alive";
}

// A drop-down box of the page opens its list under the box when clicked, as in any browser.
TEST_F(BrowserPaneWindow, ADropDownBoxOfThePageOpensItsList)
{
    testsupport::NotebookFixture book;
    orrelin::T_TreeNode* page = book.Plain("page");
    page->Ext = "html";
    page->Body = "<html><body style=\"margin:0\"><select id=\"s\" style=\"width:200px;height:30px\">"
                 "<option>one</option><option>two</option><option>three</option></select></body></html>\r\n";
    const QString pickers = home.Notes(QStringLiteral("select.qon"));
    book.Save(win::QStringToSjis(pickers));
    window->OpenFileSpec(win::QStringToSjis(pickers), false, false);
    ASSERT_TRUE(WaitUntil([&] { return window->ActivePage() && window->ActivePage()->FileName == win::QStringToSjis(pickers); }));
    if (!window->ActivePage()->Notes()->BrowserView())
        window->Actions()["acViewBrowser"].Execute();
    e2e::ClickTreeNode(*window, QStringLiteral("page"));
    orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
    ASSERT_TRUE(WaitUntil([&] { return sheet->BrowserPane() && sheet->BrowserPane()->isVisible(); }));
    orrelin::T_Browser& pane = *sheet->BrowserPane();
    ASSERT_TRUE(WaitUntil([&] { return pane.RunScript(QStringLiteral("document.getElementById('s') ? 1 : 0")).toInt() == 1; }, 20000));

    // What Qt says while the list opens: a window made with a transient parent that is no
    // top-level window is told in a warning.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings << text;
    });
    testsupport::XTestInput input;
    ASSERT_TRUE(input.Usable());
    const QPoint box = pane.windowHandle()->mapToGlobal(QPoint(100, 15));
    input.MoveTo(box);
    input.Button(1, true);
    input.Button(1, false);
    // The list is a window of the page's own that shows under the box, over the main window.
    QWidget* list = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible() && top->testAttribute(Qt::WA_ShowWithoutActivating) &&
                top->windowHandle() && top->windowHandle()->transientParent() == window->windowHandle() && top->height() > 30)
                list = top;
        return list != nullptr;
    }, 10000)) << "no list opened";
    qInstallMessageHandler(previous);
    EXPECT_FALSE(warnings.join(QLatin1Char('\n')).contains(QLatin1String("must be a top level window"))) << warnings.join(QLatin1Char('\n')).toStdString();
    const QRect shown(list->mapToGlobal(QPoint(0, 0)), list->size());
    EXPECT_GE(shown.top(), box.y()) << "the list opens under the box";
    EXPECT_LE(std::abs(shown.left() - (box.x() - 100)), 20);
    // A click on an entry chooses it.
    input.MoveTo(QPoint(shown.left() + 20, shown.bottom() - 5));
    input.Button(1, true);
    input.Button(1, false);
    EXPECT_TRUE(WaitUntil([&] { return pane.RunScript(QStringLiteral("document.getElementById('s').value")).toString() == QLatin1String("three"); }, 10000));
}

} // namespace
