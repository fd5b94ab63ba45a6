#include "automation/bmRegExpPrefilter.h"

#include "automation/CandidateScan.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace orrelin {

namespace {

constexpr std::size_t kInf = std::numeric_limits<std::size_t>::max() / 4;
// Exact sets of strings are kept up to this many strings of at most this many bytes; a class
// up to this many characters is a set of strings.
constexpr std::size_t kMaxStrings = 64;
constexpr std::size_t kMaxStringBytes = 32;
constexpr std::size_t kMaxLeafChars = 16;
// At most this many consecutive parts of a concatenation are joined into one set of strings.
constexpr std::size_t kMaxWindow = 4;
// A set of strings needing more groups or byte comparisons than this is too wide to scan for.
constexpr std::size_t kMaxGroups = 16;
constexpr std::size_t kMaxCompares = 48;
// Nesting deeper than this is left unexamined (read as "anything"), so that the examination
// never risks the stack.
constexpr int kMaxDepth = 200;

// The cost model, in processor cycles per byte of text: each byte comparison and each group of
// the scan costs a little on every byte; each candidate costs its verification and the
// automaton run from every character start in front of it.
constexpr double kCompareCost = 0.03;
constexpr double kGroupCost = 0.04;
constexpr double kCandidateCost = 60;
constexpr double kStartCost = 8;
// Matches themselves are candidates too: a word searched for may well stand every few thousand
// bytes, and each one costs the automaton runs in front of its string. So of two sets of strings
// that are about as rare, the one nearer the start of the pattern wins.
constexpr double kMatchShare = 2e-4;
// The automaton alone, testing every byte against the pattern's first bytes, costs about this.
constexpr double kAutomatonCost = 0.6;

constexpr double kNever = std::numeric_limits<double>::infinity();

std::size_t Sum(std::size_t a, std::size_t b)
{
    return std::min(kInf, a + b);
}

using win::IsAsciiLetter;

// English letter frequencies in per cent, "a" to "z".
constexpr std::array<double, 26> kLetterPercent = {8.2, 1.5, 2.8, 4.3, 12.7, 2.2, 2.0, 6.1, 7.0, 0.15, 0.8, 4.0, 2.4,
                                                   6.7, 7.5, 1.9, 0.1, 6.0, 6.3, 9.1, 2.8, 1.0, 2.4, 0.15, 2.0, 0.07};

// A model of Japanese notes in code page 932: about two bytes in three belong to double-byte
// characters (hiragana above all, then kanji, katakana and symbols), the rest is ASCII text with
// blanks, line ends and digits.
std::array<double, 256> MakeByteShares()
{
    std::array<double, 256> share{};
    auto add = [&](unsigned low, unsigned high, double total) {
        for (unsigned b = low; b <= high; ++b)
            share[b] += total / (high - low + 1);
    };
    // Lead bytes.
    add(0x82, 0x82, 0.14);  // hiragana, full-width letters and digits
    add(0x83, 0x83, 0.05);  // katakana
    add(0x81, 0x81, 0.04);  // symbols and punctuation
    add(0x84, 0x87, 0.002);
    add(0x88, 0x9F, 0.096);  // kanji, first level
    add(0xE0, 0xEA, 0.022);  // kanji, second level
    add(0xEB, 0xFC, 0.0005);
    // Trail bytes.
    add(0x40, 0x7E, 0.06);
    add(0x80, 0xFC, 0.12);
    add(0x9F, 0xF1, 0.14);  // hiragana
    add(0x40, 0x96, 0.05);  // katakana
    // Single bytes.
    add(' ', ' ', 0.04);
    add('\r', '\r', 0.015);
    add('\n', '\n', 0.015);
    for (unsigned k = 0; k < 26; ++k) {
        share['a' + k] += 0.12 * kLetterPercent[k] / 100;
        share['A' + k] += 0.02 * kLetterPercent[k] / 100;
    }
    add('0', '9', 0.03);
    add('!', '/', 0.02);
    add(':', '@', 0.01);
    add('[', '`', 0.005);
    add('{', '~', 0.005);
    add(0xA1, 0xDF, 0.003);  // half-width katakana
    for (unsigned b = 0; b < 256; ++b)
        share[b] = std::max(share[b], 1e-6);
    return share;
}

double Share(unsigned char b)
{
    static const std::array<double, 256> shares = MakeByteShares();
    return shares[b];
}

// Both cases of a letter count together: the case variants of a string pick the same offsets.
double FoldedShare(unsigned char b)
{
    return IsAsciiLetter(b) ? Share(static_cast<unsigned char>(b | 0x20)) + Share(static_cast<unsigned char>(b & 0xDF))
                            : Share(b);
}

// A set of bytes, and the comparisons that admit it. When a letter is in it in both cases, the
// scan sets bit 5 of the text's byte before it compares, and compares once per letter; the other
// bytes of the set are then compared with bit 5 set too, which admits a few bytes more (the
// candidates are verified).
using T_Bytes = std::vector<unsigned char>;

struct T_Comparisons {
    bool fold = false;
    std::vector<unsigned char> wants;
};

T_Comparisons Comparisons(const T_Bytes& bytes)
{
    T_Comparisons out;
    for (const unsigned char b : bytes)
        if (IsAsciiLetter(b) && std::find(bytes.begin(), bytes.end(), static_cast<unsigned char>(b ^ 0x20)) != bytes.end())
            out.fold = true;
    for (unsigned char b : bytes) {
        if (out.fold)
            b |= 0x20;
        if (std::find(out.wants.begin(), out.wants.end(), b) == out.wants.end())
            out.wants.push_back(b);
    }
    return out;
}

double SetShare(const T_Bytes& bytes)
{
    double share = 0;
    for (const unsigned char b : bytes)
        share += Share(b);
    return std::min(share, 1.0);
}

T_Bytes With(T_Bytes bytes, unsigned char b)
{
    if (std::find(bytes.begin(), bytes.end(), b) == bytes.end())
        bytes.push_back(b);
    return bytes;
}

// How the scan looks for a set of strings. Every string sits in a frame, at its start or, with
// the strings aligned at their ends, `shift` bytes in. Strings whose two anchor bytes (two rare
// bytes of each) lie at the same two frame offsets form a group: a candidate is a place where
// the byte at each offset is one of the group's bytes there.
struct T_Plan {
    struct Group {
        std::size_t o1 = 0, o2 = 0;
        T_Bytes s1, s2;
        std::vector<uint16_t> strings;

