/*
 * Exercises the notebook tree: visit history, delayed selection change, title editing, tree
 * commands, dragging, menus and node data. Notebook builds a small known tree and counts change
 * reports in `modified`, and tests compare child captions, the count and the current node after
 * each action. Time moves only when a test advances the fake clock, so delays and timers are
 * checked to the millisecond. Tests that run a table of moves build a new Notebook for each case,
 * while the others share the one inherited by their fixture.
 */
#include "myVCL/ui/TreeView.h"

#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>

using namespace orrelin;
using namespace win::literals;
using vcl::TNodeAttachMode;
using vcl::TTreeNode;

namespace {

// Joins the captions of the direct children with spaces, so one string checks both membership and
// order. Grandchildren are left out, and a node without children gives an empty string.
std::string Children(const TTreeNode* node)
{
    std::string s;
    for (int i = 0; i < node->Count(); ++i)
        s += (i ? " " : "") + node->Item(i)->Text();
    return s;
}

// ルート( a( a1 a2( x ) ) b c ), shown.
struct Notebook {
    Notebook()
    {
        tree.resize(260, 300);
        tree.show();
        tree.ResetRoot("ルート"_sj);
        root = tree.Items().GetFirstNode();
        a = tree.Items().AddChild(root, "a");
        a1 = tree.Items().AddChild(a, "a1");
        a2 = tree.Items().AddChild(a, "a2");
        x = tree.Items().AddChild(a2, "x");
        b = tree.Items().AddChild(root, "b");
        c = tree.Items().AddChild(root, "c");
        // Hooked up last, so nothing done while building the tree is counted.
        tree.OnModified = [this](T_TreeView*) { ++modified; };
    }

    std::vector<std::string> HistoryCaptions() const
    {
        std::vector<std::string> h;
        for (int i = 0; i < tree.History().Count(); ++i)
            h.push_back(tree.History()[i]);
        return h;
    }

    // A point in the row of `node`: 0 top third, 1 middle, 2 bottom third.
    QPoint RowPoint(TTreeNode* node, int third)
    {
        // This may scroll the tree, so it has to come before the rectangles are read.
        tree.MakeVisible(node);
        const QRect row = tree.DisplayRect(node, false);
        // For a row with top 30 and height 18 the points are 31, 39 and 47, since QRect's bottom
        // is top + height - 1. They fall well inside the three zones of DropPositionOf.
        const int y = third == 0 ? row.top() + 1 : third == 1 ? row.top() + row.height() / 2 : row.bottom();
        return {tree.DisplayRect(node, true).center().x(), y};
    }

    // Drags the selected node over `target` and drops it there when accepted.
    bool DragTo(TTreeNode* target, int third)
    {
        const QPoint p = RowPoint(target, third);
        bool accept = false;
        tree.DoStartDrag();
        tree.DragOver(&tree, p.x(), p.y(), vcl::TDragState::dsDragMove, accept);
        if (accept)
            tree.DragDrop(&tree, p.x(), p.y());
        tree.DoEndDrag(&tree, p.x(), p.y());
        return accept;
    }

    // One character per command 0 to 16: available or not.
    std::string Available()
    {
        // The position in the string is the command number, so the result has 17 characters. A
        // command added above 16 needs a higher bound here and longer strings in the availability
        // test.
        std::string s;
        for (int command = 0; command <= 16; ++command)
            s += tree.CanExecuteCommand(static_cast<uint8_t>(command)) ? '1' : '0';
        return s;
    }

