/*
 * Checks vcl::TTreeView, a Qt view that shows a TTreeNodes container through an item model. The
 * tests change the nodes, the view or its simulated mouse and keyboard input, then compare the
 * sides that must agree: nodes, model rows, selection, expansion and painted pixels. The fixture
 * shows a small tree with its root open and records each OnChange in a list, which tests clear
 * once their setup has added to it. DisplayRect gives an empty rectangle for a node under a
 * collapsed one, so branches are opened before a test clicks inside them.
 */
#include "platform/vcl/ui/TreeView.h"

#include "platform/win/Clock.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

using vcl::TTreeNode;

// r( a( a1 a2 ) b c )
struct Sample {
    explicit Sample(vcl::TTreeNodes& nodes)
        : r(nodes.AddChild(nullptr, "r")), a(nodes.AddChild(r, "a")), a1(nodes.AddChild(a, "a1")),
          a2(nodes.AddChild(a, "a2")), b(nodes.AddChild(r, "b")), c(nodes.AddChild(r, "c"))
    {
    }
    // The declaration order is the order of initialisation, so a parent must stand before its
    // children: a needs r, and a1 and a2 need a.
    TTreeNode *r, *a, *a1, *a2, *b, *c;
};

class TreeViewTest : public testing::Test {
protected:
    TreeViewTest() : s(view.Items())
    {
        view.resize(240, 200);
        view.show();
        // Only r is opened: the rows in sight are r, a, b and c, and tests that need a1 or a2 on
        // screen open a themselves.
        s.r->SetExpanded(true);
        // Connected last, so that building the tree puts nothing into changes.
        view.OnChange = [this](vcl::TTreeView*, TTreeNode* n) { changes.push_back(n); };
    }

    // In viewport coordinates, as mouseClick on the viewport expects. The point is of use only for
    // a node whose row is in view.
    QPoint CenterOf(const TTreeNode* node) const { return view.DisplayRect(node, true).center(); }

    // Must stay above s, whose constructor adds its nodes to this view's container.
    vcl::TTreeView view;
    Sample s;
    std::vector<TTreeNode*> changes;
};

// The model shows exactly the nodes, and the view's expanded rows are the expanded nodes.
void ExpectMirrors(const vcl::TTreeView& view)
{
    const QAbstractItemModel* model = view.model();
    // A stack of its own replaces recursion, so depth is no concern. The invalid index paired with
    // a null node stands for the hidden root, whose children are the top-level nodes.
    std::vector<std::pair<QModelIndex, const TTreeNode*>> pending{{QModelIndex(), nullptr}};
    int seen = 0;
    while (!pending.empty()) {
        // Copied by value, since pop_back() destroys the element on the next line.
        const auto [index, node] = pending.back();
        pending.pop_back();
        const int count = node ? node->Count() : view.Items().TopCount();
        ASSERT_EQ(model->rowCount(index), count);
        for (int i = 0; i < count; ++i) {
            const QModelIndex child = model->index(i, 0, index);
            const TTreeNode* expected = node ? node->Item(i) : view.Items().TopItem(i);
            ASSERT_EQ(view.NodeFromIndex(child), expected);
            ASSERT_EQ(model->parent(child), index);
            // A node may be marked expanded without having children, and the view has no rows to
            // open for it, so leaves are not compared.
            if (expected->HasChildren()) {
                ASSERT_EQ(view.isExpanded(child), expected->Expanded()) << expected->Text();
            }
            pending.emplace_back(child, expected);
            ++seen;
        }
    }
    // The walk went through the model's rows, so an equal count shows that no node of the
    // container was left out.
    ASSERT_EQ(seen, view.Items().Count());
}

