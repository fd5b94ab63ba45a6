// Opening notebooks through the main window, offscreen, with notebooks written in the test: the
// text of what to open (file, node, byte range), backups, relative names, the recent lists,
// the Open dialog, the tab list and popup, the notebooks of the last exit and the wiki files.
#include "app/MainForm.h"

#include "app/OpenNotebookDialog.h"
#include "app/WikiFiles.h"
#include "myVCL/LastNodeList.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/PageControlFixture.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/JapaneseUi.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"

#include <QCursor>
#include <QDir>
#include <QTreeView>
#include <QHeaderView>
#include <QFileDialog>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <utime.h>

#include <sys/stat.h>

namespace {

using orrelin::T_NoteSheet;
using orrelin::TfraPage;
using orrelin::TfrmOrrelin;
using win::literals::operator""_sj;

// 40 double-byte characters, then ASCII: byte 120 is the 41st ASCII letter, while a count in
// characters would find position 120 past the end of the text.
std::string SectionBody()
{
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "あ"_sj;
    for (int i = 0; i < 6; ++i)
        body += "abcdefghij";
    return body;
}

// The same text in a rich-text node.
std::string RichBody()
{
    std::string body = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Gothic;}}\\f0 ";
    for (int i = 0; i < 40; ++i)
        body += "\\'82\\'a0";
    for (int i = 0; i < 6; ++i)
        body += "abcdefghij";
    return body + "\\par}";
}

class MainFilesTest : public testing::Test {
protected:
    MainFilesTest() : cwd_(QDir::currentPath()) {}
    ~MainFilesTest() override
    {
        form.reset();
        QDir::setCurrent(cwd_);
    }

    void Create(bool fileReload = false, const QStringList& arguments = {})
    {
        form = std::make_unique<TfrmOrrelin>(Path("Orrelin.ini"));
        if (fileReload) {
            form->Settings().Load();
            form->Settings().SysOptions.Include(orrelin::TSysOption::eSYS_FILERELOAD);
        }
        form->FormCreate(arguments);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // root( Chapter( Section ) "x,y,z" Intro "Note,5" )
    std::string WriteBook(const std::string& name)
    {
        testsupport::NotebookFixture book;
        orrelin::T_TreeNode* section = book.Plain("Section", book.Plain("Chapter"));
        section->Body = SectionBody();
        book.Plain("x,y,z")->Body = "0123456789";
        book.Plain("Intro");
        book.Plain("Note,5");
        orrelin::T_TreeNode* rich = book.Plain("Rich");
        rich->DocType = orrelin::T_TreeNode::kDocRtf;
        rich->Body = RichBody();
        const std::string path = Path(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath()));
        book.Save(path);
        return path;
    }
    // The title a loaded notebook's root node bears.
    static std::string Root() { return "ルート"_sj; }
    void Open(const std::string& target) { form->OpenFileSpec(target, false, false); }

    orrelin::T_PageControl& Pages() { return *form->Pages(); }
    std::string ActiveFile() { return form->ActivePage() ? form->ActivePage()->FileName : "-"; }
    std::vector<std::string> Files()
    {
        std::vector<std::string> files;
        for (int i = 0; i < Pages().PageCount(); ++i)
            files.push_back(Pages().GetPage(i)->FileName);
        return files;
    }
    static std::string SelectedTitle(TfraPage& page)
    {
        const vcl::TTreeNode* node = page.Tree()->Selected();
        return node ? node->Text() : "-";
    }
    std::string SelectedTitle() { return form->ActivePage() ? SelectedTitle(*form->ActivePage()) : "-"; }
    // The active node tab's node and selection as "title start+length".
    std::string Selection()
    {
        T_NoteSheet* sheet = form->ActiveNoteSheet();
        if (!sheet || !sheet->Node())
            return "-";
        return sheet->Node()->Text() + " " + std::to_string(sheet->GetInt(T_NoteSheet::kIntSelStart)) + "+" +
               std::to_string(sheet->GetInt(T_NoteSheet::kIntSelLength));
    }
    static std::string Top(const orrelin::T_CustomMru& list)
    {
        return list.GetCount() > 0 ? list.Entries()[0]->Value : "-";
    }
    void Settle() { testsupport::SettleWidgets(clock); }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    std::unique_ptr<TfrmOrrelin> form;

private:
    QString cwd_;
};

