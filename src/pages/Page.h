#pragma once
// One open notebook (TfraPage): its node tree, its node list and its strip of node tabs, kept in
// step with each other; the notebook-level settings stored in the file's header; the file name
// and the modified, read-only and save-prohibited states; loading and saving the notebook file.
//
// The frame itself lives in Page.cpp, loading and saving in PageFile.cpp, the reactions to tree,
// list and tab notices in PageEvents.cpp.

#include "myVCL/Types.h"
#include "pages/NotePage.h"
#include "pages/NotebookFile.h"
#include "pages/NotebookTrust.h"
#include "pages/PageTextCommands.h"
#include "platform/win/FileLock.h"
#include "storage/Files.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QToolButton;
class QLabel;

namespace vcl {
class TCustomImageList;
class TListItem;
class TStringList;
class TTimer;
}  // namespace vcl

namespace web {
struct R_WebContent;
}

namespace orrelin {

class T_IniFile;
class T_LinkActions;
class T_ListInit;
class T_NodeListView;
class T_NoteControl;
class T_NoteSheet;
class T_PreloadedNotebook;
class T_FolderNotification;
class T_QonProtocolFactory;
class T_TreeNode;
class T_TreeViewEx;
struct T_PageAttachState;
struct R_EditStamp;

// The notebook properties the header of the file keeps; the properties dialog edits them in place.
// What the node-title dialog shows and gives back when a title is edited there.
struct R_TitleEdit {
    std::string FirstLine;  // line 0 of the node's text, tabs made blanks
    std::string NodeText;   // the node's title as it was
    std::string Selection;  // the active tab's selected text
    std::string Title;      // in: the title; out: the edited title
    bool Continue = false;  // out: make the next sibling and edit its title too
};

// What the zoom dialog of the node-tab menu is given: the remembered zoom (the BrowserZoom
// setting), the zoom of the active tab's browser pane, and the notice of each choice made while
// the dialog is open, so that the pane follows at once.
struct R_ZoomEdit {
    std::string Setting;
    std::string PaneZoom;
    std::function<void(const std::string& zoom)> OnChange;
};

struct R_FileProp {
    uint8_t IconMenuVisible = 0xFF;        // bit i: icon menu item i+1 is shown
    std::array<std::string, 8> IconNames;  // captions of the icon menu items
    uint8_t NewEditor = 0;                 // 0 by eSYS_DEFAULT_RTF, 1 rich text, 2 plain text
    uint8_t MarkSave = 0;                  // 0 by eSYS_SAVE_MARK, 1 always, 2 never
    bool NotifyLimitOut = false;           // report overdue nodes after loading
    bool NotifyLimitToday = false;         // report nodes due today after loading
    uint8_t VisibleDateEx = 0;             // 0 by eSYS_VISIBLEDATE, 1 hidden, 2 shown
    uint8_t VisibleListEx = 0;             // 0 by eSYS_VISIBLELIST, 1 hidden, 2..15 a list mode
};

// What the node list shows once a notebook is loaded, by the notebook's VisibleListEx: hidden or
// shown, in which list mode (0 siblings, 2 overdue, 3 due today, 5 by icon, 6 marked, 7 checked,
// 8 with attachments), for which icon image, over the whole tree or the selected subtree.
struct R_ListAtLoad {
    bool Visible = false;
    int Mode = 0;
    int Icon = -1;
    bool WholeTree = false;
};
R_ListAtLoad ListAtLoad(uint8_t visibleListEx, const TSysOptions& options, bool listModeRoot);

// The kind of new nodes by the notebook's NewEditor (0 by eSYS_DEFAULT_RTF, 1 rich, 2 plain).
uint8_t DocTypeFor(uint8_t newEditor, const TSysOptions& options);

class TfraPage : public QWidget, public T_NotePage {
    Q_OBJECT

public:
    // State indexes of GetState/SetState.
    enum : int {
        kStateModified = 2,
        kStateReadOnly = 3,
        kStateTreeVisible = 4,
        kStateRichWordWrap = 6,
        kStateSaveProhibited = 7,
        kStateTreeTop = 9,
        kStateListVisible = 10,
    };
    // Size indexes of GetSize/SetSize.
    enum : int { kSizeTreeWidth = 5, kSizeTreeHeight = 8, kSizeListHeight = 11 };

