// The page's attachments: adding files to a node, opening copies of them in other programs and
// taking edited copies back, renaming, deleting and writing them out, and the files of a drag
// out of the attachment list.
//
// Bytes of an attachment live either in the notebook file as last loaded or saved, or (once added
// or changed) in a work file of the page's work folder. Copies handed to other programs go to
// the folders Attach/Open (views) and Attach/Edit (edit copies) below the work folder; the edit
// folder is watched, and a change there is checked 100 ms after the last notice.

#include "pages/AttachListView.h"
#include "pages/AttachRules.h"
#include "pages/LinkFollow.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageAttach.h"
#include "platform/browser/EngineApi.h"
#include "platform/browser/WebContext.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Digest.h"
#include "platform/win/Exception.h"
#include "platform/win/FileDescriptors.h"
#include "platform/win/FileCopy.h"
#include "platform/win/Files.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <functional>
#include <string_view>
#include <utility>

namespace orrelin {

using namespace win::literals;

namespace {

// Work-file numbers are handed out from one counter for all pages.
int32_t attachmentCounter = 0;

constexpr unsigned kWatchInterval = 100;

// Drops the watcher's notices while the page writes into the watched folder itself.
class T_WatchLock {
public:
    // `released` runs once the watcher hears again: what other programs wrote to the edit copies
    // meanwhile came with no notice, and is found by comparing each copy with its stamp.
    T_WatchLock(T_FolderNotification* watcher, std::function<void()> released)
        : watcher_(watcher), released_(std::move(released))
    {
        if (watcher_)
            watcher_->Lock();
    }
    ~T_WatchLock()
    {
        if (!watcher_)
            return;
        // The notices of the page's own writes are dropped with the lock held.
        QCoreApplication::processEvents();
        watcher_->Unlock();
        if (released_)
            released_();
    }
    T_WatchLock(const T_WatchLock&) = delete;
    T_WatchLock& operator=(const T_WatchLock&) = delete;

private:
    T_FolderNotification* watcher_;
    std::function<void()> released_;
};

} // namespace

std::optional<R_EditStamp> EditStampOf(const std::string& path)
{
    const std::optional<win::FileStatus> status = win::GetFileStatus(path);
    if (!status)
        return std::nullopt;
    const std::optional<QByteArray> digest = win::FileSha256(path);
    if (!digest)
        return std::nullopt;
    return R_EditStamp{*status, *digest};
}

namespace {

bool InWorkFile(const R_Attach& attach)
{
    return (attach.Number & R_Attach::kStateMask) == R_Attach::kInWorkFile;
}

bool DesktopOpen(const std::string& path, const std::string&)
{
    // The desktop's opener takes the file as one argument; nothing goes through a shell.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(win::NativePath(path))));
}

R_Attach& AttachmentAt(T_TreeNode& node, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= node.Attachments.size())
        throw std::out_of_range("TfraPage: no attachment " + std::to_string(index));
    return node.Attachments[static_cast<size_t>(index)];
}

void ShowError(const std::exception& error)
{
    vcl::MessageDlg(error.what(), vcl::mtError, {vcl::mbOK});
}

// `source` written anew as `target` with the permission bits `mode`; nothing of an old file of
// that name (its run bits above all) carries over. `source` may be `target` itself: the new
// file takes the name only once it is whole, so a failed write loses nothing.
void RewriteWithMode(const std::string& source, const std::string& target, unsigned mode)
{
    const win::ReadOnlyFile file(source);
    const std::string temporary = target + ".$$$";
    if (!win::CopyToNewFile(file, 0, static_cast<uint64_t>(file.Size()), temporary, mode)) {
        win::RemoveFile(temporary);
        win::FailRead(source, EIO);
    }
    if (const int error = win::RenameFile(temporary, target)) {
        win::RemoveFile(temporary);
        win::FailRename(temporary, target, error);
    }
}

} // namespace

