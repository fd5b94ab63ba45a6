// The key-binding command of the tool menu, and where the window binds the commands of key
// bindings and keystroke macros to their actions.
#include "app/MainForm.h"

#include "automation/KeyMacro.h"
#include "dialogs/KeyBind.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

namespace orrelin {

using namespace win::literals;

void TfrmOrrelin::BindKeyCommands()
{
    vcl::TAction& keyBind = (*actions_)["acToolKeyBind"];
    keyBind.OnExecute = [this](vcl::TObject*) { EditKeyBinds(); };
    keyBind.OnUpdate = nullptr;
    keyBind.SetEnabled(true);

    keyMacro_ = std::make_unique<TKeyMacro>();
    keyMacro_->OnChange = [this](TKeyMacro&) { KeyMacroChange(); };
    const std::pair<const char*, void (TfrmOrrelin::*)()> commands[] = {
        {"acKeyRec", &TfrmOrrelin::KeyRecord}, {"acKeyStop", &TfrmOrrelin::KeyStop},
        {"acKeyPlay", &TfrmOrrelin::KeyPlay},  {"acKeyLoad", &TfrmOrrelin::KeyLoad},
        {"acKeySave", &TfrmOrrelin::KeySave},
    };
    for (const auto& [name, command] : commands) {
        vcl::TAction& action = (*actions_)[name];
        action.OnExecute = [this, command](vcl::TObject*) { (this->*command)(); };
        action.OnUpdate = [this](vcl::TObject* sender) { KeyCommandUpdate(sender); };
    }
}

void TfrmOrrelin::EditKeyBinds()
{
    // The dialog lists the two help commands under their fixed names; the help menu names and
    // shows them as the settings say, so they go back as they were afterwards.
    vcl::TAction& user = (*actions_)["acHelpUser"];
    vcl::TAction& edit = (*actions_)["acHelpEdit"];
    const std::string userCaption = user.Caption();
    const std::string editCaption = edit.Caption();
    const bool userVisible = user.Visible();
    const bool editVisible = edit.Visible();
    user.SetCaption("外部ヘルプ(&U)"_sj);
    edit.SetCaption("エディタヘルプ(&E)"_sj);
    user.SetVisible(true);
    edit.SetVisible(true);

    TfrmKeyBind dialog(this);
    dialog.KbdFileName = settings_->KeyBindsFileName;
    std::string result;
    const int answer = dialog.Execute(actions_->Menu(), settings_->KeyBinds, settings_->DefaultKeyBinds, result);
    settings_->KeyBinds = result;
    settings_->KeyBindsFileName = dialog.KbdFileName;

    user.SetCaption(userCaption);
    edit.SetCaption(editCaption);
    user.SetVisible(userVisible);
    edit.SetVisible(editVisible);
    SyncClipHotKey();
    if (answer == vcl::mrOk)
        SaveSettings(true);
}

} // namespace orrelin
