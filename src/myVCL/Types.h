#pragma once
// Records that the dialogs, the main window, the page control and the settings store pass to
// one another, the option groups they hold, and the font of a view. The records are plain
// values: copying one copies every field. Texts are code page 932.
//
// An option's enumerator value is its bit number in its set; the names of the enumerators are
// the names the settings store writes (storage/OptionNames.h).

#include "platform/vcl/Geometry.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Sets.h"

#include <array>
#include <cstdint>
#include <string>

namespace orrelin {

enum class TFindOption : uint8_t {
    eFIND_WORD, eFIND_CASE, eFIND_REXP, eFIND_TREE, eFIND_CHILD, eFIND_TITLEONLY, eFIND_LIST,
    eFIND_FUZZY, eFIND_SKIPTITLE,
};
using TFindOptions = vcl::Set<TFindOption, 16>;

enum class TFuzzyOption : uint8_t {
    eFUZZY_CUSTOM1, eFUZZY_CUSTOM2, eFUZZY_CUSTOM3, eFUZZY_CUSTOM4, eFUZZY_HYPHEN, eFUZZY_HYPHENEX,
    eFUZZY_HIRAKANA, eFUZZY_NOCASE, eFUZZY_ZENHAN_ALPHA, eFUZZY_ZENHAN_NUM, eFUZZY_ZENHAN_SYMBOL,
    eFUZZY_ZENNUM,
};
using TFuzzyOptions = vcl::Set<TFuzzyOption, 16>;

enum class TLrgSmlOption : uint8_t { eLRGSML_HAN, eLRGSML_ZEN };
using TLrgSmlOptions = vcl::Set<TLrgSmlOption, 8>;

enum class TNodeSortOption : uint8_t {
    eNSORT_RECURSE, eNSORT_REVERSE, eNSORT_ICONONLY, eNSORT_ICONTEXT, eNSORT_ICONFIX, eNSORT_TEXTCOLOR,
};
using TNodeSortOptions = vcl::Set<TNodeSortOption, 8>;

enum class TReplaceOption : uint8_t { eREPLACE_CONFIRM };
using TReplaceOptions = vcl::Set<TReplaceOption, 8>;

// The edit marks of the rich editor; their names are key stems of the rich editor's settings.
enum class TEditMark : uint8_t { eMARK_EOF, eMARK_CR, eMARK_TAB, eMARK_ZENSPC };

// The system options: bit n is enumerator n; bits 60 to 63 have no name and are never set.
enum class TSysOption : uint8_t {
    eSYS_AUTOEXPAND, eSYS_AUTOURL, eSYS_CAPTIONEXT, eSYS_CONFIRM_COLOR_FORMAT,
    eSYS_CONFIRM_OTHER_CLOSE, eSYS_CONFIRM_PASTE, eSYS_DEFAULT_RTF, eSYS_PAGES_MULTILINE,
    eSYS_NOTES_MULTILINE, eSYS_SAVE_MARK, eSYS_SYNCTREETAB, eSYS_KEEPNODE, eSYS_FINDTOKEN,
    eSYS_CONFIRM_REPLACEALL, eSYS_AUTOCUT_LINEEND, eSYS_SCROLL_HALF, eSYS_SAVEKEEPNODE,
    eSYS_TITLEDIALOG, eSYS_PASTENODE_PREV, eSYS_PASTENODE_SELECT, eSYS_CENTERROW,
    eSYS_TOOLBAR_UNFLOAT, eSYS_SAVEMEMO, eSYS_CONFIRM_PASTEPOS, eSYS_KEEPFIXEDTAB,
    eSYS_LINKCTRLCLICK, eSYS_KEEPTREEWIDTH, eSYS_TREEDOUBLEBUFFERED, eSYS_SAVENODEREADONLY,
    eSYS_BACKUPONE, eSYS_SHAREOPEN, eSYS_ATTACHOPENREADONLY, eSYS_TABRIGHTSELECT,
    eSYS_ATTACHEDITWARNING, eSYS_FINDLISTSTAYONTOP, eSYS_FINDPAGESTAYONTOP,
    eSYS_FINDLISTAUTOSELECT, eSYS_KEEPLINEMARK, eSYS_SAVELINEMARK, eSYS_VISIBLELIST,
    eSYS_VISIBLEDATE, eSYS_EDITORNOCLICKMARK, eSYS_RTFUNDERLINENOLINK, eSYS_STAYONTOP,
    eSYS_TASKTRAY, eSYS_SHOWTASKBAR, eSYS_HIDETRAYSTART, eSYS_FILERELOAD, eSYS_RICHUNDO,
    eSYS_RICHUNDOATTR, eSYS_TRAYMINTASKBAR, eSYS_TRAYCLOSEMINIMIZE, eSYS_ATTACHBMP,
    eSYS_NODEEDIT2EDIT, eSYS_MSDNISIE, eSYS_ADDCHILDLAST, eSYS_SAVECARETATTR, eSYS_COPYPATHFILE,
    eSYS_NODEHISTNODUPLICATES, eSYS_WEBATTACHHIDE,
};
using TSysOptions = vcl::Set<TSysOption, 64>;

enum class TZenHanOption : uint8_t {
    eZENHAN_ALPHA, eZENHAN_FIGURE, eZENHAN_KANA, eZENHAN_PERIOD, eZENHAN_SPACE, eZENHAN_SYMBOL,
};
using TZenHanOptions = vcl::Set<TZenHanOption, 8>;

// The parts of the node date panel.
enum class TPanelOption : uint8_t {
    ePANEL_ICON, ePANEL_PROGRESS, ePANEL_BEGIN, ePANEL_CHANGE, ePANEL_LIMIT, ePANEL_END,
};
using TPanelOptions = vcl::Set<TPanelOption, 8>;

// The kind of a node: one value, not a set.
enum class TNodeType : uint8_t { eNODE_AUTO, eNODE_TXT, eNODE_RTF };

using vcl::TFontStyle;
using vcl::TFontStyles;

// The states of IME composition text; their names are key stems of the rich editor's settings.
enum class TImeState : uint8_t { eIME_INPUT, eIME_TARGET, eIME_CONVERTED, eIME_CONVERTING };

// "ＭＳ ゴシック" (code page 932): the default font of the font tool bar and the rich editor.
const std::string& MsGothicFontName();

// The font chosen in the font tool bar.
struct R_FontData {
    int32_t Charset = 128;
    std::string FontName = MsGothicFontName();
    std::string FontSize = "9";
};

// A font with colour and style.
struct R_FontDataEx {
    int32_t Charset = 0;
    vcl::TColor FontColor = 0;
    std::string FontName;
    std::string FontSize;
    TFontStyles FontStyles;
};

// The settings of text export and import.
struct R_Export {
    bool AutoExec = false;
    std::string FileName;
    uint8_t Format = 0;     // 0 hierarchical text, 1 PalmDOC, 2 hierarchical rich text; not stored
    uint8_t LineBreak = 0;  // 0 CR LF, 1 LF
    std::string NestMark = ".";
    R_FontDataEx NodeFont{128, vcl::clWindowText, "MS UI Gothic", "9", {}};
    std::string NodeMark;
    TNodeType NodeType = TNodeType::eNODE_AUTO;
    uint8_t OpenFileCode = 0;  // 0-based index of the open dialog's code list
    bool FromRoot = false;     // set on every load of the settings, not stored
    uint8_t SaveFileCode = 0;  // 1-based index of the save dialog's code list; 0 not chosen
    bool TitleRet = false;
};

// The last find.
struct R_FindData {
    std::string FindHist;  // comma text, most recent first
    TFindOptions FindOptions;
};

// The last replace.
struct R_ReplaceData {
    TFindOptions ReplaceOpts;
    TReplaceOptions ReplaceOptsEx;
    std::string ReplaceHist;  // comma text
};

// The node search.
struct R_FindPageData {
    std::string FindHist;  // comma text
    TFindOptions FindOptions;
    uint16_t ProgressPers = 0;  // set of progress classes, bit n = class n, filled by the node-search dialog
    bool ProgressLimit = true;
    bool ProgressComplete = false;
};

// The font of a view; the view settings of the node list, the rich editor and the node tree
// derive from it and add the operations that apply a font to those views.
class T_FontData {
public:
    T_FontData() = default;
    T_FontData(const T_FontData&) = default;
    T_FontData& operator=(const T_FontData&) = default;
    virtual ~T_FontData() = default;