    // Has to stay declared before `tree`: it is then constructed first and outlives the tree that
    // runs on it.
    win::TFakeClock clock;  // the tree's timers run on it
    T_TreeView tree;
    TTreeNode *root, *a, *a1, *a2, *x, *b, *c;
    int modified = 0;
};

// Inheriting Notebook lets the test bodies name the tree and its nodes directly, with a new set
// for each test.
class TreeViewTest : public testing::Test, public Notebook {};

TEST_F(TreeViewTest, CreatedWithTheBaseDefaults)
{
    T_TreeView fresh;
    EXPECT_EQ(fresh.ChangeDelay(), 50);
    EXPECT_EQ(fresh.DragMode(), vcl::TDragMode::dmAutomatic);
    EXPECT_TRUE(fresh.RightClickSelect());
    EXPECT_FALSE(fresh.HideSelection());
    EXPECT_FALSE(fresh.ShowRoot());
    EXPECT_EQ(fresh.HistoryIndex(), -1);
    EXPECT_EQ(fresh.InsertMarkColor(), vcl::clNavy);
    EXPECT_EQ(fresh.NewNodeCaption, "(新規)"_sj);
    EXPECT_EQ(fresh.ExpandTimer().Interval(), 1000u);
    EXPECT_EQ(fresh.ScrollTimer().Interval(), 100u);
    EXPECT_FALSE(fresh.ExpandTimer().Enabled());
    EXPECT_FALSE(fresh.ScrollTimer().Enabled());
}

TEST_F(TreeViewTest, ResetRootMakesOneExpandedSelectedRoot)
{
    EXPECT_EQ(root->Text(), "ルート"_sj);
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(tree.Selected(), root);
    EXPECT_EQ(tree.CurrentNode(), root);
    EXPECT_EQ(HistoryCaptions(), std::vector<std::string>{"ルート"_sj});
    tree.ResetRoot("");
    EXPECT_EQ(tree.Items().Count(), 0);
    EXPECT_EQ(tree.History().Count(), 0);
    // An emptied history has index 0 where a fresh tree has -1, so the index alone does not tell
    // whether an entry exists.
    EXPECT_EQ(tree.HistoryIndex(), 0);
    EXPECT_EQ(tree.CurrentNode(), nullptr);
    // Held to the end of the test, so the reset below runs under the lock and must throw instead
    // of rebuilding the tree.
    T_TreeView::HistoryLock lock(tree);
    EXPECT_THROW(tree.ResetRoot("r"), vcl::Exception);
}

TEST_F(TreeViewTest, HistoryRecordsVisits)
{
    // Resetting the root recorded a visit to it. Clearing that makes the lists below start with
    // the first node selected here.
    tree.History().Clear();
    tree.SelectNode(a);
    tree.SelectNode(b);
    tree.SelectNode(c);
    tree.GoHistory(1);
    tree.GoHistory(0);
    EXPECT_EQ(tree.CurrentNode(), a);
    EXPECT_EQ(tree.HistoryIndex(), 0);
    // The history is a, b, c with the index at 0. A new visit from there drops the forward entries
    // b and c before x is appended, which leaves a, x and index 1.
    tree.SelectNode(x);
    EXPECT_EQ(HistoryCaptions(), (std::vector<std::string>{"a", "x"}));
    EXPECT_EQ(tree.HistoryIndex(), 1);

    tree.SelectNode(x);  // a repeated visit adds nothing
    EXPECT_EQ(tree.History().Count(), 2);

    // The older entry `a` is removed and `A` goes to the end, so x moves to the front. Once
    // duplicates are accepted, both spellings stay.
    TTreeNode* otherA = tree.Items().AddChild(c, "A");  // equal caption, ignoring case
    tree.SelectNode(otherA);
    EXPECT_EQ(HistoryCaptions(), (std::vector<std::string>{"x", "A"}));
    tree.History().SetDuplicates(vcl::TDuplicates::dupAccept);
    tree.SelectNode(a);
    EXPECT_EQ(HistoryCaptions(), (std::vector<std::string>{"x", "A", "a"}));

    TTreeNode* unnamed = tree.Items().AddChild(c, "");
    // A node with an empty caption can be selected but leaves no entry, so the count stays at 3.
    tree.SelectNode(unnamed);
    EXPECT_EQ(tree.History().Count(), 3);

    // Three entries and twelve new ones make 15. Entries fall off the front until n3 leads, so n3
    // to n11 remain: nine entries, with the index on the last.
    for (int i = 0; i < 12; ++i)
        tree.SelectNode(tree.Items().AddChild(b, "n" + std::to_string(i)));
    EXPECT_EQ(tree.History().Count(), T_TreeView::kMaxHistory);
    EXPECT_EQ(tree.History()[0], "n3");
    EXPECT_EQ(tree.HistoryIndex(), T_TreeView::kMaxHistory - 1);
}

TEST_F(TreeViewTest, HistoryForgetsDeletedNodes)
{
    tree.History().Clear();
    tree.SelectNode(a1);
    tree.SelectNode(b);
    tree.SelectNode(x);
    tree.SelectNode(c);
    tree.GoHistory(2);  // x is shown; c is a forward entry
    // The entries are a1, b, x, c with the index at 2. Losing a1 and x leaves b, c, and as the
    // shown entry itself is gone, the index falls back to b at 0.
    a->Delete();        // takes a1 and x
    EXPECT_EQ(HistoryCaptions(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(tree.HistoryIndex(), 0);
    // Nodes made afterwards may reuse the freed memory; no entry may name them.
    for (int i = 0; i < 200; ++i)
        tree.Items().AddChild(root, "new");
    for (int i = 0; i < tree.History().Count(); ++i) {
        ASSERT_TRUE(tree.IsNodeValid(tree.HistoryNode(i)));
        EXPECT_EQ(tree.HistoryNode(i)->Text(), tree.History()[i]);
    }
    tree.GoHistory(1);
    EXPECT_EQ(tree.CurrentNode(), c);
}

TEST_F(TreeViewTest, ChangeFollowsTheSelectionAfterTheDelay)
{
    tree.SelectNode(a);
    // SelectNode changes the current node at once, but SetSelected only starts the 50 ms delay.
    // The current node therefore lags behind the selection until the clock has moved the full 50.
    tree.SetSelected(b);  // as a click would
    EXPECT_EQ(tree.CurrentNode(), a);
    clock.Advance(49);
    EXPECT_EQ(tree.CurrentNode(), a);
    clock.Advance(1);
    EXPECT_EQ(tree.CurrentNode(), b);
    {
        // The lock sets the delay to 0 and keeps the old value aside, and the end of this block
        // restores it. Inside, a selection takes effect without any clock movement.
        T_TreeView::HistoryLock lock(tree);
        EXPECT_EQ(tree.ChangeDelay(), 0);
        EXPECT_EQ(tree.SavedChangeDelay(), 50);
        tree.SetSelected(c);
        EXPECT_EQ(tree.CurrentNode(), c);  // at once, and not recorded
    }
    EXPECT_EQ(tree.ChangeDelay(), 50);
    // The tree shows c by now, but the history still points to b because the visit was made under
    // the lock.
    EXPECT_EQ(tree.History()[tree.HistoryIndex()], "b");
}

TEST_F(TreeViewTest, CaptionEditedInPlaceIsCleaned)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // A CR LF pair is dropped, a tab becomes a space, and blanks and control characters at the end
    // are trimmed. So `a`, CR LF, tab, `b` and two spaces give `a b`. A CR or LF without its
    // partner stays inside the text.
    const Case cases[] = {
        {"a\r\n\tb  ", "a b"},
        {"x\r\ny\r\n", "xy"},
        {"lone\rcr\n", "lone\rcr"},
        {"tail\t\x01", "tail"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CleanCaption(k.typed), k.stored) << k.typed;
    EXPECT_EQ(CleanCaption("表\t示  "_sj), "表 示"_sj);  // the second byte of 表 is 0x5C

    tree.SelectNode(b);
    modified = 0;
    ASSERT_TRUE(tree.EditText(b));
    tree.Edit(b, std::string("a\r\n\tb  "));
    EXPECT_EQ(b->Text(), "a b");
    // The history keeps captions of its own, so a renamed node needs its entry renamed as well.
    EXPECT_EQ(tree.History()[tree.HistoryIndex()], "a b");
    EXPECT_EQ(modified, 1);
    tree.Edit(b, std::nullopt);  // cancelled
    EXPECT_EQ(modified, 1);
    tree.EndEditing(true);
    EXPECT_FALSE(tree.EditText(root));  // the top-level node is not edited in place
}

TEST_F(TreeViewTest, NewNodesGoAfterTheNodeOrAmongItsChildren)
{
    // Keeps the edit box closed, so the commands can be checked by their effect on the tree alone.
    tree.EditNewNode = false;
    tree.ExecuteCommand(eTREE_NEW, a);
    EXPECT_EQ(Children(root), "a (新規) b c"_sj);
    EXPECT_EQ(tree.Selected(), root->Item(1));
    EXPECT_EQ(modified, 1);
    tree.ExecuteCommand(eTREE_NEWCHILD, a);
    EXPECT_EQ(Children(a), "(新規) a1 a2"_sj);
    EXPECT_TRUE(a->Expanded());
    // By default a new child goes to the front, as the check above shows. With this set it goes to
    // the end.
    tree.AddChildLast = true;
    tree.NewNodeCaption = "z";
    tree.ExecuteCommand(eTREE_NEWCHILD, a);
    EXPECT_EQ(Children(a), "(新規) a1 a2 z"_sj);
    // The new node is selected at once but becomes current only after the change delay. Item(3) is
    // `z`, behind the first new node, a1 and a2.
    clock.Advance(50);
    EXPECT_EQ(tree.CurrentNode(), a->Item(3));

    tree.EditNewNode = true;
    tree.ExecuteCommand(eTREE_NEWCHILD, b);
    EXPECT_TRUE(tree.IsEditing());
    EXPECT_EQ(tree.EditingNode(), b->Item(0));
}

TEST(TreeViewCommands, MoveCommandsMoveTheNodeAndReportAChange)
{
    struct Case {
        const char* name;
        TTreeCommand command;
        // A member pointer, because each case builds its own Notebook and the node's address is
        // not known before that.
        TTreeNode* Notebook::*node;
        const char* rootChildren;
        const char* aChildren;
        bool moved;
    };
    // Level down makes b the last child of the sibling before it. Level up puts a1 right behind
    // its old parent. A node directly under the top-level node cannot go up, as it would land
    // beside that node. Refused moves must leave both child lists and the count alone.
    const Case cases[] = {
        {"down", eTREE_DOWN, &Notebook::a, "b a c", "a1 a2", true},
        {"down on the last child", eTREE_DOWN, &Notebook::c, "a b c", "a1 a2", false},
        {"up", eTREE_UP, &Notebook::c, "a c b", "a1 a2", true},
        {"up on the first child", eTREE_UP, &Notebook::a, "a b c", "a1 a2", false},
        {"level down", eTREE_LEVELDOWN, &Notebook::b, "a c", "a1 a2 b", true},
        {"level up from level 2", eTREE_LEVELUP, &Notebook::a1, "a a1 b c", "a2", true},
        {"level up from level 1", eTREE_LEVELUP, &Notebook::a, "a b c", "a1 a2", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Notebook t;
        TTreeNode* node = t.*k.node;
        // Opens nodes that have children, so the check after the move can tell whether the state
        // survived it.
        node->SetExpanded(node->HasChildren());
        t.modified = 0;
        t.tree.ExecuteCommand(k.command, node);
        EXPECT_EQ(Children(t.root), k.rootChildren);
        EXPECT_EQ(Children(t.a), k.aChildren);
        EXPECT_EQ(t.modified, k.moved ? 1 : 0);
        EXPECT_EQ(t.tree.CurrentNode(), node);
        EXPECT_EQ(node->Expanded(), node->HasChildren());
        // Both counts must be back at 0 whether the node moved or not, as a lock left behind would
        // go on affecting later selections.
        EXPECT_EQ(t.tree.HistoryLockCount(), 0);
        EXPECT_EQ(t.tree.ChangeLockCount(), 0);
    }
}

TEST_F(TreeViewTest, LevelUpDeepUnderALastChildAppendsAfterTheParent)
{
    tree.ExecuteCommand(eTREE_LEVELUP, x);
    EXPECT_EQ(Children(a), "a1 a2 x");
    TTreeNode* y = tree.Items().AddChild(a1, "y");
    // Here the old parent a1 has a sibling behind it, so y must land between a1 and a2. In the
    // first move the parent a2 was the last child, so x simply went to the end.
    tree.ExecuteCommand(eTREE_LEVELUP, y);
    EXPECT_EQ(Children(a), "a1 y a2 x");
}

TEST_F(TreeViewTest, NextPreviousAndSorting)
{
    tree.SelectNode(a2);
    // Next and previous walk the nodes depth first: root, a, a1, a2, x, b, c. From a2 one step
    // forward reaches x, and two steps back from there reach a1.
    tree.ExecuteCommand(eTREE_NEXT);
    EXPECT_EQ(tree.CurrentNode(), x);  // every node, expanded or not
    tree.ExecuteCommand(eTREE_PREV);
    tree.ExecuteCommand(eTREE_PREV);
    EXPECT_EQ(tree.CurrentNode(), a1);
    tree.SelectNode(c);
    tree.ExecuteCommand(eTREE_NEXT);  // nothing after the last node
    EXPECT_EQ(tree.CurrentNode(), c);

    modified = 0;
    tree.ExecuteCommand(eTREE_SORT, a);  // already in order
    EXPECT_EQ(modified, 0);
    tree.Items().AddChildFirst(a, "a3");
    tree.ExecuteCommand(eTREE_SORT, a);
    EXPECT_EQ(Children(a), "a1 a2 a3");
    EXPECT_EQ(modified, 1);
    // Every level is in order already, yet the count rises. Sorting the whole tree reports a
    // change regardless, unlike sorting one node's children.
    tree.ExecuteCommand(eTREE_SORTALL, root);
    EXPECT_EQ(modified, 2);
    tree.ExecuteCommand(eTREE_SORT, b);  // no children
    EXPECT_EQ(modified, 2);
}

TEST_F(TreeViewTest, CutAndPasteMoveTheCutNode)
{
    // Cutting only marks the node. It stays in its place until a paste moves it, and the mark
    // survives a refused paste.
    tree.ExecuteCommand(eTREE_CUT, a2);
    EXPECT_EQ(tree.CutNode(), a2);
    EXPECT_TRUE(a2->Cut());
    // The cut node cannot go into itself or below itself.
    tree.SelectNode(a2);
    EXPECT_FALSE(tree.CanExecuteCommand(eTREE_PASTE));
    tree.SelectNode(x);
    EXPECT_FALSE(tree.CanExecuteCommand(eTREE_PASTE));
    // The command is run even though it is unavailable, to show that execution checks the target
    // too and does not rely on the caller asking first.
    tree.ExecuteCommand(eTREE_PASTE, x);
    EXPECT_EQ(x->Parent(), a2);
    EXPECT_EQ(tree.CutNode(), a2);
    // A sibling receives it as its last child.
    tree.SelectNode(a1);
    EXPECT_TRUE(tree.CanExecuteCommand(eTREE_PASTE));
    modified = 0;
    tree.ExecuteCommand(eTREE_PASTE);
    EXPECT_EQ(a2->Parent(), a1);
    EXPECT_EQ(tree.CutNode(), nullptr);
    EXPECT_FALSE(a2->Cut());
    EXPECT_EQ(modified, 1);

    tree.ExecuteCommand(eTREE_CUT, b);
    char esc = 27;
    tree.KeyPress(esc);
    EXPECT_EQ(tree.CutNode(), nullptr);
    EXPECT_FALSE(b->Cut());

    tree.SetCutNode(c);
    // Deleting the marked node must also clear the mark, or a later paste would work on a freed
    // node.
    c->Delete();
    EXPECT_EQ(tree.CutNode(), nullptr);
    tree.SelectNode(b);
    EXPECT_FALSE(tree.CanExecuteCommand(eTREE_PASTE));
}

TEST_F(TreeViewTest, DeleteCommandRemovesTheNodeAndItsSubtree)
{
    tree.SelectNode(a);
    tree.ExecuteCommand(eTREE_DELETE);
    EXPECT_EQ(Children(root), "b c");
    // Of the seven nodes a, a1, a2 and x go, which leaves the root, b and c.
    EXPECT_EQ(tree.Items().Count(), 3);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(tree.CurrentNode(), b);  // the successor, at once (inside the change lock)
}

TEST_F(TreeViewTest, AvailabilityOfTheCommands)
{
    //                    commands 0123456789abcdefg
    tree.SelectNode(root);
    // Read each string by position: on the top-level node just commands 1, 13 and 14 can run.
    EXPECT_EQ(Available(), "01000000000001100");
    tree.SelectNode(a);
    EXPECT_EQ(Available(), "11011101100101100");
    tree.SelectNode(a2);
    EXPECT_EQ(Available(), "11011011101101110");
    tree.SelectNode(c);
    EXPECT_EQ(Available(), "11011000101100010");
    tree.SetCutNode(a);
    // A cut node elsewhere turns on one more command, number 9.
    EXPECT_EQ(Available(), "11011000111100010");
    ASSERT_TRUE(tree.EditText(c));
    // An open edit box brings a different set, as commands then act on its text.
    EXPECT_EQ(Available(), "00111000010010000");
    tree.EndEditing(true);
    tree.SetReadOnly(true);
    // A read-only tree offers no command at all, and its drag mode turns manual so that no drag
    // starts by itself.
    EXPECT_EQ(Available(), "00000000000000000");
    EXPECT_EQ(tree.DragMode(), vcl::TDragMode::dmManual);
    tree.SetReadOnly(false);
    tree.SelectNode(nullptr);
    EXPECT_EQ(Available(), "00000000000000000");
}

// A title edited to nothing (or to what cleaning removes) is refused with a word, and the node
// keeps its title.
TEST_F(TreeViewTest, ACaptionEditedToNothingIsRefusedWithAWord)
{
    std::string edited;
    tree.OnEdited = [&edited](vcl::TTreeView*, TTreeNode*, std::string& text) { edited = text; };
    for (const char* typed : {"", "   ", "\t\r\n", "\x01"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(typed)));
        testsupport::ScriptedPrompter prompter;
        // The refusal is shown as a message, which the scripted prompter answers. The pending
        // count of 0 below proves that it appeared.
        prompter.Answer(vcl::mrOk, "ノード名を空にすることはできません。"_sj);
        modified = 0;
        // A marker value: if the handler ran, even with an empty title, this text would be
        // replaced.
        edited = "untouched";
        ASSERT_TRUE(tree.EditText(b));
        tree.EditBox()->setText(QString::fromLatin1(typed));
        tree.EndEditing(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(b->Text(), "b");
        EXPECT_EQ(edited, "untouched") << "the page hears of no new title";
        EXPECT_EQ(modified, 0);
    }
}

// An edit box that closes on the title as it was (the user clicked into a page, or pressed Enter
// without typing) leaves the notebook unchanged; a new title changes it.
TEST_F(TreeViewTest, AnEditBoxClosedOnTheSameTitleChangesNothing)
{
    struct Case {
        const char* typed;  // nullptr: the box as it opened
        const char* title;
        int modified;
    };
    // The cases run in order on the same node, so each starts from the title the one before it
    // left. The last `b` counts as a change only because the title is `bb` by then.
    const Case cases[] = {
        {nullptr, "b", 0},
        {"b", "b", 0},
        {"b\r\n", "b", 0},  // what cleaning removes
        {"bb", "bb", 1},
        {"b", "b", 1},  // back to the old one: a change again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(untouched)");
        modified = 0;
        ASSERT_TRUE(tree.EditText(b));
        if (c.typed)
            tree.EditBox()->setText(QString::fromLatin1(c.typed));
        tree.EndEditing(false);
        EXPECT_EQ(b->Text(), c.title);
        EXPECT_EQ(modified, c.modified);
    }
}

TEST_F(TreeViewTest, EditBoxCommandsWhileEditing)
{
    ASSERT_TRUE(tree.EditText(b));
    QLineEdit* box = tree.EditBox();
    box->setText("hello");
    // With the box open, the shared commands act on its text and not on nodes. Cut and paste carry
    // `hello` out and back, and delete removes just the selected `h`. The node count, the cut mark
    // and `modified` must stay untouched until the box closes.
    tree.ExecuteCommand(eTREE_SELECTALL);
    EXPECT_EQ(box->selectedText(), "hello");
    tree.ExecuteCommand(eTREE_CUT);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(tree.CutNode(), nullptr);
    tree.ExecuteCommand(eTREE_PASTE);
    EXPECT_EQ(box->text(), "hello");
    box->setSelection(0, 1);
    tree.ExecuteCommand(eTREE_DELETE);
    EXPECT_EQ(box->text(), "ello");
    EXPECT_EQ(tree.Items().Count(), 7);
    EXPECT_EQ(modified, 0);
    tree.EndEditing(false);
    EXPECT_EQ(b->Text(), "ello");
}

TEST(TreeViewDragging, DroppingMovesTheDraggedNode)
{
    struct Case {
        const char* name;
        TTreeNode* Notebook::*dragged;
        TTreeNode* Notebook::*target;
        int third;
        bool accepted;
        const char* rootChildren;
    };
    // The top third of a row means before the node, the middle into it, and the bottom after it.
    // Refused are places beside the top-level node, the dragged node itself, anything below it,
    // and any drag of the top-level node.
    const Case cases[] = {
        {"before", &Notebook::c, &Notebook::a, 0, true, "c a b"},
        {"into as first child", &Notebook::c, &Notebook::b, 1, true, "a b"},
        {"after", &Notebook::a, &Notebook::b, 2, true, "b a c"},
        {"into the top-level node", &Notebook::a1, &Notebook::root, 1, true, "a1 a b c"},
        {"before the top-level node", &Notebook::b, &Notebook::root, 0, false, "a b c"},
        {"onto itself", &Notebook::b, &Notebook::b, 1, false, "a b c"},
        {"into its own subtree", &Notebook::a, &Notebook::x, 1, false, "a b c"},
        {"the top-level node", &Notebook::root, &Notebook::b, 1, false, "a b c"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Notebook t;
        t.tree.UseInsertMark = true;
        // Opened so that a1, a2 and x have visible rows, since some cases drag or aim at them.
        t.a->SetExpanded(true);
        t.a2->SetExpanded(true);
        t.tree.SelectNode(t.*k.dragged);
        t.modified = 0;
        EXPECT_EQ(t.DragTo(t.*k.target, k.third), k.accepted);
        EXPECT_EQ(Children(t.root), k.rootChildren);
        EXPECT_EQ(t.modified, k.accepted ? 1 : 0);
        // Must hold after refused drags as well, since no marker may remain on the tree once the
        // drag has ended.
        EXPECT_EQ(t.tree.DropTarget(), nullptr);
        EXPECT_EQ(t.tree.InsertMarkNode(), nullptr);
        EXPECT_EQ(t.tree.HistoryLockCount(), 0);
    }
    Notebook into;
    into.tree.UseInsertMark = true;
    into.tree.SelectNode(into.c);
    into.DragTo(into.b, 1);
    EXPECT_EQ(into.c->Parent(), into.b);
    // The table compares only the root's children, so the place inside the new parent is checked
    // here.
    EXPECT_EQ(into.c->Index(), 0);
}

TEST_F(TreeViewTest, WithoutTheInsertMarkEveryDropGoesBefore)
{
    tree.SelectNode(a);
    // The point lies in the bottom third of c, which would mean after it with the insert mark on.
    // Without the mark, a lands before c.
    EXPECT_TRUE(DragTo(c, 2));
    EXPECT_EQ(Children(root), "b a c");
    tree.SelectNode(b);
    // The middle of the top-level row now means before it, and nothing may stand there, so the
    // drop is refused.
    EXPECT_FALSE(DragTo(root, 1));
    EXPECT_EQ(Children(root), "b a c");
    EXPECT_EQ(DropPositionOf(40, 30, 18, false), 0);
    // With a row top of 30 and a height of 18, a third is 6. Offsets 0 to 5 mean before, 6 to 12
    // into, and 13 up after. Offset 12 still belongs to the middle, so that zone is one pixel
    // taller than the top one.
    EXPECT_EQ(DropPositionOf(35, 30, 18, true), 0);
    EXPECT_EQ(DropPositionOf(36, 30, 18, true), 1);
    EXPECT_EQ(DropPositionOf(42, 30, 18, true), 1);
    EXPECT_EQ(DropPositionOf(43, 30, 18, true), 2);
}

TEST_F(TreeViewTest, HoveringShowsTheInsertMarkAndStartsTheTimers)
{
    tree.UseInsertMark = true;
    a->SetExpanded(true);
    tree.SelectNode(c);
    bool accept = false;
    QPoint p = RowPoint(a, 0);
    tree.DragOver(&tree, p.x(), p.y(), vcl::TDragState::dsDragMove, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(tree.InsertMarkNode(), a);
    EXPECT_FALSE(tree.InsertMarkAfter());
    p = RowPoint(a, 1);
    tree.DragOver(&tree, p.x(), p.y(), vcl::TDragState::dsDragMove, accept);
    EXPECT_EQ(tree.InsertMarkNode(), a1);  // before the first child
    EXPECT_TRUE(a->DropTarget());
    // A closed node shows no child to put the mark before. Hovering over it starts the expand
    // timer instead, which opens the node after 1000 ms and then stops.
    a->SetExpanded(false);
    p = RowPoint(a, 1);
    tree.DragOver(&tree, p.x(), p.y(), vcl::TDragState::dsDragMove, accept);
    EXPECT_TRUE(tree.ExpandTimer().Enabled());  // resting on a collapsed drop target with children
    clock.Advance(999);
    EXPECT_FALSE(a->Expanded());
    clock.Advance(1);
    EXPECT_TRUE(a->Expanded());
    EXPECT_FALSE(tree.ExpandTimer().Enabled());
    p = RowPoint(b, 2);
    tree.DragOver(&tree, p.x(), p.y(), vcl::TDragState::dsDragMove, accept);
    EXPECT_EQ(tree.InsertMarkNode(), b);
    EXPECT_TRUE(tree.InsertMarkAfter());
    EXPECT_FALSE(tree.ExpandTimer().Enabled());  // b has no children

    // Near the edges the scroll timer runs; each tick scrolls one line.
    for (int i = 0; i < 40; ++i)
        tree.Items().AddChild(b, "n" + std::to_string(i));
    b->SetExpanded(true);
    // Two pixels from the bottom edge give the tag 1 for scrolling down, and two from the top give
    // -1. In the middle the timer stops.
    tree.UpdateDragScroll(5, tree.ClientHeight() - 2, b);
    EXPECT_TRUE(tree.ScrollTimer().Enabled());
    EXPECT_EQ(tree.ScrollTag(), 1);
    EXPECT_FALSE(tree.ExpandTimer().Enabled());
    TTreeNode* top = tree.TopItem();
    // One tick moves the top item by one node and turns the timer off, so scrolling goes on only
    // if the drag position is reported again.
    clock.Advance(100);
    EXPECT_FALSE(tree.ScrollTimer().Enabled());
    EXPECT_EQ(tree.TopItem(), top->GetNext());
    tree.UpdateDragScroll(5, 2, b);
    EXPECT_EQ(tree.ScrollTag(), -1);
    tree.UpdateDragScroll(5, tree.ClientHeight() / 2, b);
    EXPECT_FALSE(tree.ScrollTimer().Enabled());
    tree.DoEndDrag(&tree, 0, 0);
    EXPECT_EQ(tree.InsertMarkNode(), nullptr);
    EXPECT_FALSE(tree.ExpandTimer().Enabled());
}

TEST_F(TreeViewTest, ReadOnlyTreeRefusesDragging)
{
    tree.SetReadOnly(true);
    tree.SelectNode(c);
    EXPECT_FALSE(DragTo(a, 0));
    // Starts as true, so the refusal shows only if DragOver writes false itself.
    bool accept = true;
    tree.SetReadOnly(false);
    tree.DragOver(nullptr, 1, 1, vcl::TDragState::dsDragMove, accept);  // another source
    EXPECT_FALSE(accept);
}

TEST_F(TreeViewTest, RightClickOnAnIconShowsTheIconMenu)
{
    vcl::TCustomImageList images;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    images.Add(QIcon(pixmap));
    images.Add(QIcon(pixmap));
    tree.SetImages(&images);
    b->SetImageIndex(1);
    QMenu popup;
    popup.addAction("p");
    QMenu icons;
    for (int i = 0; i < 2; ++i)
        icons.addAction(QString::number(i))->setData(i);
    tree.SetPopupMenu(&popup);
    tree.IconMenu = &icons;
    tree.SelectNode(b);
    QApplication::processEvents();

    const QRect caption = tree.DisplayRect(b, true);
    bool handled = false;
    // Eight pixels left of the caption is a point on the 16-pixel icon.
    tree.DoContextPopup(QPoint(caption.left() - 8, caption.center().y()), handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(icons.isVisible());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(icons.actions()[1]->isChecked());
    EXPECT_FALSE(icons.actions()[0]->isChecked());
    // The popup menu is told which tree it belongs to even when the icon menu is the one shown.
    EXPECT_EQ(popup.property("PopupComponent").value<QObject*>(), &tree);
    icons.hide();

    handled = false;
    tree.DoContextPopup(caption.center(), handled);
    EXPECT_TRUE(popup.isVisible());
    popup.hide();
}

TEST_F(TreeViewTest, MoveNodeKeepsTheExpandedState)
{
    a->SetExpanded(true);
    a2->SetExpanded(true);
    // Both the moved node and its child a2 are open beforehand, so the move has to carry the state
    // of the whole subtree.
    tree.MoveNode(a, c, TNodeAttachMode::naAddChild);
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a2->Expanded());
    EXPECT_EQ(a->Parent(), c);
    tree.MoveNode(a, nullptr, TNodeAttachMode::naAdd);  // nothing without a target
    EXPECT_EQ(a->Parent(), c);
    EXPECT_FALSE(tree.IsNodeValid(nullptr));
    EXPECT_TRUE(tree.IsNodeValid(x));
}

TEST_F(TreeViewTest, TheTopLevelNodeNeverCollapses)
{
    // Collapsing the top-level node is ignored without an error, while the same call on a works.
    root->SetExpanded(false);
    EXPECT_TRUE(root->Expanded());
    a->SetExpanded(true);
    a->SetExpanded(false);
    EXPECT_FALSE(a->Expanded());
}

TEST_F(TreeViewTest, OwnedNodeDataIsReleasedOnDeletion)
{
    auto data = std::make_shared<int>(5);
    std::weak_ptr<int> watch = data;
    b->Data = data;
    // From here the copy in the node is the sole owner, so `watch` expires exactly when the node
    // lets go of it.
    data.reset();
    bool seenInNotice = false;
    tree.OnDeletion = [&](vcl::TTreeView*, TTreeNode* n) {
        // The notice has to come before the data is released, so that a handler can still read it.
        // The order is notice, release, and then the node is gone.
        if (n == b)
            seenInNotice = n->Data.has_value();
    };
    tree.OwnsNodeData = true;
    b->Delete();
    EXPECT_TRUE(seenInNotice);
    EXPECT_TRUE(watch.expired());
}

} // namespace
