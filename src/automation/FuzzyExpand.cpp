#include "automation/FuzzyExpand.h"

#include "automation/bmRegExp.h"
#include "platform/win/Codepage932.h"

namespace orrelin {

namespace {

using namespace win::literals;

[[noreturn]] void LoneLeadByte()
{
    throw EDicWordError("不正な２バイト文字コードです。"_sj);
}

// The character of `word` at `pos`: its code and its length in bytes.
std::pair<unsigned, size_t> WordCharAt(std::string_view word, size_t pos)
{
    const auto b = static_cast<unsigned char>(word[pos]);
    if (!win::IsDBCSLeadByte(b))
        return {b, 1};
    if (pos + 1 >= word.size())
        LoneLeadByte();
    return {static_cast<unsigned>(b) << 8 | static_cast<unsigned char>(word[pos + 1]), 2};
}

// The number of characters of `run` from `from` on that `word` spells, or 0.
size_t Spelled(std::string_view word, std::span<const T_PlainChar> run, size_t from)
{
    size_t k = from;
    for (size_t pos = 0; pos < word.size(); ++k) {
        const auto [code, length] = WordCharAt(word, pos);
        if (k >= run.size() || run[k].Code != code)
            return 0;
        pos += length;
    }
    return k - from;
}

// The word with the pattern's metacharacters escaped; a word cut after a lead byte is refused.
std::string QuoteWord(std::string_view word)
{
    for (size_t pos = 0; pos < word.size();)
        pos += WordCharAt(word, pos).second;
    return QuoteMetaChars(word);
}

struct T_FoundWord {
    const T_DicList::TGroup* group = nullptr;
    size_t length = 0;  // characters of the run
};

T_FoundWord FindWord(std::span<const T_PlainChar> run, size_t from, std::span<const T_DicList* const> dics)
{
    for (const T_DicList* dic : dics)
        for (const T_DicList::TGroup& group : dic->Groups())
            for (const std::string& word : group)
                if (const size_t length = word.empty() ? 0 : Spelled(word, run, from); length > 0)
                    return {&group, length};
    return {};
}

} // namespace

std::string DicAlternation(const T_DicList::TGroup& group)
{
    std::string out = "(";
    bool first = true;
    for (const std::string& word : group) {
        // An empty word (a user dictionary line ending in a comma) would make the group match
        // the empty string, so every position of a text would be a hit.
        if (word.empty())
            continue;
        if (!first)
            out += '|';
        out += QuoteWord(word);
        first = false;
    }
    out += ')';
    return out;
}

std::string ExpandPlainRun(std::span<const T_PlainChar> run, std::span<const T_DicList* const> dics)
{
    std::string out;
    for (size_t i = 0; i < run.size();) {
        if (const auto [group, length] = FindWord(run, i, dics); group) {
            out += DicAlternation(*group);
            i += length;
        } else {
            out += run[i].Source;
            ++i;
        }
    }
    return out;
}

} // namespace orrelin
