// The main window's colour formats: the list loaded at start-up from the settings file's ".fmt"
// companion, the colour-format bar and the menu list under 書式 > リッチテキスト that list and
// apply them, and acRichColorFmt, which edits them in the format editor and saves them after OK.
#include "app/ColorFmtBar.h"
#include "app/MainForm.h"

#include "dialogs/ColorFmt.h"
#include "editors/ColorFmt.h"
#include "myVCL/ui/Mru.h"
#include "pages/NoteSheet.h"
#include "storage/TreeNode.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <QComboBox>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

// The list's file is the settings file's ".fmt" companion.
T_ColorFmtList& TfrmOrrelin::ColorFmts()
{
    if (!colorFmts_)
        colorFmts_ = std::make_unique<T_ColorFmtList>();
    return *colorFmts_;
}

void TfrmOrrelin::InitColorFmts()
{
    T_ColorFmtList& list = ColorFmts();
    try {
        list.LoadFromFile(settings_->CompanionFileName(".fmt"));
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
    T_ColorFmtBar* bar = ColorFmtBar();
    if (!bar) {
        RefreshColorFmtList();
        return;
    }
    bar->Formats.Count = [this] { return ColorFmts().Count(); };
    bar->Formats.Name = [this](int index) { return ColorFmts().GetItem(index).Title; };
    bar->Formats.Id = [this](int index) { return ColorFmts().GetItem(index).Id; };
    bar->Formats.Apply = [this](int index, T_RichEditEx& editor) {
        return ApplyColorFmt(ColorFmts().GetItem(index), editor);
    };
    RefreshColorFmtList();
    const int stored = settings_->ColorFmtIndex;
    if (stored >= 0 && stored < bar->cmbColorFmt->count())
        bar->cmbColorFmt->setCurrentIndex(stored);
}

void TfrmOrrelin::RefreshColorFmtList()
{
    if (T_ColorFmtBar* bar = ColorFmtBar())
        bar->RefreshColorFmtList();
    if (!colorFmtMru_)
        return;
    // Added from the last to the first, so that the menu shows them in list order.
    const T_ColorFmtList& list = ColorFmts();
    T_ActionMru& menu = *colorFmtMru_;
    menu.BeginUpdate();
    menu.Clear();
    menu.SetMaxCount(std::max(list.Count(), 1));
    for (int i = list.Count() - 1; i >= 0; --i)
        menu.AddEx(list.GetItem(i).Title, list.GetItem(i).Title);
    menu.EndUpdate();
}

void TfrmOrrelin::ColorFmtUpdate(vcl::TAction& action)
{
    const T_NoteSheet* sheet = ActiveNoteSheet();
    action.SetEnabled(sheet && sheet->Node() && !sheet->GetFlag(T_NoteSheet::kFlagReadOnly) &&
                      sheet->Node()->DocType == T_TreeNode::kDocRtf);
}

void TfrmOrrelin::ColorFmtMenuClick(const vcl::TAction* action)
{
    T_ColorFmtBar* bar = ColorFmtBar();
    const int index = colorFmtMru_ ? colorFmtMru_->ActionList().IndexOf(action) : -1;
    if (bar && index >= 0)
        bar->ColorFmtClick(index);
}

void TfrmOrrelin::EditColorFmts()
{
    T_ColorFmtList& list = ColorFmts();
    T_ColorFmtBar* bar = ColorFmtBar();
    TfrmColorFmt dialog(this);
    if (dialog.Execute(list, bar ? bar->cmbColorFmt->currentIndex() : 0) != vcl::mrOk)
        return;
    RefreshColorFmtList();
    if (settings_->FileName().empty())
        return;
    try {
        const std::string backup = list.SaveToFile(settings_->CompanionFileName(".fmt"));
        if (!backup.empty())
            vcl::MessageDlg(vcl::Format("読み込めなかった以前の定型色付けデータを %s に残しました。"_sj, {backup}),
                            vcl::mtInformation, {vcl::mbOK});
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
}

} // namespace orrelin
