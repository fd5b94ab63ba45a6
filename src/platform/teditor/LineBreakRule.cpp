#include "platform/teditor/LineBreakRule.h"

#include "platform/win/Codepage932.h"

#include <QList>
#include <QString>

namespace ted {

namespace {

std::unordered_set<char32_t> CodePoints(std::string_view sjis)
{
    std::unordered_set<char32_t> set;
    for (const uint c : win::SjisToQString(sjis).toUcs4())
        set.insert(c);
    return set;
}

bool IsBlank(char32_t c) noexcept { return c == ' ' || c == '\t'; }

} // namespace

TLineBreakRule::TLineBreakRule(std::string_view followStr, std::string_view leadStr)
    : follow_(CodePoints(followStr)), lead_(CodePoints(leadStr))
{
}

bool TLineBreakRule::BreakBetween(char32_t before, char32_t after) const
{
    // A blank stays at the end of its row: rows never start with one, and the break after a blank
    // is the whitespace rule's.
    if (IsBlank(before) || IsBlank(after))
        return false;
    if (!IsWideBreakClass(before) && !IsWideBreakClass(after))
        return false;
    return !follow_.contains(after) && !lead_.contains(before);
}

bool IsWideBreakClass(char32_t c) noexcept
{
    return (c >= 0x2E80 && c <= 0x2FDF)     // CJK radicals
           || (c >= 0x3000 && c <= 0x30FF)  // CJK punctuation, hiragana, katakana
           || (c >= 0x31F0 && c <= 0x31FF)  // small katakana extension
           || (c >= 0x3400 && c <= 0x4DBF)  // CJK extension A
           || (c >= 0x4E00 && c <= 0x9FFF)  // CJK unified ideographs
           || (c >= 0xF900 && c <= 0xFAFF)  // CJK compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFFEF)  // full-width forms, half-width katakana
           || (c >= 0x20000 && c <= 0x2FFFF);
}

} // namespace ted
