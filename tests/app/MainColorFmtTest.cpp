// The main window's colour formats: read from the settings file's ".fmt" companion at start-up,
// listed and applied by the colour-format bar, edited by acRichColorFmt and saved after OK only.
#include "app/MainWindowFixture.h"

#include "app/ColorFmtBar.h"
#include "dialogs/ColorFmt.h"
#include "editors/ColorFmt.h"
#include "editors/RichEditEx.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orrelin;
using namespace win::literals;

// Two formats: "red" colours "x" as a keyword red, "blue" colours it blue.
std::string TwoFormats()
{
    // The file text comes from the list's own writer, so the fixture follows the storage format
    // without spelling it out.
    T_ColorFmtList list;
    for (const auto& [title, color] : {std::pair{"red", vcl::clRed}, std::pair{"blue", vcl::clBlue}}) {
        // The list takes ownership first and hands back a reference, through which the stored
        // format is filled in. The order gives red index 0 and blue index 1, and the tests rely on
        // it.
        T_ColorFmt& f = list.Add(std::make_unique<T_ColorFmt>());
        f.Title = title;
        f.StrongFont.Color = color;
        f.SetStrongsText("x\r\n");
    }
    return list.SaveToXml();
}

class MainColorFmtTest : public testsupport::MainWindowTest {
protected:
    // The default argument lets plain tests use the two formats, while a derived fixture passes
    // other file contents.
    explicit MainColorFmtTest(std::string fmt = TwoFormats()) : fmtText(std::move(fmt)) {}
    void SetUp() override
    {
        // The file and the prepared answers must be in place before the base SetUp, because the
        // formats are read while the window starts.
        win::WriteFileAtomic(FmtFile(), fmtText);
        AnswerStartUp();
        MainWindowTest::SetUp();
    }
    // Called from SetUp and not from the constructor, so that a derived override is really
    // reached.
    virtual void AnswerStartUp() {}
    std::string FmtFile() const { return Path("Orrelin.fmt"); }

    // Opens the format editor through acRichColorFmt; `act` works it.
    void EditFormats(const std::function<int(TfrmColorFmt&)>& act)
    {
        // The answer is queued before the command, since the dialog opens and ends inside Execute.
        // Capturing `act` by reference is enough because Execute returns before this method does.
        prompter.AnswerDialog<TfrmColorFmt>([&](TfrmColorFmt& d) { return act(d); });
        Execute("acRichColorFmt");
    }

    // Kept after writing so that tests can compare the file on disk with its original bytes.
    std::string fmtText;
};

TEST_F(MainColorFmtTest, BarListsTheFormatsOfTheFileAndAppliesTheChosenOne)
{
    T_ColorFmtBar& bar = *form.ColorFmtBar();
    ASSERT_EQ(bar.cmbColorFmt->count(), 2);
    EXPECT_EQ(win::QStringToSjis(bar.cmbColorFmt->itemText(1)), "blue");
    EXPECT_TRUE(bar.spbColorFmtExec->isEnabled());
    EXPECT_TRUE(Enabled("acRichColorFmt"));

    testsupport::TestNotebook book;
    book.Add(book.root, "R", T_TreeNode::kDocRtf, "{\\rtf1 a x b\\par}");
    book.SaveTo(Path("book.qon"));
    TfraPage& page = OpenNotebook(Path("book.qon"));
    T_RichEditEx& editor = ShowNode("R").RichEditor();
    // Cleared so that the last check proves that applying the format marked the notebook as
    // changed.
    page.SetState(TfraPage::kStateModified, false);
    bar.cmbColorFmt->setCurrentIndex(1);
    bar.spbColorFmtExec->click();
    // In "a x b" the characters are a at 0, a space at 1 and x at 2, so the range 2 to 3 selects
    // exactly the keyword.
    editor.SetSel(2, 3);
    EXPECT_EQ(editor.GetCharFormat().crTextColor, static_cast<richedit::COLORREF>(vcl::clBlue));
    // The "a" at position 0 is no keyword and must not have turned blue.
    editor.SetSel(0, 1);
    EXPECT_NE(editor.GetCharFormat().crTextColor, static_cast<richedit::COLORREF>(vcl::clBlue));
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
}