        std::size_t Compares() const
        {
            return Comparisons(s1).wants.size() + (o1 == o2 ? 0 : Comparisons(s2).wants.size());
        }
        double Share() const { return o1 == o2 ? SetShare(s1) : SetShare(s1) * SetShare(s2); }
    };
    std::vector<Group> groups;
    std::vector<std::size_t> shift;
    std::size_t maxShift = 0;
    double fixedCost = 0;  // per byte, whatever the candidates
    double share = 0;      // candidates per byte
};

std::optional<T_Plan> MakePlan(const std::vector<std::string>& strings, bool alignEnds)
{
    if (strings.empty())
        return std::nullopt;
    std::size_t longest = 0;
    for (const std::string& s : strings) {
        if (s.empty())
            return std::nullopt;
        longest = std::max(longest, s.size());
    }
    T_Plan plan;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::string& s = strings[i];
        const std::size_t shift = alignEnds ? longest - s.size() : 0;
        plan.shift.push_back(shift);
        plan.maxShift = std::max(plan.maxShift, shift);
        // The anchors come from the four rarest bytes of the string; of their pairs, the one
        // that adds least to the cost of the groups so far.
        std::vector<std::size_t> rare(s.size());
        for (std::size_t j = 0; j < s.size(); ++j)
            rare[j] = j;
        std::stable_sort(rare.begin(), rare.end(), [&](std::size_t x, std::size_t y) {
            return FoldedShare(static_cast<unsigned char>(s[x])) < FoldedShare(static_cast<unsigned char>(s[y]));
        });
        rare.resize(std::min<std::size_t>(rare.size(), 4));
        double bestCost = kNever;
        std::size_t bestO1 = 0, bestO2 = 0;
        for (std::size_t x = 0; x < rare.size(); ++x) {
            for (std::size_t y = s.size() == 1 ? x : x + 1; y < rare.size(); ++y) {
                const std::size_t j1 = std::min(rare[x], rare[y]), j2 = std::max(rare[x], rare[y]);
                const auto b1 = static_cast<unsigned char>(s[j1]), b2 = static_cast<unsigned char>(s[j2]);
                const std::size_t o1 = shift + j1, o2 = shift + j2;
                double cost = 0;
                auto it = std::find_if(plan.groups.begin(), plan.groups.end(),
                                       [&](const T_Plan::Group& g) { return g.o1 == o1 && g.o2 == o2; });
                if (it == plan.groups.end()) {
                    T_Plan::Group g{o1, o2, {b1}, {b2}, {}};
                    cost = kGroupCost + static_cast<double>(g.Compares()) * kCompareCost + g.Share() * kCandidateCost;
                } else {
                    T_Plan::Group g{o1, o2, With(it->s1, b1), With(it->s2, b2), {}};
                    cost = static_cast<double>(g.Compares() - it->Compares()) * kCompareCost +
                           (g.Share() - it->Share()) * kCandidateCost;
                }
                if (cost < bestCost) {
                    bestCost = cost;
                    bestO1 = o1;
                    bestO2 = o2;
                }
            }
        }
        const auto b1 = static_cast<unsigned char>(s[bestO1 - shift]), b2 = static_cast<unsigned char>(s[bestO2 - shift]);
        auto it = std::find_if(plan.groups.begin(), plan.groups.end(),
                               [&](const T_Plan::Group& g) { return g.o1 == bestO1 && g.o2 == bestO2; });
        if (it == plan.groups.end()) {
            plan.groups.push_back({bestO1, bestO2, {}, {}, {}});
            it = plan.groups.end() - 1;
        }
        it->s1 = With(it->s1, b1);
        it->s2 = With(it->s2, b2);
        it->strings.push_back(static_cast<uint16_t>(i));
        if (plan.groups.size() > kMaxGroups)
            return std::nullopt;
    }
    std::size_t compares = 0;
    for (const T_Plan::Group& g : plan.groups) {
        compares += g.Compares();
        plan.fixedCost += kGroupCost + static_cast<double>(g.Compares()) * kCompareCost;
        plan.share += g.Share();
    }
    if (compares > kMaxCompares)
        return std::nullopt;
    return plan;
}

