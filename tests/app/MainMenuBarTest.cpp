// The main menu bar as a user walks it: every title opened with the mouse, every submenu opened
// from the keyboard. Each entry either opens a submenu that holds something or runs a command of
// the window, a list with nothing in it is greyed, and no accelerator repeats within one menu.
// A menu opened by keys shows the commands of the control the caret is in.
#include "app/MainWindowFixture.h"

#include "app/MainActions.h"
#include "app/MainToolCommands.h"
#include "myVCL/ToolCmd.h"
#include "storage/TreeNode.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Controls.h"
#include "platform/win/Codepage932.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using orrelin::T_MainActions;
using testsupport::MainWindowTest;
using win::literals::operator""_sj;

// The accelerator of a menu text ("&&" is a plain "&"), upper case; 0 for none.
QChar Accelerator(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

class MainMenuBarTest : public MainWindowTest {
protected:
    bool Checked(const char* name)
    {
        vcl::TAction& action = Action(name);
        action.Update();
        return action.Checked();
    }
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void MakeMacro(const std::string& relative)
    {
        const std::filesystem::path path = std::filesystem::path(form.MacroFolder()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "begin end.";
    }
    // The menu of a bar title, opened with a click on the title.
    QMenu* OpenTitle(QAction* title)
    {
        QMenuBar* bar = form.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        Settle();
        return title->menu() && title->menu()->isVisible() ? title->menu() : nullptr;
    }
    // The submenu of `entry`, opened from the keyboard: the entry made current, then Right.
    QMenu* OpenSubmenu(QMenu* menu, QAction* entry)
    {
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Right);
        Settle();
        return entry->menu()->isVisible() ? entry->menu() : nullptr;
    }
    static QString Path(const QStringList& path) { return path.join(QStringLiteral(" > ")); }

    // Walks an open menu: records what is wrong with its entries in `faults`, and the path of
    // every submenu opened in `opened`.
    void Walk(QMenu* menu, const QStringList& path)
    {
        std::map<QChar, QString> accelerators;
        for (QAction* entry : menu->actions()) {
            if (!entry->isVisible() || entry->isSeparator())
                continue;
            const QStringList here = path + QStringList{entry->text()};
            if (const QChar key = Accelerator(entry->text()); !key.isNull()) {
                const auto [at, added] = accelerators.emplace(key, entry->text());
                if (!added)
                    faults << Path(path) + ": " + QString(key) + " twice (" + at->second + ", " + entry->text() + ")";
            }
            if (entry->menu()) {
                QMenu* sub = OpenSubmenu(menu, entry);
                if (!sub) {
                    faults << Path(here) + ": the submenu does not open";
                    continue;
                }
                opened << Path(here);
                // A list fills its entries as its submenu opens.
                CollectCommands();
                bool shows = false;
                for (const QAction* inner : sub->actions())
                    shows = shows || (inner->isVisible() && !inner->isSeparator());
                if (!shows)
                    faults << Path(here) + ": the submenu is empty";
                Walk(sub, here);
                QTest::keyClick(sub, Qt::Key_Left);
                Settle();
                continue;
            }
            const vcl::TAction* action = commands.count(entry) ? commands.at(entry) : nullptr;
            if (action && !action->OnExecute)
                faults << Path(here) + ": its command has no handler";
            // An entry of no command does nothing: it may only stand greyed for an empty list.
            if (!action && entry->isEnabled())
                faults << Path(here) + ": does nothing";
        }
    }
    // The commands the menus show: every action of the registry and of the lists the window
    // fills the menus with.
    void CollectCommands()
    {
        commands.clear();
        auto add = [this](const vcl::TActionList& list) {
            for (int i = 0; i < list.Count(); ++i)
                commands.emplace(list.Actions(i)->QtAction(), list.Actions(i));
        };
        for (const orrelin::R_ActionDef& def : orrelin::MainActionTable())
            commands.emplace(form.Actions()[def.Name].QtAction(), &form.Actions()[def.Name]);
        add(form.Tools().ToolMru->ActionList());
        add(form.Tools().MacroMenu.Actions());
        add(form.TabGroupMru().ActionList());
        add(form.HistoryMru().ActionList());
        add(form.FileTabMru().ActionList());
        add(form.FileMru().ActionList());
        add(form.ColorFmtMru().ActionList());
    }

    std::map<const QAction*, const vcl::TAction*> commands;
    QStringList faults;
    QStringList opened;
};

TEST_F(MainMenuBarTest, EveryEntryOpensASubmenuOrRunsACommandAndNoAcceleratorRepeats)
{
    // A notebook with a node shown, a macro file, a tool and a tab group: the lists the menus
    // show have something in them.
    OpenBook({{"A", orrelin::T_TreeNode::kDocTxt, "a\r\n"}});
    ShowNode("A");
    MakeMacro("tidy.PPA");
    orrelin::T_ToolCmd tool;
    tool.Title = "sed";
    tool.Exec = "/bin/sed";
    tool.Options = {orrelin::TCmdOption::eCMD_MAINMENU};
    form.ToolCmds().Add(tool);
    form.RebuildToolMenus();
    form.TabGroups().Add()->Title = "daily";

    std::map<QChar, QString> titles;
    for (QAction* title : form.menuBar()->actions()) {
        if (!title->isVisible())
            continue;
        const auto [at, added] = titles.emplace(Accelerator(title->text()), title->text());
        EXPECT_TRUE(added) << "the bar: " << title->text().toStdString() << " and " << at->second.toStdString();
        QMenu* menu = OpenTitle(title);
        ASSERT_NE(menu, nullptr) << title->text().toStdString();
        CollectCommands();
        Walk(menu, {title->text()});
        QTest::keyClick(menu, Qt::Key_Escape);
        Settle();
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    for (const char* submenu : {"ツール(&T) > 外部ツール(&X)", "ツール(&T) > マクロ(&A)", "ツール(&T) > タブグループ(&G)"})
        EXPECT_TRUE(opened.contains(QString::fromUtf8(submenu))) << submenu << " does not open:\n"
                                                                  << opened.join('\n').toStdString();
}

// The lists of the tool menu with nothing to show stand greyed; the commands that go with them
// are at hand in their submenus.
TEST_F(MainMenuBarTest, EmptyListsStandGreyedAndTheToolListsKeepTheirCommands)
{
    OpenBook({{"A", orrelin::T_TreeNode::kDocTxt, "a\r\n"}});
    ShowNode("A");
    QAction* tools = nullptr;
    for (QAction* title : form.menuBar()->actions())
        if (title->text() == QStringLiteral("ツール(&T)"))
            tools = title;
    ASSERT_NE(tools, nullptr);
    QMenu* menu = OpenTitle(tools);
    ASSERT_NE(menu, nullptr);
    std::map<QString, QAction*> entries;
    for (QAction* entry : menu->actions())
        entries[entry->text()] = entry;
    // No macro file: the macro list has nothing and cannot be chosen.
    ASSERT_TRUE(entries.count(QStringLiteral("マクロ(&A)")));
    EXPECT_FALSE(entries[QStringLiteral("マクロ(&A)")]->isEnabled());
    // No tool: the tool list is greyed, and its commands are at hand.
    ASSERT_TRUE(entries.count(QStringLiteral("外部ツール(&X)")));
    EXPECT_FALSE(entries[QStringLiteral("外部ツール(&X)")]->isEnabled());
    for (const auto& [caption, command] : {std::pair{"外部ツール コマンド(&N)", "acToolCmdEdit"}, std::pair{"タブグループ(&G)", "acToolTabGroup"}}) {
        ASSERT_TRUE(entries.count(QString::fromUtf8(caption))) << caption;
        QMenu* sub = OpenSubmenu(menu, entries[QString::fromUtf8(caption)]);
        ASSERT_NE(sub, nullptr) << caption;
        EXPECT_EQ(sub->actions().value(0), form.Actions()[command].QtAction()) << caption;
        QTest::keyClick(sub, Qt::Key_Left);
        Settle();
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    Settle();
}

// The edit and node menus read as a desktop editor's: undo first, the clipboard commands
// together, the node moved up before down.
TEST_F(MainMenuBarTest, CommandsStandInTheUsualOrder)
{
    vcl::TActionClient& root = form.MenuBar()->ActionClient();
    auto order = [&](const char* titleUtf8) {
        std::vector<std::string> names;
        const vcl::TActionClient* menu = T_MainActions::FindMenu(root, titleUtf8);
        for (int i = 0; menu && i < menu->Items().Count(); ++i)
            if (const vcl::TAction* action = menu->Items()[i]->Action())
                names.push_back(action->Name());
        return names;
    };
    const std::vector<std::string> edit = order("編集(&E)");
    ASSERT_GE(edit.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(edit.begin(), edit.begin() + 6),
              (std::vector<std::string>{"acEditUndo", "acEditRedo", "acEditCut", "acEditCopy", "acEditPaste", "acEditDelete"}));
    EXPECT_EQ(order("ノードの移動(&V)"), (std::vector<std::string>{"acNodeUp", "acNodeDown", "acNodeLeft", "acNodeRight"}));
    const std::vector<std::string> node = order("ノード(&N)");
    ASSERT_GE(node.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(node.begin(), node.begin() + 3),
              (std::vector<std::string>{"acNodeAdd", "acNodeAddChild", "acNodeRename"}));
}

// A toggle with a picture shows whether it is on: the entry of 表示 > ステータス バー looks
// otherwise when the status bar is shown and when it is not, in both menu styles.
TEST_F(MainMenuBarTest, ToggleWithAPictureLooksOtherwiseOnAndOff)
{
    QAction* view = nullptr;
    for (QAction* title : form.menuBar()->actions())
        if (title->text() == QStringLiteral("表示(&V)"))
            view = title;
    ASSERT_NE(view, nullptr);
    vcl::TAction& statusBar = Action("acViewStatusBar");
    ASSERT_GE(statusBar.ImageIndex(), 0);
    // The entry as drawn with the status bar shown or hidden.
    auto drawn = [&](bool shown) {
        if (Checked("acViewStatusBar") != shown)
            statusBar.Execute();
        EXPECT_EQ(Checked("acViewStatusBar"), shown);
        QMenu* menu = OpenTitle(view);
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return QImage();
        const QImage image = menu->grab(menu->actionGeometry(statusBar.QtAction())).toImage();
        QTest::keyClick(menu, Qt::Key_Escape);
        Settle();
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        return image;
    };
    for (const char* style : {"XP Style", "Standard"}) {
        SCOPED_TRACE(style);
        form.Actions().Menu().SetStyle(vcl::FindActionBarStyle(style));
        const QImage on = drawn(true);
        const QImage off = drawn(false);
        ASSERT_FALSE(on.isNull());
        EXPECT_NE(on, off);
    }
}

} // namespace

namespace {

// Menus opened from the keyboard, with the caret in one of the window's controls. Worked by
// keys, the menu bar holds the focus while its menus are open; the commands still act on the
// control the user was in, and the menus show them as they are for that control.
class MainKeyboardMenusTest : public testsupport::EditorWindowTest {
protected:
    using States = std::vector<std::pair<std::string, bool>>;

    static QAction* Entry(const QList<QAction*>& entries, const QString& text)
    {
        for (QAction* entry : entries)
            if (entry->text() == text)
                return entry;
        return nullptr;
    }
    // Each entry of `menu` and whether it can be chosen.
    static States StatesOf(const QMenu& menu)
    {
        States states;
        for (const QAction* entry : menu.actions())
            if (entry->isVisible() && !entry->isSeparator())
                states.emplace_back(entry->text().toStdString(), entry->isEnabled());
        return states;
    }
    // The menu at `path` (a bar title, then submenu entries) as it is for the control with the
    // focus: each menu on the way updated as it is before it opens, none of them shown.
    States StatesInPlace(const QStringList& path)
    {
        QAction* entry = Entry(form.menuBar()->actions(), path.front());
        for (qsizetype i = 1; entry && entry->menu() && i <= path.size(); ++i) {
            emit entry->menu()->aboutToShow();
            if (i == path.size())
                return StatesOf(*entry->menu());
            entry = Entry(entry->menu()->actions(), path[i]);
        }
        ADD_FAILURE() << "no menu " << path.join(" > ").toStdString();
        return {};
    }
    static Qt::Key KeyOf(const QString& text) { return static_cast<Qt::Key>(Accelerator(text).unicode()); }
    // The menu at `path` opened from the keyboard: Alt with the title's accelerator, or Alt on
    // its own and then the arrows to the title (the bar takes the focus at once on this way);
    // the submenus by their accelerators.
    States StatesByKeys(const QStringList& path, bool arrows)
    {
        const QList<QAction*> titles = form.menuBar()->actions();
        QAction* entry = Entry(titles, path.front());
        if (arrows) {
            QTest::keyPress(&form, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(&form, Qt::Key_Alt);
            Settle();
            for (QAction* title : titles) {
                if (title == entry)
                    break;
                if (title->isVisible())
                    QTest::keyClick(form.menuBar(), Qt::Key_Right);
            }
            QTest::keyClick(form.menuBar(), Qt::Key_Down);
        } else {
            QTest::keyClick(&form, KeyOf(path.front()), Qt::AltModifier);
        }
        Settle();
        for (qsizetype i = 1; entry && entry->menu() && entry->menu()->isVisible(); ++i) {
            if (i == path.size())
                return StatesOf(*entry->menu());
            QTest::keyClick(entry->menu(), KeyOf(path[i]));
            Settle();
            entry = Entry(entry->menu()->actions(), path[i]);
        }
        ADD_FAILURE() << "the keys do not open " << path.join(" > ").toStdString();
        return {};
    }
};

TEST_F(MainKeyboardMenusTest, MenusOpenedByKeysShowTheCommandsOfTheControlTheCaretIsIn)
{
    OpenBook({{"R", orrelin::T_TreeNode::kDocRtf, "{\\rtf1 rich line\\par}"},
              {"T", orrelin::T_TreeNode::kDocTxt, "plain line\r\n"}});
    struct Case {
        const char* node;
        bool inEditor;  // else in the tree
        QStringList path;
        const char* enabled;  // an entry the control's commands enable; null for none
    };
    const Case cases[] = {
        {"R", true, {"書式(&G)"}, "太字(&B)"},
        {"R", true, {"編集(&E)", "ノード操作(&O)"}, "ノード分割(&B)..."},
        {"T", true, {"編集(&E)", "ノード操作(&O)"}, "ノード分割(&B)..."},
        {"T", true, {"編集(&E)"}, "すべて選択(&A)"},
        {"T", true, {"検索(&S)"}, "取込(&T)"},
        {"R", false, {"編集(&E)"}, nullptr},
        {"R", false, {"ノード(&N)"}, nullptr},
    };
    for (const Case& c : cases) {
        for (const bool arrows : {false, true}) {
            const std::string where = std::string(c.node) + (c.inEditor ? " editor: " : " tree: ") + c.path.join(" > ").toStdString() +
                                      (arrows ? " (Alt, arrows)" : " (Alt+key)");
            SCOPED_TRACE(where);
            orrelin::T_NoteSheet& sheet = ShowNode(c.node);
            QWidget* control = c.inEditor ? sheet.GetEditorControl() : static_cast<QWidget*>(form.ActivePage()->Tree());
            control->setFocus();
            Settle();
            ASSERT_TRUE(vcl::IsWithin(QApplication::focusWidget(), control));

            const States inPlace = StatesInPlace(c.path);
            const States byKeys = StatesByKeys(c.path, arrows);
            LeaveMenus();
            EXPECT_EQ(byKeys, inPlace);
            if (c.enabled) {
                EXPECT_NE(std::find(byKeys.begin(), byKeys.end(), std::pair<std::string, bool>(c.enabled, true)), byKeys.end())
                    << c.enabled << " is greyed";
            }
            EXPECT_TRUE(vcl::IsWithin(QApplication::focusWidget(), control)) << "the focus went back to the control";
        }
    }
}

} // namespace
