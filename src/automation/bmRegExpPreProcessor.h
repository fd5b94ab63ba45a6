#pragma once
// Rewrites a pattern with dictionaries of equivalent words before it is compiled: each run of
// plain characters is matched against the groups of the dictionaries, and a word found there is
// replaced by an alternation of every word of its group. Bracket expressions, operators and
// escapes other than plain characters are copied unchanged.

#include "automation/DicList.h"
#include "automation/bmRegExp.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orrelin {

class TREPreProcessor {
public:
    void SetText(std::string pattern) { text_ = std::move(pattern); }
    // Synonyms first, then the character dictionaries, which so work on the synonym words too.
    // A malformed pattern raises ERegExpParser, with its position in the pattern as set.
    void Run();
    const std::string& Result() const { return result_; }
    // The 1-based byte of the pattern as set from which the 1-based byte `position` of Result
    // came (the pattern's length + 1 for Result's end): a copied byte maps to itself, the
    // alternation put in for a run of plain characters to the run's first byte.
    std::size_t SourcePosition(std::size_t position) const;

    std::vector<const T_DicList*>& SynonymDics() { return synonymDics_; }
    std::vector<const T_DicList*>& CharDics() { return charDics_; }

    bool UseFuzzyCharDic = false;
    bool UseSynonymDic = false;

private:
    // Where the pieces of one rewrite came from, in the order of the rewritten text.
    struct TPiece {
        std::size_t resultStart;
        std::size_t sourceStart;
        bool copied;  // byte for byte; else a run's expansion
    };
    struct TStage {
        std::vector<TPiece> pieces;
        std::size_t sourceSize = 0;
        std::size_t resultSize = 0;
    };
    static std::size_t SourcePosition(const TStage& stage, std::size_t position);
    // Adds the rewrite's stage once it is complete.
    std::string Rewrite(const std::string& text, const std::vector<const T_DicList*>& dics);

    std::vector<TStage> stages_;
    std::string text_;
    std::string result_;
    std::vector<const T_DicList*> synonymDics_;
    std::vector<const T_DicList*> charDics_;
};

} // namespace orrelin
