// The keystroke-macro commands of the menu "キー操作(&K)": record the keys typed into the active
// node tab's editor, stop, play them back into it, and keep recordings in keystroke files.
// While keys are recorded the file tabs cannot be switched.
#include "app/MainForm.h"

#include "automation/KeyMacro.h"
#include "pages/NoteSheet.h"
#include "pages/PageControl.h"
#include "platform/richedit/ui/RichEdit.h"
#include "platform/teditor/Editor.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/FileDlg.h"

#include <QApplication>

namespace orrelin {

using namespace win::literals;

namespace {

void PrepareKeyMacroDialog(T_OpenDialog& dialog, const std::string& title, const std::string& fileName)
{
    dialog.Title = title;
    dialog.FileName = fileName;
    dialog.Filter = "キーマクロ(*.key)|*.key|すべてのファイル(*.*)|*.*"_sj;
    dialog.OldStyle = true;
}

bool IsEditorControl(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (dynamic_cast<const richedit::TRichEdit*>(widget) || dynamic_cast<const ted::TEditor*>(widget))
            return true;
    return false;
}

} // namespace

QWidget* TfrmOrrelin::KeyMacroEditor() const
{
    const T_NoteSheet* sheet = ActiveNoteSheet();
    return sheet ? sheet->GetEditorControl() : nullptr;
}

void TfrmOrrelin::KeyRecord()
{
    QWidget* editor = KeyMacroEditor();
    if (!editor)
        return;
    keyMacro_->SetControl(editor);
    CaptionMode = kCaptionKeyRecord;
    UpdateStatus(-2);
    pages_->SetAllowChange(false);
    keyMacro_->StartRecording();
}

void TfrmOrrelin::KeyStop()
{
    if (keyMacro_->State() == TKeyMacro::ksRecording)
        keyMacro_->StopRecording();
    else
        keyMacro_->StopPlaying();
    CaptionMode = kCaptionNormal;
    UpdateStatus(-2);
    pages_->SetAllowChange(true);
}

void TfrmOrrelin::KeyPlay()
{
    QWidget* editor = KeyMacroEditor();
    if (!editor)
        return;
    keyMacro_->SetControl(editor);
    repaint();
    CaptionMode = kCaptionKeyPlay;
    UpdateStatus(-2);
    SetStatusText(-1, "キー操作再生中"_sj);
    try {
        keyMacro_->Play();
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
    CaptionMode = kCaptionNormal;
    UpdateStatus(-2);
    SetStatusText(-1, "");
}

void TfrmOrrelin::KeyLoad()
{
    T_OpenDialog dialog(this);
    PrepareKeyMacroDialog(dialog, "キーマクロの読込"_sj, settings_->KeyMacroFile);
    if (!dialog.Execute())
        return;
    repaint();
    settings_->KeyMacroFile = dialog.FileName;
    try {
        // A file the recorder cannot read leaves it empty; say so rather than nothing.
        if (!keyMacro_->LoadFromFile(dialog.FileName))
            vcl::MessageDlg("キーマクロファイルの内容が異常です。"_sj, vcl::mtError, {vcl::mbOK});
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
}

void TfrmOrrelin::KeySave()
{
    // An empty keystroke file would only replay nothing: say how to record instead.
    if (keyMacro_->Records().empty()) {
        vcl::MessageDlg("保存するキー操作がありません。\r\nキー操作記録開始（Shift+F6）で記録してから保存してください。"_sj,
                        vcl::mtInformation, {vcl::mbOK});
        return;
    }
    T_SaveDialog dialog(this);
    PrepareKeyMacroDialog(dialog, "キーマクロの保存"_sj, settings_->KeyMacroFile);
    dialog.OverwritePrompt = true;
    if (!dialog.Execute())
        return;
    settings_->KeyMacroFile = dialog.FileName;
    try {
        keyMacro_->SaveToFile(dialog.FileName);
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
}

void TfrmOrrelin::KeyCommandUpdate(vcl::TObject* sender)
{
    auto& action = *static_cast<vcl::TAction*>(sender);
    const std::string& name = action.Name();
    if (!ActivePage() || !keyMacro_) {
        action.SetEnabled(false);
        return;
    }
    if (name == "acKeyLoad" || name == "acKeySave") {
        action.SetEnabled(true);
        return;
    }
    const uint8_t state = keyMacro_->State();
    bool enabled = false;
    if (IsEditorControl(vcl::ScreenActiveControl())) {
        if (name == "acKeyPlay")
            enabled = state == TKeyMacro::ksReady;
        else if (name == "acKeyRec")
            enabled = state == TKeyMacro::ksIdle || state == TKeyMacro::ksReady;
        else if (name == "acKeyStop")
            enabled = state == TKeyMacro::ksRecording || state == TKeyMacro::ksPlaying;
    }
    action.SetEnabled(enabled);
}

void TfrmOrrelin::KeyMacroChange()
{
    const uint8_t state = keyMacro_->State();
    if (state == TKeyMacro::ksIdle)
        keyMacro_->SetControl(nullptr);
    // A recording can also end without the stop command (a recording replaced by a loaded one,
    // its editor gone): the window then leaves the recording mode and frees the file tabs.
    if (state != TKeyMacro::ksRecording && state != TKeyMacro::ksPlaying && CaptionMode != kCaptionNormal
        && CaptionMode != kCaptionMacro) {
        CaptionMode = kCaptionNormal;
        if (pages_)
            pages_->SetAllowChange(true);
    }
    UpdateAllStatus();
}

} // namespace orrelin
