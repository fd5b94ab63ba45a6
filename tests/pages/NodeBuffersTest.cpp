// The node copy and cut buffers over three real pages: pastes into the same and other notebooks,
// the position question, and buffers kept valid while nodes and notebooks go.

#include "dialogs/NodeChoices.h"
#include "dialogs/PastePos.h"
#include "pages/NodeBuffers.h"
#include "pages/Page.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"
#include "PageHarness.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
    std::vector<TfraPage*> OpenPages() const override
    {
        std::vector<TfraPage*> open;
        for (PageHarness* p : pages)
            if (p->page)
                open.push_back(p->page);
        return open;
    }
    TfraPage* ActivePage() const override { return active ? active->page : nullptr; }

    std::vector<PageHarness*> pages;
    PageHarness* active = nullptr;
};

// Notebook X: X( A( A1( A1x ) ) B C ); notebook Y: Y( P( P1 ) Q ); notebook Z: Z( S ).
class BuffersFixture : public testing::Test {
protected:
    void SetUp() override
    {
        settings.Load();
        pages.ForgetFindNode = [this](T_TreeNode* node) { forgotten.push_back(node ? node->Text() : "-"); };
        pastePos.SetSelectInserted(false);
        Build();
    }
    // Three fresh notebooks, for each case of a table.
    void Build()
    {
        buffers.ClearBuffers();
        const std::string folder = temp.path().toStdString();
        x = std::make_unique<PageHarness>(settings, folder, "X");
        y = std::make_unique<PageHarness>(settings, folder, "Y");
        z = std::make_unique<PageHarness>(settings, folder, "Z");
        for (auto [title, parent] : {std::pair{"A", "X"}, {"A1", "A"}, {"A1x", "A1"}, {"B", "X"}, {"C", "X"}})
            x->Add(title, parent);
        for (auto [title, parent] : {std::pair{"P", "Y"}, {"P1", "P"}, {"Q", "Y"}})
            y->Add(title, parent);
        z->Add("S", "Z");
        pages.pages = {x.get(), y.get(), z.get()};
        pages.active = x.get();
        for (PageHarness* p : pages.pages) {
            buffers.BindPage(*p->page);
            p->Tree().SelectNode(p->Tree().Items().GetFirstNode());
        }
        Settle();
        for (PageHarness* p : pages.pages)
            p->page->SetState(TfraPage::kStateModified, false);
        forgotten.clear();
    }

    void Settle() { testsupport::SettleWidgets(clock); }
    // Selects the nodes (several: siblings, as Ctrl+click does) and copies or cuts them.
    void Take(PageHarness& p, std::vector<std::string> titles, bool cut)
    {
        p.Tree().SelectNode(p.n.at(titles.front()));
        Settle();
        for (size_t i = 1; i < titles.size(); ++i)
            p.Tree().Select(p.n.at(titles[i]), true);
        if (cut)
            buffers.CutNodes(*p.page);
        else
            buffers.CopyNodes(*p.page);
        EXPECT_EQ(cut ? buffers.GetCutCount() : buffers.GetCopiedCount(), static_cast<int>(titles.size()));
    }
    static bool AnyCut(PageHarness& p)
    {
        for (vcl::TTreeNode* n = p.Tree().Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Cut())
                return true;
        return false;
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    std::unique_ptr<PageHarness> x, y, z;
    TestPages pages;
    TfrmPastePos pastePos;
    T_NodeBuffers buffers{pages, pastePos};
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
        y->Tree().Items().GetFirstNode()->SetExpanded(false);
        Take(*x, {"B", "C"}, false);

        buffers.PasteCopiedNodes(y->n.at(c.target), c.position, false);
        EXPECT_EQ(y->Shape(), c.shape);
        EXPECT_EQ(x->Shape(), "X(A(A1(A1x)) B C)");
        EXPECT_TRUE(y->page->Modified());
        EXPECT_FALSE(x->page->Modified());
        EXPECT_EQ(buffers.GetCopiedCount(), 2);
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
        ASSERT_TRUE(AnyCut(*x));

        buffers.PasteCutNodes(x->n.at(c.target), c.position, false);
        EXPECT_EQ(x->Shape(), c.shape);
        EXPECT_EQ(x->Tree().Items().TopCount(), 1);
        EXPECT_TRUE(x->page->Modified());
        EXPECT_FALSE(AnyCut(*x));
        EXPECT_EQ(buffers.GetCutCount(), 0);
        EXPECT_EQ(buffers.GetCopiedCount(), 0);
    }
}

