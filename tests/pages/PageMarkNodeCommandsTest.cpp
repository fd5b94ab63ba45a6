// The Mark and Node commands by ordinal on a notebook in the file-tab control, offscreen: node
// and editor marks, titles and paths to the clipboard, the sort with its dialog, the confirmed
// commands, and the focus after stepping through the tree.

#include "PageControlFixture.h"

#include "dialogs/NodeSort.h"
#include "editors/EditEx.h"
#include "editors/TextEditor.h"
#include "platform/vcl/ui/Actions.h"
#include "support/ScriptedPrompter.h"
#include "../dialogs/ShowDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::PageControlFixture;

namespace {

// The numbers are the ordinals that UpdateMarkAction and ExecuteMarkCommand take; a changed
// ordinal in the control has to be changed here too, since nothing ties the two together at
// compile time.
enum : int { kMarkAttach = 0, kMarkClearEdit = 1, kMarkNext = 2, kMarkNextEdit = 3, kMarkPrev = 4, kMarkSet = 6, kMarkSetEdit = 7 };
enum : int {
    kNodeCopyTitle = 4, kNodeCopyPath = 5, kNodeLeft = 8, kNodeRename = 11, kNodeSaveKeepNode = 13, kNodeSort = 14,
    kNodeTextIsFirst = 15, kNodePrev = 17, kNodeNext = 18,
};

// Opens a fresh notebook for each test and drives the control through command ordinals, as an
// action would. A command that asks something needs its answer queued in the prompter beforehand,
// because the dialog runs inside the Execute call.
class PageMarkNodeCommandsTest : public PageControlFixture {
protected:
    TfraPage& OpenBook()
    {
        EXPECT_EQ(control->OpenFile(WriteBook("book.qon"), false, false), 1);
        Settle();
        return *control->GetActivePage();
    }
    T_NoteSheet& Show(TfraPage& page, const std::string& title)
    {
        // The active sheet is fetched after Settle(), so the reference belongs to the node just
        // selected; a reference from an earlier call may stand for a different node's sheet.
        page.Tree()->SelectNode(FindTitle(page, title));
        Settle();
        return *page.Notes()->GetActiveSheet();
    }
    bool HasFocus(const QWidget& widget) const
    {
        // Asks the host for its focus widget instead of the application, which works offscreen
        // where the window need not be active. A focused child counts as well, since an editor or
        // tree may hand the focus to an inner widget.
        const QWidget* focus = host.focusWidget();
        return focus && (focus == &widget || widget.isAncestorOf(focus));
    }
    bool MarkEnabled(int ordinal)
    {
        // Switched on first, so a false result comes from this update and not from an earlier one
        // on the shared action.
        action.SetEnabled(true);
        control->UpdateMarkAction(action, ordinal);
        return action.Enabled();
    }
    bool NodeEnabled(int ordinal)
    {
        action.SetEnabled(true);
        control->UpdateNodeAction(action, ordinal);
        return action.Enabled();
    }
    // Titles and paths are held as Shift-JIS bytes, so the clipboard's Unicode text is converted
    // before it is compared.
    static std::string Clipboard() { return win::QStringToSjis(QGuiApplication::clipboard()->text()); }
    // "-" stands for no selection, so a lost selection fails the comparison instead of
    // dereferencing null.
    std::string Selected(TfraPage& page) { return page.Tree()->Selected() ? page.Tree()->Selected()->Text() : "-"; }

    vcl::TAction action;
    testsupport::ScriptedPrompter prompter;
};

} // namespace

