/*
 * Drives the export, import and node font dialogs by clicks and keys, and checks what ends up in
 * the R_Export settings. A test queues an answer for a dialog type; the prompter runs it when such
 * a dialog opens, and the value it returns becomes the modal result. A dialog that opens from
 * another one is answered from inside the outer answer, so the inner answer has to be queued
 * before the click that opens it. The fixture supplies a temporary folder and a fixed screen.
 */
#include "storage/ui/Export.h"
#include "storage/ui/FileDlg.h"
#include "storage/ui/Import.h"

#include "dialogs/ShowDialog.h"
#include "myVCL/ui/FontDialog.h"
#include "myVCL/ui/FontNameComboBox.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;

TEST(SafeFileNameTest, ReplacesWhatCannotStandInAFileName)
{
    EXPECT_EQ(SafeFileName("a/b:c"), "a_b_c");
    // Eleven characters go in and eleven underscores come out, so each forbidden character is
    // replaced on its own and a run is not folded into one. Comma and semicolon count as forbidden
    // too.
    EXPECT_EQ(SafeFileName("\"*,/:;<>?\\|x"), "___________x");
    // The trail byte of 表 is a backslash; it stays.
    EXPECT_EQ(SafeFileName("表/"_sj), "表_"_sj);
    // An empty title stays empty; no substitute name is made up for it.
    EXPECT_EQ(SafeFileName(""), "");
}

