// The main window's font bar, colour palettes, input-assist list and date-input command
// offscreen, on a notebook with a rich-text and a plain-text node.
#include "app/MainWindowFixture.h"

#include "app/ColorFmtBar.h"
#include "app/CommandImages.h"
#include "app/FontBar.h"
#include "dialogs/CalendarDlg.h"
#include "dialogs/InputSupport.h"
#include "dialogs/Templates.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "myVCL/Favo.h"
#include "myVCL/ui/ColorPopup.h"
#include "myVCL/ui/FontNameComboBox.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace richedit;
using win::literals::operator""_sj;

// A TColor keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 would be blue, the
// reverse of the usual RRGGBB order.
constexpr vcl::TColor kRed = 0x0000FF;  // the palette's 255, 0, 0

// Supplies the notebook and the steps the tests share. A test opens the book, shows a node by its
// title and then works on the sheet it gets back; the font bar's controls may be used only after
// ShowFontBar.
class MainPopupsTest : public testsupport::MainWindowTest {
protected:
    // root( R rich: "small BIG gothic" with BIG at 20 points and "gothic" in a face that is not
    // installed, P plain: "abc" )
    TfraPage& OpenBook()
    {
        // RTF sizes are in half points: \fs18 is 9 points and \fs40 is 20. One space after a
        // control word belongs to that word, so the text is "small BIG gothic", with "small" at
        // offsets 0 to 4, "BIG" at 6 to 8 and "gothic" at 10 to 15. The tests place their carets
        // by these numbers.
        testsupport::TestNotebook book;
        book.Add(book.root, "R", T_TreeNode::kDocRtf,
                 "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}{\\f1\\fcharset128 \\'82\\'6c\\'82\\'72 "
                 "\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
                 "\\f0\\fs18 small \\fs40 BIG\\fs18  \\f1 gothic\\par}");
        book.Add(book.root, "P", T_TreeNode::kDocTxt, "abc");
        book.SaveTo(Path("book.qon"));
        return OpenNotebook(Path("book.qon"));
    }
    // Selects the node with this title and returns the sheet that is active afterwards. The loop
    // does not stop at a match, so of two equal titles the later one would stay selected; without
    // a match the sheet that was active before comes back. Titles in a test notebook should
    // therefore be unique.
    T_NoteSheet& Show(TfraPage& page, const std::string& title)
    {
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == title)
                page.Tree()->SelectNode(n);
        Settle();
        return *page.Notes()->GetActiveSheet();
    }
    // Shows the band first, because the name combo is made only then. The checks are EXPECT, as
    // ASSERT returns without a value and cannot be used in a function that returns a reference.
    T_FontBar& ShowFontBar()
    {
        auto* band = form.findChild<QToolBar*>(QStringLiteral("pnlFont"));
        EXPECT_NE(band, nullptr);
        band->show();
        Settle();
        EXPECT_NE(form.FontBar()->FontNameCombo, nullptr) << "made when the band shows";
        return *form.FontBar();
    }
    // Setting the text alone is not a user's entry; the Return key sent to the inner line edit is
    // what makes the bar apply it.
    static void TypeEnter(QComboBox* combo, const QString& text)
    {
        combo->setEditText(text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    }
    // Reads the format at the current selection, so a test must set the selection before it calls
    // this. Heights come back in twips, 20 to the point.
    static CHARFORMAT Format(T_NoteSheet& sheet) { return sheet.RichEditor().GetCharFormat(); }
};