// The cases that leave the trees alone or nearly so.
TEST_F(BuffersFixture, PastesThatMustNotDoWhatTheyAppearTo)
{
    struct Case {
        const char* name;
        std::function<void(testsupport::ScriptedPrompter&)> act;
        const char* x;
        const char* y;
        int copied;
        int cut;
    };
    const Case cases[] = {
        {"copy, close its notebook, paste: nothing and both buffers empty",
         [this](testsupport::ScriptedPrompter&) {
             Take(*z, {"S"}, false);
             z->Close();
             buffers.PasteCopiedNodes(y->n["Q"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 0, 0},
        {"cut A, paste onto A: nothing moves, the cut look goes",
         [this](testsupport::ScriptedPrompter&) {
             Take(*x, {"A"}, true);
             buffers.PasteCutNodes(x->n["A"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 0, 0},
        {"copy A into its own child, No to the subtree: A alone",
         [this](testsupport::ScriptedPrompter& prompter) {
             Take(*x, {"A"}, false);
             prompter.Answer(vcl::mrNo, "配下ノードも貼り付けますか？"_sj);
             buffers.PasteCopiedNodes(x->n["A1"], kPasteLastChild, false);
         },
         "X(A(A1(A1x A)) B C)", "Y(P(P1) Q)", 1, 0},
        {"copy A into its own child, Yes to the subtree: refused",
         [this](testsupport::ScriptedPrompter& prompter) {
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
             Take(*x, {"A"}, true);
             prompter.Answer(vcl::mrOk, "配下ノードには移動できません。"_sj);
             buffers.PasteCutNodes(x->n["A1x"], kPasteLastChild, false);
         },
         "X(A(A1(A1x)) B C)", "Y(P(P1) Q)", 0, 1},
        {"cut across notebooks, No to the question: nothing, the cut stays",
         [this](testsupport::ScriptedPrompter& prompter) {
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
        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        c.act(prompter);
        EXPECT_EQ(x->Shape(), c.x);
        EXPECT_EQ(y->Shape(), c.y);
        EXPECT_EQ(buffers.GetCopiedCount(), c.copied);
        EXPECT_EQ(buffers.GetCutCount(), c.cut);
        EXPECT_EQ(AnyCut(*x), c.cut > 0);
        EXPECT_FALSE(y->page->Modified());
    }
}

TEST_F(BuffersFixture, CutAcrossNotebooksMovesTheSubtrees)
{
    x->n["A1"]->Body = "A1 body\r\n";
    Take(*x, {"A", "B"}, true);
    pastePos.SetSelectInserted(true);
    TSysOptions options;
    options.Include(TSysOption::eSYS_CONFIRM_PASTE);
    y->page->SetSysOptions(options);
    pages.active = y.get();
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.Answer(vcl::mrYes, "ページ間貼り付けを行いますか？"_sj);

    buffers.PasteCutNodes(y->n["P"], kPasteFirstChild, false);
    EXPECT_EQ(x->Shape(), "X(C)");
    EXPECT_EQ(y->Shape(), "Y(P(A(A1(A1x)) B P1) Q)");
    EXPECT_TRUE(x->page->Modified());
    EXPECT_TRUE(y->page->Modified());
    EXPECT_EQ(buffers.GetCutCount(), 0);
    EXPECT_FALSE(AnyCut(*y));
    const vcl::TTreeNode* a1 = y->n["P"]->GetFirstChild()->GetFirstChild();
    EXPECT_EQ(T_TreeViewEx::AsNode(const_cast<vcl::TTreeNode*>(a1))->Body, "A1 body\r\n");
    // The last copy made for first children is the buffer's first node.
    EXPECT_EQ(y->Tree().Selected()->Text(), "A");
}

TEST_F(BuffersFixture, EditPasteAsksForThePosition)
{
    struct Case {
        const char* name;
        bool dialog;      // eSYS_CONFIRM_PASTEPOS
        bool firstChild;  // eSYS_PASTENODE_PREV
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
        y->page->SetSysOptions(options);
        Take(*x, {"B"}, false);

        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        if (!c.dialog) {
            prompter.Answer(c.answer, "1 個のノードを貼り付けますか？"_sj);
        } else {
            const int answer = c.answer;
            prompter.AnswerDialog<TfrmPastePos>([answer](TfrmPastePos& d) {
                if (answer < 0) {
                    d.btnCancel->click();
                } else {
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
    x->n["A"]->Delete();
    EXPECT_EQ(buffers.GetCutCount(), 0);
    EXPECT_NE(std::find(forgotten.begin(), forgotten.end(), "A"), forgotten.end());

    // Forgetting a node still in its tree takes away its cut look too.
    forgotten.clear();
    Take(*x, {"B", "C"}, true);
    buffers.ForgetNode(x->n["B"]);
    EXPECT_EQ(buffers.GetCutCount(), 1);
    EXPECT_FALSE(x->n["B"]->Cut());
    EXPECT_TRUE(x->n["C"]->Cut());
    EXPECT_EQ(forgotten, std::vector<std::string>{"B"});

    // Esc in a tree cancels a pending cut and resets the find engine's start.
    forgotten.clear();
    x->Tree().setFocus();
    QTest::keyClick(&x->Tree(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(buffers.GetCutCount(), 0);
    EXPECT_FALSE(x->n["C"]->Cut());
    EXPECT_EQ(forgotten, std::vector<std::string>{"-"});
}

TEST_F(BuffersFixture, CopyAndCutEmptyBothBuffersFirst)
{
    Take(*x, {"B"}, true);
    Take(*y, {"P", "Q"}, false);
    EXPECT_EQ(buffers.GetCutCount(), 0);
    EXPECT_EQ(buffers.GetCopiedCount(), 2);
    EXPECT_FALSE(x->n["B"]->Cut());
    Take(*x, {"C"}, true);
    EXPECT_EQ(buffers.GetCopiedCount(), 0);
    EXPECT_EQ(buffers.GetCutCount(), 1);
}

TEST_F(BuffersFixture, PasteWithoutATargetOrOntoATitleBeingEditedIsAnAssertionFailure)
{
    Take(*x, {"B"}, false);
    EXPECT_THROW(buffers.PasteCopiedNodes(nullptr, kPasteLastChild, false), vcl::Exception);
    y->Tree().setFocus();
    y->Tree().SelectNode(y->n["Q"]);
    y->Tree().ExecuteCommand(eTREE_EDIT);
    ASSERT_TRUE(y->Tree().IsEditing());
    EXPECT_THROW(buffers.PasteCopiedNodes(y->n["Q"], kPasteLastChild, false), vcl::Exception);
    EXPECT_EQ(y->Shape(), "Y(P(P1) Q)");
}

} // namespace
