// Saving, closing and shutting down through the real main window, offscreen, with notebooks the
// notebook writer makes in a temporary folder; every question is answered by the scripted
// prompter, the Save dialog included.
#include "app/MainForm.h"
#include "app/SaveNotebookDialog.h"
#include "dialogs/FindList.h"

#include "myVCL/LastNodeList.h"
#include "pages/NodeListView.h"
#include "pages/NotebookFile.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/PageControlFixture.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"
#include "support/OwnMountNamespace.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orrelin::TfraPage;
using orrelin::TfrmFindList;
using orrelin::TfrmOrrelin;
using orrelin::TSysOption;
using win::literals::operator""_sj;

// What a notebook of a case starts as.
enum class Book { Clean, Modified, Prohibited, ReadOnlyFile };

// A question and its answer: the result and a part of the text the question must hold.
struct Reply {
    int result;
    std::string text;
};

class MainSaveTest : public testing::Test {
protected:
    MainSaveTest() : form(Path("Orrelin.ini")) {}

    void SetUp() override
    {
        ASSERT_TRUE(QDir(temp.path()).mkpath("run"));
        form.FormCreate();
        form.Pages()->TempFolderBase = Path("run");
        form.Pages()->ProgramPath = "/opt/orrelin/Orrelin";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    std::string Path(const std::string& name) const
    {
        return temp.filePath(QString::fromStdString(name)).toStdString();
    }
    // A notebook "name" with nodes root( A B C ), open in a new tab, in the state `kind`.
    TfraPage& Open(const std::string& name, Book kind = Book::Modified) { return OpenAt(Path(name), kind); }
    // The same for a notebook at `path`.
    TfraPage& OpenAt(const std::string& path, Book kind = Book::Modified)
    {
        testsupport::NotebookFixture book;
        for (const char* title : {"A", "B", "C"})
            book.Plain(title);
        book.Save(path);
        form.OpenFileSpec(path, false, false);
        Settle();
        TfraPage& page = *form.ActivePage();
        EXPECT_EQ(page.FileName, path);
        page.SaveProhibited = kind == Book::Prohibited;
        if (kind != Book::Clean)
            page.SetState(TfraPage::kStateModified, true);
        // Made read-only after loading: a notebook loaded read-only may not be saved at all.
        if (kind == Book::ReadOnlyFile)
            QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner);
        return page;
    }
    // Identifies the file now under that name: a save puts a new file in place.
    static std::optional<uint64_t> Inode(const std::string& path)
    {
        const auto status = win::GetFileStatus(path);
        return status ? std::optional<uint64_t>(status->inode) : std::nullopt;
    }
    std::vector<std::optional<uint64_t>> Inodes(const std::vector<std::string>& names)
    {
        std::vector<std::optional<uint64_t>> inodes;
        for (const std::string& name : names)
            inodes.push_back(Inode(Path(name)));
        return inodes;
    }
    std::vector<bool> Saved(const std::vector<std::string>& names, const std::vector<std::optional<uint64_t>>& before)
    {
        std::vector<bool> saved;
        for (size_t i = 0; i < names.size(); ++i)
            saved.push_back(Inode(Path(names[i])) != before[i]);
        return saved;
    }
    std::vector<std::string> OpenNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < form.Pages()->PageCount(); ++i) {
            const std::string& file = form.Pages()->GetPage(i)->FileName;
            names.push_back(file.substr(file.rfind('/') + 1));
        }
        return names;
    }
    void Settle() { testsupport::SettleWidgets(clock); }
    // Ctrl+S typed into the active window, as a user saves.
    void PressCtrlS()
    {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    }
    vcl::TAction& Action(const char* name) { return form.Actions()[name]; }
    orrelin::T_IniFile& Settings() { return form.Settings(); }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1280, 1000}, {0, 0, 1280, 1024}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir temp;
    TfrmOrrelin form;
};

const std::string kSaveQuestion = " の変更を保存しますか？"_sj;
const std::string kProhibited = "このページは保存禁止です。"_sj;
const std::string kProhibitedQuestion = " は保存禁止のため上書き保存できません。\r\n変更を別の名前で保存しますか？"_sj;

