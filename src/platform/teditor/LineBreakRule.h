#pragma once
// Where Japanese text may break between two characters when rows wrap.
//
// Latin text breaks only after blanks (a word is never split while a row can hold a break).
// Japanese text has no blanks between words, so a row may also break between two characters when
// either of them is a wide character (kana, kanji, full-width forms and punctuation), except where
// the line-start and line-end rules forbid it: no row begins with a character of `FollowStr`
// (closing brackets, "。", "、", small kana ...), and no row ends with a character of `LeadStr`
// (opening brackets such as "「").

#include <string_view>
#include <unordered_set>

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
    std::unordered_set<char32_t> follow_;  // never at a row start
    std::unordered_set<char32_t> lead_;    // never at a row end
};

// Kana, kanji, and full-width or ideographic punctuation and forms (half-width katakana too).
bool IsWideBreakClass(char32_t c) noexcept;

} // namespace ted
