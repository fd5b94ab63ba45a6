// The edit commands that change the letters or the kind of a node's text, run on a notebook in
// the file-tab control offscreen: letter conversion of the selection (with its dialog, busy text
// and undo step) and turning a rich-text node into plain text through the extension dialog.

#include "PageControlFixture.h"

#include "dialogs/EditExt.h"
#include "dialogs/LetterConvDialog.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "pages/PageEditCommands.h"
#include "platform/vcl/ui/Actions.h"
#include "support/ScriptedPrompter.h"
#include "../dialogs/ShowDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::PageControlFixture;

namespace {

using enum edit_ordinal::TEditOrdinal;

// The callbacks write to `busy` and `commandsDone`, so a test can tell a command that ran its
// conversion from one that stopped at the dialog. A dialog's answer is queued with `prompter`
// before the command that opens it is executed.
class PageLetterCommandsTest : public PageControlFixture {
protected:
    void SetUp() override
    {
        PageControlFixture::SetUp();
        // Start and end share one vector, so a single comparison checks their number, their order
        // and the start text.
        control->OnBusyStart = [this](T_PageControl*, const std::string& text) { busy.push_back("start " + text); };
        control->OnBusyEnd = [this](T_PageControl*, const std::string&) { busy.push_back("end"); };
        control->OnCommandDone = [this](T_PageControl*) { ++commandsDone; };
    }
    TfraPage& OpenBook()
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void and this one returns a reference.
        EXPECT_EQ(control->OpenFile(WriteBook("book.qon"), false, false), 1);
        Settle();
        return *control->GetActivePage();
    }
    T_NoteSheet& Show(TfraPage& page, const std::string& title)
    {
        page.Tree()->SelectNode(FindTitle(page, title));
        Settle();
        T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
        EXPECT_TRUE(sheet && sheet->Node() && sheet->Node()->Text() == title);
        return *sheet;
    }
    void Focus(QWidget& widget)
    {
        widget.setFocus();
        Settle();
    }
    // The widget holding the focus in the window (the window itself may not be active once a
    // dialog closed) is `widget` or lies inside it.
    bool HasFocus(const QWidget& widget) const
    {
        // QWidget::focusWidget answers for this window even while it is inactive, where
        // QApplication::focusWidget would not.
        const QWidget* focus = host.focusWidget();
        return focus && (focus == &widget || widget.isAncestorOf(focus));
    }
    bool Enabled(int ordinal)
    {
        // The action is shared by successive calls, so it is switched on first; a false result
        // then comes from this update and not from an earlier one.
        action.SetEnabled(true);
        control->UpdateEditAction(action, ordinal);
        return action.Enabled();
    }
    // The next letter dialog: shown, worked by `drive`, which answers the result.
    void AnswerLetters(std::function<int(TfrmLetterConv&)> drive)
    {
        // The callable is moved into the queued answer because the dialog opens later, after this
        // function has returned. What a test's lambda captures by reference must live until the
        // command has run.
        prompter.AnswerDialog<TfrmLetterConv>([drive = std::move(drive)](TfrmLetterConv& d) {
            testsupport::ShowActive(d);
            return drive(d);
        });
    }

    vcl::TAction action;
    testsupport::ScriptedPrompter prompter;
    std::vector<std::string> busy;
    int commandsDone = 0;
};

// Upper case by the case page: Alt+L picks 小→大文字, a click ticks the single-byte letters.
int ToUpperCase(TfrmLetterConv& d)
{
    // The page is set explicitly, since the dialog can open on whichever page the remembered
    // options name.
    d.PageControl->setCurrentIndex(TfrmLetterConv::kPageLrgSml);
    testsupport::PressHotKey(d, Qt::Key_L);
    // A click toggles the box, and the choice is remembered between runs, so an unguarded click
    // could clear it on the second pass.
    if (!d.chkHan->isChecked())
        testsupport::ClickButton(d.chkHan);
    QTest::keyClick(&d, Qt::Key_Return);
    return d.result();
}

} // namespace

