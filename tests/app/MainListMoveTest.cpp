// The main window's node-list, move and pseudo-macro commands: extractions into the node list
// with the scope question, the list button's drop-down, the node history, the link jump, date
// insertion and the letter count; and the rules behind them apart from any window.
#include "app/MainWindowFixture.h"

#include "app/ListCommands.h"
#include "dialogs/CalendarDlg.h"
#include "dialogs/ListMode.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "pages/NodeItemList.h"
#include "pages/NodeListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// Rules ------------------------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    // It decides the icon in the icon actions, and the icon lies 9 below the image: 11 gives icon
    // 2 and 20 gives icon 11. Other actions ignore it, as the rows with 30 and 92 show.
    int imageIndex;
    // Empty for an action that starts no extraction, such as the list toggle, the detail columns,
    // the scope action or an icon action numbered past 8.
    std::optional<R_ListChoice> choice;
};

TEST(ListCommandsTest, EachActionAsksForItsExtraction)
{
    // Plain and Ex names that differ by the Ex alone ask for the same extraction, so the first two
    // rows expect equal choices. The second member of the choice is the icon, and it stays -1 in
    // the modes that do not select by icon.
    const ChoiceCase cases[] = {
        {"acListNode", -1, R_ListChoice{kListSiblings, -1}},
        {"acListExNode", -1, R_ListChoice{kListSiblings, -1}},
        {"acListExAttach", 30, R_ListChoice{kListAttached, -1}},
        {"acListChecks", -1, R_ListChoice{kListChecked, -1}},
        {"acListExLimit", -1, R_ListChoice{kListOverdue, -1}},
        {"acListMarks", -1, R_ListChoice{kListMarked, -1}},
        {"acListExNoend", -1, R_ListChoice{kListOpen, -1}},
        {"acListToday", -1, R_ListChoice{kListDueToday, -1}},
        // The first entry of the node-icon order is icon 2, the eighth icon 11.
        {"acListExIcon1", 11, R_ListChoice{kListIcon, 2}},
        {"acListExIcon8", 20, R_ListChoice{kListIcon, 11}},
        {"acListExRoot", -1, std::nullopt},
        {"acListVisible", 92, std::nullopt},
        {"acListColDetail", -1, std::nullopt},
        {"acListExIcon9", 21, std::nullopt},
    };
    // The action name is printed with a failure, because the rows share one expectation and could
    // not be told apart otherwise.
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(ListChoiceOf(c.name, c.imageIndex), c.choice) << c.name;
}

TEST(ListCommandsTest, TheCheckMarkFollowsTheShownList)
{
    const std::optional<R_ListChoice> none;
    EXPECT_FALSE(ListActionChecked("acListMarks", -1, none)) << "no notebook";
    EXPECT_TRUE(ListActionChecked("acListMarks", -1, R_ListChoice{kListMarked, -1}));
    // The icon member takes no part in the comparison outside the icon mode: an icon of 3 in the
    // shown list still leaves the marked action checked.
    EXPECT_TRUE(ListActionChecked("acListExMarks", -1, R_ListChoice{kListMarked, 3}));
    EXPECT_FALSE(ListActionChecked("acListMarks", -1, R_ListChoice{kListChecked, -1}));
    // The scope action is no extraction, so no shown list checks it here. Its check mark follows
    // the ListModeRoot setting instead, as the drop-down test below expects.
    EXPECT_FALSE(ListActionChecked("acListExRoot", -1, R_ListChoice{kListSiblings, -1}));
    // The icon actions only for their own icon; the list keeps the icon modulo 12.
    EXPECT_TRUE(ListActionChecked("acListExIcon1", 11, R_ListChoice{kListIcon, 2}));
    // Both parts have to match for an icon action: here the mode fits but the icon is 3 instead of
    // 2, and in the next line the icon fits but the mode does not.
    EXPECT_FALSE(ListActionChecked("acListExIcon1", 11, R_ListChoice{kListIcon, 3}));
    EXPECT_FALSE(ListActionChecked("acListExIcon1", 11, R_ListChoice{kListMarked, 2}));
    // The image index 25 less 9 gives 16, and 16 modulo 12 is icon 4. An image index from the
    // second set of twelve therefore matches the same list as one from the first.
    EXPECT_TRUE(ListActionChecked("acListExIcon3", 9 + 16, R_ListChoice{kListIcon, 4}));
}

