/*
 * Turns the faces reported by the screen and the printer into one sorted family list and decides
 * which families a combo shows. Each face becomes a kind word of flag bits and a character set;
 * the two reports are merged by name, and the filter rule expands each word into a set of kinds to
 * test. Names are compared ignoring case, and sorting, duplicate removal and the printer merge
 * depend on that same order.
 */
#include "myVCL/FontNameComboBox.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <array>

namespace orrelin {

namespace {

constexpr std::array<TFontNameFilter, 4> kTypes{fnfDevice, fnfVector, fnfRaster, fnfTrueType};
// The kinds a family may only have when the combo collects them.
constexpr std::array<TFontNameFilter, 5> kGatedKinds{fnfPrinter, fnfSymbolFont, fnfJapanese, fnfFixedPitch,
                                                     fnfLyingFont};

bool Named(const std::vector<std::string>& names, std::string_view name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return vcl::AnsiSameText(n, name); });
}

bool NameLess(const TFontFamily& a, const TFontFamily& b) { return vcl::AnsiCompareText(a.Name, b.Name) < 0; }

} // namespace

uint32_t FontKindWord(const TFontFace& face)
{
    // The vector bit is set only when the face has no type bit. The character set fills bits 16 to
    // 23, clear of the flags: a fixed-pitch TrueType face of character set 128 gives 0x4 + 0x400 +
    // 0x800000 = 0x800404.
    uint32_t kind = face.TypeBits & (kFontRaster | kFontDevice | kFontTrueType);
    if (kind == 0 && face.Vector)
        kind |= kFontVector;
    if (face.FixedPitch)
        kind |= kFontFixedPitch;
    kind |= static_cast<uint32_t>(face.Charset & 0xFF) << 16;
    return kind;
}

int FontCharsetOf(uint32_t kind) { return static_cast<int>((kind >> 16) & 0xFF); }

TFontNameFilters FontKinds(std::string_view name, uint32_t kind)
{
    TFontNameFilters kinds;
    if (kind & kFontDevice)
        kinds.Include(fnfDevice);
    if (kind & kFontVector)
        kinds.Include(fnfVector);
    if (kind & kFontRaster)
        kinds.Include(fnfRaster);
    if (kind & kFontTrueType)
        kinds.Include(fnfTrueType);
    if (kind & kFontOnPrinter)
        kinds.Include(fnfPrinter);
    if (FontCharsetOf(kind) == kSymbolCharset)
        kinds.Include(fnfSymbolFont);
    if (FontCharsetOf(kind) == kShiftJisCharset)
        kinds.Include(fnfJapanese);
    if (kind & kFontFixedPitch)
        kinds.Include(fnfFixedPitch);
    if (!name.empty() && name.front() == '@')
        kinds.Include(fnfLyingFont);
    return kinds;
}

std::vector<TFontFamily> TFontFamilyList::Enumerate(const std::vector<TFontFace>& faces)
{
    std::vector<TFontFamily> families;
    for (const TFontFace& face : faces) {
        if (face.Name.empty())
            continue;
        if (!families.empty() && vcl::AnsiSameText(families.back().Name, face.Name))
            continue;
        families.push_back({face.Name, FontKindWord(face)});
    }
    // Stable, so that equal names stay in the order reported and the step below keeps the first.
    std::stable_sort(families.begin(), families.end(), NameLess);
    // A family reported apart for another character set, not right after its first report,
    // is still listed once: the first report stays.
    families.erase(std::unique(families.begin(), families.end(),
                               [](const TFontFamily& a, const TFontFamily& b) { return vcl::AnsiSameText(a.Name, b.Name); }),
                   families.end());
    return families;
}

