// The node-tab control: which tab shows a node, switching, closing, unlocking, and the relays to
// the page.
#include "NoteFixture.h"

#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "platform/win/Codepage932.h"
#include "platform/teditor/Editor.h"
#include "platform/win/Exception.h"

#include "platform/vcl/Classes.h"
#include "support/LinkSettings.h"
#include "support/MouseMove.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTabBar>

namespace {

using namespace orrelin;
using namespace win::literals;
using testsupport::NoteFixture;

// An empty subclass gives the suite its name. GoogleTest builds a new fixture object for each
// test, so no tab, node or option carries over from one test to the next.
class NoteControlTest : public NoteFixture {};

TEST_F(NoteControlTest, ParentingMakesOneEmptyTab)
{
    // No node has been shown yet: this tab was made during the fixture's SetUp. While it is empty
    // it offers the rich editor.
    ASSERT_EQ(control->PageCount(), 1);
    EXPECT_EQ(Sheet(0).Node(), nullptr);
    EXPECT_TRUE(Sheet(0).RichEditor().isVisibleTo(&Sheet(0)));
}

TEST_F(NoteControlTest, AMissingTabRaisesInsteadOfFailingSilently)
{
    // The exceptions are caught by hand because the message is checked as well as the type. FAIL
    // leaves the test at once when nothing was thrown.
    try {
        // With one tab the only valid index is 0, so 1 is the first index past the end; -1 below
        // covers the other side.
        control->GetSheet(1);
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "ノードタブがありません。"_sj);
    }
    EXPECT_THROW(control->GetSheet(-1), vcl::Exception);
    try {
        control->ShowNode(nullptr);
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "表示するノードがありません。"_sj);
    }
    // The refused calls must leave the tabs as they were: showing a null node must not add a tab
    // before it raises.
    EXPECT_EQ(control->PageCount(), 1);
}

// The first tab is empty when the page makes it; a node shown there keeps its line marks.
TEST_F(NoteControlTest, TheEmptyFirstTabRestoresAndKeepsLineMarks)
{
    SetOptions({TSysOption::eSYS_KEEPLINEMARK});
    T_TreeNode* marked = AddPlain("marked");
    // Line marks count from 0, so these stand on "alpha" and "gamma".
    marked->LineMarks = {0, 2};
    ASSERT_EQ(control->ShowNodeActive(marked), 0);
    EXPECT_EQ(EditorMarks(Sheet(0)), (std::vector<int>{0, 2}));

    // The tab is not locked, so "other" takes it over. The node that leaves must still have its
    // marks afterwards.
    control->ShowNodeActive(AddPlain("other"));
    EXPECT_EQ(marked->LineMarks, (std::vector<int32_t>{0, 2}));
}

TEST_F(NoteControlTest, TheUnlockedTabStoresAndRestoresWhenTheNodeChanges)
{
    // With this option the caret position is kept with the node, which the SelStart checks below
    // depend on.
    SetOptions({TSysOption::eSYS_SAVECARETATTR});
    T_TreeNode* a = AddPlain("a");
    T_TreeNode* b = AddRich("b");
    control->ShowNodeActive(a);
    T_NoteSheet& tab = Sheet(0);
    tab.PlainEditor().setFocus();
    // Down moves the caret from the start of "alpha" to the start of "beta", offset 7 (five
    // letters and CR LF). The four typed characters then take it to 11, the value expected in
    // CaretData.
    QTest::keyClick(&tab.PlainEditor(), Qt::Key_Down);
    QTest::keyClicks(&tab.PlainEditor(), "new ");

    // Index 0 and a page count of 1 show that the unlocked tab was reused. The edit of "a" has to
    // reach its Body before "b" replaces the text in that tab.
    EXPECT_EQ(control->ShowNodeActive(b), 0);
    ASSERT_EQ(control->PageCount(), 1);
    EXPECT_EQ(a->Body.Text(), "alpha\r\nnew beta\r\ngamma\r\n");
    EXPECT_EQ(a->CaretData.SelStart, 11);
    EXPECT_TRUE(tab.RichEditor().isVisible());
    EXPECT_FALSE(tab.PlainEditor().isVisible());
    // GetText gives the rich text without its RTF codes, with the \par as a CR LF.
    EXPECT_EQ(tab.GetText(), "first\r\nsecond");
    // Loading a node into the tab must not count as an edit, although the editor's text has
    // changed.
    EXPECT_FALSE(tab.Modified());

    EXPECT_EQ(control->ShowNodeActive(a), 0);
    EXPECT_EQ(tab.GetText(), "alpha\r\nnew beta\r\ngamma\r\n");
    // The caret comes back from the node's CaretData, not from the tab, which has shown "b" in the
    // meantime.
    EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelStart), 11);
    EXPECT_TRUE(tab.PlainEditor().isVisible());
}

