// The window's customisation offscreen: the editors' popups as designed and as the user laid them
// out, the popup and tool-bar dialogs run from their commands, and what survives a restart.
#include "app/MainWindowFixture.h"

#include "dialogs/PopupCust.h"
#include "dialogs/ToolCust.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "pages/NoteSheet.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// What a menu shows when it opens: its entries' texts, "-" for separators.
std::string Shown(QMenu* menu)
{
    // Nothing pops the menu up here, so the signal is sent by hand. Slots connected to it then
    // fill or refresh the entries before they are read, as they would on a real opening.
    Q_EMIT menu->aboutToShow();
    std::string s;
    // Only the top level is listed: a submenu gives its own caption and not its entries. A command
    // "Bold", a separator and a submenu "More" come out as "Bold|-|More".
    for (const QAction* action : menu->actions())
        s += (s.empty() ? "" : "|") + (action->isSeparator() ? std::string("-") : action->text().toStdString());
    return s;
}

class MainCustomTest : public testsupport::MainWindowTest {
protected:
    // Null when the window has no tool bar with that object name, so the result needs an assertion
    // before use.
    vcl::TToolBar* Bar(const char* name) { return form.findChild<vcl::TToolBar*>(QString::fromLatin1(name)); }
    // A restart: a second window on the settings the first one saved.
    std::unique_ptr<TfrmOrrelin> Restart()
    {
        // The second window reads its settings from the ini file, so changes held in memory must
        // be written first. The first window stays alive beside it, which lets a test compare the
        // two.
        form.Settings().Save();
        auto second = std::make_unique<TfrmOrrelin>(Path("Orrelin.ini"));
        second->FormCreate();
        return second;
    }
};

TEST_F(MainCustomTest, TheEditorsShowTheDesignedPopupsKeptAsDefaults)
{
    // With nothing customised yet, the live items must turn into the same text that is kept as the
    // default.
    EXPECT_EQ(MenuToText(form.EditorPopup().Items()), form.DefaultEditorPopup());
    EXPECT_EQ(MenuToText(form.RichPopup().Items()), form.DefaultRichPopup());
    EXPECT_NE(form.DefaultEditorPopup().find("acEditCopy"), std::string::npos);
    EXPECT_NE(form.DefaultRichPopup().find("acRichBold"), std::string::npos);

    testsupport::TestNotebook book;
    book.Add(book.root, "plain", T_TreeNode::kDocTxt, "text\r\n");
    book.SaveTo(Path("book.qon"));
    OpenNotebook(Path("book.qon"));
    T_NoteSheet* sheet = form.ActiveNoteSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->PlainEditor().PopupMenu(), form.EditorPopup().Menu());
    EXPECT_EQ(sheet->RichEditor().PopupMenu(), form.RichPopup().Menu());
    // Only the start of each popup is compared, undo, redo and a separator, so later entries may
    // change without touching this test.
    const std::string head = Action("acEditUndo").QtAction()->text().toStdString() + "|" +
                             Action("acEditRedo").QtAction()->text().toStdString() + "|-|";
    EXPECT_EQ(Shown(form.RichPopup().Menu()).substr(0, head.size()), head);
    EXPECT_EQ(Shown(form.EditorPopup().Menu()).substr(0, head.size()), head);
}