void TfraPage::BindAttachments()
{
    attach_ = std::make_unique<T_PageAttachState>();
    OnShellOpen = DesktopOpen;
    // Handlers of widget notices report failures here: nothing may leave an event handler.
    notes_->OnAttachDblClick = [this](T_NoteControl*) {
        try {
            OpenSelectedAttachments();
        } catch (const vcl::Exception& e) {
            ShowError(e);
        }
    };
    notes_->OnLeaveNode = [this](T_NoteControl*, T_TreeNode* node) { TakeBackEditCopies(node, true); };
    notes_->OnAttachQueryDrop = [this](T_NoteControl*, Qt::DropAction, bool& accept) { accept = WriteDragFiles(); };
    notes_->OnAttachGetFiles = [this](T_NoteControl*, vcl::TStringList& files) { GetDragFiles(files); };
}

T_FolderNotification* TfraPage::AttachWatcher() const
{
    return attach_->Watcher.get();
}

vcl::TTimer* TfraPage::AttachWatchTimer() const
{
    return attach_->WatchTimer.get();
}

std::string TfraPage::AttachFolder(const char* sub)
{
    win::MakePrivateFolder(GetWorkFolder());
    std::string folder = GetWorkDir() + "Attach";
    win::MakePrivateFolder(folder);
    folder += "/";
    folder += sub;
    win::MakePrivateFolder(folder);
    return folder + "/";
}

int32_t TfraPage::NewAttachmentNumber()
{
    const std::string& folder = GetWorkFolder();
    return NextAttachmentNumber(attachmentCounter, [&folder](int32_t n) {
        return win::FileExists(T_NoteFile::AttachmentWorkFileName(folder, n));
    });
}

// Adding -------------------------------------------------------------------------------------------

void TfraPage::AttachFile(const std::string& fileName, int tabIndex)
{
    T_NoteSheet* sheet = tabIndex < 0 ? notes_->GetActiveSheet() : notes_->GetSheet(tabIndex);
    if (!sheet || !sheet->Node())
        return;
    if (tempFolder_.empty())
        throw std::logic_error("TfraPage::AttachFile: no temporary folder");
    win::MakePrivateFolder(GetWorkFolder());
    std::vector<std::string> files;
    if (!fileName.empty()) {
        files.push_back(fileName);
    } else {
        if (!OnChooseAttachFiles || !OnChooseAttachFiles(this, files))
            return;
        repaint();
    }
    // A file refused ends the run; those attached before it stay, and the list shows them.
    const size_t before = sheet->Node()->Attachments.size();
    try {
        for (const std::string& file : files)
            AttachOneFile(*sheet->Node(), file);
    } catch (...) {
        if (sheet->Node()->Attachments.size() != before) {
            sheet->FillAttachList();
            MarkModified();
        }
        throw;
    }
    sheet->FillAttachList();
    MarkModified();
}

void TfraPage::AttachOneFile(T_TreeNode& node, const std::string& path)
{
    const std::optional<win::FileInfo> info = win::FileExists(path) ? win::GetFileInfo(path) : std::nullopt;
    if (!info)
        return;
    const std::string name = vcl::ExtractFileName(path);
    CheckAttachmentName(name);
    // Every file that becomes an attachment comes through here: the chooser, a drop on the
    // list or the tree, and a macro running the command.
    CheckAttachmentSize(name, static_cast<uint64_t>(info->size));
    const int32_t number = NewAttachmentNumber();
    const std::string workFile = T_NoteFile::AttachmentWorkFileName(GetWorkFolder(), number);
    if (vcl::ExtractFilePath(path) != GetWorkDir()) {
        vcl::TWaitCursor wait;
        win::CopyFileKeepTimes(path, workFile);
    } else {
        // A file already in the work folder becomes the work file itself.
        if (const int error = win::RenameFile(path, workFile))
            win::FailRename(path, workFile, error);
    }
    node.AddAttachment(name, number | R_Attach::kInWorkFile);
}

