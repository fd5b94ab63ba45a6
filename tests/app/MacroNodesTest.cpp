// The macro host's node routines and objects, run as scripts against a notebook open in the
// main window: what they read, what they change (and whether the notebook turns modified), and
// the messages of the arguments they refuse.
#include "MainWindowFixture.h"

#include "app/macro/Macro.h"
#include "macro/PPA.h"
#include "myVCL/Types.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// The body of both rich nodes. The tests compare it whole, as what GetNodeRichText(1) returns and
// as what a refused plain-text write leaves behind, and they look for the word Hello in its text
// and HTML forms.
const char* const kRich = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello\\par}";

// 0 root
//   1 A (rich)
//     2 A1 (plain)
//       3 A1a (plain)
//     4 A2 (plain)
//   5 B (rich)
//     6 Zeta (plain)
//     7 Alpha (plain)
class MacroNodesTest : public testsupport::MainWindowTest {
public:
    // The base fixture goes first because the notebook is opened in its window. The modified flag
    // is cleared last, so a later Modified() tells only what the test itself did. Each test starts
    // with the root selected, which several of them rely on to reach the root checks.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        testsupport::TestNotebook book;
        T_TreeNode* a = book.Add(book.root, "A", T_TreeNode::kDocRtf, kRich);
        T_TreeNode* a1 = book.Add(a, "A1", T_TreeNode::kDocTxt, "a1 text");
        book.Add(a1, "A1a", T_TreeNode::kDocTxt, "deep");
        book.Add(a, "A2", T_TreeNode::kDocTxt, "a2");
        T_TreeNode* b = book.Add(book.root, "B", T_TreeNode::kDocRtf, kRich);
        book.Add(b, "Zeta", T_TreeNode::kDocTxt, "z");
        book.Add(b, "Alpha", T_TreeNode::kDocTxt, "y");
        book.SaveTo(Path("book.qon"));
        page = &OpenNotebook(Path("book.qon"));
        host = std::make_unique<T_Macro>(form);
        Select(0);
        page->SetState(TfraPage::kStateModified, false);
    }

    T_TreeViewEx& Tree() { return *page->Tree(); }
    // The index is the absolute one of the tree drawn above, with the root as 0, and is looked up
    // anew on each call. After an add, a paste or a delete the same number can name another node.
    T_TreeNode* Node(int index) { return T_TreeViewEx::AsNode(Tree().Items().Item(index)); }
    // Gives -1 when nothing is selected, a value that no node has.
    int SelectedIndex() { return Tree().Selected() ? Tree().Selected()->AbsoluteIndex() : -1; }
    void Select(int index)
    {
        Tree().SelectNode(Tree().Items().Item(index));
        Settle();
    }

    // Runs the statements; "" when the run succeeded, else the failure's message.
    std::string Run(const std::string& statements)
    {
        // Only the interpreter's own exception becomes a message; an exception of another type
        // leaves the helper and fails the test.
        try {
            // Each script declares s, whether it uses it or not, so that Str can fetch the
            // variable from the interpreter once the run is over.
            host->Run("var s: String; begin " + statements + " end.");
        } catch (const EPoorPascal& e) {
            return e.what();
        }
        return {};
    }
    // The value of a String expression, or "!" and the failure's message.
    std::string Str(const std::string& expression)
    {
        // Str("NodeTitle") runs "var s: String; begin s := NodeTitle; end." and then reads s. The
        // "!" keeps a failure apart from a value that happens to have the same text.
        const std::string failure = Run("s := " + expression + ";");
        return failure.empty() ? host->Interpreter().GetStrVar("s") : "!" + failure;
    }
    // Numbers are compared as text, so a failure message can come back through the same result.
    // Routines and objects that answer yes or no give "-1" for yes and "0" for no.
    std::string Int(const std::string& expression) { return Str("IntToStr(" + expression + ")"); }

    struct R_Read {
        const char* expression;
        std::string expected;
    };
    // The member pointer chooses Str or Int for the whole table, so text and number reads share
    // one form of case.
    void ExpectReads(const std::vector<R_Read>& cases, std::string (MacroNodesTest::*eval)(const std::string&))
    {
        for (const R_Read& c : cases)
            EXPECT_EQ((this->*eval)(c.expression), c.expected) << c.expression;
    }

    TfraPage* page = nullptr;
    // The fixture's own host, made anew for each test. Scripts go straight to it and not through
    // the runner the window keeps.
    std::unique_ptr<T_Macro> host;
};



