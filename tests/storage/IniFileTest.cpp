/*
 * Checks the settings store T_IniFile: its defaults, the values it reads and writes, what it
 * passes to the main window, and where it keeps the remembered password. A typical test writes a
 * file with Put, calls Load, which fills the store and applies settings to host_, then calls Save,
 * which collects the window's state from host_ and writes the file. Stored reads the result with a
 * plain INI reader, so the store does not vouch for itself. The generic tests walk the key tables
 * such as SettingsKeys and RichInitKeys. The fixture supplies a temporary folder, a fixed screen
 * and an in-memory keyring, and all literals end up as code page 932.
 */
#include "storage/IniFile.h"

#include "FakeSettingsHost.h"
#include "myVCL/SysUtils.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/Keyring.h"
#include "storage/AscCrypt.h"
#include "storage/IniFileKeys.h"
#include "storage/OptionNames.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <sys/stat.h>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::FakeSettingsHost;

namespace {

// A keyring in memory that installs itself for as long as it lives, so tests do not reach the
// user's own. Setting available to false makes each operation answer NotAvailable and leaves
// secrets and the counters alone.
class FakeKeyring : public win::TKeyring {
public:
    // SetKeyring returns the keyring that was installed before, and the destructor puts that one
    // back. Nested fakes therefore have to be destroyed in reverse order.
    FakeKeyring() : previous_(win::SetKeyring(this)) {}
    ~FakeKeyring() override { win::SetKeyring(previous_); }

    bool available = true;
    std::map<std::string, std::string> secrets;  // by service + "|" + key
    // Counts the writes that got through, so a test can tell that an unchanged password was not
    // written again.
    int writes = 0;
    int deletes = 0;

    // The caller's string is changed only when the answer is Ok.
    win::TKeyringResult Read(const std::string& service, const std::string& key, std::string& secret) override
    {
        if (!available)
            return win::TKeyringResult::NotAvailable;
        const auto it = secrets.find(service + "|" + key);
        if (it == secrets.end())
            return win::TKeyringResult::NotFound;
        secret = it->second;
        return win::TKeyringResult::Ok;
    }
    win::TKeyringResult Write(const std::string& service, const std::string& key, const std::string& secret) override
    {
        if (!available)
            return win::TKeyringResult::NotAvailable;
        ++writes;
        secrets[service + "|" + key] = secret;
        return win::TKeyringResult::Ok;
    }
    win::TKeyringResult Delete(const std::string& service, const std::string& key) override
    {
        if (!available)
            return win::TKeyringResult::NotAvailable;
        ++deletes;
        // The map's erase returns how many entries it removed, 0 or 1, and that decides between
        // NotFound and Ok.
        return secrets.erase(service + "|" + key) ? win::TKeyringResult::Ok : win::TKeyringResult::NotFound;
    }

private:
    win::TKeyring* previous_;
};

// Puts a CR before each line feed, for expected texts typed with bare line feeds. Text that
// already has CR LF must not be passed, as it would get a second CR.
std::string Crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class IniFileTest : public testing::Test {
protected:
    // The first rectangle is the work area, the second the whole screen. Windows are therefore
    // fitted to a height of 1040, while the Debug section reports 1080.
    IniFileTest() : screen_(1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}), screenScope_(screen_) {}

    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    std::string File() const { return Path("Orrelin.ini"); }
    // Writes the bytes as given: Japanese text needs the _sj suffix, and the line ends are the
    // test's own choice.
    void Put(const std::string& bytes) const { win::WriteFileAtomic(File(), bytes); }
    std::string Bytes() const { return win::ReadFileBytes(File()); }
    // The file as the store left it, read back by a plain INI file.
    std::string Stored(std::string_view section, std::string_view key, std::string_view absent = "<absent>") const
    {
        // Opens the file afresh on each call, so it sees only what reached the disk. The fallback
        // "<absent>" keeps a missing key apart from one with an empty value.
        return vcl::TMemIniFile(File()).ReadString(section, key, absent);
    }

    QTemporaryDir dir_;
    // Must stay above screenScope_: members are initialised in the order of declaration, and the
    // scope is built from this screen.
    vcl::TFixedScreen screen_;
    vcl::TScreenScope screenScope_;
    FakeKeyring keyring_;
    FakeSettingsHost host_;
};

// ---- defaults

// Every key a fresh store writes, with its default, in the order of the file.
constexpr std::string_view kFreshFile = R"([Main]
AlwaysCanSave=0
AppCaption=OrrelinⅢ
AttachEditAction=edit
AttachEditFileSuffix=
AttachOpenAction=open
AttachOpenFileSuffix=
AutoClipHotKey=0
AutoClipIsHtml=0
AutoSave=0
AutoSaveExit=0
BackupCount=0
BackupDir=
BrowserSelectColor=YELLOW
BrowserSelectAll=1
BrowserZoom=
CalendarDlgHist=yyyy/mm/dd
ClipEditFormat=%B
ColorFmtIndex=0
CopyTemplateIcon=0
CustAutoHide=1
DefaultExt2=qon
DirHist=
EditorPopupCust=
EditTitleIndex=0
EditUndoMax=64
ExtHist=
FavoDirs=
FileHist=
FileTabMax=0
FilterIndex=0
Html2AbsolutePath=0
IconNum=0
ImeModeOn=0
InitialDir=
KeyMacroFile=
LastNode=
LinkFilePath=
ListBackColor=clWindow
ListForeColor=clWindowText
ListModeRoot=0
LongDayNames=日曜日,月曜日,火曜日,水曜日,木曜日,金曜日,土曜日
LongMonthNames=1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月
MainBounds=0,0,0,0
MainState=0
MaxEditTabEllipse=0
MaxEditTabWidth=0
MemoCount=1
MenuFontSize=9
MenuStyle=XP Style
MruMaxCaptionLen=100
NewBrowser=
NewFileIconName=
NewFileUserIcon=
NodeColorIndex=0
NodeColorDisabled=
NodeLinkGt3=0
NodeLinkPopupImg=0
NodeLinkPopupImgExts=*.png;*.jpg;*.jpeg;*.gif
NodeLinkPopupImgMax.W=200
NodeLinkPopupImgMax.H=200
NodeLinkPopupImgMin.W=20
NodeLinkPopupImgMin.H=20
NodeSorts=
NodeSplitEditTitle=0
Alignment.0=0
FirstIndent.0=0
LeftIndent.0=0
RightIndent.0=0
Alignment.1=0
FirstIndent.1=0
LeftIndent.1=0
RightIndent.1=0
Alignment.2=0
FirstIndent.2=0
LeftIndent.2=0
RightIndent.2=0
PasswordHintHist=
PastePos=3
PasteWait=-1
PopupCustAutoHide=1
RelationExt=
RichCustomBackColorHist=
RichCustomColorHist=
RichExportFileName=
RichMarkVisible=1
RichPopupCust=
ShortDayNames=日,月,火,水,木,金,土
ShortMonthNames=1,2,3,4,5,6,7,8,9,10,11,12
Statusbar=1
TitleDialogWidth=409
TitleFormatHist=yyyy/mm/dd
TreeBackColor=clWindow
ToolCmdTimerVisible=1
TreeExpandTimer=1000
TreeForeColor=clWindowText
UrlCharsEx=#%&+-./:=?_~;
UseBrowser=1
UserCustomBackColor=
UserCustomColor=
UserFilter=
UserHelp=
UserIconDir=
Version=3.0
WikiImgAttr=
Password3=

