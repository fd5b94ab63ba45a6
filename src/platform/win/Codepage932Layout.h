#pragma once
// How the code page 932 tables are laid out: shared by the converter and the build step that
// writes its tables.

namespace win::cp932 {

inline constexpr char16_t kDefaultChar = u'\u30FB';  // what Windows gives for an undefined pair
inline constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

// The row of a lead byte (0x81-0x9F, 0xE0-0xFC) in the pair table.
constexpr int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1); }

} // namespace win::cp932
