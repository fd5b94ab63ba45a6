/*
 * Checks the popup-menu customising dialog together with the functions that turn a menu into text
 * and back. The fixture builds two menus from such texts; Run opens a new dialog on them and a
 * handler works its two trees, the commands on offer and the menu being edited. The Describe
 * helpers flatten menus and trees into one notation, so a whole structure is compared as a single
 * string. Edits live in the dialog until OK writes them to the menus, which is why handlers that
 * only look at the trees can end with mrCancel.
 */
#include "dialogs/PopupCust.h"

#include "CommandFixture.h"
#include "ShowDialog.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {

// Entries in UTF-8: a command by its action's name ("?" for none), "-" for a separator, a
// submenu as "caption[entries]".
std::string Describe(const vcl::TMenuItem& menu)
{
    std::string s;
    for (int i = 0; i < menu.Count(); ++i) {
        const vcl::TMenuItem* item = menu.Items(i);
        s += i ? " " : "";
        // The order of the tests matters: the action comes first, so a command is named by it
        // whatever its caption, and "?" is left for an item with no action, caption or children.
        // Copy, a separator and Sub holding Paste read "acEditCopy - Sub[acEditPaste]".
        if (item->Action())
            s += item->Action()->Name();
        else if (item->Caption() == "-")
            s += "-";
        else if (item->Count() > 0 || !item->Caption().empty())
            s += win::SjisToUtf8(item->Caption()) + "[" + Describe(*item) + "]";
        else
            s += "?";
    }
    return s;
}

// Uses the same notation for tree nodes, walking the siblings and recursing into submenus. A node
// with neither an action nor children to offer falls through to its plain text, which is how a
// command kept only by name becomes visible.
std::string DescribeNodes(const vcl::TTreeNode* first)
{
    std::string s;
    for (const vcl::TTreeNode* node = first; node; node = node->GetNextSibling()) {
        s += node == first ? "" : " ";
        if (const vcl::TAction* action = TfrmPopupCust::ActionOf(node))
            s += action->Name();
        else if (TfrmPopupCust::IsSubmenu(node))
            s += win::SjisToUtf8(node->Text()) + "[" + DescribeNodes(node->GetFirstChild()) + "]";
        else
            s += node->Text() == "-------- " ? "-" : win::SjisToUtf8(node->Text());
    }
    return s;
}

std::string DescribeTree(const TfrmPopupCust& d) { return DescribeNodes(d.tvwMenu->Items().GetFirstNode()); }

// The command-tree group of that caption (UTF-8) and its actions' names.
vcl::TTreeNode* Group(const TfrmPopupCust& d, const char* caption)
{
    const vcl::TTreeNodes& items = d.tvwCmd->Items();
    for (int i = 0; i < items.TopCount(); ++i)
        if (items.TopItem(i)->Text() == win::Utf8ToSjis(caption))
            return items.TopItem(i);
    return nullptr;
}

std::string GroupActions(const TfrmPopupCust& d, const char* caption)
{
    const vcl::TTreeNode* group = Group(d, caption);
    return group ? DescribeNodes(group->GetFirstChild()) : "<none>";
}

// Searches the group of all commands, which must exist and hold nothing but nodes with an action,
// since both are dereferenced unchecked. Returns null for a command that is not listed there, for
// instance one hidden because the menu already has it.
vcl::TTreeNode* CommandNode(const TfrmPopupCust& d, const char* name)
{
    for (vcl::TTreeNode* node = Group(d, "すべてのコマンド")->GetFirstChild(); node; node = node->GetNextSibling())
        if (TfrmPopupCust::ActionOf(node)->Name() == name)
            return node;
    return nullptr;
}

// The absolute index counts children right after their parent: in Copy, separator, Sub[Paste],
// Cut, the entry Paste is 3 and Cut is 4.
vcl::TTreeNode* MenuNode(const TfrmPopupCust& d, int absoluteIndex) { return d.tvwMenu->Items().Item(absoluteIndex); }

