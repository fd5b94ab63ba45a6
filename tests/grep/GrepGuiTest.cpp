#include "grep/HandOver.h"
#include "grep/ui/GrepDialog.h"
#include "grep/ui/GrepMain.h"
#include "grep/ui/GrepPage.h"
#include "grep/ui/GrepProgress.h"

#include "GrepFixture.h"
#include "platform/vcl/Screen.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <filesystem>
#include <fstream>

namespace orrelin::grep {
namespace {

using namespace win::literals;
namespace fs = std::filesystem;

// What the notebook program was started with.
struct Started {
    QString program;
    QStringList args;
    int count = 0;
};
Started started;

bool RecordStart(const QString& program, const QStringList& args)
{
    started.program = program;
    started.args = args;
    ++started.count;
    return true;
}

class GrepGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/grepgui-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
        fs::create_directories(root_ + "/notes/sub");
        std::ofstream(root_ + "/notes/a.qon", std::ios::binary)
            << grepfixture::NotebookBytes({{1, "top", true, "no fruit here"},
                                           {2, "りんご"_sj, true, "an apple\r\nand apple pie"}},
                                          "");
        std::ofstream(root_ + "/Orrelin") << "#!/bin/sh\n";
        started = {};
        previousStarter_ = SetProgramStarter(&RecordStart);
    }
    void TearDown() override
    {
        SetProgramStarter(previousStarter_);
        fs::remove_all(root_);
    }

    std::unique_ptr<T_GrepIniFile> Settings()
    {
        auto settings = std::make_unique<T_GrepIniFile>(root_ + "/OrrelinGrep.test.ini");
        settings->WriteString("Debug", "Orrelin", root_ + "/Orrelin");
        return settings;
    }

    // Answers the search dialog with `term` over the notes folder, then lets the run go.
    void AnswerSearch(testsupport::ScriptedPrompter& prompter, const std::string& term, bool regexp = false)
    {
        prompter.AnswerDialog<TfrmGrep>([this, term, regexp](TfrmGrep& d) {
            d.cmbFindStr->setEditText(win::SjisToQString(term));
            d.cmbFile->setEditText(QStringLiteral("*.qon"));
            EXPECT_TRUE(d.SelectFolder(root_ + "/notes"));
            d.chkRegexp->setChecked(regexp);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            return d.result();
        });
    }
    static void AnswerRun(testsupport::ScriptedPrompter& prompter)
    {
        prompter.AnswerDialog<TfrmProgress>([](TfrmProgress& d) { return d.ShowModal(); });
    }
    static void Settle(const testsupport::ScriptedPrompter& prompter)
    {
        for (int i = 0; i < 1000 && prompter.Pending() > 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }

    std::string root_;
    TProgramStarter previousStarter_ = nullptr;
    vcl::TFixedScreen screen_{1, {0, 0, 1280, 1000}, {0, 0, 1280, 1024}};
    vcl::TScreenScope screenScope_{screen_};
};

// Clicks a check box on its box, where a user clicks it.
void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

TEST_F(GrepGuiTest, AHitOpensTheNotebookProgramWithOneArgumentNamingFileNodeAndBytes)
{
    testsupport::ScriptedPrompter prompter;
    AnswerSearch(prompter, "apple");
    AnswerRun(prompter);
    TfrmGrepMain window(Settings());
    bool ended = false;
    window.OnFirstSearchCancelled = [&] { ended = true; };
    EXPECT_FALSE(window.isVisible());
    window.StartFirstSearch();
    Settle(prompter);
    ASSERT_TRUE(window.isVisible());
    EXPECT_FALSE(ended);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("\"apple\" - OrrelinⅢ専用 Grep ツール"));
    TfraPage& page = *window.Page();
    ASSERT_EQ(page.Hits().size(), 2u);
    EXPECT_FALSE(window.acFindOrrelin->isEnabled());

    page.lvwList->setFocus();
    QTest::keyClick(page.lvwList, Qt::Key_Down);
    QTest::keyClick(page.lvwList, Qt::Key_Down);
    ASSERT_EQ(page.SelectedIndex(), 1);
    EXPECT_TRUE(window.acFindOrrelin->isEnabled());
    EXPECT_EQ(page.richView->textCursor().selectedText(), QStringLiteral("apple"));
    EXPECT_EQ(window.sbrStatus->text(), QString::fromStdString(root_ + "/notes/a.qon"));
    QTest::keyClick(page.lvwList, Qt::Key_Return);
    ASSERT_EQ(started.count, 1);
    EXPECT_EQ(started.program, QString::fromStdString(root_ + "/Orrelin"));
    // "an apple\r\nand apple pie": the second apple starts at byte 14.
    EXPECT_EQ(started.args, QStringList{QString::fromUtf8(root_ + "/notes/a.qon?\\top\\りんご,14,5")});
    EXPECT_TRUE(window.isVisible()) << "without auto-close the tool stays";

