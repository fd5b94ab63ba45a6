#include "automation/Grep.h"

#include "automation/CandidateScan.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orrelin {

using Pos = T_Grep::Pos;

namespace {

inline unsigned char ByteAt(std::string_view text, Pos i)
{
    return static_cast<unsigned char>(text[static_cast<size_t>(i)]);
}

inline bool IsLead(unsigned char b) { return win::IsDBCSLeadByte(b); }

using win::IsAsciiLetter;

inline bool IsWordByte(unsigned char b) { return IsAsciiLetter(b) || (b >= '0' && b <= '9') || b == '_'; }

inline T_Grep::TCharClass SingleByteClass(unsigned char b)
{
    return IsWordByte(b) ? T_Grep::kWordChar : T_Grep::kOtherByte;
}

// How often a byte turns up in the notes this program holds (mixed Japanese and ASCII text in
// code page 932), on a rough scale: the fast scan tests the pattern's rarest bytes first, so that
// few windows need a full comparison. Lead bytes of kana and symbols are among the most common.
int Frequency(unsigned char b)
{
    if (b >= 'A' && b <= 'Z')
        b = static_cast<unsigned char>(b | 0x20);
    if (b == ' ' || b == 0x81 || b == 0x82 || b == 0x83)
        return 250;
    if (b == '\r' || b == '\n')
        return 220;
    if (b != 0 && std::strchr("etaoinsrhl", b))
        return 200;
    if (b >= 'a' && b <= 'z')
        return 150;
    if ((b >= 0x88 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA))
        return 140;  // lead bytes of the common kanji
    if (b >= '0' && b <= '9')
        return 120;
    if (b >= 0x21 && b <= 0x7E)
        return 90;
    if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD)
        return 10;
    return 60;
}

} // namespace

// Character starts of one text, decided from places known to start a character: the first byte,
// and every byte after one outside the lead-byte set (such a byte always ends a character, as a
// single byte or as a trail byte). From such a place on, bytes in the lead-byte set pair up as
// lead and trail, so the parity of the run in front of a position tells its role. The longest run
// looked at is remembered, so that a search in either direction reads each byte at most once.
class T_CharStarts {
public:
    explicit T_CharStarts(std::string_view text) : text_(text) {}

    // The start of the character that holds the byte at `p`.
    Pos StartOf(Pos p)
    {
        Pos q;
        if (p >= runStart_ && p <= runEnd_) {
            q = runStart_;
        } else {
            q = RunStart(p);
            runStart_ = q;
            runEnd_ = p;
        }
        return (p - q) % 2 == 0 ? p : p - 1;
    }
    bool IsStart(Pos p) { return StartOf(p) == p; }

private:
    // A place that starts a character, with only lead-set bytes from it up to `p`: after the
    // last byte before `p` outside the set, or the remembered run's start where the bytes reach
    // that run. Sixteen bytes a step: in Japanese text the run is a few bytes long at random, and
    // a loop of a byte a step mispredicts its end.
    Pos RunStart(Pos p) const
    {
        Pos q = p;
#if defined(__SSE2__)
        for (; q >= 16; q -= 16) {
            const unsigned other = ~LeadBits16(text_.data() + q - 16) & 0xFFFFu;  // bit k: byte q-16+k
            if (runEnd_ > q - 16 && runEnd_ <= q && (other >> (runEnd_ - (q - 16))) == 0)
                return runStart_;
            if (other != 0)
                return q - 16 + (32 - __builtin_clz(other));
        }
#endif
        for (; q > 0 && IsLead(ByteAt(text_, q - 1)); --q)
            if (q == runEnd_)
                return runStart_;
        return q;
    }

#if defined(__SSE2__)
    // Bit k set where byte k at `p` is in the lead-byte set (0x81-0x9F, 0xE0-0xFC).
    static unsigned LeadBits16(const char* p)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // x in [lo, hi] as one signed compare: x - lo + 0x80 below hi - lo + 1 - 0x80.
        const auto in = [&x](int lo, int hi) {
            return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - lo))),
                                  _mm_set1_epi8(static_cast<char>(hi - lo + 1 - 0x80)));
        };
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(in(0x81, 0x9F), in(0xE0, 0xFC))));
    }
