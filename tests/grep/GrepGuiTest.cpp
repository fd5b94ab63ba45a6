#include "dialogs/Fuzzy.h"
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
#include <QDir>
#include <QFileSystemModel>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>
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
    // The main window, 640 by 500 with `viewHeight` stored for the preview, after a first search
    // for `term`.
    std::unique_ptr<TfrmGrepMain> WindowAfterSearch(const std::string& term, int viewHeight)
    {
        testsupport::ScriptedPrompter prompter;
        AnswerSearch(prompter, term);
        AnswerRun(prompter);
        auto settings = Settings();
        settings->WriteInteger("Main", "ViewHeight", viewHeight);
        settings->WriteString("Main", "MainBounds", "100,100,740,600");
        auto window = std::make_unique<TfrmGrepMain>(std::move(settings));
        window->StartFirstSearch();
        Settle(prompter);
        return window;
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

// A hit clicked with the mouse is shown as the arrow keys show it: its node's text in the preview
// with the found text selected, its file in the status bar.
TEST_F(GrepGuiTest, AHitClickedWithTheMouseFillsThePreviewAndTheStatusBar)
{
    auto window = WindowAfterSearch("apple", 150);
    TfraPage& page = *window->Page();
    ASSERT_EQ(page.Hits().size(), 2u);
    for (int row : {1, 0}) {
        const QRect rect = page.lvwList->visualRect(page.lvwList->model()->index(row, 0));
        QTest::mouseClick(page.lvwList->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(page.SelectedIndex(), row);
        const QTextCursor cursor = page.richView->textCursor();
        EXPECT_EQ(cursor.selectedText(), QStringLiteral("apple")) << row;
        const QString preview = page.richView->toPlainText();
        const int first = preview.indexOf(QStringLiteral("apple"));
        EXPECT_EQ(cursor.selectionStart(), row == 0 ? first : preview.indexOf(QStringLiteral("apple"), first + 1)) << row;
        EXPECT_EQ(window->sbrStatus->text(), QString::fromStdString(root_ + "/notes/a.qon")) << row;
    }
}

// A long rich node whose lines mix Japanese and ASCII, as the converter takes many steps at a
// time where the processor can: the hit and every line of the node show in the preview as written.
TEST_F(GrepGuiTest, ALongRichNodeOfMixedTextShowsInThePreviewAsWritten)
{
    std::string text;
    std::vector<QString> lines;
    for (int i = 0; i < 40; ++i) {
        const std::string line = "メモ"_sj + std::to_string(i) + " http://example.com/" + "日本語"_sj + "TODO" +
                                 (i == 30 ? "議事録作成"_sj : "会議"_sj) + "(x)";
        text += (i > 0 ? "\r\n" : "") + line;
        lines.push_back(win::SjisToQString(line));
    }
    std::ofstream(root_ + "/notes/mixed.qon", std::ios::binary)
        << grepfixture::NotebookBytes({{1, "mixed", false, text}}, "");
    auto window = WindowAfterSearch("議事録作成"_sj, 150);
    TfraPage& page = *window->Page();
    ASSERT_EQ(page.Hits().size(), 1u);
    const QRect rect = page.lvwList->visualRect(page.lvwList->model()->index(0, 0));
    QTest::mouseClick(page.lvwList->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(page.richView->textCursor().selectedText(), win::SjisToQString("議事録作成"_sj));
    const QStringList shown = page.richView->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(shown[static_cast<qsizetype>(i)], lines[i]) << i;
}

// The tool's windows show the notebook program's icon, not the window system's generic one.
TEST_F(GrepGuiTest, TheToolsWindowsShowTheProgramsIcon)
{
    const QIcon icon = TfrmGrepMain::AppIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.availableSizes().isEmpty());
    TfrmGrepMain window(Settings());
    EXPECT_EQ(window.windowIcon().availableSizes(), icon.availableSizes()) << "the main window's own icon";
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
    struct Case {
        std::string pattern;
        std::string message;
    };
    // Letters match either case: the pattern is rewritten before it is parsed, yet the message
    // names the place in the pattern as typed.
    const Case cases[] = {
        {"(apple", "右(閉じ)括弧が必要です (\"(apple\" の7文字目)"_sj},
        {"[xyz", "右ブラケット\"]\"が必要です (\"[xyz\" の5文字目)"_sj},
        {"pie)", "正規表現に余分な文字があります (\"pie)\" の4文字目)"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        testsupport::ScriptedPrompter prompter;
        AnswerSearch(prompter, c.pattern, true);
        prompter.Answer(vcl::mrOk);
        TfrmGrepMain window(Settings());
        window.StartFirstSearch();
        Settle(prompter);
        ASSERT_EQ(prompter.Asked().size(), 2u);
        EXPECT_EQ(prompter.Asked()[1].type, vcl::mtError);
        EXPECT_EQ(prompter.Asked()[1].text, c.message);
        EXPECT_TRUE(window.Page()->Hits().empty());
    }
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

// Where a search dialog starts: in the folder the tool was started for (the notebook program
// names its active notebook's), else in the last folder searched, else in the current folder;
// the folder shows in the tree with its parents open. A file history gives its mask, an empty
// one the notebook files' mask. The named folder counts for the first dialog only.
TEST_F(GrepGuiTest, TheDialogStartsInTheNamedFolderElseTheLastOneSearched)
{
    const std::string notes = root_ + "/notes";
    const std::string sub = root_ + "/notes/sub";
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(root_)));
    struct Case {
        std::string fileHist;
        std::string startFolder;
        std::string folder;
        const char* mask;
        std::string nextFolder;  // the dialog of the next search
    };
    const Case cases[] = {
        {"", "", root_, "*.qon", root_},
        {"", sub, sub, "*.qon", root_},
        {sub + "/*.txt," + notes + "/*.qon", "", sub, "*.txt", sub},
        {sub + "/*.txt", notes, notes, "*.txt", sub},
        {sub + "/*.txt", root_ + "/missing", sub, "*.txt", sub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileHist + " | " + c.startFolder);
        auto settings = Settings();
        settings->FindData.FileHist = c.fileHist;
        TfrmGrep dialog(*settings);
        dialog.StartFolder = c.startFolder;
        dialog.Prepare();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(50);
        EXPECT_EQ(dialog.SelectedFolder(), c.folder);
        EXPECT_EQ(dialog.cmbFile->currentText(), QString::fromLatin1(c.mask));
        for (QModelIndex parent = dialog.tvwTree->currentIndex().parent(); parent.isValid(); parent = parent.parent())
            EXPECT_TRUE(dialog.tvwTree->isExpanded(parent)) << "a folder above it is closed";
        dialog.hide();
        dialog.Prepare();
        EXPECT_EQ(dialog.SelectedFolder(), c.nextFolder);
    }
    QDir::setCurrent(previous);
}

// The folder tree's model reads folders on threads of its own and inserts and sorts their rows
// whenever they arrive, long after the dialog showed: the selected folder stays in sight through
// each such change, and the status line names it, until the user works the tree himself; from
// then on the tree stays where he put it.
TEST_F(GrepGuiTest, TheSelectedFolderStaysInSightUntilTheUserWorksTheTree)
{
    const std::string parent = root_ + "/many";
    for (int i = 0; i < 60; ++i)
        fs::create_directories(parent + "/d" + std::to_string(100 + i));
    const std::string last = parent + "/d159";
    struct Case {
        const char* what;
        bool userScrolls;
    };
    const Case cases[] = {{"left alone", false}, {"scrolled by the user", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = Settings();
        TfrmGrep dialog(*settings);
        dialog.StartFolder = last;
        dialog.Prepare();
        EXPECT_EQ(dialog.sbrStatus->text(), QString::fromStdString(last)) << "the folder to search is named";
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* model = qobject_cast<QFileSystemModel*>(dialog.tvwTree->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex folder = model->index(QString::fromStdString(parent));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) == 60; }));
        QCoreApplication::processEvents();
        auto inSight = [&] {
            const QRect row = dialog.tvwTree->visualRect(dialog.tvwTree->currentIndex());
            return row.isValid() && dialog.tvwTree->viewport()->rect().contains(row);
        };
        ASSERT_EQ(dialog.SelectedFolder(), last);
        EXPECT_TRUE(inSight());

        QScrollBar* bar = dialog.tvwTree->verticalScrollBar();
        if (c.userScrolls) {
            const QPoint middle = dialog.tvwTree->viewport()->rect().center();
            QWheelEvent wheel(middle, dialog.tvwTree->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(dialog.tvwTree->viewport(), &wheel);
        }
        const int scrolled = bar->value();
        // The model lays its rows out anew, as when a folder's sorted entries arrive.
        model->sort(0, Qt::DescendingOrder);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.SelectedFolder(), last);
        if (c.userScrolls)
            EXPECT_EQ(bar->value(), scrolled) << "the tree jumped back to the selected folder";
        else
            EXPECT_TRUE(inSight()) << "the selected folder went out of sight";
    }
}

