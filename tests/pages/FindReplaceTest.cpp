// The find and replace engine on a real page, driven through its dialogs as a user drives them;
// every result is compared with a reference search written here over the same texts.
#include "pages/FindReplace.h"

#include "dialogs/Search.h"
#include "automation/BodyReplace.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "myVCL/Rtf2text.h"
#include "editors/TextEditor.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/vcl/ui/QtPrompter.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ModalAnswers.h"
#include "support/ReplaceInput.h"
#include "support/RtfText.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using enum TFindOption;

namespace {

// One hit: the node's title and the byte position in its text.
using Hit = std::pair<std::string, int64_t>;

class FindReplaceFixture : public testing::Test {
protected:
    // ルート( A( A1 A2 ) B( B1 ) ), plain-text nodes; no title holds "apple".
    void SetUp() override
    {
        settings.Load();
        tabs.resize(800, 600);
        sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(temp.path().toStdString());
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        tree().ResetRoot("ルート"_sj);
        n["root"] = T_TreeViewEx::AsNode(tree().Items().GetFirstNode());
        n["root"]->DocType = T_TreeNode::kDocTxt;
        n["root"]->Body = "the root: apple\r\n";
        Add("A", "root", "x apple\r\nbanana apple\r\n");
        Add("A1", "A", "no fruit here\r\n");
        Add("A2", "A", "Apple pie, apple\r\n");
        Add("B", "root", "おいしいapple\r\n"_sj);
        Add("B1", "B", "last: apple\r\n");
        engine.OnStatusEnd = [this](const std::string& text) { statusEnd.push_back(text); };
        engine.OnMessage = [this](const std::string& text) { messages.push_back(text); };
        engine.Escape = [] { return false; };
        Select("root");
        page->SetState(TfraPage::kStateModified, false);
    }

