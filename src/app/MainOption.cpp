// The options command: the options dialog over the settings store and the file-tab control's
// view settings, then, on OK, every changed setting applied to the running window.
#include "app/MainForm.h"

#include "dialogs/FindList.h"
#include "dialogs/Option.h"
#include "dialogs/PastePos.h"
#include "editors/heFountain.h"
#include "pages/Browser.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/Actions.h"
#include "storage/FilesDetail.h"
#include "storage/IniFile.h"

namespace orrelin {

void TfrmOrrelin::BindOptionCommand()
{
    vcl::TAction& options = (*actions_)["acToolOption"];
    options.OnExecute = [this](vcl::TObject*) { EditOptions(); };
    options.OnUpdate = nullptr;
    options.SetEnabled(true);
}

// The options that dialogs of their own switch (the paste-position dialog's box, the result
// list's stay-on-top box) go back into the settings: before the options dialog shows the set,
// and before the settings are saved.
void TfrmOrrelin::StoreDialogOptions()
{
    TSysOptions& options = settings_->SysOptions;
    const auto store = [&options](TSysOption option, bool on) {
        if (on)
            options.Include(option);
        else
            options.Exclude(option);
    };
    const TfrmPastePos& pastePos = pages_->PastePosDialog();
    store(TSysOption::eSYS_PASTENODE_SELECT, pastePos.GetSelectInserted());
    settings_->PastePos = static_cast<uint8_t>(pastePos.GetPastePosition());
    if (const TfrmFindList* list = pages_->ExistingFindList())
        store(TSysOption::eSYS_FINDLISTSTAYONTOP, list->StayOnTop());
}

// The other way: the paste-position dialog shows what the settings hold, at start and after the
// options dialog, and a paste that does not show it uses that too.
void TfrmOrrelin::PresetDialogOptions()
{
    TfrmPastePos& pastePos = pages_->PastePosDialog();
    pastePos.SetSelectInserted(settings_->SysOptions.Contains(TSysOption::eSYS_PASTENODE_SELECT));
    pastePos.SetPastePosition(settings_->PastePos);
}

void TfrmOrrelin::EditOptions()
{
    T_IniFile& settings = *settings_;
    StoreDialogOptions();

    TfrmOption dialog(this);
    std::array<std::string, 8> iconNames;
    for (size_t i = 0; i < iconNames.size(); ++i)
        iconNames[i] = files::DefaultIconName(static_cast<int>(i) + 1);
    if (TfraPage* page = ActivePage())
        iconNames = page->GetFileProp()->IconNames;
    dialog.SetIconNames(iconNames);
    TfrmOption::R_IconSource icons;
    for (size_t i = 0; i < icons.SysIcons.size(); ++i) {
        icons.BitmapIndexes[i] = kNodeIconOrder[i];
        icons.SysIcons[i] = imlMenu_.Icon(kNodeIconImageBase + kNodeIconOrder[i]);
    }
    dialog.SetIconSource(icons);
    dialog.SelectPageByName(optionPage_);
    const int result = dialog.Execute(settings, pages_->TreeSettings(), pages_->RichSettings());
    optionPage_ = dialog.GetSelectedPageName();
    if (result == vcl::mrOk)
        ApplyOptions();
}

void TfrmOrrelin::ApplyOptions()
{
    T_IniFile& settings = *settings_;
    const TSysOptions& options = settings.SysOptions;
    pages_->FindList().SetAutoSelect(options.Contains(TSysOption::eSYS_FINDLISTAUTOSELECT));
    PresetDialogOptions();
    T_Browser::HighlightColor = settings.BrowserSelectColor;
    // The link characters, date names, floating bands and node colours.
    ApplyMenuSettings();

    ApplyAttachAndDateSettings();
    pages_->SetSysOptions(options);
    pages_->ApplyViewSettings();
    ApplyMemoCount();

    for (int list = 0; list < kRecentListCount; ++list)
        SetRecentMaxLength(static_cast<TRecentList>(list), settings.MruMaxCaptionLen);
    SetNodeLinkGt3(settings.NodeLinkGt3);
    SetMenuStyle(settings.MenuStyle);
    SetMenuFontSize(settings.MenuFontSize);
    SetRecentText(TRecentList::FavoDirsMenu, settings.FavoDirs);
    SetRecentText(TRecentList::FavoDirsPopup, settings.FavoDirs);

    // The help commands take the files the options name, so that F1 reaches them at once.
    FillHelpMenu();
    SyncToolBarCaptions();
    UpdateAllStatus();
    pages_->RefreshLinks();
    StartAutoSave();
    ApplyTrayModes();
}

} // namespace orrelin