    // `settings` outlives the page; the page reads its view settings and writes BrowserZoom.
    TfraPage(T_IniFile& settings, QWidget* parent = nullptr);
    ~TfraPage() override;

    // Empties the list, closes every node tab but the active one and resets the tree to a
    // single root "ルート".
    void Clear();

    // State and sizes by index -------------------------------------------------------------------
    bool GetState(int index) const;
    void SetState(int index, bool value);
    int GetSize(int index) const;
    void SetSize(int index, int value);
    // 0: the tab caption with "&&" turned back into "&"; other indexes give "".
    std::string GetCaption(int index) const;
    // The name an untitled notebook goes by: "(無題 n)", without the tab's modified mark.
    std::string UntitledName() const;

    // Settings pushed in by the file-tab control -------------------------------------------------
    // 1 plain-editor menu, 2 rich-editor menu, 3 tree menu, 4 attachment-list menu, 5 node-list
    // row menu.
    void SetPopupMenu(int index, QMenu* menu);
    void SetSysOptions(const TSysOptions& options);
    const TSysOptions& SysOptions() const noexcept { return sysOptions_; }
    void SetTempFolder(const std::string& folder);
    void SetTreeImages(vcl::TCustomImageList* images);
    vcl::TCustomImageList* GetTreeImages() const;

    R_FileProp* GetFileProp() { return &fileProp_; }
    // The index of the page's tab sheet in the file-tab control; -1 outside one.
    int GetPageIndex() const;
    // The page's own folder for attachment work files; raises vcl::Exception while it has none.
    const std::string& GetWorkFolder() const;
    std::string GetWorkDir() const;

    // Modification --------------------------------------------------------------------------------
    bool Modified() const noexcept { return modified_; }
    void MarkModified();
    void LockModified();
    // Releasing a lock that is not held raises std::logic_error.
    void UnlockModified();
    int ModifyLockCount() const noexcept { return modifyLock_; }
    void UpdateCaption();

    // A replace at work (T_ReplaceHold) ------------------------------------------------------------
    // While a replace works on this notebook or asks about it, a save writes the node of the tab
    // it works in as the node's body holds it (the text before the replace), and the notebook
    // stays marked modified after the save, since that tab shows another text; an auto-save
    // waits until no replace holds the notebook.
    bool Replacing() const noexcept { return replaceHolds_ > 0; }
    // The saves of this notebook that succeeded: a replace that puts its node back after a save
    // came in between knows that the file holds what the tab shows again.
    int SaveCount() const noexcept { return saveCount_; }

    // A message box centred over the main window (MessageDlgCentered); the platform's type,
    // button and result values.
    int ShowMessageDlg(const std::string& text, int dialogType, int buttons);

    // Loading and saving (PageFile.cpp) -----------------------------------------------------------
    // False only when the user gave no password; raises vcl::Exception for a file in no known
    // format and for a name that is no regular file (a folder, a device), naming the file. A
    // name that does not exist starts a new notebook. A new page takes the nodes of `preloaded`
    // (a read of the same file, T_NotebookPreload) instead of reading the file.
    bool LoadFile(const std::string& fileName, T_PreloadedNotebook* preloaded = nullptr);
    // The title of every notebook's root node.
    static const std::string& RootTitle();
    // An empty name saves under FileName; a count outside 1..9 makes no backup; an empty folder
    // keeps backups beside the notebook. Raises vcl::Exception naming the failed step; the file
    // on disk is then the previous one.
    void SaveFile(const std::string& fileName, int backupCount, const std::string& backupFolder);
    // Trusts this notebook from now on, recording the content of its file (a notebook not yet
    // saved is recorded by its first save); raises vcl::Exception when the file cannot be read.
    void AllowNotebook();
    // No longer trusts this notebook.
    void WithdrawTrust();
    // The user allows the notebook (the browser pane's bar, the File menu) or no longer trusts
    // it; the pages shown show again with or without their scripts. A failure is reported to
    // the user.
    void ChangeTrust(bool trusted);
    std::string RotateBackups(int count, const std::string& folder);
    void StoreNodeStates();
    void RestoreLayout();
    int LoadTemplate(const std::string& fileName, bool rootOnly);
    // Holds the file open for its attachments, and with eSYS_SHAREOPEN takes its lock
    // (win::FileLock), which keeps other copies of the program from writing it; when another
    // copy holds the lock, InUseElsewhere turns true.
    void OpenShareLock();
    void RecordFileStamp();
    // The file on disk is no longer the one last loaded or saved (another program wrote it).
    bool FileChangedOnDisk() const;
    // Whether the user has been told that an auto-save passes over this notebook because its
    // file changed on disk; forgotten when the page records its file anew (a load, a save, the
    // user's word to overwrite).
    bool AutoSaveToldFileChanged() const noexcept { return autoSaveToldFileChanged_; }
    void SetAutoSaveToldFileChanged() noexcept { autoSaveToldFileChanged_ = true; }
    // The last load found the file held by another copy of the program (its lock), and opened
    // it read-only as a file that cannot be written.
    bool InUseElsewhere() const noexcept { return inUseElsewhere_; }
    // Writes the current node's subtree (the whole tree with options.FromRoot) as hierarchical
    // text to options.FileName, after the node tabs have stored their texts. False when
    // cancelled through ExportCancelToken; file and format errors raise vcl::Exception.
    bool ExportNodes(const R_Export& options);
    // Adds the nodes of options.FileName as new top-level nodes, then selects the first node and
    // marks the page modified (also when the import raises). Nothing happens when the file does
    // not exist. False when cancelled or the file is missing.
    bool ImportFile(const R_Export& options);