TEST(TreeViewModel, StaysConsistentUnderRandomChanges)
{
    // Static because the message handler is a plain function pointer, so its lambda can capture
    // nothing. It is cleared for the case that the test runs more than once in a process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << text;
        });
    {
        // The view and the model tester live in a block of their own, so that warnings given while
        // they are destroyed are still collected.
        vcl::TTreeView view;
        view.resize(200, 300);
        view.show();
        // In this mode the tester reports a broken model rule as a Qt warning, which the handler
        // above collects for the check at the end.
        QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        vcl::TTreeNodes& nodes = view.Items();
        // The fixed seed repeats the same sequence of steps on every run with the same standard
        // library, so a failure can be reproduced.
        std::mt19937 random(20240611);
        const auto pick = [&](int size) { return std::uniform_int_distribution<int>(0, size - 1)(random); };
        // The check for an empty container is needed, because pick(0) would ask for the range 0 to
        // -1, which the distribution does not allow.
        const auto anyNode = [&]() { return nodes.Count() ? nodes.Item(pick(nodes.Count())) : nullptr; };
        int serial = 0;
        const auto step = [&](int op) {
            TTreeNode* n = anyNode();
            switch (op) {
            case 0:
            case 1:
            case 2:
                // Three times in four the new node goes under a random node, otherwise to the top
                // level. In an empty tree n is null and the top level is the only place.
                nodes.AddChild(pick(4) ? n : nullptr, "n" + std::to_string(++serial));
                break;
            case 3:
                if (n)
                    nodes.Insert(n, "i" + std::to_string(++serial));
                break;
            case 4:
                // Deletes only while more than three nodes exist, which lets the tree grow. A
                // deletion takes the whole subtree, so the tree can still become empty.
                if (n && nodes.Count() > 3)
                    n->Delete();
                break;
            case 5:
            case 6:
                // One time in five there is no destination. Otherwise it may be n itself or a node
                // below it, which MoveTo has to leave without effect.
                if (n)
                    n->MoveTo(pick(5) ? anyNode() : nullptr, static_cast<vcl::TNodeAttachMode>(pick(5)));
                break;
            case 7:
                if (n)
                    n->SetExpanded(!n->Expanded());
                break;
            case 8:
                if (n)
                    n->AlphaSort(pick(2) == 0);
                break;
            case 9:
                if (n)
                    n->SetText(std::to_string(pick(100)));
                break;
            case 10:
                view.SetSelected(n);
                break;
            default:
                if (n)
                    view.Select(n, true);
                break;
            }
        };
        view.SetMultiSelect(true);
        for (int round = 0; round < 1500; ++round) {
            // The value 12 stands for a bulk update, but only in every tenth round. In the others
            // op % 12 turns it into 0, an ordinary addition.
            const int op = pick(13);
            if (op == 12 && round % 10 == 0) {
                nodes.BeginUpdate();
                for (int i = 0; i < 20; ++i)
                    step(pick(12));
                // While an update is open the model shows no rows at all, whatever the twenty
                // steps did. EndUpdate brings them back, and ExpectMirrors below compares the
                // result.
                EXPECT_EQ(view.model()->rowCount(), 0);
                nodes.EndUpdate();
            } else if (round == 700) {
                nodes.Clear();
            } else {
                step(op % 12);
            }
            ExpectMirrors(view);
            // A failed ASSERT leaves only ExpectMirrors itself, so the loop has to ask for the
            // failure to stop at the first bad round.
            if (HasFatalFailure())
                break;
            // The selected node may have been deleted, moved or hidden by the step. Whatever is
            // selected now must be a node of this container and also the view's current row.
            if (TTreeNode* selected = view.Selected()) {
                ASSERT_EQ(selected->Owner(), &nodes);
                ASSERT_EQ(view.NodeFromIndex(view.currentIndex()), selected);
            }
            // Painting reads the nodes through the view as well, so it is done now and then on
            // whatever state the steps have left.
            if (round % 50 == 0)
                view.repaint();
        }
    }
    // The handler is global to the process, so the previous one goes back before other tests run.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(TreeViewTest, ChangeNoticeComesAtOnceOrOnceAfterTheDelay)
{
    // Without a delay the notice arrives inside SetSelected, so it can be checked on the next
    // line.
    view.SetSelected(s.a);
    EXPECT_EQ(changes, std::vector<TTreeNode*>{s.a});
    changes.clear();
    win::TFakeClock clock;
    view.SetChangeDelay(30);
    view.SetSelected(s.b);
    clock.Advance(20);
    view.SetSelected(s.c);  // a burst gives one notice, a whole delay after its last change
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(view.Selected(), s.c);
    // On the fake clock b was selected at 0 and c at 20, so the delay of 30 ends at 50. At 49
    // nothing may have come yet, not even the notice for b that would have been due at 30.
    clock.Advance(29);
    EXPECT_TRUE(changes.empty());
    clock.Advance(1);
    EXPECT_EQ(changes, std::vector<TTreeNode*>{s.c});
    clock.Advance(1000);
    EXPECT_EQ(changes.size(), 1u);

    changes.clear();
    view.SetChangeDelay(0);
    // Clearing removes the selected node, which is told once, with null as the new selection.
    view.Items().Clear();
    EXPECT_EQ(view.Selected(), nullptr);
    EXPECT_EQ(changes, std::vector<TTreeNode*>{nullptr});
}

TEST_F(TreeViewTest, ChangingCanBeRefusedFromProgramAndMouse)
{
    view.SetSelected(s.a);
    changes.clear();
    view.OnChanging = [this](vcl::TTreeView*, TTreeNode* n, bool& allow) { allow = n != s.b; };
    view.SetSelected(s.b);
    EXPECT_EQ(view.Selected(), s.a);
    // The same refusal by the mouse, where Qt's own selection handling takes part: both Selected()
    // and the set of selected nodes must still say a afterwards.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(s.b));
    EXPECT_EQ(view.Selected(), s.a);
    EXPECT_FALSE(view.IsSelected(s.b));
    EXPECT_TRUE(view.IsSelected(s.a));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(s.c));
    EXPECT_EQ(view.Selected(), s.c);
    // The two refused attempts left no trace here, because OnChange is told only of a change that
    // took place.
    EXPECT_EQ(changes, std::vector<TTreeNode*>{s.c});
}

