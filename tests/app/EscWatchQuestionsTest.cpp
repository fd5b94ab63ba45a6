// Every question the program asks while long work runs under the Esc watch, asked as the running
// window asks it (real boxes, the watch in place) and answered with keys and clicks on the box's
// own buttons: each answer must reach its box and steer the work. The questions asked during a
// watched run are the replace's, per hit ("置換しますか？": next, all, under the node) and per node
// ("置換確認"), and those of a running script (its own boxes and the stop question). The other
// watched runs (the page search, the result list) ask nothing.
#include "app/MainWindowFixture.h"
#include "app/macro/Macro.h"

#include "dialogs/Search.h"
#include "editors/TextEditor.h"
#include "platform/win/Codepage932.h"
#include "support/ModalAnswers.h"
#include "support/ReplaceInput.h"

#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

class EscWatchQuestionsTest : public testsupport::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        OpenBook({{"N1", T_TreeNode::kDocTxt, kBodies.at("N1")},
                  {"N2", T_TreeNode::kDocTxt, kBodies.at("N2")},
                  {"N3", T_TreeNode::kDocTxt, kBodies.at("N3")},
                  {"N4", T_TreeNode::kDocTxt, kBodies.at("N4")}});
    }
    T_Macro& Host() { return dynamic_cast<T_Macro&>(*form.Tools().Runner); }

    // The replace dialog reached through the window's command, filled in by the user; then the
    // questions the run asks, answered as `questions` queues their answers.
    void Replace(QPushButton* TfrmReplace::*button, bool confirm, const std::function<void()>& questions)
    {
        answers.Then([button, confirm](QDialog& d) {
            testsupport::FillReplace(dynamic_cast<TfrmReplace&>(d), "apple", "pear", button, confirm, false);
        });
        questions();
        Execute("acFindReplace");
    }
    std::string Body(const std::string& title)
    {
        form.ActivePage()->Notes()->StoreAllTexts(false);
        T_TreeNode* node = NodeTitled(title);
        return node ? node->Body.Text() : "-";
    }
    // Every node's text as it was before, the shown one read again into its tab.
    void RestoreTexts()
    {
        form.ActivePage()->Notes()->StoreAllTexts(false);
        for (const auto& [title, body] : kBodies)
            NodeTitled(title)->Body = body;
        if (T_NoteSheet* sheet = form.ActiveNoteSheet())
            sheet->ReloadText();
    }
    // The key the user presses once the box in hand is gone: queued to the window as the window
    // system queues it.
    void EscAfterwards()
    {
        QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    }

    inline static const std::map<std::string, std::string> kBodies{
        {"N1", "one apple two apple\r\n"}, {"N2", "no fruit\r\n"}, {"N3", "three apple\r\n"}, {"N4", "four apple\r\n"}};

    testsupport::QtModalAnswers answers;
};

TEST_F(EscWatchQuestionsTest, EveryQuestionAskedUnderTheWatchTakesItsAnswerFromKeysAndClicks)
{
    struct Row {
        const char* question;
        std::function<void()> ask;                    // the answers queued and the work started
        std::map<std::string, std::string> expected;  // node: its text afterwards
    };
    const Row rows[] = {
        {"置換しますか？ before 次置換",
         [&] {
             ShowNode("N1");
             Replace(&TfrmReplace::btnNext, true, [&] { answers.ClickInBox("置換しますか？"_sj, "はい"); });
         },
         {{"N1", "one pear two apple\r\n"}}},
        {"置換しますか？ for each hit of 全置換",
         [&] {
             ShowNode("N1");
             Replace(&TfrmReplace::btnAll, true, [&] {
                 answers.KeyInBox("置換しますか？"_sj, Qt::Key_Return);
                 answers.ClickInBox("置換しますか？"_sj, "いいえ");
                 // Asked once the run is over, where the options ask for it.
                 if (form.ActivePage()->SysOptions().Contains(TSysOption::eSYS_CONFIRM_REPLACEALL))
                     answers.ClickInBox("全ての置換を確定しますか？"_sj, "はい");
             });
         },
         {{"N1", "one pear two apple\r\n"}}},
        {"置換確認 for each node under the selected one",
         [&] {
             ShowNode("ルート"_sj);  // the root as the notebook names it
             Replace(&TfrmReplace::btnRecurse, false, [&] {
                 answers.Then(testsupport::ClickNodeQuestion(&TfrmMsgDlgReplace::btnYes));
                 answers.Then(testsupport::ClickNodeQuestion(&TfrmMsgDlgReplace::btnNo));
                 answers.Then(testsupport::KeyNodeQuestion(Qt::Key_Escape));
             });
         },
         {{"N1", "one pear two pear\r\n"}, {"N3", "three apple\r\n"}, {"N4", "four apple\r\n"}}},
        {"置換しますか？ and 置換確認 under the selected node",
         [&] {
             ShowNode("ルート"_sj);  // the root as the notebook names it
             Replace(&TfrmReplace::btnRecurse, true, [&] {
                 answers.KeyInBox("置換しますか？"_sj, Qt::Key_Return);
                 answers.ClickInBox("置換しますか？"_sj, "いいえ");
                 answers.Then(testsupport::ClickNodeQuestion(&TfrmMsgDlgReplace::btnYes));
                 answers.ClickInBox("置換しますか？"_sj, "すべてはい");
                 answers.Then(testsupport::ClickNodeQuestion(&TfrmMsgDlgReplace::btnNo, true));
                 answers.ClickInBox("置換しますか？"_sj, "はい");
             });
         },
         {{"N1", "one pear two apple\r\n"}, {"N3", "three apple\r\n"}, {"N4", "four pear\r\n"}}},
        {"a script's own box, answered with Esc, and the stop question",
         [&] {
             answers.KeyInBox("hello", Qt::Key_Escape);
             answers.Then([this](QDialog& d) {
                 QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
                 EscAfterwards();
             });
             answers.ClickInBox("処理を中止しますか？"_sj, "はい");
             Host().Interpreter().SetStepLimit(5'000'000);
             try {
                 Host().Run("VAR x: Integer; BEGIN ShowMessage('hello'); ShowMessage('again'); "
                            "WHILE True DO x := x + 1 END.");
                 ADD_FAILURE() << "the script was not stopped";
             } catch (const std::exception& e) {
                 EXPECT_EQ(e.what(), "ESC により実行を中止しました。"_sj);
             }
             Host().Interpreter().SetStepLimit(0);
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.question);
        row.ask();
        answers.ExpectAllAnswered();
        for (const auto& [title, text] : row.expected)
            EXPECT_EQ(Body(title), text) << title;
        answers.Unanswered.clear();
        answers.Unexpected.clear();
        // Each row starts from the original texts.
        RestoreTexts();
    }
}

} // namespace
