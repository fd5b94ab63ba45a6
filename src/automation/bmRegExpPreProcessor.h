#pragma once
// Rewrites a pattern with dictionaries of equivalent words before it is compiled: each run of
// plain characters is matched against the groups of the dictionaries, and a word found there is
// replaced by an alternation of every word of its group. Bracket expressions, operators and
// escapes other than plain characters are copied unchanged.

#include "automation/DicList.h"
#include "automation/bmRegExp.h"

#include <string>
#include <vector>

namespace orrelin {

class TREPreProcessor {
public:
    void SetText(std::string pattern) { text_ = std::move(pattern); }
    // Synonyms first, then the character dictionaries, which so work on the synonym words too.
    // A malformed pattern raises ERegExpParser.
    void Run();
    const std::string& Result() const { return result_; }

    std::vector<const T_DicList*>& SynonymDics() { return synonymDics_; }
    std::vector<const T_DicList*>& CharDics() { return charDics_; }

    bool UseFuzzyCharDic = false;
    bool UseSynonymDic = false;

private:
    std::string Rewrite(const std::string& text, const std::vector<const T_DicList*>& dics);

    std::string text_;
    std::string result_;
    std::vector<const T_DicList*> synonymDics_;
    std::vector<const T_DicList*> charDics_;
};

} // namespace orrelin
