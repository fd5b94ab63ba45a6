// Attaching files and opening attachments with a program the user chooses, driven through the
// main window's actions. Programs started here are a small script of the test's own, offered by a
// desktop entry in a data folder of the test's own.
#include "app/MainWindowFixture.h"
#include "app/OpenNotebookDialog.h"

#include "myVCL/ui/InputQueryEx.h"
#include "myVCL/ui/SysUtils.h"

#include "dialogs/OpenWith.h"
#include "pages/AttachListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// Sets an environment variable while it lives.
class EnvScope {
public:
    EnvScope(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvScope()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

class MainAttachCommandsTest : public testsupport::MainWindowTest {
protected:
    void WriteFile(const std::string& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(path)).path()));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (permissions.toInt() != 0) {
            ASSERT_TRUE(file.setPermissions(permissions));
        }
    }
    static std::string FileText(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // A notebook "book.qon" with the plain-text node A, open, with A in the active tab.
    T_NoteSheet& OpenBook()
    {
        testsupport::TestNotebook book;
        book.Add(book.root, "A", T_TreeNode::kDocTxt, "A\r\n");
        book.SaveTo(Path("book.qon"));
        OpenNotebook(Path("book.qon"));
        return ShowNode("A");
    }
    static std::vector<std::string> Names(const T_TreeNode& node)
    {
        std::vector<std::string> names;
        for (const R_Attach& attach : node.Attachments)
            names.push_back(attach.FileName);
        return names;
    }
    // Attachment `name` written and attached to the node of `sheet`, focused in its list.
    void AttachAndFocus(T_NoteSheet& sheet, const std::string& name, const QByteArray& bytes)
    {
        WriteFile(Path(name), bytes);
        form.ActivePage()->AttachFile(Path(name));
        Settle();
        T_AttachListView* list = sheet.AttachList();
        ASSERT_NE(list, nullptr);
        list->setFocus();
        list->setCurrentRow(0);
        Settle();
    }
    // A desktop of the test's own: the data folders hold the entry of a recording script, which
    // writes its arguments to `Recorded()` and, once the test lets it, appends a line to the file
    // it was given. The system's folders stay behind ours for the MIME database, and their
    // applications are listed but never started.
    void InstallRecorder()
    {
        const std::string script = Path("bin dir/record");
        const std::string out = Recorded();
        WriteFile(script,
                  QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") + out.c_str() + ".tmp'\nmv '" + out.c_str() +
                      ".tmp' '" + out.c_str() + "'\n" + "i=0\nwhile [ ! -e '" + Path("go").c_str() +
                      "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\necho edited >> \"$2\"\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray exec = "\"" + QByteArray::fromStdString(script) + "\" --from-entry %f";
        WriteFile(Path("data/applications/orrelin-test-recorder.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Recorder\nName[ja]=記録係\nExec=" + exec +
                      "\nMimeType=text/plain;\n");
        WriteFile(Path("data/applications/orrelin-test-viewer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=" + exec + "\nMimeType=image/png;\n");
        WriteFile(Path("data/applications/orrelin-test-quiet.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Quiet\nExec=" + exec +
                      "\nMimeType=text/plain;\nNoDisplay=true\n");
    }
    std::string Recorded() const { return Path("recorded"); }
    // The chooser's next showing: its listed names are kept, and Recorder is chosen with OK.
    void ChooseRecorder(QStringList& listed)
    {
        prompter.AnswerDialog<TfrmOpenWith>([&listed](TfrmOpenWith& d) {
            EXPECT_EQ(d.Caption(), "プログラムから開く"_sj);
            for (int i = 0; i < d.lstApps->count(); ++i)
                listed << d.lstApps->item(i)->text();
            const QList<QListWidgetItem*> mine = d.lstApps->findItems(QString::fromUtf8("記録係"), Qt::MatchExactly);
            if (mine.size() != 1)
                return vcl::mrCancel;
            d.lstApps->setCurrentItem(mine.front());
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            return d.result();
        });
    }

    EnvScope dataHome{"XDG_DATA_HOME", QByteArray::fromStdString(Path("data"))};
    EnvScope dataDirs{"XDG_DATA_DIRS", QByteArray::fromStdString(Path("sys")) + ":" +
                                           (qEnvironmentVariableIsEmpty("XDG_DATA_DIRS")
                                                ? QByteArray("/usr/local/share:/usr/share")
                                                : qgetenv("XDG_DATA_DIRS"))};
    EnvScope language{"LC_ALL", "ja_JP.UTF-8"};
};

TEST_F(MainAttachCommandsTest, AttachingAsksForFilesBesideTheNotebookAndAttachesEveryOneChosen)
{
    T_NoteSheet& sheet = OpenBook();
    WriteFile(Path("b.txt"), "b");
    WriteFile(Path("a.txt"), "a");
    QString shownFolder;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QStringList types;
    QList<QUrl> places;
    prompter.AnswerDialog<TOpenNotebookDialog>([&](TOpenNotebookDialog& d) {
        shownFolder = d.Dialog().directory().absolutePath();
        mode = d.Dialog().fileMode();
        types = d.Dialog().nameFilters();
        places = d.Dialog().sidebarUrls();
        d.Dialog().selectFile("\"b.txt\" \"a.txt\"");
        return vcl::mrOk;
    });
    ASSERT_TRUE(Enabled("acEditAttach"));
    Execute("acEditAttach");
    Settle();
    EXPECT_EQ(prompter.Pending(), 0);
    ASSERT_FALSE(prompter.Asked().empty());
    EXPECT_EQ(prompter.Asked().back().text, "添付ファイルの選択"_sj);
    EXPECT_EQ(shownFolder, dir.path());
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    // Any file may be attached, and the usual places are at hand.
    EXPECT_EQ(types, QStringList{win::SjisToQString("すべてのファイル(*)"_sj)});
    EXPECT_EQ(places, UsualPlaces());
    EXPECT_TRUE(places.contains(QUrl::fromLocalFile(QDir::homePath())));
    EXPECT_EQ(Names(*sheet.Node()), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(form.ActivePage()->Modified());

    // Cancel attaches nothing.
    prompter.AnswerDialog<TOpenNotebookDialog>([](TOpenNotebookDialog&) { return vcl::mrCancel; });
    Execute("acEditAttach");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(Names(*sheet.Node()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A file over the limit chosen in the dialog is refused with a message that names it and the
// limit; the notebook can still be saved.
TEST_F(MainAttachCommandsTest, AFileTooLargeChosenToAttachIsRefusedWithTheLimit)
{
    T_NoteSheet& sheet = OpenBook();
    {
        QFile big(QString::fromStdString(Path("big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64{kMaxRecordSize} + 1));  // sparse: no 16 MB written
    }
    prompter.AnswerDialog<TOpenNotebookDialog>([&](TOpenNotebookDialog& d) {
        d.Dialog().selectFile("big.bin");
        return vcl::mrOk;
    });
    prompter.Answer(vcl::mrOk, "big.bin（16,777,216 バイト）\r\n添付できるのは1ファイル16,777,215バイトまでです。"_sj);
    Action("acEditAttach").QtAction()->trigger();  // as the menu does
    Settle();
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_TRUE(sheet.Node()->Attachments.empty());
}

TEST_F(MainAttachCommandsTest, EditingWithAProgramStartsTheChosenApplicationOnTheWatchedEditCopy)
{
    InstallRecorder();
    T_NoteSheet& sheet = OpenBook();
    AttachAndFocus(sheet, "memo.txt", "memo\n");
    ASSERT_TRUE(Enabled("acAttachEditAs"));
    QStringList listed;
    ChooseRecorder(listed);
    Execute("acAttachEditAs");
    EXPECT_EQ(prompter.Pending(), 0);
    // Applications for the file's type in the user's language; none for other types, none
    // hidden from menus.
    EXPECT_TRUE(listed.contains(QString::fromUtf8("記録係")));
    EXPECT_FALSE(listed.contains("Picture Viewer"));
    EXPECT_FALSE(listed.contains("Quiet"));

    const R_Attach& attach = sheet.Node()->Attachments.at(0);
    ASSERT_FALSE(attach.EditFile.empty());
    EXPECT_EQ(FileText(attach.EditFile), "memo\n");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(Recorded())), 20000);
    EXPECT_EQ(FileText(Recorded()), "--from-entry\n" + attach.EditFile + "\n");

    // What the program writes into the copy is seen by the watch and taken back.
    WriteFile(Path("go"), "");
    QTRY_VERIFY_WITH_TIMEOUT(attach.Flag != 0, 20000);
    TfraPage& page = *form.ActivePage();
    page.TakeBackEditCopies(sheet.Node(), true);
    ASSERT_EQ(attach.Number & R_Attach::kStateMask, R_Attach::kInWorkFile);
    EXPECT_EQ(FileText(T_NoteFile::AttachmentWorkFileName(page.GetWorkFolder(), attach.Number & R_Attach::kNumberMask)),
              "memo\nedited\n");
}

class AttachMenuTest : public MainAttachCommandsTest {
protected:
    // memo.txt and list.txt attached to A, shown in its list.
    T_AttachListView& ListOfTwo()
    {
        T_NoteSheet& sheet = OpenBook();
        for (const char* name : {"memo.txt", "list.txt"}) {
            WriteFile(Path(name), name);
            form.ActivePage()->AttachFile(Path(name));
        }
        Settle();
        EXPECT_NE(sheet.AttachList(), nullptr);
        return *sheet.AttachList();
    }
    static QPoint RowCentre(T_AttachListView& list, int row) { return list.visualItemRect(list.item(row)).center(); }
    // The menu the right button opens at `at` in the list: its entries as "caption" or
    // "caption (disabled)", in order.
    std::vector<std::string> RightClick(T_AttachListView& list, QPoint at)
    {
        // The press selects and focuses; the window system then asks for the context menu.
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at);
        if (!QApplication::activePopupWidget()) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
            QApplication::sendEvent(list.viewport(), &event);
        }
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return {"(no menu)"};
        std::vector<std::string> entries;
        for (const QAction* action : menu->actions())
            entries.push_back(win::QStringToSjis(action->text()) + (action->isEnabled() ? "" : " (disabled)"));
        return entries;
    }
    void CloseMenu()
    {
        if (menu)
            menu->close();
        Settle();
    }

    QMenu* menu = nullptr;
};

TEST_F(AttachMenuTest, TheRightButtonOpensTheFamilysCommandsEnabledByTheSelection)
{
    T_AttachListView& list = ListOfTwo();
    const struct {
        const char* step;
        std::function<QPoint()> clickAt;  // after which the right button goes down there
        std::vector<std::string> entries;
    } cases[] = {
        {"one row",
         [&] { return RowCentre(list, 1); },
         {"編集(&E)"_sj, "プログラムで編集(&B)..."_sj, "移動/コピー(&M)..."_sj, "開く(&O)"_sj, "名前の変更(&R)..."_sj,
          "名前を付けて保存(&A)..."_sj, "", "削除(&D)"_sj}},
        {"two rows",
         [&] {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(list, 0));
             return RowCentre(list, 1);
         },
         {"編集(&E)"_sj, "プログラムで編集(&B)... (disabled)"_sj, "移動/コピー(&M)..."_sj, "開く(&O)"_sj,
          "名前の変更(&R)..."_sj, "名前を付けて保存(&A)..."_sj, "", "削除(&D)"_sj}},
        {"no row",
         [&] { return QPoint(list.viewport()->width() - 2, list.viewport()->height() - 2); },
         {"編集(&E) (disabled)"_sj, "プログラムで編集(&B)... (disabled)"_sj, "移動/コピー(&M)... (disabled)"_sj,
          "開く(&O) (disabled)"_sj, "名前の変更(&R)... (disabled)"_sj, "名前を付けて保存(&A)... (disabled)"_sj, "",
          "削除(&D) (disabled)"_sj}},
    };
    for (const auto& c : cases) {
        const QPoint at = c.clickAt();
        EXPECT_EQ(RightClick(list, at), c.entries) << c.step;
        CloseMenu();
    }
}

TEST_F(AttachMenuTest, ACommandChosenInTheMenuActsOnTheRowClicked)
{
    T_AttachListView& list = ListOfTwo();
    ASSERT_EQ(Names(*form.ActiveNoteSheet()->Node()), (std::vector<std::string>{"list.txt", "memo.txt"}));
    ASSERT_EQ(RightClick(list, RowCentre(list, 1)).size(), 8u);
    ASSERT_NE(menu, nullptr);
    QAction* rename = nullptr;
    for (QAction* action : menu->actions())
        if (win::QStringToSjis(action->text()) == "名前の変更(&R)..."_sj)
            rename = action;
    ASSERT_NE(rename, nullptr);
    std::string offered;
    prompter.AnswerDialog<TfrmInputQueryEx>([&](TfrmInputQueryEx& d) {
        offered = win::QStringToSjis(d.cmbInput->currentText());
        d.cmbInput->setEditText(QStringLiteral("note.txt"));
        d.btnOk->click();
        return d.result();
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rename).center());
    Settle();
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(offered, "memo.txt");
    EXPECT_EQ(Names(*form.ActiveNoteSheet()->Node()), (std::vector<std::string>{"list.txt", "note.txt"}));
}

// 削除 in the menu asks, and Yes deletes the attachment of the row clicked.
TEST_F(AttachMenuTest, DeleteInTheMenuAsksAndDeletesTheRowClicked)
{
    T_AttachListView& list = ListOfTwo();
    ASSERT_EQ(RightClick(list, RowCentre(list, 1)).size(), 8u);
    ASSERT_NE(menu, nullptr);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (win::QStringToSjis(action->text()) == "削除(&D)"_sj)
            remove = action;
    ASSERT_NE(remove, nullptr);
    prompter.Answer(vcl::mrYes, "選択ファイルを削除しますか？"_sj);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
    Settle();
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(Names(*form.ActiveNoteSheet()->Node()), std::vector<std::string>{"list.txt"});
}

// A node with many attachments shows them all in its list, over several rows, while the list
// takes no more than a third of the tab.
TEST_F(MainAttachCommandsTest, TheListGrowsToShowEveryAttachment)
{
    T_NoteSheet& sheet = OpenBook();
    for (int i = 0; i < 12; ++i) {
        const std::string name = "attachment-with-a-long-name-" + std::to_string(i) + ".txt";
        WriteFile(Path(name), "x");
        form.ActivePage()->AttachFile(Path(name));
    }
    Settle();
    T_AttachListView* list = sheet.AttachList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 12);
    const QRect shown = list->viewport()->rect();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(shown.contains(list->visualItemRect(list->item(i)))) << "row " << i << " is out of sight";
    EXPECT_GT(list->visualItemRect(list->item(11)).top(), list->visualItemRect(list->item(0)).top()) << "one row only";
    EXPECT_LE(list->height(), sheet.height() / 3);
}

// A desktop entry attached to a node would start its command if the desktop opened it; opened
// as a file, it goes to the program the user picks.
TEST_F(MainAttachCommandsTest, ARunnableAttachmentOpenedAsAFileGoesToTheChosenProgram)
{
    InstallRecorder();
    WriteFile(Path("go"), "");
    T_NoteSheet& sheet = OpenBook();
    AttachAndFocus(sheet, "tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n");
    ASSERT_TRUE(Enabled("acAttachOpen"));
    prompter.Answer(vcl::mrYes, "実行できるファイルです"_sj);
    QStringList listed;
    ChooseRecorder(listed);
    Execute("acAttachOpen");
    EXPECT_EQ(prompter.Pending(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(Recorded())), 20000);
    const std::string recorded = FileText(Recorded());
    EXPECT_EQ(recorded.rfind("--from-entry\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("/Attach/Safe/tool"), std::string::npos) << recorded;
}

} // namespace