// GoogleTest makes a new fixture for every test, so menus changed by one test are back to the two
// texts below for the next.
class PopupCustTest : public testing::Test {
protected:
    PopupCustTest()
    {
        editor.Name = "pmnEditor";
        editor.Items().SetCaption("テキストエディタ"_sj);
        // This menu gets a name but no caption, so the dialog has to list it by name.
        rich.Items().Name = "pmnRich";
        TextToMenu(editor.Items(), kEditorText, commands.manager, true);
        TextToMenu(rich.Items(), kRichText, commands.manager, true);
    }

    // Opens a new dialog on both menus and returns what Execute returns. The handler is registered
    // before Execute, which runs it while the dialog is open. The second default text is empty, so
    // the second menu has nothing to reset to.
    int Run(const std::function<int(TfrmPopupCust&)>& answer, int index = 0, bool autoHide = false)
    {
        TfrmPopupCust dialog;
        // Set before Execute so that the command tree is already filtered when the handler first
        // looks at it.
        dialog.chkAutoHide->setChecked(autoHide);
        prompter.AnswerDialog<TfrmPopupCust>(answer);
        return dialog.Execute(commands.manager, {&editor.Items(), &rich.Items()}, {kEditorText, ""}, index, true);
    }

    // Copy, a separator, a submenu "Sub" holding Paste, and Cut.
    const std::string kEditorText = "\". 0acEditCopy\",\". 1-\",\". 2Sub\",\".. 0acEditPaste\",\". 0acEditCut\"";
    // In these texts each quoted line starts with one dot per level and a space, then a digit for
    // the kind: 0 a command by its action's name, 1 a separator, 2 a submenu by its caption. So
    // ".. 0acEditPaste" is a command inside the submenu written before it.
    const std::string kRichText = "\". 0acRichBold\",\". 0acAttachOpen\"";
    testsupport::CommandFixture commands;
    testsupport::ScriptedPrompter prompter;
    vcl::TPopupMenu editor;
    vcl::TPopupMenu rich;
};

TEST_F(PopupCustTest, MenuToTextWritesEveryKindOfItemAndTextToMenuBuildsItAgain)
{
    vcl::TMenuItem menu;
    // Add takes over the item and returns a plain pointer to it, which stays usable as long as the
    // menu owns the item.
    menu.Add(std::make_unique<vcl::TMenuItem>())->SetAction(&commands["acEditCopy"]);
    menu.Add(std::make_unique<vcl::TMenuItem>("-"));
    vcl::TMenuItem* sub = menu.Add(std::make_unique<vcl::TMenuItem>("親(&S)"_sj));
    sub->Add(std::make_unique<vcl::TMenuItem>())->SetAction(&commands["acAttachOpen"]);
    const std::string text = MenuToText(menu);
    EXPECT_EQ(text, "\". 0acEditCopy\",\". 1-\",\". 2" + "親(&S)"_sj + "\",\".. 0acAttachOpen\"");

    // Starts with an old entry, which must be gone after TextToMenu: a readable text replaces the
    // content and does not append to it.
    vcl::TMenuItem rebuilt("old");
    rebuilt.Add(std::make_unique<vcl::TMenuItem>("stale"));
    TextToMenu(rebuilt, text, commands.manager, true);
    EXPECT_EQ(Describe(rebuilt), "acEditCopy - 親(&S)[acAttachOpen]");
    EXPECT_EQ(MenuToText(rebuilt), text);
}

TEST_F(PopupCustTest, TextToMenuKeepsTheMenuForAnEmptyTextAndLeavesUnknownCommandsEmpty)
{
    // Nor does a text with no readable line: a damaged setting does not empty the menu.
    for (const char* kept : {"", "garbage", "\".. 0acEditCut\",\". 9x\""}) {
        // The last text fails line by line: ".. 0acEditCut" is on the second level with no submenu
        // before it, and 9 is not a known kind.
        TextToMenu(editor.Items(), kept, commands.manager, true);
        EXPECT_EQ(Describe(editor.Items()), "acEditCopy - Sub[acEditPaste] acEditCut") << kept;
    }
    // Malformed lines are skipped, the rest is read.
    TextToMenu(rich.Items(), "\".. 0acEditCut\",\". 0acEditCopy\",\"... 0acEditPaste\"", commands.manager, true);
    // The first line has no parent, and the third jumps from one level to three, so just the
    // middle one remains.
    EXPECT_EQ(Describe(rich.Items()), "acEditCopy");

    // Linked lists are searched only when asked; a name no action bears gives an empty item.
    TextToMenu(editor.Items(), "\". 0acAttachOpen\",\". 0acGone\",\". 0acEditCopy\"", commands.manager, false);
    // acAttachOpen is in a linked list, as the search with true below finds it, and acGone is
    // nowhere. Both still take their place as empty items, so the entries after them do not shift.
    EXPECT_EQ(Describe(editor.Items()), "? ? acEditCopy");
    TextToMenu(editor.Items(), "\". 0acAttachOpen\"", commands.manager, true);
    EXPECT_EQ(Describe(editor.Items()), "acAttachOpen");
    // Exact names only.
    EXPECT_EQ(FindAction(commands.manager, "ACEDITCOPY", true), nullptr);
}