    window.acSetAutoClose->setChecked(true);
    QTest::keyClick(page.lvwList, Qt::Key_Return);
    EXPECT_EQ(started.count, 2);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GrepGuiTest, CancellingTheFirstDialogEndsTheToolUnseen)
{
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmGrep>([](TfrmGrep& d) {
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        return d.result();
    });
    TfrmGrepMain window(Settings());
    bool ended = false;
    window.OnFirstSearchCancelled = [&] { ended = true; };
    window.StartFirstSearch();
    Settle(prompter);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GrepGuiTest, AMalformedExpressionIsReportedOnceAndNothingRuns)
{
    testsupport::ScriptedPrompter prompter;
    AnswerSearch(prompter, "(apple", true);
    prompter.Answer(vcl::mrOk);
    TfrmGrepMain window(Settings());
    window.StartFirstSearch();
    Settle(prompter);
    ASSERT_EQ(prompter.Asked().size(), 2u);
    EXPECT_EQ(prompter.Asked()[1].type, vcl::mtError);
    EXPECT_TRUE(window.Page()->Hits().empty());
}

TEST_F(GrepGuiTest, EnterOnAnEmptyListDoesNothing)
{
    TfrmGrepMain window(Settings());
    window.show();
    window.Page()->lvwList->setFocus();
    QTest::keyClick(window.Page()->lvwList, Qt::Key_Return);
    EXPECT_EQ(started.count, 0);
}

TEST_F(GrepGuiTest, TheDialogChecksThePathAndFollowsATypedFolder)
{
    auto settings = Settings();
    TfrmGrep dialog(*settings);
    dialog.Prepare();
    dialog.show();
    dialog.cmbFindStr->setEditText(QStringLiteral("apple"));
    ASSERT_TRUE(dialog.SelectFolder(root_));

    dialog.cmbFile->setEditText(QString::fromStdString(root_ + "/notes/sub/*.qon"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "the moved folder is shown first";
    EXPECT_EQ(dialog.SelectedFolder(), root_ + "/notes/sub");
    EXPECT_EQ(dialog.cmbFile->currentText(), QStringLiteral("*.qon"));

    dialog.cmbFile->setEditText(QStringLiteral("missing/*.qon"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.sbrStatus->text(), QString::fromUtf8("パスが見つかりません。"));

    dialog.cmbFile->setEditText(QStringLiteral("*.qon"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings->FindData.Folder, root_ + "/notes/sub");
    EXPECT_EQ(settings->FindData.FileMask, "*.qon");
    EXPECT_EQ(settings->FindData.FindStr, "apple");
}

TEST_F(GrepGuiTest, OptionsDisableWhatTheyExclude)
{
    auto settings = Settings();
    TfrmGrep dialog(*settings);
    dialog.Prepare();
    dialog.show();
    EXPECT_TRUE(dialog.chkWord->isEnabled());
    Click(dialog.chkRegexp);
    EXPECT_FALSE(dialog.chkWord->isEnabled());
    EXPECT_TRUE(dialog.chkNode->isEnabled());
    Click(dialog.chkFile);
    EXPECT_FALSE(dialog.chkNode->isEnabled());
    Click(dialog.chkSkipPassword);
    EXPECT_FALSE(dialog.edtPassword->isEnabled());
}

TEST(GrepHistoryTest, AnEntryUsedAgainMovesUpAndTheListKeepsNine)
{
    std::string history;
    for (int i = 1; i <= 10; ++i)
        history = PushHistory(history, "/f" + std::to_string(i), 9);
    EXPECT_EQ(history, "/f10,/f9,/f8,/f7,/f6,/f5,/f4,/f3,/f2");
    EXPECT_EQ(PushHistory(history, "/f5", 9), "/f5,/f10,/f9,/f8,/f7,/f6,/f4,/f3,/f2");
}

} // namespace
} // namespace orrelin::grep
