// The menus the main window fills from the active notebook, offscreen: each is opened through the
// path its menu takes before it shows, its items are checked, and one is chosen.
#include "app/MainWindowFixture.h"

#include "app/CommandImages.h"
#include "app/MainActions.h"
#include "app/macro/Macro.h"
#include "editors/heFountain.h"
#include "pages/NodeListView.h"
#include "pages/Page.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/DialogTexts.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// 24 icons of 16 pixels, icon i a square in its own colour on a magenta ground.
QImage OwnIcons()
{
    // The width is 24 cells of 16 pixels. Each square covers pixels 4 to 11 of its cell, and its
    // red part is 10 times the icon's number, so one pixel read back tells which icon was drawn:
    // red 140 is icon 14. The highest, 230, still fits a colour channel.
    QImage image(384, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    for (int i = 0; i < 24; ++i)
        painter.fillRect(i * 16 + 4, 4, 8, 8, QColor(10 * i, 100, 50));
    return image;
}

// Pixel (8, 8) lies inside the square OwnIcons draws and clear of its magenta ground. QColor built
// from a pixel value ignores its alpha, so the result compares equal to an opaque QColor(r, g, b).
QColor Centre(const QIcon& icon) { return QColor(icon.pixmap(16, 16).toImage().pixel(8, 8)); }

class MainMenusTest : public testsupport::MainWindowTest {
protected:
    // root( A rich, B rich, C plain )
    TfraPage& OpenBook()
    {
        // The qualified name is needed: this parameterless OpenBook hides the fixture's, and a
        // plain call would find only this one.
        return MainWindowTest::OpenBook({{"A", T_TreeNode::kDocRtf, "{\\rtf1 a\\par}"},
                                         {"B", T_TreeNode::kDocRtf, "{\\rtf1 b\\par}"},
                                         {"C", T_TreeNode::kDocTxt, "c"}});
    }
    T_TreeNode* Select(TfraPage& page, const std::string& title)
    {
        T_TreeNode* found = NodeTitled(title);
        page.Tree()->SelectNode(found);
        Settle();
        return found;
    }
    // What the menu does just before it shows: its popup handler, then its items' updates.
    static void Open(vcl::TMenuItem& top) { emit top.Menu()->aboutToShow(); }
    static std::vector<std::string> Captions(const vcl::TMenuItem& top)
    {
        // Hidden items are listed too, so an index into the result is also an index into the menu.
        std::vector<std::string> captions;
        for (int i = 0; i < top.Count(); ++i)
            captions.push_back(top[i]->Caption());
        return captions;
    }
};

TEST_F(MainMenusTest, BuiltInIconMenuShowsTheNotebooksIconsAndSetsTheChosenOne)
{
    TfraPage& page = OpenBook();
    R_FileProp& prop = *page.GetFileProp();
    // Names count from 0, so IconNames[0] belongs to the first item.
    prop.IconNames[0] = "重要"_sj;
    // Bit n stands for item n: clearing bit 2 leaves 0xFB, which hides the third item alone.
    prop.IconMenuVisible = static_cast<uint8_t>(0xFF & ~(1u << 2));
    T_TreeNode* a = Select(page, "A");

    vcl::TMenuItem& menu = form.IconPopup().Items();
    Open(menu);
    // A switched-off icon is hidden, not left out, so there are eight items whatever the mask and
    // the positions below stay fixed.
    ASSERT_EQ(menu.Count(), 8);
    EXPECT_EQ(menu[0]->Caption(), "重要"_sj);
    EXPECT_FALSE(menu[2]->Visible()) << "icon 3 is switched off in this notebook";
    EXPECT_TRUE(menu[3]->Visible());
    // Item i sets icon number i + 2, so item 4 carries icon 6. The same number is expected on the
    // node after the click.
    EXPECT_EQ(menu[4]->ImageIndex(), kNodeIconImageBase + 6);
    // The menu and the toolbar use different image lists with their own indices, so the pictures
    // are compared, not the numbers.
    EXPECT_EQ(Centre(menu.Images()->Icon(menu[4]->ImageIndex())), Centre(form.MenuImages().Icon(131)));

    menu[4]->Click();
    EXPECT_EQ(a->IconNumber(), 6);
    EXPECT_EQ(Action("acNodeIcon").ImageIndex(), 131);
    EXPECT_TRUE(page.Modified());
}

TEST_F(MainMenusTest, OwnIconMenuOffersThePlainBlockAndTheButtonTakesACopyOfTheIcon)
{
    TfraPage& page = OpenBook();
    const QImage bitmap = OwnIcons();
    page.SetUserIcons(&bitmap);
    ASSERT_NE(page.UserIconImage(), nullptr);
    T_TreeNode* c = Select(page, "C");

    vcl::TMenuItem& menu = form.IconPopup().Items();
    Open(menu);
    EXPECT_EQ(menu[0]->ImageIndex(), 12 + 2) << "a plain node's icons are the second block";
    // Cell 12 + 2 = 14 has red 10 * 14 = 140.
    EXPECT_EQ(Centre(menu.Images()->Icon(menu[0]->ImageIndex())), QColor(140, 100, 50));

    menu[4]->Click();
    EXPECT_EQ(c->IconNumber(), 6);
    const int button = Action("acNodeIcon").ImageIndex();
    // The button's index is built from the node's icon number 6, not from the cell in the bitmap.
    // The picture at that index comes from cell 12 + 6 = 18, as C is a plain node, hence red 180
    // below.
    EXPECT_EQ(button, kUserNodeIconImageBase + 6);
    EXPECT_EQ(Centre(form.MenuImages().Icon(button)), QColor(180, 100, 50));

    // The button applies the same icon again.
    T_TreeNode* a = Select(page, "A");
    // Makes sure the check after Execute can only pass if the command changed the icon.
    ASSERT_NE(a->IconNumber(), 6);
    Execute("acNodeIcon");
    EXPECT_EQ(a->IconNumber(), 6);

    // A rich node's menu shows the first block.
    Open(menu);
    // The menu is filled for the node selected when it opens, so it had to be opened again after A
    // was selected. Without the offset of 12 the first item is cell 2.
    EXPECT_EQ(menu[0]->ImageIndex(), 2);
}

TEST_F(MainMenusTest, NodeColourMenusFollowTheSettingsAndColourTheSelectedNode)
{
    T_IniFile& settings = form.Settings();
    // The low byte of a colour value is red, so 0x0000FF is pure red and compares with QColor(255,
    // 0, 0) below.
    settings.NodeTextColors[3] = 0x0000FF;
    settings.NodeTextNames[3] = "赤"_sj;
    // As with the icon mask, the bit number is the item's position, but here a set bit hides: bit
    // 5 takes out item 5, the sixth colour.
    settings.NodeColorDisabled = 1u << 5;
    form.ApplyOptions();
    TfraPage& page = OpenBook();
    T_TreeNode* b = Select(page, "B");
    // Gives B the colour of entry 2, so that exactly this entry has to be greyed when the menus
    // open.
    b->FontColor = settings.NodeTextColors[2];

    // The popup of the node colour button and the colour submenu of the tree's menu have to give
    // the same answers from the same settings.
    for (vcl::TMenuItem* top : {&form.NodePopup().Items(), &form.TreeColorMenu()}) {
        Open(*top);
        ASSERT_EQ(top->Count(), 16);
        EXPECT_EQ((*top)[3]->Caption(), "赤"_sj);
        EXPECT_EQ(Centre(form.ColorImages().Icon((*top)[3]->ImageIndex())), QColor(255, 0, 0));
        EXPECT_FALSE((*top)[5]->Visible()) << "colour 6 is left out of the menus";
        EXPECT_FALSE((*top)[2]->Enabled()) << "the node's own colour";
        EXPECT_TRUE((*top)[3]->Enabled());
    }

    // Cleared first, so that the flag found set afterwards comes from the click.
    page.SetState(TfraPage::kStateModified, false);
    form.NodePopup().Items()[3]->Click();
    EXPECT_EQ(b->FontColor, 0x0000FF);
    EXPECT_EQ(settings.NodeColorIndex, 3);
    EXPECT_TRUE(page.Modified());
    // Centre would read the wrong place here: the chosen colour is looked for near the lower edge
    // of the button's picture, at row 14 of 16.
    EXPECT_EQ(QColor(form.MenuImages().Icon(img::NodeColour).pixmap(16, 16).toImage().pixel(8, 14)), QColor(255, 0, 0))
        << "the node-colour button shows the chosen colour";

    // A read-only notebook offers no colour in the tree menu.
    Open(form.TreePopup().Items());
    // Checked while the notebook is still writable, so that the refusal below is due to the
    // read-only state alone. The submenu's state is brought up to date by opening the tree menu
    // that holds it.
    EXPECT_TRUE(form.TreeColorMenu().Enabled());
    page.SetState(TfraPage::kStateReadOnly, true);
    Open(form.TreePopup().Items());
    EXPECT_FALSE(form.TreeColorMenu().Enabled());
}

// A script's colour constants are described by the names the node colour menu shows for them
// when the user has renamed none.
TEST_F(MainMenusTest, TheMacroReferenceNamesTheColoursAsTheNodeColourMenuDoes)
{
    vcl::TMenuItem& menu = form.NodePopup().Items();
    Open(menu);
    ASSERT_EQ(menu.Count(), 16);
    T_MacroVocabulary vocabulary;
    RegisterMacroVocabulary(vocabulary);
    // These point at the vocabulary's symbols, so the vocabulary has to stay alive and unchanged
    // until the last loop is done.
    std::vector<const T_MacroVocabulary::R_Symbol*> colours;
    for (const T_MacroVocabulary::R_Symbol& symbol : vocabulary.Symbols())
        if (symbol.Name.starts_with("ColorNum"))
            colours.push_back(&symbol);
    ASSERT_EQ(colours.size(), 16u);
    for (const T_MacroVocabulary::R_Symbol* colour : colours) {
        // The value is used as a menu index below, so its range is asserted first.
        ASSERT_GE(colour->IntValue, 0);
        ASSERT_LT(colour->IntValue, 16);
        // Captions are Shift-JIS and the help text is UTF-8, so the caption is converted before
        // the search. The corner brackets around it make the whole name match, not a part of a
        // longer one.
        const std::string caption = win::SjisToUtf8(menu[static_cast<int>(colour->IntValue)]->Caption());
        EXPECT_NE(colour->Help.find("「" + caption + "」"), std::string::npos) << colour->Name << ": " << colour->Help;
    }
}

TEST_F(MainMenusTest, ListExtractionMarksTheCurrentModeAndNamesTheIcons)
{
    vcl::TMenuItem& menu = form.ListExPopup().Items();
    // Opened before any notebook is, when there are no icons to offer and no mode to mark.
    Open(menu);
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(Action(("acListExIcon" + std::to_string(n)).c_str()).Visible()) << "no notebook";
    EXPECT_FALSE(Action("acListExNode").Checked());

    TfraPage& page = OpenBook();
    // Index 4 names icon 5, and bit 7 in the next line hides icon 8: the actions count from 1, the
    // settings from 0.
    page.GetFileProp()->IconNames[4] = "完了"_sj;
    page.GetFileProp()->IconMenuVisible = static_cast<uint8_t>(0xFF & ~(1u << 7));
    Select(page, "A");
    page.ShowList(5, true, 6);
    Settle();
    Open(menu);
    // The reference is kept over the later openings, which update this same action.
    vcl::TAction& icon5 = Action("acListExIcon5");
    EXPECT_EQ(icon5.Caption(), "完了"_sj);
    EXPECT_TRUE(icon5.Checked());
    EXPECT_TRUE(icon5.QtAction()->font().bold());
    EXPECT_FALSE(Action("acListExIcon4").Checked());
    EXPECT_FALSE(Action("acListExIcon8").Visible());
    EXPECT_FALSE(Action("acListExNode").Checked());

    // Changes the mode to nodes, so the next opening has to move the mark and also take the bold
    // font off icon 5 again.
    page.ShowList(0, false, -1);
    Settle();
    Open(menu);
    EXPECT_TRUE(Action("acListExNode").Checked());
    EXPECT_TRUE(Action("acListNode").Checked());
    EXPECT_FALSE(icon5.Checked());
    EXPECT_FALSE(icon5.QtAction()->font().bold());

    // A notebook with its own icons shows them on the icon actions.
    const QImage bitmap = OwnIcons();
    page.SetUserIcons(&bitmap);
    Open(menu);
    // Icon 5 is drawn from cell 6, the same step from position 4 to number 6 as in the icon menu,
    // so red is 60.
    EXPECT_EQ(Centre(form.Actions().ListEx().Images()->Icon(icon5.ImageIndex())), QColor(60, 100, 50));
}

TEST_F(MainMenusTest, NotebooksTakeTheTreeAndRowMenus)
{
    TfraPage& page = OpenBook();
    // The pointers are compared: the notebook uses the window's own menus, so what the window
    // fills is what its tree and list show.
    EXPECT_EQ(page.Tree()->PopupMenu(), form.TreePopup().Menu());
    EXPECT_EQ(page.List()->RowMenu, form.NodePopup().Menu());
}

// The tree's menu holds the commands on the node it opens at: each of its entries runs a command
// or opens a submenu, no two share an access key, and the keys choose them. On the root, which
// has no name of its own to change and cannot go, renaming and deleting stand greyed.
TEST_F(MainMenusTest, TreeMenuRunsTheCommandsOnItsNodeFromTheKeys)
{
    TfraPage& page = OpenBook();
    T_TreeNode* a = Select(page, "A");
    page.Tree()->setFocus();
    QMenu* menu = form.TreePopup().Menu();
    // The colour submenu lists colours, not commands (NodeColourMenusFollowTheSettings...).
    QMenu* colours = form.TreeColorMenu().Menu();
    // A std::function, since the lambda has to call itself for submenus.
    std::function<void(QMenu*)> check = [&](QMenu* shown) {
        // Brings the entries up to date before their visibility and texts are read.
        emit shown->aboutToShow();
        // One map for each menu, so an access key may come again in a submenu but not beside its
        // equal.
        std::map<QChar, QString> keys;
        for (QAction* entry : shown->actions()) {
            if (!entry->isVisible() || entry->isSeparator())
                continue;
            // When the key is already taken, emplace adds nothing and returns the earlier entry,
            // so the message can name both.
            const auto [at, added] = keys.emplace(testsupport::AccessKey(entry->text()), entry->text());
            EXPECT_TRUE(added) << at->second.toStdString() << " and " << entry->text().toStdString();
            if (entry->menu()) {
                // The colour submenu's own key has been checked by now; only its contents are
                // passed over.
                if (entry->menu() != colours)
                    check(entry->menu());
                continue;
            }
            // The entry is matched by its QAction against the action table, so an entry made apart
            // from the table fails, as does a command with no handler.
            const vcl::TAction* command = nullptr;
            for (const R_ActionDef& def : MainActionTable())
                if (form.Actions()[def.Name].QtAction() == entry)
                    command = &form.Actions()[def.Name];
            EXPECT_TRUE(command && command->OnExecute) << entry->text().toStdString() << " runs no command";
        }
    };
    check(menu);

    page.Tree()->PopupAtSelection();
    Settle();
    ASSERT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_C);
    Settle();
    // A starts without children, so a count of 1 is the new child.
    ASSERT_EQ(a->Count(), 1) << "子ノード追加 added a child to the node the menu opened at";
    EXPECT_TRUE(page.Tree()->IsEditing()) << "the new child's name is being typed";
    // Ends the naming of the child before the selection moves to the root.
    page.Tree()->EndEditing(true);

    vcl::TTreeNode* root = page.Tree()->Items().GetFirstNode();
    page.Tree()->SelectNode(root);
    Settle();
    // The signal alone updates the commands for the root; the menu need not be shown.
    emit menu->aboutToShow();
    for (const char* name : {"acNodeRename", "acEditDelete"})
        EXPECT_FALSE(Action(name).Enabled()) << name << " on the root";
    EXPECT_TRUE(Action("acNodeAddChild").Enabled());
}

