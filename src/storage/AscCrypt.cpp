/*
 * Turns bytes into printable text and back: each byte becomes two characters whose low four bits
 * carry its halves, and digits and letters are then exchanged through substitution alphabets.
 * T_AscCrypt draws its code tables at construction and derives the alphabets from a key, so SetKey
 * must come before encrypting or decrypting. The V2 functions use a fixed code table and fixed
 * alphabets, of which the substitution calls can replace the digits. Decoding in both undoes the
 * substitution and joins the low halves. The password functions compute a number from the password
 * and write it in substituted digits.
 */
#include "storage/AscCrypt.h"

#include <string.h>

#include "platform/win/Codepage932.h"
#include "storage/AscCryptConstants.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace orrelin {

void WipeSecret(std::string& secret) noexcept
{
    // clear() only sets the length and leaves the bytes in memory, and a plain memset before it
    // could be optimised away, which explicit_bzero rules out.
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

namespace {

using namespace asccrypt;

constexpr std::array<std::string_view, 3> kBaseAlphabets = {kBaseDigits, kBaseUpper, kBaseLower};
constexpr std::array<char, 3> kAlphabetStarts = {'0', 'A', 'a'};

std::string Decimal(uint32_t value)
{
    return std::to_string(value);
}

// 256 entries: the byte each byte becomes; digits and letters through the three alphabets.
using ByteMap = std::array<char, 256>;

ByteMap MakeMap(std::string_view digits, std::string_view upper, std::string_view lower)
{
    ByteMap map{};
    // Starts with each byte mapped to itself, so whatever the alphabets do not cover passes
    // unchanged. Then character j of an alphabet replaces the j-th one from its start: the digits
    // "1023456789" exchange '0' and '1'.
    for (int b = 0; b < 256; ++b)
        map[static_cast<size_t>(b)] = static_cast<char>(b);
    const std::array<std::string_view, 3> alphabets = {digits, upper, lower};
    for (size_t a = 0; a < 3; ++a)
        for (size_t j = 0; j < alphabets[a].size(); ++j)
            map[static_cast<unsigned char>(kAlphabetStarts[a] + static_cast<int>(j))] = alphabets[a][j];
    return map;
}

// Applies `map` to every byte except the two bytes of a double-byte character.
std::string ApplyMap(std::string_view text, const ByteMap& map)
{
    std::string out(text.size(), '\0');
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end has no second byte and goes through the map like a single
        // character.
        if (win::IsDBCSLeadByte(c) && i + 1 < n) {
            out[i] = text[i];
            out[i + 1] = text[i + 1];
            ++i;
        } else {
            out[i] = map[c];
        }
    }
    return out;
}

// The bytes carried by the low four bits of each pair of characters, after `map` (as ApplyMap).
// An odd trailing character is paired with `pad` or dropped when `pad` is 0.
std::string PairsToBytes(std::string_view text, const ByteMap& map, char pad)
{
    // Two characters make one byte: 'A' (0x41) and '2' (0x32), if the map leaves them as they are,
    // give 0x12. The size set here is an upper bound, cut to what was produced at the end.
    const size_t n = text.size();
    std::string out;
    out.resize(pad ? (n + 1) / 2 : n / 2);
    size_t produced = 0;
    unsigned high = 0;
    bool haveHigh = false;
    auto push = [&](unsigned char c) {
        if (!haveHigh) {
            high = c & 0x0Fu;
            haveHigh = true;
        } else {
            out[produced++] = static_cast<char>((high << 4) | (c & 0x0Fu));
            haveHigh = false;
        }
    };
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Both bytes of a double-byte character count as halves but skip the map, just as ApplyMap
        // leaves them alone.
        if (win::IsDBCSLeadByte(c) && i + 1 < n) {
            push(c);
            push(static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            push(static_cast<unsigned char>(map[c]));
        }
    }
    if (haveHigh && pad)
        push(static_cast<unsigned char>(map[static_cast<unsigned char>(pad)]));
    out.resize(produced);
    return out;
}

// Expects a permutation of consecutive characters beginning at `base`, since each character serves
// as an index. For "120" and base '0' the result is "201": '0' became '1', so '1' leads back to
// '0'.
std::string InverseOf(std::string_view alphabet, char base)
{
    std::string inverse(alphabet.size(), '\0');
    for (size_t j = 0; j < alphabet.size(); ++j)
        inverse[static_cast<size_t>(alphabet[j] - base)] = static_cast<char>(base + static_cast<int>(j));
    return inverse;
}

// Built on the first call and shared by all later ones.
const ByteMap& V2Map()
{
    static const ByteMap map = MakeMap(kV2DigitKey, kV2Upper, kV2Lower);
    return map;
}

const ByteMap& V2InverseMap()
{
    static const ByteMap map =
        MakeMap(InverseOf(kV2DigitKey, '0'), InverseOf(kV2Upper, 'A'), InverseOf(kV2Lower, 'a'));
    return map;
}

// MakeMap writes one entry for each character of the key from '0' on, so an eleventh one would
// change the entry of ':'.
void CheckDigitKey(std::string_view key)
{
    if (key.size() != 10)
        throw std::invalid_argument("digit key must hold ten digits");
    for (char c : key)
        if (c < '0' || c > '9')
            throw std::invalid_argument("digit key must hold ten digits");
}

} // namespace