TEST_F(MainSaveTest, ClosingAllAsksFromTheLastTabAndHonoursTheToAllAnswers)
{
    struct Case {
        const char* what;
        std::vector<Reply> replies;
        bool result;
        std::vector<bool> saved;  // a.qon, b.qon, c.qon
        std::vector<std::string> open;
        std::vector<bool> toAll;
    };
    const Case cases[] = {
        {"yes to all", {{vcl::mrYesToAll, "c.qon" + kSaveQuestion}}, true, {true, true, true}, {}, {true}},
        {"no to all", {{vcl::mrNoToAll, "c.qon"}}, true, {false, false, false}, {}, {true}},
        {"yes, no, yes", {{vcl::mrYes, "c.qon"}, {vcl::mrNo, "b.qon"}, {vcl::mrYes, "a.qon"}}, true,
         {true, false, true}, {}, {true, true, false}},
        {"cancel on the second", {{vcl::mrYes, "c.qon"}, {vcl::mrCancel, "b.qon"}}, false,
         {false, false, true}, {"a.qon", "b.qon"}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> names{"a.qon", "b.qon", "c.qon"};
        for (const std::string& name : names)
            Open(name);
        const auto before = Inodes(names);
        testsupport::ScriptedPrompter answers;
        for (const Reply& reply : c.replies)
            answers.Answer(reply.result, reply.text);
        EXPECT_EQ(form.ClosePages(TfrmOrrelin::kCloseAll, false), c.result);
        EXPECT_EQ(Saved(names, before), c.saved);
        EXPECT_EQ(OpenNames(), c.open);
        std::vector<bool> offered;
        for (const auto& question : answers.Asked())
            offered.push_back(question.buttons.Contains(vcl::mbYesToAll));
        EXPECT_EQ(offered, c.toAll);
        // What is left goes without questions.
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
    }
    EXPECT_TRUE(form.Pages()->isHidden());
    for (int i = 0; i < TfrmOrrelin::kStatusPanelCount; ++i)
        EXPECT_EQ(form.PanelText(i), "") << i;
}

// A save-prohibited notebook with edits is asked about in every way of closing, its question
// offering another name; it is never closed unsaved unasked.
TEST_F(MainSaveTest, SaveProhibitedNotebookIsAskedAboutWhenClosed)
{
    struct Case {
        const char* what;
        bool saveUnmodified;
        std::vector<Reply> replies;
        bool result;
        std::vector<bool> saved;
        std::vector<std::string> open;
    };
    const Case cases[] = {
        {"asking asks about it too", false,
         {{vcl::mrYes, "c.qon"}, {vcl::mrNo, "b.qon" + kProhibitedQuestion}, {vcl::mrYes, "a.qon"}}, true,
         {true, false, true}, {}},
        {"cancel on it keeps it", false, {{vcl::mrYes, "c.qon"}, {vcl::mrCancel, kProhibitedQuestion}}, false,
         {false, false, true}, {"a.qon", "b.qon"}},
        {"yes to all asks about it", false, {{vcl::mrYesToAll, "c.qon"}, {vcl::mrNo, kProhibitedQuestion}}, true,
         {true, false, true}, {}},
        {"saving everything asks about it", true, {{vcl::mrCancel, kProhibitedQuestion}}, false,
         {false, false, true}, {"a.qon", "b.qon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().AlwaysCanSave = Settings().AutoSaveExit = c.saveUnmodified;
        if (c.saveUnmodified)
            Settings().SysOptions.Include(TSysOption::eSYS_SAVECARETATTR);
        else
            Settings().SysOptions.Exclude(TSysOption::eSYS_SAVECARETATTR);
        const std::vector<std::string> names{"a.qon", "b.qon", "c.qon"};
        Open(names[0]);
        Open(names[1], Book::Prohibited);
        Open(names[2]);
        const auto before = Inodes(names);
        {
            testsupport::ScriptedPrompter answers;
            for (const Reply& reply : c.replies)
                answers.Answer(reply.result, reply.text);
            EXPECT_EQ(form.ClosePages(TfrmOrrelin::kCloseAll, false), c.result);
        }
        EXPECT_EQ(Saved(names, before), c.saved);
        EXPECT_EQ(OpenNames(), c.open);
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
    }
}

// A save-prohibited notebook keeps its own file as it is; its edits go under another name, also
// from the question that closing asks.
TEST_F(MainSaveTest, SaveProhibitedNotebookSavesOnlyUnderAnotherName)
{
    enum Command { Save, SaveAs, Close };
    struct Case {
        const char* what;
        Command command;
        std::string chosen;  // in the Save dialog; empty: no dialog
        bool result;
        bool refused;  // "このページは保存禁止です。"
    };
    const Case cases[] = {
        {"save", Save, "", false, true},
        {"save as its own name", SaveAs, "b.qon", false, true},
        {"save as another name", SaveAs, "b2.qon", true, false},
        {"yes on closing", Close, "b3.qon", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfraPage& page = Open("b.qon", Book::Prohibited);
        const auto before = Inode(Path("b.qon"));
        testsupport::ScriptedPrompter answers;
        if (c.command == Close)
            answers.Answer(vcl::mrYes, "b.qon" + kProhibitedQuestion);
        if (!c.chosen.empty())
            answers.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
                dialog.Dialog().selectFile(QString::fromStdString(Path(c.chosen)));
                return vcl::mrOk;
            });
        if (c.refused)
            answers.Answer(vcl::mrOk, kProhibited);
        const bool result = c.command == Close ? form.ClosePages(TfrmOrrelin::kCloseActive, false)
                                               : form.SavePage(0, c.command == SaveAs);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Inode(Path("b.qon")), before) << "its own file stays";
        if (c.result) {
            EXPECT_TRUE(win::FileExists(Path(c.chosen)));
        }
        if (c.result && form.Pages()->PageCount() > 0) {
            EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
        }
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
    }
}

TEST_F(MainSaveTest, ClosingOthersAndRightOffersToAllByTheTabsLeft)
{
    struct Case {
        int mode;
        int active;
        std::vector<Reply> replies;
        std::vector<std::string> open;
        std::vector<bool> toAll;
    };
    const Case cases[] = {
        // Three tabs open, the middle one active: the others are asked about.
        {TfrmOrrelin::kCloseOthers, 1, {{vcl::mrNo, "c.qon"}, {vcl::mrNo, "a.qon"}}, {"b.qon"}, {true, false}},
        // Right of the first: c is two tabs away, b next to it.
        {TfrmOrrelin::kCloseRight, 0, {{vcl::mrNo, "c.qon"}, {vcl::mrNo, "b.qon"}}, {"a.qon"}, {true, false}},
        {TfrmOrrelin::kCloseActive, 2, {{vcl::mrNo, "c.qon"}}, {"a.qon", "b.qon"}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const char* name : {"a.qon", "b.qon", "c.qon"})
            Open(name);
        form.Pages()->SetActivePageIndex(c.active);
        {
            testsupport::ScriptedPrompter answers;
            for (const Reply& reply : c.replies)
                answers.Answer(reply.result, reply.text);
            EXPECT_TRUE(form.ClosePages(c.mode, false));
            std::vector<bool> offered;
            for (const auto& question : answers.Asked())
                offered.push_back(question.buttons.Contains(vcl::mbNoToAll));
            EXPECT_EQ(offered, c.toAll);
        }
        EXPECT_EQ(OpenNames(), c.open);
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
    }
}

TEST_F(MainSaveTest, NeverSavedNotebookGoesThroughTheSaveDialog)
{
    Action("acFileNew").Execute();
    ASSERT_NE(form.ActivePage(), nullptr);
    TfraPage& page = *form.ActivePage();
    page.SetState(TfraPage::kStateModified, true);
    form.AutoSaveTimer().SetInterval(60000);
    form.AutoSaveTimer().SetEnabled(true);

    // Cancelled: nothing is written and the notebook stays modified. The timer rests meanwhile.
    prompter.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
        EXPECT_TRUE(form.Saving());
        EXPECT_FALSE(form.AutoSaveTimer().Enabled());
        EXPECT_EQ(dialog.Dialog().acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.Dialog().nameFilters(),
                  QStringList({QString::fromUtf8("ノートファイル(*.qon)"), QString::fromUtf8("すべてのファイル(*.*)")}));
        return vcl::mrCancel;
    });
    EXPECT_FALSE(form.SavePage(0, false));
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    EXPECT_TRUE(page.FileName.empty());
    EXPECT_FALSE(form.Saving());
    EXPECT_TRUE(form.AutoSaveTimer().Enabled());

    // A name without an extension takes the default one.
    prompter.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
        dialog.Dialog().selectFile(QString::fromStdString(Path("fresh")));
        return vcl::mrOk;
    });
    EXPECT_TRUE(form.SavePage(0, false));
    EXPECT_EQ(page.FileName, Path("fresh.qon"));
    EXPECT_TRUE(win::FileExists(Path("fresh.qon")));
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
}

// An untitled notebook is asked about by its name; the tab's mark of a modified notebook is no
// part of it.
TEST_F(MainSaveTest, ClosingAnUntitledNotebookAsksByItsName)
{
    Action("acFileNew").Execute();
    ASSERT_NE(form.ActivePage(), nullptr);
    TfraPage& page = *form.ActivePage();
    page.SetState(TfraPage::kStateModified, true);
    ASSERT_NE(page.GetCaption(0).find(" *"), std::string::npos);
    const std::string expected =
        "\"(無題 "_sj + std::to_string(page.UntitledNumber) + ")\" の変更を保存しますか？"_sj;
    prompter.Answer(vcl::mrNo, expected);
    EXPECT_TRUE(form.ClosePages(TfrmOrrelin::kCloseAll, false));
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].text, expected);
}

