// Text export and import from the main window's commands: the option dialog, the file dialog
// with its code strip, the work inside the progress dialog, the new tab of an import.
#include "app/MainForm.h"

#include "app/MainDialogs.h"

#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/PageControlFixture.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/Export.h"
#include "storage/ui/FileDlg.h"
#include "storage/ui/Import.h"
#include "storage/ui/RichExport.h"
#include "myVCL/Rtf2text.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using orrelin::TfraPage;
using orrelin::TfrmOrrelin;
using win::literals::operator""_sj;

// The window is not built with the fixture but by Create(), so a test that needs only a dialog can
// do without it.
class MainExportTest : public testing::Test {
protected:
    MainExportTest() : cwd_(QDir::currentPath()) {}
    ~MainExportTest() override
    {
        // The window goes first and the directory is put back after it, so nothing done while
        // closing can change it again. The current directory belongs to the whole process, and
        // later tests would inherit it.
        form.reset();
        QDir::setCurrent(cwd_);
    }

    void Create()
    {
        form = std::make_unique<TfrmOrrelin>(Path("Orrelin.ini"));
        form->FormCreate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // root( 第一章( 節 ) second )
    std::string WriteBook(const std::string& name)
    {
        testsupport::NotebookFixture book;
        orrelin::T_TreeNode* chapter = book.Plain("第一章"_sj);
        // The second line starts with a dot on purpose, since dots mark the titles in the exported
        // text. The other nodes keep the body they are made with, which the export shows to be
        // their title.
        book.Plain("節"_sj, chapter)->Body = "本文\r\n.dot\r\n"_sj;
        book.Plain("second");
        const std::string path = Path(name);
        book.Save(path);
        return path;
    }
    bool Run(const char* name)
    {
        // Enabled() is current only after Update(). A disabled command is not executed and gives
        // false, so a test sees it as a failed run.
        vcl::TAction& action = form->Actions()[name];
        action.Update();
        return action.Enabled() && action.Execute();
    }

    // The order of these members matters. Each scope comes after the object it installs and is
    // destroyed before it, and the window comes after them all, so it never outlives the screen,
    // the prompter or the folder it uses.
    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope prompterScope{prompter};
    QTemporaryDir dir;
    std::unique_ptr<TfrmOrrelin> form;

private:
    QString cwd_;
};

TEST_F(MainExportTest, ExportThenImportGivesTheTreeBackInANewTab)
{
    Create();
    form->OpenFileSpec(WriteBook("book.qon"), false, false);
    ASSERT_NE(form->ActivePage(), nullptr);

    prompter.AnswerDialog<orrelin::TfrmExport>([&](orrelin::TfrmExport& d) {
        d.grpNode[0]->setChecked(true);  // from the root
        // The save dialog opens from inside the export dialog, on the click below, so its answer
        // is queued here, just before it is needed.
        prompter.AnswerDialog<orrelin::T_SaveDialog>([&](orrelin::T_SaveDialog& s) {
            s.CodeBox().setCurrentIndex(5);  // UTF-8
            s.Dialog().setDirectory(dir.path());
            s.Dialog().selectFile(QStringLiteral("out.txt"));
            return vcl::mrOk;
        });
        d.btnConv->click();
        return vcl::mrOk;
    });
    ASSERT_TRUE(Run("acFileExport"));
    // An answer left over would mean that one of the dialogs was never asked for.
    EXPECT_EQ(prompter.Pending(), 0);
    const std::string out = win::ReadFileBytes(Path("out.txt"));
    // A title has one dot more than its level: one for the root at level 0, three for the node at
    // level 2. The body line ".dot" gets a space in front so that it cannot be read as a title.
    // The text is compared from its first byte, so a byte order mark would fail here.
    EXPECT_EQ(out, win::SjisToUtf8(".ルート\r\n\r\n\r\n..第一章\r\n第一章\r\n\r\n...節\r\n本文\r\n .dot\r\n\r\n"
                                   "..second\r\nsecond\r\n\r\n"_sj));
    // The stored code is one more than the index in the box: index 5 was chosen and 6 is kept.
    EXPECT_EQ(form->Settings().ExportData.SaveFileCode, 6);

    prompter.AnswerDialog<orrelin::TfrmImport>([&](orrelin::TfrmImport& d) {
        prompter.AnswerDialog<orrelin::T_OpenDialog>([&](orrelin::T_OpenDialog& o) {
            // The import proposes the file the export has just written.
            EXPECT_EQ(o.FileName, Path("out.txt"));
            // Not the index used for the export: the same file is read with 6 here and was written
            // with 5 there.
            o.CodeBox().setCurrentIndex(6);
            o.Dialog().selectFile(QString::fromStdString(Path("out.txt")));
            return vcl::mrOk;
        });
        d.btnOk->click();
        return vcl::mrOk;
    });
    ASSERT_TRUE(Run("acFileImport"));
    EXPECT_EQ(prompter.Pending(), 0);
    // The import must add a page and make it the active one, leaving the notebook it started from
    // in the first tab.
    ASSERT_EQ(form->Pages()->PageCount(), 2);
    TfraPage* imported = form->ActivePage();
    ASSERT_NE(imported, form->Pages()->GetPage(0));
    std::string titles;
    // GetNext goes through the whole tree, children before the next sibling, so the level digits
    // prove the nesting as well as the order.
    for (vcl::TTreeNode* n = imported->Tree()->Items().GetFirstNode(); n; n = n->GetNext())
        titles += std::to_string(n->Level()) + n->Text() + ";";
    EXPECT_EQ(titles, "0ルート;1第一章;2節;1second;"_sj);
}

// The whole-tree rich export: the dialog starts at the remembered output file, writes the tree
// with the formats beside the settings file, says in the status bar that it wrote it, and the
// file chosen is remembered.
TEST_F(MainExportTest, RichExportWritesTheTreeAndRemembersTheFile)
{
    Create();
    vcl::TAction& action = form->Actions()["acFileRichExport"];
    action.Update();
    EXPECT_FALSE(action.Enabled());  // no notebook
    form->OpenFileSpec(WriteBook("book.qon"), false, false);
    ASSERT_NE(form->ActivePage(), nullptr);
    // No such file exists. Only the name is remembered, and its folder is where the save dialog
    // must start.
    form->Settings().RichExportFileName = Path("old.rtf");

    prompter.AnswerDialog<orrelin::TfrmRichExport>([&](orrelin::TfrmRichExport& d) {
        EXPECT_EQ(d.OutputFileName, Path("old.rtf"));
        EXPECT_EQ(d.Formats.FileName, form->Settings().CompanionFileName(".rxf"));
        prompter.AnswerDialog<orrelin::T_SaveDialog>([&](orrelin::T_SaveDialog& s) {
            EXPECT_EQ(s.Dialog().directory().absolutePath(), dir.path());
            s.Dialog().selectFile(QStringLiteral("tree.rtf"));
            return vcl::mrOk;
        });
        // Empty before the click, so the message found after it can only come from this export.
        EXPECT_EQ(form->SimpleText(), "");
        d.btnSave->click();
        EXPECT_EQ(form->SimpleText(), Path("tree.rtf") + " に出力しました。"_sj);
        // Saving leaves the dialog open, so it is closed by its cancel button. The file name must
        // be remembered all the same.
        d.btnCancel->click();
        return vcl::mrOk;
    });
    ASSERT_TRUE(Run("acFileRichExport"));
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(form->Settings().RichExportFileName, Path("tree.rtf"));
    const std::string text = orrelin::RtfToText(win::ReadFileBytes(Path("tree.rtf")));
    // Nodes are numbered by their place, so the child of the first chapter is 1-1. Here ".dot"
    // stays without the extra space of the text export. The search does not say what may stand
    // before the first chapter.
    EXPECT_NE(text.find("1. 第一章\r\n第一章\r\n1-1. 節\r\n本文\r\n.dot\r\n2. second\r\nsecond\r\n"_sj), std::string::npos)
        << text;
}

// The rich export's save dialog proposes a name as the text export does while no file was written
// yet: after the notebook, or after the start node when only its subtree goes; a file written
// before is proposed as it was.
TEST_F(MainExportTest, RichExportProposesANameForItsFirstFile)
{
    struct Case {
        const char* name;
        std::string remembered;
        bool subtreeOnly;
        std::string fileName;
        std::string folder;
    };
    Create();
    const Case cases[] = {
        {"after the notebook", "", false, "book.rtf", dir.path().toStdString()},
        {"after the start node", "", true, "second.rtf", dir.path().toStdString()},
        {"the file written before", Path("old/last.rtf"), false, Path("old/last.rtf"), Path("old")},
    };
    form->OpenFileSpec(WriteBook("book.qon"), false, false);
    TfraPage* page = form->ActivePage();
    ASSERT_NE(page, nullptr);
    // The root's last child is "second", which is where the name second.rtf comes from in the
    // subtree case.
    page->Tree()->SelectNode(page->Tree()->Items().GetFirstNode()->GetLastChild());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Settings().RichExportFileName = c.remembered;
        // This value stays if the save dialog never opens, so that failure looks different from a
        // wrong or empty proposal.
        std::string fileName = "not asked";
        std::string folder;
        prompter.AnswerDialog<orrelin::TfrmRichExport>([&](orrelin::TfrmRichExport& d) {
            d.chkCurrentNode->setChecked(c.subtreeOnly);
            prompter.AnswerDialog<orrelin::T_SaveDialog>([&](orrelin::T_SaveDialog& s) {
                fileName = s.FileName;
                folder = s.InitialDir;
                // Cancelling keeps the cases apart: only the proposal is noted and no file is
                // chosen.
                return vcl::mrCancel;
            });
            d.btnSave->click();
            d.btnCancel->click();
            return vcl::mrOk;
        });
        ASSERT_TRUE(Run("acFileRichExport"));
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(fileName, c.fileName);
        EXPECT_EQ(folder, c.folder);
    }
}

