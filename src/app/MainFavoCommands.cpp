// The favourites family of the main window, the template entries of its template menu, and the
// tab groups: the manager opened from the tool menu and opening a group from the tab-group menu.

#include "app/MainForm.h"

#include "dialogs/FavoAdd.h"
#include "dialogs/FavoEdit.h"
#include "dialogs/TabGroup.h"
#include "dialogs/TabGroupOpen.h"
#include "dialogs/Templates.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

namespace orrelin {

using namespace win::literals;

namespace {

using vcl::AsAction;

} // namespace

// Favourites ----------------------------------------------------------------------------------------

void TfrmOrrelin::acFavoExecute(vcl::TObject* sender)
{
    // The sender's name picks the command, so renaming an action cuts it off from its branch here
    // and in acFavoUpdate.
    const std::string& name = AsAction(sender).Name();
    if (name == "acFavoAdd") {
        // The dialog needs a file name to add, so a page that has none yet is turned away.
        const TfraPage* page = ActivePage();
        if (!page || page->FileName.empty())
            return;
        // The title offered is the bare file name: "/notes/memo.qon" gives "memo".
        const std::string title = vcl::ChangeFileExt(vcl::ExtractFileName(page->FileName), "");
        TfrmFavoAdd dialog(this);
        if (dialog.Execute(favoTree_, title, page->FileName) == vcl::mrOk)
            SaveFavourites();
    } else if (name == "acFavoEdit") {
        TfrmFavoEdit dialog(this);
        if (dialog.Execute(favoTree_) == vcl::mrOk)
            SaveFavourites();
    }
    // acFavoJoin only holds the template menu; its entries go to TemplateClick.
}

// acFavoAdd is enabled under the condition acFavoExecute checks before it runs, and acFavoEdit
// needs at least one favourite. An action with another name keeps its state.
void TfrmOrrelin::acFavoUpdate(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const std::string& name = action.Name();
    const TfraPage* page = ActivePage();
    if (name == "acFavoAdd")
        action.SetEnabled(page && !page->FileName.empty());
    else if (name == "acFavoEdit")
        action.SetEnabled(favoTree_.GetCount() > 0);
    else if (name == "acFavoJoin")
        action.SetEnabled(page != nullptr);
}

// The entry's hint holds what to open. It goes through OpenFileSpec, so a relative name is taken
// beside the active notebook.
void TfrmOrrelin::FavouriteClick(vcl::TAction& entry)
{
    OpenFileSpec(entry.Hint(), false, false);
}

void TfrmOrrelin::SaveFavourites()
{
    // A failed write is shown in a message and goes no further; favoTree_ is not rolled back.
    try {
        favoTree_.SaveToFile(settings_->CompanionFileName(".fav"));
    } catch (const std::exception& e) {
        MessageDlgCentered(this, e.what(), vcl::mtError, {vcl::mbOK});
    }
}

// Templates -----------------------------------------------------------------------------------------

TTemplateHost TfrmOrrelin::TemplateHost()
{
    // The callbacks ask for the active page each time they run, so they follow a change of tab.
    // They hold a pointer to this form and must not outlive it.
    TTemplateHost host;
    // nullopt means no page at all; an empty string means a page without a file name.
    host.ActiveFileName = [this]() -> std::optional<std::string> {
        if (const TfraPage* page = ActivePage())
            return page->FileName;
        return std::nullopt;
    };
    host.SelectedNodeTitle = [this] {
        const TfraPage* page = ActivePage();
        const vcl::TTreeNode* selected = page ? page->Tree()->Selected() : nullptr;
        return selected ? selected->Text() : std::string();
    };
    // -2 stands for no active page; otherwise the page's own result is passed on. Any mode other
    // than 0 is handed over as true.
    host.LoadTemplate = [this](const std::string& fileName, int mode) {
        TfraPage* page = ActivePage();
        return page ? page->LoadTemplate(fileName, mode != 0) : -2;
    };
    host.BeginBusy = [this](const std::string& text) { BeginBusy(text); };
    host.EndBusy = [this] { EndBusy(""); };
    host.Message = [this](const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons) {
        return MessageDlgCentered(this, text, type, buttons);
    };
    return host;
}

void TfrmOrrelin::TemplateClick(vcl::TAction& action)
{
    if (!ActivePage())
        return;
    // The namespace is needed: a bare TemplateClick would find the member of the same name, which
    // hides the free function.
    orrelin::TemplateClick(TemplateHost(), action.Hint(), action.Caption());
}

void TfrmOrrelin::ApplyTemplate(const std::string& fileName, int mode)
{
    if (!ActivePage())
        return;
    orrelin::ApplyTemplate(TemplateHost(), fileName, mode);
}

// Tab groups ----------------------------------------------------------------------------------------

void TfrmOrrelin::EditTabGroups()
{
    // The pages open now are collected into a group of their own, which the dialog gets beside the
    // saved groups.
    T_TabGroup openFiles;
    pages_->SaveTabGroup(openFiles);
    TfrmTabGroup dialog(this);
    if (dialog.Execute(tabGroups_, &openFiles) != vcl::mrOk)
        return;
    try {
        tabGroups_.SaveToFile(settings_->CompanionFileName(".tab"));
    } catch (const std::exception& e) {
        MessageDlgCentered(this, e.what(), vcl::mtError, {vcl::mbOK});
    }
}

void TfrmOrrelin::TabGroupClick(int index)
{
    TTabGroupWindow window;
    window.PageCount = [this] { return pages_->PageCount(); };
    window.Confirm = [this](const std::string& text) {
        return MessageDlgCentered(this, text, vcl::mtConfirmation, vcl::mbYesNoCancel);
    };
    // The result of ClosePages is handed back, so the caller can tell when the pages were not
    // closed.
    window.CloseAllPages = [this] { return ClosePages(kCloseAll, false); };
    window.BeginBusy = [this](const std::string& text) { BeginBusy(text); };
    window.EndBusy = [this] { EndBusy(""); };
    window.OpenGroup = [this](const T_TabGroup& group) { pages_->OpenTabGroup(group); };
    orrelin::TabGroupClick(tabGroups_, index, window);
}

} // namespace orrelin
