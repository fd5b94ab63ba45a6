#pragma once
// Where Japanese text may break between two characters when rows wrap.
//
// Latin text breaks only after blanks (a word is never split while a row can hold a break).
// Japanese text has no blanks between words, so a row may also break between two characters when
// either of them is a wide character (kana, kanji, full-width forms and punctuation), except where
// the line-start and line-end rules forbid it: no row begins with a character of `FollowStr`
// (closing brackets, "。", "、", small kana ...), and no row ends with a character of `LeadStr`
// (opening brackets such as "「").

#include <bitset>
#include <string_view>

namespace ted {

class TLineBreakRule {
public:
    TLineBreakRule() = default;
    // Both lists are code page 932 texts; every character in them counts.
    TLineBreakRule(std::string_view followStr, std::string_view leadStr);

    // A row may end after `before` and the next begin with `after` (besides the break after a
    // blank, which the whitespace rule gives).
    bool BreakBetween(char32_t before, char32_t after) const;

    friend bool operator==(const TLineBreakRule&, const TLineBreakRule&) = default;

private:
    // One bit per BMP code point: the rule is asked about every pair of characters of every
    // wrapped line. Code page 932 holds nothing outside the BMP, so neither list does.
    using CodeSet = std::bitset<0x10000>;
    static bool Has(const CodeSet& set, char32_t c) noexcept { return c < 0x10000 && set[c]; }

    CodeSet follow_;  // never at a row start
    CodeSet lead_;    // never at a row end
};

// Kana, kanji, and full-width or ideographic punctuation and forms (half-width katakana too).
inline bool IsWideBreakClass(char32_t c) noexcept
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

// Inline: asked for every pair of characters of every wrapped line.
inline bool TLineBreakRule::BreakBetween(char32_t before, char32_t after) const
{
    // A blank stays at the end of its row: rows never start with one, and the break after a blank
    // is the whitespace rule's.
    const auto blank = [](char32_t c) { return c == ' ' || c == '\t'; };
    if (blank(before) || blank(after))
        return false;
    if (!IsWideBreakClass(before) && !IsWideBreakClass(after))
        return false;
    return !Has(follow_, after) && !Has(lead_, before);
}

} // namespace ted