// A click tells the change once the clicked node is selected: the handler reads the selection
// the user made, with one node or with several.
TEST_F(TreeViewTest, AClickedNodeIsSelectedWhenTheChangeIsTold)
{
    struct Case {
        bool multiSelect;
        Qt::KeyboardModifiers modifiers;
        int selectionCount;
    };
    // Holds what the handler itself read at the time of the notice: whether the node was selected,
    // and how many were. Checking after the click would miss a notice that came too early.
    std::vector<std::pair<bool, int>> told;
    view.OnChange = [&told](vcl::TTreeView* v, TTreeNode* n) { told.emplace_back(v->IsSelected(n), v->SelectionCount()); };
    for (const auto& [multiSelect, modifiers, selectionCount] :
         {Case{false, Qt::NoModifier, 1}, Case{true, Qt::NoModifier, 1}, Case{true, Qt::ControlModifier, 2}}) {
        view.SetMultiSelect(multiSelect);
        // Each case starts from a alone. A plain click then leaves only b selected, and with Ctrl
        // b joins a, which makes two.
        view.SetSelected(s.a);
        told.clear();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, CenterOf(s.b));
        EXPECT_EQ(view.Selected(), s.b) << multiSelect;
        EXPECT_EQ(told, (std::vector<std::pair<bool, int>>{{true, selectionCount}})) << multiSelect << " " << modifiers;
    }
    // The handler refers to the local told, which is gone before the view is destroyed, so it is
    // taken off here.
    view.OnChange = nullptr;
}

// With AutoExpand a click expands the node and collapses the one left, unless that one holds
// the new node or Ctrl is held; without it a click expands nothing.
TEST_F(TreeViewTest, AutoExpandOpensTheSelectedBranchAndClosesTheOneLeft)
{
    TTreeNode* b1 = view.Items().AddChild(s.b, "b1");
    // The rows build on each other: each click starts from the selection and the open branches the
    // row before it left, so their order matters.
    const struct {
        bool autoExpand;
        TTreeNode* clicked;
        Qt::KeyboardModifiers modifiers;
        bool aExpanded;
        bool bExpanded;
    } steps[] = {
        {false, s.a, Qt::NoModifier, false, false},
        {true, s.b, Qt::NoModifier, false, true},
        {true, b1, Qt::NoModifier, false, true},  // b holds b1: it stays open
        {true, s.a, Qt::NoModifier, true, true},  // b1 is left, not b
        {true, s.b, Qt::ControlModifier, true, true},
        {true, s.c, Qt::NoModifier, true, false},
    };
    // Starting on c makes the first click on a a real change of selection, and c has no branch
    // that could close.
    view.SetSelected(s.c);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.clicked->Text());
        view.SetAutoExpand(step.autoExpand);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, step.modifiers, CenterOf(step.clicked));
        ASSERT_EQ(view.Selected(), step.clicked);
        EXPECT_EQ(s.a->Expanded(), step.aExpanded);
        EXPECT_EQ(s.b->Expanded(), step.bExpanded);
    }

    // A press whose release never reaches the tree closes nothing at a later, unrelated click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(s.a));
    ASSERT_TRUE(s.a->Expanded());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, CenterOf(s.b));  // a is left
    // This press finds b already selected and leaves no node behind, so the collapse still pending
    // for a from the lost click must not happen.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(s.b));
    ASSERT_EQ(view.Selected(), s.b);
    EXPECT_TRUE(s.a->Expanded()) << "a collapsed by the second press";
}

TEST_F(TreeViewTest, ExpandedStateFollowsBothWays)
{
    const QModelIndex a = view.NodeIndex(s.a);
    s.a->SetExpanded(true);
    EXPECT_TRUE(view.isExpanded(a));
    // Collapsing on the Qt side has to reach the node, just as SetExpanded on the node reached the
    // view above.
    view.collapse(a);
    EXPECT_FALSE(s.a->Expanded());
    view.OnExpanding = [](vcl::TTreeView*, TTreeNode*, bool& allow) { allow = false; };
    view.expand(a);  // as a click on the button would
    EXPECT_FALSE(s.a->Expanded());
    EXPECT_FALSE(view.isExpanded(a));
    // The refusal holds for the program's own call too, not only for the view's expand().
    s.a->SetExpanded(true);
    EXPECT_FALSE(s.a->Expanded());
}