TEST_F(MainFilesTest, SpecOpensTheNotebookAndSelectsNodeAndByteRange)
{
    Create();
    const std::string a = WriteBook("a.qon");
    Open(a + "?Chapter/Section,120,5");
    EXPECT_EQ(ActiveFile(), a);
    EXPECT_EQ(SelectedTitle(), "Section");
    EXPECT_EQ(Selection(), "Section 120+5");
    EXPECT_EQ(form->ActiveNoteSheet()->GetStr(T_NoteSheet::kStrSelText), "abcde");
    EXPECT_EQ(QApplication::focusWidget(), form->ActiveNoteSheet()->GetEditorControl());
    // The file and its folder head the recent lists; the Open dialog starts there next time.
    EXPECT_EQ(Top(form->FileMru()), a);
    EXPECT_EQ(Top(form->MenuRecentDirMru()), dir.path().toStdString());
    EXPECT_EQ(Top(form->PopupRecentDirMru()), dir.path().toStdString());
    EXPECT_EQ(form->Settings().InitialDir, dir.path().toStdString());

    // The rich-text editor counts the same bytes.
    Open(a + "?Rich,120,5");
    EXPECT_EQ(Selection(), "Rich 120+5");
    EXPECT_EQ(form->ActiveNoteSheet()->GetStr(T_NoteSheet::kStrSelText), "abcde");
}

// References into the open notebook: first as a whole, then as node, start and length; a
// reference with one number is only ever looked up whole.
TEST_F(MainFilesTest, NodeReferencesAreFoundWholeBeforeAnyNumberIsRead)
{
    Create();
    const std::string a = WriteBook("a.qon");
    struct Case {
        std::string reference;
        std::string selection;  // of the node tab afterwards; the root's when nothing was found
    };
    const Case cases[] = {
        {"x,y,z", "x,y,z 0+0"},
        {"X,Y,Z,2,3", "x,y,z 2+3"},
        {"Note,5", "Note,5 0+0"},
        {"Intro,5", Root() + " 0+0"},
        {"Chapter/Nothing,1,2", Root() + " 0+0"},
        {"Section,7,x", "Section 0+0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // The notebook is open already: it is activated with its first node.
        Open(a);
        ASSERT_EQ(SelectedTitle(), Root());
        Open(a + "?" + c.reference);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(Pages().PageCount(), 1);
    }
}

// A notebook whose name holds "?" (and ",") opens as itself from an argument and from the Open
// dialog, and its hits still find their node; a "?" that would leave only another file's name
// says so and opens and writes nothing.
TEST_F(MainFilesTest, ANotebookWhoseNameHoldsAQuestionMarkOpensAsItself)
{
    Create();
    const std::string odd = WriteBook("a?b,1,2.qon");
    const std::string plain = Path("a");
    Open(odd);
    EXPECT_EQ(Files(), std::vector<std::string>{odd});
    Open(odd + "?Chapter/Section,120,5");
    EXPECT_EQ(Files(), std::vector<std::string>{odd});
    EXPECT_EQ(Selection(), "Section 120+5");

    prompter.Answer(vcl::mrOk, "a?c.qon"_sj);
    Open(Path("a?c.qon"));
    EXPECT_EQ(Files(), std::vector<std::string>{odd});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(plain)));

    Pages().DeletePage(0);
    Settle();
    prompter.AnswerDialog<orrelin::TOpenNotebookDialog>([&](orrelin::TOpenNotebookDialog& d) {
        d.Dialog().selectFile(QString::fromUtf8("a?b,1,2.qon"));
        return vcl::mrOk;
    });
    EXPECT_TRUE(form->OpenFileDialog(dir.path().toStdString()));
    EXPECT_EQ(ActiveFile(), odd);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(plain)));
}

TEST_F(MainFilesTest, BackupsAreRefusedByTheirExactExtension)
{
    Create();
    const std::string a = WriteBook("a.qon");
    for (const char* name : {"a.bak3", "a.BAK3", "a.bak0"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(a), QString::fromStdString(Path(name))));
    prompter.Answer(vcl::mrOk, "バックアップファイルは編集できません。"_sj);
    Open(Path("a.bak3"));
    EXPECT_EQ(Pages().PageCount(), 0);
    EXPECT_EQ(form->FileMru().GetCount(), 0);
    EXPECT_EQ(prompter.Asked().size(), 1u);

    Open(Path("a.BAK3"));
    Open(Path("a.bak0") + "?Intro");
    EXPECT_EQ(Files(), (std::vector<std::string>{Path("a.BAK3"), Path("a.bak0")}));
    EXPECT_EQ(SelectedTitle(), "Intro");
}