TEST_F(MacroNodesTest, ReadsNodesByNumberAndTheSelectedNode)
{
    // A1a is selected because the objects without an index, such as NodeTitle and NodeLevel, read
    // the selected node, while the Get routines take the node from their argument.
    Select(3);
    // These values are set on the node directly, so the reads below are checked without depending
    // on the routines that write.
    Node(4)->NodeDate.Dates[R_NodeDate::kDue] = "2026/05/01";
    Node(4)->NodeDate.Progress = 40;
    Node(4)->SetImageIndex(26);
    // The path of A1a leaves out both the root and the node itself, hence A/A1. An empty separator
    // is replaced by a backslash.
    ExpectReads({
                    {"GetNodeTitle(5)", "B"},
                    {"GetNodePath(3, '/')", "A/A1"},
                    {"GetNodePath(3, '')", "A\\A1"},
                    {"GetNodePlainText(2)", "a1 text"},
                    {"GetNodeRichText(1)", kRich},
                    {"GetNodeExt(7)", ""},
                    {"GetNodeDateLimit(4)", "2026/05/01"},
                    {"GetNodeDateComplete(4)", ""},
                    {"NodeTitle", "A1a"},
                },
                &MacroNodesTest::Str);
    // NodeCount includes the root, and levels count from the root as 0, so A1a is at level 3.
    // GetNodeIndex is the place among the siblings: A2 has absolute number 4 but is child 1 of A.
    // Image 26 reads as 0 because a script sees the number within its icon set.
    ExpectReads({
                    {"GetNodeType(1)", "1"},
                    {"GetNodeType(2)", "2"},
                    {"GetNodeLevel(3)", "3"},
                    {"GetNodeIndex(4)", "1"},
                    {"GetNodeProgress(4)", "40"},
                    {"GetNodeImageIndex(4)", "0"},
                    {"GetNodeAttachCount(2)", "0"},
                    {"NodeCount", "8"},
                    {"NodeAbsoluteIndex", "3"},
                    {"NodeLevel", "3"},
                    {"NodeType", "2"},
                    {"ChildNodeCount", "0"},
                    {"NodeMarkCount", "0"},
                },
                &MacroNodesTest::Int);
    // Icon names count from 0, so 7 is the last one; the next test has 8 refused.
    page->GetFileProp()->IconNames[7] = "Eighth";
    EXPECT_EQ(Str("GetIconName(7)"), "Eighth");
    // A rich-text body as text; its HTML is a whole document.
    EXPECT_NE(Str("GetNodePlainText(1)").find("Hello"), std::string::npos);
    EXPECT_EQ(Str("GetNodePlainText(1)").find("rtf"), std::string::npos);
    EXPECT_NE(Str("GetNodeHtml(1)").find("Hello"), std::string::npos);
    EXPECT_NE(Str("GetNodeHtml(1)").find("<html"), std::string::npos);
}

// A message is the error text, then the name in brackets, then on a new line the argument with its
// range and value where there is a detail. Routine names appear in capitals, while an object keeps
// its spelling, as NodeEditDialog shows.
TEST_F(MacroNodesTest, RefusedArgumentsFailWithTheirMessage)
{
    const std::string bad = "引数異常"_sj;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"s := IntToStr(SelectNode(9));", bad + "(SELECTNODE)\r\nVect(0-7)=9"},
        {"s := GetNodePath(1, '::');", bad + "(GETNODEPATH)"},
        {"s := GetNodeTitle(8);", bad + "(GETNODETITLE)\r\nIndex=8"},
        {"s := GetIconName(8);", bad + "(GETICONNAME)\r\nImageIndex(0-7)=8"},
        {"s := GetNodeAttachFile(1, 0);", bad + "(GETNODEATTACHFILE)\r\nAttachIndex=0"},
        {"s := IntToStr(NodeEditDialog);", "内部エラー"_sj + "(NodeEditDialog)"},
    };
    for (const auto& [statement, message] : cases)
        EXPECT_EQ(Run(statement), message) << statement;
    EXPECT_EQ(Run("PasteNode(4);"), bad + "(PASTENODE)\r\nPosition(0-3)=4");
    EXPECT_EQ(Run("SetNodeImageIndex(1, 10);"), bad + "(SETNODEIMAGEINDEX)\r\nValue(0-9)=10");
    EXPECT_EQ(Run("SetNodeColorNum(1, -1);"), bad + "(SETNODECOLORNUM)\r\nValue(0-15)=-1");
    // The root is still selected from SetUp, so the delete is refused; the node count confirms
    // that nothing went.
    EXPECT_EQ(Run("DeleteNode;"), "ルートノードへの操作は無効です。(DELETENODE)"_sj);
    EXPECT_EQ(Tree().Items().Count(), 8);
    // Writing NodeEditDialog only keeps the value.
    EXPECT_EQ(Run("NodeEditDialog := 5;"), "");
    EXPECT_FALSE(page->Modified());
}

