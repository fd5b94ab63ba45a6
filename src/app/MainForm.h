#pragma once
// The program's one main window: its designed parts (the action registry with the menu bar and
// the four tool bars, the page panel, the status bar), the object graph its creation builds in a
// fixed order, the command families it dispatches, and the caption, status bar and busy state
// that show what the active notebook does. The settings store talks to it as its host.
//
// Concerns live in files of their own: MainForm.cpp (design and creation), MainActions.cpp (the
// registry), MainDispatch.cpp (the family handlers), MainCaption.cpp (caption, status bar, busy
// state and the page control's events), MainSettingsHost.cpp (what the store applies and
// collects).

#include "app/MainActions.h"
#include "myVCL/Favo.h"
#include "myVCL/TabGroup.h"
#include "myVCL/ToolCmd.h"
#include "myVCL/ui/Mru.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/Timer.h"
#include "storage/SettingsHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace win {
class TGlobalHotKey;
class TMailBlockWriter;
}

namespace vcl {
class TActionMainMenuBar;
class TClipboardUnreadHandler;
class TToolBar;
class TToolButton;
} // namespace vcl

namespace orrelin {

class T_AttachListView;
class T_ColorFmtBar;
class T_ColorFmtList;
class T_ColorPopup;
class T_FontBar;
class T_IniFile;
class T_MainMenus;
class T_MainPopups;
class T_NoteSheet;
class T_PageControl;
class T_MacroRunner;
class T_MainDesktop;
class T_KeyStrokeProbe;
class T_TextEditor;
struct T_MainTools;
class T_ActionUpdater;
class T_TaskTray;
class T_ToolButtonEx;
class T_TreeNode;
class TfraPage;
class T_DockSplitter;
class T_DockVert;
class TfrmDropSelect;
class TfrmMemo;
class TfrmExport;
class TfrmExportProgress;
class TfrmFindPageEx;
class TfrmImport;
class TKeyMacro;
class TfrmInputSupport;
struct TTemplateHost;

class TfrmOrrelin : public QMainWindow, public T_SettingsHost {
    Q_OBJECT

public:
    static constexpr int kStatusPanelCount = 8;
    // Caption modes.
    enum : uint8_t { kCaptionNormal = 0, kCaptionMacro = 2, kCaptionKeyRecord = 3, kCaptionKeyPlay = 4 };

    // The window as designed: actions, menus, tool bars, panels and status bar, with no notebook
    // object yet. `settingsFileName` names the settings file; empty: the program's own (beside
    // the program, or in the user's configuration folder).
    explicit TfrmOrrelin(std::string settingsFileName = {}, QWidget* parent = nullptr);
    ~TfrmOrrelin() override;

    // Builds the program's objects in their fixed order, loads the settings and applies them.
    // Run once, by the program's main routine, with the command-line arguments.
    void FormCreate(const QStringList& arguments = {});

    // nullptr while no notebook is open.
    TfraPage* ActivePage() const;
    // The active notebook's node tab when it shows a node, else nullptr.
    T_NoteSheet* ActiveNoteSheet() const;

    T_MainActions& Actions() { return *actions_; }
    vcl::TActionMainMenuBar* MenuBar() const { return ammBar_; }
    T_PageControl* Pages() const { return pages_; }
    T_IniFile& Settings() const { return *settings_; }
    // Where "becky:" links leave their request: the user's block (nullptr), or a test's own.
    void SetMailBlock(win::TMailBlockWriter* block) { mailBlock_ = block; }
    QStatusBar* StatusBar() const { return sbrStatus_; }
    vcl::TCustomImageList& MenuImages() { return imlMenu_; }

    // Caption, status bar and busy state (MainCaption.cpp) ------------------------------------------
    // Panel 0 to 7, or the caption for -2.
    void UpdateStatus(int index);
    // Panel 0 to 7, or the simple text for -1 (an empty simple text ends the simple mode).
    void SetStatusText(int index, const std::string& text);
    void UpdateAllStatus();
    void BeginBusy(const std::string& text);
    void EndBusy(const std::string& text);
    int BusyCount() const { return busyCount_; }
    // What the status bar shows: the panel's text, the simple text and whether it shows that.
    const std::string& PanelText(int index) const;
    const std::string& SimpleText() const { return simpleText_; }
    bool SimplePanel() const { return simplePanel_; }
    // The caption the window shows outside a macro and keystroke recording.
    std::string BaseCaption() const;
    uint8_t CaptionMode = kCaptionNormal;
    std::string MacroName;

    // Page-control events.
    void PageBusyStart(const std::string& text) { BeginBusy(text); }
    void PageBusyEnd(const std::string& text) { EndBusy(text); }
    void PageStatusText(const std::string& text) { SetStatusText(-1, text); }
    void PageActiveStatusText(const std::string& text) { SetStatusText(-1, text); }
    void PageBrowserChange();
    void PagePositionChange();
    void PageSheetChange();
    void PageModeChange();
    void PageNodeChange();
    void PagesChange();
    void PagesHiddenRefresh();
    void PageCommandDone();