[NodeDatePanel]
DateTimeFormat=yyyy/mm/dd
Unvisible=
VisibleFlag=

[Dock]
DockFormBounds=-1,-1,-1,-1
DockFormTopMost=1
DockFormVisible=0
DockHeight=105
Docking=1

[Export]
AutoExec=0
FileName=
LineBreak=0
NestMark=.
NodeFont.Charset=128
NodeFont.FontColor=clWindowText
NodeFont.FontName=MS UI Gothic
NodeFont.FontSize=9
NOdeFont.FontStyles=
NodeMark=
NodeType=eNODE_AUTO
OpenFileCode=0
SaveFileCode=0
TitleRet=0

[Find]
FindHist=
FindOptions=
ReplaceHist=
ReplaceOpts=
ReplaceOptsEx=

[FindPage]
FindHist=
FindOptions=
ProgressPers=0
ProgressLimit=1
ProgressComplete=0

[FontComboBox]
Charset=128
FontName=ＭＳ ゴシック
FontSize=9

[Format]
FormatDateTime=yy/mm/dd(ddd) hh:nn

[Fuzzy]
Fuzzys=
Custom1=
Custom2=
Custom3=
Custom4=

[KeyBinds]
KeyBinds=
FileName=

[LetterConv]
ActivePageIndex=0
Lrg2Sml=0
Tab2Spc=0
Zen2Han=0
LrgSmls=
ZenHans=

[MailClient]
DataDir=
Command=

[NodeTextColor]
Color.1=clWindowText
Name.1=標準
Color.2=clMaroon
Name.2=茶色
Color.3=clGreen
Name.3=緑
Color.4=clOlive
Name.4=オリーブ
Color.5=clNavy
Name.5=紺
Color.6=clPurple
Name.6=紫
Color.7=clTeal
Name.7=青緑
Color.8=clGray
Name.8=灰色
Color.9=clSilver
Name.9=銀色
Color.10=clRed
Name.10=赤
Color.11=clLime
Name.11=ライム
Color.12=clYellow
Name.12=黄色
Color.13=clBlue
Name.13=青
Color.14=clFuchsia
Name.14=赤紫
Color.15=clAqua
Name.15=水色
Color.16=clWhite
Name.16=白

[SysOption]
SysOptions=eSYS_AUTOURL,eSYS_CAPTIONEXT,eSYS_CONFIRM_OTHER_CLOSE,eSYS_CONFIRM_PASTE,eSYS_SAVE_MARK,eSYS_SYNCTREETAB,eSYS_CONFIRM_REPLACEALL,eSYS_PASTENODE_SELECT,eSYS_TOOLBAR_UNFLOAT,eSYS_SAVENODEREADONLY,eSYS_ATTACHOPENREADONLY,eSYS_FINDLISTSTAYONTOP,eSYS_FINDPAGESTAYONTOP,eSYS_KEEPLINEMARK,eSYS_RTFUNDERLINENOLINK,eSYS_RICHUNDO

)";

// The three view sections with their defaults, in the order the test saves them. It is UTF-8 with
// bare line feeds, so it is converted before it is compared. BorderWidth is zero only because the
// test empties it first.
constexpr std::string_view kFreshViews = R"([ListInit]
FontCharset=128
FontName=MS UI Gothic
FontSize=9
ColumnText=
Height=0

[RichInit]
ActiveEditColor=65535
ActiveFontColor=255
BorderWidth=0,0,0,0
CaretPosTab=1
FontCharset=128
FontName=ＭＳ ゴシック
FontSize=9
LeftIndent=24
NewTabSize=8
RightIndent=24
TabSize=8
eIME_INPUT.BG=clWhite
eIME_INPUT.FG=clBlack
eIME_TARGET.BG=clSilver
eIME_TARGET.FG=clBlack
eIME_CONVERTED.BG=clWhite
eIME_CONVERTED.FG=clBlack
eIME_CONVERTING.BG=clAqua
eIME_CONVERTING.FG=clBlack
eMARK_EOF.visible=1
eMARK_EOF.color=clSilver
eMARK_CR.visible=1
eMARK_CR.color=clSilver
eMARK_TAB.visible=1
eMARK_TAB.color=clSilver
eMARK_ZENSPC.visible=1
eMARK_ZENSPC.color=clSilver

[TreeInit]
FontCharset=128
FontName=MS UI Gothic
FontSize=9
AlignTop=0
Height=0
IconSize=14
IconVisible=1
InactiveBkColor=clBtnFace
InsertMarkColor=clNavy
Width=130

)";

// Gives what the store holds in memory, with nothing written to disk.
std::string TextOf(const vcl::TMemIniFile& ini)
{
    vcl::TStringList lines;
    ini.GetStrings(lines);
    return lines.Text();
}

TEST_F(IniFileTest, AFreshStoreHoldsEveryDefault)
{
    // No host and no file name: WriteSections then works on the built-in defaults alone.
    T_IniFile store(nullptr, "");
    store.WriteSections();
    // This section describes the running system, so its text cannot be fixed in advance.
    store.EraseSection("Debug");
    EXPECT_EQ(TextOf(store), Crlf(win::Utf8ToSjis(kFreshFile)));

    // A store that loads no file at all (no host: themes count as off).
    T_IniFile loaded(nullptr, File());
    loaded.Load();
    // The unloaded store above writes PasteWait=-1; loading replaces that marker by a real wait,
    // which is 0 without themes.
    EXPECT_EQ(loaded.PasteWait, 0);
    EXPECT_EQ(loaded.SysOptions.ToBits(), store.SysOptions.ToBits());
    // The same count as the names in the SysOptions line of kFreshFile.
    EXPECT_EQ(std::popcount(loaded.SysOptions.ToBits()), 16);
    // Six bits set, one for each part of the date panel: the file lists hidden parts, and a fresh
    // one hides none.
    EXPECT_EQ(loaded.DatePanelVisible.ToBits(), 0x3F);
    EXPECT_EQ(loaded.NodeTextNames[0], "標準"_sj);
    EXPECT_TRUE(loaded.ExportData.FromRoot);
    EXPECT_EQ(loaded.DefaultKeyBinds, BuiltInKeyBinds());
    EXPECT_EQ(loaded.KeyBinds, "");
    EXPECT_FALSE(win::FileExists(File()));  // nothing reaches the disk before a save
}