TEST_F(MainPopupsTest, TheFontBarAppliesSizeCharsetAndNameToTheRichSelection)
{
    TfraPage& page = OpenBook();
    T_FontBar& bar = ShowFontBar();
    T_NoteSheet& rich = Show(page, "R");
    rich.RichEditor().setFocus();
    rich.RichEditor().SetSel(0, 5);  // "small"
    // Brings the bar in line with the sheet now shown; without it the enabled state could still
    // belong to an earlier one.
    form.UpdateAllStatus();
    ASSERT_TRUE(bar.cmbFontSize->isEnabled());

    TypeEnter(bar.cmbFontSize, QStringLiteral("10.5"));
    // 10.5 + 0.1 = 10.6, which rounds to 11 points, and 11 * 20 = 220 twips.
    EXPECT_EQ(Format(rich).yHeight, 11 * 20) << "10.5 + 0.1, rounded";
    TypeEnter(bar.cmbFontSize, QStringLiteral("big"));
    EXPECT_EQ(Format(rich).yHeight, 11 * 20) << "no number: nothing changes";
    EXPECT_EQ(bar.cmbFontSize->currentText(), QStringLiteral("11")) << "the bar shows the selection again";

    const int greek = bar.cmbFontCharset->findText(win::SjisToQString("ギリシャ語"_sj));
    // QComboBox sends activated() only for a choice by the user, not for setCurrentIndex, so the
    // signal is emitted by hand.
    bar.cmbFontCharset->setCurrentIndex(greek);
    emit bar.cmbFontCharset->activated(greek);
    // 161 is the Windows number of the Greek character set.
    EXPECT_EQ(Format(rich).bCharSet, 161);
    EXPECT_TRUE(rich.RichEditor().hasFocus()) << "a choice gives the focus back to the editor";

    // The name combo is a list to choose from: the first family, then Enter.
    const QString family = bar.FontNameCombo->itemText(0);
    bar.FontNameCombo->setFocus();
    QTest::keyClick(bar.FontNameCombo, Qt::Key_Home);
    QTest::keyClick(bar.FontNameCombo, Qt::Key_Return);
    EXPECT_EQ(Format(rich).szFaceName, win::QStringToSjis(family));
    // The edit may still be known to the editor alone, so either flag counts as modified.
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified) || rich.RichEditor().Modified());
}

TEST_F(MainPopupsTest, TheFontBarFollowsTheCaretAndIsOffForPlainAndReadOnlyNodes)
{
    TfraPage& page = OpenBook();
    T_FontBar& bar = ShowFontBar();
    T_NoteSheet& rich = Show(page, "R");
    rich.RichEditor().setFocus();
    // "BIG" starts at offset 6, so 7 lies between its first two letters.
    rich.RichEditor().SetSel(7, 7);  // inside "BIG"
    Settle();
    form.UpdateStatus(0);
    EXPECT_EQ(bar.cmbFontSize->currentText(), QStringLiteral("20"));
    EXPECT_EQ(bar.FontNameCombo->currentText(), QStringLiteral("DejaVu Sans"));
    rich.RichEditor().SetSel(1, 1);
    Settle();
    form.UpdateStatus(0);
    // \fs18 in the notebook's RTF is 18 half points, so 9.
    EXPECT_EQ(bar.cmbFontSize->currentText(), QStringLiteral("9"));

    form.UpdateAllStatus();
    // The combo must be on before the plain-text node is shown, or finding it off afterwards would
    // say nothing.
    EXPECT_TRUE(bar.cmbFontCharset->isEnabled());
    Show(page, "P");
    form.UpdateAllStatus();
    EXPECT_FALSE(bar.cmbFontCharset->isEnabled()) << "a plain-text node";
    // The bar follows the active sheet, so the rich node has to be shown again before its
    // read-only flag can matter.
    T_NoteSheet& again = Show(page, "R");
    again.SetFlag(T_NoteSheet::kFlagReadOnly, true);
    form.UpdateAllStatus();
    EXPECT_FALSE(bar.cmbFontSize->isEnabled()) << "a read-only node";
}