// A set of strings one of which every match of a part holds, starting at most maxBefore bytes
// after the part's start, with the cost of scanning for it.
struct T_Factor {
    std::vector<std::string> strings;
    std::size_t maxBefore = 0;
    bool alignEnds = false;
    double fixedCost = 0;
    double share = 0;
    std::size_t maxShift = 0;
    double cost = kNever;

    bool Valid() const { return cost < kNever; }
    void SetMaxBefore(std::size_t bytes)
    {
        maxBefore = bytes;
        cost = bytes >= kInf ? kNever
                             : fixedCost + share * kCandidateCost +
                                   (share + kMatchShare) * static_cast<double>(bytes + maxShift) * kStartCost;
    }
};

T_Factor Evaluate(std::vector<std::string> strings, std::size_t maxBefore)
{
    T_Factor best;
    for (const bool alignEnds : {false, true}) {
        const auto plan = MakePlan(strings, alignEnds);
        if (!plan || (alignEnds && plan->maxShift == 0))
            continue;
        T_Factor f;
        f.alignEnds = alignEnds;
        f.fixedCost = plan->fixedCost;
        f.share = plan->share;
        f.maxShift = plan->maxShift;
        f.SetMaxBefore(maxBefore);
        if (f.cost < best.cost)
            best = std::move(f);
    }
    if (best.Valid())
        best.strings = std::move(strings);
    return best;
}

std::size_t ShortestLength(const std::vector<std::string>& strings)
{
    std::size_t shortest = kInf;
    for (const std::string& s : strings)
        shortest = std::min(shortest, s.size());
    return shortest;
}

// Of two sets that cost the same (the scan tests the same bytes at the same places, as for a word
// and the word with what follows it), the one of longer strings: the scan itself compares the
// strings at a candidate, so longer ones leave fewer candidates to the automaton. A few strings
// only: the comparison tries them one by one.
constexpr std::size_t kMaxComparedStrings = 8;

void KeepBetter(T_Factor& best, T_Factor candidate)
{
    const bool tie = candidate.Valid() && best.Valid() && candidate.cost <= best.cost * (1 + 1e-9) &&
                     candidate.strings.size() <= kMaxComparedStrings &&
                     ShortestLength(candidate.strings) > ShortestLength(best.strings);
    if (candidate.cost < best.cost || tie)
        best = std::move(candidate);
}

// What the examination learns of a part of the pattern: the bytes its matches can take, all its
// matches when they are few fixed strings, and else the best set of strings they must hold.
struct T_Info {
    std::size_t minLen = 0;
    std::size_t maxLen = kInf;
    bool exact = false;
    std::vector<std::string> strings;  // when exact: every match, sorted, no repeats
    T_Factor factor;
};

void SortUnique(std::vector<std::string>& strings)
{
    std::sort(strings.begin(), strings.end());
    strings.erase(std::unique(strings.begin(), strings.end()), strings.end());
}

// Every string of `left` followed by every string of `right`.
std::vector<std::string> Cross(const std::vector<std::string>& left, const std::vector<std::string>& right)
{
    std::vector<std::string> out;
    out.reserve(left.size() * right.size());
    for (const std::string& l : left)
        for (const std::string& r : right)
            out.push_back(l + r);
    SortUnique(out);
    return out;
}

bool CanCross(const std::vector<std::string>& left, const std::vector<std::string>& right)
{
    if (left.size() * right.size() > kMaxStrings)
        return false;
    std::size_t longest = 0;
    for (const std::string& l : left)
        longest = std::max(longest, l.size());
    for (const std::string& r : right)
        if (longest + r.size() > kMaxStringBytes)
            return false;
    return true;
}