TEST_F(MacroNodesTest, WithoutNotebookNodeRoutinesFail)
{
    // Once its tab is deleted, page no longer stands for an open notebook, so the rest of this
    // test uses only form and the host.
    form.Pages()->DeletePage(form.Pages()->GetActivePageIndex());
    Settle();
    ASSERT_EQ(form.ActivePage(), nullptr);
    EXPECT_EQ(Str("GetNodeTitle(0)"), "!" + "対象ページが見つかりません。"_sj + "(GETNODETITLE)");
    // ClearNodeAttach needs no notebook to start, so the missing one is its argument's fault.
    EXPECT_EQ(Run("ClearNodeAttach(0);"), "引数異常"_sj + "(CLEARNODEATTACH)\r\n" + "対象ページが見つかりません。"_sj);
}

TEST_F(MacroNodesTest, ProgressIsCutToTensBelowHundred)
{
    // Only the tens digit survives: 57 gives 50, 199 gives 90 and 100 gives 0. Negative values
    // give 0 and are not refused.
    const std::vector<std::pair<int, int>> cases = {{100, 0}, {57, 50}, {-5, 0}, {30, 30}, {-57, 0}, {199, 90}};
    for (const auto& [percent, expected] : cases) {
        EXPECT_EQ(Run("SetNodeProgress(2, " + std::to_string(percent) + ");"), "") << percent;
        EXPECT_EQ(Node(2)->NodeDate.Progress, expected) << percent;
    }
    EXPECT_TRUE(page->Modified());
}

TEST_F(MacroNodesTest, DatesAreReadInShortFormatAndWrongTextsClearOnlyDeadlines)
{
    R_NodeDate& dates = Node(2)->NodeDate;
    // Four different dates, so that a write to the wrong entry would show.
    dates.Dates = {"2020/01/01", "2020/01/02", "2020/01/03", "2020/01/04"};
    // The limit and completion dates are emptied by a text that is no date, or by an empty one.
    // The creation and update dates keep their old value, also for 2026/02/30, which has the right
    // form but does not exist.
    EXPECT_EQ(Run("SetNodeDateLimit(2, 'abc'); SetNodeDateComplete(2, '');"
                  "SetNodeDateCreate(2, 'abc'); SetNodeDateUpdate(2, '2026/02/30');"),
              "");
    EXPECT_EQ(dates.Dates, (std::array<std::string, 4>{"2020/01/01", "2020/01/02", "", ""}));
    // An accepted date is stored with two-digit month and day, and blanks around it are dropped.
    EXPECT_EQ(Run("SetNodeDateCreate(2, '2026/3/4'); SetNodeDateLimit(2, ' 2027/12/31 ');"), "");
    EXPECT_EQ(dates.Dates[R_NodeDate::kCreated], "2026/03/04");
    EXPECT_EQ(dates.Dates[R_NodeDate::kDue], "2027/12/31");
    EXPECT_TRUE(page->Modified());
}

TEST_F(MacroNodesTest, IconNumbersKeepTheSetOnlyThroughTheObject)
{
    // Image 26 is number 0 of its set. The object stays in that set, so writing 3 gives 26 + 3 =
    // 29. The routine leaves the set: 3 is stored as 5 and 7 as 11, so its numbers are not a fixed
    // distance from the stored ones, yet 11 still reads back as 7.
    Node(2)->SetImageIndex(26);
    Select(2);
    EXPECT_EQ(Run("NodeImageIndex := 3;"), "");
    EXPECT_EQ(Node(2)->ImageIndex(), 29);
    EXPECT_EQ(Int("NodeImageIndex"), "3");
    EXPECT_EQ(Run("SetNodeImageIndex(2, 3);"), "");
    EXPECT_EQ(Node(2)->ImageIndex(), 5);
    EXPECT_EQ(Run("SetNodeImageIndex(2, 7);"), "");
    EXPECT_EQ(Node(2)->ImageIndex(), 11);
    EXPECT_EQ(Int("GetNodeImageIndex(2)"), "7");
    EXPECT_TRUE(page->Modified());
}