TEST(ListCommandsTest, PagesCountStartedTwentyRowBlocks)
{
    // A page begins with its first row, so the row count is divided by 20 and rounded up: 20 rows
    // fill one page and row 21 opens the second. No rows at all still count as one page.
    const std::pair<int64_t, int64_t> cases[] = {{0, 1}, {1, 1}, {20, 1}, {21, 2}, {40, 2}, {41, 3}, {400, 20}};
    for (const auto& [rows, pages] : cases)
        EXPECT_EQ(LetterCountPages(rows), pages) << rows << " rows";
}

TEST(ListCommandsTest, TheMessageNamesTheFiveCounters)
{
    // The counters are given as letters, bytes, logical lines and rows. The page number is not
    // stored but derived from the rows, here 21 rows making 2 pages. The leading blank belongs to
    // the message.
    EXPECT_EQ(LetterCountText(R_TextCount{45, 90, 3, 21}),
              " 45 文字 / 90 バイト / 3 論理行 / 21 行(20文字/行) / 2 頁(400文字)"_sj);
    // Sums run counter by counter, and pages have no counter of their own. A total over several
    // nodes thus gets its pages from the summed rows, not from pages added up.
    R_TextCount sum{1, 2, 3, 4};
    sum += R_TextCount{10, 20, 30, 40};
    EXPECT_EQ(sum, (R_TextCount{11, 22, 33, 44}));
}

// Window -----------------------------------------------------------------------------------------

class MainListMoveTest : public testsupport::EditorWindowTest {
protected:
    // root
    //   a     rich, icon 2, due today, marked
    //     a1  plain, icon 11, overdue, checked
    //   b     plain, icon 4, due later, one attachment
    //   c     rich, icon 4, overdue but completed
    TfraPage& OpenBook()
    {
        // This tree serves to write the file. The page loads its own nodes from it, so icons,
        // dates and marks are set afterwards on the page's nodes, which are the ones the commands
        // look at.
        testsupport::TestNotebook book;
        T_TreeNode* a = book.Add(book.root, "a", T_TreeNode::kDocRtf, "{\\rtf1{\\fonttbl{\\f0 x;}}alpha\\par}");
        book.Add(a, "a1", T_TreeNode::kDocTxt, "あいう\r\nabc"_sj);
        // The links form a path for the jump test: b points to c, and c points back to a. Changing
        // these texts shifts the caret positions that test uses.
        book.Add(book.root, "b", T_TreeNode::kDocTxt, "see <node:/c> here\r\nmail x@example.jp\r\n");
        book.Add(book.root, "c", T_TreeNode::kDocRtf, "{\\rtf1{\\fonttbl{\\f0 x;}}go node:/a now\\par}");
        book.SaveTo(Path("book.qon"));
        TfraPage& page = OpenNotebook(Path("book.qon"));
        // Taken from the clock when the book is opened, since the due-today extraction compares
        // with the current day and a fixed date would soon be overdue.
        const std::string today = vcl::FormatDateTime("yyyy/mm/dd", vcl::Date());
        auto setUp = [&](const char* title, int icon, const char* due, const char* completed, uint8_t mark) {
            // The notebook's root takes the name the program gives it.
            T_TreeNode* node = *title ? Node(page, title)
                                      : static_cast<T_TreeNode*>(page.Tree()->Items().GetFirstNode());
            // Plain text nodes use the second set of twelve images, so a1 with icon 11 gets image
            // 23 and b with icon 4 gets image 16. Modulo 12 both come back to their icon.
            node->SetImageIndex(node->DocType == T_TreeNode::kDocTxt ? 12 + icon : icon);
            node->NodeDate.Dates[R_NodeDate::kDue] = due;
            // A completion date takes a node out of the overdue and the open lists, whatever its
            // due date says. Node c depends on this.
            node->NodeDate.Dates[R_NodeDate::kCompleted] = completed;
            node->SetMark(mark);
        };
        setUp("", 3, "", "", 0);
        setUp("a", 2, today.c_str(), "", T_TreeNode::kMarkMarked);
        setUp("a1", 11, "2000/01/01", "", T_TreeNode::kMarkChecked);
        setUp("b", 4, "2999/12/31", "", 0);
        setUp("c", 4, "2000/01/01", "2000/01/02", 0);
        Node(page, "b")->AddAttachment("note.txt", 1);
        return page;
    }
    static T_TreeNode* Node(TfraPage& page, const std::string& title)
    {
        // The search runs in tree order and returns the first node with the title, so titles in a
        // test book should be unique. Callers use the result without checking it, so the title has
        // to exist.
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == title)
                return static_cast<T_TreeNode*>(n);
        // For a title that is not found, the failure message lists the titles the tree does hold,
        // separated by bars.
        std::string all;
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext())
            all += n->Text() + "|";
        ADD_FAILURE() << "no node " << title << " among " << all;
        return nullptr;
    }
    void Select(TfraPage& page, const std::string& title)
    {
        page.Tree()->SelectNode(Node(page, title));
        Settle();
    }
    static std::vector<std::string> Listed(TfraPage& page)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < page.List()->Items().Count(); ++i)
            titles.push_back(page.List()->NodeAt(i)->Text());
        // Sorted so that the expectations depend on which nodes were extracted and not on the
        // order of the rows. Expected lists have to be written in sorted order too.
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // The scope question answered with "ルートから" (0) or "配下のみ" (1); the preset is checked.
    void AnswerScope(int choice, int expectedPreset)
    {
        // This registers the answer for a dialog that opens later, so it has to run before the
        // command that asks. The lambda captures by value because it is called after this function
        // has returned.
        prompter.AnswerDialog<TfrmListMode>([=](TfrmListMode& d) {
            // The dialog opens with the scope of the settings already chosen, and this is looked
            // at before the answer changes the buttons.
            EXPECT_TRUE(d.rdoListMode[static_cast<size_t>(expectedPreset)]->isChecked());
            d.rdoListMode[static_cast<size_t>(choice)]->setChecked(true);
            d.btnOk->click();
            return d.result();
        });
    }
    T_TextEditor& FocusEditor()
    {
        T_TextEditor& editor = *form.ActiveNoteSheet()->GetEditor();
        // The editing commands take their state from the focused control, so tests call this again
        // whenever another node is shown: the editor of the new node may be a different one.
        editor.Control().setFocus();
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), &editor.Control());
        return editor;
    }
};

