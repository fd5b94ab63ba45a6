// The page driven as a user drives it: clicks and keys in the tree, the node list and the tab
// strip, with a notebook built by filling the tree directly.

#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Clock.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/SettleWidgets.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// A page alone in the tab sheet of a tab control, shown offscreen, over the notebook
// ルート( A( A1( A1x ) A2 ) B( B1 ) C( C1 ) ).
class PageFixture : public testing::Test {
protected:
    // Wires the recording callbacks, shows the window and only then fills the tree. The callbacks
    // also hear what filling the tree causes, so the modified mark and the records are cleared
    // last, after Settle has run whatever was still queued.
    void SetUp() override
    {
        settings.Load();
        tabs.resize(800, 600);
        sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(temp.path().toStdString());
        page->OnNodeChange = [this](TfraPage*, T_TreeNode* node) { nodeChanges.push_back(node->Text()); };
        page->OnNoteChange = [this](TfraPage*) { ++noteChanges; };
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));

        tree().ResetRoot("ルート"_sj);
        // The root goes under the key "root" while its text is ルート; the other nodes have their
        // title as key.
        n["root"] = T_TreeViewEx::AsNode(tree().Items().GetFirstNode());
        Add("A", "root");
        Add("A1", "A");
        Add("A1x", "A1");
        Add("A2", "A");
        Add("B", "root");
        Add("B1", "B");
        Add("C", "root");
        Add("C1", "C");
        Settle();
        page->SetState(TfraPage::kStateModified, false);
        nodeChanges.clear();
        noteChanges = 0;
    }

    // Parents must be added before their children, because n.at() throws for a title that is not
    // in the map yet. Titles have to differ, or the later node takes over the map entry. The body
    // is one line, "B text" for B, which the title dialog test reads back as the first line.
    T_TreeNode* Add(const std::string& title, const std::string& parent)
    {
        auto* node = T_TreeViewEx::AsNode(tree().Items().AddChild(n.at(parent), title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = title + " text\r\n";
        return n[title] = node;
    }
    T_TreeViewEx& tree() { return *page->Tree(); }
    T_NodeListView& list() { return *page->List(); }
    T_NoteControl& notes() { return *page->Notes(); }
    T_TreeNode* ActiveNode() { return notes().GetActiveSheet() ? notes().GetActiveSheet()->Node() : nullptr; }
    std::vector<std::string> TabNodes()
    {
        std::vector<std::string> titles;
        for (int i = 0; i < notes().PageCount(); ++i)
            titles.push_back(notes().GetSheet(i)->Node() ? notes().GetSheet(i)->Node()->Text() : "-");
        return titles;
    }
    // Lets queued calls and timers (the tree's change delay, the list's selection delay) run.
    void Settle() { testsupport::SettleWidgets(clock); }
    // Clicks the centre of the node's rectangle after bringing the node into view, since a hidden
    // node has no rectangle to click. Settle at the end lets the delayed change of tab and list
    // finish before the caller looks. The ASSERT leaves only this helper; the test goes on after
    // it.
    void ClickNode(const std::string& title, Qt::KeyboardModifiers modifiers = {})
    {
        tree().MakeVisible(n.at(title));
        const QRect r = tree().DisplayRect(n.at(title), true);
        ASSERT_FALSE(r.isEmpty()) << title;
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, modifiers, r.center());
        Settle();
    }
    void ClickRow(const std::string& title)
    {
        const int row = list().IndexOfNode(n.at(title));
        ASSERT_GE(row, 0) << title;
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().ItemRect(row).center());
        Settle();
    }
    void ClickTab(int tab)
    {
        // TabRect is in the coordinates of the note control, but the mouse event must go to the
        // child widget lying under that point, so the point is mapped into the child before the
        // click.
        const vcl::TRect r = notes().TabRect(tab);
        const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QWidget* strip = notes().childAt(p);
        ASSERT_NE(strip, nullptr);
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->mapFrom(&notes(), p));
        Settle();
    }

    // The clock, the screen and the settings are declared before the tab control because members
    // are destroyed in reverse order, so these outlive it.
    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    vcl::TPageControl tabs;
    vcl::TTabSheet* sheet = nullptr;
    TfraPage* page = nullptr;
    std::map<std::string, T_TreeNode*> n;
    std::vector<std::string> nodeChanges;
    int noteChanges = 0;
};