    // Attachments (PageAttach.cpp) ---------------------------------------------------------------
    // Attaches `fileName` to the node of tab `tabIndex` (-1: the active tab); an empty name asks
    // for files through OnChooseAttachFiles. A file that does not exist is passed over.
    void AttachFile(const std::string& fileName, int tabIndex = -1);
    // The selected attachments of the active tab opened for reading (false, false), copied out
    // for editing (true, false), or the focused one for editing in a program the user chooses
    // (true, true).
    void OpenAttachments(bool edit, bool chosen);
    void OpenSelectedAttachments();
    void DeleteAttachments();
    // Attachment `index` of the active tab's node. The name must be a bare file name.
    void RenameAttachment(int index, const std::string& name);
    void SaveAttachmentAs(int index, const std::string& fileName);
    // Writes attachment `index` of `node` into `fileName`, replaced in one step.
    void WriteAttachment(T_TreeNode* node, int index, const std::string& fileName);
    // Appends the bytes of attachment `index` of `node` to `out`.
    void AttachmentToStream(T_TreeNode* node, int index, std::string& out);
    // What a page of the notebook is served for attachment `index` of `node`: its edit copy or
    // work file, or its place in the notebook file, each read as it is sent. What lies in the
    // file is served as the load read it; nothing when the file cannot give that.
    std::optional<web::R_WebContent> ServedAttachment(T_TreeNode* node, int index);
    // A work-file number (0 to 0xFFF) whose work file does not exist in this page's work folder.
    int32_t NewAttachmentNumber();
    // Changed edit copies of `node` become work files; `reset` counts them unchanged again.
    void TakeBackEditCopies(T_TreeNode* node, bool reset);
    // Marks the attachments of every tab whose edit copy changed.
    void ScanEditCopies();
    // The selected attachments of the active tab written into the temporary folder for a drag
    // out; false (after telling the user) when one could not be written.
    bool WriteDragFiles();
    void GetDragFiles(vcl::TStringList& files) const;
    // Made at the first edit of an attachment; nullptr before.
    T_FolderNotification* AttachWatcher() const;
    vcl::TTimer* AttachWatchTimer() const;

    // Opening a file in another program, with a verb ("open", "edit" or the settings' action);
    // false when it failed. The default hands the path, as one argument, to the desktop's opener.
    std::function<bool(const std::string& path, const std::string& verb)> OnShellOpen;
    // Editing a file in a program the user chooses; false when it failed or was cancelled.
    // Unbound: not available.
    std::function<bool(const std::string& path)> OnOpenWith;
    // The open dialog "添付ファイルの選択" of the main window: false on Cancel, else the chosen
    // files in the dialog's order.
    std::function<bool(TfraPage*, std::vector<std::string>& files)> OnChooseAttachFiles;
    // The save dialog offered for an attachment the desktop's opener could run (`name` its
    // display name): false on Cancel, else the file to write. Unbound: only opening it as a
    // file is offered.
    std::function<bool(TfraPage*, const std::string& name, std::string& fileName)> OnChooseSaveAttachment;