    // Opening notebooks (MainFiles.cpp) ----------------------------------------------------------
    // Opens or activates the notebook a text of the form "file?node,start,length"
    // names, selects the node and the text range and updates the recent lists. Every way of
    // opening ends here: arguments, hand-overs, drops, the Open dialog, recent lists, links.
    // `wholeName`: the target is a file's whole name (from a file dialog or a drop), never split
    // at a "?" (ResolveFileSpec). A split whose file does not exist is said so and opens nothing.
    // A relative name is the active notebook's neighbour (links, the recent lists, macros).
    void OpenFileSpec(const std::string& target, bool readOnly, bool onlyIfExists, bool wholeName = false);
    // Opens what a start names on its command line, in order, as OpenFileSpec does, not
    // read-only; relative names are relative to `folder`, the folder of the shell that started
    // it (the program's own start, or a later start that handed its arguments over).
    void OpenParams(const std::string& folder, const std::vector<std::string>& targets);
    // The Open dialog; True when the user chose files (each goes to OpenFileSpec).
    bool OpenFileDialog(const std::string& folder);
    // Reopens the notebooks open at the last exit, each at its last node; asks first whether to
    // close the open ones. The start-up posts it when the options ask for it.
    void WMLoadExit();
    // Runs `work` from the event loop once the window has been drawn (at once when it is not
    // shown), so that the start-up's loading never leaves an undrawn window on the screen.
    void RunWhenPainted(std::function<void()> work);
    // The recent lists of opening: files under ファイル > 開き直す, favourite and recent folders
    // under its ディレクトリ submenu and in the Open button's drop-down (pmnDir), and the open
    // file tabs (whose items live in a holder until 表示 > ファイルタブ shows them).
    T_ActionMru& FileMru() { return *fileMru_; }
    T_ActionMru& MenuFavoDirMru() { return *menuFavoDirMru_; }
    T_ActionMru& MenuRecentDirMru() { return *menuRecentDirMru_; }
    T_MenuMru& PopupFavoDirMru() { return popupFavoDirMru_; }
    T_MenuMru& PopupRecentDirMru() { return popupRecentDirMru_; }
    T_ActionMru& FileTabMru() { return fileTabMru_; }
    vcl::TPopupMenu& DirPopup() { return pmnDir_; }
    // The file tabs' popup menu, with its "ページ" submenu of every tab.
    vcl::TPopupMenu& PagesPopup() { return pmnPages_; }
    // Entry handlers: the sender is the entry's action or menu item, its hint the entry's value.
    void RecentFileClick(vcl::TObject* sender);
    void RecentDirClick(vcl::TObject* sender);
    void FileTabListClick(vcl::TObject* sender);
    void PageListMenuClick(vcl::TObject* sender);
    void pmnPagesPopup(vcl::TObject* sender);
    // A link into another notebook, from a page.
    void PageOpenLink(const std::string& target);

    // Saving, reloading and closing (MainSave.cpp) ---------------------------------------------
    // True when saved, or when a save is already running. `askReadOnly`: a read-only notebook is
    // saved only when the user says so (unless the user said so already).
    bool SavePage(int index, bool saveAs, const std::string& fileName = {}, bool askReadOnly = true);
    // Asks whether to save page `index` and saves on Yes: the prompt's answer (vcl::mrYes ...).
    int ConfirmSavePage(int index, bool withAll);
    // Closing modes: the active notebook, all but it, those to its right, all.
    enum TCloseMode : int { kCloseActive = 0, kCloseOthers = 1, kCloseRight = 2, kCloseAll = 3 };
    // False when the user cancelled.
    bool ClosePages(int mode, bool atExit);
    void ReloadPage(int index);
    // Where backup copies of `fileName` go; ends with a path delimiter.
    std::string GetBackupDir(const std::string& fileName) const;
    // The save pass of the shut-down; False when the user cancelled or a save failed.
    bool SaveAllForExit();
    // The close query: whether the program may end; stores the session and settings when it may.
    void FormCloseQuery(bool& canClose);
    // Saving state, the auto-save timer and the file commands (MainSave.cpp,
    // MainFileCommands.cpp). True when eSYS_SAVECARETATTR, AlwaysCanSave and AutoSaveExit are
    // all on: closing then saves every notebook, modified or not, without asking.
    bool MustSaveUnmodifiedOnExit() const;
    bool Saving() const { return saving_; }
    // Ticks every AutoSave minutes (0: off) and saves all; stopped while a save runs.
    vcl::TTimer& AutoSaveTimer() { return tmrAutoSave_; }
    // Sets the auto-save interval from the settings and starts the timer when it is above 0.
    void StartAutoSave();
    // Runs once the close query let the window close: the program's start ends the program
    // here, whatever other windows of it (help, notepad, result lists) are still open.
    std::function<void()> OnClosed;

protected:
    // The close box and every other close: the close query decides.
    void closeEvent(QCloseEvent* event) override;

private:
    void tmrAutoSaveTimer();
    void acFileExecute(vcl::TObject* sender);
    void acFileUpdate(vcl::TObject* sender);
    void RunFileCommand(const std::string& name);
    // Saves every notebook that needs it; false at the first save that failed or was refused.
    bool SaveAllPages();
    // Whether saving all saves `page`: a modified one, or with AlwaysCanSave any that may be saved.
    bool SaveAllWants(const TfraPage& page) const;
    // The auto-save's save of all, which asks nothing (MainSave.cpp).
    void AutoSaveAll();
    // The Save dialog for `page`: the chosen name, empty on Cancel.
    std::string AskSaveFileName(const TfraPage& page);
    // Text export and import (MainExport.cpp): the option dialogs, then the work in front of the
    // progress dialog. The forms live from their first use on.
    void ExportText();
    void ImportText();
    // The whole-tree rich export: its dialog, made for each use, with the formats beside the
    // settings file.
    void RichExport();
    TfrmExportProgress& ExportProgress();
    // MainPropCommands.cpp: the active node tab's rich text saved as an HTML file; the active
    // notebook's properties; the file-type association of the tool menu.
    bool ActiveSheetIsRich() const;
    void SaveNodeAsHtml();
    void ShowFileProperties();
    void EditRelation();
    void BindPropCommands();
    // Owned by the window as their Qt parent.
    TfrmExport* frmExport_ = nullptr;
    TfrmImport* frmImport_ = nullptr;
    TfrmExportProgress* frmExportProgress_ = nullptr;
    vcl::TTimer tmrAutoSave_{0, [this] { tmrAutoSaveTimer(); }};
    bool saving_ = false;
    // The window has been drawn once; what waits for that (RunWhenPainted) until then.
    bool painted_ = false;
    std::vector<std::function<void()>> afterPaint_;
    void RunAfterPaint();

public:

