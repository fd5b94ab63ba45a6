/*
 * Drives the export dialog and the format names dialog through their own widgets, then checks the
 * files and lists they leave behind. A test first queues in the prompter a lambda for the dialog;
 * Execute then opens it, and the lambda plays the user while it is open. Questions and nested
 * dialogs raised by a click have to be queued before that click, which returns only once they are
 * answered. A pending count of zero after Execute shows that the queued dialogs really appeared.
 */
#include "storage/ui/RichExport.h"

#include "myVCL/Rtf2text.h"
#include "myVCL/ui/InputQueryEx.h"
#include "platform/richedit/ui/RichEdit.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/ui/ExportProgress.h"
#include "storage/ui/FileDlg.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orrelin {
namespace {

using namespace win::literals;

// The tree is a root with children 第一 and 第二, and a1 under 第一, so the standard format numbers the
// nodes below the root 1., 1-1. and 2. The screen and the prompter are put in force by scope
// members declared after them; members are destroyed in reverse order, so each scope ends before
// the object it refers to.
class RichExportDialog : public ::testing::Test {
protected:
    RichExportDialog()
    {
        // Set before the first Add, which casts whatever AddChild returns to T_TreeNode without a
        // check.
        tree.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = Add(nullptr, "ルート"_sj);
        T_TreeNode* a = Add(root, "第一"_sj);
        Add(a, "a1");
        Add(root, "第二"_sj);
    }
    std::string Path(const char* name) const { return win::QStringToSjis(QDir(dir.path()).filePath(name)); }
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title)
    {
        auto* node = static_cast<T_TreeNode*>(tree.AddChild(parent, title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = title + "の本文"_sj;
        return node;
    }
    // The save dialog's answer: `name` in the test folder.
    void ChooseFile(const char* name)
    {
        // The lambda runs when the save dialog opens, after ChooseFile has returned, so the
        // pointer is captured by value; the string literals passed in outlive it.
        prompter.AnswerDialog<T_SaveDialog>([this, name](T_SaveDialog& s) {
            s.Dialog().setDirectory(dir.path());
            s.Dialog().selectFile(QString::fromUtf8(name));
            return vcl::mrOk;
        });
    }
    static void SetTitle(TfrmRichExport& d, const std::string& text)
    {
        // Selecting everything makes SetSelText replace the old title. The caret ends up after the
        // new text, which the parameter menu test relies on.
        d.richEdit->SelectAll();
        d.richEdit->SetSelText(text);
    }

    QTemporaryDir dir;
    vcl::TFixedScreen screen{1, {0, 0, 1280, 1000}, {0, 0, 1280, 1024}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope{prompter};
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes tree;
    T_TreeNode* root;
};

// Each level keeps its edits while the tabs change; the formats reach the ".rxf" file only by
// "書式保存(&S)", and then load as they were edited.
TEST_F(RichExportDialog, LevelEditsSurviveTabChangesAndSaveToTheFormatFile)
{
    const std::string rxf = Path("Orrelin.rxf");
    TfrmRichExport form;
    prompter.AnswerDialog<TfrmRichExport>([&](TfrmRichExport& d) {
        EXPECT_EQ(d.cmbFormatName->count(), 1);
        EXPECT_EQ(win::QStringToSjis(d.cmbFormatName->currentText()), "標準"_sj);
        EXPECT_FALSE(d.btnApply->isEnabled());
        // Tab index and level index agree: edits on tab 1 are later read from Items[1], those on
        // tab 2 from Items[2].
        d.tbsPage->setCurrentIndex(1);
        EXPECT_EQ(d.richEdit->Text(), "%N. %T");
        EXPECT_FALSE(d.btnApply->isEnabled());  // showing a level is no change
        d.edtTitleIndent->setValue(2);
        d.cmbFormatNum->setCurrentIndex(eNUM_ROMANL);
        EXPECT_TRUE(d.btnApply->isEnabled());
        d.tbsPage->setCurrentIndex(2);
        // Level 2 shows its own indent 0, not the 2 just set for level 1, so a tab change has to
        // refill the controls.
        EXPECT_EQ(d.edtTitleIndent->value(), 0);
        SetTitle(d, "[%1.%N] %T %U");
        d.edtUserDefYes->setText(QStringLiteral("+"));
        d.tbsPage->setCurrentIndex(1);
        EXPECT_EQ(d.edtTitleIndent->value(), 2);
        EXPECT_EQ(d.cmbFormatNum->currentIndex(), eNUM_ROMANL);
        // Up to here the edits live in memory only; the file first appears with the click on
        // btnApply.
        EXPECT_FALSE(win::FileExists(rxf));
        d.btnApply->click();
        EXPECT_FALSE(d.btnApply->isEnabled());
        d.btnCancel->click();  // nothing unsaved: no question
        return vcl::mrOk;
    });
    EXPECT_EQ(form.Execute(rxf, root), vcl::mrOk);
    EXPECT_EQ(prompter.Pending(), 0);

    // A fresh list is loaded from disk, so the checks see what was saved and not the form's
    // memory. Titles edited in the rich edit can hold RTF, hence the conversion to text before
    // comparing.
    T_RichFormatList loaded;
    loaded.LoadFromFile(rxf);
    ASSERT_EQ(loaded.Count(), 1);
    const T_RichFormat& format = *loaded.Items[0];
    EXPECT_EQ(format.Items[1].TitleIndent, 2);
    EXPECT_EQ(format.Items[1].FormatNum, eNUM_ROMANL);
    EXPECT_EQ(RtfToText(format.Items[1].Title), "%N. %T");
    EXPECT_EQ(RtfToText(format.Items[2].Title), "[%1.%N] %T %U");
    EXPECT_EQ(format.UserDefYes, "+");
}

// One row for each button of the question: answer is what the prompter returns, staysOpen whether
// the dialog is still up after btnCancel, saved whether the format file exists at the end. The
// Cancel row expects an open dialog and no file.
struct CloseCase {
    const char* name;
    int answer;
    bool staysOpen;
    bool saved;
};

class RichExportClose : public RichExportDialog, public ::testing::WithParamInterface<CloseCase> {};

// Closing with unsaved edits asks; Cancel keeps the dialog open, No closes without saving, Yes
// saves and closes.
TEST_P(RichExportClose, UnsavedEditsAreAskedAbout)
{
    const std::string rxf = Path("Orrelin.rxf");
    TfrmRichExport form;
    prompter.AnswerDialog<TfrmRichExport>([&](TfrmRichExport& d) {
        // This is the unsaved edit. Without it btnCancel would close the dialog with no question,
        // and the queued answer would stay pending.
        d.chkNoRoot->setChecked(true);
        prompter.Answer(GetParam().answer, "変更を保存しますか？"_sj);
        d.btnCancel->click();
        // A result of 0 means the dialog has not been closed yet.
        EXPECT_EQ(d.result() == 0, GetParam().staysOpen);
        return vcl::mrOk;
    });
    form.Execute(rxf, root);
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(win::FileExists(rxf), GetParam().saved);
}

// The lambda turns name into the suffix of the test's name, so the names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(RichExportDialog, RichExportClose,
                         ::testing::Values(CloseCase{"Cancel", vcl::mrCancel, true, false},
                                           CloseCase{"No", vcl::mrNo, false, false},
                                           CloseCase{"Yes", vcl::mrYes, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A format file that could not be read stops the dialog before it shows, and is never written
// over by a later save.
TEST_F(RichExportDialog, BadFormatFileIsRefusedAndKept)
{
    const std::string rxf = Path("bad.rxf");
    // This is well-formed XML with the wrong root element. No dialog answer is queued, because
    // Execute has to throw before it shows anything.
    win::WriteFileAtomic(rxf, "<?xml version=\"1.0\"?><Other/>");
    TfrmRichExport form;
    EXPECT_THROW(form.Execute(rxf, root), vcl::Exception);
    // The list itself remembers the failed load, so saving throws even after Execute has ended.
    EXPECT_THROW(form.Formats.SaveToFile(), vcl::Exception);
    EXPECT_EQ(win::ReadFileBytes(rxf), "<?xml version=\"1.0\"?><Other/>");
}

// "出力(&O)..." writes the tree (or the current node's subtree) with the shown format, and the
// dialog stays open.
TEST_F(RichExportDialog, OutputWritesTheTreeOrTheSubtree)
{
    TfrmRichExport form;
    // This is 第一, given to Execute as the current node. The first export still covers the whole
    // tree, because chkCurrentNode is ticked only before the second.
    T_TreeNode* first = static_cast<T_TreeNode*>(root->GetFirstChild());
    prompter.AnswerDialog<TfrmRichExport>([&](TfrmRichExport& d) {
        ChooseFile("all.rtf");
        d.btnSave->click();
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(d.OutputFileName, Path("all.rtf"));
        d.chkCurrentNode->setChecked(true);
        ChooseFile("sub.rtf");
        d.btnSave->click();
        d.btnCancel->click();
        return vcl::mrOk;
    });
    form.Execute(Path("none.rxf"), first);
    EXPECT_EQ(prompter.Pending(), 0);
    // The root adds only its body, as level 0 has an empty title in the standard format.
    EXPECT_EQ(RtfToText(win::ReadFileBytes(Path("all.rtf"))),
              "ルートの本文\r\n1. 第一\r\n第一の本文\r\n1-1. a1\r\na1の本文\r\n2. 第二\r\n第二の本文\r\n"_sj);
    // Levels count from the root of the tree, not from the start node: 第一 is still written as
    // level 1, with its number and title.
    EXPECT_EQ(RtfToText(win::ReadFileBytes(Path("sub.rtf"))), "1. 第一\r\n第一の本文\r\n1-1. a1\r\na1の本文\r\n"_sj);
}

// Cancel in the progress dialog stops the export: a message, and no file.
TEST_F(RichExportDialog, CancelledOutputWritesNoFile)
{
    // Together with the fixture's four nodes this makes 64, a longer run in which the timer can
    // press Cancel before the end.
    for (int i = 0; i < 60; ++i)
        Add(root, "n" + std::to_string(i));
    TfrmRichExport form;
    TfrmExportProgress progress;
    form.ProgressDialog = [&]() -> TfrmExportProgress& { return progress; };
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        // Once the work has reported progress, the user presses Cancel.
        if (progress.isVisible() && progress.Label().text().contains(QLatin1Char('/'))) {
            progress.CancelButton().click();
            canceller.stop();
        }
    });
    prompter.AnswerDialog<TfrmRichExport>([&](TfrmRichExport& d) {
        ChooseFile("out.rtf");
        prompter.Answer(vcl::mrOk, "処理を中止しました。"_sj);
        // Started before the click, because the click returns only when the export has ended. With
        // an interval of 0 the timer fires as soon as events are processed.
        canceller.start(0);
        d.btnSave->click();
        d.btnCancel->click();
        return vcl::mrOk;
    });
    form.Execute(Path("none.rxf"), root);
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_FALSE(win::FileExists(Path("out.rtf")));
    // Hidden files are listed too, so a temporary file left behind would also fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The parameter menu puts its token at the caret.
TEST_F(RichExportDialog, ParameterMenuInsertsItsToken)
{
    TfrmRichExport form;
    // The inserted tokens are unsaved edits, so btnCancel asks about them; the No queued at the
    // end of this chain drops them.
    prompter.AnswerDialog<TfrmRichExport>([&](TfrmRichExport& d) {
        d.tbsPage->setCurrentIndex(3);
        SetTitle(d, "x");
        const QList<QAction*> actions = d.pmnParam->actions();
        EXPECT_EQ(actions.size(), 14);
        // ASSERT_EQ cannot be used in a lambda that returns a value, so the size is tested again
        // to leave before actions[13] could run past the end.
        if (actions.size() != 14)
            return vcl::mrCancel;
        actions[3]->trigger();   // "%U ユーザー定義文字列"
        actions[13]->trigger();  // "%8 レベル 8 の番号"
        // Each insertion leaves the caret behind its token: x, then x%U, then x%U%8.
        EXPECT_EQ(d.richEdit->Text(), "x%U%8");
        d.btnCancel->click();
        return vcl::mrOk;
    }).Answer(vcl::mrNo, "変更を保存しますか？"_sj);
    form.Execute(Path("none.rxf"), root);
}

// The names dialog: the first format can only be copied; the others renamed, deleted and moved,
// never above the first. OK without a change answers Cancel.
TEST_F(RichExportDialog, NamesDialogKeepsTheFirstFormatFirst)
{
    T_RichFormatList list;
    list.Add()->Name = "標準"_sj;
    list.Add()->Name = "b";
    list.Add()->Name = "c";
    // Taken before the dialog runs, to recognise this format once both its name and its position
    // have changed.
    const int32_t idOfC = list.Items[2]->FormatID;
    TfrmRichExportTitle names;
    // Gives one digit per button in the order copy, rename, delete, up, down; 10000 means that
    // only copying is possible.
    const auto enabled = [](TfrmRichExportTitle& d) {
        std::string s;
        for (QWidget* w : std::initializer_list<QWidget*>{d.btnCopy, d.btnRename, d.btnDelete, d.spbMoveUp, d.spbMoveDown})
            s += w->isEnabled() ? '1' : '0';
        return s;
    };
    prompter.AnswerDialog<TfrmRichExportTitle>([&](TfrmRichExportTitle& d) {
        EXPECT_EQ(enabled(d), "10000");
        d.lstTitle->setCurrentRow(1);
        // Row 1 cannot move up, as that would displace the first format. Row 2 is the last and
        // cannot move down, which gives 11110 below.
        EXPECT_EQ(enabled(d), "11101");
        d.lstTitle->setCurrentRow(2);
        EXPECT_EQ(enabled(d), "11110");
        d.btnOk->click();
        return vcl::mrOk;
    });
    EXPECT_EQ(names.Execute(list, 0), vcl::mrCancel);

    prompter.AnswerDialog<TfrmRichExportTitle>([&](TfrmRichExportTitle& d) {
        // Execute was given index 2, so "c" is already selected when btnRename is clicked.
        prompter.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& q) {
            EXPECT_EQ(q.Caption(), "編集"_sj);
            EXPECT_EQ(q.GetValue(1), "c");
            // The outer spaces are trimmed on OK; the list ends up with the bare name.
            q.SetValue(1, "  新しい名前  "_sj);
            q.btnOk->click();
            return vcl::mrOk;
        });
        d.btnRename->click();
        // Moves the renamed format from row 2 to row 1, so the order becomes 標準, 新しい名前, b.
        d.spbMoveUp->click();
        EXPECT_EQ(d.lstTitle->currentRow(), 1);
        EXPECT_FALSE(d.spbMoveUp->isEnabled());
        prompter.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& q) {
            EXPECT_EQ(q.GetValue(1), "標準"_sj);
            q.SetValue(1, "  ");
            EXPECT_FALSE(q.btnOk->isEnabled());  // blank: OK stays off
            q.SetValue(1, "copy");
            q.btnOk->click();
            return vcl::mrOk;
        });
        // The copy is added at the end, giving 標準, 新しい名前, b, copy, so row 2 is still "b" when it
        // is deleted.
        d.lstTitle->setCurrentRow(0);
        d.btnCopy->click();
        prompter.Answer(vcl::mrYes, "削除しますか？"_sj);
        d.lstTitle->setCurrentRow(2);  // "b"
        d.btnDelete->click();
        d.btnOk->click();
        return vcl::mrOk;
    });
    EXPECT_EQ(names.Execute(list, 2), vcl::mrOk);
    EXPECT_EQ(prompter.Pending(), 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items[0]->Name, "標準"_sj);
    EXPECT_EQ(list.Items[1]->Name, "新しい名前"_sj);
    EXPECT_EQ(list.Items[1]->FormatID, idOfC);
    EXPECT_EQ(list.Items[2]->Name, "copy");
    // A copy gets a FormatID of its own, whereas renaming and moving keep the old one.
    EXPECT_NE(list.Items[2]->FormatID, list.Items[0]->FormatID);
}

} // namespace
} // namespace orrelin