TEST(SaveNotebookDialog, FilterTakesTheUsersPatternFirstAndNamesTheirExtension)
{
    EXPECT_EQ(orrelin::QtNameFilters(orrelin::NotebookSaveFilter("*.txt;*.memo")),
              QStringList({QString::fromUtf8("ユーザー定義(*.txt;*.memo) (*.txt *.memo)"),
                           QString::fromUtf8("ノートファイル(*.qon)"), QString::fromUtf8("すべてのファイル(*.*)")}));
    EXPECT_EQ(orrelin::WithDefaultExt("/a.b/name", "qon"), "/a.b/name.qon");
    EXPECT_EQ(orrelin::WithDefaultExt("/a/name.txt", "qon"), "/a/name.txt");
    EXPECT_EQ(orrelin::WithDefaultExt("/a/name", ""), "/a/name");
}

TEST_F(MainSaveTest, BackupsFollowTheOptionsAndTheBackupFolder)
{
    ASSERT_TRUE(QDir(temp.path()).mkpath("bak"));
    struct Case {
        const char* what;
        bool backupOnce;
        std::string backupDir;
        std::string folder;   // where the backups are expected
        int backups;          // after two saves
    };
    const Case cases[] = {
        {"every save", false, "", "", 2},
        {"first save only", true, "", "", 1},
        {"into the backup folder", false, Path("bak") + "/", Path("bak"), 2},
        {"a missing folder: beside the notebook", false, Path("missing"), "", 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().BackupCount = 3;
        Settings().BackupDir = c.backupDir;
        if (c.backupOnce)
            Settings().SysOptions.Include(TSysOption::eSYS_BACKUPONE);
        else
            Settings().SysOptions.Exclude(TSysOption::eSYS_BACKUPONE);
        const std::string file = Path("b" + std::to_string(n++) + ".qon");
        Open(file.substr(file.rfind('/') + 1));
        const int index = form.Pages()->GetActivePageIndex();
        EXPECT_EQ(form.GetBackupDir(file), (c.folder.empty() ? temp.path().toStdString() : c.folder) + "/");
        ASSERT_TRUE(form.SavePage(index, false));
        form.ActivePage()->SetState(TfraPage::kStateModified, true);
        ASSERT_TRUE(form.SavePage(index, false));
        for (int number = 1; number <= 3; ++number)
            EXPECT_EQ(win::FileExists(orrelin::BackupName(file, c.folder, number)), number <= c.backups) << number;
        // Saving under a new name never makes a backup of it.
        prompter.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
            dialog.Dialog().selectFile(QString::fromStdString(file + ".copy.qon"));
            return vcl::mrOk;
        });
        ASSERT_TRUE(form.SavePage(index, true));
        ASSERT_TRUE(form.SavePage(index, true, file + ".copy.qon"));
        EXPECT_FALSE(win::FileExists(orrelin::BackupName(file + ".copy.qon", c.folder, 1)));
    }
}

TEST_F(MainSaveTest, SavingAsksBeforeOverwritingWhatChangedOnDiskOrIsReadOnly)
{
    struct Case {
        const char* what;
        Book kind;
        bool rewriteOnDisk;
        Reply reply;
        bool saved;
    };
    const std::string changed = "ディスクファイルが更新されています！"_sj;
    const std::string readOnly = "ファイルは読取専用です。"_sj;
    const Case cases[] = {
        {"changed, no", Book::Modified, true, {vcl::mrNo, changed}, false},
        {"changed, yes: asked once", Book::Modified, true, {vcl::mrYes, changed}, true},
        {"read-only file, no", Book::ReadOnlyFile, false, {vcl::mrNo, readOnly}, false},
        {"read-only file, yes", Book::ReadOnlyFile, false, {vcl::mrYes, readOnly}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "d" + std::to_string(n++) + ".qon";
        TfraPage& page = Open(name, c.kind);
        if (c.rewriteOnDisk) {
            testsupport::NotebookFixture other;
            other.Plain("from elsewhere");
            other.Save(Path(name) + ".new");
            ASSERT_EQ(win::RenameFile(Path(name) + ".new", Path(name)), 0);
        }
        const auto before = Inode(Path(name));
        prompter.Answer(c.reply.result, c.reply.text);
        EXPECT_EQ(form.SavePage(form.Pages()->GetActivePageIndex(), false), c.saved);
        EXPECT_EQ(Inode(Path(name)) != before, c.saved);
        EXPECT_EQ(page.GetState(TfraPage::kStateModified), !c.saved);
        EXPECT_EQ(prompter.Pending(), 0);
        // The user agreed to clear the read-only state: it is gone, and the next save asks nothing.
        if (c.kind == Book::ReadOnlyFile && c.saved) {
            EXPECT_FALSE(orrelin::IsReadOnlyNotebook(Path(name)));
        }
    }
}

// A notebook that another program deleted is said to be gone, and written anew only on the
// user's word; one whose folder is gone has nowhere to go, and the save fails saying why.
TEST_F(MainSaveTest, ASaveOverADeletedNotebookSaysItIsGone)
{
    struct Case {
        const char* what;
        bool folderGone;
        Reply reply;
        bool written;
    };
    const std::string gone = "ディスクファイルが見つかりません。\r\n新しく書き込みますか？"_sj;
    const Case cases[] = {
        {"deleted, no", false, {vcl::mrNo, gone}, false},
        {"deleted, yes: written anew", false, {vcl::mrYes, gone}, true},
        {"its folder gone: the save's error", true, {vcl::mrOk, "を保存できません。"_sj}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "f" + std::to_string(n++);
        ASSERT_TRUE(QDir(temp.path()).mkpath(QString::fromStdString(folder)));
        const std::string name = folder + "/a.qon";
        TfraPage& page = Open(name);
        if (c.folderGone)
            std::filesystem::remove_all(Path(folder));
        else
            std::filesystem::remove(Path(name));
        const size_t asked = prompter.Asked().size();
        prompter.Answer(c.reply.result, c.reply.text);
        PressCtrlS();
        EXPECT_EQ(prompter.Pending(), 0);
        ASSERT_EQ(prompter.Asked().size(), asked + 1);
        EXPECT_EQ(prompter.Asked().back().type, c.folderGone ? vcl::mtError : vcl::mtWarning);
        EXPECT_EQ(win::FileExists(Path(name)), c.written);
        EXPECT_EQ(page.GetState(TfraPage::kStateModified), !c.written);
    }
}

// A failed save says what to do (名前を付けて保存 keeps the edits in another place), and Save As
// then opens in a folder that exists, the nearest above the one that went, with the notebook's
// name proposed; the notebook is saved there.
TEST_F(MainSaveTest, AFailedSaveSaysWhereTheWorkCanGoAndSaveAsOffersAFolderThatExists)
{
    struct Case {
        const char* what;
        std::string notebook;
        std::string removed;
        std::string offered;  // "" the test's folder
    };
    const Case cases[] = {
        {"its folder gone", "f0/a.qon", "f0", ""},
        {"folders gone below one that stays", "f1/g/h/a.qon", "f1/g", "f1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string notebook = Path(c.notebook);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(notebook)).absolutePath()));
        TfraPage& page = OpenAt(notebook);
        std::filesystem::remove_all(Path(c.removed));

        prompter.Answer(vcl::mrOk, "を保存できません。"_sj);
        PressCtrlS();
        EXPECT_EQ(prompter.Pending(), 0);
        ASSERT_FALSE(prompter.Asked().empty());
        EXPECT_EQ(prompter.Asked().back().type, vcl::mtError);
        EXPECT_NE(prompter.Asked().back().text.find(orrelin::SaveElsewhereAdvice()), std::string::npos);
        EXPECT_NE(prompter.Asked().back().text.find("名前を付けて保存"_sj), std::string::npos);
        EXPECT_TRUE(page.GetState(TfraPage::kStateModified));

        const std::string offered =
            QDir(QString::fromStdString(c.offered.empty() ? temp.path().toStdString() : Path(c.offered)))
                .absolutePath()
                .toStdString();
        prompter.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
            EXPECT_EQ(dialog.Dialog().directory().absolutePath().toStdString(), offered);
            EXPECT_EQ(dialog.Dialog().selectedFiles().value(0).toStdString(), offered + "/a.qon");
            return vcl::mrOk;
        });
        Action("acFileSaveAs").Execute();
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(page.FileName, offered + "/a.qon");
        EXPECT_TRUE(win::FileExists(page.FileName));
        EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
    }
}

// On a file system mounted read-only no question about the file's read-only state is asked,
// since clearing it cannot help: the save fails with the system's reason, as on a full disk, and
// the notebook stays modified for another name.
TEST_F(MainSaveTest, OnAReadOnlyFileSystemTheSaveFailsWithItsError)
{
    using testsupport::OwnMountNamespace;
    if (!OwnMountNamespace::Inside()) {
        ASSERT_TRUE(QDir(temp.path()).mkpath("mounted"));
        const std::string skip = OwnMountNamespace::Rerun(Path("mounted"), "2m");
        if (!skip.empty())
            GTEST_SKIP() << skip;
        return;
    }
    struct Case {
        const char* what;
        Book kind;
    };
    const Case cases[] = {
        {"writable bits", Book::Modified},
        {"read-only bits as well", Book::ReadOnlyFile},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OwnMountNamespace::SetReadOnly(false));
        const std::string name = OwnMountNamespace::Folder() + "/b" + std::to_string(n++) + ".qon";
        TfraPage& page = OpenAt(name, c.kind);
        const std::string before = testsupport::Slurp(name);
        ASSERT_TRUE(OwnMountNamespace::SetReadOnly(true));
        const size_t asked = prompter.Asked().size();
        prompter.Answer(vcl::mrOk, "を保存できません。"_sj);
        PressCtrlS();
        EXPECT_EQ(prompter.Pending(), 0);
        ASSERT_EQ(prompter.Asked().size(), asked + 1);
        EXPECT_EQ(prompter.Asked().back().type, vcl::mtError);
        EXPECT_EQ(prompter.Asked().back().text.find("読取専用"_sj), std::string::npos);
        EXPECT_NE(prompter.Asked().back().text.find(orrelin::SaveElsewhereAdvice()), std::string::npos);
        EXPECT_EQ(testsupport::Slurp(name), before);
        EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    }
    ASSERT_TRUE(OwnMountNamespace::SetReadOnly(false));
}

