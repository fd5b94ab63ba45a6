// The shared font family list and the filter of the font name combo box, without widgets.
#include "myVCL/FontNameComboBox.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// A face as Build takes it. Character set 0 and a proportional pitch are the defaults, so a test
// spells out only what it is about; the third field stays false throughout.
TFontFace Face(std::string name, uint32_t type, int charset = 0, bool fixed = false)
{
    return TFontFace{std::move(name), type, false, fixed, charset};
}

// Keeps the order of the families, so comparing the result checks the sorting as well as the
// names.
std::vector<std::string> NamesOf(const std::vector<TFontFamily>& families)
{
    std::vector<std::string> names;
    for (const TFontFamily& f : families)
        names.push_back(f.Name);
    return names;
}

// Faces are merged by name without regard to case, and the first report decides the spelling, the
// pitch and the character set. "ALPHA" with set 161 and no fixed pitch therefore adds nothing to
// "alpha".
TEST(FontFamilyList, AFamilyIsListedOnceWithItsFirstCharacterSet)
{
    const TFontFamilyList list = TFontFamilyList::Build(
        {Face("Zeta", kFontTrueType), Face("ゴシック"_sj, kFontTrueType, kShiftJisCharset),
         Face("ゴシック"_sj, kFontTrueType, 0), Face("alpha", kFontRaster, 0, true), Face("ALPHA", kFontRaster, 161),
         Face("Marks", kFontTrueType, kSymbolCharset), Face("Zeta", kFontTrueType, 128)},
        nullptr);
    // Seven faces give four families, sorted without regard to case: by plain byte order "Marks"
    // and "Zeta" would come before "alpha".
    EXPECT_EQ(NamesOf(list.Families()), (std::vector<std::string>{"alpha", "Marks", "Zeta", "ゴシック"_sj}));
    // The later report of the same name with character set 0 must not take the Japanese kind away.
    const TFontNameFilters gothic = FontKinds("ゴシック"_sj, list.Find("ゴシック"_sj)->Kind);
    EXPECT_TRUE(gothic.Contains(fnfJapanese));
    EXPECT_TRUE(gothic.Contains(fnfTrueType));
    const TFontNameFilters alpha = FontKinds("alpha", list.Find("Alpha")->Kind);
    EXPECT_EQ(alpha, (TFontNameFilters{fnfRaster, fnfFixedPitch}));
    EXPECT_EQ(FontKinds("Marks", list.Find("marks")->Kind), (TFontNameFilters{fnfTrueType, fnfSymbolFont}));
    // Reported again later, apart from its first report: still its first set.
    EXPECT_FALSE(FontKinds("Zeta", list.Find("Zeta")->Kind).Contains(fnfJapanese));
    // Find answers null for a name that is not held, so its result may be dereferenced only for a
    // family known to be listed.
    EXPECT_EQ(list.Find("Nothing"), nullptr);
}

// Two marks tell where a family comes from: kFontOnPrinter for one the printer reports, and
// kFontPrinterOnly in addition when the screen has none of that name.
TEST(FontFamilyList, ThePrintersFamiliesAreMergedAndMarked)
{
    const std::vector<TFontFace> printer{Face("Courier", kFontDevice, 0, true), Face("Sans", kFontTrueType)};
    const TFontFamilyList list = TFontFamilyList::Build({Face("Sans", kFontTrueType), Face("Serif", kFontTrueType)}, &printer);
    EXPECT_EQ(NamesOf(list.Families()), (std::vector<std::string>{"Courier", "Sans", "Serif"}));
    // The mask leaves just the two printer marks, so the type and pitch bits of the family do not
    // matter here.
    EXPECT_EQ(list.Find("Courier")->Kind & (kFontPrinterOnly | kFontOnPrinter), kFontPrinterOnly | kFontOnPrinter);
    EXPECT_EQ(list.Find("Sans")->Kind & (kFontPrinterOnly | kFontOnPrinter), kFontOnPrinter);
    EXPECT_EQ(list.Find("Serif")->Kind & kFontOnPrinter, 0u);

    // Without a printer no family is on one.
    const TFontFamilyList screenOnly = TFontFamilyList::Build({Face("Sans", kFontTrueType)}, nullptr);
    for (const TFontFamily& f : screenOnly.Families())
        EXPECT_FALSE(FontKinds(f.Name, f.Kind).Contains(fnfPrinter));
}