// The main window's plain save dialog: Qt's own dialog without the code strip, in the folder of
// the proposed file, asking before it overwrites.
TEST_F(MainExportTest, PlainSaveDialogStartsAtTheProposedFile)
{
    orrelin::TSaveFileDialog dialog(nullptr, "名前を付けて保存"_sj, Path("sub.txt"));
    prompter.AnswerDialog<orrelin::TSaveFileDialog>([&](orrelin::TSaveFileDialog& d) {
        EXPECT_EQ(d.Dialog().directory().absolutePath(), dir.path());
        EXPECT_EQ(win::QStringToSjis(d.Dialog().windowTitle()), "名前を付けて保存"_sj);
        EXPECT_FALSE(d.Dialog().testOption(QFileDialog::DontConfirmOverwrite));
        // isVisible() would be false for any child of a dialog that is not on screen.
        // isVisibleTo() tells whether the strip would show once the dialog does.
        EXPECT_FALSE(d.Strip().isVisibleTo(&d.Dialog()));
        d.Dialog().selectFile(QStringLiteral("other.txt"));
        return vcl::mrOk;
    });
    ASSERT_TRUE(dialog.Execute());
    // Only a name was selected, so the full path shows that the folder of the proposed file was
    // used.
    EXPECT_EQ(dialog.FileName, Path("other.txt"));
}

} // namespace
