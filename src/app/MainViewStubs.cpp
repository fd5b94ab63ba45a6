// The help files the view commands and the menu bar's popups name.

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

// Kind 0 answers from the settings alone. Kind 1 needs an active sheet showing a node and takes
// the help file of the editor definition for that node's extension; anything else gives an empty
// string.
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
    // The dot is put in front for the lookup: an Ext of "txt" is searched as ".txt".
    return definitions.FindByFileName("." + sheet->Node()->Ext).HelpFile;
}

} // namespace orrelin