// The descriptors of this process that name the file at `path`; with `gone`, those that name the
// file that was there and has since been removed or replaced.
int DescriptorsNaming(const std::string& path, bool gone = false)
{
    const std::string wanted = std::filesystem::weakly_canonical(path).string() + (gone ? " (deleted)" : "");
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError).string() == wanted)
            ++count;
    }
    return count;
}

// A notebook that the program no longer shows under a name keeps no descriptor of that file: a
// removable disk it came from can be unmounted once it is saved elsewhere, closed or read anew.
TEST_F(MainSaveTest, NoDescriptorIsKeptOfAFileTheNotebookNoLongerNames)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        bool gone;  // the old file was replaced under its name
    };
    const Case cases[] = {
        {"save as elsewhere",
         [&] { EXPECT_TRUE(form.SavePage(form.Pages()->GetActivePageIndex(), true, Path("elsewhere/b.qon"))); },
         false},
        {"close",
         [&] {
             form.ActivePage()->SetState(TfraPage::kStateModified, false);
             Action("acFileClose").Execute();
             EXPECT_EQ(form.Pages()->PageCount(), 0);
         },
         false},
        {"reload after another program replaced it",
         [&] {
             testsupport::NotebookFixture other;
             other.Plain("theirs");
             other.Save(Path("a.qon") + ".new");
             ASSERT_EQ(win::RenameFile(Path("a.qon") + ".new", Path("a.qon")), 0);
             prompter.Answer(vcl::mrYes, "変更を破棄して読み直しますか？"_sj);
             Action("acFileReload").Execute();
             Settle();
         },
         true},
    };
    ASSERT_TRUE(QDir(temp.path()).mkpath("bookwork"));
    ASSERT_TRUE(QDir(temp.path()).mkpath("elsewhere"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
        QFile::remove(QString::fromStdString(Path("elsewhere/b.qon")));
        testsupport::Spit(orrelin::T_NoteFile::AttachmentWorkFileName(Path("bookwork"), 1), std::string(40000, 'x'));
        // Attachments in the file: the load keeps it open to read them later.
        testsupport::NotebookFixture book;
        book.Plain("with")->AddAttachment("a.bin", 1 | orrelin::R_Attach::kInWorkFile);
        book.Plain("plain");
        book.root->KeepIndex = -1;
        book.file.SaveToFile(Path("a.qon"), {}, Path("bookwork"), "", book.root);
        form.OpenFileSpec(Path("a.qon"), false, false);
        Settle();
        form.ActivePage()->MarkModified();
        ASSERT_GT(DescriptorsNaming(Path("a.qon")), 0) << "the load keeps its file open";

        c.act();
        Settle();
        EXPECT_EQ(DescriptorsNaming(Path("a.qon"), c.gone), 0);
        EXPECT_EQ(prompter.Pending(), 0);
    }
}