// The name box shows the face the text at the caret asks for, also one that is not installed
// (a stand-in draws it), and Enter in the box leaves that face as it is.
TEST_F(MainPopupsTest, TheFontNameBoxShowsTheFaceTheTextAsksFor)
{
    TfraPage& page = OpenBook();
    T_FontBar& bar = ShowFontBar();
    T_NoteSheet& rich = Show(page, "R");
    // Pins the text that the caret offsets below count on; the closing \par gives the "\r\n".
    ASSERT_EQ(rich.RichEditor().Text(), "small BIG gothic\r\n");
    struct Case {
        int caret;
        std::string face;
    };
    // Offsets 13 and 15 are in "gothic", 7 is in "BIG". Going back to the missing face after an
    // installed one shows that the box does not keep the name it displayed before.
    for (const Case& c : {Case{13, "ＭＳ ゴシック"_sj}, Case{7, "DejaVu Sans"}, Case{15, "ＭＳ ゴシック"_sj}}) {
        rich.RichEditor().setFocus();
        rich.RichEditor().SetSel(c.caret, c.caret);
        Settle();
        form.UpdateStatus(0);
        EXPECT_EQ(bar.FontNameCombo->Value(), c.face) << c.caret;

        bar.FontNameCombo->setFocus();
        QTest::keyClick(bar.FontNameCombo, Qt::Key_Return);
        // Puts the caret back, so the format is read at the place the box was showing.
        rich.RichEditor().SetSel(c.caret, c.caret);
        EXPECT_EQ(Format(rich).szFaceName, c.face) << c.caret;
    }
}

TEST_F(MainPopupsTest, ThePalettesColourTheTextAndTheBackgroundAndFrameTheCurrentColour)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& rich = Show(page, "R");
    rich.RichEditor().setFocus();
    rich.RichEditor().SetSel(0, 5);

    T_ColorPopup& text = form.TextColorPopup();
    // The frame is worked out when the menu is about to show. Emitting the signal does this
    // without opening a real popup.
    emit text.Menu()->aboutToShow();
    EXPECT_EQ(text.FrameColor, text.DefaultColor()) << "text in the automatic colour";
    // Eight buttons make a row: 16 = 2 * 8 + 0, the first button of the third row.
    text.PaletteButton(16)->click();  // row 3, column 0: red
    EXPECT_EQ(static_cast<vcl::TColor>(Format(rich).crTextColor), kRed);
    EXPECT_EQ(form.Pages()->RichSettings().ActiveFontColor, kRed) << "the button applies red from now on";
    // The colour is looked for low in the 16 by 16 picture, at x 8, y 14.
    const QImage glyph = form.Actions()["acRichColor"].QtAction()->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(glyph.pixelColor(8, 14), QColor(255, 0, 0)) << "the button shows red";
    emit text.Menu()->aboutToShow();
    EXPECT_EQ(text.FrameColor, kRed);

    T_ColorPopup& back = form.BackColorPopup();
    // The colour table and the buttons share one index, so the expected value is taken from the
    // table.
    const vcl::TColor yellow = T_ColorPopup::PaletteColors()[34];
    back.PaletteButton(34)->click();
    // The background belongs to the whole node and is stored there, unlike the text colour, which
    // is a format of the selection.
    EXPECT_EQ(rich.Node()->EditColor, yellow);
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    emit back.Menu()->aboutToShow();
    EXPECT_EQ(back.FrameColor, yellow);

    Show(page, "P");
    emit text.Menu()->aboutToShow();
    EXPECT_EQ(text.FrameColor, vcl::clNone) << "no rich editor: nothing framed";
}

TEST_F(MainPopupsTest, AReadOnlyNodeKeepsItsColourButTheButtonTakesTheNewOne)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& rich = Show(page, "R");
    rich.RichEditor().SetSel(0, 5);
    // Set only after the selection is made, so the palette click does have text it could colour.
    rich.SetFlag(T_NoteSheet::kFlagReadOnly, true);
    form.TextColorPopup().PaletteButton(16)->click();
    EXPECT_NE(static_cast<vcl::TColor>(Format(rich).crTextColor), kRed);
    // The button's colour is a setting of the window, not of the node, so a read-only node does
    // not hold it back.
    EXPECT_EQ(form.Pages()->RichSettings().ActiveFontColor, kRed);
}