TEST_F(PopupCustTest, OkRebuildsEveryEditedMenuAndCancelNone)
{
    // Shared by the Cancel and the OK run, so the two differ in nothing but the button pressed at
    // the end.
    const auto edit = [](TfrmPopupCust& d) {
        EXPECT_EQ(d.cmbMenu->count(), 2);
        EXPECT_EQ(win::QStringToSjis(d.cmbMenu->itemText(0)), "テキストエディタ"_sj);
        EXPECT_EQ(d.cmbMenu->itemText(1), "pmnRich");  // no caption: the name
        EXPECT_EQ(DescribeTree(d), "acEditCopy - Sub[acEditPaste] acEditCut");
        d.tvwMenu->SetSelected(MenuNode(d, 0));
        d.spbDel->click();
        // Deleting Copy leaves the separator selected, so Bold is inserted in front of it and
        // becomes the first entry.
        d.tvwCmd->SetSelected(CommandNode(d, "acRichBold"));
        d.spbAdd->click();  // before the selected entry
        EXPECT_EQ(DescribeTree(d), "acRichBold - Sub[acEditPaste] acEditCut");
        // Switching menus must keep the edits made to the first one, since OK is expected to write
        // both.
        d.SelectMenu(1);
        d.tvwMenu->SetSelected(MenuNode(d, 1));
        d.tvwCmd->SetSelected(d.tvwCmd->Items().TopItem(0));  // "区切り"
        d.spbAdd->click();
        EXPECT_EQ(DescribeTree(d), "acRichBold - acAttachOpen");
        return 0;
    };
    // Cancel goes first: the menus must come out unchanged, and the OK run then relies on the same
    // starting trees.
    EXPECT_EQ(Run([&edit](TfrmPopupCust& d) {
        edit(d);
        d.btnCancel->click();
        return d.result();
    }),
              vcl::mrCancel);
    EXPECT_EQ(Describe(editor.Items()), "acEditCopy - Sub[acEditPaste] acEditCut");
    EXPECT_EQ(Describe(rich.Items()), "acRichBold acAttachOpen");

    EXPECT_EQ(Run([&edit](TfrmPopupCust& d) {
        edit(d);
        d.btnOk->click();
        return d.result();
    }),
              vcl::mrOk);
    EXPECT_EQ(Describe(editor.Items()), "acRichBold - Sub[acEditPaste] acEditCut");
    EXPECT_EQ(Describe(rich.Items()), "acRichBold - acAttachOpen");
}