TEST_F(NoteControlTest, SwitchingTabsKeepsEachTabsText)
{
    T_TreeNode* a = AddPlain("a");
    T_TreeNode* b = AddPlain("b", "bee\r\n");
    control->ShowNodeActive(a);
    // Without the lock "b" would take over this tab, and there would be no second tab to switch
    // to.
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(b);
    ASSERT_EQ(control->PageCount(), 2);
    // The page stores the tab it leaves, as it does on the strip's changing event.
    control->OnChanging = [this](vcl::TPageControl*, bool&) { control->GetActiveSheet()->StoreText(false); };

    // A new tab goes in front, so index 0 is now the tab of "b" and "a" has moved to index 1. The
    // caret is at the start, hence "Bbee".
    QTest::keyClicks(&Sheet(0).PlainEditor(), "B");
    control->SelectSheet(control->IndexOfNode(a));
    EXPECT_EQ(control->GetActiveSheet()->Node(), a);
    EXPECT_EQ(b->Body.Text(), "Bbee\r\n");
    EXPECT_EQ(control->GetActiveSheet()->UpdateCount(), 0);  // the switch's update is released

    QTest::keyClicks(&control->GetActiveSheet()->PlainEditor(), "A");
    // Going back checks both directions: "a" is stored on leaving, and the tab of "b" still shows
    // the text typed before the first switch.
    control->SelectSheet(control->IndexOfNode(b));
    EXPECT_EQ(a->Body.Text(), "Aalpha\r\nbeta\r\ngamma\r\n");
    EXPECT_EQ(control->GetActiveSheet()->GetText(), "Bbee\r\n");
}

TEST_F(NoteControlTest, ClickingATabShowsItsNode)
{
    T_TreeNode* a = AddPlain("a");
    T_TreeNode* b = AddRich("b");
    control->ShowNodeActive(a);
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(b);
    // The handler runs while the tab being left is still the active one, so GetActiveSheet gives
    // the tab whose text must be stored.
    control->OnChanging = [this](vcl::TPageControl*, bool&) { control->GetActiveSheet()->StoreText(false); };
    int changes = 0;
    control->OnChange = [&changes](vcl::TPageControl*) { ++changes; };

    QTest::keyClicks(&control->GetActiveSheet()->RichEditor(), "R");
    ClickTab(control->IndexOfNode(a));
    EXPECT_EQ(control->GetActiveSheet()->Node(), a);
    // One click must give exactly one change notice, even though the switch passes through both
    // the strip and the control.
    EXPECT_EQ(changes, 1);
    // The Body of a rich node is RTF source, so the test looks for the typed text within it
    // instead of comparing the whole string.
    EXPECT_NE(b->Body.Text().find("Rfirst"), std::string::npos);
    EXPECT_TRUE(control->GetActiveSheet()->PlainEditor().isVisible());

    ClickTab(control->IndexOfNode(b));
    EXPECT_EQ(control->GetActiveSheet()->GetText(), "Rfirst\r\nsecond");
}

TEST_F(NoteControlTest, ARightClickSelectsTheTabOnlyWhenAsked)
{
    control->ShowNodeActive(AddPlain("a"));
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(AddPlain("b"));
    // Starts at a value that is no tab index, so a popup that never came would fail the first
    // check.
    int activeAtPopup = -2;
    control->OnContextPopup = [&](vcl::TPageControl*, QPoint, bool& handled) {
        activeAtPopup = control->GetActiveSheetIndex();
        // Reports the request as dealt with; the test only needs to know which tab was active when
        // the handler ran.
        handled = true;
    };
    const auto rightClick = [this](int tab) {
        const vcl::TRect r = control->TabRect(tab);
        const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // The context menu event is built by hand and sent to the control itself, so its position
        // is in the control's coordinates, as TabRect gives them.
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, control->mapToGlobal(p));
        QApplication::sendEvent(control.get(), &event);
    };
    // Tab 1 holds "a", while the newer "b" is active in tab 0. The same click is sent twice, and
    // only the option differs between the two.
    rightClick(1);
    EXPECT_EQ(activeAtPopup, 0);  // the menu opens without switching
    SetOptions({TSysOption::eSYS_TABRIGHTSELECT});
    rightClick(1);
    EXPECT_EQ(activeAtPopup, 1);
}

TEST_F(NoteControlTest, NoSwitchWhileChangesAreDisabled)
{
    control->ShowNodeActive(AddPlain("a"));
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(AddPlain("b"));
    control->ChangeEnabled = false;
    control->SelectSheet(1);
    EXPECT_EQ(control->GetActiveSheetIndex(), 0);
    // A switch holds an update on the tab it goes to. A refused switch must not leave one behind,
    // or the count would stay above 0.
    EXPECT_EQ(Sheet(1).UpdateCount(), 0);
}

TEST_F(NoteControlTest, LockedTabsKeepTheirNodes)
{
    T_TreeNode* a = AddPlain("a");
    T_TreeNode* b = AddPlain("b");
    // ShowNode returns the index of the tab that holds the node, here the empty first tab, which
    // is reused.
    control->ShowNode(a);
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    EXPECT_EQ(control->ShowNode(a), 0);  // already in a locked tab: no new tab
    EXPECT_EQ(control->PageCount(), 1);
    EXPECT_EQ(control->ShowNode(b), 0);  // every tab locked: a new one in front
    EXPECT_EQ(control->PageCount(), 2);
    // The new tab in front pushes "a" from index 0 to 1. Code that keeps a tab index across
    // ShowNode has to look it up again with IndexOfNode.
    EXPECT_EQ(control->IndexOfNode(a), 1);
    EXPECT_EQ(control->IndexOfNode(b), 0);
}

