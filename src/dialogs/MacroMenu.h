#pragma once
// The macro menus: the macro folder tree as submenus (one per folder) and commands (one per
// script file), in a classic menu item (popup menus) or an action-bar item (the menu bar). Every
// command is an action of the menu's own list; its hint holds the script's full path, which the
// click handler reads. Each rebuild makes the commands anew.

#include "automation/MacroFolder.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/Menus.h"

#include <string>

namespace orrelin {

class T_MacroMenu {
public:
    T_MacroMenu() = default;
    T_MacroMenu(const T_MacroMenu&) = delete;
    T_MacroMenu& operator=(const T_MacroMenu&) = delete;

    vcl::TActionList& Actions() { return actions_; }
    const vcl::TActionList& Actions() const { return actions_; }
    int ImageIndex = -1;
    std::string RootFolder;
    vcl::TNotifyEvent OnExecute;

    // Replaces the item's children with the macro folder's tree.
    void RebuildMenu(vcl::TMenuItem& item);
    void RebuildActionClient(vcl::TActionClient& item);

private:
    vcl::TAction* AddCommand(const R_MacroScript& script);
    void AddFolder(vcl::TMenuItem& target, const R_MacroFolder& folder);
    void AddFolder(vcl::TActionClient& target, const R_MacroFolder& folder);

    vcl::TActionList actions_;
};

} // namespace orrelin