TEST_F(IniFileTest, ViewSettingsTakeTheirDefaultsFromAnEmptyStore)
{
    T_IniFile store(nullptr, "");
    T_ListInit list;
    T_RichInit rich;
    T_TreeInit tree;
    // Marks the font names so that a default that is not applied would show.
    list.FontName = rich.FontName = tree.FontName = "x";
    rich.BorderWidth = {1, 2, 3, 4};
    store.LoadListInit(list);
    store.LoadRichInit(rich);
    store.LoadTreeInit(tree);
    // The margins are the one value an absent key leaves as the object holds it.
    EXPECT_EQ(rich.BorderWidth, (vcl::TRect{1, 2, 3, 4}));
    // Cleared by hand, because loading left the 1,2,3,4 in place and the expected text has zeros.
    rich.BorderWidth = {};
    store.SaveListInit(list);
    store.SaveRichInit(rich);
    store.SaveTreeInit(tree);
    EXPECT_EQ(TextOf(store), Crlf(win::Utf8ToSjis(kFreshViews)));
}

// ---- round trip

// A value of the key's kind that differs from its default, left in the field; its text.
template <typename Owner>
std::string SetSample(const T_IniKey<Owner>& key, Owner& owner, size_t index)
{
    // Starts from the default so that its text can be compared with each candidate, whatever the
    // field held before.
    SetDefault(key, owner);
    const std::string defaultText = key.Text(owner);
    const std::string n = std::to_string(index);
    std::vector<std::string> candidates;
    switch (key.Kind()) {
    case TIniKind::Str:
        candidates = {"v" + n + "値"_sj};
        break;
    case TIniKind::Int:
        // The first candidate lies between 10 and 209 and mostly differs from key to key: index 5
        // gives 15, and so does index 205. Keys with a narrower range refuse it and fall through
        // to 2 or 1.
        candidates = {std::to_string(10 + index % 200), "2", "1"};
        break;
    case TIniKind::Bool:
        // One of the two must differ from the default, so both are offered.
        candidates = {"1", "0"};
        break;
    case TIniKind::Colour:
        // A different colour for each index, so two keys that were mixed up would not go
        // unnoticed.
        candidates = {vcl::ColorToString(static_cast<vcl::TColor>(0x00100000 + index))};
        break;
    case TIniKind::Rect:
        // Index 5 gives 10,20,505,405. As window bounds such a rectangle is large enough not to be
        // centred and lies inside the work area, so loading gives it back unchanged.
        candidates = {"10,20," + std::to_string(500 + index) + "," + std::to_string(400 + index)};
        break;
    case TIniKind::Set:
    case TIniKind::HiddenSet:
        // Goes through the option names after the first kNodeTextColorCount entries until the key
        // accepts one that changes its text. Names belonging to other sets do not get that far.
        candidates.assign(OptionNames().begin() + kNodeTextColorCount, OptionNames().end());
        break;
    case TIniKind::NumberSet:
        candidates = {"3,15"};
        break;
    case TIniKind::Name:
        candidates = {"eNODE_RTF"};
        break;
    case TIniKind::Choice:
        candidates = {"Standard"};
        break;
    case TIniKind::Secret:
        // Left without candidates, which would end in the failure below; SetSamples therefore
        // never passes a secret here.
        break;
    }
    for (const std::string& candidate : candidates) {
        // Returns the key's own wording, not the candidate, because that is the form to expect
        // after a reload. Whatever was accepted stays in the field.
        if (key.SetText(owner, candidate) && key.Text(owner) != defaultText)
            return key.Text(owner);
    }
    // ADD_FAILURE does not stop the test, so the remaining keys are still checked.
    ADD_FAILURE() << key.Section << "." << key.Key << ": no value besides the default";
    return defaultText;
}

// Gives one text for each key, at the same index as the key, so ExpectSamples can pair them.
// Secrets and Version get an empty entry to keep the indexes in step: the former do not live in
// the file, the latter is fixed by the store.
template <typename Owner>
std::vector<std::string> SetSamples(const std::vector<T_IniKey<Owner>>& keys, Owner& owner)
{
    std::vector<std::string> samples;
    for (size_t i = 0; i < keys.size(); ++i)
        samples.push_back(keys[i].Kind() == TIniKind::Secret || keys[i].Key == "Version" ? std::string() : SetSample(keys[i], owner, i));
    return samples;
}

// Compares a reloaded owner with the samples. It must be given the same key table as SetSamples,
// and it also passes over keys flagged kIniNeverWritten, since the file cannot bring those back.
template <typename Owner>
void ExpectSamples(const std::vector<T_IniKey<Owner>>& keys, const Owner& owner, const std::vector<std::string>& samples)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto& key = keys[i];
        if (key.Kind() == TIniKind::Secret || key.Key == "Version" || (key.Flags & kIniNeverWritten))
            continue;
        EXPECT_EQ(key.Text(owner), samples[i]) << key.Section << "." << key.Key;
    }
}

TEST_F(IniFileTest, EveryKeyRoundTripsThroughSaveAndLoad)
{
    std::vector<std::string> samples, listSamples, richSamples, treeSamples;
    {
        T_IniFile store(&host_, File());
        samples = SetSamples(SettingsKeys(), store);
        // The window owns these: the store collects them from it on saving.
        host_.state = store.MainState;
        host_.statusBar = store.Statusbar;
        host_.recent[FakeSettingsHost::Index(TRecentList::DirHistPopup)] = store.DirHist;
        host_.recent[FakeSettingsHost::Index(TRecentList::FileHist)] = store.FileHist;
        T_ListInit list;
        T_RichInit rich;
        T_TreeInit tree;
        listSamples = SetSamples(ListInitKeys(), list);
        richSamples = SetSamples(RichInitKeys(), rich);
        treeSamples = SetSamples(TreeInitKeys(), tree);
        // The view settings first go into the store's memory; only the Save below writes them out,
        // so it has to come last.
        store.SaveListInit(list);
        store.SaveRichInit(rich);
        store.SaveTreeInit(tree);
        store.Save();
    }
    // A new host and a new store, so that values can arrive only through the file.
    FakeSettingsHost host;
    T_IniFile store(&host, File());
    store.Load();
    ExpectSamples(SettingsKeys(), store, samples);
    T_ListInit list;
    T_RichInit rich;
    T_TreeInit tree;
    store.LoadListInit(list);
    store.LoadRichInit(rich);
    store.LoadTreeInit(tree);
    ExpectSamples(ListInitKeys(), list, listSamples);
    ExpectSamples(RichInitKeys(), rich, richSamples);
    ExpectSamples(TreeInitKeys(), tree, treeSamples);
    EXPECT_EQ(store.Version, "3.0");
}