TEST_F(MacroNodesTest, MarksDoNotModifyChecksDo)
{
    // Both 1 and -1 set a mark, and either reads back as -1.
    EXPECT_EQ(Run("SetNodeMark(2, 1); SetNodeMark(6, -1);"), "");
    EXPECT_EQ(Int("NodeMarkCount"), "2");
    EXPECT_EQ(Int("GetNodeMark(2)"), "-1");
    EXPECT_EQ(Node(2)->OverlayIndex(), 0);
    // This has to stand before the check is set, since the check turns the notebook modified.
    EXPECT_FALSE(page->Modified());
    EXPECT_EQ(Run("SetNodeCheck(2, 1);"), "");
    // Mark and check are separate bits of one field, so setting one keeps the other.
    EXPECT_EQ(Node(2)->Mark, T_TreeNode::kMarkMarked | T_TreeNode::kMarkChecked);
    EXPECT_EQ(Int("GetNodeCheck(2)"), "-1");
    EXPECT_TRUE(page->Modified());

    // Clearing below the selected node (A) leaves B's mark; clearing the whole tree takes it.
    Select(1);
    // The argument 0 limits the clearing to the selected branch: A1 loses its mark and keeps its
    // check, and Zeta stays marked. NodeMarkCount then gives 1, as a check does not count as a
    // mark.
    EXPECT_EQ(Run("ClearNodeMark(0);"), "");
    EXPECT_EQ(Node(2)->Mark, T_TreeNode::kMarkChecked);
    EXPECT_EQ(Int("NodeMarkCount"), "1");
    EXPECT_EQ(Run("ClearNodeMark(1);"), "");
    EXPECT_EQ(Int("NodeMarkCount"), "0");
}

TEST_F(MacroNodesTest, NextAndPreviousMarkSearchFromTheSelection)
{
    struct Case {
        std::vector<int> marked;
        int selected;
        const char* call;
        const char* result;
        int selectedAfter;
    };
    // With 0 the search leaves out the selected node and stops at the end of the tree. With 1 it
    // covers the whole tree, so from node 7 the mark on 2 is found, and a marked root finds
    // itself. With -1 the selected node is itself a candidate. A search that finds nothing gives 0
    // and leaves the selection alone.
    const std::vector<Case> cases = {
        {{2, 6}, 0, "NextNodeMark(0)", "-1", 2},
        {{2, 6}, 2, "NextNodeMark(0)", "-1", 6},
        {{2}, 7, "NextNodeMark(0)", "0", 7},
        {{2}, 7, "NextNodeMark(1)", "-1", 2},
        {{3}, 3, "NextNodeMark(-1)", "-1", 3},
        {{3}, 3, "NextNodeMark(0)", "0", 3},
        {{2, 6}, 7, "PrevNodeMark(0)", "-1", 6},
        {{6}, 2, "PrevNodeMark(0)", "0", 2},
        {{6}, 2, "PrevNodeMark(1)", "-1", 6},
        {{0}, 0, "PrevNodeMark(1)", "-1", 0},
    };
    for (const Case& c : cases) {
        // Marks of the previous case would otherwise be found by this one.
        for (int i = 0; i < Tree().Items().Count(); ++i)
            Node(i)->SetMark(0);
        for (int i : c.marked)
            Node(i)->SetMark(T_TreeNode::kMarkMarked);
        Select(c.selected);
        EXPECT_EQ(Int(c.call), c.result) << c.call << " from " << c.selected;
        EXPECT_EQ(SelectedIndex(), c.selectedAfter) << c.call << " from " << c.selected;
    }
}