TEST_F(MainMenusTest, DatePanelColumnsToggleByPosition)
{
    T_IniFile& settings = form.Settings();
    settings.DatePanelVisible = TPanelOptions{TPanelOption::ePANEL_ICON, TPanelOption::ePANEL_LIMIT};
    vcl::TMenuItem& menu = form.DatePanelPopup().Items();
    Open(menu);
    ASSERT_EQ(menu.Count(), 6);
    EXPECT_EQ(menu[4]->Caption(), "期日(&O)"_sj);
    // Positions 0 and 4 are the icon and the limit column, the two set above.
    const std::vector<bool> expected{true, false, false, false, true, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(menu[i]->Checked(), expected[static_cast<size_t>(i)]) << i;

    // One click turns a column on and one turns a column off: position 2 adds the begin column,
    // position 4 removes the limit.
    menu[2]->Click();
    menu[4]->Click();
    EXPECT_EQ(settings.DatePanelVisible, (TPanelOptions{TPanelOption::ePANEL_ICON, TPanelOption::ePANEL_BEGIN}));
    // Opened again, as the check marks are taken from the settings then.
    Open(menu);
    EXPECT_TRUE(menu[2]->Checked());
    EXPECT_FALSE(menu[4]->Checked());
}

TEST_F(MainMenusTest, HistoryDropDownsListNeighboursNearestFirstAndGoThere)
{
    TfraPage& page = OpenBook();
    T_TreeViewEx& tree = *page.Tree();
    T_TreeNode* a = Select(page, "A");
    T_TreeNode* b = Select(page, "B");
    Select(page, "C");
    // Only a lower bound, since opening the notebook may have left entries before A.
    const int count = tree.History().Count();
    ASSERT_GE(count, 3);
    // At the newest entry all the others lie behind, so the back menu has count - 1 items. With
    // four entries the index is 3 and the menu lists three, B first.
    ASSERT_EQ(tree.HistoryIndex(), count - 1);

    vcl::TMenuItem& back = form.PrevPopup().Items();
    Open(back);
    const std::vector<std::string> captions = Captions(back);
    ASSERT_EQ(static_cast<int>(captions.size()), count - 1);
    EXPECT_EQ(captions[0], "B");
    EXPECT_EQ(captions[1], "A");

    // Item 1 lies two steps back: from count - 1 to count - 3.
    back[1]->Click();
    Settle();
    EXPECT_EQ(tree.Selected(), a);
    EXPECT_EQ(tree.HistoryIndex(), count - 3);

    vcl::TMenuItem& forward = form.NextPopup().Items();
    Open(forward);
    // Going back keeps the later entries, and the nearest one comes first here too. An ASSERT,
    // because forward[0] is used next.
    ASSERT_EQ(Captions(forward), (std::vector<std::string>{"B", "C"}));
    forward[0]->Click();
    Settle();
    EXPECT_EQ(tree.Selected(), b);

    // From the first entry there is nothing to go back to.
    tree.GoHistory(0);
    Open(back);
    EXPECT_EQ(back.Count(), 0);

    // The entries of 表示 > 移動 lead to their own positions.
    T_ActionMru& history = form.HistoryMru();
    history.Clear();
    // Filled as 表示 > 移動 fills it: in history order, each new entry going on top.
    for (int i = count - 1; i >= 0; --i)
        history.Add(tree.History()[i]);
    ASSERT_EQ(history.ActionList().Count(), count);
    // Added from the newest to the oldest, each on top, action i stands for history position i.
    // Position count - 2 is B, just before C.
    form.HistoryClick(history.ActionList().Actions(count - 2));
    Settle();
    EXPECT_EQ(tree.Selected(), b);
}

TEST_F(MainMenusTest, ToolButtonsAreFoundOnVisibleBarsOnly)
{
    vcl::TAction& icon = Action("acNodeIcon");
    vcl::TToolButton* button = form.FindToolButton(icon);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Action(), &icon);
    EXPECT_NE(button->DropdownMenu(), nullptr) << "the icon button drops the icon menu down";
    // Null is the answer for a command without a button, not an error.
    EXPECT_EQ(form.FindToolButton(Action("acFileExit")), nullptr);

    auto* bar = form.findChild<QToolBar*>(QStringLiteral("tbrNode"));
    ASSERT_NE(bar, nullptr);
    // The button still exists on the hidden bar, but the search must no longer return it.
    bar->hide();
    EXPECT_EQ(form.FindToolButton(icon), nullptr);
}

