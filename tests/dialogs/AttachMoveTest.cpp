/*
 * Drives the dialog that picks the node to which another node is moved or copied. Each test queues
 * a callback with ScriptedPrompter before calling Execute; the callback plays the user on the open
 * dialog, and what it returns becomes Execute's result. Callbacks mostly store what they see in
 * locals, which the test compares once Execute is back. Callbacks that click or type call
 * ShowActive first. OpenNotebooks supplies the nodes and file list, and must live as long as the
 * dialog uses them.
 */
#include "dialogs/AttachMove.h"

#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {

using win::S;

// Three open notebooks: the source one shows the source node and another node, the second is
// read-only, the third shows one node.
struct OpenNotebooks {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    // These four pointers refer to nodes held by the nodes member, and files stores the same
    // pointers, so none of them may be used after the nodes are gone.
    T_TreeNode* source;
    T_TreeNode* other;
    T_TreeNode* readOnlyNode;
    T_TreeNode* third;
    T_AttachMoveFiles files;
    OpenNotebooks()
    {
        // The factory has to be set before the first Add: it makes AddChild create T_TreeNode
        // objects, which the static_cast in Add relies on.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        source = Add("source");
        other = Add("other");
        readOnlyNode = Add("read-only");
        third = Add("third");
        // Each entry is a path, a read-only flag and the tabs. The first tab's caption differs
        // from its node's title "source", so a test can tell that the dialog shows the caption
        // from this list.
        files = {
            {"/notes/one.qon", false, {{"ソース"_sj, source}, {"other", other}}},
            {"/notes/two.qon", true, {{"read-only", readOnlyNode}}},
            {"/notes/sub/three.qon", false, {{"third", third}}},
        };
    }
    T_TreeNode* Add(const std::string& title) { return static_cast<T_TreeNode*>(nodes.AddChild(nullptr, title)); }
};

// The tree's items, one line each: indent by level, caption, image, "+" when expanded, "cut" when
// dimmed.
std::string Describe(const vcl::TTreeView& tree)
{
    std::string s;
    // Items counts nodes of all levels in display order, children right after their parent, so a
    // flat loop covers the whole tree.
    for (int i = 0; i < tree.Items().Count(); ++i) {
        const vcl::TTreeNode* n = tree.Items().Item(i);
        s += std::string(static_cast<size_t>(n->Level()) * 2, ' ') + n->Text() + " " + std::to_string(n->ImageIndex()) +
             (n->Expanded() ? " +" : "") + (n->Cut() ? " cut" : "") + "\n";
    }
    return s;
}

// The index counts notebooks and tabs together: 0 is one.qon, 1 and 2 its tabs, 3 two.qon, 4 its
// tab, 5 three.qon and 6 its tab. A failed assertion leaves only this function; the calling test
// goes on.
void ClickItem(vcl::TTreeView& tree, int absoluteIndex)
{
    const QRect rect = tree.DisplayRect(tree.Items().Item(absoluteIndex), true);
    ASSERT_FALSE(rect.isEmpty());
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the tree widget.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
}

struct Buttons {
    bool move, copy;
    friend bool operator==(const Buttons&, const Buttons&) = default;
};
Buttons Enabled(const TfrmAttachMove& d) { return {d.btnMove->isEnabled(), d.btnCopy->isEnabled()}; }

} // namespace

TEST(AttachMoveDialog, ShowsTheTextsOfTheForm)
{
    TfrmAttachMove dialog;
    // The "&" marks the hot-key letter; other tests press M and C.
    EXPECT_EQ(S(dialog.windowTitle()), "移動/コピー先選択"_sj);
    EXPECT_EQ(S(dialog.pnlHint->text()), "移動元/先ノードを同時に開いて下さい"_sj);
    EXPECT_EQ(S(dialog.btnMove->text()), "移動(&M)"_sj);
    EXPECT_EQ(S(dialog.btnCopy->text()), "コピー(&C)"_sj);
    EXPECT_EQ(S(dialog.btnClose->text()), "キャンセル"_sj);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Sizeable, but never below the size it is made with.
    EXPECT_EQ(dialog.minimumSize(), dialog.size());
    EXPECT_GT(dialog.maximumWidth(), dialog.width());
}