// What the user types into a history box of the dialog stays as typed when the box loses the
// focus, as in the notebook program's find boxes: an entry that differs only in case is offered,
// never put in its place.
TEST_F(GrepGuiTest, TypedTextStaysAsTypedWhenAHistoryBoxLosesTheFocus)
{
    auto settings = Settings();
    settings->FindData.FindStrHist = "plain,apple";
    settings->FindData.FileHist = root_ + "/notes/*.qon";
    TfrmGrep dialog(*settings);
    dialog.Prepare();
    struct Case {
        QComboBox* box;
        QString typed;
    };
    const Case cases[] = {
        {dialog.cmbFindStr, QStringLiteral("PLAIN")},
        {dialog.cmbFindStr, QStringLiteral("Apple")},
        {dialog.cmbFile, QString::fromStdString(root_ + "/NOTES/*.qon")},
        {dialog.cmbFile, QStringLiteral("*.QON")},
    };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        c.box->setFocus();
        c.box->lineEdit()->clear();
        QTest::keyClicks(c.box->lineEdit(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), c.box->lineEdit());
        EXPECT_EQ(c.box->currentText(), c.typed);
    }
}

// After a run the status line says what it found while no hit is chosen.
TEST_F(GrepGuiTest, TheStatusLineSaysHowManyHitsARunFound)
{
    struct Case {
        std::string term;
        const char* status;
    };
    const Case cases[] = {
        {"apple", "2 件"},
        {"fruit", "1 件"},
        {"pear", "見つかりませんでした"},
    };
    for (const Case& c : cases) {
        const auto window = WindowAfterSearch(c.term, 150);
        EXPECT_EQ(window->sbrStatus->text(), QString::fromUtf8(c.status)) << c.term;
    }
}

