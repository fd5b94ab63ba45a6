#pragma once
// The fixed values of the text ciphers and the password verifiers. A notebook written with one set
// of these values can only be read with the same set, so the notebook program and the grep tool
// both take them from here. Never change a value: every stored notebook depends on it.

#include <array>
#include <cstdint>
#include <string_view>

namespace orrelin::asccrypt {

// The verifier of the current format: V := (V * kVerifierMultiplier + c + kVerifierTable[c & 0x0F])
// kept to its low kVerifierBits bits, written in decimal through kVerifierAlphabet.
inline constexpr uint32_t kVerifierMultiplier = 37;
inline constexpr int kVerifierBits = 30;
inline constexpr std::array<uint32_t, 16> kVerifierTable = {
    181, 115, 205, 194, 206, 203, 86, 173, 178, 208, 19, 97, 96, 228, 107, 26,
};
// Character d stands for the decimal digit d.
inline constexpr std::string_view kVerifierAlphabet = "RkQ4zWm8Tc";

// The keyed alphabets of T_AscCrypt start from these orders of the digits and the letters.
inline constexpr std::string_view kBaseDigits = "3087216459";
inline constexpr std::string_view kBaseUpper = "QGZSKIOERMFUAXPCYLNBDTJVWH";
inline constexpr std::string_view kBaseLower = "zoxdeqjftrakpcvgymulisbwhn";

// A code character that would be the blank, '"', '\'' or DEL is replaced by the character with the
// same low four bits that these give.
inline constexpr char kCodeForBlank = 'P';       // 0x20 -> 0x50
inline constexpr char kCodeForQuote = 'R';       // 0x22 -> 0x52
inline constexpr char kCodeForApostrophe = 'W';  // 0x27 -> 0x57
inline constexpr char kCodeForDelete = 'O';      // 0x7F -> 0x4F

// The older cipher: the two-character code of byte value v is kV2Codes[2v], kV2Codes[2v + 1]; the
// first carries the high nibble in its low four bits, the second the low nibble. All characters
// lie in 0x40-0x6F, so a code never needs escaping in XML.
inline constexpr std::string_view kV2Codes =
    R"(``@Q`RPS@d@U`V`g`XPIPj`K@\Pm@N`_QPaAQbQcADAEQfAWaXaIaZQkAlAmanA_)"
    R"(B`BAbRBSbTBEbfbWRHBYRJbKbLB]B^BoSPSaSRSCCTcUcFcWCXSYCjcKc\c]S^SO)"
    R"(T`TQdRTcdddUDfdGDHDIdjTkD\TmDnToU@EAeBUCETEEefUWehEiEZUkE\UmenUo)"
    R"(V@VQVRfCfdVeFVFgVXfYVjfkVLfMV^foGPWQGbGSGDWeGfGGghGigjg[G\gmGnGo)"
    R"(h@XAHbXSHThUhfXGhHHIHjX[XlhMX^hOI`YaIbIcYTIEYVIgIXiIYZIKY\IMINYo)"
    R"(ZPjaZRJCJTjeJVjgjHjiZjJ[J\ZMjNZO[@KQKbKcKTKeKV[gKXKi[Z[kKLKm[nKo)"
    R"(l@lQlR\C\T\E\VLglhlILJ\kLlL]\nL_]PMA]bMS]T]UMFMgmh]Y]jmKM\M]mnM_)"
    R"(N@^A^bnCndNE^F^gnhniNj^k^\^]n^^__PoAOR_cOT_EOVOWOX_I_j_[_\_]Ono_)";
// The older substitution: digit d becomes kV2DigitKey[d] (when no other digit key is given),
// letters go through the two alphabets.
inline constexpr std::string_view kV2DigitKey = "3421809576";
inline constexpr std::string_view kV2Upper = "OBWEPLRCTUIMFNDHSXAQGKJYVZ";
inline constexpr std::string_view kV2Lower = "zsfqpjnxguvdwbamrolkhceyti";

// The older verifier: V := (V + kV2VerifierTable[c & 0x0F] * kV2Weights[i % kV2Weights.size()])
// kept to its low kV2VerifierBits bits, for each character c of the enciphered password at
// 1-based position i.
inline constexpr std::array<uint32_t, 16> kV2VerifierTable = {
    242, 179, 74, 1, 93, 182, 50, 43, 56, 83, 38, 235, 228, 105, 198, 233,
};
inline constexpr std::array<uint32_t, 7> kV2Weights = {3, 5, 7, 11, 13, 17, 19};
inline constexpr int kV2VerifierBits = 24;

namespace detail {
constexpr bool IsPermutation(std::string_view s, char first, size_t count)
{
    if (s.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (s.find(static_cast<char>(first + static_cast<int>(i))) == std::string_view::npos)
            return false;
    return true;
}
constexpr bool CodesCarryNibbles(std::string_view codes)
{
    if (codes.size() != 512)
        return false;
    for (size_t v = 0; v < 256; ++v) {
        const auto hi = static_cast<unsigned char>(codes[2 * v]);
        const auto lo = static_cast<unsigned char>(codes[2 * v + 1]);
        if ((hi & 0x0F) != (v >> 4) || (lo & 0x0F) != (v & 0x0F) || hi < 0x40 || hi > 0x6F || lo < 0x40 || lo > 0x6F)
            return false;
    }
    return true;
}
} // namespace detail

static_assert(detail::IsPermutation(kBaseDigits, '0', 10));
static_assert(detail::IsPermutation(kBaseUpper, 'A', 26));
static_assert(detail::IsPermutation(kBaseLower, 'a', 26));
static_assert(detail::IsPermutation(kV2DigitKey, '0', 10));
static_assert(detail::IsPermutation(kV2Upper, 'A', 26));
static_assert(detail::IsPermutation(kV2Lower, 'a', 26));
static_assert(detail::CodesCarryNibbles(kV2Codes));
static_assert(kVerifierAlphabet.size() == 10);
static_assert(kVerifierBits < 32 && kV2VerifierBits < 32);

} // namespace orrelin::asccrypt
