/*
 * Turns stored settings into radio indexes, numbers and item lists, and back again. LoadControls
 * uses the reading half and SaveControls the writing half, so both functions of a pair must be
 * changed together. No state is kept between calls; unusable input gives a fallback, a default or
 * -1.
 */
#include "dialogs/OptionMap.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <algorithm>

namespace orrelin::option {

using namespace win::literals;
using O = TSysOption;

// A member added to the enum counts as edited until it is listed here.
bool EditedByDialog(TSysOption member)
{
    switch (member) {
    case O::eSYS_CONFIRM_COLOR_FORMAT:
    case O::eSYS_PAGES_MULTILINE:
    case O::eSYS_SYNCTREETAB:
    case O::eSYS_TITLEDIALOG:
    case O::eSYS_FINDLISTSTAYONTOP:
    case O::eSYS_FINDPAGESTAYONTOP:
    case O::eSYS_STAYONTOP:
        return false;
    default:
        return true;
    }
}

// The tests run from the weakest member up, so a later one counts only when those before it are
// set.
int TaskBarIndex(const TSysOptions& options)
{
    if (!options.Contains(O::eSYS_SHOWTASKBAR))
        return 0;
    if (!options.Contains(O::eSYS_TRAYMINTASKBAR))
        return 1;
    return options.Contains(O::eSYS_TRAYCLOSEMINIMIZE) ? 3 : 2;
}

// Sets all three members each time, so none is left over from the former choice: index 2 sets the
// first two and clears the third.
void SetTaskBarIndex(TSysOptions& options, int index)
{
    auto put = [&options](O member, bool on) {
        if (on)
            options.Include(member);
        else
            options.Exclude(member);
    };
    put(O::eSYS_SHOWTASKBAR, index > 0);
    put(O::eSYS_TRAYMINTASKBAR, index > 1);
    put(O::eSYS_TRAYCLOSEMINIMIZE, index > 2);
}

int TreeIconIndex(int iconSize)
{
    switch (iconSize) {
    case 16: return 1;
    case 18: return 2;
    default: return 0;
    }
}

int TreeIconSize(int index)
{
    switch (index) {
    case 1: return 16;
    case 2: return 18;
    default: return 14;
    }
}

// Ignores letter case. The index is also the place in MenuStyleNames() that SaveControls reads.
int MenuStyleIndex(std::string_view name)
{
    const auto& names = MenuStyleNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (vcl::SameText(name, names[i]))
            return static_cast<int>(i);
    return -1;
}

// " 20 " gives 20, while "", "-" and "12a" give the fallback.
int NumberOr(std::string_view text, int fallback)
{
    const std::string trimmed = vcl::Trim(text);
    // Only decimal digits with an optional sign: "$10" or "0x10" typed into a size is no size.
    const size_t start = !trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0;
    if (trimmed.size() == start
        || !std::all_of(trimmed.begin() + static_cast<std::ptrdiff_t>(start), trimmed.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    // Digits alone can still be too large for an int; the fallback covers that too.
    return vcl::TryStrToInt(trimmed).value_or(fallback);
}

std::string DefaultExtOf(std::string_view text)
{
    if (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    return std::string(text);
}

// "a,b" with a count of 3 gives "a", "b" and "".
std::vector<std::string> ListItems(std::string_view commaText, size_t count)
{
    vcl::TStringList list;
    list.SetCommaText(commaText);
    std::vector<std::string> items(count);
    for (size_t i = 0; i < count && static_cast<int>(i) < list.Count(); ++i)
        items[i] = list[static_cast<int>(i)];
    return items;
}

std::string ListText(const std::vector<std::string>& items)
{
    vcl::TStringList list;
    for (const std::string& item : items)
        list.Add(item);
    return list.CommaText();
}

uint16_t NodeColorDisabledOf(const std::array<bool, kNodeTextColorCount>& ticked)
{
    uint16_t bits = 0;
    // With only colours 0 and 2 unticked, the result is 1 + 4 = 5.
    for (size_t i = 0; i < ticked.size(); ++i)
        if (!ticked[i])
            bits = static_cast<uint16_t>(bits | 1u << i);
    return bits;
}

std::string ToolBarCaption(std::string_view text) { return text.empty() ? "(なし)"_sj : std::string(text); }

// Existing entries are compared as stored, only the new text is trimmed. The first folder added to
// an empty list returns 0.
int AddFavoDir(std::vector<std::string>& dirs, std::string_view text)
{
    std::string dir = vcl::Trim(text);
    if (dir.empty())
        return -1;
    for (const std::string& existing : dirs)
        if (vcl::AnsiSameText(existing, dir))
            return -1;
    dirs.push_back(std::move(dir));
    return static_cast<int>(dirs.size()) - 1;
}

} // namespace orrelin::option