TEST_F(PageLetterCommandsTest, LetterConversionConvertsTheSelectionInOneUndoStep)
{
    TfraPage& page = OpenBook();
    for (const bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "rich editor" : "plain editor");
        T_NoteSheet& sheet = Show(page, rich ? "B" : "A");
        if (rich) {
            sheet.SetDocType(T_TreeNode::kDocRtf);
            Settle();
        }
        // The editor is fetched after the document type is set, so that the reference is to the
        // one in use for that type.
        T_TextEditor& text = *sheet.GetEditor();
        text.SetText("abc def");
        Focus(text.Control());
        text.SetSelection(0, 0);
        EXPECT_FALSE(Enabled(kLetterConversion)) << "nothing selected";
        // Start 2, length 3 covers "c d" in "abc def". Upper case gives "C D" and so "abC Def";
        // the unchanged "ab" and "ef" show that the conversion stays inside the selection.
        text.SetSelection(2, 3);
        ASSERT_TRUE(Enabled(kLetterConversion));
        // The modified flag and the log are reset here so that what is checked below comes from
        // the command, not from SetText or the previous round.
        sheet.SetModified(false);
        busy.clear();

        AnswerLetters(ToUpperCase);
        control->ExecuteEditCommand(kLetterConversion);
        std::string got = text.Text();
        // The rich editor's text may end in a line break that was not put in, so it is cut before
        // comparing: "abC Def\r\n" becomes "abC Def".
        if (rich && got.size() >= 2 && got.ends_with("\r\n"))
            got.resize(got.size() - 2);
        EXPECT_EQ(got, "abC Def");
        EXPECT_TRUE(sheet.Modified());
        EXPECT_EQ(busy, (std::vector<std::string>{"start " + "変換中.."_sj, "end"}));

        // The selection changes two letters, C and D. Were they recorded as separate edits, this
        // one undo would leave one of them in upper case.
        control->ExecuteEditCommand(kUndo);
        got = text.Text();
        if (rich && got.ends_with("\r\n"))
            got.resize(got.size() - 2);
        EXPECT_EQ(got, "abc def");
    }
    // The choice is the control's for the next time, and the settings store's.
    EXPECT_EQ(control->LetterConvOptions.ActivePageIndex, TfrmLetterConv::kPageLrgSml);
    // False is the small-to-capital direction, picked with Alt+L in the dialog.
    EXPECT_FALSE(control->LetterConvOptions.Lrg2Sml);
    EXPECT_TRUE(control->LetterConvOptions.LrgSmls.Contains(TLrgSmlOption::eLRGSML_HAN));
    EXPECT_EQ(settings.ActivePageIndex, TfrmLetterConv::kPageLrgSml);
    EXPECT_TRUE(settings.LrgSmls.Contains(TLrgSmlOption::eLRGSML_HAN));
}

