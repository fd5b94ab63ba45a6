// The format commands of the file-tab control, run on a rich-text node of a notebook in the
// control offscreen: the selection's format after each command and its undo, the dialogs, the
// node's background colour and the rules that offer the commands.

#include "PageControlFixture.h"

#include "dialogs/EditExt.h"
#include "dialogs/TabSet.h"
#include "dialogs/Zoom.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "myVCL/Types.h"
#include "myVCL/ui/FontDialog.h"
#include "myVCL/ui/FontNameComboBox.h"
#include "pages/PageRichCommands.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/UpDown.h"
#include "support/ScriptedPrompter.h"
#include "../dialogs/ShowDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>

using namespace orrelin;
using namespace richedit;
using namespace win::literals;
using testsupport::PageControlFixture;

namespace {

// Runs the format commands against a live rich-text editor. Most tests call OpenBook() and then
// RichNode(), which leaves "hello" selected and the editor focused, the state in which the
// commands are offered.
class PageRichCommandsTest : public PageControlFixture {
protected:
    void SetUp() override
    {
        // Runs first, because the lines below use the control that the base fixture provides.
        PageControlFixture::SetUp();
        control->OnCommandDone = [this](T_PageControl*) { ++commandsDone; };
        // The indent commands move by these steps, which is where the 24 and -24 in the table of
        // cases come from.
        control->RichSettings().LeftIndent = 24;
        control->RichSettings().RightIndent = 24;
    }
    TfraPage& OpenBook()
    {
        EXPECT_EQ(control->OpenFile(WriteBook("book.qon"), false, false), 1);
        Settle();
        return *control->GetActivePage();
    }
    // Node "A" turned into rich text "hello world", shown, its editor focused, "hello" selected.
    T_RichEditEx& RichNode(TfraPage& page)
    {
        page.Tree()->SelectNode(FindTitle(page, "A"));
        Settle();
        T_NoteSheet& sheet = *page.Notes()->GetActiveSheet();
        sheet.SetDocType(T_TreeNode::kDocRtf);
        Settle();
        T_RichEditEx& editor = sheet.RichEditor();
        editor.SetText("hello world\r\nsecond");
        editor.setFocus();
        Settle();
        editor.SetSel(0, 5);
        return editor;
    }
    bool Enabled(int ordinal)
    {
        // Reset on each call, since the action is shared and could still be off from the previous
        // check.
        action.SetEnabled(true);
        control->UpdateRichAction(action, ordinal);
        return action.Enabled();
    }

    vcl::TAction action;
    testsupport::ScriptedPrompter prompter;
    int commandsDone = 0;
};

// The lowest four effect bits are bold, italic, underline and strike-out, so 0 means none of them
// and a single style can be compared with its CFE_ constant.
int Effects(T_RichEditEx& e) { return static_cast<int>(e.GetCharFormat().dwEffects & 0xF); }
// Character heights are in twips, twenty to a point: a height of 200 gives 10.
int Points(T_RichEditEx& e) { return e.GetCharFormat().yHeight / 20; }
int Alignment(T_RichEditEx& e) { return e.GetParaFormat().wAlignment; }
// Paragraph indents are in twips too, so dividing by 20 gives points, the unit of the indent
// settings.
int StartIndent(T_RichEditEx& e) { return e.GetParaFormat().dxStartIndent / 20; }
int RightIndent(T_RichEditEx& e) { return e.GetParaFormat().dxRightIndent / 20; }
int Bullets(T_RichEditEx& e) { return e.GetOption(0); }
int TextColor(T_RichEditEx& e) { return static_cast<int>(e.GetCharFormat().crTextColor); }

// The mask names the size alone, so face, colour and styles of the selection stay as they are. Ten
// points are written as 200.
void SetPoints(T_RichEditEx& e, int points)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = points * 20;
    e.SetCharFormat(SCF_SELECTION, cf);
}

} // namespace

