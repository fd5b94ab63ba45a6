/*
 * Turns a parsed pattern into an automaton that reads text byte by byte. TRE_NFA walks the parse
 * tree and lays moves between numbered states. TRE_DFA takes that result over, groups the bytes
 * into classes, and computes its own states, each a sorted set of NFA states, when Next() first
 * asks for them. TRE_NFA::Run() must come before the TRE_DFA constructor, which already reads the
 * state list to work out the initial set, the first bytes and the fixed prefix.
 */
#include "automation/bmRegExpAutomata.h"

#include "platform/win/Codepage932.h"

#include <algorithm>
#include <map>

namespace orrelin {

// --- nondeterministic automaton ------------------------------------------------------------

TRE_NFA::TRE_NFA(const TREParser& parser) : parser_(parser) {}

void TRE_NFA::Run()
{
    States.clear();
    ByteSets.clear();
    byteSetIndex_.clear();
    holdsLineHead_.clear();
    HasLineHead = HasLineTail = false;
    // The order matters: the first two states get numbers 0 and 1, which kInitial and kFinal stand
    // for. Without a tree no move joins them, so nothing matches.
    NewState();  // initial
    NewState();  // final
    if (parser_.Tree.Root)
        Generate(parser_.Tree.Root, kInitial, kFinal);
}

int TRE_NFA::NewState()
{
    // Checked before growing, so the list never exceeds kMaxStates; the exception leaves the
    // automaton half built.
    if (States.size() >= kMaxStates)
        throw ERegExpParser(re_msg::TooComplex(), 1);
    States.emplace_back();
    return static_cast<int>(States.size() - 1);
}

int TRE_NFA::ByteSet(const std::bitset<256>& set)
{
    std::string key = set.to_string();
    // The size before the push is the index the new set will get. Equal sets share one index,
    // which also spares Prepare() a refinement pass for each repeat.
    auto [it, added] = byteSetIndex_.try_emplace(std::move(key), static_cast<int>(ByteSets.size()));
    if (added)
        ByteSets.push_back(set);
    return it->second;
}

void TRE_NFA::AddMove(int from, int label, int to)
{
    States[static_cast<std::size_t>(from)].push_back({label, to});
}

// The byte moves of the characters low..high: single bytes straight from a to b, double-byte
// characters through a middle state per group of lead bytes that admit the same trail bytes. A
// lead byte alone is no character, so it never gets a move of its own; code 0 (the end of the
// text) never matches.
void TRE_NFA::GenerateRange(unsigned low, unsigned high, int a, int b)
{
    std::bitset<256> singles;
    // Starting at 1 keeps code 0 out; a range wholly above 0xFF leaves this loop empty.
    for (unsigned x = std::max(low, 1u); x <= std::min(high, 0xFFu); ++x)
        if (!win::IsDBCSLeadByte(static_cast<unsigned char>(x)))
            singles.set(x);
    if (singles.any())
        AddMove(a, ByteSet(singles), b);

    // Only the first and last lead byte can have a restricted trail range. For 0x8150..0x9FFC,
    // lead 0x81 takes trails 0x50..0xFF, 0x82..0x9E all take 0x00..0xFF, and 0x9F takes
    // 0x00..0xFC: three middle states for 31 lead bytes.
    std::map<std::pair<unsigned, unsigned>, std::bitset<256>> leadsByTrails;
    const unsigned firstLead = std::max(low >> 8, 0x81u);
    const unsigned lastLead = std::min(high >> 8, 0xFCu);
    for (unsigned lead = firstLead; lead <= lastLead; ++lead) {
        if (!win::IsDBCSLeadByte(static_cast<unsigned char>(lead)))
            continue;
        const unsigned trailLow = lead == (low >> 8) ? (low & 0xFF) : 0;
        const unsigned trailHigh = lead == (high >> 8) ? (high & 0xFF) : 0xFF;
        leadsByTrails[{trailLow, trailHigh}].set(lead);
    }
    for (const auto& [trails, leads] : leadsByTrails) {
        std::bitset<256> trailSet;
        for (unsigned t = trails.first; t <= trails.second; ++t)
            trailSet.set(t);
        const int middle = NewState();
        AddMove(a, ByteSet(leads), middle);
        AddMove(middle, ByteSet(trailSet), b);
    }
}

// Searches with an explicit stack, so a deep chain can't exhaust the call stack, and remembers the
// answer per node until the next Run().
bool TRE_NFA::HoldsLineHead(const TRENode* root)
{
    if (auto it = holdsLineHead_.find(root); it != holdsLineHead_.end())
        return it->second;
    bool found = false;
    std::vector<const TRENode*> todo{root};
    std::unordered_map<const TRENode*, bool> seen;
    while (!todo.empty() && !found) {
        const TRENode* n = todo.back();
        todo.pop_back();
        // Skips missing children and subtrees already visited; the two halves of a P+ share one
        // node.
        if (!n || !seen.emplace(n, true).second)
            continue;
        found = n->Kind == TRENodeKind::LineHead;
        todo.push_back(n->Left);
        todo.push_back(n->Right);
    }
    holdsLineHead_[root] = found;
    return found;
}

// Adds moves so that the paths from a to b spell what the node matches. The numbers a and b also
// carry position: a is kInitial only at the very start of the pattern and b is kFinal only at its
// end, so passing them on unchanged keeps anchors working.
void TRE_NFA::Generate(const TRENode* node, int a, int b)
{
    switch (node->Kind) {
    case TRENodeKind::Leaf:
        GenerateRange(node->Low, node->High, a, b);
        return;
    // With no move added, b can't be reached through this node, so a concatenation holding it
    // can't match.
    case TRENodeKind::Nothing:
        return;
    case TRENodeKind::LineHead:
        // An anchor only where the whole pattern starts; elsewhere the character itself.
        if (a == kInitial) {
            HasLineHead = true;
            AddMove(a, kLineHead, b);
        } else {
            GenerateRange(node->Low, node->Low, a, b);
        }
        return;
    case TRENodeKind::LineTail:
        if (b == kFinal) {
            HasLineTail = true;
            AddMove(a, kLineTail, b);
        } else {
            GenerateRange(node->Low, node->Low, a, b);
        }
        return;
    case TRENodeKind::Empty:
        AddMove(a, kEmpty, b);
        return;
    case TRENodeKind::Star: {
        // The loop needs states of its own. If it returned to a, then in x*|y the text "xy" would
        // match, because y also leaves from a. Leaving from c rather than d allows zero
        // repetitions.
        const int c = NewState();
        const int d = NewState();
        AddMove(a, kEmpty, c);
        Generate(node->Left, c, d);
        AddMove(d, kEmpty, c);
        AddMove(c, kEmpty, b);
        return;
    }
    case TRENodeKind::Union: {
        // Long alternations and classes are left-deep chains: walk the spine without recursion.
        const TRENode* n = node;
        // Every alternative gets the same a and b, so a union costs no states itself. For (a|b)|c
        // the order is c, b, a.
        while (n->Kind == TRENodeKind::Union) {
            Generate(n->Right, a, b);
            n = n->Left;
        }
        Generate(n, a, b);
        return;
    }
    case TRENodeKind::Concat: {
        std::vector<const TRENode*> parts;
        const TRENode* n = node;
        // Recognises P+ by identity: the star's child must be the very node on the left, not
        // merely an equal one.
        auto isPlus = [](const TRENode* x) {
            return x->Kind == TRENodeKind::Concat && x->Right->Kind == TRENodeKind::Star &&
                   x->Right->Left == x->Left;
        };
        // Stops at a P+, which would otherwise be split into P and P* and lose its single-copy
        // form.
        while (n->Kind == TRENodeKind::Concat && !isPlus(n)) {
            parts.push_back(n->Right);
            n = n->Left;
        }
        parts.push_back(n);
        // The spine yields the parts from right to left, but the states are chained from left to
        // right.
        std::reverse(parts.begin(), parts.end());
        int from = a;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const int to = i + 1 == parts.size() ? b : NewState();
            const TRENode* part = parts[i];
            if (isPlus(part) && !(from == kInitial && HoldsLineHead(part->Left))) {
                // P+ as one copy of P with a way back, so that nested repetitions stay linear.
                // (At the very start a line head inside P must stay an anchor in its first
                // copy, so that case takes the two copies below.)
                const int s = NewState();
                const int e = NewState();
                AddMove(from, kEmpty, s);
                Generate(part->Left, s, e);
                AddMove(e, kEmpty, s);
                AddMove(e, kEmpty, to);
            } else if (isPlus(part)) {
                // The first copy starts at kInitial, so its line head is an anchor; the star's
                // copy starts at a new state, where a line head is the plain character.
                const int c = NewState();
                Generate(part->Left, from, c);
                Generate(part->Right, c, to);
            } else {
                Generate(part, from, to);
            }
            from = to;
        }
        return;
    }
    }
}

