#pragma once
// The names of the program's options. The settings store writes every set-valued setting as
// the comma list of its members' names and names the keys of the rich editor's marks and IME
// states after them; a member's bit number is its position inside its group of the table.

#include "myVCL/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrelin {

inline constexpr size_t kOptionNameCount = 133;
// The first names of the table are those of the sixteen node text colours.
inline constexpr size_t kNodeTextColorCount = 16;

// The whole table in its order, code page 932.
const std::array<std::string, kOptionNameCount>& OptionNames();

// Where the names of an option group sit in the table.
template <typename Enum>
struct OptionGroup;
template <>
struct OptionGroup<TFindOption> { static constexpr size_t kFirst = 16, kCount = 9; };
template <>
struct OptionGroup<TFuzzyOption> { static constexpr size_t kFirst = 25, kCount = 12; };
template <>
struct OptionGroup<TLrgSmlOption> { static constexpr size_t kFirst = 37, kCount = 2; };
template <>
struct OptionGroup<TNodeSortOption> { static constexpr size_t kFirst = 39, kCount = 6; };
template <>
struct OptionGroup<TReplaceOption> { static constexpr size_t kFirst = 45, kCount = 1; };
template <>
struct OptionGroup<TEditMark> { static constexpr size_t kFirst = 46, kCount = 4; };
template <>
struct OptionGroup<TSysOption> { static constexpr size_t kFirst = 50, kCount = 60; };
template <>
struct OptionGroup<TZenHanOption> { static constexpr size_t kFirst = 110, kCount = 6; };
template <>
struct OptionGroup<TPanelOption> { static constexpr size_t kFirst = 116, kCount = 6; };
template <>
struct OptionGroup<TNodeType> { static constexpr size_t kFirst = 122, kCount = 3; };
template <>
struct OptionGroup<TFontStyle> { static constexpr size_t kFirst = 125, kCount = 4; };
template <>
struct OptionGroup<TImeState> { static constexpr size_t kFirst = 129, kCount = 4; };

// The comma list of the names of the members whose bit is set, in table order, without
// blanks; bits without a name are left out.
std::string GroupBitsToNames(size_t first, size_t count, uint64_t bits);
// The bits of the names of the group found in a comma list (split as comma text, letter case
// ignored); unknown names are skipped.
uint64_t GroupNamesToBits(size_t first, size_t count, std::string_view commaText);

// The name of an option, mark or state; "" for a value the group does not have.
template <typename Enum>
const std::string& OptionName(Enum value)
{
    static const std::string none;
    const auto index = static_cast<size_t>(value);
    using Group = OptionGroup<Enum>;
    return index < Group::kCount ? OptionNames()[Group::kFirst + index] : none;
}

template <typename Enum, unsigned Bits>
std::string SetToNames(vcl::Set<Enum, Bits> set)
{
    using Group = OptionGroup<Enum>;
    static_assert(Group::kCount <= Bits);
    return GroupBitsToNames(Group::kFirst, Group::kCount, set.ToBits());
}

template <typename Set>
Set NamesToSet(std::string_view commaText)
{
    using Group = OptionGroup<typename Set::value_type>;
    static_assert(Group::kCount <= Set::kBits);
    return Set::FromBits(
        static_cast<typename Set::Storage>(GroupNamesToBits(Group::kFirst, Group::kCount, commaText)));
}

// The node kind a stored name stands for, matched exactly (letter case counts); nothing for
// any other text.
std::optional<TNodeType> NodeTypeFromName(std::string_view name);

} // namespace orrelin