// At most one tab stays unlocked. When a second one is unlocked it is the one that stays, and the
// tab that was unlocked before is closed, even if it is the active one.
TEST_F(NoteControlTest, UnlockingClosesTheOtherUnlockedTab)
{
    T_TreeNode* a = AddPlain("a");
    T_TreeNode* b = AddPlain("b");
    control->ShowNodeActive(a);
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(b);
    ASSERT_EQ(control->PageCount(), 2);
    QTest::keyClicks(&control->GetActiveSheet()->PlainEditor(), "b");

    // The tab is looked up by its node because the tab of "b" was put in front of it. Clearing the
    // flag closes that other tab within this call, so the index of "a" goes from 1 to 0.
    Sheet(control->IndexOfNode(a)).SetFlag(T_NoteSheet::kFlagLocked, false);
    ASSERT_EQ(control->PageCount(), 1);
    EXPECT_EQ(Sheet(0).Node(), a);
    EXPECT_EQ(b->Body.Text(), "balpha\r\nbeta\r\ngamma\r\n");  // stored on closing
}

TEST_F(NoteControlTest, ClosingATabStoresItsNodeFirst)
{
    T_TreeNode* a = AddPlain("a");
    T_TreeNode* b = AddPlain("b");
    T_TreeNode* c = AddPlain("c");
    control->ShowNodeActive(a);
    // Each tab is locked before the next node is shown, so three tabs build up: "c" at 0, "b" at 1
    // and "a" at 2.
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(b);
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(c);
    ASSERT_EQ(control->PageCount(), 3);
    // Kept as a pointer, since closing another tab may shift the indexes while the active tab must
    // stay the same object.
    T_NoteSheet* active = control->GetActiveSheet();
    // The keys go to a tab that is not active, so the store checked below comes from closing it
    // and not from a switch.
    QTest::keyClicks(&Sheet(control->IndexOfNode(b)).PlainEditor(), "x");

    control->CloseNode(b);  // not the active tab
    EXPECT_EQ(control->PageCount(), 2);
    EXPECT_EQ(control->IndexOfNode(b), -1);
    EXPECT_EQ(b->Body.Text(), "xalpha\r\nbeta\r\ngamma\r\n");
    EXPECT_EQ(control->GetActiveSheet(), active);

    // Index -1 and a node that no longer has a tab are both accepted and do nothing. As
    // IndexOfNode gives -1 for such a node, its result can be passed on without a check.
    control->DeletePage(-1);
    control->CloseNode(b);
    EXPECT_EQ(control->PageCount(), 2);

    // When the active tab is closed, the one that remains becomes active.
    control->DeletePage(control->GetActiveSheetIndex());
    EXPECT_EQ(control->PageCount(), 1);
    EXPECT_EQ(control->GetActiveSheet()->Node(), a);
    // The last tab can be closed too. The control then has no tab at all and GetActiveSheet
    // returns null, so callers must be ready for that.
    control->DeletePage(0);
    EXPECT_EQ(control->PageCount(), 0);
    EXPECT_EQ(control->GetActiveSheet(), nullptr);
}

TEST_F(NoteControlTest, CloseOtherAndRightSheets)
{
    std::vector<T_TreeNode*> n;
    for (const char* title : {"a", "b", "c", "d"}) {
        n.push_back(AddPlain(title));
        control->ShowNode(n.back());
        // The lock makes the next ShowNode open a new tab in front. After the loop the order is d,
        // c, b, a, at indexes 0 to 3.
        Sheet(control->IndexOfNode(n.back())).SetFlag(T_NoteSheet::kFlagLocked, true);
    }
    ASSERT_EQ(control->PageCount(), 4);
    // Tab 1 is "c". Closing to its right removes "b" and "a" and leaves d and c; closing the
    // others then removes "d". The active tab is the same object throughout, though its index ends
    // at 0.
    control->SelectSheet(1);
    T_NoteSheet* middle = control->GetActiveSheet();
    control->CloseRightSheets();
    EXPECT_EQ(control->PageCount(), 2);
    EXPECT_EQ(control->GetActiveSheet(), middle);
    control->CloseOtherSheets();
    ASSERT_EQ(control->PageCount(), 1);
    EXPECT_EQ(control->GetActiveSheet(), middle);
}

TEST_F(NoteControlTest, ModifiedIsToldToThePageOnceUntilCleared)
{
    control->ShowNodeActive(AddPlain("a"));
    T_EditEx& editor = Sheet(0).PlainEditor();
    QTest::keyClicks(&editor, "x");
    EXPECT_TRUE(control->Modified());
    EXPECT_EQ(page.modifiedNotices, 1);
    // Storing the text in the node does not reset the control's modified state. The "y" that
    // follows is therefore not told to the page, and the count stays at 1.
    Sheet(0).StoreText(false);
    QTest::keyClicks(&editor, "y");
    EXPECT_EQ(page.modifiedNotices, 1);

    // Only this call starts a new round: after it the "z" counts as a first change again and the
    // count goes from 1 to 2.
    control->SetModified(false);  // the page saved the notebook
    Sheet(0).StoreText(false);
    QTest::keyClicks(&editor, "z");
    EXPECT_EQ(page.modifiedNotices, 2);
}