TEST_F(MainPopupsTest, TheInputAssistListAppliesThePickedTemplateDocument)
{
    testsupport::TestNotebook templ;
    // As the rich editor writes it: the text after the font table (RTF to text skips a header).
    templ.root->Body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par}";
    templ.SaveTo(Path("hello.qon"));
    TfraPage& page = OpenBook();
    T_NoteSheet& plain = Show(page, "P");
    T_TextEditor& text = *plain.GetEditor();
    text.Control().setFocus();
    // The arguments are start and length: a caret behind the "a", with nothing selected.
    text.SetSelection(1, 0);
    EXPECT_FALSE(Enabled("acEditInputSupport")) << "no favourites";

    T_FavoTreeEx& favourites = form.FavoTree();
    // AddFolder gives an index, GetItem turns it into the item, and the cast is needed to add
    // children to it.
    auto* templates = dynamic_cast<T_FavoNode*>(favourites.GetItem(favourites.AddFolder("テンプレート"_sj)));
    ASSERT_NE(templates, nullptr);
    // The list is filled from this inner folder, so it must sit inside the template folder and not
    // beside it.
    auto* assist = dynamic_cast<T_FavoNode*>(templates->GetItem(templates->AddFolder("入力支援"_sj)));
    ASSERT_NE(assist, nullptr);
    assist->AddDoc("missing", Path("missing.qon"));
    assist->AddDoc("hello", Path("hello.qon"));
    ASSERT_TRUE(Enabled("acEditInputSupport"));
    const int nodesBefore = page.Tree()->Items().Count();

    // Each pick goes to the document it stands for: the first one's file is missing (the error
    // box the prompter answers), the second one is a notebook and goes into the page; Esc picks
    // nothing (no box, nothing changed).
    page.SetState(TfraPage::kStateModified, false);
    Execute("acEditInputSupport");
    // Fetched after the command has run. The same object serves the later openings too: closing
    // only hides it, so the pointer stays in use below.
    TfrmInputSupport* list = form.InputSupportList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(form.PopupCount(), 1);
    EXPECT_EQ(list->ListBox1->count(), 2);
    // Queued before the key press, since the error box for the missing file opens while the pick
    // is being handled.
    prompter.Answer(vcl::mrOk);
    QTest::keyClick(list->ListBox1, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form.PopupCount(), 0);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified)) << "a missing notebook inserts nothing";
    EXPECT_EQ(page.Tree()->Items().Count(), nodesBefore) << "and leaves no node behind";

    // Cleared again so that the next check sees only what this opening does.
    page.SetState(TfraPage::kStateModified, false);
    Execute("acEditInputSupport");
    QTest::keyClick(list->ListBox1, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(form.PopupCount(), 0);
    EXPECT_FALSE(page.GetState(TfraPage::kStateModified)) << "Esc applies nothing";

    Execute("acEditInputSupport");
    // Each opening starts on the first row, so one Down reaches "hello".
    QTest::keyClick(list->ListBox1, Qt::Key_Down);
    QTest::keyClick(list->ListBox1, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified)) << "the template went in";
    EXPECT_EQ(form.PopupCount(), 0);
    EXPECT_NE(plain.GetEditor()->Text().find("Hello"), std::string::npos) << "the template's text is in the node";
}

