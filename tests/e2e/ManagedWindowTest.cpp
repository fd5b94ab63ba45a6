// The main window on a real X server under a window manager (openbox, as users run the program),
// read back from the screen's own pixels and from what the X server says of the keyboard: a
// page shows as soon as the engine draws it, questions open over the main window, and the main
// window has the keys again once a question is answered.
#include "E2eSupport.h"
#include "TreeClicks.h"

#include "app/MainForm.h"
#include "editors/EditEx.h"
#include "pages/Browser.h"
#include "pages/NoteSheet.h"
#include "pages/NotebookTrust.h"
#include "pages/Page.h"
#include "pages/NoteControl.h"
#include "pages/PageControlFixture.h"
#include "pages/ScriptsBar.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "support/GlDrivers.h"
#include "support/ModalAnswers.h"
#include "support/ScriptedPrompter.h"
#include "support/XTestInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using e2e::WaitUntil;
using orrelin::TfrmOrrelin;
using win::literals::operator""_sj;

// The colours of the pages' bodies, far from anything the window draws itself.
constexpr QRgb kFirstPage = qRgb(0x20, 0xa0, 0x40);
constexpr QRgb kSecondPage = qRgb(0xc0, 0x30, 0xb0);

std::string PageOf(QRgb colour, const char* heading)
{
    return "<html><body style=\"margin:0;background:" + QColor(colour).name().toStdString() + "\"><h1>" + heading
           + "</h1></body></html>\r\n";
}

