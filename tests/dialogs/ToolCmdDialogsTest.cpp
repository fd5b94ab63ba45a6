// The external tool dialogs offscreen: the editor of one tool, the list that works on a copy,
// the running window, and the console runner it watches, with small real programs.
#include "dialogs/ToolCmd.h"
#include "dialogs/ToolCmdEdit.h"
#include "dialogs/ToolCmdExec.h"
#include "automation/ExecDos.h"

#include "myVCL/ui/BrowseDlg.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// Exec is built from the title and the other fields are fixed, so comparing an entry with
// Tool("one") shows whether it is still the one List() made.
T_ToolCmd Tool(const std::string& title, TCmdOptions options = {TCmdOption::eCMD_MAINMENU})
{
    T_ToolCmd tool;
    tool.Title = title;
    tool.Exec = "/usr/bin/" + title;
    tool.Param = "-x %t";
    tool.Options = options;
    return tool;
}

T_ToolCmdList List(const std::vector<std::string>& titles)
{
    T_ToolCmdList list;
    for (const std::string& title : titles)
        list.Add(Tool(title));
    return list;
}

// Reads the titles in list order, so one comparison covers count, order and names.
std::vector<std::string> Titles(const T_ToolCmdList& list)
{
    std::vector<std::string> titles;
    for (int i = 0; i < list.Count(); ++i)
        titles.push_back(list.GetItem(i)->Title);
    return titles;
}

TEST(ToolCmdEditTest, TextsAndOptionsRoundTrip)
{
    TfrmToolCmdEdit editor;
    // Entry 0 only fills the place, so that texts[index] lines up with the editor's fields, which
    // count from 1 to 5.
    const std::string texts[] = {"", "タイトル"_sj, "/usr/bin/sed", "-e s/a/b/ \"%t\"", "/tmp/作業"_sj, "work.txt"};
    for (int index = 1; index <= 5; ++index)
        editor.SetText(index, texts[index]);
    // Indexes just outside 1 to 5 are accepted: writing changes none of the five fields and
    // reading gives an empty string.
    editor.SetText(0, "ignored");
    editor.SetText(6, "ignored");
    for (int index = 1; index <= 5; ++index)
        EXPECT_EQ(editor.GetText(index), texts[index]) << index;
    EXPECT_EQ(editor.GetText(0), "");
    EXPECT_EQ(editor.GetText(6), "");

    T_ToolCmd tool;
    tool.Options = {TCmdOption::eCMD_SELECTONLY, TCmdOption::eCMD_USERTF, TCmdOption::eCMD_NOWAIT};
    ToolToEditor(tool, editor);
    EXPECT_EQ(editor.GetOptions(), tool.Options);
    // Ties box 0 to the main menu option, which was not among the three options loaded above.
    editor.chkOptions[0]->setChecked(true);
    EXPECT_TRUE(editor.GetOptions().Contains(TCmdOption::eCMD_MAINMENU));
}

TEST(ToolCmdEditTest, OkOnlyForARealTitle)
{
    TfrmToolCmdEdit editor;
    testsupport::ShowActive(editor);
    editor.Prepare();
    // Only the empty title and a single "-" are refused. "--" passes, and so does one blank, so
    // the title is not trimmed before the test. In the tool list "-" marks a separator.
    for (const auto& [title, ok] : {std::pair{"", false}, {"-", false}, {"--", true}, {"sort", true}, {" ", true}}) {
        editor.edtTitle->setText(QString::fromUtf8(title));
        EXPECT_EQ(editor.btnOk->isEnabled(), ok) << '"' << title << '"';
    }
}

TEST(ToolCmdEditTest, ParameterMenuInsertsCodeAtSelection)
{
    TfrmToolCmdEdit editor;
    editor.edtParam->setText("-i FILE -v");
    // Start 3 and length 4 select "FILE", because "-i " takes the first three characters. The code
    // must replace the selection and leave " -v" behind it.
    editor.edtParam->setSelection(3, 4);
    const QList<QAction*> items = editor.pmnParam->actions();
    ASSERT_EQ(items.size(), 6);
    items[4]->trigger();  // %t
    EXPECT_EQ(editor.edtParam->text(), QString("-i %t -v"));
}

