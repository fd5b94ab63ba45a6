#include "myVCL/Jconv.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <cstring>
#include <optional>

namespace orrelin {
namespace {

using namespace win::literals;

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kSs2 = 0x8E;  // EUC-JP: a half-width katakana byte follows
constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;

constexpr bool In(unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

// The bytes a converter works on: up to `length` (all when negative) and never past a zero byte.
std::string_view Bounded(const char* src, int length)
{
    if (src == nullptr)
        return {};
    if (length < 0)
        return std::string_view(src);
    const auto* zero = static_cast<const char*>(std::memchr(src, 0, static_cast<size_t>(length)));
    return std::string_view(src, zero ? static_cast<size_t>(zero - src) : static_cast<size_t>(length));
}

std::string_view Bounded(std::string_view src)
{
    return src.substr(0, src.find('\0'));
}

// Byte access that reads a missing byte as the zero that ends a text.
struct Bytes {
    std::string_view s;
    size_t size() const { return s.size(); }
    unsigned operator[](size_t i) const { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; }
};

struct Pair {
    unsigned char first, second;
};

// JIS X 0208 code (both bytes 0x21 to 0x7E) to Shift_JIS.
std::optional<Pair> JisToSjisCode(unsigned j1, unsigned j2)
{
    if (!In(j1, 0x21, 0x7E) || !In(j2, 0x21, 0x7E))
        return std::nullopt;
    unsigned lead = ((j1 + 1) >> 1) + 0x70;
    if (lead > 0x9F)
        lead += 0x40;
    unsigned trail;
    if (j1 & 1) {
        trail = j2 + 0x1F;
        if (trail >= 0x7F)
            ++trail;  // 0x7F is no trail byte
    } else {
        trail = j2 + 0x7E;
    }
    return Pair{static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
}

// Shift_JIS double-byte code to JIS X 0208; nothing for codes outside it (user-defined and IBM
// rows with lead 0xF0 and above, broken pairs).
std::optional<Pair> SjisToJisCode(unsigned lead, unsigned trail)
{
    if (!win::IsDBCSLeadByte(static_cast<unsigned char>(lead))
        || !win::IsDBCSTrailByte(static_cast<unsigned char>(trail)))
        return std::nullopt;
    const unsigned oddRow = trail < 0x9F ? 1 : 0;
    const unsigned j1 = ((lead - (lead <= 0x9F ? 0x70 : 0xB0)) << 1) - oddRow;
    const unsigned j2 = trail - (oddRow ? (trail > 0x7F ? 0x20 : 0x1F) : 0x7E);
    if (!In(j1, 0x21, 0x7E) || !In(j2, 0x21, 0x7E))
        return std::nullopt;
    return Pair{static_cast<unsigned char>(j1), static_cast<unsigned char>(j2)};
}

// Full-width Shift_JIS codes of the half-width katakana 0xA1 to 0xDF (JIS X 0201 to JIS X 0208).
constexpr unsigned short kZenkakuKana[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // 。「」、・ヲァィ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // ゥェォャュョッー
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // アイウエオカキク
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // ケコサシスセソタ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // チツテトナニヌネ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // ノハヒフヘホマミ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // ムメモヤユヨラリ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // ルレロワン゛゜
};

struct Zenkaku {
    unsigned code;      // full-width Shift_JIS code
    bool markConsumed;  // the following (semi-)voiced mark was folded in
};

// A mark is folded in only where the result is one full-width character (ウ, カ to ト,
// ハ to ホ); anywhere else it stays and becomes a full-width mark of its own, so that
// neither a character is lost nor a wrong one made (ッ plus a mark is no ツ).
Zenkaku HankakuToZenkakuKana(unsigned kana, std::optional<unsigned> mark)
{
    const unsigned code = kZenkakuKana[kana - 0xA1];
    const bool haRow = In(kana, 0xCA, 0xCE);
    if (mark == kVoicedMark) {
        if (kana == 0xB3)
            return {0x8394, true};  // ヴ
        if (In(kana, 0xB6, 0xC4) || haRow)
            return {code + 1, true};
    } else if (mark == kSemiVoicedMark && haRow) {
        return {code + 2, true};
    }
    return {code, false};
}

bool IsKatakanaByte(unsigned b) { return In(b, 0xA1, 0xDF); }
bool IsContinuation(unsigned b) { return In(b, 0x80, 0xBF); }

void AppendPair(std::string& out, Pair p)
{
    out.push_back(static_cast<char>(p.first));
    out.push_back(static_cast<char>(p.second));
}

void AppendCode(std::string& out, unsigned code)
{
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

// Well-formed UTF-8 over the whole text; a sequence cut off by the end fails.
bool PassesUtf8Test(Bytes s)
{
    for (size_t i = 0; i < s.size();) {
        const size_t length = win::Utf8SequenceLength(s.s, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

int DetectBom(Bytes s)
{
    if (s.size() >= 2 && s[0] == 0xFF && s[1] == 0xFE)
        return kCodeUtf16LE;
    if (s.size() >= 2 && s[0] == 0xFE && s[1] == 0xFF)
        return kCodeUtf16BE;
    if (s.size() >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        return kCodeUtf8;
    return kCodeNone;
}

// The byte-pattern scan. Stops at the first position that decides; `highSeen` tells whether a
// byte 0x80 or above stood at a position passed before that.
int ScanCode(Bytes s, bool& highSeen)
{
    int result = kCodeNone;
    size_t i = 0;
    while (i < s.size() && (result == kCodeNone || result == kCodeEucOrSjis)) {
        const unsigned b = s[i];
        if (b >= 0x80)
            highSeen = true;
        if (b == kEsc) {
            if (s[i + 1] == '$') {
                if (s[i + 2] == '@')
                    result = kCodeJisAt;
                else if (s[i + 2] == 'B')
                    result = kCodeJis;
                i += 3;
            } else {
                if (s[i + 1] == 'K')
                    result = kCodeJisK;
                i += 2;
            }
        } else if (In(b, 0x81, 0x8D) || In(b, 0x8F, 0x9F)) {
            result = kCodeSjis;
            ++i;
        } else if (b == kSs2) {
            const unsigned c = s[i + 1];
            if (In(c, 0x40, 0x7E) || In(c, 0x80, 0xA0) || In(c, 0xE0, 0xFC))
                result = kCodeSjis;
            else if (In(c, 0xA1, 0xDF))
                result = kCodeEucOrSjis;
            i += 2;
        } else if (In(b, 0xA1, 0xDF)) {
            const unsigned c = s[i + 1];
            i += 2;
            if (c < 0xA0) {
                result = kCodeSjis;
            } else if (In(c, 0xA1, 0xDF)) {
                result = kCodeEucOrSjis;
            } else if (In(c, 0xF0, 0xFE)) {
                result = kCodeEuc;
            } else if (In(c, 0xE0, 0xEF)) {
                result = kCodeEucOrSjis;
                for (; s[i] >= 0x40 && result == kCodeEucOrSjis; ++i) {
                    const unsigned d = s[i];
                    if (d == 0x8D || In(d, 0x8F, 0x9F))
                        result = kCodeSjis;
                    else if (d == 0xFD || d == 0xFE)
                        result = kCodeEuc;
                }
                if (result == kCodeEucOrSjis)
                    result = kCodeEuc;
            }
        } else if (In(b, 0xE0, 0xEF)) {
            const unsigned c = s[i + 1];
            if (In(c, 0x40, 0x7E) || In(c, 0x80, 0xA0))
                result = kCodeSjis;
            else if (In(c, 0xA1, 0xFC))
                result = kCodeEucOrSjis;
            else if (c == 0xFD || c == 0xFE)
                result = kCodeEuc;
            i += 2;
        } else if (In(b, 0xF0, 0xFE)) {
            result = kCodeEuc;
            ++i;
        } else {
            ++i;
        }
    }
    return result;
}

void AppendDecimalReference(std::u16string& out, unsigned value)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out += u"&#";
    while (n > 0)
        out.push_back(static_cast<char16_t>(digits[--n]));
    out.push_back(u';');
}

[[noreturn]] void ThrowUnconvertible()
{
    throw vcl::Exception("変換不能"_sj);
}

} // namespace

int DetectCode(std::string_view text)
{
    const Bytes s{Bounded(text)};
    if (const int bom = DetectBom(s); bom != kCodeNone)
        return bom;
    bool highSeen = false;
    const int scanned = ScanCode(s, highSeen);
    // The scan may decide on the first bytes of a UTF-8 character that look like Shift_JIS or
    // EUC-JP; the UTF-8 test therefore always covers the whole examined text.
    if (highSeen && PassesUtf8Test(s))
        return kCodeUtf8;
    return scanned;
}

int DetectCode(const char* buffer, int count)
{
    if (buffer == nullptr || count <= 0)
        return kCodeNone;
    return DetectCode(Bounded(buffer, count));
}

std::string EucToSjis(std::string_view src, bool kanaToFull)
{
    const Bytes s{Bounded(src)};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned b = s[i];
        if (In(b, 0xA1, 0xFE) && In(s[i + 1], 0xA1, 0xFE)) {
            const auto code = JisToSjisCode(b & 0x7F, s[i + 1] & 0x7F);
            if (code)
                AppendPair(out, *code);
            else
                out += "??";
            i += 2;
        } else if (b == kSs2 && IsKatakanaByte(s[i + 1])) {
            if (kanaToFull) {
                std::optional<unsigned> mark;
                if (i + 3 < s.size() && s[i + 2] == kSs2)
                    mark = s[i + 3];
                const Zenkaku z = HankakuToZenkakuKana(s[i + 1], mark);
                AppendCode(out, z.code);
                i += z.markConsumed ? 4 : 2;
            } else {
                out.push_back(static_cast<char>(s[i + 1]));
                i += 2;
            }
        } else if (b == kSs2 && In(s[i + 1], 0xA1, 0xFE)) {
            // 0x8E takes the one byte of the upper half that follows it, whether or not that makes
            // a katakana: the pair is copied and the character after it stays whole.
            out.push_back(static_cast<char>(b));
            out.push_back(static_cast<char>(s[i + 1]));
            i += 2;
        } else {
            // A byte that starts no pair is copied; the byte after it is read on its own, so a
            // broken pair never swallows the character that follows.
            out.push_back(static_cast<char>(b));
            ++i;
        }
    }
    return out;
}

std::string JisToSjis(std::string_view src)
{
    const Bytes s{Bounded(src)};
    std::string out;
    out.reserve(s.size());
    bool doubleByte = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned b = s[i];
        if (b == kEsc) {
            const unsigned c = s[i + 1];
            if (c == '$' || c == 'K')
                doubleByte = true;
            else
                doubleByte = false;
            i += (c == '$' || c == '(') ? 3 : 2;
        } else if (!doubleByte || b == kCr || b == kLf) {
            out.push_back(static_cast<char>(b));
            ++i;
        } else {
            // A pair never takes an escape or a line end as its second byte: the run was cut.
            const unsigned c = s[i + 1];
            const bool cut = i + 1 >= s.size() || c == kEsc || c == kCr || c == kLf;
            const auto code = cut ? std::nullopt : JisToSjisCode(b, c);
            if (code)
                AppendPair(out, *code);
            else
                out += "??";
            i += cut ? 1 : 2;
        }
    }
    return out;
}

std::string SjisToEuc(std::string_view src, bool dropCr)
{
    const Bytes s{Bounded(src)};
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (size_t i = 0; i < s.size();) {
        const unsigned b = s[i];
        if (win::IsDBCSLeadByte(static_cast<unsigned char>(b)) && i + 1 < s.size()
            && win::IsDBCSTrailByte(static_cast<unsigned char>(s[i + 1]))) {
            // A code outside JIS X 0208 has no EUC-JP code: its bytes are kept as they are.
            if (const auto jis = SjisToJisCode(b, s[i + 1]))
                AppendPair(out, {static_cast<unsigned char>(jis->first | 0x80),
                                 static_cast<unsigned char>(jis->second | 0x80)});
            else
                AppendPair(out, {static_cast<unsigned char>(b), static_cast<unsigned char>(s[i + 1])});
            i += 2;
        } else if (IsKatakanaByte(b)) {
            out.push_back(static_cast<char>(kSs2));
            out.push_back(static_cast<char>(b));
            ++i;
        } else {
            if (!(dropCr && b == kCr))
                out.push_back(static_cast<char>(b));
            ++i;
        }
    }
    return out;
}

std::string SjisToJis(std::string_view src)
{
    const Bytes s{Bounded(src)};
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    bool doubleByte = false;
    auto toDoubleByte = [&] {
        if (!doubleByte)
            out += "\x1B$B";
        doubleByte = true;
    };
    auto toSingleByte = [&] {
        if (doubleByte)
            out += "\x1B(J";
        doubleByte = false;
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned b = s[i];
        if (win::IsDBCSLeadByte(static_cast<unsigned char>(b)) && i + 1 < s.size()
            && win::IsDBCSTrailByte(static_cast<unsigned char>(s[i + 1]))) {
            if (const auto jis = SjisToJisCode(b, s[i + 1])) {
                toDoubleByte();
                AppendPair(out, *jis);
            } else {
                toSingleByte();
                AppendPair(out, {static_cast<unsigned char>(b), static_cast<unsigned char>(s[i + 1])});
            }
            i += 2;
        } else if (IsKatakanaByte(b)) {
            std::optional<unsigned> mark;
            if (i + 1 < s.size())
                mark = s[i + 1];
            const Zenkaku z = HankakuToZenkakuKana(b, mark);
            toDoubleByte();
            AppendPair(out, *SjisToJisCode(z.code >> 8, z.code & 0xFF));
            i += z.markConsumed ? 2 : 1;
        } else {
            toSingleByte();
            out.push_back(static_cast<char>(b));
            ++i;
        }
    }
    toSingleByte();
    return out;
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (const char16_t c : text)
        win::AppendUtf8Unit(out, c);
    return out;
}

std::string AnsiToUtf8(const char* text)
{
    return WideToUtf8(win::SjisToWide(Bounded(text, -1)));
}

std::u16string Utf8ToWide(std::string_view src)
{
    const Bytes s{Bounded(src)};
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned b = s[i];
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
        } else if (In(b, 0xC0, 0xDF)) {
            if (!IsContinuation(s[i + 1]))
                ThrowUnconvertible();
            out.push_back(static_cast<char16_t>((b & 0x1F) << 6 | (s[i + 1] & 0x3F)));
            i += 2;
        } else if (In(b, 0xE0, 0xEF)) {
            if (!IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2]))
                ThrowUnconvertible();
            out.push_back(static_cast<char16_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F)));
            i += 3;
        } else if (win::Utf8SequenceLength(s.s, i) == 4) {
            // A character beyond the 16-bit plane (which DetectCode takes for UTF-8) is a pair of
            // surrogates; code page 932 then has "?" for it.
            const char32_t c = win::Utf8CodePoint(s.s, i, 4);
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            i += 4;
        } else {
            ThrowUnconvertible();
        }
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view src)
{
    return win::WideToSjis(Utf8ToWide(src));
}