TEST_F(MainSaveTest, CloseBoxSavesOrAsksAndRefusesWhenToldTo)
{
    enum Options { Ask, AutoSaveExit, SaveEverything };
    struct Case {
        const char* what;
        Options options;
        std::vector<Book> books;  // a.qon, b.qon, ...
        std::vector<Reply> replies;
        bool closes;
        std::vector<bool> saved;
        std::vector<bool> toAll;
    };
    const Case cases[] = {
        {"cancel keeps every notebook", Ask, {Book::Modified, Book::Modified}, {{vcl::mrCancel, "a.qon"}}, false,
         {false, false}, {true}},
        {"no to all ends unsaved", Ask, {Book::Modified, Book::Modified}, {{vcl::mrNoToAll, "a.qon"}}, true,
         {false, false}, {true}},
        {"the last prompt has no to-all", Ask, {Book::Modified, Book::Modified},
         {{vcl::mrYes, "a.qon"}, {vcl::mrYes, "b.qon"}}, true, {true, true}, {true, false}},
        {"unmodified notebooks end unasked", Ask, {Book::Clean, Book::Clean}, {}, true, {false, false}, {}},
        {"auto-save on exit saves unasked", AutoSaveExit, {Book::Modified, Book::Clean, Book::Modified}, {}, true,
         {true, false, true}, {}},
        {"a refused save keeps running", AutoSaveExit, {Book::ReadOnlyFile}, {{vcl::mrNo, "読取専用"_sj}}, false,
         {false}, {}},
        {"save-prohibited with another", AutoSaveExit, {Book::Prohibited, Book::Modified},
         {{vcl::mrCancel, kProhibitedQuestion}}, false, {false, false}, {false}},
        {"save-prohibited alone is asked about", AutoSaveExit, {Book::Prohibited},
         {{vcl::mrNo, kProhibitedQuestion}}, true, {false}, {false}},
        {"save-prohibited asked about among others", Ask, {Book::Prohibited, Book::Modified},
         {{vcl::mrNo, "a.qon" + kProhibitedQuestion}, {vcl::mrYes, "b.qon"}}, true, {false, true}, {true, false}},
        {"everything is saved", SaveEverything, {Book::Clean, Book::Clean}, {}, true, {true, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().AutoSaveExit = c.options != Ask;
        Settings().AlwaysCanSave = c.options == SaveEverything;
        if (c.options == SaveEverything)
            Settings().SysOptions.Include(TSysOption::eSYS_SAVECARETATTR);
        else
            Settings().SysOptions.Exclude(TSysOption::eSYS_SAVECARETATTR);
        std::vector<std::string> names;
        for (size_t i = 0; i < c.books.size(); ++i) {
            names.push_back(std::string(1, static_cast<char>('a' + i)) + ".qon");
            Open(names.back(), c.books[i]);
        }
        const auto before = Inodes(names);
        form.show();
        {
            testsupport::ScriptedPrompter answers;
            for (const Reply& reply : c.replies)
                answers.Answer(reply.result, reply.text);
            EXPECT_EQ(form.close(), c.closes);
            std::vector<bool> offered;
            for (const auto& question : answers.Asked())
                if (question.type == vcl::mtConfirmation)
                    offered.push_back(question.buttons.Contains(vcl::mbYesToAll));
            EXPECT_EQ(offered, c.toAll);
        }
        EXPECT_EQ(Saved(names, before), c.saved);
        EXPECT_EQ(form.isVisible(), !c.closes);
        EXPECT_EQ(OpenNames().size(), c.closes ? 0u : names.size());
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
        for (const std::string& name : names)
            QFile::setPermissions(QString::fromStdString(Path(name)), QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Another program rewrote a notebook in place after it was read, and the file held an attachment
// that a save can then no longer take from it. At exit the save over the file is refused with a
// message that says what happened (the file is not damaged, the edits shown are the user's, and
// another name keeps them), and the question about another name follows at once: the exit does
// not stop without a word. Its Yes asks nothing more about the notebook the refusal made
// read-only.
TEST_F(MainSaveTest, AnExitAfterAnotherProgramRewroteTheNotebookOffersAnotherName)
{
    {
        testsupport::NotebookFixture other;
        other.Plain("theirs");
        other.Save(Path("theirs.qon"));
    }
    const std::string theirs = testsupport::Slurp(Path("theirs.qon"));
    struct Case {
        const char* what;
        int another;  // the answer to the question about another name
        bool closes;
    };
    const Case cases[] = {
        {"yes saves under another name", vcl::mrYes, true},
        {"no drops the edits", vcl::mrNo, true},
        {"cancel keeps the window", vcl::mrCancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(Path("other.qon")));
        ASSERT_TRUE(QDir(temp.path()).mkpath("bookwork"));
        testsupport::Spit(orrelin::T_NoteFile::AttachmentWorkFileName(Path("bookwork"), 1), "attachment bytes");
        testsupport::NotebookFixture book;
        book.Plain("with")->AddAttachment("a.bin", 1 | orrelin::R_Attach::kInWorkFile);
        book.Plain("plain");
        book.root->KeepIndex = -1;
        book.file.SaveToFile(Path("book.qon"), {}, Path("bookwork"), "", book.root);
        const auto loaded = std::filesystem::last_write_time(Path("book.qon"));
        form.OpenFileSpec(Path("book.qon"), false, false);
        Settle();
        form.ActivePage()->MarkModified();

        testsupport::Spit(Path("book.qon"), theirs);
        std::filesystem::last_write_time(Path("book.qon"), loaded + std::chrono::seconds(5));

        form.show();
        testsupport::ScriptedPrompter answers;
        answers.Answer(vcl::mrYes, "book.qon" + kSaveQuestion);
        answers.Answer(vcl::mrYes, "ディスクファイルが更新されています"_sj);
        answers.Answer(vcl::mrOk, "読み込みの後でファイルが他のプログラムによって書き換えられた"_sj);
        answers.Answer(c.another, "book.qon" + kProhibitedQuestion);
        if (c.another == vcl::mrYes) {
            answers.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
                dialog.Dialog().selectFile(QString::fromStdString(Path("other.qon")));
                return vcl::mrOk;
            });
            answers.Answer(vcl::mrYes, "「a.bin」"_sj);
        }
        EXPECT_EQ(form.close(), c.closes);
        ASSERT_GE(answers.Asked().size(), 3u);
        const std::string& refusal = answers.Asked()[2].text;
        const std::string firstLine = refusal.substr(0, refusal.find("\r\n"));
        EXPECT_NE(firstLine.find("あなたが編集した内容"_sj), std::string::npos);
        EXPECT_NE(firstLine.find("名前を付けて保存"_sj), std::string::npos);
        EXPECT_EQ(firstLine.find("壊れて"_sj), std::string::npos);
        EXPECT_EQ(testsupport::Slurp(Path("book.qon")), theirs) << "the other program's file stays";
        EXPECT_EQ(win::FileExists(Path("other.qon")), c.another == vcl::mrYes);
        EXPECT_EQ(form.isVisible(), !c.closes);
        form.ClosePages(TfrmOrrelin::kCloseAll, true);
    }
}

TEST_F(MainSaveTest, ShutDownStoresTheSessionAndRemovesTheTemporaryFolder)
{
    Open("a.qon", Book::Clean);
    TfraPage& b = Open("b.qon", Book::Clean);
    b.Tree()->SetSelected(b.Tree()->Items().Item(2));
    Settle();
    const std::string tempFolder = form.Pages()->GetTempFolder(false);
    ASSERT_TRUE(win::DirectoryExists(tempFolder));
    const std::string outsider = Path("run/keep");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outsider)));

    EXPECT_TRUE(form.close());
    EXPECT_FALSE(win::DirectoryExists(tempFolder));
    EXPECT_TRUE(win::DirectoryExists(outsider));
    EXPECT_FALSE(form.AutoSaveTimer().Enabled());

    orrelin::T_IniFile stored(nullptr, Path("Orrelin.ini"));
    stored.Load();
    ASSERT_EQ(stored.FilesExit.Count(), 2);
    EXPECT_NE(stored.FilesExit[0].find(Path("a.qon")), std::string::npos);
    EXPECT_NE(stored.FilesExit[1].find("ActivePage=1"), std::string::npos);
    orrelin::T_LastNodeList lastNodes;
    lastNodes.SetText(stored.LastNode);
    const int entry = lastNodes.IndexOfFile(Path("b.qon"));
    ASSERT_GE(entry, 0);
    EXPECT_EQ(lastNodes.GetItem(entry)->NodeIndex, 2);
}