    // Copies charset, name and size; a derived class then copies its own fields when `dest`
    // is of its class.
    virtual void AssignTo(T_FontData& dest) const;

    uint8_t FontCharset = 128;
    std::string FontName = "MS UI Gothic";
    int32_t FontSize = 9;
};

// The view settings of the three main views. The page control owns one of each; the settings
// store fills them from and saves them to their sections, the options dialog edits copies. The
// operations that apply them to a view live with the view (ApplyToList, ApplyToRich,
// ApplyToTree), so these records stay free of widgets.

// The node list.
class T_ListInit : public T_FontData {
public:
    // Also copies the column layout and the height when `dest` is a T_ListInit.
    void AssignTo(T_FontData& dest) const override;

    std::string ColumnText;  // the column layout as comma text
    int32_t Height = 0;
};

// Background and text colour of IME composition text in one state.
struct R_ImeColor {
    vcl::TColor Back = vcl::clWhite;
    vcl::TColor Fore = vcl::clBlack;
    friend bool operator==(const R_ImeColor&, const R_ImeColor&) = default;
};

// Colour and visibility of one edit mark.
struct R_EditMark {
    vcl::TColor Color = 0;
    bool Visible = false;
    friend bool operator==(const R_EditMark&, const R_EditMark&) = default;
};

// The rich-text editor. Apart from the font and the IME colours every field starts 0 or false;
// the settings store loads the real defaults.
class T_RichInit : public T_FontData {
public:
    T_RichInit();
    // Also copies everything but BorderWidth and CaretPosTab when `dest` is a T_RichInit.
    void AssignTo(T_FontData& dest) const override;

    vcl::TColor ActiveEditColor = 0;
    vcl::TColor ActiveFontColor = 0;
    vcl::TRect BorderWidth;  // margins inside the editor
    bool CaretPosTab = false;
    // By TImeState: white, silver, white and aqua backgrounds, all with black text.
    std::array<R_ImeColor, 4> ImeColors{{{vcl::clWhite, vcl::clBlack},
                                          {vcl::clSilver, vcl::clBlack},
                                          {vcl::clWhite, vcl::clBlack},
                                          {vcl::clAqua, vcl::clBlack}}};
    int32_t LeftIndent = 0;
    int32_t NewTabSize = 0;
    std::array<R_EditMark, 4> EditMarks{};  // by TEditMark
    int32_t RightIndent = 0;
    int32_t TabSize = 0;
};

// The node tree.
class T_TreeInit : public T_FontData {
public:
    // Also copies every field of its own when `dest` is a T_TreeInit.
    void AssignTo(T_FontData& dest) const override;

    bool AlignTop = false;  // tree above the views with Height instead of at their left with Width
    int32_t Height = 0;
    int32_t IconSize = 14;
    bool IconVisible = true;
    vcl::TColor InactiveBkColor = 0;
    vcl::TColor InsertMarkColor = vcl::clNavy;
    int32_t Width = 130;
};

} // namespace orrelin
