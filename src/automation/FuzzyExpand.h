#pragma once
// The rewriting step of the fuzzy search: a run of plain characters of a pattern becomes, word by
// word, the alternation of all the words of the dictionary group the word belongs to.
//
// The pattern's scanner splits the pattern and hands each run of plain characters (characters
// written as themselves or as escapes, outside brackets) to ExpandPlainRun; everything else of
// the pattern is copied by the caller. The result is again a pattern of the same language.

#include "automation/DicList.h"
#include "platform/win/Exception.h"

#include <span>
#include <string>
#include <string_view>

namespace orrelin {

// One plain character as the scanner read it: its code (the byte, or lead byte * 256 + trail
// byte) and the text that wrote it in the pattern (the character, or its escape).
struct T_PlainChar {
    unsigned Code = 0;
    std::string_view Source;
};

// A dictionary word that ends in a lone lead byte, met while matching or quoting. The message is
// the one the pattern parser gives for the same fault in a pattern.
class EDicWordError : public vcl::Exception {
public:
    using Exception::Exception;
};

// From each character of `run` on, the first word that spells the characters from there (within
// the run) is sought in `dics` in list order, groups in order, words in order; the first found
// wins, not the longest. A found word becomes DicAlternation of its group and the rewriting goes
// on after it; a character that starts no word is copied as its source text.
std::string ExpandPlainRun(std::span<const T_PlainChar> run, std::span<const T_DicList* const> dics);

// "(" + the group's words, each with its pattern metacharacters escaped, separated by "|" + ")".
// Empty words are left out.
std::string DicAlternation(const T_DicList::TGroup& group);

} // namespace orrelin