struct ListCase {
    const char* action;
    int scope;  // 0 from the root, 1 below the selected node a, -1 no question
    // Titles in sorted order, as Listed returns them; empty when no node in the scope fits.
    std::vector<std::string> listed;
};

TEST_F(MainListMoveTest, EachExtractionFillsTheNodeList)
{
    // The root node itself is not listed, although it has no completion date. Below a, the
    // selected node counts too: the open list holds a and a1. Node a1 is open in spite of its
    // check mark, because only the completion date ends a node. Node a is due today and so not yet
    // overdue, and b and c lie outside a, which leaves two rows empty.
    const ListCase cases[] = {
        {"acListNode", -1, {"a", "b", "c"}},
        {"acListExNode", -1, {"a", "b", "c"}},
        {"acListNoend", 0, {"a", "a1", "b"}},
        {"acListExNoend", 1, {"a", "a1"}},
        {"acListLimit", 0, {"a1"}},
        {"acListExToday", 0, {"a"}},
        {"acListMarks", 0, {"a"}},
        {"acListExChecks", 0, {"a1"}},
        {"acListAttach", 0, {"b"}},
        {"acListExAttach", 1, {}},
        {"acListExIcon1", 0, {"a"}},
        {"acListExIcon8", 0, {"a1"}},
        {"acListExIcon3", 0, {"b", "c"}},
        {"acListExIcon3", 1, {}},
    };
    TfraPage& page = OpenBook();
    Select(page, "a");
    // Each answer becomes the preset of the next question, so the loop carries the expected
    // setting along instead of assuming a start value.
    bool fromRoot = form.Settings().ListModeRoot;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.action);
        // Hidden before each command, so that the visible list checked below is the work of the
        // command and not left over from the previous row.
        page.SetState(TfraPage::kStateListVisible, false);
        if (c.scope >= 0)
            AnswerScope(c.scope, fromRoot ? 0 : 1);
        Execute(c.action);
        // Nothing pending means that the command really asked its scope question and used up the
        // prepared answer.
        EXPECT_EQ(prompter.Pending(), 0);
        if (c.scope >= 0)
            fromRoot = c.scope == 0;
        // Rows without a question must leave the scope as the last answer set it.
        EXPECT_EQ(form.Settings().ListModeRoot, fromRoot);
        // The list is shown even when the extraction finds nothing.
        EXPECT_TRUE(page.GetState(TfraPage::kStateListVisible));
        EXPECT_EQ(Listed(page), c.listed);
    }
}