TEST_F(MacroNodesTest, SelectNodeMovesRelativeToTheSelection)
{
    struct Case {
        int from;
        int vect;
        const char* result;
        int to;
    };
    // As the cases show, 0 leads to the root, 1 to the parent, 3 to the next node in tree order
    // even out of the branch (A1a to A2), 4 and 5 to the previous and next sibling, 6 and 7 to the
    // first and last child. Where there is no such node the result is 0 and the selection stays.
    const std::vector<Case> cases = {
        {0, 1, "0", 0}, {3, 0, "-1", 0}, {3, 1, "-1", 2}, {3, 2, "-1", 2}, {3, 3, "-1", 4},
        {4, 4, "-1", 2}, {4, 5, "0", 4}, {2, 5, "-1", 4}, {5, 6, "-1", 6}, {5, 7, "-1", 7},
        {7, 3, "0", 7},
    };
    for (const Case& c : cases) {
        Select(c.from);
        EXPECT_EQ(Int("SelectNode(" + std::to_string(c.vect) + ")"), c.result) << c.from << " " << c.vect;
        EXPECT_EQ(SelectedIndex(), c.to) << c.from << " " << c.vect;
    }
}

// The node list shows what a macro wrote: a title it changes appears in its row.
TEST_F(MacroNodesTest, TheNodeListShowsWhatAMacroChanged)
{
    Select(2);  // A1: the list shows it and its sibling A2
    T_NodeListView& list = *page->List();
    list.show();
    Settle();
    const auto shownTitle = [&list](int row) { return list.model()->index(row, 0).data().toString().toStdString(); };
    // Makes sure row 0 really is A1 before the write. No Settle() follows the script, so the row
    // must give the new title as soon as the run ends.
    ASSERT_EQ(shownTitle(0), "A1");
    EXPECT_EQ(Run("SetNodeTitle(2, 'Renamed');"), "");
    EXPECT_EQ(shownTitle(0), "Renamed");
}

TEST_F(MacroNodesTest, TitlesLoseTrailingBlanksAndTheRootKeepsItsOwn)
{
    const std::string rootTitle = Node(0)->Text();
    // Renaming the root by number is passed over in silence: no message, no new title, and the
    // notebook stays unmodified. That last check must come before the renames below, which do
    // modify it.
    EXPECT_EQ(Run("SetNodeTitle(0, 'x');"), "");
    EXPECT_EQ(Node(0)->Text(), rootTitle);
    EXPECT_FALSE(page->Modified());

    Select(2);
    T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    ASSERT_TRUE(sheet && sheet->Node() == Node(2));
    EXPECT_EQ(Run("SetNodeTitle(2, 'Renamed   ');"), "");
    EXPECT_EQ(Node(2)->Text(), "Renamed");
    // The open tab of the node takes the new title along with the tree, already without the
    // trailing blanks.
    EXPECT_EQ(sheet->GetCaption(), "Renamed");
    EXPECT_TRUE(page->Modified());
    EXPECT_EQ(Run("NodeTitle := 'Again ';"), "");
    EXPECT_EQ(Node(2)->Text(), "Again");

    // A refused write fails nothing: the interpreter only keeps the value.
    Select(0);
    EXPECT_EQ(Run("NodeTitle := 'x';"), "");
    EXPECT_EQ(Node(0)->Text(), rootTitle);
}

TEST_F(MacroNodesTest, ReadOnlyNotebookRefusesChangesButTakesChecks)
{
    page->SetState(TfraPage::kStateReadOnly, true);
    Select(2);
    EXPECT_EQ(Run("SetNodeTitle(2, 'x');"), "編集禁止です。(SETNODETITLE)"_sj);
    EXPECT_EQ(Run("AddNode(2);"), "編集禁止です。(ADDNODE)"_sj);
    EXPECT_EQ(Node(2)->Text(), "A1");
    // Marks and checks are accepted here although the title and the new node were refused just
    // above.
    EXPECT_EQ(Run("NodeCheck := 1; NodeMark := 1;"), "");
    EXPECT_EQ(Node(2)->Mark, T_TreeNode::kMarkMarked | T_TreeNode::kMarkChecked);
    EXPECT_EQ(Int("NodeCheck"), "-1");
}