TEST_F(NoteControlTest, LinksClickedInAnEditorReachThePage)
{
    control->ShowNodeActive(AddPlain("a", "see <node:target>\r\n"));
    T_EditEx& editor = Sheet(0).PlainEditor();
    ASSERT_TRUE(editor.OnLinkClick);
    // The editor's callback is called directly, so the test covers the relay from tab to control
    // to page without depending on mouse positions.
    editor.OnLinkClick("<node:target>", 21);
    // An empty link is dropped on the way, so the page's list still has a single entry.
    editor.OnLinkClick("", 21);
    EXPECT_EQ(page.links, (std::vector<std::string>{"<node:target>"}));
}

TEST_F(NoteControlTest, TabEventsAreRelayedWithTheControlAsSender)
{
    std::vector<std::string> seen;
    control->OnLeaveNode = [&](T_NoteControl* sender, T_TreeNode* node) {
        EXPECT_EQ(sender, control.get());
        seen.push_back("leave " + node->Text());
    };
    control->OnEditorFileName = [&](T_NoteControl*, T_NoteSheet* sheet) {
        seen.push_back("file " + sheet->PlainEditor().FileName());
    };
    control->OnCaretMove = [&](T_NoteControl*) { seen.push_back("caret"); };
    control->OnOverwriteChange = [&](T_NoteControl*) { seen.push_back("overwrite"); };

    T_TreeNode* attached = AddPlain("attached");
    attached->Ext = "cpp";
    attached->AddAttachment("a.txt", 1);
    attached->Attachments[0].EditFile = "/tmp/stale";
    attached->Attachments[0].Flag = 1;
    control->ShowNodeActive(attached);
    EXPECT_EQ(attached->Attachments[0].EditFile, "");  // a shown node starts with no edit copies
    EXPECT_EQ(attached->Attachments[0].Flag, 0);
    T_EditEx& editor = Sheet(0).PlainEditor();
    // Forgets what showing the node reported, so that the checks below see only the effect of the
    // keys.
    seen.clear();
    QTest::keyClick(&editor, Qt::Key_Right);
    // The editor reports caret moves as it repaints, and from inside a paint once it is over.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(seen.empty());
    // Only the last entry is compared, since repainting may report the caret more than once.
    EXPECT_EQ(seen.back(), "caret");
    QTest::keyClick(&editor, Qt::Key_Insert);
    EXPECT_EQ(seen.back(), "overwrite");

    seen.clear();
    control->ShowNodeActive(AddPlain("plain"));
    // The leave notice comes before everything that showing the new node reports, so a handler can
    // still work with the old node first.
    EXPECT_EQ(seen.front(), "leave attached");
    // AddPlain sets no Ext, so the file name given to the editor is only the dot. It is searched
    // for because other events may come before or after it.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "file ."), seen.end());
}

TEST_F(NoteControlTest, SettingsReachEveryTabAndNewOnes)
{
    control->ShowNodeActive(AddPlain("a"));
    control->SetReadOnly(true);
    EXPECT_TRUE(Sheet(0).GetFlag(T_NoteSheet::kFlagReadOnly));
    control->SetTabWidth(4);
    control->SetDatePanelVisible(true);
    // Both options switch something off, so the tab's link style flag becomes true and its click
    // mark flag becomes false.
    SetOptions({TSysOption::eSYS_RTFUNDERLINENOLINK, TSysOption::eSYS_EDITORNOCLICKMARK});
    EXPECT_TRUE(Sheet(0).RichEditor().LinkStyleOff);
    EXPECT_FALSE(Sheet(0).PlainEditor().LeftbarClickMarks);

    // This tab is made after the settings were given, so it can only get them from what the
    // control has kept.
    T_NoteSheet* fresh = control->CreateSheet();
    EXPECT_TRUE(fresh->GetFlag(T_NoteSheet::kFlagReadOnly) || fresh->Node() == nullptr);
    // The plain editor is read-only even though the new tab holds no node.
    EXPECT_TRUE(fresh->PlainEditor().ReadOnly());
    EXPECT_EQ(fresh->TabWidth, 4);
    EXPECT_TRUE(fresh->DatePanelAlways());
    EXPECT_TRUE(fresh->DateContainer().isVisibleTo(fresh));
    EXPECT_TRUE(fresh->RichEditor().LinkStyleOff);

    control->SetReadOnly(false);
    EXPECT_FALSE(fresh->PlainEditor().ReadOnly());

    EXPECT_FALSE(control->MultiLine());
    EXPECT_EQ(Sheet(0).PlainEditor().PageScrollRange(), 2);
    // This set leaves out the earlier options and adds half-page scrolling, which takes the
    // editor's scroll range from 2 to 1.
    SetOptions({TSysOption::eSYS_NOTES_MULTILINE, TSysOption::eSYS_SCROLL_HALF});
    EXPECT_TRUE(control->MultiLine());
    EXPECT_EQ(Sheet(0).PlainEditor().PageScrollRange(), 1);
}