// Save changes the keys it knows inside the text it loaded, and leaves other sections, other keys
// and even comment lines where they are. It adds its own entries to the Debug section without
// dropping the user's.
TEST_F(IniFileTest, UnknownSectionsAndKeysSurviveASave)
{
    Put("[ToolCmd]\r\nItem.01=exec=a.sh,title=\"x y\"\r\n"
        "[Main]\r\nFutureKey=kept\r\nAppCaption=Mine\r\n"
        "[Debug]\r\nOrrelinGrep=/opt/grep/OrrelinGrep\r\n"
        "[Plugin]\r\n; a comment\r\nsetting=1\r\n");
    T_IniFile store(&host_, File());
    store.Load();
    store.Save();
    EXPECT_EQ(Stored("ToolCmd", "Item.01"), "exec=a.sh,title=\"x y\"");
    EXPECT_EQ(Stored("Main", "FutureKey"), "kept");
    EXPECT_EQ(Stored("Main", "AppCaption"), "Mine");
    EXPECT_EQ(Stored("Debug", "OrrelinGrep"), "/opt/grep/OrrelinGrep");
    EXPECT_EQ(Stored("Plugin", "setting"), "1");
    EXPECT_NE(Bytes().find("; a comment\r\n"), std::string::npos);
    // Read, never written.
    EXPECT_EQ(Stored("Main", "QonFactoryDebug"), "<absent>");
}

// ---- reading hand-written files

