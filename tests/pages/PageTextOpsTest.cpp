// Splitting, joining, outlines and clearing texts on a real page, through the node tab's editors.

#include "dialogs/NodeConcat.h"
#include "dialogs/NodeSplit.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "myVCL/Rtf2text.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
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

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orrelin;
using namespace win::literals;
using testsupport::PageHarness;

namespace {

// Loads into an editor as "plain bold\r\n", so offset 6 falls between the plain word and the bold
// one.
const std::string kBoldTail = "{\\rtf1\\ansi plain {\\b bold}\\par}";

// R( A( A1 A2 ) B ), plain-text nodes whose bodies are three lines.
class TextOpsFixture : public testing::Test {
protected:
    // Settings are loaded once per test, while Rebuild may run many times. Each harness works on
    // the same settings object, so a choice stored there outlives a Rebuild.
    void SetUp() override
    {
        settings.Load();
        Rebuild();
    }
    // A fresh page over the notebook above, for each case of a table.
    void Rebuild()
    {
        // The old harness is destroyed first. With the assignment alone, the new one would be
        // constructed while the old one still existed, both on the same settings and folder.
        hp.reset();
        hp = std::make_unique<PageHarness>(settings, temp.path().toStdString());
        H().n["R"]->DocType = T_TreeNode::kDocTxt;
        H().n["R"]->Body = "R\r\n";
        const std::string three = "one\r\ntwo\r\nthree\r\n";
        H().Add("A", "R", T_TreeNode::kDocTxt, &three);
        H().Add("A1", "A", T_TreeNode::kDocTxt, &three);
        // A2 and B get no explicit body; the tests rely on B then holding its title plus a line
        // break, "B\r\n".
        H().Add("A2", "A");
        H().Add("B", "R");
        H().Tree().SelectNode(H().n["B"]);  // the root's tab showed it before it had a text
        Settle();
        // Building the notebook must not count as a change, so that a later Modified() check
        // reflects only the operation under test.
        H().page->SetState(TfraPage::kStateModified, false);
    }