    // Node text operations (PageTextOps.cpp) ----------------------------------------------------
    // They work on the tree's current node through the node tab that shows it (opened when
    // none does); a node tab or a neighbour missing where one must be raises vcl::Exception
    // ("Assertion failure"). Splits the current node at the caret: the text from there on leaves
    // it for a new first child (`asChild`, and always for the root) or next sibling, which is
    // selected and returned.
    T_TreeNode* SplitNode(bool asChild);
    // Appends the first child (`withChild`) or the next sibling, which must have no children, to
    // the current node and deletes it; its attachments move along; the caret stays at the seam.
    void JoinNode(bool withChild);
    // Every line of `text` becomes a node of `docType` below the selected node, its leading tabs
    // giving the depth (see ReadOutline).
    void AddNodesFromText(const std::string& text, uint8_t docType);
    // The current node's subtree as tab-indented titles on the clipboard.
    void CopyStructure();
    // Empties the bodies below `node` (and its own with `withNode`) and the editors showing
    // them; nothing for a node without children.
    void ClearTexts(T_TreeNode* node, bool withNode);
    // The Edit commands over them: the split and join dialogs, and the question before clearing.
    void SplitNodeCommand();
    void JoinNodeCommand();
    void ClearTextsCommand();

    // Clipping (PageClip.cpp) -------------------------------------------------------------------
    // A new node from the clipboard: a child of the root when the root is current, else the
    // current node's next sibling, titled by the first line of the clipboard's text. Its body is
    // that text (in the ClipEditFormat template when the clip names its page), or with
    // AutoClipIsHtml the clipboard's HTML as an "html" node. Nothing happens without a current
    // node or without text; a read-only notebook is refused with a message.
    void ClipToNode();

    // Views kept in step (PageEvents.cpp) -------------------------------------------------------
    void ShowNode(T_TreeNode* node, bool lock);
    void OpenLocked();
    void CollapseOthers();
    void ExchangeTreeWidth();

    // Node list (PageNodeList.cpp) -------------------------------------------------------------
    // Fills the node list in `mode` (T_NodeListView's list modes) over the whole tree or the
    // selected node's subtree, for the icon image `icon` in the icon mode, and shows it. The
    // given-nodes mode keeps the rows a node search put in.
    void ShowList(int mode, bool wholeTree, int icon);
    // The command offered in the node list's header menu below its columns (the column dialog).
    void SetListColumnAction(QAction* action);
    // The column dialog over the node list; on OK the list takes the layout, and with its default
    // box ticked ListSettings (when bound) keeps it for new lists. True on OK.
    bool EditListColumns();
    // The list settings of new pages (bound by the file-tab control); nullptr: none.
    T_ListInit* ListSettings = nullptr;
    // The column dialog (bound by tests); unbound: the dialog itself through the prompter.
    std::function<std::optional<R_ColumnChoice>(const std::string& layout)> OnColumnDetail;

    // T_NotePage --------------------------------------------------------------------------------
    bool TreeReadOnly() const override;
    int MaxEditTabWidth() const override;
    bool MaxEditTabEllipse() const override;
    int EditUndoMax() const override;
    void NotesModified(T_NoteControl& sender) override;
    void FollowLink(T_NoteControl& sender, const std::string& link) override;
    // Made at the first request (PageBrowser.cpp); serves "node:" addresses from this notebook.
    std::shared_ptr<web::TWebContext> WebContext() override;
    std::string BrowserNotice() const override { return browserNotice_; }
    // Where the requests of this notebook's browser panes are traced (bound by the file-tab
    // control); nullptr: nowhere.
    T_QonProtocolFactory* ProtocolFactory = nullptr;

    // Public state --------------------------------------------------------------------------------
    std::string FileName;  // full path; empty for an untitled page
    int UntitledNumber = 0;
    int Version = kNoteFileVersion;
    int AttachCount = 0;
    bool SaveProhibited = false;
    bool ReadOnlyFile = false;
    bool MovedToBackup = false;
    // The next save makes no backup of the file as it is: the user, setting a password, chose
    // to keep no copy of the text before it.
    bool WithholdBackup = false;
    // Whether the user trusts this notebook (NotebookTrust.h): a new one is, an opened one when
    // the record holds its content. A save keeps it as it is; AllowNotebook and WithdrawTrust
    // change it.
    bool Trusted = true;
    std::string Password;      // verifier text; empty: not enciphered
    std::string PasswordHint;
    std::string AttachEditAction, AttachEditFileSuffix, AttachOpenAction, AttachOpenFileSuffix;