TEST_F(PageMarkNodeCommandsTest, NodeMarksFollowAttachmentsAndLeadThroughTheTree)
{
    TfraPage& page = OpenBook();
    Show(page, "B1");
    const std::string file = Path("one.txt");
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("x");
    out.close();
    page.AttachFile(file);
    Settle();
    // A had attachments once: its mark bit goes, its check bit stays.
    FindTitle(page, "A")->SetMark(T_TreeNode::kMarkMarked | T_TreeNode::kMarkChecked);
    // Both callbacks write into one list, which proves the order as well as the calls: the search
    // text first, then "end".
    std::vector<std::string> busy;
    control->OnBusyStart = [&](T_PageControl*, const std::string& text) { busy.push_back(text); };
    control->OnBusyEnd = [&](T_PageControl*, const std::string&) { busy.push_back("end"); };

    ASSERT_TRUE(MarkEnabled(kMarkAttach));
    control->ExecuteMarkCommand(kMarkAttach);
    EXPECT_EQ(busy, (std::vector<std::string>{"添付ファイルノード検索中..."_sj, "end"}));
    // The search corrects marks in both directions: A goes from marked and checked to checked
    // alone, B1 gains the mark for its new file, and C, which has neither, stays at 0.
    EXPECT_EQ(FindTitle(page, "A")->Mark, T_TreeNode::kMarkChecked);
    EXPECT_EQ(FindTitle(page, "B1")->Mark, T_TreeNode::kMarkMarked);
    EXPECT_EQ(FindTitle(page, "C")->Mark, 0);

    // C gets a mark of its own; next and previous walk the marked nodes in tree order.
    Show(page, "C");
    control->ExecuteMarkCommand(kMarkSet);
    EXPECT_EQ(FindTitle(page, "C")->Mark, T_TreeNode::kMarkMarked);
    // The walk starts at the root, ahead of both marked nodes, so the first step forward has to
    // land on B1.
    page.Tree()->SelectNode(page.Tree()->Items().GetFirstNode());
    Settle();
    // The repeated rows test the ends: a third step forward stays on C and a second step back
    // stays on B1, so the walk does not wrap round.
    const struct {
        int ordinal;
        const char* selected;
    } steps[] = {{kMarkNext, "B1"}, {kMarkNext, "C"}, {kMarkNext, "C"}, {kMarkPrev, "B1"}, {kMarkPrev, "B1"}};
    for (const auto& step : steps) {
        control->ExecuteMarkCommand(step.ordinal);
        Settle();
        EXPECT_EQ(Selected(page), step.selected) << step.ordinal;
    }
}

TEST_F(PageMarkNodeCommandsTest, EditorMarksOfThePlainEditor)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "A");
    T_EditEx& editor = sheet.PlainEditor();
    editor.TextInterface().SetText("one\r\ntwo\r\nthree\r\n");
    EXPECT_TRUE(MarkEnabled(kMarkSetEdit));
    EXPECT_FALSE(MarkEnabled(kMarkNextEdit)) << "no row mark";
    EXPECT_FALSE(MarkEnabled(kMarkClearEdit)) << "no row mark";

    // "one" and its line break take five characters, so offset 5 is the start of "two", which is
    // row 1 counted from 0.
    editor.TextInterface().SetSelection(5, 0);  // line 1
    control->ExecuteMarkCommand(kMarkSetEdit);
    EXPECT_TRUE(editor.IsRowMarked(1));
    ASSERT_TRUE(MarkEnabled(kMarkNextEdit));
    // The caret goes back to the top so that the jump to offset 5 shows; left at 5, the check
    // would pass without any movement.
    editor.TextInterface().SetSelection(0, 0);
    control->ExecuteMarkCommand(kMarkNextEdit);
    EXPECT_EQ(editor.TextInterface().SelStart(), 5);

    // The same question is answered twice: No has to leave the mark on row 1, and Yes has to empty
    // the whole set.
    prompter.Answer(vcl::mrNo, "エディタマークをクリアしますか？"_sj);
    control->ExecuteMarkCommand(kMarkClearEdit);
    EXPECT_TRUE(editor.IsRowMarked(1));
    prompter.Answer(vcl::mrYes, "エディタマークをクリアしますか？"_sj);
    control->ExecuteMarkCommand(kMarkClearEdit);
    EXPECT_TRUE(editor.RowMarks().empty());

    // A rich-text node has no editor marks.
    sheet.SetDocType(T_TreeNode::kDocRtf);
    // The update rules look at the sheet's current document type, so the change is settled before
    // they are asked. Node marks remain available, as they belong to the tree and not to the text.
    Settle();
    EXPECT_FALSE(MarkEnabled(kMarkSetEdit));
    EXPECT_TRUE(MarkEnabled(kMarkSet));
}