std::u16string Utf8ToHtmlWide(std::string_view src)
{
    const Bytes s{Bounded(src)};
    std::u16string out;
    out.reserve(s.size() + s.size() / 2);
    for (size_t i = 0; i < s.size();) {
        const unsigned b = s[i];
        if (b < 0x7F) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
        } else if (In(b, 0xC0, 0xEF)) {
            const size_t need = b <= 0xDF ? 1 : 2;
            unsigned c = b & (need == 1 ? 0x1F : 0x0F);
            size_t j = i + 1;
            for (; j <= i + need && IsContinuation(s[j]); ++j)
                c = c << 6 | (s[j] & 0x3F);
            const bool complete = j == i + need + 1;
            if (complete && b == 0xC2 && s[i + 1] == 0xA0)
                out += u"&nbsp;";
            else if (complete && b == 0xC2 && s[i + 1] == 0xA9)
                out += u"&copy;";
            else if (!complete || In(c, 127, 255) || win::EncodeSjisChar(static_cast<char16_t>(c)) < 0)
                AppendDecimalReference(out, c);
            else
                out.push_back(static_cast<char16_t>(c));
            i = j;  // a byte that broke the sequence is read again on its own
        } else if (In(b, 0xF0, 0xFD)) {
            const size_t length = b <= 0xF7 ? 4 : b <= 0xFB ? 5 : 6;
            size_t j = i + 1;
            while (j < i + length && j < s.size() && IsContinuation(s[j]))
                ++j;
            if (j == s.size() && j < i + length) {
                out.append(length, u'?');  // cut off by the end of the text
                break;
            }
            if (win::Utf8SequenceLength(s.s, i) == 4) {
                AppendDecimalReference(out, win::Utf8CodePoint(s.s, i, 4));
            } else {
                for (size_t k = i; k < j; ++k)
                    AppendDecimalReference(out, s[k]);
            }
            i = j;  // a byte that broke the sequence is read again on its own
        } else {
            AppendDecimalReference(out, b);  // 0x7F, a stray continuation byte, 0xFE, 0xFF
            ++i;
        }
    }
    return out;
}

std::string EucToSjis(const char* src, int length, bool kanaToFull)
{
    return EucToSjis(Bounded(src, length), kanaToFull);
}
std::string JisToSjis(const char* src, int length) { return JisToSjis(Bounded(src, length)); }
std::string SjisToEuc(const char* src, int length, bool dropCr) { return SjisToEuc(Bounded(src, length), dropCr); }
std::string SjisToJis(const char* src, int length) { return SjisToJis(Bounded(src, length)); }
std::u16string Utf8ToWide(const char* src, int length) { return Utf8ToWide(Bounded(src, length)); }
std::string Utf8ToAnsi(const char* src, int length) { return Utf8ToAnsi(Bounded(src, length)); }
std::u16string Utf8ToHtmlWide(const char* src, int length) { return Utf8ToHtmlWide(Bounded(src, length)); }

} // namespace orrelin