// One action by the user must give one OnNodeChange, although tree, list and tab all move.
// Comparing the vector of titles catches a missing notice as well as a doubled one.
TEST_F(PageFixture, ClickingANodeMovesTheTabAndTheListWithOneNodeChange)
{
    page->SetState(TfraPage::kStateListVisible, true);
    ClickNode("B");
    EXPECT_EQ(ActiveNode(), n["B"]);
    EXPECT_EQ(list().SelectedNode(), n["B"]);
    EXPECT_EQ(list().ItemCount(), 3);  // A B C
    EXPECT_EQ(nodeChanges, std::vector<std::string>{"B"});
    EXPECT_EQ(noteChanges, 0);

    // A row clicked in the list: the tree and the tab follow, again with one notice.
    ClickRow("C");
    EXPECT_EQ(tree().Selected(), n["C"]);
    EXPECT_EQ(ActiveNode(), n["C"]);
    EXPECT_EQ(nodeChanges, (std::vector<std::string>{"B", "C"}));
}

TEST_F(PageFixture, SwitchingTabsSelectsTheTabsNodeWithoutANodeChange)
{
    page->SetState(TfraPage::kStateListVisible, true);
    ClickNode("A1");
    page->OpenLocked();  // A1 keeps its tab
    ClickNode("B1");
    // A1 was locked, so B1 could not take over its tab and got a new one, placed in front. Index 1
    // in the click below is therefore A1.
    ASSERT_EQ(TabNodes(), (std::vector<std::string>{"B1", "A1"}));
    nodeChanges.clear();
    noteChanges = 0;

    ClickTab(1);
    EXPECT_EQ(tree().Selected(), n["A1"]);
    EXPECT_EQ(list().SelectedNode(), n["A1"]);
    EXPECT_EQ(noteChanges, 1);
    EXPECT_TRUE(nodeChanges.empty());

    // Back in the tree: the tab strip switches to B1's tab, and that switch echoes nowhere.
    ClickNode("B1");
    EXPECT_EQ(notes().GetActiveSheetIndex(), 0);
    EXPECT_EQ(list().SelectedNode(), n["B1"]);
    // Still 1 from the click on the tab: the strip did switch, from index 1 to 0, but the tree
    // caused it, so no further OnNoteChange is sent.
    EXPECT_EQ(noteChanges, 1);
    EXPECT_EQ(nodeChanges, std::vector<std::string>{"B1"});
}

TEST_F(PageFixture, EnterAndBackspaceInTheSiblingListWalkTheTree)
{
    struct Case {
        const char* start;
        Qt::Key key;
        const char* shown;  // the node then selected in tree, tab and list
    };
    // The first column is a key of n, the last a node's text, hence root in one and ルート in the
    // other. Return leads to the first child: from A that is A1, not A2.
    const Case cases[] = {
        {"A1", Qt::Key_Backspace, "A"},
        {"A", Qt::Key_Backspace, "ルート"},  // a top-level node's parent is the root
        {"root", Qt::Key_Backspace, "ルート"},  // the root has none: nothing happens
        {"A", Qt::Key_Return, "A1"},
        {"A2", Qt::Key_Return, "A2"},  // no children: nothing happens
    };
    page->SetState(TfraPage::kStateListVisible, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.key));
        ClickNode(c.start);
        list().setFocus();
        QTest::keyClick(&list(), c.key);
        Settle();
        // Node texts are Shift-JIS while the plain literals in the table are UTF-8, so ルート must be
        // swapped for its converted form. The ASCII titles have the same bytes in both.
        EXPECT_EQ(tree().Selected()->Text(), c.shown == std::string("ルート") ? "ルート"_sj : c.shown);
        EXPECT_EQ(ActiveNode(), tree().Selected());
        EXPECT_EQ(list().SelectedNode(), tree().Selected());
    }
}

// Return commits the text with its trailing blanks cut, so "Beta  " is stored as "Beta". The map
// key does not change: n["B"] still finds the renamed node.
TEST_F(PageFixture, TitleEditedInPlaceRenamesTheTab)
{
    ClickNode("B");
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_F2);
    QLineEdit* editor = tree().EditBox();
    ASSERT_NE(editor, nullptr);
    editor->setText("Beta  ");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(n["B"]->Text(), "Beta");
    EXPECT_EQ(notes().GetActiveSheet()->GetCaption(), "Beta");
    EXPECT_TRUE(page->Modified());
}

