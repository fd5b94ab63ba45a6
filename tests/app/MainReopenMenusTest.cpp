// The recent files and folders as the user reaches them: ファイル > 開き直す and its folder
// submenu through the menu bar's keys, the Open button's drop-down and 開く選択..., the lists
// kept in the settings, and テキスト インポート with no notebook open.
#include "MainWindowFixture.h"

#include "app/OpenNotebookDialog.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ui/ToolBar.h"
#include "storage/IniFile.h"
#include "storage/ui/FileDlg.h"
#include "storage/ui/Import.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

using orrelin::TfrmOrrelin;
using win::literals::operator""_sj;

// The window started on settings that already hold recent files and folders.
class MainReopenMenusTest : public testsupport::EditorWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("fav1"))));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("fav2"))));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("old"))));
        QFile ini(QString::fromStdString(Path("Orrelin.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The menus show the paths whole however long the temporary folder's name is.
        ini.write(("[Main]\r\nFavoDirs=" + Path("fav1") + "," + Path("fav2") + "\r\nDirHist=" + Path("old") +
                   "\r\nMruMaxCaptionLen=1000\r\n").c_str());
        ini.close();
        // The store read its file when the window was made, before the file above existed.
        form.Settings().Rename(Path("Orrelin.ini"), true);
        EditorWindowTest::SetUp();
    }

    std::string WriteBook(const std::string& name)
    {
        return EditorWindowTest::WriteBook(name, {{"child", orrelin::T_TreeNode::kDocTxt, "text"}});
    }
    // The Open dialog, when it comes, is cancelled; `shownFolder` takes the folder it showed.
    void AnswerOpenDialog(QString& shownFolder)
    {
        prompter.AnswerDialog<orrelin::TOpenNotebookDialog>([&shownFolder](orrelin::TOpenNotebookDialog& d) {
            shownFolder = d.Dialog().directory().absolutePath();
            return vcl::mrCancel;
        });
    }
    // The texts a menu shows, as they are when it opens ("-" for a separator).
    static std::vector<std::string> Texts(QMenu* menu)
    {
        std::vector<std::string> texts;
        for (QAction* action : menu->actions())
            if (action->isVisible())
                texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return texts;
    }
    QMenu* MenuOf(QMenu* parent, const char* captionUtf8)
    {
        for (QAction* action : parent->actions())
            if (action->text() == QString::fromUtf8(captionUtf8))
                return action->menu();
        return nullptr;
    }
    QMenu* FileMenu()
    {
        for (QAction* action : form.menuBar()->actions())
            if (action->text() == QStringLiteral("ファイル(&F)"))
                return action->menu();
        return nullptr;
    }
    // Alt+F and then the keys given, one menu deeper each, as a user opens a submenu.
    QMenu* OpenFromMenuBar(std::initializer_list<std::pair<Qt::Key, const char*>> path)
    {
        QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
        Settle();
        QMenu* menu = FileMenu();
        if (!menu || !menu->isVisible())
            return nullptr;
        for (const auto& [key, caption] : path) {
            QTest::keyClick(menu, key);
            Settle();
            menu = MenuOf(menu, caption);
            if (!menu || !menu->isVisible())
                return nullptr;
        }
        return menu;
    }
    void CloseMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        Settle();
    }
    QToolButton* OpenButton()
    {
        vcl::TToolButton* button = form.FindToolButton(Action("acFileOpen"));
        return button ? button->Widget() : nullptr;
    }
};

TEST_F(MainReopenMenusTest, ReopenListsTheRecentFilesNewestFirstAndOpensTheOneTyped)
{
    const std::string a = WriteBook("a.qon");
    const std::string b = WriteBook("b.qon");
    form.OpenFileSpec(a, false, false);
    form.OpenFileSpec(b, false, false);
    ASSERT_TRUE(form.ClosePages(TfrmOrrelin::kCloseAll, false));
    Settle();

    QMenu* reopen = OpenFromMenuBar({{Qt::Key_R, "開き直す(&R)"}});
    ASSERT_NE(reopen, nullptr) << "ファイル > 開き直す opens from the keyboard";
    EXPECT_EQ(Texts(reopen), (std::vector<std::string>{"ディレクトリ(&D)", "-", "&1 " + b, "&2 " + a}));
    QTest::keyClick(reopen, Qt::Key_2);
    Settle();
    ASSERT_NE(form.ActivePage(), nullptr);
    EXPECT_EQ(form.ActivePage()->FileName, a);
    EXPECT_FALSE(reopen->isVisible());

    // The file reopened heads the list, and the list outlives the window.
    reopen = OpenFromMenuBar({{Qt::Key_R, "開き直す(&R)"}});
    ASSERT_NE(reopen, nullptr);
    EXPECT_EQ(Texts(reopen), (std::vector<std::string>{"ディレクトリ(&D)", "-", "&1 " + a, "&2 " + b}));
    CloseMenus();
    form.close();
    orrelin::T_IniFile stored(nullptr, Path("Orrelin.ini"));
    stored.Load();
    vcl::TStringList newestFirst;
    newestFirst.Add(a);
    newestFirst.Add(b);
    EXPECT_EQ(stored.FileHist, newestFirst.CommaText());
}

TEST_F(MainReopenMenusTest, SavingUnderANewNameMakesItTheNewestRecentFile)
{
    form.OpenFileSpec(WriteBook("a.qon"), false, false);
    ASSERT_NE(form.ActivePage(), nullptr);
    ASSERT_TRUE(form.SavePage(form.Pages()->GetActivePageIndex(), false, Path("copy.qon")));
    QMenu* reopen = OpenFromMenuBar({{Qt::Key_R, "開き直す(&R)"}});
    ASSERT_NE(reopen, nullptr);
    EXPECT_EQ(Texts(reopen), (std::vector<std::string>{"ディレクトリ(&D)", "-", "&1 " + Path("copy.qon"), "&2 " + Path("a.qon")}));
    CloseMenus();
}