// A click on the button's indicator, where a user clicks a radio button or a check box.
void Click(QAbstractButton* button)
{
    // The x of 6 keeps the click on the indicator at the left edge. The default, the widget's
    // centre, can lie beyond a short label in a wide radio button or check box, and Qt ignores
    // clicks there.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

class ExportDialogs : public ::testing::Test {
protected:
    // The settings hold paths as Shift-JIS strings, so the joined path is converted before a test
    // stores or compares it.
    std::string Path(const char* name) const { return win::QStringToSjis(QDir(dir_.path()).filePath(name)); }

    QTemporaryDir dir_;
    vcl::TFixedScreen screen_{1, {0, 0, 1280, 1000}, {0, 0, 1280, 1024}};
    // Members are destroyed in reverse order, so each scope must be declared after the object it
    // refers to: screenScope_ after screen_, scope after prompter.
    vcl::TScreenScope screenScope_{screen_};
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope{prompter};
};

// The user picks the output in the save dialog; the code shown for an unset code is Shift-JIS,
// and what the dialogs hold goes back into the settings.
TEST_F(ExportDialogs, ExportStoresTheChoicesOfBothDialogs)
{
    R_Export store;
    store.FileName = Path("old.txt");
    store.SaveFileCode = 0;
    store.TitleRet = false;
    TfrmExport form;
    std::string proposed;
    prompter.AnswerDialog<TfrmExport>([&](TfrmExport& d) {
        d.show();
        EXPECT_TRUE(d.grpFormat[0]->isChecked());
        EXPECT_TRUE(d.grpNode[1]->isChecked());
        // The check box shows the opposite of TitleRet: false in the settings gives a checked box,
        // and the click below, which clears it, stores true.
        EXPECT_TRUE(d.chkTitleRet->isChecked());
        Click(d.grpNode[0]);
        Click(d.chkTitleRet);
        d.edtNodeMark->setFocus();
        QTest::keyClicks(d.edtNodeMark, "//");
        // Queued before btnConv is clicked, because the click opens the save dialog and control
        // comes back only once that dialog has been answered.
        prompter.AnswerDialog<T_SaveDialog>([&](T_SaveDialog& s) {
            EXPECT_EQ(s.CodeBox().currentText(), "Shift-JIS");
            EXPECT_EQ(s.ReturnBox().count(), 2);
            EXPECT_EQ(s.Dialog().directory().absolutePath(), dir_.path());
            proposed = s.FileName;
            s.ReturnBox().setCurrentIndex(1);
            s.Dialog().selectFile(QStringLiteral("out.txt"));
            return vcl::mrOk;
        });
        QTest::mouseClick(d.btnConv, Qt::LeftButton);
        d.hide();
        return d.result() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel;
    });
    EXPECT_EQ(form.Execute(store, "node", "/notes/book.qon"), vcl::mrOk);
    EXPECT_EQ(proposed, "book.txt");
    EXPECT_EQ(store.FileName, Path("out.txt"));
    // The 0 set at the start comes back as 1, the number of the Shift-JIS entry the save dialog
    // showed, although the code box was not touched.
    EXPECT_EQ(store.SaveFileCode, 1);
    EXPECT_EQ(store.LineBreak, 1);
    EXPECT_EQ(store.NodeMark, "//");
    EXPECT_TRUE(store.TitleRet);
    EXPECT_TRUE(store.FromRoot);
    EXPECT_EQ(store.Format, 0);
    // Nothing pending means both queued answers ran; an answer that was never called would take
    // its expectations with it unnoticed.
    EXPECT_EQ(prompter.Pending(), 0);
}

// The proposed names: the node's title (made safe) from the current node, the notebook's name
// without its folder from the root, each with the export's extension; nothing for an unnamed
// notebook. The dialog starts in the folder of the last export while it is there, else in the
// notebook's folder.
TEST_F(ExportDialogs, ProposedFileNames)
{
    const std::string book = Path("notes/book.qon");
    const std::string last = Path("last");
    ASSERT_TRUE(QDir(dir_.path()).mkpath("notes"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("last"));
    struct Case {
        bool fromRoot;
        int format;
        std::string title, notebook, lastExport, proposed, folder, extension;
    };
    // From the current node a/b:c becomes a_b_c, while the root cases take book from book.qon. The
    // last row names a folder that was never created, last/gone, and falls back to the notebook's
    // folder; the row before it finds last and stays there.
    const Case cases[] = {
        {false, 1, "a/b:c", book, "", "a_b_c.pdb", vcl::ExtractFileDir(book), "pdb"},
        {true, 1, "t", "", "", "", "", "pdb"},
        {true, 1, "t", book, "", "book.pdb", vcl::ExtractFileDir(book), "pdb"},
        {true, 0, "t", book, last + "/old.txt", "book.txt", last, "txt"},
        {true, 2, "t", book, last + "/gone/old.rtf", "book.rtf", vcl::ExtractFileDir(book), "rtf"},
    };
    TfrmExport form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed + " in " + c.folder);
        R_Export store;
        store.Format = static_cast<uint8_t>(c.format);
        store.FileName = c.lastExport;
        // A value no case expects, so an answer that never ran cannot be mistaken for the empty
        // proposal of the second case.
        std::string proposed = "unset";
        std::string folder = "unset";
        prompter.AnswerDialog<TfrmExport>([&](TfrmExport& d) {
            d.grpNode[c.fromRoot ? 0 : 1]->setChecked(true);
            prompter.AnswerDialog<T_SaveDialog>([&](T_SaveDialog& s) {
                proposed = s.FileName;
                folder = s.InitialDir;
                EXPECT_EQ(s.Dialog().defaultSuffix(), QString::fromStdString(c.extension));
                return vcl::mrCancel;
            });
            d.btnConv->click();
            // The file dialog was cancelled: the form stays open.
            EXPECT_EQ(d.result(), 0);
            return vcl::mrCancel;
        });
        form.Execute(store, c.title, c.notebook);
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(folder, c.folder);
    }
}