    // Popups and panel bands (MainPopups.cpp): the font bar and the colour palettes of the rich
    // text, the colour-format bar, the input-assist list and the date commands.
    // Enables the font bar (off for a read-only node whatever is asked).
    void EnableFontBar(bool enabled);
    T_FontBar* FontBar() const;
    T_ColorFmtBar* ColorFmtBar() const;
    // The colour formats of the run (MainColorFmt.cpp).
    T_ColorFmtList& ColorFmts();
    T_ColorPopup& TextColorPopup();
    T_ColorPopup& BackColorPopup();
    // Before a palette opens: it frames the current colour of the active rich editor (none
    // without one).
    void ColorPopupPopup(T_ColorPopup& palette);
    // A colour chosen in a palette: it becomes the current colour and is applied to the node.
    void ColorPopupClick(T_ColorPopup& palette, vcl::TColor color);
    // The colour band of the text-colour (or background-colour) button's image shows `color`, and
    // the rich-text commands apply it from now on.
    void SetRichColorGlyph(vcl::TColor color, bool text);
    // Made on first use; nullptr until then.
    TfrmInputSupport* InputSupportList() const;
    int PopupCount() const;
    // The input-assist list closed: the picked template goes in at the caret.
    void InputSupportClose();

    // Menus filled from the active notebook, band operations and process-wide settings
    // (MainMenus.cpp) -----------------------------------------------------------------------------
    // The icon menu of the node-icon button (pmnIcon, items pmnIcon1 to pmnIcon8): filled from the
    // active notebook as it opens; a choice sets that icon on the selected nodes and becomes the
    // image (and the icon) of acNodeIcon.
    vcl::TPopupMenu& IconPopup();
    void pmnIconPopup(vcl::TObject* sender);
    void pmnIconMenuClick(vcl::TObject* sender);
    // The node-colour menu (pmnNode, also the node list's row menu) and the colour submenu
    // "文字の色(&L)" (pmnTreeColor) of the tree menu (pmnTree): one item per node text colour.
    vcl::TPopupMenu& NodePopup();
    vcl::TPopupMenu& TreePopup();
    vcl::TMenuItem& TreeColorMenu();
    // imlColor: image i shows node text colour i.
    vcl::TCustomImageList& ColorImages();
    void BuildNodeColorMenus();
    void RefreshNodeColorMenus();
    // The colour band of the node-colour button's image shows node text colour `index`.
    void SetNodeColorGlyph(int index);
    void NodeColorMenuClick(vcl::TObject* sender);
    void pmnNodePopup(vcl::TObject* sender);
    void pmnTreeColorClick(vcl::TObject* sender);
    void pmnTreePopup(vcl::TObject* sender);
    // The list-extraction popup (pmnListEx, the drop-down of acListVisible) and the check marks,
    // captions and visibility of its actions and of the 一覧 menu's list actions.
    vcl::TPopupMenu& ListExPopup();
    void UpdateListExActions();
    // The date panel's column menu (pmnDatePanel): six items, checked by the column set.
    vcl::TPopupMenu& DatePanelPopup();
    void pmnDatePanelPopup(vcl::TObject* sender);
    void pmnDatePanelMenuClick(vcl::TObject* sender);
    // The node history: 表示 > 移動 (HistoryMru, below) and the Back and Forward drop-downs
    // (pmnPrev, pmnNext with PrevMru, NextMru, filled as they open).
    vcl::TPopupMenu& PrevPopup();
    vcl::TPopupMenu& NextPopup();
    T_MenuMru& PrevMru();
    T_MenuMru& NextMru();
    void pmnMovePopup(vcl::TObject* sender);
    // An entry of pmnPrev, pmnNext or HistoryMru: the active tree goes to that history position.
    void HistoryClick(vcl::TObject* sender);
    // The band popup (pmnMenu) of the tool bars; opening it on `band` sets BandMenuIndex (1 edit,
    // 2 rich, 3 node, 0 otherwise), which the tool-bar customisation reads.
    vcl::TPopupMenu& BandPopup();
    void pmnMenuPopup(QWidget* band);
    uint8_t BandMenuIndex = 0;
    // Tool bars and panels float off the bar area unless eSYS_TOOLBAR_UNFLOAT is on.
    void ApplyBandFloating();
    // The first button bound to `action` on a visible tool bar, in band order; nullptr for none.
    vcl::TToolButton* FindToolButton(const vcl::TAction& action) const;
    // Opens the drop-down menu of that button below it; false when there is no such button.
    bool DropToolButtonMenu(const vcl::TAction& action);
    // The day and month names of date formatting from the settings (defaults for what they leave
    // empty), and the URL characters from UrlCharsEx (written back in its normal form).
    void ApplyDateNames();
    void NormalizeUrlChars();