// --- deterministic automaton ---------------------------------------------------------------

TRE_DFA::TRE_DFA(TRE_NFA nfa) : nfa_(std::move(nfa))
{
    Prepare();
}

// The steps build on each other: Next() needs the classes, the set table, the marks and the
// initial state before it can be used for the first bytes and the prefix.
void TRE_DFA::Prepare()
{
    // Refine one class of all bytes by every byte set of the automaton.
    byteClass_.fill(0);
    classCount_ = 1;
    for (const auto& set : nfa_.ByteSets) {
        // Each pair of old class and membership gets a new number. With the sets {a} and {a,b},
        // the first pass gives a class 1 and the rest 0; the second keeps those and gives b class
        // 2.
        std::vector<int> remap(static_cast<std::size_t>(classCount_) * 2, -1);
        int count = 0;
        for (unsigned x = 0; x < 256; ++x) {
            int& slot = remap[byteClass_[x] * 2u + (set.test(x) ? 1u : 0u)];
            if (slot < 0)
                slot = count++;
            byteClass_[x] = static_cast<uint8_t>(slot);
        }
        classCount_ = count;
    }
    // Two more columns per row serve the line-head and line-tail classes, numbered right after the
    // byte classes.
    stride_ = static_cast<std::size_t>(classCount_) + 2;
    std::vector<int> representative(static_cast<std::size_t>(classCount_), -1);
    // One byte can speak for its class, since all bytes of a class agree on every set.
    for (int x = 255; x >= 0; --x)
        representative[byteClass_[static_cast<std::size_t>(x)]] = x;
    setHasClass_.clear();
    for (const auto& set : nfa_.ByteSets) {
        std::vector<uint8_t> has(static_cast<std::size_t>(classCount_));
        for (int k = 0; k < classCount_; ++k)
            has[static_cast<std::size_t>(k)] = set.test(static_cast<std::size_t>(representative[static_cast<std::size_t>(k)]));
        setHasClass_.push_back(std::move(has));
    }
    mark_.assign(nfa_.States.size(), 0);

    initialSet_ = {TRE_NFA::kInitial};
    Closure(initialSet_);
    Reset();

    for (unsigned x = 0; x < 256; ++x)
        firstBytes_[x] = Next(Initial(), byteClass_[x]) != kDead;

    // The fixed start of every match, byte by byte, while only one byte leads on.
    std::vector<int> bytesOfClass(static_cast<std::size_t>(classCount_), 0);
    for (unsigned x = 0; x < 256; ++x)
        ++bytesOfClass[byteClass_[x]];
    int state = Initial();
    // A match may end at an accepting state, so nothing after it is required. The limit of 64 also
    // ends the walk on a pattern that loops.
    while (prefix_.size() < 64 && !Accepting(state)) {
        int only = -1;
        int next = kDead;
        bool several = false;
        for (int k = 0; k < classCount_ && !several; ++k) {
            const int t = Next(state, k);
            if (t == kDead)
                continue;
            // A class of two or more bytes leaves the byte open, just as two live classes do:
            // ab[cd] gives the prefix "ab".
            several = only >= 0 || bytesOfClass[static_cast<std::size_t>(k)] != 1;
            only = k;
            next = t;
        }
        if (several || only < 0)
            break;
        for (unsigned x = 0; x < 256; ++x)
            if (byteClass_[x] == only)
                prefix_ += static_cast<char>(x);
        state = next;
    }
}