#endif

    std::string_view text_;
    // The bytes from runStart_ up to runEnd_ are all in the lead-byte set, and runStart_ starts a
    // character.
    Pos runStart_ = 0;
    Pos runEnd_ = 0;
};

T_Grep::TCharClass T_Grep::CharClass(unsigned code) noexcept
{
    if (code < 0x100)
        return SingleByteClass(static_cast<unsigned char>(code));
    if (code >= 0x829F && code <= 0x82FC)
        return kHiragana;
    if (code >= 0x8340 && code <= 0x839E)
        return kKatakana;
    if (code >= 0x8141 && code <= 0x81FC)
        return kSymbolRow;
    return kOtherDouble;
}

void T_Grep::SetPattern(std::string_view pattern)
{
    pattern_ = pattern;
    Prepare();
}

void T_Grep::SetCaseSensitive(bool value)
{
    caseSensitive_ = value;
    Prepare();
}

void T_Grep::Prepare()
{
    const size_t n = pattern_.size();
    folded_ = pattern_;
    foldMask_.assign(n, '\0');
    endsInLoneLead_ = false;
    size_t lastStart = 0;
    for (size_t j = 0; j < n;) {
        const auto b = static_cast<unsigned char>(pattern_[j]);
        lastStart = j;
        if (IsLead(b)) {
            if (j + 1 == n)
                endsInLoneLead_ = true;
            j += 2;
            continue;
        }
        if (!caseSensitive_ && IsAsciiLetter(b)) {
            folded_[j] = static_cast<char>(b & 0xDF);
            foldMask_[j] = 0x20;
        }
        ++j;
    }
    if (n == 0) {
        firstClass_ = lastClass_ = kOtherByte;
        scan_.reset();
        return;
    }

    auto classAt = [&](size_t j) {
        const auto b = static_cast<unsigned char>(pattern_[j]);
        if (IsLead(b))  // a lone lead byte at the end reads as a double-byte code, as in a text
            return CharClass(b << 8 | (j + 1 < n ? static_cast<unsigned char>(pattern_[j + 1]) : 0u));
        return SingleByteClass(b);
    };
    // The first character is judged by the alphanumeric test alone, which does not take "_": a
    // pattern starting with "_" is a whole word after a letter ("_a" in "x_a") and not after a
    // blank.
    const auto first = static_cast<unsigned char>(pattern_[0]);
    firstClass_ = first == '_' ? kOtherByte : classAt(0);
    lastClass_ = classAt(lastStart);

    // A letter that folds stands for two byte values, and the scan cannot hand it to memchr: it
    // is taken as rarer only when it is clearly so.
    auto frequency = [&](size_t j) {
        return Frequency(static_cast<unsigned char>(pattern_[j])) + (foldMask_[j] != 0 ? 50 : 0);
    };
    size_t anchor1 = 0;
    for (size_t j = 1; j < n; ++j)
        if (frequency(j) < frequency(anchor1))
            anchor1 = j;
    size_t anchor2 = anchor1;
    for (size_t j = 0; j < n; ++j)
        if (j != anchor1 && (anchor2 == anchor1 || frequency(j) < frequency(anchor2)))
            anchor2 = j;
    // The rarest bytes often stand in one common word: the third test takes the byte farthest
    // from both, which a text holding that word elsewhere seldom matches as well.
    auto distance = [&](size_t j) {
        const auto from = [j](size_t a) { return j > a ? j - a : a - j; };
        return std::min(from(anchor1), from(anchor2));
    };
    size_t anchor3 = anchor2;
    for (size_t j = 0; j < n; ++j)
        if (distance(j) > distance(anchor3) || (distance(j) == distance(anchor3) && distance(j) > 0 &&
                                                  frequency(j) < frequency(anchor3)))
            anchor3 = j;
    scan_.emplace(T_AnchorTest(folded_, foldMask_, anchor1, anchor2, anchor3));
}