TEST_F(PopupCustTest, TheCommandTreeOffersCommandsByCategoryAndAll)
{
    Run([](TfrmPopupCust& d) -> int {
        const vcl::TTreeNodes& items = d.tvwCmd->Items();
        // Two fixed entries, three categories and the group of all commands make six.
        EXPECT_EQ(items.TopCount(), 6);
        EXPECT_EQ(items.TopItem(0)->Text(), "区切り"_sj);
        EXPECT_EQ(items.TopItem(1)->Text(), "親メニュー"_sj);
        EXPECT_EQ(items.TopItem(5)->Text(), "すべてのコマンド"_sj);
        EXPECT_EQ(GroupActions(d, "編集"), "acEditCut acEditCopy acEditPaste acEditPlain");
        EXPECT_EQ(GroupActions(d, "書式"), "acRichBold");
        EXPECT_EQ(GroupActions(d, "添付"), "acAttachOpen");
        EXPECT_EQ(GroupActions(d, "すべてのコマンド"),
                  "acEditCut acEditCopy acEditPaste acEditPlain acRichBold acAttachOpen");
        // Groups add nothing; the first two entries and commands do.
        struct Case {
            vcl::TTreeNode* node;
            bool add;
        };
        for (const Case& c : {Case{items.TopItem(0), true}, Case{items.TopItem(1), true}, Case{items.TopItem(2), false},
                              Case{items.TopItem(5), false}, Case{CommandNode(d, "acEditCut"), true}}) {
            d.tvwCmd->SetSelected(c.node);
            EXPECT_EQ(d.spbAdd->isEnabled(), c.add) << win::SjisToUtf8(c.node->Text());
        }
        d.tvwCmd->SetSelected(items.TopItem(2));
        const int entries = d.tvwMenu->Items().Count();
        // Calls AddCommand directly, past the disabled button, to show that the method itself
        // refuses a group.
        d.AddCommand(items.TopItem(2), MenuNode(d, 0), TfrmPopupCust::dpBefore);
        EXPECT_EQ(d.tvwMenu->Items().Count(), entries);
        return vcl::mrCancel;
    });
}

TEST_F(PopupCustTest, AutoHideHidesExactlyTheCommandsOfTheShownMenu)
{
    Run(
        [](TfrmPopupCust& d) {
            // The editor menu holds Cut, Copy and, inside Sub, Paste, so commands in submenus are
            // hidden too and one of the four edit commands is left.
            EXPECT_EQ(GroupActions(d, "編集"), "acEditPlain");
            EXPECT_EQ(GroupActions(d, "すべてのコマンド"), "acEditPlain acRichBold acAttachOpen");
            d.SelectMenu(1);
            // The filter follows the shown menu: Bold and the attachment command are now hidden,
            // and the edit commands return.
            EXPECT_EQ(GroupActions(d, "すべてのコマンド"), "acEditCut acEditCopy acEditPaste acEditPlain");
            d.SelectMenu(0);
            // Deleting the submenu gives its command back, in the order of the action list.
            d.tvwCmd->SetSelected(Group(d, "すべてのコマンド")->GetFirstChild());
            // Index 2 is Sub; deleting it removes its child Paste as well.
            d.tvwMenu->SetSelected(MenuNode(d, 2));
            d.DeleteEntry();
            EXPECT_EQ(GroupActions(d, "編集"), "acEditPaste acEditPlain");
            EXPECT_EQ(GroupActions(d, "すべてのコマンド"), "acEditPaste acEditPlain acRichBold acAttachOpen");
            // The selection was on acEditPlain, then the first of its group. After the refill it
            // is on acEditPaste, which has taken that first place.
            EXPECT_EQ(TfrmPopupCust::ActionOf(d.tvwCmd->Selected())->Name(), "acEditPaste");
            // Adding takes a command out of both places.
            d.tvwMenu->SetSelected(MenuNode(d, 0));
            d.AddCommand(CommandNode(d, "acRichBold"), MenuNode(d, 0), TfrmPopupCust::dpAfter);
            // The group itself stays in the tree although its last command is hidden.
            EXPECT_EQ(GroupActions(d, "書式"), "");
            EXPECT_EQ(DescribeTree(d), "acEditCopy acRichBold - acEditCut");
            return vcl::mrCancel;
        },
        0, true);
}

