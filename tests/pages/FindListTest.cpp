// The search result list of the file-tab control: the find dialog's list button fills it, and
// every row jumps to its hit with the hit's bytes selected, in rich and plain nodes alike.
#include "dialogs/FindList.h"
#include "dialogs/Search.h"
#include "editors/TextEditor.h"
#include "pages/FindReplace.h"
#include "platform/vcl/ui/Actions.h"
#include "support/ScriptedPrompter.h"

#include "PageControlFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// Every byte above 0x7F as an RTF escape, so that the rich text holds code page 932 as it is.
std::string RtfText(const std::string& sjis)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "{\\rtf1{\\fonttbl{\\f0 Gothic;}}";
    for (const char ch : sjis) {
        // Plain char may be signed, which would make the 0x80 test fail and the table index
        // negative. Lead byte 0x8D becomes \'8d, while a second byte below 0x80, such as 0x73 in
        // 行, goes out as the letter it is. Braces and backslashes are not escaped, so the text
        // must hold none.
        const auto c = static_cast<unsigned char>(ch);
        // A line feed makes the paragraph and the carriage return is dropped, so CRLF gives one
        // \par and not two.
        if (ch == '\n')
            out += "\\par ";
        else if (ch == '\r')
            continue;
        else if (c >= 0x80)
            out += std::string("\\'") + hex[c >> 4] + hex[c & 15];
        else
            out += ch;
    }
    return out + "}";
}

// Builds root( rich( plain ) lfOnly titled ). In document order りんご gives two rows for rich, two
// for plain, one for lfOnly and one for the title of titled; root gives none. The row numbers and
// the total of 6 in the tests rest on this, so a change to a text or to the node order shifts
// them.
class FindListFixture : public testsupport::PageControlFixture {
public:
    void SetUp() override
    {
        PageControlFixture::SetUp();
        // Must come before the first tree() call, which dereferences page.
        page = control->AddPage("");
        tree().ResetRoot("ルート"_sj);
        root = T_TreeViewEx::AsNode(tree().Items().GetFirstNode());
        root->Body = RtfText("root\r\n");
        rich = Add(root, "リッチ"_sj, T_TreeNode::kDocRtf, RtfText("一行目\r\n二行目のりんご、りんご\r\n"_sj));
        plain = Add(rich, "plain", T_TreeNode::kDocTxt, "りんご\r\nx りんご\r\n"_sj);
        lfOnly = Add(root, "lf", T_TreeNode::kDocTxt, "a\nb\nc りんご\n"_sj);
        titled = Add(root, "りんごの木"_sj, T_TreeNode::kDocTxt, "none\r\n");
        Settle();
    }
    T_TreeViewEx& tree() { return *page->Tree(); }
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title, uint8_t docType, const std::string& body)
    {
        auto* node = T_TreeViewEx::AsNode(tree().Items().AddChild(parent, title));
        node->DocType = docType;
        node->Body = body;
        return node;
    }
    // Runs one listing through the find dialog. The target is an index into rdoTarget: 0 node
    // names only, 1 the current node, 2 all nodes, 3 under the node. The prompter lives only for
    // this call, so a test that expects a later message box installs its own afterwards.
    void List(const std::string& pattern, int target)
    {
        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        prompter.AnswerDialog<TfrmSearch>([&](TfrmSearch& d) {
            d.cmbFindStr->lineEdit()->setText(win::SjisToQString(pattern));
            QTest::mouseClick(d.rdoTarget[target], Qt::LeftButton);
            QTest::mouseClick(d.btnList, Qt::LeftButton);
            return d.result();
        });
        // The dialog's answer has to be queued before this, since the command opens the dialog.
        control->ExecuteFindCommand(0);
        Settle();
    }
    TfrmFindList& list() { return control->FindList(); }

    TfraPage* page = nullptr;
    T_TreeNode *root = nullptr, *rich = nullptr, *plain = nullptr, *lfOnly = nullptr, *titled = nullptr;
};

struct Row {
    std::string node;
    int line, column;  // 1-based as shown; 0 for a title row
    bool operator==(const Row&) const = default;
};

