// The notepad in the running window: shown, hidden, docked and floated by its commands, typed
// into, and found again by a window started afterwards on the same settings.
#include "app/MainWindowFixture.h"

#include "dialogs/Memo.h"
#include "editors/RichEditEx.h"
#include "myVCL/ui/Docking.h"
#include "pages/NoteSheet.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace orrelin;

class MainMemoTest : public testsupport::MainWindowTest {
protected:
    // A second window on the settings the first one left when it closed.
    std::unique_ptr<TfrmOrrelin> Restart()
    {
        // Reads the same settings file as the first window, so the first one has to be closed
        // before this is called. The caller owns the new window and has to keep it as long as it
        // uses its notepad.
        auto second = std::make_unique<TfrmOrrelin>(Path("Orrelin.ini"));
        second->FormCreate();
        Settle();
        return second;
    }
    void SaveMemo(bool on)
    {
        // Changes the options of the running window directly, so it has to be called before the
        // notepad's texts are saved.
        TSysOptions& options = form.Settings().SysOptions;
        if (on)
            options.Include(TSysOption::eSYS_SAVEMEMO);
        else
            options.Exclude(TSysOption::eSYS_SAVEMEMO);
    }
    QWidget* Panel(TfrmOrrelin& window) const { return window.findChild<QWidget*>(QStringLiteral("pnlMemo")); }
    T_RichEditEx& Typed(TfrmOrrelin& window, const char* text)
    {
        T_RichEditEx& editor = *window.Memo().GetActiveEditor();
        // The keys go to the active tab's editor as real key events, so the text arrives the way a
        // user types it and not through SetText.
        editor.setFocus();
        QTest::keyClicks(&editor, text);
        return editor;
    }
    // The tallest panel the window allows: its height less the splitter, the area above the pages
    // and 32 pixels.
    int MostPanelHeight(TfrmOrrelin& window) const
    {
        const QWidget* pages = window.findChild<QWidget*>(QStringLiteral("pnlPages"));
        const T_DockSplitter* splitter = window.MemoDock().Splitter();
        // Both the splitter's MinSize and its own height are taken off. The top of the pages is
        // mapped into the window, so everything above them counts, however deeply the panel is
        // nested.
        return window.height() - splitter->MinSize - splitter->height() - pages->mapTo(&window, QPoint()).y() - 32;
    }
};

TEST_F(MainMemoTest, TheMemoCommandShowsAndHidesTheDockedNotepad)
{
    // As the settings start: docked, hidden.
    EXPECT_TRUE(form.MemoDock().GetDocked());
    EXPECT_FALSE(form.MemoDock().GetVisible());
    EXPECT_TRUE(Enabled("acViewMemo"));
    EXPECT_FALSE(Action("acViewMemo").Checked());

    Execute("acViewMemo");
    Settle();
    EXPECT_TRUE(form.MemoDock().GetVisible());
    EXPECT_TRUE(Panel(form)->isVisible());
    EXPECT_TRUE(form.Memo().isVisible());
    EXPECT_EQ(Panel(form)->height(), form.Settings().DockHeight);
    // The check mark is refreshed by the action's update and not by showing the panel, so the
    // update is run before it is read.
    Action("acViewMemo").Update();
    EXPECT_TRUE(Action("acViewMemo").Checked());

    Execute("acViewMemo");
    EXPECT_FALSE(form.MemoDock().GetVisible());
    EXPECT_FALSE(Panel(form)->isVisible());
}

// Typed text is found again after a restart exactly when the option keeps the texts; without
// it nothing is written and the notepad starts empty.
class MainMemoKeepTest : public MainMemoTest, public testing::WithParamInterface<bool> {};

TEST_P(MainMemoKeepTest, TypedTextIsThereAfterARestartWhenTheOptionKeepsIt)
{
    const bool keep = GetParam();
    SaveMemo(keep);
    Execute("acViewMemo");
    Settle();
    Typed(form, "kept between runs");
    // Closing writes the settings and, with the option on, the texts. If the window refused to
    // close, the second one would have nothing to find.
    ASSERT_TRUE(form.close());
    // A tab's file is the base name with the tab's number, counted from 1.
    EXPECT_EQ(win::FileExists(Path("Orrelin.memo.1")), keep);

    const std::unique_ptr<TfrmOrrelin> second = Restart();
    EXPECT_EQ(second->Memo().GetActiveEditor()->Text(), keep ? "kept between runs" : "");
    EXPECT_EQ(second->Memo().MemoBaseName, Path("Orrelin.memo"));
    // The notepad shows again as it was left: docked and visible.
    EXPECT_TRUE(second->MemoDock().GetDocked());
    EXPECT_TRUE(second->MemoDock().GetVisible());
}