// The result list's 常に手前 box starts as the settings say (on by default) and goes back into
// them at exit.
TEST_F(MainSaveTest, TheResultListsStayOnTopBoxIsKeptInTheSettings)
{
    TfrmFindList& list = form.Pages()->FindList();
    EXPECT_TRUE(list.StayOnTop());
    list.chkStayOnTop->click();
    EXPECT_FALSE(list.StayOnTop());

    EXPECT_TRUE(form.close());
    orrelin::T_IniFile stored(nullptr, Path("Orrelin.ini"));
    stored.Load();
    EXPECT_FALSE(stored.SysOptions.Contains(TSysOption::eSYS_FINDLISTSTAYONTOP));
}

TEST_F(MainSaveTest, FileActionsFollowTheNotebooksState)
{
    const char* const names[] = {"acFileNew", "acFileOpen", "acFileClose", "acFileCloseAll", "acFileCloseOther",
                                 "acFileCloseRight", "acFileReload", "acFileSave", "acFileSaveAs", "acFileSaveAll",
                                 "acFileImport", "acFileExport", "acFileProp"};
    auto enabled = [&] {
        std::string states;
        for (const char* name : names) {
            vcl::TAction& action = Action(name);
            action.Update();
            states += action.Enabled() ? '1' : '0';
        }
        return states;
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* expected;  // in the order of `names`
    };
    TfraPage* first = nullptr;
    Settings().AlwaysCanSave = false;
    const Case cases[] = {
        {"nothing open", [] {}, "1100000000100"},
        {"one clean notebook", [&] { first = &Open("a.qon", Book::Clean); }, "1111000010111"},
        {"modified", [&] { first->SetState(TfraPage::kStateModified, true); }, "1111001111111"},
        {"a second, active", [&] { Open("b.qon", Book::Clean); }, "1111100011111"},
        {"the first active again", [&] { form.Pages()->SetActivePageIndex(0); }, "1111111111111"},
        {"save-prohibited", [&] { first->SaveProhibited = true; }, "1111111010111"},
        {"always savable",
         [&] {
             first->SaveProhibited = false;
             first->SetState(TfraPage::kStateModified, false);
             Settings().AlwaysCanSave = true;
         },
         "1111110111111"},
        {"tab changes locked", [&] { form.Pages()->SetAllowChange(false); }, "1100000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_EQ(enabled(), std::string(c.expected));
    }
    form.Pages()->SetAllowChange(true);
}

TEST_F(MainSaveTest, CtrlSSavesTheActiveNotebook)
{
    TfraPage& page = Open("a.qon");
    const auto before = Inode(Path("a.qon"));
    PressCtrlS();
    EXPECT_NE(Inode(Path("a.qon")), before);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
}

TEST_F(MainSaveTest, ShortcutsAndToolBarFollowTheNotebookWithoutAMenuOpening)
{
    // An update while nothing is modified turns the save command off; no menu opens afterwards.
    TfraPage& page = Open("a.qon", Book::Clean);
    vcl::TAction& save = Action("acFileSave");
    save.Update();
    ASSERT_FALSE(save.Enabled());

    // The tool bar's save button comes on once the notebook changes.
    page.SetState(TfraPage::kStateModified, true);
    form.Pages()->OnChange(form.Pages());
    Settle();
    EXPECT_TRUE(save.Enabled());

    // The shortcut works although the action was off when the key came.
    save.SetEnabled(false);
    const auto before = Inode(Path("a.qon"));
    PressCtrlS();
    EXPECT_NE(Inode(Path("a.qon")), before);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
}

TEST_F(MainSaveTest, FailedSaveIsReportedWithTheWindowRestored)
{
    TfraPage& page = Open("a.qon");
    form.AutoSaveTimer().SetInterval(60000);
    form.AutoSaveTimer().SetEnabled(true);
    prompter.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
        dialog.Dialog().selectFile(QString::fromStdString(Path("missing/b.qon")));
        return vcl::mrOk;
    });
    // The command shows what the save raised instead of letting it escape the event loop.
    prompter.Answer(vcl::mrOk, "missing/b.qon");
    Action("acFileSaveAs").Execute();
    EXPECT_EQ(prompter.Asked().back().type, vcl::mtError);
    EXPECT_EQ(page.FileName, Path("a.qon"));
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    EXPECT_EQ(form.BusyCount(), 0);
    EXPECT_FALSE(form.Saving());
    EXPECT_TRUE(form.AutoSaveTimer().Enabled());
}

