// The main window's letter-conversion, rich-to-plain, mark and node actions offscreen: each is
// enabled by its update handler as the notebook and the focus stand, and runs its command on the
// active notebook.
#include "app/MainWindowFixture.h"

#include "dialogs/EditExt.h"
#include "dialogs/LetterConvDialog.h"
#include "editors/EditorExCust.h"
#include "editors/EditorExData.h"
#include "editors/TextEditor.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// OpenBook() writes a small notebook to the test's folder and opens it, Find() looks a node up in
// its tree by title, and Show() selects that node and hands back the sheet that became active. The
// tests keep titles rather than node pointers across commands that move nodes.
class MainTextCommandsTest : public testsupport::MainWindowTest {
protected:
    // root( A( A1 ) B ), the nodes plain text.
    TfraPage& OpenBook()
    {
        testsupport::TestNotebook book;
        // Returning the new node lets one call serve as the parent of the next: the inner add()
        // puts A under the root, then A1 goes under A.
        auto add = [&](vcl::TTreeNode* parent, const char* title) {
            return book.Add(parent, title, T_TreeNode::kDocTxt, std::string(title) + "\r\n");
        };
        add(add(book.root, "A"), "A1");
        add(book.root, "B");
        book.SaveTo(Path("book.qon"));
        return OpenNotebook(Path("book.qon"));
    }
    T_TreeNode* Find(TfraPage& page, const std::string& title)
    {
        // The walk starts at the root and goes through the whole tree, so nested nodes such as A1
        // are found too. The first match wins, and an unknown title gives nullptr.
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == title)
                return T_TreeViewEx::AsNode(n);
        return nullptr;
    }
    T_NoteSheet& Show(TfraPage& page, const std::string& title)
    {
        page.Tree()->SelectNode(Find(page, title));
        // The sheet follows the tree's selection, so events are settled before the active sheet is
        // read.
        Settle();
        return *page.Notes()->GetActiveSheet();
    }
};

TEST_F(MainTextCommandsTest, LetterConversionAndRichToPlainFollowTheirUpdates)
{
    EXPECT_FALSE(Enabled("acEditLetterConv")) << "no notebook";
    EXPECT_FALSE(Enabled("acEditRtf2Txt")) << "no notebook";
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "A");
    T_TextEditor& text = *sheet.GetEditor();
    text.SetText("abc");
    text.Control().setFocus();
    text.SetSelection(0, 0);
    EXPECT_FALSE(Enabled("acEditLetterConv")) << "nothing selected";
    EXPECT_FALSE(Enabled("acEditRtf2Txt")) << "a plain-text node";
    // Start 0 and length 2 select "ab" of "abc". The "c" that stays half-width below shows that
    // only the selection is converted.
    text.SetSelection(0, 2);
    ASSERT_TRUE(Enabled("acEditLetterConv"));

    // The answer is queued before the command runs, because the dialog opens and closes inside
    // Execute().
    prompter.AnswerDialog<TfrmLetterConv>([](TfrmLetterConv& d) {
        d.PageControl->setCurrentIndex(TfrmLetterConv::kPageZenHan);
        d.rdoHan2Zen->setChecked(true);
        d.chkAlpha->setChecked(true);
        d.btnExec->click();
        return d.result();
    });
    Execute("acEditLetterConv");
    EXPECT_EQ(text.Text(), "ａｂ"_sj + "c");

    // The same sheet, refused above as plain text, becomes rich, which is what enables the
    // command.
    sheet.SetDocType(T_TreeNode::kDocRtf);
    Settle();
    ASSERT_TRUE(Enabled("acEditRtf2Txt"));
    prompter.AnswerDialog<TfrmEditExt>([](TfrmEditExt& d) {
        // Typed in capitals and expected on the node as "md", so the extension is lowered on the
        // way.
        d.cmbExt->setEditText("MD");
        d.btnOk->click();
        return d.result();
    });
    Execute("acEditRtf2Txt");
    EXPECT_EQ(sheet.Node()->DocType, T_TreeNode::kDocTxt);
    EXPECT_EQ(sheet.Node()->Ext, "md");
}

TEST_F(MainTextCommandsTest, MarkAndNodeActionsReachTheActiveNotebook)
{
    for (const char* name : {"acMarkSet", "acMarkAttach", "acNodeLeft", "acNodeCopyTitle", "acNodeSort"})
        EXPECT_FALSE(Enabled(name)) << name << ", no notebook";
    TfraPage& page = OpenBook();
    Show(page, "A");
    EXPECT_FALSE(Enabled("acNodeLeft")) << "a child of the root";
    EXPECT_TRUE(Enabled("acMarkSetEdit")) << "a plain-text node tab";
    Show(page, "A1");
    // A1 lies two levels below the root, so it still has a level to move up to, unlike A.
    ASSERT_TRUE(Enabled("acNodeLeft"));
    ASSERT_TRUE(Enabled("acMarkSet"));
    Execute("acMarkSet");
    EXPECT_EQ(Find(page, "A1")->Mark, T_TreeNode::kMarkMarked);
    Execute("acNodeLeft");
    Settle();
    // The tree's first node is the root, so A1 now stands beside A instead of under it.
    EXPECT_EQ(Find(page, "A1")->Parent(), page.Tree()->Items().GetFirstNode());
    page.SetState(TfraPage::kStateReadOnly, true);
    EXPECT_FALSE(Enabled("acNodeUp")) << "read-only";
    // Copying a title changes nothing in the notebook, so read-only blocks moving a node but not
    // this.
    EXPECT_TRUE(Enabled("acNodeCopyTitle"));
}

// The plain-text format command edits the editor definitions the window loaded at start: OK takes
// the edits into the live list and writes them to the ".edt" file beside the settings.
TEST_F(MainTextCommandsTest, PlainTextFormatsAreEditedAndKeptBesideTheSettings)
{
    OpenBook();
    ShowNode("B");
    const T_PropList& definitions = form.Pages()->EditorDefinitions();
    ASSERT_EQ(definitions.Count(), 1);
    // Copied by value before the dialog runs, since the definitions are a reference to the live
    // list that OK changes.
    const bool autoIndent = definitions.GetItem(0).Prop.Caret.AutoIndent;
    prompter.AnswerDialog<TfrmEditorExCust>([](TfrmEditorExCust& d) {
        // A click flips the box whatever it held, so the checks need only ask for a value
        // different from the one at the start.
        d.chkAutoIndent->click();
        d.btnOk->click();
        return d.result();
    });
    Execute("acRichEditorFmt");
    EXPECT_EQ(prompter.Pending(), 0);
    ASSERT_EQ(definitions.Count(), 1);
    EXPECT_NE(definitions.GetItem(0).Prop.Caret.AutoIndent, autoIndent);

    // A separate list filled from disk, so these checks prove what was written and not just what
    // is in memory.
    T_PropList saved;
    saved.LoadFromFile(Path("Orrelin.edt"));
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.GetItem(0).Title, "標準"_sj);
    EXPECT_NE(saved.GetItem(0).Prop.Caret.AutoIndent, autoIndent);
}

} // namespace
