#pragma once
// The family list behind the font name combo box, free of widgets: the kind word of a family,
// the kinds derived from it, the merge of the printer's families, and the filter that decides
// which families a combo lists. One list serves every combo of the program.

#include "platform/vcl/Sets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

enum TFontNameFilter : uint8_t {
    fnfDevice,
    fnfVector,
    fnfRaster,
    fnfTrueType,
    fnfPrinter,
    fnfSymbolFont,
    fnfJapanese,
    fnfFixedPitch,
    fnfLyingFont,
};
using TFontNameFilters = vcl::Set<TFontNameFilter, 16>;

enum TFontIconPriority : uint8_t { fipTrueType, fipPrinter };

// Bits of a family's kind word.
inline constexpr uint32_t kFontRaster = 0x1;
inline constexpr uint32_t kFontDevice = 0x2;
inline constexpr uint32_t kFontTrueType = 0x4;
inline constexpr uint32_t kFontVector = 0x200;
inline constexpr uint32_t kFontFixedPitch = 0x400;
inline constexpr uint32_t kFontPrinterOnly = 0x800;
inline constexpr uint32_t kFontOnPrinter = 0x80000000;
inline constexpr int kSymbolCharset = 2;
inline constexpr int kShiftJisCharset = 128;

// Every kind but vertical-writing faces: what a combo collects unless told otherwise.
inline constexpr TFontNameFilters kDefaultCollectFilters{fnfDevice,   fnfVector,     fnfRaster,
                                                         fnfTrueType, fnfPrinter,    fnfSymbolFont,
                                                         fnfJapanese, fnfFixedPitch};

struct TFontFamily {
    std::string Name;  // code page 932
    uint32_t Kind = 0;
    bool operator==(const TFontFamily&) const = default;
};

// What the font system reports of one family for one character set.
struct TFontFace {
    std::string Name;  // code page 932
    uint32_t TypeBits = 0;  // kFontRaster | kFontDevice | kFontTrueType
    bool Vector = false;
    bool FixedPitch = false;
    int Charset = 0;
};

// The kind word of a face: its type bits, the vector and fixed-pitch bits and its character set.
uint32_t FontKindWord(const TFontFace& face);
// The kinds of a family named `name` with kind word `kind`.
TFontNameFilters FontKinds(std::string_view name, uint32_t kind);
int FontCharsetOf(uint32_t kind);

// The shared family list: sorted by name (case-insensitively), one entry per family.
class TFontFamilyList {
public:
    // Builds the list from the faces the screen reports, in the order reported: a face whose
    // name equals the last one added (ignoring case) adds nothing, so a family keeps the character
    // set it was first reported with. Then the printer's faces, when a printer is installed, are
    // merged in: a family only the printer has is marked printer-only, one both have is marked
    // as on the printer.
    static TFontFamilyList Build(const std::vector<TFontFace>& screen, const std::vector<TFontFace>* printer);

    const std::vector<TFontFamily>& Families() const noexcept { return families_; }
    // The family named `name` (ignoring case), or nullptr.
    const TFontFamily* Find(std::string_view name) const;

private:
    static std::vector<TFontFamily> Enumerate(const std::vector<TFontFace>& faces);
    std::vector<TFontFamily> families_;
};

// Which families a combo lists.
struct TFontNameFilterRule {
    TFontNameFilters CollectFilters = kDefaultCollectFilters;
    TFontNameFilters ExclusiveFilters;
    std::vector<std::string> VisibleFontNames;
    std::vector<std::string> InvisibleFontNames;

    bool Passes(const TFontFamily& family) const;
    // The families of `list` that pass, in its order.
    std::vector<TFontFamily> Select(const TFontFamilyList& list) const;
};

// `ExclusiveFilters` after a change from `old` to `requested`: at most one of the four types
// stays; a newly added type (the first in type order) replaces the others.
TFontNameFilters NextExclusiveFilters(TFontNameFilters old, TFontNameFilters requested);

// Puts `names` into `target` and takes them out of `other`, so that no name is in both lists.
void AssignFontNames(std::vector<std::string>& target, std::vector<std::string>& other,
                     const std::vector<std::string>& names);

// Which icon a row shows: 0 none, 1 TrueType, 2 printer.
int FontIconOf(uint32_t kind, TFontNameFilters collect, TFontIconPriority priority);

// The index `value` selects among `names` (ignoring case): its own, else 0 (the first family),
// else -1 when there is none.
int FontValueIndex(const std::vector<std::string>& names, std::string_view value);

} // namespace orrelin