// The characters of a class leaf, as the automaton builds their byte moves: single bytes outside
// the lead-byte set (never 0), and a lead byte with a trail byte.
T_Info LeafInfo(const TRENode& leaf)
{
    T_Info info;
    std::vector<std::string> chars;
    std::size_t count = 0;
    bool singles = false, doubles = false;
    for (unsigned x = std::max(leaf.Low, 1u); x <= std::min(leaf.High, 0xFFu); ++x) {
        if (win::IsDBCSLeadByte(static_cast<unsigned char>(x)))
            continue;
        singles = true;
        if (++count <= kMaxLeafChars)
            chars.emplace_back(1, static_cast<char>(x));
    }
    const unsigned firstLead = std::max(leaf.Low >> 8, 0x81u);
    const unsigned lastLead = std::min(leaf.High >> 8, 0xFCu);
    for (unsigned lead = firstLead; lead <= lastLead; ++lead) {
        if (!win::IsDBCSLeadByte(static_cast<unsigned char>(lead)))
            continue;
        const unsigned trailLow = lead == (leaf.Low >> 8) ? (leaf.Low & 0xFF) : 0;
        const unsigned trailHigh = lead == (leaf.High >> 8) ? (leaf.High & 0xFF) : 0xFF;
        if (trailLow > trailHigh)
            continue;
        doubles = true;
        count += trailHigh - trailLow + 1;
        // Past the limit only the lengths matter: a wide class ("." or a negated one) would
        // otherwise walk every double-byte character for each of its leaves.
        if (count > kMaxLeafChars)
            break;
        for (unsigned trail = trailLow; trail <= trailHigh; ++trail)
            chars.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
    info.minLen = singles ? 1 : doubles ? 2 : 0;
    info.maxLen = doubles ? 2 : singles ? 1 : 0;
    if (count <= kMaxLeafChars) {
        info.exact = true;
        info.strings = std::move(chars);
        SortUnique(info.strings);
    }
    return info;
}

T_Info Examine(const TRENode* node, int depth);

T_Info UnionInfo(const TRENode* node, int depth)
{
    // Alternations are left-deep chains: walk the spine without recursion.
    std::vector<T_Info> parts;
    const TRENode* n = node;
    while (n->Kind == TRENodeKind::Union) {
        parts.push_back(Examine(n->Right, depth + 1));
        n = n->Left;
    }
    parts.push_back(Examine(n, depth + 1));

    T_Info info;
    info.minLen = kInf;
    info.maxLen = 0;
    bool allExact = true, allFactors = true;
    std::size_t total = 0;
    for (const T_Info& p : parts) {
        info.minLen = std::min(info.minLen, p.minLen);
        info.maxLen = std::max(info.maxLen, p.maxLen);
        allExact = allExact && p.exact;
        allFactors = allFactors && (p.exact || p.factor.Valid());
        total += p.exact ? p.strings.size() : p.factor.strings.size();
    }
    if (allExact && total <= kMaxStrings) {
        info.exact = true;
        for (T_Info& p : parts)
            info.strings.insert(info.strings.end(), p.strings.begin(), p.strings.end());
        SortUnique(info.strings);
        info.factor = Evaluate(info.strings, 0);
        return info;
    }
    if (!allFactors || total > kMaxStrings)
        return info;
    std::vector<std::string> strings;
    std::size_t maxBefore = 0;
    for (T_Info& p : parts) {
        const auto& s = p.exact ? p.strings : p.factor.strings;
        strings.insert(strings.end(), s.begin(), s.end());
        if (!p.exact)
            maxBefore = std::max(maxBefore, p.factor.maxBefore);
    }
    SortUnique(strings);
    info.factor = Evaluate(std::move(strings), maxBefore);
    return info;
}

T_Info ConcatInfo(const TRENode* node, int depth)
{
    // Concatenations are left-deep chains too.
    std::vector<const TRENode*> nodes;
    const TRENode* n = node;
    while (n->Kind == TRENodeKind::Concat) {
        nodes.push_back(n->Right);
        n = n->Left;
    }
    nodes.push_back(n);
    std::reverse(nodes.begin(), nodes.end());
    std::vector<T_Info> parts;
    parts.reserve(nodes.size());
    for (const TRENode* part : nodes)
        parts.push_back(Examine(part, depth + 1));

    T_Info info;
    info.minLen = info.maxLen = 0;
    bool exact = true;
    std::vector<std::string> all{std::string()};
    for (const T_Info& p : parts) {
        info.minLen = Sum(info.minLen, p.minLen);
        info.maxLen = Sum(info.maxLen, p.maxLen);
        if (exact && p.exact && CanCross(all, p.strings))
            all = Cross(all, p.strings);
        else
            exact = false;
    }
    if (exact) {
        info.exact = true;
        info.strings = std::move(all);
    }

    // The best of: runs of consecutive exact parts joined, and the sets the other parts hold,
    // each as far behind the start as the parts in front of it can reach.
    std::size_t before = 0;
    for (std::size_t i = 0; i < parts.size() && before < kInf; ++i) {
        if (parts[i].exact) {
            std::vector<std::string> run = parts[i].strings;
            KeepBetter(info.factor, Evaluate(run, before));
            for (std::size_t j = i + 1; j < parts.size() && j < i + kMaxWindow; ++j) {
                if (!parts[j].exact || !CanCross(run, parts[j].strings))
                    break;
                run = Cross(run, parts[j].strings);
                KeepBetter(info.factor, Evaluate(run, before));
            }
        } else if (parts[i].factor.Valid()) {
            T_Factor f = parts[i].factor;
            f.SetMaxBefore(Sum(before, f.maxBefore));
            KeepBetter(info.factor, std::move(f));
        }
        before = Sum(before, parts[i].maxLen);
    }
    return info;
}

T_Info Examine(const TRENode* node, int depth)
{
    T_Info info;
    if (!node || depth > kMaxDepth)
        return info;
    switch (node->Kind) {
    case TRENodeKind::Leaf:
        return LeafInfo(*node);
    case TRENodeKind::Empty:
        info.exact = true;
        info.strings = {std::string()};
        info.maxLen = 0;
        return info;
    case TRENodeKind::Nothing:
        info.exact = true;
        info.maxLen = 0;
        return info;
    case TRENodeKind::LineHead:
    case TRENodeKind::LineTail:
        // An anchor, or the character itself away from the pattern's ends.
        info.maxLen = 2;
        return info;
    case TRENodeKind::Star:
        return info;
    case TRENodeKind::Union:
        return UnionInfo(node, depth);
    case TRENodeKind::Concat:
        return ConcatInfo(node, depth);
    }
    return info;
}

} // namespace