INSTANTIATE_TEST_SUITE_P(SaveMemo, MainMemoKeepTest, testing::Bool());

TEST_F(MainMemoTest, FloatingAndDockingAgainKeepTheDockedHeightAndTheFloatingPlace)
{
    Execute("acViewMemo");
    Settle();
    form.MemoDockToggle();
    Settle();
    EXPECT_FALSE(form.MemoDock().GetDocked());
    EXPECT_TRUE(form.Memo().isWindow());
    EXPECT_TRUE(form.MemoDock().GetVisible());
    // While the notepad floats, its panel takes no room in the window. The docked height therefore
    // has to be remembered apart from the panel.
    EXPECT_EQ(form.MemoDock().PanelHeight(), 0);
    // A place and size of its own, so that the stored bounds can be recognised and are not
    // mistaken for a default.
    form.Memo().setGeometry(120, 90, 360, 180);

    // The tabs' popup docks it again, with the height it had.
    form.Memo().DockItem()->trigger();
    Settle();
    EXPECT_TRUE(form.MemoDock().GetDocked());
    EXPECT_EQ(form.MemoDock().PanelHeight(), 105);

    // Floated at exit: a restart floats it where it was.
    form.MemoDockToggle();
    Settle();
    ASSERT_TRUE(form.close());
    const vcl::TRect stored = form.Settings().DockFormBounds;
    EXPECT_EQ(stored.Left, 120);
    EXPECT_EQ(stored.Top, 90);
    EXPECT_EQ(stored.Width(), 360);
    EXPECT_EQ(stored.Height(), 180);
    EXPECT_FALSE(form.Settings().Docking);
    // Stored although the panel has no height at this moment; the restarted window docks the
    // notepad with it below.
    EXPECT_EQ(form.Settings().DockHeight, 105);

    const std::unique_ptr<TfrmOrrelin> second = Restart();
    EXPECT_FALSE(second->MemoDock().GetDocked());
    EXPECT_TRUE(second->MemoDock().GetVisible());
    EXPECT_EQ(second->Memo().geometry(), QRect(120, 90, 360, 180));
    second->MemoDockToggle();
    EXPECT_EQ(second->MemoDock().PanelHeight(), 105);
}

TEST_F(MainMemoTest, DraggingTheTabStripOutOfThePanelFloatsTheNotepadAndBackDocksIt)
{
    Execute("acViewMemo");
    Settle();
    QTabBar* strip = form.Memo().PageControl()->tabBar();
    const QPoint press = strip->tabRect(0).center();
    // The mouse events are sent to the tab strip, so a point of the window has to be converted to
    // the strip's own coordinates by way of the screen. The point lies outside the panel, which
    // makes the drag float the notepad.
    const QPoint out = strip->mapFromGlobal(form.mapToGlobal(QPoint(300, 100)));
    QTest::mousePress(strip, Qt::LeftButton, {}, press);
    QTest::mouseMove(strip, out);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, out);
    Settle();
    // The way back needs a floating notepad, so the test ends here if the first drag did not work.
    ASSERT_FALSE(form.MemoDock().GetDocked());
    EXPECT_TRUE(form.Memo().isVisible());

    // Back over the panel's place above the status bar.
    const QPoint start = strip->tabRect(0).center();
    const QRect site = form.MemoDock().DockOverRect();
    const QPoint back = strip->mapFromGlobal(site.center());
    QTest::mousePress(strip, Qt::LeftButton, {}, start);
    QTest::mouseMove(strip, back);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, back);
    Settle();
    EXPECT_TRUE(form.MemoDock().GetDocked());
    EXPECT_EQ(form.MemoDock().PanelHeight(), 105);
}

TEST_F(MainMemoTest, HidingTheDockedNotepadRemembersItsHeight)
{
    Execute("acViewMemo");
    Settle();
    Panel(form)->setFixedHeight(150);  // dragged by the splitter
    // Hiding takes over the height the panel has, and showing gives it back. The next hiding makes
    // the window close with the notepad docked but not visible, so the two settings can be told
    // apart.
    Execute("acViewMemo");
    Execute("acViewMemo");
    EXPECT_EQ(Panel(form)->height(), 150);
    Execute("acViewMemo");
    ASSERT_TRUE(form.close());
    EXPECT_EQ(form.Settings().DockHeight, 150);
    EXPECT_FALSE(form.Settings().DockFormVisible);
    EXPECT_TRUE(form.Settings().Docking);
}