// Each access key of the editor reaches its own control: the argument line and the popup-menu
// box no longer share one.
TEST(ToolCmdEditTest, AltKeysReachTheirOwnControls)
{
    TfrmToolCmdEdit editor;
    // The window has to be active, or focusWidget() would not report the control that the key
    // reached.
    testsupport::ShowActive(editor);
    testsupport::PressHotKey(editor, Qt::Key_P);
    EXPECT_EQ(QApplication::focusWidget(), editor.edtParam);
    QCheckBox* popup = editor.chkOptions[1];
    // The starting state of the box is not set here, so the test compares with the state before
    // the key instead of expecting a fixed value.
    const bool before = popup->isChecked();
    testsupport::PressHotKey(editor, Qt::Key_I);
    EXPECT_NE(popup->isChecked(), before);
    EXPECT_EQ(QApplication::focusWidget(), popup);
}

class ToolCmdListTest : public testing::Test {
protected:
    // Runs the list dialog on `tools`; `act` works the open dialog and closes it.
    int Run(T_ToolCmdList& tools, std::function<int(TfrmToolCmd&)> act)
    {
        // The answer is registered before Execute because Execute returns only when the dialog has
        // closed; act does its work while the dialog is open. Each run uses a new dialog, so only
        // `tools` carries state from one run to the next.
        prompter.AnswerDialog<TfrmToolCmd>(std::move(act));
        TfrmToolCmd dialog;
        return dialog.Execute(tools);
    }
    testsupport::ScriptedPrompter prompter;
    // Declared after prompter, so it is destroyed first and does not outlive the prompter it
    // refers to.
    vcl::TPrompterScope scope{prompter};
};

TEST_F(ToolCmdListTest, AddedToolGoesBackOnOkWithEveryValue)
{
    T_ToolCmdList tools = List({"one"});
    const int result = Run(tools, [this](TfrmToolCmd& d) {
        // The editor's answer is registered inside the list's handler, before AddTool opens the
        // editor. The same nesting is used wherever one dialog opens another.
        prompter.AnswerDialog<TfrmToolCmdEdit>([](TfrmToolCmdEdit& e) {
            // A new tool starts in both menus.
            EXPECT_TRUE(e.GetOptions().Contains(TCmdOption::eCMD_MAINMENU));
            EXPECT_TRUE(e.GetOptions().Contains(TCmdOption::eCMD_POPUPMENU));
            // The comma in the title and the blank in the arguments must come back unchanged, as
            // the checks after the run expect.
            e.SetText(1, "upper, case");
            e.SetText(2, "/usr/bin/tr");
            e.SetText(3, "a-z A-Z");
            e.SetText(4, "/tmp");
            e.SetText(5, "w.txt");
            // Box 3 is the standard output option. Together with the two menu options that a new
            // tool starts with, it gives the set of three expected at the end.
            e.chkOptions[3]->setChecked(true);
            return vcl::mrOk;
        });
        d.AddTool();
        EXPECT_EQ(d.lvwTools->topLevelItemCount(), 2);
        EXPECT_EQ(d.lvwTools->currentItem()->text(0), QString("upper, case"));
        return vcl::mrOk;
    });
    ASSERT_EQ(result, vcl::mrOk);
    ASSERT_EQ(tools.Count(), 2);
    const T_ToolCmd& added = *tools.GetItem(1);
    EXPECT_EQ(added.Title, "upper, case");
    EXPECT_EQ(added.Exec, "/usr/bin/tr");
    EXPECT_EQ(added.Param, "a-z A-Z");
    EXPECT_EQ(added.Work, "/tmp");
    EXPECT_EQ(added.WorkFile, "w.txt");
    EXPECT_EQ(added.Options, (TCmdOptions{TCmdOption::eCMD_MAINMENU, TCmdOption::eCMD_POPUPMENU, TCmdOption::eCMD_STDOUT}));
    // Adding a tool must leave the entry before it equal in all compared values.
    EXPECT_EQ(*tools.GetItem(0), Tool("one"));
}

