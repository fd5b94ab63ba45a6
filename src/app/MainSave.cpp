// Saving, reloading and closing notebooks, and the shut-down's close query.
#include "app/MainForm.h"

#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"

namespace orrelin {

bool TfrmOrrelin::SavePage(int index, bool saveAs, const std::string& fileName)
{
    (void)index, (void)saveAs, (void)fileName;
    return false;
}

int TfrmOrrelin::ConfirmSavePage(int index, bool withAll)
{
    (void)index, (void)withAll;
    return vcl::mrCancel;
}

bool TfrmOrrelin::ClosePages(int mode, bool atExit)
{
    (void)mode, (void)atExit;
    return false;
}

void TfrmOrrelin::ReloadPage(int index) { (void)index; }

std::string TfrmOrrelin::GetBackupDir(const std::string& fileName) const
{
    (void)fileName;
    return {};
}

bool TfrmOrrelin::SaveAllForExit() { return false; }

void TfrmOrrelin::FormCloseQuery(bool& canClose) { canClose = true; }

} // namespace orrelin
