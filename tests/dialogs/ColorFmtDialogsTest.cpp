// The colour-format dialogs: the bracket editor, the name editor with its ".qfm" files, and the
// format editor working on a copy that the caller's list takes only on OK.
#include "dialogs/Bracket.h"
#include "dialogs/ColorFmt.h"
#include "dialogs/ColorFmtTitle.h"

#include "editors/ColorFmt.h"
#include "myVCL/ui/ColorPicker.h"
#include "myVCL/ui/FontDialog.h"
#include "myVCL/ui/InputQueryEx.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/FileDlg.h"
#include "ShowDialog.h"
#include "support/ColorPicking.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace win::literals;
using testsupport::ScriptedPrompter;

using win::Q;
using win::S;

// Shift_JIS titles in list order, in the same form as Items() gives, so list and list box can be
// compared directly.
std::vector<std::string> Titles(const T_ColorFmtList& list)
{
    std::vector<std::string> titles;
    for (int i = 0; i < list.Count(); ++i)
        titles.push_back(list.GetItem(i).Title);
    return titles;
}

std::vector<std::string> Items(const QListWidget& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i)
        items.push_back(S(list.item(i)->text()));
    return items;
}

// Formats "a", "b", "c", loaded so that they carry Ids 1 to 3.
void Load(T_ColorFmtList& list)
{
    // The formats take a detour through XML because loading is what gives them their Ids. Tests
    // rely on "a" being 1, "b" 2 and "c" 3.
    T_ColorFmtList source;
    for (const char* title : {"a", "b", "c"})
        source.Add(std::make_unique<T_ColorFmt>()).Title = title;
    list.LoadFromXml(source.SaveToXml());
}

// Registers the answer to one name prompt. `expected` is the text the prompt must offer and
// `typed` what replaces it. Call it in the order in which the prompts will open.
void AnswerName(ScriptedPrompter& prompter, std::string caption, std::string expected, std::string typed)
{
    // Captured by value, as the handler runs after this function has returned and its parameters
    // are gone.
    prompter.AnswerDialog<TfrmInputQueryEx>([=](TfrmInputQueryEx& d) {
        EXPECT_EQ(d.Caption(), caption);
        EXPECT_EQ(d.GetValue(0), "設定名(&N)："_sj);
        EXPECT_EQ(S(d.cmbInput->currentText()), expected);
        d.cmbInput->setEditText(Q(typed));
        d.btnOk->click();
        return d.result();
    });
}