// "..." beside the working folder opens the folder picker at the folder typed; the chosen folder
// fills the box.
TEST_F(ToolCmdListTest, TheWorkingFolderIsPickedWithTheFolderPicker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const std::string start = dir.path().toStdString();
    const std::string chosen = start + "/sub";
    T_ToolCmdList tools = List({});
    Run(tools, [&](TfrmToolCmd& d) {
        prompter.AnswerDialog<TfrmToolCmdEdit>([&](TfrmToolCmdEdit& e) {
            e.SetText(1, "tool");
            e.SetText(2, "/usr/bin/tr");
            e.SetText(4, start);
            // Registered before the click on btnWork, which opens the picker and comes back only
            // after it has closed.
            prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
                EXPECT_EQ(w.SelectedPath(), start);
                w.SelectFolder(chosen);
                // The picker is closed by its own OK button and w.result() is handed back, so the
                // test depends on what the button really does and not on a result made up here.
                QTest::mouseClick(w.btnOk, Qt::LeftButton);
                return w.result();
            });
            QTest::mouseClick(e.btnWork, Qt::LeftButton);
            EXPECT_EQ(e.edtWork->text().toStdString(), chosen);
            return vcl::mrOk;
        });
        d.AddTool();
        return vcl::mrOk;
    });
    ASSERT_EQ(tools.Count(), 1);
    EXPECT_EQ(tools.GetItem(0)->Work, chosen);
}

TEST_F(ToolCmdListTest, CancelLeavesToolsAsTheyWere)
{
    T_ToolCmdList tools = List({"one", "two", "three"});
    // After AddTool the new row is the current one, so EditTool changes "added" to "edited"
    // without a selection being made. MoveTool(-1) then lifts it from row 3 to row 2, above
    // "three". d.Tools() shows all this on the dialog's copy, while Cancel must leave the caller's
    // list at its three tools.
    Run(tools, [this](TfrmToolCmd& d) {
        prompter.AnswerDialog<TfrmToolCmdEdit>([](TfrmToolCmdEdit& e) {
            e.SetText(1, "added");
            return vcl::mrOk;
        });
        d.AddTool();
        prompter.AnswerDialog<TfrmToolCmdEdit>([](TfrmToolCmdEdit& e) {
            e.SetText(1, "edited");
            return vcl::mrOk;
        });
        d.EditTool();
        d.MoveTool(-1);
        EXPECT_EQ(Titles(d.Tools()), (std::vector<std::string>{"one", "two", "edited", "three"}));
        return vcl::mrCancel;
    });
    EXPECT_EQ(Titles(tools), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(*tools.GetItem(0), Tool("one"));
}

TEST_F(ToolCmdListTest, DeleteSelectsTheRowNowThereOrTheNewLast)
{
    T_ToolCmdList tools = List({"one", "two", "three"});
    Run(tools, [this](TfrmToolCmd& d) {
        // Gives an empty string when no row is current, so that an empty list is not dereferenced.
        auto current = [&d] { return d.lvwTools->currentItem() ? d.lvwTools->currentItem()->text(0) : QString(); };
        d.lvwTools->setCurrentItem(d.lvwTools->topLevelItem(1));
        // Answering No must keep all three tools. With Yes, deleting "two" at row 1 brings "three"
        // up to that row, which becomes current. Deleting "three" leaves no row 1, so the new last
        // row "one" is taken. Deleting that empties the list and turns the edit and delete actions
        // off.
        prompter.Answer(vcl::mrNo, "項目を削除しますか？"_sj);
        d.DeleteTool();
        EXPECT_EQ(d.Tools().Count(), 3);
        prompter.Answer(vcl::mrYes, "項目を削除しますか？"_sj);
        d.DeleteTool();
        EXPECT_EQ(current(), QString("three"));
        prompter.Answer(vcl::mrYes);
        d.DeleteTool();
        EXPECT_EQ(current(), QString("one"));
        prompter.Answer(vcl::mrYes);
        d.DeleteTool();
        EXPECT_EQ(d.lvwTools->topLevelItemCount(), 0);
        EXPECT_FALSE(d.acEditEdit->isEnabled());
        EXPECT_FALSE(d.acEditDelete->isEnabled());
        return vcl::mrOk;
    });
    EXPECT_EQ(tools.Count(), 0);
}

TEST_F(ToolCmdListTest, RowsShowMenuOptionsAndSeparatorsWithoutImages)
{
    T_ToolCmdList tools;
    tools.Add(Tool("both", {TCmdOption::eCMD_MAINMENU, TCmdOption::eCMD_POPUPMENU}));
    tools.Add(Tool("-", {TCmdOption::eCMD_MAINMENU, TCmdOption::eCMD_POPUPMENU}));
    tools.Add(Tool("popup", {TCmdOption::eCMD_POPUPMENU}));
    tools.Add(Tool("none", {}));
    Run(tools, [](TfrmToolCmd& d) {
        // Each pair is the state image and the row image. The first is 1 with the main menu option
        // and 0 without; the second is 2 with the popup menu option and 0 without. The separator
        // has -1 for both, although its options are the same as those of "both".
        const std::pair<int, int> expected[] = {{1, 2}, {-1, -1}, {0, 2}, {0, 0}};
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(d.RowStateImage(row), expected[row].first) << row;
            EXPECT_EQ(d.RowImage(row), expected[row].second) << row;
        }
        // Moving is bounded by the ends of the list.
        d.lvwTools->setCurrentItem(d.lvwTools->topLevelItem(0));
        EXPECT_FALSE(d.acMoveUp->isEnabled());
        EXPECT_TRUE(d.acMoveDown->isEnabled());
        // Called directly, past the disabled action: the method has to check the bound itself and
        // leave "both" at row 0.
        d.MoveTool(-1);
        EXPECT_EQ(d.Tools().GetItem(0)->Title, "both");
        return vcl::mrCancel;
    });
}