TFontFamilyList TFontFamilyList::Build(const std::vector<TFontFace>& screen, const std::vector<TFontFace>* printer)
{
    TFontFamilyList list;
    list.families_ = Enumerate(screen);
    if (!printer)
        return list;
    for (const TFontFamily& family : Enumerate(*printer)) {
        // The search needs the list sorted by NameLess, and inserting at the position found keeps
        // it so for the next family.
        auto at = std::lower_bound(list.families_.begin(), list.families_.end(), family, NameLess);
        if (at != list.families_.end() && vcl::AnsiSameText(at->Name, family.Name))
            at->Kind |= family.Kind | kFontOnPrinter;
        else
            list.families_.insert(at, {family.Name, family.Kind | kFontOnPrinter | kFontPrinterOnly});
    }
    return list;
}

const TFontFamily* TFontFamilyList::Find(std::string_view name) const
{
    for (const TFontFamily& family : families_)
        if (vcl::AnsiSameText(family.Name, name))
            return &family;
    return nullptr;
}

bool TFontNameFilterRule::Passes(const TFontFamily& family) const
{
    // Being named here beats all the tests below, InvisibleFontNames included.
    if (!VisibleFontNames.empty() && Named(VisibleFontNames, family.Name))
        return true;
    if (Named(InvisibleFontNames, family.Name))
        return false;
    TFontNameFilters kinds = FontKinds(family.Name, family.Kind);
    // Being on the printer as well as on the screen is no kind to filter by.
    if (!(family.Kind & kFontPrinterOnly))
        kinds.Exclude(fnfPrinter);
    // Each of these kinds that the family has must be collected. With the default filters a name
    // starting with "@" stops here, as fnfLyingFont is not among them.
    for (TFontNameFilter gated : kGatedKinds)
        if (kinds.Contains(gated) && !CollectFilters.Contains(gated))
            return false;
    // At least one of the family's four basic types must be collected too, so a family with none
    // of them is not listed.
    if (std::none_of(kTypes.begin(), kTypes.end(),
                     [&](TFontNameFilter type) { return kinds.Contains(type) && CollectFilters.Contains(type); }))
        return false;
    // The family must have every exclusive kind. {fnfTrueType, fnfFixedPitch} less the kinds of a
    // proportional TrueType family leaves fnfFixedPitch, so that family fails; an empty exclusive
    // set excludes nothing.
    return (ExclusiveFilters - kinds).Empty();
}

std::vector<TFontFamily> TFontNameFilterRule::Select(const TFontFamilyList& list) const
{
    std::vector<TFontFamily> listed;
    for (const TFontFamily& family : list.Families())
        if (Passes(family))
            listed.push_back(family);
    return listed;
}

TFontNameFilters NextExclusiveFilters(TFontNameFilters old, TFontNameFilters requested)
{
    for (TFontNameFilter type : kTypes) {
        // Going from {fnfTrueType} to {fnfDevice, fnfTrueType}, fnfDevice is new, so fnfTrueType
        // goes. Kinds outside the four types stay as requested, and without a new type the request
        // comes back unchanged.
        if (requested.Contains(type) && !old.Contains(type)) {
            for (TFontNameFilter other : kTypes)
                requested.Exclude(other);
            requested.Include(type);
            break;
        }
    }
    return requested;
}

void AssignFontNames(std::vector<std::string>& target, std::vector<std::string>& other,
                     const std::vector<std::string>& names)
{
    target = names;
    std::erase_if(other, [&](const std::string& name) { return Named(names, name); });
}

int FontIconOf(uint32_t kind, TFontNameFilters collect, TFontIconPriority priority)
{
    const bool trueType = (kind & kFontTrueType) && collect.Contains(fnfTrueType);
    // Unlike in Passes, a family on both screen and printer counts as a printer font here. With
    // both kinds collected, 0x80000004 gives 1 under fipTrueType and 2 under fipPrinter.
    const bool printer = (kind & kFontOnPrinter) && collect.Contains(fnfPrinter);
    if (priority == fipTrueType)
        return trueType ? 1 : printer ? 2 : 0;
    return printer ? 2 : trueType ? 1 : 0;
}

int FontValueIndex(const std::vector<std::string>& names, std::string_view value)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (vcl::AnsiSameText(names[i], value))
            return static_cast<int>(i);
    return names.empty() ? -1 : 0;
}

} // namespace orrelin
