// The tool and help families of the main window and the grep tool's start: what reaches the
// desktop (a recording stand-in), what the user is told, and the states the commands show.
#include "app/HelpFiles.h"
#include "app/MainDesktop.h"
#include "app/MainWindowFixture.h"
#include "dialogs/About.h"
#include "dialogs/ChangeExt.h"
#include "editors/EditorExData.h"
#include "editors/TextEditor.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/NotebookFile.h"
#include "pages/Page.h"
#include "platform/browser/HelpControl.h"
#include "storage/IniFile.h"
#include "storage/ui/Password2.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

TEST(HelpFilesTest, TheProgramsHelpFilesLieBesideIt)
{
    struct Case {
        const char* program;
        const char* contents;
    };
    const Case cases[] = {
        {"/opt/orr/Orrelin", "/opt/orr/Orrelin.chm"},
        {"/opt/orr.d/Orrelin.bin", "/opt/orr.d/Orrelin.chm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentsHelpFile(c.program), c.contents);
    // The macro help and the PPA help are pages of that file, which the build makes.
    EXPECT_EQ(MacroHelpPage(), "/macro.html");
    EXPECT_EQ(PpaHelpPage(), "/ppa.html");
    EXPECT_TRUE(IsHtmlHelpFile("/h/User.CHM"));
    EXPECT_TRUE(IsHtmlHelpFile("user.chm"));
    EXPECT_FALSE(IsHtmlHelpFile("/h.chm/user.hlp"));
    EXPECT_FALSE(IsHtmlHelpFile("chm"));
}

// The selection, else the word at the caret, else the word the caret stands after: at the end of
// the text or a line, or before a blank.
TEST(HelpFilesTest, TheKeywordIsTheTrimmedSelectionElseTheCaretWordElseTheWordBeforeIt)
{
    struct Case {
        std::string selection, caretWord, line;
        size_t caret;
        std::string keyword;
    } cases[] = {
        {"  printf ", "word", "printf word", 7, "printf"},
        {"", " word\t", "a word\t", 2, "word"},
        {"   ", "word", "word", 0, ""},
        {"", "", "", 0, ""},
        {"", "", "call printf", 11, "printf"},
        {"", " ", "call printf (x)", 11, "printf"},
        {"", " ", "call  x", 5, ""},
        {"", "", "関数名"_sj, 6, "関数名"_sj},
        {"", "", "漢字かな"_sj, 8, "かな"_sj},
        {"", "", "x", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpKeyword(c.selection, c.caretWord, c.line, c.caret), c.keyword) << c.line << " @" << c.caret;
}

TEST(HelpFilesTest, EachLineGivesItsLastFieldAndATab)
{
    struct Case {
        std::string text;
        std::string fields;
    };
    const Case cases[] = {
        {"name value", "value\t"},
        {"a b\r\n\r\nc d e\r\n", "b\te\t"},
        {"single", "single\t"},
        {"name \"John Smith\"", "John Smith\t"},
        {"key\tvalue  ", "value\t"},
        {"   \r\n\t", ""},
        {"氏名 山田\nx y"_sj, "山田\ty\t"_sj},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabPasteFields(c.text), c.fields) << c.text;
}

// What the commands hand to the desktop, recorded instead of done.
struct RecordingDesktop : T_MainDesktop {
    std::vector<std::string>* calls;
    TPasteOutcome pasted = TPasteOutcome::Done;
    explicit RecordingDesktop(std::vector<std::string>& record) : calls(&record) {}
    bool OpenHelp(const std::string& file) override { return Note("open " + file); }
    bool HelpTopic(const std::string& file, const std::string& page) override { return Note("topic " + file + " " + page); }
    bool KeywordHelp(const std::string& file, const std::string& keyword) override
    {
        return Note("keyword " + file + " " + keyword);
    }
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override
    {
        std::string call = "start " + program;
        for (const std::string& arg : args)
            call += " [" + arg + "]";
        return Note(std::move(call));
    }
    TPasteOutcome PasteFields(const std::string& text, int delayMs) override
    {
        Note("paste " + std::to_string(delayMs) + " " + text);
        return pasted;
    }
    void OpenUrl(const std::string& url) override { Note("url " + url); }
    bool Note(std::string call)
    {
        calls->push_back(std::move(call));
        return true;
    }
};

class MainToolFamilyTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        auto desktop = std::make_unique<RecordingDesktop>(calls);
        recorder = desktop.get();
        form.SetDesktop(std::move(desktop));
    }
    // root( P plain "alpha beta" ext "c", Q plain ext "C", R rich ), opened, P shown.
    TfraPage& OpenBook()
    {
        testsupport::TestNotebook book;
        book.Add(book.root, "P", T_TreeNode::kDocTxt, "alpha beta\r\nname \"John Smith\"\r\n")->Ext = "c";
        book.Add(book.root, "Q", T_TreeNode::kDocTxt, "x\r\n")->Ext = "C";
        book.Add(book.root, "R", T_TreeNode::kDocRtf, "{\\rtf1\\ansi alpha beta\\par}");
        book.SaveTo(Path("book.qon"));
        TfraPage& page = OpenNotebook(Path("book.qon"));
        ShowNode("P");
        return page;
    }
    // The active node tab's editor with the focus, the caret at byte `caret`.
    T_TextEditor& FocusEditor(int64_t caret)
    {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        T_NoteSheet& sheet = *form.ActiveNoteSheet();
        sheet.GetEditorControl()->setFocus();
        Settle();
        T_TextEditor& editor = *sheet.GetEditor();
        editor.SetSelection(caret, 0);
        return editor;
    }
    std::string WriteFile(const std::string& name)
    {
        QFile file(QString::fromStdString(Path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("help");
        return Path(name);
    }

    std::vector<std::string> calls;
    RecordingDesktop* recorder = nullptr;
};

TEST_F(MainToolFamilyTest, TheGrepToolStartsWhereTheSettingsSayAndItsMissingNameIsFixed)
{
    form.Settings().WriteString("Debug", "OrrelinGrep", Path("elsewhere/grep"));
    prompter.Answer(vcl::mrOk, "OrrelinGrep.exe が見つかりません。"_sj);
    Execute("acFindGrep");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_TRUE(calls.empty());

    const std::string tool = WriteFile("grep tool");
    form.Settings().WriteString("Debug", "OrrelinGrep", tool);
    EXPECT_TRUE(Enabled("acFindGrep"));
    Execute("acFindGrep");
    EXPECT_EQ(calls, std::vector<std::string>{"start " + tool});

    // With a notebook open the tool's first search starts in the notebook's folder.
    calls.clear();
    WriteBook("sub folder/book.qon", {});
    OpenNotebook(Path("sub folder/book.qon"));
    Execute("acFindGrep");
    EXPECT_EQ(calls, std::vector<std::string>{"start " + tool + " [" + Path("sub folder") + "]"});
}

TEST_F(MainToolFamilyTest, UserHelpOpensAtItsStartFromTheMenuAndLooksUpTheWordByItsKey)
{
    OpenBook();
    // No help file: nothing at all.
    Execute("acHelpUser");
    EXPECT_TRUE(calls.empty());

    form.Settings().UserHelp = Path("missing.chm");
    prompter.Answer(vcl::mrOk, "ヘルプファイルが見つかりません。"_sj);
    Execute("acHelpUser");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_TRUE(calls.empty());

    const std::string help = WriteFile("User.CHM");
    form.Settings().UserHelp = help;
    form.SetUserHelpVisible(true);  // as the settings show it when they name a file
    T_TextEditor& editor = FocusEditor(7);  // in "beta"
    Execute("acHelpUser");  // from the menu, even with the editor focused
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    editor.SetSelection(0, 6);  // "alpha "
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(calls, (std::vector<std::string>{"open " + help, "keyword " + help + " beta",
                                               "keyword " + help + " alpha"}));

    // The key with the tree focused opens the file at its start.
    calls.clear();
    form.ActivePage()->Tree()->setFocus();
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(calls, std::vector<std::string>{"open " + help});
}

// F1 right after a word looks that word up, at the end of a line or of the text, in both editors.
TEST_F(MainToolFamilyTest, F1AfterAWordLooksItUp)
{
    OpenBook();
    const std::string help = WriteFile("User.CHM");
    form.Settings().UserHelp = help;
    form.ApplyOptions();
    struct Case {
        const char* node;
        int64_t caret;
        const char* word;
    } cases[] = {{"P", 10, "beta"}, {"P", 5, "alpha"}, {"R", 10, "beta"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " @" + std::to_string(c.caret));
        ShowNode(c.node);
        calls.clear();
        FocusEditor(c.caret);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(calls, std::vector<std::string>{"keyword " + help + " " + c.word});
    }
}

// A help file named in the options is reached by F1 at once, before the help menu ever opened.
TEST_F(MainToolFamilyTest, F1TakesTheUserHelpTheOptionsNameAtOnce)
{
    OpenBook();
    const std::string help = WriteFile("User.CHM");
    form.Settings().UserHelp = help;
    form.ApplyOptions();  // the options dialog's OK
    FocusEditor(7);       // in "beta"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(calls, std::vector<std::string>{"keyword " + help + " beta"});
}

// The help control under the window's own desktop, recording what it is asked.
struct RecordingHelpControl : web::THelpControl {
    std::vector<std::string>* calls;
    explicit RecordingHelpControl(std::vector<std::string>& record) : calls(&record) {}
    intptr_t HtmlHelpA(QWidget*, const char* file, unsigned command, uintptr_t data) override
    {
        std::string call = std::to_string(command) + " " + file;
        if (command == web::HH_KEYWORD_LOOKUP) {
            const auto* link = reinterpret_cast<const web::HH_AKLINK*>(data);
            call += std::string(" ") + link->pszKeywords + (link->fIndexOnFail ? " index" : "");
        }
        calls->push_back(call);
        return 1;
    }
};

TEST_F(MainToolFamilyTest, CompiledHelpGoesToTheHelpControlAndItsAbsenceIsTold)
{
    std::vector<std::string> help;
    bool installed = true;
    auto desktop = [&] {
        return std::make_unique<T_MainDesktop>([&]() -> std::unique_ptr<web::THelpControl> {
            if (!installed)
                return nullptr;
            return std::make_unique<RecordingHelpControl>(help);
        });
    };
    form.SetDesktop(desktop());
    OpenBook();
    const std::string file = WriteFile("User.chm");
    form.Settings().UserHelp = file;
    form.SetUserHelpVisible(true);
    FocusEditor(7);  // in "beta"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    Execute("acHelpUser");  // from the menu: the default topic
    EXPECT_EQ(help, (std::vector<std::string>{"13 " + file + " beta index", "0 " + file}));
    EXPECT_EQ(prompter.Pending(), 0);

    // Where the help control cannot be loaded, the user is told that there is no help.
    installed = false;
    form.SetDesktop(desktop());
    FocusEditor(7);
    prompter.Answer(vcl::mrOk, "ヘルプを表示できません。"_sj);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(prompter.Pending(), 0);
    prompter.Answer(vcl::mrOk, "ヘルプを表示できません。"_sj);
    Execute("acHelpUser");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(help.size(), 2u);
}

TEST_F(MainToolFamilyTest, EditorHelpIsTheHelpFileOfTheShownNodesEditorDefinition)
{
    const std::string help = WriteFile("c.hlp");
    // The standard definition, which every extension falls back to.
    form.Pages()->EditorDefinitions().First().HelpFile = help;
    // No node shown: no help file.
    EXPECT_EQ(form.GetHelpFile(1), "");
    Execute("acHelpEdit");
    EXPECT_TRUE(calls.empty());

    OpenBook();
    EXPECT_EQ(form.GetHelpFile(1), help);
    Execute("acHelpEdit");
    EXPECT_EQ(calls, std::vector<std::string>{"open " + help});
}

TEST_F(MainToolFamilyTest, TheProgramsOwnHelpFilesReportWhenMissing)
{
    for (const char* name : {"acHelpContents", "acHelpMacro", "acHelpPpa"}) {
        prompter.Answer(vcl::mrOk, "ヘルプファイルが見つかりません。"_sj);
        Execute(name);
        EXPECT_EQ(prompter.Pending(), 0) << name;
        EXPECT_TRUE(Enabled(name)) << name;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(MainToolFamilyTest, TheAboutBoxShowsOnceAndItsAddressGoesToTheBrowser)
{
    int shown = 0;
    prompter.AnswerDialog<TfrmAbout>([&](TfrmAbout& d) {
        ++shown;
        EXPECT_EQ(d.lblTitle->text(), QString::fromUtf8("OrrelinⅢ"));
        EXPECT_TRUE(d.lblVersion->text().startsWith("Version "));
        // The product's legal notice; the web address where the build names one.
        EXPECT_TRUE(d.lblCopyright->text().startsWith("Copyright (C) ")) << d.lblCopyright->text().toStdString();
        EXPECT_EQ(d.lblUrl->text(), QString::fromUtf8(ORRELIN_TEST_HOMEPAGE));
        EXPECT_EQ(d.lblUrl->isVisibleTo(&d), !d.lblUrl->text().isEmpty());
        // Chosen again while it shows: no second dialog (the prompter would fail on one).
        Execute("acHelpAbout");
        return vcl::mrOk;
    });
    Execute("acHelpAbout");
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(AboutBoxShowing());

    TfrmAbout about({"Orrelin", "1.0", "(c)", "https://example.org/"}, &form);
    std::string opened;
    about.OnOpenUrl = [&](const std::string& url) { opened = url; };
    about.show();
    QTest::mouseClick(about.lblUrl, Qt::LeftButton);
    EXPECT_EQ(opened, "https://example.org/");
    EXPECT_EQ(about.result(), vcl::mrOk);
    EXPECT_FALSE(about.isVisible());
}

// The box as the user opens it: at least the designed client area, wide enough for its title in
// the title bar beside the window's icon and buttons, and every text whole.
TEST_F(MainToolFamilyTest, TheAboutBoxIsLargeEnoughForItsTitleAndItsTexts)
{
    bool checked = false;
    prompter.AnswerDialog<TfrmAbout>([&](TfrmAbout& d) {
        d.show();
        QApplication::processEvents();
        checked = true;
        const double scale = d.logicalDpiX() / 96.0;
        EXPECT_GE(d.width(), 272 * scale);
        EXPECT_GE(d.height(), 143 * scale);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        EXPECT_GE(d.width(), title.horizontalAdvance(d.windowTitle()) + 3 * title.height())
            << "the title bar cuts \"" << d.windowTitle().toStdString() << "\"";
        for (const QLabel* label : {d.lblTitle, d.lblVersion, d.lblCopyright, d.lblUrl})
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
        d.hide();
        return vcl::mrOk;
    });
    Execute("acHelpAbout");
    EXPECT_TRUE(checked);
}

// The program's own picture: on the main window, and for every other window and the About box.
TEST_F(MainToolFamilyTest, TheWindowsShowTheProgramsIcon)
{
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(form.windowIcon().pixmap(32, 32).isNull());
}

TEST_F(MainToolFamilyTest, EncryptionTogglesOnTheActiveNotebookAndKeepsTheHintHistory)
{
    EXPECT_FALSE(Enabled("acToolCrypt"));
    EXPECT_FALSE(Action("acToolCrypt").Checked());
    TfraPage& page = OpenBook();
    EXPECT_TRUE(Enabled("acToolCrypt"));
    EXPECT_FALSE(Action("acToolCrypt").Checked());
    form.Settings().PasswordHintHist = "old";

    prompter.AnswerDialog<TfrmPassword2>([](TfrmPassword2& d) {
        d.edtPassword->setText("secret");
        d.edtConfirm->setText("secret");
        d.cmbHint->setEditText("pet");
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolCrypt");
    EXPECT_FALSE(page.Password.empty());
    EXPECT_EQ(page.PasswordHint, "pet");
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    EXPECT_EQ(form.Settings().PasswordHintHist, "pet,old");
    EXPECT_TRUE(Enabled("acToolCrypt"));
    EXPECT_TRUE(Action("acToolCrypt").Checked());

    prompter.Answer(vcl::mrNo, "暗号化を解除しますか？"_sj);
    Execute("acToolCrypt");
    EXPECT_FALSE(page.Password.empty());
    prompter.Answer(vcl::mrYes, "暗号化を解除しますか？"_sj);
    Execute("acToolCrypt");
    EXPECT_TRUE(page.Password.empty());
    EXPECT_EQ(page.PasswordHint, "");
    EXPECT_EQ(form.Settings().PasswordHintHist, "pet,old");
    EXPECT_TRUE(Enabled("acToolCrypt"));
    EXPECT_FALSE(Action("acToolCrypt").Checked());

    page.SetState(TfraPage::kStateReadOnly, true);
    EXPECT_FALSE(Enabled("acToolCrypt"));
}

// Setting a password on a notebook whose backups hold its text unenciphered names them and
// offers to delete them, and on Yes the save that enciphers the file makes no backup of it as it
// was; the saves after it back up as before. On No the backups stay, the user's choice.
TEST_F(MainToolFamilyTest, SettingAPasswordOffersToDeleteTheBackupsOfThePlainText)
{
    struct Case {
        const char* what;
        int backupCount;
        bool backupFolder;  // backups in a folder of their own, and an older one beside
        int savesBefore;
        std::optional<int> answer;  // none: nothing is asked
        const char* question;
        std::vector<std::string> plainAfter;  // the files that still hold the text unenciphered
    };
    const Case cases[] = {
        {"two backups beside, deleted", 3, false, 2, vcl::mrYes, "これらのバックアップを削除しますか？", {}},
        {"two backups beside, kept", 3, false, 2, vcl::mrNo, "book.qon.bak2",
         {"book.qon.bak1", "book.qon.bak2", "book.qon.bak3"}},
        {"a backup folder and one beside, deleted", 2, true, 1, vcl::mrYes, "bak/book.qon.bak1", {}},
        {"no backup yet, none made", 3, false, 0, vcl::mrYes, "バックアップに残さずに保存しますか？", {}},
        {"no backup yet, one made", 3, false, 0, vcl::mrNo, "book.qon.bak1", {"book.qon.bak1"}},
        {"backups off", 0, false, 1, std::nullopt, "", {}},
    };
    const std::string secret = "plain secret words";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Path("c" + std::to_string(n++));
        const std::string book = WriteBook("c" + std::to_string(n - 1) + "/book.qon", {{"P", T_TreeNode::kDocTxt, secret}});
        form.Settings().BackupCount = c.backupCount;
        form.Settings().BackupDir = c.backupFolder ? folder + "/bak" : std::string();
        if (c.backupFolder) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/bak")));
            QFile::copy(QString::fromStdString(book), QString::fromStdString(book + ".bak1"));
        }
        TfraPage& page = OpenNotebook(book);
        for (int i = 0; i < c.savesBefore; ++i) {
            page.SetState(TfraPage::kStateModified, true);
            ASSERT_TRUE(form.SavePage(page.GetPageIndex(), false));
        }

        prompter.AnswerDialog<TfrmPassword2>([](TfrmPassword2& d) {
            d.edtPassword->setText("secret");
            d.edtConfirm->setText("secret");
            d.btnOk->click();
            return d.result();
        });
        if (c.answer)
            prompter.Answer(*c.answer, win::Utf8ToSjis(c.question));
        Execute("acToolCrypt");
        EXPECT_EQ(prompter.Pending(), 0);
        ASSERT_FALSE(page.Password.empty());
        ASSERT_TRUE(form.SavePage(page.GetPageIndex(), false));

        const auto holdingText = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && testsupport::Slurp(entry.path()).find(secret) != std::string::npos)
                    names.push_back(std::filesystem::relative(entry.path(), folder).string());
            std::sort(names.begin(), names.end());
            return names;
        };
        EXPECT_EQ(holdingText(), c.plainAfter);
        // The next save backs up as the settings say: the enciphered file.
        if (c.backupCount > 0) {
            page.SetState(TfraPage::kStateModified, true);
            ASSERT_TRUE(form.SavePage(page.GetPageIndex(), false));
            const std::string newest = orrelin::BackupName(book, form.GetBackupDir(book), 1);
            EXPECT_TRUE(win::FileExists(newest));
            EXPECT_EQ(testsupport::Slurp(newest).find(secret), std::string::npos);
        }
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
    }
}

TEST_F(MainToolFamilyTest, TheExtensionChangeListsTextExtensionsIgnoringCase)
{
    EXPECT_FALSE(Enabled("acToolChangeExt"));
    TfraPage& page = OpenBook();
    EXPECT_TRUE(Enabled("acToolChangeExt"));
    std::vector<std::string> rows;
    prompter.AnswerDialog<TfrmChangeExt>([&](TfrmChangeExt& d) {
        for (const auto& [ext, count] : d.Counts())
            rows.push_back(ext + "=" + std::to_string(count));
        return vcl::mrCancel;
    });
    Execute("acToolChangeExt");
    EXPECT_EQ(rows, std::vector<std::string>{"c=2"});

    // A notebook without plain-text nodes has nothing to list.
    testsupport::TestNotebook rich;
    rich.SaveTo(Path("rich.qon"));
    OpenNotebook(Path("rich.qon"));
    Settle();
    ASSERT_NE(form.ActivePage(), &page);
    prompter.Answer(vcl::mrOk, "テキストノードは存在しません。"_sj);
    Execute("acToolChangeExt");
    EXPECT_EQ(prompter.Pending(), 0);
}

TEST_F(MainToolFamilyTest, PasteToThePreviousWindowTypesTheLastFieldOfEachLine)
{
    OpenBook();
    EXPECT_FALSE(Enabled("acToolPasteWindow"));  // the tree has the focus
    form.Settings().PasteWait = 50;
    T_TextEditor& editor = FocusEditor(14);  // on the second line
    EXPECT_TRUE(Enabled("acToolPasteWindow"));
    Execute("acToolPasteWindow");
    editor.SetSelection(0, editor.TextLength());
    Execute("acToolPasteWindow");
    EXPECT_EQ(calls, (std::vector<std::string>{"paste 50 John Smith\t", "paste 50 beta\tJohn Smith\t"}));

    // A paste that did not happen, or stopped, says so.
    const std::pair<TPasteOutcome, std::string> told[] = {
        {TPasteOutcome::Unavailable, "直前の窓に貼り付けできません"_sj},
        {TPasteOutcome::NoWindowBelow, "直前の窓がありません"_sj},
        {TPasteOutcome::NotActive, "直前の窓がアクティブにならないため、貼り付けを中止しました"_sj},
        {TPasteOutcome::LostKeyboard, "貼り付けの途中で直前の窓がキーボードを失ったため"_sj},
        {TPasteOutcome::Failed, "貼り付けできませんでした"_sj},
    };
    for (const auto& [outcome, text] : told) {
        recorder->pasted = outcome;
        prompter.Answer(vcl::mrOk, text);
        Execute("acToolPasteWindow");
        EXPECT_EQ(prompter.Pending(), 0);
    }
}

TEST_F(MainToolFamilyTest, TheTitleDialogSwitchAndTheLastSessionFollowTheSettings)
{
    const bool before = form.Settings().SysOptions.Contains(TSysOption::eSYS_TITLEDIALOG);
    Execute("acToolTitleDialog");
    EXPECT_NE(form.Settings().SysOptions.Contains(TSysOption::eSYS_TITLEDIALOG), before);
    EXPECT_NE(form.Pages()->SysOptions().Contains(TSysOption::eSYS_TITLEDIALOG), before);
    Action("acToolTitleDialog").Update();
    EXPECT_NE(Action("acToolTitleDialog").Checked(), before);
    Execute("acToolTitleDialog");
    Action("acToolTitleDialog").Update();
    EXPECT_EQ(Action("acToolTitleDialog").Checked(), before);

    form.Settings().FilesExit.Clear();
    EXPECT_FALSE(Enabled("acToolLoadExit"));
    testsupport::TestNotebook book;
    book.SaveTo(Path("last.qon"));
    R_SessionLine line;
    line.FileName = Path("last.qon");
    line.ActivePage = true;
    form.Settings().FilesExit.Add(SessionLineText(line));
    EXPECT_TRUE(Enabled("acToolLoadExit"));
    // No notebook open: restored at once, without a question.
    Execute("acToolLoadExit");
    Settle();
    ASSERT_NE(form.ActivePage(), nullptr);
    EXPECT_EQ(form.ActivePage()->FileName, Path("last.qon"));
    EXPECT_EQ(form.BusyCount(), 0);
}

TEST_F(MainToolFamilyTest, TheCommandsBoundByNameKeepTheirOwnHandlers)
{
    // The family's update leaves these alone: they have no update and stay enabled.
    for (const char* name : {"acToolKeyBind", "acToolPopupCust", "acToolRelation", "acToolTabGroup", "acToolCmdEdit",
                             "acToolOption"})
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("acToolMacButton"));
    OpenBook();
    EXPECT_TRUE(Enabled("acToolMacButton"));
}

} // namespace
