#include "automation/bmRegExpMatch.h"

#include "platform/win/Codepage932.h"

#include <cstring>

namespace orrelin {

// --- compiled patterns and their cache -----------------------------------------------------

TRegularExpression::TRegularExpression()
{
    cache_.push_back({std::string(), nullptr, nullptr, nullptr});
    CurrentIndex = 0;
    Compile(std::string());
}

TRegularExpression::~TRegularExpression()
{
    ClearCache();
}

void TRegularExpression::ClearCache()
{
    cache_.clear();
}

void TRegularExpression::Compile(const std::string& text)
{
    try {
        TREParser parser(text);
        parser.Run();
        TRE_NFA nfa(parser);
        nfa.Run();
        cache_[CurrentIndex].Prefilter = TRE_Prefilter::Build(parser.Tree.Root);
        if (!nfa.HasLineHead && !nfa.HasLineTail)
            cache_[CurrentIndex].Chain = TRE_LiteralChain::Build(parser.Tree.Root);
        cache_[CurrentIndex].Dfa = std::make_unique<TRE_DFA>(std::move(nfa));
    } catch (...) {
        cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(CurrentIndex));
        CurrentIndex = 0;
        throw;
    }
}

void TRegularExpression::SetRegExp(const std::string& pattern)
{
    try {
        expander_.SetText(pattern);
        expander_.Run();
        const std::string& expanded = expander_.Result();
        std::size_t found = 0;
        bool hit = false;
        for (std::size_t i = 0; i < cache_.size() && !hit; ++i) {
            if (cache_[i].Text == expanded) {
                found = i;
                hit = true;
            }
        }
        if (hit) {
            CurrentIndex = found;
        } else {
            if (cache_.size() >= CacheLimit)
                cache_.pop_back();
            cache_.insert(cache_.begin() + 1, Entry{expanded, nullptr, nullptr, nullptr});
            CurrentIndex = 1;
            try {
                Compile(expanded);
            } catch (ERegExpParser& e) {
                // The parser read the expanded pattern; the user wrote this one.
                e.Position = expander_.SourcePosition(e.Position);
                e.Pattern = pattern;
                throw;
            }
        }
        FRegExp = pattern;
    } catch (...) {
        CurrentIndex = 0;
        FRegExp.clear();
        throw;
    }
}

// --- running the automaton -----------------------------------------------------------------

bool TMatchCORE::Stopped()
{
    nextPoll_ = work_ + 0x10000;
    if (!stopped_ && CancelToken && CancelToken->Cancelled())
        stopped_ = true;
    return stopped_;
}

// The end of the longest match that starts at `pos` (a character boundary) in `state`, or kNone.
std::size_t TMatchCORE::RunLongest(std::string_view text, std::size_t pos, int state)
{
    if (state == TRE_DFA::kDead)
        return kNone;
    TRE_DFA& dfa = CurrentDFA();
    const auto& classes = dfa.ByteClasses();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t end = kNone;
    std::size_t i = pos;
    // The bytes run are counted for the cancel poll in batches, so that the loop keeps its
    // state in registers.
    std::size_t counted = pos;
    bool atLineEnd = false;
    for (;;) {
        if (dfa.Accepting(state))
            end = i;
        if (i == n) {
            atLineEnd = true;
            break;
        }
        const int next = dfa.Next(state, classes[bytes[i]]);
        if (next == TRE_DFA::kDead) {
            atLineEnd = bytes[i] == 0 || IsLineEnd(bytes[i]);
            break;
        }
        state = next;
        ++i;
        if (i - counted >= 0x1000) {
            if (Poll(i - counted))
                return kNone;
            counted = i;
        }
    }
    if (Poll(i - counted))
        return kNone;
    // "$" matches before the line end (which is not part of the match) and at the text's end.
    // A run stopped inside a double-byte character is in a state without that move.
    if (atLineEnd && dfa.Next(state, dfa.LineTailClass()) != TRE_DFA::kDead)
        return i;
    return end;
}

std::size_t TMatchCORE::RunFromLineHead(std::string_view text, std::size_t pos)
{
    TRE_DFA& dfa = CurrentDFA();
    if (!dfa.HasLineHead())
        return RunLongest(text, pos, dfa.Initial());
    const std::size_t anchored =
        RunLongest(text, pos, dfa.Next(dfa.Initial(), dfa.LineHeadClass()));
    if (anchored == kNone)
        return kNone;
    const std::size_t plain = RunLongest(text, pos, dfa.Initial());
    return plain != kNone && plain >= anchored ? plain : anchored;
}