    // Nodes belong to the current harness, so a pointer fetched through H() must be fetched again
    // after Rebuild.
    PageHarness& H() { return *hp; }
    void Settle() { testsupport::SettleWidgets(clock); }
    // Selects the node, as a click would, and settles; its tab loads its text afresh.
    void Show(const std::string& title)
    {
        // Moving to another node first makes the second selection a real change even if the wanted
        // node was already selected. A1 stands in when A2 itself is wanted, so both nodes must
        // still be in the tree.
        H().Tree().SelectNode(H().n.at(title == "A2" ? "A1" : "A2"));
        Settle();
        H().Tree().SelectNode(H().n.at(title));
        Settle();
        // A failed ASSERT in a helper returns from the helper only, not from the test that called
        // it.
        ASSERT_EQ(H().Active()->Node(), H().n.at(title));
    }
    T_TextEditor& Editor() { return *H().Active()->GetEditor(); }
    // Positions count "\r\n" as two characters: in "one\r\ntwo\r\n", 5 is the start of "two".
    // Length 0 makes it a caret without a selection.
    void Caret(int64_t pos) { Editor().SetSelection(pos, 0); }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    // Refers to screen, so it must be declared after it and is destroyed before it.
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    // Declared last so that it is destroyed first, while the settings, folder, screen and clock it
    // was built over still exist.
    std::unique_ptr<PageHarness> hp;
};

TEST_F(TextOpsFixture, SplitMovesTheTextAfterTheCaretIntoANewNode)
{
    struct Case {
        const char* name;
        const char* node;
        int64_t caret;
        bool asChild;
        const char* shape;    // the tree afterwards
        const char* title;    // of the new node
        const char* newBody;  // of the new node
        const char* oldBody;  // left in the split node
    };
    // The new title is the first line of the moved text: caret 1 in "one" leaves "o" behind and
    // names the node "ne". Caret 0 moves the whole body and leaves the old node empty. The root
    // can have no sibling, so its new node becomes its first child, ahead of A, although asChild
    // is false.
    const Case cases[] = {
        {"at a line start, as sibling", "A1", 5, false, "R(A(A1 two A2) B)", "two", "two\r\nthree\r\n", "one\r\n"},
        {"inside a line, as child", "A1", 1, true, "R(A(A1(ne) A2) B)", "ne", "ne\r\ntwo\r\nthree\r\n", "o"},
        {"last child, as sibling", "B", 0, false, "R(A(A1 A2) B B)", "B", "B\r\n", ""},
        {"the root splits into a child", "R", 0, false, "R(R A(A1 A2) B)", "R", "R\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        Show(c.node);
        T_TreeNode* old = H().n.at(c.node);
        // Recognisable values set before the split, so that the checks below can tell attributes
        // taken over from the old node from defaults.
        old->SetImageIndex(7);
        old->SetSelectedIndex(7);
        old->EditColor = 0x123456;
        old->Ext = "ini";
        Caret(c.caret);

        T_TreeNode* made = H().page->SplitNode(c.asChild);
        Settle();
        EXPECT_EQ(H().Shape(), c.shape);
        EXPECT_EQ(made->Text(), c.title);
        EXPECT_EQ(made->Body.Text(), c.newBody);
        EXPECT_EQ(made->DocType, T_TreeNode::kDocTxt);
        EXPECT_EQ(made->ImageIndex(), 7);
        EXPECT_EQ(made->SelectedIndex(), 7);
        EXPECT_EQ(made->EditColor, 0x123456);
        EXPECT_EQ(made->Ext, "ini");
        EXPECT_EQ(H().Tree().Selected(), made);
        EXPECT_EQ(H().Active()->Node(), made);
        // The selection has moved on to the new node, so the remaining text is read from the old
        // node's Body and not from the editor.
        EXPECT_EQ(old->Body.Text(), c.oldBody);
        EXPECT_TRUE(H().page->Modified());
    }
}

TEST_F(TextOpsFixture, SplitAtTheVeryEndMakesAnEmptyNodeWithTheDefaultTitle)
{
    // Both document types are tried because the new node must take over the type even when no text
    // moves with it.
    for (const uint8_t docType : {T_TreeNode::kDocTxt, T_TreeNode::kDocRtf}) {
        SCOPED_TRACE(docType);
        Rebuild();
        H().n["B"]->DocType = docType;
        H().n["B"]->Body = docType == T_TreeNode::kDocRtf ? kBoldTail : "B\r\n";
        Show("B");
        Caret(Editor().TextLength());
        T_TreeNode* made = H().page->SplitNode(false);
        EXPECT_EQ(made->Text(), "(新規)"_sj);
        // Holds for rich text too: the body is truly empty, not an RTF document without text.
        EXPECT_EQ(made->Body.Text(), "");
        EXPECT_EQ(made->DocType, docType);
        EXPECT_EQ(H().Shape(), "R(A(A1 A2) B (新規))"_sj);
    }
}

TEST_F(TextOpsFixture, SplittingRichTextKeepsTheTailsFormatting)
{
    H().n["B"]->DocType = T_TreeNode::kDocRtf;
    H().n["B"]->Body = kBoldTail;
    Show("B");
    // Guards the caret position below: "plain " is six characters, so the split at 6 is only
    // meaningful if the RTF loaded as exactly this text.
    ASSERT_EQ(Editor().Text(), "plain bold\r\n");
    Caret(6);
    T_TreeNode* made = H().page->SplitNode(true);
    Settle();
    EXPECT_EQ(made->DocType, T_TreeNode::kDocRtf);
    EXPECT_EQ(made->Text(), "bold");
    // Only the leading characters are compared, which leaves the line ending produced by the RTF
    // conversion out of the check.
    EXPECT_EQ(RtfToText(made->Body.Text()).substr(0, 4), "bold");
    // Searched in the raw RTF, since the conversion to plain text drops the formatting.
    EXPECT_NE(made->Body.Text().find("\\b"), std::string::npos) << made->Body.Text();
    EXPECT_EQ(RtfToText(H().n["B"]->Body.Text()).substr(0, 6), "plain ");
    EXPECT_EQ(RtfToText(H().n["B"]->Body.Text()).find("bold"), std::string::npos);
}

TEST_F(TextOpsFixture, SplitCommandAsksOnlyWhenTextFollowsTheCaretAndCanEditTheTitle)
{
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    Show("A1");
    Caret(Editor().TextLength());
    H().page->SplitNodeCommand();
    // With the caret at the end the command neither asks nor splits, whereas calling SplitNode
    // directly there creates an empty node.
    EXPECT_TRUE(prompter.Asked().empty());
    EXPECT_EQ(H().Shape(), "R(A(A1 A2) B)");

    // Cancel changes nothing, not even the remembered title box.
    Caret(5);
    // The answer is queued before the command runs, because the command does not return until its
    // dialog has been answered.
    prompter.AnswerDialog<TfrmNodeSplit>([](TfrmNodeSplit& d) {
        d.chkEditTitle->setChecked(true);
        d.btnCancel->click();
        return d.result();
    });
    H().page->SplitNodeCommand();
    EXPECT_EQ(H().Shape(), "R(A(A1 A2) B)");
    EXPECT_FALSE(settings.NodeSplitEditTitle);

    prompter.AnswerDialog<TfrmNodeSplit>([](TfrmNodeSplit& d) {
        EXPECT_TRUE(d.rdoBrother->isEnabled());
        d.rdoChild->setChecked(true);
        d.chkEditTitle->setChecked(true);
        d.btnOk->click();
        return d.result();
    });
    H().page->SplitNodeCommand();
    Settle();
    // The cancelled attempt left the caret at 5, so this split starts at the second line and the
    // child is named "two".
    EXPECT_EQ(H().Shape(), "R(A(A1(two) A2) B)");
    EXPECT_TRUE(settings.NodeSplitEditTitle);
    // Ticking the title box leaves the new node's title open for editing in the tree.
    EXPECT_TRUE(H().Tree().IsEditing());
}

TEST_F(TextOpsFixture, JoinAppendsTheNeighbourAndLeavesTheCaretAtTheSeam)
{
    struct Case {
        const char* name;
        uint8_t kind;        // of A1, the node joined into
        uint8_t otherKind;   // of the neighbour
        bool withChild;      // the neighbour: A1's first child X, else A1's next sibling A2
        const char* text;    // of A1's editor afterwards
        int64_t seam;
        const char* shape;
    };
    // The seam is the length of A1's text before the join: "one\r\n" gives 5, while the rich "one"
    // has no paragraph end and gives 3, so the neighbour continues on the same line. Joining a
    // sibling uses up A2; joining the child uses up X and leaves A2 in place.
    const Case cases[] = {
        {"plain + plain sibling", T_TreeNode::kDocTxt, T_TreeNode::kDocTxt, false, "one\r\nX body\r\n", 5,
         "R(A(A1) B)"},
        {"plain + plain child", T_TreeNode::kDocTxt, T_TreeNode::kDocTxt, true, "one\r\nX body\r\n", 5,
         "R(A(A1 A2) B)"},
        {"rich + plain sibling", T_TreeNode::kDocRtf, T_TreeNode::kDocTxt, false, "oneX body\r\n", 3, "R(A(A1) B)"},
        {"rich + rich child", T_TreeNode::kDocRtf, T_TreeNode::kDocRtf, true, "oneX body", 3, "R(A(A1 A2) B)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        T_TreeNode* a1 = H().n["A1"];
        a1->DocType = c.kind;
        a1->Body = c.kind == T_TreeNode::kDocRtf ? "{\\rtf1\\ansi one}" : "one\r\n";
        const std::string otherBody =
            c.otherKind == T_TreeNode::kDocRtf ? "{\\rtf1\\ansi X {\\b body}}" : "X body\r\n";
        T_TreeNode* other = c.withChild ? H().Add("X", "A1", c.otherKind, &otherBody) : H().n["A2"];
        other->DocType = c.otherKind;
        other->Body = otherBody;
        // The joined node disappears from the tree, so its attachment has to turn up on A1.
        other->AddAttachment("note.txt", 3);
        // Comes after the bodies and types are set, because the tab loads the text when its node
        // is selected.
        Show("A1");

        H().page->JoinNode(c.withChild);
        Settle();
        EXPECT_EQ(H().Shape(), c.shape);
        EXPECT_EQ(H().Active()->Node(), a1);
        EXPECT_EQ(Editor().Text(), c.text);
        EXPECT_EQ(Editor().SelStart(), c.seam);
        ASSERT_EQ(a1->Attachments.size(), 1u);
        EXPECT_EQ(a1->Attachments[0].FileName, "note.txt");
        EXPECT_TRUE(H().page->Modified());
        if (c.otherKind == T_TreeNode::kDocRtf && c.kind == T_TreeNode::kDocRtf) {
            // The joined text was checked in the editor so far; storing it into the node first
            // lets the raw RTF in Body be searched for the bold part.
            H().Notes().StoreAllTexts(false);
            EXPECT_NE(a1->Body.Text().find("\\b"), std::string::npos) << a1->Body.Text();
        }
    }
}

TEST_F(TextOpsFixture, JoinRefusesANeighbourWithChildren)
{
    H().Add("A2x", "A2");
    Show("A1");
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked, and the tree
    // afterwards.
    try {
        H().page->JoinNode(false);
        FAIL() << "joined a node that has children";
    } catch (const vcl::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos);
    }
    EXPECT_EQ(H().Shape(), "R(A(A1 A2(A2x)) B)");
}

TEST_F(TextOpsFixture, JoinCommandOffersTheCandidatesOrSaysWhyThereAreNone)
{
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);

    // B is the last child and has no children.
    Show("B");
    prompter.Answer(vcl::mrOk, "結合可能なノードが存在しません。"_sj);
    H().page->JoinNodeCommand();
    EXPECT_EQ(H().Shape(), "R(A(A1 A2) B)");

    // A plain-text node whose only neighbour is rich text.
    H().n["A2"]->DocType = T_TreeNode::kDocRtf;
    Show("A1");
    prompter.Answer(vcl::mrOk, "このノードにリッチテキストは結合できません。"_sj);
    H().page->JoinNodeCommand();
    EXPECT_EQ(H().Shape(), "R(A(A1 A2) B)");

    // The other way round: a rich node takes a plain sibling; A's child A1 is offered too.
    H().n["A2"]->DocType = T_TreeNode::kDocTxt;
    H().n["A1"]->Body = "A1\r\n";
    H().n["A"]->DocType = T_TreeNode::kDocRtf;
    H().n["A"]->Body = "{\\rtf1\\ansi A}";
    H().n["B"]->Body = "B\r\n";
    Show("A");
    // Sibling B and child A1 both qualify, so both choices are enabled and the sibling is
    // preselected. Choosing the child proves that the answer is followed and not the preset.
    prompter.AnswerDialog<TfrmNodeConcat>([](TfrmNodeConcat& d) {
        EXPECT_TRUE(d.rdoBrother->isEnabled());
        EXPECT_TRUE(d.rdoChild->isEnabled());
        EXPECT_TRUE(d.rdoBrother->isChecked());
        d.rdoChild->setChecked(true);
        d.btnOk->click();
        return d.result();
    });
    H().page->JoinNodeCommand();
    Settle();
    EXPECT_EQ(H().Shape(), "R(A(A2) B)");
    // The rich body "A" has no paragraph end, so the text of A1 follows it directly.
    EXPECT_EQ(Editor().Text(), "AA1\r\n");
}

TEST_F(TextOpsFixture, AddNodesFromTextBuildsTheOutlineBelowTheSelectedNode)
{
    struct Case {
        const char* name;
        const char* text;
        const char* shape;  // of B afterwards
    };
    // Depth is counted relative to the first non-blank line. With "\tA" first, one tab is the top
    // level and "\t\tB" goes below A; a later line without a tab ends the outline, so the "\tC"
    // after it is dropped too. A line can go only one level deeper than the one before: in "A",
    // "\t\tB" the extra tab stays in the title as a blank.
    const Case cases[] = {
        {"tabs give the depth", "A\r\n\tB\r\n\t\tC\r\nD\r\n", "B(A(B(C)) D)"},
        {"two tabs deeper keep a blank", "A\r\n\t\tB\r\n", "B(A( B))"},
        {"blank lines are dropped", "\r\nA\r\n  \r\n\t\r\nB", "B(A B)"},
        {"the first line sets the top depth", "\tA\r\n\t\tB\r\n\tC", "B(A(B) C)"},
        {"a line above the top depth ends it", "\tA\r\nB\r\n\tC", "B(A)"},
        {"only blank lines", "\r\n \t\r\n", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        Show("B");
        H().page->SetState(TfraPage::kStateModified, false);
        // Deliberately different from the type passed below: the new nodes must follow the
        // argument, and the tree's default must be the same afterwards.
        H().Tree().SetDefaultDocType(T_TreeNode::kDocRtf);

        H().page->AddNodesFromText(c.text, T_TreeNode::kDocTxt);
        EXPECT_EQ(testsupport::TreeShape(H().n["B"]), c.shape);
        EXPECT_EQ(H().Tree().DefaultDocType(), T_TreeNode::kDocRtf);
        // Text with only blank lines creates nothing, and then the page must stay unmodified.
        const bool made = H().n["B"]->HasChildren();
        EXPECT_EQ(H().page->Modified(), made);
        if (made) {
            EXPECT_TRUE(H().n["B"]->Expanded());
            EXPECT_EQ(T_TreeViewEx::AsNode(H().n["B"]->GetFirstChild())->DocType, T_TreeNode::kDocTxt);
        }
    }
}

TEST_F(TextOpsFixture, CopyStructurePutsTheSubtreesTitlesOnTheClipboard)
{
    H().Add("A1x", "A1");
    // Tabs count from the copied node, not from the root: A gets none although it lies one level
    // down.
    const struct {
        const char* node;
        std::string text;
    } cases[] = {
        {"A", "A\r\n\tA1\r\n\t\tA1x\r\n\tA2\r\n"},
        {"A2", "A2\r\n"},
        {"R", "R\r\n\tA\r\n\t\tA1\r\n\t\t\tA1x\r\n\t\tA2\r\n\tB\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        Show(c.node);
        // Emptied for each case, so that text left from the previous one cannot satisfy the check.
        QGuiApplication::clipboard()->clear();
        H().page->CopyStructure();
        // The clipboard holds Unicode text, which is converted to the Shift-JIS bytes the expected
        // strings are compared in.
        EXPECT_EQ(win::QStringToSjis(QGuiApplication::clipboard()->text()), c.text);
    }
}

TEST_F(TextOpsFixture, ClearTextsEmptiesTheSubtreeAndTheTabsShowingIt)
{
    // A leaf: nothing changes and the page stays unmodified.
    Show("A1");
    // The flag says whether the node's own text goes too; even when it is true, a node without
    // children keeps its text.
    H().page->ClearTexts(H().n["A1"], true);
    EXPECT_EQ(H().n["A1"]->Body.Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(Editor().Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(H().page->Modified());

    // A with A1 open: A's own text stays, the subtree's go, and the tab stores its empty text.
    H().Add("A1x", "A1");
    H().page->ClearTexts(H().n["A"], false);
    EXPECT_EQ(H().n["A"]->Body.Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(H().n["A1"]->Body.Text(), "");
    EXPECT_EQ(H().n["A1x"]->Body.Text(), "");
    EXPECT_EQ(H().n["A2"]->Body.Text(), "");
    EXPECT_EQ(H().n["B"]->Body.Text(), "B\r\n");
    EXPECT_EQ(Editor().Text(), "");
    EXPECT_TRUE(H().Active()->Modified());
    EXPECT_TRUE(H().page->Modified());
    // Leaving A1 must not write its former text back into the node, which the next check confirms.
    Show("B");
    EXPECT_EQ(H().n["A1"]->Body.Text(), "");

    H().page->ClearTexts(H().n["A"], true);
    EXPECT_EQ(H().n["A"]->Body.Text(), "");
}

TEST_F(TextOpsFixture, ClearTextsCommandAsksFirst)
{
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    Show("A");
    prompter.Answer(vcl::mrNo, "配下ノードのテキストをすべてクリアしますか？"_sj);
    H().page->ClearTextsCommand();
    EXPECT_EQ(H().n["A1"]->Body.Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(H().page->Modified());

    prompter.Answer(vcl::mrYes, "配下ノードのテキストをすべてクリアしますか？"_sj);
    H().page->ClearTextsCommand();
    EXPECT_EQ(H().n["A1"]->Body.Text(), "");
    // The command clears only what lies below the selected node, whose own text stays.
    EXPECT_EQ(H().n["A"]->Body.Text(), "one\r\ntwo\r\nthree\r\n");
    // Both questions were asked, the refused one included; the ASSERT also protects the index used
    // next.
    ASSERT_EQ(prompter.Asked().size(), 2u);
    EXPECT_EQ(prompter.Asked()[1].type, vcl::mtWarning);
}

} // namespace
