/*
 * Turns a scan of the macro folder into menu entries, for a classic menu or an action-bar item.
 * Both rebuilds empty the target, clear the one shared action list and then walk the folders
 * recursively, with AddCommand making an action per script. RootFolder, ImageIndex and OnExecute
 * are read during the rebuild, so they must be set before it.
 */
#include "dialogs/MacroMenu.h"

#include <memory>

namespace orrelin {

void T_MacroMenu::RebuildMenu(vcl::TMenuItem& item)
{
    item.Clear();
    // The commands of the last build go with it; a menu built from them earlier forgets them
    // and is rebuilt before it opens again.
    actions_.Clear();
    AddFolder(item, ScanMacroFolder(RootFolder));
}

void T_MacroMenu::RebuildActionClient(vcl::TActionClient& item)
{
    item.Items().Clear();
    actions_.Clear();
    AddFolder(item, ScanMacroFolder(RootFolder));
}

vcl::TAction* T_MacroMenu::AddCommand(const R_MacroScript& script)
{
    vcl::TAction* action = actions_.Add();
    action->SetCaption(script.Caption);
    action->SetHint(script.FileName);
    action->SetImageIndex(ImageIndex);
    action->OnExecute = OnExecute;
    return action;
}

void T_MacroMenu::AddFolder(vcl::TMenuItem& target, const R_MacroFolder& folder)
{
    // Submenus come before the scripts of the same folder; an empty folder still gets its submenu.
    for (const R_MacroFolder& sub : folder.Folders) {
        auto child = std::make_unique<vcl::TMenuItem>(sub.Caption);
        child->SetAutoHotkeys(vcl::TMenuItemAutoFlag::maManual);
        // Filled before it is added, because the move leaves child null.
        AddFolder(*child, sub);
        target.Add(std::move(child));
    }
    for (const R_MacroScript& script : folder.Scripts) {
        auto child = std::make_unique<vcl::TMenuItem>();
        child->SetAction(AddCommand(script));
        target.Add(std::move(child));
    }
}

void T_MacroMenu::AddFolder(vcl::TActionClient& target, const R_MacroFolder& folder)
{
    for (const R_MacroFolder& sub : folder.Folders) {
        vcl::TActionClient* child = target.Items().Add();
        child->SetCaption(sub.Caption);
        AddFolder(*child, sub);
    }
    for (const R_MacroScript& script : folder.Scripts)
        target.Items().Add()->SetAction(AddCommand(script));
}

} // namespace orrelin
