#include "automation/CandidateScan.h"

#include <cstdlib>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace orrelin {

bool CanScanWide() noexcept
{
    static const bool can = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return can;
}

bool HasWideScan() noexcept
{
    static const bool has = CanScanWide() && !std::getenv("ORRELIN_PORTABLE_PATHS");
    return has;
}

namespace {

#define ORRELIN_WIDE_TARGET __attribute__((target("avx512f,avx512bw,bmi")))

// Bit k set where window w + k holds `want` at `offset`, bit 5 ignored where `mask` has it.
ORRELIN_WIDE_TARGET inline uint64_t Matches64(const char* w, ptrdiff_t offset, char mask, char want) noexcept
{
    const __m512i x = _mm512_loadu_si512(w + offset);
    return _mm512_cmpeq_epi8_mask(_mm512_or_si512(x, _mm512_set1_epi8(mask)), _mm512_set1_epi8(want));
}

// Bit k set where window w + k passes all three tests.
ORRELIN_WIDE_TARGET inline uint64_t Candidates64(const T_AnchorTest& test, const char* w) noexcept
{
    return Matches64(w, test.a1, test.mask1, test.want1) & Matches64(w, test.a2, test.mask2, test.want2) &
           Matches64(w, test.a3, test.mask3, test.want3);
}

// The steps of both scans over [from, last], which holds at least 64 windows: `candidates(w)` has
// bit k set where window w + k is a candidate, `first(start, bits)` gives the window of `bits`
// that the scan reports, or -1 to go on. The last step ends at `last`, its windows before `from`
// masked off.
template <typename Candidates, typename First>
ORRELIN_WIDE_TARGET inline int64_t ScanSteps(const char* text, int64_t from, int64_t last, Candidates candidates,
                                             First first) noexcept
{
    for (; from + 63 <= last; from += 64)
        if (const uint64_t bits = candidates(text + from); bits != 0)
            if (const int64_t w = first(from, bits); w >= 0)
                return w;
    if (from <= last) {
        const int64_t start = last - 63;
        if (const uint64_t bits = candidates(text + start) & (~uint64_t{0} << (from - start)); bits != 0)
            return first(start, bits);
    }
    return -1;
}

} // namespace

ORRELIN_WIDE_TARGET int64_t ScanWide(const T_AnchorTest& test, const char* text, int64_t from, int64_t last) noexcept
{
    return ScanSteps(
        text, from, last, [&](const char* w) ORRELIN_WIDE_TARGET { return Candidates64(test, w); },
        [](int64_t start, uint64_t bits) -> int64_t { return start + __builtin_ctzll(bits); });
}

namespace {

// The strings of a T_WideStrings as the scan compares them: each string's bytes, and a mask of
// its length; the term's bytes.
struct T_Wanted {
    int count = 0;
    __m512i bytes[T_WideStrings::kMax];
    __mmask64 length[T_WideStrings::kMax];
    int termCount = 0;
    __m512i term[T_WideStrings::kMaxTermBytes];
};

// Bit k set where window w + k holds one of the term's bytes at its offset.
ORRELIN_WIDE_TARGET inline uint64_t TermMatches(const T_Wanted& wanted, const char* w, ptrdiff_t offset) noexcept
{
    const __m512i x = _mm512_loadu_si512(w + offset);
    uint64_t bits = _mm512_cmpeq_epi8_mask(x, wanted.term[0]);
    for (int k = 1; k < wanted.termCount; ++k)
        bits |= _mm512_cmpeq_epi8_mask(x, wanted.term[k]);
    return bits;
}

// Whether one of the strings stands at its offset from window `w`, whole inside the text. A
// masked load reads none of the bytes its mask leaves out, so only the string's own bytes need
// to lie inside the text.
ORRELIN_WIDE_TARGET inline bool Holds(const T_Wanted& wanted, const T_WideStrings& strings, const char* text,
                                      int64_t size, int64_t w) noexcept
{
    for (int k = 0; k < wanted.count; ++k) {
        const int64_t at = w + strings.offsets[k];
        if (at >= 0 && strings.lengths[k] <= size - at &&
            _mm512_mask_cmpneq_epi8_mask(wanted.length[k], _mm512_maskz_loadu_epi8(wanted.length[k], text + at),
                                         wanted.bytes[k]) == 0)
            return true;
    }
    return false;
}

} // namespace

ORRELIN_WIDE_TARGET int64_t ScanWideFor(const T_AnchorTest& test, const T_WideStrings& strings, const char* text,
                                        int64_t size, int64_t from, int64_t last) noexcept
{
    // Copies, so that the loop keeps them in registers.
    const T_AnchorTest t = test;
    T_Wanted wanted;
    wanted.count = strings.count;
    for (int k = 0; k < strings.count; ++k) {
        wanted.bytes[k] = _mm512_load_si512(strings.bytes[k]);
        wanted.length[k] = strings.lengths[k] == 64 ? ~__mmask64{0} : (__mmask64{1} << strings.lengths[k]) - 1;
    }
    wanted.termCount = strings.termCount;
    for (int k = 0; k < strings.termCount; ++k)
        wanted.term[k] = _mm512_set1_epi8(strings.termBytes[k]);
    const ptrdiff_t termOffset = strings.termOffset;
    return ScanSteps(
        text, from, last,
        [&](const char* w) ORRELIN_WIDE_TARGET {
            const uint64_t bits = Candidates64(t, w);
            return wanted.termCount == 0 ? bits : bits & TermMatches(wanted, w, termOffset);
        },
        // The first candidate of the step where a string stands.
        [&](int64_t start, uint64_t bits) ORRELIN_WIDE_TARGET -> int64_t {
            for (; bits != 0; bits &= bits - 1)
                if (const int64_t w = start + __builtin_ctzll(bits); Holds(wanted, strings, text, size, w))
                    return w;
            return -1;
        });
}

#undef ORRELIN_WIDE_TARGET

} // namespace orrelin

#else

namespace orrelin {

bool CanScanWide() noexcept { return false; }

bool HasWideScan() noexcept { return false; }

int64_t ScanWide(const T_AnchorTest&, const char*, int64_t, int64_t) noexcept { return -1; }

int64_t ScanWideFor(const T_AnchorTest&, const T_WideStrings&, const char*, int64_t, int64_t, int64_t) noexcept
{
    return -1;
}

} // namespace orrelin

#endif