TEST_F(PopupCustTest, MovesFollowTheButtonsState)
{
    Run([](TfrmPopupCust& d) -> int {
        // Up and down need a sibling on that side, left needs a parent entry, right needs a
        // submenu directly before the entry, and edit needs a submenu. Cut, for example, is last
        // and follows Sub, so it can go up or right but not down. Sub follows a separator and
        // cannot go right.
        struct Case {
            int entry;  // absolute index in the menu tree
            bool up, down, left, right, edit;
        };
        // Copy, -, Sub[Paste], Cut
        for (const Case& c : {Case{0, false, true, false, false, false}, Case{2, true, true, false, false, true},
                              Case{3, false, false, true, false, false}, Case{4, true, false, false, true, false}}) {
            d.tvwMenu->SetSelected(MenuNode(d, c.entry));
            EXPECT_EQ(d.spbUp->isEnabled(), c.up) << c.entry;
            EXPECT_EQ(d.spbDown->isEnabled(), c.down) << c.entry;
            EXPECT_EQ(d.spbLeft->isEnabled(), c.left) << c.entry;
            EXPECT_EQ(d.spbRight->isEnabled(), c.right) << c.entry;
            EXPECT_EQ(d.spbEdit->isEnabled(), c.edit) << c.entry;
            EXPECT_TRUE(d.spbDel->isEnabled());
        }
        d.tvwMenu->SetSelected(MenuNode(d, 4));  // Cut
        d.spbRight->click();
        EXPECT_EQ(DescribeTree(d), "acEditCopy - Sub[acEditPaste acEditCut]");
        // The selection travels with the moved entry, so the next click acts on Cut again without
        // selecting it anew.
        d.spbUp->click();
        EXPECT_EQ(DescribeTree(d), "acEditCopy - Sub[acEditCut acEditPaste]");
        d.spbLeft->click();  // the submenu is last: to the end of its level
        EXPECT_EQ(DescribeTree(d), "acEditCopy - Sub[acEditPaste] acEditCut");
        d.tvwMenu->SetSelected(MenuNode(d, 0));
        d.spbDown->click();
        EXPECT_EQ(DescribeTree(d), "- acEditCopy Sub[acEditPaste] acEditCut");
        EXPECT_EQ(TfrmPopupCust::ActionOf(d.tvwMenu->Selected())->Name(), "acEditCopy");
        d.tvwMenu->SetSelected(MenuNode(d, 3));  // Paste, inside Sub, which has a next sibling
        d.spbLeft->click();
        // Paste lands directly behind its former parent, ahead of Cut, and Sub remains as an empty
        // submenu.
        EXPECT_EQ(DescribeTree(d), "- acEditCopy Sub[] acEditPaste acEditCut");
        // Delete was enabled for each entry above; without a selection it goes off with the
        // others.
        d.tvwMenu->SetSelected(nullptr);
        for (QToolButton* button : {d.spbDel, d.spbUp, d.spbDown, d.spbLeft, d.spbRight, d.spbEdit})
            EXPECT_FALSE(button->isEnabled());
        return vcl::mrCancel;
    });
}

TEST_F(PopupCustTest, ANewSubmenuIsRenamedAtOnceAndCaptionsAreTrimmed)
{
    Run([](TfrmPopupCust& d) -> int {
        ShowActive(d);
        d.tvwMenu->SetSelected(MenuNode(d, 0));
        d.tvwCmd->SetSelected(d.tvwCmd->Items().TopItem(1));  // "親メニュー"
        d.spbAdd->click();
        EXPECT_TRUE(d.tvwMenu->IsEditing());
        EXPECT_EQ(d.tvwMenu->EditingNode()->Text(), "親メニュー"_sj);
        d.tvwMenu->EditBox()->setText("  ツール  ");
        QTest::keyClick(d.tvwMenu->EditBox(), Qt::Key_Return);
        // Lets the event loop run until the edit has closed, since the tree is compared right
        // after.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.tvwMenu->IsEditing(); }));
        EXPECT_TRUE(d.isVisible());  // Enter went to the edit
        EXPECT_EQ(DescribeTree(d), "ツール[] acEditCopy - Sub[acEditPaste] acEditCut");
        // Only submenus are renamed.
        d.tvwMenu->SetSelected(MenuNode(d, 1));
        d.StartRename();
        EXPECT_FALSE(d.tvwMenu->IsEditing());
        // A submenu without children writes its own line and nothing below it; the trimmed caption
        // is what gets stored.
        EXPECT_EQ(d.GetMenuText(), "\". 2" + "ツール"_sj + "\",\". 0acEditCopy\",\". 1-\",\". 2Sub\",\".. 0acEditPaste\",\". 0acEditCut\"");
        d.btnCancel->click();
        return d.result();
    });
}