// For as long as it lives, a process of the super-user works with another user's rights, so
// that permissions bind it.
class NotSuperUser {
public:
    NotSuperUser() : switched_(::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~NotSuperUser()
    {
        if (switched_ && ::seteuid(0) != 0)
            ADD_FAILURE() << "the super-user's rights did not come back";
    }
    NotSuperUser(const NotSuperUser&) = delete;
    NotSuperUser& operator=(const NotSuperUser&) = delete;

private:
    bool switched_;
};

// A save the system refuses says why in Japanese, whatever the environment's language: the
// folder takes no new file, so the notebook's new copy cannot be written beside it.
TEST_F(MainSaveTest, RefusedSaveTellsTheSystemsReasonInJapanese)
{
    ASSERT_TRUE(QDir(temp.path()).mkdir("locked"));
    TfraPage& page = Open("locked/a.qon");
    const QByteArray top = QFile::encodeName(temp.path());
    const QByteArray folder = QFile::encodeName(QString::fromStdString(Path("locked")));
    const QByteArray file = QFile::encodeName(QString::fromStdString(Path("locked/a.qon")));
    // The super-user passes every permission: the save runs with another user's rights, who may
    // reach the folder and write the file but not add to the folder.
    ASSERT_EQ(::chmod(top.constData(), 0755), 0);
    ASSERT_EQ(::chmod(file.constData(), 0666), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    {
        const NotSuperUser user;
        prompter.Answer(vcl::mrOk, "(許可がありません)"_sj);
        PressCtrlS();
    }
    ::chmod(folder.constData(), 0755);
    ASSERT_FALSE(prompter.Asked().empty());
    EXPECT_EQ(prompter.Asked().back().type, vcl::mtError);
    EXPECT_EQ(prompter.Asked().back().text.find("Permission denied"), std::string::npos);
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
}

TEST_F(MainSaveTest, FileCommandsCloseWithTheirQuestion)
{
    Settings().SysOptions.Include(TSysOption::eSYS_CONFIRM_OTHER_CLOSE);
    for (const char* name : {"a.qon", "b.qon", "c.qon"})
        Open(name, Book::Clean);
    form.Pages()->SetActivePageIndex(0);

    prompter.Answer(vcl::mrNo, "他のページを閉じますか？"_sj);
    Action("acFileCloseOther").Execute();
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a.qon", "b.qon", "c.qon"}));

    // Closing those to the right comes back to the tab the user was on.
    form.Pages()->SetActivePageIndex(1);
    prompter.Answer(vcl::mrYes, "右のページを閉じますか？"_sj);
    Action("acFileCloseRight").Execute();
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a.qon", "b.qon"}));
    EXPECT_EQ(form.Pages()->GetActivePageIndex(), 1);

    prompter.Answer(vcl::mrYes, "すべてのページを閉じますか？"_sj);
    Action("acFileCloseAll").Execute();
    EXPECT_TRUE(OpenNames().empty());
}

TEST_F(MainSaveTest, ReloadDiscardsTheChangesOnlyWhenConfirmed)
{
    TfraPage& page = Open("a.qon");
    page.Tree()->Items().Item(1)->SetText("changed");
    prompter.Answer(vcl::mrNo, "変更を破棄して読み直しますか？"_sj);
    Action("acFileReload").Execute();
    EXPECT_EQ(form.ActivePage()->Tree()->Items().Item(1)->Text(), "changed");

    prompter.Answer(vcl::mrYes, "変更を破棄して読み直しますか？"_sj);
    Action("acFileReload").Execute();
    Settle();
    ASSERT_EQ(form.Pages()->PageCount(), 1);
    EXPECT_EQ(form.ActivePage()->Tree()->Items().Item(1)->Text(), "A");
    EXPECT_FALSE(form.ActivePage()->GetState(TfraPage::kStateModified));
}

// Reading the file again leaves the node list as the user had it: shown in its mode (a node
// search's hits, gone with the old nodes, give the siblings) or hidden.
TEST_F(MainSaveTest, ReloadKeepsTheNodeListAsTheUserHadIt)
{
    const struct {
        const char* what;
        bool shown;
        int mode;
        bool wholeTree;
        int modeAfter;
    } cases[] = {
        {"siblings", true, orrelin::kListSiblings, false, orrelin::kListSiblings},
        {"marked nodes of the whole tree", true, orrelin::kListMarked, true, orrelin::kListMarked},
        {"the hits of a node search", true, orrelin::kListGiven, false, orrelin::kListSiblings},
        {"hidden", false, orrelin::kListSiblings, false, orrelin::kListSiblings},
    };
    Open("a.qon");
    for (const auto& c : cases) {
        TfraPage& page = *form.ActivePage();
        if (c.shown)
            page.ShowList(c.mode, c.wholeTree, -1);
        else
            page.SetState(TfraPage::kStateListVisible, false);
        page.SetState(TfraPage::kStateModified, true);
        prompter.Answer(vcl::mrYes, "変更を破棄して読み直しますか？"_sj);
        Action("acFileReload").Execute();
        Settle();
        ASSERT_EQ(form.Pages()->PageCount(), 1);
        const TfraPage& reloaded = *form.ActivePage();
        EXPECT_EQ(reloaded.GetState(TfraPage::kStateListVisible), c.shown) << c.what;
        if (c.shown) {
            EXPECT_EQ(reloaded.List()->Mode(), c.modeAfter) << c.what;
            EXPECT_EQ(reloaded.List()->WholeTree(), c.wholeTree) << c.what;
        }
    }
}

TEST_F(MainSaveTest, AutoSaveWaitsForTenQuietSeconds)
{
    TfraPage& page = Open("a.qon");
    Settings().AutoSave = 1;
    form.StartAutoSave();
    ASSERT_TRUE(form.AutoSaveTimer().Enabled());
    const auto before = Inode(Path("a.qon"));

    clock.Advance(55000);
    QTest::keyClick(&form, Qt::Key_A);
    clock.Advance(5000);  // the tick at one minute finds a key five seconds old
    EXPECT_EQ(Inode(Path("a.qon")), before);
    EXPECT_EQ(form.AutoSaveTimer().Interval(), 10000u);
    EXPECT_TRUE(form.AutoSaveTimer().Enabled());

    clock.Advance(10000);  // fifteen quiet seconds
    EXPECT_NE(Inode(Path("a.qon")), before);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
    EXPECT_EQ(form.AutoSaveTimer().Interval(), 60000u);
    EXPECT_TRUE(form.AutoSaveTimer().Enabled());
}

// An auto-save opens no dialog and asks nothing: a notebook that has no file yet, and one whose
// save would ask first, wait for the user's own save, while the others are saved.
TEST_F(MainSaveTest, AutoSaveAsksNothingAndPassesOverWhatWouldAsk)
{
    struct Case {
        const char* what;
        std::function<TfraPage&()> make;
        bool saved;
    };
    const Case cases[] = {
        {"untitled",
         [&]() -> TfraPage& {
             Action("acFileNew").Execute();
             return *form.ActivePage();
         },
         false},
        {"save-prohibited", [&]() -> TfraPage& { return Open("prohibited.qon", Book::Prohibited); }, false},
        {"read-only", [&]() -> TfraPage& {
             TfraPage& page = Open("readonly.qon");
             page.SetState(TfraPage::kStateReadOnly, true);
             page.SetState(TfraPage::kStateModified, true);
             return page;
         },
         false},
        {"a read-only file", [&]() -> TfraPage& { return Open("readonlyfile.qon", Book::ReadOnlyFile); }, false},
        {"of the second format", [&]() -> TfraPage& {
             TfraPage& page = Open("second.qon");
             page.Version = 0x0200;
             return page;
         },
         false},
        {"a plain one", [&]() -> TfraPage& { return Open("plain.qon"); }, true},
    };
    std::vector<TfraPage*> pages;
    std::vector<std::optional<uint64_t>> before;
    for (const Case& c : cases) {
        pages.push_back(&c.make());
        pages.back()->SetState(TfraPage::kStateModified, true);
        before.push_back(Inode(pages.back()->FileName));
    }
    Settings().AutoSave = 1;
    form.StartAutoSave();
    for (int tick = 0; tick < 2; ++tick) {
        clock.Advance(60000);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            const bool saved = !pages[i]->FileName.empty() && Inode(pages[i]->FileName) != before[i];
            EXPECT_EQ(saved, cases[i].saved);
            EXPECT_EQ(pages[i]->GetState(TfraPage::kStateModified), !cases[i].saved);
        }
    }
    EXPECT_TRUE(prompter.Asked().empty());
    EXPECT_TRUE(pages[0]->FileName.empty());
}

// A file another program saved over is never overwritten by an auto-save: the user is told once,
// and the user's own save asks, with No as its default.
TEST_F(MainSaveTest, AnAutoSaveNeverWritesOverAnotherProgramsSave)
{
    TfraPage& page = Open("a.qon");
    const auto rewrite = [&](const char* title) {
        testsupport::NotebookFixture other;
        other.Plain(title);
        other.Save(Path("a.qon") + ".new");
        ASSERT_EQ(win::RenameFile(Path("a.qon") + ".new", Path("a.qon")), 0);
    };
    rewrite("from elsewhere");
    const std::string theirs = testsupport::Slurp(Path("a.qon"));
    Settings().AutoSave = 1;
    form.StartAutoSave();

    prompter.Answer(vcl::mrOk, "他のプログラムによって更新されています。"_sj);
    clock.Advance(60000);
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(prompter.Asked().back().type, vcl::mtWarning);
    EXPECT_EQ(prompter.Asked().back().buttons, vcl::TMsgDlgButtons{vcl::mbOK});
    clock.Advance(120000);  // said once
    EXPECT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(testsupport::Slurp(Path("a.qon")), theirs);
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));

    // The user's own save asks; a key typed on into the question answers No.
    const std::string question = "ディスクファイルが更新されています！"_sj;
    prompter.Answer(vcl::mrNo, question);
    PressCtrlS();
    ASSERT_EQ(prompter.Asked().size(), 2u);
    EXPECT_EQ(vcl::ButtonsOf(prompter.Asked().back().flags).Default, win::IDNO);
    EXPECT_EQ(testsupport::Slurp(Path("a.qon")), theirs);
    prompter.Answer(vcl::mrYes, question);
    PressCtrlS();
    EXPECT_NE(testsupport::Slurp(Path("a.qon")), theirs);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));

    // Written over again after the user's save: told once more.
    page.SetState(TfraPage::kStateModified, true);
    rewrite("again from elsewhere");
    prompter.Answer(vcl::mrOk, "他のプログラムによって更新されています。"_sj);
    clock.Advance(120000);
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(prompter.Asked().size(), 4u);

    // A notebook whose file another program deleted is not written anew either.
    TfraPage& gone = Open("b.qon");
    std::filesystem::remove(Path("b.qon"));
    prompter.Answer(vcl::mrOk, "が見つかりません。"_sj);
    clock.Advance(120000);
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(prompter.Asked().size(), 5u);
    EXPECT_FALSE(win::FileExists(Path("b.qon")));
    EXPECT_TRUE(gone.GetState(TfraPage::kStateModified));
}