TEST_F(MainFilesTest, AnOpenNotebookIsActivatedWithItsFirstNode)
{
    Create();
    const std::string a = WriteBook("a.qon");
    const std::string b = WriteBook("b.qon");
    Open(a + "?Section");
    Open(b + "?Intro");
    ASSERT_EQ(ActiveFile(), b);
    Open(a);
    EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(ActiveFile(), a);
    EXPECT_EQ(SelectedTitle(), Root());
    EXPECT_EQ(SelectedTitle(*Pages().GetPage(1)), "Intro");
    // With the option to keep the node, the selection stays.
    form->Settings().SysOptions.Include(orrelin::TSysOption::eSYS_KEEPNODE);
    Open(b);
    EXPECT_EQ(SelectedTitle(), "Intro");
    // A second spelling of the same file is the same tab; a name in another case is another file.
    Open(Path("sub/../b.qon"));
    EXPECT_EQ(Pages().PageCount(), 2);
    EXPECT_EQ(ActiveFile(), b);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(b), QString::fromStdString(Path("B.qon"))));
    Open(Path("B.qon"));
    EXPECT_EQ(Files(), (std::vector<std::string>{a, b, Path("B.qon")}));
}

TEST_F(MainFilesTest, RelativeNamesResolveAgainstTheActiveNotebook)
{
    Create();
    const std::string a = WriteBook("one/a.qon");
    const std::string same1 = WriteBook("one/same.qon");
    const std::string b = WriteBook("two/b.qon");
    const std::string same2 = WriteBook("two/same.qon");
    QDir::setCurrent(dir.path());

    Open(a);
    Open("same.qon");
    EXPECT_EQ(ActiveFile(), same1);
    Open(b);
    Open("same.qon?Intro");
    EXPECT_EQ(ActiveFile(), same2);
    EXPECT_EQ(SelectedTitle(), "Intro");
    Open(a);
    Open("./same.qon");
    EXPECT_EQ(ActiveFile(), same1);
    EXPECT_EQ(Files(), (std::vector<std::string>{a, same1, b, same2}));
}

// Names a shell gave (the program's own start, or a later start that handed its arguments over
// with its folder) are relative to that shell's folder, whatever notebook is active or opened
// first; names from inside a notebook (its links) are the notebook's neighbours.
TEST_F(MainFilesTest, NamesAreRelativeToWhereTheyCameFrom)
{
    const std::string shell = Path("shell");
    const std::string a = WriteBook("shell/nb/a.qon");
    const std::string b = WriteBook("shell/nb/b.qon");
    const std::string shellSame = WriteBook("shell/same.qon");
    const std::string home = WriteBook("home/home.qon");
    const std::string homeSame = WriteBook("home/same.qon");
    enum Way { kStart, kHandOver, kLink };
    const struct {
        const char* name;
        Way way;
        std::vector<std::string> names;
        std::vector<std::string> files;  // open afterwards, in tab order; the last one active
        std::string node;                // selected in the active notebook
    } cases[] = {
        {"a first start with two relative names", kStart, {"nb/a.qon", "nb/b.qon"}, {a, b}, Root()},
        {"a first start with a node after ?", kStart, {"nb/a.qon", "nb/b.qon?Intro"}, {a, b}, "Intro"},
        {"a second start from another folder", kHandOver, {"same.qon"}, {home, shellSame}, Root()},
        {"a second start with a node after ?", kHandOver, {"same.qon", "nb/a.qon?Intro"}, {home, shellSame, a}, "Intro"},
        {"a link inside a notebook", kLink, {"same.qon?Intro"}, {home, homeSame}, "Intro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        // The program runs in some third folder; the shell's is another one.
        QDir::setCurrent(dir.path());
        if (c.way == kStart) {
            QDir::setCurrent(QString::fromStdString(shell));
            QStringList arguments;
            for (const std::string& name : c.names)
                arguments << QString::fromStdString(name);
            Create(false, arguments);
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->BusyCount() == 0; }, 10000));
        } else {
            Create();
            Open(home);
            if (c.way == kHandOver)
                form->OpenParams(shell, c.names);
            else
                form->PageOpenLink(c.names.front());
        }
        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(ActiveFile(), c.files.back());
        EXPECT_EQ(SelectedTitle(), c.node);
    }
}