// The favourite folders (lettered) come first, the recent ones (numbered) after a separator;
// a folder entry opens the Open dialog in that folder.
TEST_F(MainReopenMenusTest, FolderEntriesListFavouritesThenRecentAndOpenTheDialogThere)
{
    const std::string a = WriteBook("sub/a.qon");
    form.OpenFileSpec(a, false, false);
    const std::vector<std::string> expected{"&A " + Path("fav1"), "&B " + Path("fav2"), "-", "&1 " + Path("sub"),
                                            "&2 " + Path("old")};

    QMenu* folders = OpenFromMenuBar({{Qt::Key_R, "開き直す(&R)"}, {Qt::Key_D, "ディレクトリ(&D)"}});
    ASSERT_NE(folders, nullptr) << "ファイル > 開き直す > ディレクトリ opens from the keyboard";
    EXPECT_EQ(Texts(folders), expected);

    QString shownFolder;
    AnswerOpenDialog(shownFolder);
    QTest::keyClick(folders, Qt::Key_B);
    Settle();
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(shownFolder.toStdString(), Path("fav2"));

    // The Open button's drop-down lists the same folders.
    QToolButton* button = OpenButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_EQ(button->menu(), form.DirPopup().Menu());
    emit button->menu()->aboutToShow();
    EXPECT_EQ(Texts(button->menu()), expected);
}

// 開く選択... drops the Open button's menu down below the button; the menu's entries open the
// dialog in their folder. Without the button on a visible bar the command does nothing.
TEST_F(MainReopenMenusTest, OpenSelectDropsTheOpenButtonsMenuDown)
{
    ASSERT_TRUE(Enabled("acFileOpenDrop"));
    QMenu* menu = form.DirPopup().Menu();
    Execute("acFileOpenDrop");
    Settle();
    ASSERT_TRUE(menu->isVisible());
    QToolButton* button = OpenButton();
    ASSERT_NE(button, nullptr);
    EXPECT_GE(menu->pos().y(), button->mapToGlobal(QPoint(0, 0)).y()) << "below the button";

    QString shownFolder;
    AnswerOpenDialog(shownFolder);
    QTest::keyClick(menu, Qt::Key_1);
    Settle();
    EXPECT_EQ(shownFolder.toStdString(), Path("old"));
    EXPECT_FALSE(menu->isVisible());

    form.findChild<QToolBar*>(QStringLiteral("tbrStandard"))->hide();
    Execute("acFileOpenDrop");
    Settle();
    EXPECT_FALSE(menu->isVisible());
}

// With no notebook open the import stays offered and brings its own notebook.
TEST_F(MainReopenMenusTest, ImportWithNoNotebookOpenMakesANewNotebook)
{
    ASSERT_EQ(form.ActivePage(), nullptr);
    QFile text(QString::fromStdString(Path("in.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(".first\r\nbody\r\n.second\r\n");
    text.close();
    ASSERT_TRUE(Enabled("acFileImport"));
    prompter.AnswerDialog<orrelin::TfrmImport>([&](orrelin::TfrmImport& d) {
        prompter.AnswerDialog<orrelin::T_OpenDialog>([&](orrelin::T_OpenDialog& o) {
            o.Dialog().selectFile(QString::fromStdString(Path("in.txt")));
            return vcl::mrOk;
        });
        d.btnOk->click();
        return vcl::mrOk;
    });
    Execute("acFileImport");
    Settle();
    EXPECT_EQ(prompter.Pending(), 0);
    ASSERT_NE(form.ActivePage(), nullptr);
    EXPECT_EQ(form.Pages()->PageCount(), 1);
    std::string titles;
    for (vcl::TTreeNode* n = form.ActivePage()->Tree()->Items().GetFirstNode(); n; n = n->GetNext())
        titles += n->Text() + ";";
    EXPECT_EQ(titles, "ルート;first;second;"_sj) << "the headings below the new notebook's root";
}

// The commands of the File menu not shown above, through the registry: Open starts in the
// active notebook's folder (else the last folder used), New adds a notebook, Save All saves
// what is modified.
TEST_F(MainReopenMenusTest, OpenNewAndSaveAllDoTheirJobs)
{
    QString shownFolder;
    form.Settings().InitialDir = Path("fav1");
    AnswerOpenDialog(shownFolder);
    Execute("acFileOpen");
    EXPECT_EQ(shownFolder.toStdString(), Path("fav1"));

    const std::string a = WriteBook("sub/a.qon");
    form.OpenFileSpec(a, false, false);
    AnswerOpenDialog(shownFolder);
    Execute("acFileOpen");
    EXPECT_EQ(shownFolder.toStdString(), Path("sub"));

    Execute("acFileNew");
    Settle();
    ASSERT_EQ(form.Pages()->PageCount(), 2);
    EXPECT_TRUE(form.ActivePage()->FileName.empty());

    form.Settings().AlwaysCanSave = false;
    orrelin::TfraPage& first = *form.Pages()->GetPage(0);
    first.SetState(orrelin::TfraPage::kStateModified, true);
    ASSERT_TRUE(Enabled("acFileSaveAll"));
    Execute("acFileSaveAll");
    EXPECT_FALSE(first.GetState(orrelin::TfraPage::kStateModified));
    EXPECT_EQ(prompter.Pending(), 0) << "the new, unmodified notebook is not saved";
}

} // namespace