// Whether `a` and `b` differ in no channel by more than a rounding of the drawing.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// A window is centred over another when the centres of their client areas lie within a few
// pixels of each other (the frames differ, and what Qt knows of a frame may lag behind).
bool CentredOver(const QWidget& window, const QWidget& over)
{
    const QRect a(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QRect b(over.mapToGlobal(QPoint(0, 0)), over.size());
    return (a.center() - b.center()).manhattanLength() <= 40;
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

class ManagedWindow : public testing::Test {
protected:
    void TearDown() override { testsupport::KeepGlDriversLoaded(); }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display";
        ASSERT_TRUE(home.Ok());
        ASSERT_TRUE(x.Usable());
    }

    // A notebook whose root is a text node with two html nodes below it, and the main window as
    // the program's start makes it, away from the screen's corner, with the notebook open at its
    // text node. `trusted`: the notebook is trusted when it is opened.
    void StartWindow(bool trusted)
    {
        notebook = home.Notes(QStringLiteral("pages.qon"));
        testsupport::NotebookFixture book;
        book.root->DocType = orrelin::T_TreeNode::kDocTxt;
        book.root->Body = "memo text\r\n";
        orrelin::T_TreeNode* first = book.Plain("first");
        first->Ext = "html";
        first->Body = PageOf(kFirstPage, "first");
        orrelin::T_TreeNode* second = book.Plain("second");
        second->Ext = "html";
        second->Body = PageOf(kSecondPage, "second");
        book.Save(win::QStringToSjis(notebook));

        window = std::make_unique<TfrmOrrelin>(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
        window->FormCreate();
        window->setGeometry(300, 200, 900, 640);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (trusted)
            orrelin::T_NotebookTrust(orrelin::T_NotebookTrust::RecordFileOf(window->Settings()))
                .Record(win::QStringToSjis(notebook), orrelin::T_NotebookTrust::FileDigest(win::QStringToSjis(notebook)));
        window->OpenFileSpec(win::QStringToSjis(notebook), false, false);
        ASSERT_TRUE(WaitUntil([&] { return window->ActivePage() != nullptr && window->ActiveNoteSheet() != nullptr; }));
        ASSERT_TRUE(WaitUntil([&] {
            orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
            return sheet->Node() && !sheet->Node()->Parent() && sheet->PlainEditor().isVisible();
        })) << "the text node did not show first";
    }

    // Selects the html node `title` and waits until the engine has its page, which says `text`.
    orrelin::T_Browser& ShowPage(const char* title, const char* text)
    {
        if (!window->ActivePage()->Notes()->BrowserView())
            window->Actions()["acViewBrowser"].Execute();
        e2e::ClickTreeNode(*window, QString::fromLatin1(title));
        orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
        EXPECT_TRUE(WaitUntil([&] { return sheet->BrowserPane() && sheet->BrowserPane()->isVisible(); }));
        orrelin::T_Browser& pane = *sheet->BrowserPane();
        EXPECT_TRUE(WaitUntil([&] {
            return pane.RunScript(QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(QLatin1String(text));
        })) << title << " was not loaded";
        return pane;
    }

    // Where the pane shows the page on the screen (the window that holds the page's own), less
    // a margin, below the page's heading.
    static QRect BodyOnScreen(orrelin::T_Browser& pane)
    {
        const QWindow* holder = pane.windowHandle()->parent();
        EXPECT_NE(holder, nullptr);
        const QRect area = holder ? QRect(holder->mapToGlobal(QPoint(0, 0)), holder->size()) : QRect();
        EXPECT_GT(area.width(), 100);
        EXPECT_GT(area.height(), 100);
        return QRect(area.topLeft() + QPoint(20, area.height() / 2), QSize(area.width() - 40, area.height() / 2 - 20));
    }

    // Whether the X server shows `colour` over the whole of `area` (screen coordinates).
    static bool ScreenShows(const QRect& area, QRgb colour)
    {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        if (shot.isNull())
            return false;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7)
                if (!Near(shot.pixel(x, y), colour))
                    return false;
        return true;
    }

    // Waits until the window manager has framed `window` as far as the program can tell, and the
    // program has had its events since: a window placed once more when it is framed has been
    // placed by then. A window manager starved by a loaded machine may be slow to frame it, and
    // Qt may not learn the frame at all; the place is then the one the window opened at.
    static void WaitFramed(QWidget& window)
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        WaitUntil([&] {
            const QRect frame = window.frameGeometry();
            return frame != window.geometry() && frame.contains(window.geometry());
        }, 20000);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    e2e::PrivateHome home;
    QString notebook;
    vcl::TQtScreen screen;
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    testsupport::XTestInput x;
    std::unique_ptr<TfrmOrrelin> window;
};

// A notebook trusted when it is opened, at its text node: the html node selected next shows its
// page on the screen, without the window being resized, and so does the one after it.
TEST_F(ManagedWindow, ATrustedNotebooksPagesShowOnTheScreenAfterATextNode)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(true));
    for (const auto& [title, colour] : {std::pair{"first", kFirstPage}, std::pair{"second", kSecondPage}}) {
        SCOPED_TRACE(title);
        orrelin::T_Browser& pane = ShowPage(title, title);
        const orrelin::T_ScriptsBar* bar = window->ActiveNoteSheet()->findChild<orrelin::T_ScriptsBar*>();
        EXPECT_TRUE(!bar || !bar->isVisible()) << "the notebook is not trusted";
        const QRect body = BodyOnScreen(pane);
        EXPECT_TRUE(WaitUntil([&] { return ScreenShows(body, colour); })) << "the page is not on the screen at " << Describe(body);
    }
}

