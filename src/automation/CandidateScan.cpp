#include "automation/CandidateScan.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace orrelin {

bool HasWideScan() noexcept
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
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

} // namespace

ORRELIN_WIDE_TARGET int64_t ScanWide(const T_AnchorTest& test, const char* text, int64_t from, int64_t last) noexcept
{
    for (; from + 63 <= last; from += 64) {
        if (const uint64_t bits = Candidates64(test, text + from); bits != 0)
            return from + __builtin_ctzll(bits);
    }
    // The last windows: one step ending at `last`, its windows before `from` masked off.
    if (from <= last) {
        const int64_t start = last - 63;
        if (const uint64_t bits = Candidates64(test, text + start) & (~uint64_t{0} << (from - start)); bits != 0)
            return start + __builtin_ctzll(bits);
    }
    return -1;
}

#undef ORRELIN_WIDE_TARGET

} // namespace orrelin

#else

namespace orrelin {

bool HasWideScan() noexcept { return false; }

int64_t ScanWide(const T_AnchorTest&, const char*, int64_t, int64_t) noexcept { return -1; }

} // namespace orrelin

#endif
