// The main window's colour formats: the list loaded at start-up from the settings file's ".fmt"
// companion, the colour-format bar that lists and applies them, and acRichColorFmt, which edits
// them in the format editor and saves them after OK.
#include "app/ColorFmtBar.h"
#include "app/MainForm.h"

#include "dialogs/ColorFmt.h"
#include "editors/ColorFmt.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <QComboBox>

namespace orrelin {

using namespace win::literals;

// The list and its file, owned by the window as a child object.
class T_MainColorFmts : public QObject {
public:
    using QObject::QObject;
    T_ColorFmtList List;
    std::string FileName;
};

T_ColorFmtList& TfrmOrrelin::ColorFmts()
{
    if (!colorFmts_)
        colorFmts_ = new T_MainColorFmts(this);
    return colorFmts_->List;
}

void TfrmOrrelin::InitColorFmts()
{
    T_ColorFmtList& list = ColorFmts();
    colorFmts_->FileName = settings_->CompanionFileName(".fmt");
    try {
        list.LoadFromFile(colorFmts_->FileName);
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, {vcl::mbOK});
    }
    T_ColorFmtBar* bar = ColorFmtBar();
    if (!bar)
        return;
    bar->Formats.Count = [this] { return ColorFmts().Count(); };
    bar->Formats.Name = [this](int index) { return ColorFmts().GetItem(index).Title; };
    bar->Formats.Id = [this](int index) { return ColorFmts().GetItem(index).Id; };
    bar->Formats.Apply = [this](int index, T_RichEditEx& editor) {
        return ApplyColorFmt(ColorFmts().GetItem(index), editor);
    };
    bar->RefreshColorFmtList();
}

void TfrmOrrelin::EditColorFmts()
{
    T_ColorFmtList& list = ColorFmts();
    T_ColorFmtBar* bar = ColorFmtBar();
    TfrmColorFmt dialog(this);
    if (dialog.Execute(list, bar ? bar->cmbColorFmt->currentIndex() : 0) != vcl::mrOk)
        return;
    if (bar)
        bar->RefreshColorFmtList();
    if (colorFmts_->FileName.empty())
        return;
    try {
        const std::string backup = list.SaveToFile(colorFmts_->FileName);
        if (!backup.empty())
            vcl::MessageDlg(vcl::Format("読み込めなかった以前の定型色付けデータを %s に残しました。"_sj, {backup}),
                            vcl::mtInformation, {vcl::mbOK});
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, {vcl::mbOK});
    }
}

void TfrmOrrelin::BindColorFmtCommands()
{
    vcl::TAction& edit = (*actions_)["acRichColorFmt"];
    edit.OnExecute = [this](vcl::TObject*) { EditColorFmts(); };
    edit.OnUpdate = nullptr;
    edit.SetEnabled(true);
}

} // namespace orrelin