// Runs each command on freshly prepared text, measures one property before and after, then undoes
// once and expects the first value back. A command that needed two undo steps would fail the last
// check.
TEST_F(PageRichCommandsTest, EachCommandFormatsTheSelectionAsOneUndoStep)
{
    struct Case {
        const char* name;
        int ordinal;
        int (*measure)(T_RichEditEx&);
        int before;  // -1: not checked
        int after;
        int presetPoints = 0;  // the selection's size first, when not 0
    };
    // Each row pairs a command with the function that reads its effect. The two size rows at 63
    // and 5 end exactly on the limits, 64 and 4, and so show that the limits themselves can be
    // reached.
    const Case cases[] = {
        {"bold", kRichBold, Effects, 0, CFE_BOLD},
        {"italic", kRichItalic, Effects, 0, CFE_ITALIC},
        {"underline", kRichUnderline, Effects, 0, CFE_UNDERLINE},
        {"strike-out", kRichStrikeOut, Effects, 0, CFE_STRIKEOUT},
        {"centre", kRichAlignCenter, Alignment, PFA_LEFT, PFA_CENTER},
        {"right", kRichAlignRight, Alignment, PFA_LEFT, PFA_RIGHT},
        {"bullets", kRichBullets, Bullets, 0, 1},
        {"colour", kRichColor, TextColor, -1, 0x0000FF},
        {"larger", kRichLarger, Points, 10, 11, 10},
        {"larger at 63", kRichLarger, Points, 63, 64, 63},
        {"smaller", kRichSmaller, Points, 10, 9, 10},
        {"smaller at 5", kRichSmaller, Points, 5, 4, 5},
        {"indent left", kRichIndentLeft, StartIndent, 0, 24},
        {"unindent left", kRichUnindentLeft, StartIndent, 0, -24},
        {"indent right", kRichIndentRight, RightIndent, 0, 24},
        // A right indent of 0 goes to minus the step; the left indent stays.
        {"unindent right", kRichUnindentRight, RightIndent, 0, -24},
    };
    TfraPage& page = OpenBook();
    // Colours are in COLORREF order with red in the lowest byte, so this is pure red.
    control->RichSettings().ActiveFontColor = 0x0000FF;
    for (const Case& c : cases) {
        // Called for each row, so the text and the selection do not depend on what the previous
        // command left behind.
        T_RichEditEx& editor = RichNode(page);
        // The control's own undo: the node's history keeps text and character formats only.
        editor.UndoHistory().SetEnabled(false);
        // The size rows set their own starting size, so they do not rely on the editor's default.
        // "hello" is selected again before the command runs.
        if (c.presetPoints) {
            SetPoints(editor, c.presetPoints);
            editor.SetSel(0, 5);
        }
        ASSERT_TRUE(Enabled(c.ordinal)) << c.name;
        // Kept even where the table does not check it, as with the colour, because the undo is
        // compared with this value and not with the table.
        const int before = c.measure(editor);
        if (c.before >= 0) {
            EXPECT_EQ(before, c.before) << c.name;
        }
        const int startBefore = StartIndent(editor);
        control->ExecuteRichCommand(c.ordinal);
        EXPECT_EQ(c.measure(editor), c.after) << c.name;
        if (c.ordinal == kRichUnindentRight) {
            EXPECT_EQ(StartIndent(editor), startBefore) << c.name;
        }
        if (c.ordinal != kRichBullets) {  // the bullet joins the selection
            EXPECT_EQ(editor.SelText(), "hello") << c.name;
        }
        editor.Undo();
        EXPECT_EQ(c.measure(editor), before) << c.name << " undone";
    }
}