// Opening -----------------------------------------------------------------------------------------

void TfraPage::OpenSelectedAttachments()
{
    vcl::TWaitCursor wait;
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (sheet && sheet->AttachList() && sheet->AttachList()->FocusedRow() >= 0)
        OpenAttachments(false, false);
}

void TfraPage::OpenAttachments(bool edit, bool chosen)
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (!sheet || !sheet->Node() || !sheet->AttachList())
        return;
    T_AttachListView& list = *sheet->AttachList();
    const std::string folder = AttachFolder(edit ? "Edit" : "Open");
    std::vector<int> rows = chosen ? std::vector<int>{list.FocusedRow()} : list.SelectedRows();
    if (chosen && rows.front() < 0)
        rows.clear();
    int answer = vcl::mrYes;
    for (const int row : rows) {
        // Rows show the node's attachments in its order; a name that is no bare file name is
        // refused before it reaches the file system.
        const R_Attach& attach = AttachmentAt(*sheet->Node(), row);
        CheckAttachmentName(attach.FileName);
        const std::string path = folder + attach.FileName;
        if (!edit) {
            if (!OpenAttachmentCopy(*sheet->Node(), row, path))
                break;
            continue;
        }
        answer = EditAttachment(*sheet, row, path, answer, rows.size() > 1, chosen);
        if (answer == vcl::mrCancel)
            break;
    }
    sheet->UpdateTabImage();
    sheet->RepaintAttachList();
}

bool TfraPage::OpenAttachmentCopy(T_TreeNode& node, int index, const std::string& path)
{
    const std::string target = AddFileSuffix(path, AttachOpenFileSuffix);
    const R_Attach& attach = AttachmentAt(node, index);
    if (!attach.EditFile.empty())
        win::CopyFileKeepTimes(attach.EditFile, target);
    else
        WriteAttachment(&node, index, target);
    if (sysOptions_.Contains(TSysOption::eSYS_ATTACHOPENREADONLY))
        win::SetReadOnly(target);
    else
        win::ClearReadOnly(target);
    if (RunnableFileKind(target) != TRunnableKind::None) {
        const TRunnableAnswer answer = AskAboutRunnable(attach.FileName, target);
        if (answer == TRunnableAnswer::OpenAsFile) {
            // A copy of its own that nobody may run or write, in a folder only we can enter.
            const std::string copy = AttachFolder("Safe") + vcl::ExtractFileName(target);
            RewriteWithMode(target, copy, 0400);
            OpenAsPlainFile(copy);
        }
        return answer != TRunnableAnswer::Cancel;
    }
    if (!OpenInProgram(target, AttachOpenAction) && !OpenInProgram(target, "open"))
        ReportNoDesktopOpener(node.Attachments[static_cast<size_t>(index)].FileName);
    return true;
}

TfraPage::TRunnableAnswer TfraPage::AskAboutRunnable(const std::string& name, const std::string& path)
{
    const bool canSave = static_cast<bool>(OnChooseSaveAttachment);
    std::string text = vcl::Format("%s は実行できるファイルです。\r\n開くとプログラムとして実行されるおそれがあります。\r\n\r\n"
                                   "実行せずに、ファイルとして開きますか？"_sj,
                                   {name});
    if (canSave)
        text += "\r\n（[いいえ] を選ぶと、ファイルに保存します）"_sj;
    const vcl::TMsgDlgButtons buttons = canSave ? vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo, vcl::mbCancel}
                                                : vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbCancel};
    const int answer = ShowMessageDlg(text, vcl::mtWarning, buttons.ToBits());
    if (answer == vcl::mrYes)
        return TRunnableAnswer::OpenAsFile;
    if (answer != vcl::mrNo || !canSave)
        return TRunnableAnswer::Cancel;
    std::string fileName;
    if (!OnChooseSaveAttachment(this, name, fileName) || fileName.empty())
        return TRunnableAnswer::Cancel;
    win::CopyFileKeepTimes(path, fileName);
    return TRunnableAnswer::Done;
}