std::unique_ptr<TRE_Prefilter> TRE_Prefilter::Build(const TRENode* root)
{
    if (!root)
        return nullptr;
    T_Info info = Examine(root, 0);
    T_Factor factor = std::move(info.factor);
    if (info.exact)
        KeepBetter(factor, Evaluate(info.strings, 0));
    if (!factor.Valid() || factor.cost >= kAutomatonCost)
        return nullptr;
    const auto plan = MakePlan(factor.strings, factor.alignEnds);
    if (!plan)
        return nullptr;

    std::unique_ptr<TRE_Prefilter> p(new TRE_Prefilter);
    p->strings_ = std::move(factor.strings);
    p->shift_ = plan->shift;
    p->maxBefore_ = factor.maxBefore;
    p->maxShift_ = plan->maxShift;
    auto term = [&](std::size_t offset, const T_Bytes& bytes) {
        Term t;
        const auto o = static_cast<std::ptrdiff_t>(offset) - static_cast<std::ptrdiff_t>(plan->maxShift);
        auto it = std::find(p->offsets_.begin(), p->offsets_.end(), o);
        if (it == p->offsets_.end()) {
            p->offsets_.push_back(o);
            it = p->offsets_.end() - 1;
        }
        p->minOffset_ = std::min(p->minOffset_, o);
        p->maxOffset_ = std::max(p->maxOffset_, o);
        t.offset = static_cast<uint8_t>(it - p->offsets_.begin());
        const T_Comparisons c = Comparisons(bytes);
        t.fold = c.fold ? 0x20 : 0;
        t.wants = c.wants;
        for (const unsigned char want : t.wants)
            t.accepts[want >> 6] |= uint64_t{1} << (want & 63);
        return t;
    };
    p->lastReach_ = std::numeric_limits<std::size_t>::max();
    for (const T_Plan::Group& g : plan->groups) {
        p->groups_.push_back({term(g.o1, g.s1), term(g.o2, g.s2), g.strings});
        const Group& added = p->groups_.back();
        const std::ptrdiff_t reach = std::max({p->offsets_[added.first.offset], p->offsets_[added.second.offset], std::ptrdiff_t{0}});
        p->lastReach_ = std::min(p->lastReach_, static_cast<std::size_t>(reach));
        p->codes_.push_back({added.first.offset, added.second.offset, static_cast<uint8_t>(added.first.wants.size()),
                             static_cast<uint8_t>(added.second.wants.size())});
#if defined(__SSE2__)
        for (const Term* t : {&added.first, &added.second}) {
            for (const unsigned char want : t->wants) {
                p->broadcasts_.push_back(
                    {_mm_set1_epi8(static_cast<char>(want)), _mm_set1_epi8(static_cast<char>(t->fold))});
            }
        }
#endif
    }
#if defined(__SSE2__)
    // The unrolled scans: each term padded with its last comparison to 1, 2 or 4 of them.
    std::size_t widest = 0;
    for (const Code& code : p->codes_)
        widest = std::max<std::size_t>(widest, std::max(code.count1, code.count2));
    const std::size_t k = widest <= 1 ? 1 : widest <= 2 ? 2 : widest <= 4 ? 4 : 0;
    if (k != 0 && p->groups_.size() <= 4) {
        // Without letters of either case the scan leaves out the folding.
        bool fold = false;
        for (const Group& g : p->groups_)
            fold = fold || g.first.fold != 0 || g.second.fold != 0;
        p->shape_ = static_cast<int>(p->groups_.size() * 10 + k) + (fold ? 100 : 0);
        for (const Group& g : p->groups_) {
            for (const Term* t : {&g.first, &g.second}) {
                p->shapedOffsets_.push_back(p->offsets_[t->offset]);
                for (std::size_t c = 0; c < k; ++c)
                    p->shaped_.push_back({_mm_set1_epi8(static_cast<char>(t->wants[std::min(c, t->wants.size() - 1)])),
                                          _mm_set1_epi8(static_cast<char>(t->fold))});
            }
        }
    }
#endif
    if (p->groups_.size() == 1 && p->codes_[0].count1 == 1 && p->codes_[0].count2 == 1) {
        const Group& g = p->groups_[0];
        p->single_.emplace(p->offsets_[g.first.offset], static_cast<char>(g.first.wants[0]),
                           static_cast<char>(g.first.fold), p->offsets_[g.second.offset],
                           static_cast<char>(g.second.wants[0]), static_cast<char>(g.second.fold));
        if (HasWideScan()) {
            // The wide scan compares the strings itself when they are few.
            auto strings = std::make_unique<T_WideStrings>();
            bool all = true;
            for (const uint16_t k : g.strings) {
                const auto offset = static_cast<std::ptrdiff_t>(p->shift_[k]) - static_cast<std::ptrdiff_t>(p->maxShift_);
                all = all && strings->Add(offset, p->strings_[k]);
            }
            if (all) {
                p->AddWideTerm(*strings, g);
                p->wideStrings_ = std::move(strings);
            }
        }
    }
    return p;
}

