/*
 * Checks a set type that keeps each enumerator as the bit numbered by its value, from single
 * changes through the operators to the raw number. Most expectations are written as bits, because
 * that number is what gets stored and must survive a round trip. The edges covered are bits
 * without an enumerator, the top bit of a 64-bit set and values too large for the storage.
 */
#include "platform/vcl/Sets.h"

#include <gtest/gtest.h>

using vcl::Set;

namespace {

// Red, Green and Blue are 0, 1 and 2, so they take the bits 0b001, 0b010 and 0b100.
enum class Colour : uint8_t { Red, Green, Blue };
using Colours = Set<Colour, 8>;

enum class Wide : uint8_t { First = 0, Last = 63 };
using Wides = Set<Wide, 64>;

// Sets are usable in constant expressions, as the option defaults are.
constexpr Colours kWarm{Colour::Red};
// A failure here stops the build, which also proves that construction, lookup and subtraction work
// at compile time.
static_assert(kWarm.Contains(Colour::Red) && !kWarm.Contains(Colour::Blue));
static_assert((Colours{Colour::Red, Colour::Green} - kWarm) == Colours{Colour::Green});

} // namespace

TEST(Sets, IncludeExcludeContains)
{
    Colours set;
    EXPECT_TRUE(set.Empty());
    // Include hands back the set, so calls chain. Blue sets bit 2 and Red bit 0, giving 0b101 in
    // either order.
    set.Include(Colour::Blue).Include(Colour::Red);
    EXPECT_EQ(set.ToBits(), 0b101);
    set.Include(Colour::Blue);
    EXPECT_EQ(set.ToBits(), 0b101);
    // Green is not in the set; excluding it must change nothing.
    set.Exclude(Colour::Red).Exclude(Colour::Green);
    EXPECT_EQ(set.ToBits(), 0b100);
    EXPECT_TRUE(set.Contains(Colour::Blue));
    EXPECT_FALSE(set.Contains(Colour::Red));
}

TEST(Sets, Operators)
{
    const Colours rg{Colour::Red, Colour::Green};
    const Colours gb{Colour::Green, Colour::Blue};
    EXPECT_EQ((rg | gb).ToBits(), 0b111);
    EXPECT_EQ((rg & gb).ToBits(), 0b010);
    EXPECT_EQ((rg - gb).ToBits(), 0b001);
    EXPECT_EQ((gb - rg).ToBits(), 0b100);
    EXPECT_NE(rg, gb);
    Colours acc = rg;
    acc -= Colours{Colour::Red};
    acc |= Colours{Colour::Blue};
    EXPECT_EQ(acc, gb);
}

TEST(Sets, StoredBitsComeBackUnchanged)
{
    // Bits without an enumerator survive a read and a write of the stored number.
    const Colours stored = Colours::FromBits(0xF9);
    // 0xF9 is 1111 1001: Red's bit and five bits that no Colour names. Subtracting Red below
    // clears bit 0 alone and leaves 0xF8.
    EXPECT_EQ(stored.ToBits(), 0xF9);
    EXPECT_TRUE(stored.Contains(Colour::Red));
    EXPECT_FALSE(stored.Contains(Colour::Green));
    EXPECT_EQ((stored - Colours{Colour::Red}).ToBits(), 0xF8);
}

TEST(Sets, TopBitOfSixtyFourAndValuesWithoutABit)
{
    Wides wides{Wide::Last};
    // The one must be 64 bits wide before the shift, as shifting an int by 63 is undefined.
    EXPECT_EQ(wides.ToBits(), uint64_t{1} << 63);
    wides.Include(Wide::First);
    EXPECT_EQ(wides.ToBits(), (uint64_t{1} << 63) | 1);

    // A value beyond the storage has no bit: ignored, never contained, no undefined shift.
    Colours set;
    set.Include(static_cast<Colour>(8)).Include(static_cast<Colour>(200));
    EXPECT_TRUE(set.Empty());
    EXPECT_FALSE(Colours::FromBits(0xFF).Contains(static_cast<Colour>(8)));
}

TEST(Sets, FontStylesFitOneByte)
{
    using vcl::TFontStyle;
    // The two styles sit at bits 0 and 3, hence 0b1001.
    const vcl::TFontStyles styles{TFontStyle::fsBold, TFontStyle::fsStrikeOut};
    static_assert(sizeof(vcl::TFontStyles) == 1);
    EXPECT_EQ(styles.ToBits(), 0b1001);
}