bool TfraPage::OpenAsPlainFile(const std::string& path)
{
    // Without its run bits the opener shows a script or a marked file; a program image or a
    // desktop entry it would still start, so the user picks the program for those.
    if (RunnableFileKind(path) == TRunnableKind::None)
        return OpenInProgram(path, "open");
    return OnOpenWith && OnOpenWith(path);
}

bool TfraPage::OpenInProgram(const std::string& path, const std::string& verb)
{
    return OnShellOpen && OnShellOpen(path, verb.empty() ? std::string("open") : verb);
}

bool TfraPage::EditPathInUse(const T_NoteSheet& sheet, int index, const std::string& path)
{
    // File names compare exactly here, as the file system tells them apart.
    const T_TreeNode& node = *sheet.Node();
    for (size_t i = 0; i < node.Attachments.size(); ++i) {
        if (static_cast<int>(i) != index && node.Attachments[i].EditFile == path) {
            ShowMessageDlg("同名ファイルを同時に編集することはできません。\r\n一旦エディタタブを閉じてから編集してください。"_sj,
                           vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
            return true;
        }
    }
    for (int t = 0; t < notes_->PageCount(); ++t) {
        const T_NoteSheet* other = notes_->GetSheet(t);
        if (other == &sheet || !other->Node() || other->Node() == &node)
            continue;
        for (const R_Attach& attach : other->Node()->Attachments) {
            if (attach.EditFile == path) {
                ShowMessageDlg("同名ファイルを同時に編集することはできません。\r\n\""_sj + other->Node()->Text() +
                                   "\" タブを閉じてから編集してください。"_sj,
                               vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
                return true;
            }
        }
    }
    return false;
}

void TfraPage::StartWatcher(const std::string& folder)
{
    if (attach_->Watcher)
        return;
    attach_->WatchTimer = std::make_unique<vcl::TTimer>(kWatchInterval);
    attach_->WatchTimer->OnTimer = [this] { ScanEditCopies(); };
    std::string watched = folder;
    if (watched.size() > 1 && watched.back() == '/')
        watched.pop_back();
    attach_->Watcher = std::make_unique<T_FolderNotification>(watched, false);
    attach_->Watcher->OnChange = [this](T_FolderNotification*) { FolderChanged(); };
    attach_->Watcher->Resume();
}

void TfraPage::FolderChanged()
{
    // A burst of writes comes to one check, 100 ms after the last notice.
    if (attach_->WatchTimer)
        attach_->WatchTimer->Restart();
}

int TfraPage::EditAttachment(T_NoteSheet& sheet, int index, const std::string& path0, int answer, bool several,
                             bool chosen)
{
    const std::string path = AddFileSuffix(path0, AttachEditFileSuffix);
    if (EditPathInUse(sheet, index, path))
        return answer;
    StartWatcher(vcl::ExtractFilePath(path));
    const T_WatchLock lock(attach_->Watcher.get(), [this] { CheckEditCopies(); });

    T_TreeNode& node = *sheet.Node();
    if (AttachmentAt(node, index).EditFile != path) {
        WriteAttachment(&node, index, path);
    } else if (sysOptions_.Contains(TSysOption::eSYS_ATTACHEDITWARNING)) {
        if (answer == vcl::mrNoToAll)
            return answer;
        if (answer != vcl::mrYesToAll) {
            const vcl::TMsgDlgButtons buttons =
                several ? vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo, vcl::mbCancel, vcl::mbNoToAll, vcl::mbYesToAll}
                        : vcl::mbYesNo;
            answer = ShowMessageDlg(vcl::Format("%s を再編集しますか？"_sj, {AttachmentAt(node, index).FileName}),
                                    vcl::mtWarning, buttons.ToBits());
            if (answer == vcl::mrNo || answer == vcl::mrNoToAll || answer == vcl::mrCancel)
                return answer;
        }
    }
    win::ClearReadOnly(path);

    if (!chosen && RunnableFileKind(path) != TRunnableKind::None) {
        switch (AskAboutRunnable(AttachmentAt(node, index).FileName, path)) {
        case TRunnableAnswer::Cancel:
            return vcl::mrCancel;
        case TRunnableAnswer::Done:
            return answer;
        case TRunnableAnswer::OpenAsFile:
            // The edit copy stays where it is watched, made anew without run bits; what the
            // opener would start even so goes to the program the user picks.
            RewriteWithMode(path, path, 0600);
            chosen = RunnableFileKind(path) != TRunnableKind::None;
            break;
        }
    }

    // What the program is handed: anything else the copy holds once it runs is its work.
    const std::optional<R_EditStamp> handedOut = EditStampOf(path);
    bool opened = false;
    if (chosen) {
        opened = OnOpenWith && OnOpenWith(path);
    } else {
        const std::string verb = AttachEditAction.empty() ? std::string("edit") : AttachEditAction;
        opened = OpenInProgram(path, verb);
        if (!opened && !vcl::SameText(verb, "edit"))
            opened = OpenInProgram(path, "edit");
        if (!opened)
            opened = OpenInProgram(path, "open");
    }
    if (!opened) {
        if (!chosen)
            ReportNoDesktopOpener(AttachmentAt(node, index).FileName);
        return answer;
    }

    R_Attach& attach = AttachmentAt(node, index);
    if (attach.EditFile != path || attach.Flag == 0) {
        attach.EditFile = path;
        RecordEditStamp(attach, handedOut);
    }
    if (!sheet.Locked()) {
        sheet.SetFlag(T_NoteSheet::kFlagLocked, true);
        sheet.LockedForAttachment = true;
    }
    return answer;
}

// Edit copies ----------------------------------------------------------------------------------------

void TfraPage::RecordEditStamp(R_Attach& attach, const std::optional<R_EditStamp>& stamp)
{
    if (stamp) {
        attach_->EditStamps[attach.EditFile] = *stamp;
        attach.EditFileAge = static_cast<int32_t>(stamp->Status.lastWriteSeconds);
    } else {
        attach_->EditStamps.erase(attach.EditFile);
        attach.EditFileAge = 0;
    }
}

bool TfraPage::EditCopyChanged(const R_Attach& attach) const
{
    const auto status = win::GetFileStatus(attach.EditFile);
    if (!status)
        return false;
    const auto it = attach_->EditStamps.find(attach.EditFile);
    if (it == attach_->EditStamps.end() || !win::SameFileState(it->second.Status, *status))
        return true;
    // The same size and time may still hold other bytes: a write within the clock's grain.
    const std::optional<R_EditStamp> now = EditStampOf(attach.EditFile);
    return !now || now->Digest != it->second.Digest;
}

std::vector<R_Attach*> TfraPage::ShownEditCopies() const
{
    std::vector<R_Attach*> copies;
    for (int t = 0; t < notes_->PageCount(); ++t) {
        if (T_TreeNode* node = notes_->GetSheet(t)->Node())
            for (R_Attach& attach : node->Attachments)
                if (!attach.EditFile.empty())
                    copies.push_back(&attach);
    }
    return copies;
}

void TfraPage::CheckEditCopies()
{
    bool changed = false;
    for (R_Attach* attach : ShownEditCopies()) {
        if (attach->Flag == 0 && EditCopyChanged(*attach)) {
            attach->Flag = 1;
            changed = true;
        }
    }
    if (!changed)
        return;
    if (T_NoteSheet* sheet = notes_->GetActiveSheet())
        sheet->RepaintAttachList();
    MarkModified();
}

void TfraPage::ScanEditCopies()
{
    if (attach_->WatchTimer)
        attach_->WatchTimer->SetEnabled(false);
    for (R_Attach* attach : ShownEditCopies())
        attach->Flag = EditCopyChanged(*attach) ? 1 : 0;
    if (T_NoteSheet* sheet = notes_->GetActiveSheet())
        sheet->RepaintAttachList();
    MarkModified();
}

void TfraPage::TakeBackEditCopies(T_TreeNode* node, bool reset)
{
    if (!node)
        return;
    for (R_Attach& attach : node->Attachments) {
        if (attach.EditFile.empty() || !win::FileExists(attach.EditFile) || !EditCopyChanged(attach))
            continue;
        try {
            // Stamped before it is copied: a write after the stamp is taken back the next time.
            const std::optional<R_EditStamp> taken = EditStampOf(attach.EditFile);
            if (!EditCopyFits(attach, taken))
                continue;
            const int32_t number =
                InWorkFile(attach) ? attach.Number & R_Attach::kNumberMask : NewAttachmentNumber();
            const std::string workFile = T_NoteFile::AttachmentWorkFileName(GetWorkFolder(), number);
            win::CopyFileKeepTimes(attach.EditFile, workFile);
            if (reset) {
                attach.Flag = 0;
                RecordEditStamp(attach, taken);
            }
            attach.Number = number | R_Attach::kInWorkFile;
        } catch (const vcl::Exception&) {
            // The attachment keeps its bytes; the copy is taken back at the next chance.
        }
    }
}

bool TfraPage::EditCopyFits(const R_Attach& attach, const std::optional<R_EditStamp>& copy)
{
    if (!copy)
        return true;  // the copy fails on its own, and is taken back at the next chance
    try {
        CheckAttachmentSize(attach.FileName, static_cast<uint64_t>(copy->Status.size));
        attach_->RefusedCopies.erase(attach.EditFile);
        return true;
    } catch (const vcl::Exception& e) {
        // The attachment keeps the bytes it had. The user hears of each version of the copy
        // once, however often the node is left; the copy stays where the program wrote it.
        const auto told = attach_->RefusedCopies.find(attach.EditFile);
        if (told != attach_->RefusedCopies.end() && told->second.Digest == copy->Digest &&
            win::SameFileState(told->second.Status, copy->Status))
            return false;
        attach_->RefusedCopies[attach.EditFile] = *copy;
        ShowMessageDlg(e.Message() + "\r\n\r\n"_sj + "編集したファイルは取り込まず、添付ファイルは元のままです。\r\n"_sj +
                           attach.EditFile,
                       vcl::mtError, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
        return false;
    }
}

// Renaming, deleting, writing -----------------------------------------------------------------------

void TfraPage::RenameAttachment(int index, const std::string& name)
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (!sheet || !sheet->Node())
        return;
    CheckAttachmentName(name);
    AttachmentAt(*sheet->Node(), index);
    sheet->Node()->RenameAttachment(index, name);
    sheet->FillAttachList();
    SetState(kStateModified, true);
}

void TfraPage::DeleteAttachments()
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (!sheet || !sheet->AttachList())
        throw std::logic_error("TfraPage::DeleteAttachments: no attachment list");
    T_TreeNode& node = *sheet->Node();
    const std::vector<int> rows = sheet->AttachList()->SelectedRows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const R_Attach attach = AttachmentAt(node, *row);
        if (InWorkFile(attach)) {
            const std::string workFile = T_NoteFile::AttachmentWorkFileName(GetWorkFolder(), attach.Number);
            win::ClearReadOnly(workFile);
            const int error = win::RemoveFile(workFile);
            if (error && error != ENOENT)
                win::FailWrite(workFile, error);
        }
        node.DeleteAttachment(attach.Number);
    }
    sheet->FillAttachList();
    tree_->viewport()->update();
    MarkModified();
}