TEST_F(MainCustomTest, ThePopupDialogChangesTheMenusTheEditorsShowAndTheSettingsKeepThem)
{
    testsupport::TestNotebook book;
    book.SaveTo(Path("book.qon"));
    OpenNotebook(Path("book.qon"));
    // This pointer is kept across both dialog runs. The later checks through it therefore also
    // show that the editor's own menu object gets the new entries.
    QMenu* richMenu = form.ActiveNoteSheet()->RichEditor().PopupMenu();
    const std::string designed = Shown(richMenu);

    Action("acToolPopupCust").Update();
    EXPECT_TRUE(Action("acToolPopupCust").Enabled());
    // The answer is queued before the command runs, because the command does not return until its
    // dialog has been answered.
    prompter.AnswerDialog<TfrmPopupCust>([](TfrmPopupCust& d) {
        EXPECT_EQ(d.cmbMenu->count(), 2);
        d.tvwMenu->Items().Clear();
        d.SelectMenu(1);
        d.tvwMenu->Items().Clear();
        // ActionOf gives null for a node that stands for no command, hence the test before Name()
        // is read. The loop stops at the first match, so the command goes in once.
        for (vcl::TTreeNode* node = d.tvwCmd->Items().GetFirstNode(); node; node = node->GetNext())
            if (const vcl::TAction* action = TfrmPopupCust::ActionOf(node); action && action->Name() == "acRichBold") {
                d.AddCommand(node, nullptr, TfrmPopupCust::dpBefore);
                break;
            }
        d.tvwMenu->SetSelected(d.tvwMenu->Items().GetFirstNode());
        d.tvwCmd->SetSelected(d.tvwCmd->Items().GetFirstNode());  // a separator after it
        d.AddCommand(d.tvwCmd->Selected(), d.tvwMenu->Selected(), TfrmPopupCust::dpAfter);
        d.chkAutoHide->setChecked(false);
        // Both menus were emptied and one refilled by now. Cancel must drop all of it: the menu
        // shows its designed entries and the setting stays empty.
        d.btnCancel->click();
        return d.result();
    });
    Execute("acToolPopupCust");
    EXPECT_EQ(Shown(richMenu), designed);
    EXPECT_EQ(form.Settings().RichPopupCust, "");

    prompter.AnswerDialog<TfrmPopupCust>([](TfrmPopupCust& d) {
        d.SelectMenu(1);
        // Each quoted entry has dots for its depth, then a digit and its content: 0 before a
        // command's name, 1 for the separator, 2 before a submenu's caption. The two dots of
        // acEditCopy put it inside the submenu.
        d.LoadMenuText("\". 0acRichBold\",\". 1-\",\". 2" + "その他"_sj + "\",\".. 0acEditCopy\"");
        d.chkAutoHide->setChecked(false);
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolPopupCust");
    const std::string stored = "\". 0acRichBold\",\". 1-\",\". 2" + "その他"_sj + "\",\".. 0acEditCopy\"";
    EXPECT_EQ(form.Settings().RichPopupCust, stored);
    // OK stores both menus, so the one left alone is saved as its default text and not as an empty
    // string.
    EXPECT_EQ(form.Settings().EditorPopupCust, form.DefaultEditorPopup());
    EXPECT_FALSE(form.Settings().PopupCustAutoHide);
    // acEditCopy is missing here because it sits one level down. The caption is plain UTF-8 on
    // this side, while the stored text holds it in Shift_JIS.
    EXPECT_EQ(Shown(richMenu), Action("acRichBold").QtAction()->text().toStdString() + "|-|その他");

    const std::unique_ptr<TfrmOrrelin> second = Restart();
    EXPECT_EQ(MenuToText(second->RichPopup().Items()), stored);
    // Loading a customised menu must leave the designed default as it was.
    EXPECT_EQ(second->DefaultRichPopup(), form.DefaultRichPopup());
}

TEST_F(MainCustomTest, TheToolBarDialogEditsTheLiveBarsAndTheLayoutSurvivesARestart)
{
    vcl::TToolBar* standard = Bar("tbrStandard");
    ASSERT_NE(standard, nullptr);
    const std::string before = T_ToolButtonEx::GetToolBarLayout(*standard);
    Action("acViewCust").Update();
    EXPECT_TRUE(Action("acViewCust").Enabled());
    prompter.AnswerDialog<TfrmToolCust>([standard](TfrmToolCust& d) {
        EXPECT_EQ(d.ShownBar(), standard);
        EXPECT_TRUE(d.GetValue(1));  // CustAutoHide defaults to on
        // The first button goes and a separator is added at the end row, so both ends of the bar
        // change.
        d.ListBox1->setCurrentRow(0);
        d.RemoveButton();
        d.ListBox1->setCurrentRow(d.EndRow());
        d.TreeView1->SetSelected(d.TreeView1->Items().GetFirstNode());  // a separator
        d.AddButton();
        d.SetValue(1, false);
        d.btnOk->click();
        return d.result();
    });
    Execute("acViewCust");
    // The layout is a comma-separated list in which a separator is an empty entry. "a,b,c" without
    // its first entry is "b,c", and the added separator makes it "b,c,". This needs at least one
    // comma in the layout before the change.
    const std::string after = before.substr(before.find(',') + 1) + ",";
    EXPECT_EQ(T_ToolButtonEx::GetToolBarLayout(*standard), after);
    EXPECT_FALSE(form.Settings().CustAutoHide);

    const std::unique_ptr<TfrmOrrelin> second = Restart();
    vcl::TToolBar* restored = second->findChild<vcl::TToolBar*>(QStringLiteral("tbrStandard"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(T_ToolButtonEx::GetToolBarLayout(*restored), after);
}

} // namespace
