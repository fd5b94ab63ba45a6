// Saving a node as HTML, the notebook properties and the file-type association from the main
// window's commands.
#include "MainWindowFixture.h"

#include "dialogs/PropEx.h"
#include "dialogs/Relation.h"
#include "myVCL/ui/InputQueryEx.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageProps.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/FileDlg.h"
#include "storage/ui/TreeViewEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <sys/stat.h>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// Dialog answers are queued on `prompter` before the command that opens the dialog is executed,
// because the command runs the dialog before it returns. A `Pending()` of 0 afterwards shows that
// each queued answer was used, so the checks inside the answer really ran.
class MainPropCommandsTest : public testsupport::MainWindowTest {
protected:
    // root( R (rich) P (plain) )
    std::string WriteBook(const std::string& name)
    {
        // The root counts as a node too, so this book holds three: the root, R and P. The
        // properties test relies on that number.
        testsupport::TestNotebook book;
        book.Add(book.root, "R", T_TreeNode::kDocRtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello\\par}");
        book.Add(book.root, "P", T_TreeNode::kDocTxt, "plain\r\n");
        book.SaveTo(Path(name));
        return Path(name);
    }
    // Looks only at the direct children of the first top node. A title that is not found leaves
    // the selection as it was without failing, and with equal titles the last one stays selected.
    // The events are settled before returning, so callers can check a command's enabled state
    // straight away.
    void SelectChild(TfraPage& page, const std::string& title)
    {
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode()->GetFirstChild(); n; n = n->GetNextSibling())
            if (n->Text() == title)
                page.Tree()->SelectNode(n);
        Settle();
    }
    // A file that cannot be opened gives the same empty string as an empty file, so a missing page
    // shows up as a failed search for its text.
    static std::string FileText(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // Call this before `Execute`. The name is captured by value since the answer runs later, when
    // the argument may be gone. The folder is set before the bare file name is selected, so the
    // name lands in the test's own folder.
    void ChooseSaveFile(const std::string& name)
    {
        prompter.AnswerDialog<T_SaveDialog>([this, name](T_SaveDialog& d) {
            d.Dialog().setDirectory(dir.path());
            d.Dialog().selectFile(QString::fromStdString(name));
            return vcl::mrOk;
        });
    }
};

TEST_F(MainPropCommandsTest, SaveAsHtmlWritesTheRichNodeAndIsOffForAPlainNode)
{
    // No notebook is open yet, which is the first of the two cases where the command is off; the
    // plain node is the second.
    EXPECT_FALSE(Enabled("acFileRtf2Htm"));
    TfraPage& page = OpenNotebook(WriteBook("book.qon"));
    SelectChild(page, "P");
    EXPECT_FALSE(Enabled("acFileRtf2Htm"));
    SelectChild(page, "R");
    ASSERT_TRUE(Enabled("acFileRtf2Htm"));

    // Cancel writes nothing.
    prompter.AnswerDialog<T_SaveDialog>([](T_SaveDialog&) { return vcl::mrCancel; });
    Execute("acFileRtf2Htm");
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.htm")}).isEmpty());

    // What the editor holds now is saved, not the body as loaded.
    form.ActiveNoteSheet()->RichEditor().SelectAll();
    // With everything selected this replaces the whole body, so "Hello" must be missing from the
    // page and "Edited" present. Finding "Hello" would mean the loaded text had been exported.
    form.ActiveNoteSheet()->RichEditor().SetSelText("Edited");
    ChooseSaveFile("node.htm");
    Execute("acFileRtf2Htm");
    EXPECT_EQ(prompter.Pending(), 0);
    const std::string html = FileText(Path("node.htm"));
    EXPECT_NE(html.find("<html"), std::string::npos) << html;
    EXPECT_NE(html.find("Edited"), std::string::npos) << html;
    EXPECT_EQ(html.find("Hello"), std::string::npos) << html;
    // Lines end with CR LF, as the string list writes them.
    for (size_t i = html.find('\n'); i != std::string::npos; i = html.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && html[i - 1] == '\r') << "bare line feed at " << i;
}

