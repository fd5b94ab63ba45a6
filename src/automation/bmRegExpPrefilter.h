#pragma once
// A literal prefilter for the matcher. Many patterns, and every fuzzy pattern once its words are
// expanded, require one of a few fixed byte strings in each match, a bounded number of bytes
// after the match's start. The prefilter finds those strings with a vectorised scan for two rare
// bytes of each, so that the automaton runs only near a place where a match can be.
//
// It tells where a match may start, nothing more: the matcher still runs the automaton from
// character boundaries it has worked out itself.

#include "automation/AnchorTest.h"
#include "automation/CandidateScan.h"
#include "automation/bmRegExp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrelin {

class TRE_Prefilter {
public:
    // The prefilter of a parsed pattern, or nullptr when no set of strings that every match must
    // hold is both small enough to scan for and rare enough to pay off (the automaton alone is
    // then as fast).
    static std::unique_ptr<TRE_Prefilter> Build(const TRENode* root);

    // The strings one of which every match holds, starting at most MaxBefore() bytes after the
    // match's start.
    const std::vector<std::string>& Strings() const { return strings_; }
    std::size_t MaxBefore() const { return maxBefore_; }

    // The scan reports a place for each string it finds: the string starts at most MaxShift()
    // bytes before it (the strings are aligned at their ends, so a shorter one starts later
    // than a longer one would). Find gives the first place at or after `from` where one of the
    // strings stands whole in the text, or `size` when there is none.
    std::size_t MaxShift() const { return maxShift_; }
    std::size_t Find(const unsigned char* text, std::size_t size, std::size_t from) const;

private:
    TRE_Prefilter() = default;
    bool HoldsAt(const unsigned char* text, std::size_t size, std::size_t place) const;

    // A set of bytes at one offset from a place: the bytes that, with the bits of `fold` set,
    // equal one of `wants`.
    struct Term {
        uint8_t offset = 0;  // index into offsets_
        unsigned char fold = 0;
        std::vector<unsigned char> wants;
        uint64_t accepts[4] = {};  // the bytes of `wants` as a set, for At
        bool At(const unsigned char* p) const
        {
            const auto b = static_cast<unsigned char>(*p | fold);
            return (accepts[b >> 6] >> (b & 63)) & 1;
        }
    };
    // A candidate where both terms hold; then one of `strings` may stand there.
    struct Group {
        Term first, second;
        std::vector<uint16_t> strings;
    };

    std::vector<std::string> strings_;
    std::vector<std::size_t> shift_;  // per string: MaxShift() less how far before the place it starts
    std::size_t maxBefore_ = 0;
    std::size_t maxShift_ = 0;
    std::vector<Group> groups_;
    std::vector<std::ptrdiff_t> offsets_;  // the distinct offsets from a place the terms read
    std::ptrdiff_t minOffset_ = 0;
    std::ptrdiff_t maxOffset_ = 0;
    // The least, over the groups, of the highest offset a group's terms read (at least 0).
    std::size_t lastReach_ = 0;
    // The scan's own copy of the groups, compact: per group the indices of its two offsets and
    // the number of comparisons of each term; the comparisons follow in that order.
    struct Code {
        uint8_t offset1, offset2, count1, count2;
    };
    std::vector<Code> codes_;
#if defined(__SSE2__)
    struct Broadcast {
        __m128i want, fold;
    };
    std::vector<Broadcast> broadcasts_;
    // For the unrolled scan of G groups of K comparisons per term (shape_ = G * 10 + K, plus 100
    // when a term folds letters; 0: none): per term its offset, and its K comparisons.
    int shape_ = 0;
    std::vector<std::ptrdiff_t> shapedOffsets_;
    std::vector<Broadcast> shaped_;
    template <int G, int K, bool Fold>
    std::size_t ScanShaped(const unsigned char* text, std::size_t size, std::size_t& s) const;
    // The first place of `bits` (set for the places at + 0 .. 15) where a string stands, or size.
    std::size_t Report(const unsigned char* text, std::size_t size, unsigned bits, std::size_t at) const;
#endif
    // One group of one byte at each offset: the two-byte test of the plain search serves.
    std::optional<T_AnchorTest> single_;
    // Its strings, for the wide scan that compares them at its candidates; null without that
    // scan, or with more strings than it takes.
    std::unique_ptr<T_WideStrings> wideStrings_;
    // Sets the wide scan's further test for the group's strings, where one pays.
    void AddWideTerm(T_WideStrings& wide, const Group& g);
};

// A pattern that is a chain of parts, each an alternation of a few fixed strings, no string of a
// part the beginning of another of the same part (as a fuzzy word becomes: one alternation of
// the forms of each character). At any place at most one string of such a pattern stands in a
// text, so its longest match there is found by comparing the parts' strings in turn, with no
// automaton run.
class TRE_LiteralChain {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The chain of a parsed pattern, or nullptr when the pattern is not one.
    static std::unique_ptr<TRE_LiteralChain> Build(const TRENode* root);

    // The end of the match that starts at `pos`, or kNone.
    std::size_t EndAt(const unsigned char* text, std::size_t size, std::size_t pos) const
    {
        for (const Part& part : parts_) {
            if (pos >= size)
                return kNone;
            const unsigned char b = text[pos];
            const Alternative* alt = alternatives_.data() + part.first;
            const Alternative* const last = alternatives_.data() + part.last;
            // The first byte picks the alternatives worth comparing; at most one of them fits.
            while (alt < last && (alt->first != b || alt->length > size - pos ||
                                  !SameBytes(text + pos + 1, bytes_.data() + alt->offset + 1, alt->length - 1u)))
                ++alt;
            if (alt == last)
                return kNone;
            pos += alt->length;
        }
        return pos;
    }

    // The strings are short: a loop beats a call of memcmp.
    static bool SameBytes(const unsigned char* text, const char* bytes, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            if (text[i] != static_cast<unsigned char>(bytes[i]))
                return false;
        return true;
    }

private:
    TRE_LiteralChain() = default;
    struct Alternative {
        uint16_t offset;
        uint8_t length;
        unsigned char first;
    };
    struct Part {
        uint16_t first, last;  // its alternatives
    };
    std::string bytes_;
    std::vector<Alternative> alternatives_;
    std::vector<Part> parts_;
};

} // namespace orrelin
