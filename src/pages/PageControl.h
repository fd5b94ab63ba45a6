#pragma once
// The row of file tabs in the main window: one open notebook (TfraPage) per tab sheet. It makes
// and closes pages, keeps the view settings all pages share and pushes them into every page,
// relays the pages' notices to the main window, owns the node buffers, and runs the main
// window's edit, find, mark, node and format commands by ordinal on the active notebook.
//
// The page side lives in PageControl.cpp; opening files into tabs, the session lines, tab groups,
// the temporary folder and the view settings in PageControlFiles.cpp.

#include "myVCL/LetterConvText.h"
#include "myVCL/Types.h"
#include "myVCL/ui/Pages.h"
#include "pages/NodeBuffers.h"
#include "pages/TreeImages.h"
#include "storage/Export.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QAction;

namespace vcl {
class TAction;
class TCustomImageList;
class TStringList;
}

namespace win {
class PrivateFolder;
}

namespace orrelin {

class T_AquesTalk;
class T_DesktopLinkActions;
class T_EditEx;
class T_EditorEx;
class T_FindReplace;
struct T_FindItem;
class T_IniFile;
class T_LinkActions;
class T_NoteSheet;
class T_NotebookPreload;
class T_PageTextCommands;
class T_PageTextHost;
class T_PropList;
class T_QonProtocolFactory;
class T_TabGroup;
class T_TreeNode;
class T_TreeViewEx;
class TfraPage;
class TfrmAttachMove;
class TfrmPopupImg;
class TfrmFindList;
class TfrmEditTitle;
class TfrmPropEx;
class TfrmPastePos;
struct R_Export;
struct R_TitleEdit;

// The program's temporary folder carries this hash of the program's path without extension
// (code page 932 bytes): h := (h xor (2h + b)) and 0xFFFF over the bytes, from 0.
uint16_t TempFolderHash(std::string_view path);

// What a session line says of one file tab (see T_PageControl::SaveSession).
struct R_SessionLine {
    std::string FileName;
    bool ReadOnly = false;
    bool TreeVisible = true;
    std::string Notes;  // comma text of locked flag + absolute node index per node tab
    int ActiveNote = 0;
    bool ActivePage = false;
};
std::string SessionLineText(const R_SessionLine& line);

class T_PageControl : public T_CustomPageControl {
    Q_OBJECT

public:
    // `settings` outlives the control and every page it makes.
    explicit T_PageControl(T_IniFile& settings, QWidget* parent = nullptr);
    ~T_PageControl() override;

    // Pages --------------------------------------------------------------------------------------
    // A new tab with a new page for `fileName` ("" for an untitled page); the caller loads it.
    TfraPage* AddPage(const std::string& fileName);
    // Closes tab `index` without saving; asking and saving are the main window's.
    void DeletePage(int index) override;
    TfraPage* GetPage(int index) const;
    int GetActivePageIndex() const;
    void SetActivePageIndex(int index);
    // nullptr when no notebook is open.
    TfraPage* GetActivePage() const;
    // The active notebook's active node tab when it shows a node, else nullptr.
    T_NoteSheet* GetActiveSheet() const;
    // The index of the page whose node tree is `tree`, or -1.
    int IndexOfTree(const T_TreeViewEx* tree) const;
    // The active page's tree-at-top state; without a page the tree settings' AlignTop.
    bool GetTreeAlignTop() const;
    int GetCopiedCount() const;
    int GetCutCount() const;
    // The nodes last copied or cut went with their closed notebook (T_NodeBuffers::NodesLost).
    bool CopiedNodesLost() const;
    // The notebook properties dialog for `page` (PageProps.cpp), one for the program run; the
    // modal result.
    int ShowProperties(TfraPage& page);

    // Tab-control behaviour ----------------------------------------------------------------------
    void SetParent(QWidget* parent) override;
    void SetAllowChange(bool value) override;
    bool CanChange() override;
    void Change() override;
    // With eSYS_TABRIGHTSELECT a right click first activates the tab under the mouse; the tab
    // menu opens only over a tab.
    void DoContextPopup(QPoint pos, bool& handled) override;
    // The form that holds the control; owner of its message boxes.
    QWidget* ParentForm() const { return parentForm_; }
    // The control of that form (of the window before the control has a form) that commands act
    // on: its focus, or what the menu bar took the focus from (vcl::ActiveControl).
    QWidget* ActiveControl() const;

    // Shared settings, pushed into every page ------------------------------------------------------
    T_ListInit& ListSettings() { return *listSettings_; }
    T_RichInit& RichSettings() { return *richSettings_; }
    T_TreeInit& TreeSettings() { return *treeSettings_; }
    const TSysOptions& SysOptions() const { return sysOptions_; }
    T_PropList& EditorDefinitions() { return *editorDefinitions_; }
    T_NodeBuffers& Buffers() { return *buffers_; }
    TfrmPastePos& PastePosDialog() { return *pastePos_; }
    T_AquesTalk& Speech() { return *speech_; }
    const std::string& DateTimeFormat() const { return dateTimeFormat_; }