const T_AttachmentArea& TfraPage::AttachmentArea(int64_t areaStart)
{
    // The area is indexed once per file; a save replaces the file, and so does another program
    // writing it, and either makes the index stale.
    const auto status = win::GetFileStatus(FileName);
    if (!attach_->Area || attach_->AreaFile != FileName || !status || !attach_->AreaStatus ||
        !win::SameFileState(*status, *attach_->AreaStatus)) {
        attach_->Area.reset();
        attach_->Area = std::make_unique<T_AttachmentArea>(FileName, areaStart);
        attach_->AreaFile = FileName;
        attach_->AreaStatus = status;
    }
    return *attach_->Area;
}

std::string TfraPage::AttachmentDamage(int64_t areaStart)
{
    // The index made here, walked once at open, is the one later uses of the attachments take.
    try {
        return AttachmentArea(areaStart).Damage(T_TreeViewEx::AsNode(tree_->Items().GetFirstNode()));
    } catch (const vcl::Exception& e) {
        return e.Message();
    }
}

void TfraPage::WriteAttachment(T_TreeNode* node, int index, const std::string& fileName)
{
    const R_Attach& attach = AttachmentAt(*node, index);
    const std::string folder = vcl::ExtractFilePath(fileName);
    if (!folder.empty() && !win::DirectoryExists(folder))
        win::MakePrivateFolder(folder);
    if (InWorkFile(attach)) {
        const std::string workFile = T_NoteFile::AttachmentWorkFileName(GetWorkFolder(), attach.Number);
        win::CopyFileKeepTimes(workFile, fileName);
    } else {
        AttachmentArea().Extract(attach.Number, fileName);
    }
}