TEST_F(PageFixture, TitleDialogRenamesAndChainsNewSiblingsUntilCancel)
{
    struct Answer {
        bool ok;
        const char* title;
        bool next;  // 連続作成
    };
    std::vector<Answer> answers;
    std::vector<R_TitleEdit> asked;
    page->SetSysOptions(TSysOptions{TSysOption::eSYS_TITLEDIALOG});
    page->OnEditTitle = [&](TfraPage*, R_TitleEdit& edit) {
        asked.push_back(edit);
        // The n-th question gets the n-th answer, and one question too many makes at() throw. The
        // answers are captured by reference, so each half of the test can set its own list.
        const Answer answer = answers.at(asked.size() - 1);
        edit.Title = answer.title;
        edit.Continue = answer.next;
        return answer.ok;
    };
    const auto pressF2 = [&] {
        tree().setFocus();
        QTest::keyClick(&tree(), Qt::Key_F2);
        EXPECT_EQ(tree().EditBox(), nullptr);  // no in-place editor
        Settle();
    };

    answers = {{true, "Gamma\t", false}};
    ClickNode("B");
    pressF2();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Title, "B");
    EXPECT_EQ(asked[0].FirstLine, "B text");
    EXPECT_EQ(n["B"]->Text(), "Gamma");
    EXPECT_EQ(notes().GetActiveSheet()->GetCaption(), "Gamma");
    EXPECT_TRUE(page->Modified());

    // OK with 連続作成 makes the next sibling and asks for its title; Cancel ends the chain.
    asked.clear();
    // The first answer renames B and asks for another node. The second is a Cancel, so neither its
    // title nor its request to continue may have an effect. asked is emptied first because its
    // size picks the answer.
    answers = {{true, "Delta", true}, {false, "ignored", true}};
    pressF2();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(n["B"]->Text(), "Delta");
    T_TreeNode* made = T_TreeViewEx::AsNode(n["B"]->GetNextSibling());
    // The new sibling already exists when its title is asked for, and Cancel keeps it under the
    // title it was given: it stands between B and C and is active.
    EXPECT_EQ(made->Text(), asked[1].Title);
    EXPECT_EQ(made->GetNextSibling(), n["C"]);
    EXPECT_EQ(ActiveNode(), made);
}

TEST_F(PageFixture, EscInTheTreeDropsTheMultiSelection)
{
    int escapes = 0;
    page->OnTreeEscape = [&](TfraPage*) { ++escapes; };
    ClickNode("A");
    ClickNode("C", Qt::ControlModifier);
    ASSERT_EQ(tree().SelectionCount(), 2);
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Escape);
    EXPECT_LE(tree().SelectionCount(), 1);
    EXPECT_EQ(escapes, 1);
}

// B has a locked tab in the background while C is active, and that tab must close too. Its child
// B1 is deleted along with it and gets its own notice, before the parent's.
TEST_F(PageFixture, DeletingANodeClosesItsTabAndDropsItsRow)
{
    std::vector<T_TreeNode*> deleted;
    page->OnNodeDeleted = [&](TfraPage*, T_TreeNode* node) { deleted.push_back(node); };
    page->SetState(TfraPage::kStateListVisible, true);
    ClickNode("B");
    page->OpenLocked();
    ClickNode("C");
    ASSERT_EQ(TabNodes(), (std::vector<std::string>{"C", "B"}));
    T_TreeNode* b = n["B"];
    T_TreeNode* b1 = n["B1"];

    b->Delete();
    Settle();
    EXPECT_EQ(TabNodes(), std::vector<std::string>{"C"});
    EXPECT_EQ(list().IndexOfNode(b), -1);
    EXPECT_EQ(list().ItemCount(), 2);
    EXPECT_EQ(deleted, (std::vector<T_TreeNode*>{b1, b}));  // children first
    EXPECT_TRUE(page->Modified());
}

