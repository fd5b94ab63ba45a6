// The file commands of the main window: closing, saving, reloading, new and open. Unlike the
// edit families they are the window's own, told apart by name.
#include "app/MainForm.h"

#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"

namespace orrelin {

using win::literals::operator""_sj;

namespace {

using vcl::AsAction;

} // namespace

void TfrmOrrelin::acFileExecute(vcl::TObject* sender)
{
    // A command is started from the event loop: what it raises is shown here, as the class
    // library shows an exception no handler caught.
    try {
        RunFileCommand(AsAction(sender).Name());
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
}

void TfrmOrrelin::RunFileCommand(const std::string& name)
{
    if (!pages_)
        return;
    const bool confirmOthers = settings_->SysOptions.Contains(TSysOption::eSYS_CONFIRM_OTHER_CLOSE);
    auto confirmed = [&](const std::string& question, bool ask) {
        return !ask || vcl::MessageDlg(question, vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes;
    };
    if (name == "acFileNew") {
        pages_->NewFile();
        pages_->ShowTree();
        return;
    }
    if (name == "acFileOpen") {
        const TfraPage* page = ActivePage();
        OpenFileDialog(page && !page->FileName.empty() ? vcl::ExtractFileDir(page->FileName) : settings_->InitialDir);
        return;
    }
    if (name == "acFileOpenDrop") {
        DropToolButtonMenu((*actions_)["acFileOpen"]);
        return;
    }
    // An import makes a notebook of its own.
    if (name == "acFileImport") {
        ImportText();
        return;
    }
    if (!ActivePage())
        return;
    const int active = pages_->GetActivePageIndex();
    if (name == "acFileClose") {
        ClosePages(kCloseActive, false);
    } else if (name == "acFileCloseAll") {
        if (confirmed("すべてのページを閉じますか？"_sj, confirmOthers && pages_->PageCount() > 1))
            ClosePages(kCloseAll, false);
    } else if (name == "acFileCloseOther") {
        if (confirmed("他のページを閉じますか？"_sj, confirmOthers && pages_->PageCount() > 1))
            ClosePages(kCloseOthers, false);
    } else if (name == "acFileCloseRight") {
        if (!confirmed("右のページを閉じますか？"_sj, confirmOthers))
            return;
        // The closing activates each tab it asks about; the user's tab comes back in any case.
        struct Reactivate {
            T_PageControl& pages;
            int index;
            ~Reactivate()
            {
                if (index < pages.PageCount())
                    pages.SetActivePageIndex(index);
            }
        } reactivate{*pages_, active};
        ClosePages(kCloseRight, false);
    } else if (name == "acFileReload") {
        ReloadPage(active);
    } else if (name == "acFileSave") {
        SavePage(active, false);
    } else if (name == "acFileSaveAs") {
        SavePage(active, true);
    } else if (name == "acFileSaveAll") {
        SaveAllPages();
    } else if (name == "acFileExport") {
        ExportText();
    } else if (name == "acFileRichExport") {
        RichExport();
    } else if (name == "acFileRtf2Htm") {
        SaveNodeAsHtml();
    } else if (name == "acFileProp") {
        ShowFileProperties();
    } else if (name == "acFileTrust") {
        ActivePage()->ChangeTrust(!ActivePage()->Trusted);
    }
}

bool TfrmOrrelin::SaveAllPages()
{
    struct TimerBack {
        vcl::TTimer& timer;
        const bool wasRunning;
        ~TimerBack() { timer.SetEnabled(wasRunning); }
    } timerBack{tmrAutoSave_, tmrAutoSave_.Enabled()};
    tmrAutoSave_.SetEnabled(false);
    for (int i = 0; i < pages_->PageCount(); ++i) {
        const TfraPage* page = pages_->GetPage(i);
        if (page && SaveAllWants(*page) && !SavePage(i, false))
            return false;
    }
    return true;
}

bool TfrmOrrelin::SaveAllWants(const TfraPage& page) const
{
    return settings_->AlwaysCanSave ? !page.SaveProhibited : page.GetState(TfraPage::kStateModified);
}

void TfrmOrrelin::acFileUpdate(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const std::string& name = action.Name();
    // New, Open and its drop-down stay available, also while keystrokes are recorded.
    if (name == "acFileNew" || name == "acFileOpen" || name == "acFileOpenDrop") {
        action.SetEnabled(true);
        return;
    }
    if (!pages_ || !pages_->AllowChange()) {
        action.SetEnabled(false);
        return;
    }
    const TfraPage* page = ActivePage();
    if (name == "acFileImport" || !page) {
        action.SetEnabled(name == "acFileImport");
        return;
    }
    const bool modified = page->GetState(TfraPage::kStateModified);
    if (name == "acFileReload")
        // Unchanged, a notebook is read again when another program rewrote its file.
        action.SetEnabled(modified || (page->FileChangedOnDisk() && win::FileExists(page->FileName)));
    else if (name == "acFileCloseOther")
        action.SetEnabled(pages_->PageCount() > 1);
    else if (name == "acFileCloseRight")
        action.SetEnabled(pages_->GetActivePageIndex() < pages_->PageCount() - 1);
    else if (name == "acFileSave")
        action.SetEnabled(!page->SaveProhibited && (settings_->AlwaysCanSave || modified));
    else if (name == "acFileSaveAll")
        action.SetEnabled(settings_->AlwaysCanSave || pages_->IsAnyModified());
    else if (name == "acFileRtf2Htm")
        action.SetEnabled(ActiveSheetIsRich());
    else
        action.SetEnabled(true);
    if (name == "acFileTrust")
        action.SetChecked(page->Trusted);
}

} // namespace orrelin