// A wrong password is asked for again, and the question then says that it was wrong; the right
// one reads the notebook.
TEST_F(GrepGuiTest, AWrongPasswordIsAskedAgainAndTheQuestionSaysSo)
{
    std::ofstream(root_ + "/notes/locked.qon", std::ios::binary)
        << grepfixture::NotebookBytes({{1, "鍵"_sj, true, "a locked apple"}}, "right");
    testsupport::ScriptedPrompter prompter;
    AnswerSearch(prompter, "apple");
    AnswerRun(prompter);
    std::vector<bool> saidWrong;
    for (const char* typed : {"wrong", "also wrong", "right"}) {
        prompter.AnswerDialog<TfrmPassword>([&saidWrong, typed](TfrmPassword& d) {
            saidWrong.push_back(d.lblRejected->isVisibleTo(&d));
            d.edtPassword->setText(QString::fromLatin1(typed));
            return static_cast<int>(vcl::mrOk);
        });
    }
    auto window = std::make_unique<TfrmGrepMain>(Settings());
    window->StartFirstSearch();
    Settle(prompter);
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(saidWrong, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(window->sbrStatus->text(), QString::fromUtf8("3 件"));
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

// The fuzzy settings button opens the notebook program's fuzzy options on the grep tool's own
// settings, and only while fuzzy search is on.
TEST_F(GrepGuiTest, TheFuzzyButtonEditsTheToolsFuzzySettings)
{
    auto settings = Settings();
    TfrmGrep dialog(*settings);
    dialog.Prepare();
    dialog.show();
    ASSERT_TRUE(dialog.btnFuzzy->isVisible());
    EXPECT_FALSE(dialog.btnFuzzy->isEnabled());
    Click(dialog.chkFuzzy);
    ASSERT_TRUE(dialog.btnFuzzy->isEnabled());

    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmFuzzy>([&dialog](TfrmFuzzy& d) {
        EXPECT_EQ(d.parentWidget(), &dialog);
        d.chkHiraKana->click();
        d.btnOk->click();
        return d.result();
    });
    dialog.btnFuzzy->click();
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(settings->FuzzyData.Fuzzys, TFuzzyOptions{TFuzzyOption::eFUZZY_HIRAKANA});
}

// Rows hold as many lines as the setting asks, both when it is chosen from the menu and when it
// comes from the settings file; the selection stays.
TEST_F(GrepGuiTest, TheLineCountSetsTheRowsHeightAndTheFoundTextLines)
{
    std::ofstream(root_ + "/notes/b.qon", std::ios::binary)
        << grepfixture::NotebookBytes({{1, "fruit", true, "intro\r\n\tone pear here\r\nsecond\r\nthird\r\nfourth"}}, "");
    const QString oneLine = QStringLiteral("pear");
    const QString threeLines = QStringLiteral(" one pear here\nsecond\nthird");

    auto rowHeight = [](TfraPage& page) { return page.lvwList->visualRect(page.lvwList->model()->index(0, 0)).height(); };
    auto found = [](TfraPage& page) { return page.lvwList->model()->index(0, 2).data().toString(); };
    int singleHeight = 0;
    {
        testsupport::ScriptedPrompter prompter;
        AnswerSearch(prompter, "pear");
        AnswerRun(prompter);
        auto settings = Settings();
        T_GrepIniFile& stored = *settings;
        TfrmGrepMain window(std::move(settings));
        window.StartFirstSearch();
        Settle(prompter);
        TfraPage& page = *window.Page();
        ASSERT_EQ(page.Hits().size(), 1u);
        const int lineSpacing = page.lvwList->fontMetrics().lineSpacing();
        EXPECT_TRUE(window.acViewLines1->isChecked());
        EXPECT_EQ(found(page), oneLine);
        singleHeight = rowHeight(page);
        EXPECT_LT(singleHeight, 2 * lineSpacing);

        page.lvwList->setCurrentIndex(page.lvwList->model()->index(0, 0));
        window.acViewLines3->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(stored.ViewLineCount, 3);
        EXPECT_EQ(found(page), threeLines);
        EXPECT_GE(rowHeight(page), 3 * lineSpacing);
        EXPECT_EQ(page.SelectedIndex(), 0) << "the selection stays";

        window.acViewLines1->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(stored.ViewLineCount, 1);
        EXPECT_EQ(found(page), oneLine);
        EXPECT_EQ(rowHeight(page), singleHeight);

        window.acViewLines3->trigger();
        window.close();
    }
    // The next start takes the count from the settings file.
    testsupport::ScriptedPrompter prompter;
    AnswerSearch(prompter, "pear");
    AnswerRun(prompter);
    TfrmGrepMain window(Settings());
    EXPECT_TRUE(window.acViewLines3->isChecked());
    window.StartFirstSearch();
    Settle(prompter);
    TfraPage& page = *window.Page();
    ASSERT_EQ(page.Hits().size(), 1u);
    EXPECT_EQ(found(page), threeLines);
    EXPECT_GE(rowHeight(page), 3 * page.lvwList->fontMetrics().lineSpacing());
}

// The preview never takes more of the frame than its height less the list's least height,
// whether the frame shrinks, a stored height asks for more, or the splitter is dragged; a height
// below the preview's least height is not taken, and the focused row stays in sight.
TEST_F(GrepGuiTest, ThePreviewStaysWithinTheFrameAndTheFocusedRowInSight)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(i) + " plum\r\n";
    std::ofstream(root_ + "/notes/b.qon", std::ios::binary)
        << grepfixture::NotebookBytes({{1, "fruit", true, text}}, "");
    const auto shown = WindowAfterSearch("plum", 900);
    TfrmGrepMain& window = *shown;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TfraPage& page = *window.Page();
    ASSERT_EQ(page.Hits().size(), 60u);
    auto within = [&page] {
        QCoreApplication::processEvents();
        return page.richView->height() <= page.height() - TfraPage::kListMinHeight;
    };
    EXPECT_TRUE(within()) << "a stored height taller than the frame: preview " << page.richView->height()
                          << ", frame " << page.height();

    page.SetViewHeight(150);
    QCoreApplication::processEvents();
    EXPECT_NEAR(page.richView->height(), 150, 1);
    EXPECT_EQ(page.ViewHeight(), page.richView->height());
    page.SetViewHeight(TfraPage::kViewMinHeight - 1);
    QCoreApplication::processEvents();
    EXPECT_NEAR(page.richView->height(), 150, 1) << "a height below the least is not taken";

    page.SetViewHeight(300);
    page.lvwList->setFocus();
    page.lvwList->setCurrentIndex(page.lvwList->model()->index(59, 0));
    window.resize(window.width(), window.height() - 200);
    EXPECT_TRUE(within()) << "after shrinking: preview " << page.richView->height() << ", frame " << page.height();
    const QRect row = page.lvwList->visualRect(page.lvwList->currentIndex());
    EXPECT_TRUE(page.lvwList->viewport()->rect().contains(row)) << "the focused row is out of sight";

    // Dragging the splitter up to the top.
    const QList<int> sizes = page.splView->sizes();
    page.splView->setSizes({0, sizes[0] + sizes[1]});
    emit page.splView->splitterMoved(0, 1);
    EXPECT_TRUE(within()) << "after dragging: preview " << page.richView->height() << ", frame " << page.height();
}

TEST_F(GrepGuiTest, AStoredPreviewHeightIsTakenWhenTheWindowFirstShows)
{
    const auto window = WindowAfterSearch("apple", 120);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    EXPECT_NEAR(window->Page()->richView->height(), 120, 1);
    EXPECT_EQ(window->Page()->ViewHeight(), window->Page()->richView->height());
}

// A window that never showed keeps the preview height it was given for the next start.
TEST_F(GrepGuiTest, AToolEndedAtItsFirstDialogKeepsThePreviewHeight)
{
    auto settings = Settings();
    settings->WriteInteger("Main", "ViewHeight", 140);
    {
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmGrep>([](TfrmGrep& d) {
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
            return d.result();
        });
        TfrmGrepMain window(std::move(settings));
        window.OnFirstSearchCancelled = [] {};
        window.StartFirstSearch();
        Settle(prompter);
        EXPECT_FALSE(window.isVisible());
    }
    T_GrepIniFile reread(root_ + "/OrrelinGrep.test.ini");
    reread.Load();
    EXPECT_EQ(reread.ViewHeight, 140);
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