    // A format that cannot format today's date is ignored.
    void SetDateTimeFormat(const std::string& format);
    void SetDatePanelPopup(QMenu* menu);
    // 0 stands for all six fields.
    void SetDatePanelColumns(uint8_t columns);
    void SetDatePanelFlags(uint8_t flags);
    void SetNodeLinkPopupImg(bool on);
    // 1 plain editor, 2 rich editor, 3 tree, 4 attachment list, 5 node list; others ignored.
    void SetPopupMenu(int kind, QMenu* menu);
    using T_CustomPageControl::SetPopupMenu;
    void SetRichMarkVisible(bool on);
    // 10 open suffix, 11 open verb, 12 edit verb, 13 edit suffix; others ignored.
    void SetAttachAction(int kind, const std::string& text);
    void SetSysOptions(const TSysOptions& options);
    void SetTreeAlignTop(bool on);
    // The node list's column command, given to every page's list.
    void SetListColumnAction(QAction* action);
    // The last choices of the letter conversion and of the node sort, which their commands offer
    // again; the window fills them from the settings.
    TLetterConvOptions LetterConvOptions;
    TNodeSortOptions NodeSortOptions{};
    // The window's active notebook file, against which the node tabs resolve "file:." links;
    // empty without one (unbound: none).
    std::function<std::string()> OnGetActiveFileName;

    // Relays and services for the pages ------------------------------------------------------------
    // The open password of an enciphered notebook: the remembered open password (Password3) at
    // the first request when there is one, else the user is asked ("暗号化文書を開く"); Cancel gives "".
    void RequestPassword(TfraPage* page, const std::string& hint, std::string& password);
    // The editor definition matching the editor's file name, the wheel lines, and link display by
    // eSYS_AUTOURL.
    void BindEditorDefinition(T_EditorEx& editor);
    void ShowTree();
    void RefreshLinks();
    // A message box centred over the parent form: the platform's type, buttons and result.
    int ShowMessageDlg(const std::string& text, int dialogType, int buttons);
    // The settings the control and its pages read; the edit commands keep LinkFilePath there.
    T_IniFile& Settings() const noexcept { return settings_; }
    // Binds OnBusyStart (0), OnBusyEnd (1) or OnStatusText (2), and the find engine's likewise.
    void SetProgressEvent(int kind, std::function<void(T_PageControl*, const std::string&)> handler);

    // Files in tabs (PageControlFiles.cpp) ---------------------------------------------------------
    // 1 opened or reloaded, 0 only activated, -1 the load failed and the tab was closed.
    int OpenFile(const std::string& fileName, bool readOnly, bool force);
    // Starts reading the notebook `fileName` (a full name) on a thread of its own; the OpenFile
    // that opens it in a new tab takes the nodes read instead of reading the file. For the
    // program's start, while the window is still being built. DropPreload lets go of a read
    // nobody took.
    void PreloadFile(const std::string& fileName);
    void DropPreload();
    void NewFile();
    // Raises what the import raises, after closing the new tab.
    void ImportToNewPage(const R_Export& options);
    // Progress and cancel of ImportToNewPage, for a progress dialog in front of it.
    TExportProgressEvent OnImportProgress;
    const T_CancelToken* ImportCancelToken = nullptr;
    // One session line per tab with a file, in tab order; the old lines stay when there is none.
    void SaveSession(vcl::TStringList& lines) const;
    void RestoreSession(const vcl::TStringList& lines);
    void SaveTabGroup(T_TabGroup& group) const;
    void OpenTabGroup(const T_TabGroup& group);
    bool IsAnyModified() const;
    // Whether any notebook holds edits not saved, a save-prohibited one too.
    bool IsAnyEdited() const;
    // The program's private temporary folder (mode 0700, an unpredictable name, one per process).
    // It is made at the first request, whether or not `create` asks for it, because its name
    // exists only once the folder does; it goes with the control.
    std::string GetTempFolder(bool create);
    // The name of the temporary folder before its six random characters, for the program at
    // `programPath` (empty: the running program).
    static std::string TempFolderPrefix(const std::string& programPath);
    // Removes the temporary folders, and the browser panes' archive folders, that runs of the
    // program at `programPath` which ended without their shut-down (a crash, a kill) left in the
    // private-folder places; a folder whose run lives stays. The number removed.
    static int SweepAbandonedFolders(const std::string& programPath);
    void ApplyViewSettings();
    // Where the temporary folder is made (the private-folder base while empty), and the program
    // path its name comes from (the running program while empty); set before the first request.
    std::string TempFolderBase;
    std::string ProgramPath;