TEST_F(PopupCustTest, ResetAsksAndReloadsTheDefaultText)
{
    Run([this](TfrmPopupCust& d) {
        // isHidden asks about the button's own state, while isVisible would also depend on the
        // dialog being on screen.
        EXPECT_FALSE(d.spbInit->isHidden());
        d.tvwMenu->SetSelected(MenuNode(d, 0));
        d.DeleteEntry();
        // The answer must be queued before the click, because the question is asked while the
        // click is being handled. No leaves the deletion in place; Yes further down brings Copy
        // back from the default text given to Execute.
        prompter.Answer(vcl::mrNo, "メニューを初期化しますか？"_sj);
        d.spbInit->click();
        EXPECT_EQ(DescribeTree(d), "- Sub[acEditPaste] acEditCut");
        prompter.Answer(vcl::mrYes, "メニューを初期化しますか？"_sj);
        d.spbInit->click();
        EXPECT_EQ(DescribeTree(d), "acEditCopy - Sub[acEditPaste] acEditCut");
        d.SelectMenu(1);  // no default text: no reset
        EXPECT_TRUE(d.spbInit->isHidden());
        return vcl::mrCancel;
    });
}

TEST_F(PopupCustTest, ACommandNoActionBearsIsKeptByName)
{
    TfrmPopupCust dialog;
    prompter.AnswerDialog<TfrmPopupCust>([](TfrmPopupCust& d) {
        // No action is called acGone, yet the entry shows its name and GetMenuText returns it, so
        // the round trip does not lose a command that is unknown at the moment.
        d.LoadMenuText("\". 0acGone\",\". 0acEditCut\"");
        EXPECT_EQ(DescribeTree(d), "acGone acEditCut");
        EXPECT_EQ(d.GetMenuText(), "\". 0acGone\",\". 0acEditCut\"");
        return vcl::mrCancel;
    });
    dialog.Execute(commands.manager, {&editor.Items()}, {""}, 0, true);
}

// The menu tree reads as the command tree and the menus do: a command by its caption, a
// submenu by its caption, both without the access key. A submenu's rename opens on the caption
// as the menu takes it, key and all, and the menu gets what was typed.
TEST_F(PopupCustTest, TheMenuTreeShowsCaptionsWithoutTheirAccessKeys)
{
    TfrmPopupCust dialog;
    prompter.AnswerDialog<TfrmPopupCust>([](TfrmPopupCust& d) {
        ShowActive(d);
        d.LoadMenuText("\". 0acEditCopy\",\". 2保存(&S)\",\".. 0acAttachOpen\",\". 0acGone\""_sj);
        // Collects the texts of all nodes by absolute index, so the child of the submenu comes
        // right after it.
        const auto shown = [&d] {
            std::vector<std::string> texts;
            for (int i = 0; i < d.tvwMenu->Items().Count(); ++i)
                texts.push_back(d.tvwMenu->Items().Item(i)->Text());
            return texts;
        };
        EXPECT_EQ(shown(), (std::vector<std::string>{"コピー"_sj, "保存"_sj, "開く"_sj, "acGone"}));
        EXPECT_EQ(d.GetMenuText(), "\". 0acEditCopy\",\". 2保存(&S)\",\".. 0acAttachOpen\",\". 0acGone\""_sj);

        d.tvwMenu->SetSelected(MenuNode(d, 1));
        d.StartRename();
        EXPECT_TRUE(d.tvwMenu->IsEditing());
        // The edit box is used next, so the handler leaves here if renaming did not start; the
        // expectation above has already recorded the failure.
        if (!d.tvwMenu->IsEditing())
            return vcl::mrCancel;
        EXPECT_EQ(d.tvwMenu->EditBox()->text().toStdString(), "保存(&S)");
        d.tvwMenu->EditBox()->setText(QString::fromUtf8("リンク(&L)"));
        QTest::keyClick(d.tvwMenu->EditBox(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.tvwMenu->IsEditing(); }));
        EXPECT_EQ(shown(), (std::vector<std::string>{"コピー"_sj, "リンク"_sj, "開く"_sj, "acGone"}));
        // The tree drops "(&L)" from what it shows, but the text for the menu keeps it.
        EXPECT_EQ(d.GetMenuText(), "\". 0acEditCopy\",\". 2リンク(&L)\",\".. 0acAttachOpen\",\". 0acGone\""_sj);
        return vcl::mrCancel;
    });
    dialog.Execute(commands.manager, {&editor.Items()}, {""}, 0, true);
}

