// The attachment family of the main window: opening, editing, moving, renaming and saving the
// attachments selected in the active node tab's attachment list.

#include "app/MainAttachCommands.h"

#include "app/MainDialogs.h"
#include "app/MainForm.h"
#include "app/OpenNotebookDialog.h"
#include "dialogs/OpenWith.h"
#include "myVCL/ui/InputQueryEx.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/AttachListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/DesktopApplications.h"
#include "platform/win/Files.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

// The order of the tests matters. Retyping the old name gives Unchanged before anything else is
// looked at, so an attachment already called "a:b.txt" can be confirmed as it is, while changing
// it to "a:c.txt" gives BadName. The caller trims the name first, since a name of blanks is
// refused only once it has become empty.
TAttachRename CheckAttachmentRename(std::string_view name, std::string_view oldName,
                                    const std::vector<std::string>& otherNames)
{
    if (name == oldName)
        return TAttachRename::Unchanged;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
        return TAttachRename::BadName;
    if (std::find(otherNames.begin(), otherNames.end(), name) != otherNames.end())
        return TAttachRename::Duplicate;
    return TAttachRename::Rename;
}

namespace {

using vcl::AsAction;

} // namespace

// Climbs from the focused widget through its parents, so focus on a child widget inside the list
// still counts as the list. The result is nullptr when the focus is outside any attachment list,
// and acAttachUpdate then disables the whole family.
T_AttachListView* TfrmOrrelin::FocusedAttachList() const
{
    for (QWidget* w = vcl::ActiveControl(*this); w; w = w->parentWidget())
        if (auto* list = dynamic_cast<T_AttachListView*>(w))
            return list;
    return nullptr;
}

// One handler serves the family and tells the commands apart by action name; an unknown name does
// nothing. Each wait cursor lasts until its branch ends, so it covers the whole OpenAttachments
// call.
void TfrmOrrelin::acAttachExecute(vcl::TObject* sender)
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    const std::string& name = AsAction(sender).Name();
    if (name == "acAttachEdit") {
        vcl::TWaitCursor wait;
        page->OpenAttachments(true, false);
    } else if (name == "acAttachEditAs") {
        vcl::TWaitCursor wait;
        page->OpenAttachments(true, true);
    } else if (name == "acAttachMove") {
        // Moving goes through the page control's buffers rather than the active page, unlike the
        // other commands here.
        pages_->Buffers().MoveAttachments();
    } else if (name == "acAttachOpen") {
        vcl::TWaitCursor wait;
        page->OpenAttachments(false, false);
    } else if (name == "acAttachRename") {
        RenameAttachment(*page);
    } else if (name == "acAttachSaveAs") {
        SaveAttachmentAs(*page);
    }
}

void TfrmOrrelin::acAttachUpdate(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const TfraPage* page = ActivePage();
    const T_NoteSheet* sheet = ActiveNoteSheet();
    const T_AttachListView* list = FocusedAttachList();
    if (!page || !sheet || page->ReadOnlyFile || !list || list->SelectedRows().empty()) {
        action.SetEnabled(false);
        return;
    }
    // The two commands that leave the node unchanged are settled before the read-only flag is
    // tested, so they stay enabled on a read-only sheet. With three rows selected on a writable
    // sheet, acAttachEditAs is disabled but acAttachEdit is enabled.
    const std::string& name = action.Name();
    if (name == "acAttachOpen" || name == "acAttachSaveAs")
        action.SetEnabled(true);
    else if (sheet->GetFlag(T_NoteSheet::kFlagReadOnly))
        action.SetEnabled(false);
    else if (name == "acAttachEditAs")
        action.SetEnabled(list->SelectedRows().size() == 1);
    else
        action.SetEnabled(true);
}