// A row picked with the mouse is the row the commands work on.
TEST_F(ToolCmdListTest, ARowClickedWithTheMouseEnablesItsCommands)
{
    T_ToolCmdList tools = List({"one", "two", "three"});
    Run(tools, [this](TfrmToolCmd& d) {
        testsupport::ShowActive(d);
        struct Case {
            int row;
            bool up, down;
        };
        // The rows are clicked in the order 1, 2, 0, so they cover the middle, the last and the
        // first. Up is off only at row 0 and down only at row 2.
        for (const auto& [row, up, down] : {Case{1, true, true}, Case{2, true, false}, Case{0, false, true}}) {
            QTreeWidgetItem* item = d.lvwTools->topLevelItem(row);
            // The click goes to the viewport because visualItemRect() gives viewport coordinates.
            QTest::mouseClick(d.lvwTools->viewport(), Qt::LeftButton, {}, d.lvwTools->visualItemRect(item).center());
            EXPECT_TRUE(item->isSelected()) << row;
            EXPECT_TRUE(d.acEditEdit->isEnabled()) << row;
            EXPECT_TRUE(d.acEditDelete->isEnabled()) << row;
            EXPECT_EQ(d.acMoveUp->isEnabled(), up) << row;
            EXPECT_EQ(d.acMoveDown->isEnabled(), down) << row;
        }
        // The loop ended on row 0, so row 1 is clicked again. Deleting through the action then
        // shows that it works on the clicked row.
        QTreeWidgetItem* two = d.lvwTools->topLevelItem(1);
        QTest::mouseClick(d.lvwTools->viewport(), Qt::LeftButton, {}, d.lvwTools->visualItemRect(two).center());
        prompter.Answer(vcl::mrYes, "項目を削除しますか？"_sj);
        d.acEditDelete->trigger();
        EXPECT_EQ(Titles(d.Tools()), (std::vector<std::string>{"one", "three"}));
        return vcl::mrCancel;
    });
}