// A text that is no file but names a node of the active notebook selects that node, and leaves
// the recent lists alone.
TEST_F(MainFilesTest, ANodeNameAloneSelectsInTheActiveNotebook)
{
    Create();
    const std::string a = WriteBook("a.qon");
    const std::string b = WriteBook("b.qon");
    Open(a);
    Open(b);
    const std::string recent = form->FileMru().GetText();
    Open("Chapter/Section");
    EXPECT_EQ(ActiveFile(), b);
    EXPECT_EQ(SelectedTitle(), "Section");
    EXPECT_EQ(form->FileMru().GetText(), recent);
}

TEST_F(MainFilesTest, FailuresAreShownAndChangeNothingElse)
{
    Create();
    const std::string a = WriteBook("a.qon");
    Open(a + "?Intro");
    const std::string recent = form->FileMru().GetText();
    QFile junk(QString::fromStdString(Path("junk.qon")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no notebook");
    junk.close();
    prompter.Answer(vcl::mrOk);
    Open(Path("junk.qon") + "?Section");
    EXPECT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(Files(), std::vector<std::string>{a});
    EXPECT_EQ(SelectedTitle(), "Intro");
    EXPECT_EQ(form->FileMru().GetText(), recent);
    EXPECT_EQ(form->BusyCount(), 0);
}

// A name that exists but is no regular file is refused with a message when it is opened; only a
// name that does not exist starts a new notebook under it.
TEST_F(MainFilesTest, OnlyARegularFileOrAMissingNameOpensAsANotebook)
{
    Create();
    const std::string a = WriteBook("a.qon");
    Open(a + "?Intro");
    const std::string recent = form->FileMru().GetText();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Path("folder.qon"))));
    ASSERT_EQ(::mkfifo(Path("pipe.qon").c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::string message;  // empty: opens as a new notebook
    };
    const Case cases[] = {
        {"folder.qon", "フォルダはノートファイルとして開けません。\r\n"_sj},
        {"pipe.qon", "通常のファイルではないため、ノートファイルとして開けません。\r\n"_sj},
        {"new.qon", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        Pages().SetActivePageIndex(0);
        if (!c.message.empty())
            prompter.Answer(vcl::mrOk, c.message + path);
        const size_t asked = prompter.Asked().size();
        Open(path);
        if (c.message.empty()) {
            EXPECT_EQ(prompter.Asked().size(), asked);
            EXPECT_EQ(Files(), (std::vector<std::string>{a, path}));
            EXPECT_EQ(ActiveFile(), path);
            EXPECT_EQ(SelectedTitle(), Root());
            EXPECT_EQ(Top(form->FileMru()), path);
        } else {
            EXPECT_EQ(prompter.Asked().size(), asked + 1);
            EXPECT_EQ(Files(), std::vector<std::string>{a});
            EXPECT_EQ(SelectedTitle(), "Intro");
            EXPECT_EQ(form->FileMru().GetText(), recent);
        }
        EXPECT_EQ(form->BusyCount(), 0);
    }
}

// The same refusal for a folder named on the command line, which opens once the window runs.
TEST_F(MainFilesTest, AFolderOnTheCommandLineIsRefusedWithAMessage)
{
    const QString folder = dir.filePath("notes");
    ASSERT_TRUE(QDir().mkdir(folder));
    prompter.Answer(vcl::mrOk, "フォルダはノートファイルとして開けません。\r\n"_sj + win::QStringToSjis(folder));
    Create(false, {folder});
    Settle();
    EXPECT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(Pages().PageCount(), 0);
    EXPECT_EQ(form->BusyCount(), 0);
}

// A link names a notebook that is not there: nothing opens, the node part applies to the active
// notebook.
TEST_F(MainFilesTest, ALinkToAMissingNotebookAppliesItsNodeToTheActiveOne)
{
    Create();
    const std::string a = WriteBook("a.qon");
    Open(a);
    form->PageOpenLink(Path("gone.qon") + "?Section");
    EXPECT_EQ(Files(), std::vector<std::string>{a});
    EXPECT_EQ(SelectedTitle(), "Section");
    EXPECT_EQ(prompter.Asked().size(), 0u);
}

TEST_F(MainFilesTest, NotebooksOfALaterFormatAreOpenedWithAWarning)
{
    Create();
    const std::string a = WriteBook("a.qon");
    QFile file(QString::fromStdString(a));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("version=313");
    ASSERT_GE(at, 0);
    bytes.replace(at, 11, "version=314");
    file.seek(0);
    file.write(bytes);
    file.close();
    prompter.Answer(vcl::mrOk, "ver 3.20 以降で保存されたファイルです。"_sj);
    Open(a);
    EXPECT_EQ(ActiveFile(), a);
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].type, vcl::mtWarning);
}