TEST_F(PageMarkNodeCommandsTest, TitlesAndPathsGoToTheClipboard)
{
    TfraPage& page = OpenBook();
    Show(page, "B1");
    control->ExecuteNodeCommand(kNodeCopyTitle);
    EXPECT_EQ(Clipboard(), "B1");
    control->ExecuteNodeCommand(kNodeCopyPath);
    // The root is left out of the path: B1 lies under B, which lies under the root, and the result
    // starts at "/B".
    EXPECT_EQ(Clipboard(), "<node:/B/B1>");
    TSysOptions options = control->SysOptions();
    // With this option on, the file name and a "?" come before the same path.
    options.Include(TSysOption::eSYS_COPYPATHFILE);
    control->SetSysOptions(options);
    control->ExecuteNodeCommand(kNodeCopyPath);
    EXPECT_EQ(Clipboard(), "<node:" + page.FileName + "?/B/B1>");

    // Several selected nodes: one title a line.
    page.Tree()->SetMultiSelect(true);
    // B1 is still selected from above, so adding A and C makes three. The titles come out in tree
    // order, A, B1, C, not in the order of selection.
    page.Tree()->Select(FindTitle(page, "A"), true);
    page.Tree()->Select(FindTitle(page, "C"), true);
    ASSERT_EQ(page.Tree()->SelectionCount(), 3);
    control->ExecuteNodeCommand(kNodeCopyTitle);
    EXPECT_EQ(Clipboard(), "A\r\nB1\r\nC\r\n");
}

