// Opening notebooks: what to open ("file?node,start,length"), the Open dialog, the recent
// lists, the tab list, and the notebooks of the last exit.
#include "app/MainForm.h"
#include "app/OpenTarget.h"
#include "app/OpenNotebookDialog.h"
#include "app/WikiFiles.h"
#include "editors/TextEditor.h"
#include "myVCL/LastNodeList.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QDir>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

// Notebooks saved by a later format than this one may carry what a save here drops.
constexpr int kNewestKnownVersion = 787;

// 35 characters, one for each tab in order: tab 0 gets "1", tab 9 gets "A". The user,
// pmnPagesPopup, wraps round, so tab 35 gets "1" again.
constexpr std::string_view kTabAccelerators = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kFavoDirAccelerators = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Menu images of the recent entries: a document for a file, a folder for a folder.
constexpr int kFileImage = 11;
constexpr int kFolderImage = 9;

// `name` made absolute against `folder` (the current folder when empty), "." and ".." resolved.
std::string ExpandIn(const std::string& folder, const std::string& name)
{
    // A leading "/" marks a name as absolute, and the folder is then ignored. With folder
    // "/home/notes", "../b.qon" becomes "/home/b.qon".
    return folder.empty() || name.empty() || name.front() == '/'
               ? vcl::ExpandFileName(name)
               : vcl::ExpandFileName(vcl::IncludeTrailingPathDelimiter(folder) + name);
}

// The editor control of the tab can take the keyboard focus.
bool CanFocus(const QWidget* control)
{
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

} // namespace

void TfrmOrrelin::CreateOpenMenus()
{
    // ファイル > 開き直す follows the open commands: its folder submenu, then the recent files
    // after a separator, which the file list keeps only while it has entries.
    vcl::TActionClient* reopen = nullptr;
    // Both pointers stay null when the menu bar has no ファイル menu, and the lists further down are
    // then built on null.
    vcl::TActionClient* folders = nullptr;
    if (vcl::TActionClient* file = T_MainActions::FindMenu(ammBar_->ActionClient(), "ファイル(&F)")) {
        const vcl::TAction* openDrop = &(*actions_)["acFileOpenDrop"];
        // Falls back to the last item when the drop-down action is not in the menu. Of 6 items
        // with the action at 2, the new one is inserted at 3; without the action it goes to 6, the
        // end.
        int after = file->Items().Count() - 1;
        for (int i = 0; i < file->Items().Count(); ++i)
            if (file->Items()[i]->Action() == openDrop)
                after = i;
        reopen = file->Items().Insert(after + 1);
        reopen->SetCaption("開き直す(&R)"_sj);
        folders = reopen->Items().Add();
        folders->SetCaption("ディレクトリ(&D)"_sj);
        reopen->Items().Add()->SetCaption("-");
    }
    fileMru_ = std::make_unique<T_ActionMru>(reopen);
    menuFavoDirMru_ = std::make_unique<T_ActionMru>(folders);
    menuRecentDirMru_ = std::make_unique<T_ActionMru>(folders);
    pmnDir_.Name = "pmnDir";
    pmnDir_.SetImages(&imlMenu_);

    fileMru_->ImageIndex = kFileImage;
    fileMru_->OnClick = [this](vcl::TObject* sender) { RecentFileClick(sender); };
    for (T_ActionMru* list : {fileMru_.get(), menuFavoDirMru_.get(), menuRecentDirMru_.get()})
        list->ActionList().SetImages(&imlMenu_);
    // The casts bring the lists to one pointer type, which a braced list in a range-based for
    // needs. Two of them live in the ファイル menu and two in the drop-down of the Open button, and
    // all of them open the dialog in the folder clicked.
    for (T_CustomMru* list : {static_cast<T_CustomMru*>(menuFavoDirMru_.get()), static_cast<T_CustomMru*>(menuRecentDirMru_.get()),
                              static_cast<T_CustomMru*>(&popupFavoDirMru_), static_cast<T_CustomMru*>(&popupRecentDirMru_)}) {
        list->ImageIndex = kFolderImage;
        list->OnClick = [this](vcl::TObject* sender) { RecentDirClick(sender); };
    }
    for (T_CustomMru* list : {static_cast<T_CustomMru*>(menuFavoDirMru_.get()), static_cast<T_CustomMru*>(&popupFavoDirMru_)})
        list->Accelerators = kFavoDirAccelerators;
    // The recent folders follow the favourite ones in both places.
    menuRecentDirMru_->SetPrecedingMru(menuFavoDirMru_.get());
    popupRecentDirMru_.SetPrecedingMru(&popupFavoDirMru_);
    fileMru_->Rebuild();
    toolButtons_->AddDropDownAction(&(*actions_)["acFileOpen"], &pmnDir_);
}