TEST_F(MainListMoveTest, CancellingTheScopeChangesNothingAndTheScopeActionOnlyAsks)
{
    TfraPage& page = OpenBook();
    Select(page, "a");
    form.Settings().ListModeRoot = true;
    AnswerScope(0, 0);
    Execute("acListChecks");
    ASSERT_EQ(Listed(page), std::vector<std::string>{"a1"});

    // Written out because AnswerScope confirms the dialog. The other scope is chosen before
    // cancelling, so a dialog that stored its buttons regardless of the result would be noticed.
    prompter.AnswerDialog<TfrmListMode>([](TfrmListMode& d) {
        d.rdoListMode[TfrmListMode::kBelowOnly]->setChecked(true);
        d.btnCancel->click();
        return d.result();
    });
    Execute("acListMarks");
    EXPECT_TRUE(form.Settings().ListModeRoot);
    // The cancelled command must not leave its own mode behind: the list stays with the checked
    // nodes and does not turn to the marked ones.
    EXPECT_EQ(page.List()->Mode(), kListChecked);
    EXPECT_EQ(Listed(page), std::vector<std::string>{"a1"});

    // The preset is still the root, which shows again that the cancelled choice was dropped. The
    // scope action then changes the setting alone and leaves the mode and the rows of the list as
    // they were.
    AnswerScope(1, 0);
    Execute("acListExRoot");
    EXPECT_FALSE(form.Settings().ListModeRoot);
    EXPECT_EQ(page.List()->Mode(), kListChecked);
    EXPECT_EQ(Listed(page), std::vector<std::string>{"a1"});
}

TEST_F(MainListMoveTest, TheListCommandsNeedANotebookAndToggleTheList)
{
    for (const char* name : {"acListVisible", "acListColDetail", "acListNode", "acListMarks", "acListExRoot"})
        EXPECT_FALSE(Enabled(name)) << name;
    TfraPage& page = OpenBook();
    for (const char* name : {"acListVisible", "acListColDetail", "acListNode", "acListMarks", "acListExRoot"})
        EXPECT_TRUE(Enabled(name)) << name;
    // The first state is read and not assumed, as it comes from the notebook and the settings. Two
    // toggles have to lead back to it.
    const bool shown = page.GetState(TfraPage::kStateListVisible);
    Execute("acListVisible");
    EXPECT_EQ(page.GetState(TfraPage::kStateListVisible), !shown);
    Execute("acListVisible");
    EXPECT_EQ(page.GetState(TfraPage::kStateListVisible), shown);
}