TEST_F(NoteControlTest, RichViewSettingsReachEveryTabAndNewOnes)
{
    T_RichInit settings;
    settings.FontName = "Courier";
    settings.FontSize = 14;
    settings.CaretPosTab = true;
    // The index in EditMarks is the index that GetItem takes in the editor; the mark at 1 is read
    // back below.
    settings.EditMarks[1] = R_EditMark{vcl::clRed, true};
    control->ApplyRichInit(settings);
    control->SetMargins(1, 2, 3, 4);
    SetOptions({TSysOption::eSYS_RICHUNDO});
    // Made after the calls above, so the font, marks, margins and undo setting must all have been
    // kept for later tabs.
    T_NoteSheet* fresh = control->CreateSheet();
    for (T_NoteSheet* sheet : {&Sheet(0), fresh}) {
        T_RichEditEx& rich = sheet->RichEditor();
        EXPECT_TRUE(rich.TabAwareColumn);
        EXPECT_EQ(rich.EditMarks().GetItem(1).Color(), vcl::clRed);
        EXPECT_EQ(rich.Margins(), (std::array<int, 4>{1, 2, 3, 4}));
        EXPECT_TRUE(rich.UndoHistory().Enabled());
    }
}

TEST_F(NoteControlTest, ALeftBarClickMarksALineThatTheNodeKeeps)
{
    T_TreeNode* a = AddPlain("a");
    control->ShowNodeActive(a);
    T_EditEx& editor = Sheet(0).PlainEditor();
    ted::TEditorProp prop = editor.Prop();
    // The bar has to be shown first, or there is nothing at the left edge to click on.
    prop.Leftbar.Visible = true;
    editor.SetProp(prop);
    // RowStart gives the offset where the second row begins and PointFromPos turns it into pixels.
    // Two pixels in from the left edge and two down from the row's top lie on the bar beside that
    // row.
    const QPoint onBar(2, editor.PointFromPos(editor.RowStart(1)).y() + 2);
    ASSERT_TRUE(editor.IsOverLeftbar(onBar));
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, onBar);
    Sheet(0).StoreText(false);
    // Rows count from 0, so the click beside "beta" gives mark 1. It reaches the node when the tab
    // is stored.
    EXPECT_EQ(a->LineMarks, (std::vector<int32_t>{1}));
}

TEST_F(NoteControlTest, AStoredPlainTextDropsTrailingBlanksWhenAsked)
{
    SetOptions({TSysOption::eSYS_AUTOCUT_LINEEND});
    T_TreeNode* a = AddPlain("a", "one  \r\ntwo\r\n\r\n");
    control->ShowNodeActive(a);
    QTest::keyClicks(&Sheet(0).PlainEditor(), "x");
    Sheet(0).StoreText(false);
    // The blanks after "one" are gone, and so is the empty line at the end, while the break after
    // "two" stays.
    EXPECT_EQ(a->Body.Text(), "xone\r\ntwo\r\n");
}

// An edit changes what was typed and nothing else: no line break comes after the last line.
TEST_F(NoteControlTest, AStoredPlainTextKeepsItsLastLineAsTyped)
{
    struct Case {
        const char* what;
        TSysOptions options;
        std::string body;
        std::string stored;
    };
    // Each case types one "x" at the start. The first three must store the body with only that
    // letter added; the last also loses the blanks after "one" and "two", but gains no break.
    const Case cases[] = {
        {"no break at the end", {}, "one\r\ntwo", "xone\r\ntwo"},
        {"a break at the end", {}, "one\r\ntwo\r\n", "xone\r\ntwo\r\n"},
        {"one line", {}, "one", "xone"},
        {"trailing blanks cut, no break at the end", {TSysOption::eSYS_AUTOCUT_LINEEND}, "one  \r\ntwo ", "xone\r\ntwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The option set is chosen at run time, so it goes straight to the control; SetOptions
        // takes only a written-out list.
        control->SetSysOptions(c.options);
        T_TreeNode* node = AddPlain(c.what, c.body);
        control->ShowNodeActive(node);
        T_EditEx& editor = Sheet(0).PlainEditor();
        // Puts the caret at the start, so that the "x" lands in the same place in each case.
        editor.SetSelStart(0);
        QTest::keyClicks(&editor, "x");
        Sheet(0).StoreText(false);
        EXPECT_EQ(node->Body.Text(), c.stored);
    }
}

// The tab strip shows each tab's state through the control's images.
TEST_F(NoteControlTest, TabImagesShowTheTabsState)
{
    struct Case {
        const char* name;
        bool plain, locked, readOnly, attachEdited;
        int image;
    };
    // The number is a sum: 1 for a plain node, 2 for a locked tab, then 4 for read-only or 8 for
    // an edited attachment. Locked, plain and read-only gives 1 + 2 + 4 = 7. Read-only takes the
    // place of the 8, so the last case gives 1 + 4 = 5.
    const Case cases[] = {
        {"rich", false, false, false, false, 0},
        {"plain", true, false, false, false, 1},
        {"locked rich", false, true, false, false, 2},
        {"locked plain, read-only", true, true, true, false, 7},
        {"attachment edited", false, false, false, true, 8},
        {"read-only wins over an edited attachment", true, false, true, true, 5},
    };
    auto* strip = control->findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(control->Images(), nullptr);
    EXPECT_TRUE(strip->tabIcon(0).isNull());  // the empty first tab
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_TreeNode* node = c.plain ? AddPlain(c.name) : AddRich(c.name);
        node->ReadOnly = c.readOnly;
        node->AddAttachment("a.txt", 1);
        control->ShowNodeActive(node);
        T_NoteSheet& tab = *control->GetActiveSheet();
        // The edited state is set up by hand: the attachment has a working copy and the tab is
        // held for it. This comes after the node is shown, since showing a node clears EditFile.
        if (c.attachEdited) {
            node->Attachments[0].EditFile = "/tmp/work/a.txt";
            tab.LockedForAttachment = true;
        }
        tab.SetFlag(T_NoteSheet::kFlagLocked, c.locked);
        tab.UpdateTabImage();
        EXPECT_EQ(tab.ImageIndex(), c.image);
        // Copies of a QIcon share one cache key, so equal keys mean the strip shows the very icon
        // from the control's list.
        EXPECT_EQ(strip->tabIcon(tab.TabIndex()).cacheKey(), control->Images()->Icon(c.image).cacheKey());
        // Unlocked again, so the next case's node reuses this tab instead of opening another.
        tab.SetFlag(T_NoteSheet::kFlagLocked, false);
    }

    // Every state looks different.
    std::vector<QImage> images;
    for (int i = 0; i < 12; ++i) {
        // Drawn to a QImage because those compare pixel by pixel. Cache keys would differ even
        // between two icons that look the same.
        const QImage image = control->Images()->Icon(i).pixmap(16, 16).toImage();
        // Each image is compared with all earlier ones, so every pair among the twelve is checked
        // once.
        for (size_t j = 0; j < images.size(); ++j)
            EXPECT_NE(image, images[j]) << i << " looks like " << j;
        images.push_back(image);
    }
}