void TfraPage::SaveAttachmentAs(int index, const std::string& fileName)
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (sheet && sheet->Node())
        WriteAttachment(sheet->Node(), index, fileName);
}

void TfraPage::AttachmentToStream(T_TreeNode* node, int index, std::string& out)
{
    const R_Attach& attach = AttachmentAt(*node, index);
    if (!attach.EditFile.empty()) {
        try {
            out += win::ReadFileBytes(attach.EditFile);
            return;
        } catch (const vcl::Exception&) {
            // The copy went away: the stored bytes stand in for it.
        }
    }
    if (InWorkFile(attach))
        out += win::ReadFileBytes(T_NoteFile::AttachmentWorkFileName(GetWorkFolder(), attach.Number));
    else
        AttachmentArea().ToStream(out, attach.Number);
}

namespace {

// An attachment that lies in the notebook file, read as the load read it. A part that the file no
// longer holds is refused, and `rewritten` hears of it once, on the thread that read.
class T_AttachmentBytes final : public web::IServedBytes {
public:
    T_AttachmentBytes(std::shared_ptr<const T_LoadedArea> area, R_FilePart part, std::function<void()> rewritten)
        : area_(std::move(area)), part_(part), rewritten_(std::move(rewritten))
    {
    }

    qint64 Size() const override { return part_.Length; }