    // Window messages, keys, activation and the notification area (MainMessages.cpp,
    // MainTray.cpp) ---------------------------------------------------------------------------------
    // The active notebook's file name; empty without a notebook and for an unsaved one. The node
    // tabs resolve "file:." links against it (through the page control's OnGetActiveFileName).
    std::string GetActiveFileName() const;
    // Files (code page 932 names) dropped on the window over `target` (the widget under the
    // mouse): opened as notebooks, attached to the active node, or linked into its text.
    void DropFiles(const std::vector<std::string>& files, QWidget* target);
    // While the application is inactive the shown node's rich editor is read-only, so that a
    // click that activates the window does not edit it.
    void ApplicationDeactivate();
    void ApplicationActivate();
    // The window is topmost exactly when eSYS_STAYONTOP is set; acViewStayOnTop shows it.
    void ApplyStayOnTop();
    // Task-bar mode, close action and icon from the options; shows the window unless it starts
    // in the tray.
    void ApplyTrayOptions();
    T_TaskTray* TaskTray() const { return taskTray_; }
    QMenu* TrayMenu() const { return pmnTray_; }
    QAction* TrayShowItem() const { return pmnTrayShow_; }
    QAction* TrayExitItem() const { return pmnTrayExit_; }
    // Made on the first drop that asks; nullptr until then.
    TfrmDropSelect* DropSelectDialog() const { return dropSelect_; }

    // The editors' popup menus, as designed with the user's layouts over them, and their designed
    // menu texts (MainCustom.cpp).
    vcl::TPopupMenu& EditorPopup() { return pmnEditor_; }
    vcl::TPopupMenu& RichPopup() { return pmnRich_; }
    const std::string& DefaultEditorPopup() const { return defaultEditorPopup_; }
    const std::string& DefaultRichPopup() const { return defaultRichPopup_; }

    // The clipping hot key (MainClip.cpp) -------------------------------------------------------
    // Registers `value` (a shortcut as AutoClipHotKey keeps it) as system-wide hot key 1. Where
    // the desktop has no system-wide keys (Wayland, offscreen) or another program holds the key,
    // nothing is registered and the key stays the window's own shortcut.
    void RegisterClipHotKey(uint16_t value);
    // A system-wide hot key was pressed: hot key 1 clips the clipboard into the active notebook,
    // unless the window itself is in front.
    void WMHotKey(int id);
    // After the key bindings changed: when acEditAutoClip's shortcut is no longer AutoClipHotKey,
    // the setting takes it and hot key 1 is registered anew (none for no shortcut).
    void SyncClipHotKey();
    // The system-wide keys the window uses; set before FormCreate to replace the desktop's
    // (tests). The window owns them.
    void SetGlobalHotKeys(std::unique_ptr<win::TGlobalHotKey> keys);

    // Favourites, templates, attachments and tab groups (MainFavoCommands.cpp,
    // MainAttachCommands.cpp) ---------------------------------------------------------------------
    // An entry of a favourites menu was chosen: its hint holds the file, opened for writing.
    void FavouriteClick(vcl::TAction& entry);
    // An entry of the template menu was chosen: its hint holds the template's file.
    void TemplateClick(vcl::TAction& action);
    // Inserts a notebook file below the active notebook's selected node (mode 1: its root only).
    void ApplyTemplate(const std::string& fileName, int mode);
    // The tab-group editor of the tool menu, and the entry at `index` of the tab-group menu.
    void EditTabGroups();
    void TabGroupClick(int index);
    T_FavoTreeEx& FavoTree() { return favoTree_; }
    T_TabGroupList& TabGroups() { return tabGroups_; }
    // The save dialog of the window's commands: false on Cancel, else the file in `chosen`.
    bool ChooseSaveFile(const std::string& title, const std::string& fileName, std::string& chosen);

    // The options dialog (MainOption.cpp): it edits the settings, and on OK the window applies
    // them and writes the settings file. The dialog starts on the page shown when it last closed.
    void EditOptions();
    void StoreDialogOptions();
    void PresetDialogOptions();
    void ApplyOptions();
    // What the window holds of the settings (window, bars, dialogs, views) into the store.
    void CollectSettings();
    // CollectSettings, then the settings file replaced whole (as the exit does); what a settings
    // dialog changed is kept from its OK on. Nothing is written while the store was never
    // loaded. A failure is shown when `tellFailure`, else passed on; false when nothing was
    // written.
    bool SaveSettings(bool tellFailure);
    // Key bindings and keystroke macros (MainKeyBind.cpp, MainKeyMacro.cpp) ----------------------
    // The key-binding dialog over the window's actions; the bindings and the last ".kbd" file go
    // into the settings, and the clipping hot key follows acEditAutoClip's shortcut.
    void EditKeyBinds();
    // The keystroke recorder of the window; the keystroke commands drive it.
    TKeyMacro& KeyMacro() const { return *keyMacro_; }

