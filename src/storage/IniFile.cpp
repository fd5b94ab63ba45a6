/*
 * Carries the program's settings between an ini file and the main window. Load and Save walk the
 * same key table from SettingsKeys and handle the sections outside it, the control bars and the
 * notebooks open at exit, when the walk leaves "Main" and "Export". Load ends by applying the
 * values to the window, while Save first collects them from it and then writes the file. The open
 * password is kept in the keyring, with a copy of what is known to be there. The host pointer may
 * be null, and the steps that need a window are then skipped.
 */
#include "storage/IniFile.h"

#include "myVCL/SysUtils.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/Keyring.h"
#include "platform/win/SystemInfo.h"
#include "storage/AscCrypt.h"
#include "storage/IniFileKeys.h"

namespace orrelin {

using namespace win::literals;

namespace {

constexpr std::string_view kCurrentVersion = "3.0";
// The folder under the user's configuration folder when the program's own is not writable.
constexpr const char* kConfigFolderName = "orrelin";
#ifdef ORRELIN_VERSION
constexpr const char* kProgramVersion = ORRELIN_VERSION;
#else
constexpr const char* kProgramVersion = "";
#endif

// Tells that the open password will not be remembered; the keyring is the only place it may go.
const std::string& NoKeyringMessage()
{
    static const std::string text =
        "パスワードを安全に保管できるキーリング（Secret Service）が見つかりません。\n"
        "開くときのパスワードは記憶されず、次回の起動時にはもう一度入力が必要です。"_sj;
    return text;
}

// An exact comparison: anything but "3.0", a higher number included, is treated as an older file.
bool IsVersion3(const std::string& version) { return version == kCurrentVersion; }

} // namespace

const std::array<std::string, 2>& MenuStyleNames()
{
    static const std::array<std::string, 2> names{"Standard", "XP Style"};
    return names;
}

const std::string& BuiltInKeyBinds()
{
    static const std::string text =
        "acFileNew=Ctrl+N,acFileOpen=Ctrl+O,acFileSave=Ctrl+S,acEditUndo=Ctrl+Z,acEditRedo=Ctrl+Y,"
        "acEditCut=Ctrl+X,acEditCopy=Ctrl+C,acEditPaste=Ctrl+V,acEditDelete=Del,acEditSelectAll=Ctrl+A,"
        "acNodeRename=F2,acFindFirst=Ctrl+F,acFindPrev=Shift+F3,acFindNext=F3,acFindReplace=Ctrl+H,"
        "acMarkSet=F6,acMarkPrev=Ctrl+Up,acMarkNext=Ctrl+Down,acMovePrev=Alt+Left,acMoveNext=Alt+Right,"
        "acRichBold=Ctrl+B,acRichItalic=Ctrl+I,acRichUnderline=Ctrl+U,acKeyRec=Shift+F6,acKeyStop=Shift+F7,"
        "acKeyPlay=Shift+F8,acEditInputSupport=Ctrl+J";
    return text;
}

std::string ChooseIniFileName(const std::string& programFileName, const std::string& userName,
                              const std::function<bool(const std::string& folder)>& canWriteFolder,
                              const std::function<std::string()>& userConfigFolder)
{
    // The folder of the program is preferred, and userConfigFolder is called only when that folder
    // is not writable. The file name is appended to its result directly, so the result has to end
    // with a path separator.
    std::string program = programFileName;
    if (!canWriteFolder(vcl::ExtractFileDir(program)))
        program = userConfigFolder() + vcl::ExtractFileName(program);
    // An existing shared file wins over one per user. For a program "notes" and a user "hana",
    // "notes.ini" is used if it exists, otherwise "notes.hana.ini", whether or not that file
    // exists yet.
    const std::string plain = vcl::ChangeFileExt(program, ".ini");
    if (win::FileExists(plain))
        return plain;
    return vcl::ChangeFileExt(program, "." + userName + ".ini");
}

std::string T_IniFile::GetUserName() { return win::GetUserName(); }

T_IniFile::T_IniFile(T_SettingsHost* host)
    : T_IniFile(host, ChooseIniFileName(win::GetModuleFileName(), GetUserName(), win::CanWriteFolder,
                                        [] { return win::UserConfigFolder(kConfigFolderName); }))
{
}

T_IniFile::T_IniFile(T_SettingsHost* host, std::string fileName)
    : vcl::TMemIniFile(std::move(fileName)), MainForm(host)
{
    // Gives every key of the table its default, so the object holds usable values before Load is
    // called.
    SetDefaults();
    BindControlBars();
}

std::string T_IniFile::CompanionFileName(std::string_view extension) const
{
    return vcl::ChangeFileExt(FileName(), extension);
}

// The ini file's name is part of the key, so each settings file has its own password entry; under
// another name or folder the old entry is not found.
std::string T_IniFile::KeyringKey() const { return "Password3:" + FileName(); }

void T_IniFile::SetDefaults()
{
    for (const auto& key : SettingsKeys())
        SetDefault(key, *this);
    ExportData.FromRoot = false;
}

void T_IniFile::BindControlBars()
{
    // One record per band, with the band's index in Control; that index is what later calls to the
    // host pass. The count is taken here only, so the host must have its bands by the time it is
    // handed to the constructor.
    ControlBars.clear();
    if (!MainForm)
        return;
    const int count = MainForm->BandCount();
    for (int i = 0; i < count; ++i) {
        R_ControlBar bar;
        bar.Control = i;
        ControlBars.push_back(bar);
    }
}

void T_IniFile::Load()
{
    const auto& keys = SettingsKeys();
    // The version decides which sections an older file may give.
    Version = ReadString("Main", "Version", kCurrentVersion);
    // A file without a version reads as "3.0", so a new, empty file takes the current path and not
    // the one for older files.
    const bool version3 = IsVersion3(Version);
    std::string section;
    for (const auto& key : keys) {
        // The extra sections are read on leaving a section, that is, at the first key of the next
        // one. This needs the keys of a section to stand together in the table, and "Main" and
        // "Export" each to be followed by another section.
        if (key.Section != section) {
            // The sections that are no list of keys follow the one before them in the file.
            if (section == "Main") {
                if (version3)
                    LoadControlBars();
            } else if (section == "Export") {
                LoadFilesExit();
            }
            section = key.Section;
        }
        // A skipped key keeps the value it had, normally its default. The test stands below the
        // section change, so that a skipped key still triggers the extra sections.
        if ((key.Flags & kIniVersion3Only) && !version3)
            continue;
        if (key.Kind() == TIniKind::Secret)
            LoadPassword(ReadString(key.Section, key.Key, ""));
        else
            ReadKey(*this, key, *this);
    }
    // -1 stands for a wait not chosen yet: it becomes 200 with themes and 0 without them or
    // without a window.
    if (PasteWait == -1)
        PasteWait = MainForm && MainForm->ThemesEnabled() ? 200 : 0;
    MainBounds = FitRectToScreen(MainBounds);
    // Replaces the false from SetDefaults, whatever the file held.
    ExportData.FromRoot = true;
    DefaultKeyBinds = version3 ? BuiltInKeyBinds() : std::string();
    ApplyToMainForm();
}

void T_IniFile::LoadPassword(const std::string& stored)
{
    // keyringPassword_ records what the keyring is known to hold: a text, the empty string for no
    // entry, or no value when it could not be asked. SavePassword relies on telling the last two
    // apart.
    WipeSecret(Password3);
    if (!stored.empty()) {
        // An older file kept it here, enciphered; it moves to the keyring at the next save.
        T_AscCrypt crypt;
        // The user name is the key, so the text can be read back only under the name it was
        // written with.
        crypt.SetKey(GetUserName());
        Password3 = crypt.Decrypt(stored);
        return;
    }
    std::string secret;
    switch (win::ReadSecret(kKeyringService, KeyringKey(), secret)) {
    case win::TKeyringResult::Ok:
        Password3 = secret;
        keyringPassword_ = secret;
        break;
    case win::TKeyringResult::NotFound:
        keyringPassword_ = std::string();
        break;
    case win::TKeyringResult::NotAvailable:
        keyringPassword_.reset();
        break;
    }
    // The members have their own copies by now; this wipes the local one.
    WipeSecret(secret);
}

void T_IniFile::SavePassword()
{
    // Skips the keyring when nothing changed. That includes an empty password with no entry
    // stored, but not an unknown state, which always leads to a call.
    if (keyringPassword_ && *keyringPassword_ == Password3)
        return;
    // An empty password removes the entry, so that no old one comes back at the next start.
    const win::TKeyringResult result = Password3.empty()
        ? win::DeleteSecret(kKeyringService, KeyringKey())
        : win::WriteSecret(kKeyringService, KeyringKey(), Password3);
    // The message comes once per object and only when there is a password to lose.
    // keyringPassword_ is left as it was, so the next save tries again.
    if (result == win::TKeyringResult::NotAvailable) {
        if (!Password3.empty() && !toldNoKeyring_) {
            toldNoKeyring_ = true;
            vcl::MessageBox(NoKeyringMessage(), {}, win::MB_OK | win::MB_ICONINFORMATION);
        }
        return;
    }
    // The old copy is overwritten before the assignment, which might otherwise leave its bytes
    // behind in memory.
    if (keyringPassword_)
        WipeSecret(*keyringPassword_);
    keyringPassword_ = Password3;
}

void T_IniFile::LoadControlBars()
{
    if (!MainForm)
        return;
    for (R_ControlBar& bar : ControlBars) {
        vcl::TStringList items;
        // Each band is one value, a comma text of name=value items. A band without an entry comes
        // out disabled, docked, at 0,0 and visible, because "visible" is off only for "0" while
        // "enabled" and "floating" need a "1".
        items.SetCommaText(ReadString("ControlBars", MainForm->BandName(bar.Control), ""));
        bar.Buttons = items.Values("buttons");
        bar.Enabled = items.Values("enabled") == "1";
        bar.Floating = items.Values("floating") == "1";
        bar.PosX = vcl::StrToIntDef(items.Values("pos.x"), 0);
        bar.PosY = vcl::StrToIntDef(items.Values("pos.y"), 0);
        bar.Visible = items.Values("visible") != "0";
        if (MainForm->BandIsToolBar(bar.Control)) {
            const std::string caption = items.Values("caption");
            if (!caption.empty())
                MainForm->SetBandCaption(bar.Control, caption);
        }
    }
}

void T_IniFile::SaveControlBars()
{
    // The section is rebuilt from nothing, so that a band that no longer exists leaves no entry.
    EraseSection("ControlBars");
    if (!MainForm)
        return;
    for (const R_ControlBar& bar : ControlBars) {
        if (!bar.Enabled)
            continue;
        vcl::TStringList items;
        items.Add("buttons=" + bar.Buttons);
        items.Add("enabled=1");
        items.Add(std::string("floating=") + (bar.Floating ? "1" : "0"));
        items.Add("pos.x=" + vcl::IntToStr(bar.PosX));
        items.Add("pos.y=" + vcl::IntToStr(bar.PosY));
        items.Add(std::string("visible=") + (bar.Visible ? "1" : "0"));
        if (MainForm->BandIsToolBar(bar.Control))
            items.Add("caption=" + MainForm->BandCaption(bar.Control));
        // CommaText quotes items that contain commas or blanks, so a button list survives the way
        // back through SetCommaText.
        WriteString("ControlBars", MainForm->BandName(bar.Control), items.CommaText());
    }
}

void T_IniFile::LoadFilesExit()
{
    vcl::TStringList lines;
    ReadSectionValues("FilesExit", lines);
    FilesExit.Clear();
    // Only the values count, in the order of the file; the key names are not looked at.
    for (int i = 0; i < lines.Count(); ++i)
        FilesExit.Add(lines.ValueFromIndex(i));
}

void T_IniFile::SaveFilesExit()
{
    // With no notebook open at exit the previous list stays for the next start.
    if (FilesExit.Count() == 0)
        return;
    // Erased first because the new list may be shorter: after five notebooks, saving two would
    // otherwise leave File.03 to File.05 behind. Numbers start at 1 with at least two digits, as
    // in File.01.
    EraseSection("FilesExit");
    for (int i = 0; i < FilesExit.Count(); ++i)
        WriteString("FilesExit", vcl::Format("File.%.2d", {i + 1}), FilesExit[i]);
}

void T_IniFile::Save()
{
    // WriteSections changes only the copy in memory; UpdateFile brings it to the disk.
    WriteSections();
    UpdateFile();
}

void T_IniFile::WriteSections()
{
    // Has to come before the loop, which writes the members and not the window's state. Version is
    // set next, so an older file is marked "3.0" from this save on.
    CollectFromMainForm();
    Version = std::string(kCurrentVersion);
    std::string section;
    for (const auto& key : SettingsKeys()) {
        // Mirrors the section changes in Load, so both directions depend on the same order of the
        // table.
        if (key.Section != section) {
            if (section == "Main")
                SaveControlBars();
            else if (section == "Export")
                SaveFilesExit();
            section = key.Section;
        }
        if (key.Kind() == TIniKind::Secret)
            SavePassword();
        WriteKey(*this, key, *this);
    }
    WriteDebugSection();
}

void T_IniFile::WriteDebugSection()
{
    const vcl::TRect screen = vcl::Screen().DesktopRect();
    const win::TOsVersion os = win::OsVersion();
    WriteInteger("Debug", "PixelsPerInch", MainForm ? MainForm->PixelsPerInch() : 96);
    WriteInteger("Debug", "Screen.Height", screen.Height());
    WriteInteger("Debug", "Screen.Width", screen.Width());
    WriteBool("Debug", "ThemesEnabled", MainForm && MainForm->ThemesEnabled());
    WriteInteger("Debug", "Win32MajorVersion", os.Major);
    WriteInteger("Debug", "Win32MinorVersion", os.Minor);
    // No Windows platform runs this program.
    WriteInteger("Debug", "Win32Platform", 0);
    WriteString("Debug", "Version", kProgramVersion);
}

void T_IniFile::ApplyToMainForm()
{
    if (!MainForm)
        return;
    T_SettingsHost& form = *MainForm;
    // Bounds below the window's minimum, such as an empty rectangle, are not used. The window is
    // centred instead and MainBounds takes its real place, so that later steps and saves have
    // valid bounds.
    if (MainBounds.Width() >= form.MinWidth() && MainBounds.Height() >= form.MinHeight()) {
        // Saved on a larger screen, or at a smaller scale, the window is made to fit this one. Its
        // frame is not known yet: the window makes room for it when it is shown (PlaceOnScreen).
        MainBounds = FitWindowToScreen(MainBounds, {});
        form.SetBoundsRect(MainBounds);
    } else {
        form.CenterOnScreen();
        MainBounds = form.BoundsRect();
    }
    form.SetWindowState(MainState);
    form.SetStatusBarVisible(Statusbar);
    form.SetFileTabsOwnerDraw(!form.ThemesEnabled());
    form.SetMenuStyle(MenuStyle);
    form.SetMenuFontSize(MenuFontSize);
    // An empty setting leaves the key assignments of the window as they are.
    if (!KeyBinds.empty())
        form.ApplyKeyBinds(KeyBinds);
    ApplyControlBars();
    // The caption limit is set for every list before any list gets its text. The favourite folders
    // and the folder history each fill two lists, one for the menu and one for the popup.
    for (int list = 0; list < kRecentListCount; ++list)
        form.SetRecentMaxLength(static_cast<TRecentList>(list), MruMaxCaptionLen);
    form.SetRecentText(TRecentList::FileHist, FileHist);
    form.SetRecentText(TRecentList::FavoDirsMenu, FavoDirs);
    form.SetRecentText(TRecentList::FavoDirsPopup, FavoDirs);
    form.SetRecentText(TRecentList::DirHistMenu, DirHist);
    form.SetRecentText(TRecentList::DirHistPopup, DirHist);
    form.SetUserHelpVisible(!UserHelp.empty());
}

void T_IniFile::ApplyControlBars()
{
    // MainForm is used without a test here; the caller has already returned when it is null.
    T_SettingsHost& form = *MainForm;
    // The floating windows placed so far: a bar pulled onto the screen goes beside them, not on
    // them. The notepad floats later, where its dock fits it (T_DockVert::Init); its place is
    // kept clear from the start.
    std::vector<vcl::TRect> floated;
    // Only a notepad that is undocked, visible and has a stored place is kept clear. Its frame is
    // added because the stored bounds leave it out.
    if (!Docking && DockFormVisible && IsStoredPlace(DockFormBounds)) {
        const vcl::TFrameMargins frame = form.ToolWindowFrame();
        floated.push_back(WithFrame(FitWindowToScreen(DockFormBounds, frame), frame));
    }
    for (const R_ControlBar& bar : ControlBars) {
        if (!bar.Enabled)
            continue;
        const int band = bar.Control;
        // The buttons go in before the size is asked for, since the undocked width and height
        // depend on them.
        if (form.BandIsToolBar(band) && !bar.Buttons.empty())
            form.SetBandLayout(band, bar.Buttons);
        const int width = form.BandUndockedWidth(band);
        const int height = form.BandUndockedHeight(band);
        if (!bar.Floating) {
            form.SetBandPosition(band, {bar.PosX, bar.PosY});
        } else if (bar.Visible) {
            // A floating bar has no frame of its own.
            floated.push_back(FitWindowToScreen(vcl::Bounds(bar.PosX, bar.PosY, width, height), {}, floated));
            // The fitted rectangle stays in `floated`, so that the bars after this one avoid it
            // too.
            form.FloatBand(band, floated.back());
        } else {
            // Floated off the screen first, so that the window never shows where it does not belong.
            form.FloatBand(band, vcl::Bounds(-width, -height, width, height));
            form.SetBandVisible(band, false);
            form.SetBandPosition(band, {bar.PosX, bar.PosY});
        }
        // The action menu bar is shown even if it was saved as hidden, so the menu cannot get
        // lost.
        form.SetBandVisible(band, bar.Visible || form.BandIsActionMenuBar(band));
    }
    // Placing one band in the bar moves others: the docked ones are placed once more.
    for (const R_ControlBar& bar : ControlBars)
        if (bar.Enabled && !bar.Floating)
            form.SetBandPosition(bar.Control, {bar.PosX, bar.PosY});
    form.SyncToolBarCaptions();
}

void T_IniFile::CollectFromMainForm()
{
    if (!MainForm)
        return;
    T_SettingsHost& form = *MainForm;
    const TWindowState state = form.WindowState();
    // Bounds are taken only from a normal window. When it is maximized or minimized, MainBounds
    // keeps the last normal place, the one to return to.
    if (state == TWindowState::wsNormal)
        MainBounds = form.BoundsRect();
    // A minimized state is not recorded; the state known before stays, so the next start does not
    // open minimized.
    if (state != TWindowState::wsMinimized)
        MainState = state;
    Statusbar = form.StatusBarVisible();
    // The folder history is read back from the popup list alone, although two lists were filled
    // from it. FavoDirs is not collected here.
    DirHist = form.RecentText(TRecentList::DirHistPopup);
    FileHist = form.RecentText(TRecentList::FileHist);
    for (R_ControlBar& bar : ControlBars) {
        const int band = bar.Control;
        bar.Buttons = form.BandIsToolBar(band) ? form.BandLayout(band) : std::string();
        // Every band the window has counts as enabled from here on, so SaveControlBars writes an
        // entry for each, including those the file did not know.
        bar.Enabled = true;
        bar.Floating = form.BandFloating(band);
        const vcl::TPoint position = form.BandPosition(band);
        bar.PosX = position.X;
        bar.PosY = position.Y;
        bar.Visible = form.BandVisible(band);
    }
}

// Reads one group of view settings with the same ReadKey the main table uses. `Settings` is
// deduced from both the table and the object, so a table that belongs to another type does not
// compile.
template <typename Settings>
static void LoadView(const vcl::TMemIniFile& ini, const std::vector<T_IniKey<Settings>>& keys, Settings& settings)
{
    for (const auto& key : keys)
        ReadKey(ini, key, settings);
}

// Writes into the ini copy in memory only; the values reach the disk with the next UpdateFile, for
// example through Save.
template <typename Settings>
static void SaveView(vcl::TMemIniFile& ini, const std::vector<T_IniKey<Settings>>& keys, const Settings& settings)
{
    for (const auto& key : keys)
        WriteKey(ini, key, settings);
}

// The six functions differ only in their key table. They neither touch the members nor the main
// window, so they may be called apart from Load and Save.
void T_IniFile::LoadListInit(T_ListInit& settings) const { LoadView(*this, ListInitKeys(), settings); }
void T_IniFile::LoadRichInit(T_RichInit& settings) const { LoadView(*this, RichInitKeys(), settings); }
void T_IniFile::LoadTreeInit(T_TreeInit& settings) const { LoadView(*this, TreeInitKeys(), settings); }
void T_IniFile::SaveListInit(const T_ListInit& settings) { SaveView(*this, ListInitKeys(), settings); }
void T_IniFile::SaveRichInit(const T_RichInit& settings) { SaveView(*this, RichInitKeys(), settings); }
void T_IniFile::SaveTreeInit(const T_TreeInit& settings) { SaveView(*this, TreeInitKeys(), settings); }

} // namespace orrelin
