// A user's session with the main window: two notebooks open, switching between their tabs,
// editing with the keyboard and the edit shortcuts, saving with Ctrl+S, closing a changed
// notebook with each answer to the save question, and the open notebooks coming back at the
// next start on the same settings.
#include "E2eSupport.h"
#include "Notebooks.h"
#include "TreeClicks.h"

#include "app/MainForm.h"
#include "editors/TextEditor.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/QtScreen.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using e2e::WaitUntil;
using orrelin::TfrmOrrelin;
using win::literals::operator""_sj;

class UserScenario : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.Ok());
        a = home.Notes(QStringLiteral("a.qon"));
        b = home.Notes(QStringLiteral("b.qon"));
        e2e::WriteNotebook(a, "A-");
        e2e::WriteNotebook(b, "B-");
    }

    // The program's start: a new window on the one settings file of this test.
    std::unique_ptr<TfrmOrrelin> Start(bool withFiles = true)
    {
        auto window = std::make_unique<TfrmOrrelin>(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
        window->FormCreate();
        window->resize(900, 640);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (withFiles) {
            window->OpenFileSpec(win::QStringToSjis(a), false, false);
            window->OpenFileSpec(win::QStringToSjis(b), false, false);
            EXPECT_TRUE(WaitUntil([&] { return window->Pages()->PageCount() == 2; }));
        }
        return window;
    }

    static orrelin::TfraPage& Page(TfrmOrrelin& window, int index) { return *window.Pages()->GetPage(index); }

    // A click on the file tab `index`.
    static void ClickFileTab(TfrmOrrelin& window, int index)
    {
        orrelin::T_PageControl& pages = *window.Pages();
        const vcl::TRect r = pages.TabRect(index);
        const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QWidget* strip = pages.childAt(p);
        ASSERT_NE(strip, nullptr) << "no tab strip at the tab";
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->mapFrom(&pages, p));
        ASSERT_TRUE(WaitUntil([&] { return pages.GetActivePageIndex() == index; })) << "tab " << index;
    }

    // A click on the node `title` in the active notebook's tree; its text opens in the editor,
    // and a click into the editor's text puts the caret there.
    static orrelin::T_TextEditor& ClickNode(TfrmOrrelin& window, const QString& title)
    {
        e2e::ClickTreeNode(window, title);
        EXPECT_TRUE(WaitUntil([&] { return window.ActiveNoteSheet() && window.ActiveNoteSheet()->GetEditor(); }));
        orrelin::T_TextEditor& editor = *window.ActiveNoteSheet()->GetEditor();
        QWidget& control = editor.Control();
        const QPoint p(control.width() * 3 / 4, 8);
        QWidget* target = control.childAt(p) ? control.childAt(p) : &control;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&control, p));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == &control || control.isAncestorOf(focus))) << "the editor took no focus";
        return editor;
    }

    // Japanese text as the input method hands it to whatever has the focus in the window.
    static void Type(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(focus, &commit);
    }
    static void Key(TfrmOrrelin& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, key, modifiers);
    }

    e2e::PrivateHome home;
    QString a, b;
    vcl::TQtScreen screen;
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
};

TEST_F(UserScenario, EditSaveAndCloseWithEachAnswer)
{
    std::unique_ptr<TfrmOrrelin> window = Start();
    EXPECT_EQ(window->Pages()->GetActivePageIndex(), 1);
    ClickFileTab(*window, 0);
    ClickFileTab(*window, 1);
    ClickFileTab(*window, 0);
    ASSERT_EQ(window->ActivePage()->FileName, win::QStringToSjis(a));

    // Typing, then Ctrl+Z takes it back and Ctrl+Y brings it again.
    orrelin::T_TextEditor& editor = ClickNode(*window, QStringLiteral("A-節B"));
    Key(*window, Qt::Key_Home, Qt::ControlModifier);
    Type(QStringLiteral("追記"));
    EXPECT_EQ(editor.Text(), "追記"_sj + e2e::SectionBText());
    EXPECT_TRUE(window->ActivePage()->Modified());
    Key(*window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Text(), e2e::SectionBText()) << "Ctrl+Z did not undo";
    Key(*window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.Text(), "追記"_sj + e2e::SectionBText()) << "Ctrl+Y did not redo";

    // Ctrl+S writes the file.
    Key(*window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return !window->ActivePage()->Modified(); })) << "Ctrl+S left the notebook modified";
    EXPECT_EQ(e2e::NodeTextOnDisk(a, "A-節B"_sj), "追記"_sj + e2e::SectionBText());

    // Closing a changed notebook: Cancel keeps it open and changed, No closes it unsaved.
    Type(QStringLiteral("二回目"));
    ASSERT_TRUE(window->ActivePage()->Modified());
    vcl::TAction& close = window->Actions()["acFileClose"];
    prompter.Answer(vcl::mrCancel, "a.qon の変更を保存しますか？"_sj);
    close.Execute();
    EXPECT_EQ(window->Pages()->PageCount(), 2);
    EXPECT_TRUE(window->ActivePage() && window->ActivePage()->Modified());
    prompter.Answer(vcl::mrNo, "a.qon の変更を保存しますか？"_sj);
    close.Execute();
    EXPECT_TRUE(WaitUntil([&] { return window->Pages()->PageCount() == 1; }));
    EXPECT_EQ(e2e::NodeTextOnDisk(a, "A-節B"_sj), "追記"_sj + e2e::SectionBText());

    // Yes saves the other one and closes it.
    ASSERT_NE(window->ActivePage(), nullptr);
    ASSERT_EQ(window->ActivePage()->FileName, win::QStringToSjis(b));
    ClickNode(*window, QStringLiteral("B-節A"));
    Key(*window, Qt::Key_Home, Qt::ControlModifier);
    Type(QStringLiteral("B追記"));
    prompter.Answer(vcl::mrYes, "b.qon の変更を保存しますか？"_sj);
    close.Execute();
    EXPECT_TRUE(WaitUntil([&] { return window->Pages()->PageCount() == 0; }));
    EXPECT_EQ(e2e::NodeTextOnDisk(b, "B-節A"_sj), "B追記"_sj + "B-節A\r\n"_sj);
}

TEST_F(UserScenario, OpenNotebooksComeBackAtTheNextStart)
{
    {
        std::unique_ptr<TfrmOrrelin> window = Start();
        window->Settings().SysOptions.Include(orrelin::TSysOption::eSYS_FILERELOAD);
        ClickFileTab(*window, 0);
        ClickNode(*window, QStringLiteral("A-節A"));
        ClickFileTab(*window, 1);
        ClickNode(*window, QStringLiteral("B-付録"));
        // Nothing changed: the window closes without a question.
        window->close();
        ASSERT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
    }
    std::unique_ptr<TfrmOrrelin> window = Start(false);
    ASSERT_TRUE(WaitUntil([&] { return window->Pages()->PageCount() == 2; })) << "the notebooks did not come back";
    EXPECT_EQ(Page(*window, 0).FileName, win::QStringToSjis(a));
    EXPECT_EQ(Page(*window, 1).FileName, win::QStringToSjis(b));
    // Each notebook shows the node it showed when the program ended.
    for (int index : {0, 1}) {
        const std::string expected = index == 0 ? "A-節A"_sj : "B-付録"_sj;
        ClickFileTab(*window, index);
        EXPECT_TRUE(WaitUntil([&] {
            orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
            return sheet && sheet->Node() && sheet->Node()->Text() == expected;
        })) << "tab " << index;
    }
}

} // namespace