TEST_F(MainMenusTest, DropCommandsOpenTheButtonsMenuOrPopAtTheSelectedNode)
{
    TfraPage& page = OpenBook();
    Select(page, "B");
    EXPECT_TRUE(Enabled("acNodeColorDrop"));
    Execute("acNodeColorDrop");
    QMenu* colours = form.NodePopup().Menu();
    EXPECT_TRUE(colours->isVisible());
    // Both positions have to be in screen coordinates, which a popup's pos() already is.
    QPoint button = form.FindToolButton(Action("acNodeColor"))->Widget()->mapToGlobal(QPoint(0, 0));
    EXPECT_GE(colours->pos().y(), button.y()) << "below the button";
    // Each menu is hidden before the next command, so that a later isVisible() can't be answered
    // by an earlier popup.
    colours->hide();

    Execute("acNodeIconDrop");
    EXPECT_TRUE(form.IconPopup().Menu()->isVisible());
    form.IconPopup().Menu()->hide();

    // Without the node bar the menus pop up at the selected node, with the tree shown.
    form.findChild<QToolBar*>(QStringLiteral("tbrNode"))->hide();
    // Hidden on purpose: the command has to bring the tree back before it can pop up at a node in
    // it.
    page.SetState(TfraPage::kStateTreeVisible, false);
    Execute("acNodeColorDrop");
    EXPECT_TRUE(page.GetState(TfraPage::kStateTreeVisible));
    EXPECT_TRUE(colours->isVisible());
    colours->hide();
    Execute("acNodeIconDrop");
    // In this case the page's own icon menu opens, not the window's popup that drops from the
    // button.
    EXPECT_TRUE(page.IconMenu()->isVisible());
    page.IconMenu()->hide();

    page.SetState(TfraPage::kStateReadOnly, true);
    EXPECT_FALSE(Enabled("acNodeColorDrop"));
    EXPECT_FALSE(Enabled("acNodeIconDrop"));
}