TEST(BracketDialog, OkNeedsBothStringsAndWritesThemBack)
{
    ScriptedPrompter prompter;
    // The empty braces leave the font at its defaults, from which the label text checked below
    // comes; the colour alone is set apart.
    T_Bracket bracket{"<", ">", {}};
    bracket.Font.Color = vcl::clRed;
    prompter.AnswerDialog<TfrmBracket>([](TfrmBracket& d) {
        EXPECT_EQ(S(d.edtLeftStr->text()), "<");
        EXPECT_EQ(S(d.lblFont->text()), "ＭＳ ゴシック 9pt"_sj);
        // One missing string is enough to disable OK, though the left one is still filled.
        d.edtRightStr->clear();
        EXPECT_FALSE(d.btnOk->isEnabled());
        // Clicking a disabled button does nothing, so the result must still be 0.
        d.btnOk->click();
        EXPECT_EQ(d.result(), 0) << "a disabled OK closes nothing";
        d.edtLeftStr->setText(QStringLiteral("/*"));
        d.edtRightStr->setText(QStringLiteral("*/"));
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.btnOk->click();
        return d.result();
    });
    TfrmBracket dialog;
    EXPECT_EQ(dialog.Execute(bracket), vcl::mrOk);
    EXPECT_EQ(bracket.LeftStr, "/*");
    EXPECT_EQ(bracket.RightStr, "*/");
    // The font was not touched in the dialog, so its colour has to come through unchanged.
    EXPECT_EQ(bracket.Font.Color, vcl::clRed);

    // The same dialog object is run a second time. It has to start from the bracket passed in, and
    // the "x" typed before Cancel must not reach it.
    prompter.AnswerDialog<TfrmBracket>([](TfrmBracket& d) {
        d.edtLeftStr->setText(QStringLiteral("x"));
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_EQ(dialog.Execute(bracket), vcl::mrCancel);
    EXPECT_EQ(bracket.LeftStr, "/*");
}

// The font button's dialog carries a colour drop button: the colour is picked in its drop-down
// picker (a palette cell, the "自動" row, or the colour dialog behind "その他の色..."), and the
// edits, the font label and, on OK, the bracket take it. Cancelling the font dialog keeps the
// colour the bracket had.
TEST(BracketDialog, TheFontColourIsPickedInTheDropDownPicker)
{
    // `cell` is the place clicked in the picker and `picked` the colour the swatch must then show.
    // `fontOk` says whether the font dialog is left with OK.
    const struct {
        const char* name;
        colorpicker::TCell cell;
        QColor other;  // the colour dialog's answer, for the other-colours row
        // A TColor holds blue in the high byte and red in the low one, so QColor(0x12, 0x34, 0x56)
        // becomes 0x563412 and pure red is 0x0000FF.
        vcl::TColor picked;
        bool fontOk;
    } cases[] = {
        {"palette", {0, 3}, {}, 0x0000FF, true},  // red
        {"automatic", {0, 0}, {}, T_Font{}.Color, true},
        {"other", {0, colorpicker::kOtherRow}, QColor(0x12, 0x34, 0x56), 0x563412, true},
        {"fontCancelled", {0, 3}, {}, 0x0000FF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the font dialog cancelled, the bracket's own green has to remain, whatever was
        // picked in between.
        const vcl::TColor expected = c.fontOk ? c.picked : 0x00FF00;
        ScriptedPrompter prompter;
        T_Bracket bracket{"<", ">", {}};
        // Green differs from the red and from the other colour picked below, so a colour that was
        // not taken over shows up.
        bracket.Font.Color = 0x00FF00;
        prompter.AnswerDialog<TfrmBracket>([&](TfrmBracket& d) {
            testsupport::ShowActive(d);
            // Registered from inside the bracket dialog's handler, since the font dialog opens
            // while that handler runs. It has to be in place before the click on the font button.
            prompter.AnswerDialog<T_FontDialog>([&](T_FontDialog& f) {
                testsupport::ShowActive(f);
                EXPECT_FALSE(f.chkDefault->isVisible());
                auto* colour = f.findChild<T_ColorDropButton*>(QStringLiteral("btnColor"));
                EXPECT_TRUE(colour && colour->isVisible());
                // An ASSERT can't leave a lambda that returns a value, so a missing button is
                // recorded above and the dialog is cancelled here before the pointer is used.
                if (!colour)
                    return vcl::mrCancel;
                EXPECT_EQ(colour->SwatchColor(), 0x00FF00) << "the swatch starts at the bracket's colour";
                // A default QColor is invalid, which marks the cases that pick a cell directly
                // without going through the colour dialog.
                if (c.other.isValid())
                    testsupport::PickOtherColour(prompter, colour, c.other);
                else
                    testsupport::PickCell(colour, c.cell);
                // Holds in the cancelled case too: the swatch belongs to the font dialog, and the
                // pick is dropped later.
                EXPECT_EQ(colour->SwatchColor(), c.picked);
                f.hide();
                return c.fontOk ? vcl::mrOk : vcl::mrCancel;
            });
            QTest::mouseClick(d.btnFont, Qt::LeftButton);
            // The click returned after the font dialog had closed, so the edit and the label
            // already show the outcome.
            EXPECT_EQ(d.edtLeftStr->palette().color(QPalette::Text), vcl::ToQColor(expected));
            EXPECT_EQ(d.lblFont->palette().color(QPalette::WindowText), vcl::ToQColor(expected));
            // The bracket dialog ends with OK in each case, even after a cancelled font dialog.
            // That is why mrOk is expected throughout and the colour alone tells the cases apart.
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            d.hide();
            return d.result();
        });
        TfrmBracket dialog;
        EXPECT_EQ(dialog.Execute(bracket), vcl::mrOk);
        EXPECT_EQ(bracket.Font.Color, expected);
    }
}

// Fixture for the name editor, which changes the caller's list directly and not a copy. Its one
// way out is the Close button, and the result tells whether anything changed: mrOk if so, mrCancel
// if not.
class ColorFmtTitleDialog : public testing::Test {
protected:
    // Runs the name editor on `list` with `index` selected; `act` works the dialog.
    int Run(int index, const std::function<void(TfrmColorFmtTitle&)>& act)
    {
        prompter.AnswerDialog<TfrmColorFmtTitle>([&](TfrmColorFmtTitle& d) {
            act(d);
            // Checked after `act` and before closing, so each test also proves that no change
            // reached the list without the list box, or the other way round.
            EXPECT_EQ(Items(*d.ListBox1), Titles(list)) << "the list box follows the list";
            d.btnClose->click();
            return d.result();
        });
        TfrmColorFmtTitle dialog;
        return dialog.Execute(list, index);
    }
    // The directory belongs to the fixture and goes away with it, files included. Names are read
    // as Latin-1, so keep them to ASCII.
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    ScriptedPrompter prompter;
    T_ColorFmtList list;
    QTemporaryDir dir;
};

TEST_F(ColorFmtTitleDialog, AddRenameDeleteAndMoveChangeTheListAndReportIt)
{
    Load(list);
    // The middle one of three entries can move both ways. Nothing is done here, which gives the
    // baseline result mrCancel.
    EXPECT_EQ(Run(1, [](TfrmColorFmtTitle& d) {
                  EXPECT_TRUE(d.spbUp->isEnabled());
                  EXPECT_TRUE(d.spbDown->isEnabled());
              }),
              vcl::mrCancel)
        << "nothing changed";

    EXPECT_EQ(Run(0,
                  [this](TfrmColorFmtTitle& d) {
                      // The answers are queued in the order the buttons below bring up their
                      // prompts: add, rename, then the delete question twice. The rename prompt
                      // must offer the name just added.
                      AnswerName(prompter, "項目の追加"_sj, "", "新規"_sj);
                      AnswerName(prompter, "名前の変更"_sj, "新規"_sj, "d");
                      prompter.Answer(vcl::mrNo, "設定データを削除しますか？"_sj);
                      prompter.Answer(vcl::mrYes, "設定データを削除しますか？"_sj);
                      EXPECT_FALSE(d.spbUp->isEnabled()) << "the first";
                      d.btnAdd->click();
                      // A new format goes to the end of a, b, c, so it gets row 3 and is selected.
                      EXPECT_EQ(d.ListBox1->currentRow(), 3);
                      EXPECT_FALSE(d.spbDown->isEnabled()) << "the last";
                      d.btnRename->click();
                      // Moves "d" from row 3 to row 2, past "c".
                      d.spbUp->click();  // a b d c
                      d.ListBox1->setCurrentRow(0);
                      d.btnDel->click();  // No
                      // With "a" gone the selection stays on row 0, which is now "b"; the next
                      // move therefore takes "b" down below "d".
                      d.btnDel->click();  // Yes: b d c, b selected
                      EXPECT_EQ(d.ListBox1->currentRow(), 0);
                      d.spbDown->click();  // d b c
                  }),
              vcl::mrOk);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"d", "b", "c"}));
    // The added format never went through loading, so its Id has to come from the editor. An Id of
    // 0 would not tell it from others without one.
    EXPECT_NE(list.GetItem(0).Id, 0) << "a new format can be told from the others";
    EXPECT_EQ(list.IndexOfId(list.GetItem(0).Id), 0);
}