TEST(AttachMoveDialog, ShowsEveryNotebookWithItsNodeTabs)
{
    OpenNotebooks open;
    testsupport::ScriptedPrompter prompter;
    std::string shown;
    // Starts as the opposite of the expected value, so a callback that never ran would be noticed.
    // The -7 below serves the same end: it is no possible file index.
    Buttons atStart{true, true};
    bool selectedFirst = false;
    prompter.AnswerDialog<TfrmAttachMove>([&](TfrmAttachMove& d) {
        shown = Describe(*d.TreeView1);
        atStart = Enabled(d);
        selectedFirst = d.TreeView1->Selected() == d.TreeView1->Items().GetFirstNode();
        return vcl::mrCancel;
    });
    TfrmAttachMove dialog;
    T_TreeNode* destNode = nullptr;
    int destFileIndex = -7;
    EXPECT_EQ(dialog.Execute(open.files, 0, destNode, destFileIndex, open.source), vcl::mrCancel);
    // Image 0 is a notebook and 2 a tab; 1 and 3 are their read-only forms. Only the file name of
    // a path is shown, and only the source node's own tab is dimmed.
    EXPECT_EQ(shown, "one.qon 0 +\n"
                     "  " + "ソース"_sj + " 2 cut\n"
                     "  other 2\n"
                     "two.qon 1 +\n"
                     "  read-only 3\n"
                     "three.qon 0 +\n"
                     "  third 2\n");
    EXPECT_TRUE(selectedFirst);
    // The selection starts on a notebook, which is no destination, so both buttons start disabled.
    EXPECT_EQ(atStart, (Buttons{false, false}));
    // Cancel leaves the caller's variables alone.
    EXPECT_EQ(destNode, nullptr);
    EXPECT_EQ(destFileIndex, -7);
}

TEST(AttachMoveDialog, ClickedItemsDecideTheButtons)
{
    OpenNotebooks open;
    // A destination must be a tab other than the source's own, in a notebook that is not
    // read-only. Moving also needs a writable source notebook, since it takes the node out of
    // there: from file 1 to item 6 only copy remains.
    const struct {
        const char* name;
        int sourceFile;   // the source notebook (1 is read-only)
        int item;         // absolute index of the item clicked
        Buttons buttons;
    } cases[] = {
        {"a notebook", 0, 3, {false, false}},
        {"the source node's own tab", 0, 1, {false, false}},
        {"another tab of the source notebook", 0, 2, {true, true}},
        {"a tab of a read-only notebook", 0, 4, {false, false}},
        {"a tab of another notebook", 0, 6, {true, true}},
        {"from a read-only notebook: copy only", 1, 6, {false, true}},
    };
    for (const auto& c : cases) {
        testsupport::ScriptedPrompter prompter;
        Buttons seen{};
        prompter.AnswerDialog<TfrmAttachMove>([&](TfrmAttachMove& d) {
            ShowActive(d);
            ClickItem(*d.TreeView1, c.item);
            // Read before the click on Close, which ends the dialog.
            seen = Enabled(d);
            QTest::mouseClick(d.btnClose, Qt::LeftButton);
            return d.result();
        });
        TfrmAttachMove dialog;
        T_TreeNode* destNode = nullptr;
        int destFileIndex = -1;
        // The source node has to belong to the source notebook, so file 1 goes with its own node.
        T_TreeNode* sourceNode = c.sourceFile == 0 ? open.source : open.readOnlyNode;
        dialog.Execute(open.files, c.sourceFile, destNode, destFileIndex, sourceNode);
        EXPECT_EQ(seen, c.buttons) << c.name;
        // This depends on the source notebook alone: it is true even for the cases where the
        // clicked item disables both buttons.
        EXPECT_EQ(dialog.MoveAllowed(), c.sourceFile != 1) << c.name;
    }
}

TEST(AttachMoveDialog, MoveAndCopyNameTheChosenNode)
{
    OpenNotebooks open;
    // Move ends with mrOk and copy with mrYes, which is how the caller tells them apart. Item 6 is
    // the tab "third" in file 2; item 2 is "other" in file 0, the source notebook itself.
    const struct {
        const char* name;
        int item;
        std::function<void(TfrmAttachMove&)> press;
        int result;
        // A pointer to member, so the table names a field and open.*c.node reads the node from it.
        T_TreeNode* OpenNotebooks::*node;
        int file;
    } cases[] = {
        {"move by click", 6, [](TfrmAttachMove& d) { QTest::mouseClick(d.btnMove, Qt::LeftButton); }, vcl::mrOk,
         &OpenNotebooks::third, 2},
        {"copy by hot key", 2, [](TfrmAttachMove& d) { testsupport::PressHotKey(d, Qt::Key_C); },
         vcl::mrYes, &OpenNotebooks::other, 0},
    };
    for (const auto& c : cases) {
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmAttachMove>([&](TfrmAttachMove& d) {
            ShowActive(d);
            ClickItem(*d.TreeView1, c.item);
            c.press(d);
            return d.result();
        });
        TfrmAttachMove dialog;
        T_TreeNode* destNode = nullptr;
        int destFileIndex = -1;
        EXPECT_EQ(dialog.Execute(open.files, 0, destNode, destFileIndex, open.source), c.result) << c.name;
        EXPECT_EQ(destNode, open.*c.node) << c.name;
        EXPECT_EQ(destFileIndex, c.file) << c.name;
    }
}