void TRE_Prefilter::AddWideTerm(T_WideStrings& wide, const Group& g)
{
    // The offset, covered by every string, where the strings' bytes are rarest, apart from the
    // two the group's terms test: strings that share a word differ after it, as "議事録" does in
    // "議事録(作成|確認)", and a text full of the word gives no candidate for the test there.
    const std::ptrdiff_t first = offsets_[g.first.offset], second = offsets_[g.second.offset];
    std::ptrdiff_t low = std::numeric_limits<std::ptrdiff_t>::min(), high = std::numeric_limits<std::ptrdiff_t>::max();
    for (int k = 0; k < wide.count; ++k) {
        low = std::max(low, wide.offsets[k]);
        high = std::min(high, wide.offsets[k] + static_cast<std::ptrdiff_t>(wide.lengths[k]));
    }
    double rarest = kNever;
    std::ptrdiff_t chosen = 0;
    T_Bytes chosenBytes;
    for (std::ptrdiff_t o = low; o < high; ++o) {
        if (o == first || o == second)
            continue;
        T_Bytes bytes;
        for (int k = 0; k < wide.count; ++k)
            bytes = With(bytes, static_cast<unsigned char>(wide.bytes[k][o - wide.offsets[k]]));
        if (bytes.size() > static_cast<std::size_t>(T_WideStrings::kMaxTermBytes))
            continue;
        if (const double share = SetShare(bytes); share < rarest) {
            rarest = share;
            chosen = o;
            chosenBytes = std::move(bytes);
        }
    }
    if (rarest == kNever)
        return;
    wide.SetTerm(chosen, std::string(chosenBytes.begin(), chosenBytes.end()));
    // Every place the scans try reads the term's byte inside the text; the group is the only
    // one, and its strings hold the byte.
    minOffset_ = std::min(minOffset_, chosen);
    maxOffset_ = std::max(maxOffset_, chosen);
    lastReach_ = std::max(lastReach_, static_cast<std::size_t>(std::max(chosen, std::ptrdiff_t{0})));
}

#if defined(__SSE2__)
// The scan for G groups of at most K comparisons per term, unrolled, with the wanted bytes held
// in registers. A term with fewer comparisons repeats its last one.
template <int G, int K, bool Fold>
std::size_t TRE_Prefilter::ScanShaped(const unsigned char* text, std::size_t size, std::size_t& s) const
{
    std::ptrdiff_t offset[G][2];
    __m128i fold[G][2];
    __m128i want[G][2][K];
    for (int g = 0; g < G; ++g) {
        for (int t = 0; t < 2; ++t) {
            const auto term = static_cast<std::size_t>(g * 2 + t);
            offset[g][t] = shapedOffsets_[term];
            fold[g][t] = shaped_[term * K].fold;
            for (int k = 0; k < K; ++k)
                want[g][t][k] = shaped_[term * K + static_cast<std::size_t>(k)].want;
        }
    }
    const auto reach = static_cast<std::size_t>(maxOffset_) + 16;
    const auto* base = reinterpret_cast<const char*>(text);
    for (; size >= reach && s <= size - reach; s += 16) {
        const char* at = base + s;
        __m128i any = _mm_setzero_si128();
        for (int g = 0; g < G; ++g) {
            __m128i v[2];
            for (int t = 0; t < 2; ++t) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset[g][t]));
                const __m128i folded = Fold ? _mm_or_si128(x, fold[g][t]) : x;
                v[t] = _mm_cmpeq_epi8(folded, want[g][t][0]);
                if constexpr (K > 1) {
                    for (int k = 1; k < K; ++k)
                        v[t] = _mm_or_si128(v[t], _mm_cmpeq_epi8(folded, want[g][t][k]));
                }
            }
            any = _mm_or_si128(any, _mm_and_si128(v[0], v[1]));
        }
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(any)); bits != 0)
            if (const std::size_t w = Report(text, size, bits, s); w < size)
                return w;
    }
    return size;
}