// Bold is run twice to show that it toggles, with the action's tick following the selection each
// time.
TEST_F(PageRichCommandsTest, StylesToggleAndSizesStopAtTheirLimits)
{
    TfraPage& page = OpenBook();
    T_RichEditEx& editor = RichNode(page);
    control->ExecuteRichCommand(kRichBold);
    control->UpdateRichAction(action, kRichBold);
    EXPECT_TRUE(action.Checked());
    control->ExecuteRichCommand(kRichBold);
    EXPECT_EQ(Effects(editor), 0);
    control->UpdateRichAction(action, kRichBold);
    EXPECT_FALSE(action.Checked());

    // Each entry is start size, command and expected size. At 64 and 4 the command stops. A size
    // already beyond a limit is not pulled back to it: 80 stays 80 when enlarged, but still
    // shrinks to 79, and 2 stays 2 when reduced, but still grows to 3.
    const std::tuple<int, int, int> sizes[] = {{64, kRichLarger, 64}, {4, kRichSmaller, 4}, {80, kRichLarger, 80},
                                               {80, kRichSmaller, 79}, {2, kRichSmaller, 2}, {2, kRichLarger, 3}};
    for (const auto& [start, ordinal, expected] : sizes) {
        SetPoints(editor, start);
        editor.SetSel(0, 5);
        control->ExecuteRichCommand(ordinal);
        EXPECT_EQ(Points(editor), expected) << start << " " << ordinal;
    }
}