TEST_F(IniFileTest, AHandWrittenFileLoadsWhateverItsCaseBlanksAndLineEnds)
{
    // Mixes upper and lower case, blanks around names and values, and both kinds of line end, as
    // an editor might leave them.
    Put("[MAIN]\n"
        "  appcaption =  メモ帳 \r\n"
        "TREEEXPANDTIMER=$1F4\n"
        "treeforecolor=clred\r\n"
        "MainBounds = 10 , 20 , 810 , 620\n"
        "NodeColorDisabled=0,15,16,x\n"
        "[export]\r\n"
        "nodefont.fontstyles=fsItalic,FSBOLD\n"
        "NodeType=eNODE_TXT\n"
        "[FontComboBox]\n"
        "FontName=ＭＳ 明朝\n"
        "[Fuzzy]\r\n"
        "custom2=ア=ｱ\r\n"_sj);
    T_IniFile store(&host_, File());
    store.Load();
    EXPECT_EQ(store.AppCaption, "メモ帳"_sj);
    // A dollar sign introduces a hexadecimal number: $1F4 is 256 + 240 + 4 = 500.
    EXPECT_EQ(store.TreeExpandTimer, 500);
    EXPECT_EQ(store.TreeForeColor, vcl::clRed);
    EXPECT_EQ(store.MainBounds, (vcl::TRect{10, 20, 810, 620}));
    EXPECT_EQ(host_.bounds, (vcl::TRect{10, 20, 810, 620}));
    // From "0,15,16,x" bits 0 and 15 are set, which makes 0x8001. The 16 is past the last bit and
    // x is no number, so both are dropped without losing the rest.
    EXPECT_EQ(store.NodeColorDisabled, 0x8001);
    EXPECT_EQ(store.ExportData.NodeFont.FontStyles, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
    EXPECT_EQ(store.ExportData.NodeType, TNodeType::eNODE_TXT);
    EXPECT_EQ(store.FontComboBox.FontName, "ＭＳ 明朝"_sj);
    // The line is split at its first equals sign, so the second one belongs to the value.
    EXPECT_EQ(store.FuzzyData.Custom[1], "ア=ｱ"_sj);

    store.Save();
    const std::string bytes = Bytes();
    // Save uses the spelling of the key table, capital O included, and lists styles in the order
    // of the set, not in that of the file.
    EXPECT_NE(bytes.find("\r\nNOdeFont.FontStyles=fsBold,fsItalic\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nNodeColorDisabled=0,15\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nAppCaption=メモ帳\r\n"_sj), std::string::npos);
    size_t lineFeeds = 0;
    // Line feeds that stood alone in the input must have gained a CR.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1), ++lineFeeds)
        EXPECT_EQ(bytes[at - 1], '\r') << "a line feed alone at " << at;
    // Makes sure that the loop above really had lines to look at.
    EXPECT_GT(lineFeeds, 100u);
}

// Only the exact text "3.0" counts as the current version; even "3.00" is taken as older. The
// bands then stay as the window made them and no key bindings are read, while ordinary keys such
// as AppCaption still load.
TEST_F(IniFileTest, AnOlderVersionLeavesBandsAndKeyBindingsAlone)
{
    host_.AddStandardBands();
    const std::string keyBinds = "KeyBinds=acFileNew=Ctrl+M\r\n";
    for (const std::string version : {"2.0", "3.00", ""}) {
        SCOPED_TRACE(version);
        Put("[Main]\r\nVersion=" + version + "\r\nAppCaption=Old\r\n"
            "[ControlBars]\r\ntbrEdit=enabled=1,pos.x=400,pos.y=0,caption=Changed\r\n"
            "[KeyBinds]\r\n" + keyBinds + "FileName=my.kbd\r\n"
            "[Find]\r\nFindHist=abc\r\n");
        // Each round gets its own copy, so that changes made in one do not reach the next.
        FakeSettingsHost host = host_;
        T_IniFile store(&host, File());
        store.Load();
        EXPECT_EQ(store.AppCaption, "Old");
        EXPECT_EQ(store.FindData.FindHist, "abc");
        EXPECT_EQ(store.KeyBinds, "");
        EXPECT_EQ(store.KeyBindsFileName, "");
        EXPECT_EQ(store.DefaultKeyBinds, "");
        EXPECT_EQ(host.keyBindCalls, 0);
        EXPECT_EQ(host.bands[2].caption, "Edit");
        EXPECT_EQ(host.bands[2].position, (vcl::TPoint{200, 26}));
        store.Save();
        // Saving stamps the current version, so the next load will read bands and key bindings.
        EXPECT_EQ(Stored("Main", "Version"), "3.0");
    }
    // The same file as version 3.0 gives both.
    Put("[Main]\r\nVersion=3.0\r\n[ControlBars]\r\ntbrEdit=enabled=1,pos.x=400,pos.y=0,caption=Changed\r\n"
        "[KeyBinds]\r\n" + keyBinds);
    T_IniFile store(&host_, File());
    store.Load();
    EXPECT_EQ(store.KeyBinds, "acFileNew=Ctrl+M");
    EXPECT_EQ(host_.keyBinds, "acFileNew=Ctrl+M");
    EXPECT_EQ(host_.bands[2].caption, "Changed");
    EXPECT_EQ(host_.bands[2].position, (vcl::TPoint{400, 0}));
}

// -1, an absent key and an unreadable value all mean "choose by theme": 200 with themes, 0
// without. A wait that was really written, 0 included, is kept whatever the theme.
TEST_F(IniFileTest, PasteWaitMinusOneBecomesTheThemesWait)
{
    const struct {
        const char* line;  // nullptr: no key
        bool themes;
        int expected;
    } cases[] = {
        {nullptr, true, 200}, {nullptr, false, 0}, {"PasteWait=-1", true, 200}, {"PasteWait=-1", false, 0},
        {"PasteWait=0", true, 0}, {"PasteWait=350", false, 350}, {"PasteWait=soon", true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "absent");
        Put(std::string("[Main]\r\n") + (c.line ? c.line : "") + "\r\n");
        host_.themes = c.themes;
        T_IniFile store(&host_, File());
        store.Load();
        EXPECT_EQ(store.PasteWait, c.expected);
        // File tabs are drawn by the program itself exactly when themes are off.
        EXPECT_EQ(host_.fileTabsOwnerDraw, !c.themes);
    }
}

// The file names the parts that are hidden, and the store holds the visible ones. Hiding the icon
// clears bit 0 of 0x3F and leaves 0x3E; hiding the begin and end parts clears 0x04 and 0x20 and
// leaves 0x1B. An unknown or foreign name hides nothing, and an empty list shows all.
TEST_F(IniFileTest, TheDatePanelIsStoredAsItsHiddenParts)
{
    const struct {
        const char* file;
        uint8_t visible;
    } cases[] = {
        {"", 0x3F},
        {"[NodeDatePanel]\r\nUnvisible=ePANEL_ICON\r\n", 0x3E},
        {"[NodeDatePanel]\r\nUnvisible=epanel_end,ePANEL_BEGIN,eFIND_WORD\r\n", 0x1B},
        {"[NodeDatePanel]\r\nUnvisible=\r\n", 0x3F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Put(c.file);
        T_IniFile store(&host_, File());
        store.Load();
        EXPECT_EQ(store.DatePanelVisible.ToBits(), c.visible);
    }
    T_IniFile store(&host_, File());
    store.DatePanelVisible = TPanelOptions{TPanelOption::ePANEL_ICON, TPanelOption::ePANEL_END};
    store.Save();
    // The four parts left out of the visible set are written, in the order of the set.
    EXPECT_EQ(Stored("NodeDatePanel", "Unvisible"), "ePANEL_PROGRESS,ePANEL_BEGIN,ePANEL_CHANGE,ePANEL_LIMIT");
}

// A list that is present replaces the default set instead of adding to it. Of the four items only
// the first counts: the others are an unknown name, an empty item and a name from another set.
TEST_F(IniFileTest, SystemOptionNamesIgnoreCaseAndUnknownNames)
{
    Put("[SysOption]\r\nSysOptions=esys_autourl,eSYS_NO_SUCH_OPTION,,eFIND_WORD\r\n"
        "[Find]\r\nFindOptions=eFIND_CASE,eSYS_AUTOURL\r\n");
    T_IniFile store(&host_, File());
    store.Load();
    EXPECT_EQ(store.SysOptions.ToBits(), uint64_t{1} << 1);
    EXPECT_EQ(store.FindData.FindOptions, TFindOptions{TFindOption::eFIND_CASE});
    store.Save();
    EXPECT_EQ(Stored("SysOption", "SysOptions"), "eSYS_AUTOURL");
}

// ---- the window

TEST_F(IniFileTest, BandEntriesAreAppliedOnlyWithEnabledAndSavedForEveryBand)
{
    // The bands have to exist in the host before Load, which matches the entries to them by name.
    host_.AddStandardBands();
    Put("[Main]\r\nVersion=3.0\r\n"
        "[ControlBars]\r\n"
        "ammBar=enabled=1,visible=0,pos.x=0,pos.y=0\r\n"
        "tbrStandard=\"buttons=acFileSave,acFileOpen\",enabled=1,floating=0,pos.x=5,pos.y=x,visible=0,\"caption=標準 バー\"\r\n"_sj
        "tbrEdit=buttons=acEditCopy,floating=0,pos.x=999,pos.y=999,visible=0\r\n"
        "tbrRich=enabled=1,floating=1,pos.x=300,pos.y=400\r\n"
        "tbrNode=enabled=1,floating=1,pos.x=50,pos.y=60,visible=0\r\n"
        "pnlFont=enabled=1,pos.x=7,pos.y=8,caption=ignored\r\n");
    T_IniFile store(&host_, File());
    store.Load();

    EXPECT_EQ(host_.bands[1].caption, "標準 バー"_sj);
    // The whole item stands in quotes in the file because its value contains a comma, which
    // otherwise separates items.
    EXPECT_EQ(host_.bands[1].layout, "acFileSave,acFileOpen");
    // The unreadable pos.y becomes 0; the rest of the entry still applies.
    EXPECT_EQ(host_.bands[1].position, (vcl::TPoint{5, 0}));
    EXPECT_FALSE(host_.bands[1].visible);
    // Without enabled=1 the band stays as the window made it.
    EXPECT_EQ(host_.bands[2].layout, "acEditCut");
    EXPECT_EQ(host_.bands[2].position, (vcl::TPoint{200, 26}));
    EXPECT_TRUE(host_.bands[2].visible);
    // The action menu bar is always shown.
    EXPECT_TRUE(host_.bands[0].visible);
    EXPECT_EQ(host_.bands[6].caption, "");
    EXPECT_EQ(host_.syncCalls, 1);
    // The order matters as much as the calls. Captions come first, then each band is placed, and
    // finally the docked ones get their positions once more. The hidden floating tbrNode is first
    // floated at -120,-30, its own size outside the corner, and only then given its real position.
    // tbrEdit does not appear at all.
    const std::vector<std::string> expected = {
        "tbrStandard:caption=標準 バー"_sj,
        "ammBar:pos=0,0", "ammBar:show",
        "tbrStandard:layout=acFileSave,acFileOpen", "tbrStandard:pos=5,0", "tbrStandard:hide",
        "tbrRich:float=300,400,120x30", "tbrRich:show",
        "tbrNode:float=-120,-30,120x30", "tbrNode:hide", "tbrNode:pos=50,60", "tbrNode:hide",
        "pnlFont:pos=7,8", "pnlFont:show",
        "ammBar:pos=0,0", "tbrStandard:pos=5,0", "pnlFont:pos=7,8",
    };
    EXPECT_EQ(host_.calls, expected);

    host_.bands[2].floating = true;
    host_.bands[2].position = {-5, 70};
    // The comma puts the whole item in quotes, and the quotes inside it are doubled.
    host_.bands[2].caption = "a,b \"c\"";
    store.Save();
    EXPECT_EQ(Stored("ControlBars", "tbrEdit"), "buttons=acEditCut,enabled=1,floating=1,pos.x=-5,pos.y=70,visible=1,\"caption=a,b \"\"c\"\"\"");
    // This band had no entry in the file; Save writes one for each band of the window.
    EXPECT_EQ(Stored("ControlBars", "pnlColorFmt"), "buttons=,enabled=1,floating=0,pos.x=0,pos.y=78,visible=1");
    EXPECT_EQ(Stored("ControlBars", "tbrNode"), "buttons=,enabled=1,floating=1,pos.x=50,pos.y=60,visible=0,caption=Node");
}

TEST_F(IniFileTest, TheWindowTakesBoundsStateAndListsAndGivesThemBack)
{
    Put("[Main]\r\nMainBounds=1500,900,2300,1500\r\nMainState=2\r\nStatusbar=0\r\nMenuStyle=standard\r\n"
        "MenuFontSize=11\r\nMruMaxCaptionLen=40\r\nFileHist=a.qon,b.qon\r\nFavoDirs=/f\r\nDirHist=/d1,/d2\r\n"
        "UserHelp=help.html\r\n");
    T_IniFile store(&host_, File());
    store.Load();
    // Moved, not resized, into the screen.
    EXPECT_EQ(host_.bounds, (vcl::TRect{1120, 440, 1920, 1040}));
    EXPECT_EQ(store.MainBounds, host_.bounds);
    EXPECT_EQ(host_.state, TWindowState::wsMaximized);
    EXPECT_FALSE(host_.statusBar);
    // The style is matched without regard to case and handed on in its proper spelling.
    EXPECT_EQ(host_.menuStyle, "Standard");
    EXPECT_EQ(host_.menuFontSize, 11);
    EXPECT_EQ(host_.recentMaxLength, (std::array<int, 5>{40, 40, 40, 40, 40}));
    // FavoDirs and DirHist each fill two of the window's lists.
    EXPECT_EQ(host_.recent, (std::array<std::string, 5>{"a.qon,b.qon", "/f", "/f", "/d1,/d2", "/d1,/d2"}));
    EXPECT_TRUE(host_.userHelpVisible);
    EXPECT_EQ(host_.centerCalls, 0);

    // Maximised: the normal bounds stay; minimised: the state before stays.
    host_.bounds = {0, 0, 1920, 1040};
    host_.state = TWindowState::wsMinimized;
    host_.statusBar = true;
    host_.recent[FakeSettingsHost::Index(TRecentList::FileHist)] = "c.qon";
    host_.recent[FakeSettingsHost::Index(TRecentList::DirHistPopup)] = "/d3";
    // Save takes DirHist from the popup list only, so this different menu list must not show up in
    // the file.
    host_.recent[FakeSettingsHost::Index(TRecentList::DirHistMenu)] = "/menu";
    store.Save();
    EXPECT_EQ(Stored("Main", "MainBounds"), "1120,440,1920,1040");
    EXPECT_EQ(Stored("Main", "MainState"), "2");
    EXPECT_EQ(Stored("Main", "Statusbar"), "1");
    EXPECT_EQ(Stored("Main", "FileHist"), "c.qon");
    EXPECT_EQ(Stored("Main", "DirHist"), "/d3");
    // Back to normal, the window's current bounds are at last taken over, and the state becomes 0.
    host_.state = TWindowState::wsNormal;
    store.Save();
    EXPECT_EQ(Stored("Main", "MainBounds"), "0,0,1920,1040");
    EXPECT_EQ(Stored("Main", "MainState"), "0");
}

// Saved on a larger screen: the window comes back no larger than the work area (its frame is
// made room for when it is shown); the floating bars pulled in do not lie on each other.
TEST_F(IniFileTest, TheRestoredWindowAndItsFloatingBarsFitTheScreen)
{
    // At 3100 by 1920 the saved window exceeds the work area in both directions, so here it is
    // made smaller and not just moved.
    host_.AddStandardBands();
    Put("[Main]\r\nVersion=3.0\r\nMainBounds=0,0,3100,1920\r\n"
        "[ControlBars]\r\n"
        "tbrRich=enabled=1,floating=1,pos.x=2400,pos.y=300\r\n"
        "tbrNode=enabled=1,floating=1,pos.x=2700,pos.y=300\r\n");
    T_IniFile store(&host_, File());
    store.Load();
    EXPECT_EQ(host_.bounds, (vcl::TRect{0, 0, 1920, 1040}));
    EXPECT_EQ(store.MainBounds, host_.bounds);
    // Both bars are 120 wide, so both would come to x = 1920 - 120 = 1800 at y = 300. The second
    // is moved down by the first one's height of 30, to 330.
    EXPECT_EQ(host_.bands[3].position, (vcl::TPoint{1800, 300}));
    EXPECT_EQ(host_.bands[4].position, (vcl::TPoint{1800, 330}));
}

// The floating notepad and the floating bars saved on a larger screen: the bars pulled in keep
// clear of the place the notepad comes back to, its title bar included, and of each other.
TEST_F(IniFileTest, FloatingBarsPulledInKeepClearOfTheFloatingNotepad)
{
    host_.AddStandardBands();
    // Frame widths for left, top, right and bottom; the 20 is the title bar.
    host_.toolFrame = {1, 20, 1, 1};
    Put("[Main]\r\nVersion=3.0\r\n"
        "[Dock]\r\nDocking=0\r\nDockFormVisible=1\r\nDockFormBounds=2400,300,2700,500\r\n"
        "[ControlBars]\r\n"
        "tbrRich=enabled=1,floating=1,pos.x=2400,pos.y=300\r\n"
        "tbrNode=enabled=1,floating=1,pos.x=2700,pos.y=300\r\n");
    T_IniFile store(&host_, File());
    store.Load();
    const vcl::TRect area{0, 0, 1920, 1040};
    // The notepad's inside is 300 by 200, so with its frame it takes 302 by 221. Pushed to the
    // right edge it covers 1618 to 1920 across and 280 to 501 down.
    const vcl::TRect notepad = WithFrame(FitWindowToScreen(store.DockFormBounds, host_.toolFrame), host_.toolFrame);
    EXPECT_EQ(notepad, (vcl::TRect{1618, 280, 1920, 501}));
    // Starts with the notepad and grows by each bar checked, so each bar is compared with all that
    // came before it.
    std::vector<vcl::TRect> placed{notepad};
    for (const int band : {3, 4}) {
        const vcl::TRect bar = vcl::Bounds(host_.bands[band].position.X, host_.bands[band].position.Y, 120, 30);
        EXPECT_TRUE(bar.Left >= area.Left && bar.Top >= area.Top && bar.Right <= area.Right && bar.Bottom <= area.Bottom);
        // Two rectangles overlap only if they do so in both directions. The comparisons are
        // strict, so bars that merely touch are allowed.
        for (const vcl::TRect& other : placed)
            EXPECT_FALSE(bar.Left < other.Right && other.Left < bar.Right && bar.Top < other.Bottom && other.Top < bar.Bottom)
                << host_.bands[band].name << " at " << bar.Left << "," << bar.Top;
        placed.push_back(bar);
    }

    // A notepad docked or hidden takes no room from the bars.
    for (const char* dock : {"Docking=1\r\nDockFormVisible=1", "Docking=0\r\nDockFormVisible=0"}) {
        Put(std::string("[Main]\r\nVersion=3.0\r\n[Dock]\r\n") + dock + "\r\nDockFormBounds=2400,300,2700,500\r\n"
            "[ControlBars]\r\ntbrRich=enabled=1,floating=1,pos.x=2400,pos.y=300\r\n");
        T_IniFile again(&host_, File());
        again.Load();
        EXPECT_EQ(host_.bands[3].position, (vcl::TPoint{1800, 300})) << dock;
    }
}

// An absent entry, a window only 190 wide and one only 90 high are each taken as unusable. The
// window is then centred by the host, and the store takes over the bounds that result.
TEST_F(IniFileTest, BoundsBelowTheMinimumCentreTheWindow)
{
    for (const char* bounds : {"", "MainBounds=10,10,200,500\r\n", "MainBounds=10,10,500,100\r\n"}) {
        SCOPED_TRACE(bounds);
        Put(std::string("[Main]\r\n") + bounds);
        FakeSettingsHost host;
        T_IniFile store(&host, File());
        store.Load();
        EXPECT_EQ(host.centerCalls, 1);
        EXPECT_EQ(store.MainBounds, host.centered);
        // There is no Version key, so key bindings are not passed on, while the default menu style
        // still is.
        EXPECT_EQ(host.keyBindCalls, 0);
        EXPECT_FALSE(host.userHelpVisible);
        EXPECT_EQ(host.menuStyle, "XP Style");
    }
}

// All entries of the section are read, whatever their key is called. Saving an empty list leaves
// the section as it was, so the earlier notebooks are not forgotten. Saving a list with entries
// replaces the section whole: File.07 and other vanish once /new.qon is File.01.
TEST_F(IniFileTest, FilesExitStaysWhenNoNotebookWasOpen)
{
    Put("[FilesExit]\r\nFile.01=/a.qon?x\r\nFile.07=/b.qon\r\nother=/c.qon\r\n[Find]\r\nFindHist=x\r\n");
    {
        T_IniFile store(&host_, File());
        store.Load();
        // Stops here if the count is wrong, as the lines below index into the list.
        ASSERT_EQ(store.FilesExit.Count(), 3);
        EXPECT_EQ(store.FilesExit[0], "/a.qon?x");
        EXPECT_EQ(store.FilesExit[2], "/c.qon");
        store.FilesExit.Clear();
        store.Save();
        EXPECT_EQ(Stored("FilesExit", "File.07"), "/b.qon");
        EXPECT_EQ(Stored("FilesExit", "other"), "/c.qon");
        store.FilesExit.Add("/new.qon");
        store.Save();
    }
    EXPECT_EQ(Stored("FilesExit", "File.01"), "/new.qon");
    EXPECT_EQ(Stored("FilesExit", "File.07"), "<absent>");
    EXPECT_EQ(Stored("FilesExit", "other"), "<absent>");
}

// Values that depend on the machine are tested only for being there; the screen size comes from
// the fixture's fixed screen, whole and not just the work area.
TEST_F(IniFileTest, TheDebugSectionDescribesTheRunningSystem)
{
    T_IniFile store(&host_, File());
    store.Save();
    EXPECT_EQ(Stored("Debug", "PixelsPerInch"), "120");
    EXPECT_EQ(Stored("Debug", "Screen.Width"), "1920");
    EXPECT_EQ(Stored("Debug", "Screen.Height"), "1080");
    EXPECT_EQ(Stored("Debug", "ThemesEnabled"), "1");
    EXPECT_EQ(Stored("Debug", "Win32Platform"), "0");
    EXPECT_NE(Stored("Debug", "Win32MajorVersion"), "<absent>");
    EXPECT_NE(Stored("Debug", "Version"), "");
}

// ---- damaged values

// One unreadable value gives its own key the default; every other key of the file still loads,
// and the next save keeps the user's values instead of writing zeros and empties over them.
TEST_F(IniFileTest, AMalformedValueGivesOnlyItsKeyTheDefault)
{
    // Covers unknown names, empty text, numbers out of range and lists that are too short. The
    // type name "enode_rtf" fails for its case alone, although the option sets accept either case.
    // For MainBounds the result is not the default 0,0,0,0, because such a window gets centred and
    // its new bounds are saved.
    const struct {
        const char* section;
        const char* key;
        const char* bad;
        const char* expected;  // the key's value after loading and saving
    } cases[] = {
        {"Main", "ListBackColor", "clNoSuchColour", "clWindow"},
        {"Main", "TreeForeColor", "", "clWindowText"},
        {"Main", "MainBounds", "10,20,x,40", "560,290,1360,790"},  // then centred by the window
        {"Main", "TreeExpandTimer", "soon", "1000"},
        {"Main", "PastePos", "300", "3"},
        {"Main", "MainState", "7", "0"},
        {"Main", "AutoClipHotKey", "-1", "0"},
        {"Main", "MenuStyle", "Ribbon", "XP Style"},
        {"Dock", "DockFormBounds", "1,2,3", "-1,-1,-1,-1"},
        {"Export", "NodeFont.FontColor", "$GG", "clWindowText"},
        {"Export", "NodeType", "enode_rtf", "eNODE_AUTO"},
        {"NodeTextColor", "Color.3", "green", "clGreen"},
        {"RichInit", "eIME_INPUT.BG", "white", "clWhite"},
        {"RichInit", "BorderWidth", "5,5", "0,0,0,0"},
        {"RichInit", "FontCharset", "256", "128"},
        {"TreeInit", "InsertMarkColor", "0x", "clNavy"},
    };
    // The user's own values, around the damaged ones in every section.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } good[] = {
        {"Main", "AppCaption", "Mine"}, {"Main", "UserHelp", "h.html"}, {"Main", "TreeBackColor", "clYellow"},
        {"Dock", "DockHeight", "77"}, {"Export", "NestMark", "#"}, {"NodeTextColor", "Color.16", "clRed"},
        {"SysOption", "SysOptions", "eSYS_STAYONTOP"}, {"RichInit", "eMARK_CR.color", "clRed"},
        {"RichInit", "TabSize", "4"}, {"TreeInit", "Width", "250"},
    };
    // The bad values are written by the plain INI class, since the store itself could not produce
    // them.
    vcl::TMemIniFile file(File());
    for (const auto& c : cases)
        file.WriteString(c.section, c.key, c.bad);
    for (const auto& g : good)
        file.WriteString(g.section, g.key, g.value);
    file.UpdateFile();

    {
        T_IniFile store(&host_, File());
        store.Load();
        T_RichInit rich;
        T_TreeInit tree;
        store.LoadRichInit(rich);
        store.LoadTreeInit(tree);
        // The view sections have to be loaded and saved separately: Load and Save do not take
        // these objects, so without the calls their damaged values would stay in the file.
        store.SaveRichInit(rich);
        store.SaveTreeInit(tree);
        store.Save();
    }
    for (const auto& c : cases)
        EXPECT_EQ(Stored(c.section, c.key), c.expected) << c.section << "." << c.key << "=" << c.bad;
    for (const auto& g : good)
        EXPECT_EQ(Stored(g.section, g.key), g.value) << g.section << "." << g.key;
}

// ---- the remembered password

std::string OldStoredPassword(const std::string& plain)
{
    T_AscCrypt crypt;
    // The key is the user's name, so a password stored this way is readable only under the same
    // name.
    crypt.SetKey(T_IniFile::GetUserName());
    return crypt.Encrypt(plain);
}

TEST_F(IniFileTest, ThePasswordIsKeptInTheKeyringNeverInTheFile)
{
    const std::string password = "開けゴマ pw"_sj;
    {
        T_IniFile store(&host_, File());
        store.Load();
        EXPECT_EQ(store.Password3, "");
        store.Password3 = password;
        store.Save();
        // Must hold before begin() is used in the next two checks.
        ASSERT_EQ(keyring_.secrets.size(), 1u);
        EXPECT_EQ(keyring_.secrets.begin()->first, "Orrelin|" + store.KeyringKey());
        EXPECT_EQ(keyring_.secrets.begin()->second, password);
        store.Save();
        EXPECT_EQ(keyring_.writes, 1);  // unchanged: not written again
    }
    // The key stays in the file, but empty.
    EXPECT_EQ(Stored("Main", "Password3"), "");
    EXPECT_EQ(Bytes().find(password), std::string::npos);
    {
        T_IniFile store(&host_, File());
        store.Load();
        EXPECT_EQ(store.Password3, password);
        // An emptied password is not just skipped: the next Save removes the entry from the
        // keyring.
        store.Password3.clear();
        store.Save();
    }
    EXPECT_TRUE(keyring_.secrets.empty());
    T_IniFile store(&host_, File());
    store.Load();
    EXPECT_EQ(store.Password3, "");
}

// Load still understands the enciphered value of an older file. The Save that follows puts the
// password in the keyring and blanks the key in the file, so the old form is read but not written
// again.
TEST_F(IniFileTest, APasswordOfAnOlderFileMovesToTheKeyring)
{
    const std::string password = "secret"_sj;
    Put("[Main]\r\nPassword3=" + OldStoredPassword(password) + "\r\n");
    T_IniFile store(&host_, File());
    store.Load();
    EXPECT_EQ(store.Password3, password);
    store.Save();
    EXPECT_EQ(Stored("Main", "Password3"), "");
    EXPECT_EQ(keyring_.secrets["Orrelin|" + store.KeyringKey()], password);
}

TEST_F(IniFileTest, WithoutAKeyringThePasswordIsNotRememberedAndTheUserIsToldOnce)
{
    keyring_.available = false;
    Put("[Main]\r\nPassword3=" + OldStoredPassword("old") + "\r\n");
    testsupport::ScriptedPrompter prompter;
    T_IniFile store(&host_, File());
    store.Load();
    EXPECT_EQ(store.Password3, "old");  // still used while the program runs
    // One answer is queued for the two saves that follow: the second must not ask, even though the
    // password has changed in between.
    prompter.Answer(win::IDOK, "キーリング"_sj);
    store.Save();
    store.Password3 = "new";
    store.Save();
    EXPECT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(Stored("Main", "Password3"), "");
    EXPECT_EQ(Bytes().find("new"), std::string::npos);

    // Nothing to remember, nothing to tell.
    T_IniFile empty(&host_, Path("other.ini"));
    // Without a password there is nothing to store, so the missing keyring is not mentioned.
    empty.Load();
    empty.Save();
    EXPECT_EQ(prompter.Asked().size(), 1u);

    // No keyring installed at all answers the same way.
    win::TKeyring* const installed = win::SetKeyring(nullptr);
    T_IniFile none(&host_, Path("third.ini"));
    none.Password3 = "x";
    prompter.Answer(win::IDOK);
    none.Save();
    win::SetKeyring(installed);
    // A different store tells the user again, so the message is given once for each store and not
    // once for the whole program.
    EXPECT_EQ(prompter.Asked().size(), 2u);
}

// ---- the file

TEST_F(IniFileTest, SavingReplacesTheFileWholeAndKeepsItsMode)
{
    Put("[Main]\r\nAppCaption=Before\r\n");
    // Converts the name to the bytes the file system uses, as chmod and stat take no Qt strings.
    const QByteArray native = QFile::encodeName(QString::fromStdString(File()));
    // Sets a definite mode, which a newly created file would not have to get by itself; Save has
    // to carry it over to the replacement.
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(native.constData(), &before), 0);

    T_IniFile store(&host_, File());
    store.Load();
    store.AppCaption = "After";
    store.Save();

    struct stat after {};
    ASSERT_EQ(::stat(native.constData(), &after), 0);
    // The mask removes the file type and keeps the permission bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
    EXPECT_EQ(Stored("Main", "AppCaption"), "After");
    // The temporary file must be gone once it has taken the place of the old one.
    EXPECT_FALSE(win::FileExists(File() + ".$$$"));
}