// A right click on a tab opens the strip's own menu; the tab under the mouse becomes active first
// only with the option set.
TEST_F(NoteControlTest, ARightClickOnATabOpensTheStripsMenu)
{
    QMenu menu;
    menu.addAction("close");
    control->SetPopupMenu(&menu);
    control->ShowNodeActive(AddPlain("a"));
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(AddPlain("b"));  // index 0, active
    const auto rightClick = [this](int tab) {
        const vcl::TRect r = control->TabRect(tab);
        const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, control->mapToGlobal(p));
        QApplication::sendEvent(control.get(), &event);
    };
    for (const bool select : {false, true}) {
        SCOPED_TRACE(select ? "selecting" : "not selecting");
        control->SetSysOptions(select ? TSysOptions{TSysOption::eSYS_TABRIGHTSELECT} : TSysOptions{});
        // Both rounds start from tab 0; otherwise an active tab 1 could be left over from before
        // and prove nothing.
        control->SelectSheet(0);
        // The call returns while the menu is still open, which lets the checks below look at it.
        rightClick(1);
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(control->GetActiveSheetIndex(), select ? 1 : 0);
        // Closed so that a visible menu in the next round means it was opened again.
        menu.close();
    }
}

// Each menu kind reaches the tabs there are and those made later; unknown kinds change nothing.
TEST_F(NoteControlTest, MenusReachEveryTabAndNewOnes)
{
    QMenu plain, rich, attach, wiki, icon, datePanel;
    control->SetPopupMenu(T_NoteControl::kPopupPlainEditor, &plain);
    control->SetPopupMenu(T_NoteControl::kPopupRichEditor, &rich);
    control->SetPopupMenu(T_NoteControl::kPopupAttachList, &attach);
    // Kind 4 is not one the control knows, so this call has no effect. The tabs get the wiki menu
    // from SetWikiPopup on the next line.
    control->SetPopupMenu(4, &wiki);
    control->SetWikiPopup(&wiki);
    control->SetIconMenu(&icon);
    control->SetDatePanelPopup(&datePanel);
    T_NoteSheet* fresh = control->CreateSheet();
    for (T_NoteSheet* tab : {&Sheet(0), fresh}) {
        EXPECT_EQ(tab->PlainEditor().PopupMenu(), &plain);
        EXPECT_EQ(tab->RichEditor().PopupMenu(), &rich);
        EXPECT_EQ(tab->AttachPopup(), &attach);
        EXPECT_EQ(tab->WikiPopup, &wiki);
        EXPECT_EQ(tab->DatePanelSettings.IconMenu, &icon);
        EXPECT_EQ(tab->DatePanelSettings.PopupMenu, &datePanel);
    }
    EXPECT_EQ(control->PopupMenu(), nullptr);  // kind 4 is not the strip's menu either
}

TEST_F(NoteControlTest, DatePanelAndIconSettingsReachEveryTabAndNewOnes)
{
    struct Case {
        uint8_t given;
        uint8_t columns;
    };
    vcl::TCustomImageList large;
    vcl::TCustomImageList small;
    control->SetImageLists(T_NoteControl::kImagesLarge, &large);
    control->SetImageLists(T_NoteControl::kImagesSmall, &small);
    // An unknown kind with a null list must leave both lists alone; the loop still expects the
    // large and the small one.
    control->SetImageLists(3, nullptr);
    control->SetDateFormat("yyyy/mm/dd");
    // A column value of 0 is replaced by 63; 5 and 63 pass through unchanged.
    for (const Case& c : {Case{0, 63}, Case{5, 5}, Case{63, 63}}) {
        control->SetDatePanelColumns(c.given);
        T_NoteSheet* fresh = control->CreateSheet();
        for (T_NoteSheet* tab : {&Sheet(0), fresh}) {
            // The cast makes a failure print a number, since a uint8_t would be written as a
            // character.
            EXPECT_EQ(tab->DatePanelSettings.Columns, c.columns) << int(c.given);
            EXPECT_EQ(tab->DatePanelSettings.DateFormat, "yyyy/mm/dd");
            EXPECT_EQ(tab->LargeImages, &large);
            EXPECT_EQ(tab->SmallImages, &small);
        }
    }
}