TEST_F(MainFilesTest, TheOpenDialogOpensEveryChosenFileInOrder)
{
    Create();
    const std::string a = WriteBook("a.qon");
    const std::string b = WriteBook("b.qon");
    QString shownFolder;
    prompter.AnswerDialog<orrelin::TOpenNotebookDialog>([&](orrelin::TOpenNotebookDialog& d) {
        shownFolder = d.Dialog().directory().absolutePath();
        d.Dialog().selectNameFilter(d.Dialog().nameFilters().value(1));
        d.Dialog().selectFile("\"b.qon\" \"a.qon\"");
        return vcl::mrOk;
    });
    EXPECT_TRUE(form->OpenFileDialog(dir.path().toStdString()));
    EXPECT_EQ(shownFolder, dir.path());
    EXPECT_EQ(Files(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(form->Settings().FilterIndex, 2);

    // A folder entry opens the dialog there; cancelled, nothing opens.
    form->MenuRecentDirMru().Add(Path("sub"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("sub"))));
    prompter.AnswerDialog<orrelin::TOpenNotebookDialog>([&](orrelin::TOpenNotebookDialog& d) {
        shownFolder = d.Dialog().directory().absolutePath();
        return vcl::mrCancel;
    });
    form->RecentDirClick(form->MenuRecentDirMru().ActionList().Actions(0));
    EXPECT_EQ(shownFolder.toStdString(), Path("sub"));
    EXPECT_EQ(Pages().PageCount(), 2);
}

// The open dialog as the user sees it: sizes in the program's locale, a folder's kind and every
// date in Japanese, whatever the desktop's language, and the size, kind and date columns wide
// enough for what they show.
TEST_F(MainFilesTest, TheOpenDialogListsSizesKindsAndDatesInJapaneseInColumnsWideEnough)
{
    // The program's locale, as its start sets it; the environment's stays what the test runs in.
    const vcl::TJapaneseUi japanese;
    Create();
    const std::string a = WriteBook("a.qon");
    for (const auto& [name, size] : {std::pair{"small.txt", 512}, std::pair{"big.txt", 3000}}) {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
    }
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("sub"))));
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6));
    for (const std::string& entry : {a, Path("sub")}) {
        const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        ASSERT_EQ(::utime(entry.c_str(), &times), 0) << entry;
    }
    std::vector<std::vector<QString>> rows;
    bool wideEnough = true;
    std::string narrow;
    prompter.AnswerDialog<orrelin::TOpenNotebookDialog>([&](orrelin::TOpenNotebookDialog& d) {
        QFileDialog& dialog = d.Dialog();
        dialog.setNameFilter(QStringLiteral("*"));
        dialog.show();
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        EXPECT_NE(list, nullptr);
        if (!list)
            return vcl::mrCancel;
        const QAbstractItemModel& model = *list->model();
        for (int i = 0; i < 200 && model.rowCount(list->rootIndex()) < 2; ++i)
            QTest::qWait(10);
        QTest::qWait(50);
        testsupport::Settle();
        for (int row = 0; row < model.rowCount(list->rootIndex()); ++row) {
            std::vector<QString> texts;
            for (int column = 0; column < 4; ++column) {
                const QModelIndex cell = model.index(row, column, list->rootIndex());
                texts.push_back(cell.data().toString());
                if (column > 0 && list->header()->sectionSize(column) < list->fontMetrics().horizontalAdvance(texts.back()) + 6) {
                    wideEnough = false;
                    narrow += texts.back().toStdString() + " ";
                }
            }
            rows.push_back(texts);
        }
        dialog.hide();
        return vcl::mrCancel;
    });
    form->OpenFileDialog(dir.path().toStdString());

    const auto row = [&](const char* name) {
        for (const std::vector<QString>& texts : rows)
            if (texts[0] == QString::fromUtf8(name))
                return texts;
        ADD_FAILURE() << name << " is not listed";
        return std::vector<QString>(4);
    };
    const QLocale program(QLocale::Japanese, QLocale::Japan);
    EXPECT_EQ(row("small.txt")[1].toStdString(), "512 バイト");
    EXPECT_EQ(row("big.txt")[1], program.formattedDataSize(3000));
    EXPECT_EQ(row("a.qon")[1], program.formattedDataSize(QFileInfo(QString::fromStdString(a)).size()));
    EXPECT_EQ(row("sub")[1], QString());
    EXPECT_EQ(row("sub")[2].toStdString(), "フォルダー");
    for (const char* name : {"sub", "a.qon"})
        EXPECT_EQ(row(name)[3].toStdString(), "2026/03/04 05:06") << name;
    EXPECT_TRUE(wideEnough) << "cut: " << narrow;
}