// The save dialog proposes the node's title, made a file name, in the notebook's folder, whatever
// folder a dialog showed last.
TEST_F(MainPropCommandsTest, SaveAsHtmlProposesTheNodeTitleBesideTheNotebook)
{
    // The notebook goes into a subfolder so that its folder differs from the one the other tests
    // save to.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("books")));
    testsupport::TestNotebook book;
    book.Add(book.root, "a/b: c", T_TreeNode::kDocRtf, "{\\rtf1\\ansi x\\par}");
    book.SaveTo(Path("books/titled.qon"));
    TfraPage& page = OpenNotebook(Path("books/titled.qon"));
    SelectChild(page, "a/b: c");
    QString proposed;
    prompter.AnswerDialog<T_SaveDialog>([&proposed](T_SaveDialog& d) {
        // Keeps just the part after the last slash and joins it to the dialog's folder, so the
        // result is the same whether the selection comes as a bare name or as a full path. With
        // nothing selected `value(0)` is an empty string.
        proposed = d.Dialog().directory().absoluteFilePath(d.Dialog().selectedFiles().value(0).section(u'/', -1));
        return vcl::mrCancel;
    });
    Execute("acFileRtf2Htm");
    EXPECT_EQ(prompter.Pending(), 0);
    // The slash and the colon each become an underscore while the space stays: "a/b: c" gives
    // "a_b_ c", then the extension is added.
    EXPECT_EQ(proposed, QDir(dir.path()).absoluteFilePath(QStringLiteral("books/a_b_ c.htm")));
}

// A centred line that ends in bold, as the editor writes it: the page holds the line as one
// block, without an empty paragraph opened at either edge of it.
TEST_F(MainPropCommandsTest, SaveAsHtmlWritesACentredLineAsABlockWithoutEmptyParagraphs)
{
    testsupport::TestNotebook book;
    book.Add(book.root, "R", T_TreeNode::kDocRtf,
             "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 first\\par\\pard\\qc centred \\b bold\\par"
             "\\pard\\b0 after\\par}");
    book.SaveTo(Path("centred.qon"));
    TfraPage& page = OpenNotebook(Path("centred.qon"));
    SelectChild(page, "R");
    ChooseSaveFile("centred.htm");
    Execute("acFileRtf2Htm");
    ASSERT_EQ(prompter.Pending(), 0);
    const std::string html = FileText(Path("centred.htm"));
    // The space after "centred" belongs to the search text, as the bold run begins right behind it
    // and may bring its own tag.
    const size_t block = html.find("<div class=\"center\">centred ");
    ASSERT_NE(block, std::string::npos) << html;
    // The closing tag is searched from the block's start, so an earlier block cannot be mistaken
    // for this one. If it were missing, `npos` would pass this comparison as the largest value but
    // fail the next one.
    EXPECT_LT(html.find("bold"), html.find("</div>", block)) << html;
    EXPECT_LT(html.find("</div>", block), html.find("after")) << html;
    EXPECT_EQ(html.find("<p><div"), std::string::npos) << html;
    EXPECT_EQ(html.find("<p></div"), std::string::npos) << html;
}

TEST_F(MainPropCommandsTest, PropertiesShowTheFactsOfTheFile)
{
    const std::string path = WriteBook("book.qon");
    TfraPage& page = OpenNotebook(path);
    const QFileInfo info(QString::fromStdString(path));
    prompter.AnswerDialog<TfrmPropEx>([&](TfrmPropEx& d) {
        EXPECT_EQ(d.lblNodeCount->text(), QStringLiteral("3"));
        // The expected text is built from the file itself, so no fixed date is needed. The
        // creation and access times are only checked for being there, since reading a file can
        // change its access time.
        EXPECT_EQ(d.lblWriteTime->text(), info.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        EXPECT_FALSE(d.lblCreationTime->text().isEmpty());
        EXPECT_FALSE(d.lblAccessTime->text().isEmpty());
        EXPECT_TRUE(d.chkReadOnly->isEnabled());
        EXPECT_FALSE(d.chkReadOnly->isChecked());
        EXPECT_EQ(d.tbsPage->currentWidget()->objectName(), win::SjisToQString("基本設定"_sj));
        return vcl::mrCancel;
    });
    Execute("acFileProp");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
}

TEST(PropFacts, FileTimesAreTheLocalTimeOfTheMomentAndZeroIsUnknown)
{
    EXPECT_EQ(FileTimeText(0), "");
    // Two dates half a year apart catch an offset taken from the present day instead of from the
    // date shown. In a zone at UTC+1 with summer time, noon UTC must read 14:00 in July and 13:00
    // in January. The expected text uses the machine's own zone, so the test holds anywhere.
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0, 0), Qt::UTC);
    const QDateTime winter(QDate(2024, 1, 1), QTime(12, 0, 0), Qt::UTC);
    for (const QDateTime& t : {summer, winter})
        EXPECT_EQ(FileTimeText(t.toSecsSinceEpoch()),
                  t.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString());
}

TEST_F(MainPropCommandsTest, UntitledNotebookHasNoFileFacts)
{
    form.Pages()->NewFile();
    Settle();
    prompter.AnswerDialog<TfrmPropEx>([](TfrmPropEx& d) {
        EXPECT_FALSE(d.chkReadOnly->isEnabled());
        EXPECT_TRUE(d.lblWriteTime->text().isEmpty());
        // A disabled box can still be set from code, so OK is pressed with the attribute ticked
        // although there is no file to apply it to.
        d.chkReadOnly->setChecked(true);
        d.btnOk->click();
        return d.result();
    });
    Execute("acFileProp");
    EXPECT_EQ(prompter.Pending(), 0);
}