TEST_F(TreeViewTest, DeletingTheSelectionSelectsASuccessor)
{
    struct Case {
        const char* name;
        // Pointers to members let a row name a node of the Sample, which is built anew for each
        // row inside the loop.
        TTreeNode* Sample::*selected;
        TTreeNode* Sample::*deleted;
        TTreeNode* Sample::*successor;
    };
    const Case cases[] = {
        {"the next sibling", &Sample::a, &Sample::a, &Sample::b},
        {"the previous sibling of a last node", &Sample::c, &Sample::c, &Sample::b},
        {"the parent of an only child", &Sample::a1, &Sample::a1, &Sample::a},
        {"a node deep in the deleted subtree", &Sample::a2, &Sample::a, &Sample::b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vcl::TTreeView tree;
        tree.resize(200, 200);
        tree.show();
        Sample t(tree.Items());
        // The row about an only child needs a1 without its sibling. This happens before the
        // handlers are set, so that the deletion is not recorded.
        if (c.selected == &Sample::a1)
            t.a2->Delete();
        t.r->SetExpanded(true);
        t.a->SetExpanded(true);
        // Selected before OnChange is connected, so seen holds only what the deletion causes.
        tree.SetSelected(t.*c.selected);
        std::vector<std::string> notices;
        tree.OnDeletion = [&notices](vcl::TTreeView*, TTreeNode* n) { notices.push_back(n->Text()); };
        std::vector<TTreeNode*> seen;
        tree.OnChange = [&seen](vcl::TTreeView*, TTreeNode* n) { seen.push_back(n); };
        (t.*c.deleted)->Delete();
        EXPECT_EQ(tree.Selected(), t.*c.successor);
        // Exactly one notice, and it names the final successor. In the last row a2 goes with its
        // parent a, and the choice falls on b, the next sibling of the deleted node, not of the
        // selected one.
        EXPECT_EQ(seen, std::vector<TTreeNode*>{t.*c.successor});
        EXPECT_EQ(tree.NodeFromIndex(tree.currentIndex()), t.*c.successor);
        if (c.deleted == &Sample::a) {
            EXPECT_EQ(notices, (std::vector<std::string>{"a1", "a2", "a"}));  // children first
        }
    }
}

TEST_F(TreeViewTest, BulkUpdateRebuildsOnceAndKeepsSelectionAndExpansion)
{
    view.SetMultiSelect(true);
    s.a->SetExpanded(true);
    view.SetSelected(s.b);
    view.Select(s.c, true);
    // Everything up to EndUpdate happens while the model shows no rows, so selection and expansion
    // must be kept by the nodes and the view, not by model indexes.
    view.Items().BeginUpdate();
    for (int i = 0; i < 100; ++i)
        view.Items().AddChild(s.c, "x" + std::to_string(i));
    s.c->SetExpanded(true);
    s.b->Delete();  // the selection moves on to c
    EXPECT_EQ(view.model()->rowCount(), 0);
    view.Items().EndUpdate();
    ExpectMirrors(view);
    EXPECT_EQ(view.Selected(), s.c);
    // Both b and c were selected. With b deleted only c may remain, and it must not be listed
    // twice.
    EXPECT_EQ(view.Selections(), std::vector<TTreeNode*>{s.c});
    // The node a was opened before the update and c during it. Both must be open in the view once
    // the rows are back.
    EXPECT_TRUE(view.isExpanded(view.NodeIndex(s.a)));
    EXPECT_TRUE(view.isExpanded(view.NodeIndex(s.c)));
}

TEST_F(TreeViewTest, AddedIsToldOfEveryNewNode)
{
    struct Counting : vcl::TTreeView {
        std::vector<std::string> added;
        // Takes the place of the view's own Added, so the list shows exactly which nodes were told
        // and in which order.
        void Added(TTreeNode* n) override { added.push_back(n->Text()); }
    } tree;
    // The x is added inside an update and y outside it, since the model's rows are handled
    // differently in the two cases and Added must come in both.
    tree.Items().BeginUpdate();
    TTreeNode* x = tree.Items().AddChild(nullptr, "x");
    tree.Items().EndUpdate();
    tree.Items().AddChildFirst(x, "y");
    x->MoveTo(nullptr, vcl::TNodeAttachMode::naAdd);  // a move adds nothing
    EXPECT_EQ(tree.added, (std::vector<std::string>{"x", "y"}));
}

TEST_F(TreeViewTest, MultiSelectionInTreeOrderAndSiblingsOnly)
{
    view.SetMultiSelect(true);
    s.a->SetExpanded(true);
    // Selected in the order c, a1, b. Selections() still answers in tree order, while Selected()
    // stays at c, because adding to the selection does not change the main node.
    view.SetSelected(s.c);
    view.Select(s.a1, true);
    view.Select(s.b, true);
    EXPECT_EQ(view.Selections(), (std::vector<TTreeNode*>{s.a1, s.b, s.c}));
    EXPECT_EQ(view.SelectionCount(), 3);
    EXPECT_EQ(view.Selected(), s.c);
    // With true, the main node c is kept and the others are dropped.
    view.ClearSelection(true);
    EXPECT_EQ(view.Selections(), std::vector<TTreeNode*>{s.c});

    view.SetSiblingOnlySelect(true);
    view.SetSelected(s.a1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, CenterOf(s.a2));
    EXPECT_EQ(view.Selections(), (std::vector<TTreeNode*>{s.a1, s.a2}));
    EXPECT_EQ(view.SelectionModifiers(), Qt::ControlModifier);
    // The parent of b is r and that of a1 and a2 is a, so b cannot join them. The click starts a
    // new selection with b, in spite of Ctrl.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, CenterOf(s.b));
    EXPECT_EQ(view.Selections(), std::vector<TTreeNode*>{s.b});
    view.SetMultiSelect(false);
    EXPECT_EQ(view.SelectionCount(), 1);
}

TEST_F(TreeViewTest, CaptionsAreEditedInPlace)
{
    struct Editing : vcl::TTreeView {
        std::vector<std::optional<std::string>> edits;
        // Records the text and passes it on, because the base class is what writes it to the node.
        // An empty optional means that the edit was cancelled.
        void Edit(TTreeNode* n, const std::optional<std::string>& text) override
        {
            edits.push_back(text);
            vcl::TTreeView::Edit(n, text);
        }
    } tree;
    tree.resize(200, 200);
    tree.show();
    Sample t(tree.Items());
    t.r->SetExpanded(true);
    // The handler gets the text by reference and may change it. The box holds "bee", Edit records
    // "bee", and the node ends up with "bee!".
    tree.OnEdited = [](vcl::TTreeView*, TTreeNode*, std::string& text) { text += "!"; };

    ASSERT_TRUE(tree.EditText(t.b));
    ASSERT_TRUE(tree.IsEditing());
    EXPECT_EQ(tree.EditBox()->text(), "b");
    tree.EditBox()->setText("bee");
    tree.EndEditing(false);
    EXPECT_FALSE(tree.IsEditing());
    EXPECT_EQ(t.b->Text(), "bee!");

    ASSERT_TRUE(tree.EditText(t.c));
    tree.EditBox()->setText("sea");
    // The true cancels: the node keeps "c", and Edit is still called, but without a text.
    tree.EndEditing(true);
    EXPECT_EQ(t.c->Text(), "c");
    ASSERT_EQ(tree.edits.size(), 2u);
    EXPECT_EQ(tree.edits[0], std::optional<std::string>("bee"));
    EXPECT_EQ(tree.edits[1], std::nullopt);

    tree.OnEditing = [&t](vcl::TTreeView*, TTreeNode* n, bool& allow) { allow = n != t.c; };
    EXPECT_FALSE(tree.EditText(t.c));
    // The handler still allows b, so this refusal comes from the read-only state alone.
    tree.SetReadOnly(true);
    EXPECT_FALSE(tree.EditText(t.b));
    EXPECT_FALSE(tree.IsEditing());
}

TEST_F(TreeViewTest, GeometryFindsNodesIconsAndCaptions)
{
    // A list with one picture of 16 by 16 pixels puts an icon beside the caption, so that the hit
    // test has a separate icon area to find.
    vcl::TCustomImageList images;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images.Add(QIcon(red));
    view.SetImages(&images);
    s.b->SetImageIndex(0);
    QApplication::processEvents();

    const QRect caption = view.DisplayRect(s.b, true);
    const QRect row = view.DisplayRect(s.b, false);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_TRUE(row.contains(caption.center()));
    EXPECT_EQ(view.GetNodeAt(caption.center().x(), caption.center().y()), s.b);
    EXPECT_EQ(view.GetHitTestInfoAt(caption.center().x(), caption.center().y()), vcl::THitTest::htOnLabel);
    // Eight pixels left of the caption falls within the 16 pixels of the icon.
    EXPECT_EQ(view.GetHitTestInfoAt(caption.left() - 8, caption.center().y()), vcl::THitTest::htOnIcon);
    EXPECT_EQ(view.GetHitTestInfoAt(caption.right() + 10, caption.center().y()), vcl::THitTest::htOnRight);
    // Only four rows are in sight, and they end well above the bottom of the pane, so this point
    // belongs to no node.
    EXPECT_EQ(view.GetHitTestInfoAt(5, view.ClientHeight() - 2), vcl::THitTest::htNowhere);
    EXPECT_EQ(view.GetNodeAt(5, view.ClientHeight() - 2), nullptr);
    EXPECT_TRUE(view.DisplayRect(s.a1, true).isEmpty());  // under a collapsed node

    // Here a is still closed. MakeVisible has to open it before a2 can have a rectangle at all.
    view.MakeVisible(s.a2);
    EXPECT_TRUE(s.a->Expanded());
    EXPECT_FALSE(view.DisplayRect(s.a2, true).isEmpty());

    TTreeNode* last = s.c;
    // Sixty more rows after c give the pane enough below it to scroll. Without them c could not be
    // brought to the top.
    for (int i = 0; i < 60; ++i)
        last = view.Items().AddChild(s.r, "n" + std::to_string(i));
    view.SetTopItem(s.c);
    EXPECT_EQ(view.TopItem(), s.c);
    view.MakeVisible(last);
    const QRect lastRect = view.DisplayRect(last, true);
    EXPECT_GE(lastRect.top(), 0);
    EXPECT_LE(lastRect.bottom(), view.ClientHeight());
    TTreeNode* top = view.TopItem();
    view.ScrollLines(-1);
    // The rows at the top are leaves by now, so the row one line higher is also the previous node
    // in pre-order.
    EXPECT_EQ(view.TopItem(), top->GetPrev());
}

// A caption wider than what its row leaves of the column is drawn cut with "…"; rows nested
// deeper than the pane shows are reached with the horizontal scroll bar, and a click on such a
// row keeps the pane where it is.
TEST_F(TreeViewTest, LongCaptionsEndInAnEllipsisAndDeepRowsScrollSideways)
{
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << "short captions need no scrolling";
    const std::string longText(200, 'x');
    TTreeNode* wide = view.Items().AddChild(nullptr, longText);
    TTreeNode* deep = s.a2;
    for (int i = 0; i < 12; ++i)
        deep = view.Items().AddChild(deep, "level " + std::to_string(i) + " " + std::string(30, 'y'));
    // Opens the whole chain below a2, whose rows make the pane scroll sideways. Going to wide next
    // and setting the bar to 0 puts the measurements below at the left end.
    view.MakeVisible(deep);
    view.MakeVisible(wide);
    view.horizontalScrollBar()->setValue(0);
    QApplication::processEvents();

    // The right edge of the column in viewport coordinates, the same ones DisplayRect uses, so the
    // two can be compared directly.
    const int columnRight = view.header()->sectionViewportPosition(0) + view.header()->sectionSize(0);
    const struct {
        TTreeNode* node;
        bool cut;
    } cases[] = {{s.b, false}, {s.a2, false}, {wide, true}};
    for (const auto& c : cases) {
        const QRect caption = view.DisplayRect(c.node, true);
        ASSERT_FALSE(caption.isEmpty()) << c.node->Text();
        const QString shown = view.ShownText(c.node);
        const QString text = QString::fromStdString(c.node->Text());
        // The drawn text must leave the padding free on both sides of the caption, hence twice the
        // constant.
        EXPECT_LE(view.fontMetrics().horizontalAdvance(shown), caption.width() - 2 * vcl::TTreeView::kCaptionPadding)
            << c.node->Text();
        EXPECT_LE(caption.right(), columnRight) << c.node->Text();
        if (c.cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // Without the ellipsis, the last character, what is shown must be a true beginning of
            // the caption.
            EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, text);
        }
    }

    QScrollBar* bar = view.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the deep rows cannot be scrolled to";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QRect deepCaption = view.DisplayRect(deep, true);
    EXPECT_GE(deepCaption.left(), 0);
    EXPECT_LT(deepCaption.left(), view.viewport()->width());
    // In sight now, the deep caption shows its start, cut with "…" at the pane's edge at most.
    const QString deepShown = view.ShownText(deep);
    EXPECT_LE(deepCaption.right(), view.viewport()->width());
    EXPECT_TRUE(deepShown == QString::fromStdString(deep->Text()) || deepShown.endsWith(QChar(0x2026)))
        << deepShown.toStdString();
    // At least one letter must stand before the ellipsis. A bare "…" would pass the checks above
    // but tell the user nothing.
    EXPECT_GE(deepShown.size(), 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, deepCaption.center());
    QApplication::processEvents();
    EXPECT_EQ(view.Selected(), deep);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the click moved the pane sideways";
}

