/*
 * Pins the table of option names and the conversions built on it: a member to its name, a set to
 * comma-separated names and back, and a name to a node type. Names and bits hang together by
 * position: each group fills a run of the table, and a member's bit is its place in that run. A
 * name inserted or moved would shift the bits of those after it, which the fixed indexes and masks
 * here bring to light.
 */
#include "storage/OptionNames.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

using namespace orrelin;
using namespace win::literals;

TEST(OptionNames, TableHoldsEveryGroupAtItsPlace)
{
    const auto& names = OptionNames();
    // An ASSERT, because the checks below index the table up to 132 and must not run on a shorter
    // one.
    ASSERT_EQ(names.size(), 133u);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    EXPECT_EQ(unique.count(""), 0u);

    // The first and last name of every group, as table index and name.
    const struct {
        size_t index;
        std::string name;
    } bounds[] = {
        {0, "標準"_sj}, {15, "白"_sj},
        {16, "eFIND_WORD"}, {24, "eFIND_SKIPTITLE"},
        {25, "eFUZZY_CUSTOM1"}, {36, "eFUZZY_ZENNUM"},
        {37, "eLRGSML_HAN"}, {38, "eLRGSML_ZEN"},
        {39, "eNSORT_RECURSE"}, {44, "eNSORT_TEXTCOLOR"},
        {45, "eREPLACE_CONFIRM"},
        {46, "eMARK_EOF"}, {49, "eMARK_ZENSPC"},
        {50, "eSYS_AUTOEXPAND"}, {109, "eSYS_WEBATTACHHIDE"},
        {110, "eZENHAN_ALPHA"}, {115, "eZENHAN_SYMBOL"},
        {116, "ePANEL_ICON"}, {121, "ePANEL_END"},
        {122, "eNODE_AUTO"}, {124, "eNODE_RTF"},
        {125, "fsBold"}, {128, "fsStrikeOut"},
        {129, "eIME_INPUT"}, {132, "eIME_CONVERTING"},
    };
    // Each group starts one place after the one before it ends, from 0 to 132, so the bounds leave
    // no gap among the 133 names.
    for (const auto& b : bounds)
        EXPECT_EQ(names[b.index], b.name) << b.index;
    // Colour names are code page 932: "標準" is 0x95 0x57 0x8F 0x80.
    EXPECT_EQ(names[0], "\x95\x57\x8f\x80");
}

TEST(OptionNames, NameOfEachKindOfMember)
{
    EXPECT_EQ(OptionName(TSysOption::eSYS_AUTOURL), "eSYS_AUTOURL");
    EXPECT_EQ(OptionName(TFuzzyOption::eFUZZY_ZENHAN_NUM), "eFUZZY_ZENHAN_NUM");
    EXPECT_EQ(OptionName(TEditMark::eMARK_TAB), "eMARK_TAB");
    EXPECT_EQ(OptionName(TImeState::eIME_CONVERTED), "eIME_CONVERTED");
    EXPECT_EQ(OptionName(TFontStyle::fsUnderline), "fsUnderline");
    EXPECT_EQ(OptionName(TPanelOption::ePANEL_LIMIT), "ePANEL_LIMIT");
    // One past the last member gives no name instead of the neighbour's: table place 50 + 60 = 110
    // is eZENHAN_ALPHA, and 122 + 3 = 125 is fsBold.
    EXPECT_EQ(OptionName(static_cast<TSysOption>(60)), "");
    EXPECT_EQ(OptionName(static_cast<TNodeType>(3)), "");
}

TEST(OptionNames, SystemOptionBitsFollowThePositions)
{
    EXPECT_EQ(NamesToSet<TSysOptions>("eSYS_AUTOURL").ToBits(), uint64_t{1} << 1);
    // The group starts at table place 50, so the name at 109 is bit 59, the highest one in use.
    EXPECT_EQ(NamesToSet<TSysOptions>("eSYS_WEBATTACHHIDE").ToBits(), uint64_t{1} << 59);
    EXPECT_EQ(NamesToSet<TSysOptions>("eSYS_AUTOEXPAND,eSYS_NODEHISTNODUPLICATES").ToBits(),
              (uint64_t{1} << 58) | 1);
    // Bits 60 to 63 have no name and are never written.
    EXPECT_EQ(SetToNames(TSysOptions::FromBits(uint64_t{0xF} << 60)), "");
    EXPECT_EQ(SetToNames(TSysOptions::FromBits((uint64_t{0xF} << 60) | 2)), "eSYS_AUTOURL");
}

TEST(OptionNames, SetsAreWrittenInBitOrderWithoutBlanks)
{
    EXPECT_EQ(SetToNames(TFindOptions{TFindOption::eFIND_SKIPTITLE, TFindOption::eFIND_WORD, TFindOption::eFIND_CASE}),
              "eFIND_WORD,eFIND_CASE,eFIND_SKIPTITLE");
    EXPECT_EQ(SetToNames(TFindOptions{}), "");
    EXPECT_EQ(SetToNames(TFontStyles{TFontStyle::fsStrikeOut, TFontStyle::fsBold}), "fsBold,fsStrikeOut");
    // A stored number may carry bits the group does not name.
    EXPECT_EQ(SetToNames(TFindOptions::FromBits(0xFF00)), "eFIND_SKIPTITLE");
}

