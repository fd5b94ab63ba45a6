#pragma once
// The main window's command registry: every action of the window made from one table (name,
// caption, hint, image, default shortcut, category, family and ordinal), the three lists that
// hold them (the action manager of the main menu and the two popup-only lists linked to it), and
// the menus and tool bars built from them by name. Handlers are bound elsewhere, by family.

#include "platform/vcl/ShortCuts.h"
#include "platform/vcl/ui/Actions.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vcl {
class TActionClient;
class TActionMainMenuBar;
class TToolBar;
} // namespace vcl

namespace orrelin {

class T_ToolButtonEx;

// The families of actions: each shares one Execute and one Update handler of the window.
enum class TActionFamily {
    None,    // no handler of the window (the exit action, the clipping hot-key holder)
    Edit,
    Find,
    Mark,
    Node,
    Rich,
    File,
    Favo,
    Attach,
    View,
    Tool,
    Help,
    Key,
    List,
    MacroEx,
    Move,
};

// Which list holds the action: the main menu's action manager or a popup-only list.
enum class TActionHolder { Menu, Attach, ListEx };

struct R_ActionDef {
    const char* Name;
    const char* Caption;   // UTF-8 in the table, code page 932 on the action
    const char* Hint;      // UTF-8; empty: the caption without its accelerator and ellipsis
    int ImageIndex;        // -1: none
    vcl::TShortCut ShortCut;
    const char* Category;  // the caption of the main-menu title (UTF-8); empty for none
    TActionFamily Family;
    // The command number the page control runs; -1 when the window handles the action itself.
    int Ordinal;
    TActionHolder Holder;
};

// Every action of the main window in the order its lists hold them.
std::span<const R_ActionDef> MainActionTable();

// The hint an action without its own gets: its caption without "(&X)", "&" and a trailing "...".
std::string HintFromCaption(std::string_view caption);

// One entry of the main menu: the title (UTF-8) of the menu that holds it, "" for the bar, and
// what it is: an action by name ("ac..."), "-" for a separator, or the title (UTF-8) of a
// submenu, which the entries naming it as their menu fill. A title stands before its entries.
struct R_MenuEntry {
    const char* Menu;
    const char* Item;
};
// Whether a layout entry names an action.
bool IsActionName(std::string_view entry);
// The main menu as the bar shows it, in order (T_MainActions::BuildMainMenu fills the bar from it).
std::span<const R_MenuEntry> MainMenuLayout();
// Whether the bar keeps the action's item unseen.
bool HiddenInMenu(std::string_view actionName);

// The node-icon order of the icon menus and the list-extraction actions.
inline constexpr int kNodeIconOrder[10] = {2, 3, 4, 5, 6, 7, 8, 11, 9, 10};
// Built-in node icons start at this image of the menu images; icons copied from a notebook's own
// icon list at kUserNodeIconImageBase.
inline constexpr int kNodeIconImageBase = 125;
inline constexpr int kUserNodeIconImageBase = 140;
// The list extraction by icon shows icon i as menu image kListIconImageBase + i.
inline constexpr int kListIconImageBase = 9;
// The icon index the node-icon action applies for its image index.
int NodeIconOfImageIndex(int imageIndex);

class T_MainActions {
public:
    // Makes every action of the table into its list, with no handlers.
    T_MainActions();
    ~T_MainActions();
    T_MainActions(const T_MainActions&) = delete;
    T_MainActions& operator=(const T_MainActions&) = delete;

    vcl::TActionManager& Menu() { return acmMenu_; }
    vcl::TActionList& Attach() { return actAttach_; }
    vcl::TActionList& ListEx() { return actListEx_; }

    // The action of that name in any of the three lists; nullptr for none.
    vcl::TAction* Find(std::string_view name) const;
    // Find, raising std::out_of_range for a name the table does not hold (a fault of the program).
    vcl::TAction& operator[](std::string_view name) const;
    // The table row of an action made here; nullptr for any other object.
    const R_ActionDef* DefOf(const vcl::TObject* sender) const;

    // Binds `execute` and `update` to every action of the family (an empty handler stays unset).
    void BindFamily(TActionFamily family, const vcl::TNotifyEvent& execute, const vcl::TNotifyEvent& update);
    // Every action of the family, in table order.
    std::vector<vcl::TAction*> FamilyActions(TActionFamily family) const;

    // Fills the bar from the menu layout: titles, submenus, actions and separators in order.
    void BuildMainMenu(vcl::TActionMainMenuBar& bar) const;
    // The item bound to `action` below `root`, searched through every level; nullptr for none.
    static vcl::TActionClient* FindActionItem(vcl::TActionClient& root, const vcl::TAction* action);
    // The menu item of a title (UTF-8 caption) below `root`, searched through every level.
    static vcl::TActionClient* FindMenu(vcl::TActionClient& root, std::string_view titleUtf8);

private:
    vcl::TActionManager acmMenu_;
    vcl::TActionList actAttach_;
    vcl::TActionList actListEx_;
    std::unordered_map<const vcl::TObject*, const R_ActionDef*> defs_;
    std::unordered_map<std::string, vcl::TAction*> byName_;
};

} // namespace orrelin