void TfrmOrrelin::CreateOpenLists()
{
    fileTabMru_.OnClick = [this](vcl::TObject* sender) { FileTabListClick(sender); };

    pmnPages_.Name = "pmnPages";
    pmnPages_.SetImages(&imlMenu_);
    auto page = std::make_unique<vcl::TMenuItem>("ページ(&P)"_sj);
    page->Name = "pmnPagesPage";
    // The menu takes over the item; pmnPagesPage_ keeps just the pointer that Add hands back, for
    // pmnPagesPopup to refill.
    pmnPagesPage_ = pmnPages_.Items().Add(std::move(page));
    pmnPages_.Items().OnPopup = [this](vcl::TObject* sender) { pmnPagesPopup(sender); };
    if (pages_)
        pages_->SetPopupMenu(pmnPages_.Menu());
}

void TfrmOrrelin::PreloadStartFile(const std::string& folder, const std::string& target)
{
    // The notebook OpenFileSpecIn opens for `target` while no notebook is open yet.
    const std::string file =
        ResolveFileSpec(target, false, [&folder](const std::string& name) {
            return win::FileExists(ExpandIn(folder, name));
        }).File;
    // These steps have to match OpenFileSpecIn: the same resolving, the same refusal of backup
    // files and the same expansion against the folder. If one side changes alone, the file
    // preloaded is no longer the one opened.
    if (pages_ && !file.empty() && !IsBackupFileName(file))
        pages_->PreloadFile(ExpandIn(folder, file));
}

void TfrmOrrelin::OpenFileSpec(const std::string& target, bool readOnly, bool onlyIfExists, bool wholeName)
{
    if (!pages_)
        return;
    // Relative names are the active notebook's neighbours; its folder becomes the current one.
    std::string folder;
    // Without an active notebook that has a file, folder stays empty and relative names are taken
    // from the current folder as it is.
    if (const TfraPage* active = ActivePage(); active && !active->FileName.empty()) {
        folder = vcl::ExtractFileDir(active->FileName);
        QDir::setCurrent(win::SjisToQString(folder));
    }
    OpenFileSpecIn(folder, target, readOnly, onlyIfExists, wholeName);
}

// The folder is fixed for the whole list. Through OpenFileSpec, each notebook opened would become
// the active one, and the next relative name would be looked up beside it.
void TfrmOrrelin::OpenParams(const std::string& folder, const std::vector<std::string>& targets)
{
    for (const std::string& target : targets)
        OpenFileSpecIn(folder, target, false, false, false);
}