// Every setting of the dialog changed, saved and read back by another page.
TEST_F(MainPropCommandsTest, EditedSettingsGoIntoTheHeaderAndSurviveSaveAndReload)
{
    TfraPage& page = OpenNotebook(WriteBook("book.qon"));
    // The picture has exactly the user icon size and a single colour, so one pixel is enough to
    // recognise it after the reload.
    QImage icons(kUserIconWidth, kUserIconHeight, QImage::Format_RGB32);
    icons.fill(Qt::red);
    ASSERT_TRUE(icons.save(QString::fromStdString(Path("icons.bmp")), "BMP"));

    prompter.AnswerDialog<TfrmPropEx>([&](TfrmPropEx& d) {
        d.edtNewNodeName->setText(QStringLiteral("yyyy"));
        d.chkIsDateTimeFormat->setChecked(true);
        d.cmbDefaultIcon->setCurrentIndex(7);
        TfrmPropEx::SetItemIndex(d.grpNodeDateVisible, 2);
        TfrmPropEx::SetItemIndex(d.grpNewEditor, 2);
        TfrmPropEx::SetItemIndex(d.grpMarkSave, 1);
        TfrmPropEx::SetItemIndex(d.grpListBarVisible, kListBarIconItem);
        d.cmbNodeListIcon->setCurrentIndex(2);
        d.edtDefaultExt->setText(QStringLiteral(".TXT"));
        d.chkNotifyLimitToday->setChecked(true);
        d.chkNotifyLimitOut->setChecked(true);
        d.cmbDrawIconNum->setCurrentIndex(3);
        d.lvwIconNames->item(4)->setText(QStringLiteral("four"));
        d.lvwIconNames->item(5)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(d.LoadUserIcon(Path("icons.bmp")));
        d.btnOk->click();
        return d.result();
    });
    Execute("acFileProp");
    ASSERT_EQ(prompter.Pending(), 0);
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    // Checked before anything is saved: the open tree already uses the new default type, without
    // waiting for a reload.
    EXPECT_EQ(page.Tree()->DefaultDocType(), T_TreeNode::kDocTxt);

    // The rich font comes from the node-tab control's font command in the window; here the
    // page's control takes one, as the font dialog would give it.
    T_FontData font;
    font.FontName = "Serif";
    font.FontSize = 14;
    page.Notes()->SetFont(font);
    // Saving under a new name and then removing the page makes sure the values below come from the
    // file and not from the page still in memory. `page` must not be used after `DeletePage`.
    page.SaveFile(Path("saved.qon"), 0, "");
    form.Pages()->DeletePage(page.GetPageIndex());
    Settle();
    TfraPage& again = OpenNotebook(Path("saved.qon"));

    const R_PropEx p = ReadPageProps(again);
    EXPECT_EQ(p.NewTitle, "yyyy");
    EXPECT_TRUE(p.NewTitleIsDateFormat);
    EXPECT_EQ(p.DefaultIconSlot, 7);
    // The slot stored in the header and the tree's icon number count differently: slot 7 is icon
    // 11 in the tree.
    EXPECT_EQ(again.Tree()->DefaultIcon(), 11);
    EXPECT_EQ(p.VisibleDateEx, 2);
    EXPECT_EQ(p.NewEditor, 2);
    EXPECT_EQ(p.MarkSave, 1);
    EXPECT_EQ(p.VisibleListEx, 10);
    // Typed as ".TXT", kept without the dot and in lower case.
    EXPECT_EQ(p.DefaultExt, "txt");
    EXPECT_TRUE(p.NotifyLimitToday);
    EXPECT_TRUE(p.NotifyLimitOut);
    // Entry 3 of the combo box reads back as slot 2, and the tree filters on 4, so the three
    // numbers must not be mixed up.
    EXPECT_EQ(p.DrawIconSlot, 2);
    EXPECT_EQ(again.Tree()->IconFilter, 4);
    EXPECT_EQ(p.IconNames[4], "four");
    // One bit for each of the eight icons, set while the icon is shown. Unchecking item 5 clears
    // bit 5, which leaves 0xDF.
    EXPECT_EQ(p.IconMenuVisible, 0xFF & ~(1 << 5));
    EXPECT_EQ(p.RichFont.FontName, "Serif");
    EXPECT_EQ(p.RichFont.FontSize, 14);
    ASSERT_FALSE(p.UserIcon.isNull());
    EXPECT_EQ(p.UserIcon.size(), QSize(kUserIconWidth, kUserIconHeight));
    EXPECT_EQ(QColor(p.UserIcon.pixel(20, 5)), QColor(Qt::red));
}

