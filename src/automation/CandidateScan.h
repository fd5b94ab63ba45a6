#pragma once
// Where a plain pattern can stand in a text: the window starts that pass the pattern's anchor
// test (two of its bytes at their offsets). When the rarer anchor byte has one value, the C
// library's memchr and memrchr look for it, many bytes a step at memory speed, and only the
// places found are tested for the second anchor. A letter that folds case has two values, which
// memchr cannot look for at once: then 16 windows at a time are tested for all anchors, or 64
// where the processor has 512-bit byte instructions.
//
// It says where a hit may start, nothing more: the caller compares the whole pattern and judges
// character boundaries at the candidates alone.

#include "automation/AnchorTest.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orrelin {

// Whether this processor can run ScanWide and ScanWideFor.
bool CanScanWide() noexcept;
// Whether the scans take them: the processor can, and ORRELIN_PORTABLE_PATHS is not set in the
// environment (which makes a run take the narrow paths, so that a machine with the wide
// instructions tests the others too).
bool HasWideScan() noexcept;
// The first window start in [from, last] that passes `test`, 64 windows a step, or -1; the
// windows' bytes at the anchor offsets lie inside the text. Only where CanScanWide().
int64_t ScanWide(const T_AnchorTest& test, const char* text, int64_t from, int64_t last) noexcept;

// A few strings one of which a candidate must hold, each at its own offset from the window's
// start, for the scan that compares them itself; and a further test of every window, for a byte
// that the strings hold at one offset, so that fewer windows come to be compared.
struct T_WideStrings {
    static constexpr int kMax = 8;
    static constexpr std::size_t kMaxLength = 64;
    static constexpr int kMaxTermBytes = 4;

    // False, and nothing added, when the set is full or the string empty or too long.
    bool Add(ptrdiff_t offset, std::string_view s)
    {
        if (count == kMax || s.empty() || s.size() > kMaxLength)
            return false;
        offsets[count] = offset;
        lengths[count] = static_cast<int64_t>(s.size());
        std::memcpy(bytes[count], s.data(), s.size());
        ++count;
        return true;
    }

    // False, and no test set, for more bytes than the test takes.
    bool SetTerm(ptrdiff_t offset, std::string_view values)
    {
        if (values.empty() || values.size() > static_cast<std::size_t>(kMaxTermBytes))
            return false;
        termOffset = offset;
        termCount = static_cast<int>(values.size());
        std::memcpy(termBytes, values.data(), values.size());
        return true;
    }

    int count = 0;
    ptrdiff_t offsets[kMax] = {};
    int64_t lengths[kMax] = {};
    alignas(64) char bytes[kMax][kMaxLength] = {};
    // The window's byte at termOffset is one of termBytes; no test without any.
    ptrdiff_t termOffset = 0;
    int termCount = 0;
    char termBytes[kMaxTermBytes] = {};
};

// The first window start in [from, last] that passes `test` and the strings' term, and where one
// of `strings` (at least one) stands whole inside text[0, size), 64 windows a step, or -1. As for
// ScanWide, the range holds at least 64 windows and their bytes at the anchor offsets and the
// term's offset lie inside the text. Only where CanScanWide(). A text full of candidates that
// fail pays no call and no new step per candidate.
int64_t ScanWideFor(const T_AnchorTest& test, const T_WideStrings& strings, const char* text, int64_t size,
                    int64_t from, int64_t last) noexcept;

class T_CandidateScan {
public:
    using Pos = int64_t;

    explicit T_CandidateScan(const T_AnchorTest& anchors) : T_CandidateScan(anchors, HasWideScan()) {}
    // With `wide` false the scan keeps to the narrow paths; true only where CanScanWide().
    T_CandidateScan(const T_AnchorTest& anchors, bool wide) : test_(anchors), wide_(wide) {}

    // The first window start in [from, last] that passes the test, or -1. The windows' bytes at
    // the anchor offsets must lie inside the text.
    Pos Next(const char* text, Pos from, Pos last) const
    {
        if (test_.mask1 == 0) {
            while (from <= last) {
                const void* found = std::memchr(text + from + test_.a1, test_.want1, static_cast<size_t>(last - from + 1));
                if (found == nullptr)
                    return -1;
                const Pos w = static_cast<const char*>(found) - text - test_.a1;
                if (test_.Second(text + w))
                    return w;
                const bool paid = w - from >= kPayingStep;
                from = w + 1;
                if (!paid)
                    break;
            }
        }
        if (wide_ && last - from >= 63)
            return ScanWide(test_, text, from, last);
#if defined(__SSE2__)
        for (; from + 15 <= last; from += 16)
            if (const unsigned bits = test_.Bits16(text + from); bits != 0)
                return from + __builtin_ctz(bits);
#endif
        for (; from <= last; ++from)
            if (test_.At(text + from))
                return from;
        return -1;
    }

    // The last window start in [0, from] that passes the test, or -1.
    Pos Previous(const char* text, Pos from) const
    {
        if (test_.mask1 == 0) {
            while (from >= 0) {
                const void* found = memrchr(text + test_.a1, test_.want1, static_cast<size_t>(from + 1));
                if (found == nullptr)
                    return -1;
                const Pos w = static_cast<const char*>(found) - text - test_.a1;
                if (test_.Second(text + w))
                    return w;
                const bool paid = from - w >= kPayingStep;
                from = w - 1;
                if (!paid)
                    break;
            }
        }
#if defined(__SSE2__)
        for (; from >= 15; from -= 16)
            if (const unsigned bits = test_.Bits16(text + from - 15); bits != 0)
                return from - 15 + (31 - __builtin_clz(bits));
#endif
        for (; from >= 0; --from)
            if (test_.At(text + from))
                return from;
        return -1;
    }

private:
    // A call of memchr costs about as much as scanning this many bytes with both anchors: when
    // the rarer byte turns up more often than that without the second one, the rest of the call
    // tests both anchors instead.
    static constexpr Pos kPayingStep = 64;

    T_AnchorTest test_;
    bool wide_;
};

} // namespace orrelin