namespace {

template <typename T>
T Load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bytes at `p` equal the prepared pattern, bit 5 ignored where the mask says the pattern
// holds a folding letter (the mask is all zero for a search with case). Eight bytes a step, the
// last step overlapping the one before: a call of memcmp per hit costs more in a text full of
// hits. Four bytes at each end for a pattern of four to seven bytes.
[[gnu::always_inline]] inline bool EqualsAt(const char* p, const std::string& folded, const std::string& foldMask)
{
    const size_t n = folded.size();
    const char* f = folded.data();
    const char* m = foldMask.data();
    auto same = [&]<typename T>(T, size_t j) { return (Load<T>(p + j) & ~Load<T>(m + j)) == Load<T>(f + j); };
    if (n < 4) {
        for (size_t j = 0; j < n; ++j)
            if ((p[j] & ~m[j]) != f[j])
                return false;
        return true;
    }
    if (n < 8)
        return same(uint32_t{}, 0) && same(uint32_t{}, n - 4);
    for (size_t j = 0; j + 8 < n; j += 8)
        if (!same(uint64_t{}, j))
            return false;
    return same(uint64_t{}, n - 8);
}

} // namespace

// In line in both searches: a text full of hits runs it once per hit.
[[gnu::always_inline]] inline bool T_Grep::IsHitAt(std::string_view text, Pos s, T_CharStarts& starts) const
{
    if (!starts.IsStart(s))
        return false;
    // The bytes compared equal and fold only in single-byte characters, so text and pattern
    // split into the same characters; only a pattern ending in a lone lead byte could end inside
    // a double-byte character of the text.
    if (endsInLoneLead_ && s + Len() != static_cast<Pos>(text.size()))
        return false;
    // The whole-word test applies to patterns of two bytes or more: a one-byte pattern is found
    // wherever its character stands.
    return !WholeWord || Len() < 2 || IsWholeWordAt(text, s, starts);
}

bool T_Grep::IsWholeWordAt(std::string_view text, Pos s, T_CharStarts& starts) const
{
    if (s > 0) {
        const Pos before = starts.StartOf(s - 1);
        const TCharClass cls = before == s - 2 ? CharClass(ByteAt(text, s - 2) << 8 | ByteAt(text, s - 1))
                                               : SingleByteClass(ByteAt(text, s - 1));
        if (cls == firstClass_)
            return false;
    }
    const Pos e = s + Len();
    const Pos size = static_cast<Pos>(text.size());
    TCharClass after = kOtherByte;  // the end of the text
    if (e < size) {
        const unsigned char b = ByteAt(text, e);
        after = IsLead(b) ? CharClass(b << 8 | (e + 1 < size ? ByteAt(text, e + 1) : 0u)) : SingleByteClass(b);
    }
    return after != lastClass_;
}

// Both searches compare the whole pattern only at the candidates of the anchor scan, and look at
// character roles only where the pattern stands.

Pos T_Grep::FindForward(std::string_view text, Pos from, Pos to) const
{
    const Pos n = Len();
    const Pos size = static_cast<Pos>(text.size());
    if (n == 0)
        return -1;
    if (from < 0)
        from = 0;
    if (to > size)
        to = size;
    const Pos last = to - n;  // the last window start
    if (from > last)
        return -1;

    T_CharStarts starts(text);
    const char* base = text.data();
    for (Pos s = from; (s = scan_->Next(base, s, last)) >= 0; ++s)
        if (EqualsAt(base + s, folded_, foldMask_) && IsHitAt(text, s, starts))
            return s;
    return -1;
}

Pos T_Grep::FindBackward(std::string_view text, Pos from) const
{
    const Pos n = Len();
    const Pos size = static_cast<Pos>(text.size());
    if (n == 0 || size == 0)
        return -1;
    if (from >= size)
        from = size - 1;
    const Pos first = from - n + 1;  // the first window start to try
    if (first < 0)
        return -1;

    T_CharStarts starts(text);
    const char* base = text.data();
    for (Pos s = first; (s = scan_->Previous(base, s)) >= 0; --s)
        if (EqualsAt(base + s, folded_, foldMask_) && IsHitAt(text, s, starts))
            return s;
    return -1;
}

} // namespace orrelin