TEST_F(FindListFixture, ListsEveryHitWithItsLineAndJumpsToItsBytes)
{
    const std::string apple = "りんご"_sj;
    tree().SelectNode(root);
    Settle();
    List(apple, 2);
    ASSERT_TRUE(list().isVisible());
    EXPECT_EQ(win::QStringToSjis(list().windowTitle()), "検索結果一覧 - \""_sj + apple + "\"");
    // The reference, worked out by hand over the texts above; the LF-only node counts its lines
    // as the text has them.
    const std::vector<Row> expected = {
        {"リッチ"_sj, 2, 9}, {"リッチ"_sj, 2, 17}, {"plain", 1, 1}, {"plain", 2, 3}, {"lf", 3, 3}, {"りんごの木"_sj, 0, 0},
    };
    std::vector<Row> rows;
    const T_FindItemList& items = list().Items();
    for (int i = 0; i < items.Count(); ++i) {
        const T_FindItem& item = items.GetItem(i);
        // Items count lines and columns from 0, columns in bytes of code page 932. In the second
        // line of rich, 二行目の takes 8 bytes, so the first hit is shown at column 9; りんご and 、 add 6
        // and 2, so the next is at 17. A Length of 0 marks a title row, mapped to 0, 0.
        rows.push_back({item.Node->Text(), item.Length ? item.Line + 1 : 0, item.Length ? item.Column + 1 : 0});
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(win::QStringToSjis(list().lblMsg->text()), "6 項目を検出しました。"_sj);
    // Several hits of one node: the title on the first row, "〃" after it.
    const auto cell = [&](int row, int column) {
        return win::QStringToSjis(list().ListView1->model()->index(row, column).data().toString());
    };
    EXPECT_EQ(cell(0, 0), "リッチ"_sj);
    EXPECT_EQ(cell(1, 0), "〃"_sj);
    EXPECT_EQ(cell(1, 3), "二行目のりんご、りんご"_sj);

    for (int i = 0; i < items.Count(); ++i) {
        SCOPED_TRACE(i);
        list().SelectRow(i);
        EXPECT_EQ(win::QStringToSjis(list().lblCur->text()), std::to_string(i + 1) + "/6");
        QTest::mouseClick(list().btnJump, Qt::LeftButton);
        Settle();
        T_NoteSheet* sheet = control->GetActiveSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->Node(), items.GetItem(i).Node);
        EXPECT_EQ(tree().Selected(), items.GetItem(i).Node);
        // A title row has no bytes in the text to select, so only the node is checked for it.
        if (items.GetItem(i).Length > 0) {
            EXPECT_EQ(sheet->GetEditor()->SelText(), apple);
        }
    }
}

// Enter in the list presses 移動, the window's default button, as in a dialog: the selected
// row's hit is selected in its node.
TEST_F(FindListFixture, EnterInTheListJumpsToTheSelectedRow)
{
    tree().SelectNode(root);
    Settle();
    List("りんご"_sj, 2);
    ASSERT_TRUE(list().isVisible());
    ASSERT_GT(list().Items().Count(), 3);
    // Rows 0 and 1 belong to rich, so row 3 is the second hit of plain.
    const T_FindItem hit = list().Items().GetItem(3);
    ASSERT_EQ(hit.Node, plain);
    list().SelectRow(3);
    // The key has to arrive while the list has the focus, not the button, or the test would not
    // show that Enter in the list works.
    list().ListView1->setFocus();
    QTest::keyClick(list().ListView1, Qt::Key_Return);
    Settle();
    EXPECT_EQ(tree().Selected(), plain);
    ASSERT_NE(control->GetActiveSheet(), nullptr);
    // りんご and CRLF take 6 + 2 bytes and "x " 2 more, which makes 10.
    EXPECT_EQ(control->GetActiveSheet()->GetEditor()->SelStart(), 10) << "the second りんご of the plain node, in bytes";
    EXPECT_EQ(control->GetActiveSheet()->GetEditor()->SelText(), "りんご"_sj);
}

// A row of a notebook that is not in front brings that notebook to the front with the node
// selected; a row whose node no open notebook holds says so and changes nothing.
TEST_F(FindListFixture, JumpBringsTheNotebookThatHoldsTheNodeOrSaysNoneDoes)
{
    List("りんご"_sj, 2);
    ASSERT_GT(list().Items().Count(), 2);
    // A copy, since it is passed to OnJump directly and later serves as the base of the stray
    // item.
    const T_FindItem hit = list().Items().GetItem(2);
    ASSERT_EQ(hit.Node, plain);
    control->AddPage("");
    control->SetActivePageIndex(1);
    Settle();
    // Without another notebook in front, the jump below would prove nothing about switching.
    ASSERT_NE(control->GetActivePage(), page);

    list().OnJump(&list(), hit);
    Settle();
    EXPECT_EQ(control->GetActivePage(), page);
    EXPECT_EQ(tree().Selected(), plain);
    ASSERT_NE(control->GetActiveSheet(), nullptr);
    EXPECT_EQ(control->GetActiveSheet()->GetEditor()->SelText(), "りんご"_sj);

    testsupport::NotebookFixture elsewhere;
    // Differs from the real hit in its node alone, so only the search for the node's notebook can
    // make the jump fail.
    T_FindItem stray = hit;
    stray.Node = elsewhere.Plain("よそ"_sj);
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.Answer(vcl::mrOk, "該当ノードが見つかりませんでした。"_sj);
    list().OnJump(&list(), stray);
    Settle();
    // Zero means the message box really came up and took the queued answer.
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(control->GetActivePage(), page);
    EXPECT_EQ(tree().Selected(), plain);
}

