// A malformed regular expression given to every search of the main window, through the action
// registry and the dialogs' buttons as a user gives it: each search shows the parser's message
// with the place in the pattern as typed, and the window goes on with its notebook and its
// unsaved typing intact.
#include "app/MainWindowFixture.h"

#include "automation/bmRegExp.h"
#include "dialogs/FindList.h"
#include "dialogs/FindPageEx.h"
#include "dialogs/Search.h"
#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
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

void Check(QCheckBox* box)
{
    if (!box->isChecked())
        box->click();
}

class MainFindErrorsTest : public testsupport::EditorWindowTest {
protected:
    // root( A, B, C ), plain text, with "typed " typed at the start of A and not saved.
    TfraPage& OpenAndType()
    {
        TfraPage& page = OpenBook({{"A", T_TreeNode::kDocTxt, "apple pie\r\n"},
                                   {"B", T_TreeNode::kDocTxt, "banana split\r\n"},
                                   {"C", T_TreeNode::kDocTxt, "cherry\r\n"}});
        T_TextEditor& editor = *ShowNode("A").GetEditor();
        editor.Control().setFocus();
        Settle();
        QTest::keyClicks(&editor.Control(), "typed ");
        Settle();
        return page;
    }
    // The typing is known as not saved, by the page or by its node tab.
    static bool Unsaved(TfraPage& page)
    {
        const T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
        return page.Modified() || (sheet && sheet->Modified());
    }
    std::string TextOfA()
    {
        const T_TreeNode* a = NodeTitled("A");
        const T_NoteSheet* sheet = form.ActivePage()->Notes()->GetActiveSheet();
        return a && sheet && sheet->Node() == a ? sheet->GetEditor()->Text() : std::string();
    }
    // The find dialog answered: the pattern as a regular expression, the target, then a button.
    void AnswerFind(const std::string& pattern, int target, QPushButton* TfrmSearch::*button)
    {
        prompter.AnswerDialog<TfrmSearch>([=](TfrmSearch& d) {
            d.cmbFindStr->lineEdit()->setText(win::SjisToQString(pattern));
            Check(d.boxes.chkRexp);
            d.rdoTarget[target]->click();
            (d.*button)->click();
            return d.result();
        });
    }
    void AnswerReplace(const std::string& pattern, QPushButton* TfrmReplace::*button)
    {
        prompter.AnswerDialog<TfrmReplace>([=](TfrmReplace& d) {
            d.cmbFindStr->lineEdit()->setText(win::SjisToQString(pattern));
            d.cmbReplaceStr->lineEdit()->setText("X");
            Check(d.boxes.chkRexp);
            (d.*button)->click();
            return d.result();
        });
    }
};