void TfrmOrrelin::OpenFileSpecIn(const std::string& folder, const std::string& target, bool readOnly, bool onlyIfExists,
                                 bool wholeName)
{
    if (!pages_)
        return;
    const auto exists = [&folder](const std::string& name) { return win::FileExists(ExpandIn(folder, name)); };
    // file and reference are local copies, which the steps below change until they say what to
    // open and which node to show.
    auto [file, reference] = ResolveFileSpec(target, wholeName, exists);
    // A "?" that split off a file nobody has: the text named no notebook, and no other file is
    // opened (nor made) in its place.
    const bool split = !file.empty() && file != target;
    // For example, "memo.qon?Ideas" split into "memo.qon" and "Ideas" stops here if memo.qon does
    // not exist, and the message shows the whole text. An unsplit name that does not exist goes on
    // to OpenFile, unless onlyIfExists is set.
    if (split && !onlyIfExists && !exists(file)) {
        vcl::MessageDlg(vcl::Format("ファイル \"%s\" が見つかりません。"_sj, {target}), vcl::mtError, {vcl::mbOK});
        return;
    }
    // A bare text that is no file but matches a node of the active notebook is a jump inside that
    // notebook. Clearing file skips the opening and the recent lists. As the file check comes
    // first, an existing file wins over a node of the same name.
    if (reference.empty() && ActivePage() && !exists(target) && ActivePage()->Tree()->FindNode(target, nullptr, true)) {
        reference = target;
        file.clear();
    }
    if (IsBackupFileName(file)) {
        vcl::MessageDlg("バックアップファイルは編集できません。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }

    if (!file.empty()) {
        file = ExpandIn(folder, file);
        if (!onlyIfExists || win::FileExists(file)) {
            BeginBusy("読込中..."_sj);
            int opened = 0;
            try {
                opened = pages_->OpenFile(file, readOnly, false);
            } catch (const std::exception& e) {
                // The busy state ends before the message box opens, so that it does not last while
                // the user reads.
                EndBusy({});
                vcl::ShowException(e);
                return;
            }
            EndBusy({});
            // A negative result ends the command here, before the selection or the recent lists
            // are touched.
            if (opened < 0)
                return;
        }
    }

    // Asked for again, because opening a file may have changed the active page.
    TfraPage* page = ActivePage();
    if (!page)
        return;
    T_TreeViewEx& tree = *page->Tree();
    if (tree.isVisible())
        tree.setFocus();
    T_TreeNode* node = nullptr;
    // -1 means no range was given; the caret is moved only when both values have been set.
    int64_t start = -1;
    int64_t length = -1;
    if (!reference.empty()) {
        // The whole reference is tried as a node first, so that a title with commas still works.
        // "Budget,2,3" finds a node of that very name if there is one; otherwise it is split into
        // node "Budget", start 2 and length 3.
        node = tree.FindNode(reference, nullptr, true);
        if (!node) {
            if (const std::optional<R_NodeRange> range = SplitNodeRange(reference)) {
                start = range->Start;
                length = range->Length;
                node = tree.FindNode(range->Reference, nullptr, true);
            }
        }
    } else if (settings_->SysOptions.Contains(TSysOption::eSYS_KEEPNODE) && tree.Selected()) {
        // With no node asked for, the option leaves the tree's own selection in place; otherwise
        // the first node is shown. A reference that was given but not found leaves node null, and
        // the selection is not changed.
        node = T_TreeViewEx::AsNode(tree.Selected());
    } else if (tree.Items().Count() > 0) {
        node = T_TreeViewEx::AsNode(tree.Items().Item(0));
    }

    if (node) {
        page->ShowNode(node, false);
        tree.MakeVisible(node);
        T_NoteSheet* sheet = ActiveNoteSheet();
        // The range counts within this node's text, so it is applied only if the active sheet
        // really shows the node and its control can take the focus. Otherwise the focus stays
        // where it is.
        if (start != -1 && length != -1 && sheet && sheet->Node() == node && CanFocus(sheet->GetEditorControl())) {
            sheet->GetEditorControl()->setFocus();
            sheet->SetInt(T_NoteSheet::kIntSelStart, start);
            sheet->SetInt(T_NoteSheet::kIntSelLength, length);
            // The sheet's control need not be a text editor, so GetEditor may return null; the
            // selection is then set without scrolling.
            if (T_TextEditor* editor = sheet->GetEditor())
                editor->ScrollCaret(T_ScrollMode::IntoView);
        }
    }

    // A jump within the active notebook opened no file, so there is nothing to add to the recent
    // lists.
    if (file.empty())
        return;
    fileMru_->Add(file);
    const std::string fileFolder = vcl::ExtractFileDir(file);
    settings_->InitialDir = fileFolder;
    // The menu and the drop-down each keep a list of recent folders, so an entry has to go into
    // both or they drift apart.
    menuRecentDirMru_->Add(fileFolder);
    popupRecentDirMru_.Add(fileFolder);
    // The version holds its major number in the second byte and its minor number in the lowest.
    // 788, the first value to bring the warning, is 3 * 256 + 20 and shows as "ver 3.20". A
    // notebook marked ReadOnlyFile gets no warning.
    if (page->Version > kNewestKnownVersion && !page->ReadOnlyFile) {
        vcl::MessageDlg(vcl::Format("ver %d.%d 以降で保存されたファイルです。\r\n保存すると管理情報の一部が失われる可能性があります。"_sj,
                                    {(page->Version >> 8) & 0xFF, page->Version & 0xFF}),
                        vcl::mtWarning, {vcl::mbOK});
    }
}

bool TfrmOrrelin::OpenFileDialog(const std::string& folder)
{
    const std::string standard = "ノートファイル(*.qon)|*.qon|すべてのファイル(*.*)|*.*"_sj;
    const std::string& user = settings_->UserFilter;
    // The user's filter goes in front of the standard ones: "*.txt" gives "ユーザー定義(*.txt)|*.txt|"
    // followed by the standard text. This moves the standard entries down by one place.
    const std::string filter =
        user.empty() ? standard : vcl::Format("ユーザー定義(%s)|%s|%s"_sj, {user, user, standard});
    std::string initialDir = folder;
    // With no folder given, the dialog starts in the first entry of the recent folders, if there
    // is one.
    if (initialDir.empty() && menuRecentDirMru_->GetCount() > 0)
        initialDir = menuRecentDirMru_->Entries()[0]->Value;
    TOpenNotebookDialog dialog(this, filter, settings_->DefaultExt2, settings_->FilterIndex, initialDir);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return false;
    settings_->FilterIndex = dialog.FilterIndex();
    repaint();
    for (const std::string& file : dialog.FileNames()) {
        repaint();
        // wholeName is set because these are real file names from the dialog: a "?" in one belongs
        // to the name and does not start a node reference.
        OpenFileSpec(file, false, false, true);
    }
    // True means that files were chosen; whether each of them could be opened is not reported.
    return true;
}

void TfrmOrrelin::RecentFileClick(vcl::TObject* sender) { OpenFileSpec(HintOf(sender), false, false); }

void TfrmOrrelin::RecentDirClick(vcl::TObject* sender) { OpenFileDialog(HintOf(sender)); }

void TfrmOrrelin::FileTabListClick(vcl::TObject* sender)
{
    // The list is shown both as actions and as menu items. An action's position is its index in
    // the action list; a menu item's is counted from the first entry of the list, so MenuIndex 5
    // with FirstIndex 3 is tab 2. Another sender leaves -1, which the range check below turns
    // away.
    int position = -1;
    if (const auto* action = dynamic_cast<const vcl::TAction*>(sender))
        position = fileTabMru_.ActionList().IndexOf(action);
    else if (const auto* item = dynamic_cast<const vcl::TMenuItem*>(sender))
        position = item->MenuIndex() - fileTabMru_.FirstIndex();
    if (pages_ && position >= 0 && position < pages_->PageCount())
        pages_->SetActivePageIndex(position);
}

void TfrmOrrelin::PageListMenuClick(vcl::TObject* sender)
{
    const auto* item = dynamic_cast<const vcl::TMenuItem*>(sender);
    // The item's place in the menu is taken as the page index. That holds because pmnPagesPopup
    // adds exactly one item per page, in page order.
    const int position = item ? item->MenuIndex() : -1;
    if (pages_ && position >= 0 && position < pages_->PageCount())
        pages_->SetActivePageIndex(position);
}

void TfrmOrrelin::pmnPagesPopup(vcl::TObject*)
{
    if (!pmnPagesPage_ || !pages_)
        return;
    // The items are made anew at each popup, so closed, moved or renamed pages leave no old
    // entries behind.
    pmnPagesPage_->Clear();
    const int active = pages_->GetActivePageIndex();
    for (int i = 0; i < pages_->PageCount(); ++i) {
        const TfraPage* page = pages_->GetPage(i);
        // A missing page still gets an item, with an empty name. Skipping it would shift the later
        // items against the page indexes that PageListMenuClick relies on.
        const std::string name = !page ? std::string() : !page->FileName.empty() ? page->FileName : page->GetCaption(0);
        auto item = std::make_unique<vcl::TMenuItem>(
            vcl::Format("&%s %s", {std::string(1, kTabAccelerators[static_cast<size_t>(i) % kTabAccelerators.size()]), name}));
        // Manual, so that the menu does not replace the accelerators set in the captions with its
        // own.
        item->SetAutoHotkeys(vcl::TMenuItemAutoFlag::maManual);
        item->SetRadioItem(true);
        item->SetChecked(i == active);
        item->OnClick = [this](vcl::TObject* sender) { PageListMenuClick(sender); };
        pmnPagesPage_->Add(std::move(item));
    }
}

// With onlyIfExists set, a link to a notebook that does not exist brings neither the not-found
// message nor a call of OpenFile.
void TfrmOrrelin::PageOpenLink(const std::string& target) { OpenFileSpec(target, false, true); }

void TfrmOrrelin::WMLoadExit()
{
    if (!pages_)
        return;
    if (ActivePage()) {
        // Yes closes the open pages first, and a close that does not go through ends the command.
        // No keeps them and opens the last session beside them. Cancel does nothing.
        const int answer = vcl::MessageDlg("オープン中のファイルを閉じますか？"_sj, vcl::mtConfirmation, vcl::mbYesNoCancel);
        if (answer == vcl::mrCancel)
            return;
        if (answer == vcl::mrYes && !ClosePages(kCloseAll, false))
            return;
    }
    // Counted after the closing and before the restoring: with 2 pages kept, the restored ones are
    // taken to start at index 2, and SelectLastNodes leaves pages 0 and 1 alone.
    const int firstPage = pages_->PageCount();
    BeginBusy("読み込み中..."_sj);
    try {
        pages_->RestoreSession(settings_->FilesExit);
    } catch (const std::exception& e) {
        EndBusy({});
        vcl::ShowException(e);
        return;
    }
    EndBusy({});
    SelectLastNodes(firstPage);
}

// The notebooks reopened from page `firstPage` on show the node each showed last, where the tabs
// of the session left another one selected.
void TfrmOrrelin::SelectLastNodes(int firstPage)
{
    T_LastNodeList lastNodes;
    lastNodes.SetText(settings_->LastNode);
    for (int i = firstPage; i < pages_->PageCount(); ++i) {
        TfraPage* page = pages_->GetPage(i);
        if (!page || page->FileName.empty())
            continue;
        // The file name is the key to the saved entry, which is why pages without one are passed
        // over above.
        const int entry = lastNodes.IndexOfFile(page->FileName);
        if (entry < 0)
            continue;
        T_TreeViewEx& tree = *page->Tree();
        const int index = lastNodes.GetItem(entry)->NodeIndex;
        // The saved index may no longer fit if the notebook has lost nodes since; the page then
        // keeps the selection it has.
        if (index < 0 || index >= tree.Items().Count())
            continue;
        T_TreeNode* node = T_TreeViewEx::AsNode(tree.Items().Item(index));
        if (tree.Selected() != node)
            page->ShowNode(node, false);
        // Runs also when the node was selected already, since a selected node may still lie
        // outside the visible part of the tree.
        tree.MakeVisible(node);
    }
}

// The call below needs its namespace: a bare WriteWikiFiles would find this member, which takes no
// argument.
void TfrmOrrelin::WriteWikiFiles()
{
    // The settings folder is the user's own; the program's folder may not be writable.
    orrelin::WriteWikiFiles(vcl::ExtractFileDir(settings_->FileName()));
}

} // namespace orrelin
