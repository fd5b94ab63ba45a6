// Text export and import of the main window: the option dialogs, then the work inside the
// progress dialog, which shows the counts and stops the work on Cancel or Esc.
#include "app/MainForm.h"

#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "storage/ui/Export.h"
#include "storage/ui/ExportProgress.h"
#include "storage/ui/Import.h"
#include "storage/ui/RichExport.h"
#include "pages/NoteControl.h"

namespace orrelin {

using win::literals::operator""_sj;

namespace {

// The status bar's simple text for the length of a run; cleared however the run ends.
class TStatusDuringRun {
public:
    TStatusDuringRun(TfrmOrrelin& form, const std::string& text) : form_(form) { form_.SetStatusText(-1, text); }
    ~TStatusDuringRun() { form_.SetStatusText(-1, {}); }
    // A copy would clear the status text at its own end, while the run is still going.
    TStatusDuringRun(const TStatusDuringRun&) = delete;
    TStatusDuringRun& operator=(const TStatusDuringRun&) = delete;

private:
    TfrmOrrelin& form_;
};

} // namespace

// One progress dialog serves text export, import and rich export. It is made on first use and then
// kept.
TfrmExportProgress& TfrmOrrelin::ExportProgress()
{
    if (!frmExportProgress_)
        frmExportProgress_ = new TfrmExportProgress(this);
    return *frmExportProgress_;
}

void TfrmOrrelin::ExportText()
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    if (!frmExport_)
        frmExport_ = new TfrmExport(this);
    const vcl::TTreeNode* node = page->Tree()->CurrentNode();
    if (frmExport_->Execute(settings_->ExportData, node ? node->Text() : std::string(), page->FileName) != vcl::mrOk)
        return;
    // Copied once the dialog has come back with OK, so that the run and the opening of the result
    // below work from the same values even if the settings change meanwhile.
    const R_Export options = settings_->ExportData;
    repaint();
    const TStatusDuringRun status(*this, "エクスポート中..."_sj);
    // Both hooks lead into the progress dialog, so they are taken off the page when the function
    // ends, also when the export throws. Left in place, they would tie later work on the page to a
    // run that is over.
    struct Unbind {
        TfraPage& page;
        ~Unbind()
        {
            page.OnImportEvent = nullptr;
            page.ExportCancelToken = nullptr;
        }
    } unbind{*page};
    const int result = ExportProgress().ExecuteExport([&](TfrmExportProgress& progress) {
        page->OnImportEvent = progress.ProgressEvent();
        page->ExportCancelToken = &progress.CancelToken();
        return page->ExportNodes(options);
    });
    // The written file is opened after a run that ended with mrOk, for format 1 with AutoExec set,
    // and only if the page has a handler for it.
    if (result == vcl::mrOk && options.Format == 1 && options.AutoExec && page->OnShellOpen)
        page->OnShellOpen(options.FileName, "open");
}

void TfrmOrrelin::ImportText()
{
    if (!pages_)
        return;
    if (!frmImport_)
        frmImport_ = new TfrmImport(this);
    if (frmImport_->Execute(settings_->ExportData) != vcl::mrOk)
        return;
    const R_Export options = settings_->ExportData;
    repaint();
    const TStatusDuringRun status(*this, "インポート中..."_sj);
    // The import makes a page of its own, so the hooks sit on the page control here, not on a page
    // as in ExportText.
    struct Unbind {
        T_PageControl& pages;
        ~Unbind()
        {
            pages.OnImportProgress = nullptr;
            pages.ImportCancelToken = nullptr;
        }
    } unbind{*pages_};
    ExportProgress().ExecuteImport([&](TfrmExportProgress& progress) {
        pages_->OnImportProgress = progress.ProgressEvent();
        pages_->ImportCancelToken = &progress.CancelToken();
        pages_->ImportToNewPage(options);
        return true;
    });
}

void TfrmOrrelin::RichExport()
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    repaint();
    page->Notes()->StoreAllTexts(false);
    TfrmRichExport dialog(this);
    dialog.OutputFileName = settings_->RichExportFileName;
    dialog.NoteFileName = page->FileName;
    // The return type is spelled out because a lambda without it would deduce a plain
    // TfrmExportProgress and try to copy the shared dialog.
    dialog.ProgressDialog = [this]() -> TfrmExportProgress& { return ExportProgress(); };
    dialog.OnWritten = [this](const std::string& fileName) {
        SetStatusText(-1, vcl::Format("%s に出力しました。"_sj, {fileName}));
    };
    // The file last chosen is kept whatever the dialog ends with.
    struct KeepFileName {
        // Declared after the dialog, keep is destroyed before it, so OutputFileName can still be
        // read, also when Execute throws.
        TfrmRichExport& dialog;
        std::string& setting;
        ~KeepFileName() { setting = dialog.OutputFileName; }
    } keep{dialog, settings_->RichExportFileName};
    // With no current node the export starts from the first node of the tree.
    vcl::TTreeNode* start = page->Tree()->CurrentNode();
    if (!start)
        start = page->Tree()->Items().GetFirstNode();
    dialog.Execute(settings_->CompanionFileName(".rxf"), T_TreeViewEx::AsNode(start));
}

} // namespace orrelin