// The middle of the scroll bar's arrow `arrow` (SC_ScrollBarAddLine or SC_ScrollBarSubLine).
QPoint ArrowOf(const QScrollBar& bar, QStyle::SubControl arrow)
{
    // QScrollBar's own initStyleOption is protected, so the option is filled here by hand. The
    // style places the arrows from these values, and the result is in the bar's coordinates.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    // The style expects this flag for a horizontal bar, and initFrom() does not set it from the
    // orientation.
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).center();
}

// Rows nested deeper than the pane is wide draw their titles whole beyond its edge, for the
// horizontal scroll bar to bring into view, and what a row draws does not depend on where the
// pane stands sideways: scrolling moves what is drawn and paints only the strip that comes into
// view, so a row drawn otherwise at another position would show old and new text side by side.
TEST_F(TreeViewTest, DeepTitlesAreDrawnWholeAndScrollingSidewaysRepaintsThemAlike)
{
    std::vector<TTreeNode*> chain;
    // Each new node becomes the parent of the next, ten levels from "level 0 title" under a2 down
    // to "level 9 title".
    for (TTreeNode* parent = s.a2; chain.size() < 10; parent = chain.back())
        chain.push_back(view.Items().AddChild(parent, "level " + std::to_string(chain.size()) + " title"));
    view.MakeVisible(chain.back());
    QScrollBar* bar = view.horizontalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0) << "the deep rows cannot be scrolled to";
    const QString deepest = QString::fromStdString(chain.back()->Text());
    // Makes sure of the premise: at position 0 the deepest title reaches past the right edge. If
    // it fitted, drawing it whole would prove nothing.
    ASSERT_GT(view.DisplayRect(chain.back(), true).left() + view.fontMetrics().horizontalAdvance(deepest),
              view.viewport()->width())
        << "no title reaches past the pane";

    for (const int value : {0, bar->maximum() / 3, bar->maximum()}) {
        bar->setValue(value);
        QApplication::processEvents();
        for (const TTreeNode* node : chain)
            EXPECT_EQ(view.ShownText(node).toStdString(), node->Text()) << "at " << value;
    }

    // The scroll bar's arrows, clicked as a user does: what the pane shows then is what a paint
    // of the whole pane draws.
    const auto shown = [this] {
        // Reads the pixels from the screen. Grabbing the widget would paint it afresh and hide a
        // strip left over from scrolling.
        const QPoint origin = view.viewport()->mapTo(view.window(), QPoint(0, 0));
        return view.screen()->grabWindow(view.window()->winId(), origin.x(), origin.y(), view.viewport()->width(),
                                         view.viewport()->height()).toImage();
    };
    // From the right end: the left arrow, then the right one.
    for (const bool right : {false, true}) {
        // The loop above left the bar at its maximum, where the right arrow could not move it. The
        // left arrow therefore goes first and makes room for the right one.
        const int before = bar->value();
        const QPoint arrow = ArrowOf(*bar, right ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
        QTest::mouseClick(bar, Qt::LeftButton, {}, arrow);
        QApplication::processEvents();
        ASSERT_NE(bar->value(), before) << "the arrow did not scroll";
        // Taken before repaint(), which paints at once. Taken later, both pictures would show the
        // fresh paint.
        const QImage scrolled = shown();
        view.viewport()->repaint();
        EXPECT_EQ(scrolled, shown()) << "the pane at " << bar->value() << " differs from a fresh paint";
    }
}