TEST(OpenNotebookDialogTest, FiltersShowTheirPatternsOnce)
{
    EXPECT_EQ(orrelin::NameFiltersOf("ノートファイル(*.qon)|*.qon|すべてのファイル(*.*)|*.*"_sj),
              (QStringList{QString::fromUtf8("ノートファイル(*.qon)"), QString::fromUtf8("すべてのファイル(*)")}));
    EXPECT_EQ(orrelin::NameFiltersOf("ユーザー定義(*.txt;*.qon)|*.txt;*.qon|x|*.x|dangling"_sj),
              (QStringList{QString::fromUtf8("ユーザー定義(*.txt *.qon)"), "x(*.x)"}));
}

TEST_F(MainFilesTest, RecentEntriesAndTabListsOpenAndActivate)
{
    Create();
    const std::string a = WriteBook("a.qon");
    const std::string b = WriteBook("b.qon");
    Open(a);
    Open(b);
    // The newest file heads the list; its entry reopens it.
    vcl::TStringList newestFirst;
    newestFirst.Add(b);
    newestFirst.Add(a);
    ASSERT_EQ(form->FileMru().GetText(), newestFirst.CommaText());
    Pages().DeletePage(1);
    QTest::qWait(0);
    ASSERT_TRUE(form->FileMru().ActionList().Actions(0)->Execute());
    EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));

    // The tab list: the entry's position is the tab's.
    form->FileTabMru().Add(a);
    form->FileTabMru().Add(b);
    ASSERT_TRUE(form->FileTabMru().ActionList().Actions(0)->Execute());
    EXPECT_EQ(ActiveFile(), a);

    // The tab popup's page submenu lists the tabs, the active one checked, and activates them.
    QMenu* popup = form->PagesPopup().Menu();
    ASSERT_EQ(Pages().PopupMenu(), popup);
    popup->popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QMenu* pagesMenu = popup->actions().value(0) ? popup->actions().value(0)->menu() : nullptr;
    ASSERT_NE(pagesMenu, nullptr);
    popup->setActiveAction(popup->actions().value(0));
    QTest::keyClick(popup, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pagesMenu));
    ASSERT_EQ(pagesMenu->actions().size(), 2);
    EXPECT_EQ(pagesMenu->actions()[0]->text(), "&1 " + win::SjisToQString(a));
    EXPECT_EQ(pagesMenu->actions()[1]->text(), "&2 " + win::SjisToQString(b));
    EXPECT_TRUE(pagesMenu->actions()[0]->isChecked());
    EXPECT_FALSE(pagesMenu->actions()[1]->isChecked());
    pagesMenu->actions()[1]->trigger();
    popup->close();
    EXPECT_EQ(ActiveFile(), b);
}

// The first notebook's page is made while the file tabs are still hidden; its tree still takes
// the width of the tree settings (130 pixels), at any window size, with its heading whole.
TEST_F(MainFilesTest, TheFirstNotebooksTreeTakesTheSettingsWidthAtAnyWindowSize)
{
    const std::string a = WriteBook("a.qon");
    for (const int windowWidth : {700, 1000}) {
        Create();
        form->resize(windowWidth, 600);
        Settle();
        Open(a);
        Settle();
        TfraPage& page = *form->ActivePage();
        const int tree = page.GetSize(TfraPage::kSizeTreeWidth);
        EXPECT_GE(tree, form->Pages()->TreeSettings().Width) << windowWidth;
        EXPECT_LT(tree, page.width() / 2) << windowWidth;
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (label->text().trimmed() == QString::fromUtf8("すべてのノード")) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << "the heading is clipped at " << windowWidth;
            }
        }
        form.reset();
    }
}

