// Commands of the main window around one notebook file and the program's place on the desktop:
// saving the active node as HTML, the notebook's properties, and the file-type association.
#include "app/MainDialogs.h"
#include "app/MainForm.h"
#include "app/ProgramIcon.h"

#include "dialogs/Relation.h"
#include "editors/RichEditEx.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/FileAssociation.h"
#include "storage/IniFile.h"
#include "storage/Rtf2Htm.h"
#include "storage/TreeNode.h"
#include "storage/ui/Export.h"

#include <QCoreApplication>

namespace orrelin {

using win::literals::operator""_sj;

bool TfrmOrrelin::ActiveSheetIsRich() const
{
    // A true answer guarantees a sheet with a node, which SaveNodeAsHtml relies on when it
    // dereferences both.
    const T_NoteSheet* sheet = ActiveNoteSheet();
    return sheet && sheet->Node() && sheet->Node()->DocType == T_TreeNode::kDocRtf;
}

void TfrmOrrelin::SaveNodeAsHtml()
{
    if (!ActiveSheetIsRich())
        return;
    // Declared outside the block so that the name outlives the dialog, which is destroyed before
    // the conversion starts.
    std::string fileName;
    {
        // The node's title as the name, in the notebook's folder (an unsaved notebook has none:
        // the dialog's own folder then).
        const std::string title = SafeFileName(ActiveNoteSheet()->Node()->Text());
        // An empty title proposes no name at all, since adding the extension would leave a bare
        // ".htm". A title "Plan" proposes "Plan.htm".
        TSaveFileDialog dialog(this, {}, title.empty() ? std::string() : title + ".htm");
        if (const TfraPage* page = ActivePage(); page && !page->FileName.empty())
            dialog.InitialDir = vcl::ExtractFileDir(page->FileName);
        dialog.DefaultExt = "htm";
        dialog.Filter = "HTMLファイル(*.htm;*.html)|*.htm;*.html|すべてのファイル(*.*)|*"_sj;
        const bool chosen = dialog.Execute() && !dialog.FileName.empty();
        // Runs whether or not a file was chosen, so the area the dialog covered is redrawn before
        // the conversion keeps the window busy.
        repaint();
        if (!chosen)
            return;
        fileName = dialog.FileName;
    }
    vcl::TWaitCursor wait;
    T_NoteSheet* sheet = ActiveNoteSheet();
    // The converter reads the node's body, not the editor, so the editor's text must be stored
    // into the node first or recent typing would be absent from the page.
    sheet->StoreText(false);
    T_Rtf2Htm converter;
    // yHeight is in twips, twenty to a point: 180 gives a default size of 9.
    converter.SetDefaultFontSize(sheet->RichEditor().GetCharFormat(richedit::SCF_DEFAULT).yHeight / 20);
    vcl::TStringList lines;
    lines.SetText(converter.Convert(sheet->Node()->Body.Text()));
    lines.SaveToFile(fileName);
}

void TfrmOrrelin::ShowFileProperties()
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    pages_->ShowProperties(*page);
    // The properties dialog can change what the status displays show about the notebook.
    UpdateAllStatus();
}

void TfrmOrrelin::EditRelation()
{
    // The association is tied to the path of the running executable, so a copy started from
    // another folder works with its own path.
    win::TFileAssociation association(QCoreApplication::applicationFilePath());
    association.IconPng = ProgramIconPng();
    TfrmRelation dialog(association, this);
    std::string extensions;
    // The stored list goes in through the first argument and the new one comes out through the
    // second. The store then takes over that string, and it reaches the settings file with the
    // next save.
    dialog.Execute(settings_->RelationExt, extensions);
    settings_->RelationExt = extensions;
}

void TfrmOrrelin::BindPropCommands()
{
    vcl::TAction& relation = (*actions_)["acToolRelation"];
    relation.OnExecute = [this](vcl::TObject*) { EditRelation(); };
    // The command depends on no open notebook, so it needs no update handler and is enabled once
    // here.
    relation.OnUpdate = nullptr;
    relation.SetEnabled(true);
}

} // namespace orrelin