void TRE_DFA::Reset()
{
    sets_.clear();
    table_.clear();
    accepting_.clear();
    stateIndex_.clear();
    // Added first to the empty cache, the initial set gets number 0 again, as Initial() promises.
    // All other state numbers become invalid.
    std::vector<int> initial = initialSet_;
    FindOrAdd(initial);
}

void TRE_DFA::Closure(std::vector<int>& set)
{
    // A new generation makes all old marks stale without clearing them. When the counter wraps to
    // 0, old marks could look current, so they are cleared.
    if (++generation_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0);
        generation_ = 1;
    }
    for (int s : set)
        mark_[static_cast<std::size_t>(s)] = generation_;
    std::vector<int> todo = set;
    while (!todo.empty()) {
        const int s = todo.back();
        todo.pop_back();
        for (const auto& move : nfa_.States[static_cast<std::size_t>(s)]) {
            if (move.Label != TRE_NFA::kEmpty || mark_[static_cast<std::size_t>(move.Target)] == generation_)
                continue;
            mark_[static_cast<std::size_t>(move.Target)] = generation_;
            set.push_back(move.Target);
            todo.push_back(move.Target);
        }
    }
    // Sorting gives equal sets equal keys in FindOrAdd(), and its binary search relies on the
    // order.
    std::sort(set.begin(), set.end());
}