    T_TreeViewEx* Tree() const noexcept { return tree_; }
    T_NodeListView* List() const noexcept { return list_; }
    T_NoteControl* Notes() const noexcept { return notes_; }

    // Events (bound by the file-tab control) ------------------------------------------------------
    std::function<void(TfraPage*)> OnBrowserChange;
    std::function<void(TfraPage*, const std::string& text)> OnStatusText;
    std::function<void(TfraPage*)> OnCaretMove;
    std::function<void(TfraPage*)> OnModified;
    std::function<void(TfraPage*, const std::string& link)> OnLink;
    std::function<void(TfraPage*)> OnListResize;
    std::function<void(TfraPage*, T_NoteSheet* sheet)> OnEditorFileName;
    std::function<void(TfraPage*)> OnNoteChange;
    std::function<void(TfraPage*)> OnOverwriteChange;
    TPasswordEvent OnPassword;
    std::function<void(TfraPage*, T_TreeNode* source, T_TreeNode* copy)> OnCopyAttachments;
    std::function<void(TfraPage*)> OnTreeEscape;
    std::function<void(TfraPage*, T_TreeNode* node)> OnNodeDeleted;
    std::function<void(TfraPage*, T_TreeNode* node)> OnNodeChange;
    std::function<void(TfraPage*)> OnTreeResize;
    // Progress of ExportNodes and ImportFile (the notebook file's import event), and the token
    // that stops them.
    TExportProgressEvent OnImportEvent;
    const T_CancelToken* ExportCancelToken = nullptr;

    // Where links that leave the notebook go (the desktop, the mail locator); bound by the
    // file-tab control (PageLinks.cpp follows the links). nullptr: such links do nothing.
    T_LinkActions* LinkActions = nullptr;

    // Dialog seams (bound by the main window). The node-title dialog: true on OK; without it,
    // titles are edited in place. The zoom dialog: preset with the setting, then the pane's zoom,
    // gives the chosen zoom or nullopt on Cancel; without it the zoom item does nothing.
    std::function<bool(TfraPage*, R_TitleEdit& edit)> OnEditTitle;
    std::function<std::optional<std::string>(TfraPage*, const R_ZoomEdit& edit)> OnEditZoom;
    // The paste-position dialog's choice "select the inserted node": a node dropped into
    // another then keeps the selection. Unbound: off.
    std::function<bool()> GetSelectInserted;

    // Node dates, progress, icons and marks (PageDates.cpp) ---------------------------------------
    // The popup calendar for the node list's date columns (the main window shows it and answers
    // through CalendarClosed). Unbound: the calendar item does nothing.
    struct R_CalendarRequest {
        QPoint Pos;                 // where the date menu popped up (screen coordinates)
        double Date = 0;            // the date to show (a TDateTime)
        int Tag = 0;                // the node date index to set
    };
    std::function<void(TfraPage*, const R_CalendarRequest&)> OnShowCalendar;
    // Shows the program's popup calendar as `request` asks; its close comes to CalendarClosed.
    void ShowCalendar(const R_CalendarRequest& request);
    // The calendar closed; `ok` false when it was cancelled.
    void CalendarClosed(bool ok, double date, int tag);
    // The date-input dialog with the format history `history` (comma text); on OK the active node
    // tab's selection is replaced by the date it formats. The history as the dialog leaves it, in
    // every case.
    std::string InsertDate(const std::string& history);
    // The node list sets the date menu's kMenuTagProperty to the column it popped up from (4
    // deadline, 5 completed) and pops it up; the progress menu sets the selected rows' progress.
    // Either repaints the list's rows and reloads the date panels of the open tabs.
    QMenu* DateMenu() const noexcept { return pmnDate_; }
    QMenu* ProgressMenu() const noexcept { return pmnProgress_; }
    // Pops up the icon menu for `source` (the tree, the node list or a date panel's icon button).
    // A menu popped up by other means takes the widget under the mouse as its source.
    void PopupIconMenu(QWidget* source, QPoint global);
    void SetNodeIcon(int icon);
    void SetIconOf(int icon, T_TreeNode* node);
    void ToggleChecks();
    void ToggleNodeMark(T_TreeNode* node);
    void ToggleListMarks();
    // Raises vcl::Exception on a read-only page (callers check first).
    void ToggleNodeReadOnly();
    // nullptr, or a 384 x 16 bitmap of 24 images (its top-left pixel the transparent colour);
    // another size leaves the page on the shared tree images.
    void SetUserIcons(const QImage* bitmap);
    // The same from a BMP file image (empty: none), as the notebook file keeps it; the image is
    // kept for saving even when it gives no icons.
    void SetUserIconBitmap(const std::string& bmp);
    const std::string& UserIconBitmap() const noexcept { return userIconBitmap_; }
    // The bitmap the user icons came from; nullptr when the notebook shows none.
    const QImage* UserIconImage() const noexcept { return userIconImage_.get(); }
    const vcl::TCustomImageList* NodeImages() const override;