// The column is fitted to the rows around those in view (a tree of thousands of open rows is
// not measured whole); rows that scrolling brings into view from far below widen it as needed.
TEST_F(TreeViewTest, DeepTitlesFarDownTheTreeAreDrawnWholeOnceScrolledTo)
{
    for (int i = 0; i < 3000; ++i)
        view.Items().AddChild(s.c, "row " + std::to_string(i));
    s.c->SetExpanded(true);
    std::vector<TTreeNode*> chain;
    // The chain hangs from the last of the 3000 rows, so it lies as far as possible from the rows
    // first in view.
    for (TTreeNode* parent = s.c->Item(2999); chain.size() < 10; parent = chain.back())
        chain.push_back(view.Items().AddChild(parent, "level " + std::to_string(chain.size()) + " title"));
    s.c->Item(2999)->SetExpanded(true);
    for (TTreeNode* node : chain)
        node->SetExpanded(true);
    // Back to the top with everything open already, so that from here on only scrolling brings the
    // deep rows near.
    view.SetTopItem(s.r);
    QApplication::processEvents();
    // Down to the deepest row, a page at a time, as the scroll bar's groove takes the user there.
    QScrollBar* bar = view.verticalScrollBar();
    const auto inView = [&] {
        const QRect row = view.visualRect(view.NodeIndex(chain.back()));
        // Both edges of the row must lie inside the pane; a row cut off at the bottom does not
        // count yet.
        return row.top() >= 0 && row.bottom() < view.viewport()->height();
    };
    // Stops at the end of the bar as well, so a row that never comes into view fails the assertion
    // below and does not loop for ever.
    while (!inView() && bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QApplication::processEvents();
    }
    ASSERT_TRUE(inView());
    for (const TTreeNode* node : chain)
        EXPECT_EQ(view.ShownText(node).toStdString(), node->Text());
}