TEST_F(MainColorFmtTest, EditorSavesAfterOkOnlyAndTheBarFollows)
{
    EditFormats([](TfrmColorFmt& d) {
        d.edtLineCmt2->setText(QStringLiteral("#"));
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_EQ(win::ReadFileBytes(FmtFile()), fmtText) << "cancelled: the file stays";

    // Chooses blue before the editor opens, so the edit below lands in item 1.
    form.ColorFmtBar()->cmbColorFmt->setCurrentIndex(1);
    EditFormats([](TfrmColorFmt& d) {
        EXPECT_EQ(win::QStringToSjis(d.cmbTitle->currentText()), "blue") << "the bar's choice is shown";
        d.edtLineCmt2->setText(QStringLiteral("#"));
        d.btnOk->click();
        return d.result();
    });
    // Loaded into a separate list, so the file is checked independently of the formats the window
    // holds in memory.
    T_ColorFmtList saved;
    saved.LoadFromFile(FmtFile());
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.GetItem(1).LineCmt2, "#");
    EXPECT_EQ(form.ColorFmts().GetItem(1).LineCmt2, "#");
    EXPECT_EQ(form.ColorFmtBar()->cmbColorFmt->currentIndex(), 1) << "the chosen format stays chosen";
}

// The menu list under 書式 > リッチテキスト names the formats in list order; its entries are on
// only for a rich-text node that may be edited, and apply the format at their position.
TEST_F(MainColorFmtTest, MenuListsTheFormatsAndAppliesTheOneClicked)
{
    vcl::TActionList& entries = form.ColorFmtMru().ActionList();
    ASSERT_EQ(entries.Count(), 2);
    EXPECT_EQ(entries.Actions(0)->Hint(), "red");
    EXPECT_EQ(entries.Actions(1)->Hint(), "blue");
    // The enabled state is worked out by Update, so it has to run before each reading or an old
    // answer would be returned.
    const auto enabled = [&](int i) {
        entries.Actions(i)->Update();
        return entries.Actions(i)->Enabled();
    };
    EXPECT_FALSE(enabled(0)) << "no node tab";

    testsupport::TestNotebook book;
    book.Add(book.root, "R", T_TreeNode::kDocRtf, "{\\rtf1 a x b\\par}");
    book.Add(book.root, "P", T_TreeNode::kDocTxt, "a x b\r\n");
    book.SaveTo(Path("book.qon"));
    OpenNotebook(Path("book.qon"));
    // A rich-text node and a plain one sit in the same notebook, so only the kind of node shown
    // differs between the checks.
    ShowNode("P");
    EXPECT_FALSE(enabled(0)) << "plain text";
    T_NoteSheet& sheet = ShowNode("R");
    EXPECT_TRUE(enabled(1));
    sheet.SetFlag(T_NoteSheet::kFlagReadOnly, true);
    EXPECT_FALSE(enabled(1)) << "read-only";
    sheet.SetFlag(T_NoteSheet::kFlagReadOnly, false);

    // Entry 1 has to apply blue; the x at position 2 shows that position and format agree.
    entries.Actions(1)->Execute();
    T_RichEditEx& editor = sheet.RichEditor();
    editor.SetSel(2, 3);
    EXPECT_EQ(editor.GetCharFormat().crTextColor, static_cast<richedit::COLORREF>(vcl::clBlue));
}

// The format chosen at start is the one the settings name.
class MainColorFmtStoredChoiceTest : public MainColorFmtTest {
protected:
    // The form object exists before the base SetUp, so its settings can be written ahead of
    // start-up. Index 1 is used because a fall-back to the first entry would give 0.
    void AnswerStartUp() override { form.Settings().WriteInteger("Main", "ColorFmtIndex", 1); }
};

TEST_F(MainColorFmtStoredChoiceTest, StartsWithTheStoredChoice)
{
    EXPECT_EQ(form.ColorFmtBar()->cmbColorFmt->currentIndex(), 1);
}

class MainColorFmtBrokenFileTest : public MainColorFmtTest {
protected:
    // The text is well-formed XML, but its root element is not one the format list accepts.
    MainColorFmtBrokenFileTest()
        : MainColorFmtTest("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Other />\r\n")
    {
    }
    // The message appears while the window starts, so its answer has to be waiting by then.
    void AnswerStartUp() override { prompter.Answer(vcl::mrOk, "ファイル内容が異常です。"_sj); }
};

TEST_F(MainColorFmtBrokenFileTest, UnreadableFileIsReportedAndKeptAsideWhenFormatsAreSaved)
{
    // No format could be read, so the bar has nothing to choose from.
    EXPECT_FALSE(form.ColorFmtBar()->cmbColorFmt->isEnabled());
    prompter.AnswerDialog<TfrmColorFmt>([](TfrmColorFmt& d) {
        d.btnOk->click();
        return d.result();
    });
    // Queued after the dialog's answer: pressing OK saves the formats, and the message naming the
    // backup follows from that save.
    prompter.Answer(vcl::mrOk, "Orrelin.fmt.bak");
    Execute("acRichColorFmt");
    // The backup holds the rejected bytes unchanged, so the user's file is not lost when the new
    // one replaces it.
    EXPECT_EQ(win::ReadFileBytes(FmtFile() + ".bak"), fmtText);
    T_ColorFmtList saved;
    EXPECT_NO_THROW(saved.LoadFromFile(FmtFile()));
}

} // namespace
