/*
 * Drives the toolbar dialog with two real toolbars and checks what it shows while open and which
 * layout the bars have afterwards. ToolCustTest sets up a command registry and the bars; Run()
 * opens the dialog and lets a handler work it. The handler moves commands between the tree, which
 * offers them, and the list, which holds the buttons of the chosen bar. The list closes with an
 * extra entry that looks like a separator but only marks the end; it is not written to the layout.
 * The tests read the result back as a layout string.
 */
#include "dialogs/ToolCust.h"

#include "CommandFixture.h"
#include "ShowDialog.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {

// The tree's nodes below the top-level entry of that caption (UTF-8), by action name.
std::string GroupActions(const TfrmToolCust& d, const char* caption)
{
    const vcl::TTreeNodes& items = d.TreeView1->Items();
    for (int i = 0; i < items.TopCount(); ++i) {
        const vcl::TTreeNode* group = items.TopItem(i);
        if (group->Text() != win::Utf8ToSjis(caption))
            continue;
        std::string s;
        for (const vcl::TTreeNode* node = group->GetFirstChild(); node; node = node->GetNextSibling())
            s += (s.empty() ? "" : " ") + win::SjisToUtf8(node->Text());
        return s;
    }
    // Differs from the empty string, which means that the group exists but has nothing below it.
    return "<none>";
}

// The group is needed because a command appears both in its own group and under "すべてのボタン".
// Top-level entries are never matched, and the result is null when nothing fits.
vcl::TTreeNode* TreeNode(const TfrmToolCust& d, const char* group, const char* caption)
{
    const vcl::TTreeNodes& items = d.TreeView1->Items();
    for (vcl::TTreeNode* node = items.GetFirstNode(); node; node = node->GetNext())
        if (node->Parent() && node->Parent()->Text() == win::Utf8ToSjis(group) && node->Text() == win::Utf8ToSjis(caption))
            return node;
    return nullptr;
}

// The end entry is included and reads "区切り", so even an otherwise empty list gives that one word.
std::string ListEntries(const TfrmToolCust& d)
{
    std::string s;
    for (int i = 0; i < d.ListBox1->count(); ++i)
        s += (i ? " " : "") + d.ListBox1->item(i)->text().toStdString();
    return s;
}

class ToolCustTest : public testing::Test {
protected:
    ToolCustTest() : registry(&commands.manager)
    {
        // The registry knows Bold as a check button and Paste as a button with a drop-down menu. A
        // later test expects buttons added in the dialog to carry these styles.
        registry.AddCheckAction(&commands["acRichBold"]);
        registry.AddDropDownAction(&commands["acEditPaste"], &pasteMenu);
        // An empty field between commas is a separator, so the first bar holds Cut, a separator
        // and Copy. The dialog shows the bar captions without their access key, "標準のボタン(&S)" as
        // "標準のボタン".
        for (auto [bar, caption, layout] : {std::tuple{&first, "標準のボタン(&S)", "acEditCut,,acEditCopy"},
                                            std::tuple{&second, "書式のボタン(&R)", "acRichBold"}}) {
            bar->SetCaption(win::Utf8ToSjis(caption));
            bar->SetImages(&commands.images);
            registry.SetLayout(*bar, layout);
            window.addToolBar(bar);
        }
    }

    int Run(const std::function<int(TfrmToolCust&)>& answer, bool autoHide = false, int index = 0)
    {
        TfrmToolCust dialog;
        // Value 1 is the auto-hide setting and is given before Execute, so the tree is already
        // filtered when the handler runs.
        dialog.SetValue(1, autoHide);
        prompter.AnswerDialog<TfrmToolCust>(answer);
        const int result = dialog.Execute(registry, index, {&first, &second}, true);
        // Copied out because the dialog is gone when Run() returns.
        modified = dialog.Modified();
        return result;
    }

    // Members are built in this order: registry needs commands.manager at construction and is
    // given the address of pasteMenu, so both come before it.
    testsupport::CommandFixture commands;
    testsupport::ScriptedPrompter prompter;
    vcl::TPopupMenu pasteMenu;
    T_ToolButtonEx registry;
    QMainWindow window;
    // The window owns the bars as their Qt parent and deletes them; these references only name
    // them. The window must therefore be declared first.
    vcl::TToolBar& first = *new vcl::TToolBar(&window);
    vcl::TToolBar& second = *new vcl::TToolBar(&window);
    bool modified = false;
};