TEST_F(MainFindErrorsTest, EverySearchShowsWhereThePatternIsWrongAndTheWindowGoesOn)
{
    struct Pattern {
        std::string text;
        std::string message;  // what the box says
    };
    const Pattern patterns[] = {
        {"(abc", re_msg::NeedRightParen() + " (\"(abc\" の5文字目)"_sj},
        {"[xyz", re_msg::NeedRightBracket() + " (\"[xyz\" の5文字目)"_sj},
        {"pie)", re_msg::ExtraChars() + " (\"pie)\" の4文字目)"_sj},
    };
    struct EntryPoint {
        const char* what;
        // Queues the answers to the dialogs and to each error box (OK), then runs the command;
        // the number of error boxes.
        std::function<int(const Pattern& pattern)> run;
    };
    const auto error = [this](const Pattern& p) { prompter.Answer(vcl::mrOk, p.message); };
    const auto find = [=, this](int target, QPushButton* TfrmSearch::*button) {
        return [=, this](const Pattern& p) {
            AnswerFind(p.text, target, button);
            error(p);
            Execute("acFindFirst");
            return 1;
        };
    };
    const auto replace = [=, this](QPushButton* TfrmReplace::*button) {
        return [=, this](const Pattern& p) {
            AnswerReplace(p.text, button);
            error(p);
            Execute("acFindReplace");
            return 1;
        };
    };
    const EntryPoint entries[] = {
        {"find: next", find(1, &TfrmSearch::btnNext)},
        {"find: previous", find(1, &TfrmSearch::btnPrev)},
        {"find: all nodes", find(2, &TfrmSearch::btnNext)},
        {"find: node names", find(0, &TfrmSearch::btnNext)},
        {"find: the result list", find(2, &TfrmSearch::btnList)},
        {"find next and previous with the last pattern",
         [=, this](const Pattern& p) {
             AnswerFind(p.text, 2, &TfrmSearch::btnNext);
             error(p);
             Execute("acFindFirst");
             error(p);
             Execute("acFindNext");
             error(p);
             Execute("acFindPrev");
             return 3;
         }},
        {"replace: next", replace(&TfrmReplace::btnNext)},
        {"replace: all in the node", replace(&TfrmReplace::btnAll)},
        {"replace: all under the node", replace(&TfrmReplace::btnRecurse)},
        {"page search",
         [=, this](const Pattern& p) {
             prompter.AnswerDialog<TfrmFindPageEx>([text = p.text](TfrmFindPageEx& d) {
                 d.cmbFindStr->lineEdit()->setText(win::SjisToQString(text));
                 Check(d.chkRegexp);
                 d.btnFind->click();
                 return d.result();
             });
             error(p);
             Execute("acFindPage");
             return 1;
         }},
    };
    TfraPage& page = OpenAndType();
    ASSERT_EQ(TextOfA(), "typed apple pie\r\n");
    for (const EntryPoint& entry : entries) {
        for (const Pattern& pattern : patterns) {
            SCOPED_TRACE(std::string(entry.what) + ": " + pattern.text);
            const size_t before = prompter.Asked().size();
            const int boxes = entry.run(pattern);
            Settle();
            EXPECT_EQ(prompter.Pending(), 0);
            std::vector<std::string> errors;
            for (size_t i = before; i < prompter.Asked().size(); ++i)
                if (prompter.Asked()[i].kind == testsupport::ScriptedPrompter::Kind::MessageDlg) {
                    EXPECT_EQ(prompter.Asked()[i].type, vcl::mtError);
                    errors.push_back(prompter.Asked()[i].text);
                }
            EXPECT_EQ(errors, std::vector<std::string>(boxes, pattern.message));
            // The notebook, its typing and the window's state are as they were.
            ASSERT_EQ(form.ActivePage(), &page);
            EXPECT_TRUE(Unsaved(page));
            EXPECT_EQ(TextOfA(), "typed apple pie\r\n");
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a busy phase was left open";
            EXPECT_EQ(form.SimpleText().find("検索中"_sj), std::string::npos) << win::SjisToUtf8(form.SimpleText());
        }
    }
    // The result list is left empty and idle.
    const TfrmFindList& list = form.Pages()->FindList();
    EXPECT_EQ(list.Items().Count(), 0);
    EXPECT_TRUE(list.lblMsg->text().isEmpty()) << list.lblMsg->text().toStdString();

    // A sound pattern finds again.
    AnswerFind("ban+a", 2, &TfrmSearch::btnNext);
    Execute("acFindFirst");
    EXPECT_EQ(prompter.Pending(), 0);
    ASSERT_NE(page.Notes()->GetActiveSheet(), nullptr);
    EXPECT_EQ(page.Notes()->GetActiveSheet()->Node()->Text(), "B");
}

// No exception leaves a command started by a key: a command that fails for a reason nobody
// foresaw is reported and the window keeps its notebook and its typing.
TEST_F(MainFindErrorsTest, AFailingCommandIsReportedAndTheWindowGoesOn)
{
    TfraPage& page = OpenAndType();
    vcl::TAction& action = Action("acFileNew");
    ASSERT_EQ(action.ShortCut(), vcl::scCtrl | 'N');
    action.OnExecute = [](vcl::TObject*) { throw vcl::Exception("ディスクがいっぱいです"_sj); };
    prompter.Answer(vcl::mrOk, "ディスクがいっぱいです"_sj);
    QWidget* editor = QApplication::focusWidget();
    page.Tree()->setFocus();
    QTest::keyClick(page.Tree(), Qt::Key_N, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(prompter.Pending(), 0);
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].type, vcl::mtError);
    ASSERT_EQ(form.ActivePage(), &page);
    EXPECT_TRUE(Unsaved(page));
    EXPECT_EQ(TextOfA(), "typed apple pie\r\n");
    EXPECT_TRUE(form.isVisible());
    // Typing goes on in the same editor.
    editor->setFocus();
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(TextOfA(), "typed xapple pie\r\n");
}

} // namespace