TEST_F(ColorFmtTitleDialog, FormatFilesGoOutAndComeBack)
{
    Load(list);
    // Gives "b" some content, so that the file and the comparison after loading cover more than a
    // title.
    list.GetItem(1).SetStrongsText("int\r\n");
    const std::string qfm = Path("b.qfm");
    EXPECT_EQ(Run(1,
                  [&](TfrmColorFmtTitle& d) {
                      prompter.AnswerDialog<T_SaveDialog>([&](T_SaveDialog& s) {
                          EXPECT_EQ(s.Caption(), "色付けデータの保存"_sj);
                          s.Dialog().selectFile(QString::fromStdString(qfm));
                          return vcl::mrOk;
                      });
                      // The editor confirms the save with a message, queued here after the file
                      // dialog because it appears in that order.
                      prompter.Answer(vcl::mrOk, "b 色付けデータを保存しました。"_sj);
                      d.spbSave->click();
                  }),
              vcl::mrCancel)
        << "saving changes nothing";
    EXPECT_EQ(win::ReadFileBytes(qfm), ColorFmtFileText(list.GetItem(1)));
    // rfind() with position 0 looks at the very start of the text, so this checks the beginning of
    // the file: the declaration, the encoding and the title.
    EXPECT_EQ(win::ReadFileBytes(qfm).rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<colorfmt title=\"b\">\r\n", 0), 0u);

    // A second run that starts on row 0: the loaded format must be added at the end and selected,
    // not put in place of the current one.
    EXPECT_EQ(Run(0, [&](TfrmColorFmtTitle& d) {
                  prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& o) {
                      EXPECT_EQ(o.Caption(), "色付けデータの読込"_sj);
                      o.Dialog().selectFile(QString::fromStdString(qfm));
                      return vcl::mrOk;
                  });
                  d.spbLoad->click();
                  EXPECT_EQ(d.ListBox1->currentRow(), 3);
              }),
              vcl::mrOk);
    // Fatal, because the next line reads the fourth entry.
    ASSERT_EQ(list.Count(), 4);
    // The loaded format equals the saved one in full, title included: a second "b" is accepted
    // beside the first.
    EXPECT_EQ(list.GetItem(3).GetXml(), list.GetItem(1).GetXml());
}