// 再読込 reads a notebook's file again when another program rewrote it, the notebook unchanged.
TEST_F(MainSaveTest, ReloadIsOfferedWhenAnotherProgramRewroteTheFile)
{
    const auto enabled = [&] {
        vcl::TAction& action = Action("acFileReload");
        action.Update();
        return action.Enabled();
    };
    Open("a.qon", Book::Clean);
    EXPECT_FALSE(enabled());
    testsupport::NotebookFixture other;
    other.Plain("from elsewhere");
    other.Save(Path("a.qon") + ".new");
    ASSERT_EQ(win::RenameFile(Path("a.qon") + ".new", Path("a.qon")), 0);
    EXPECT_TRUE(enabled());

    prompter.Answer(vcl::mrYes, "変更を破棄して読み直しますか？"_sj);
    EXPECT_TRUE(Action("acFileReload").Execute());
    Settle();
    EXPECT_EQ(form.ActivePage()->Tree()->Items().Item(1)->Text(), "from elsewhere");
    EXPECT_FALSE(enabled());
    // A file gone has nothing to read.
    std::filesystem::remove(Path("a.qon"));
    EXPECT_FALSE(enabled());
}

// Takes every free byte of the file system that holds `folder`.
bool FillUp(const std::string& folder)
{
    const std::string name = folder + "/filler";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string block(65536, '\0');
    for (size_t size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// On a full disk every auto-save says why it failed, interval after interval; an exit whose save
// fails keeps the window open, and the notebook goes to another disk under another name.
TEST_F(MainSaveTest, AFullDiskFailsEverySaveUntilTheNotebookGoesElsewhere)
{
    using testsupport::OwnMountNamespace;
    if (!OwnMountNamespace::Inside()) {
        ASSERT_TRUE(QDir(temp.path()).mkpath("mounted"));
        const std::string skip = OwnMountNamespace::Rerun(Path("mounted"), "1m");
        if (!skip.empty())
            GTEST_SKIP() << skip;
        return;
    }
    const std::string name = OwnMountNamespace::Folder() + "/a.qon";
    TfraPage& page = OpenAt(name);
    const std::string before = testsupport::Slurp(name);
    ASSERT_TRUE(FillUp(OwnMountNamespace::Folder()));

    Settings().AutoSave = 1;
    form.StartAutoSave();
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        const size_t asked = prompter.Asked().size();
        prompter.Answer(vcl::mrOk, "を保存できません。"_sj);
        clock.Advance(60000);
        ASSERT_EQ(prompter.Asked().size(), asked + 1);
        EXPECT_EQ(prompter.Asked().back().type, vcl::mtError);
        EXPECT_NE(prompter.Asked().back().text.find(orrelin::SaveElsewhereAdvice()), std::string::npos);
        EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
        EXPECT_TRUE(form.AutoSaveTimer().Enabled());
    }
    EXPECT_EQ(testsupport::Slurp(name), before);

    form.show();
    prompter.Answer(vcl::mrYes, "a.qon" + kSaveQuestion);
    prompter.Answer(vcl::mrOk, "を保存できません。"_sj);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Pages()->PageCount(), 1);

    prompter.AnswerDialog<orrelin::TSaveNotebookDialog>([&](orrelin::TSaveNotebookDialog& dialog) {
        dialog.Dialog().selectFile(QString::fromStdString(Path("rescued.qon")));
        return vcl::mrOk;
    });
    Action("acFileSaveAs").Execute();
    EXPECT_EQ(page.FileName, Path("rescued.qon"));
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
    EXPECT_TRUE(form.close());
    EXPECT_EQ(prompter.Pending(), 0);
}

} // namespace
