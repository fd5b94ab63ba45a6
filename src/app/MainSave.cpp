// Saving, reloading and closing notebooks, the auto-save timer, and the shut-down's close query.
#include "app/MainForm.h"

#include "app/SaveNotebookDialog.h"
#include "dialogs/FindPageEx.h"
#include "dialogs/PastePos.h"
#include "myVCL/LastNodeList.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/NotebookFile.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/vcl/ui/WatchedWidget.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/GlobalHotKey.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/PrivateFolders.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>
#include <limits>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

// Entries the last-node list keeps in the settings.
constexpr int kLastNodeKeep = 9;
// Keys typed this recently put an auto-save off by the same span.
constexpr unsigned kQuietMs = 10000;
// An auto-save due while a replace works looks again this much later.
constexpr unsigned kReplaceWaitMs = 1000;

enum class TSaveState { Ask, SaveAll, SaveNone };

// Stops the auto-save timer and marks the window as saving; both come back on every way out.
class SavingScope {
public:
    SavingScope(vcl::TTimer& timer, bool& saving) : timer_(timer), saving_(saving), wasRunning_(timer.Enabled())
    {
        timer_.SetEnabled(false);
        saving_ = true;
    }
    ~SavingScope()
    {
        saving_ = false;
        timer_.SetEnabled(wasRunning_);
    }
    SavingScope(const SavingScope&) = delete;
    SavingScope& operator=(const SavingScope&) = delete;

private:
    vcl::TTimer& timer_;
    bool& saving_;
    const bool wasRunning_;
};

// Drops the oldest entries until at most `keep` remain.
void KeepNewest(T_LastNodeList& list, int keep)
{
    if (list.Count() <= keep)
        return;
    T_LastNodeList newest;
    for (int i = list.Count() - keep; i < list.Count(); ++i)
        newest.Update(list.GetItem(i)->NodeIndex, list.GetItem(i)->FileName);
    list = std::move(newest);
}

void RecordLastNode(T_LastNodeList& list, const TfraPage& page)
{
    // An untitled notebook has no file to find its entry by again.
    if (page.FileName.empty())
        return;
    if (const vcl::TTreeNode* selected = page.Tree()->Selected())
        list.Update(selected->AbsoluteIndex(), page.FileName);
}

// Stamps the auto-save timer with the time of every character typed in the window, so that a
// tick never saves in the middle of typing.
class KeyStamp : public QObject {
public:
    KeyStamp(QWidget& window, vcl::TTimer& timer, const T_IniFile& settings)
        : QObject(&window), window_(window), timer_(timer), settings_(settings)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool typed =
            (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) ||
            (event->type() == QEvent::InputMethod && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty());
        if (typed && settings_.AutoSave > 0) {
            QWidget* widget = vcl::WatchedWidget(watched);
            if (widget && widget->window() == &window_)
                timer_.Tag = static_cast<int>(static_cast<uint32_t>(win::GetTickCount()));
        }
        return false;
    }

private:
    QWidget& window_;
    vcl::TTimer& timer_;
    const T_IniFile& settings_;
};

} // namespace

bool TfrmOrrelin::MustSaveUnmodifiedOnExit() const
{
    return settings_->SysOptions.Contains(TSysOption::eSYS_SAVECARETATTR) && settings_->AlwaysCanSave &&
           settings_->AutoSaveExit;
}

// Saving -------------------------------------------------------------------------------------------