TEST_F(ColorFmtTitleDialog, UnfitFormatFilesAreRefusedOrLeftOut)
{
    Load(list);
    const std::string whole = Path("whole.fmt");
    // A file holding the entire list is well-formed, but it is not a single format, so loading it
    // brings up the message about abnormal content.
    win::WriteFileAtomic(whole, list.SaveToXml());
    const std::string untitled = Path("untitled.qfm");
    // A single format without a title is left out quietly: no message is queued for it, unlike for
    // the file before.
    win::WriteFileAtomic(untitled, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<colorfmt>\r\n</colorfmt>\r\n");
    // `file` is copied into the inner handler, since the handler runs after this lambda has
    // returned.
    auto answerOpen = [this](const std::string& file) {
        prompter.AnswerDialog<T_OpenDialog>([file](T_OpenDialog& d) {
            d.Dialog().selectFile(QString::fromStdString(file));
            return vcl::mrOk;
        });
    };
    EXPECT_EQ(Run(0,
                  [&](TfrmColorFmtTitle& d) {
                      answerOpen(whole);
                      prompter.Answer(vcl::mrOk, "ファイル内容が異常です。"_sj);
                      d.spbLoad->click();
                      answerOpen(untitled);
                      d.spbLoad->click();
                  }),
              vcl::mrCancel);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"a", "b", "c"}));
}