// What the window shows whenever a part of it is drawn: whether it was drawn before any notebook
// began to load, and the status text and cursor it was drawn with while one loaded.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(TfrmOrrelin& window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool drawnBeforeLoading = false;
    std::vector<std::string> busyTexts;
    bool waitCursorWhileBusy = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !widget || widget->window() != &window_)
            return false;
        if (window_.Pages() && window_.Pages()->PageCount() == 0)
            drawnBeforeLoading = true;
        if (window_.BusyCount() > 0 && widget == window_.StatusBar()) {
            busyTexts.push_back(window_.SimpleText());
            const QCursor* cursor = QApplication::overrideCursor();
            waitCursorWhileBusy = cursor && cursor->shape() == Qt::WaitCursor;
        }
        return false;
    }

private:
    TfrmOrrelin& window_;
};

// A notebook named on the command line loads once the window is on the screen, drawn, and it
// loads under the busy state, which the first paint already shows: the user never looks at an
// undrawn window while a large one loads. It is read while the window is built, and opens whole,
// at the node the argument names.
TEST_F(MainFilesTest, TheWindowIsDrawnBeforeTheStartFilesLoadUnderTheBusyState)
{
    const std::string a = WriteBook("a.qon");
    form = std::make_unique<TfrmOrrelin>(Path("Orrelin.ini"));
    PaintWatch watch(*form);
    form->FormCreate({QString::fromStdString(a + "?Chapter/Section")});
    for (int i = 0; i < 250 && Files().empty(); ++i)
        QTest::qWait(20);
    ASSERT_EQ(Files(), (std::vector<std::string>{a}));
    EXPECT_EQ(SelectedTitle(), "Section");
    ASSERT_NE(form->ActiveNoteSheet(), nullptr);
    ASSERT_NE(form->ActiveNoteSheet()->Node(), nullptr);
    EXPECT_EQ(form->ActiveNoteSheet()->Node()->Body.Text(), SectionBody());
    EXPECT_EQ(form->ActivePage()->Tree()->Items().Count(), 7);
    EXPECT_TRUE(watch.drawnBeforeLoading);
    EXPECT_NE(std::find(watch.busyTexts.begin(), watch.busyTexts.end(), "読込中..."_sj), watch.busyTexts.end());
    EXPECT_TRUE(watch.waitCursorWhileBusy);
    EXPECT_EQ(form->BusyCount(), 0);
}

// The next start reopens the notebooks of the last exit: the session's tabs, the active one, and
// each notebook's last node; lines of files that are gone are passed over with one message.
TEST_F(MainFilesTest, ARestartReopensTheLastSession)
{
    const std::string a = WriteBook("a.qon");
    const std::string b = WriteBook("b.qon");
    {
        orrelin::T_IniFile settings(nullptr, Path("Orrelin.ini"));
        settings.Load();
        settings.SysOptions.Include(orrelin::TSysOption::eSYS_FILERELOAD);
        orrelin::R_SessionLine line;
        line.FileName = a;
        line.Notes = "02";  // a node tab of Section
        settings.FilesExit.Add(orrelin::SessionLineText(line));
        line.FileName = Path("gone.qon");
        line.Notes = "";
        settings.FilesExit.Add(orrelin::SessionLineText(line));
        line.FileName = b;
        line.ActivePage = true;
        settings.FilesExit.Add(orrelin::SessionLineText(line));
        // b had no node tab; its last node was Intro.
        orrelin::T_LastNodeList lastNodes;
        lastNodes.Update(2, a);
        lastNodes.Update(4, b);
        lastNodes.Update(1, Path("gone.qon"));
        settings.LastNode = lastNodes.GetText();
        settings.Save();
    }
    prompter.Answer(vcl::mrOk, "gone.qon");
    Create();
    Settle();
    EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(ActiveFile(), b);
    EXPECT_EQ(SelectedTitle(*Pages().GetPage(0)), "Section");
    EXPECT_EQ(SelectedTitle(*Pages().GetPage(1)), "Intro");
    EXPECT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(form->BusyCount(), 0);
}

