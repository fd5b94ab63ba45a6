// The view commands and the menu bar's popups in the running window offscreen: bands and panes
// shown and hidden, the focus moved between tree, editor and node list, file tabs and node tabs
// switched and closed, the view settings toggled, the tab popups, and the menus filled when they
// open (favourites and templates, help, node history, tab groups, file tabs).
#include "app/MainWindowFixture.h"

#include "dialogs/ToolCust.h"
#include "myVCL/ui/TreeView.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// Runs the main window's commands by name and checks the result on the window's real widgets,
// pages and settings. The helpers write a small notebook to disk, open it and select nodes by
// title, and the tests then execute an action and read back focus, tabs, visibility or check
// marks. Menus are not opened by mouse or key: the menu bar's popup handler is called with the
// menu's item, and the entries it filled are inspected afterwards. Steps within a test build on
// each other, since an open notebook, a locked tab or a toggled setting carries over to the lines
// below it.
class MainViewCommandsTest : public testsupport::MainWindowTest {
protected:
    // A notebook "name": the rich root, the plain-text nodes A and B below it, and A1 below A.
    std::string WriteBook(const std::string& name)
    {
        testsupport::TestNotebook book;
        // The pointer to A is kept because A1 is added below it; B goes under the root like A.
        T_TreeNode* a = book.Add(book.root, "A", T_TreeNode::kDocTxt, "A\r\n");
        book.Add(book.root, "B", T_TreeNode::kDocTxt, "B\r\n");
        book.Add(a, "A1", T_TreeNode::kDocTxt, "A1\r\n");
        book.SaveTo(Path(name));
        return Path(name);
    }
    TfraPage& Open(const std::string& name) { return OpenNotebook(WriteBook(name)); }
    // "root" is the top node, whatever the notebook calls it.
    T_TreeNode* NodeOf(TfraPage& page, const std::string& title)
    {
        // The top node is taken by position, so the tests need not know the title the notebook
        // gives it.
        if (title == "root")
            return static_cast<T_TreeNode*>(page.Tree()->Items().GetFirstNode());
        // The first node with a matching title wins, so titles looked up here should be unique in
        // the notebook. An unknown title gives nullptr, which Select hands on to the tree
        // unchecked.
        for (vcl::TTreeNode* node = page.Tree()->Items().GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == title)
                return static_cast<T_TreeNode*>(node);
        return nullptr;
    }
    void Select(TfraPage& page, const std::string& title)
    {
        page.Tree()->SelectNode(NodeOf(page, title));
        // Callers read the active note sheet or a command's state right after selecting, so the
        // selection has to be worked through before this returns.
        Settle();
    }
    bool Checked(const char* name)
    {
        vcl::TAction& action = Action(name);
        // The mark is worked out by the action's update. Without this call the test would read
        // whatever an earlier update had left.
        action.Update();
        return action.Checked();
    }
    void Activate()
    {
        form.activateWindow();
        // Qt reports no focus widget while the window is inactive, so tests that look at the focus
        // call this first. A failed assertion leaves only this helper, not the test that called
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    vcl::TActionClient* Menu(const char* titleUtf8)
    {
        // The title is the caption in UTF-8, with its access key where it has one, as in "表示(&V)".
        // A menu that isn't found is caught by the null check in Popup or in the test.
        return T_MainActions::FindMenu(form.MenuBar()->ActionClient(), titleUtf8);
    }
    // What the menu bar does when the menu of `item` is about to open.
    void Popup(vcl::TActionClient* item)
    {
        ASSERT_NE(item, nullptr);
        // The handler is checked for being set before it is called, so a menu bar without one
        // fails the test here instead of crashing it.
        ASSERT_TRUE(form.MenuBar()->OnPopup);
        form.MenuBar()->OnPopup(item);
    }
    static bool HasFocus(const QWidget* widget)
    {
        const QWidget* focus = QApplication::focusWidget();
        // A composite control may hand the focus to a child widget, so a focused descendant counts
        // as well. isAncestorOf does not include the widget itself, hence the separate comparison.
        // With no focus anywhere, or a null widget, the answer is false.
        return widget && focus && (focus == widget || widget->isAncestorOf(focus));
    }
    // The hints (values) of the entries of a recent list, in list order.
    static std::vector<std::string> Values(const T_ActionMru& list)
    {
        std::vector<std::string> values;
        for (int i = 0; i < list.ActionList().Count(); ++i)
            values.push_back(list.ActionList().Actions(i)->Hint());
        return values;
    }
    // Gives the position of the first checked entry, or -1 when none is checked. Tests compare it
    // with an active index, so -1 fails there instead of passing for entry 0.
    static int CheckedIndex(const T_ActionMru& list)
    {
        for (int i = 0; i < list.ActionList().Count(); ++i)
            if (list.ActionList().Actions(i)->Checked())
                return i;
        return -1;
    }
};

// Bands, panes and bars ---------------------------------------------------------------------------

TEST_F(MainViewCommandsTest, EachBarCommandTogglesItsBandAndShowsItsState)
{
    struct Case {
        const char* action;
        std::function<QWidget*()> bar;
    };
    // The outer function takes a name and returns a getter that does the lookup when its case
    // runs. The getter copies the name pointer, which stays valid because the names are string
    // literals. A name with no tool bar gives null, caught by the assertion in the loop.
    auto band = [this](const char* name) { return [this, name] { return static_cast<QWidget*>(form.findChild<QToolBar*>(name)); }; };
    const Case cases[] = {
        {"acViewStandard", band("tbrStandard")},
        {"acViewEdit", band("tbrEdit")},
        {"acViewRich", band("tbrRich")},
        {"acViewNode", band("tbrNode")},
        {"acViewColorFmt", band("pnlColorFmt")},
        {"acViewFont", band("pnlFont")},
        {"acViewStatusBar", [this] { return static_cast<QWidget*>(form.StatusBar()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QWidget* bar = c.bar();
        ASSERT_NE(bar, nullptr);
        // isHidden tells whether the bar itself was hidden, whatever the state of its parents, so
        // it suits a toggle better than isVisible. The starting state is read, not assumed, since
        // bars may begin shown or hidden.
        const bool shown = !bar->isHidden();
        EXPECT_EQ(Checked(c.action), shown);
        EXPECT_TRUE(Enabled(c.action));  // with no notebook open
        Execute(c.action);
        // After one toggle the hidden flag must equal the old shown flag: a bar that began shown
        // (true) is now hidden (true), and one that began hidden (false) is now not hidden
        // (false).
        EXPECT_EQ(bar->isHidden(), shown);
        EXPECT_EQ(Checked(c.action), !shown);
        // The second run must restore the start, which also leaves the window unchanged for the
        // next case.
        Execute(c.action);
        EXPECT_EQ(bar->isHidden(), !shown);
        EXPECT_EQ(Checked(c.action), shown);
    }
}

TEST_F(MainViewCommandsTest, ShowingTheFontBandGathersTheFontNamesAndOffersTheFontCommand)
{
    QToolBar* font = form.findChild<QToolBar*>("pnlFont");
    ASSERT_NE(font, nullptr);
    // The band is brought to the hidden state first, so that the next Execute is sure to show it
    // whatever the default is.
    if (!font->isHidden())
        Execute("acViewFont");
    EXPECT_FALSE(Enabled("acViewFontBar"));  // the band is hidden
    Execute("acViewFont");
    ASSERT_FALSE(font->isHidden());
    // The combo is looked up only after the band has been shown, by its object name anywhere below
    // the band.
    EXPECT_NE(font->findChild<QWidget*>("FontNameCombo"), nullptr);
}

TEST_F(MainViewCommandsTest, WithoutANotebookTheNotebookCommandsAreOffAndUnchecked)
{
    for (const char* name : {"acViewBrowser", "acViewClose", "acViewCloseOther", "acViewCloseRight", "acViewCollapse",
                             "acViewEditTabMenu", "acViewExchangeTreeWidth", "acViewExpands", "acViewFileTabMenu",
                             "acViewFocus", "acViewFocusList", "acViewFolder", "acViewLock", "acViewLockOpen",
                             "acViewNextEditTab", "acViewNextFile", "acViewNodeDate", "acViewPrevEditTab",
                             "acViewPrevFile", "acViewTreeAlign", "acViewWordWrap"}) {
        SCOPED_TRACE(name);
        // The mark is planted so that an unchecked reading proves it was cleared and had not
        // merely been off all along. Checked is read directly two lines down, so the refresh has
        // to come from the Enabled call between them.
        Action(name).SetChecked(true);
        EXPECT_FALSE(Enabled(name));
        EXPECT_FALSE(Action(name).Checked());
        Execute(name);  // changes nothing and does not fail
    }
    // The counterpart to the list above: these act on the window or its settings and need no page.
    for (const char* name : {"acViewRichMark", "acViewStatusBar", "acViewPopupImg", "acViewStayOnTop", "acViewCust"})
        EXPECT_TRUE(Enabled(name)) << name;
}

TEST_F(MainViewCommandsTest, TheTreeCommandsFollowTheTreeOfTheActivePage)
{
    TfraPage& page = Open("one.qon");
    // The toggles below are written for a tree that starts visible, so this is a precondition and
    // stops the test if it fails.
    ASSERT_TRUE(page.GetState(TfraPage::kStateTreeVisible));
    EXPECT_TRUE(Checked("acViewFolder"));
    EXPECT_TRUE(Enabled("acViewExpands"));
    EXPECT_TRUE(Enabled("acViewExchangeTreeWidth"));

    Execute("acViewFolder");
    EXPECT_FALSE(page.GetState(TfraPage::kStateTreeVisible));
    EXPECT_FALSE(Checked("acViewFolder"));
    // Expanding nodes and exchanging the tree's width make sense only with a tree on screen, so
    // hiding it must turn both off while the page stays open.
    EXPECT_FALSE(Enabled("acViewExpands"));
    EXPECT_FALSE(Enabled("acViewExchangeTreeWidth"));
    Execute("acViewFolder");
    EXPECT_TRUE(page.GetState(TfraPage::kStateTreeVisible));

    // The alignment belongs to the page control and not to the single page, so it is read from
    // there and compared with its opposite after the command.
    const bool top = form.Pages()->GetTreeAlignTop();
    EXPECT_EQ(Checked("acViewTreeAlign"), top);
    Execute("acViewTreeAlign");
    EXPECT_EQ(form.Pages()->GetTreeAlignTop(), !top);
    EXPECT_EQ(Checked("acViewTreeAlign"), !top);

    // A node's subtree opens and closes as a whole.
    Select(page, "A");
    vcl::TTreeNode* a = NodeOf(page, "A");
    ASSERT_NE(a, nullptr);
    // Whether A starts open is left to the tree. The two runs are compared with this value, so the
    // check holds either way.
    const bool expanded = a->Expanded();
    Execute("acViewExpands");
    EXPECT_NE(a->Expanded(), expanded);
    Execute("acViewExpands");
    EXPECT_EQ(a->Expanded(), expanded);
    // Qt returns null here only when each override cursor that was set has been restored, so a
    // busy cursor left behind by expanding would show up.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// View settings -----------------------------------------------------------------------------------

TEST_F(MainViewCommandsTest, EachSettingCommandTogglesItsSettingAndItsCheckMark)
{
    TfraPage& page = Open("one.qon");
    // The word wrap case needs a rich-text node, and the lock and date cases need a shown node.
    Select(page, "root");  // a rich-text node
    struct Case {
        const char* action;
        // A function and not a stored value, so that each call reads the setting afresh after the
        // command has run.
        std::function<bool()> state;
    };
    const Case cases[] = {
        {"acViewRichMark", [this] { return form.Settings().RichMarkVisible; }},
        {"acViewPopupImg", [this] { return form.Settings().NodeLinkPopupImg; }},
        {"acViewStayOnTop", [this] { return form.Settings().SysOptions.Contains(TSysOption::eSYS_STAYONTOP); }},
        {"acViewNodeDate", [&page] { return page.Notes()->DatePanelVisible(); }},
        {"acViewWordWrap", [&page] { return page.GetState(TfraPage::kStateRichWordWrap); }},
        {"acViewLock", [this] { return form.ActiveNoteSheet()->Locked(); }},
        // A rich-text node stays in its editor; no browser pane is made for it.
        {"acViewBrowser", [&page] { return page.Notes()->BrowserView(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Each command is checked as a pair: one run must flip both the setting and its mark, the
        // second must bring both back. A setting that starts true reads true, false, true.
        const bool before = c.state();
        Execute(c.action);
        EXPECT_EQ(c.state(), !before);
        EXPECT_EQ(Checked(c.action), !before);
        Execute(c.action);
        EXPECT_EQ(c.state(), before);
        EXPECT_EQ(Checked(c.action), before);
    }
    // The loop switched staying on top on and off again, so the window itself must have lost the
    // flag, not just the setting.
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The bars that the browser toggle turns off while it runs are on again.
    EXPECT_TRUE(form.MenuBar()->isEnabled());
    EXPECT_TRUE(form.findChild<QToolBar*>("tbrStandard")->isEnabled());
    EXPECT_TRUE(Enabled("acViewBrowser"));
}

TEST_F(MainViewCommandsTest, RichWordWrapIsOfferedForRichTextNodesOnly)
{
    TfraPage& page = Open("one.qon");
    Select(page, "root");
    EXPECT_TRUE(Enabled("acViewWordWrap"));
    // Moving from the rich root to plain-text A must withdraw the command without any change of
    // page.
    Select(page, "A");
    EXPECT_FALSE(Enabled("acViewWordWrap"));
}

// File tabs and node tabs -------------------------------------------------------------------------

TEST_F(MainViewCommandsTest, FileTabSwitchingWrapsAroundBothWays)
{
    Open("one.qon");
    EXPECT_FALSE(Enabled("acViewNextFile"));  // a single file tab
    EXPECT_FALSE(Enabled("acViewPrevFile"));
    Open("two.qon");
    Open("three.qon");
    T_PageControl& pages = *form.Pages();
    ASSERT_EQ(pages.PageCount(), 3);
    // The notebook opened last is the active one, at index 2 of 0 to 2, which is where the
    // wrap-around below starts.
    ASSERT_EQ(pages.GetActivePageIndex(), 2);
    EXPECT_TRUE(Enabled("acViewNextFile"));
    // From 2 the next tab is 0, from 0 the previous is 2, and from 2 the previous is 1. The first
    // two steps cross the ends, and the third shows an ordinary step.
    Execute("acViewNextFile");
    EXPECT_EQ(pages.GetActivePageIndex(), 0);
    Execute("acViewPrevFile");
    EXPECT_EQ(pages.GetActivePageIndex(), 2);
    Execute("acViewPrevFile");
    EXPECT_EQ(pages.GetActivePageIndex(), 1);
}

TEST_F(MainViewCommandsTest, NodeTabsAreSwitchedThroughTheTreeAndClosed)
{
    TfraPage& page = Open("one.qon");
    T_NoteControl& notes = *page.Notes();
    Select(page, "A");
    EXPECT_FALSE(Enabled("acViewNextEditTab"));
    EXPECT_FALSE(Enabled("acViewClose"));
    // With a single tab the command reselects its own node.
    Execute("acViewNextEditTab");
    Settle();
    EXPECT_EQ(page.Tree()->Selected(), NodeOf(page, "A"));

    Execute("acViewLock");  // A keeps its tab; B opens another
    // A locked tab is not reused for another node, so this selection makes the second tab that the
    // rest of the test needs.
    Select(page, "B");
    ASSERT_EQ(notes.PageCount(), 2);
    ASSERT_EQ(form.ActiveNoteSheet()->Node(), NodeOf(page, "B"));
    // The position of B's tab is read and not assumed, as the check on closing to the right
    // depends on it.
    const int bTab = notes.GetActiveSheetIndex();
    EXPECT_TRUE(Enabled("acViewNextEditTab"));
    EXPECT_TRUE(Enabled("acViewClose"));
    EXPECT_TRUE(Enabled("acViewCloseOther"));
    // Closing to the right needs a tab on that side. With two tabs, B at index 0 gives 0 < 1 and
    // the command is on; B at index 1 gives 1 < 1 and it is off.
    EXPECT_EQ(Enabled("acViewCloseRight"), bTab < notes.PageCount() - 1);

    // With two tabs the next one after B is A wherever B stands, provided switching wraps at the
    // end. The tree selection and the shown sheet are both checked because the switch goes through
    // the tree and the sheet follows it.
    Execute("acViewNextEditTab");
    Settle();
    EXPECT_EQ(page.Tree()->Selected(), NodeOf(page, "A"));
    EXPECT_EQ(form.ActiveNoteSheet()->Node(), NodeOf(page, "A"));
    Execute("acViewPrevEditTab");
    Settle();
    EXPECT_EQ(page.Tree()->Selected(), NodeOf(page, "B"));

    // B is active again here, so A's tab is the one to go, although it was locked. One tab is left
    // and the command turns itself off.
    Execute("acViewCloseOther");
    Settle();
    EXPECT_EQ(notes.PageCount(), 1);
    EXPECT_FALSE(Enabled("acViewCloseOther"));
}

TEST_F(MainViewCommandsTest, TheTabPopupsOpenAtTheActiveTab)
{
    Open("one.qon");
    TfraPage& page = Open("two.qon");
    // The menus are expected to become visible on screen, so the window is made active first.
    Activate();
    struct Case {
        const char* action;
        vcl::TPageControl* tabs;
        QMenu* menu;
    };
    const Case cases[] = {
        {"acViewFileTabMenu", form.Pages(), form.PagesPopup().Menu()},
        {"acViewEditTabMenu", page.Notes(), page.NotesMenu()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_NE(c.menu, nullptr);
        EXPECT_TRUE(Enabled(c.action));
        Execute(c.action);
        // The menu may appear only after Execute has returned, so its visibility is awaited for up
        // to two seconds instead of being read once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }, 2000));
        const vcl::TRect rect = c.tabs->TabRect(c.tabs->ActivePageIndex());
        // The menu's corner lies 12 pixels right of and below the active tab's top-left corner,
        // turned into screen coordinates. A tab at left 80, top 0 gives the local point (92, 12).
        const QPoint expected = c.tabs->mapToGlobal(QPoint(rect.Left + 12, rect.Top + 12));
        EXPECT_EQ(c.menu->pos(), expected);
        // An open popup takes the mouse and keyboard input, so it is closed before the next case
        // opens its own.
        c.menu->close();
        Settle();
    }
    // The file tabs' menu lists the tabs when it opens.
    EXPECT_GT(form.PagesPopup().Items().Count(), 0);
}

// Focus -------------------------------------------------------------------------------------------

TEST_F(MainViewCommandsTest, TheFocusCommandsMoveBetweenTreeEditorAndList)
{
    TfraPage& page = Open("one.qon");
    Select(page, "A");
    Activate();
    // The same sheet is used to the end of the test: the focus commands move the focus without
    // changing the shown node.
    T_NoteSheet* sheet = form.ActiveNoteSheet();
    ASSERT_NE(sheet, nullptr);

    page.Tree()->setFocus();
    Settle();
    ASSERT_TRUE(HasFocus(page.Tree()));
    Execute("acViewFocus");
    EXPECT_TRUE(HasFocus(sheet->GetEditorControl()));
    // From the editor, with the tree hidden: the tree comes back with the focus.
    page.SetState(TfraPage::kStateTreeVisible, false);
    Execute("acViewFocus");
    EXPECT_TRUE(page.GetState(TfraPage::kStateTreeVisible));
    EXPECT_TRUE(HasFocus(page.Tree()));

    // The list must be visible before its focus command is offered, and hiding it at the end
    // withdraws the command again.
    page.SetState(TfraPage::kStateListVisible, true);
    Settle();
    EXPECT_TRUE(Enabled("acViewFocusList"));
    Execute("acViewFocusList");
    EXPECT_TRUE(HasFocus(page.List()));
    // With the list already focused, the same command goes back to the editor.
    Execute("acViewFocusList");
    EXPECT_TRUE(HasFocus(sheet->GetEditorControl()));
    page.SetState(TfraPage::kStateListVisible, false);
    EXPECT_FALSE(Enabled("acViewFocusList"));
}

// Keys pressed by a user right after a file-tab switch: the focus lands where that notebook's page
// had it when it was left (its editor, or its tree), and the focus command toggles from there, so
// that from the tree it goes to the editor and the paste that follows goes there too.
TEST_F(MainViewCommandsTest, AfterAFileTabSwitchTheFocusKeyTogglesFromWhereThePageHadTheFocus)
{
    form.setUpdatesEnabled(false);  // the plain-text editor is not painted offscreen
    TfraPage& one = Open("one.qon");
    Select(one, "A");
    TfraPage& two = Open("two.qon");
    Select(two, "B");
    Activate();
    // The test assigns its own keys, so it does not depend on the shortcuts the program ships
    // with.
    Action("acViewNextFile").SetShortCut(vcl::TextToShortCut("Ctrl+Alt+N"));
    Action("acViewFocus").SetShortCut(vcl::TextToShortCut("Ctrl+Alt+T"));
    form.ActiveNoteSheet()->GetEditorControl()->setFocus();
    Settle();
    // The focused widget is looked up anew for each key, because the key before may have moved the
    // focus. ASSERT_NE leaves only this function, which is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };
    struct Case {
        const char* name;
        bool treeWhenLeft;  // the page switched to had its tree focused when it was left
        bool treeAfterKey;  // the focus command then gives the focus to the tree
    };
    const Case cases[] = {
        {"left in the editor", false, true},
        {"left in the tree", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfraPage& from = *form.ActivePage();
        // With two notebooks open, the next-file key leads to the other one. In the first case
        // that is from two.qon to one.qon. The case ends on one.qon, so the second goes the
        // opposite way.
        TfraPage& to = &from == &one ? two : one;
        // The page switched to is left as the case says, through the key, and the focus goes back
        // into the editor of the page switched from.
        ASSERT_NO_FATAL_FAILURE(key(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier));
        ASSERT_EQ(form.ActivePage(), &to);
        // This sets the focus that the page should remember when the next key leaves it.
        if (c.treeWhenLeft)
            to.Tree()->setFocus();
        else
            form.ActiveNoteSheet()->GetEditorControl()->setFocus();
        Settle();
        ASSERT_NO_FATAL_FAILURE(key(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier));
        ASSERT_EQ(form.ActivePage(), &from);
        // The page switched from always has its editor focused, so the focus found after the final
        // switch must come from the other page's own memory and not be carried over.
        form.ActiveNoteSheet()->GetEditorControl()->setFocus();
        Settle();

        QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
        // The target page is not active yet, so its sheet is taken from the page itself;
        // form.ActiveNoteSheet() would give the other notebook's.
        T_NoteSheet& sheet = *to.Notes()->GetActiveSheet();
        const std::string text = sheet.GetText();
        // Switch, focus key, paste: at once, as a user types them.
        ASSERT_NO_FATAL_FAILURE(key(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier));
        ASSERT_EQ(form.ActivePage(), &to);
        // There is no Settle between the key and these checks, or before the next key. The focus
        // must be in place as soon as the key has been handled, or fast typing would go to the
        // wrong widget.
        EXPECT_EQ(HasFocus(to.Tree()), c.treeWhenLeft);
        EXPECT_EQ(HasFocus(sheet.GetEditorControl()), !c.treeWhenLeft);
        ASSERT_NO_FATAL_FAILURE(key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier));
        EXPECT_EQ(HasFocus(to.Tree()), c.treeAfterKey);
        ASSERT_NO_FATAL_FAILURE(key(Qt::Key_V, Qt::ControlModifier));
        Settle();
        // Left in the editor, the focus key moves to the tree and the paste must not touch the
        // text. Left in the tree, the key moves to the editor, and "XY" lands in front of the old
        // text because the caret is at its start.
        EXPECT_EQ(sheet.GetText(), c.treeAfterKey ? text : "XY" + text);
    }
}

// The menu bar's popups ---------------------------------------------------------------------------

TEST_F(MainViewCommandsTest, TheFavouritesMenuListsTheFavouritesAndOffersTemplatesWithAFolderOfThem)
{
    const std::string target = WriteBook("target.qon");
    T_FavoTreeEx& favourites = form.FavoTree();
    favourites.AddDoc("target", target);
    // The folder's index is kept so that each case can fetch it again and fill or empty it.
    const int folder = favourites.AddFolder("テンプレート(&T)"_sj);
    vcl::TActionClient* menu = Menu("お気に入り(&O)");
    ASSERT_NE(menu, nullptr);
    vcl::TActionClient* join = nullptr;
    // The entry is recognised by its action object and not by its caption, so a changed wording
    // does not break the test.
    for (int i = 0; i < menu->Items().Count(); ++i)
        if (menu->Items()[i]->Action() == &Action("acFavoJoin"))
            join = menu->Items()[i];
    ASSERT_NE(join, nullptr);
    // Collects the captions after the last separator, which is where the favourites are put. The
    // loop walks back to the separator and the increment steps past it. With no separator the
    // index ends at -1, and the whole menu is returned.
    auto entries = [menu] {
        std::vector<std::string> captions;
        int i = menu->Items().Count() - 1;
        while (i >= 0 && !menu->Items()[i]->IsSeparator())
            --i;
        for (++i; i < menu->Items().Count(); ++i)
            captions.push_back(menu->Items()[i]->Caption());
        return captions;
    };

    struct Case {
        const char* what;
        bool notebookOpen;
        bool templateInFolder;
        bool joinVisible;
    };
    // The order matters: a notebook opened by the second case stays open, so the case without one
    // has to come first.
    const Case cases[] = {
        {"no notebook", false, true, false},
        {"an empty template folder", true, false, false},
        {"a template folder with a template", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.notebookOpen && !form.ActivePage())
            Open("one.qon");
        auto* templates = static_cast<T_FavoNode*>(favourites.GetItem(folder));
        // A template is added only to an empty folder, so it holds exactly one: the first case
        // adds T1, the second clears it and the third adds it again.
        if (c.templateInFolder && templates->GetCount() == 0)
            templates->AddDoc("T1", target);
        if (!c.templateInFolder)
            templates->Clear();
        // Whether the template entry shows is decided on opening, so the menu is opened after the
        // folder and the notebook are set up.
        Popup(menu);
        EXPECT_EQ(entries(), (std::vector<std::string>{"target", "テンプレート(&T)"_sj}));
        EXPECT_EQ(join->Visible(), c.joinVisible);
        if (c.joinVisible) {
            // The submenu is filled by its own opening, not by that of the menu above it. Its
            // entry shows the name as caption and carries the file's path as hint.
            Popup(join);
            ASSERT_EQ(join->Items().Count(), 1);
            EXPECT_EQ(join->Items()[0]->Caption(), "T1");
            EXPECT_EQ(join->Items()[0]->Action()->Hint(), target);
        }
    }
    // Opening the menu again replaces the entries rather than adding to them.
    Popup(menu);
    EXPECT_EQ(entries().size(), 2u);
    // A favourite opens its notebook.
    const int before = form.Pages()->PageCount();
    // The last two items are the favourite and then the folder, so the second from the end is the
    // favourite.
    vcl::TActionClient* entry = menu->Items()[menu->Items().Count() - 2];
    ASSERT_NE(entry->Action(), nullptr);
    entry->Action()->Execute();
    Settle();
    EXPECT_EQ(form.Pages()->PageCount(), before + 1);
    EXPECT_EQ(form.ActivePage()->FileName, target);
}

TEST_F(MainViewCommandsTest, TheHelpMenuShowsTheHelpFilesByNameAndCustomisingHidesThem)
{
    vcl::TActionClient* help = Menu("ヘルプ(&H)");
    // Nothing here creates manual.chm: the entry appears because the setting names a file, and its
    // caption is the file name without folder or extension.
    form.Settings().UserHelp = Path("manual.chm");
    Popup(help);
    EXPECT_TRUE(Action("acHelpUser").Visible());
    EXPECT_EQ(Action("acHelpUser").Caption(), "manual");
    EXPECT_FALSE(Action("acHelpEdit").Visible());  // no node shown

    // The index tells the customising command which band to start with; 2 must lead to the
    // rich-text bar. It counts for one use and is back at 0 after the dialog.
    form.BandMenuIndex = 2;
    // The answer is registered before the command runs, because Execute does not return until the
    // dialog has closed. The checks inside therefore see the actions as they are while the user
    // customises.
    prompter.AnswerDialog<TfrmToolCust>([this](TfrmToolCust& d) {
        EXPECT_EQ(d.ShownBar(), form.findChild<vcl::TToolBar*>("tbrRich"));
        EXPECT_FALSE(Action("acHelpUser").Visible());
        d.reject();
        return d.result();
    });
    Execute("acViewCust");
    EXPECT_EQ(form.BandMenuIndex, 0);
    // Closing the dialog does not bring the help entries back. The next opening of the help menu
    // decides again from the setting, as the steps below show.
    EXPECT_FALSE(Action("acHelpUser").Visible());
    EXPECT_FALSE(Action("acHelpEdit").Visible());

    form.Settings().UserHelp.clear();
    Popup(help);
    EXPECT_FALSE(Action("acHelpUser").Visible());
    form.Settings().UserHelp = Path("manual.chm");
    Popup(help);
    EXPECT_TRUE(Action("acHelpUser").Visible());
}

TEST_F(MainViewCommandsTest, TheMoveMenuListsTheNodeHistoryAndGoesBackInIt)
{
    TfraPage& page = Open("one.qon");
    for (const char* title : {"A", "B", "root"})
        Select(page, title);
    // A reference, not a copy, so the counts compared at the end include whatever going back did
    // to the history.
    const vcl::TStringList& history = page.Tree()->History();
    ASSERT_GE(history.Count(), 3);
    Popup(Menu("移動(&M)"));
    std::vector<std::string> expected;
    for (int i = 0; i < history.Count(); ++i)
        expected.push_back(history[i]);
    EXPECT_EQ(Values(form.HistoryMru()), expected);
    EXPECT_EQ(CheckedIndex(form.HistoryMru()), page.Tree()->HistoryIndex());

    // The entry before the newest: with three entries this is index 1. Going there must move the
    // current position without adding or dropping entries, so the final count still matches.
    const int target = history.Count() - 2;
    form.HistoryMru().ActionList().Actions(target)->Execute();
    Settle();
    EXPECT_EQ(page.Tree()->HistoryIndex(), target);
    Popup(Menu("移動(&M)"));
    EXPECT_EQ(CheckedIndex(form.HistoryMru()), target);
    EXPECT_EQ(form.HistoryMru().ActionList().Count(), history.Count());
}

TEST_F(MainViewCommandsTest, TheTabGroupMenuListsTheGroupsInOrderAndOpensOne)
{
    // Two groups share the title "daily", so a list that merged equal titles or sorted them would
    // fail the comparison below.
    for (const char* title : {"daily", "weekly", "daily"}) {
        T_TabGroup& group = *form.TabGroups().Add();
        group.Title = title;
    }
    // Just the middle group gets a file, so the notebook opened at the end shows that entry 1 led
    // to group 1.
    form.TabGroups().GetItem(1)->Add()->FileName = WriteBook("weekly.qon");
    Popup(Menu("ツール(&T)"));
    EXPECT_EQ(Values(form.TabGroupMru()), (std::vector<std::string>{"daily", "weekly", "daily"}));
    vcl::TActionClient* menu = form.TabGroupMru().ActionClient();
    ASSERT_NE(menu, nullptr);
    // The comparison disregards the access-key mark, so the menu's caption may carry one.
    EXPECT_TRUE(vcl::AnsiSameCaption(menu->Caption(), "タブグループ"_sj));
    form.TabGroupMru().ActionList().Actions(1)->Execute();
    Settle();
    ASSERT_NE(form.ActivePage(), nullptr);
    EXPECT_EQ(form.ActivePage()->FileName, Path("weekly.qon"));
}

TEST_F(MainViewCommandsTest, TheFileTabMenuListsEveryTabAndChecksTheActiveOne)
{
    Open("one.qon");
    form.Pages()->NewFile();
    Settle();
    Open("two.qon");
    // Opening two.qon made it active, so the middle tab is chosen again. A check mark at 1 then
    // cannot come from simply marking the first or the last tab.
    form.Pages()->SetActivePageIndex(1);
    // A new notebook has no path yet, so its entry carries the tab's caption where the others
    // carry their file names.
    const std::string untitled = form.Pages()->GetPage(1)->GetCaption(0);
    ASSERT_FALSE(untitled.empty());
    vcl::TActionClient* fileTabs = Menu("ファイルタブ");
    ASSERT_NE(fileTabs, nullptr);
    Popup(fileTabs);
    EXPECT_EQ(Values(form.FileTabMru()), (std::vector<std::string>{Path("one.qon"), untitled, Path("two.qon")}));
    EXPECT_EQ(CheckedIndex(form.FileTabMru()), 1);
    ASSERT_EQ(fileTabs->Items().Count(), 3);
    // The menu item and the list share one action object, so executing the item below is the same
    // as choosing the list entry.
    EXPECT_EQ(fileTabs->Items()[2]->Action(), form.FileTabMru().ActionList().Actions(2));
    fileTabs->Items()[2]->Action()->Execute();
    EXPECT_EQ(form.Pages()->GetActivePageIndex(), 2);

    // More tabs than the list held: the list grows to hold them all.
    for (int i = 0; i < 8; ++i)
        form.Pages()->NewFile();
    Settle();
    Popup(Menu("表示(&V)"));
    // Three tabs plus eight new ones make 11. The list is filled here by opening 表示(&V), and the
    // menu item found earlier must still be valid and show the same number.
    EXPECT_EQ(form.FileTabMru().ActionList().Count(), 11);
    EXPECT_EQ(fileTabs->Items().Count(), 11);
    EXPECT_EQ(CheckedIndex(form.FileTabMru()), form.Pages()->GetActivePageIndex());
}

TEST_F(MainViewCommandsTest, EveryMenuOpeningForgetsTheBandOfTheBandMenu)
{
    for (const char* title : {"ファイル(&F)", "表示(&V)", "ヘルプ(&H)"}) {
        // Set again on each pass, because the opening before has already reset it to 0.
        form.BandMenuIndex = 3;
        Popup(Menu(title));
        EXPECT_EQ(form.BandMenuIndex, 0) << title;
    }
}

} // namespace
