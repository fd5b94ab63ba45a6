// Opening notebooks: the open-file specification and the Open dialog.
#include "app/MainForm.h"

#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

namespace orrelin {

using win::literals::operator""_sj;

void TfrmOrrelin::OpenFileSpec(const std::string& spec, bool readOnly, bool onlyIfExists)
{
    // For now the file part alone is opened; node and range selection follow.
    const std::string file = spec.substr(0, spec.find('?'));
    if (file.empty() || !pages_)
        return;
    if (onlyIfExists && !win::FileExists(file))
        return;
    BeginBusy("読込中..."_sj);
    try {
        pages_->OpenFile(file, readOnly, false);
    } catch (const std::exception& e) {
        EndBusy({});
        vcl::MessageDlg(e.what(), vcl::mtError, {vcl::mbOK});
        return;
    }
    EndBusy({});
}

bool TfrmOrrelin::OpenFileDialog(const std::string& folder)
{
    (void)folder;
    return false;
}

} // namespace orrelin