TEST_F(MainMemoTest, TheDockedNotepadNeverGetsTallerThanTheWindowAllows)
{
    Execute("acViewMemo");
    Settle();
    form.MemoDock().SetVisible(false);
    // Far more than the window has. The layout has to cut it to the limit, and the remembered
    // docked height with it, or showing the notepad later would bring back the excess.
    Panel(form)->setFixedHeight(5000);
    form.LayoutMemoPanel(1);
    Settle();
    EXPECT_EQ(form.MemoDock().PanelHeight(), MostPanelHeight(form));
    EXPECT_EQ(form.MemoDock().DockedHeight(), MostPanelHeight(form));
    // Without this the comparison above could also hold for a window too small to leave the panel
    // any height.
    EXPECT_GT(form.MemoDock().PanelHeight(), 0);
}

TEST_F(MainMemoTest, ALowerTabCountDropsTabsButTheirFilesComeBackWithTheCount)
{
    SaveMemo(true);
    form.Settings().MemoCount = 3;
    // A new count in the settings takes effect when the options are applied, not by setting the
    // value.
    form.ApplyOptions();
    ASSERT_EQ(form.Memo().GetMemoCount(), 3);
    for (int i = 0; i < 3; ++i)
        form.Memo().Editor(i)->SetText("tab " + std::to_string(i + 1));
    ASSERT_TRUE(form.Memo().SaveToFile());

    form.Settings().MemoCount = 1;
    form.ApplyOptions();
    EXPECT_EQ(form.Memo().GetMemoCount(), 1);
    // The dropped tabs return empty in the running window, since their files are not read again
    // here.
    form.Settings().MemoCount = 3;
    form.ApplyOptions();
    EXPECT_EQ(form.Memo().Editor(2)->Text(), "");
    // The empty tabs are dropped again before closing, so the files of tabs 2 and 3 still hold the
    // saved texts when the next window starts.
    form.Settings().MemoCount = 1;
    form.ApplyOptions();
    ASSERT_TRUE(form.close());
    EXPECT_TRUE(win::FileExists(Path("Orrelin.memo.3")));

    // A later start with three tabs finds the texts of tabs 2 and 3 again.
    T_IniFile settings(nullptr, Path("Orrelin.ini"));
    settings.Load();
    settings.MemoCount = 3;
    settings.Save();
    const std::unique_ptr<TfrmOrrelin> second = Restart();
    ASSERT_EQ(second->Memo().GetMemoCount(), 3);
    EXPECT_EQ(second->Memo().Editor(1)->Text(), "tab 2");
    EXPECT_EQ(second->Memo().Editor(2)->Text(), "tab 3");
}

TEST_F(MainMemoTest, FocusMovesIntoTheDockedNotepadAndBackAndFindingIsOffThere)
{
    testsupport::TestNotebook book;
    book.Add(book.root, "plain", T_TreeNode::kDocTxt, "text\r\n");
    book.SaveTo(Path("book.qon"));
    OpenNotebook(Path("book.qon"));
    ASSERT_NE(form.ActiveNoteSheet(), nullptr);
    EXPECT_FALSE(Enabled("acViewFocusMemo"));  // the notepad is hidden
    Execute("acViewMemo");
    Settle();
    ASSERT_TRUE(Enabled("acViewFocusMemo"));
    // Kept to check later that the focus returns to this very control and not just somewhere
    // outside the notepad.
    QWidget* nodeEditor = form.ActiveNoteSheet()->GetEditorControl();
    nodeEditor->setFocus();
    Settle();
    // Whether finding is possible in the node editor is not the point here. The state is noted so
    // that it can be compared after the way into the notepad and back.
    const bool findOn = Enabled("acFindFirst");

    Execute("acViewFocusMemo");
    Settle();
    EXPECT_TRUE(form.MemoHasFocus());
    EXPECT_FALSE(Enabled("acFindFirst"));

    // The same command works in both directions: from inside the notepad it leads back to the
    // control that had the focus before.
    Execute("acViewFocusMemo");
    Settle();
    EXPECT_FALSE(form.MemoHasFocus());
    EXPECT_EQ(QApplication::focusWidget(), nodeEditor);
    EXPECT_EQ(Enabled("acFindFirst"), findOn);
}

} // namespace
