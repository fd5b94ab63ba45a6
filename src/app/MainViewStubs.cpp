// Window services the view commands and the menu bar's popups call that belong with other
// command families: the help files (help commands), the node history's entries and the list
// family's check marks (menus filled from the active notebook). Each does here only what the view
// side needs, until its family brings the whole.

#include "app/MainForm.h"

#include "editors/EditorExData.h"
#include "myVCL/ui/TreeView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

namespace orrelin {

std::string TfrmOrrelin::GetHelpFile(int kind) const
{
    if (kind == 0)
        return settings_->UserHelp;
    const T_NoteSheet* sheet = ActiveNoteSheet();
    if (kind != 1 || !sheet || !sheet->Node())
        return {};
    T_PropList& definitions = pages_->EditorDefinitions();
    if (definitions.Count() == 0)
        return {};
    return definitions.FindByFileName("." + sheet->Node()->Ext).HelpFile;
}

void TfrmOrrelin::HistoryClick(vcl::TObject* sender)
{
    TfraPage* page = ActivePage();
    const int position = historyMru_ ? historyMru_->ActionList().IndexOf(dynamic_cast<const vcl::TAction*>(sender)) : -1;
    if (page && position >= 0)
        page->Tree()->GoHistory(position);
}

// The list family sets its check marks itself until the list menus come.
void TfrmOrrelin::UpdateListExActions() {}

} // namespace orrelin
