#pragma once
// The program's settings store: one INI file in memory whose sections and keys are mapped onto
// the fields below. The main window creates the one instance, loads it at start-up and saves it
// at shut-down; in between every part of the program reads and writes the fields directly. Only
// this class (with its key table, IniFileKeys.h) knows section and key names.
//
// A value that cannot be read (a colour that is no colour, a rectangle of the wrong shape, a
// number that is none or does not fit) gives its own key the default and the load goes on, so
// one damaged line never costs the user the rest of the settings.
//
// The remembered open password (Password3) is kept in the desktop keyring, never in the file:
// the file's Password3 is always written empty. A password found there (enciphered, from an
// older file) is read once and moves to the keyring at the next save.

#include "myVCL/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/IniFiles.h"
#include "storage/SettingsHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// The state of one tool band: bound by index to the host's band at creation.
struct R_ControlBar {
    std::string Buttons;  // the tool bar's layout text; empty for a band that is no tool bar
    int Control = 0;      // the band's index in the host
    bool Enabled = false; // the entry carries stored state; others stay as the window made them
    bool Floating = false;
    int32_t PosX = 0;     // left of the band, or of its floating window
    int32_t PosY = 0;
    bool Visible = false;
};

struct R_Fuzzy {
    TFuzzyOptions Fuzzys;
    std::array<std::string, 4> Custom;  // keys Custom1 .. Custom4
};

struct R_ParagraphPreset {
    uint8_t Alignment = 0;
    int32_t FirstIndent = 0;
    int32_t LeftIndent = 0;
    int32_t RightIndent = 0;
};

// "Standard" and "XP Style": the menu styles MenuStyle may name.
const std::array<std::string, 2>& MenuStyleNames();
// The key-binding text built into the program.
const std::string& BuiltInKeyBinds();

// The settings file of the program `programFileName` run by `userName`: in the program's folder
// when `canWriteFolder` says it is writable, else in the folder `userConfigFolder` gives (asked
// only then); there the program's name with ".ini" when that file exists, else with "." +
// userName + ".ini".
std::string ChooseIniFileName(const std::string& programFileName, const std::string& userName,
                              const std::function<bool(const std::string& folder)>& canWriteFolder,
                              const std::function<std::string()>& userConfigFolder);

class T_IniFile : public vcl::TMemIniFile {
public:
    // Opens the settings file of the running program (ChooseIniFileName for this program and
    // user); nothing is read into the fields yet. `host` is the main window, or nullptr for a
    // store without a window (nothing is applied to or collected from one).
    explicit T_IniFile(T_SettingsHost* host);
    // Opens `fileName` (an empty name: a store in memory only).
    T_IniFile(T_SettingsHost* host, std::string fileName);

    // Reads every section into the fields, then applies the window state to the host.
    void Load();
    // Collects the window state from the host, writes every section and replaces the file.
    void Save();
    // Save without the last step: the sections are written into the store in memory only.
    void WriteSections();

    void LoadListInit(T_ListInit& settings) const;
    void LoadRichInit(T_RichInit& settings) const;
    void LoadTreeInit(T_TreeInit& settings) const;
    void SaveListInit(const T_ListInit& settings);
    void SaveRichInit(const T_RichInit& settings);
    void SaveTreeInit(const T_TreeInit& settings);

    R_FindData* GetFindData() { return &FindData; }
    R_ReplaceData* GetReplaceData() { return &ReplaceData; }
    R_Fuzzy* GetFuzzyData() { return &FuzzyData; }

    // The login name of the user (at most 127 bytes).
    static std::string GetUserName();
    // The chosen settings file with another extension (".fav", ".tab", ".rxf", ".fmt", ".edt",
    // ".memo"): the companion files live beside it under its name.
    std::string CompanionFileName(std::string_view extension) const;

    // Where the keyring keeps the open password of this settings file.
    static constexpr const char* kKeyringService = "Orrelin";
    std::string KeyringKey() const;

    T_SettingsHost* MainForm = nullptr;
    std::vector<R_ControlBar> ControlBars;
    vcl::TStringList FilesExit;
    std::string DefaultKeyBinds;