// One open form is clicked through the three kinds, and after each click the dependent controls
// are read. Plain text (0) allows the marks and chkTitleRet, RTF (2) those plus the node font, the
// e-book (1) only chkAutoExec.
TEST_F(ExportDialogs, KindDecidesWhichControlsCanBeUsed)
{
    struct Case {
        int format;
        bool marks;
        bool titleRet;
        bool autoExec;
        bool nodeFont;
    };
    TfrmExport form;
    R_Export store;
    prompter.AnswerDialog<TfrmExport>([&](TfrmExport& d) {
        d.show();
        // The form opens with kind 0 chosen, so starting with 1 and ending with 0 makes each click
        // a real change of kind.
        for (const Case c : {Case{1, false, false, true, false}, Case{2, true, true, false, true},
                             Case{0, true, true, false, false}}) {
            Click(d.grpFormat[c.format]);
            EXPECT_EQ(d.edtNodeMark->isEnabled(), c.marks) << c.format;
            EXPECT_EQ(d.edtNestMark->isEnabled(), c.marks) << c.format;
            EXPECT_EQ(d.Label1->isEnabled(), c.marks) << c.format;
            EXPECT_EQ(d.chkTitleRet->isEnabled(), c.titleRet) << c.format;
            EXPECT_EQ(d.chkAutoExec->isEnabled(), c.autoExec) << c.format;
            EXPECT_EQ(d.btnNodeFont->isEnabled(), c.nodeFont) << c.format;
            EXPECT_EQ(d.lblNodeFont->isEnabled(), c.nodeFont) << c.format;
        }
        // Leaves the form on a kind other than the one in the settings, so that a cancel which
        // still wrote back would show in Format.
        Click(d.grpFormat[1]);
        d.hide();
        return vcl::mrCancel;
    });
    store.NestMark = "*";
    const R_Export before = store;
    EXPECT_EQ(form.Execute(store, "", ""), vcl::mrCancel);
    // Cancelled: the settings stay as they were.
    EXPECT_EQ(store.Format, before.Format);
    EXPECT_EQ(store.NestMark, "*");
}

// The node font is chosen in the program's font dialog, worked by keys and the mouse: Alt+F and
// the open list pick the next family, Alt+S and typing the size, Alt+B bold; OK hands them to
// the label and, on export, to the settings, the character set and colour untouched. Cancel
// keeps the node font.
TEST_F(ExportDialogs, NodeFontIsChosenInTheProgramsFontDialog)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TfrmExport form;
        R_Export store;
        store.Format = 2;
        store.NodeFont.FontName = "DejaVu Sans";
        store.NodeFont.FontSize = "big";  // no number: 9
        store.NodeFont.Charset = 128;
        store.NodeFont.FontColor = 0x0000FF;
        std::string next;  // the family after the node font's in the list
        prompter.AnswerDialog<TfrmExport>([&](TfrmExport& d) {
            d.show();
            prompter.AnswerDialog<TNodeFontDialog>([&](TNodeFontDialog& n) {
                T_FontDialog& f = n.Dialog();
                // Alt shortcuts reach a window only while it is active, so this has to come before
                // the hot keys are pressed.
                testsupport::ShowActive(f);
                EXPECT_FALSE(f.chkDefault->isVisible()) << "the default box is the rich editors'";
                EXPECT_EQ(f.Font().Name, "DejaVu Sans");
                EXPECT_EQ(f.Font().Size, 9);
                const std::vector<std::string> names = f.cmbFontName->Names();
                const auto at = std::find(names.begin(), names.end(), "DejaVu Sans");
                EXPECT_TRUE(at != names.end() && at + 1 != names.end());
                // ASSERT macros cannot be used in a lambda that returns a value, so the check is
                // repeated with a plain return; without it the code below could read past the end
                // of the list.
                if (at == names.end() || at + 1 == names.end())
                    return vcl::mrCancel;
                next = *(at + 1);
                testsupport::PressHotKey(f, Qt::Key_F);
                // Alt+Down opens the combo box's list, which is a window of its own, so the keys
                // that follow go to the list and wait until it is on screen. One Down from the
                // current family and Return then pick its neighbour.
                QTest::keyClick(f.cmbFontName, Qt::Key_Down, Qt::AltModifier);
                QAbstractItemView* list = f.cmbFontName->view();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(list->window()));
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
                testsupport::PressHotKey(f, Qt::Key_S);
                // Selects the size already there, so that 14 replaces it instead of being added to
                // the old digits.
                QTest::keyClick(f.cmbFontSize, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(f.cmbFontSize, "14");
                testsupport::PressHotKey(f, Qt::Key_B);
                auto* button = f.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
                QTest::mouseClick(button, Qt::LeftButton);
                EXPECT_FALSE(f.isVisible());
                return f.result() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel;
            });
            QTest::mouseClick(d.btnNodeFont, Qt::LeftButton);
            // On Cancel the label still shows the stored size text, big followed by pt; the 9 that
            // the font dialog opened with does not find its way back.
            EXPECT_EQ(d.lblNodeFont->text(), ok ? win::SjisToQString(next) + QStringLiteral(" 14pt")
                                                : QStringLiteral("DejaVu Sans bigpt"));
            EXPECT_EQ(d.lblNodeFont->font().bold(), ok);
            d.hide();
            // The form itself ends with OK in both passes, so what is stored differs only by how
            // the font dialog was closed.
            return vcl::mrOk;
        });
        form.Execute(store, "", "");
        EXPECT_EQ(store.NodeFont.FontName, ok ? next : "DejaVu Sans");
        EXPECT_EQ(store.NodeFont.FontSize, ok ? "14" : "big");
        EXPECT_EQ(store.NodeFont.FontStyles.Contains(TFontStyle::fsBold), ok);
        EXPECT_EQ(store.NodeFont.Charset, 128);
        EXPECT_EQ(store.NodeFont.FontColor, 0x0000FF);
    }
}