TEST_F(MainListMoveTest, TheDropDownChecksTheShownListAndNamesTheIcons)
{
    vcl::TPopupMenu& popup = form.ListExPopup();
    // The update also has to work with no notebook open. The icon names and their visibility
    // belong to a notebook, so the eight icon actions are hidden then.
    form.UpdateListExActions();
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(Action(("acListExIcon" + std::to_string(n)).c_str()).Visible()) << "no notebook";

    TfraPage& page = OpenBook();
    R_FileProp& prop = *page.GetFileProp();
    // Names are counted from 0 and actions from 1, so this name becomes the caption of
    // acListExIcon1.
    prop.IconNames[0] = "重要"_sj;
    // Bit n-1 stands for icon action n. Clearing bit 2 leaves 0xFB, which hides acListExIcon3 and
    // keeps the other seven.
    prop.IconMenuVisible = 0xFF & ~(1 << 2);  // the third icon is not offered
    form.Settings().ListModeRoot = true;
    AnswerScope(0, 0);
    Execute("acListExIcon1");
    // Raising the signal by hand runs the update that belongs to opening the popup, without a menu
    // appearing on the screen and holding the input.
    popup.Menu()->aboutToShow();

    EXPECT_TRUE(Action("acListExRoot").Checked());
    EXPECT_TRUE(Action("acListExIcon1").Checked());
    EXPECT_FALSE(Action("acListExIcon2").Checked());
    EXPECT_FALSE(Action("acListExMarks").Checked());
    EXPECT_EQ(Action("acListExIcon1").Caption(), "重要"_sj);
    EXPECT_TRUE(Action("acListExIcon1").Visible());
    EXPECT_FALSE(Action("acListExIcon3").Visible());
    // Bold type follows the shown list and not the given name: further down the same action loses
    // it once the siblings are listed, while its name is unchanged.
    EXPECT_TRUE(Action("acListExIcon1").QtAction()->font().bold());
    EXPECT_FALSE(Action("acListExIcon2").QtAction()->font().bold());
    EXPECT_TRUE(Action("acListExIcon1").Enabled()) << "the icon actions have no update";

    // The drop-down offers the popup's actions, and the list button opens it.
    std::vector<std::string> offered;
    // Hidden entries stay in the menu's action list, so they are left out here along with the
    // separators. That is why the count below reaches seven icons and not eight.
    for (QAction* item : popup.Menu()->actions())
        if (!item->isSeparator() && item->isVisible())
            offered.push_back(win::QStringToSjis(item->text()));
    EXPECT_EQ(offered.front(), "兄弟ノード一覧(&B)"_sj);
    EXPECT_EQ(offered.back(), "抽出はルートから(&R)"_sj);
    EXPECT_EQ(offered.size(), 7u + 7u + 1u);  // seven modes, seven icons offered, the scope

    Select(page, "a");
    // The sibling list has no scope question, so no answer is prepared. Afterwards both the plain
    // and the Ex action are checked, since they stand for the same mode.
    Execute("acListExNode");
    form.UpdateListExActions();
    EXPECT_TRUE(Action("acListExNode").Checked());
    EXPECT_TRUE(Action("acListNode").Checked());
    EXPECT_FALSE(Action("acListExIcon1").Checked());
    EXPECT_FALSE(Action("acListExIcon1").QtAction()->font().bold());
}

TEST_F(MainListMoveTest, BackAndForwardWalkTheHistory)
{
    EXPECT_FALSE(Enabled("acMovePrev"));
    EXPECT_FALSE(Enabled("acMoveNext"));
    TfraPage& page = OpenBook();
    T_TreeViewEx& tree = *page.Tree();
    for (const char* title : {"a", "b", "c"})
        Select(page, title);
    // Opening the notebook may add entries of its own, so the count has a lower bound and the test
    // walks by titles and by the index instead of by fixed positions.
    ASSERT_GE(tree.History().Count(), 3);
    ASSERT_EQ(tree.HistoryIndex(), tree.History().Count() - 1);
    EXPECT_TRUE(Enabled("acMovePrev"));
    EXPECT_FALSE(Enabled("acMoveNext")) << "at the last entry";

    Execute("acMovePrev");
    Settle();
    EXPECT_EQ(tree.Selected()->Text(), "b");
    Execute("acMovePrev");
    Settle();
    EXPECT_EQ(tree.Selected()->Text(), "a");
    EXPECT_TRUE(Enabled("acMoveNext"));
    // Goes back over whatever entries lie before a, until the index is 0 and there is nothing left
    // to go back to.
    while (tree.HistoryIndex() > 0) {
        Execute("acMovePrev");
        Settle();
    }
    EXPECT_FALSE(Enabled("acMovePrev")) << "at the first entry";
    // Walking back moves the index and keeps the later entries, which the way forward below needs.
    EXPECT_EQ(tree.History().Count() >= 3, true);

    // The number of steps to b depends on the entries before a. The assertion in the loop ends the
    // test if the history runs out before b is reached.
    while (tree.Selected()->Text() != "b") {
        ASSERT_TRUE(Enabled("acMoveNext"));
        Execute("acMoveNext");
        Settle();
    }
    Execute("acMoveNext");
    Settle();
    EXPECT_EQ(tree.Selected()->Text(), "c");
    EXPECT_FALSE(Enabled("acMoveNext"));
}

