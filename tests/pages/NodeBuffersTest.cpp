// The node copy and cut buffers over three real pages: pastes into the same and other notebooks,
// the position question, and buffers kept valid while nodes and notebooks go.

#include "dialogs/AttachMove.h"
#include "dialogs/NodeChoices.h"
#include "dialogs/PastePos.h"
#include "pages/AttachListView.h"
#include "pages/NodeBuffers.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/AscCrypt.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"
#include "PageHarness.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::PageHarness;

namespace {

// The file-tab control as far as the buffers see it.
class TestPages : public T_NodeBufferPages {
public:
    // Harnesses without a page are left out, so a notebook that a case closes while its harness
    // lives on is no longer offered to the buffers as open.
    std::vector<TfraPage*> OpenPages() const override
    {
        std::vector<TfraPage*> open;
        for (PageHarness* p : pages)
            if (p->page)
                open.push_back(p->page);
        return open;
    }
    // Null in two situations: no harness is active, or the active one has no page.
    TfraPage* ActivePage() const override { return active ? active->page : nullptr; }
    // The page is matched by address. A page that belongs to none of the harnesses leaves the
    // active one as it was.
    void ActivatePage(TfraPage& page) override
    {
        for (PageHarness* p : pages)
            if (p->page == &page)
                active = p;
    }

    // Not owned: the fixture's x, y and z own the harnesses. One that is destroyed has to be taken
    // out of this list and out of `active` first, since both are read whenever the buffers ask for
    // pages.
    std::vector<PageHarness*> pages;
    PageHarness* active = nullptr;
};

// Notebook X: X( A( A1( A1x ) ) B C ); notebook Y: Y( P( P1 ) Q ); notebook Z: Z( S ).
class BuffersFixture : public testing::Test {
protected:
    void SetUp() override
    {
        settings.Load();
        // The buffers report here which node the find engine must let go of. Titles are recorded
        // rather than pointers, because the node may be gone by the time a test looks; a null node
        // is recorded as "-".
        pages.ForgetFindNode = [this](T_TreeNode* node) { forgotten.push_back(node ? node->Text() : "-"); };
        // Pastes leave the selection alone unless a test turns this on, as
        // CutAcrossNotebooksMovesTheSubtrees does.
        pastePos.SetSelectInserted(false);
        Build();
    }
    // Three fresh notebooks, for each case of a table.
    void Build()
    {
        // The buffers may still point at nodes of the previous round's trees, which are destroyed
        // when the new harnesses are assigned below. They have to be emptied while those nodes
        // exist.
        buffers.ClearBuffers();
        const std::string folder = temp.path().toStdString();
        x = std::make_unique<PageHarness>(settings, folder, "X");
        y = std::make_unique<PageHarness>(settings, folder, "Y");
        z = std::make_unique<PageHarness>(settings, folder, "Z");
        // Parents are found by title, so each one stands before its children. The first element
        // spells out std::pair to fix the type of the whole list; the bare braces after it then
        // convert.
        for (auto [title, parent] : {std::pair{"A", "X"}, {"A1", "A"}, {"A1x", "A1"}, {"B", "X"}, {"C", "X"}})
            x->Add(title, parent);
        for (auto [title, parent] : {std::pair{"P", "Y"}, {"P1", "P"}, {"Q", "Y"}})
            y->Add(title, parent);
        z->Add("S", "Z");
        // From here the page list names the new harnesses. It has to be filled before the loop
        // below, which binds the pages through it.
        pages.pages = {x.get(), y.get(), z.get()};
        pages.active = x.get();
        for (PageHarness* p : pages.pages) {
            buffers.BindPage(*p->page);
            p->Tree().SelectNode(p->Tree().Items().GetFirstNode());
        }
        Settle();
        // Adding nodes and selecting them may mark a page modified. The flag is cleared after
        // Settle, when what the set-up left pending has run, so that a later Modified() speaks of
        // the paste alone.
        for (PageHarness* p : pages.pages)
            p->page->SetState(TfraPage::kStateModified, false);
        // Whatever the set-up reported is dropped, so a test can compare the whole list with what
        // its own action caused.
        forgotten.clear();
    }