TEST_F(MacroNodesTest, AddingNodesOpensNoTitleEditorAndRestoresTheDefaults)
{
    TSysOptions options = page->SysOptions();
    // The option that brings up a title dialog is switched on by purpose: the script must add
    // nodes without it and still leave the option on, as checked at the end.
    options.Include(TSysOption::eSYS_TITLEDIALOG);
    page->SetSysOptions(options);
    const uint8_t defaultType = Tree().DefaultDocType();

    // The root is selected, and there adding a child does nothing and reports nothing.
    EXPECT_EQ(Run("AddChildNode(PlainNode);"), "");
    EXPECT_EQ(Tree().Items().Count(), 8);

    Select(5);
    EXPECT_EQ(Run("AddChildNode(PlainNode);"), "");
    ASSERT_EQ(Tree().Items().Count(), 9);
    // A new node becomes the selected one, which is how the test finds it. AddChildNode puts it
    // below the selected node.
    T_TreeNode* added = T_TreeViewEx::AsNode(Tree().Selected());
    EXPECT_EQ(added->Parent(), Node(5));
    EXPECT_EQ(added->DocType, T_TreeNode::kDocTxt);
    EXPECT_FALSE(Tree().IsEditing());

    Select(1);
    EXPECT_EQ(Run("AddNode(RichNode);"), "");
    added = T_TreeViewEx::AsNode(Tree().Selected());
    EXPECT_EQ(added->Parent(), Node(0));
    // AddNode makes a sibling directly behind the selected node: A is child 0 of the root, so the
    // new one is child 1 and B moves on.
    EXPECT_EQ(added->Index(), 1);
    EXPECT_EQ(added->DocType, T_TreeNode::kDocRtf);

    EXPECT_TRUE(page->SysOptions().Contains(TSysOption::eSYS_TITLEDIALOG));
    EXPECT_EQ(Tree().DefaultDocType(), defaultType);
    EXPECT_TRUE(page->Modified());
    // Settling first means that a question raised only after the run is counted too.
    Settle();
    EXPECT_EQ(prompter.Asked().size(), 0u);
}

TEST_F(MacroNodesTest, CopyCutPasteAndDeleteGoThroughTheBuffers)
{
    // Empty buffers: nothing happens.
    Select(5);
    EXPECT_EQ(Run("PasteNode(1);"), "");
    EXPECT_EQ(Tree().Items().Count(), 8);

    // A1 with its child copied as the last child of B, the copy selected.
    Select(2);
    // The answer is queued before the run because the question comes up in the middle of the
    // script, at the paste.
    prompter.Answer(vcl::mrYes, "配下ノードも貼り付けますか？"_sj);
    // After the copy the script walks from the root to its first child A and on to the sibling B.
    // Position 3 puts the copy behind Alpha, so A1 and A1a become nodes 8 and 9.
    EXPECT_EQ(Run("CopyNode; SelectNode(0); SelectNode(6); SelectNode(5); PasteNode(3);"), "");
    ASSERT_EQ(Tree().Items().Count(), 10);
    EXPECT_EQ(Str("GetNodeTitle(8) + GetNodeTitle(9)"), "A1A1a");
    EXPECT_EQ(Tree().Selected(), Node(8));
    EXPECT_EQ(Node(2)->Text(), "A1");

    // Cut A2 and paste it before A: a move.
    Select(4);
    // The cut takes the tree from 10 nodes to 9 and the paste brings it back to 10. Position 0 is
    // in front of the selected A, so A2 becomes node 1 and A node 2.
    EXPECT_EQ(Run("CutNode; SelectNode(0); SelectNode(6); PasteNode(0);"), "");
    ASSERT_EQ(Tree().Items().Count(), 10);
    EXPECT_EQ(Str("GetNodeTitle(1) + '/' + GetNodeTitle(2)"), "A2/A");

    // Numbers after a delete name the nodes as they now stand.
    Select(1);
    // Node 3 is A1 at first. Deleting A2 moves A from number 2 to 1, so the second read adds "A"
    // and s ends as "A1A". A number remembered from before the delete would give another title.
    EXPECT_EQ(Run("s := GetNodeTitle(3); DeleteNode; s := s + GetNodeTitle(1);"), "");
    EXPECT_EQ(host->Interpreter().GetStrVar("s"), "A1A");
    EXPECT_EQ(Tree().Items().Count(), 9);
    EXPECT_TRUE(page->Modified());
}