TEST_F(MainMenusTest, BandPopupRemembersItsBarAndFloatingFollowsTheOption)
{
    for (const auto& [name, index] : {std::pair{"tbrStandard", 0}, std::pair{"tbrEdit", 1}, std::pair{"tbrRich", 2},
                                      std::pair{"tbrNode", 3}, std::pair{"pnlFont", 0}}) {
        // No bar has index 9, so a handler that leaves the field alone can't pass with the value
        // of the round before.
        form.BandMenuIndex = 9;
        form.pmnMenuPopup(form.findChild<QToolBar*>(QString::fromLatin1(name)));
        EXPECT_EQ(form.BandMenuIndex, index) << name;
    }

    // A right click on a bar opens the band popup with the bar remembered.
    auto* bar = form.findChild<QToolBar*>(QStringLiteral("tbrRich"));
    // Set to another bar's index, so the 2 below must come from the right click.
    form.BandMenuIndex = 0;
    emit bar->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(form.BandMenuIndex, 2);
    EXPECT_TRUE(form.BandPopup().Menu()->isVisible());
    form.BandPopup().Menu()->hide();

    // A reference into the settings; each change takes effect on the bars only through
    // ApplyOptions.
    TSysOptions& options = form.Settings().SysOptions;
    options.Exclude(TSysOption::eSYS_TOOLBAR_UNFLOAT);
    form.ApplyOptions();
    EXPECT_TRUE(bar->isFloatable());
    options.Include(TSysOption::eSYS_TOOLBAR_UNFLOAT);
    form.ApplyOptions();
    EXPECT_FALSE(bar->isFloatable());
    EXPECT_FALSE(form.findChild<QToolBar*>(QStringLiteral("pnlFont"))->isFloatable());
}