TEST_F(TreeViewTest, DrawingHookSetsColoursAndSelectionLooks)
{
    view.SetHideSelection(false);  // the window has no focus here
    view.SetSelected(s.c);
    // The hook is called for each painted node with the look already worked out. It checks
    // Selected, and its change to BackColor must show in the grabbed picture.
    view.OnCustomDrawItem = [this](vcl::TTreeView*, TTreeNode* n, vcl::TTreeItemDraw& draw) {
        if (n == s.b)
            draw.BackColor = Qt::green;
        if (n == s.c)
            EXPECT_TRUE(draw.Selected);
        else
            EXPECT_FALSE(draw.Selected);
    };
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(view.DisplayRect(s.b, true).topLeft() + QPoint(1, 1)), QColor(Qt::green));

    // While a drop target is shown, only it looks selected.
    view.SetDropTarget(s.a);
    EXPECT_TRUE(s.a->DropTarget());
    // The node c is still selected, but must now be reported as unselected, and a as selected, for
    // as long as it is the drop target.
    view.OnCustomDrawItem = [this](vcl::TTreeView*, TTreeNode* n, vcl::TTreeItemDraw& draw) {
        EXPECT_EQ(draw.Selected, n == s.a) << n->Text();
    };
    // The picture is not used; grabbing it makes the view paint, which runs the checks in the
    // hook.
    view.viewport()->grab();
    view.SetDropTarget(nullptr);
    EXPECT_FALSE(s.a->DropTarget());
}

