#pragma once
// Rewrites a pattern with dictionaries of equivalent words before it is compiled: each run of
// plain characters is matched against the groups of the dictionaries, and a word found there is
// replaced by an alternation of every word of its group. Bracket expressions, operators and
// escapes other than plain characters are copied unchanged.

#include "automation/bmRegExp.h"

#include <string>
#include <vector>

namespace orrelin {

// An ordered list of groups of equivalent words, as the expander reads it.
class TREDictionary {
public:
    virtual ~TREDictionary() = default;
    virtual std::size_t GroupCount() const = 0;
    virtual std::size_t WordCount(std::size_t group) const = 0;
    virtual const std::string& Word(std::size_t group, std::size_t word) const = 0;
};

// A dictionary held in memory, group by group.
class TREWordGroups : public TREDictionary {
public:
    void Clear() { groups_.clear(); }
    void AddGroup(std::vector<std::string> words) { groups_.push_back(std::move(words)); }
    std::size_t GroupCount() const override { return groups_.size(); }
    std::size_t WordCount(std::size_t group) const override { return groups_[group].size(); }
    const std::string& Word(std::size_t group, std::size_t word) const override
    {
        return groups_[group][word];
    }

private:
    std::vector<std::vector<std::string>> groups_;
};

class TREPreProcessor {
public:
    void SetText(std::string pattern) { text_ = std::move(pattern); }
    // Synonyms first, then the character dictionaries, which so work on the synonym words too.
    // A malformed pattern raises ERegExpParser.
    void Run();
    const std::string& Result() const { return result_; }

    std::vector<const TREDictionary*>& SynonymDics() { return synonymDics_; }
    std::vector<const TREDictionary*>& CharDics() { return charDics_; }

    bool UseFuzzyCharDic = false;
    bool UseSynonymDic = false;

private:
    struct Token {
        TRETokenKind Kind;
        unsigned Code;
        std::size_t Start;
        std::size_t End;
        bool Plain;  // a character outside a bracket expression
    };
    std::string Rewrite(const std::string& text, const std::vector<const TREDictionary*>& dics);
    // The number of tokens from `first` that the first matching word covers (0 when none), and
    // that word's group as an alternation.
    std::size_t FindWord(const std::vector<Token>& tokens, std::size_t first, std::size_t runEnd,
                         const std::vector<const TREDictionary*>& dics, std::string& alternation) const;

    std::string text_;
    std::string result_;
    std::vector<const TREDictionary*> synonymDics_;
    std::vector<const TREDictionary*> charDics_;
};

} // namespace orrelin