TEST_F(PopupCustTest, DraggingPlacesByThirdsOverSubmenusAndHalvesOverCommands)
{
    Run([](TfrmPopupCust& d) -> int {
        ShowActive(d);
        // Entry 3 is Paste inside Sub; the rows must be on view before their rectangles are used
        // as drop points.
        d.tvwMenu->MakeVisible(MenuNode(d, 3));
        // Gives a point in the middle of the row's width and the given fraction down its height:
        // for a row 20 high, 0.9 is 18 below the top.
        const auto at = [&d](int entry, double fraction) {
            const QRect row = d.tvwMenu->DisplayRect(MenuNode(d, entry), false);
            return QPoint(row.center().x(), row.top() + static_cast<int>(row.height() * fraction));
        };
        // Over a command, the upper half places before and the lower half after. Over a submenu,
        // the top third places before, the middle makes the entry its first child, and the bottom
        // third places after.
        struct Case {
            int entry;
            double fraction;
            const char* after;  // the tree after dropping Bold there
        };
        // Copy, -, Sub[Paste], Cut
        const Case cases[] = {
            {0, 0.1, "acRichBold acEditCopy - Sub[acEditPaste] acEditCut"},
            {0, 0.9, "acEditCopy acRichBold - Sub[acEditPaste] acEditCut"},
            {2, 0.1, "acEditCopy - acRichBold Sub[acEditPaste] acEditCut"},
            {2, 0.5, "acEditCopy - Sub[acRichBold acEditPaste] acEditCut"},
            {2, 0.9, "acEditCopy - Sub[acEditPaste] acRichBold acEditCut"},
            {3, 0.9, "acEditCopy - Sub[acEditPaste acRichBold] acEditCut"},
        };
        for (const Case& c : cases) {
            // Undoes the drop of the previous row: MenuText(0) still gives the text from before
            // it, so each expected tree has Bold once.
            d.LoadMenuText(d.MenuText(0));
            d.tvwMenu->MakeVisible(MenuNode(d, 3));
            d.tvwCmd->SetSelected(CommandNode(d, "acRichBold"));
            const QPoint point = at(c.entry, c.fraction);
            // Starts at false, so MenuDragOver has to set it. The refusal below starts at true for
            // the same reason.
            bool accept = false;
            d.MenuDragOver(d.tvwCmd, point.x(), point.y(), vcl::TDragState::dsDragMove, accept);
            EXPECT_TRUE(accept);
            d.MenuDragDrop(d.tvwCmd, point.x(), point.y());
            EXPECT_EQ(DescribeTree(d), c.after) << c.entry << " " << c.fraction;
        }
        // An entry is not dropped onto itself or into itself; a group is not dragged at all.
        d.LoadMenuText(d.MenuText(0));
        d.tvwMenu->MakeVisible(MenuNode(d, 3));
        // Sub is dragged over Paste, its own child, which would put it inside itself.
        d.tvwMenu->SetSelected(MenuNode(d, 2));
        bool accept = true;
        QPoint point = at(3, 0.5);
        d.MenuDragOver(d.tvwMenu, point.x(), point.y(), vcl::TDragState::dsDragMove, accept);
        EXPECT_FALSE(accept);
        d.tvwMenu->SetSelected(MenuNode(d, 0));
        point = at(2, 0.5);
        d.MenuDragOver(d.tvwMenu, point.x(), point.y(), vcl::TDragState::dsDragMove, accept);
        EXPECT_TRUE(accept);
        d.MenuDragDrop(d.tvwMenu, point.x(), point.y());
        // Within the menu tree a drop moves the entry: Copy leaves its old place and becomes the
        // first child of Sub.
        EXPECT_EQ(DescribeTree(d), "- Sub[acEditCopy acEditPaste] acEditCut");
        // Top item 2 is a category group; accept is still true from the drag before, so the false
        // has to come from this call.
        d.tvwCmd->SetSelected(d.tvwCmd->Items().TopItem(2));
        d.MenuDragOver(d.tvwCmd, point.x(), point.y(), vcl::TDragState::dsDragMove, accept);
        EXPECT_FALSE(accept);
        d.MenuEndDrag();
        return vcl::mrCancel;
    });
}

} // namespace