bool TfrmOrrelin::SavePage(int index, bool saveAs, const std::string& fileName, bool askReadOnly)
{
    // A save is running already (the auto-save timer fired during one of its prompts).
    if (saving_)
        return true;
    TfraPage* page = pages_ ? pages_->GetPage(index) : nullptr;
    if (!page)
        return false;
    const SavingScope scope(tmrAutoSave_, saving_);

    // A save-prohibited notebook keeps its file as it is, but its edits may go to another file.
    const auto refuseProhibited = [] {
        vcl::MessageDlg("このページは保存禁止です。"_sj, vcl::mtError, {vcl::mbOK});
        return false;
    };
    if (page->SaveProhibited && !saveAs)
        return refuseProhibited();
    if (askReadOnly && page->GetState(TfraPage::kStateReadOnly) &&
        vcl::MessageDlg("編集禁止ですが保存しますか？"_sj, vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return false;
    if ((page->Version >> 8) == 2 && !saveAs &&
        vcl::MessageDlg("Ⅱ形式のファイルをⅢ形式に上書きします。\r\n(Ⅱでは読み込めなくなります)"_sj, vcl::mtWarning,
                        vcl::mbOKCancel) != vcl::mrOk)
        return false;
    if (page->Version > kNoteFileVersion &&
        vcl::MessageDlg(vcl::Format("ver %d.%d 以降で保存されたファイルです。\r\n管理情報の一部が失われる可能性があります。"_sj,
                                    {(page->Version >> 8) & 0xFF, page->Version & 0xFF}),
                        vcl::mtWarning, vcl::mbOKCancel) != vcl::mrOk)
        return false;
    if (!saveAs && !page->FileName.empty() && page->FileChangedOnDisk()) {
        if (!win::PathExists(page->FileName)) {
            // Deleted by another program. Without its folder there is nowhere to write it anew:
            // the save is tried and fails with the system's reason.
            if (win::DirectoryExists(vcl::ExtractFileDir(page->FileName)) &&
                vcl::MessageDlg("ディスクファイルが見つかりません。\r\n新しく書き込みますか？"_sj, vcl::mtWarning,
                                vcl::mbYesNo) != vcl::mrYes)
                return false;
        } else if (vcl::MessageBox("ディスクファイルが更新されています！\r\n上書きしますか？"_sj, {},
                                   win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2) != win::IDYES) {
            // No is the default: a key typed on does not write over another program's work.
            return false;
        }
        // The user has chosen to overwrite: the page is not to ask the same again.
        page->RecordFileStamp();
    }

    std::string name = fileName;
    bool clearReadOnly = false;
    if (name.empty()) {
        if (saveAs || page->FileName.empty()) {
            pages_->SetActivePageIndex(index);
            name = AskSaveFileName(*page);
        } else {
            name = page->FileName;
            // Asked only where the file's own bits stand in the way: on a read-only file system
            // the save fails with the system's reason, as it does on a full disk.
            if (ClearingReadOnlyHelps(name)) {
                clearReadOnly = vcl::MessageDlg("ファイルは読取専用です。\r\n読取専用を解除して強制的に書き込みますか？"_sj,
                                                vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
                if (!clearReadOnly)
                    name.clear();
            }
        }
    }
    if (name.empty())
        return false;
    if (page->SaveProhibited && name == page->FileName)
        return refuseProhibited();

    repaint();
    const bool noBackup = saveAs || page->WithholdBackup ||
                          (settings_->SysOptions.Contains(TSysOption::eSYS_BACKUPONE) && page->MovedToBackup);
    BeginBusy("保存中..."_sj);
    try {
        if (noBackup)
            page->SaveFile(name, 0, {});
        else
            page->SaveFile(name, settings_->BackupCount, GetBackupDir(name));
    } catch (const ESaveDeclined&) {
        EndBusy({});
        return false;
    } catch (...) {
        EndBusy({});
        throw;
    }
    EndBusy({});
    page->WithholdBackup = false;
    // The new file took the old one's bits; the user asked for them to be cleared.
    if (clearReadOnly)
        win::SetWritable(name);
    fileMru_->Add(name);
    UpdateAllStatus();
    return true;
}

std::string TfrmOrrelin::AskSaveFileName(const TfraPage& page)
{
    // A folder that has gone (a removed folder, a disk taken away) is no place to offer: the
    // nearest folder above it that exists is, else the initial folder.
    const std::string wanted = page.FileName.empty() ? settings_->InitialDir : vcl::ExtractFileDir(page.FileName);
    std::string folder = win::NearestExistingFolder(wanted);
    if (folder.empty())
        folder = win::NearestExistingFolder(settings_->InitialDir);
    // A full name would take the dialog back into its folder.
    const std::string proposed = folder == wanted ? page.FileName : vcl::ExtractFileName(page.FileName);
    TSaveNotebookDialog dialog(this, NotebookSaveFilter(settings_->UserFilter), settings_->DefaultExt2, folder,
                               proposed);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return {};
    return WithDefaultExt(dialog.FileName(), settings_->DefaultExt2);
}

std::string TfrmOrrelin::GetBackupDir(const std::string& fileName) const
{
    std::string folder = settings_->BackupDir;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || !win::DirectoryExists(folder))
        folder = vcl::ExtractFileDir(fileName);
    return vcl::IncludeTrailingPathDelimiter(folder);
}

int TfrmOrrelin::ConfirmSavePage(int index, bool withAll)
{
    TfraPage* page = pages_ ? pages_->GetPage(index) : nullptr;
    if (!page)
        return vcl::mrCancel;
    const std::string name =
        page->FileName.empty() ? "\"" + page->UntitledName() + "\"" : vcl::ExtractFileName(page->FileName);
    pages_->SetActivePageIndex(index);
    for (;;) {
        // The edits of a save-prohibited notebook are dropped only on the user's word; they can
        // go to another file, and the user who said so has agreed to save a read-only notebook.
        const bool prohibited = page->SaveProhibited;
        const std::string question = prohibited ? name + " は保存禁止のため上書き保存できません。\r\n変更を別の名前で保存しますか？"_sj
                                                : name + " の変更を保存しますか？"_sj;
        const int answer =
            vcl::MessageDlg(question, vcl::mtConfirmation, withAll ? vcl::mbYesAllNoAllCancel : vcl::mbYesNoCancel);
        if (answer != vcl::mrYes && answer != vcl::mrYesToAll)
            return answer;
        if (SavePage(index, prohibited, {}, !prohibited))
            return answer;
        // A save over the file that the page refused just now (another program rewrote the file,
        // or it lost what was read of it) leaves the edits for another file: asked at once, so
        // that an exit or a close does not stop without a word.
        if (prohibited || !page->SaveProhibited)
            return vcl::mrCancel;
    }
}

// Closing and reloading -----------------------------------------------------------------------------

bool TfrmOrrelin::ClosePages(int mode, bool atExit)
{
    if (!pages_)
        return true;
    const int active = pages_->GetActivePageIndex();
    const bool saveUnmodified = MustSaveUnmodifiedOnExit();
    TSaveState state = atExit ? TSaveState::SaveNone : saveUnmodified ? TSaveState::SaveAll : TSaveState::Ask;
    T_LastNodeList lastNodes;
    lastNodes.SetText(settings_->LastNode);

    for (int i = pages_->PageCount() - 1; i >= 0; --i) {
        if ((mode == kCloseActive && i != active) || (mode == kCloseOthers && i == active))
            continue;
        if (mode == kCloseRight && i <= active)
            break;
        TfraPage* page = pages_->GetPage(i);
        if (!page)
            continue;
        const bool modified = page->GetState(TfraPage::kStateModified);
        if (state != TSaveState::SaveNone && (modified || saveUnmodified)) {
            if (state == TSaveState::SaveAll && !(modified && page->SaveProhibited)) {
                if (!SavePage(i, false))
                    return false;
            } else {
                const int open = pages_->PageCount();
                const bool withAll = (mode == kCloseOthers && open > 2) || (mode == kCloseRight && i - active > 1) ||
                                     (mode == kCloseAll && open > 1);
                const int answer = ConfirmSavePage(i, withAll);
                if (answer == vcl::mrCancel)
                    return false;
                if (answer == vcl::mrYesToAll)
                    state = TSaveState::SaveAll;
                else if (answer == vcl::mrNoToAll)
                    state = TSaveState::SaveNone;
            }
        }
        // Actions update only when a menu opens or a command runs, so none sees the half-closed
        // control here.
        if (pages_->PageCount() == 1) {
            pages_->setVisible(false);
            UpdateAllStatus();
            repaint();
        }
        RecordLastNode(lastNodes, *page);
        pages_->DeletePage(i);
    }
    KeepNewest(lastNodes, kLastNodeKeep);
    settings_->LastNode = lastNodes.GetText();

    if (!QApplication::focusWidget()) {
        if (T_NoteSheet* sheet = ActiveNoteSheet()) {
            QWidget* editor = sheet->GetEditorControl();
            if (editor && editor->isVisible() && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus)
                editor->setFocus();
        }
    }
    return true;
}

void TfrmOrrelin::ReloadPage(int index)
{
    TfraPage* page = pages_ ? pages_->GetPage(index) : nullptr;
    // An untitled notebook has no file to read again.
    if (!page || page->FileName.empty())
        return;
    if (vcl::MessageDlg("変更を破棄して読み直しますか？"_sj, vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    const vcl::TWaitCursor wait;
    const std::string fileName = page->FileName;
    vcl::TStringList all;
    pages_->SaveSession(all);
    vcl::TStringList line;
    vcl::TStringList items;
    for (int i = 0; i < all.Count(); ++i) {
        items.SetCommaText(all[i]);
        if (items.Values("FileName") == fileName) {
            line.Add(all[i]);
            break;
        }
    }
    // The node list stays as the user had it, shown in its mode or hidden, whatever the file
    // asks for at an open. The hits of a node search went with the old nodes: such a list shows
    // the siblings.
    const T_NodeListView& list = *page->List();
    const bool listShown = page->GetState(TfraPage::kStateListVisible);
    const int listMode = list.Mode() == kListGiven ? kListSiblings : list.Mode();
    const bool listWholeTree = list.WholeTree();
    const int listIcon = list.IconFilter();
    page->Notes()->CloseOtherSheets();
    pages_->OpenFile(fileName, false, true);
    pages_->RestoreSession(line);
    TfraPage* reloaded = pages_->GetActivePage();
    if (!reloaded || reloaded->FileName != fileName)
        return;
    if (listShown)
        reloaded->ShowList(listMode, listWholeTree, listIcon);
    else
        reloaded->SetState(TfraPage::kStateListVisible, false);
}

// Shut-down ------------------------------------------------------------------------------------------

bool TfrmOrrelin::SaveAllForExit()
{
    if (!pages_)
        return true;
    const bool saveUnmodified = MustSaveUnmodifiedOnExit();
    TSaveState state = settings_->AutoSaveExit ? TSaveState::SaveAll : TSaveState::Ask;
    for (int i = 0; i < pages_->PageCount(); ++i) {
        TfraPage* page = pages_->GetPage(i);
        if (!page || (!page->GetState(TfraPage::kStateModified) && !saveUnmodified))
            continue;
        int answer = vcl::mrYes;
        if (state == TSaveState::SaveAll && page->SaveProhibited && page->GetState(TfraPage::kStateModified)) {
            // Saving everything cannot save this one: its edits are asked about.
            answer = ConfirmSavePage(i, false);
        } else if (state == TSaveState::Ask) {
            int modified = 0;
            for (int j = i; j < pages_->PageCount(); ++j)
                if (const TfraPage* rest = pages_->GetPage(j); rest && rest->GetState(TfraPage::kStateModified))
                    ++modified;
            answer = ConfirmSavePage(i, modified > 1);
        } else if (!SavePage(i, false)) {
            answer = vcl::mrCancel;
        }
        if (answer == vcl::mrCancel)
            return false;
        if (answer == vcl::mrNoToAll)
            return true;
        if (answer == vcl::mrYesToAll)
            state = TSaveState::SaveAll;
    }
    return true;
}

void TfrmOrrelin::FormCloseQuery(bool& canClose)
{
    canClose = false;
    if (T_NoteSheet* sheet = ActiveNoteSheet(); sheet && sheet->CloseDropDown()) {
        // Asked again once the calendar has gone.
        QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { close(); }), Qt::QueuedConnection);
        return;
    }
    const bool anyOpen = pages_ && pages_->PageCount() > 0;
    const int active = anyOpen ? pages_->GetActivePageIndex() : -1;
    const bool goOn = pages_ && pages_->IsAnyEdited()
                          ? SaveAllForExit()
                          : !anyOpen || !MustSaveUnmodifiedOnExit() || SaveAllForExit();
    if (!goOn)
        return;
    tmrAutoSave_.SetEnabled(false);

    if (anyOpen) {
        try {
            // The questions showed each notebook's tab; the next start shows the user's.
            if (active >= 0 && active < pages_->PageCount() && active != pages_->GetActivePageIndex())
                pages_->SetActivePageIndex(active);
            pages_->SaveSession(settings_->FilesExit);
            T_LastNodeList lastNodes;
            for (int i = 0; i < pages_->PageCount(); ++i)
                if (const TfraPage* page = pages_->GetPage(i))
                    RecordLastNode(lastNodes, *page);
            KeepNewest(lastNodes, kLastNodeKeep);
            settings_->LastNode = lastNodes.GetText();
        } catch (...) {
        }
    }
    SaveMemoTexts();

    try {
        SaveSettings(false);
    } catch (...) {
    }

    hide();
    try {
        ClosePages(kCloseAll, true);
    } catch (...) {
        show();
        repaint();
        throw;
    }
    try {
        if (pages_)
            win::DeleteOwnFolder(pages_->GetTempFolder(false));
    } catch (...) {
    }
    if (hotKeys_)
        hotKeys_->Unregister(1);
    canClose = true;
}

void TfrmOrrelin::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    try {
        FormCloseQuery(canClose);
    } catch (const std::exception& e) {
        canClose = false;
        // A declined save carries no text and shows nothing: the user knows why already.
        vcl::ShowException(e);
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    if (OnClosed)
        OnClosed();
}

// Auto-save -----------------------------------------------------------------------------------------

void TfrmOrrelin::StartAutoSave()
{
    const QString stampName = QStringLiteral("autoSaveKeyStamp");
    if (!findChild<QObject*>(stampName, Qt::FindDirectChildrenOnly)) {
        auto* stamp = new KeyStamp(*this, tmrAutoSave_, *settings_);
        stamp->setObjectName(stampName);
        qApp->installEventFilter(stamp);
    }
    const int64_t minutes = std::max<int64_t>(settings_->AutoSave, 0);
    tmrAutoSave_.SetInterval(
        static_cast<unsigned>(std::min<int64_t>(minutes * 60000, std::numeric_limits<unsigned>::max())));
    tmrAutoSave_.SetEnabled(minutes > 0);
}

void TfrmOrrelin::tmrAutoSaveTimer()
{
    tmrAutoSave_.SetEnabled(false);
    const uint32_t sinceKey = static_cast<uint32_t>(win::GetTickCount()) - static_cast<uint32_t>(tmrAutoSave_.Tag);
    const auto replacing = [this] {
        for (int i = 0; i < pages_->PageCount(); ++i)
            if (const TfraPage* page = pages_->GetPage(i); page && page->Replacing())
                return true;
        return false;
    };
    if (sinceKey <= kQuietMs) {
        tmrAutoSave_.SetInterval(kQuietMs);
    } else if (pages_ && replacing()) {
        // A replace works on a notebook or waits for an answer: it is saved once the replace ends.
        tmrAutoSave_.SetInterval(kReplaceWaitMs);
    } else {
        try {
            AutoSaveAll();
        } catch (const std::exception& e) {
            vcl::ShowException(e);
        }
        StartAutoSave();
        return;
    }
    tmrAutoSave_.SetEnabled(tmrAutoSave_.Interval() != 0);
}

void TfrmOrrelin::AutoSaveAll()
{
    // Not while keystrokes are recorded, as the save-all command.
    if (!pages_ || !pages_->AllowChange())
        return;
    for (int i = 0; i < pages_->PageCount(); ++i) {
        TfraPage* page = pages_->GetPage(i);
        if (!page || !SaveAllWants(*page))
            continue;
        // An auto-save opens no dialog and asks nothing: a notebook that has no file yet, or whose
        // save would ask first, waits for the user's own save.
        const std::string& file = page->FileName;
        if (file.empty() || page->SaveProhibited || page->GetState(TfraPage::kStateReadOnly) ||
            (page->Version >> 8) == 2 || page->Version > kNoteFileVersion || ClearingReadOnlyHelps(file))
            continue;
        // Nor does it write over what another program wrote there; the user is told once.
        if (page->FileChangedOnDisk()) {
            if (!page->AutoSaveToldFileChanged()) {
                page->SetAutoSaveToldFileChanged();
                const std::string text =
                    win::PathExists(file)
                        ? "ファイル \""_sj + file + "\" は他のプログラムによって更新されています。\r\n"
                              "自動保存では上書きしません。上書きするときは「上書き保存」で保存してください。"_sj
                        : "ファイル \""_sj + file + "\" が見つかりません。\r\n"
                              "自動保存では書き込みません。保存するときは「上書き保存」か「名前を付けて保存」で保存してください。"_sj;
                vcl::MessageDlg(text, vcl::mtWarning, {vcl::mbOK});
            }
            continue;
        }
        if (!SavePage(i, false))
            return;
    }
}

} // namespace orrelin
