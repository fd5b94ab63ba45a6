/*
 * Builds the tables that tie the section and key names of the settings to fields in memory, each
 * entry with a codec and a default text. A codec pairs a parser, which writes a field through an
 * untyped pointer, with a formatter that turns the field back into text. The Build functions chain
 * Section and Key calls on a TableBuilder, and each entry gets an accessor that finds its field in
 * whichever owner object it is handed. The accessor functions at the end build their table on the
 * first call and hand out the same unchanging one from then on.
 */
#include "storage/IniFileKeys.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/OptionNames.h"

#include <limits>

namespace orrelin {

using namespace win::literals;

namespace {

// ---- codecs

const T_IniCodec kStr{
    TIniKind::Str,
    [](std::string_view text, void* field) {
        *static_cast<std::string*>(field) = std::string(text);
        // Any text is a valid string, so this parser has no failing case and an empty value is
        // kept as empty.
        return true;
    },
    [](const void* field) { return *static_cast<const std::string*>(field); },
};

// A number outside the field's range is no value of it: it would be cut, not kept.
template <typename T>
const T_IniCodec kInt{
    TIniKind::Int,
    [](std::string_view text, void* field) {
        // Both sides are compared as 64-bit numbers, so a signed value is never converted to an
        // unsigned type before the test. For uint8_t, "255" is taken, while "300" and "-1" are
        // refused. On refusal the field keeps what it held, because the assignment comes after the
        // checks.
        const auto value = vcl::TryStrToInt(text);
        if (!value || int64_t{*value} < int64_t{std::numeric_limits<T>::min()}
            || int64_t{*value} > int64_t{std::numeric_limits<T>::max()})
            return false;
        *static_cast<T*>(field) = static_cast<T>(*value);
        return true;
    },
    [](const void* field) { return vcl::IntToStr(*static_cast<const T*>(field)); },
};

// Stores the state as its number. The range check must come before the cast: without it a damaged
// number would become an enum value that has no name.
const T_IniCodec kWindowState{
    TIniKind::Int,
    [](std::string_view text, void* field) {
        const auto value = vcl::TryStrToInt(text);
        if (!value || *value < 0 || *value > static_cast<int>(TWindowState::wsMaximized))
            return false;
        *static_cast<TWindowState*>(field) = static_cast<TWindowState>(*value);
        return true;
    },
    [](const void* field) { return vcl::IntToStr(static_cast<int>(*static_cast<const TWindowState*>(field))); },
};

// Accepts numbers only, so a word such as "true" is refused. Any number other than 0 counts as
// true: "2" reads as true and is written back as "1".
const T_IniCodec kBool{
    TIniKind::Bool,
    [](std::string_view text, void* field) {
        const auto value = vcl::TryStrToInt(text);
        if (!value)
            return false;
        *static_cast<bool*>(field) = *value != 0;
        return true;
    },
    [](const void* field) { return std::string(*static_cast<const bool*>(field) ? "1" : "0"); },
};

const T_IniCodec kColour{
    TIniKind::Colour,
    [](std::string_view text, void* field) {
        // Names are tried before numbers, so "clNavy" is settled here and "255" falls through to
        // the number parser. Only text that is neither is refused.
        auto value = vcl::IdentToColor(text);
        if (!value)
            value = vcl::TryStrToInt(text);
        if (!value)
            return false;
        *static_cast<vcl::TColor*>(field) = *value;
        return true;
    },
    [](const void* field) { return vcl::ColorToString(*static_cast<const vcl::TColor*>(field)); },
};

const T_IniCodec kRect{
    TIniKind::Rect,
    [](std::string_view text, void* field) {
        vcl::TStringList items;
        items.SetCommaText(text);
        // Fewer than four items is no rectangle; items after the fourth are ignored, so
        // "1,2,3,4,5" reads as 1,2,3,4.
        if (items.Count() < 4)
            return false;
        // The numbers are gathered here first and the field is set only when all four are good.
        // Writing them straight into the field would leave a half-changed rectangle when, say, the
        // third item is damaged.
        int parts[4];
        for (int i = 0; i < 4; ++i) {
            const auto value = vcl::TryStrToInt(items[i]);
            if (!value)
                return false;
            parts[i] = *value;
        }
        *static_cast<vcl::TRect*>(field) = {parts[0], parts[1], parts[2], parts[3]};
        return true;
    },
    [](const void* field) {
        const auto& r = *static_cast<const vcl::TRect*>(field);
        // The order left, top, right, bottom has to match the order in which the parser fills the
        // rectangle. These are edges, not a width and height.
        return vcl::IntToStr(r.Left) + "," + vcl::IntToStr(r.Top) + "," + vcl::IntToStr(r.Right) + "," + vcl::IntToStr(r.Bottom);
    },
};

// Unknown names are skipped: a set is never a bad value.
template <typename S>
const T_IniCodec kSet{
    TIniKind::Set,
    [](std::string_view text, void* field) {
        *static_cast<S*>(field) = NamesToSet<S>(text);
        return true;
    },
    [](const void* field) { return SetToNames(*static_cast<const S*>(field)); },
};

// The date panel's parts are stored as the hidden ones: a part added in a later version shows.
constexpr uint8_t kAllPanelParts = (1u << OptionGroup<TPanelOption>::kCount) - 1;
// Turns the stored set around in both directions, so the field holds the visible parts while the
// text names the hidden ones. With three parts the mask would be 7; hiding the second (bit value
// 2) gives 7 & ~2 = 5, the first and third. A new part needs no change here, since the mask grows
// with kCount.
const T_IniCodec kHiddenPanelParts{
    TIniKind::HiddenSet,
    [](std::string_view text, void* field) {
        // The complement also sets the bits above the last part; the mask clears them, so the
        // field holds no bits without an option behind them.
        const auto hidden = NamesToSet<TPanelOptions>(text);
        *static_cast<TPanelOptions*>(field) = TPanelOptions::FromBits(kAllPanelParts & ~hidden.ToBits());
        return true;
    },
    [](const void* field) {
        // The same formula as in the parser: inverting twice within the mask gives the first set
        // again, so a value survives being read and written.
        const auto visible = *static_cast<const TPanelOptions*>(field);
        return SetToNames(TPanelOptions::FromBits(kAllPanelParts & ~visible.ToBits()));
    },
};

// Items that are no number from 0 to 15 are skipped, as unknown names are in a name set.
const T_IniCodec kNumberSet{
    TIniKind::NumberSet,
    [](std::string_view text, void* field) {
        // For "0,3,20" the bits become 1 | 8 = 9 and the 20 is dropped. A repeated number sets the
        // same bit again and changes nothing.
        vcl::TStringList items;
        items.SetCommaText(text);
        uint16_t bits = 0;
        for (int i = 0; i < items.Count(); ++i) {
            const auto value = vcl::TryStrToInt(items[i]);
            // The range test also keeps the shift inside the 16 bits of the field. The shift binds
            // tighter than the |, so the new bit is made first and then added.
            if (value && *value >= 0 && *value < 16)
                bits = static_cast<uint16_t>(bits | 1u << *value);
        }
        *static_cast<uint16_t*>(field) = bits;
        return true;
    },
    [](const void* field) {
        const uint16_t bits = *static_cast<const uint16_t*>(field);
        std::string text;
        // Walks the bits upwards, so the text comes out sorted and without repeats whatever was
        // read: "3,0,3" is written back as "0,3".
        for (int n = 0; n < 16; ++n) {
            if (bits >> n & 1) {
                // The comma goes in front of every number but the first, which leaves none at the
                // end.
                if (!text.empty())
                    text += ',';
                text += vcl::IntToStr(n);
            }
        }
        return text;
    },
};

// Unlike the set codecs, this one refuses an unknown name: the field holds exactly one type, so
// there is nothing sensible to keep when the name is not found.
const T_IniCodec kNodeType{
    TIniKind::Name,
    [](std::string_view text, void* field) {
        const auto type = NodeTypeFromName(text);
        if (!type)
            return false;
        *static_cast<TNodeType*>(field) = *type;
        return true;
    },
    [](const void* field) { return OptionName(*static_cast<const TNodeType*>(field)); },
};

// The host knows only these styles; any other name would be a fault there.
const T_IniCodec kMenuStyle{
    TIniKind::Choice,
    [](std::string_view text, void* field) {
        // The match ignores case, but the field receives the spelling from the list and not the
        // text read. "xp style" is therefore stored as "XP Style", and code that compares the
        // field with the list exactly still works.
        for (const std::string& name : MenuStyleNames()) {
            if (vcl::SameText(text, name)) {
                *static_cast<std::string*>(field) = name;
                return true;
            }
        }
        return false;
    },
    [](const void* field) { return *static_cast<const std::string*>(field); },
};

// Parses and formats exactly as kStr does; only the kind differs, which lets code that walks the
// table treat such a key apart. The two functions are copied from kStr, so kStr has to stay
// defined above.
const T_IniCodec kSecret{
    TIniKind::Secret,
    kStr.Parse,
    kStr.Format,
};

// ---- tables

// "Color.%d" and the like.
std::string Numbered(std::string_view stem, int n) { return std::string(stem) + vcl::IntToStr(n); }

// Appends entries to a table in the order of the calls. Both methods return the builder, so calls
// can be chained, and a chain can be broken off for a loop and taken up again.
template <typename Owner>
class TableBuilder {
public:
    // Keeps a reference to the caller's vector, which therefore has to outlive the builder; each
    // Build function declares the vector first.
    explicit TableBuilder(std::vector<T_IniKey<Owner>>& keys) : keys_(keys) {}
    TableBuilder& Section(std::string name)
    {
        // The name stays in force for all following Key calls until the next Section, also across
        // statements and loops.
        section_ = std::move(name);
        return *this;
    }
    // The codec reaches the field through a void pointer, so the compiler cannot check that the
    // two fit. A uint16_t field needs kInt<uint16_t>: with kInt<int32_t> the parser would write
    // four bytes into two. The entry keeps the codec's address, not a copy, so pass only codecs
    // that live as long as the table. The flags are just recorded here.
    template <typename Field>
    TableBuilder& Key(std::string key, const T_IniCodec& codec, std::string defaultText, Field field, uint8_t flags = 0)
    {
        // The section name is copied, not moved, because later keys need it too. The accessor
        // takes the owner as an argument, so one table serves any number of owner objects.
        keys_.push_back({section_, std::move(key), &codec, std::move(defaultText),
                         [field](Owner& o) -> void* { return &field(o); }, flags});
        return *this;
    }

private:
    std::vector<T_IniKey<Owner>>& keys_;
    std::string section_;
};

// Makes an accessor for a member or a path of members, such as ExportData.NodeFont.Charset. The
// return type has to be a reference: Key takes the address of the result, which must be the
// owner's own field and not a temporary copy. The parameter is generic, so the macro works for
// every owner type.
#define FIELD(expr) [](auto& o) -> auto& { return o.expr; }

// To add a setting, declare its field in T_IniFile and add one Key call under the right section,
// with a codec that matches the field's type exactly. The default is written as it would stand in
// the file, such as "1" for true.
std::vector<T_IniKey<T_IniFile>> BuildSettingsKeys()
{
    std::vector<T_IniKey<T_IniFile>> keys;
    TableBuilder<T_IniFile> t(keys);

    // The day name lists hold seven items starting with Sunday and the month lists twelve, each in
    // one string. kStr does not check the number of items, so a shorter list from the file reaches
    // the field as it is.
    t.Section("Main")
        .Key("AlwaysCanSave", kBool, "0", FIELD(AlwaysCanSave))
        .Key("AppCaption", kStr, "OrrelinⅢ"_sj, FIELD(AppCaption))
        .Key("AttachEditAction", kStr, "edit", FIELD(AttachEditAction))
        .Key("AttachEditFileSuffix", kStr, "", FIELD(AttachEditFileSuffix))
        .Key("AttachOpenAction", kStr, "open", FIELD(AttachOpenAction))
        .Key("AttachOpenFileSuffix", kStr, "", FIELD(AttachOpenFileSuffix))
        .Key("AutoClipHotKey", kInt<uint16_t>, "0", FIELD(AutoClipHotKey))
        .Key("AutoClipIsHtml", kBool, "0", FIELD(AutoClipIsHtml))
        .Key("AutoSave", kInt<int32_t>, "0", FIELD(AutoSave))
        .Key("AutoSaveExit", kBool, "0", FIELD(AutoSaveExit))
        .Key("BackupCount", kInt<int32_t>, "0", FIELD(BackupCount))
        .Key("BackupDir", kStr, "", FIELD(BackupDir))
        .Key("BrowserSelectColor", kStr, "YELLOW", FIELD(BrowserSelectColor))
        .Key("BrowserSelectAll", kBool, "1", FIELD(BrowserSelectAll))
        .Key("BrowserZoom", kStr, "", FIELD(BrowserZoom))
        .Key("CalendarDlgHist", kStr, "yyyy/mm/dd", FIELD(CalendarDlgHist))
        .Key("ClipEditFormat", kStr, "%B", FIELD(ClipEditFormat))
        .Key("ColorFmtIndex", kInt<int32_t>, "0", FIELD(ColorFmtIndex))
        .Key("CopyTemplateIcon", kInt<uint8_t>, "0", FIELD(CopyTemplateIcon))
        .Key("CustAutoHide", kBool, "1", FIELD(CustAutoHide))
        .Key("DefaultExt2", kStr, "qon", FIELD(DefaultExt2))
        .Key("DirHist", kStr, "", FIELD(DirHist))
        .Key("EditorPopupCust", kStr, "", FIELD(EditorPopupCust))
        .Key("EditTitleIndex", kInt<int32_t>, "0", FIELD(EditTitleIndex))
        .Key("EditUndoMax", kInt<int32_t>, "64", FIELD(EditUndoMax))
        .Key("ExtHist", kStr, "", FIELD(ExtHist))
        .Key("FavoDirs", kStr, "", FIELD(FavoDirs))
        .Key("FileHist", kStr, "", FIELD(FileHist))
        .Key("FileTabMax", kInt<int32_t>, "0", FIELD(FileTabMax))
        .Key("FilterIndex", kInt<int32_t>, "0", FIELD(FilterIndex))
        .Key("Html2AbsolutePath", kBool, "0", FIELD(Html2AbsolutePath))
        .Key("IconNum", kInt<int32_t>, "0", FIELD(IconNum))
        .Key("ImeModeOn", kBool, "0", FIELD(ImeModeOn))
        .Key("InitialDir", kStr, "", FIELD(InitialDir))
        .Key("KeyMacroFile", kStr, "", FIELD(KeyMacroFile))
        .Key("LastNode", kStr, "", FIELD(LastNode))
        .Key("LinkFilePath", kStr, "", FIELD(LinkFilePath))
        .Key("ListBackColor", kColour, "clWindow", FIELD(ListBackColor))
        .Key("ListForeColor", kColour, "clWindowText", FIELD(ListForeColor))
        .Key("ListModeRoot", kBool, "0", FIELD(ListModeRoot))
        .Key("LongDayNames", kStr, "日曜日,月曜日,火曜日,水曜日,木曜日,金曜日,土曜日"_sj, FIELD(LongDayNames))
        .Key("LongMonthNames", kStr, "1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月"_sj, FIELD(LongMonthNames))
        .Key("MainBounds", kRect, "0,0,0,0", FIELD(MainBounds))
        .Key("MainState", kWindowState, "0", FIELD(MainState))
        .Key("MaxEditTabEllipse", kBool, "0", FIELD(MaxEditTabEllipse))
        .Key("MaxEditTabWidth", kInt<int32_t>, "0", FIELD(MaxEditTabWidth))
        .Key("MemoCount", kInt<int32_t>, "1", FIELD(MemoCount))
        .Key("MenuFontSize", kInt<int32_t>, "9", FIELD(MenuFontSize))
        .Key("MenuStyle", kMenuStyle, "XP Style", FIELD(MenuStyle))
        .Key("MruMaxCaptionLen", kInt<int32_t>, "100", FIELD(MruMaxCaptionLen))
        .Key("NewBrowser", kStr, "", FIELD(NewBrowser))
        .Key("NewFileIconName", kStr, "", FIELD(NewFileIconName))
        .Key("NewFileUserIcon", kStr, "", FIELD(NewFileUserIcon))
        .Key("NodeColorIndex", kInt<int32_t>, "0", FIELD(NodeColorIndex))
        .Key("NodeColorDisabled", kNumberSet, "", FIELD(NodeColorDisabled))
        .Key("NodeLinkGt3", kBool, "0", FIELD(NodeLinkGt3))
        .Key("NodeLinkPopupImg", kBool, "0", FIELD(NodeLinkPopupImg))
        .Key("NodeLinkPopupImgExts", kStr, "*.png;*.jpg;*.jpeg;*.gif", FIELD(NodeLinkPopupImgExts))
        .Key("NodeLinkPopupImgMax.W", kInt<int32_t>, "200", FIELD(NodeLinkPopupImgMaxW))
        .Key("NodeLinkPopupImgMax.H", kInt<int32_t>, "200", FIELD(NodeLinkPopupImgMaxH))
        .Key("NodeLinkPopupImgMin.W", kInt<int32_t>, "20", FIELD(NodeLinkPopupImgMinW))
        .Key("NodeLinkPopupImgMin.H", kInt<int32_t>, "20", FIELD(NodeLinkPopupImgMinH))
        .Key("NodeSorts", kSet<TNodeSortOptions>, "", FIELD(NodeSorts))
        .Key("NodeSplitEditTitle", kBool, "0", FIELD(NodeSplitEditTitle));
    // These keys count from 0, so Alignment.2 belongs to ParagraphPresets[2]; the numbered keys of
    // the later sections count from 1. The loop bound has to match the size of the array.
    for (int n = 0; n < 3; ++n) {
        // The index is captured by value, and the accessors below copy this lambda in turn. They
        // are called long after the loop has ended, when a reference to n would dangle.
        const auto preset = [n](T_IniFile& o) -> R_ParagraphPreset& { return o.ParagraphPresets[static_cast<size_t>(n)]; };
        t.Key(Numbered("Alignment.", n), kInt<uint8_t>, "0", [preset](T_IniFile& o) -> auto& { return preset(o).Alignment; })
            .Key(Numbered("FirstIndent.", n), kInt<int32_t>, "0", [preset](T_IniFile& o) -> auto& { return preset(o).FirstIndent; })
            .Key(Numbered("LeftIndent.", n), kInt<int32_t>, "0", [preset](T_IniFile& o) -> auto& { return preset(o).LeftIndent; })
            .Key(Numbered("RightIndent.", n), kInt<int32_t>, "0", [preset](T_IniFile& o) -> auto& { return preset(o).RightIndent; });
    }
    // No new Section call has been made, so these keys still belong to Main.
    t.Key("PasswordHintHist", kStr, "", FIELD(PasswordHintHist))
        .Key("PastePos", kInt<uint8_t>, "3", FIELD(PastePos))
        .Key("PasteWait", kInt<int32_t>, "-1", FIELD(PasteWait))
        .Key("PopupCustAutoHide", kBool, "1", FIELD(PopupCustAutoHide))
        .Key("RelationExt", kStr, "", FIELD(RelationExt))
        .Key("RichCustomBackColorHist", kStr, "", FIELD(RichCustomBackColorHist))
        .Key("RichCustomColorHist", kStr, "", FIELD(RichCustomColorHist))
        .Key("RichExportFileName", kStr, "", FIELD(RichExportFileName))
        .Key("RichMarkVisible", kBool, "1", FIELD(RichMarkVisible))
        .Key("RichPopupCust", kStr, "", FIELD(RichPopupCust))
        .Key("ShortDayNames", kStr, "日,月,火,水,木,金,土"_sj, FIELD(ShortDayNames))
        .Key("ShortMonthNames", kStr, "1,2,3,4,5,6,7,8,9,10,11,12", FIELD(ShortMonthNames))
        .Key("Statusbar", kBool, "1", FIELD(Statusbar))
        .Key("TitleDialogWidth", kInt<int32_t>, "409", FIELD(TitleDialogWidth))
        .Key("TitleFormatHist", kStr, "yyyy/mm/dd", FIELD(TitleFormatHist))
        .Key("TreeBackColor", kColour, "clWindow", FIELD(TreeBackColor))
        .Key("ToolCmdTimerVisible", kBool, "1", FIELD(ToolCmdTimerVisible))
        .Key("TreeExpandTimer", kInt<int32_t>, "1000", FIELD(TreeExpandTimer))
        .Key("TreeForeColor", kColour, "clWindowText", FIELD(TreeForeColor))
        .Key("UrlCharsEx", kStr, "#%&+-./:=?_~;", FIELD(UrlCharsEx))
        .Key("UseBrowser", kBool, "1", FIELD(UseBrowser))
        .Key("UserCustomBackColor", kStr, "", FIELD(UserCustomBackColor))
        .Key("UserCustomColor", kStr, "", FIELD(UserCustomColor))
        .Key("UserFilter", kStr, "", FIELD(UserFilter))
        .Key("UserHelp", kStr, "", FIELD(UserHelp))
        .Key("UserIconDir", kStr, "", FIELD(UserIconDir))
        .Key("Version", kStr, "3.0", FIELD(Version))
        .Key("WikiImgAttr", kStr, "", FIELD(WikiImgAttr))
        .Key("Password3", kSecret, "", FIELD(Password3))
        .Key("QonFactoryDebug", kBool, "0", FIELD(QonFactoryDebug), kIniNeverWritten);

    // The two sets share one option type but not one meaning: Unvisible is turned around on its
    // way to the field, VisibleFlag is not. With no names listed, the first gives all parts and
    // the second none.
    t.Section("NodeDatePanel")
        .Key("DateTimeFormat", kStr, "yyyy/mm/dd", FIELD(DateTimeFormat))
        .Key("Unvisible", kHiddenPanelParts, "", FIELD(DatePanelVisible))
        .Key("VisibleFlag", kSet<TPanelOptions>, "", FIELD(VisibleFlag));

    t.Section("Dock")
        .Key("DockFormBounds", kRect, "-1,-1,-1,-1", FIELD(DockFormBounds))
        .Key("DockFormTopMost", kBool, "1", FIELD(DockFormTopMost))
        .Key("DockFormVisible", kBool, "0", FIELD(DockFormVisible))
        .Key("DockHeight", kInt<int32_t>, "105", FIELD(DockHeight))
        .Key("Docking", kBool, "1", FIELD(Docking));

    // The font size is kept as text here and in FontComboBox, so anything in the file is accepted;
    // the view sections read theirs as a number.
    t.Section("Export")
        .Key("AutoExec", kBool, "0", FIELD(ExportData.AutoExec))
        .Key("FileName", kStr, "", FIELD(ExportData.FileName))
        .Key("LineBreak", kInt<uint8_t>, "0", FIELD(ExportData.LineBreak))
        .Key("NestMark", kStr, ".", FIELD(ExportData.NestMark))
        .Key("NodeFont.Charset", kInt<int32_t>, "128", FIELD(ExportData.NodeFont.Charset))
        .Key("NodeFont.FontColor", kColour, "clWindowText", FIELD(ExportData.NodeFont.FontColor))
        .Key("NodeFont.FontName", kStr, "MS UI Gothic", FIELD(ExportData.NodeFont.FontName))
        .Key("NodeFont.FontSize", kStr, "9", FIELD(ExportData.NodeFont.FontSize))
        // Written with this spelling since the first version; keys match without regard to case.
        .Key("NOdeFont.FontStyles", kSet<TFontStyles>, "", FIELD(ExportData.NodeFont.FontStyles))
        .Key("NodeMark", kStr, "", FIELD(ExportData.NodeMark))
        .Key("NodeType", kNodeType, "eNODE_AUTO", FIELD(ExportData.NodeType))
        .Key("OpenFileCode", kInt<uint8_t>, "0", FIELD(ExportData.OpenFileCode))
        .Key("SaveFileCode", kInt<uint8_t>, "0", FIELD(ExportData.SaveFileCode))
        .Key("TitleRet", kBool, "0", FIELD(ExportData.TitleRet));

    // One section fills two structures: the first two keys go to FindData, the rest to
    // ReplaceData.
    t.Section("Find")
        .Key("FindHist", kStr, "", FIELD(FindData.FindHist))
        .Key("FindOptions", kSet<TFindOptions>, "", FIELD(FindData.FindOptions))
        .Key("ReplaceHist", kStr, "", FIELD(ReplaceData.ReplaceHist))
        .Key("ReplaceOpts", kSet<TFindOptions>, "", FIELD(ReplaceData.ReplaceOpts))
        .Key("ReplaceOptsEx", kSet<TReplaceOptions>, "", FIELD(ReplaceData.ReplaceOptsEx));

    // FindHist and FindOptions also occur in the section Find. Only the section name keeps them
    // apart, so a key has to be looked up by both names.
    t.Section("FindPage")
        .Key("FindHist", kStr, "", FIELD(FindPageData.FindHist))
        .Key("FindOptions", kSet<TFindOptions>, "", FIELD(FindPageData.FindOptions))
        .Key("ProgressPers", kInt<uint16_t>, "0", FIELD(FindPageData.ProgressPers))
        .Key("ProgressLimit", kBool, "1", FIELD(FindPageData.ProgressLimit))
        .Key("ProgressComplete", kBool, "0", FIELD(FindPageData.ProgressComplete));

    t.Section("FontComboBox")
        .Key("Charset", kInt<int32_t>, "128", FIELD(FontComboBox.Charset))
        .Key("FontName", kStr, MsGothicFontName(), FIELD(FontComboBox.FontName))
        .Key("FontSize", kStr, "9", FIELD(FontComboBox.FontSize));

    // In VCL format text nn stands for the minutes, and mm is the month unless it directly follows
    // the hours.
    t.Section("Format").Key("FormatDateTime", kStr, "yy/mm/dd(ddd) hh:nn", FIELD(FormatDateTime));

    t.Section("Fuzzy").Key("Fuzzys", kSet<TFuzzyOptions>, "", FIELD(FuzzyData.Fuzzys));
    // The key number is one above the index: Custom1 is Custom[0] and Custom4 is Custom[3].
    for (int n = 0; n < 4; ++n)
        t.Key(Numbered("Custom", n + 1), kStr, "", [n](T_IniFile& o) -> auto& { return o.FuzzyData.Custom[static_cast<size_t>(n)]; });

    t.Section("KeyBinds")
        .Key("KeyBinds", kStr, "", FIELD(KeyBinds), kIniVersion3Only)
        .Key("FileName", kStr, "", FIELD(KeyBindsFileName), kIniVersion3Only);

    // For ActivePageIndex the codec checks only that the number fits an int32_t, so an index
    // without a page behind it still reaches the field.
    t.Section("LetterConv")
        .Key("ActivePageIndex", kInt<int32_t>, "0", FIELD(ActivePageIndex))
        .Key("Lrg2Sml", kBool, "0", FIELD(Lrg2Sml))
        .Key("Tab2Spc", kBool, "0", FIELD(Tab2Spc))
        .Key("Zen2Han", kBool, "0", FIELD(Zen2Han))
        .Key("LrgSmls", kSet<TLrgSmlOptions>, "", FIELD(LrgSmls))
        .Key("ZenHans", kSet<TZenHanOptions>, "", FIELD(ZenHans));

    t.Section("MailClient")
        .Key("DataDir", kStr, "", FIELD(MailClientDataDir))
        .Key("Command", kStr, "", FIELD(MailClientCommand));

    // The sixteen node text colours and their names; the names default to the colour names of
    // the option table.
    static constexpr vcl::TColor kNodeTextColorDefaults[16] = {
        vcl::clWindowText, vcl::clMaroon, vcl::clGreen, vcl::clOlive, vcl::clNavy, vcl::clPurple,
        vcl::clTeal, vcl::clGray, vcl::clSilver, vcl::clRed, vcl::clLime, vcl::clYellow,
        vcl::clBlue, vcl::clFuchsia, vcl::clAqua, vcl::clWhite,
    };
    t.Section("NodeTextColor");
    // Keys run from 1 to 16 and indexes from 0 to 15: Color.1 starts as clWindowText and Color.16
    // as clWhite.
    for (int n = 0; n < 16; ++n) {
        const auto i = static_cast<size_t>(n);
        // The default colour passes through ColorToString, the function kColour writes with, so
        // default and stored value share one notation. The default names are the first sixteen
        // entries of OptionNames(), so entries put in front of them there would shift every name
        // against its colour.
        t.Key(Numbered("Color.", n + 1), kColour, vcl::ColorToString(kNodeTextColorDefaults[i]),
              [i](T_IniFile& o) -> auto& { return o.NodeTextColors[i]; })
            .Key(Numbered("Name.", n + 1), kStr, OptionNames()[i], [i](T_IniFile& o) -> auto& { return o.NodeTextNames[i]; });
    }

    // The compiler joins the adjoining literals into one text. Each line that is continued has to
    // end with its comma; otherwise two names would run together, and kSet would skip the result
    // as unknown without any error.
    t.Section("SysOption")
        .Key("SysOptions", kSet<TSysOptions>,
             ",eSYS_AUTOURL,eSYS_CAPTIONEXT,eSYS_CONFIRM_OTHER_CLOSE,eSYS_CONFIRM_PASTE,eSYS_SAVE_MARK,"
             "eSYS_SYNCTREETAB,eSYS_CONFIRM_REPLACEALL,eSYS_PASTENODE_SELECT,eSYS_TOOLBAR_UNFLOAT,"
             "eSYS_SAVENODEREADONLY,eSYS_ATTACHOPENREADONLY,eSYS_FINDLISTSTAYONTOP,eSYS_FINDPAGESTAYONTOP,"
             "eSYS_KEEPLINEMARK,eSYS_RTFUNDERLINENOLINK,eSYS_RICHUNDO",
             FIELD(SysOptions));
    return keys;
}

// The font keys that begin every view section.
template <typename Owner>
void FontKeys(TableBuilder<Owner>& t, const std::string& fontName)
{
    // Adds to the section that is current in the builder, so Section has to be called first. Works
    // for any owner with members FontCharset, FontName and FontSize of these types; only the font
    // name differs between the callers.
    t.Key("FontCharset", kInt<uint8_t>, "128", FIELD(FontCharset))
        .Key("FontName", kStr, fontName, FIELD(FontName))
        .Key("FontSize", kInt<int32_t>, "9", FIELD(FontSize));
}

std::vector<T_IniKey<T_ListInit>> BuildListInitKeys()
{
    std::vector<T_IniKey<T_ListInit>> keys;
    TableBuilder<T_ListInit> t(keys);
    t.Section("ListInit");
    FontKeys(t, "MS UI Gothic");
    t.Key("ColumnText", kStr, "", FIELD(ColumnText)).Key("Height", kInt<int32_t>, "0", FIELD(Height));
    return keys;
}

std::vector<T_IniKey<T_RichInit>> BuildRichInitKeys()
{
    std::vector<T_IniKey<T_RichInit>> keys;
    TableBuilder<T_RichInit> t(keys);
    // The two Active colours use the number codec, not kColour: a name such as "clRed" is refused
    // for them, and they are written as plain decimal numbers.
    t.Section("RichInit")
        .Key("ActiveEditColor", kInt<vcl::TColor>, "65535", FIELD(ActiveEditColor))
        .Key("ActiveFontColor", kInt<vcl::TColor>, "255", FIELD(ActiveFontColor))
        .Key("BorderWidth", kRect, "", FIELD(BorderWidth), kIniDefaultIsCurrent)
        .Key("CaretPosTab", kBool, "1", FIELD(CaretPosTab));
    // Here the font keys come after four others and not at the start of the section.
    FontKeys(t, MsGothicFontName());
    t.Key("LeftIndent", kInt<int32_t>, "24", FIELD(LeftIndent))
        .Key("NewTabSize", kInt<int32_t>, "8", FIELD(NewTabSize))
        .Key("RightIndent", kInt<int32_t>, "24", FIELD(RightIndent))
        .Key("TabSize", kInt<int32_t>, "8", FIELD(TabSize));
    // A newly made object supplies the default IME colours, so they are set in one place, in
    // T_RichInit itself. Changing them there changes the defaults of these keys too.
    const T_RichInit fresh;
    // The loop casts 0 to 3 to TImeState and uses the name of each state as the stem of two keys,
    // ".BG" for the back colour and ".FG" for the fore colour. The order of the enum must
    // therefore agree with that of ImeColors, and renaming a state would lose the colours stored
    // under the old name.
    for (size_t i = 0; i < 4; ++i) {
        const std::string& state = OptionName(static_cast<TImeState>(i));
        t.Key(state + ".BG", kColour, vcl::ColorToString(fresh.ImeColors[i].Back), [i](T_RichInit& o) -> auto& { return o.ImeColors[i].Back; })
            .Key(state + ".FG", kColour, vcl::ColorToString(fresh.ImeColors[i].Fore), [i](T_RichInit& o) -> auto& { return o.ImeColors[i].Fore; });
    }
    // The same scheme for the edit marks: the enum value is the index into EditMarks, and its name
    // is the stem of the keys.
    for (size_t i = 0; i < 4; ++i) {
        const std::string& mark = OptionName(static_cast<TEditMark>(i));
        t.Key(mark + ".visible", kBool, "1", [i](T_RichInit& o) -> auto& { return o.EditMarks[i].Visible; })
            .Key(mark + ".color", kColour, "clSilver", [i](T_RichInit& o) -> auto& { return o.EditMarks[i].Color; });
    }
    return keys;
}

// Height and the font keys have the same names as in ListInit but are separate settings, because
// the section is part of each entry.
std::vector<T_IniKey<T_TreeInit>> BuildTreeInitKeys()
{
    std::vector<T_IniKey<T_TreeInit>> keys;
    TableBuilder<T_TreeInit> t(keys);
    t.Section("TreeInit");
    FontKeys(t, "MS UI Gothic");
    t.Key("AlignTop", kBool, "0", FIELD(AlignTop))
        .Key("Height", kInt<int32_t>, "0", FIELD(Height))
        .Key("IconSize", kInt<int32_t>, "14", FIELD(IconSize))
        .Key("IconVisible", kBool, "1", FIELD(IconVisible))
        .Key("InactiveBkColor", kColour, "clBtnFace", FIELD(InactiveBkColor))
        .Key("InsertMarkColor", kColour, "clNavy", FIELD(InsertMarkColor))
        .Key("Width", kInt<int32_t>, "130", FIELD(Width));
    return keys;
}

#undef FIELD

} // namespace

const std::vector<T_IniKey<T_IniFile>>& SettingsKeys()
{
    // A local static is built once, on the first call, even if several threads arrive together.
    // The option names and colours it draws on are thus not needed before then, and the returned
    // reference stays good until the program shuts down.
    static const std::vector<T_IniKey<T_IniFile>> keys = BuildSettingsKeys();
    return keys;
}

const std::vector<T_IniKey<T_ListInit>>& ListInitKeys()
{
    static const std::vector<T_IniKey<T_ListInit>> keys = BuildListInitKeys();
    return keys;
}

const std::vector<T_IniKey<T_RichInit>>& RichInitKeys()
{
    // The default IME colours are taken as text during this one build, so changes to a T_RichInit
    // in use do not alter the defaults.
    static const std::vector<T_IniKey<T_RichInit>> keys = BuildRichInitKeys();
    return keys;
}

const std::vector<T_IniKey<T_TreeInit>>& TreeInitKeys()
{
    static const std::vector<T_IniKey<T_TreeInit>> keys = BuildTreeInitKeys();
    return keys;
}

} // namespace orrelin