// The notebook tab that was active at exit is active again after the next start, also when the
// exit asked about the changes of other notebooks (each question shows its notebook's tab).
TEST_F(MainFilesTest, TheTabActiveAtExitIsActiveAgainAfterARestart)
{
    const std::vector<std::string> books = {WriteBook("a.qon"), WriteBook("b.qon"), WriteBook("c.qon")};
    const struct {
        const char* name;
        std::vector<bool> modified;
        int active;
    } cases[] = {
        {"nothing changed, the middle one", {false, false, false}, 1},
        {"nothing changed, the first one", {false, false, false}, 0},
        {"the others changed and saved at exit", {true, false, true}, 1},
        {"the active one changed", {false, true, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        QFile::remove(dir.filePath(QStringLiteral("Orrelin.ini")));
        {
            orrelin::T_IniFile settings(nullptr, Path("Orrelin.ini"));
            settings.Load();
            settings.SysOptions.Include(orrelin::TSysOption::eSYS_FILERELOAD);
            settings.Save();
        }
        Create();
        Settle();
        for (const std::string& book : books)
            Open(book);
        for (size_t i = 0; i < books.size(); ++i) {
            if (!c.modified[i])
                continue;
            Pages().GetPage(static_cast<int>(i))->MarkModified();
            prompter.Answer(vcl::mrYes, vcl::ExtractFileName(books[i]) + " の変更を保存しますか？"_sj);
        }
        Pages().SetActivePageIndex(c.active);
        ASSERT_TRUE(form->close());

        form.reset();
        Create();
        Settle();
        EXPECT_EQ(Files(), books);
        EXPECT_EQ(ActiveFile(), books[static_cast<size_t>(c.active)]);
    }
}

// Reopening the last session while notebooks are open asks first: Cancel stops, No keeps them.
TEST_F(MainFilesTest, ReopeningTheLastSessionAsksAboutOpenNotebooks)
{
    Create();
    const std::string a = WriteBook("a.qon");
    const std::string b = WriteBook("b.qon");
    orrelin::R_SessionLine line;
    line.FileName = b;
    line.ActivePage = true;
    form->Settings().FilesExit.Clear();
    form->Settings().FilesExit.Add(orrelin::SessionLineText(line));
    Open(a);
    prompter.Answer(vcl::mrCancel, "オープン中のファイルを閉じますか？"_sj);
    form->WMLoadExit();
    EXPECT_EQ(Files(), std::vector<std::string>{a});
    prompter.Answer(vcl::mrNo, "オープン中のファイルを閉じますか？"_sj);
    form->WMLoadExit();
    EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(ActiveFile(), b);
    EXPECT_EQ(form->BusyCount(), 0);
}

TEST_F(MainFilesTest, WithoutTheOptionTheLastSessionStaysClosed)
{
    const std::string a = WriteBook("a.qon");
    {
        orrelin::T_IniFile settings(nullptr, Path("Orrelin.ini"));
        settings.Load();
        settings.SysOptions.Exclude(orrelin::TSysOption::eSYS_FILERELOAD);
        orrelin::R_SessionLine line;
        line.FileName = a;
        line.ActivePage = true;
        settings.FilesExit.Add(orrelin::SessionLineText(line));
        settings.Save();
    }
    Create();
    Settle();
    EXPECT_EQ(Pages().PageCount(), 0);
}

TEST_F(MainFilesTest, RecentListsComeBackFromTheSettings)
{
    const std::string a = WriteBook("a.qon");
    Create();
    Open(a);
    form->Settings().Save();
    form.reset();
    Create();
    EXPECT_EQ(Top(form->FileMru()), a);
    EXPECT_EQ(Top(form->MenuRecentDirMru()), dir.path().toStdString());
    EXPECT_EQ(Top(form->PopupRecentDirMru()), dir.path().toStdString());
}

TEST_F(MainFilesTest, WikiFilesGoToTheSettingsFolderOnce)
{
    QFile mine(QString::fromStdString(Path("wiki.css")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    Create();
    EXPECT_EQ(win::ReadFileBytes(Path("wiki.css")), "mine");
    EXPECT_EQ(win::ReadFileBytes(Path("wiki.template")), orrelin::WikiTemplateText());
    for (const char* placeholder : {"%CSSFILE%", "%CSSTEXT%", "%TITLE%", "%BODY%", "charset=shift_jis"})
        EXPECT_NE(orrelin::WikiTemplateText().find(placeholder), std::string::npos) << placeholder;
    // A folder that cannot take them is no failure of the start-up.
    EXPECT_FALSE(orrelin::WriteWikiFiles(Path("no/such/folder")));
    EXPECT_FALSE(win::FileExists(Path("no/such/folder/wiki.css")));
}

} // namespace
