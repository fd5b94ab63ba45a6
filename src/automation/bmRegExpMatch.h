#pragma once
// Compiled patterns and the matcher. TRegularExpression keeps the automata of the last patterns
// in a small cache keyed by the expanded pattern; TMatchCORE runs the current automaton over a
// code page 932 text; TAWKStr is what callers use: set RegExp, call Match. Matches are
// leftmost-longest: the earliest start wins, and at that start the longest match.

#include "automation/bmRegExpAutomata.h"
#include "automation/bmRegExpPreProcessor.h"
#include "automation/bmRegExpPrefilter.h"
#include "storage/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class TRegularExpression {
public:
    static constexpr std::size_t CacheLimit = 30;

    TRegularExpression();
    TRegularExpression(const TRegularExpression&) = delete;
    TRegularExpression& operator=(const TRegularExpression&) = delete;
    virtual ~TRegularExpression();

    // Expands the pattern with the dictionaries in use, then takes its automaton from the cache
    // or compiles it. A malformed pattern raises ERegExpParser (its position in `pattern`) and
    // leaves the empty pattern.
    virtual void SetRegExp(const std::string& pattern);
    const std::string& RegExp() const { return FRegExp; }

    TRE_DFA& CurrentDFA() { return *cache_[CurrentIndex].Dfa; }
    // The literal prefilter of the current pattern, or nullptr when it has none.
    const TRE_Prefilter* CurrentPrefilter() const { return cache_[CurrentIndex].Prefilter.get(); }
    // The current pattern as a chain of alternations of fixed strings, or nullptr.
    const TRE_LiteralChain* CurrentChain() const { return cache_[CurrentIndex].Chain.get(); }
    bool HasLineHead() { return CurrentDFA().HasLineHead(); }
    bool HasLineTail() { return CurrentDFA().HasLineTail(); }

    std::vector<const T_DicList*>& GetCharDics() { return expander_.CharDics(); }
    std::vector<const T_DicList*>& GetSynonymDics() { return expander_.SynonymDics(); }
    void ClearCache();

    std::size_t CacheCount() const { return cache_.size(); }
    const std::string& CacheText(std::size_t index) const { return cache_[index].Text; }
    std::size_t CurrentIndex = 0;

protected:
    virtual void Compile(const std::string& text);

    std::string FRegExp;
    TREPreProcessor expander_;

private:
    struct Entry {
        std::string Text;
        std::unique_ptr<TRE_DFA> Dfa;
        std::unique_ptr<TRE_Prefilter> Prefilter;
        std::unique_ptr<TRE_LiteralChain> Chain;
    };
    std::vector<Entry> cache_;
};

enum TMatchCORE_LineSeparator { mcls_CRLF, mcls_LF };

class TMatchCORE : public TRegularExpression {
public:
    TMatchCORE_LineSeparator LineSeparator = mcls_CRLF;
    // Polled while a match runs; a cancelled match finds nothing.
    const T_CancelToken* CancelToken = nullptr;
    // Off: the automaton alone looks for every match, as a reference for the prefilter.
    bool UsePrefilter = true;

protected:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Match_ {
        std::size_t Start = kNone;
        std::size_t End = kNone;
    };

    Match_ MatchLeftmost(std::string_view text);
    Match_ MatchAnchored(std::string_view text);

private:
    Match_ MatchFiltered(std::string_view text, const TRE_Prefilter& prefilter);
    std::size_t RunLongest(std::string_view text, std::size_t pos, int state);
    std::size_t RunFromLineHead(std::string_view text, std::size_t pos);
    bool IsLineEnd(unsigned char b) const { return b == (LineSeparator == mcls_CRLF ? 13 : 10); }
    bool Stopped();
    // Counts work done and polls the cancel token after every 64 KB of it.
    bool Poll(std::size_t bytes)
    {
        if (stopped_)
            return true;
        work_ += bytes;
        if (work_ < nextPoll_)
            return false;
        nextPoll_ = work_ + 0x10000;
        return Stopped();
    }

    uint64_t work_ = 0;
    uint64_t nextPoll_ = 0;
    bool stopped_ = false;
};

class TAWKStr : public TMatchCORE {
public:
    TAWKStr();

    void SetRegExp(const std::string& pattern) override;

    // Start: the 1-based byte of the match, Length: its bytes (0 for an empty match); the result
    // is Start. Nothing found (or the match cancelled): both 0, result 0.
    int Match(std::string_view text, int& start, int& length);

    bool UseFuzzyCharDic() const { return expander_.UseFuzzyCharDic; }
    bool UseSynonymDic() const { return expander_.UseSynonymDic; }
    // Each applies the current pattern again under the new setting.
    void SetUseFuzzyCharDic(bool on);
    void SetUseSynonymDic(bool on);

private:
    bool anchored_ = false;
};

} // namespace orrelin