    // Section Main.
    bool AlwaysCanSave{};
    std::string AppCaption;
    std::string AttachEditAction;
    std::string AttachEditFileSuffix;
    std::string AttachOpenAction;
    std::string AttachOpenFileSuffix;
    uint16_t AutoClipHotKey{};
    bool AutoClipIsHtml{};
    int32_t AutoSave{};
    bool AutoSaveExit{};
    int32_t BackupCount{};
    std::string BackupDir;
    std::string BrowserSelectColor;
    bool BrowserSelectAll{};
    std::string BrowserZoom;
    std::string CalendarDlgHist;
    std::string ClipEditFormat;
    int32_t ColorFmtIndex{};
    uint8_t CopyTemplateIcon{};
    bool CustAutoHide{};
    std::string DefaultExt2;
    std::string DirHist;
    std::string EditorPopupCust;
    int32_t EditTitleIndex{};
    int32_t EditUndoMax{};
    std::string ExtHist;
    std::string FavoDirs;
    std::string FileHist;
    int32_t FileTabMax{};
    int32_t FilterIndex{};
    bool Html2AbsolutePath{};
    int32_t IconNum{};
    bool ImeModeOn{};
    std::string InitialDir;
    std::string KeyMacroFile;
    std::string LastNode;
    std::string LinkFilePath;
    vcl::TColor ListBackColor{};
    vcl::TColor ListForeColor{};
    bool ListModeRoot{};
    std::string LongDayNames;
    std::string LongMonthNames;
    vcl::TRect MainBounds;
    TWindowState MainState{};
    bool MaxEditTabEllipse{};
    int32_t MaxEditTabWidth{};
    int32_t MemoCount{};
    int32_t MenuFontSize{};
    std::string MenuStyle;
    int32_t MruMaxCaptionLen{};
    std::string NewBrowser;
    std::string NewFileIconName;
    std::string NewFileUserIcon;
    int32_t NodeColorIndex{};
    uint16_t NodeColorDisabled{};  // bit n: node text colour n is left out of the colour menu
    bool NodeLinkGt3{};
    bool NodeLinkPopupImg{};
    std::string NodeLinkPopupImgExts;
    int32_t NodeLinkPopupImgMaxW{};
    int32_t NodeLinkPopupImgMaxH{};
    int32_t NodeLinkPopupImgMinW{};
    int32_t NodeLinkPopupImgMinH{};
    TNodeSortOptions NodeSorts{};
    bool NodeSplitEditTitle{};
    std::array<R_ParagraphPreset, 3> ParagraphPresets;
    std::string PasswordHintHist;
    uint8_t PastePos{};
    int32_t PasteWait{};
    bool PopupCustAutoHide{};
    std::string RelationExt;
    std::string RichCustomBackColorHist;
    std::string RichCustomColorHist;
    std::string RichExportFileName;
    bool RichMarkVisible{};
    std::string RichPopupCust;
    std::string ShortDayNames;
    std::string ShortMonthNames;
    bool Statusbar{};
    int32_t TitleDialogWidth{};
    std::string TitleFormatHist;
    vcl::TColor TreeBackColor{};
    bool ToolCmdTimerVisible{};
    int32_t TreeExpandTimer{};
    vcl::TColor TreeForeColor{};
    std::string UrlCharsEx;
    bool UseBrowser{};
    std::string UserCustomBackColor;
    std::string UserCustomColor;
    std::string UserFilter;
    std::string UserHelp;
    std::string UserIconDir;
    std::string Version;
    std::string WikiImgAttr;
    std::string Password3{};  // in plain text while the program runs; kept in the keyring
    bool QonFactoryDebug{};

    // Section NodeDatePanel.
    std::string DateTimeFormat;
    TPanelOptions DatePanelVisible{};  // stored inverted as the hidden parts (key Unvisible)
    TPanelOptions VisibleFlag{};

    // Section Dock.
    vcl::TRect DockFormBounds;
    bool DockFormTopMost{};
    bool DockFormVisible{};
    int32_t DockHeight{};
    bool Docking{};

    R_Export ExportData;
    R_FindData FindData;
    R_ReplaceData ReplaceData;
    R_FindPageData FindPageData;
    R_FontData FontComboBox;
    std::string FormatDateTime{};  // section Format
    R_Fuzzy FuzzyData;
    std::string KeyBinds;
    std::string KeyBindsFileName;

    // Section LetterConv.
    int32_t ActivePageIndex{};
    bool Lrg2Sml{};
    bool Tab2Spc{};
    bool Zen2Han{};
    TLrgSmlOptions LrgSmls{};
    TZenHanOptions ZenHans{};

    // Section MailClient: where the mail client keeps its mail, and the program that starts it
    // (its first item of a comma text), for "becky:" links.
    std::string MailClientDataDir;
    std::string MailClientCommand;

    std::array<vcl::TColor, 16> NodeTextColors{};
    std::array<std::string, 16> NodeTextNames;

    TSysOptions SysOptions{};

private:
    void SetDefaults();
    void BindControlBars();
    void LoadControlBars();
    void SaveControlBars();
    void LoadFilesExit();
    void SaveFilesExit();
    void LoadPassword(const std::string& stored);
    void SavePassword();
    void WriteDebugSection();
    void ApplyToMainForm();
    void ApplyControlBars();
    void CollectFromMainForm();

    // What the keyring holds for this file as far as this store knows; nothing when unknown.
    std::optional<std::string> keyringPassword_;
    bool toldNoKeyring_ = false;
};

} // namespace orrelin