TEST_F(MainMenusTest, OptionsGiveTheDateNamesAndTheUrlCharactersToTheWholeProgram)
{
    // The date names and the URL characters are shared by the whole process, so a copy is kept and
    // put back at the end for the tests that follow.
    const vcl::TFormatSettings saved = vcl::FormatSettings();
    T_IniFile& settings = form.Settings();
    // Only three of the twelve names are given. The fourth month, index 3, must keep its default.
    settings.LongMonthNames = "睦月,如月,弥生"_sj;
    // A repeated character counts once and the rest are put in character order, so "~~-" is stored
    // as "-~".
    settings.UrlCharsEx = "~~-";
    form.ApplyOptions();
    EXPECT_EQ(vcl::FormatSettings().LongMonthNames[2], "弥生"_sj);
    EXPECT_EQ(vcl::FormatSettings().LongMonthNames[3], "4月"_sj);
    EXPECT_EQ(vcl::FormatDateTime("mmmm", vcl::EncodeDate(2024, 2, 1)), "如月"_sj);
    EXPECT_EQ(settings.UrlCharsEx, "-~");
    EXPECT_TRUE(UrlChars.Contains('~'));
    EXPECT_TRUE(UrlChars.Contains('-'));
    EXPECT_FALSE(UrlChars.Contains('#'));

    // The checks above are all EXPECTs, which let the test go on after a failure, so these lines
    // restore the shared state even then.
    vcl::FormatSettings() = saved;
    SetUrlCharsEx(kDefaultUrlCharsEx);
}

} // namespace