    void Settle() { testsupport::SettleWidgets(clock); }
    // Selects the nodes (several: siblings, as Ctrl+click does) and copies or cuts them.
    void Take(PageHarness& p, std::vector<std::string> titles, bool cut)
    {
        // The first title replaces the old selection and the others are added to it, so `titles`
        // must not be empty. at() throws for a title the harness doesn't know instead of inserting
        // a null node.
        p.Tree().SelectNode(p.n.at(titles.front()));
        Settle();
        for (size_t i = 1; i < titles.size(); ++i)
            p.Tree().Select(p.n.at(titles[i]), true);
        if (cut)
            buffers.CutNodes(*p.page);
        else
            buffers.CopyNodes(*p.page);
        // The count is of the nodes taken, not of what hangs below them: taking A gives 1 although
        // A1 and A1x go with it.
        EXPECT_EQ(cut ? buffers.GetCutCount() : buffers.GetCopiedCount(), static_cast<int>(titles.size()));
    }
    // Walks the whole tree, children included, and stops at the first node that has the cut look.
    static bool AnyCut(PageHarness& p)
    {
        for (vcl::TTreeNode* n = p.Tree().Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Cut())
                return true;
        return false;
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    // Takes the screen declared above it, so the two must keep this order; being destroyed in
    // reverse order, the scope ends before its screen does.
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    std::unique_ptr<PageHarness> x, y, z;
    TestPages pages;
    TfrmPastePos pastePos;
    TfrmAttachMove attachMove;
    // Declared after the pages and dialogs it is constructed with, so they exist before it and
    // outlive it. The harnesses are declared earlier as well, so the trees are still there when
    // the buffers are destroyed.
    T_NodeBuffers buffers{pages, pastePos, attachMove};
    std::vector<std::string> forgotten;
};

TEST_F(BuffersFixture, CopiedNodesGoWhereThePositionSaysAndTheBufferStays)
{
    struct Case {
        const char* name;
        const char* target;
        int position;
        const char* shape;  // of Y afterwards
    };
    // Shapes show children in parentheses after their parent. B and C keep their order at each
    // position: as first children of P they give P(B C P1), not P(C B P1). The root has to stay
    // the single top node, so before or after it means becoming its first or last children.
    const Case cases[] = {
        {"before", "Q", kPasteBefore, "Y(P(P1) B C Q)"},
        {"after", "P", kPasteAfter, "Y(P(P1) B C Q)"},
        {"first child", "P", kPasteFirstChild, "Y(P(B C P1) Q)"},
        {"last child", "P", kPasteLastChild, "Y(P(P1 B C) Q)"},
        {"after the root: its last children", "Y", kPasteAfter, "Y(P(P1) Q B C)"},
        {"before the root: its first children", "Y", kPasteBefore, "Y(B C P(P1) Q)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // Closed beforehand, so that the check at the end can tell that a paste onto the root
        // opens it.
        y->Tree().Items().GetFirstNode()->SetExpanded(false);
        Take(*x, {"B", "C"}, false);

        // B and C have no children, so the paste has no subtree question to ask and no prompter is
        // set up here.
        buffers.PasteCopiedNodes(y->n.at(c.target), c.position, false);
        EXPECT_EQ(y->Shape(), c.shape);
        EXPECT_EQ(x->Shape(), "X(A(A1(A1x)) B C)");
        EXPECT_TRUE(y->page->Modified());
        EXPECT_FALSE(x->page->Modified());
        // A copy can be pasted again: the buffer still holds both nodes, while a paste of cut
        // nodes empties its buffer.
        EXPECT_EQ(buffers.GetCopiedCount(), 2);
        // Compared as a std::string, because comparing the two char pointers would compare
        // addresses instead of text.
        if (std::string(c.target) == "Y") {
            EXPECT_TRUE(y->n["Y"]->Expanded());
        }
    }
}

TEST_F(BuffersFixture, CutNodesMoveWithinTheirTree)
{
    struct Case {
        const char* name;
        std::vector<std::string> cut;
        const char* target;
        int position;
        const char* shape;
    };
    // A cut node takes its subtree along without a question: A pasted after B gives X(B A(A1(A1x))
    // C). Several nodes arrive in buffer order, so B and C before A give X(B C A(A1(A1x))).
    const Case cases[] = {
        {"before", {"B", "C"}, "A", kPasteBefore, "X(B C A(A1(A1x)))"},
        {"after", {"A"}, "B", kPasteAfter, "X(B A(A1(A1x)) C)"},
        {"first child", {"B", "C"}, "A1", kPasteFirstChild, "X(A(A1(B C A1x)))"},
        {"last child", {"B", "C"}, "A1", kPasteLastChild, "X(A(A1(A1x B C)))"},
        // Before or after the root would make a second top-level node.
        {"before the root", {"C"}, "X", kPasteBefore, "X(C A(A1(A1x)) B)"},
        {"after the root", {"A"}, "X", kPasteAfter, "X(B C A(A1(A1x)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        Take(*x, c.cut, true);
        // Makes sure the cut look was there to begin with; otherwise the check after the paste,
        // that it has gone, would prove nothing.
        ASSERT_TRUE(AnyCut(*x));

        buffers.PasteCutNodes(x->n.at(c.target), c.position, false);
        EXPECT_EQ(x->Shape(), c.shape);
        // A second top-level node would mean the position was taken literally at the root.
        EXPECT_EQ(x->Tree().Items().TopCount(), 1);
        EXPECT_TRUE(x->page->Modified());
        EXPECT_FALSE(AnyCut(*x));
        EXPECT_EQ(buffers.GetCutCount(), 0);
        // The moved nodes don't pass into the copy buffer either, so another paste has nothing
        // left to work on.
        EXPECT_EQ(buffers.GetCopiedCount(), 0);
    }
}

// The cases that leave the trees alone or nearly so.
TEST_F(BuffersFixture, PastesThatMustNotDoWhatTheyAppearTo)
{
    struct Case {
        const char* name;
        // Run after Build, which replaces the notebooks. The lambdas therefore capture `this` and
        // look nodes up when they run; a node pointer taken while the table is set up would belong
        // to a destroyed tree.
        std::function<void(testsupport::ScriptedPrompter&)> act;
        const char* x;
        const char* y;
        int copied;
        int cut;
    };
    const Case cases[] = {
        {"copy, close its notebook, paste: nothing and both buffers empty",
         [this](testsupport::ScriptedPrompter&) {
             // The copied node's notebook closes between copy and paste. S must leave the buffer
             // with it, or the paste into Y would read a destroyed node; hence zero in both
             // counts.
             Take(*z, {"S"}, false);
             z->Close();
             buffers.PasteCopiedNodes(y->n["Q"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 0, 0},
        {"cut A, paste onto A: nothing moves, the cut look goes",
         [this](testsupport::ScriptedPrompter&) {
             // A paste onto the cut node itself counts as done, not as refused: no message comes,
             // the buffer is emptied and the look cleared, though the tree stays as it was.
             Take(*x, {"A"}, true);
             buffers.PasteCutNodes(x->n["A"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 0, 0},
        {"copy A into its own child, No to the subtree: A alone",
         [this](testsupport::ScriptedPrompter& prompter) {
             // Without its subtree A may go below itself: the single copy lands after A1x, giving
             // A1(A1x A). What can't be done is to copy a subtree into itself, which is the next
             // case.
             Take(*x, {"A"}, false);
             prompter.Answer(vcl::mrNo, "配下ノードも貼り付けますか？"_sj);
             buffers.PasteCopiedNodes(x->n["A1"], kPasteLastChild, false);
         },
         "X(A(A1(A1x A)) B C)", "Y(P(P1) Q)", 1, 0},
        {"copy A into its own child, Yes to the subtree: refused",
         [this](testsupport::ScriptedPrompter& prompter) {
             // Two answers in the order they are needed: Yes to the subtree question, then OK to
             // the refusal. The copy stays in its buffer, so the user can paste it elsewhere.
             Take(*x, {"A"}, false);
             prompter.Answer(vcl::mrYes, "配下ノードも貼り付けますか？"_sj);
             prompter.Answer(vcl::mrOk, "配下ノードには再帰複写できません。"_sj);
             buffers.PasteCopiedNodes(x->n["A1x"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 1, 0},
        {"copy A elsewhere, Cancel to the subtree: nothing",
         [this](testsupport::ScriptedPrompter& prompter) {
             Take(*x, {"A"}, false);
             prompter.Answer(vcl::mrCancel, "配下ノードも貼り付けますか？"_sj);
             buffers.PasteCopiedNodes(y->n["Q"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 1, 0},
        {"cut A into its own child: refused, the cut stays",
         [this](testsupport::ScriptedPrompter& prompter) {
             // Moving A below A1x would cut the branch off from the root. The refusal keeps A in
             // the cut buffer with its cut look, unlike the paste onto itself, which ends the cut.
             Take(*x, {"A"}, true);
             prompter.Answer(vcl::mrOk, "配下ノードには移動できません。"_sj);
             buffers.PasteCutNodes(x->n["A1x"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 0, 1},
        {"cut across notebooks, No to the question: nothing, the cut stays",
         [this](testsupport::ScriptedPrompter& prompter) {
             // The confirmation is switched on in the receiving page, adding to the options it
             // already has. Y is also made the active page before the paste.
             TSysOptions options = y->page->SysOptions();
             options.Include(TSysOption::eSYS_CONFIRM_PASTE);
             y->page->SetSysOptions(options);
             Take(*x, {"B"}, true);
             pages.active = y.get();
             prompter.Answer(vcl::mrNo, "ページ間貼り付けを行いますか？"_sj);
             buffers.PasteCutNodes(y->n["Q"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // Made anew for each case, so that answers one case left unused can't serve the next.
        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        c.act(prompter);
        EXPECT_EQ(x->Shape(), c.x);
        EXPECT_EQ(y->Shape(), c.y);
        EXPECT_EQ(buffers.GetCopiedCount(), c.copied);
        EXPECT_EQ(buffers.GetCutCount(), c.cut);
        // The cut look in the tree and the cut buffer must agree: a node looks cut exactly as long
        // as a paste would still move it.
        EXPECT_EQ(AnyCut(*x), c.cut > 0);
        // Checked for Y alone, since in one case the copy of A does change X.
        EXPECT_FALSE(y->page->Modified());
    }
}

TEST_F(BuffersFixture, CutAcrossNotebooksMovesTheSubtrees)
{
    // A body of its own for a node two levels down from X, to show that text below the cut node
    // travels along too.
    x->n["A1"]->Body = "A1 body\r\n";
    Take(*x, {"A", "B"}, true);
    pastePos.SetSelectInserted(true);
    TSysOptions options;
    options.Include(TSysOption::eSYS_CONFIRM_PASTE);
    y->page->SetSysOptions(options);
    pages.active = y.get();
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    // The single question expected. The subtree question belongs to copies; a cut takes A1 and A1x
    // with A unasked.
    prompter.Answer(vcl::mrYes, "ページ間貼り付けを行いますか？"_sj);

    buffers.PasteCutNodes(y->n["P"], kPasteFirstChild, false);
    EXPECT_EQ(x->Shape(), "X(C)");
    // Both nodes go in front of P1 and keep their order, A with its whole branch.
    EXPECT_EQ(y->Shape(), "Y(P(A(A1(A1x)) B P1) Q)");
    EXPECT_TRUE(x->page->Modified());
    EXPECT_TRUE(y->page->Modified());
    EXPECT_EQ(buffers.GetCutCount(), 0);
    // The nodes that arrive in Y must not bring the cut look with them.
    EXPECT_FALSE(AnyCut(*y));
    // The moved nodes are reached by their place in the tree: P's first child is A, and A's first
    // child is A1. The harness's map has no entry in Y for titles that came by paste.
    const vcl::TTreeNode* a1 = y->n["P"]->GetFirstChild()->GetFirstChild();
    EXPECT_EQ(T_TreeViewEx::AsNode(const_cast<vcl::TTreeNode*>(a1))->Body.Text(), "A1 body\r\n");
    // The last copy made for first children is the buffer's first node.
    EXPECT_EQ(y->Tree().Selected()->Text(), "A");
}

TEST_F(BuffersFixture, EditPasteAsksForThePosition)
{
    struct Case {
        const char* name;
        bool dialog;      // eSYS_CONFIRM_PASTEPOS
        bool firstChild;  // eSYS_PASTENODE_PREV
        // Read in two ways depending on `dialog`: as the button that answers the question, or as
        // the kPaste position to pick. The value -1 is meaningful for the dialog alone.
        int answer;       // of the question, or the dialog's position (-1: Cancel)
        const char* shape;
    };
    const Case cases[] = {
        {"the question, Yes: last child", false, false, vcl::mrYes, "Y(P(P1 B) Q)"},
        {"the question, Yes, first child by option", false, true, vcl::mrYes, "Y(P(B P1) Q)"},
        {"the question, No", false, false, vcl::mrNo, "Y(P(P1) Q)"},
        {"the dialog: before", true, false, kPasteBefore, "Y(B P(P1) Q)"},
        {"the dialog: Cancel", true, false, -1, "Y(P(P1) Q)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        TSysOptions options;
        if (c.dialog)
            options.Include(TSysOption::eSYS_CONFIRM_PASTEPOS);
        if (c.firstChild)
            options.Include(TSysOption::eSYS_PASTENODE_PREV);
        // Set on the page of the target node. X stays the active page throughout this test, so the
        // expected shapes also show that Y's options decide, not those of the active page.
        y->page->SetSysOptions(options);
        Take(*x, {"B"}, false);

        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        if (!c.dialog) {
            // The number in the text is the count of buffered nodes, here the single B.
            prompter.Answer(c.answer, "1 個のノードを貼り付けますか？"_sj);
        } else {
            const int answer = c.answer;
            // Runs later, when the paste opens the dialog, and works the real buttons, so the
            // dialog's own handling of its position and result is covered too. `answer` is
            // captured by value for that.
            prompter.AnswerDialog<TfrmPastePos>([answer](TfrmPastePos& d) {
                // Cancel has to be sorted out first: -1 cast to size_t below would be a huge
                // index.
                if (answer < 0) {
                    d.btnCancel->click();
                } else {
                    // The position serves directly as an index, so the radio buttons must stand in
                    // the order of the kPaste constants.
                    d.rdoPastePos[static_cast<size_t>(answer)]->setChecked(true);
                    d.btnOk->click();
                }
                return d.result();
            });
        }
        buffers.PasteNodes(y->n["P"]);
        EXPECT_EQ(y->Shape(), c.shape);
    }
}

TEST_F(BuffersFixture, EditPasteTakesTheCutBufferFirst)
{
    TSysOptions options;
    // With this option the question's Yes means first child, so C lands before A1: X(A(C A1(A1x))
    // B).
    options.Include(TSysOption::eSYS_PASTENODE_PREV);
    x->page->SetSysOptions(options);
    Take(*x, {"C"}, true);
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.Answer(vcl::mrYes, "1 個のノードを貼り付けますか？"_sj);
    buffers.PasteNodes(x->n["A"]);
    EXPECT_EQ(x->Shape(), "X(A(C A1(A1x)) B)");
    EXPECT_EQ(buffers.GetCutCount(), 0);
}

TEST_F(BuffersFixture, DeletedAndForgottenNodesLeaveTheBuffers)
{
    // Deleting the parent of a buffered node takes it out; the find engine hears of it.
    Take(*x, {"A1"}, true);
    // A itself isn't in the buffer, A1 below it is. The buffers must notice the loss of a whole
    // branch, not just of a node they hold.
    x->n["A"]->Delete();
    EXPECT_EQ(buffers.GetCutCount(), 0);
    // Searched for instead of compared with the whole list, because nodes deleted along with A may
    // be reported as well.
    EXPECT_NE(std::find(forgotten.begin(), forgotten.end(), "A"), forgotten.end());

    // Forgetting a node still in its tree takes away its cut look too.
    forgotten.clear();
    Take(*x, {"B", "C"}, true);
    // B stays in the tree here, so its cut look has to be taken off explicitly; C stays cut and
    // buffered.
    buffers.ForgetNode(x->n["B"]);
    EXPECT_EQ(buffers.GetCutCount(), 1);
    EXPECT_FALSE(x->n["B"]->Cut());
    EXPECT_TRUE(x->n["C"]->Cut());
    EXPECT_EQ(forgotten, std::vector<std::string>{"B"});

    // Esc in a tree cancels a pending cut and resets the find engine's start.
    forgotten.clear();
    // The key goes to the tree widget itself, so this covers the way from the key press to the
    // buffers that BindPage set up.
    x->Tree().setFocus();
    QTest::keyClick(&x->Tree(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(buffers.GetCutCount(), 0);
    EXPECT_FALSE(x->n["C"]->Cut());
    // A "-" stands for a null node: the find engine is told to start afresh, not to forget a
    // particular node.
    EXPECT_EQ(forgotten, std::vector<std::string>{"-"});
}

// Nodes copied or cut in a notebook that was closed since went with it: Edit paste stays open
// for them and says why it pastes nothing, once.
TEST_F(BuffersFixture, NodesOfAClosedNotebookAreNotPastedAndThePasteSaysWhy)
{
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copied");
        // Brings X back for the second pass, since the first one destroys it.
        Build();
        Take(*x, {"B", "C"}, cut);
        // X leaves the page list and stops being active before it is destroyed; otherwise the
        // buffers could be handed a harness that no longer exists.
        pages.pages = {y.get(), z.get()};
        pages.active = y.get();
        x.reset();
        EXPECT_EQ(buffers.GetCopiedCount() + buffers.GetCutCount(), 0);
        // The counts alone can't tell lost nodes from nothing taken at all. This flag keeps the
        // difference, and Edit paste depends on it to have something to explain.
        EXPECT_TRUE(buffers.NodesLost());

        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        prompter.Answer(vcl::mrOk, "ノートが閉じられたため、ノードを貼り付けできません。"_sj);
        buffers.PasteNodes(y->n["P"]);
        // Nothing pending means the notice really came up; an unused answer would still be counted
        // here.
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(y->Shape(), "Y(P(P1) Q)");
        EXPECT_FALSE(buffers.NodesLost());
        // Told once: the next paste asks nothing.
        buffers.PasteNodes(y->n["P"]);
        // Still the one message from the first paste: telling the user has cleared the flag, so
        // the second paste ends silently.
        EXPECT_EQ(prompter.Asked().size(), 1u);
    }
    // Nodes deleted from an open notebook leave nothing to explain.
    Take(*y, {"Q"}, false);
    // The notebook is still open and the user deleted the node on purpose, so the buffer empties
    // without setting the flag. Y is used because X is gone after the loop.
    y->n["Q"]->Delete();
    EXPECT_FALSE(buffers.NodesLost());
}

TEST_F(BuffersFixture, CopyAndCutEmptyBothBuffersFirst)
{
    // The cut is in X and the copy that follows in Y: emptying the buffers must also clear the cut
    // look in a tree other than the one being copied from.
    Take(*x, {"B"}, true);
    Take(*y, {"P", "Q"}, false);
    EXPECT_EQ(buffers.GetCutCount(), 0);
    EXPECT_EQ(buffers.GetCopiedCount(), 2);
    EXPECT_FALSE(x->n["B"]->Cut());
    // The other direction: a cut drops the two nodes copied from Y.
    Take(*x, {"C"}, true);
    EXPECT_EQ(buffers.GetCopiedCount(), 0);
    EXPECT_EQ(buffers.GetCutCount(), 1);
}

TEST_F(BuffersFixture, PasteWithoutATargetOrOntoATitleBeingEditedIsAnAssertionFailure)
{
    Take(*x, {"B"}, false);
    // A missing target is a caller's mistake, so it ends in an exception and not in a silent paste
    // of nothing.
    EXPECT_THROW(buffers.PasteCopiedNodes(nullptr, kPasteLastChild, false), vcl::Exception);
    y->Tree().setFocus();
    y->Tree().SelectNode(y->n["Q"]);
    y->Tree().ExecuteCommand(eTREE_EDIT);
    // If the editor had not opened, the next check would paste normally and fail for a misleading
    // reason, so the test stops here.
    ASSERT_TRUE(y->Tree().IsEditing());
    EXPECT_THROW(buffers.PasteCopiedNodes(y->n["Q"], kPasteLastChild, false), vcl::Exception);
    // Both failures must come before a node is inserted, so Y is unchanged.
    EXPECT_EQ(y->Shape(), "Y(P(P1) Q)");
}

// Attachments carried between notebooks, by node pastes and by the attachment move command,
// over notebooks loaded from files; what arrived is checked after a save and a reload.

// A notebook file with attachments, written by the notebook writer from a work folder of its own.
struct BookFile {
    // Declared before the nodes because the node factory is made from it and the nodes are created
    // through that factory.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    std::map<std::string, T_TreeNode*> n;
    std::string work;
    // Number for the next attachment, counted across the whole notebook and not per node, so that
    // no two share a work file.
    int next = 1;

    // The parameter is moved from, so the body uses the member `work`. The folder must exist
    // before Attach writes into it.
    BookFile(std::string workFolder, const std::string& rootTitle) : work(std::move(workFolder))
    {
        std::filesystem::create_directories(work);
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = n[rootTitle] = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, rootTitle));
        root->KeepIndex = -1;
    }
    // The parent must have been added already, or at() throws. The body is the title and a line
    // end, for instance "A1\r\n", which lets a test that knows the titles work out the expected
    // bodies.
    void Node(const std::string& title, const std::string& parent)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(n.at(parent), title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = title + "\r\n";
        node->KeepIndex = -1;
        n[title] = node;
    }
    void Attach(const std::string& title, const std::string& name, const std::string& bytes)
    {
        // The bytes are written under the current number before the entry is made. The entry then
        // takes the same number, with the state bits saying that the content is in a work file,
        // and the counter moves on: the first attachment gets 1, the next 2.
        testsupport::Spit(T_NoteFile::AttachmentWorkFileName(work, next), bytes);
        n.at(title)->AddAttachment(name, next++ | R_Attach::kInWorkFile);
    }
    void Save(const std::string& path, const std::string& password = "")
    {
        // The verifier, a hash of the password and not the password itself, is set just when there
        // is a password; without one the notebook is written unenciphered.
        T_NoteFile file;
        if (!password.empty())
            file.Verifier = PasswordHash(password);
        file.SaveToFile(path, {}, work, "", root);
    }
};

class LoadedPages : public T_NodeBufferPages {
public:
    std::vector<TfraPage*> OpenPages() const override { return open; }
    TfraPage* ActivePage() const override { return active; }
    void ActivatePage(TfraPage& page) override { active = &page; }

    // Filled by Open and emptied by Close in the fixture, which removes a page here before
    // deleting it.
    std::vector<TfraPage*> open;
    TfraPage* active = nullptr;
};

// The length is given because the first byte is a NUL: built from the literal alone, the string
// would be empty. The odd bytes and the line end would show up a path that treats attachments as
// text.
const std::string kBin("\0\x01\xff\r\n", 5);
// What node A of notebook X carries: two attachments stored in the file, one added since.
const std::string kAttachedToA = "a.txt=alpha b.bin=" + kBin + " new.txt=fresh";

// Notebook X: ( A( A1 ) B ), showing A; notebook Y: ( P Q ), showing P.
class AttachmentsAcross : public testing::Test {
protected:
    void SetUp() override
    {
        settings.Load();
        tabs.resize(800, 600);
        tabs.show();
        // The tests click real widgets, which needs a window that is on screen. When this fails,
        // gtest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }
    // The pages sit in sheets of `tabs`, which is destroyed after the buffers and the page list.
    // Closing them here lets them go while everything bound to them still exists.
    void TearDown() override { CloseAll(); }

    // `passwords`: of x.qon and y.qon, by file name (none: not enciphered); `pHasChild` gives P
    // a child P1.
    void Build(std::map<std::string, std::string> withPasswords = {}, bool pHasChild = false)
    {
        CloseAll();
        passwords = std::move(withPasswords);
        // Each round writes into a folder of its own, r1, r2 and so on, so work files of an
        // earlier case can't be taken for new ones.
        ++round;
        const std::string dir = Path("r" + std::to_string(round));
        std::filesystem::create_directories(dir + "/tmp");
        BookFile bx(dir + "/xwork", "X");
        bx.Node("A", "X");
        bx.Node("A1", "A");
        bx.Node("B", "X");
        bx.Attach("A", "a.txt", "alpha");
        bx.Attach("A", "b.bin", kBin);
        bx.Attach("A1", "c.txt", "gamma");
        bx.Attach("B", "keep.txt", "kept");
        // A name missing from the map yields an empty string, which BookFile::Save takes as no
        // password. Open looks the password up the same way, so writing and reading agree.
        bx.Save(dir + "/x.qon", passwords["x.qon"]);
        BookFile by(dir + "/ywork", "Y");
        by.Node("P", "Y");
        by.Node("Q", "Y");
        // Added after Q but below P, so the tree order is P, P1, Q.
        if (pHasChild)
            by.Node("P1", "P");
        by.Attach("P", "p.txt", "pee");
        by.Save(dir + "/y.qon", passwords["y.qon"]);

        y = &Open(dir + "/y.qon");
        // The node on display matters: the move dialog offers node tabs, and AttachFile adds to
        // the node of the active tab.
        Show(*y, "P");
        x = &Open(dir + "/x.qon");
        Show(*x, "A");
        testsupport::Spit(dir + "/new.txt", "fresh");
        // Added after loading, so new.txt isn't in the saved notebook while a.txt and b.bin are. A
        // thus covers both places where an attachment's bytes can be. X must already be showing A
        // for this.
        x->AttachFile(dir + "/new.txt", x->Notes()->GetActiveSheetIndex());
        // Attaching new.txt changed X; without this reset the later checks of Modified() could not
        // tell a paste or move from the set-up.
        for (TfraPage* page : {x, y})
            page->SetState(TfraPage::kStateModified, false);
        pages.active = x;
    }
    TfraPage& Open(const std::string& path)
    {
        // The sheet is the page's parent, so deleting the sheet deletes the page. Close relies on
        // that.
        auto* sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        auto* page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        // The path part keeps its closing separator, so r1/x.qon leads to r1/tmp, the folder Build
        // has made.
        page->SetTempFolder(vcl::ExtractFilePath(path) + "tmp");
        page->FileName = path;
        const std::string password = passwords[vcl::ExtractFileName(path)];
        // Has to be in place before LoadFile, which may ask for it. The password is captured by
        // value, since the handler stays with the page after this method returns.
        page->OnPassword = [password](T_NoteFile&, const std::string&, std::string& typed) { typed = password; };
        EXPECT_TRUE(page->LoadFile(path));
        buffers.BindPage(*page);
        pages.open.push_back(page);
        Settle();
        return *page;
    }
    void Show(TfraPage& page, const std::string& title)
    {
        page.ShowNode(Find(page, title), false);
        Settle();
    }
    // The notebook saved, closed and opened again.
    void Reload(TfraPage*& page)
    {
        // Copied first, because Close destroys the page that holds it. `page` is a reference to
        // the fixture's x or y, so after the call that member points at the new page, while node
        // and sheet pointers from before are dead.
        const std::string path = page->FileName;
        page->SaveFile("", 0, "");
        Close(page);
        page = &Open(path);
    }
    void Close(TfraPage* page)
    {
        // The page must be in the list; erasing at the end position is undefined.
        pages.open.erase(std::find(pages.open.begin(), pages.open.end(), page));
        // A reload of the active page therefore leaves no page active, so tests look at `active`
        // before they reload.
        if (pages.active == page)
            pages.active = nullptr;
        // Deletes the tab sheet, and the page with it as its child.
        delete page->parentWidget();
    }
    void CloseAll()
    {
        // Emptied before the pages go, since the buffers may hold nodes of them. x and y are stale
        // afterwards until Build sets them again.
        buffers.ClearBuffers();
        while (!pages.open.empty())
            Close(pages.open.back());
    }
    void Settle() { testsupport::SettleWidgets(clock); }
    std::string Path(const std::string& name) const { return temp.filePath(QString::fromStdString(name)).toStdString(); }

    // Gives the first match in tree order. With A copied below B this is still the original, which
    // comes earlier; a test that wants the copy has to search for it itself. A missing title is
    // recorded as a failure, but null is returned and the caller goes on.
    static T_TreeNode* Find(TfraPage& page, const std::string& title)
    {
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == title)
                return T_TreeViewEx::AsNode(n);
        ADD_FAILURE() << "no node " << title;
        return nullptr;
    }
    // Every node with attachments in tree order: "title[name=bytes ...]", the bytes read
    // through the page.
    static std::string Attachments(TfraPage& page)
    {
        std::string s;
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext()) {
            T_TreeNode* node = T_TreeViewEx::AsNode(n);
            // Nodes without attachments leave no trace in the text, so Q is not seen in the result
            // for Y: "P[p.txt=pee]".
            if (node->Attachments.empty())
                continue;
            s += (s.empty() ? "" : " ") + node->Text() + "[";
            for (size_t i = 0; i < node->Attachments.size(); ++i) {
                std::string bytes;
                // The page finds the bytes wherever they are, in the notebook or in a work file,
                // so the same text can be expected before and after a save.
                page.AttachmentToStream(node, static_cast<int>(i), bytes);
                s += (i ? " " : "") + node->Attachments[i].FileName + "=" + bytes;
            }
            s += "]";
        }
        return s;
    }
    // Selects `rows` of the active node tab's attachment list, the first one focused.
    static void SelectRows(TfraPage& page, const std::vector<int>& rows)
    {
        T_AttachListView* list = page.Notes()->GetActiveSheet()->AttachList();
        // An ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        // NoUpdate moves the focus without touching the selection, which the loop below then
        // builds row by row. `rows` must hold at least one row.
        list->setCurrentRow(rows.front(), QItemSelectionModel::NoUpdate);
        for (int row : rows)
            list->item(row)->setSelected(true);
    }
    // Answers the move dialog as a user does: a click on the node tab `title` of notebook
    // `file`, then on `button` (nullptr: the item is not looked for, Cancel is clicked).
    void AnswerMoveDialog(testsupport::ScriptedPrompter& prompter, std::string file, std::string title,
                          QPushButton* TfrmAttachMove::*button)
    {
        // Captured by value, because the dialog opens later, during MoveAttachments, when this
        // method has long returned.
        prompter.AnswerDialog<TfrmAttachMove>([file, title, button](TfrmAttachMove& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            if (button) {
                vcl::TTreeView& tree = *d.TreeView1;
                const vcl::TTreeNode* item = nullptr;
                for (int i = 0; i < tree.Items().Count() && !item; ++i) {
                    const vcl::TTreeNode* n = tree.Items().Item(i);
                    // Notebooks are at level 0 and their node tabs at level 1. The parent's text
                    // is compared as well, since a title by itself doesn't say which notebook is
                    // meant.
                    if (n->Level() == 1 && n->Text() == title && n->Parent()->Text() == file)
                        item = n;
                }
                // EXPECT, not ASSERT: the lambda returns a value, and gtest's ASSERT macros need a
                // function returning void. Hence the separate null check that follows.
                EXPECT_NE(item, nullptr) << file << " " << title;
                if (item)
                    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.DisplayRect(item, true).center());
                // Checked before the click, since a click on a disabled button would do nothing
                // and leave the dialog open.
                EXPECT_TRUE((d.*button)->isEnabled());
                QTest::mouseClick(d.*button, Qt::LeftButton);
            } else {
                QTest::mouseClick(d.btnClose, Qt::LeftButton);
            }
            return d.result();
        });
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    vcl::TPageControl tabs;
    LoadedPages pages;
    TfrmPastePos pastePos;
    TfrmAttachMove attachMove;
    // As in the other fixture, declared after what it is constructed with, so it is destroyed
    // before the pages and dialogs it uses.
    T_NodeBuffers buffers{pages, pastePos, attachMove};
    TfraPage* x = nullptr;
    TfraPage* y = nullptr;
    int round = 0;
    // Kept for the whole round and not just for writing, because Reload opens the notebooks again
    // and Open needs the passwords once more.
    std::map<std::string, std::string> passwords;
};

TEST_F(AttachmentsAcross, PastedNodesCarryTheirAttachmentBytes)
{
    struct Case {
        const char* name;
        bool cut;
        bool intoY;  // else onto B of the same notebook
        const char* xShape;  // below the root, which a loaded notebook calls "ルート"
        const char* yShape;
    };
    const std::string a = "A[" + kAttachedToA + "] A1[c.txt=gamma]";
    const std::string xAsBuilt = a + " B[keep.txt=kept]";
    const std::string yAsBuilt = "P[p.txt=pee]";
    // The expected attachments are put together at run time, so they are held as std::string
    // beside the plain case data.
    const struct {
        Case c;
        std::string x, y;
    } cases[] = {
        {{"copy into another notebook", false, true, "(A(A1) B)", "(P(A(A1)) Q)"}, xAsBuilt, yAsBuilt + " " + a},
        {{"cut into another notebook", true, true, "(B)", "(P(A(A1)) Q)"}, "B[keep.txt=kept]", yAsBuilt + " " + a},
        {{"copy within its notebook", false, false, "(A(A1) B(A(A1)))", "(P Q)"}, xAsBuilt + " " + a, yAsBuilt},
    };
    // Copies within X put the new branch below B, after B in tree order, so X then reads A, A1, B,
    // A, A1. In Y the branch comes after P, its new parent.
    for (const auto& [c, xAfter, yAfter] : cases) {
        SCOPED_TRACE(c.name);
        Build();
        x->Tree()->SelectNode(Find(*x, "A"));
        Settle();
        if (c.cut)
            buffers.CutNodes(*x);
        else
            buffers.CopyNodes(*x);
        TfraPage* target = c.intoY ? y : x;
        pages.active = target;
        {
            testsupport::ScriptedPrompter prompter;
            // Asked because A has a child. A cut takes A1 along without asking.
            if (!c.cut)
                prompter.Answer(vcl::mrYes, "配下ノードも貼り付けますか？"_sj);
            if (c.cut)
                buffers.PasteCutNodes(Find(*target, "P"), kPasteLastChild, false);
            else
                buffers.PasteCopiedNodes(Find(*target, c.intoY ? "P" : "B"), kPasteLastChild, false);
        }
        EXPECT_TRUE(target->Modified());
        // X changes when it loses the branch or when it receives the copy; a copy into Y leaves it
        // clean.
        EXPECT_EQ(x->Modified(), c.cut || !c.intoY);
        EXPECT_EQ(y->Modified(), c.intoY);

        // Both notebooks are written and read back, so what is compared below comes from the saved
        // notebooks and not from work files left over from the paste.
        Reload(x);
        Reload(y);
        EXPECT_EQ(testsupport::TreeShape(*x->Tree()), "ルート"_sj + c.xShape);
        EXPECT_EQ(testsupport::TreeShape(*y->Tree()), "ルート"_sj + c.yShape);
        EXPECT_EQ(Attachments(*x), xAfter);
        EXPECT_EQ(Attachments(*y), yAfter);
    }
}

TEST_F(AttachmentsAcross, MoveCommandCopiesOrMovesTheSelectedAttachments)
{
    struct Case {
        const char* name;
        const char* file;   // chosen in the dialog, with the node tab
        const char* title;
        // A pointer to member, so the table can name a button without a dialog at hand; it is
        // applied to the dialog that opens.
        QPushButton* TfrmAttachMove::*button;  // nullptr: Cancel
        std::vector<int> rows;                 // of A's list: a.txt b.bin new.txt
        const char* question;                  // "" when none is asked
        int answer;
        // Attachments are expected in name order, not with the arrivals at the end: a.txt and
        // new.txt moved to P stand on either side of p.txt.
        std::string x, y;  // attachments after a save and a reload
        const char* activeFile;
        const char* activeNode;
    };
    const std::string aB = "A1[c.txt=gamma] B[keep.txt=kept]";
    const Case cases[] = {
        {"copy to another notebook, staying", "y.qon", "P", &TfrmAttachMove::btnCopy, {0, 2},
         "2 項目をコピーしました。\r\nページを切り替えますか？", vcl::mrNo,
         "A[" + kAttachedToA + "] " + aB, "P[a.txt=alpha new.txt=fresh p.txt=pee]", "x.qon", "A"},
        {"move to another notebook, switching", "y.qon", "P", &TfrmAttachMove::btnMove, {1},
         "1 項目を移動しました。\r\nページを切り替えますか？", vcl::mrYes,
         "A[a.txt=alpha new.txt=fresh] " + aB, "P[b.bin=" + kBin + " p.txt=pee]", "y.qon", "P"},
        {"move within its notebook, switching", "x.qon", "B", &TfrmAttachMove::btnMove, {0, 1, 2},
         "3 項目を移動しました。\r\nページを切り替えますか？", vcl::mrYes,
         "A1[c.txt=gamma] B[a.txt=alpha b.bin=" + kBin + " keep.txt=kept new.txt=fresh]", "P[p.txt=pee]", "x.qon",
         "B"},
        {"cancelled", "", "", nullptr, {0}, "", 0, "A[" + kAttachedToA + "] " + aB, "P[p.txt=pee]", "x.qon", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // The dialog offers nodes that have a tab, so B gets one for the case that moves within X.
        // A's tab is then selected again, because the command takes the attachments of the active
        // one.
        T_NoteSheet* other = x->Notes()->CreateSheet();
        other->SetNode(Find(*x, "B"));
        x->Notes()->SelectSheet(x->Notes()->IndexOfNode(Find(*x, "A")));
        Settle();
        SelectRows(*x, c.rows);
        {
            testsupport::ScriptedPrompter prompter;
            AnswerMoveDialog(prompter, c.file, c.title, c.button);
            // The question is built from UTF-8 text in the table and converted to the code page
            // the program's strings use; elsewhere the _sj suffix does this.
            if (*c.question)
                prompter.Answer(c.answer, win::Utf8ToSjis(c.question));
            buffers.MoveAttachments();
        }
        const bool moved = c.button == &TfrmAttachMove::btnMove;
        const bool intoY = std::string(c.file) == "y.qon";
        // A move takes something from X wherever it goes, and a copy changes X just when it stays
        // there. Cancel has a null button, so both parts are false.
        EXPECT_EQ(x->Modified(), moved || (c.button && !intoY));
        EXPECT_EQ(y->Modified(), intoY);
        ASSERT_NE(pages.active, nullptr);
        // Yes to the question switches to the receiving page and node, No stays at A. This must be
        // looked at before the reloads, which clear the active page.
        EXPECT_EQ(vcl::ExtractFileName(pages.active->FileName), c.activeFile);
        EXPECT_EQ(pages.active->Notes()->GetActiveSheet()->Node()->Text(), c.activeNode);

        Reload(x);
        Reload(y);
        EXPECT_EQ(Attachments(*x), c.x);
        EXPECT_EQ(Attachments(*y), c.y);
    }
}

// Only another program's notebook holds an attachment larger than a notebook may: carried to
// another notebook it is refused, and the target keeps neither the entry nor a work file.
TEST_F(AttachmentsAcross, AnAttachmentTooLargeIsNotCarried)
{
    Build();
    T_TreeNode& a = *Find(*x, "A");
    // Index 2 is used below for the work file and for the row, so the test makes sure it is
    // new.txt.
    ASSERT_EQ(a.Attachments.at(2).FileName, "new.txt");
    // Grown on disk behind the page's back to one byte over the limit. The message expected below
    // gives 16,777,216 bytes, so the limit itself is 16,777,215. The sum is done in uintmax_t, the
    // type resize_file takes.
    std::filesystem::resize_file(T_NoteFile::AttachmentWorkFileName(x->GetWorkFolder(), a.Attachments[2].Number),
                                 std::uintmax_t{kMaxRecordSize} + 1);
    const auto workFiles = [](TfraPage& page) {
        int count = 0;
        // A notebook may have no work folder yet; that counts as no files, as iterating a missing
        // folder would throw.
        if (std::filesystem::exists(page.GetWorkFolder()))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(page.GetWorkFolder()))
                ++count;
        return count;
    };
    const int yWorkFiles = workFiles(*y);
    SelectRows(*x, {2});
    {
        testsupport::ScriptedPrompter prompter;
        AnswerMoveDialog(prompter, "y.qon", "P", &TfrmAttachMove::btnCopy);
        // Caught by hand instead of with EXPECT_THROW, because the message must name the
        // attachment and its size.
        try {
            buffers.MoveAttachments();
            ADD_FAILURE() << "carried";
        } catch (const vcl::Exception& e) {
            EXPECT_NE(e.Message().find("new.txt（16,777,216 バイト）"_sj), std::string::npos) << e.Message();
        }
    }
    // Just p.txt, as before: the refused entry was not left behind.
    EXPECT_EQ(Find(*y, "P")->Attachments.size(), 1u);
    // A partly carried file would show as one more than the count taken before the command.
    EXPECT_EQ(workFiles(*y), yWorkFiles);
    EXPECT_FALSE(y->Modified());
}

// An attachment's display name may be anything a file may be called, also the name of a work
// file of the receiving notebook; that work file keeps its bytes.
TEST_F(AttachmentsAcross, MovedNamesNeverReplaceWorkFilesOfTheTarget)
{
    Build();
    const std::string dir = vcl::ExtractFilePath(x->FileName);
    // Attached after loading, so its bytes are in a work file of Y, whose name the test is about
    // to reuse.
    testsupport::Spit(dir + "w.txt", "work");
    y->AttachFile(dir + "w.txt", y->Notes()->GetActiveSheetIndex());
    T_TreeNode& p = *Find(*y, "P");
    int32_t workNumber = 0;
    for (const R_Attach& a : p.Attachments)
        if (a.FileName == "w.txt")
            workNumber = a.Number;
    // The state is kept in bits of the number. Were w.txt not in a work file, there would be no
    // file name to collide with and the test would show nothing.
    ASSERT_EQ(workNumber & R_Attach::kStateMask, R_Attach::kInWorkFile);
    const std::string workName =
        vcl::ExtractFileName(T_NoteFile::AttachmentWorkFileName(y->GetWorkFolder(), workNumber));
    ASSERT_TRUE(std::filesystem::exists(y->GetWorkDir() + workName));

    // Row 0 is a.txt. Its display name now equals the name of the file in Y's work folder that
    // holds the bytes of w.txt.
    x->RenameAttachment(0, workName);  // a.txt
    T_TreeNode& a = *Find(*x, "A");
    // Attachments are listed by name, so the renamed one may have moved to another row and is
    // looked up again.
    const auto renamed = std::find_if(a.Attachments.begin(), a.Attachments.end(),
                                      [&](const R_Attach& r) { return r.FileName == workName; });
    ASSERT_NE(renamed, a.Attachments.end());
    SelectRows(*x, {static_cast<int>(renamed - a.Attachments.begin())});
    {
        testsupport::ScriptedPrompter prompter;
        AnswerMoveDialog(prompter, "y.qon", "P", &TfrmAttachMove::btnMove);
        prompter.Answer(vcl::mrNo, "1 項目を移動しました。"_sj);
        buffers.MoveAttachments();
    }
    Reload(y);
    // If the move had written a file under the display name, w.txt would now read "alpha" as well.
    // Both must keep their own bytes.
    const std::string expected = "P[" + workName + "=alpha p.txt=pee w.txt=work]";
    EXPECT_EQ(Attachments(*y), expected);
}

// An attachment being edited in another program whose copy was saved there since the page last
// looked: a copy or move to another node takes the saved copy, not the bytes from before.
TEST_F(AttachmentsAcross, ChangedEditCopyIsTakenInBeforeTheAttachmentGoesAcross)
{
    enum class How { CopyNode, CutNode, CopyWithin, MoveCommand };
    const struct {
        const char* name;
        How how;
        std::string y;  // attachments of Y after a save and a reload
    } cases[] = {
        {"node copied into another notebook", How::CopyNode,
         "P[p.txt=pee] A[a.txt=alpha, edited b.bin=" + kBin + " new.txt=fresh] A1[c.txt=gamma]"},
        {"node cut into another notebook", How::CutNode,
         "P[p.txt=pee] A[a.txt=alpha, edited b.bin=" + kBin + " new.txt=fresh] A1[c.txt=gamma]"},
        {"node copied within its notebook", How::CopyWithin, "P[p.txt=pee]"},
        {"attachment moved by the command", How::MoveCommand, "P[a.txt=alpha, edited p.txt=pee]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        std::vector<std::string> handedOut;
        // Stands in for starting the other program: it notes the path handed out and reports
        // success, so the test can write to that copy itself.
        x->OnShellOpen = [&](const std::string& file, const std::string&) {
            handedOut.push_back(file);
            return true;
        };
        SelectRows(*x, {0});  // a.txt
        x->OpenAttachments(true, false);
        // The path is used right below, so the test stops unless exactly one copy was handed out.
        ASSERT_EQ(handedOut.size(), 1u);
        // The other program saves; no check has run since.
        testsupport::Spit(handedOut[0], "alpha, edited");

        if (c.how == How::MoveCommand) {
            testsupport::ScriptedPrompter prompter;
            AnswerMoveDialog(prompter, "y.qon", "P", &TfrmAttachMove::btnMove);
            prompter.Answer(vcl::mrNo, "1 項目を移動しました。"_sj);
            buffers.MoveAttachments();
        } else {
            x->Tree()->SelectNode(Find(*x, "A"));
            Settle();
            if (c.how == How::CutNode)
                buffers.CutNodes(*x);
            else
                buffers.CopyNodes(*x);
            TfraPage* target = c.how == How::CopyWithin ? x : y;
            pages.active = target;
            testsupport::ScriptedPrompter prompter;
            if (c.how == How::CutNode) {
                buffers.PasteCutNodes(Find(*target, "P"), kPasteLastChild, false);
            } else {
                prompter.Answer(vcl::mrYes, "配下ノードも貼り付けますか？"_sj);
                buffers.PasteCopiedNodes(Find(*target, c.how == How::CopyWithin ? "B" : "P"), kPasteLastChild, false);
            }
        }
        // Y is not touched in this case, so the check that follows for Y could not notice old
        // bytes; the copy in X is read directly instead.
        if (c.how == How::CopyWithin) {
            // The copy below B is the second node titled A in tree order.
            T_TreeNode* copy = nullptr;
            for (vcl::TTreeNode* n = x->Tree()->Items().GetFirstNode(); n; n = n->GetNext())
                if (n->Text() == "A" && n->Parent()->Text() == "B")
                    copy = T_TreeViewEx::AsNode(n);
            ASSERT_NE(copy, nullptr);
            std::string bytes;
            // Index 0 is a.txt, the first by name.
            x->AttachmentToStream(copy, 0, bytes);
            EXPECT_EQ(bytes, "alpha, edited");
        }
        Reload(y);
        EXPECT_EQ(Attachments(*y), c.y);
    }
}

// A subtree with attachments copied or cut into another notebook, at each of the four positions,
// with a password on neither, either or both notebooks: after a save and a reload of both, every
// node has its title and body, every attachment its bytes, and each notebook its own password.
TEST_F(AttachmentsAcross, SubtreesGoAcrossAtEveryPositionWithAndWithoutPasswords)
{
    const std::string a = "A[" + kAttachedToA + "] A1[c.txt=gamma]";
    const struct {
        int position;
        const char* yShape;  // below the root
        // Whether the pasted branch comes ahead of P in tree order, which is how the attachments
        // are listed. That holds for kPasteBefore alone; in the other three positions P is met
        // first.
        bool attachmentsBeforeP;
    } positions[] = {
        {kPasteBefore, "(A(A1) P(P1) Q)", true},
        {kPasteAfter, "(P(P1) A(A1) Q)", false},
        {kPasteFirstChild, "(P(A(A1) P1) Q)", false},
        {kPasteLastChild, "(P(P1 A(A1)) Q)", false},
    };
    // Passwords are kept by notebook name. One is Japanese, to cover text outside ASCII.
    const std::map<std::string, std::string> passwordSets[] = {
        {}, {{"x.qon", "xpw"}}, {{"y.qon", "パス"_sj}}, {{"x.qon", "xpw"}, {"y.qon", "ypw"}}};
    // Titles and bodies in tree order.
    const auto texts = [](TfraPage& page) {
        std::string s;
        // Starts at the second node, since a loaded root has a fixed title and is checked with the
        // shape. Example: "B:B\r\n;".
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode()->GetNext(); n; n = n->GetNext())
            s += n->Text() + ":" + T_TreeViewEx::AsNode(n)->Body.Text() + ";";
        return s;
    };
    for (const auto& withPasswords : passwordSets) {
        for (const bool cut : {false, true}) {
            for (const auto& at : positions) {
                // A count of 1 could mean X or Y, hence the added "(y)".
                SCOPED_TRACE(std::string(cut ? "cut" : "copy") + " at " + std::to_string(at.position) + ", passwords on " +
                             std::to_string(withPasswords.size()) + (withPasswords.count("y.qon") ? " (y)" : ""));
                // Four password sets, two commands and four positions make 32 rounds, each on
                // fresh notebooks.
                Build(withPasswords, true);
                x->Tree()->SelectNode(Find(*x, "A"));
                Settle();
                if (cut)
                    buffers.CutNodes(*x);
                else
                    buffers.CopyNodes(*x);
                pages.active = y;
                {
                    testsupport::ScriptedPrompter prompter;
                    if (cut) {
                        buffers.PasteCutNodes(Find(*y, "P"), at.position, false);
                    } else {
                        prompter.Answer(vcl::mrYes, "配下ノードも貼り付けますか？"_sj);
                        buffers.PasteCopiedNodes(Find(*y, "P"), at.position, false);
                    }
                }
                Reload(x);
                Reload(y);
                for (TfraPage* page : {x, y}) {
                    const auto password = withPasswords.find(vcl::ExtractFileName(page->FileName));
                    // The page keeps the hash of its password, or nothing when it has none. Nodes
                    // from an enciphered notebook must not bring its password along, nor make the
                    // target lose its own.
                    EXPECT_EQ(page->Password, password == withPasswords.end() ? "" : PasswordHash(password->second))
                        << page->FileName;
                }
                EXPECT_EQ(testsupport::TreeShape(*x->Tree()), "ルート"_sj + (cut ? "(B)" : "(A(A1) B)"));
                EXPECT_EQ(testsupport::TreeShape(*y->Tree()), "ルート"_sj + at.yShape);
                EXPECT_EQ(texts(*x), cut ? "B:B\r\n;" : "A:A\r\n;A1:A1\r\n;B:B\r\n;");
                std::string yTexts;
                for (const char* title : {"P", "P1", "Q"})
                    yTexts += std::string(title) + ":" + title + "\r\n;";
                std::string yActual = texts(*y);
                // The place of A and A1 differs by position and is already covered by the shape.
                // Taking one of each out leaves P, P1, Q in order at all four positions, so one
                // expected text is enough; a node pasted twice would remain and fail the
                // comparison.
                for (const char* moved : {"A:A\r\n;", "A1:A1\r\n;"}) {
                    const size_t found = yActual.find(moved);
                    // Must stop here on a miss, since erase throws for a position past the end.
                    ASSERT_NE(found, std::string::npos) << moved;
                    yActual.erase(found, std::string(moved).size());
                }
                EXPECT_EQ(yActual, yTexts);
                EXPECT_EQ(Attachments(*x), cut ? "B[keep.txt=kept]" : a + " B[keep.txt=kept]");
                EXPECT_EQ(Attachments(*y), at.attachmentsBeforeP ? a + " P[p.txt=pee]" : "P[p.txt=pee] " + a);
            }
        }
    }
}

} // namespace