    // The notepad and its dock (MainMemo.cpp) ------------------------------------------------------
    TfrmMemo& Memo() const { return *frmMemo_; }
    T_DockVert& MemoDock() const { return *memoDock_; }
    // 0 hide the dock panel, 1 show it (no taller than the window leaves room for), 2 collapse
    // it, 3 restore its height and show it.
    void LayoutMemoPanel(int mode);
    // The notepad's dock-toggle: docked <-> floating.
    void MemoDockToggle();
    // The dock state into the settings (shut-down).
    void SaveMemoDockState();
    // The keyboard focus is in the notepad's text.
    bool MemoHasFocus() const;

    // The node search (MainFindPage.cpp) ---------------------------------------------------------
    // The node search over the active notebook; its matches fill the notebook's node list. Esc
    // stops it while it runs.
    void FindPage();
    // Made on the first node search and kept with its criteria; nullptr until then.
    TfrmFindPageEx* FindPageDialog() const { return frmFindPageEx_; }

    // External tools and macro files (MainToolCommands.cpp) --------------------------------------
    // Runs tool `index` on the active node tab's selection or text.
    void RunExternalTool(int index);
    // The tool entries of the menu bar and the editors' popups, and the tool slots' hints.
    void RebuildToolMenus();
    // Entry handlers: the sender is the entry's action or menu item, its hint the tool's index.
    void ToolCmdClick(vcl::TObject* sender);
    void ToolCmdUpdate(vcl::TObject* sender);
    // The external-command submenu of an editor popup opens (sender: that item).
    void pmnToolCmdClick(vcl::TObject* sender);
    // The external tool list dialog; on OK the list is stored and the menus rebuilt.
    void EditToolCmds();
    // Runs the macro file; while a macro or a tool runs, says so instead.
    void RunMacroFile(const std::string& fileName);
    // True, after telling the user, while a macro or an external tool runs.
    bool RefusedWhileRunning();
    void MacroMenuClick(vcl::TObject* sender);
    void RebuildMacroKeys();
    // The program's macro folder (the settings folder + "macro").
    std::string MacroFolder() const;
    // The editors' popups whose "外部ツール" submenu lists the tools; given by their owner.
    void SetToolPopups(vcl::TPopupMenu* editor, vcl::TPopupMenu* rich);
    void ClearToolPopups();
    std::unique_ptr<vcl::TMenuItem> ToolEditItem();
    // The macro host once it exists; nullptr puts back the runner that reports macros unavailable.
    void SetMacroRunner(std::unique_ptr<T_MacroRunner> runner);
    T_ToolCmdList& ToolCmds() { return toolCmds_; }

    // The tool and help families and the grep tool (MainToolFamily.cpp) ---------------------------
    // 0: the user help file (UserHelp); 1: the help file of the active node's editor definition;
    // empty when there is none.
    std::string GetHelpFile(int kind) const;
    // The focused editor's selection, else its caret line, typed field by field into the window
    // used before.
    void PasteToPreviousWindow();
    // The grep tool named by key OrrelinGrep of section Debug, else the one beside the program.
    void StartGrep();
    // What leaves the program for the desktop; set before FormCreate to replace the desktop's own
    // (tests). The window owns it.
    void SetDesktop(std::unique_ptr<T_MainDesktop> desktop);
    T_MainTools& Tools() { return *tools_; }

    // View commands and the menu bar's popups (MainViewCommands.cpp, MainBarPopup.cpp) ----------
    // A menu of the menu bar is about to open: the entries of `item` that change at run time
    // (favourites, help, templates, node history, tab groups, file tabs, list bar) are filled.
    void ammBarPopup(vcl::TActionClient* item);
    // The node history under 表示 > 移動 and the tab groups under ツール > タブグループ.
    T_ActionMru& HistoryMru() { return *historyMru_; }
    T_ActionMru& TabGroupMru() { return *tabGroupMru_; }
    T_ActionMru& ColorFmtMru() { return *colorFmtMru_; }