TEST_F(MainListMoveTest, TheLinkJumpFollowsTheLinkAtTheCaret)
{
    TfraPage& page = OpenBook();
    page.Tree()->setFocus();
    Select(page, "b");
    EXPECT_FALSE(Enabled("acMoveNode")) << "the tree has the focus";

    // Plain text: a node link and a mail address at the caret enable the jump.
    T_TextEditor& plain = FocusEditor();
    // Position 2 lies in the word "see". The link text begins at 5, after the bracket at 4, so
    // position 8 below is inside "node".
    plain.SetSelection(2, 0);
    EXPECT_FALSE(Enabled("acMoveNode")) << "plain words";
    plain.SetSelection(8, 0);
    ASSERT_TRUE(Enabled("acMoveNode")) << "a node link";
    Execute("acMoveNode");
    Settle();
    EXPECT_EQ(page.Tree()->Selected()->Text(), "c");

    // Rich text: only link-styled text enables it, and the link at the caret opens.
    T_TextEditor& rich = FocusEditor();
    auto& richEditor = form.ActiveNoteSheet()->RichEditor();
    ASSERT_EQ(&rich.Control(), static_cast<QWidget*>(&richEditor));
    // The text reads "go node:/a now", with the link from 3 up to 10. Position 4 is inside it, yet
    // the jump stays off because the words have no link style so far.
    rich.SetSelection(4, 0);
    EXPECT_FALSE(Enabled("acMoveNode"));
    richEditor.LinkStyleOff = false;  // underlined text reads as a link
    richEditor.SetSel(3, 10);  // "node:/a"
    richEditor.SetOption(1, true);
    // The last click lies outside the link, then keys move the caret into it: the caret decides.
    QTest::mouseClick(richEditor.viewport(), Qt::LeftButton, {}, richEditor.PosFromChar(0) + QPoint(2, 3));
    // Makes sure that the click was taken at the start of the text. Otherwise the jump below could
    // succeed through the click position and would prove nothing about the caret.
    ASSERT_EQ(richEditor.ClickPos(), 0);
    rich.SetSelection(5, 0);
    ASSERT_TRUE(Enabled("acMoveNode"));
    Execute("acMoveNode");
    Settle();
    EXPECT_EQ(page.Tree()->Selected()->Text(), "a");
}

