#pragma once
// The class library's "set of" an enumeration: a member is one bit, numbered by the
// enumerator's value, in an unsigned integer of 8, 16, 32 or 64 bits. The settings store
// keeps such sets as stored numbers and as lists of member names.
//
// Bits beyond the enumeration are kept: FromBits(b).ToBits() == b for every b, so a number
// read from a file is written back unchanged. Include and Exclude ignore a value that has no
// bit in the storage; Contains answers false for it.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace vcl {

namespace detail {
template <unsigned Bits>
struct SetStorage;
template <>
struct SetStorage<8> { using type = uint8_t; };
template <>
struct SetStorage<16> { using type = uint16_t; };
template <>
struct SetStorage<32> { using type = uint32_t; };
template <>
struct SetStorage<64> { using type = uint64_t; };
} // namespace detail

template <typename Enum, unsigned Bits>
class Set {
    static_assert(std::is_enum_v<Enum>, "a set holds values of an enumeration");

public:
    using Storage = typename detail::SetStorage<Bits>::type;
    using value_type = Enum;
    static constexpr unsigned kBits = Bits;

    constexpr Set() noexcept = default;
    constexpr Set(std::initializer_list<Enum> members) noexcept
    {
        for (Enum member : members)
            Include(member);
    }

    static constexpr Set FromBits(Storage bits) noexcept
    {
        Set set;
        set.bits_ = bits;
        return set;
    }
    constexpr Storage ToBits() const noexcept { return bits_; }

    constexpr Set& Include(Enum member) noexcept
    {
        bits_ = static_cast<Storage>(bits_ | BitOf(member));
        return *this;
    }
    constexpr Set& Exclude(Enum member) noexcept
    {
        bits_ = static_cast<Storage>(bits_ & ~BitOf(member));
        return *this;
    }
    constexpr bool Contains(Enum member) const noexcept { return (bits_ & BitOf(member)) != 0; }
    constexpr bool Empty() const noexcept { return bits_ == 0; }

    constexpr Set& operator|=(Set other) noexcept
    {
        bits_ = static_cast<Storage>(bits_ | other.bits_);
        return *this;
    }
    constexpr Set& operator&=(Set other) noexcept
    {
        bits_ = static_cast<Storage>(bits_ & other.bits_);
        return *this;
    }
    constexpr Set& operator-=(Set other) noexcept
    {
        bits_ = static_cast<Storage>(bits_ & ~other.bits_);
        return *this;
    }
    friend constexpr Set operator|(Set a, Set b) noexcept { return a |= b; }
    friend constexpr Set operator&(Set a, Set b) noexcept { return a &= b; }
    friend constexpr Set operator-(Set a, Set b) noexcept { return a -= b; }
    friend constexpr bool operator==(Set a, Set b) noexcept = default;

private:
    static constexpr Storage BitOf(Enum member) noexcept
    {
        const auto position = static_cast<std::make_unsigned_t<std::underlying_type_t<Enum>>>(member);
        return position < Bits ? static_cast<Storage>(Storage{1} << position) : Storage{0};
    }

    Storage bits_ = 0;
};

// The styles of a font, stored in one byte.
enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle, 8>;

} // namespace vcl