TEST_F(IniFileTest, CompanionFilesShareTheSettingsFilesName)
{
    T_IniFile store(nullptr, Path("Orrelin.alice.ini"));
    EXPECT_EQ(store.CompanionFileName(".fav"), Path("Orrelin.alice.fav"));
    EXPECT_EQ(store.CompanionFileName(".memo"), Path("Orrelin.alice.memo"));
}

TEST_F(IniFileTest, TheFileLivesBesideTheProgramWhenThatFolderIsWritable)
{
    const std::string program = Path("bin/Orrelin");
    const std::string config = Path("config/orrelin/");
    QDir().mkpath(QString::fromStdString(Path("bin")));
    QDir().mkpath(QString::fromStdString(config));
    int configAsked = 0;
    // Fakes both questions the function asks: whether the program's folder can be written, and
    // where the configuration folder is. The second is counted, because it should be asked only
    // when the first is answered with no.
    const auto choose = [&](bool writable) {
        return ChooseIniFileName(program, "alice", [&](const std::string& folder) {
            EXPECT_EQ(folder, Path("bin"));
            return writable;
        }, [&] {
            ++configAsked;
            return config;
        });
    };
    // No Orrelin.ini is there yet, so the name with the user in it is chosen. Once a shared
    // Orrelin.ini exists, as two lines further down, that one wins.
    EXPECT_EQ(choose(true), Path("bin/Orrelin.alice.ini"));
    win::WriteFileAtomic(Path("bin/Orrelin.ini"), "");
    EXPECT_EQ(choose(true), Path("bin/Orrelin.ini"));
    EXPECT_EQ(configAsked, 0);
    // The bin folder does hold an Orrelin.ini by now, but it is passed over because the folder
    // cannot be written. In the configuration folder the same choice between shared and personal
    // name starts afresh.
    EXPECT_EQ(choose(false), config + "Orrelin.alice.ini");
    win::WriteFileAtomic(config + "Orrelin.ini", "");
    EXPECT_EQ(choose(false), config + "Orrelin.ini");
    EXPECT_EQ(configAsked, 2);
}

} // namespace
