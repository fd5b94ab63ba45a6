// The notepad on its own: its tabs, their files, word wrap, its own undo and redo, and the popup
// of its tabs.
#include "dialogs/Memo.h"

#include "editors/RichEditEx.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using orrelin::T_RichEditEx;
using orrelin::TfrmMemo;
using win::literals::operator""_sj;

// Each test starts with a new folder and a new notepad, so tab counts, texts and files do not
// carry over between tests. dir is declared before memo and is therefore destroyed after it.
class MemoTest : public testing::Test {
protected:
    // Only a stem: tab 1 is stored in Orrelin.memo.1, tab 2 in Orrelin.memo.2, and so on.
    std::string Base() const { return dir.filePath(QStringLiteral("Orrelin.memo")).toStdString(); }
    static void Put(T_RichEditEx& editor, const std::string& text)
    {
        // Selecting everything first makes the new text replace the old; otherwise it would join
        // whatever the tab already holds.
        editor.SelectAll();
        editor.SetSelText(text);
    }
    static std::string Caption(const TfrmMemo& memo, int index)
    {
        return win::QStringToSjis(memo.PageControl()->tabText(index));
    }

    QTemporaryDir dir;
    TfrmMemo memo;
};

TEST_F(MemoTest, LoweringTheCountDropsTheLastTabsWithTheirTextsAndRaisingItAddsEmptyOnes)
{
    memo.SetMemoCount(3);
    ASSERT_EQ(memo.GetMemoCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Captions count from 1 while editor indexes count from 0, so Editor(0) sits under "メモ 1".
        EXPECT_EQ(Caption(memo, i), "メモ "_sj + std::to_string(i + 1));
        Put(*memo.Editor(i), "text " + std::to_string(i + 1));
    }
    // Going down to one tab and back to three tells dropping from hiding: tabs that were merely
    // hidden would return with "text 2" and "text 3".
    memo.SetMemoCount(1);
    EXPECT_EQ(memo.GetMemoCount(), 1);
    EXPECT_EQ(memo.Editor(0)->Text(), "text 1");
    memo.SetMemoCount(3);
    EXPECT_EQ(memo.Editor(0)->Text(), "text 1");
    EXPECT_EQ(memo.Editor(1)->Text(), "");
    EXPECT_EQ(memo.Editor(2)->Text(), "");
}

TEST_F(MemoTest, TheCountStaysWithinTheTabsTheOptionsAllow)
{
    // Pairs of the count asked for and the count held: 0 and -4 are raised to 1, 5 is taken as it
    // is, and 9 is cut to the maximum.
    const std::pair<int, int> cases[] = {{0, 1}, {-4, 1}, {5, 5}, {9, TfrmMemo::kMaxMemoCount}};
    for (const auto& [asked, held] : cases) {
        memo.SetMemoCount(asked);
        EXPECT_EQ(memo.GetMemoCount(), held) << asked;
        EXPECT_NE(memo.GetActiveEditor(), nullptr);
    }
}

TEST_F(MemoTest, EachTabKeepsItsTextInAFileOfItsNumber)
{
    memo.SetMemoCount(3);
    const std::string texts[] = {"一行目\r\n二行目", "plain", "全角　スペース\tタブ"};
    for (int i = 0; i < 3; ++i)
        Put(*memo.Editor(i), win::Utf8ToSjis(texts[i]));
    ASSERT_TRUE(memo.SaveToFile(Base()));
    EXPECT_EQ(memo.MemoBaseName, Base());
    for (int n = 1; n <= 3; ++n) {
        const std::string file = TfrmMemo::TabFileName(Base(), n);
        EXPECT_EQ(file, Base() + "." + std::to_string(n));
        // A match at position 0 means the file begins with the RTF header, even for a tab holding
        // only plain characters.
        EXPECT_EQ(win::ReadFileBytes(file).rfind("{\\rtf", 0), 0u) << file;
    }

    TfrmMemo again;
    again.SetMemoCount(3);
    // Tab 2 gets a text of its own and loses its file before loading, so the load has to pass over
    // the gap and still reach tab 3.
    Put(*again.Editor(1), "kept");
    win::DeleteFile(TfrmMemo::TabFileName(Base(), 2));
    again.LoadFromFile(Base());
    EXPECT_EQ(again.MemoBaseName, Base());
    EXPECT_EQ(again.Editor(0)->Text(), win::Utf8ToSjis(texts[0]));
    EXPECT_EQ(again.Editor(1)->Text(), "kept");  // no file: the tab keeps its text
    EXPECT_EQ(again.Editor(2)->Text(), win::Utf8ToSjis(texts[2]));
}