// Each case lists again in the same window, so the counts also show that a new listing replaces
// the old rows: 4 follows 6 rather than adding to it.
TEST_F(FindListFixture, ScopesDecideWhereTheListingStartsAndEnds)
{
    struct Case {
        const char* what;
        // A member pointer, resolved against the running fixture when the case selects its start
        // node.
        T_TreeNode* FindListFixture::*start;
        int target;
        int count;
        // Counted from 0. Listing all nodes from plain selects row 2, the first row after the two
        // of rich; the listing itself still begins at the top of the tree.
        int selectedRow;
    };
    const Case cases[] = {
        {"all nodes from any node, the start node's first hit selected", &FindListFixture::plain, 2, 6, 2},
        {"under the node", &FindListFixture::rich, 3, 4, 0},
        {"the current node", &FindListFixture::plain, 1, 2, 0},
        {"node names only", &FindListFixture::lfOnly, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree().SelectNode(this->*c.start);
        Settle();
        List("りんご"_sj, c.target);
        EXPECT_EQ(list().Items().Count(), c.count);
        EXPECT_EQ(list().SelectedRow(), c.selectedRow);
    }
}

// A finished search without hits still writes both labels, which sets it apart from a cancelled
// one, whose message stays at 検索中...
TEST_F(FindListFixture, NothingFoundShowsZeroAndDisablesJumpAndCopy)
{
    List("absent", 2);
    EXPECT_EQ(list().Items().Count(), 0);
    EXPECT_EQ(win::QStringToSjis(list().lblMsg->text()), "0 項目を検出しました。"_sj);
    EXPECT_EQ(list().lblCur->text(), "0/0");
    EXPECT_FALSE(list().btnJump->isEnabled());
    EXPECT_FALSE(list().spbCopy->isEnabled());
}

// A regular expression that cannot be read: its error is shown, and no empty list stays open.
TEST_F(FindListFixture, AMalformedPatternLeavesNoListOpen)
{
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.AnswerDialog<TfrmSearch>([&](TfrmSearch& d) {
        d.cmbFindStr->lineEdit()->setText(QStringLiteral("(ab"));
        // A click toggles the box, so it is clicked only when off; otherwise a box already on
        // would turn the pattern into plain text.
        if (!d.boxes.chkRexp->isChecked())
            QTest::mouseClick(d.boxes.chkRexp, Qt::LeftButton);
        QTest::mouseClick(d.rdoTarget[2], Qt::LeftButton);
        QTest::mouseClick(d.btnList, Qt::LeftButton);
        return d.result();
    });
    // Queued after the dialog's answer because the error box appears after the dialog's list
    // button is pressed.
    prompter.Answer(vcl::mrOk, "括弧が必要です"_sj);
    control->ExecuteFindCommand(0);
    Settle();
    EXPECT_FALSE(list().isVisible());
    EXPECT_EQ(list().Items().Count(), 0);
}

TEST_F(FindListFixture, EscDuringTheListingShowsNoResult)
{
    int polls = 0;
    // True at the third poll only, so the listing is already under way when Esc comes and must
    // stop at that one answer. Rows gathered by then may not be shown.
    list().Escape = [&] { return ++polls == 3; };
    List("りんご"_sj, 2);
    EXPECT_EQ(list().Items().Count(), 0);
    EXPECT_EQ(win::QStringToSjis(list().lblMsg->text()), "検索中..."_sj);
}

TEST_F(FindListFixture, ClosingTheNotebookEmptiesTheList)
{
    List("りんご"_sj, 2);
    ASSERT_GT(list().Items().Count(), 0);
    // The items point at nodes of this notebook, so rows that outlived it would hold dangling
    // pointers.
    control->DeletePage(control->GetActivePageIndex());
    EXPECT_EQ(list().Items().Count(), 0);
    EXPECT_FALSE(list().isVisible());
}

TEST_F(FindListFixture, CopyPutsTheListOnTheClipboard)
{
    // Listed before the prompter below is installed, because List brings its own.
    List("りんご"_sj, 2);
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.Answer(vcl::mrOk, "クリップボードにコピーしました。"_sj);
    QTest::mouseClick(list().spbCopy, Qt::LeftButton);
    // Converted back to code page 932 to match the _sj literals it is searched for.
    const std::string text = win::QStringToSjis(QApplication::clipboard()->text());
    EXPECT_NE(text.find("検索文字列: \"りんご\"\r\n"_sj), std::string::npos);
    // The first hit of a node carries the path from the root and later ones 〃, with line and
    // column as the list shows them.
    EXPECT_NE(text.find("■ルート\\リッチ (2, 9):\r\n二行目のりんご、りんご\r\n■〃 (2, 17):"_sj), std::string::npos) << text;
    EXPECT_NE(text.find("■ルート\\リッチ\\plain (1, 1):\r\n"_sj), std::string::npos);
    // A title row has <ノード名> in place of a position and (スキップ) in place of a line of text.
    EXPECT_NE(text.find("■ルート\\りんごの木 (<ノード名>):\r\n(スキップ)\r\n"_sj), std::string::npos);
}

} // namespace