TEST_F(PageLetterCommandsTest, LetterConversionCancelledStoresTheChoiceAndConvertsNothing)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "A");
    T_TextEditor& text = *sheet.GetEditor();
    text.SetText("a\tb");
    // The selection spans the tab, so a conversion that ran despite the cancel would show in the
    // text.
    text.SetSelection(0, 3);
    Focus(text.Control());
    // The remembered index decides the page on which the dialog opens, which the first answer
    // checks.
    control->LetterConvOptions.ActivePageIndex = TfrmLetterConv::kPageTabSpc;
    bool tabPageShown = false;
    AnswerLetters([&](TfrmLetterConv& d) {
        tabPageShown = (d.PageControl->count() == 3)
                       && d.PageControl->currentIndex() == TfrmLetterConv::kPageTabSpc;
        // The choice is changed before Escape, so the later checks of `Tab2Spc` prove that
        // cancelling still stores it.
        testsupport::PressHotKey(d, Qt::Key_S);  // TAB→空白
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    control->ExecuteEditCommand(kLetterConversion);
    EXPECT_TRUE(tabPageShown);
    EXPECT_EQ(text.Text(), "a\tb");
    // An empty log means the command stopped before the busy text was put up.
    EXPECT_TRUE(busy.empty());
    EXPECT_TRUE(control->LetterConvOptions.Tab2Spc);
    EXPECT_TRUE(settings.Tab2Spc);
    EXPECT_EQ(settings.ActivePageIndex, TfrmLetterConv::kPageTabSpc);

    // The same dialog comes back for a rich-text node without its tab page.
    sheet.SetDocType(T_TreeNode::kDocRtf);
    Settle();
    sheet.GetEditor()->SetSelection(0, 1);
    bool tabPageHidden = false;
    AnswerLetters([&](TfrmLetterConv& d) {
        // The remembered index still names the tab page, which is not offered for rich text, so
        // the dialog has to fall back to the `kPageZenHan` page.
        tabPageHidden = !(d.PageControl->count() == 3)
                        && d.PageControl->currentIndex() == TfrmLetterConv::kPageZenHan;
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    control->ExecuteEditCommand(kLetterConversion);
    EXPECT_TRUE(tabPageHidden);
    // The dialog stays a child of the control and is reused. One created per command and kept
    // would make this count 2 after the two commands.
    int dialogs = 0;
    for (const QObject* child : control->children())
        dialogs += dynamic_cast<const TfrmLetterConv*>(child) != nullptr;
    EXPECT_EQ(dialogs, 1);
}

TEST_F(PageLetterCommandsTest, LetterConversionIsOffOnAReadOnlyPage)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "A");
    // With text selected the command is available, so the read-only state is the one thing that
    // differs between the two checks.
    sheet.GetEditor()->SetSelection(0, 1);
    EXPECT_TRUE(Enabled(kLetterConversion));
    page.SetState(TfraPage::kStateReadOnly, true);
    EXPECT_FALSE(Enabled(kLetterConversion));
}

TEST_F(PageLetterCommandsTest, ToPlainTextAsksForTheExtensionAndKeepsTheHistory)
{
    TfraPage& page = OpenBook();
    page.Tree()->SetDefaultExt("txt");
    // The mixed case is deliberate: the list is offered as stored, but written back in lower case
    // once an extension is accepted.
    settings.ExtHist = "md,TXT";
    T_NoteSheet& sheet = Show(page, "A");
    EXPECT_FALSE(Enabled(kToPlainText)) << "a plain-text node";
    sheet.SetDocType(T_TreeNode::kDocRtf);
    Settle();
    sheet.GetEditor()->SetText("line one\r\nline two\r\n");
    Focus(sheet.RichEditor());
    ASSERT_TRUE(Enabled(kToPlainText));

    // Cancel changes nothing.
    prompter.AnswerDialog<TfrmEditExt>([](TfrmEditExt& d) {
        testsupport::ShowActive(d);
        QTest::keyClick(d.cmbExt->lineEdit(), Qt::Key_Escape);
        return d.result();
    });
    control->ExecuteEditCommand(kToPlainText);
    EXPECT_EQ(sheet.Node()->DocType, T_TreeNode::kDocRtf);
    EXPECT_EQ(settings.ExtHist, "md,TXT");
    // A cancelled dialog does not count as a finished command; the accepted one below brings the
    // count to 1.
    EXPECT_EQ(commandsDone, 0);

    std::string preset;
    QStringList offered;
    prompter.AnswerDialog<TfrmEditExt>([&](TfrmEditExt& d) {
        testsupport::ShowActive(d);
        // The preset is read before typing replaces it.
        preset = d.Text();
        for (int i = 0; i < d.cmbExt->count(); ++i)
            offered << d.cmbExt->itemText(i);
        // Selecting the preset makes the typed text replace "txt" instead of being added to it.
        d.cmbExt->lineEdit()->selectAll();
        QTest::keyClicks(d.cmbExt->lineEdit(), ".CPP");
        QTest::keyClick(d.cmbExt->lineEdit(), Qt::Key_Return);
        return d.result();
    });
    control->ExecuteEditCommand(kToPlainText);
    EXPECT_EQ(prompter.Asked().back().text, "拡張子の登録"_sj);
    EXPECT_EQ(preset, "txt");
    EXPECT_EQ(offered, (QStringList{"md", "TXT"}));
    EXPECT_EQ(sheet.Node()->DocType, T_TreeNode::kDocTxt);
    // The typed ".CPP" is stored without its dot and in lower case; the editor's file name below
    // puts the dot back, with no base name before it.
    EXPECT_EQ(sheet.Node()->Ext, "cpp");
    EXPECT_EQ(sheet.PlainEditor().FileName(), ".cpp");
    // The new extension goes to the front of the history: "md,TXT" with "cpp" becomes
    // "cpp,md,txt".
    EXPECT_EQ(settings.ExtHist, "cpp,md,txt");
    EXPECT_EQ(sheet.GetEditor()->Text(), "line one\r\nline two\r\n");
    // The focus was in the rich editor, which the conversion replaces, so it has to move on to the
    // plain one.
    EXPECT_TRUE(HasFocus(sheet.PlainEditor()));
    EXPECT_EQ(commandsDone, 1);
    EXPECT_FALSE(Enabled(kToPlainText));
    // The conversion is no edit of the plain text: undo finds nothing to take back.
    control->ExecuteEditCommand(kUndo);
    EXPECT_EQ(sheet.GetEditor()->Text(), "line one\r\nline two\r\n");
}

TEST_F(PageLetterCommandsTest, ToPlainTextKeepsTheFocusOnTheTree)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "C");
    sheet.SetDocType(T_TreeNode::kDocRtf);
    Settle();
    // Unlike the previous test, the focus starts outside the editor, and the conversion must not
    // pull it there.
    Focus(*page.Tree());
    ASSERT_TRUE(Enabled(kToPlainText));
    prompter.AnswerDialog<TfrmEditExt>([](TfrmEditExt& d) {
        testsupport::ShowActive(d);
        // Return with nothing typed accepts the extension the dialog proposes.
        QTest::keyClick(d.cmbExt->lineEdit(), Qt::Key_Return);
        return d.result();
    });
    control->ExecuteEditCommand(kToPlainText);
    Settle();
    EXPECT_EQ(sheet.Node()->DocType, T_TreeNode::kDocTxt);
    EXPECT_TRUE(HasFocus(*page.Tree()));
}