TEST_F(ToolCustTest, OffersEveryCommandWithAnImageAndListsTheBarWithItsEnd)
{
    Run([](TfrmToolCust& d) -> int {
        EXPECT_EQ(d.ComboBox1->itemText(0), "標準のボタン");
        EXPECT_EQ(d.ComboBox1->itemText(1), "書式のボタン");
        const vcl::TTreeNodes& items = d.TreeView1->Items();
        EXPECT_EQ(items.TopCount(), 5);
        EXPECT_EQ(items.TopItem(0)->Text(), "区切り"_sj);
        EXPECT_EQ(items.TopItem(4)->Text(), "すべてのボタン"_sj);
        // "画像なし" has no image and is never offered.
        EXPECT_EQ(GroupActions(d, "編集"), "切り取り コピー 貼り付け");
        EXPECT_EQ(GroupActions(d, "すべてのボタン"), "切り取り コピー 貼り付け 太字 開く");
        EXPECT_EQ(ListEntries(d), "切り取り 区切り コピー 区切り");
        EXPECT_EQ(d.ListBox1->currentRow(), 0);
        // The bar has three entries in rows 0 to 2, so the end entry is row 3.
        EXPECT_EQ(d.EndRow(), 3);
        d.SelectToolBar(1);
        EXPECT_EQ(ListEntries(d), "太字 区切り");
        d.btnOk->click();
        return d.result();
    });
    // Looking at the other bar and pressing OK does not count as a change.
    EXPECT_FALSE(modified);
}

TEST_F(ToolCustTest, AddsAtTheSelectedEntryWithTheRegistrysStyleAndAppendsAtTheEnd)
{
    // The list starts as Cut, separator, Copy, end. Paste is added at the end entry and lands just
    // before it; a separator goes in at row 1, and Bold at row 0. An added button thus takes the
    // selected row and pushes the rest down.
    Run([](TfrmToolCust& d) -> int {
        d.ListBox1->setCurrentRow(d.EndRow());
        d.TreeView1->SetSelected(TreeNode(d, "編集", "貼り付け"));
        d.spbRight->click();
        d.ListBox1->setCurrentRow(1);
        d.TreeView1->SetSelected(d.TreeView1->Items().TopItem(0));
        d.spbRight->click();
        d.ListBox1->setCurrentRow(0);
        d.TreeView1->SetSelected(TreeNode(d, "すべてのボタン", "太字"));
        d.spbRight->click();
        EXPECT_EQ(ListEntries(d), "太字 切り取り 区切り 区切り コピー 貼り付け 区切り");
        EXPECT_EQ(d.ListBox1->currentRow(), 0);
        // A group adds nothing.
        d.TreeView1->SetSelected(d.TreeView1->Items().TopItem(1));
        EXPECT_FALSE(d.spbRight->isEnabled());
        return vcl::mrOk;
    });
    EXPECT_TRUE(modified);
    // The two empty fields after acEditCut are the two separators. In the finished bar Bold is
    // button 0, the first separator 2 and Paste 5.
    EXPECT_EQ(T_ToolButtonEx::GetToolBarLayout(first), "acRichBold,acEditCut,,,acEditCopy,acEditPaste");
    EXPECT_EQ(first.Buttons(0)->Style(), vcl::TToolButtonStyle::tbsCheck);
    EXPECT_EQ(first.Buttons(5)->Style(), vcl::TToolButtonStyle::tbsDropDown);
    EXPECT_EQ(first.Buttons(5)->DropdownMenu(), &pasteMenu);
    EXPECT_TRUE(first.Buttons(2)->IsSeparator());
}

TEST_F(ToolCustTest, AutoHideKeepsPlacedCommandsOutOfTheTreeUntilTheirLastButtonGoes)
{
    // Puts Cut on both bars. With Cut, Copy and Bold placed, the tree has only Paste and Open left
    // to offer.
    registry.SetLayout(second, "acRichBold,acEditCut");
    Run(
        [](TfrmToolCust& d) {
            EXPECT_EQ(GroupActions(d, "すべてのボタン"), "貼り付け 開く");
            EXPECT_EQ(GroupActions(d, "書式"), "");
            d.ListBox1->setCurrentRow(0);  // Cut, also on the other bar
            // Cut leaves this bar but is still on the other, so it must not come back to the tree.
            d.RemoveButton();
            EXPECT_EQ(GroupActions(d, "すべてのボタン"), "貼り付け 開く");
            d.ListBox1->setCurrentRow(1);  // Copy
            // Open is selected before Copy is removed, so the later check shows that the selection
            // moves to the command that has just returned.
            d.TreeView1->SetSelected(TreeNode(d, "すべてのボタン", "開く"));
            d.RemoveButton();
            EXPECT_EQ(GroupActions(d, "編集"), "コピー 貼り付け");
            EXPECT_EQ(GroupActions(d, "すべてのボタン"), "コピー 貼り付け 開く");
            EXPECT_EQ(win::SjisToUtf8(d.TreeView1->Selected()->Text()), "コピー");
            EXPECT_EQ(ListEntries(d), "区切り 区切り");
            // The end entry cannot be removed.
            d.ListBox1->setCurrentRow(1);
            EXPECT_FALSE(d.spbLeft->isEnabled());
            d.RemoveButton();
            EXPECT_EQ(ListEntries(d), "区切り 区切り");
            // Adding takes the command out of every group; the first entry is selected then.
            d.TreeView1->SetSelected(TreeNode(d, "編集", "貼り付け"));
            // Row 1 is the end entry at this point, so Paste is appended after the remaining
            // separator. That gives the final layout ",acEditPaste", whose leading empty field is
            // the separator.
            d.AddButton();
            EXPECT_EQ(GroupActions(d, "すべてのボタン"), "コピー 開く");
            EXPECT_EQ(d.TreeView1->Selected(), d.TreeView1->Items().TopItem(0));
            // The box rebuilds the tree.
            d.chkAutoHide->click();
            EXPECT_EQ(GroupActions(d, "すべてのボタン"), "切り取り コピー 貼り付け 太字 開く");
            return vcl::mrOk;
        },
        true);
    EXPECT_EQ(T_ToolButtonEx::GetToolBarLayout(first), ",acEditPaste");
}