TEST_F(PageMarkNodeCommandsTest, SortAsksWithTheStoredOptionsAndKeepsTheChoice)
{
    TfraPage& page = OpenBook();
    Show(page, "A");
    EXPECT_TRUE(NodeEnabled(kNodeSort));
    // A has no children: no dialog.
    control->ExecuteNodeCommand(kNodeSort);

    page.Tree()->SelectNode(page.Tree()->Items().GetFirstNode());
    Settle();
    // Cleared here so that the flag tells the two runs apart: a cancelled sort must leave it off,
    // an accepted one must set it.
    page.SetState(TfraPage::kStateModified, false);
    control->NodeSortOptions = TNodeSortOptions::FromBits(kNodeSortReverse);
    bool reverseShown = false;
    // Escape closes the dialog after its preset has been read, so this run tests both that the
    // stored reverse option is shown and that cancelling leaves the order alone.
    prompter.AnswerDialog<TfrmNodeSort>([&](TfrmNodeSort& d) {
        testsupport::ShowActive(d);
        reverseShown = d.chkReverse->isChecked();
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    control->ExecuteNodeCommand(kNodeSort);
    EXPECT_TRUE(reverseShown);
    EXPECT_EQ(page.Tree()->Items().GetFirstNode()->GetFirstChild()->Text(), "A");
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));

    // Return accepts the dialog as preset, with reverse still ticked, so the root's children A, B,
    // C become C, B, A.
    prompter.AnswerDialog<TfrmNodeSort>([&](TfrmNodeSort& d) {
        testsupport::ShowActive(d);
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    control->ExecuteNodeCommand(kNodeSort);
    const vcl::TTreeNode* root = page.Tree()->Items().GetFirstNode();
    EXPECT_EQ(root->Item(0)->Text(), "C");
    EXPECT_EQ(root->Item(2)->Text(), "A");
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    // The accepted choice is also written to the settings, where later sorts can find it.
    EXPECT_EQ(settings.NodeSorts, TNodeSortOptions::FromBits(kNodeSortReverse));
}

TEST_F(PageMarkNodeCommandsTest, ConfirmedNodeCommands)
{
    TfraPage& page = OpenBook();
    Show(page, "B");
    // The replacement title is the body up to its first line break, so B1 should become "first
    // line" and "second" should not appear in it.
    FindTitle(page, "B1")->Body = "first line\r\nsecond\r\n";

    prompter.Answer(vcl::mrNo, "配下ノード名をテキスト１行目で置換しますか？"_sj);
    control->ExecuteNodeCommand(kNodeTextIsFirst);
    EXPECT_NE(FindTitle(page, "B1"), nullptr);
    prompter.Answer(vcl::mrYes, "配下ノード名をテキスト１行目で置換しますか？"_sj);
    control->ExecuteNodeCommand(kNodeTextIsFirst);
    EXPECT_NE(FindTitle(page, "first line"), nullptr);
    EXPECT_NE(FindTitle(page, "C"), nullptr) << "outside the subtree";

    // The node is opened in the tree first, so there is a state to save; after Yes it has to
    // appear in the node's own StateFlags, not just in the tree.
    FindTitle(page, "B")->SetExpanded(true);
    page.SetState(TfraPage::kStateModified, false);
    prompter.Answer(vcl::mrNo, "ノード状態を保存しますか？"_sj);
    control->ExecuteNodeCommand(kNodeSaveKeepNode);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
    prompter.Answer(vcl::mrYes, "ノード状態を保存しますか？"_sj);
    control->ExecuteNodeCommand(kNodeSaveKeepNode);
    EXPECT_TRUE(FindTitle(page, "B")->StateFlags & T_TreeNode::kStateExpanded);
}

// Each step changes the active sheet, so the test checks that the focus follows to the new sheet's
// editor when it was in the old one, and stays in the tree when it was there.
TEST_F(PageMarkNodeCommandsTest, SteppingKeepsTheEditorFocused)
{
    TfraPage& page = OpenBook();
    EXPECT_FALSE(NodeEnabled(kNodeLeft)) << "a child of the root";
    T_NoteSheet& sheet = Show(page, "A");
    EXPECT_FALSE(NodeEnabled(kNodeLeft)) << "a child of the root";
    sheet.GetEditorControl()->setFocus();
    Settle();
    control->ExecuteNodeCommand(kNodeNext);
    Settle();
    EXPECT_EQ(Selected(page), "B");
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(page.Notes()->GetActiveSheet()->GetEditorControl(), nullptr);
    EXPECT_TRUE(HasFocus(*page.Notes()->GetActiveSheet()->GetEditorControl()));

    // The focus moves to the tree before stepping back, so the same kind of command is tried from
    // the other side.
    page.Tree()->setFocus();
    Settle();
    control->ExecuteNodeCommand(kNodePrev);
    Settle();
    EXPECT_EQ(Selected(page), "A");
    EXPECT_TRUE(HasFocus(*page.Tree()));

    // The first node cannot step back; the last cannot step on.
    page.Tree()->SelectNode(page.Tree()->Items().GetFirstNode());
    Settle();
    EXPECT_FALSE(NodeEnabled(kNodePrev));
    Show(page, "C");
    EXPECT_FALSE(NodeEnabled(kNodeNext));
    EXPECT_TRUE(NodeEnabled(kNodePrev));

    // Rename edits the title in the tree itself.
    control->ExecuteNodeCommand(kNodeRename);
    Settle();
    EXPECT_TRUE(page.Tree()->IsEditing());
}

TEST_F(PageMarkNodeCommandsTest, OneLevelOpensAndClosesInTheTreeView)
{
    // The ordinals are local because no other test here uses them.
    enum : int { kNodeCollapseChild = 3, kNodeExpandChild = 7 };
    TfraPage& page = OpenBook();
    Show(page, "B");
    T_TreeViewEx& tree = *page.Tree();
    vcl::TTreeNode* b = FindTitle(page, "B");
    ASSERT_TRUE(NodeEnabled(kNodeExpandChild));
    control->ExecuteNodeCommand(kNodeExpandChild);
    Settle();
    // Expansion is checked twice, on the node and on the view's index for it, because the two
    // could drift apart.
    EXPECT_TRUE(b->Expanded());
    EXPECT_TRUE(tree.isExpanded(tree.NodeIndex(b)));
    // B1 has no children: a second expansion finds nothing, one collapse closes B itself.
    control->ExecuteNodeCommand(kNodeExpandChild);
    EXPECT_TRUE(b->Expanded());
    control->ExecuteNodeCommand(kNodeCollapseChild);
    Settle();
    EXPECT_FALSE(b->Expanded());
    EXPECT_FALSE(tree.isExpanded(tree.NodeIndex(b)));
}
