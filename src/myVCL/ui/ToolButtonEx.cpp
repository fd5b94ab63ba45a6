/*
 * Turns a tool bar into a line of action names and builds it again from such a line. The two
 * registries hold action names, filled before SetLayout runs, and SetButtonAction consults them
 * for each button made.
 */
#include "myVCL/ui/ToolButtonEx.h"

#include "platform/vcl/ui/Menus.h"

namespace orrelin {

void T_ToolButtonEx::AddCheckAction(const vcl::TAction* action) { checkActions_.Add(action->Name()); }

// The menu is stored as a vcl::TPopupMenu*; SetButtonAction casts to exactly that type, and
// std::any_cast throws for another one.
void T_ToolButtonEx::AddDropDownAction(const vcl::TAction* action, vcl::TPopupMenu* popupMenu)
{
    dropDownActions_.AddObject(action->Name(), popupMenu);
}

std::string T_ToolButtonEx::GetToolBarLayout(const vcl::TToolBar& toolBar)
{
    vcl::TStringList fields;
    for (int i = 0; i < toolBar.ButtonCount(); ++i) {
        const vcl::TToolButton* button = toolBar.Buttons(i);
        fields.Add(!button->IsSeparator() && button->Action() ? button->Action()->Name() : std::string());
    }
    return fields.CommaText();
}

void T_ToolButtonEx::SetLayout(vcl::TToolBar& toolBar, std::string_view layout) const
{
    // From the last to the first, so that deleting does not shift the indexes still to come.
    for (int i = toolBar.ButtonCount() - 1; i >= 0; --i)
        toolBar.DeleteButton(i);

    // The first of equal names wins, ignoring case: a sorted list would keep the last one.
    vcl::TStringList lookup;
    // The manager's own actions are collected first and so win over equal names in linked lists.
    // Without a manager the lookup stays empty and only separators are made.
    const auto collect = [&lookup](const vcl::TActionList& list) {
        for (int i = 0; i < list.Count(); ++i)
            lookup.AddObject(list.Actions(i)->Name(), list.Actions(i));
    };
    if (manager_) {
        collect(*manager_);
        for (const vcl::TActionList* linked : manager_->LinkedActionLists)
            collect(*linked);
    }

    vcl::TStringList fields;
    fields.SetCommaText(layout);
    // Each new button goes before the ones made so far, so the bar ends in the fields' order.
    for (int i = fields.Count() - 1; i >= 0; --i) {
        // For the fields A, empty, B the loop inserts B, then a separator before it, then A: the
        // bar reads A, separator, B.
        const std::string& name = fields[i];
        if (name.empty()) {
            vcl::TToolButton* separator = toolBar.InsertButton(0);
            separator->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
            separator->SetWidth(0);
            continue;
        }
        const int found = lookup.IndexOf(name);
        if (found < 0)
            continue;
        SetButtonAction(*toolBar.InsertButton(0), std::any_cast<vcl::TAction*>(lookup.Objects(found)));
    }
}

// The drop-down test comes last, so an action in both registries gets a drop-down button. The
// action must not be null.
void T_ToolButtonEx::SetButtonAction(vcl::TToolButton& button, vcl::TAction* action) const
{
    button.SetAction(action);
    const std::string& name = action->Name();
    if (checkActions_.IndexOf(name) >= 0)
        button.SetStyle(vcl::TToolButtonStyle::tbsCheck);
    if (const int dropDown = dropDownActions_.IndexOf(name); dropDown >= 0) {
        button.SetStyle(vcl::TToolButtonStyle::tbsDropDown);
        button.SetDropdownMenu(std::any_cast<vcl::TPopupMenu*>(dropDownActions_.Objects(dropDown)));
    }
}

} // namespace orrelin
