// The node search through the main window's action registry, offscreen: the dialog answered as
// a user answers it, its matches in the notebook's node list, a row selecting the words it
// found, Esc stopping it; and the fuzzy options opened from each dialog that offers them.
#include "app/MainWindowFixture.h"

#include "dialogs/FindPageEx.h"
#include "dialogs/ShowDialog.h"
#include "dialogs/Fuzzy.h"
#include "dialogs/Search.h"
#include "editors/TextEditor.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"
#include "support/RtfText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

struct NodePlan {
    std::string title;
    std::string body;
    bool rich;
};

class MainFindPageTest : public testsupport::MainWindowTest {
protected:
    // A notebook of a rich root and the nodes of the plan below it, in order.
    TfraPage& Open(const std::vector<NodePlan>& plan)
    {
        testsupport::TestNotebook book;
        for (const NodePlan& p : plan) {
            if (p.rich)
                book.Add(book.root, p.title, T_TreeNode::kDocRtf,
                         "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 Gothic;}}\\f0 " + testsupport::RtfText(p.body)
                             + "\\par}");
            else
                book.Add(book.root, p.title, T_TreeNode::kDocTxt, p.body);
        }
        book.SaveTo(Path("book.qon"));
        return OpenNotebook(Path("book.qon"));
    }
    // The node search answered: the words typed, the scope chosen, then the find button.
    void AnswerSearch(const std::string& words, int scope = 0, const std::function<void()>& before = {})
    {
        prompter.AnswerDialog<TfrmFindPageEx>([=](TfrmFindPageEx& d) {
            d.cmbFindStr->lineEdit()->setText(win::SjisToQString(words));
            d.rdoScope[scope]->click();
            if (before)
                before();
            d.btnFind->click();
            return d.result();
        });
    }
    static std::vector<std::string> Rows(const TfraPage& page)
    {
        std::vector<std::string> titles;
        for (const T_TreeNode* node : page.List()->Items().Nodes)
            titles.push_back(node->Text());
        return titles;
    }
};

const std::vector<NodePlan> kFruit = {
    {"A", "red apple\r\n", false},
    {"B", "green apple\r\npear\r\n", false},
    {"C", "pear\r\n", false},
    {"apple tart", "none\r\n", false},
    {"和"_sj, "赤いりんごと青いりんご"_sj, true},
};

using Titles = std::vector<std::string>;

TEST_F(MainFindPageTest, IsOfferedWhileANotebookIsOpen)
{
    EXPECT_FALSE(Enabled("acFindPage"));
    Open(kFruit);
    EXPECT_TRUE(Enabled("acFindPage"));
}

TEST_F(MainFindPageTest, MatchesFillTheNodeListAndNarrowingWorksOnThem)
{
    TfraPage& page = Open(kFruit);
    // A title match counts too.
    AnswerSearch("apple");
    Execute("acFindPage");
    ASSERT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(Rows(page), (Titles{"A", "B", "apple tart"}));
    EXPECT_EQ(page.List()->Mode(), kListGiven);
    EXPECT_TRUE(page.GetState(TfraPage::kStateListVisible));
    EXPECT_TRUE(form.SimpleText().empty());

    AnswerSearch("pear", 2);
    Execute("acFindPage");
    EXPECT_EQ(Rows(page), Titles{"B"});

    // Closing the dialog leaves the list as it was.
    prompter.AnswerDialog<TfrmFindPageEx>([](TfrmFindPageEx& d) {
        d.cmbFindStr->lineEdit()->setText("red");
        d.btnCancel->click();
        return d.result();
    });
    Execute("acFindPage");
    EXPECT_EQ(Rows(page), Titles{"B"});

    // The dialog keeps its history; the settings get it back when the program ends.
    ASSERT_NE(form.FindPageDialog(), nullptr);
    bool canClose = false;
    form.FormCloseQuery(canClose);
    ASSERT_TRUE(canClose);
    EXPECT_EQ(form.Settings().FindPageData.FindHist, "pear,apple");
}