// OK is usable only while a nesting mark is entered. Clicking it opens the file dialog, and
// accepting that closes the form with OK and writes mark, code, file name and node type to the
// settings.
TEST_F(ExportDialogs, ImportNeedsANestingMarkAndStoresTheFileAndCode)
{
    R_Export store;
    store.NestMark = "";
    store.OpenFileCode = 3;
    store.FileName = Path("in.txt");
    TfrmImport form;
    prompter.AnswerDialog<TfrmImport>([&](TfrmImport& d) {
        d.show();
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.edtNestMark->setFocus();
        QTest::keyClicks(d.edtNestMark, "#");
        EXPECT_TRUE(d.btnOk->isEnabled());
        QTest::keyClick(d.edtNestMark, Qt::Key_Backspace);
        EXPECT_FALSE(d.btnOk->isEnabled());
        // Two characters are typed and one stays: the field holds a single-character mark.
        QTest::keyClicks(d.edtNestMark, "*x");
        EXPECT_EQ(d.edtNestMark->text(), "*");
        // The third button stands for rich nodes and comes back as eNODE_RTF.
        Click(d.grpNode[2]);
        prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& o) {
            // Code numbers are list positions here, with automatic detection as entry 0; code 3
            // selects entry 3, and choosing entry 6 stores code 6.
            EXPECT_EQ(o.CodeBox().currentIndex(), 3);
            EXPECT_EQ(win::QStringToSjis(o.CodeBox().itemText(0)), "自動判定"_sj);
            // isVisibleTo asks whether the box would show once the dialog is shown, so the check
            // does not depend on the dialog being on screen.
            EXPECT_FALSE(o.ReturnBox().isVisibleTo(&o.Dialog()));
            EXPECT_EQ(o.Dialog().nameFilters().size(), 4);
            o.CodeBox().setCurrentIndex(6);
            o.Dialog().selectFile(win::SjisToQString(o.FileName));
            return vcl::mrOk;
        });
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        d.hide();
        return d.result() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel;
    });
    ASSERT_EQ(form.Execute(store), vcl::mrOk);
    EXPECT_EQ(store.NestMark, "*");
    EXPECT_EQ(store.OpenFileCode, 6);
    EXPECT_EQ(store.FileName, Path("in.txt"));
    EXPECT_EQ(store.NodeType, TNodeType::eNODE_RTF);
}

} // namespace
} // namespace orrelin