    T_TreeNode* Add(const std::string& title, const std::string& parent, const std::string& body)
    {
        auto* node = T_TreeViewEx::AsNode(tree().Items().AddChild(n.at(parent), title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = body;
        order.push_back(title);
        return n[title] = node;
    }
    T_TreeViewEx& tree() { return *page->Tree(); }
    T_NoteSheet& active() { return *page->Notes()->GetActiveSheet(); }
    T_TextEditor& editor() { return *active().GetEditor(); }
    void Settle() { testsupport::SettleWidgets(clock); }
    void Select(const std::string& title)
    {
        tree().SelectNode(n.at(title));
        Settle();
        ASSERT_EQ(active().Node(), n.at(title));
        editor().SetSelection(0, 0);
    }
    std::string Shown() const
    {
        T_NoteSheet* s = page->Notes()->GetActiveSheet();
        return s && s->Node() ? s->Node()->Text() : "-";
    }
    // Where the last find left the user: the shown node and the selection in its editor.
    Hit Where() { return {Shown(), editor().SelStart()}; }
    std::string Body(const std::string& title)
    {
        page->Notes()->StoreAllTexts(false);
        return n.at(title)->Body.Text();
    }

    // The reference: every hit of `pattern` (case-sensitive, plain) in document order from
    // `from` on, the start node's hits after its caret at 0 only (find next searches after the
    // caret), within `from`'s subtree when `childOnly`.
    std::vector<Hit> Reference(const std::string& pattern, const std::string& from, bool childOnly)
    {
        std::vector<std::string> titles{"root"};
        titles.insert(titles.end(), order.begin(), order.end());
        std::vector<Hit> hits;
        bool started = false;
        for (const std::string& title : titles) {
            T_TreeNode* node = n.at(title);
            if (title == from)
                started = true;
            if (!started || (childOnly && node != n.at(from) && !node->HasAsParent(n.at(from))))
                continue;
            for (size_t p = node->Body.Text().find(pattern); p != std::string::npos; p = node->Body.Text().find(pattern, p + 1))
                if (!(title == from && p == 0))
                    hits.push_back({node->Text(), static_cast<int64_t>(p)});
        }
        return hits;
    }

    // The find dialog answered: the text typed, a target chosen, option boxes clicked and a
    // button pressed.
    void AnswerFind(const std::string& text, int target, QPushButton* TfrmSearch::*button = &TfrmSearch::btnNext, std::vector<std::string> clicks = {})
    {
        prompter.AnswerDialog<TfrmSearch>([=](TfrmSearch& d) {
            d.cmbFindStr->lineEdit()->selectAll();
            QTest::keyClicks(d.cmbFindStr->lineEdit(), win::SjisToQString(text));
            QTest::mouseClick(d.rdoTarget[target], Qt::LeftButton);
            for (const std::string& box : clicks) {
                QCheckBox* b = box == "case" ? d.boxes.chkCase : box == "regex" ? d.boxes.chkRexp : d.boxes.chkFuzzy;
                QTest::mouseClick(b, Qt::LeftButton);
            }
            QTest::mouseClick(d.*button, Qt::LeftButton);
            return d.result();
        });
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope prompterScope{prompter};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    vcl::TPageControl tabs;
    vcl::TTabSheet* sheet = nullptr;
    TfraPage* page = nullptr;
    std::map<std::string, T_TreeNode*> n;
    std::vector<std::string> order;
    T_FindReplace engine{settings};
    std::vector<std::string> statusEnd;
    std::vector<std::string> messages;
};

TEST_F(FindReplaceFixture, FindNextVisitsEveryHitOfTheScopeInOrderAndDoesNotWrap)
{
    struct Case {
        const char* what;
        std::string from;
        int target;  // the dialog's target: 1 current node, 2 all nodes, 3 under the node
        bool childOnly;
        std::string scopeName;
    };
    const Case cases[] = {
        {"current node", "A", 1, false, "現在ノード"_sj},
        {"all nodes", "root", 2, false, "全ノード"_sj},
        {"under the node", "A", 3, true, "配下ノード"_sj},
        {"all nodes from the middle", "A2", 2, false, "全ノード"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.from);
        std::vector<Hit> expected = Reference("apple", c.from, c.childOnly);
        if (c.target == 1)
            std::erase_if(expected, [&](const Hit& h) { return h.first != n.at(c.from)->Text(); });
        ASSERT_GE(expected.size(), 2u);
        settings.GetFindData()->FindOptions = {};
        AnswerFind("apple", c.target, &TfrmSearch::btnNext, {"case"});
        ASSERT_TRUE(engine.ShowFindDialog(*page));
        std::vector<Hit> found{Where()};
        EXPECT_EQ(editor().SelText(), "apple");
        for (size_t i = 1; i < expected.size(); ++i) {
            ASSERT_TRUE(engine.FindNext(*page, 1, false));
            found.push_back(Where());
            EXPECT_EQ(editor().SelText(), "apple");
        }
        EXPECT_EQ(found, expected);
        // One more: the end of the scope, no wrap-around to its start.
        statusEnd.clear();
        EXPECT_TRUE(engine.FindNext(*page, 1, false));
        EXPECT_EQ(Where(), expected.back());
        ASSERT_EQ(statusEnd.size(), 1u);
        EXPECT_EQ(statusEnd[0].rfind("検索終了 ("_sj + c.scopeName + ") - \"apple\"", 0), 0u) << statusEnd[0];
        if (c.childOnly) {
            EXPECT_NE(statusEnd[0].find(" <A 配下>"_sj), std::string::npos);
        }
    }
}

TEST_F(FindReplaceFixture, FindPreviousWalksBackThroughTheTree)
{
    Select("B1");
    AnswerFind("apple", 2, &TfrmSearch::btnNext, {"case"});
    ASSERT_TRUE(engine.ShowFindDialog(*page));
    ASSERT_EQ(Where(), Hit("B1", 6));
    // Backward from there: every hit before it, nearest first.
    std::vector<Hit> expected = Reference("apple", "root", false);
    expected.pop_back();
    std::vector<Hit> found;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(engine.FindNext(*page, -1, false));
        found.push_back(Where());
    }
    std::reverse(expected.begin(), expected.end());
    // The root's hit is reached as the root's text is searched from its end.
    EXPECT_EQ(found, expected);
}

TEST_F(FindReplaceFixture, OptionsAndModesOfTheDialogSteerTheSearch)
{
    struct Case {
        const char* what;
        std::string pattern;
        std::vector<std::string> clicks;
        Hit first;
        std::string selected;
    };
    const Case cases[] = {
        {"ignoring case finds the capital first", "apple", {}, {"A2", 0}, "Apple"},
        {"case-sensitive skips it", "apple", {"case"}, {"A2", 11}, "apple"},
        {"regex", "p[a-z]+,", {"regex", "case"}, {"A2", 6}, "pie,"},
        {"fuzzy", "pie,", {"fuzzy"}, {"A2", 6}, "pie,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From A1, so that a hit at the start of A2 is not the caret's own place.
        Select("A1");
        AnswerFind(c.pattern, 2, &TfrmSearch::btnNext, c.clicks);
        ASSERT_TRUE(engine.ShowFindDialog(*page));
        EXPECT_EQ(Where(), c.first);
        EXPECT_EQ(editor().SelText(), c.selected);
        // Clear the option boxes again for the next case.
        settings.GetFindData()->FindOptions = {};
    }
}

TEST_F(FindReplaceFixture, TitleOnlySelectsTheNextMatchingNodeAndListGoesToTheResultList)
{
    Select("root");
    AnswerFind("B", 0);
    ASSERT_TRUE(engine.ShowFindDialog(*page));
    EXPECT_EQ(tree().Selected(), n["B"]);
    EXPECT_TRUE(settings.GetFindData()->FindOptions.Contains(eFIND_TITLEONLY));
    EXPECT_FALSE(settings.GetFindData()->FindOptions.Contains(eFIND_TREE));

    std::string listed;
    TFindOptions listedOptions;
    engine.OnShowFindList = [&](TfraPage&, const std::string& pattern, TFindOptions options, T_TreeNode*) {
        listed = pattern;
        listedOptions = options;
    };
    AnswerFind("apple", 2, &TfrmSearch::btnList);
    ASSERT_TRUE(engine.ShowFindDialog(*page));
    EXPECT_EQ(listed, "apple");
    EXPECT_TRUE(listedOptions.Contains(eFIND_LIST));
    EXPECT_FALSE(listedOptions.Contains(eFIND_SKIPTITLE));
}

// The replace dialog filled in as a user fills it: texts typed, boxes clicked, a button pressed.
using testsupport::FillReplace;

void AnswerReplace(testsupport::ScriptedPrompter& prompter, const std::string& find, const std::string& replace,
                   QPushButton* TfrmReplace::*button, bool confirm = false, bool selectionOnly = true)
{
    prompter.AnswerDialog<TfrmReplace>([=](TfrmReplace& d) {
        FillReplace(d, find, replace, button, confirm, selectionOnly);
        return d.result();
    });
}

std::string ReplaceAllRef(std::string text, const std::string& pattern, const std::string& replacement)
{
    for (size_t p = text.find(pattern); p != std::string::npos; p = text.find(pattern, p + replacement.size()))
        text.replace(p, pattern.size(), replacement);
    return text;
}

TEST_F(FindReplaceFixture, ReplaceNextReplacesOneHitAtATimeAndNeverTheReplacementAgain)
{
    Select("A");
    const std::string before = n["A"]->Body.Text();
    // "apple" by "big apple": the replacement holds the pattern.
    AnswerReplace(prompter, "apple", "big apple", &TfrmReplace::btnNext);
    ASSERT_TRUE(engine.ShowReplaceDialog(*page));
    EXPECT_EQ(editor().Text(), "x big apple\r\nbanana apple\r\n");
    ASSERT_TRUE(engine.FindNext(*page, 1, false));
    EXPECT_EQ(editor().Text(), ReplaceAllRef(before, "apple", "big apple"));
    // No hit left after the caret: nothing more changes.
    ASSERT_TRUE(engine.FindNext(*page, 1, false));
    EXPECT_EQ(editor().Text(), ReplaceAllRef(before, "apple", "big apple"));
    EXPECT_TRUE(page->Modified());
}

TEST_F(FindReplaceFixture, ReplaceAllInTheNodeIsOneUndoStep)
{
    Select("A2");
    const std::string before = n["A2"]->Body.Text();
    AnswerReplace(prompter, "p", "", &TfrmReplace::btnAll);
    ASSERT_TRUE(engine.ShowReplaceDialog(*page));
    EXPECT_EQ(editor().Text(), ReplaceAllRef(before, "p", ""));
    EXPECT_EQ(statusEnd.back(), "5 個を置換しました。"_sj);
    ASSERT_TRUE(active().PlainEditor().CanUndo());
    active().PlainEditor().Undo();
    EXPECT_EQ(editor().Text(), before);
}

TEST_F(FindReplaceFixture, PerHitConfirmationAnswersYesNoCancelAndYesToAll)
{
    struct Case {
        const char* what;
        std::vector<int> answers;
        std::string expected;
    };
    // A's text "x apple\r\nbanana apple\r\n" has the hits of "a" at 3, 10, 12, 14, 17.
    const Case cases[] = {
        {"yes no yes no yes", {vcl::mrYes, vcl::mrNo, vcl::mrYes, vcl::mrNo, vcl::mrYes},
         "x Apple\r\nbanAna Apple\r\n"},
        {"cancel after one", {vcl::mrYes, vcl::mrCancel}, "x Apple\r\nbanana apple\r\n"},
        {"yes to all after a no", {vcl::mrNo, vcl::mrYesToAll}, "x apple\r\nbAnAnA Apple\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select("root");
        n["A"]->Body = "x apple\r\nbanana apple\r\n";
        Select("A");
        AnswerReplace(prompter, "a", "A", &TfrmReplace::btnAll, true);
        for (int answer : c.answers)
            prompter.Answer(answer, "置換しますか"_sj);
        ASSERT_TRUE(engine.ShowReplaceDialog(*page));
        EXPECT_EQ(editor().Text(), c.expected);
        EXPECT_EQ(prompter.Pending(), 0);
    }
}

TEST_F(FindReplaceFixture, SelectionOnlyReplacesInsideTheSelectionUpToItsLastByte)
{
    n["A"]->Body = "aa\r\naa\r\naa\r\n";
    Select("A");
    // "a\r\naa": from the second "a" of the first line to the end of the second line.
    editor().SetSelection(1, 5);
    ASSERT_TRUE(active().HasMultiLineSelection());
    prompter.AnswerDialog<TfrmReplace>([](TfrmReplace& d) {
        EXPECT_TRUE(d.chkSelectArea->isChecked());
        EXPECT_TRUE(d.chkSelectArea->isEnabled());
        EXPECT_FALSE(d.btnRecurse->isEnabled());
        d.cmbFindStr->lineEdit()->setText("a");
        d.cmbReplaceStr->lineEdit()->setText("b");
        QTest::mouseClick(d.btnAll, Qt::LeftButton);
        return d.result();
    });
    ASSERT_TRUE(engine.ShowReplaceDialog(*page));
    EXPECT_EQ(editor().Text(), "ab\r\nbb\r\naa\r\n");
}

TEST_F(FindReplaceFixture, ReplaceUnderTheNodeAsksPerNodeAndKeepsOrRestoresEachNode)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> answers;  // per node: the button and the "do not ask again" box
        std::map<std::string, bool> replaced;       // node: replaced (else as before)
        int total;                                  // the final count, -1: aborted
        std::vector<std::string> readOnly = {};     // nodes the user made read-only
    };
    // Under A: A (2 hits), A2 (1 hit, case-sensitive); A1 holds none.
    const Case cases[] = {
        {"yes to each", {{vcl::mrYes, false}, {vcl::mrYes, false}}, {{"A", true}, {"A2", true}}, 3},
        {"no for A", {{vcl::mrNo, false}, {vcl::mrYes, false}}, {{"A", false}, {"A2", true}}, 1},
        {"yes and do not ask again", {{vcl::mrYes, true}}, {{"A", true}, {"A2", true}}, 3},
        {"cancel at A2", {{vcl::mrYes, false}, {vcl::mrCancel, false}}, {{"A", true}, {"A2", false}}, -1},
        // A read-only node is passed over, asked about or not, and the end says so.
        {"read-only A2", {{vcl::mrYes, false}}, {{"A", true}, {"A2", false}}, 2, {"A2"}},
        {"read-only A2, not asking again", {{vcl::mrYes, true}}, {{"A", true}, {"A2", false}}, 2, {"A2"}},
    };
    const std::map<std::string, std::string> original{{"A", n["A"]->Body.Text()}, {"A2", n["A2"]->Body.Text()},
                                                      {"B", n["B"]->Body.Text()}, {"A1", n["A1"]->Body.Text()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select("B");
        for (const auto& [title, body] : original) {
            n[title]->Body = body;
            n[title]->ReadOnly = std::find(c.readOnly.begin(), c.readOnly.end(), title) != c.readOnly.end();
        }
        Select("A");
        page->SetState(TfraPage::kStateModified, false);
        statusEnd.clear();
        AnswerReplace(prompter, "apple", "pear", &TfrmReplace::btnRecurse, false, false);
        for (const auto& [answer, noMore] : c.answers)
            prompter.AnswerDialog<TfrmMsgDlgReplace>([answer, noMore](TfrmMsgDlgReplace& d) {
                EXPECT_FALSE(d.chkYesToAll->isChecked());
                if (noMore)
                    QTest::mouseClick(d.chkYesToAll, Qt::LeftButton);
                QPushButton* button = answer == vcl::mrYes ? d.btnYes : answer == vcl::mrNo ? d.btnNo : d.btnCancel;
                QTest::mouseClick(button, Qt::LeftButton);
                return d.result();
            });
        ASSERT_TRUE(engine.ShowReplaceDialog(*page));
        for (const auto& [title, replaced] : c.replaced)
            EXPECT_EQ(Body(title), replaced ? ReplaceAllRef(original.at(title), "apple", "pear") : original.at(title))
                << title;
        EXPECT_EQ(Body("B"), original.at("B"));  // outside the subtree
        if (c.total >= 0) {
            const std::string passedOver =
                c.readOnly.empty() ? "" : "（編集禁止のノード "_sj + std::to_string(c.readOnly.size()) + " 個は置換していません）"_sj;
            EXPECT_EQ(statusEnd.back(), std::to_string(c.total) + " 個を置換しました。"_sj + passedOver);
        }
        EXPECT_FALSE(settings.GetReplaceData()->ReplaceOpts.Contains(eFIND_TREE));
        EXPECT_EQ(prompter.Pending(), 0);
    }
}

TEST_F(FindReplaceFixture, EscDuringAReplaceAllLeavesTheNodeUntouched)
{
    Select("A");
    const std::string before = n["A"]->Body.Text();
    int polls = 0;
    engine.Escape = [&] { return ++polls == 1; };  // Esc right after the first replacement
    AnswerReplace(prompter, "apple", "pear", &TfrmReplace::btnAll);
    ASSERT_TRUE(engine.ShowReplaceDialog(*page));
    EXPECT_EQ(editor().Text(), before);
    EXPECT_EQ(Body("A"), before);
    EXPECT_FALSE(page->Modified());
}

// A replace-all in a node of thousands of lines, plain and rich: every line's hit replaced, the
// count, one undo step for the plain editor, the rich node's formatting outside the hits, and Esc
// late in the run putting the whole node back.
TEST_F(FindReplaceFixture, ReplaceAllInALargeNodeReplacesEveryHitAsInASmallOne)
{
    constexpr int kLines = 3000;
    std::string plain;
    std::string rich = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Gothic;}}\r\n"
                       "\\pard\\f0\\fs18 ";
    std::vector<std::string> numbers;
    for (int i = 0; i < kLines; ++i) {
        numbers.push_back(std::to_string(i));
        plain += "line " + numbers.back() + " 行の終わり\r\n"_sj;
        rich += (i > 0 ? "\\par\r\n" : "") + std::string("line {\\b ") + numbers.back() + "} " +
                testsupport::RtfText("行の終わり"_sj);
    }
    rich += "\\par\r\n}";
    numbers.push_back("");  // the empty paragraph at the end
    Add("L", "root", plain);
    Add("R", "root", rich)->DocType = T_TreeNode::kDocRtf;
    // The bold text of each paragraph of the rich node's editor.
    const auto boldTexts = [this] {
        const richedit::TRichText& doc = active().RichEditor().Core().Document();
        std::vector<std::string> bold(doc.ParagraphCount());
        doc.ForEachRun(0, doc.Length(), [&](size_t p, int from, int to, int format) {
            if (doc.CharAttrs(format).effects & richedit::CFE_BOLD)
                bold[p] += doc.Paragraph(p).text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        });
        return bold;
    };
    struct Case {
        const char* what;
        std::string title;
        int escapeAt;  // the poll that brings Esc; 0: none
    };
    const Case cases[] = {
        {"plain", "L", 0},
        {"plain, Esc late", "L", kLines - 10},
        {"rich", "R", 0},
        {"rich, Esc late", "R", kLines - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select("root");
        n.at("L")->Body = plain;
        n.at("R")->Body = rich;
        Select(c.title);
        const std::string before = editor().Text();
        if (c.title == "R") {
            ASSERT_EQ(boldTexts(), numbers);
        }
        page->SetState(TfraPage::kStateModified, false);
        statusEnd.clear();
        messages.clear();
        int polls = 0;
        engine.Escape = [&] { return c.escapeAt > 0 && ++polls == c.escapeAt; };
        AnswerReplace(prompter, "line", "XLINEX", &TfrmReplace::btnAll);
        ASSERT_TRUE(engine.ShowReplaceDialog(*page));
        if (c.escapeAt > 0) {
            EXPECT_TRUE(editor().Text() == before);
            EXPECT_FALSE(page->Modified());
            EXPECT_EQ(std::count(messages.begin(), messages.end(), "置換中止 - \"line\""_sj), 1);
            continue;
        }
        const std::string after = ReplaceAllRef(before, "line", "XLINEX");
        EXPECT_TRUE(editor().Text() == after);
        EXPECT_EQ(statusEnd.back(), std::to_string(kLines) + " 個を置換しました。"_sj);
        // The count shown on the way ends with the whole count.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), std::to_string(kLines) + " 個を置換"_sj);
        EXPECT_TRUE(page->Modified());
        if (c.title == "R") {
            EXPECT_EQ(boldTexts(), numbers);
            // The view, held back while the hits were replaced, shows the text as it now is.
            testsupport::Settle();
            QString shown = QString::fromStdString(win::SjisToUtf8(after));
            shown.replace("\r\n", "\n");
            EXPECT_TRUE(active().RichEditor().document()->toPlainText() == shown);
            continue;
        }
        active().PlainEditor().Undo();
        EXPECT_TRUE(editor().Text() == before);
        active().PlainEditor().Redo();
        EXPECT_TRUE(editor().Text() == after);
    }
}

TEST_F(FindReplaceFixture, ReplaceDialogWithoutAMultiLineSelectionOffersNoSelectionOnly)
{
    Select("A");
    prompter.AnswerDialog<TfrmReplace>([](TfrmReplace& d) {
        EXPECT_FALSE(d.chkSelectArea->isChecked());
        EXPECT_FALSE(d.chkSelectArea->isEnabled());
        EXPECT_TRUE(d.btnRecurse->isEnabled());
        // An empty find text disables every button that would replace.
        d.cmbFindStr->lineEdit()->clear();
        EXPECT_FALSE(d.btnNext->isEnabled());
        EXPECT_FALSE(d.btnPrev->isEnabled());
        EXPECT_FALSE(d.btnAll->isEnabled());
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        return d.result();
    });
    EXPECT_FALSE(engine.ShowReplaceDialog(*page));
    EXPECT_FALSE(engine.ReplaceMode);
}

// The replace under the node once no node is asked about, over a small notebook under N:
// plain and rich nodes, Japanese text, a hit across a bold run, a node without a hit, and N5
// open in a tab of its own (locked) besides the one that shows N.
class TreeReplaceFixture : public FindReplaceFixture {
protected:
    static std::string Rtf(const std::string& content)
    {
        return "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Gothic;}}\r\n"
               "\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs18 " +
               content + "\\par\r\n}\r\n";
    }
    void SetUp() override
    {
        FindReplaceFixture::SetUp();
        using testsupport::RtfText;
        Add("N", "root", "前の議事録\r\n"_sj);
        AddRich("N1", "N", Rtf(RtfText("会議の議事"_sj) + "{\\b " + RtfText("録"_sj) + "}" + RtfText("と議事録"_sj)));
        Add("N2", "N", "議事録\r\n議事録議事録\r\n"_sj);
        AddRich("N3", "N2", Rtf(RtfText("予定のみ"_sj)));
        AddRich("N4", "N2", Rtf(RtfText("ﾃｽﾄ議事録"_sj) + "\\par " + "{\\i " + RtfText("議事録ﾃｽﾄ"_sj) + "}"));
        AddRich("N5", "N", Rtf(RtfText("議事録、また議事録"_sj)));
        Add("N6", "N", "最後の議事録\r\n"_sj);
        for (const char* title : kUnder)
            original[title] = n.at(title)->Body.Text();
    }
    T_TreeNode* AddRich(const std::string& title, const std::string& parent, const std::string& body)
    {
        T_TreeNode* node = Add(title, parent, body);
        node->DocType = T_TreeNode::kDocRtf;
        return node;
    }
    // Puts the bodies back, opens N5 in a locked tab and shows N in another, caret at its start.
    void Reset()
    {
        Select("B");
        page->Notes()->CloseOtherSheets();
        active().SetFlag(T_NoteSheet::kFlagLocked, false);
        for (const auto& [title, body] : original)
            n.at(title)->Body = body;
        Select("N5");
        active().SetFlag(T_NoteSheet::kFlagLocked, true);
        Select("N");
        ASSERT_NE(page->Notes()->IndexOfNode(n.at("N5")), page->Notes()->GetActiveSheetIndex());
        page->SetState(TfraPage::kStateModified, false);
        statusEnd.clear();
    }
    // The replace under the node, the first node answered Yes with "do not ask again".
    void ReplaceUnderN(const std::string& pattern, const std::string& replacement)
    {
        AnswerReplace(prompter, pattern, replacement, &TfrmReplace::btnRecurse, false, false);
        prompter.AnswerDialog<TfrmMsgDlgReplace>([this](TfrmMsgDlgReplace& d) {
            if (onAsked)
                onAsked();
            QTest::mouseClick(d.chkYesToAll, Qt::LeftButton);
            QTest::mouseClick(d.btnYes, Qt::LeftButton);
            return d.result();
        });
        ASSERT_TRUE(engine.ShowReplaceDialog(*page));
        EXPECT_EQ(prompter.Pending(), 0);
    }
    std::string Text(const std::string& title) { return RtfToText(Body(title)); }
    static std::string Reference(std::string text, const std::string& pattern, const std::string& replacement,
                                 int& count)
    {
        for (size_t p = text.find(pattern); p != std::string::npos; p = text.find(pattern, p + replacement.size())) {
            text.replace(p, pattern.size(), replacement);
            ++count;
        }
        return text;
    }

    static constexpr const char* kUnder[] = {"N", "N1", "N2", "N3", "N4", "N5", "N6"};
    std::map<std::string, std::string> original;
    std::function<void()> onAsked;
};

TEST_F(TreeReplaceFixture, ReplaceUnderTheNodeWithoutAskingReplacesEveryNodeAsTheReferenceDoes)
{
    struct Case {
        const char* what;
        std::string pattern;
        std::string replacement;
    };
    const Case cases[] = {
        {"a Japanese word", "議事録"_sj, "メモ"_sj},
        {"an empty replacement", "議事録"_sj, ""},
        {"a replacement that holds the pattern", "議事録"_sj, "議事録の写し"_sj},
        {"a hit across formatting runs", "議事録と"_sj, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        ReplaceUnderN(c.pattern, c.replacement);
        int total = 0;
        for (const char* title : kUnder)
            EXPECT_EQ(Text(title), Reference(RtfToText(original.at(title)), c.pattern, c.replacement, total)) << title;
        ASSERT_FALSE(statusEnd.empty());
        EXPECT_EQ(statusEnd.back(), std::to_string(total) + " 個を置換しました。"_sj);
        EXPECT_EQ(Body("B"), "おいしいapple\r\n"_sj) << "outside the subtree";
        EXPECT_TRUE(page->Modified());
        // Rich bodies stay rich.
        EXPECT_TRUE(Body("N4").starts_with("{\\rtf1"));
    }
}

TEST_F(TreeReplaceFixture, StoredBodyReplaceGivesWhatTheEditorGives)
{
    const std::string pattern = "議事録"_sj;
    const std::string replacement = "議事メモ"_sj;
    for (const char* title : {"N1", "N2", "N4", "N6"}) {
        SCOPED_TRACE(title);
        Reset();
        R_BodyStore store;
        store.RichDefault = active().RichEditor().Core().DefaultAttrs();
        store.CutLineEnds = page->SysOptions().Contains(TSysOption::eSYS_AUTOCUT_LINEEND);
        std::string stored;
        const int storedCount =
            ReplaceAllInBody(*n.at(title), pattern, replacement, {eFIND_CASE}, store, stored).Count;
        // The same replace through the node's editor: all in the node.
        Select(title);
        AnswerReplace(prompter, pattern, replacement, &TfrmReplace::btnAll);
        ASSERT_TRUE(engine.ShowReplaceDialog(*page));
        EXPECT_EQ(statusEnd.back(), std::to_string(storedCount) + " 個を置換しました。"_sj);
        EXPECT_EQ(Body(title), stored);
    }
}

// A replace in stored plain bodies changes the hits and nothing else: a body that ended without
// a line break still does.
TEST_F(TreeReplaceFixture, ReplaceUnderTheNodeKeepsAPlainBodysLastLineAsTyped)
{
    struct Case {
        const char* what;
        std::string body;
        std::string replaced;
    };
    const Case cases[] = {
        {"no break at the end", "前\r\n最後の議事録"_sj, "前\r\n最後のメモ"_sj},
        {"a break at the end", "最後の議事録\r\n"_sj, "最後のメモ\r\n"_sj},
        {"one line", "議事録"_sj, "メモ"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        original["N6"] = c.body;
        Reset();
        ReplaceUnderN("議事録"_sj, "メモ"_sj);
        EXPECT_EQ(Body("N6"), c.replaced);
    }
}

TEST_F(TreeReplaceFixture, EscBetweenNodesLeavesEveryNodeWhole)
{
    Reset();
    // Esc comes at the third node after the question.
    int polls = -1;
    onAsked = [&] { polls = 0; };
    engine.Escape = [&] { return polls >= 0 && ++polls == 3; };
    ReplaceUnderN("議事録"_sj, "メモ"_sj);
    ASSERT_FALSE(statusEnd.empty());
    EXPECT_EQ(statusEnd.back(), "置換中止 - \"議事録\""_sj);
    int replaced = 0;
    int untouched = 0;
    for (const char* title : kUnder) {
        int count = 0;
        const std::string before = RtfToText(original.at(title));
        const std::string after = Reference(before, "議事録"_sj, "メモ"_sj, count);
        if (count == 0)
            continue;
        const std::string text = Text(title);
        EXPECT_TRUE(text == before || text == after) << title << ": " << text;
        (text == after ? replaced : untouched) += 1;
    }
    EXPECT_GE(replaced, 2);
    EXPECT_GE(untouched, 1);
}

TEST_F(TreeReplaceFixture, ANodeOpenInATabIsReplacedInItsEditorAsOneUndoStep)
{
    Reset();
    ReplaceUnderN("議事録"_sj, "メモ"_sj);
    T_NoteSheet& tab = *page->Notes()->GetSheet(page->Notes()->IndexOfNode(n.at("N5")));
    const std::string before = RtfToText(original.at("N5"));
    int count = 0;
    EXPECT_EQ(tab.GetText(), Reference(before, "議事録"_sj, "メモ"_sj, count));
    EXPECT_EQ(count, 2);
    tab.RichEditor().Undo();
    EXPECT_EQ(tab.GetText(), before);
}

// The questions of a replace as the program asks them: real boxes over the run's own Esc watch
// (no stand-in for the Esc key), answered by key and mouse events on their own buttons.
class ReplaceQuestionsFixture : public FindReplaceFixture {
protected:
    void SetUp() override
    {
        FindReplaceFixture::SetUp();
        engine.Escape = nullptr;
    }
    void ReplaceDialog(const std::string& find, const std::string& replace, QPushButton* TfrmReplace::*button,
                       bool confirm)
    {
        answers.Then([=](QDialog& d) { FillReplace(dynamic_cast<TfrmReplace&>(d), find, replace, button, confirm, false); });
    }
    // How the user answers a question: a click on a button, or a key.
    enum Answer { ClickYes, ClickNo, ClickCancel, ClickYesToAll, KeyEnter, KeyEsc };
    // The question about a whole node ("置換確認"), "以降のノードは確認しない" clicked first when
    // `noMore`.
    void NodeQuestion(Answer answer, bool noMore = false)
    {
        using testsupport::ClickNodeQuestion;
        switch (answer) {
        case ClickYes: answers.Then(ClickNodeQuestion(&TfrmMsgDlgReplace::btnYes, noMore)); break;
        case ClickNo: answers.Then(ClickNodeQuestion(&TfrmMsgDlgReplace::btnNo, noMore)); break;
        case ClickCancel: answers.Then(ClickNodeQuestion(&TfrmMsgDlgReplace::btnCancel, noMore)); break;
        case KeyEnter: answers.Then(testsupport::KeyNodeQuestion(Qt::Key_Return, noMore)); break;
        case KeyEsc: answers.Then(testsupport::KeyNodeQuestion(Qt::Key_Escape, noMore)); break;
        default: ADD_FAILURE() << "no such button"; break;
        }
    }
    // The question about one hit ("置換しますか？").
    void HitQuestion(Answer answer)
    {
        switch (answer) {
        case ClickYes: answers.ClickInBox("置換しますか？"_sj, "はい"); break;
        case ClickNo: answers.ClickInBox("置換しますか？"_sj, "いいえ"); break;
        case ClickCancel: answers.ClickInBox("置換しますか？"_sj, "キャンセル"); break;
        case ClickYesToAll: answers.ClickInBox("置換しますか？"_sj, "すべてはい"); break;
        case KeyEnter: answers.KeyInBox("置換しますか？"_sj, Qt::Key_Return); break;
        case KeyEsc: answers.KeyInBox("置換しますか？"_sj, Qt::Key_Escape); break;
        }
    }
    void ExpectAllAnswered() { answers.ExpectAllAnswered(); }

    testsupport::QtModalAnswers answers;
};

TEST_F(ReplaceQuestionsFixture, ReplaceUnderTheNodeTakesEachNodesAnswerFromKeysAndClicks)
{
    struct Case {
        const char* what;
        std::vector<std::pair<Answer, bool>> answers;  // per node asked: the answer, "do not ask again"
        std::set<std::string> replaced;                // the nodes replaced, all others as before
        bool aborted;
    };
    // From the root every node but A1 holds "apple": root, A, A2, B, B1 are asked in this order.
    const Case cases[] = {
        {"yes, no, cancel by clicks", {{ClickYes, false}, {ClickNo, false}, {ClickCancel, false}}, {"root"}, true},
        {"Enter, click no, Esc", {{KeyEnter, false}, {ClickNo, false}, {KeyEsc, false}}, {"root"}, true},
        {"no, then yes and do not ask again", {{ClickNo, false}, {ClickYes, true}}, {"A", "A2", "B", "B1"}, false},
        {"Enter with do not ask again", {{KeyEnter, true}}, {"root", "A", "A2", "B", "B1"}, false},
    };
    std::map<std::string, std::string> original;
    for (const auto& [title, node] : n)
        original[title] = node->Body.Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select("A1");  // holds no hit: never changed
        for (const auto& [title, body] : original)
            n[title]->Body = body;
        Select("root");
        messages.clear();
        statusEnd.clear();
        ReplaceDialog("apple", "pear", &TfrmReplace::btnRecurse, false);
        for (const auto& [answer, noMore] : c.answers)
            NodeQuestion(answer, noMore);
        ASSERT_TRUE(engine.ShowReplaceDialog(*page));
        ExpectAllAnswered();
        for (const auto& [title, body] : original)
            EXPECT_EQ(Body(title), c.replaced.count(title) ? ReplaceAllRef(body, "apple", "pear") : body) << title;
        const bool aborted = std::count(messages.begin(), messages.end(), "置換中止 - \"apple\""_sj) > 0;
        EXPECT_EQ(aborted, c.aborted);
    }
}

TEST_F(ReplaceQuestionsFixture, ConfirmedReplaceTakesEachHitsAnswerFromKeysAndClicks)
{
    // 次置換, asked before each replacement: one hit a step, each step searching on after the
    // hit the step before showed.
    Select("B");
    n["A"]->Body = "1 apple 2 apple 3 apple 4 apple\r\n";
    Select("A");
    ReplaceDialog("apple", "pear", &TfrmReplace::btnNext, true);
    HitQuestion(ClickYes);
    ASSERT_TRUE(engine.ShowReplaceDialog(*page));
    EXPECT_EQ(editor().Text(), "1 pear 2 apple 3 apple 4 apple\r\n");
    HitQuestion(KeyEsc);
    ASSERT_TRUE(engine.FindNext(*page, 1, false));
    EXPECT_EQ(editor().Text(), "1 pear 2 apple 3 apple 4 apple\r\n");
    HitQuestion(ClickNo);
    ASSERT_TRUE(engine.FindNext(*page, 1, false));
    EXPECT_EQ(editor().Text(), "1 pear 2 apple 3 apple 4 apple\r\n");
    HitQuestion(KeyEnter);
    ASSERT_TRUE(engine.FindNext(*page, 1, false));
    EXPECT_EQ(editor().Text(), "1 pear 2 apple 3 apple 4 pear\r\n");
    ExpectAllAnswered();

    // 全置換, asked before each replacement, with "すべてはい" offered.
    Select("B");
    n["A"]->Body = "x apple\r\nbanana apple\r\n";
    Select("A");
    ReplaceDialog("a", "A", &TfrmReplace::btnAll, true);
    HitQuestion(KeyEnter);
    HitQuestion(ClickNo);
    HitQuestion(ClickYesToAll);
    // Asked once the run is over, where the options ask for it.
    if (page->SysOptions().Contains(TSysOption::eSYS_CONFIRM_REPLACEALL))
        answers.ClickInBox("全ての置換を確定しますか？"_sj, "はい");
    ASSERT_TRUE(engine.ShowReplaceDialog(*page));
    EXPECT_EQ(editor().Text(), "x Apple\r\nbanAnA Apple\r\n");
    ExpectAllAnswered();
}

TEST_F(ReplaceQuestionsFixture, EscBetweenTheQuestionsStillStopsTheRun)
{
    // The first node is answered Yes; Esc reaches the run while it replaces in the next node,
    // which is put back whole, and nothing more is asked. The root's tab is opened afresh, so
    // that it shows the text the fixture gave the root after the tab first opened.
    Select("A1");
    Select("root");
    const std::string rootBefore = n["root"]->Body.Text();
    const std::map<std::string, std::string> before{{"A", n["A"]->Body.Text()}, {"B", n["B"]->Body.Text()}};
    ReplaceDialog("apple", "pear", &TfrmReplace::btnRecurse, false);
    answers.Then([this](QDialog& d) {
        auto& box = dynamic_cast<TfrmMsgDlgReplace&>(d);
        QTest::mouseClick(box.btnYes, Qt::LeftButton);
        // The key as the window system queues it: it arrives once the box is gone.
        QCoreApplication::postEvent(&tabs, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(&tabs, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    });
    ASSERT_TRUE(engine.ShowReplaceDialog(*page));
    ExpectAllAnswered();
    EXPECT_EQ(Body("root"), ReplaceAllRef(rootBefore, "apple", "pear"));
    for (const auto& [title, body] : before)
        EXPECT_EQ(Body(title), body) << title;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "置換中止 - \"apple\""_sj), 1);
}

} // namespace