    // T_SettingsHost (MainSettingsHost.cpp) ------------------------------------------------------
    vcl::TRect BoundsRect() const override;
    void SetBoundsRect(const vcl::TRect& bounds) override;
    int MinWidth() const override;
    int MinHeight() const override;
    void CenterOnScreen() override;
    TWindowState WindowState() const override;
    void SetWindowState(TWindowState state) override;
    bool StatusBarVisible() const override;
    void SetStatusBarVisible(bool visible) override;
    void SetFileTabsOwnerDraw(bool ownerDraw) override;
    void SetMenuStyle(const std::string& styleName) override;
    void SetMenuFontSize(int points) override;
    void ApplyKeyBinds(const std::string& keyBinds) override;
    int BandCount() const override;
    std::string BandName(int band) const override;
    bool BandIsToolBar(int band) const override;
    bool BandIsActionMenuBar(int band) const override;
    std::string BandCaption(int band) const override;
    void SetBandCaption(int band, const std::string& caption) override;
    std::string BandLayout(int band) const override;
    void SetBandLayout(int band, const std::string& layout) override;
    bool BandFloating(int band) const override;
    vcl::TPoint BandPosition(int band) const override;
    void SetBandPosition(int band, vcl::TPoint position) override;
    bool BandVisible(int band) const override;
    void SetBandVisible(int band, bool visible) override;
    int BandUndockedWidth(int band) const override;
    int BandUndockedHeight(int band) const override;
    void FloatBand(int band, const vcl::TRect& window) override;
    vcl::TFrameMargins ToolWindowFrame() const override;
    void SyncToolBarCaptions() override;
    void SetRecentMaxLength(TRecentList list, int maxLength) override;
    std::string RecentText(TRecentList list) const override;
    // The recent list the settings know as `list`.
    const T_CustomMru& RecentMru(TRecentList list) const;
    T_CustomMru& RecentMru(TRecentList list)
    {
        return const_cast<T_CustomMru&>(std::as_const(*this).RecentMru(list));
    }
    void SetRecentText(TRecentList list, const std::string& commaText) override;
    void SetUserHelpVisible(bool visible) override;
    bool ThemesEnabled() const override;
    int PixelsPerInch() const override;

protected:
    // Where the edit, find, mark, node and format families reach the page control: the command
    // `ordinal` of `family`, and the update of an action of it.
    virtual void ExecutePageCommand(TActionFamily family, int ordinal);
    virtual void UpdatePageAction(TActionFamily family, vcl::TAction& action, int ordinal);

    // Previews the keys of every control of the window, takes dropped files anywhere in it and
    // follows the application's activation.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Starts reading the notebook of a start argument while the window is being built; its
    // OpenFileSpec then takes the nodes read (T_PageControl::PreloadFile).
    void PreloadStartFile(const std::string& folder, const std::string& target);
    // OpenFileSpec with relative names taken against `folder` (empty: the current folder).
    void OpenFileSpecIn(const std::string& folder, const std::string& target, bool readOnly, bool onlyIfExists,
                        bool wholeName);
    // Design (MainForm.cpp).
    void CreateBands();
    // MainPopups.cpp: the palettes on their buttons (before the tool bars are laid out), the
    // panel bands' contents, the popup commands, and the popups' settings in and out.
    void AddPopupDropDowns();
    void CreatePopupBands();
    void BindPopupCommands();
    void ApplyPopupSettings();
    void StorePopupSettings();
    void FontBarFollowCaret();
    void AddBand(std::string name, QToolBar* bar, vcl::TToolBar* toolBar);
    void CreateStatusBar();
    void CreatePageControl();
    void ApplyNodeIconImage();
    // The plain-text editors' definitions at start: the ".edt" file beside the settings, or the
    // standard definition.
    void LoadEditorDefinitions();

