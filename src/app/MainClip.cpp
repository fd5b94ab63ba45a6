// The clipping hot key: a system-wide key that clips the clipboard into the active notebook
// while another program is in front.

#include "app/MainForm.h"

#include "pages/Page.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/GlobalHotKey.h"
#include "storage/IniFile.h"

namespace orrelin {

namespace {

constexpr int kClipHotKeyId = 1;

} // namespace

void TfrmOrrelin::SetGlobalHotKeys(std::unique_ptr<win::TGlobalHotKey> keys)
{
    hotKeys_ = std::move(keys);
    if (hotKeys_)
        hotKeys_->OnHotKey = [this](int id) { WMHotKey(id); };
}

void TfrmOrrelin::RegisterClipHotKey(uint16_t value)
{
    if (hotKeys_)
        hotKeys_->Register(kClipHotKeyId, value);
}

void TfrmOrrelin::WMHotKey(int id)
{
    TfraPage* page = ActivePage();
    if (!page || id != kClipHotKeyId || isActiveWindow())
        return;
    // Called from the event loop: a failure is told, never thrown into it.
    try {
        page->ClipToNode();
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
}

void TfrmOrrelin::SyncClipHotKey()
{
    const uint16_t shortCut = (*actions_)["acEditAutoClip"].ShortCut();
    if (settings_->AutoClipHotKey == shortCut)
        return;
    if (hotKeys_)
        hotKeys_->Unregister(kClipHotKeyId);
    settings_->AutoClipHotKey = shortCut;
    if (shortCut != 0)
        RegisterClipHotKey(shortCut);
}

} // namespace orrelin