// The two filter sets work in opposite directions. Every kind a family has must be among the
// collected ones, while a family must have each exclusive kind asked for. With only fnfTrueType
// collected, "Mono" falls out because it is also fixed pitch and "Symbols" because it is also a
// symbol font, which leaves "Sans". With fnfFixedPitch exclusive, only "Mono" remains.
TEST(FontNameFilter, ListsWhatTheFiltersAndNameListsAllow)
{
    const std::vector<TFontFace> printer{Face("Device", kFontDevice), Face("Sans", kFontTrueType)};
    // "Device" is known to the printer alone and "Sans" to both, which is what sets the printer
    // filter's cases apart.
    const TFontFamilyList list = TFontFamilyList::Build(
        {Face("@ゴシック"_sj, kFontTrueType, kShiftJisCharset), Face("Bitmap", kFontRaster),
         Face("Mono", kFontTrueType, 0, true), Face("Sans", kFontTrueType), Face("Symbols", kFontTrueType, kSymbolCharset),
         Face("ゴシック"_sj, kFontTrueType, kShiftJisCharset)},
        &printer);

    // The name lists are matched without regard to case, as "sans" and "bitmap" in the cases show,
    // but the result bears the list's own spelling.
    struct Case {
        const char* what;
        TFontNameFilters collect;
        TFontNameFilters exclusive;
        std::vector<std::string> visible;
        std::vector<std::string> invisible;
        std::vector<std::string> listed;
    };
    const TFontNameFilters all = kDefaultCollectFilters;
    const TFontNameFilters noPrinter = all - TFontNameFilters{fnfPrinter};
    const Case cases[] = {
        {"defaults: no vertical face", all, {}, {}, {}, {"Bitmap", "Device", "Mono", "Sans", "Symbols", "ゴシック"_sj}},
        {"vertical faces collected", all | TFontNameFilters{fnfLyingFont}, {}, {}, {},
         {"@ゴシック"_sj, "Bitmap", "Device", "Mono", "Sans", "Symbols", "ゴシック"_sj}},
        // A family on both screen and printer is no printer font.
        {"no printer-only", noPrinter, {}, {}, {}, {"Bitmap", "Mono", "Sans", "Symbols", "ゴシック"_sj}},
        {"TrueType only", TFontNameFilters{fnfTrueType}, {}, {}, {}, {"Sans"}},
        {"fixed pitch must be", all, TFontNameFilters{fnfFixedPitch}, {}, {}, {"Mono"}},
        {"Japanese must be", all, TFontNameFilters{fnfJapanese}, {}, {}, {"ゴシック"_sj}},
        {"invisible", all, {}, {}, {"sans", "Bitmap"}, {"Device", "Mono", "Symbols", "ゴシック"_sj}},
        {"visible wins over every filter", TFontNameFilters{fnfTrueType}, {}, {"@ゴシック"_sj, "bitmap"}, {},
         {"@ゴシック"_sj, "Bitmap", "Sans"}},
    };
    for (const Case& c : cases) {
        // A new rule for each case, so no filter or name list carries over from the one before.
        TFontNameFilterRule rule;
        rule.CollectFilters = c.collect;
        rule.ExclusiveFilters = c.exclusive;
        rule.VisibleFontNames = c.visible;
        rule.InvisibleFontNames = c.invisible;
        EXPECT_EQ(NamesOf(rule.Select(list)), c.listed) << c.what;
    }
}

// TrueType, raster and device are types, of which one at most stays; other kinds such as
// fnfJapanese pass through. A type that is requested but was not in the old set wins: from
// {TrueType}, a request for {TrueType, raster} gives {raster}. If two types are new at once, their
// order decides, so {TrueType, device} from nothing gives {device}.
TEST(FontNameFilter, ExclusiveFiltersKeepOneTypeTheNewestAdded)
{
    struct Case {
        TFontNameFilters old;
        TFontNameFilters requested;
        TFontNameFilters result;
    };
    const Case cases[] = {
        {{}, {fnfTrueType}, {fnfTrueType}},
        {{fnfTrueType}, {fnfTrueType, fnfRaster}, {fnfRaster}},
        {{fnfTrueType}, {fnfTrueType, fnfRaster, fnfJapanese}, {fnfRaster, fnfJapanese}},
        {{}, {fnfTrueType, fnfDevice}, {fnfDevice}},  // the first type in type order
        {{fnfRaster}, {fnfRaster, fnfFixedPitch}, {fnfRaster, fnfFixedPitch}},
        {{fnfRaster}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextExclusiveFilters(c.old, c.requested), c.result) << c.requested.ToBits();
}

// The first list takes the new names in place of its old ones, so "Serif" is gone, and the second
// list loses whatever the first now holds. "mono" removes "Mono", since case does not count.
TEST(FontNameFilter, ANameIsNeverInBothLists)
{
    std::vector<std::string> visible{"Sans", "Mono"};
    std::vector<std::string> invisible{"Serif"};
    AssignFontNames(invisible, visible, {"mono", "Bitmap"});
    EXPECT_EQ(invisible, (std::vector<std::string>{"mono", "Bitmap"}));
    EXPECT_EQ(visible, std::vector<std::string>{"Sans"});
}

// Icon 0 is raster, 1 TrueType and 2 printer. The priority matters only for a family that is both
// TrueType and on the printer, and only while the preferred kind is collected: with fnfTrueType
// left out, fipTrueType still gives icon 2.
TEST(FontNameFilter, TheIconFollowsThePriorityAndTheCollectedKinds)
{
    const uint32_t both = kFontTrueType | kFontOnPrinter;
    const TFontNameFilters all = kDefaultCollectFilters;
    struct Case {
        uint32_t kind;
        TFontNameFilters collect;
        TFontIconPriority priority;
        int icon;
    };
    const Case cases[] = {
        {both, all, fipTrueType, 1},
        {both, all, fipPrinter, 2},
        {both, all - TFontNameFilters{fnfTrueType}, fipTrueType, 2},
        {both, all - TFontNameFilters{fnfPrinter}, fipPrinter, 1},
        {kFontRaster, all, fipTrueType, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontIconOf(c.kind, c.collect, c.priority), c.icon) << c.kind << " " << c.priority;
}

// An index of -1 comes only from an empty list. Otherwise a missing or empty name gives 0, so a
// caller with families to show has a valid row.
TEST(FontNameFilter, AValueNotListedFallsBackToTheFirstFamily)
{
    const std::vector<std::string> names{"Mono", "Sans"};
    EXPECT_EQ(FontValueIndex(names, "sans"), 1);
    EXPECT_EQ(FontValueIndex(names, "Missing"), 0);
    EXPECT_EQ(FontValueIndex(names, ""), 0);
    EXPECT_EQ(FontValueIndex({}, "Sans"), -1);
}

} // namespace