TEST_F(PageFixture, ANodeDroppedIntoACollapsedNodeLeavesTheTargetSelectedAndCollapsed)
{
    struct Case {
        bool selectInserted;  // the paste-position dialog's choice
        const char* selected;
        bool targetExpanded;
    };
    // With false the selection goes back to the target B, which stays closed; with true the moved
    // node C1 stays selected and B has to be open to show it.
    const Case cases[] = {{false, "B", false}, {true, "C1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectInserted);
        page->GetSelectInserted = [&c] { return c.selectInserted; };
        n["B"]->SetExpanded(false);
        // What the tree does on a drop: the node moves in, is selected, and the tree tells.
        tree().MoveNode(n["C1"], n["B"], vcl::TNodeAttachMode::naAddChild);
        // The drag is replaced by its result: the node is moved and selected by hand, then the
        // handler installed in the tree is called directly. Selecting comes first, since the
        // handler settles whether C1 stays selected.
        tree().SelectNode(n["C1"]);
        ASSERT_TRUE(tree().OnNodeDropped);
        tree().OnNodeDropped(&tree(), &tree(), 0, 0, n["B"], false);
        Settle();
        EXPECT_EQ(tree().Selected(), n[c.selected]);
        EXPECT_EQ(n["B"]->Expanded(), c.targetExpanded);
        // C1 goes back under C so that the second case starts from the same tree as the first.
        tree().MoveNode(n["C1"], n["C"], vcl::TNodeAttachMode::naAddChild);
    }
}

TEST_F(PageFixture, SizesAreClampedToTheClientArea)
{
    const int w = page->width();
    const int h = page->height();
    struct Case {
        bool treeTop;
        int index;
        int value;
        int expected;  // -1: unchanged
    };
    // 30 is already too small and the page's extent less 30 still fits; outside that range a size
    // becomes a third of the extent, while zero or less is ignored. On a page 600 wide, 570 is
    // kept, 571 and 30 both give 200, and 0 changes nothing. The tree's width counts only while it
    // stands at the left.
    const Case cases[] = {
        {false, TfraPage::kSizeTreeWidth, 250, 250},
        {false, TfraPage::kSizeTreeWidth, 20, w / 3},
        {false, TfraPage::kSizeTreeWidth, 30, w / 3},
        {false, TfraPage::kSizeTreeWidth, w - 29, w / 3},
        {false, TfraPage::kSizeTreeWidth, w - 30, w - 30},
        {false, TfraPage::kSizeTreeWidth, 0, -1},
        {false, TfraPage::kSizeTreeWidth, -5, -1},
        {false, TfraPage::kSizeTreeHeight, 150, -1},  // only while the tree is at the top
        {true, TfraPage::kSizeTreeHeight, 150, 150},
        {true, TfraPage::kSizeTreeHeight, h, h / 3},
        {true, TfraPage::kSizeTreeWidth, 150, -1},
        {false, TfraPage::kSizeListHeight, 100, 100},
        {false, TfraPage::kSizeListHeight, 10, h / 3},
    };
    page->SetState(TfraPage::kStateListVisible, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value) + (c.treeTop ? " top" : " left"));
        page->SetState(TfraPage::kStateTreeTop, c.treeTop);
        EXPECT_EQ(page->GetState(TfraPage::kStateTreeTop), c.treeTop);
        const int before = page->GetSize(c.index);
        page->SetSize(c.index, c.value);
        EXPECT_EQ(page->GetSize(c.index), c.expected < 0 ? before : c.expected);
    }
    EXPECT_EQ(page->GetSize(1), 0);
    EXPECT_FALSE(page->GetState(1));
}

TEST_F(PageFixture, AListTallerThanThePageIsShownThirtyPixelsShort)
{
    const int h = page->height();
    page->SetState(TfraPage::kStateListVisible, true);
    page->SetSize(TfraPage::kSizeListHeight, h - 30);
    page->SetState(TfraPage::kStateListVisible, false);
    EXPECT_FALSE(page->GetState(TfraPage::kStateListVisible));
    page->SetState(TfraPage::kStateListVisible, true);
    EXPECT_EQ(page->GetSize(TfraPage::kSizeListHeight), h - 30);
}

