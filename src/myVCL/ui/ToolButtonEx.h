#pragma once
// Tool-bar layouts: which buttons a tool bar holds, in which order and where its separators are,
// as one comma-text line (one field per button: its action's name, or empty for a separator,
// a divider or a button without an action), and the bar rebuilt from such a line with the right
// button styles for the actions that need a check or a drop-down button.

#include "platform/vcl/Classes.h"
#include "platform/vcl/ui/ToolBar.h"

#include <string>
#include <string_view>

namespace vcl {
class TActionManager;
class TPopupMenu;
} // namespace vcl

namespace orrelin {

class T_ToolButtonEx {
public:
    explicit T_ToolButtonEx(vcl::TActionManager* manager) : manager_(manager) {}

    // Names of actions whose buttons are check buttons.
    vcl::TStringList& CheckActions() { return checkActions_; }
    const vcl::TStringList& CheckActions() const { return checkActions_; }
    // Names of actions whose buttons are drop-down buttons, each with its popup menu
    // (vcl::TPopupMenu*) as object.
    vcl::TStringList& DropDownActions() { return dropDownActions_; }
    const vcl::TStringList& DropDownActions() const { return dropDownActions_; }
    // Where action names are looked up: its own actions, then those of its linked lists.
    vcl::TActionManager* Manager() const { return manager_; }

    void AddCheckAction(const vcl::TAction* action);
    void AddDropDownAction(const vcl::TAction* action, vcl::TPopupMenu* popupMenu);

    std::string GetLayout(const vcl::TToolBar& toolBar) const { return GetToolBarLayout(toolBar); }
    static std::string GetToolBarLayout(const vcl::TToolBar& toolBar);
    // Replaces every button of the bar by those the layout names, in its order; a name that no
    // action bears is skipped, an empty field gives a separator.
    void SetLayout(vcl::TToolBar& toolBar, std::string_view layout) const;
    // Binds `button` to `action` with the style the registry gives that action: a check button,
    // a drop-down button with its popup menu, or a plain one.
    void SetButtonAction(vcl::TToolButton& button, vcl::TAction* action) const;

private:
    vcl::TActionManager* manager_;
    vcl::TStringList checkActions_;
    vcl::TStringList dropDownActions_;
};

} // namespace orrelin