    // Family handlers (MainDispatch.cpp).
    void BindFamilies();
    void acEditExecute(vcl::TObject* sender);
    void acEditUpdate(vcl::TObject* sender);
    void acFindExecute(vcl::TObject* sender);
    void acFindUpdate(vcl::TObject* sender);
    void acMarkExecute(vcl::TObject* sender);
    void acMarkUpdate(vcl::TObject* sender);
    void acNodeExecute(vcl::TObject* sender);
    void acNodeUpdate(vcl::TObject* sender);
    void acRichExecute(vcl::TObject* sender);
    void acRichUpdate(vcl::TObject* sender);
    void LaterFamilyUpdate(vcl::TObject* sender);
    // MainViewCommands.cpp, MainBarPopup.cpp
    void acViewExecute(vcl::TObject* sender);
    void acViewUpdate(vcl::TObject* sender);
    void ViewBrowserToggle();
    void ViewFocusTree();
    void ViewFocusList();
    void ViewSelectEditTab(int step);
    void ViewTabMenu(bool fileTabs);
    void CreateViewMenus();
    void FillFavouritesMenu(vcl::TActionClient& item);
    void FillTemplateMenu(vcl::TActionClient& item);
    void FillHelpMenu();
    void FillHistoryMenu();
    void FillTabGroupMenu();
    void FillFileTabMenu();
    // MainToolCommands.cpp
    void BindToolCommands();
    void CreateToolMenus();
    void RebuildMacroPopup();
    void ToolMenuBarPopup(vcl::TActionClient* item);
    void ShowMacroButtonMenu();
    // F1..F24 run the macro file of their slot while a notebook is open; true when one ran.
    bool MacroKeyPress(const QKeyEvent& key);
    // MainToolFamily.cpp
    void BindToolHelpFamilies();
    void acToolExecute(vcl::TObject* sender);
    void acToolUpdate(vcl::TObject* sender);
    // Once a password is set on `page`: the backups that hold its text unenciphered (and the one
    // its next save would make of the file as it is) are named, and deleted (withheld) on Yes.
    void OfferToDeletePlainBackups(TfraPage& page);
    void acHelpExecute(vcl::TObject* sender);
    void ShowHelp(vcl::TAction& action, int kind);
    // Opens a help file: at its contents, at `page` (of a compiled help file), else at its start.
    void OpenHelpFile(const std::string& file, bool contents = false, const std::string& page = {});
    // The active node tab's editor while it has the focus, else nullptr.
    T_TextEditor* FocusedTextEditor() const;
    std::unique_ptr<T_MainDesktop> desktop_;
    T_KeyStrokeProbe* keyProbe_ = nullptr;  // a child of the window
    // MainKeyBind.cpp, MainKeyMacro.cpp: the key-binding command and the keystroke family.
    void BindKeyCommands();
    void KeyRecord();
    void KeyStop();
    void KeyPlay();
    void KeyLoad();
    void KeySave();
    void KeyCommandUpdate(vcl::TObject* sender);
    void KeyMacroChange();
    // The editor of the active node tab the recorder works on; nullptr for other node kinds.
    QWidget* KeyMacroEditor() const;
    // MainListMove.cpp: the list, move and pseudo-macro families.
    void BindListCommands();
    void acListExecute(vcl::TObject* sender);
    void acListUpdate(vcl::TObject* sender);
    void acMoveExecute(vcl::TObject* sender);
    void acMoveUpdate(vcl::TObject* sender);
    void acMacroExExecute(vcl::TObject* sender);
    void acMacroExUpdate(vcl::TObject* sender);
    void CountLetters();
    // The ordinal of a forwarded action of `family`; -1 for the window's own and for strangers.
    int OrdinalOf(const vcl::TObject* sender, TActionFamily family) const;
    bool EditorHasFocus(const T_NoteSheet& sheet) const;
    // MainFavoCommands.cpp, MainAttachCommands.cpp
    void acFavoExecute(vcl::TObject* sender);
    void acFavoUpdate(vcl::TObject* sender);
    void SaveFavourites();
    TTemplateHost TemplateHost();
    void acAttachExecute(vcl::TObject* sender);
    void acAttachUpdate(vcl::TObject* sender);
    T_AttachListView* FocusedAttachList() const;
    void RenameAttachment(TfraPage& page);
    void SaveAttachmentAs(TfraPage& page);
    // The open dialog "添付ファイルの選択" of `page`: false on Cancel, else the files chosen.
    bool ChooseAttachFiles(const TfraPage& page, std::vector<std::string>& files);
    // The "open with" chooser for the file at `path`, and the start of what the user chose;
    // false (after telling the user when it did not start) when nothing was started.
    bool OpenWith(const std::string& path);

    // Status bar (MainCaption.cpp).
    std::string PanelContent(int index) const;
    void ShowStatus();

    struct Band {
        std::string name;
        QToolBar* bar = nullptr;              // nullptr for the menu bar
        vcl::TToolBar* toolBar = nullptr;     // set for the four tool bars
        vcl::TPoint position;                 // the stored place while docked
    };

    // The images outlive the actions and bars that show them.
    vcl::TCustomImageList imlMenu_;
    // The macro button's drop-down menu is shown by the tool bars while the actions go.
    std::unique_ptr<T_MainTools> tools_;
    std::unique_ptr<T_MainActions> actions_;
    vcl::TActionMainMenuBar* ammBar_ = nullptr;
    std::vector<Band> bands_;
    QWidget* pnlPages_ = nullptr;
    QStatusBar* sbrStatus_ = nullptr;
    std::array<QLabel*, kStatusPanelCount> panels_{};
    std::array<std::string, kStatusPanelCount> panelTexts_;
    std::string simpleText_;
    bool simplePanel_ = false;
    // What the status bar shows now: a repaint waits for the display to take the one before, so
    // an unchanged status is not drawn again.
    struct ShownStatus {
        std::array<std::string, kStatusPanelCount> panelTexts;
        std::string simpleText;
        bool simplePanel = false;
    };
    std::optional<ShownStatus> shownStatus_;
    int busyCount_ = 0;
    bool fontBarEnabled_ = false;
    T_MainPopups* popups_ = nullptr;  // a child of the window
    T_MainMenus* menus_ = nullptr;    // a child of the window (MainMenus.cpp)
    // MainMenus.cpp: the menus with their drop-down buttons (before the tool bars are laid out),
    // their places on the page control and the bands, what the settings give them, and the
    // drop-downs of acNodeIconDrop and acNodeColorDrop.
    void CreateNotebookMenus();
    void BindNotebookMenus();
    void ApplyMenuSettings();
    void DropNodeMenu(bool icon);

    std::unique_ptr<T_IniFile> settings_;
    win::TMailBlockWriter* mailBlock_ = nullptr;
    bool settingsLoaded_ = false;
    T_FavoTreeEx favoTree_;
    T_PageControl* pages_ = nullptr;
    T_TabGroupList tabGroups_;
    T_ToolCmdList toolCmds_;
    std::unique_ptr<T_ToolButtonEx> toolButtons_;
    // Keeps the actions of shortcuts and tool bars current between menu openings.
    std::unique_ptr<T_ActionUpdater> actionUpdater_;
    std::unique_ptr<TKeyMacro> keyMacro_;