// Shown the first time with no height stored or set, the node list takes a third of the page, not
// the few rows of its first size; a height set afterwards is kept when the list shows again.
TEST_F(PageFixture, TheNodeListFirstShowsAThirdOfThePageUnlessItHasAHeight)
{
    const int h = page->height();
    page->SetState(TfraPage::kStateListVisible, true);
    EXPECT_EQ(page->GetSize(TfraPage::kSizeListHeight), h / 3);
    page->SetSize(TfraPage::kSizeListHeight, 120);
    page->SetState(TfraPage::kStateListVisible, false);
    page->SetState(TfraPage::kStateListVisible, true);
    EXPECT_EQ(page->GetSize(TfraPage::kSizeListHeight), 120);
}

// The split button exchanges the widths of the tree and the rest: on a page 600 wide a tree of 200
// becomes 400. The buttons are found by object name, so these names must stay.
TEST_F(PageFixture, TreeHeaderButtonsHideTheTreeAndSwapItsWidth)
{
    page->SetSize(TfraPage::kSizeTreeWidth, 200);
    page->findChild<QToolButton*>("spbSplit")->click();
    EXPECT_EQ(page->GetSize(TfraPage::kSizeTreeWidth), page->width() - 200);
    page->findChild<QToolButton*>("spbExplorer")->click();
    EXPECT_FALSE(page->GetState(TfraPage::kStateTreeVisible));
    EXPECT_FALSE(tree().isVisible());
    page->SetState(TfraPage::kStateTreeVisible, true);
    EXPECT_TRUE(tree().isVisible());
}

TEST_F(PageFixture, CaptionNamesTheFileWithinFileTabMax)
{
    struct Case {
        const char* fileName;
        int fileTabMax;
        bool captionExt;
        bool modified;
        bool saveProhibited;
        std::string shown;  // the tab's text ("&" doubled)
    };
    // FileTabMax counts Shift-JIS bytes, and 0 means no limit. あいうえ takes eight bytes; a limit of
    // 5 would split the third character, so two remain, four bytes. A name of exactly the limit,
    // abcdefgh with 8, gets no dots. A star marks a modified page, a plus a modified page whose
    // saving is prohibited.
    const Case cases[] = {
        {"", 0, false, false, false, "(無題 3)"_sj},
        {"", 0, false, true, false, "(無題 3) *"_sj},
        {"", 0, false, true, true, "(無題 3) +"_sj},
        {"/notes/abcdefghij.qon", 8, false, false, false, "abcdefgh..."},
        {"/notes/abcdefghij.qon", 0, true, false, false, "abcdefghij.qon"},
        {"/notes/abcdefgh.qon", 8, false, false, false, "abcdefgh"},
        {"/notes/あいうえ.qon", 5, false, false, false, "あい..."_sj},
        // The second byte of メ looks like a lead byte: the cut still keeps whole characters.
        {"/notes/メメメ.qon", 3, false, false, false, "メ..."_sj},
        {"/notes/メメメ.qon", 4, false, true, false, "メメ... *"_sj},
        {"/notes/a&b.qon", 0, false, false, false, "a&&b"},
    };
    page->UntitledNumber = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName + std::string(" ") + std::to_string(c.fileTabMax));
        page->FileName = win::QStringToSjis(QString::fromUtf8(c.fileName));
        settings.FileTabMax = c.fileTabMax;
        page->SetSysOptions(c.captionExt ? TSysOptions{TSysOption::eSYS_CAPTIONEXT} : TSysOptions{});
        // Clears the mark left by the previous case; otherwise a case that expects an unmodified
        // page would show a star.
        page->SetState(TfraPage::kStateModified, false);
        page->SetState(TfraPage::kStateSaveProhibited, c.saveProhibited);
        if (c.modified)
            page->MarkModified();
        EXPECT_EQ(sheet->Caption(), c.shown);
        EXPECT_EQ(page->GetCaption(0), c.shown == "a&&b" ? "a&b" : c.shown);
        EXPECT_FALSE(page->GetState(TfraPage::kStateSaveProhibited));  // never read back
    }
    EXPECT_EQ(page->GetCaption(1), "");
}