std::string PasswordHash(std::string_view password)
{
    constexpr uint32_t mask = (1u << kVerifierBits) - 1;
    uint32_t v = 0;
    for (char ch : password) {
        const auto c = static_cast<unsigned char>(ch);
        // Masking at each step keeps just the low bits. Unsigned overflow before it does no harm,
        // because it drops only bits above 32.
        v = (v * kVerifierMultiplier + c + kVerifierTable[c & 0x0F]) & mask;
    }
    std::string digits = Decimal(v);
    // Each decimal digit picks its character from the alphabet. An empty password gives 0 and so a
    // single character.
    for (char& d : digits)
        d = kVerifierAlphabet[static_cast<size_t>(d - '0')];
    return digits;
}

// Checks the form only. Ten is the number of digits in the largest 32-bit value, 4294967295.
bool IsPasswordHash(std::string_view verifier)
{
    return !verifier.empty() && verifier.size() <= 10 && std::all_of(verifier.begin(), verifier.end(), [](char c) {
               return kVerifierAlphabet.find(c) != std::string_view::npos;
           });
}

// Each object gets tables of its own, so two objects may write the same text differently under one
// key; either can decrypt the other's output, as Decrypt does not use the tables.
T_AscCrypt::T_AscCrypt()
{
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
    std::mt19937 random(seed);
    BuildCodeTables(random);
}

// The same seed gives the same tables again, as long as the standard library is the same: it
// decides how the distribution uses the generator.
T_AscCrypt::T_AscCrypt(uint32_t seed)
{
    std::mt19937 random(seed);
    BuildCodeTables(random);
}

void T_AscCrypt::BuildCodeTables(std::mt19937& random)
{
    std::uniform_int_distribution<int> row(0, 5);
    auto pick = [&](unsigned nibble) {
        // The row picks the high half at random while the low half carries the value: nibble 5 in
        // row 2 gives 0x45, 'E'. The blank, both quotes and the delete character are replaced, and
        // their replacements must keep the low four bits for Decrypt to work.
        const int c = 0x20 + 0x10 * row(random) + static_cast<int>(nibble);
        switch (c) {
        case 0x20: return kCodeForBlank;
        case 0x22: return kCodeForQuote;
        case 0x27: return kCodeForApostrophe;
        case 0x7F: return kCodeForDelete;
        default: return static_cast<char>(c);
        }
    };
    for (auto& table : codeTables_)
        for (unsigned v = 0; v < 256; ++v) {
            // The order of the two draws is part of the result: exchanging them would change the
            // tables of a given seed.
            table[2 * v] = pick(v >> 4);
            table[2 * v + 1] = pick(v & 0x0F);
        }
}

// The view points into this object and must not outlive it. A table number outside the array
// throws std::out_of_range.
std::string_view T_AscCrypt::Code(int table, uint8_t value) const
{
    return {codeTables_.at(static_cast<size_t>(table)).data() + 2 * value, 2};
}

void T_AscCrypt::SetKey(std::string_view key)
{
    // Starts again from the base alphabets, so the result depends on this key alone and not on an
    // earlier one. An empty key leaves them as they are and still counts as set.
    key_ = std::string(key);
    for (size_t a = 0; a < 3; ++a)
        alphabets_[a] = std::string(kBaseAlphabets[a]);
    for (size_t i = 0; i < key.size(); ++i) {
        const auto k = static_cast<unsigned char>(key[i]);
        // For 'K' (75) this is 4 * 2 + 11 = 19, which is position 9 in an alphabet of ten and 19
        // in one of 26. Swapping keeps each alphabet a permutation, which InverseOf needs.
        const size_t p = (k / 16u) * 2u + (k % 16u);
        for (auto& alphabet : alphabets_)
            std::swap(alphabet[p % alphabet.size()], alphabet[i % alphabet.size()]);
    }
    for (size_t a = 0; a < 3; ++a)
        inverseAlphabets_[a] = InverseOf(alphabets_[a], kAlphabetStarts[a]);
    keyed_ = true;
}

void T_AscCrypt::CheckKeyed() const
{
    if (!keyed_)
        throw std::logic_error("T_AscCrypt: SetKey must come first");
}

std::string T_AscCrypt::Translate(std::string_view text, const std::array<std::string, 3>& alphabets) const
{
    CheckKeyed();
    return ApplyMap(text, MakeMap(alphabets[0], alphabets[1], alphabets[2]));
}

std::string T_AscCrypt::Substitute(std::string_view text) const
{
    return Translate(text, alphabets_);
}

std::string T_AscCrypt::Unsubstitute(std::string_view text) const
{
    return Translate(text, inverseAlphabets_);
}

