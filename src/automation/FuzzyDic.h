#pragma once
// The dictionaries of the fuzzy search: the built-in character groups (widths, letter case, kana
// forms, numerals, symbols), the user's synonym files, and the choice the fuzzy settings make
// among them before every fuzzy search.
//
// Nothing here touches a matcher: the caller hands the filled dictionaries and the two switches
// to the pattern expander.

#include "automation/DicList.h"
#include "myVCL/Types.h"
#include "storage/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {
class TStringList;
}

namespace orrelin {

// The built-in tables. Groups are listed in the order they are tried.
enum class TCharTable : uint8_t {
    LettersWidth,          // "Ａ,A" .. "Ｚ,Z", then "ａ,a" .. "ｚ,z"
    LettersWidthCase,      // "Ａ,ａ,A,a" .. "Ｚ,ｚ,Z,z"
    LettersCase,           // "Ａ,ａ" .. "Ｚ,ｚ", then "A,a" .. "Z,z"
    DigitsWidthNumerals,   // "1,１,一,①,Ⅰ,壱" and so on
    DigitsWidth,           // "1,１" and so on
    DigitsNumerals,        // "１,一,①,Ⅰ,壱" and so on
    Symbols,               // half-width symbols with their full-width forms
    HyphensWidth,          // hyphens and long-vowel marks of both widths in one group
    HyphensWidthWave,      // the same and the wave dash
    HyphensWidthApart,     // the hyphens of both widths; the long-vowel marks of both widths
    HyphensNarrowWide,     // the half-width hyphen and mark; the full-width hyphen and mark
    HyphensNarrowWideWave, // the same, the wave dash with the full-width pair
    KanaVoicedBoth,        // "ん" and voiced hiragana with voiced katakana, each with its parts
    KanaBothSizes,         // hiragana with katakana, small kana with large
    KanaBoth,              // hiragana with katakana of both widths
    HiraganaVoiced,        // voiced hiragana with a hiragana and a voicing mark
    KatakanaVoiced,        // voiced katakana with a katakana and a voicing mark
    HiraganaSizes,         // small hiragana with large
    KatakanaSizes,         // katakana of both widths, small with large
    Katakana,              // katakana of both widths
};
inline constexpr int kCharTableCount = static_cast<int>(TCharTable::Katakana) + 1;

// The groups of one table (code page 932), built once.
const std::vector<T_DicList::TGroup>& CharTableGroups(TCharTable table);
void AddCharTable(T_DicList& dic, TCharTable table);

// What a fuzzy search hands to the pattern expander.
struct T_FuzzyDics {
    T_DicList CharDic;
    T_DicList SynonymDic;
    bool UseFuzzyCharDic = false;
    bool UseSynonymDic = false;
};

// The tables the character dictionary takes, in order, for the fuzzy options and the case flag
// of the search.
std::vector<TCharTable> FuzzyCharTables(TFuzzyOptions fuzzys, bool caseSensitive);

// Empties and fills both dictionaries from the fuzzy settings for a search with `options` (only
// eFIND_CASE is read): the character tables, then the user dictionaries 1 to 4.
void SetupFuzzyDic(T_FuzzyDics& dics, const R_Fuzzy& fuzzy, TFindOptions options);

// Adds the groups of user dictionary `index` (0-3) to the synonym dictionary when its option bit
// is set and its file exists, and switches synonyms on when it gave any group. A file that cannot
// be read is skipped without a message.
void LoadCustomDic(T_FuzzyDics& dics, TFuzzyOptions fuzzys, int index, const std::string& fileName);

// The groups of a user dictionary's text: one group per line, words separated by commas or
// blanks (a word in double quotes may hold both; a doubled quote in it is one quote), "//" to the
// end of the line a comment. Any bytes are accepted.
void AddUserDicGroups(T_DicList& dic, std::string_view fileText);

// Cuts every line before its first "//", trims blanks and control characters at both ends and
// deletes lines left empty.
void CleanDicLines(vcl::TStringList& lines);

} // namespace orrelin
