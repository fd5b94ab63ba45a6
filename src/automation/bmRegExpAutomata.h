#pragma once
// Automata of the regular-expression language. The parse tree becomes a nondeterministic
// automaton over bytes: a character range turns into byte moves that follow the code page's
// character structure (a single byte, or a lead byte and then a trail byte), so an automaton run
// from a character boundary only ever stops on one. The deterministic automaton is built lazily
// over classes of bytes that no move tells apart, and keeps a bounded cache of its states.

#include "automation/bmRegExp.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace orrelin {

class TRE_NFA {
public:
    // Labels of moves that consume no byte.
    static constexpr int kEmpty = -1;
    static constexpr int kLineHead = -2;
    static constexpr int kLineTail = -3;
    // A pattern whose automaton would be larger is refused.
    static constexpr std::size_t kMaxStates = 262143;

    struct Move {
        int Label;  // index into ByteSets, or one of the labels above
        int Target;
    };

    explicit TRE_NFA(const TREParser& parser);
    // Builds the automaton from the parser's tree; raises ERegExpParser when it is too large.
    void Run();

    static constexpr int kInitial = 0;
    static constexpr int kFinal = 1;
    std::vector<std::vector<Move>> States;
    std::vector<std::bitset<256>> ByteSets;
    bool HasLineHead = false;
    bool HasLineTail = false;

private:
    int NewState();
    int ByteSet(const std::bitset<256>& set);
    void AddMove(int from, int label, int to);
    void Generate(const TRENode* node, int a, int b);
    void GenerateRange(unsigned low, unsigned high, int a, int b);
    bool HoldsLineHead(const TRENode* node);

    const TREParser& parser_;
    std::unordered_map<std::string, int> byteSetIndex_;
    std::unordered_map<const TRENode*, bool> holdsLineHead_;
};

// The deterministic automaton, built state by state as a match needs it.
class TRE_DFA {
public:
    static constexpr int kDead = -1;
    static constexpr int kUnknown = -2;
    // Past this many states the cache is emptied and refilled as the run goes on.
    static constexpr std::size_t kMaxCachedStates = 4000;

    explicit TRE_DFA(TRE_NFA nfa);

    int Initial() const { return 0; }
    bool HasLineHead() const { return nfa_.HasLineHead; }
    bool HasLineTail() const { return nfa_.HasLineTail; }
    // Class of a byte; the two pseudo-characters have the classes LineHeadClass() and
    // LineTailClass().
    const std::array<uint8_t, 256>& ByteClasses() const { return byteClass_; }
    int LineHeadClass() const { return classCount_; }
    int LineTailClass() const { return classCount_ + 1; }

    bool Accepting(int state) const { return accepting_[static_cast<std::size_t>(state)] != 0; }
    // The next state on a class, or kDead. May empty the cache: only the state returned and the
    // initial state keep their numbers.
    int Next(int state, int cls)
    {
        const int t = table_[static_cast<std::size_t>(state) * stride_ + static_cast<std::size_t>(cls)];
        return t != kUnknown ? t : Compute(state, cls);
    }
    std::size_t StateCount() const { return sets_.size(); }

    // The bytes that every match must begin with, when the automaton (without line anchors)
    // admits one fixed start; empty otherwise.
    const std::string& RequiredPrefix() const { return prefix_; }
    // Bytes on which the initial state has a move.
    const std::array<bool, 256>& FirstBytes() const { return firstBytes_; }

private:
    int Compute(int state, int cls);
    int FindOrAdd(std::vector<int>& set);
    void Closure(std::vector<int>& set);
    void Reset();
    void Prepare();

    TRE_NFA nfa_;
    std::array<uint8_t, 256> byteClass_{};
    int classCount_ = 0;
    std::size_t stride_ = 0;
    // For every byte set of the automaton, whether each class lies in it.
    std::vector<std::vector<uint8_t>> setHasClass_;
    std::vector<int32_t> table_;
    std::vector<uint8_t> accepting_;
    std::vector<std::vector<int>> sets_;
    std::unordered_map<std::string, int> stateIndex_;
    std::vector<int> initialSet_;
    std::vector<uint32_t> mark_;
    uint32_t generation_ = 0;
    std::string prefix_;
    std::array<bool, 256> firstBytes_{};
};

} // namespace orrelin