TEST_F(MemoTest, ATabThatCannotBeWrittenDoesNotStopTheOthers)
{
    memo.SetMemoCount(3);
    for (int i = 0; i < 3; ++i)
        Put(*memo.Editor(i), "tab " + std::to_string(i + 1));
    // Tab 1's file name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(TfrmMemo::TabFileName(Base(), 1))));
    // One failed tab makes the whole result false, although tabs 2 and 3 are still written, as the
    // reload below shows.
    EXPECT_FALSE(memo.SaveToFile(Base()));
    TfrmMemo again;
    again.SetMemoCount(3);
    again.LoadFromFile(Base());
    EXPECT_EQ(again.Editor(1)->Text(), "tab 2");
    EXPECT_EQ(again.Editor(2)->Text(), "tab 3");
}

TEST_F(MemoTest, WrapTogglesEveryTabAndItsScrollBars)
{
    memo.SetMemoCount(2);
    vcl::TAction* wrap = memo.Actions().Find("acEditWrap");
    ASSERT_NE(wrap, nullptr);
    // The steps below toggle, so they only mean something if wrap is on at the start.
    ASSERT_TRUE(memo.WordWrap());
    wrap->Execute();
    EXPECT_FALSE(memo.WordWrap());
    EXPECT_FALSE(wrap->Checked());
    for (int i = 0; i < 2; ++i) {
        // Option 2 of each editor follows the wrap state, and the horizontal scroll bar goes the
        // other way: available without wrap, always off with it.
        EXPECT_FALSE(memo.Editor(i)->GetOption(2));
        EXPECT_EQ(memo.Editor(i)->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
    wrap->Execute();
    EXPECT_TRUE(wrap->Checked());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(memo.Editor(i)->GetOption(2));
        EXPECT_EQ(memo.Editor(i)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // A tab added later wraps as the others do.
    memo.SetMemoCount(3);
    EXPECT_TRUE(memo.Editor(2)->GetOption(2));
}

TEST_F(MemoTest, UndoAndRedoFollowTheActiveEditorAndCtrlYRedoes)
{
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    T_RichEditEx* editor = memo.GetActiveEditor();
    vcl::TAction* undo = memo.Actions().Find("acEditUndo");
    vcl::TAction* redo = memo.Actions().Find("acEditRedo");
    // Enabled is read only after Update has recomputed it from the active editor, so each check
    // below calls Update first.
    undo->Update();
    redo->Update();
    EXPECT_FALSE(undo->Enabled());
    EXPECT_FALSE(redo->Enabled());

    QTest::keyClicks(editor, "abc");
    EXPECT_EQ(editor->Text(), "abc");
    undo->Update();
    EXPECT_TRUE(undo->Enabled());
    // A single undo takes back all three typed letters, not just the last one.
    undo->Execute();
    EXPECT_EQ(editor->Text(), "");
    redo->Update();
    EXPECT_TRUE(redo->Enabled());
    // Redo goes through the key here instead of redo->Execute(), which covers the shortcut as well
    // as the command.
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor->Text(), "abc");
}

TEST_F(MemoTest, TheTabsPopupShowsTheStateAndItsItemsActOnIt)
{
    int toggles = 0;
    // The dock item only calls this handler; docking itself is left to the owner, so the counter
    // moves but the window stays where it is.
    memo.OnDockToggle = [&toggles] { ++toggles; };
    // The check marks are set when the popup opens, so the handler is called by hand before they
    // are read.
    memo.pmnPagesPopup();
    EXPECT_FALSE(memo.DockItem()->isChecked());  // a window of its own
    EXPECT_FALSE(memo.StayOnTopItem()->isChecked());
    memo.DockItem()->trigger();
    EXPECT_EQ(toggles, 1);
    memo.StayOnTopItem()->trigger();
    EXPECT_TRUE(memo.StayOnTop());
    EXPECT_TRUE(memo.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    memo.pmnPagesPopup();
    EXPECT_TRUE(memo.StayOnTopItem()->isChecked());

    QWidget host;
    // Having a parent widget is what counts as docked.
    memo.setParent(&host);
    memo.pmnPagesPopup();
    EXPECT_TRUE(memo.DockItem()->isChecked());
    // host is destroyed at the end of this test and would delete its children with it. memo is a
    // member of the fixture, so it must be detached first or it would be destroyed twice.
    memo.setParent(nullptr);
}

TEST_F(MemoTest, TheEditorsPopupEndsWithTheOwnersMoveCommand)
{
    QAction move(QStringLiteral("move"));
    memo.SetMoveCommand(&move);
    const QList<QAction*> items = memo.EditorPopup()->actions();
    ASSERT_FALSE(items.isEmpty());
    // The owner's command comes after the notepad's own items, which start with undo.
    EXPECT_EQ(items.back(), &move);
    EXPECT_EQ(items.front(), memo.Actions().Find("acEditUndo")->QtAction());
    EXPECT_EQ(memo.GetActiveEditor()->PopupMenu(), memo.EditorPopup());
}

} // namespace