    std::optional<QByteArray> Read(qint64 offset, qint64 length) const override
    {
        if (offset < 0 || offset > part_.Length || length < 0)
            return std::nullopt;
        QByteArray bytes(std::min(length, part_.Length - offset), Qt::Uninitialized);
        if (area_->ReadAt(part_.Offset + offset, size_t(bytes.size()), bytes.data()))
            return bytes;
        if (area_->Rewritten() && !told_.exchange(true))
            rewritten_();
        return std::nullopt;
    }

private:
    std::shared_ptr<const T_LoadedArea> area_;
    R_FilePart part_;
    std::function<void()> rewritten_;
    mutable std::atomic<bool> told_{false};
};

} // namespace

std::optional<web::R_WebContent> TfraPage::ServedAttachment(T_TreeNode* node, int index)
{
    const R_Attach& attach = AttachmentAt(*node, index);
    // An edit copy and a work file are the page's own files.
    web::R_WebContent content;
    if (!attach.EditFile.empty() && win::GetFileStatus(attach.EditFile)) {
        content.File = attach.EditFile;
        return content;
    }
    if (InWorkFile(attach)) {
        content.File = T_NoteFile::AttachmentWorkFileName(GetWorkFolder(), attach.Number);
        return content;
    }
    const std::shared_ptr<const T_LoadedArea> area = loadedArea_;
    const std::optional<R_FilePart> part = area ? area->Attachment(attach.Number) : std::nullopt;
    if (!part) {
        if (area && area->Rewritten())
            TellAttachmentsRewritten();
        return std::nullopt;
    }
    // Read on the thread that sends it; what it finds is told to the page on the page's thread,
    // while the page still holds that file.
    content.Bytes = std::make_shared<T_AttachmentBytes>(
        area, *part, [page = QPointer<TfraPage>(this), loaded = std::weak_ptr<const T_LoadedArea>(area)] {
            QMetaObject::invokeMethod(
                qApp,
                vcl::GuardedSlot([page, loaded] {
                    const std::shared_ptr<const T_LoadedArea> held = loaded.lock();
                    if (page && held && page->loadedArea_ == held)
                        page->TellAttachmentsRewritten();
                }),
                Qt::QueuedConnection);
        });
    return content;
}