TEST_F(NoteControlTest, RichLooksSetOneByOneReachEveryTabAndNewOnes)
{
    T_FontData font;
    font.FontName = "Courier";
    font.FontSize = 13;
    control->SetFont(font);
    control->SetCaretPosTab(false);
    R_ImeColors ime{};
    ime[2] = R_ImeColor{vcl::clRed, vcl::clBlue};
    control->SetImeColors(ime);
    // The whole array is applied, not just the mark that was filled in. Item 1 keeps its default
    // and must come out disabled, while item 2 is green and enabled.
    std::array<R_EditMark, 4> marks{};
    marks[2] = R_EditMark{vcl::clGreen, true};
    control->SetEditMarks(marks);
    // Visibility is separate from each mark's own enabled state: item 2 stays enabled below while
    // the marks as a whole are hidden.
    control->SetEditMarksVisible(false);
    T_NoteSheet* fresh = control->CreateSheet();
    for (T_NoteSheet* tab : {&Sheet(0), fresh}) {
        T_RichEditEx& rich = tab->RichEditor();
        EXPECT_EQ(rich.Core().DefaultAttrs().face, "Courier");
        // The core keeps the height in twentieths of a point, so size 13 becomes 260.
        EXPECT_EQ(rich.Core().DefaultAttrs().height, 13 * 20);
        EXPECT_FALSE(rich.TabAwareColumn);
        EXPECT_EQ(rich.EditMarks().GetItem(2).Color(), vcl::clGreen);
        EXPECT_TRUE(rich.EditMarks().GetItem(2).Enabled());
        EXPECT_FALSE(rich.EditMarks().GetItem(1).Enabled());
        EXPECT_FALSE(rich.EditMarks().Visible());
    }
    control->SetEditMarksVisible(true);
    EXPECT_TRUE(fresh->RichEditor().EditMarks().Visible());
}

// Hovering a link in a plain editor reaches the page's handler with the editor, in tabs made
// before and after the handler was given; without a handler nothing is asked.
TEST_F(NoteControlTest, HoveringALinkReachesTheLinkHoverHandler)
{
    testsupport::LinkSettingsGuard links;
    SetOptions({TSysOption::eSYS_AUTOURL});
    std::vector<std::pair<T_EditEx*, std::string>> hovered;
    // Given while only the first tab exists. The tab for "b" is made later, so the loop covers a
    // tab from before the handler and one from after it.
    control->SetLinkHover([&](T_EditEx* editor, const std::string& link) { hovered.emplace_back(editor, link); });
    control->ShowNodeActive(AddPlain("a", "see <node:target> here\r\n"));
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(AddPlain("b", "plain <node:other> text\r\n"));
    ASSERT_EQ(control->PageCount(), 2);
    // Tab 1 holds "a" with node:target, and tab 0 holds "b" with node:other, since the newer tab
    // went in front.
    for (int i : {1, 0}) {
        control->SelectSheet(i);
        T_EditEx& editor = Sheet(i).PlainEditor();
        QApplication::processEvents();
        // Drops anything reported during the switch, so that exactly two reports are left to
        // count.
        hovered.clear();
        // Two characters into the link, to be clear of its edge: "node:" starts at 5 in "a" and at
        // 7 in "b", which gives 7 and 9.
        const int64_t link = Sheet(i).GetText().find("node:") + 2;
        testsupport::MouseMove(editor.viewport(), editor.PointFromPos(link) + QPoint(1, 2));
        // Position 1 is in the first word, outside the link. Leaving the link is reported as an
        // empty string, the second of the two reports.
        testsupport::MouseMove(editor.viewport(), editor.PointFromPos(1) + QPoint(1, 2));
        ASSERT_EQ(hovered.size(), 2u) << i;
        EXPECT_EQ(hovered[0].first, &editor);
        EXPECT_EQ(hovered[0].second, i == 1 ? "node:target" : "node:other");
        EXPECT_EQ(hovered[1].second, "");
    }
    control->SetLinkHover(nullptr);
    // Taking the handler away empties the editor's own callback too, so an editor can tell from it
    // that there is nobody to ask.
    EXPECT_FALSE(Sheet(0).PlainEditor().OnLinkHover);
}