// The Save dialog and boxes open centred over the main window, and stay there once the window
// manager has framed them.
TEST_F(ManagedWindow, QuestionsOpenOverTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(false));
    testsupport::QtModalAnswers answers;
    const std::pair<const char*, std::function<void()>> questions[] = {
        {"Save As", [&] { window->Actions()["acFileSaveAs"].Execute(); }},
        {"message dialog", [] { vcl::MessageDlg("置換しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo); }},
        {"system box", [] { vcl::MessageBox("保存しました。"_sj, "", win::MB_OK); }},
        {"Save As again", [&] { window->Actions()["acFileSaveAs"].Execute(); }},
    };
    for (const auto& [name, ask] : questions) {
        SCOPED_TRACE(name);
        answers.Then([&](QDialog& dialog) {
            WaitFramed(dialog);
            EXPECT_TRUE(CentredOver(dialog, *window)) << Describe(dialog.geometry()) << " over " << Describe(window->geometry());
            dialog.reject();
        });
        ask();
    }
    answers.ExpectAllAnswered();
}

// A link of a page that asks for a new window on this machine is refused with a box over the
// main window.
TEST_F(ManagedWindow, TheRefusalOfANewWindowLinkOpensOverTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(false));
    testsupport::NotebookFixture book;
    orrelin::T_TreeNode* page = book.Plain("link");
    page->Ext = "html";
    page->Body = "<html><body style=\"margin:0\"><a href=\"http://127.0.0.1:9/\" target=\"_blank\" style=\"display:block;"
                 "height:300px;background:" + QColor(kFirstPage).name().toStdString() + "\">here</a></body></html>\r\n";
    const QString links = home.Notes(QStringLiteral("links.qon"));
    book.Save(win::QStringToSjis(links));
    window->OpenFileSpec(win::QStringToSjis(links), false, false);
    ASSERT_TRUE(WaitUntil([&] { return window->ActivePage() && window->ActivePage()->FileName == win::QStringToSjis(links); }));
    orrelin::T_Browser& pane = ShowPage("link", "here");
    const QRect link(pane.windowHandle()->mapToGlobal(QPoint(20, 100)), QSize(pane.width() - 40, 150));
    ASSERT_TRUE(WaitUntil([&] { return ScreenShows(link, kFirstPage); })) << "the page is not on the screen";

    testsupport::QtModalAnswers answers;
    answers.Then([&](QDialog& box) {
        auto* refusal = qobject_cast<QMessageBox*>(&box);
        EXPECT_TRUE(refusal && refusal->text().contains(QStringLiteral("127.0.0.1"))) << box.windowTitle().toStdString();
        WaitFramed(box);
        EXPECT_TRUE(CentredOver(box, *window)) << Describe(box.geometry()) << " over " << Describe(window->geometry());
        box.done(QDialog::Accepted);
    });
    x.MoveTo(link.center());
    x.Button(1, true);
    x.Button(1, false);
    EXPECT_TRUE(WaitUntil([&] { return answers.Pending() == 0 && !QApplication::activeModalWidget(); }, 30000));
    answers.ExpectAllAnswered();
}

// Saved under the name of a file that is there, after the page had the keys: once the file
// dialog's question and the dialog are gone, the main window has the keys, and Alt+F opens its
// File menu.
TEST_F(ManagedWindow, AfterSaveAsOverAFileTheMainWindowHasTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(false));
    orrelin::T_Browser& pane = ShowPage("first", "first");
    const QRect body = BodyOnScreen(pane);
    ASSERT_TRUE(WaitUntil([&] { return ScreenShows(body, kFirstPage); })) << "the page is not on the screen";
    // The page takes the keys from a click, as a user gives them to it.
    x.MoveTo(body.center());
    x.Button(1, true);
    x.Button(1, false);
    ASSERT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == pane.windowHandle(); }, 20000))
        << "the page took no keys";

    const QString existing = home.Notes(QStringLiteral("existing.qon"));
    QFile::copy(notebook, existing);
    testsupport::QtModalAnswers answers;
    bool asked = false;
    // Answered through the X server, as a user answers: Return in the file name, then a click on
    // Yes in the question whether to replace the file, which comes up inside the dialog's own
    // handling of the Return and is watched for by a timer of its own.
    answers.Then([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr) << dialog.windowTitle().toStdString();
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(existing);
        name->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == files->windowHandle() && name->hasFocus(); }))
            << "the file dialog has no keys";
        QTimer yes;
        QObject::connect(&yes, &QTimer::timeout, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible() || !question->button(QMessageBox::Yes)
                || QGuiApplication::focusWindow() != question->windowHandle())
                return;
            yes.stop();
            asked = true;
            QAbstractButton* button = question->button(QMessageBox::Yes);
            x.MoveTo(button->mapToGlobal(button->rect().center()));
            x.Button(1, true);
            x.Button(1, false);
        });
        yes.start(20);
        x.Tap(Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return !files->isVisible(); })) << "the file dialog stayed";
    });
    window->Actions()["acFileSaveAs"].Execute();
    EXPECT_TRUE(asked) << "the file dialog did not ask whether to replace the file";
    answers.ExpectAllAnswered();
    ASSERT_EQ(window->ActivePage()->FileName, win::QStringToSjis(existing));

    x.Chord({0xFFE9 /* Alt_L */, 'f'});
    EXPECT_TRUE(WaitUntil([&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 20000))
        << "Alt+F opened no menu: the keyboard is with X window " << x.FocusedWindow() << ", the main window is "
        << window->winId();
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
}

} // namespace