    // Commands by ordinal ------------------------------------------------------------------------
    // Each Execute runs the command `ordinal` on the active notebook, node tab or editor; each
    // Update sets the action's Enabled state, and its check mark where the command toggles.
    void ExecuteEditCommand(int ordinal);
    void UpdateEditAction(vcl::TAction& action, int ordinal);
    void ExecuteFindCommand(int ordinal);
    void UpdateFindAction(vcl::TAction& action, int ordinal);
    void ExecuteMarkCommand(int ordinal);
    void UpdateMarkAction(vcl::TAction& action, int ordinal);
    void ExecuteNodeCommand(int ordinal);
    void UpdateNodeAction(vcl::TAction& action, int ordinal);
    void ExecuteRichCommand(int ordinal);
    void UpdateRichAction(vcl::TAction& action, int ordinal);
    void EditPlainTextFormats();
    // The bulk extension change of the active notebook, and switching encryption of page
    // `pageIndex` (PageControlText.cpp); `newHintHistory` starts as `hintHistory`.
    void ChangeExtensions();
    void ToggleEncryption(int pageIndex, const std::string& hintHistory, std::string& newHintHistory);

    // Events for the main window ------------------------------------------------------------------
    using Notify = std::function<void(T_PageControl*)>;
    std::function<void(T_PageControl*, const std::string& text)> OnBusyStart;
    Notify OnBrowserChange;
    std::function<void(T_PageControl*, const std::string& text)> OnActiveStatusText;
    Notify OnCaretMove;
    std::function<void(T_PageControl*, const std::string& text)> OnBusyEnd;
    std::function<void(T_PageControl*, const std::string& openFileSpec)> OnOpenLink;
    Notify OnNoteChange;
    Notify OnOverwriteChange;
    std::function<void(T_PageControl*, const std::string& text)> OnStatusText;
    Notify OnNodeChange;
    Notify OnCommandDone;

    // Seams of what comes with later work; unbound they do nothing -------------------------------
    // Following a link clicked in a page's editors.
    std::function<void(T_PageControl*, TfraPage* page, const std::string& link)> OnFollowLink;
    // The result list closes when it lists `tree` (a page is closing).
    std::function<void(const T_TreeViewEx* tree)> OnCloseFindListOf;
    // The find/replace engine: it forgets its start node (nullptr) or a node going away, and its
    // progress events are bound with the control's (kind as SetProgressEvent).
    std::function<void(T_TreeNode* node)> OnForgetFindNode;
    std::function<void(int kind, const std::function<void(const std::string&)>& handler)> OnBindFindProgress;
    // Registering the "qon" and "node" schemes with the browser (true) at creation and taking
    // them back (false) when the control goes; errors when taking them back are swallowed.
    static inline std::function<void(T_PageControl*, bool registering)> SchemeRegistration;
    // Every page's save dialog for an attachment the desktop's opener could run (see
    // TfraPage::OnChooseSaveAttachment); unbound, only opening it as a file is offered.
    std::function<bool(TfraPage*, const std::string& name, std::string& fileName)> OnChooseSaveAttachment;
    // Every page's open dialog for files to attach and its "open with" chooser (see
    // TfraPage::OnChooseAttachFiles and TfraPage::OnOpenWith); unbound, neither is available.
    std::function<bool(TfraPage*, std::vector<std::string>& files)> OnChooseAttachFiles;
    std::function<bool(const std::string& path)> OnOpenWith;
    // The find and replace engine of every page; its start node and progress events are bound
    // through OnForgetFindNode and OnBindFindProgress (PageFindCommands.cpp).
    T_FindReplace& FindReplace() { return *findReplace_; }
    // The search result list, made at its first use; its jumps select the hit in its page.
    TfrmFindList& FindList();
    // The result list when it has been made, else null.
    TfrmFindList* ExistingFindList() const noexcept { return findList_.get(); }
    // Link following (PageControlLinks.cpp) -------------------------------------------------------
    // Follows an "exec:", "file:", "node:", "open:" or ">>> " link of the active notebook (the
    // text without angle brackets): programs start with an argument vector, files open through
    // the desktop's opener, node links raise OnOpenLink, speech links speak.
    void FollowLink(const std::string& link);
    // The image preview while the mouse rests on a link of `sender`, a node editor of one of the
    // pages (bound to the plain editors while link image preview is on): the picture the link
    // points to (LinkImageFile with the NodeLinkPopupImgExts masks and the folder of the
    // sender's notebook), placed at the mouse; an empty link, or one to no picture, hides it.
    void ShowLinkImage(T_EditEx* sender, const std::string& link);
    // The preview window, made at its first use; owned by the control.
    TfrmPopupImg* PopupImage() const noexcept { return popupImg_; }
    // What links that leave the program act on; nullptr: the desktop's own (the default).
    // Tests give a fake. The control does not own it.
    void SetLinkActions(T_LinkActions* actions);
    T_LinkActions& LinkActions();
    // The mail locator for "becky:" links (the text after the prefix); unbound: nothing.
    std::function<void(const std::string& text)> OnOpenMail;