std::size_t TRE_Prefilter::Report(const unsigned char* text, std::size_t size, unsigned bits, std::size_t at) const
{
    while (bits != 0) {
        const std::size_t w = at + static_cast<std::size_t>(__builtin_ctz(bits));
        bits &= bits - 1;
        if (HoldsAt(text, size, w))
            return w;
    }
    return size;
}
#endif

bool TRE_Prefilter::HoldsAt(const unsigned char* text, std::size_t size, std::size_t place) const
{
    const auto q = static_cast<std::ptrdiff_t>(place);
    const auto n = static_cast<std::ptrdiff_t>(size);
    auto inside = [&](std::ptrdiff_t at) { return at >= 0 && at < n; };
    for (const Group& g : groups_) {
        const std::ptrdiff_t p1 = q + offsets_[g.first.offset];
        const std::ptrdiff_t p2 = q + offsets_[g.second.offset];
        if (!inside(p1) || !inside(p2) || !g.first.At(text + p1) || !g.second.At(text + p2))
            continue;
        for (const uint16_t k : g.strings) {
            const std::string& s = strings_[k];
            const std::ptrdiff_t at = q + static_cast<std::ptrdiff_t>(shift_[k]) - static_cast<std::ptrdiff_t>(maxShift_);
            if (at >= 0 && static_cast<std::ptrdiff_t>(s.size()) <= n - at &&
                TRE_LiteralChain::SameBytes(text + at, s.data(), s.size()))
                return true;
        }
    }
    return false;
}

std::size_t TRE_Prefilter::Find(const unsigned char* text, std::size_t size, std::size_t from) const
{
    std::size_t s = from;
#if defined(__SSE2__)
    // Sixteen places at a time while every byte the terms read lies inside the text: from the
    // place where the lowest offset reaches the first byte on.
    const auto low = static_cast<std::size_t>(-minOffset_);
    for (; s < low && s < size; ++s)
        if (HoldsAt(text, size, s))
            return s;
    const auto reach = static_cast<std::size_t>(maxOffset_) + 16;
    const auto* base = reinterpret_cast<const char*>(text);
    if (wideStrings_ && size >= reach && s + 63 <= size - reach + 15) {
        // 64 places a step, their strings compared in the scan: the last place whose bytes all
        // lie inside the text is size - reach + 15.
        const int64_t w = ScanWideFor(*single_, *wideStrings_, base, static_cast<int64_t>(size), static_cast<int64_t>(s),
                                      static_cast<int64_t>(size - reach + 15));
        if (w >= 0)
            return static_cast<std::size_t>(w);
        s = size - reach + 16;
    }
    if (single_) {
        for (; size >= reach && s <= size - reach; s += 16)
            if (const unsigned bits = single_->Bits16(base + s); bits != 0)
                if (const std::size_t w = Report(text, size, bits, s); w < size)
                    return w;
    }
    std::size_t found = size;
    switch (shape_) {
    case 11: found = ScanShaped<1, 1, false>(text, size, s); break;
    case 111: found = ScanShaped<1, 1, true>(text, size, s); break;
    case 12: found = ScanShaped<1, 2, false>(text, size, s); break;
    case 112: found = ScanShaped<1, 2, true>(text, size, s); break;
    case 14: found = ScanShaped<1, 4, false>(text, size, s); break;
    case 114: found = ScanShaped<1, 4, true>(text, size, s); break;
    case 21: found = ScanShaped<2, 1, false>(text, size, s); break;
    case 121: found = ScanShaped<2, 1, true>(text, size, s); break;
    case 22: found = ScanShaped<2, 2, false>(text, size, s); break;
    case 122: found = ScanShaped<2, 2, true>(text, size, s); break;
    case 24: found = ScanShaped<2, 4, false>(text, size, s); break;
    case 124: found = ScanShaped<2, 4, true>(text, size, s); break;
    case 31: found = ScanShaped<3, 1, false>(text, size, s); break;
    case 131: found = ScanShaped<3, 1, true>(text, size, s); break;
    case 32: found = ScanShaped<3, 2, false>(text, size, s); break;
    case 132: found = ScanShaped<3, 2, true>(text, size, s); break;
    case 41: found = ScanShaped<4, 1, false>(text, size, s); break;
    case 141: found = ScanShaped<4, 1, true>(text, size, s); break;
    case 42: found = ScanShaped<4, 2, false>(text, size, s); break;
    case 142: found = ScanShaped<4, 2, true>(text, size, s); break;
    default: break;
    }
    if (found < size)
        return found;
    __m128i x[2 * kMaxGroups];
    const Broadcast* const broadcasts = broadcasts_.data();
    for (; size >= reach && s <= size - reach; s += 16) {
        for (std::size_t o = 0; o < offsets_.size(); ++o)
            x[o] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + static_cast<std::ptrdiff_t>(s) + offsets_[o]));
        __m128i any = _mm_setzero_si128();
        const Broadcast* b = broadcasts;
        for (const Code& code : codes_) {
            const __m128i x1 = _mm_or_si128(x[code.offset1], b->fold);
            __m128i v1 = _mm_cmpeq_epi8(x1, b->want);
            ++b;
            for (unsigned c = 1; c < code.count1; ++c, ++b)
                v1 = _mm_or_si128(v1, _mm_cmpeq_epi8(x1, b->want));
            const __m128i x2 = _mm_or_si128(x[code.offset2], b->fold);
            __m128i v2 = _mm_cmpeq_epi8(x2, b->want);
            ++b;
            for (unsigned c = 1; c < code.count2; ++c, ++b)
                v2 = _mm_or_si128(v2, _mm_cmpeq_epi8(x2, b->want));
            any = _mm_or_si128(any, _mm_and_si128(v1, v2));
        }
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(any)); bits != 0)
            if (const std::size_t w = Report(text, size, bits, s); w < size)
                return w;
    }