int TRE_DFA::FindOrAdd(std::vector<int>& set)
{
    std::string key(reinterpret_cast<const char*>(set.data()), set.size() * sizeof(int));
    auto [it, added] = stateIndex_.try_emplace(std::move(key), static_cast<int>(sets_.size()));
    if (!added)
        return it->second;
    accepting_.push_back(std::binary_search(set.begin(), set.end(), TRE_NFA::kFinal) ? 1 : 0);
    sets_.push_back(set);
    // Adds a row of kUnknown, keeping the table in step with sets_ and accepting_ under the same
    // number.
    table_.resize(table_.size() + stride_, kUnknown);
    return it->second;
}

int TRE_DFA::Compute(int state, int cls)
{
    const std::vector<int> from = sets_[static_cast<std::size_t>(state)];
    if (++generation_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0);
        generation_ = 1;
    }
    std::vector<int> next;
    for (int s : from) {
        for (const auto& move : nfa_.States[static_cast<std::size_t>(s)]) {
            bool takes = false;
            // The two pseudo-classes lie beyond the end of each set's row, so the bound must be
            // tested first.
            if (move.Label >= 0)
                takes = cls < classCount_ &&
                        setHasClass_[static_cast<std::size_t>(move.Label)][static_cast<std::size_t>(cls)];
            else if (move.Label == TRE_NFA::kLineHead)
                takes = cls == LineHeadClass();
            else if (move.Label == TRE_NFA::kLineTail)
                takes = cls == LineTailClass();
            if (takes && mark_[static_cast<std::size_t>(move.Target)] != generation_) {
                mark_[static_cast<std::size_t>(move.Target)] = generation_;
                next.push_back(move.Target);
            }
        }
    }
    const std::size_t slot = static_cast<std::size_t>(state) * stride_ + static_cast<std::size_t>(cls);
    if (next.empty()) {
        // A dead end is recorded but takes up no state.
        table_[slot] = kDead;
        return kDead;
    }
    Closure(next);
    const std::size_t before = sets_.size();
    // A full cache can still serve a known target, so it is looked up before anything is thrown
    // away.
    if (before >= kMaxCachedStates) {
        std::string key(reinterpret_cast<const char*>(next.data()), next.size() * sizeof(int));
        if (auto it = stateIndex_.find(key); it != stateIndex_.end()) {
            table_[slot] = it->second;
            return it->second;
        }
        Reset();
        // The slot is not written here: the row of the old state went with the reset. The target
        // becomes state 1, after the initial state.
        return FindOrAdd(next);
    }
    const int target = FindOrAdd(next);
    // Adding a state may move the table in memory; the slot is an index, so it still holds.
    table_[slot] = target;
    return target;
}

} // namespace orrelin