    // Opening (MainFiles.cpp): the recent lists in their menus (the menu bar and the Open
    // button's drop-down, before the tool bars are laid out), then the file tabs' lists.
    void CreateOpenMenus();
    void CreateOpenLists();
    void SelectLastNodes(int firstPage);
    void WriteWikiFiles();
    // The browser pane's converters and settings, and the mail locator of "becky:" links
    // (MainLinks.cpp).
    void BindLinkServices();
    // The menu-bar lists are made with the menu bar; their items belong to it.
    std::unique_ptr<T_ActionMru> fileMru_;
    std::unique_ptr<T_ActionMru> menuFavoDirMru_;
    std::unique_ptr<T_ActionMru> menuRecentDirMru_;
    vcl::TPopupMenu pmnDir_;
    T_MenuMru popupFavoDirMru_{&pmnDir_.Items()};
    T_MenuMru popupRecentDirMru_{&pmnDir_.Items()};
    vcl::TActionClient mnuFileTabHolder_;
    T_ActionMru fileTabMru_{&mnuFileTabHolder_};
    vcl::TPopupMenu pmnPages_;
    vcl::TMenuItem* pmnPagesPage_ = nullptr;

    // Window messages, keys, activation and the notification area (MainMessages.cpp, MainTray.cpp).
    void CreateTaskTray();
    void BindPageControl();
    void ApplyPageControlSettings();
    // The attachment verbs and suffixes and the date panel's columns, format and flags.
    void ApplyAttachAndDateSettings();
    bool PreviewDrop(QWidget& target, QEvent& event);
    // True when the key is used up.
    bool FormKeyPress(const QKeyEvent& key);
    void DropOpen(const std::vector<std::string>& files);
    void DropAttach(TfraPage& page, const std::vector<std::string>& files);
    void DropLink(TfraPage& page, T_NoteSheet& sheet, const std::vector<std::string>& files);

    // Task-bar mode, close action and tray icon from the options.
    void ApplyTrayModes();
    void BindOptionCommand();
    std::string optionPage_;

    std::unique_ptr<win::TGlobalHotKey> hotKeys_;
    // A paste that could not read the clipboard says so in the status bar.
    std::unique_ptr<vcl::TClipboardUnreadHandler> clipboardUnread_;
    TfrmFindPageEx& FindPageForm();
    TfrmFindPageEx* frmFindPageEx_ = nullptr;  // a child of the window
    TfrmDropSelect* dropSelect_ = nullptr;  // a child of the window
    T_TaskTray* taskTray_ = nullptr;
    QMenu* pmnTray_ = nullptr;
    QAction* pmnTrayShow_ = nullptr;
    QAction* pmnTrayExit_ = nullptr;
    // The tab whose rich editor deactivation made read-only, the node it showed and the editor's
    // own read-only state; activation puts back only that.
    QPointer<T_NoteSheet> deactivatedSheet_;
    const T_TreeNode* deactivatedNode_ = nullptr;
    bool deactivatedReadOnly_ = false;

    // The notepad (MainMemo.cpp): its panel in the design, the notepad with its dock from the
    // settings, its texts at exit, its tab count from the options and its view commands.
    void CreateMemoPanel();
    void InitMemo();
    void SaveMemoTexts();
    void ApplyMemoCount();
    void BindMemoCommands();
    void FocusMemo();
    TfrmMemo* frmMemo_ = nullptr;  // a child of the window
    T_DockVert* memoDock_ = nullptr;  // a child of the window
    QWidget* pnlMemo_ = nullptr;
    T_DockSplitter* splMemo_ = nullptr;
    // Whether the tree had the focus when the focus moved into the notepad.
    bool memoFromTree_ = false;

    // The colour formats (MainColorFmt.cpp): loaded from the settings file's ".fmt" companion and
    // offered by the colour-format bar; acRichColorFmt edits them and saves them after OK.
    void InitColorFmts();
    void EditColorFmts();
    // The bar's combo and the menu list under 書式 > リッチテキスト filled from the formats.
    void RefreshColorFmtList();
    // The menu list's actions: enabled while a node tab shows a rich-text node that may be
    // edited; a click applies the format at the entry's position.
    void ColorFmtUpdate(vcl::TAction& action);
    void ColorFmtMenuClick(const vcl::TAction* action);
    std::unique_ptr<T_ColorFmtList> colorFmts_;
    std::unique_ptr<T_ActionMru> colorFmtMru_;

    // Customisation (MainCustom.cpp).
    void BindCustomCommands();
    void CreateEditorPopups();
    void ApplyPopupLayouts();
    void CustomiseToolBars();
    void CustomisePopups();
    vcl::TPopupMenu pmnEditor_;
    vcl::TPopupMenu pmnRich_;
    std::string defaultEditorPopup_;
    std::string defaultRichPopup_;

    // The view commands' menus (MainBarPopup.cpp).
    std::unique_ptr<T_ActionMru> historyMru_;
    std::unique_ptr<T_ActionMru> tabGroupMru_;
    // 表示 > ファイルタブ shows the entries of the file-tab list, whose items live in their holder.
    vcl::TActionClient* mnuFileTab_ = nullptr;
    // The entries of the template menu and of the favourites menu, remade at each opening.
    vcl::TActionList favoActions_;
    vcl::TActionList templateActions_;
};

} // namespace orrelin