TEST(ToolCmdExecTest, ShowsTitleUntilASecondHasPassed)
{
    // Declared before the windows, so it is destroyed after them. In the other order this parent
    // would try to delete children that live on the stack.
    QWidget main;
    TfrmToolCmdExec window(&main);
    // A null runner is accepted here. The last argument decides whether the elapsed timer starts:
    // false leaves it off, true starts it, as the second window shows.
    window.Attach(nullptr, "整形"_sj, false);
    EXPECT_FALSE(window.tmrElapsed->isActive());
    EXPECT_EQ(window.lblTitle->text(), win::SjisToQString("整形"_sj));
    // The time is in milliseconds. 999 is still under a second and keeps the title; 3500 shows 3
    // seconds, with the fraction dropped.
    window.ShowElapsed(999);
    EXPECT_EQ(window.lblTitle->text(), win::SjisToQString("整形"_sj));
    window.ShowElapsed(3500);
    EXPECT_EQ(window.lblTitle->text(), win::SjisToQString("実行中( 3 秒)..."_sj));

    TfrmToolCmdExec timed(&main);
    timed.Attach(nullptr, "x", true);
    EXPECT_TRUE(timed.tmrElapsed->isActive());
}

TEST(ToolCmdExecTest, ForcedEndAsksFirstThenStopsTheTool)
{
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    QWidget main;
    T_ExecDos runner;
    runner.Program = "/bin/sleep";
    // Sleeping 30 seconds is well beyond the 10 second limit checked at the end, so the test can
    // pass only if the forced end really cuts the program short.
    runner.Arguments = {"30"};
    TfrmToolCmdExec window(&main);
    window.Attach(&runner, "sleep", false);
    // Scheduled before Run(), which does not return until the program has ended. The handler fires
    // about 50 ms later, while Run() is waiting, so Run() has to keep processing Qt events. The
    // first click is answered with Cancel and must leave the program running; the second is
    // answered with OK and makes Run() return Cancelled.
    QTimer::singleShot(50, &window, [&] {
        prompter.Answer(vcl::mrCancel, "プロセスを強制終了します。"_sj);
        window.btnCancel->click();
        EXPECT_TRUE(runner.Running());
        prompter.Answer(vcl::mrOk, "プロセスを強制終了します。"_sj);
        window.btnCancel->click();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runner.Run(), T_ExecDos::TResult::Cancelled);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(ExecDosTest, OutcomesOfRealPrograms)
{
    // One row holds a program with its arguments, the result Run() must return and the exact
    // output, including the line end that echo adds.
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        T_ExecDos::TResult result;
        std::string output;
    };
    const Case cases[] = {
        // An argument with blanks and quotes reaches the program as it stands.
        {"/bin/echo", {"a  b", "\"c\" ; rm -rf x"}, T_ExecDos::TResult::Finished, "a  b \"c\" ; rm -rf x\n"},
        // Standard input is closed: a filter reading it ends at once.
        {"/usr/bin/tr", {"a-z", "A-Z"}, T_ExecDos::TResult::Finished, ""},
        {"/bin/sh", {"-c", "kill -SEGV $$"}, T_ExecDos::TResult::Crashed, ""},
        {"/nonexistent/tool", {}, T_ExecDos::TResult::FailedToStart, ""},
    };
    for (const Case& c : cases) {
        // A new runner for each case keeps the output of one program out of the next check.
        T_ExecDos runner;
        runner.Program = c.program;
        runner.Arguments = c.arguments;
        EXPECT_EQ(runner.Run(), c.result) << c.program;
        EXPECT_EQ(runner.Output(), c.output) << c.program;
    }
}

TEST(ExecDosTest, RunsInTheWorkingFolderAndKeepsTheExitCode)
{
    T_ExecDos runner;
    runner.Program = "/bin/sh";
    // pwd shows that CurrentDir took effect. The exit code 3 must not change the result: a program
    // that ends by itself is Finished, and its code is read separately.
    runner.Arguments = {"-c", "pwd; exit 3"};
    runner.CurrentDir = "/tmp";
    EXPECT_EQ(runner.Run(), T_ExecDos::TResult::Finished);
    EXPECT_EQ(runner.Output(), "/tmp\n");
    EXPECT_EQ(runner.ExitCode(), 3);
}

} // namespace
