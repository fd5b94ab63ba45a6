// Any bytes read as a user dictionary of the fuzzy search give groups of words without line ends
// or NUL bytes, and every word, looked up in those groups, expands without a fault: a word that
// ends in a lone lead byte is refused with the dictionary error, nothing else escapes.

#include "automation/DicList.h"
#include "automation/FuzzyDic.h"
#include "automation/FuzzyExpand.h"
#include "platform/win/Codepage932.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrelin;

// The characters of `word` as a scanner would hand them over, up to a lone lead byte.
std::vector<T_PlainChar> CharsOf(std::string_view word)
{
    std::vector<T_PlainChar> chars;
    for (size_t i = 0; i < word.size();) {
        const size_t length = win::CharLengthAt(word, i);
        if (length == 1 && win::IsDBCSLeadByte(word[i]))
            break;
        unsigned code = static_cast<unsigned char>(word[i]);
        if (length == 2)
            code = code << 8 | static_cast<unsigned char>(word[i + 1]);
        chars.push_back({code, word.substr(i, length)});
        i += length;
    }
    return chars;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    T_DicList dic;
    AddUserDicGroups(dic, std::string_view(reinterpret_cast<const char*>(data), size));
    const T_DicList* dics[] = {&dic};
    for (const T_DicList::TGroup& group : dic.Groups()) {
        for (const std::string& word : group) {
            if (word.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
                __builtin_trap();
            const std::vector<T_PlainChar> chars = CharsOf(word);
            try {
                const std::string expanded = ExpandPlainRun(chars, dics);
                if (!chars.empty() && expanded.empty())
                    __builtin_trap();
            } catch (const EDicWordError&) {
            }
        }
    }
    return 0;
}