#endif
    // A string stands whole in the text, and its group's terms read bytes inside it: no place
    // from size - lastReach_ on holds one.
    for (; s + lastReach_ < size; ++s)
        if (HoldsAt(text, size, s))
            return s;
    return size;
}

namespace {

// Bounds of a chain: beyond them the automaton serves as well.
constexpr std::size_t kMaxChainParts = 64;
constexpr std::size_t kMaxChainAlternatives = 16;
constexpr std::size_t kMaxChainStringBytes = 32;

// The bytes of a leaf of one character, as the automaton moves on them: a single byte outside
// the lead-byte set (never 0), or a lead byte with any trail byte. False for anything else.
bool LeafBytes(const TRENode& leaf, std::string& out)
{
    if (leaf.Low != leaf.High)
        return false;
    if (leaf.Low <= 0xFF) {
        const auto b = static_cast<unsigned char>(leaf.Low);
        if (b == 0 || win::IsDBCSLeadByte(b))
            return false;
        out += static_cast<char>(b);
        return true;
    }
    if (leaf.Low > 0xFFFF || !win::IsDBCSLeadByte(static_cast<unsigned char>(leaf.Low >> 8)))
        return false;
    out += static_cast<char>(leaf.Low >> 8);
    out += static_cast<char>(leaf.Low & 0xFF);
    return true;
}

// The parts of a concatenation in order, empty parts left out; false when nested too deep.
bool ChainParts(const TRENode* node, std::vector<const TRENode*>& parts, int depth)
{
    if (depth > kMaxDepth || !node)
        return false;
    if (node->Kind == TRENodeKind::Concat)
        return ChainParts(node->Left, parts, depth + 1) && ChainParts(node->Right, parts, depth + 1);
    if (node->Kind != TRENodeKind::Empty)
        parts.push_back(node);
    return true;
}

// The fixed string a node spells: a leaf, or a concatenation of leaves.
bool FixedString(const TRENode* node, std::string& out)
{
    std::vector<const TRENode*> leaves;
    if (!ChainParts(node, leaves, 0) || leaves.empty())
        return false;
    for (const TRENode* leaf : leaves)
        if (leaf->Kind != TRENodeKind::Leaf || !LeafBytes(*leaf, out) || out.size() > kMaxChainStringBytes)
            return false;
    return true;
}

// The strings of one part: a fixed string, or an alternation of fixed strings.
bool PartStrings(const TRENode* node, std::vector<std::string>& out)
{
    std::vector<const TRENode*> alternatives;
    for (; node && node->Kind == TRENodeKind::Union; node = node->Left) {
        alternatives.push_back(node->Right);
        if (alternatives.size() > kMaxChainAlternatives)
            return false;
    }
    alternatives.push_back(node);
    for (const TRENode* alternative : alternatives) {
        std::string s;
        if (!FixedString(alternative, s))
            return false;
        out.push_back(std::move(s));
    }
    SortUnique(out);
    // Sorted, a string that begins another stands right before one that it begins.
    for (std::size_t i = 1; i < out.size(); ++i)
        if (out[i].starts_with(out[i - 1]))
            return false;
    return true;
}

} // namespace

std::unique_ptr<TRE_LiteralChain> TRE_LiteralChain::Build(const TRENode* root)
{
    std::vector<const TRENode*> parts;
    if (!ChainParts(root, parts, 0) || parts.empty() || parts.size() > kMaxChainParts)
        return nullptr;
    std::unique_ptr<TRE_LiteralChain> chain(new TRE_LiteralChain);
    for (const TRENode* part : parts) {
        std::vector<std::string> strings;
        if (!PartStrings(part, strings))
            return nullptr;
        const auto first = static_cast<uint16_t>(chain->alternatives_.size());
        for (const std::string& s : strings) {
            chain->alternatives_.push_back({static_cast<uint16_t>(chain->bytes_.size()), static_cast<uint8_t>(s.size()),
                                            static_cast<unsigned char>(s[0])});
            chain->bytes_ += s;
        }
        chain->parts_.push_back({first, static_cast<uint16_t>(chain->alternatives_.size())});
    }
    return chain;
}

} // namespace orrelin