// The command is enabled once there are favourites at all; where its folder is missing or empty
// it says which folder it needs and where, and shows no list.
TEST_F(MainPopupsTest, TheInputAssistCommandNamesTheFolderItNeedsWhenItHasNothing)
{
    const struct {
        const char* name;
        bool templates;  // a "テンプレート" folder
        bool assist;     // an "入力支援" folder inside it
    } cases[] = {
        {"a favourite, no template folder", false, false},
        {"a template folder without the input-assist one", true, false},
        {"an empty input-assist folder", true, true},
    };
    TfraPage& page = OpenBook();
    T_NoteSheet& plain = Show(page, "P");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        T_FavoTreeEx& favourites = form.FavoTree();
        // The tree belongs to the window and lasts over all rounds; without clearing it, a folder
        // from the round before would still be there.
        favourites.Clear();
        // One favourite outside the folders is enough to enable the command, which is off when
        // there are none.
        favourites.AddDoc("book", Path("book.qon"));
        if (c.templates) {
            auto* templates = dynamic_cast<T_FavoNode*>(favourites.GetItem(favourites.AddFolder("テンプレート"_sj)));
            ASSERT_NE(templates, nullptr);
            if (c.assist)
                templates->AddFolder("入力支援"_sj);
        }
        plain.GetEditor()->Control().setFocus();
        ASSERT_TRUE(Enabled("acEditInputSupport"));
        prompter.Answer(vcl::mrOk, InputSupportEmptyText());
        Execute("acEditInputSupport");
        EXPECT_EQ(prompter.Pending(), 0) << "the message was shown";
        EXPECT_EQ(form.PopupCount(), 0);
        // The list may never have been made, so a null pointer is as good as a hidden list.
        TfrmInputSupport* list = form.InputSupportList();
        EXPECT_TRUE(!list || !list->isVisible());
    }
    // The loop only compares the message with this same function, so the wording itself is checked
    // here: both folder names must be in it.
    const std::string text = InputSupportEmptyText();
    EXPECT_NE(text.find("「テンプレート」"_sj), std::string::npos);
    EXPECT_NE(text.find("「入力支援」"_sj), std::string::npos);
}

TEST_F(MainPopupsTest, TheCalendarCommandInsertsTheFormattedDateAndKeepsTheHistory)
{
    // Fixes today's date for as long as this object lives, so it has to stay in scope for the
    // whole test.
    const win::TFakeClock clock(QDateTime(QDate(2026, 2, 3), QTime(8, 0)));
    EXPECT_FALSE(Enabled("acMacExCalendar")) << "no notebook";
    TfraPage& page = OpenBook();
    T_NoteSheet& plain = Show(page, "P");
    T_TextEditor& text = *plain.GetEditor();
    text.SetSelection(1, 1);  // "b"
    ASSERT_TRUE(Enabled("acMacExCalendar"));
    prompter.AnswerDialog<TfrmCalendarDlg>([](TfrmCalendarDlg& d) {
        d.cmbFormat->setEditText(QStringLiteral("m.d"));
        d.btnOk->click();
        return d.result();
    });
    Execute("acMacExCalendar");
    // 3 February in the format "m.d" is "2.3", without leading zeros, and it replaces the selected
    // "b": "a" + "2.3" + "c".
    EXPECT_EQ(text.Text(), "a2.3c");
    // The history is one comma-separated string with the format used last in front.
    EXPECT_EQ(form.Settings().CalendarDlgHist, "m.d,yyyy/mm/dd");

    prompter.AnswerDialog<TfrmCalendarDlg>([](TfrmCalendarDlg& d) {
        d.btnCancel->click();
        return d.result();
    });
    Execute("acMacExCalendar");
    EXPECT_EQ(text.Text(), "a2.3c");
    EXPECT_EQ(form.Settings().CalendarDlgHist, "m.d,yyyy/mm/dd");

    plain.SetFlag(T_NoteSheet::kFlagReadOnly, true);
    EXPECT_FALSE(Enabled("acMacExCalendar")) << "read-only";
}

// A colour format that paints every "x" of the selection (or of the whole text) red.
T_ColorFmtSource RedXFormats(std::vector<int>& applied)
{
    // The functions below keep a reference to `applied`, so the vector must live at least as long
    // as Apply can be called.
    T_ColorFmtSource formats;
    formats.Count = [] { return 2; };
    formats.Name = [](int index) { return index == 0 ? std::string("first") : std::string("red x"); };
    // The ids, 10 and 11, differ from the indexes, so the two cannot be mistaken for each other.
    formats.Id = [](int index) { return 10 + index; };
    formats.Apply = [&applied](int index, T_RichEditEx& editor) {
        applied.push_back(index);
        const std::string text = editor.TextInterface().Text();
        // Both ends are worked out before the loop, because SetSel inside it replaces the
        // selection they come from. `to` is exclusive.
        const int from = editor.SelLength() > 0 ? editor.SelStart() : 0;
        const int to = editor.SelLength() > 0 ? editor.SelStart() + editor.SelLength() : static_cast<int>(text.size());
        bool any = false;
        for (int i = from; i < to; ++i) {
            if (text[static_cast<size_t>(i)] != 'x')
                continue;
            editor.SetSel(i, i + 1);
            CHARFORMAT cf;
            // With only CFM_COLOR in the mask, size, face and the other attributes of the text
            // stay as they are.
            cf.dwMask = CFM_COLOR;
            cf.crTextColor = static_cast<COLORREF>(kRed);
            editor.SetCharFormat(SCF_SELECTION, cf);
            any = true;
        }
        // Tells the caller whether anything was painted; text without an "x" gives false.
        return any;
    };
    return formats;
}