    // The node tabs' context menu (the main window adds its actions above the page's items).
    QMenu* NotesMenu() const noexcept { return pmnNotes_; }
    QMenu* IconMenu() const noexcept { return pmnIcon_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetShownTreeSize();
    // PageFile.cpp
    int ReadNotebook(const std::string& fileName, T_PreloadedNotebook* preloaded);
    // Tells the user of a body that could not be read from `fileName` after its load.
    T_BodyStore::FinishedHandler BodiesReadHandler(const std::string& fileName);
    int LoadXmlNotebook(const std::string& fileName);
    void ReopenKeptTabs();
    void WMLoadNotice(int dueToday, int overdue);
    void ApplyVisibleListEx();
    void TakeHeader(const T_NoteFile& file);
    void GiveHeader(T_NoteFile& file);
    void TakeReadOnlyState(const std::string& fileName);
    // Tells the user that another copy of the program holds the file open for writing.
    void TellInUseElsewhere(const std::string& fileName);
    void ShowLoadedNode(T_TreeNode* node);
    void RestoreTreePosition();
    void MergeTemplateNode(const T_TreeNode& piece);
    void StoreTabIndexes();
    void AdoptTemplateAttachments(T_TreeNode& top, const std::string& templateFile);

    // PageNodeList.cpp
    void TakeListColumns(const std::string& layout);
    std::string ListColumnText() const;

    // PageEvents.cpp
    void TreeChange(T_TreeNode* node);
    void TreeDeletion(T_TreeNode* node);
    void TreeDeletionsEnd();
    void NodeDropped(bool targetWasExpanded, T_TreeNode* target);
    void TreeEditing(T_TreeNode* node, bool& allow);
    void TreeEdited(T_TreeNode* node, std::string& text);
    void TreeKeyPress(char& key);
    void ListSelectItem(const vcl::TListItem* item);
    void ListKeyPress(char& key);
    void JumpToListHit(const vcl::TListItem* item);
    void NoteChanging();
    void NoteChange();
    void RefreshListRow();
    void WMRenameNode(T_TreeNode* node);
    void WMRefreshList(bool focusEditor);
    void PostRenameNode(T_TreeNode* node);
    void PostRefreshList(bool focusEditor);
    void GetFileNameForTab(std::string& name) const;
    void pmnNotesPopup();
    void FillTabMenu();
    void pmnNotesZoomClick();
    void ZoomChanged(const std::string& zoom);
    bool InTabControl() const;
    QWidget* VisibleEditor() const;

    // PageAttach.cpp
    void BindAttachments();
    void AttachOneFile(T_TreeNode& node, const std::string& path);
    bool OpenAttachmentCopy(T_TreeNode& node, int index, const std::string& path);
    enum class TRunnableAnswer { OpenAsFile, Done, Cancel };
    TRunnableAnswer AskAboutRunnable(const std::string& name, const std::string& path);
    bool OpenAsPlainFile(const std::string& path);
    int EditAttachment(T_NoteSheet& sheet, int index, const std::string& path, int answer, bool several, bool chosen);
    bool EditPathInUse(const T_NoteSheet& sheet, int index, const std::string& path);
    bool OpenInProgram(const std::string& path, const std::string& verb);
    void StartWatcher(const std::string& folder);
    void FolderChanged();
    void RecordEditStamp(R_Attach& attach, const std::optional<R_EditStamp>& stamp);
    bool EditCopyChanged(const R_Attach& attach) const;
    // Whether the edit copy (as stamped) may be taken back; one too large is refused with a message.
    bool EditCopyFits(const R_Attach& attach, const std::optional<R_EditStamp>& copy);
    // Marks the edit copies of the shown nodes changed that differ from their stamps (writes of
    // other programs that no notice told, while the page held the watcher).
    void CheckEditCopies();
    // The attachments of the nodes the node tabs show that have an edit copy out.
    std::vector<R_Attach*> ShownEditCopies() const;
    // `areaStart`: where the load found the area, when the file is the one loaded.
    const T_AttachmentArea& AttachmentArea(int64_t areaStart = -1);
    // What the loaded file's attachment area lacks for the tree's attachments; empty when nothing.
    std::string AttachmentDamage(int64_t areaStart);
    // Makes the page read-only, saving prohibited, and tells why: `problem` in the file.
    void ReportDamage(const std::string& fileName, const std::string& problem);
    // Brings every body into memory before a save to `target` and copies the attachments still in
    // the file from the file as read; returns that copy ("dataFile", empty when none is needed).
    // What cannot be had raises ESaveDeclined: over the page's own file after ReportDamage; under
    // another name when the user does not agree to save without it, which the page then drops.
    std::string HoldForSave(const std::string& target);
    // The attachment area of the file as this page read it, copied into the work folder (empty:
    // there is none); nullopt when the file is no longer as read.
    std::optional<std::string> CopyAttachmentsAsRead();
    // Asks whether to save under `target` without the `lost` parts.
    bool AgreeToSaveWithout(const std::string& target, const std::vector<std::string>& lost, const std::string& reason);
    std::string AttachFolder(const char* sub);
    std::unique_ptr<T_PageAttachState> attach_;

    // PageDates.cpp
    void BindDateMenus();
    void pmnDatesClick(QAction* item);
    void pmnProgressesClick(QAction* item);
    void pmnIconPopup();
    void pmnIconMenuClick(QAction* item);
    void pmnIconCheckClick();
    void SetListDates(int index, const std::string& text);
    std::vector<T_TreeNode*> SelectedListNodes() const;
    bool IconMenuFromList() const;
    void RefreshList();
    void ReloadDatePanels();
    bool iconMenuFromList_ = false;
    QWidget* iconMenuSource_ = nullptr;  // only while PopupIconMenu runs
    std::unique_ptr<QImage> userIconImage_;  // the bitmap the user icons came from

    // Page.cpp
    void BuildLayout();
    void BuildMenus();
    void SetFirstPaneSize(QSplitter* splitter, int size);
    void BindTree();
    void BindList();
    void BindNotes();
    bool TreeAtTop() const;
    int ClientExtent(int index) const;

    T_IniFile& settings_;
    // The record of trusted notebooks, and this notebook's entry in it after a save.
    T_NotebookTrust trust_;
    // The digest of the file as this page last read or wrote it: what trusting it trusts.
    std::string fileDigest_;
    void RecordTrust();
    TSysOptions sysOptions_;
    R_FileProp fileProp_;
    bool modified_ = false;
    int modifyLock_ = 0;
    int syncLock_ = 0;
    // Holds syncLock_ for as long as it lives, exceptions included.
    class SyncLock {
    public:
        explicit SyncLock(TfraPage& page) : page_(page) { ++page_.syncLock_; }
        ~SyncLock() { --page_.syncLock_; }
        SyncLock(const SyncLock&) = delete;
        SyncLock& operator=(const SyncLock&) = delete;

    private:
        TfraPage& page_;
    };
    std::string caption_;  // the tab caption, "&" doubled
    bool richWordWrap_ = false;
    bool destroying_ = false;
    bool listShownOnce_ = false;
    // The node list's height was set (stored, or by the user's splitter): its first show keeps it.
    bool listHeightChosen_ = false;
    bool keepTreeAlignTop_ = false;
    int keepTreeHeight_ = 0;
    int keepTreeWidth_ = 0;
    // The tree size last set while the page was not shown yet (index, value): it is set again
    // once the page shows at its real size, because the clamps depend on that size.
    std::optional<std::pair<int, int>> unshownTreeSize_;
    std::optional<R_FileStamp> fileStamp_;
    // The file as this page last read or wrote it, which a user's "overwrite" does not renew:
    // attachments still in the file are taken from it only while it is so.
    std::optional<R_FileStamp> readStamp_;
    T_ShareLock shareLock_;
    // The lock of the file this page may write (OpenShareLock); kept while a save puts the new
    // file in place, until the new file holds its own.
    win::FileLock fileLock_;
    bool inUseElsewhere_ = false;
    bool autoSaveToldFileChanged_ = false;
    // T_ReplaceHold: how many hold the page, and the node tabs they hold (not dereferenced).
    friend class T_ReplaceHold;
    int replaceHolds_ = 0;
    std::vector<const T_NoteSheet*> replaceSheets_;
    int saveCount_ = 0;
    bool HeldByReplace(const T_NoteSheet* sheet) const;
    std::string tempFolder_;
    std::string workFolder_;
    vcl::TCustomImageList* treeImages_ = nullptr;
    std::unique_ptr<vcl::TCustomImageList> userIcons_;
    std::string userIconBitmap_;  // BMP file image; empty: none
    std::string loadProblem_;     // what broke the last load part-way; empty when nothing did
    bool damageReported_ = false;  // the user was told that the file lost what was read of it
    std::array<QMenu*, 5> popupMenus_{};
    // What the browser panes of this notebook are served from.
    std::shared_ptr<web::TWebContext> webContext_;
    // The attachment area of the file as this page last read or wrote it: attachments still in
    // the file are served from there (LoadedArea.h). nullptr when there is none.
    std::shared_ptr<const T_LoadedArea> loadedArea_;
    // Takes `area` as the file's from now on; the notice about the last one goes.
    void HoldLoadedArea(std::shared_ptr<const T_LoadedArea> area);
    // The file no longer holds what a page was to be served of its attachments: the bar across
    // the panes says so, once.
    void TellAttachmentsRewritten();
    void SetBrowserNotice(std::string text);
    std::string browserNotice_;

    // Widgets, owned through their Qt parents.
    QSplitter* splTree_ = nullptr;  // tree panel | page panel; horizontal: tree at the left
    QWidget* pnlTree_ = nullptr;
    QLabel* pnlTreeHead_ = nullptr;
    QToolButton* spbExplorer_ = nullptr;
    QToolButton* spbSplit_ = nullptr;
    QSplitter* splList_ = nullptr;  // node list over the node tabs
    QWidget* pnlNotes_ = nullptr;
    T_TreeViewEx* tree_ = nullptr;
    T_NodeListView* list_ = nullptr;
    T_NoteControl* notes_ = nullptr;
    QMenu* pmnIcon_ = nullptr;
    QMenu* pmnNotes_ = nullptr;
    QMenu* pmnNotesPage_ = nullptr;
    QAction* pmnNotesZoom_ = nullptr;
    QMenu* pmnDate_ = nullptr;
    QMenu* pmnProgress_ = nullptr;
    QMenu* pmnWiki_ = nullptr;
    // PageBrowser.cpp: the link menu of the browser panes.
    void pmnWikiOpenClick();
    void pmnWikiShortcutClick();
    std::string BrowserMenuLink() const;
};

// Holds the page's modification lock for as long as it lives, exceptions included.
class T_ModifyLock {
public:
    explicit T_ModifyLock(TfraPage& page) : page_(page) { page_.LockModified(); }
    // A lock released by hand meanwhile is not released twice: a destructor must not throw.
    ~T_ModifyLock()
    {
        if (page_.ModifyLockCount() > 0)
            page_.UnlockModified();
    }
    T_ModifyLock(const T_ModifyLock&) = delete;
    T_ModifyLock& operator=(const T_ModifyLock&) = delete;

private:
    TfraPage& page_;
};

// Holds `page` for a replace (TfraPage::Replacing) for as long as it lives; with a `sheet`, the
// text of that node tab as well, which a save then leaves out.
class T_ReplaceHold {
public:
    T_ReplaceHold(TfraPage& page, const T_NoteSheet* sheet);
    ~T_ReplaceHold();
    T_ReplaceHold(const T_ReplaceHold&) = delete;
    T_ReplaceHold& operator=(const T_ReplaceHold&) = delete;

private:
    TfraPage& page_;
    const T_NoteSheet* sheet_;
};

}  // namespace orrelin