void TfraPage::HoldLoadedArea(std::shared_ptr<const T_LoadedArea> area)
{
    loadedArea_ = std::move(area);
    // The index of the attachment area holds the file it walked open too: it goes with the
    // file the page held, so that nothing keeps a file the notebook no longer names (a disk the
    // notebook was saved away from can be unmounted). The next use indexes the page's file.
    if (attach_)
        attach_->Area.reset();
    SetBrowserNotice({});
}

void TfraPage::TellAttachmentsRewritten()
{
    if (!browserNotice_.empty())
        return;
    // The check goes by blocks of the file, not by attachment: one changed byte refuses every
    // attachment in its block, in a small notebook all of them. So the bar speaks of the file.
    SetBrowserNotice("このノートのファイルは、読み込んだ後で他のプログラムによって書き換えられました。"
                     "ファイル内の添付ファイルは、ノートを開き直すまで表示しないことがあります。"_sj);
}

void TfraPage::SetBrowserNotice(std::string text)
{
    if (text == browserNotice_)
        return;
    browserNotice_ = std::move(text);
    for (int i = 0; i < notes_->PageCount(); ++i)
        notes_->GetSheet(i)->BrowserNoticeChanged();
}

// Drag out -------------------------------------------------------------------------------------------

bool TfraPage::WriteDragFiles()
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (!sheet || !sheet->Node() || !sheet->AttachList())
        return false;
    try {
        win::MakePrivateFolder(tempFolder_);
        for (const int row : sheet->AttachList()->SelectedRows()) {
            const R_Attach& attach = AttachmentAt(*sheet->Node(), row);
            CheckAttachmentName(attach.FileName);
            const std::string path = vcl::IncludeTrailingPathDelimiter(tempFolder_) + attach.FileName;
            WriteAttachment(sheet->Node(), row, path);
            win::ClearReadOnly(path);
        }
    } catch (const vcl::Exception& e) {
        ShowError(e);
        return false;
    }
    return true;
}

void TfraPage::GetDragFiles(vcl::TStringList& files) const
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (!sheet || !sheet->Node() || !sheet->AttachList() || tempFolder_.empty())
        return;
    for (const int row : sheet->AttachList()->SelectedRows()) {
        const std::string& name = sheet->Node()->Attachments.at(static_cast<size_t>(row)).FileName;
        if (IsBareAttachmentName(name))
            files.Add(vcl::IncludeTrailingPathDelimiter(tempFolder_) + name);
    }
}

} // namespace orrelin