TEST_F(MainPropCommandsTest, CancelAndAnUnchangedOkLeaveTheNotebookAsItWas)
{
    // The cancelled edit and the unchanged OK run on the same page in turn. Had the cancelled
    // title or mark setting leaked into the page, the second dialog would have stored it and the
    // comparison at the end would fail.
    TfraPage& page = OpenNotebook(WriteBook("book.qon"));
    const R_PropEx before = ReadPageProps(page);
    prompter.AnswerDialog<TfrmPropEx>([](TfrmPropEx& d) {
        d.edtNewNodeName->setText(QStringLiteral("changed"));
        TfrmPropEx::SetItemIndex(d.grpMarkSave, 2);
        d.btnCancel->click();
        return d.result();
    });
    Execute("acFileProp");
    prompter.AnswerDialog<TfrmPropEx>([](TfrmPropEx& d) {
        d.btnOk->click();
        return d.result();
    });
    Execute("acFileProp");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
    const R_PropEx after = ReadPageProps(page);
    EXPECT_EQ(after.NewTitle, before.NewTitle);
    EXPECT_EQ(after.MarkSave, before.MarkSave);
}

TEST_F(MainPropCommandsTest, AReadOnlyNotebookOffersOnlyTheAttributeWhichCanBeCleared)
{
    const std::string path = WriteBook("book.qon");
    ::chmod(path.c_str(), 0444);
    // The file is already 0444 at this point, as the page is expected to be read-only as soon as
    // it is open.
    TfraPage& page = OpenNotebook(path);
    ASSERT_TRUE(page.GetState(TfraPage::kStateReadOnly));
    prompter.AnswerDialog<TfrmPropEx>([](TfrmPropEx& d) {
        // The first tab stays usable because the attribute can be cleared there; the loop
        // therefore starts at 1.
        EXPECT_TRUE(d.tbsPage->widget(0)->isEnabled());
        for (int i = 1; i < d.tbsPage->count(); ++i)
            EXPECT_FALSE(d.tbsPage->widget(i)->isEnabled()) << d.tbsPage->widget(i)->objectName().toStdString();
        EXPECT_FALSE(d.edtNewNodeName->isEnabled());
        EXPECT_TRUE(d.chkReadOnly->isChecked());
        d.chkReadOnly->setChecked(false);
        d.btnOk->click();
        return d.result();
    });
    Execute("acFileProp");
    EXPECT_EQ(prompter.Pending(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. Going from 0444 to 0644 adds write permission for the
    // owner alone; group and others stay read-only.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The attribute belongs to the file and not to the notebook's content, so clearing it leaves
    // nothing to save.
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified));
}

// The association writes below XDG_DATA_HOME; the test points it at its own folder.
class MainRelationTest : public MainPropCommandsTest {
protected:
    // The initialisers read the old values before the body replaces them. `dir` belongs to a base
    // class, so it already exists here.
    MainRelationTest() : data_(qgetenv("XDG_DATA_HOME")), config_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    }
    // Puts the old values back so that later tests in the same process do not write into a folder
    // that is gone. A variable that was unset comes back empty, which the XDG rules treat alike.
    ~MainRelationTest() override
    {
        qputenv("XDG_DATA_HOME", data_);
        qputenv("XDG_CONFIG_HOME", config_);
    }

private:
    QByteArray data_;
    QByteArray config_;
};

TEST_F(MainRelationTest, TheToolCommandStoresTheListAndTheDesktopFiles)
{
    ASSERT_TRUE(Enabled("acToolRelation"));
    // A known starting list lets the cancelled dialog be told from the confirmed one, and shows
    // that the new extension is appended to what is there.
    form.Settings().RelationExt = ".abc";
    prompter.AnswerDialog<TfrmRelation>([](TfrmRelation& d) {
        d.btnCancel->click();
        return d.result();
    });
    Execute("acToolRelation");
    EXPECT_EQ(form.Settings().RelationExt, ".abc");

    prompter.AnswerDialog<TfrmRelation>([](TfrmRelation& d) {
        d.btnAdd->click();
        d.btnOk->click();
        return d.result();
    });
    // The Add button opens this input box while the association dialog is still running, so its
    // answer has to be queued before the command too.
    prompter.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& q) {
        q.SetValue(1, "QON");
        return vcl::mrOk;
    });
    Execute("acToolRelation");
    EXPECT_EQ(prompter.Pending(), 0);
    // "QON" was typed; it is stored with a leading dot and in lower case, behind the entry already
    // listed.
    EXPECT_EQ(form.Settings().RelationExt, ".abc,.qon");
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("data/mime/packages/orrelin-qon.xml"))));
    // The extension that was in the list beforehand gets no package file from this run; the newly
    // added one does, named without its dot.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data/mime/packages/orrelin-abc.xml"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("data/applications/orrelin.desktop"))));
}

} // namespace