// Only the first selected row is renamed, however many are selected. The row number doubles as the
// index into the node's attachments, hence the range check before it is used.
void TfrmOrrelin::RenameAttachment(TfraPage& page)
{
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!sheet || !sheet->Node() || !sheet->AttachList() || sheet->AttachList()->SelectedRows().empty())
        return;
    const int index = sheet->AttachList()->SelectedRows().front();
    const T_AttachDynArray& attachments = sheet->Node()->Attachments;
    if (index < 0 || index >= static_cast<int>(attachments.size()))
        return;
    const std::string oldName = attachments[static_cast<size_t>(index)].FileName;
    // A non-empty EditFile marks an attachment open in an external tool, whose later edits would
    // no longer come back after a rename. Any answer but Yes, closing the box included, leaves the
    // name alone.
    if (!attachments[static_cast<size_t>(index)].EditFile.empty()
        && MessageDlgCentered(this,
                              "名前を変更すると外部ツールで編集中の\r\nデータは反映されなくなります。\r\n名前を変更しますか？"_sj,
                              vcl::mtWarning, vcl::mbYesNo)
               != vcl::mrYes)
        return;
    // The attachment itself is left out by index, not by name, so another one that shares its name
    // still counts as taken.
    std::vector<std::string> others;
    for (size_t i = 0; i < attachments.size(); ++i)
        if (static_cast<int>(i) != index)
            others.push_back(attachments[i].FileName);

    TfrmInputQueryEx prompt(this);
    prompt.SetCaption("名前の変更"_sj);
    prompt.SetValue(0, "添付ファイル名(&N)："_sj);
    prompt.SetValue(1, oldName);
    prompt.SetInputWidth(40);
    // The prompt lives outside the loop, so after an error message it opens again with the text
    // just typed. Cancelling ends the loop without a rename.
    while (vcl::RunModal(prompt) == vcl::mrOk) {
        const std::string name = vcl::Trim(prompt.GetValue(1));
        switch (CheckAttachmentRename(name, oldName, others)) {
        case TAttachRename::Unchanged:
            return;
        case TAttachRename::BadName:
            MessageDlgCentered(this, "不正な文字が含まれています。"_sj, vcl::mtError, {vcl::mbOK});
            continue;
        case TAttachRename::Duplicate:
            MessageDlgCentered(this, "同名ファイルが存在します。"_sj, vcl::mtError, {vcl::mbOK});
            continue;
        case TAttachRename::Rename:
            page.RenameAttachment(index, name);
            return;
        }
    }
}

// Like RenameAttachment, this takes the first selected row only.
void TfrmOrrelin::SaveAttachmentAs(TfraPage& page)
{
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!sheet || !sheet->Node() || !sheet->AttachList() || sheet->AttachList()->SelectedRows().empty())
        return;
    const int index = sheet->AttachList()->SelectedRows().front();
    if (index < 0 || index >= static_cast<int>(sheet->Node()->Attachments.size()))
        return;
    std::string fileName;
    if (!ChooseSaveFile("名前を付けて保存"_sj, sheet->Node()->Attachments[static_cast<size_t>(index)].FileName, fileName))
        return;
    // Redraws the window at once, because the save that follows keeps the event loop from painting
    // the area the closed dialog covered.
    repaint();
    vcl::TWaitCursor wait;
    page.SaveAttachmentAs(index, fileName);
}

// On cancel `files` keeps its old contents; true means at least one file was chosen.
bool TfrmOrrelin::ChooseAttachFiles(const TfraPage& page, std::vector<std::string>& files)
{
    // The notebook's own folder first: what a notebook carries usually lies beside it.
    const std::string folder = page.FileName.empty() ? std::string() : vcl::ExtractFileDir(page.FileName);
    TOpenNotebookDialog dialog(this, "すべてのファイル(*.*)|*.*"_sj, "", 1, folder);
    dialog.Dialog().setWindowTitle(win::SjisToQString("添付ファイルの選択"_sj));
    // Files to attach lie anywhere, not only beside notebooks.
    dialog.Dialog().setSidebarUrls(UsualPlaces());
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return false;
    files = dialog.FileNames();
    return !files.empty();
}

// True only when a program was really started; cancelling, choosing nothing and a failed start all
// give false.
bool TfrmOrrelin::OpenWith(const std::string& path)
{
    const QString file = QFile::decodeName(win::NativePath(path));
    TfrmOpenWith dialog(this, file,
                        win::ApplicationsFor(win::FileMimeTypes(file), win::ApplicationFolders(), win::MessageLocale()));
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return false;
    QString program = dialog.Program();
    bool started = false;
    // A program given by command wins over an application picked from the list. In the second case
    // `program` takes the application's name so that the error message below can show it; with
    // neither, it stays empty and no message appears.
    if (!program.isEmpty()) {
        started = win::StartProgram(program, file);
    } else if (const win::TDesktopApplication* app = dialog.Application()) {
        program = app->Name;
        started = win::StartApplication(*app, file);
    }
    if (!started && !program.isEmpty())
        MessageDlgCentered(this, vcl::Format("%s を起動できませんでした。"_sj, {win::QStringToSjis(program)}),
                           vcl::mtError, {vcl::mbOK});
    return started;
}

// `chosen` is written only on success, so callers may rely on it only after true.
bool TfrmOrrelin::ChooseSaveFile(const std::string& title, const std::string& fileName, std::string& chosen)
{
    TSaveFileDialog dialog(this, title, fileName);
    if (!dialog.Execute() || dialog.FileName.empty())
        return false;
    chosen = dialog.FileName;
    return true;
}

} // namespace orrelin