// A selected node is painted once: its caption in the palette's highlight for the focus state
// (active with the focus, inactive without), its indentation, branch and icon area untouched,
// and no dotted frame around the caption after a click.
TEST_F(TreeViewTest, SelectionIsPaintedOnceOverTheCaptionInTheFocusStatesColours)
{
    vcl::TCustomImageList images;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images.Add(QIcon(red));
    view.SetImages(&images);
    view.SetHideSelection(false);
    s.a->SetExpanded(true);
    s.a1->SetImageIndex(0);
    s.a1->SetSelectedIndex(0);
    // A second window is needed to take the activation away, so that the tree can be painted in
    // its inactive state.
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Focus given by the mouse and a click on a1 is the case in which a style might draw its
    // dotted frame.
    view.setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(s.a1));
    ASSERT_EQ(view.Selected(), s.a1);
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused);
        QWidget* focus = focused ? static_cast<QWidget*>(&view) : &other;
        focus->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(focus));
        focus->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(view.hasFocus(), focused);

        const QImage image = view.viewport()->grab().toImage();
        const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
        const QColor highlight = view.palette().color(group, QPalette::Highlight);
        const QColor base = view.palette().color(QPalette::Active, QPalette::Base);
        const QRect caption = view.DisplayRect(s.a1, true);
        // With an icon 16 pixels wide, left - 21 lies beyond its far side and left - 1 in the gap
        // next to the caption. Both must keep the base colour, since the highlight covers the
        // caption only.
        const int y = caption.center().y();
        // The caption, its edges included: no frame drawn over them.
        for (const QPoint p : {caption.topLeft(), caption.topRight(), caption.bottomLeft(), caption.bottomRight(),
                               QPoint(caption.center().x(), caption.top()), QPoint(caption.left() + 1, caption.bottom()),
                               QPoint(caption.left() + 2, caption.bottom())})
            EXPECT_EQ(image.pixelColor(p), highlight) << p.x() << "," << p.y();
        // Left of the icon (indentation and branches) and between the icon and the caption.
        for (const int x : {1, caption.left() - 21, caption.left() - 1})
            EXPECT_EQ(image.pixelColor(x, y), base) << x;
    }
}

TEST_F(TreeViewTest, KeyPressNoticeMaySwallowTheKey)
{
    view.SetSelected(s.a);
    std::vector<int> keys;
    // The key is passed by reference, and setting it to 0 swallows it. The handler notes the value
    // first, so a swallowed key is still recorded.
    view.OnKeyPress = [&keys](vcl::TTreeView*, char& key) {
        keys.push_back(key);
        if (key == 27)
            key = 0;
    };
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_X);
    QTest::keyClick(&view, Qt::Key_Down);  // no character
    EXPECT_EQ(keys, (std::vector<int>{27, 'x'}));
    // Down carries no character, so it is not in the list, but it still moves the selection. With
    // a closed, the row below it is b.
    EXPECT_EQ(view.Selected(), s.b);
}

TEST_F(TreeViewTest, InsertMarkIsDrawnInItsColour)
{
    view.SetInsertMarkColor(vcl::clRed);
    // With false the mark goes before the node, along the top edge of its row; with true it goes
    // after it, along the bottom edge. The pixels are read there.
    view.SetInsertMark(s.b, false);
    QImage image = view.viewport()->grab().toImage();
    const QRect row = view.DisplayRect(s.b, true);
    EXPECT_EQ(image.pixelColor(row.left() + 2, row.top()), QColor(Qt::red));
    view.SetInsertMark(s.b, true);
    image = view.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(row.left() + 2, row.top() + row.height() - 1), QColor(Qt::red));
    // The mark refers to a node, so deleting that node has to clear it; otherwise the view would
    // keep a pointer to a node that is gone.
    s.b->Delete();
    EXPECT_EQ(view.InsertMarkNode(), nullptr);
}

} // namespace