// Tests the rule as a plain function of facts, so combinations can be covered without a control, a
// page or real focus.
TEST(RichCommandRules, OfferedByFocusPageReadOnlyAndProtection)
{
    struct Case {
        const char* name;
        R_RichFacts facts;
        int ordinal;
        bool enabled;
    };
    const auto facts = [](TRichFocus focus, bool pageOpen) {
        R_RichFacts f;
        f.Focus = focus;
        f.PageOpen = pageOpen;
        return f;
    };
    // The accepted starting point for the editor rows; the two copies below each change one fact,
    // so a refusal can be traced to that fact.
    const R_RichFacts rich = facts(TRichFocus::Rich, true);
    R_RichFacts readOnly = rich;
    readOnly.EditorReadOnly = true;
    R_RichFacts isProtected = rich;
    isProtected.SelectionProtected = true;
    // The starting point for the browser rows: a node tab is active on an html node that can be
    // written. The variants again differ from it in a single fact.
    R_RichFacts browser = facts(TRichFocus::Browser, true);
    browser.NodeTabActive = true;
    browser.NodeExt = "html";
    R_RichFacts wiki = browser;
    wiki.NodeExt = "wiki";
    R_RichFacts wikiUpper = browser;
    wikiUpper.NodeExt = "WIKI";
    R_RichFacts browserNoTab = browser;
    browserNoTab.NodeTabActive = false;
    R_RichFacts browserReadOnly = browser;
    browserReadOnly.NodeReadOnly = true;
    // Two rows are easy to misread. A protected selection refuses the colour but still allows a
    // link, whereas a read-only editor refuses both. The wiki exclusion compares the extension
    // exactly, so "wiki" is refused and "WIKI" is not.
    const Case cases[] = {
        {"rich editor", rich, kRichBold, true},
        {"rich editor, dialog", rich, kRichFont, true},
        {"read-only editor", readOnly, kRichBold, false},
        {"read-only editor, link", readOnly, kRichLink, false},
        {"protected selection", isProtected, kRichColor, false},
        {"protected selection, link", isProtected, kRichLink, true},
        {"no page", facts(TRichFocus::Rich, false), kRichBold, false},
        {"nothing focused", facts(TRichFocus::None, true), kRichBold, false},
        {"browser, background", browser, kRichEditColor, true},
        {"browser, other", browser, kRichBold, false},
        {"browser, wiki", wiki, kRichEditColor, false},
        {"browser, WIKI", wikiUpper, kRichEditColor, true},
        {"browser, no node tab", browserNoTab, kRichEditColor, false},
        {"browser, read-only", browserReadOnly, kRichEditColor, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichCommandEnabled(c.ordinal, c.facts), c.enabled) << c.name;
}

// Takes away one condition at a time: the page, the right to write, the rich editor and finally
// the focus on a sheet.
TEST_F(PageRichCommandsTest, OffWithoutAWritableRichEditorInFocus)
{
    EXPECT_FALSE(Enabled(kRichBold)) << "no page";
    TfraPage& page = OpenBook();
    T_RichEditEx& editor = RichNode(page);
    ASSERT_TRUE(Enabled(kRichBold));

    page.SetState(TfraPage::kStateReadOnly, true);
    EXPECT_FALSE(Enabled(kRichBold)) << "read-only page";
    EXPECT_FALSE(Enabled(kRichLink)) << "read-only page";
    page.SetState(TfraPage::kStateReadOnly, false);
    // The focus is put back and the command confirmed as on again, so the refusals that follow
    // come from the focus and not from the read-only state.
    editor.setFocus();
    Settle();
    ASSERT_TRUE(Enabled(kRichBold));

    // A plain-text node in focus.
    page.Tree()->SelectNode(FindTitle(page, "C"));
    Settle();
    // The page is open and can be written, and an editor has the focus; what is missing is that it
    // is a rich-text one.
    page.Notes()->GetActiveSheet()->PlainEditor().setFocus();
    Settle();
    EXPECT_FALSE(Enabled(kRichBold)) << "plain node";
    // No node tab in focus: the tree.
    page.Tree()->setFocus();
    Settle();
    EXPECT_FALSE(Enabled(kRichBold)) << "tree";
    EXPECT_FALSE(Enabled(kRichEditColor)) << "tree";
}

TEST_F(PageRichCommandsTest, BackgroundColourGoesToTheNodeAndMarksThePageModified)
{
    TfraPage& page = OpenBook();
    RichNode(page);
    // Cleared after RichNode(), which changes the node itself, so the flag checked at the end
    // comes from the colour command.
    page.SetState(TfraPage::kStateModified, false);
    control->RichSettings().ActiveEditColor = 0x00FFFF;
    control->ExecuteRichCommand(kRichEditColor);
    // The colour is stored on the node, not in the selection's format, so it is read from there.
    EXPECT_EQ(page.Notes()->GetActiveSheet()->Node()->EditColor, 0x00FFFF);
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
}

// The option to limit the tab width to the selection is offered, and ticked, when the selection
// spans more than one line. In either case the chosen width also becomes the setting.
TEST_F(PageRichCommandsTest, TabWidthOffersTheSelectionOnlyForSeveralLines)
{
    TfraPage& page = OpenBook();
    T_RichEditEx& editor = RichNode(page);
    control->RichSettings().TabSize = 8;
    struct Case {
        int from, to;
        bool multiLine;
    };
    // The first line, "hello world", has 11 characters: 0 to 5 stays inside it, while 0 to 15
    // reaches into "second".
    const Case cases[] = {{0, 5, false}, {0, 15, true}};
    for (const Case& c : cases) {
        editor.SetSel(c.from, c.to);
        prompter.AnswerDialog<TfrmTabSet>([&c](TfrmTabSet& d) {
            testsupport::ShowActive(d);
            EXPECT_EQ(d.chkSelectArea->isEnabled(), c.multiLine) << c.to;
            EXPECT_EQ(d.chkSelectArea->isChecked(), c.multiLine) << c.to;
            testsupport::ClickButton(d.rdoTabSet[1]);
            QTest::keyClick(&d, Qt::Key_Return);
            return d.result();
        });
        control->ExecuteRichCommand(kRichTabSet);
        EXPECT_EQ(control->RichSettings().TabSize, 4);
        // The caret goes to the start of the text, which lies in both selections, so one check
        // serves the two cases.
        editor.SetSel(0, 0);
        EXPECT_EQ(editor.TabWidthAtCaret(), 4) << c.to;
        // The setting and the editor are both put back to 8; otherwise the second case would start
        // at 4 and its checks would prove nothing.
        control->RichSettings().TabSize = 8;
        editor.SetTabWidth(8, false);
    }
}

// The loop runs the dialog without and then with the default box ticked. The selection gets the
// new font both times, with a different size each time, but OnCommandDone fires just for the run
// that changes the default.
TEST_F(PageRichCommandsTest, FontDialogAppliesToTheSelectionAndMayBecomeTheDefault)
{
    TfraPage& page = OpenBook();
    T_RichEditEx& editor = RichNode(page);
    SetPoints(editor, 10);
    editor.SetSel(0, 5);
    for (const bool asDefault : {false, true}) {
        prompter.AnswerDialog<T_FontDialog>([asDefault](T_FontDialog& d) {
            EXPECT_EQ(d.Font().Size, 10);
            R_FontChoice font = d.Font();
            font.Name = "DejaVu Sans";
            font.Size = asDefault ? 16 : 14;
            font.Italic = true;
            d.SetFont(font);
            d.chkDefault->setChecked(asDefault);
            return vcl::mrOk;
        });
        commandsDone = 0;
        // Puts the selection back to 10 points, which the dialog has to show when it opens;
        // without this the second run would open with the 14 of the first.
        editor.SetSel(0, 5);
        SetPoints(editor, 10);
        control->ExecuteRichCommand(kRichFont);
        const CHARFORMAT cf = editor.GetCharFormat();
        EXPECT_EQ(cf.yHeight / 20, asDefault ? 16 : 14);
        EXPECT_EQ(cf.szFaceName, "DejaVu Sans");
        EXPECT_TRUE(cf.dwEffects & CFE_ITALIC);
        EXPECT_EQ(commandsDone, asDefault ? 1 : 0);
    }
}

// Text in a face that is not installed: the dialog names that face, not the stand-in that draws
// it, and OK writes it back unless the user picked another family.
TEST_F(PageRichCommandsTest, FontDialogKeepsAFaceThatIsNotInstalledUnlessAnotherIsPicked)
{
    // Each case makes one change in the dialog and then expects the other properties as they were,
    // above all the face name that is not installed.
    struct Case {
        const char* name;
        std::function<void(T_FontDialog&)> change;
        std::string face;
        int points;
        bool bold;
    };
    const std::string absent = "ＭＳ ゴシック"_sj;
    const Case cases[] = {
        {"size only", [](T_FontDialog& d) { d.cmbFontSize->setCurrentText("14"); }, absent, 14, false},
        {"bold only", [](T_FontDialog& d) { d.chkBold->click(); }, absent, 10, true},
        {"another family", [](T_FontDialog& d) { d.cmbFontName->SetValue("DejaVu Sans"); }, "DejaVu Sans", 10, false},
    };
    TfraPage& page = OpenBook();
    T_RichEditEx& editor = RichNode(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.SetSel(0, 5);
        CHARFORMAT start;
        // Bold is in the mask although it is not switched on, which clears the bold that the
        // second case leaves behind; the third expects none.
        start.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD;
        start.szFaceName = absent;
        start.yHeight = 10 * 20;
        editor.SetCharFormat(SCF_SELECTION, start);
        prompter.AnswerDialog<T_FontDialog>([&](T_FontDialog& d) {
            testsupport::ShowActive(d);
            EXPECT_EQ(d.cmbFontName->Value(), absent);
            EXPECT_EQ(win::S(d.cmbFontName->placeholderText()), absent) << "the box reads the face asked for";
            EXPECT_EQ(d.cmbFontName->currentIndex(), -1) << "no stand-in row is chosen";
            // The rows are measured again when the box takes its height on a screen, which
            // fills the list anew.
            d.cmbFontName->SetItemHeight(d.cmbFontName->ItemHeight() + 3);
            // The change comes after the list has been filled anew, so the absent face also has to
            // survive that refill.
            c.change(d);
            QTest::keyClick(&d, Qt::Key_Return);
            // The dialog reports a Qt result, while the prompter's caller expects a VCL one, so it
            // is translated here.
            return d.result() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel;
        });
        control->ExecuteRichCommand(kRichFont);
        // An empty queue proves that the dialog was opened; otherwise the checks inside the answer
        // might never have run.
        EXPECT_EQ(prompter.Pending(), 0);
        // Selected again so that the format read is that of "hello".
        editor.SetSel(0, 5);
        const CHARFORMAT cf = editor.GetCharFormat();
        EXPECT_EQ(cf.szFaceName, c.face);
        EXPECT_EQ(cf.yHeight / 20, c.points);
        EXPECT_EQ((cf.dwEffects & CFE_BOLD) != 0, c.bold);
    }
}

TEST_F(PageRichCommandsTest, TextExtensionChangesSelectedPlainNodesOnly)
{
    TfraPage& page = OpenBook();
    // The history begins with mixed case and the typed extension with a dot and capitals, so one
    // run covers the clean-up: ".PY" becomes "py", goes to the front, and "TXT" is lowered, giving
    // "py,md,txt".
    settings.ExtHist = "md,TXT";
    page.Tree()->SelectNode(FindTitle(page, "C"));
    Settle();
    T_TreeNode* c = FindTitle(page, "C");
    page.SetState(TfraPage::kStateModified, false);
    prompter.AnswerDialog<TfrmEditExt>([](TfrmEditExt& d) {
        testsupport::ShowActive(d);
        d.cmbExt->setEditText(".PY");
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    control->ExecuteRichCommand(kRichExt);
    EXPECT_EQ(c->Ext, "py");
    EXPECT_EQ(settings.ExtHist, "py,md,txt");
    // The editor's file name changes along with the node's extension, so the open sheet does not
    // keep the old type.
    EXPECT_EQ(page.Notes()->GetActiveSheet()->PlainEditor().FileName(), ".py");
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    EXPECT_EQ(commandsDone, 1);

    // A rich-text node keeps its extension; the command is still done.
    RichNode(page);
    T_TreeNode* a = FindTitle(page, "A");
    // Remembered instead of written out, because the check is that the extension does not change,
    // whatever it was.
    const std::string ext = a->Ext;
    prompter.AnswerDialog<TfrmEditExt>([](TfrmEditExt& d) {
        d.cmbExt->setEditText("md");
        return vcl::mrOk;
    });
    control->ExecuteRichCommand(kRichExt);
    EXPECT_EQ(a->Ext, ext);
    // The count goes from 1 to 2, so the command reports itself done even though it had no node to
    // change.
    EXPECT_EQ(commandsDone, 2);
}

// Calls the page's zoom handler directly and checks three things: what the dialog shows on
// opening, which values it reports while still open, and what it returns.
TEST_F(PageRichCommandsTest, ZoomDialogIsPresetWithTheSettingAndThePaneAndReportsEachChoice)
{
    TfraPage& page = OpenBook();
    // Asserted first, because calling an empty std::function would throw.
    ASSERT_TRUE(page.OnEditZoom);
    struct Case {
        const char* what;
        std::string paneZoom;
        bool close;
        bool customShown;
        QString shown;
        std::vector<std::string> changes;
        std::optional<std::string> result;
    };
    // The setting presets the custom value; the pane's zoom decides the choice.
    const Case cases[] = {
        {"pane at 100%", "", true, false, "120", {"120%", "130%"}, "130%"},
        {"pane zoomed", "150%", true, true, "150", {"150%", "160%"}, "160%"},
        {"cancelled", "", false, false, "120", {"120%", "130%"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.AnswerDialog<TfrmZoom>([&c](TfrmZoom& d) {
            testsupport::ShowActive(d);
            EXPECT_EQ(d.rdoCust->isChecked(), c.customShown);
            EXPECT_EQ(d.edtZoom->text(), c.shown);
            QTest::mouseClick(d.rdoCust, Qt::LeftButton);
            QTest::mouseClick(d.udZoom->btnUp, Qt::LeftButton);
            // Return accepts and Escape cancels. The changes have been reported by then, so a
            // caller that previewed them has to put its old zoom back when the result is empty.
            QTest::keyClick(&d, c.close ? Qt::Key_Return : Qt::Key_Escape);
            return d.result();
        });
        std::vector<std::string> changes;
        // The first value is the setting, the second the pane's own zoom, empty for 100%; the
        // callback collects each choice in order.
        R_ZoomEdit edit{"120%", c.paneZoom, [&changes](const std::string& zoom) { changes.push_back(zoom); }};
        EXPECT_EQ(page.OnEditZoom(&page, edit), c.result);
        EXPECT_EQ(changes, c.changes);
    }
}
