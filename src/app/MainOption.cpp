// The options command: the options dialog over the settings store and the file-tab control's
// view settings, then, on OK, every changed setting applied to the running window and written to
// the settings file; the writing of the settings that this and the other settings dialogs share
// with the exit.
#include "app/MainForm.h"

#include "dialogs/FindList.h"
#include "dialogs/FindPageEx.h"
#include "dialogs/Option.h"
#include "dialogs/PastePos.h"
#include "editors/heFountain.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/Browser.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/FilesDetail.h"
#include "storage/IniFile.h"

#include <iterator>

namespace orrelin {

using win::literals::operator""_sj;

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

void TfrmOrrelin::CollectSettings()
{
    SaveMemoDockState();
    // The node-title dialog and the result list store their states with them.
    if (frmFindPageEx_)
        frmFindPageEx_->GetData(settings_->FindPageData);
    StorePopupSettings();
    if (pages_)
        StoreDialogOptions();
    // Letter conversion and node sorting are kept in the store itself.
    // The node-icon action's image back to its place in the icon order.
    constexpr int kInverseIconOrder[] = {-1, -1, 0, 1, 2, 3, 4, 5, 6, 8, 9, 7};
    const int image = (*actions_)["acNodeIcon"].ImageIndex();
    const int entry = image - (image >= kUserNodeIconImageBase ? kUserNodeIconImageBase : kNodeIconImageBase);
    if (entry >= 0 && entry < static_cast<int>(std::size(kInverseIconOrder)))
        settings_->IconNum = kInverseIconOrder[entry];
    if (pages_) {
        settings_->SaveListInit(pages_->ListSettings());
        settings_->SaveRichInit(pages_->RichSettings());
        settings_->SaveTreeInit(pages_->TreeSettings());
    }
}

bool TfrmOrrelin::SaveSettings(bool tellFailure)
{
    // A store that was never loaded holds only defaults: writing it would wipe the user's file.
    if (!settingsLoaded_)
        return false;
    try {
        CollectSettings();
        settings_->Save();
        return true;
    } catch (const std::exception& e) {
        if (!tellFailure)
            throw;
        MessageDlgCentered(this,
                           "設定を保存できません。変更した設定はこのまま使われますが、設定ファイルには書き込まれていません。\r\n\r\n"_sj +
                               e.what(),
                           vcl::mtError, {vcl::mbOK});
    }
    return false;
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
    if (result != vcl::mrOk)
        return;
    ApplyOptions();
    // What the user set is kept at once, so that a crash or a kill does not lose it.
    SaveSettings(true);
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