// SetState and MarkModified must both do nothing while a T_ModifyLock lives. Afterwards two calls
// of MarkModified give one notice, since only the change from unmodified to modified is told.
TEST_F(PageFixture, ModifyLockKeepsThePageUnmodifiedOnEveryPath)
{
    int modifiedNotices = 0;
    page->OnModified = [&](TfraPage*) { ++modifiedNotices; };
    {
        T_ModifyLock lock(*page);
        page->SetState(TfraPage::kStateModified, true);
        page->MarkModified();
    }
    EXPECT_FALSE(page->Modified());
    try {
        // Stack unwinding destroys the lock before the handler runs. If it stayed behind, the
        // MarkModified calls further down would be ignored.
        T_ModifyLock lock(*page);
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    page->MarkModified();
    page->MarkModified();
    EXPECT_TRUE(page->Modified());
    EXPECT_EQ(modifiedNotices, 1);
    EXPECT_EQ(page->GetCaption(0), "(無題 0) *"_sj);

    page->SetState(TfraPage::kStateModified, false);
    EXPECT_FALSE(page->Modified());
    EXPECT_EQ(page->GetCaption(0), "(無題 0)"_sj);

    EXPECT_THROW(page->UnlockModified(), std::logic_error);
}

TEST_F(PageFixture, PagesPickDifferentWorkFoldersAndCreateNone)
{
    const std::string base = temp.path().toStdString();
    TfraPage second(settings);
    second.SetTempFolder(base);
    const std::string first = page->GetWorkFolder();
    const std::string other = second.GetWorkFolder();
    EXPECT_NE(first, other);
    for (const std::string& folder : {first, other}) {
        // A slash, the letter F and three hexadecimal digits make five characters after the base
        // folder. Since no folder is created, the pages cannot avoid each other by looking at the
        // disk, so the number itself must differ.
        ASSERT_EQ(folder.size(), base.size() + 5);
        EXPECT_EQ(folder.substr(0, base.size() + 2), base + "/F");
        EXPECT_EQ(folder.substr(base.size() + 2).find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_FALSE(win::DirectoryExists(folder));
    }
    EXPECT_EQ(second.GetWorkDir(), other + "/");

    // A name that exists as a folder is passed over.
    const unsigned next = std::stoul(other.substr(base.size() + 2), nullptr, 16) + 1;
    // If the second page got F0A3, next is 0A4 and F0A4 is made here, so the third page has to go
    // on to F0A5. The mask wraps the three digits: after FFF comes 000. QString writes hexadecimal
    // letters in lower case, hence toUpper.
    ASSERT_TRUE(QDir(temp.path()).mkdir(QString("F%1").arg(next & 0xFFF, 3, 16, QChar('0')).toUpper()));
    TfraPage third(settings);
    third.SetTempFolder(base);
    EXPECT_EQ(std::stoul(third.GetWorkFolder().substr(base.size() + 2), nullptr, 16), (next + 1) & 0xFFF);

    TfraPage none(settings);
    EXPECT_THROW(none.GetWorkFolder(), vcl::Exception);
}

class OpenLockedTest : public PageFixture {
protected:
    // A, B and C selected while the one unlocked tab shows `shown`.
    void OpenThree(const std::string& shown)
    {
        ClickNode("A");
        ClickNode("B", Qt::ControlModifier);
        ClickNode("C", Qt::ControlModifier);
        ASSERT_EQ(tree().SelectionCount(), 3);
        ASSERT_EQ(notes().PageCount(), 1);
        // Puts the node into the sheet directly, because clicking it would throw away the
        // selection of A, B and C.
        notes().GetActiveSheet()->SetNode(n[shown]);
        page->OpenLocked();
        Settle();
    }
    std::vector<bool> Locks()
    {
        std::vector<bool> locked;
        for (int i = 0; i < notes().PageCount(); ++i)
            locked.push_back(notes().GetSheet(i)->Locked());
        return locked;
    }
};

// B is selected and already has a tab, so that tab is locked and reused; only A and C are added.
// The last one opened is active.
TEST_F(OpenLockedTest, ANodeAlreadyInTheUnlockedTabKeepsItLocked)
{
    OpenThree("B");
    EXPECT_EQ(TabNodes(), (std::vector<std::string>{"B", "A", "C"}));  // the new ones at the end
    EXPECT_EQ(Locks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ActiveNode(), n["C"]);
}

TEST_F(OpenLockedTest, TheUnlockedTabOfAnotherNodeStaysUnlocked)
{
    OpenThree("A1");
    EXPECT_EQ(TabNodes(), (std::vector<std::string>{"A1", "A", "B", "C"}));
    EXPECT_EQ(Locks(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(ActiveNode(), n["C"]);
}

TEST_F(PageFixture, CollapseOthersKeepsTheBranchesToOpenTabs)
{
    for (const char* title : {"root", "A", "A1", "B", "C"})
        n[title]->SetExpanded(true);
    ClickNode("A1x");
    page->OpenLocked();
    ClickNode("C1");
    ASSERT_EQ(TabNodes(), (std::vector<std::string>{"C1", "A1x"}));
    n["B"]->SetExpanded(true);

    page->CollapseOthers();
    std::map<std::string, bool> expanded;
    for (const char* title : {"root", "A", "A1", "B", "C"})
        expanded[title] = n[title]->Expanded();
    // The tabs show A1x and C1. Root, A and A1 lead to the first, root and C to the second; B lies
    // on neither path and is the only one to close.
    EXPECT_EQ(expanded, (std::map<std::string, bool>{
                            {"root", true}, {"A", true}, {"A1", true}, {"B", false}, {"C", true}}));
}

TEST_F(PageFixture, TabMenuListsTheTabsAndSwitchesToTheChosenOne)
{
    ClickNode("A");
    page->OpenLocked();
    ClickNode("B");
    ASSERT_EQ(TabNodes(), (std::vector<std::string>{"B", "A"}));
    QMenu* menu = page->NotesMenu();
    // The submenu is filled when the menu is about to open. Nothing pops it up here, so the signal
    // is raised by hand, and the actions are fetched only afterwards.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    // Hides the fixture's tabs, the tab control, for the rest of this test.
    QMenu* tabs = menu->findChild<QMenu*>("pmnNotesPage");
    ASSERT_NE(tabs, nullptr);
    const QList<QAction*> items = tabs->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "B");
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_FALSE(menu->findChild<QAction*>("pmnNotesZoom")->isEnabled());  // no browser pane showing
    items[1]->trigger();
    Settle();
    EXPECT_EQ(ActiveNode(), n["A"]);
    EXPECT_EQ(tree().Selected(), n["A"]);
}

TEST_F(PageFixture, IconNamesComeFromTheSettingsForNewPages)
{
    // Nine names, one of them empty. The page takes the first eight, keeps the gap in third place
    // instead of moving the rest up, and drops the ninth.
    settings.NewFileIconName = "赤,青,,d,e,f,g,h,ninth"_sj;
    TfraPage fresh(settings);
    std::array<std::string, 8> expected{"赤"_sj, "青"_sj, "", "d", "e", "f", "g", "h"};
    EXPECT_EQ(fresh.GetFileProp()->IconNames, expected);
    EXPECT_EQ(fresh.List()->IconNames, expected);
    EXPECT_EQ(fresh.GetFileProp()->IconMenuVisible, 0xFF);
    // The fixture's page was built before the setting changed and keeps its own names, so the
    // setting counts when a page is created.
    EXPECT_EQ(page->GetFileProp()->IconNames[7], "アイコン-&8"_sj);
    EXPECT_FALSE(fresh.GetState(TfraPage::kStateListVisible));
}

TEST_F(PageFixture, ShowNodeWithLockKeepsTheTabForTheNode)
{
    page->ShowNode(n["A2"], true);
    EXPECT_EQ(tree().Selected(), n["A2"]);
    ASSERT_EQ(ActiveNode(), n["A2"]);
    EXPECT_TRUE(notes().GetActiveSheet()->Locked());
    ClickNode("C");
    EXPECT_EQ(TabNodes(), (std::vector<std::string>{"C", "A2"}));
}

TEST_F(PageFixture, ClearLeavesOneRootAndTheActiveTab)
{
    ClickNode("A");
    page->OpenLocked();
    ClickNode("B");
    // Two tabs are open here, one of them locked; the lock must not keep A's tab once its node is
    // gone.
    page->Clear();
    Settle();
    ASSERT_EQ(tree().Items().Count(), 1);
    EXPECT_EQ(tree().Items().GetFirstNode()->Text(), "ルート"_sj);
    EXPECT_EQ(list().ItemCount(), 0);
    EXPECT_LE(notes().PageCount(), 1);
}

} // namespace
