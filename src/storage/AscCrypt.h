#pragma once
// The text ciphers and password verifiers of enciphered notebooks.
//
// A notebook with a password stores PasswordHash(password) as its verifier and keeps titles and
// bodies enciphered by T_AscCrypt keyed with that stored verifier. The cipher turns any bytes into
// printable ASCII of twice the length. The older cipher and verifier (the ...V2 functions) serve
// only the reader of the older XML notebooks. The fixed values live in AscCryptConstants.h.
//
// These ciphers hide text from a casual look; they are not encryption. The key is the verifier,
// which the file itself holds, and the verifier is a short non-cryptographic hash. Stored
// notebooks and the grep tool depend on exactly this form, so it stays as it is.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace orrelin {

// Overwrites the bytes of `secret` before emptying it, so a password does not linger in freed memory.
void WipeSecret(std::string& secret) noexcept;

// The verifier of `password`: its hash in decimal, each digit written through the verifier alphabet.
std::string PasswordHash(std::string_view password);
// Whether `verifier` can be what PasswordHash gives: one to ten characters of the verifier alphabet.
// No password matches a verifier that fails this.
bool IsPasswordHash(std::string_view verifier);

class T_AscCrypt {
public:
    // New random code tables, from a generator seeded by the system's entropy source.
    T_AscCrypt();
    // The same code tables for the same seed: for reproducible output in tests and tools.
    explicit T_AscCrypt(uint32_t seed);

    // Derives the alphabets from `key`; Encrypt, Decrypt, Substitute and Unsubstitute need it
    // first (they raise std::logic_error otherwise).
    void SetKey(std::string_view key);
    const std::string& Key() const { return key_; }

    // Twice the length of `text`, every character in 0x21-0x7E and none of '"' or '\''.
    std::string Encrypt(std::string_view text) const;
    // Half the length (an odd text is padded with a blank first, so its last byte has low bits 0).
    std::string Decrypt(std::string_view text) const;
    // Whether `text` can be what Encrypt gives: an even length, every character in 0x21-0x7E
    // and none of '"' or '\''. Enciphered text that fails this is damaged.
    static bool IsCipherText(std::string_view text);

    // The keyed substitution of digits and letters and its inverse; double-byte characters pass.
    std::string Substitute(std::string_view text) const;
    std::string Unsubstitute(std::string_view text) const;

    // Table t, byte value v: the two characters of the code used at positions i with (i + 1) % 3 == t.
    std::string_view Code(int table, uint8_t value) const;
    const std::array<std::string, 3>& Alphabets() const { return alphabets_; }
    const std::array<std::string, 3>& InverseAlphabets() const { return inverseAlphabets_; }

private:
    void BuildCodeTables(std::mt19937& random);
    void CheckKeyed() const;
    std::string Translate(std::string_view text, const std::array<std::string, 3>& alphabets) const;

    std::array<std::array<char, 512>, 3> codeTables_{};
    std::array<std::string, 3> alphabets_;
    std::array<std::string, 3> inverseAlphabets_;
    std::string key_;
    bool keyed_ = false;
};

// The older cipher: two characters per byte from a fixed table, then the older substitution.
std::string EncryptV2(std::string_view text);
// Half the length; a final odd character is dropped.
std::string DecryptV2(std::string_view text);
// Digits through `digitKey` (the default digit key when empty), letters through the fixed older
// alphabets; double-byte characters pass. Unsubstitute takes the inverse digit key.
std::string SubstituteV2(std::string_view text, std::string_view digitKey = {});
std::string UnsubstituteV2(std::string_view text, std::string_view inverseDigitKey = {});
// The older verifier, as stored in the older XML notebooks.
std::string PasswordHashV2(std::string_view password);
// A digit key and its inverse derived from `source`.
void MakeDigitKey(std::string_view source, std::string& digitKey, std::string& inverseDigitKey);

} // namespace orrelin