// Fixture for the format editor. Here `act` has to close the dialog itself and return its result,
// as these tests differ in whether they end with OK or Cancel.
class ColorFmtDialog : public testing::Test {
protected:
    void SetUp() override
    {
        Load(list);
        // "b" at index 1, with Id 2, is the format the tests follow; its one keyword shows whether
        // the right format is displayed.
        list.GetItem(1).SetStrongsText("int\r\n");
    }
    int Run(int index, const std::function<int(TfrmColorFmt&)>& act)
    {
        prompter.AnswerDialog<TfrmColorFmt>([&](TfrmColorFmt& d) { return act(d); });
        TfrmColorFmt dialog;
        return dialog.Execute(list, index);
    }
    // In the format dialog: opens the name editor, which renames the format shown to "B2", adds
    // "new" and deletes "a".
    void EditNames(TfrmColorFmt& d)
    {
        // `shown` is read now, before the name editor opens, and must be what the rename prompt
        // offers. That proves the editor opens on the format shown.
        prompter.AnswerDialog<TfrmColorFmtTitle>([this, shown = S(d.cmbTitle->currentText())](TfrmColorFmtTitle& t) {
            AnswerName(prompter, "名前の変更"_sj, shown, "B2");
            AnswerName(prompter, "項目の追加"_sj, "", "new");
            prompter.Answer(vcl::mrYes);
            t.btnRename->click();
            t.btnAdd->click();
            // After the rename and the addition the list is a, B2, c, new. Row 0 is "a", so B2, c
            // and new remain.
            t.ListBox1->setCurrentRow(0);
            t.btnDel->click();
            t.btnClose->click();
            return t.result();
        });
        d.spbTitleEdit->click();
    }

    ScriptedPrompter prompter;
    T_ColorFmtList list;
};

TEST_F(ColorFmtDialog, CancelLeavesTheCallersFormatsAsTheyWere)
{
    // Taken before the run, so the comparison covers the titles, the order and the keywords in one
    // go.
    const std::string before = list.SaveToXml();
    EXPECT_EQ(Run(1,
                  [this](TfrmColorFmt& d) {
                      // Both kinds of change are made, to the keywords and to the list of names,
                      // since each could reach the caller's list by a way of its own.
                      d.memoStrong->setPlainText(QStringLiteral("other"));
                      EditNames(d);
                      d.btnCancel->click();
                      return d.result();
                  }),
              vcl::mrCancel);
    EXPECT_EQ(list.SaveToXml(), before);
    EXPECT_EQ(list.GetItem(0).Id, 1);
}

TEST_F(ColorFmtDialog, OkKeepsEditsAndTheRenamedFormatStaysShown)
{
    EXPECT_EQ(Run(1,
                  [this](TfrmColorFmt& d) {
                      EXPECT_EQ(d.PageControl1->currentIndex(), 0);
                      EXPECT_EQ(S(d.cmbTitle->currentText()), "b");
                      // The format stores its lines with CR LF, the edit shows them with LF alone.
                      EXPECT_EQ(S(d.memoStrong->toPlainText()), "int\n");
                      EditNames(d);
                      EXPECT_EQ(S(d.cmbTitle->currentText()), "B2") << "the same format, renamed";
                      // "b" stood at index 1 and moves to 0 once "a" is deleted. The display
                      // follows the format and not the old index, which would now show "c".
                      EXPECT_EQ(d.ShownIndex(), 0);
                      EXPECT_EQ(S(d.memoStrong->toPlainText()), "int\n");
                      // Blank lines, leading blanks and a repeated word in one text. Stored, it
                      // becomes "int" and "zz": trimmed, without blank entries, each word once and
                      // in order.
                      d.memoStrong->setPlainText(QStringLiteral("\n  zz\n\nint\nint\n\n"));
                      d.edtLineCmt2->setText(QStringLiteral("#"));
                      d.cmbTitle->setCurrentIndex(2);  // "new": the edits of B2 are stored
                      EXPECT_EQ(S(d.cmbTitle->currentText()), "new");
                      // Made on the format that is on display at the end, so no switch of format
                      // stores it; OK has to.
                      d.chkStrongCase->setChecked(true);
                      d.btnOk->click();
                      return d.result();
                  }),
              vcl::mrOk);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"B2", "c", "new"}));
    EXPECT_EQ(list.GetItem(0).StrongsText(), "int\r\nzz\r\n") << "no blank keywords";
    EXPECT_EQ(list.GetItem(0).LineCmt2, "#");
    // "B2" is the former "b" and keeps Id 2 through the rename and the trip back to the caller, so
    // references by Id still find it.
    EXPECT_EQ(list.GetItem(0).Id, 2) << "Ids go back with the formats";
    EXPECT_TRUE(list.GetItem(2).Strongs.CaseSensitive()) << "the format on display is stored on OK";
    // Loading used up Ids 1 to 3, and the next one to be given must lie beyond them, even though
    // "a" with Id 1 is gone.
    EXPECT_GT(list.NextId(), 3);
}