TEST_F(MainFindPageTest, ARowSelectsTheWordsItsNodeWasFoundBy)
{
    struct Case {
        std::string words;
        std::string title;
        int64_t start;   // in the editor, whose line breaks are CR LF
        int64_t length;
    };
    const Case cases[] = {
        {"pear green", "B", 13, 4},
        {"りんご"_sj, "和"_sj, 4, 6},
        {"\"red apple\"", "A", 0, 9},
    };
    TfraPage& page = Open(kFruit);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        AnswerSearch(c.words);
        Execute("acFindPage");
        ASSERT_EQ(Rows(page), Titles{c.title});
        T_NodeListView& list = *page.List();
        page.Tree()->SelectNode(page.Tree()->Items().GetFirstNode());
        Settle();
        list.setFocus();
        list.SelectItem(0);
        // The list tells its selection after a short delay.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const T_NoteSheet* shown = page.Notes()->GetActiveSheet();
            return shown && shown->Node() && shown->Node()->Text() == c.title;
        }));
        T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->Node()->Text(), c.title);
        EXPECT_EQ(sheet->GetEditor()->SelStart(), c.start);
        EXPECT_EQ(sheet->GetEditor()->SelLength(), c.length);
    }
}

// The dialog opens with the keys in its words box, so that typed words are searched; OK with no
// word in the box, while the words are the only criterion, is answered with a word and keeps the
// dialog open instead of listing every node.
TEST_F(MainFindPageTest, TheWordsBoxTakesTheKeysAndMissingWordsAreNamed)
{
    struct Case {
        const char* name;
        std::string typed;
        bool progressOn;   // a second criterion: every node of 0% passes it
        bool named;        // the empty words are named; "tart" is typed afterwards
        Titles rows;
    };
    const Case cases[] = {
        {"typed words are searched", "pear", false, false, {"B", "C"}},
        {"no word", "", false, true, {"apple tart"}},
        {"blanks only", "   ", false, true, {"apple tart"}},
        {"no word beside another criterion", "", true, false, {"A", "B", "C", "apple tart", "和"_sj}},
    };
    TfraPage& page = Open(kFruit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.AnswerDialog<TfrmFindPageEx>([&c](TfrmFindPageEx& d) {
            d.SetPageOn(3, c.progressOn);
            d.chkProgressPer0->setChecked(true);
            d.chkProgressLimit->setChecked(false);
            testsupport::ShowActive(d);
            QWidget* keys = QApplication::focusWidget();
            EXPECT_EQ(keys, d.cmbFindStr);
            if (!keys)
                return vcl::mrCancel;
            // The last words are selected: Delete clears them.
            QTest::keyClick(keys, Qt::Key_Delete);
            QTest::keyClicks(keys, QString::fromStdString(c.typed));
            d.btnFind->click();
            EXPECT_EQ(d.isVisible(), c.named);
            if (d.isVisible()) {
                EXPECT_EQ(QApplication::focusWidget(), d.cmbFindStr);
                QTest::keyClicks(QApplication::focusWidget(), "tart");
                d.btnFind->click();
            }
            return d.result();
        });
        if (c.named)
            prompter.Answer(vcl::mrOk, "検索文字列を入力してください。"_sj);
        Execute("acFindPage");
        EXPECT_EQ(prompter.Pending(), 0);
        Titles rows = Rows(page);
        if (c.progressOn && !rows.empty())
            rows.erase(rows.begin());  // the root, which has no word either
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(MainFindPageTest, EscStopsTheSearchAndLeavesTheList)
{
    TfraPage& page = Open(kFruit);
    AnswerSearch("apple");
    Execute("acFindPage");
    ASSERT_EQ(Rows(page), (Titles{"A", "B", "apple tart"}));

    // Esc pressed once the search runs.
    AnswerSearch("pear", 0, [this] {
        QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    Execute("acFindPage");
    EXPECT_EQ(form.SimpleText(), "ページ検索中止"_sj);
    EXPECT_EQ(Rows(page), (Titles{"A", "B", "apple tart"}));
}

TEST_F(MainFindPageTest, AMalformedExpressionIsReportedAndSearchesNothing)
{
    TfraPage& page = Open(kFruit);
    prompter.AnswerDialog<TfrmFindPageEx>([](TfrmFindPageEx& d) {
        d.cmbFindStr->lineEdit()->setText("(apple");
        d.chkRegexp->click();
        d.btnFind->click();
        return d.result();
    });
    prompter.Answer(vcl::mrOk);
    Execute("acFindPage");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_TRUE(Rows(page).empty());
    EXPECT_TRUE(form.SimpleText().empty());
}

// Each dialog with a fuzzy button opens the fuzzy options over itself, on the program's settings.
TEST_F(MainFindPageTest, EveryFuzzyButtonOpensTheFuzzyOptions)
{
    struct Case {
        const char* action;
        std::function<void(testsupport::ScriptedPrompter&, const std::function<void(QWidget*)>&)> answer;
    };
    const auto openFuzzy = [](QCheckBox* fuzzy, QPushButton* button, QWidget* owner,
                              const std::function<void(QWidget*)>& check) {
        EXPECT_FALSE(button->isEnabled());
        fuzzy->click();
        ASSERT_TRUE(button->isEnabled());
        check(owner);
        button->click();
    };
    const Case cases[] = {
        {"acFindFirst",
         [openFuzzy](testsupport::ScriptedPrompter& p, const std::function<void(QWidget*)>& check) {
             p.AnswerDialog<TfrmSearch>([openFuzzy, check](TfrmSearch& d) {
                 openFuzzy(d.boxes.chkFuzzy, d.boxes.btnFuzzy, &d, check);
                 d.btnCancel->click();
                 return d.result();
             });
         }},
        {"acFindReplace",
         [openFuzzy](testsupport::ScriptedPrompter& p, const std::function<void(QWidget*)>& check) {
             p.AnswerDialog<TfrmReplace>([openFuzzy, check](TfrmReplace& d) {
                 openFuzzy(d.boxes.chkFuzzy, d.boxes.btnFuzzy, &d, check);
                 d.btnCancel->click();
                 return d.result();
             });
         }},
        {"acFindPage",
         [openFuzzy](testsupport::ScriptedPrompter& p, const std::function<void(QWidget*)>& check) {
             p.AnswerDialog<TfrmFindPageEx>([openFuzzy, check](TfrmFindPageEx& d) {
                 openFuzzy(d.chkFuzzy, d.btnFuzzy, &d, check);
                 d.btnCancel->click();
                 return d.result();
             });
         }},
    };
    Open(kFruit);
    R_Fuzzy& fuzzy = *form.Settings().GetFuzzyData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        fuzzy = {};
        c.answer(prompter, [this](QWidget* owner) {
            prompter.AnswerDialog<TfrmFuzzy>([owner](TfrmFuzzy& d) {
                EXPECT_EQ(d.parentWidget(), owner);
                d.chkHiraKana->click();
                d.btnOk->click();
                return d.result();
            });
        });
        Execute(c.action);
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(fuzzy.Fuzzys, TFuzzyOptions{TFuzzyOption::eFUZZY_HIRAKANA});
    }
    // The node search's fuzzy box is still on, and its search reads these settings: katakana
    // finds the hiragana words.
    prompter.AnswerDialog<TfrmFindPageEx>([](TfrmFindPageEx& d) {
        d.cmbFindStr->lineEdit()->setText(win::SjisToQString("リンゴ"_sj));
        d.btnFind->click();
        return d.result();
    });
    Execute("acFindPage");
    EXPECT_EQ(Rows(*form.ActivePage()), Titles{"和"_sj});
}

} // namespace