TMatchCORE::Match_ TMatchCORE::MatchLeftmost(std::string_view text)
{
    stopped_ = false;
    nextPoll_ = work_;
    TRE_DFA& dfa = CurrentDFA();
    const std::size_t n = text.size();
    if (dfa.Accepting(dfa.Initial())) {
        const std::size_t end = RunLongest(text, 0, dfa.Initial());
        return end == kNone ? Match_{} : Match_{0, end};
    }
    if (const TRE_Prefilter* prefilter = CurrentPrefilter(); prefilter && UsePrefilter)
        return MatchFiltered(text, *prefilter);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::string& prefix = dfa.RequiredPrefix();
    const auto& first = dfa.FirstBytes();
    // `p` always starts a character; a candidate found beyond it by a byte search starts one
    // when the lead-byte-set bytes right before it, back to a known start, pair up evenly.
    std::size_t p = 0;
    while (p < n) {
        std::size_t q = n;
        if (prefix.size() == 1) {
            const void* hit = std::memchr(bytes + p, static_cast<unsigned char>(prefix[0]), n - p);
            q = hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes) : n;
        } else if (!prefix.empty()) {
            const void* hit = memmem(bytes + p, n - p, prefix.data(), prefix.size());
            q = hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes) : n;
        } else {
            q = p;
            while (q < n && !first[bytes[q]])
                ++q;
        }
        if (Poll(q - p + 1) || q >= n)
            break;
        std::size_t leads = 0;
        while (q - leads > p && win::IsDBCSLeadByte(bytes[q - leads - 1]))
            ++leads;
        if (leads % 2 == 1) {
            p = q + 1;  // a trail byte: the next byte starts a character
            continue;
        }
        const std::size_t end = RunLongest(text, q, dfa.Initial());
        if (end != kNone)
            return {q, end};
        if (Stopped())
            return {};
        p = q + win::CharLengthAt(text, q);
    }
    return {};
}

// Every match holds one of the prefilter's strings at most MaxBefore() bytes after its start, and
// the scan reports such a string at a place at most MaxShift() bytes after it. The places come in
// increasing order, so trying, for each, every character start from MaxBefore() + MaxShift()
// bytes in front of it up to it (and not below the starts already tried) tries every start that
// can match, in order: the first match found is the leftmost.
TMatchCORE::Match_ TMatchCORE::MatchFiltered(std::string_view text, const TRE_Prefilter& prefilter)
{
    TRE_DFA& dfa = CurrentDFA();
    const std::size_t n = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto& first = dfa.FirstBytes();
    const std::size_t before = prefilter.MaxBefore() + prefilter.MaxShift();
    // A pattern of fixed strings is confirmed by comparing them: the same longest match.
    const TRE_LiteralChain* chain = CurrentChain();
    // Every start below `p` has been tried, and `p` starts a character.
    std::size_t p = 0;
    std::size_t scan = 0;
    while (scan < n) {
        const std::size_t c = prefilter.Find(bytes, n, scan);
        if (Poll(c - scan + 1) || c >= n)
            break;
        std::size_t s = c > p + before ? c - before : p;
        // As for the plain search: the lead-byte-set bytes in front of `s`, back to the known
        // start `p`, pair up evenly when `s` starts a character.
        std::size_t leads = 0;
        while (s - leads > p && win::IsDBCSLeadByte(bytes[s - leads - 1]))
            ++leads;
        if (leads % 2 == 1)
            ++s;
        for (; s <= c; s += win::CharLengthAt(text, s)) {
            if (!first[bytes[s]])
                continue;
            const std::size_t end = chain ? chain->EndAt(bytes, n, s) : RunLongest(text, s, dfa.Initial());
            if (end != kNone)
                return {s, end};
            if (!chain && Stopped())
                return {};
        }
        p = std::max(p, s);
        scan = c + 1;
    }
    return {};
}

TMatchCORE::Match_ TMatchCORE::MatchAnchored(std::string_view text)
{
    stopped_ = false;
    nextPoll_ = work_;
    TRE_DFA& dfa = CurrentDFA();
    const std::size_t n = text.size();
    std::size_t end = RunFromLineHead(text, 0);
    if (end != kNone)
        return {0, end};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const bool initialAccepts = dfa.Accepting(dfa.Initial());
    const bool initialEndsLine = dfa.Next(dfa.Initial(), dfa.LineTailClass()) != TRE_DFA::kDead;
    const bool lineHead = dfa.HasLineHead();
    for (std::size_t pos = 0; pos < n; pos += win::CharLengthAt(text, pos)) {
        const unsigned char b = bytes[pos];
        const auto& first = dfa.FirstBytes();
        if (initialAccepts || first[b] || (initialEndsLine && (b == 0 || IsLineEnd(b)))) {
            end = RunLongest(text, pos, dfa.Initial());
            if (end != kNone)
                return {pos, end};
        }
        if (b == '\n' && lineHead) {
            end = RunFromLineHead(text, pos + 1);
            if (end != kNone)
                return {pos + 1, end};
        }
        if (Poll(1))
            return {};
    }
    if (Stopped())
        return {};
    if (dfa.HasLineTail() && initialEndsLine)
        return {n, n};
    return {};
}

// --- the component -------------------------------------------------------------------------

TAWKStr::TAWKStr() = default;

void TAWKStr::SetRegExp(const std::string& pattern)
{
    try {
        TRegularExpression::SetRegExp(pattern);
    } catch (...) {
        anchored_ = false;
        throw;
    }
    anchored_ = HasLineHead() || HasLineTail();
}

int TAWKStr::Match(std::string_view text, int& start, int& length)
{
    const Match_ m = anchored_ ? MatchAnchored(text) : MatchLeftmost(text);
    if (m.Start == kNone) {
        start = length = 0;
        return 0;
    }
    start = static_cast<int>(m.Start) + 1;
    length = static_cast<int>(m.End - m.Start);
    return start;
}

void TAWKStr::SetUseFuzzyCharDic(bool on)
{
    expander_.UseFuzzyCharDic = on;
    SetRegExp(FRegExp);
}

void TAWKStr::SetUseSynonymDic(bool on)
{
    expander_.UseSynonymDic = on;
    SetRegExp(FRegExp);
}

} // namespace orrelin