TEST_F(MainListMoveTest, NowReplacesTheSelectionInTheSettingsFormat)
{
    EXPECT_FALSE(Enabled("acMacExNow"));
    EXPECT_FALSE(Enabled("acMacExCountLetter"));
    TfraPage& page = OpenBook();
    // The quoted brackets are literal text in the format. They make the result differ from a plain
    // date, so the test notices if the command does not use this setting.
    form.Settings().FormatDateTime = "'<'yyyy/mm/dd'>'";
    const std::string stamp = "<" + vcl::FormatDateTime("yyyy/mm/dd", vcl::Date()) + ">";
    struct Case {
        const char* node;
        // Positions count bytes, and a kana takes two: start 2 with length 2 selects the second of
        // the three kana. In node a the five letters are replaced and the line end of the
        // paragraph stays.
        int64_t start, length;
        std::string expected;
    } cases[] = {
        {"a1", 2, 2, "あ"_sj + stamp + "う\r\nabc"_sj},
        {"a", 0, 5, stamp + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Select(page, c.node);
        T_TextEditor& editor = FocusEditor();
        editor.SetSelection(c.start, c.length);
        ASSERT_TRUE(Enabled("acMacExNow"));
        Execute("acMacExNow");
        EXPECT_EQ(editor.Text(), c.expected);
    }
}

TEST_F(MainListMoveTest, AReadOnlyNodeTabTakesNoDate)
{
    TfraPage& page = OpenBook();
    Select(page, "a1");
    FocusEditor();
    form.ActiveNoteSheet()->SetFlag(T_NoteSheet::kFlagReadOnly, true);
    // Without this check the disabled commands could have another cause than the flag. Counting
    // letters changes nothing in the text, so it stays enabled.
    ASSERT_TRUE(form.ActiveNoteSheet()->GetFlag(T_NoteSheet::kFlagReadOnly));
    EXPECT_FALSE(Enabled("acMacExNow"));
    EXPECT_FALSE(Enabled("acMacExCalendar"));
    EXPECT_TRUE(Enabled("acMacExCountLetter"));
}

TEST_F(MainListMoveTest, TheCalendarInsertsTheDateAndKeepsTheFormats)
{
    TfraPage& page = OpenBook();
    Select(page, "a1");
    T_TextEditor& editor = FocusEditor();
    editor.SetSelection(0, 0);
    // The formats are separated by commas with the last used one first, and that first one is what
    // the dialog offers.
    form.Settings().CalendarDlgHist = "yyyy/mm/dd,yy-mm-dd";
    prompter.AnswerDialog<TfrmCalendarDlg>([](TfrmCalendarDlg& d) {
        EXPECT_EQ(win::QStringToSjis(d.cmbFormat->currentText()), "yyyy/mm/dd");
        d.SetDate(vcl::EncodeDate(2026, 4, 1));
        // The format was second in the history. Using it moves it to the front without leaving a
        // second copy, and the former first one follows it. For 2026-04-01 it writes 26-04-01 at
        // the caret.
        d.cmbFormat->setEditText(QStringLiteral("yy-mm-dd"));
        d.btnOk->click();
        return d.result();
    });
    Execute("acMacExCalendar");
    EXPECT_EQ(editor.Text(), "26-04-01あいう\r\nabc"_sj);
    EXPECT_EQ(form.Settings().CalendarDlgHist, "yy-mm-dd,yyyy/mm/dd");

    // Cancelled: the text stays, the history comes back as it was.
    prompter.AnswerDialog<TfrmCalendarDlg>([](TfrmCalendarDlg& d) {
        d.btnCancel->click();
        return d.result();
    });
    Execute("acMacExCalendar");
    EXPECT_EQ(editor.Text(), "26-04-01あいう\r\nabc"_sj);
    EXPECT_EQ(form.Settings().CalendarDlgHist, "yy-mm-dd,yyyy/mm/dd");
}

TEST_F(MainListMoveTest, TheLetterCountGoesToTheClipboardAndTheStatusBar)
{
    TfraPage& page = OpenBook();
    Select(page, "a1");
    T_TextEditor& editor = FocusEditor();
    // The whole text of the node tab, then its selection.
    Execute("acMacExCountLetter");
    // Three kana of two bytes and three letters make 6 letters and 9 bytes; the line break is in
    // neither count. Both lines are shorter than 20 letters, so two logical lines give two rows
    // and one page.
    const std::string whole = " 6 文字 / 9 バイト / 2 論理行 / 2 行(20文字/行) / 1 頁(400文字)"_sj;
    EXPECT_EQ(form.SimpleText(), whole);
    EXPECT_EQ(win::QStringToSjis(QApplication::clipboard()->text()), whole);
    // Four bytes are the first two kana, hence 2 letters in one line.
    editor.SetSelection(0, 4);
    Execute("acMacExCountLetter");
    EXPECT_EQ(form.SimpleText(), " 2 文字 / 4 バイト / 1 論理行 / 1 行(20文字/行) / 1 頁(400文字)"_sj);

    // Several nodes: their stored bodies added up, the typed text of the tab stored first.
    editor.SetSelection(0, 0);
    // With an empty selection this inserts at the start. The new text is so far in the editor and
    // has to reach the node before the stored bodies are counted.
    editor.ReplaceSel("xy");
    page.Tree()->Select(Node(page, "a"), true);
    Settle();
    ASSERT_EQ(page.Tree()->SelectionCount(), 2);
    // Node a1 now has 8 letters, 11 bytes, 2 lines and 2 rows; node a adds 5 letters, 5 bytes, 1
    // line and 1 row. The 3 rows together still make a single page.
    Execute("acMacExCountLetter");
    // "xyあいう" "abc" and "alpha"
    EXPECT_EQ(form.SimpleText(), " 13 文字 / 16 バイト / 3 論理行 / 3 行(20文字/行) / 1 頁(400文字)"_sj);
}

} // namespace