TEST_F(ToolCustTest, MovesWhileTheListHasTheFocus)
{
    Run([](TfrmToolCust& d) -> int {
        // The move buttons depend on the list having the focus, and a widget gets it only in an
        // active window.
        ShowActive(d);
        d.ListBox1->setFocus();
        d.ListBox1->setCurrentRow(0);
        EXPECT_TRUE(QTest::qWaitFor([&d] { return d.ListBox1->hasFocus(); }));
        EXPECT_FALSE(d.spbUp->isEnabled());
        EXPECT_TRUE(d.spbDown->isEnabled());
        // Cut changes places with the separator and the selection follows it to row 1, so a
        // further click would move the same button.
        d.spbDown->click();
        EXPECT_EQ(ListEntries(d), "区切り 切り取り コピー 区切り");
        EXPECT_EQ(d.ListBox1->currentRow(), 1);
        d.ListBox1->setCurrentRow(2);
        EXPECT_FALSE(d.spbDown->isEnabled());  // the last button
        d.spbUp->click();
        EXPECT_EQ(ListEntries(d), "区切り コピー 切り取り 区切り");
        d.ListBox1->setCurrentRow(3);  // the end entry moves nowhere
        EXPECT_FALSE(d.spbUp->isEnabled());
        EXPECT_FALSE(d.spbDown->isEnabled());
        d.TreeView1->setFocus();
        d.ListBox1->setCurrentRow(1);
        // Row 1 could move up, so the button is off only because the tree has the focus. The state
        // is waited for instead of being read at once.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.spbUp->isEnabled(); }));
        d.btnOk->click();
        return d.result();
    });
    EXPECT_EQ(T_ToolButtonEx::GetToolBarLayout(first), ",acEditCopy,acEditCut");
}

TEST_F(ToolCustTest, DraggingAddsFromTheTreeMovesInTheListAndRemovesOutside)
{
    Run([](TfrmToolCust& d) -> int {
        d.TreeView1->SetSelected(TreeNode(d, "編集", "貼り付け"));
        // ListDragOver only tells whether a drop on that row is accepted; ListDragDrop carries it
        // out. For a drag from the tree the selected node is what gets added.
        EXPECT_TRUE(d.ListDragOver(d.TreeView1, 3));
        d.ListDragDrop(d.TreeView1, 3);  // the end entry: appended
        EXPECT_EQ(ListEntries(d), "切り取り 区切り コピー 貼り付け 区切り");
        // A group is not dragged; no list drag runs yet.
        d.TreeView1->SetSelected(d.TreeView1->Items().TopItem(1));
        EXPECT_FALSE(d.ListDragOver(d.TreeView1, 1));
        EXPECT_FALSE(d.ListDragOver(d.ListBox1, 1));
        // A list entry is not dropped onto itself; moving down it lands before the entry under
        // the mouse, moving up at it.
        EXPECT_TRUE(d.BeginListDrag(0));
        EXPECT_FALSE(d.ListDragOver(d.ListBox1, 0));
        // Cut is taken from row 0 and dropped on Paste at row 3, so it lands before Paste and ends
        // up in row 2, since the rows above have moved up by one.
        d.ListDragDrop(d.ListBox1, 3);
        EXPECT_EQ(ListEntries(d), "区切り コピー 切り取り 貼り付け 区切り");
        // Paste, now in row 3, is dropped on row 0 and takes that row itself.
        EXPECT_TRUE(d.BeginListDrag(3));
        d.ListDragDrop(d.ListBox1, 0);
        EXPECT_EQ(ListEntries(d), "貼り付け 区切り コピー 切り取り 区切り");
        // Dragged out of every target: removed; the end entry is not dragged at all.
        EXPECT_TRUE(d.BeginListDrag(1));
        d.ListDragEndOutside();
        EXPECT_EQ(ListEntries(d), "貼り付け コピー 切り取り 区切り");
        // One entry is gone, so row 3, which held Paste before, is now the end entry and the drag
        // is refused.
        EXPECT_FALSE(d.BeginListDrag(3));
        return vcl::mrOk;
    });
    EXPECT_TRUE(modified);
    EXPECT_EQ(T_ToolButtonEx::GetToolBarLayout(first), "acEditPaste,acEditCopy,acEditCut");
}

} // namespace