TEST_F(MainPopupsTest, TheColourFormatBarIsOffWithoutFormatsAndAppliesTheChosenOne)
{
    T_ColorFmtBar& bar = *form.ColorFmtBar();
    EXPECT_FALSE(bar.cmbColorFmt->isEnabled()) << "no formats";
    EXPECT_FALSE(bar.spbColorFmtExec->isEnabled());
    EXPECT_EQ(bar.cmbColorFmt->count(), 0);

    std::vector<int> applied;
    // Replacing the source changes nothing on the bar by itself; RefreshColorFmtList has to
    // follow, to fill the list and enable the button.
    bar.Formats = RedXFormats(applied);
    bar.RefreshColorFmtList();
    ASSERT_TRUE(bar.spbColorFmtExec->isEnabled());
    bar.cmbColorFmt->setCurrentIndex(1);
    bar.RefreshColorFmtList();
    EXPECT_EQ(bar.cmbColorFmt->currentIndex(), 1) << "the chosen format stays chosen";

    testsupport::TestNotebook book;
    std::string body = "{\\rtf1 ";
    for (int i = 0; i < 60; ++i)
        body += "line " + std::to_string(i) + " x\\par ";
    body += "}";
    book.Add(book.root, "R", T_TreeNode::kDocRtf, body);
    book.Add(book.root, "P", T_TreeNode::kDocTxt, "x");
    book.SaveTo(Path("fmt.qon"));
    TfraPage& page = OpenNotebook(Path("fmt.qon"));
    T_NoteSheet& rich = Show(page, "R");
    T_RichEditEx& editor = rich.RichEditor();
    editor.SetSelStart(editor.LineIndex(40));
    editor.ScrollCaret();
    Settle();
    // Saved before the click, as the format moves the selection from one "x" to the next and the
    // bar has to put caret and view back.
    const int firstVisible = editor.GetFirstVisibleLine();
    const int caret = editor.SelStart();
    page.SetState(TfraPage::kStateModified, false);

    bar.spbColorFmtExec->click();
    // The recorded index is the combo's, 1, and the format ran just once.
    ASSERT_EQ(applied, std::vector<int>{1});
    EXPECT_EQ(editor.SelStart(), caret);
    EXPECT_EQ(editor.SelLength(), 0);
    EXPECT_EQ(editor.GetFirstVisibleLine(), firstVisible) << "the view stays where it was";
    editor.SetSel(7, 8);  // the "x" of line 0
    EXPECT_EQ(static_cast<vcl::TColor>(editor.GetCharFormat().crTextColor), kRed) << "no selection: the whole text";
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));

    rich.SetFlag(T_NoteSheet::kFlagReadOnly, true);
    // Each refusal has its own message, so the prompter's text tells the read-only case from the
    // plain-text one.
    prompter.Answer(vcl::mrOk, "編集禁止です。"_sj);
    bar.spbColorFmtExec->click();
    rich.SetFlag(T_NoteSheet::kFlagReadOnly, false);
    Show(page, "P");
    prompter.Answer(vcl::mrOk, "テキストエディタには適用できません。"_sj);
    bar.spbColorFmtExec->click();
    // Still the one entry from the first click: neither refused click reached Apply.
    EXPECT_EQ(applied.size(), 1u);
}

} // namespace
