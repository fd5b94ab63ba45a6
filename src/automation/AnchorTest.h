#pragma once
// The byte test the fast scans of the search engines run over many windows at once: a window
// starting at `w` is a candidate when the bytes at two fixed offsets in it (three for a plain
// pattern) agree with the wanted bytes, bit 5 ignored where a mask says a letter may be of either
// case. With SSE2 one call tests 16 consecutive windows.

#include <cstddef>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrelin {

#if defined(__SSE2__)
// Byte k all ones where x[k], with the bits of `mask` set, equals `want`.
inline __m128i MaskedEqual16(__m128i x, __m128i mask, __m128i want)
{
    return _mm_cmpeq_epi8(_mm_or_si128(x, mask), want);
}
#endif

struct T_AnchorTest {
    T_AnchorTest(ptrdiff_t offset1, char byte1, char mask1, ptrdiff_t offset2, char byte2, char mask2)
        : T_AnchorTest(offset1, byte1, mask1, offset2, byte2, mask2, offset2, byte2, mask2)
    {
    }
    T_AnchorTest(ptrdiff_t offset1, char byte1, char mask1, ptrdiff_t offset2, char byte2, char mask2,
                 ptrdiff_t offset3, char byte3, char mask3)
        : a1(offset1), a2(offset2), a3(offset3), want1(static_cast<char>(byte1 | mask1)),
          want2(static_cast<char>(byte2 | mask2)), want3(static_cast<char>(byte3 | mask3)), mask1(mask1), mask2(mask2),
          mask3(mask3)
    {
    }
    // The bytes at three offsets of a pattern whose folding letters are upper case in `folded`
    // and marked with 0x20 in `foldMask`.
    T_AnchorTest(const std::string& folded, const std::string& foldMask, size_t anchor1, size_t anchor2, size_t anchor3)
        : T_AnchorTest(static_cast<ptrdiff_t>(anchor1), folded[anchor1], foldMask[anchor1],
                       static_cast<ptrdiff_t>(anchor2), folded[anchor2], foldMask[anchor2],
                       static_cast<ptrdiff_t>(anchor3), folded[anchor3], foldMask[anchor3])
    {
    }

    bool At(const char* w) const { return (w[a1] | mask1) == want1 && Second(w); }
    // The tests other than the first.
    bool Second(const char* w) const { return (w[a2] | mask2) == want2 && (w[a3] | mask3) == want3; }

#if defined(__SSE2__)
    // Bit k set: the window starting at w + k is a candidate (k = 0 .. 15).
    unsigned Bits16(const char* w) const
    {
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + a1));
        const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + a2));
        const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + a3));
        const __m128i both = _mm_and_si128(MaskedEqual16(x1, m1, w1), MaskedEqual16(x2, m2, w2));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(both, MaskedEqual16(x3, m3, w3))));
    }
#endif

    ptrdiff_t a1, a2, a3;
    char want1, want2, want3, mask1, mask2, mask3;
#if defined(__SSE2__)
    __m128i w1 = _mm_set1_epi8(want1), w2 = _mm_set1_epi8(want2), w3 = _mm_set1_epi8(want3);
    __m128i m1 = _mm_set1_epi8(mask1), m2 = _mm_set1_epi8(mask2), m3 = _mm_set1_epi8(mask3);
#endif
};

} // namespace orrelin