TEST(AttachMoveDialog, KeysWalkTheTreeWhichNeverCollapses)
{
    OpenNotebooks open;
    testsupport::ScriptedPrompter prompter;
    std::vector<Buttons> seen;
    bool stillExpanded = false;
    prompter.AnswerDialog<TfrmAttachMove>([&](TfrmAttachMove& d) {
        ShowActive(d);
        d.TreeView1->setFocus();
        // Left and Minus normally fold an expanded item in a Qt tree view. If the first notebook
        // folded, the Down keys below would skip its tabs and the recorded states would differ.
        QTest::keyClick(d.TreeView1, Qt::Key_Left);  // on the first notebook: refused
        QTest::keyClick(d.TreeView1, Qt::Key_Minus);
        stillExpanded = d.TreeView1->Items().GetFirstNode()->Expanded();
        // The selection starts at item 0, so three steps reach items 1, 2 and 3. Reading the
        // buttons after each step shows that they follow the keyboard as well as the mouse.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(d.TreeView1, Qt::Key_Down);
            seen.push_back(Enabled(d));
        }
        QTest::mouseClick(d.btnClose, Qt::LeftButton);
        return d.result();
    });
    TfrmAttachMove dialog;
    T_TreeNode* destNode = nullptr;
    int destFileIndex = -1;
    dialog.Execute(open.files, 0, destNode, destFileIndex, open.source);
    EXPECT_TRUE(stillExpanded);
    // The source's tab, the other tab, the read-only notebook.
    EXPECT_EQ(seen, (std::vector<Buttons>{{false, false}, {true, true}, {false, false}}));
}

TEST(AttachMoveDialog, OneNotebookWithOneTabShowsOnlyTheHint)
{
    OpenNotebooks open;
    // The only tab is the source itself, so there is nothing to choose and the hint takes the
    // tree's place.
    const T_AttachMoveFiles alone{{"/notes/one.qon", false, {{"source", open.source}}}};
    testsupport::ScriptedPrompter prompter;
    bool treeHidden = false, hintShown = false;
    Buttons buttons{true, true};
    prompter.AnswerDialog<TfrmAttachMove>([&](TfrmAttachMove& d) {
        ShowActive(d);
        treeHidden = !d.TreeView1->isVisible();
        hintShown = d.pnlHint->isVisible();
        buttons = Enabled(d);
        testsupport::PressHotKey(d, Qt::Key_M);  // refused: the dialog stays open
        EXPECT_TRUE(d.isVisible());
        // Escape rejects the dialog, which gives mrCancel and leaves destNode null.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    TfrmAttachMove dialog;
    T_TreeNode* destNode = nullptr;
    int destFileIndex = -1;
    EXPECT_EQ(dialog.Execute(alone, 0, destNode, destFileIndex, open.source), vcl::mrCancel);
    EXPECT_TRUE(treeHidden);
    EXPECT_TRUE(hintShown);
    EXPECT_EQ(buttons, (Buttons{false, false}));
    EXPECT_EQ(destNode, nullptr);
}

TEST(AttachMoveDialog, ShownAgainTheTreeIsBuiltAfresh)
{
    OpenNotebooks open;
    testsupport::ScriptedPrompter prompter;
    std::string second;
    bool treeShownAgain = false;
    // Answers are used in the order they are queued, one for each Execute. The first run has a
    // single tab and so hides the tree, which the second must bring back.
    prompter.AnswerDialog<TfrmAttachMove>([](TfrmAttachMove&) { return vcl::mrCancel; });
    prompter.AnswerDialog<TfrmAttachMove>([&](TfrmAttachMove& d) {
        second = Describe(*d.TreeView1);
        // isHidden reads the widget's own flag, whereas isVisible would also need the dialog
        // window to be on screen, and this callback does not call ShowActive.
        treeShownAgain = !d.TreeView1->isHidden() && d.pnlHint->isHidden();
        return vcl::mrCancel;
    });
    TfrmAttachMove dialog;
    T_TreeNode* destNode = nullptr;
    int destFileIndex = -1;
    dialog.Execute({{"/a.qon", false, {{"source", open.source}}}}, 0, destNode, destFileIndex, open.source);
    dialog.Execute({{"/a.qon", false, {{"source", open.source}, {"other", open.other}}}}, 0, destNode, destFileIndex,
                   open.source);
    // Items left over from the first run would show up here as a second "a.qon".
    EXPECT_EQ(second, "a.qon 0 +\n  source 2 cut\n  other 2\n");
    EXPECT_TRUE(treeShownAgain);
}