TEST_F(ColorFmtDialog, BracketsAreAddedEditedAndDeleted)
{
    // Queues one answer for the bracket editor. The pointers are copied, which is enough as they
    // point to string literals.
    auto answerBracket = [this](const char* left, const char* right) {
        prompter.AnswerDialog<TfrmBracket>([=](TfrmBracket& b) {
            b.edtLeftStr->setText(QString::fromLatin1(left));
            b.edtRightStr->setText(QString::fromLatin1(right));
            b.btnOk->click();
            return b.result();
        });
    };
    EXPECT_EQ(Run(0,
                  [&](TfrmColorFmt& d) {
                      // The first two answers serve the two additions, the third the edit and the
                      // cancelled one the last addition. Changing the order of the clicks below
                      // means changing this order too.
                      answerBracket("(", ")");
                      answerBracket("[", "]");
                      answerBracket("{", "}");
                      prompter.AnswerDialog<TfrmBracket>([](TfrmBracket& b) {
                          b.btnCancel->click();
                          return b.result();
                      });
                      // With no bracket in the list there is nothing to edit or delete.
                      EXPECT_FALSE(d.spbBracketEdit->isEnabled());
                      EXPECT_FALSE(d.spbBracketDel->isEnabled());
                      d.spbBracketAdd->click();
                      d.spbBracketAdd->click();
                      // The bracket added last is selected, here the second one.
                      EXPECT_EQ(d.lstBracket->currentRow(), 1);
                      EXPECT_EQ(S(d.pnlBracketFont->text()), "ＭＳ ゴシック 9pt"_sj);
                      d.lstBracket->setCurrentRow(0);
                      d.spbBracketEdit->click();  // ( ) -> { }
                      d.spbBracketAdd->click();   // cancelled: nothing added
                      // The list holds { } and [ ] at this point, so row 1 is the [ ] pair. A
                      // bracket added in spite of the cancel would leave two entries and fail the
                      // size check.
                      d.lstBracket->setCurrentRow(1);
                      d.spbBracketDel->click();
                      d.btnOk->click();
                      return d.result();
                  }),
              vcl::mrOk);
    // Fatal, because the lines below read the first element.
    ASSERT_EQ(list.GetItem(0).Brackets.size(), 1u);
    EXPECT_EQ(list.GetItem(0).Brackets[0].LeftStr, "{");
    EXPECT_EQ(list.GetItem(0).Brackets[0].RightStr, "}");
}

TEST_F(ColorFmtDialog, WithoutFormatsOnlyThePlaceholderShows)
{
    list.Clear();
    // Index 0 is asked for although the list is empty; the dialog has to turn it into -1 and not
    // read a format.
    EXPECT_EQ(Run(0,
                  [](TfrmColorFmt& d) {
                      EXPECT_EQ(d.ShownIndex(), -1);
                      // isHidden() tells the widget's own state, while isVisible() would also
                      // depend on whether the dialog is on screen.
                      EXPECT_TRUE(d.PageControl1->isHidden());
                      EXPECT_FALSE(d.lblNone->isHidden());
                      // OK with no format on display has nothing to store and must not add one.
                      d.btnOk->click();
                      return d.result();
                  }),
              vcl::mrOk);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ColorFmtDialog, SortButtonSortsAndDropsDuplicates)
{
    Run(1, [](TfrmColorFmt& d) {
        // Two pairs of duplicates: " b" and "b" differ in a leading blank, "A" and "a" in case.
        // With case not regarded the later "a" is dropped, and the spelling that came first stays.
        d.memoStrong->setPlainText(QStringLiteral("\n b\nA\n\nb\na\n"));
        d.spbStrongSort->click();
        // The button changes the text on screen at once, so the outcome is read here, before the
        // dialog is cancelled.
        EXPECT_EQ(S(d.memoStrong->toPlainText()), "A\nb\n");
        d.btnCancel->click();
        return d.result();
    });
}

} // namespace