TEST_F(MacroNodesTest, SortAndExpandWorkOnTheSelectedNode)
{
    Select(5);
    // The children of the selected node are sorted, not the node among its siblings: Zeta came
    // before Alpha in the notebook as built.
    EXPECT_EQ(Run("SortNode(0);"), "");
    EXPECT_EQ(Str("GetNodeTitle(6) + GetNodeTitle(7)"), "AlphaZeta");

    Select(1);
    // The argument 1 takes in the whole branch and 0 the node alone. So A and A1 both close here,
    // ExpandNode(0) opens only A, and ExpandNode(1) at the end opens A1 again as well.
    EXPECT_EQ(Run("CollapseNode(1);"), "");
    EXPECT_FALSE(Node(1)->Expanded());
    EXPECT_FALSE(Node(2)->Expanded());
    EXPECT_EQ(Run("ExpandNode(0);"), "");
    EXPECT_TRUE(Node(1)->Expanded());
    EXPECT_FALSE(Node(2)->Expanded());
    EXPECT_EQ(Run("CollapseNode(0); ExpandNode(1);"), "");
    EXPECT_TRUE(Node(1)->Expanded());
    EXPECT_TRUE(Node(2)->Expanded());
}

TEST_F(MacroNodesTest, PlainTextOfAShownNodeReloadsItsTab)
{
    Select(2);
    // The sheet is fetched before the script and read after it, so the write must refresh the open
    // tab in place.
    T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    ASSERT_TRUE(sheet && sheet->Node() == Node(2));
    // Node 1 is rich: a plain-text write to it is ignored without a message, and its body stays as
    // it was.
    EXPECT_EQ(Run("SetNodePlainText(2, 'new text'); SetNodePlainText(1, 'ignored');"), "");
    EXPECT_EQ(Node(2)->Body.Text(), "new text");
    EXPECT_EQ(sheet->GetText(), "new text");
    EXPECT_TRUE(sheet->Modified());
    EXPECT_EQ(Node(1)->Body.Text(), kRich);
    EXPECT_TRUE(page->Modified());
}

TEST_F(MacroNodesTest, ColoursExtensionsReadOnlyAndAttachments)
{
    const auto& colors = form.Settings().NodeTextColors;
    // A colour number above 15 wraps round: 17 - 16 = 1, which is also what reads back.
    EXPECT_EQ(Run("SetNodeColorNum(2, 17);"), "");
    EXPECT_EQ(Node(2)->FontColor, colors[1]);
    EXPECT_EQ(Int("GetNodeColorNum(2)"), "1");
    // A colour outside the list of node colours reads as number 0.
    Node(3)->FontColor = 0x123456;
    EXPECT_EQ(Int("GetNodeColorNum(3)"), "0");

    // Only the plain node takes an extension; the rich node keeps its empty one and no error is
    // raised.
    EXPECT_EQ(Run("SetNodeExt(2, 'html'); SetNodeExt(1, 'txt');"), "");
    EXPECT_EQ(Str("GetNodeExt(2) + '|' + GetNodeExt(1)"), "html|");
    // The object works on the node of the active tab; a value equal but for case changes nothing.
    Select(2);
    EXPECT_EQ(Run("NodeExt := 'HTML';"), "");
    EXPECT_EQ(Node(2)->Ext, "html");
    EXPECT_EQ(Run("NodeExt := 'md';"), "");
    EXPECT_EQ(Str("NodeExt"), "md");

    Select(2);
    EXPECT_EQ(Run("NodeReadOnly := 1;"), "");
    EXPECT_TRUE(Node(2)->ReadOnly);
    EXPECT_EQ(Run("SetNodeReadOnly(2, 0); SetNodeReadOnly(3, 1);"), "");
    EXPECT_FALSE(Node(2)->ReadOnly);
    // One sum checks both nodes: -1 for the read-only one plus 0 for the other. Two read-only
    // nodes would give -2.
    EXPECT_EQ(Int("GetNodeReadOnly(3) + GetNodeReadOnly(2)"), "-1");

    Node(4)->AddAttachment("b.txt", 2);
    Node(4)->AddAttachment("a.txt", 1);
    EXPECT_EQ(Str("GetNodeAttachFile(4, 1)"), "b.txt");
    // Cleared again because the writes above have set the flag, so that it now tells of the
    // removed attachments alone. Node 3 has no attachments, and clearing it is no error.
    page->SetState(TfraPage::kStateModified, false);
    EXPECT_EQ(Run("ClearNodeAttach(4); ClearNodeAttach(3);"), "");
    EXPECT_TRUE(Node(4)->Attachments.empty());
    EXPECT_TRUE(page->Modified());
}

} // namespace