TEST(OptionNames, ReadingIgnoresCaseUnknownNamesAndOtherGroups)
{
    // The bits are eSYS_AUTOEXPAND 0, eSYS_AUTOURL 1 and eSYS_CAPTIONEXT 2. An item that is not
    // taken does not stop the reading: the other items of the text still count.
    const struct {
        const char* text;
        uint64_t bits;
    } cases[] = {
        {"eSYS_AUTOURL,noSuchName", 0b10},
        {"esys_autourl", 0b10},
        {",eSYS_AUTOURL,,", 0b10},
        {"eSYS_AUTOEXPAND eSYS_AUTOURL", 0b11},       // blanks split items as comma text does
        {"\"eSYS_AUTOURL\",eSYS_CAPTIONEXT", 0b110},  // quoted item
        {"eFIND_WORD,fsBold", 0},                     // names of other groups
        {"eSYS_AUTOURL,eSYS_AUTOURL", 0b10},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesToSet<TSysOptions>(c.text).ToBits(), c.bits) << c.text;
}

TEST(OptionNames, EverySetSurvivesAWriteAndARead)
{
    // The masks stay within the named bits of each group, since writing drops the others and the
    // sets would then differ: nine find names allow 0x1FF, twelve fuzzy names 0xFFF.
    const auto roundTrip = [](auto set) {
        using Set = decltype(set);
        EXPECT_EQ(NamesToSet<Set>(SetToNames(set)), set) << SetToNames(set);
    };
    roundTrip(TFindOptions::FromBits(0x1FF));
    roundTrip(TFindOptions::FromBits(0x0A5));
    roundTrip(TFuzzyOptions::FromBits(0xFFF));
    roundTrip(TLrgSmlOptions::FromBits(0x2));
    roundTrip(TNodeSortOptions::FromBits(0x3F));
    roundTrip(TReplaceOptions::FromBits(0x1));
    roundTrip(TSysOptions::FromBits((uint64_t{1} << 60) - 1));
    roundTrip(TSysOptions::FromBits(0x0AAAAAAAAAAAAAAAull));
    roundTrip(TZenHanOptions::FromBits(0x2D));
    roundTrip(TPanelOptions::FromBits(0x3F));
    roundTrip(TFontStyles::FromBits(0xF));
}

TEST(OptionNames, DefaultSystemOptionsText)
{
    // The leading comma makes an empty item that reading skips and writing does not bring back,
    // hence the substr(1) below. The names must stand in bit order for that comparison to hold.
    const std::string stored =
        ",eSYS_AUTOURL,eSYS_CAPTIONEXT,eSYS_CONFIRM_OTHER_CLOSE,eSYS_CONFIRM_PASTE,eSYS_SAVE_MARK,"
        "eSYS_SYNCTREETAB,eSYS_CONFIRM_REPLACEALL,eSYS_PASTENODE_SELECT,eSYS_TOOLBAR_UNFLOAT,"
        "eSYS_SAVENODEREADONLY,eSYS_ATTACHOPENREADONLY,eSYS_FINDLISTSTAYONTOP,eSYS_FINDPAGESTAYONTOP,"
        "eSYS_KEEPLINEMARK,eSYS_RTFUNDERLINENOLINK,eSYS_RICHUNDO";
    const TSysOptions options = NamesToSet<TSysOptions>(stored);
    // A misspelt name would be dropped in silence; the count shows that all 16 were taken.
    EXPECT_EQ(std::popcount(options.ToBits()), 16);
    EXPECT_TRUE(options.Contains(TSysOption::eSYS_RICHUNDO));
    EXPECT_FALSE(options.Contains(TSysOption::eSYS_AUTOEXPAND));
    EXPECT_EQ(SetToNames(options), stored.substr(1));
}

TEST(OptionNames, NodeTypeHoldsExactlyOneOfThreeNames)
{
    // Unlike the sets, a node type is one value: two names together, or part of a name, give
    // nothing.
    const struct {
        const char* text;
        std::optional<TNodeType> type;
    } cases[] = {
        {"eNODE_AUTO", TNodeType::eNODE_AUTO},
        {"eNODE_TXT", TNodeType::eNODE_TXT},
        {"eNODE_RTF", TNodeType::eNODE_RTF},
        {"enode_rtf", std::nullopt},  // matched with case
        {"eNODE_TXT,eNODE_RTF", std::nullopt},
        {"eNODE_", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodeTypeFromName(c.text), c.type) << c.text;
    for (TNodeType type : {TNodeType::eNODE_AUTO, TNodeType::eNODE_TXT, TNodeType::eNODE_RTF})
        EXPECT_EQ(NodeTypeFromName(OptionName(type)), type);
}