    // The trace of the "qon" and "node" schemes; its pipe is connected by the main window when
    // the QonFactoryDebug setting is on.
    T_QonProtocolFactory& ProtocolFactory() { return *protocolFactory_; }

    // The web-archive text a node tab last handed over for the browser pane.
    const std::string& BrowserText() const { return browserText_; }

private:
    class BufferPages;
    class TextHost;

    // PageControl.cpp
    void BindPage(TfraPage& page);
    void ApplyTreeSettings(TfraPage& page);
    void LoadTreeImages();
    void ApplyNodeMarks(T_TreeViewEx& tree) const;
    void FitHiddenPage(TfraPage& page);
    void TreeResized(TfraPage& page);
    void ListResized(TfraPage& page);
    void ListColumnsChanged(TfraPage& page);
    void MoveTreeToShared(TfraPage& page);
    std::vector<TfraPage*> AllPages() const;
    // PageFindCommands.cpp
    void BindFindReplace();
    void ShowFindList(TfraPage& page, const std::string& pattern, TFindOptions options, T_TreeNode* startNode);
    void JumpToFindItem(const T_FindItem& item);
    // The node-title dialog, one for the program run (PageTitleDialog.cpp): true on OK.
    bool RunTitleDialog(R_TitleEdit& edit);
    // PageControlFiles.cpp
    int RestoreLine(const vcl::TStringList& items);
    // Tells of the work file a stopped save of `notebook` left beside it (FindLeftWorkFile): a
    // whole one is offered to open under a name of its own, one cut short is said to be left.
    void OfferLeftWorkFile(const std::string& notebook);
    void ActivateIndex(int index);

    T_IniFile& settings_;
    std::unique_ptr<T_AquesTalk> speech_;
    std::string attachEditAction_, attachEditFileSuffix_, attachOpenAction_, attachOpenFileSuffix_;
    std::unique_ptr<TfrmPastePos> pastePos_;
    TfrmPopupImg* popupImg_ = nullptr;  // a child window of the control
    std::unique_ptr<TfrmAttachMove> attachMove_;
    std::unique_ptr<TfrmEditTitle> editTitle_;
    std::unique_ptr<TfrmPropEx> propEx_;  // PageProps.cpp
    std::unique_ptr<BufferPages> bufferPages_;
    std::unique_ptr<T_NodeBuffers> buffers_;
    QAction* listColumnAction_ = nullptr;
    std::unique_ptr<T_PropList> editorDefinitions_;
    std::string browserText_;
    std::string dateTimeFormat_;
    QMenu* datePanelMenu_ = nullptr;
    uint8_t datePanelColumns_ = 0;
    uint8_t datePanelFlags_ = 0;
    bool nodeLinkPopupImg_ = false;
    std::unique_ptr<T_ListInit> listSettings_;
    QWidget* parentForm_ = nullptr;
    std::array<QMenu*, 5> popupMenus_{};
    std::unique_ptr<T_RichInit> richSettings_;
    bool richMarkVisible_ = true;
    std::unique_ptr<vcl::TCustomImageList> largeIcons_;
    std::unique_ptr<vcl::TCustomImageList> smallIcons_;
    TSysOptions sysOptions_;
    std::unique_ptr<vcl::TCustomImageList> treeImages_;
    int appliedIconSize_ = 0;
    R_NodeMarkPictures nodeMarks_;
    std::unique_ptr<T_TreeInit> treeSettings_;
    int wheelLines_ = 3;
    bool sharingLayout_ = false;
    std::unique_ptr<win::PrivateFolder> tempFolder_;
    std::unique_ptr<T_FindReplace> findReplace_;
    // PageControlText.cpp: the plain-text commands, made on first use.
    T_PageTextCommands& TextCommands();
    std::unique_ptr<T_PageTextHost> textHost_;
    std::unique_ptr<T_PageTextCommands> textCommands_;
    std::unique_ptr<TfrmFindList> findList_;
    // Link following: the desktop's actions, and the ones in use (a test's fake or those).
    std::unique_ptr<T_DesktopLinkActions> desktopLinks_;
    std::unique_ptr<T_QonProtocolFactory> protocolFactory_;
    T_LinkActions* linkActions_ = nullptr;
    std::unique_ptr<T_NotebookPreload> preload_;
    // True while an edit command hands a key to the focused control (PageEditCommands.cpp).
    bool handingKey_ = false;
};

} // namespace orrelin