std::string T_AscCrypt::Encrypt(std::string_view text) const
{
    CheckKeyed();
    // The codes are plain ASCII, never a lead byte, so substituting each code as it is written
    // gives the same result as substituting the whole output afterwards.
    const ByteMap map = MakeMap(alphabets_[0], alphabets_[1], alphabets_[2]);
    // The substitution is done once for each table entry, so the loop over the text only copies
    // two characters per byte.
    std::array<std::array<char, 512>, 3> keyed;
    for (size_t t = 0; t < 3; ++t)
        for (size_t k = 0; k < 512; ++k)
            keyed[t][k] = map[static_cast<unsigned char>(codeTables_[t][k])];
    std::string out(2 * text.size(), '\0');
    char* dst = out.data();
    // The tables take turns as 1, 2, 0, 1 and so on. Decrypt need not follow this, as the codes of
    // a byte have the same low halves in each table.
    size_t t = 1;  // table (i + 1) % 3
    for (char ch : text) {
        const char* code = keyed[t].data() + 2 * static_cast<unsigned char>(ch);
        dst[0] = code[0];
        dst[1] = code[1];
        dst += 2;
        t = t == 2 ? 0 : t + 1;
    }
    return out;
}

std::string T_AscCrypt::Decrypt(std::string_view text) const
{
    CheckKeyed();
    const ByteMap map = MakeMap(inverseAlphabets_[0], inverseAlphabets_[1], inverseAlphabets_[2]);
    // An odd last character is paired with a blank, whose low half is 0: a final character with
    // low half 1 gives 0x10.
    return PairsToBytes(text, map, ' ');
}

// Accepts the characters that BuildCodeTables keeps, in even number. An empty text passes, and no
// key is involved.
bool T_AscCrypt::IsCipherText(std::string_view text)
{
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](char c) {
               return c >= 0x21 && c <= 0x7E && c != '"' && c != '\'';
           });
}

std::string EncryptV2(std::string_view text)
{
    // Each byte has one fixed code here, so equal texts give equal results, on which
    // PasswordHashV2 relies.
    std::string out(2 * text.size(), '\0');
    const ByteMap& map = V2Map();
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t v = static_cast<unsigned char>(text[i]);
        out[2 * i] = map[static_cast<unsigned char>(asccrypt::kV2Codes[2 * v])];
        out[2 * i + 1] = map[static_cast<unsigned char>(asccrypt::kV2Codes[2 * v + 1])];
    }
    return out;
}

std::string DecryptV2(std::string_view text)
{
    // With no pad character, an odd last character is dropped.
    return PairsToBytes(text, V2InverseMap(), '\0');
}

std::string SubstituteV2(std::string_view text, std::string_view digitKey)
{
    if (digitKey.empty())
        return ApplyMap(text, V2Map());
    CheckDigitKey(digitKey);
    // The key replaces the digit alphabet only; letters go through the fixed ones.
    return ApplyMap(text, MakeMap(digitKey, asccrypt::kV2Upper, asccrypt::kV2Lower));
}

// Takes the inverse key that MakeDigitKey returns, not the digit key given to SubstituteV2.
std::string UnsubstituteV2(std::string_view text, std::string_view inverseDigitKey)
{
    if (inverseDigitKey.empty())
        return ApplyMap(text, V2InverseMap());
    CheckDigitKey(inverseDigitKey);
    return ApplyMap(text, MakeMap(inverseDigitKey, InverseOf(asccrypt::kV2Upper, 'A'),
                                  InverseOf(asccrypt::kV2Lower, 'a')));
}

std::string PasswordHashV2(std::string_view password)
{
    constexpr uint32_t mask = (1u << asccrypt::kV2VerifierBits) - 1;
    const std::string enciphered = EncryptV2(password);
    uint32_t v = 0;
    for (size_t i = 0; i < enciphered.size(); ++i) {
        const auto c = static_cast<unsigned char>(enciphered[i]);
        // The weights repeat along the text and begin with the second one, as the index is i + 1.
        const uint32_t weight = asccrypt::kV2Weights[(i + 1) % asccrypt::kV2Weights.size()];
        v = (v + asccrypt::kV2VerifierTable[c & 0x0F] * weight) & mask;
    }
    // The decimal digits are enciphered as text, so a sum of 305 gives six characters.
    return EncryptV2(Decimal(v));
}

void MakeDigitKey(std::string_view source, std::string& digitKey, std::string& inverseDigitKey)
{
    // Overwritten before `source` is read, so `source` must not be a view of this string. For "A"
    // (65) positions 5 and 0 are swapped, which gives "5123406789".
    digitKey = "0123456789";
    for (size_t i = 0; i < source.size(); ++i) {
        const auto k = static_cast<unsigned char>(source[i]);
        std::swap(digitKey[k % 10u], digitKey[i % 10u]);
    }
    inverseDigitKey = InverseOf(digitKey, '0');
}

} // namespace orrelin