// With links opened by Ctrl + click, a Ctrl + click on a link in a plain editor reaches the page.
TEST_F(NoteControlTest, CtrlClickOpensALinkWhenAsked)
{
    testsupport::LinkSettingsGuard links;
    for (const bool ctrlClick : {false, true}) {
        SCOPED_TRACE(ctrlClick ? "ctrl-click" : "double click");
        // The page's list lasts through both rounds, so it is emptied to count only this round's
        // clicks.
        page.links.clear();
        control->SetSysOptions(ctrlClick ? TSysOptions{TSysOption::eSYS_AUTOURL, TSysOption::eSYS_LINKCTRLCLICK}
                                         : TSysOptions{TSysOption::eSYS_AUTOURL});
        control->ShowNodeActive(AddPlain("a", "see <node:target> here\r\n"));
        T_EditEx& editor = Sheet(0).PlainEditor();
        QApplication::processEvents();
        // Offset 7 lies inside the link, which starts at 5 after "see <".
        const QPoint at = editor.PointFromPos(7) + QPoint(1, 2);
        testsupport::MouseMove(editor.viewport(), at, Qt::ControlModifier);
        QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QApplication::processEvents();
        // Without the option the same Ctrl + click must open nothing.
        EXPECT_EQ(page.links.size(), ctrlClick ? 1u : 0u);
    }
}

// The tabs' events reach the page with the control as sender, each by its rule.
TEST_F(NoteControlTest, AttachmentAndBrowserEventsAreRelayedByTheirRules)
{
    std::vector<std::string> seen;
    // A wrong sender is recorded as "?", which makes the list comparison below fail.
    control->OnAttachDblClick = [&](T_NoteControl* s) { seen.push_back(s == control.get() ? "dblclick" : "?"); };
    control->OnAttachEndDrag = [&](T_NoteControl*) { seen.push_back("enddrag"); };
    control->OnAttachQueryDrop = [&](T_NoteControl*, Qt::DropAction effect, bool& accept) {
        seen.push_back("querydrop");
        accept = effect == Qt::CopyAction;
    };
    control->OnAttachGetFiles = [&](T_NoteControl*, vcl::TStringList& files) {
        seen.push_back("getfiles");
        files.Add("/tmp/a.txt");
    };
    control->OnBrowserChange = [&](T_NoteControl*) { seen.push_back("browser"); };
    control->OnStatusText = [&](T_NoteControl*, const std::string& text) { seen.push_back("status " + text); };
    control->OnMhtText = [&](T_NoteControl*, const std::string& text) { seen.push_back("mht " + text); };
    control->OnGetFileName = [&](T_NoteControl* s, std::string& name) {
        seen.push_back("filename");
        name = s == control.get() ? "/notes/a.qon" : "?";
    };

    control->ShowNodeActive(AddPlain("a"));
    Sheet(0).SetFlag(T_NoteSheet::kFlagLocked, true);
    control->ShowNodeActive(AddPlain("b"));
    // Makes the older tab, with "a", the active one, so that Sheet(0) with "b" can fire events
    // from the background.
    control->SelectSheet(1);
    T_NoteSheet& inactive = Sheet(0);
    T_NoteSheet& active = Sheet(1);
    ASSERT_EQ(control->GetActiveSheet(), &active);

    struct Case {
        const char* name;
        bool attachEnabled;
        std::function<void(T_NoteSheet&)> fire;
        std::vector<std::string> fromActive, fromInactive;
    };
    // Three rules are covered. A double click passes from either tab, but only with attachments
    // enabled. Browser changes and status text pass from the active tab alone. The end of a drag
    // and MHT text pass from either tab, even with attachments disabled.
    const std::vector<Case> cases = {
        {"double click, disabled", false, [](T_NoteSheet& t) { t.OnAttachDblClick(&t); }, {}, {}},
        {"double click, enabled", true, [](T_NoteSheet& t) { t.OnAttachDblClick(&t); }, {"dblclick"}, {"dblclick"}},
        {"end drag", false, [](T_NoteSheet& t) { t.OnAttachEndDrag(&t); }, {"enddrag"}, {"enddrag"}},
        {"browser change", false, [](T_NoteSheet& t) { t.OnBrowserChange(&t); }, {"browser"}, {}},
        {"status text", false, [](T_NoteSheet& t) { t.OnStatusText(&t, "loading"); }, {"status loading"}, {}},
        {"mht text", false, [](T_NoteSheet& t) { t.OnMhtText(&t, "MIME"); }, {"mht MIME"}, {"mht MIME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->SetAttachEnabled(c.attachEnabled);
        seen.clear();
        // The tab's event is called directly, so the result depends only on the control's rule and
        // not on a real browser or drag.
        c.fire(active);
        EXPECT_EQ(seen, c.fromActive);
        seen.clear();
        c.fire(inactive);
        EXPECT_EQ(seen, c.fromInactive);
    }

    // Answers travel back to the tab.
    bool accept = false;
    // These three events carry an answer in a reference argument. They are fired from the inactive
    // tab, which must get its answer as well.
    inactive.OnAttachQueryDrop(&inactive, Qt::CopyAction, accept);
    EXPECT_TRUE(accept);
    vcl::TStringList files;
    inactive.OnAttachGetFiles(&inactive, files);
    // The list's Text ends each entry with CR LF, so a single file name has one too.
    EXPECT_EQ(files.Text(), "/tmp/a.txt\r\n");
    std::string fileName;
    inactive.OnGetFileName(&inactive, fileName);
    EXPECT_EQ(fileName, "/notes/a.qon");
}

} // namespace
