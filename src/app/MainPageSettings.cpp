// What the main window gives the page control: its menus, commands and progress handlers when
// the control is made, and the loaded settings once the store has read them.
#include "app/MainForm.h"

#include "pages/PageControl.h"
#include "platform/vcl/ui/Actions.h"
#include "storage/IniFile.h"

namespace orrelin {

void TfrmOrrelin::BindPageControl()
{
    // The tab, date-panel and five context popups are given to it with those menus.
    pages_->SetListColumnAction((*actions_)["acListColDetail"].QtAction());
    // Through the control, so that its find/replace engine reports the same way.
    pages_->SetProgressEvent(0, [this](T_PageControl*, const std::string& text) { PageBusyStart(text); });
    pages_->SetProgressEvent(1, [this](T_PageControl*, const std::string& text) { PageBusyEnd(text); });
    pages_->SetProgressEvent(2, [this](T_PageControl*, const std::string& text) { PageStatusText(text); });
    pages_->OnGetActiveFileName = [this] { return GetActiveFileName(); };
}

void TfrmOrrelin::ApplyAttachAndDateSettings()
{
    const T_IniFile& settings = *settings_;
    pages_->SetAttachAction(12, settings.AttachEditAction);
    pages_->SetAttachAction(13, settings.AttachEditFileSuffix);
    pages_->SetAttachAction(11, settings.AttachOpenAction);
    pages_->SetAttachAction(10, settings.AttachOpenFileSuffix);
    pages_->SetDatePanelColumns(static_cast<uint8_t>(settings.DatePanelVisible.ToBits()));
    if (!settings.DateTimeFormat.empty())
        pages_->SetDateTimeFormat(settings.DateTimeFormat);
    pages_->SetDatePanelFlags(static_cast<uint8_t>(settings.VisibleFlag.ToBits()));
}

void TfrmOrrelin::ApplyPageControlSettings()
{
    const T_IniFile& settings = *settings_;
    settings.LoadListInit(pages_->ListSettings());
    settings.LoadRichInit(pages_->RichSettings());
    settings.LoadTreeInit(pages_->TreeSettings());
    pages_->ApplyViewSettings();
    ApplyAttachAndDateSettings();
    TLetterConvOptions& letters = pages_->LetterConvOptions;
    letters.ActivePageIndex = settings.ActivePageIndex;
    letters.Lrg2Sml = settings.Lrg2Sml;
    letters.LrgSmls = settings.LrgSmls;
    letters.Tab2Spc = settings.Tab2Spc;
    letters.Zen2Han = settings.Zen2Han;
    letters.ZenHans = settings.ZenHans;
    pages_->SetNodeLinkPopupImg(settings.NodeLinkPopupImg);
    pages_->NodeSortOptions = settings.NodeSorts;
    // The remembered open password is read from the store when a notebook asks for one.
    pages_->SetRichMarkVisible(settings.RichMarkVisible);
    pages_->SetSysOptions(settings.SysOptions);
}

} // namespace orrelin
