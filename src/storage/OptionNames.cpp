/*
 * Turns option sets into comma-separated names and back, using one table of names in which
 * position carries the meaning. The table is written in UTF-8 and converted to code page 932 on
 * first use, and every lookup goes through that converted copy. Callers pass a group as a start
 * position and a count, so reordering or inserting names shifts the bits and values they map to.
 */
#include "storage/OptionNames.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

namespace orrelin {

namespace {

// The table as written in the source; the colour names are converted once.
constexpr std::array<std::string_view, kOptionNameCount> kUtf8Names{
    "標準", "茶色", "緑", "オリーブ", "紺", "紫", "青緑", "灰色",
    "銀色", "赤", "ライム", "黄色", "青", "赤紫", "水色", "白",
    "eFIND_WORD", "eFIND_CASE", "eFIND_REXP", "eFIND_TREE", "eFIND_CHILD", "eFIND_TITLEONLY",
    "eFIND_LIST", "eFIND_FUZZY", "eFIND_SKIPTITLE",
    "eFUZZY_CUSTOM1", "eFUZZY_CUSTOM2", "eFUZZY_CUSTOM3", "eFUZZY_CUSTOM4", "eFUZZY_HYPHEN",
    "eFUZZY_HYPHENEX", "eFUZZY_HIRAKANA", "eFUZZY_NOCASE", "eFUZZY_ZENHAN_ALPHA",
    "eFUZZY_ZENHAN_NUM", "eFUZZY_ZENHAN_SYMBOL", "eFUZZY_ZENNUM",
    "eLRGSML_HAN", "eLRGSML_ZEN",
    "eNSORT_RECURSE", "eNSORT_REVERSE", "eNSORT_ICONONLY", "eNSORT_ICONTEXT", "eNSORT_ICONFIX",
    "eNSORT_TEXTCOLOR",
    "eREPLACE_CONFIRM",
    "eMARK_EOF", "eMARK_CR", "eMARK_TAB", "eMARK_ZENSPC",
    "eSYS_AUTOEXPAND", "eSYS_AUTOURL", "eSYS_CAPTIONEXT", "eSYS_CONFIRM_COLOR_FORMAT",
    "eSYS_CONFIRM_OTHER_CLOSE", "eSYS_CONFIRM_PASTE", "eSYS_DEFAULT_RTF", "eSYS_PAGES_MULTILINE",
    "eSYS_NOTES_MULTILINE", "eSYS_SAVE_MARK", "eSYS_SYNCTREETAB", "eSYS_KEEPNODE",
    "eSYS_FINDTOKEN", "eSYS_CONFIRM_REPLACEALL", "eSYS_AUTOCUT_LINEEND", "eSYS_SCROLL_HALF",
    "eSYS_SAVEKEEPNODE", "eSYS_TITLEDIALOG", "eSYS_PASTENODE_PREV", "eSYS_PASTENODE_SELECT",
    "eSYS_CENTERROW", "eSYS_TOOLBAR_UNFLOAT", "eSYS_SAVEMEMO", "eSYS_CONFIRM_PASTEPOS",
    "eSYS_KEEPFIXEDTAB", "eSYS_LINKCTRLCLICK", "eSYS_KEEPTREEWIDTH", "eSYS_TREEDOUBLEBUFFERED",
    "eSYS_SAVENODEREADONLY", "eSYS_BACKUPONE", "eSYS_SHAREOPEN", "eSYS_ATTACHOPENREADONLY",
    "eSYS_TABRIGHTSELECT", "eSYS_ATTACHEDITWARNING", "eSYS_FINDLISTSTAYONTOP",
    "eSYS_FINDPAGESTAYONTOP", "eSYS_FINDLISTAUTOSELECT", "eSYS_KEEPLINEMARK", "eSYS_SAVELINEMARK",
    "eSYS_VISIBLELIST", "eSYS_VISIBLEDATE", "eSYS_EDITORNOCLICKMARK", "eSYS_RTFUNDERLINENOLINK",
    "eSYS_STAYONTOP", "eSYS_TASKTRAY", "eSYS_SHOWTASKBAR", "eSYS_HIDETRAYSTART", "eSYS_FILERELOAD",
    "eSYS_RICHUNDO", "eSYS_RICHUNDOATTR", "eSYS_TRAYMINTASKBAR", "eSYS_TRAYCLOSEMINIMIZE",
    "eSYS_ATTACHBMP", "eSYS_NODEEDIT2EDIT", "eSYS_MSDNISIE", "eSYS_ADDCHILDLAST",
    "eSYS_SAVECARETATTR", "eSYS_COPYPATHFILE", "eSYS_NODEHISTNODUPLICATES", "eSYS_WEBATTACHHIDE",
    "eZENHAN_ALPHA", "eZENHAN_FIGURE", "eZENHAN_KANA", "eZENHAN_PERIOD", "eZENHAN_SPACE",
    "eZENHAN_SYMBOL",
    "ePANEL_ICON", "ePANEL_PROGRESS", "ePANEL_BEGIN", "ePANEL_CHANGE", "ePANEL_LIMIT", "ePANEL_END",
    "eNODE_AUTO", "eNODE_TXT", "eNODE_RTF",
    "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut",
    "eIME_INPUT", "eIME_TARGET", "eIME_CONVERTED", "eIME_CONVERTING",
};

std::array<std::string, kOptionNameCount> BuildTable()
{
    std::array<std::string, kOptionNameCount> names;
    // Each name keeps its index, since the group offsets in the header count positions in this
    // table.
    for (size_t i = 0; i < kOptionNameCount; ++i)
        names[i] = win::Utf8ToSjis(kUtf8Names[i]);
    return names;
}

} // namespace

const std::array<std::string, kOptionNameCount>& OptionNames()
{
    // A function-local static is built on the first call, and the language makes concurrent first
    // calls wait for it. The returned reference stays valid until the program's static objects are
    // destroyed.
    static const std::array<std::string, kOptionNameCount> names = BuildTable();
    return names;
}

std::string GroupBitsToNames(size_t first, size_t count, uint64_t bits)
{
    const auto& names = OptionNames();
    std::string text;
    // The limit of 64 keeps the shift below defined, as shifting a 64-bit value by 64 or more is
    // not. With first 16 and bits 5, bits 0 and 2 are set, which gives eFIND_WORD,eFIND_REXP.
    for (size_t bit = 0; bit < count && bit < 64; ++bit) {
        if ((bits >> bit & 1) == 0)
            continue;
        if (!text.empty())
            text += ',';
        text += names[first + bit];
    }
    return text;
}

uint64_t GroupNamesToBits(size_t first, size_t count, std::string_view commaText)
{
    vcl::TStringList list;
    list.SetCommaText(commaText);
    const auto& names = OptionNames();
    uint64_t bits = 0;
    // The loop runs over the group's names, not the list's entries, so a name of another group
    // sets nothing. With first 37 and count 2, the list eLRGSML_ZEN matches at bit 1 and gives 2.
    for (size_t bit = 0; bit < count && bit < 64; ++bit) {
        for (int i = 0; i < list.Count(); ++i) {
            if (vcl::SameText(list.Strings(i), names[first + bit])) {
                bits |= uint64_t{1} << bit;
                // One match settles the bit, so a name listed twice changes nothing.
                break;
            }
        }
    }
    return bits;
}

std::optional<TNodeType> NodeTypeFromName(std::string_view name)
{
    using Group = OptionGroup<TNodeType>;
    for (size_t i = 0; i < Group::kCount; ++i) {
        // The position in the group becomes the enum value, so the enumerators must follow table
        // order from 0: eNODE_RTF at 124 is 124 - 122 = 2.
        if (OptionNames()[Group::kFirst + i] == name)
            return static_cast<TNodeType>(i);
    }
    return std::nullopt;
}

} // namespace orrelin
