/*
 * Exercises a text cipher in two generations and the password hashes that supply their keys. In
 * the newer form a hash goes to SetKey, which permutes three alphabets (digits, capitals, small
 * letters) and must come before Encrypt or Decrypt. The older V2 form consists of free functions,
 * with a digit key and its inverse passed in as strings. Both write two printable characters for
 * each byte of text. Round trips over awkward sample texts check that the two directions agree,
 * while fixed known answers tie the results to data already stored, which a round trip alone can't
 * do.
 */
#include "storage/AscCrypt.h"
#include "storage/AscCryptConstants.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;

std::string AllBytes()
{
    std::string bytes;
    // The counter is an int because a char can't hold 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

// The texts cover the empty string, a lone NUL, double-byte characters, line ends, every byte
// value and 1000 bytes of noise. The fixed seed gives the same noise in every run, so a failure
// can be repeated.
std::vector<std::string> SampleTexts()
{
    std::mt19937 random(7);
    std::string noise(1000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    return {
        "",
        "a",
        std::string(1, '\0'),
        "abc XYZ 0123456789 \"quoted\" 'single'",
        "日本語のテキスト、全角ＡＢＣと半角ｶﾅ"_sj,
        "{\\rtf1\\ansi 本文}\r\n二行目\r\n"_sj,
        AllBytes(),
        noise,
    };
}

// Each call makes a new object, so two calls with one key give objects that share nothing but that
// key.
T_AscCrypt Keyed(std::string_view key)
{
    T_AscCrypt crypt;
    crypt.SetKey(key);
    return crypt;
}

TEST(AscCrypt, DecryptGivesBackWhatEncryptGaveAcrossObjectsWithTheSameKey)
{
    // Reader and writer are separate objects: the text must come back from the key and the codes
    // alone, with nothing kept in the object that wrote them. The keys run from no bytes at all to
    // 256, NUL included.
    for (const std::string& key : std::vector<std::string>{"", PasswordHash("secret"), "日本語キー"_sj, AllBytes()}) {
        const T_AscCrypt writer = Keyed(key);
        const T_AscCrypt reader = Keyed(key);
        for (const std::string& text : SampleTexts()) {
            const std::string enciphered = writer.Encrypt(text);
            EXPECT_EQ(enciphered.size(), 2 * text.size());
            EXPECT_EQ(reader.Decrypt(enciphered), text) << "key size " << key.size() << ", text size " << text.size();
        }
    }
}

TEST(AscCrypt, CodesArePrintableWithoutQuotesOrBlank)
{
    const std::string text = AllBytes() + AllBytes() + AllBytes();
    for (int round = 0; round < 20; ++round) {
        const std::string enciphered = Keyed(PasswordHash(std::to_string(round))).Encrypt(text);
        for (char c : enciphered) {
            // The range leaves out the blank (0x20) and control characters. A byte of 0x80 or more
            // fails as well, either here as a negative char or at the upper bound where char is
            // unsigned.
            EXPECT_GE(c, 0x21);
            EXPECT_LE(c, 0x7E);
            EXPECT_NE(c, '"');
            EXPECT_NE(c, '\'');
        }
    }
}

TEST(AscCrypt, TwoObjectsAlmostAlwaysEncipherDifferently)
{
    const std::string text = "同じテキスト same text"_sj;
    const std::string key = PasswordHash("pw");
    const std::string a = Keyed(key).Encrypt(text);
    const std::string b = Keyed(key).Encrypt(text);
    // Two objects built without a seed choose their codes differently, yet either result must
    // decipher under the same key. The 22 bytes of text give 44 characters, so equal results by
    // chance are very unlikely.
    EXPECT_NE(a, b);
    EXPECT_EQ(Keyed(key).Decrypt(a), text);
    EXPECT_EQ(Keyed(key).Decrypt(b), text);
}

TEST(AscCrypt, SeededObjectsRepeatTheirCodes)
{
    // The same seed, key and sequence of calls must give the same codes.
    T_AscCrypt a(42), b(42);
    a.SetKey("k");
    b.SetKey("k");
    EXPECT_EQ(a.Encrypt(AllBytes()), b.Encrypt(AllBytes()));
}

TEST(AscCrypt, OddLengthDecryptPadsWithABlank)
{
    const T_AscCrypt crypt = Keyed(PasswordHash("x"));
    const std::string enciphered = crypt.Encrypt("AB");
    // "AB" gives four characters, and three of them hold all of "A" and the first half of "B".
    // That half carries the high four bits: of 0x42 the 4 survives, and the missing low half
    // counts as 0, so the second byte comes out as 0x40.
    const std::string odd = enciphered.substr(0, 3);
    const std::string plain = crypt.Decrypt(odd);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0], 'A');
    EXPECT_EQ(static_cast<unsigned char>(plain[1]) & 0x0F, 0);
    EXPECT_EQ(static_cast<unsigned char>(plain[1]) >> 4, static_cast<unsigned char>('B') >> 4);
}

TEST(AscCrypt, EmptyKeyLeavesTheBaseAlphabets)
{
    const T_AscCrypt crypt = Keyed("");
    EXPECT_EQ(crypt.Alphabets()[0], asccrypt::kBaseDigits);
    EXPECT_EQ(crypt.Alphabets()[1], asccrypt::kBaseUpper);
    EXPECT_EQ(crypt.Alphabets()[2], asccrypt::kBaseLower);
}

TEST(AscCrypt, KeySwapsEachPositionWithTheKeyBytesPosition)
{
    // "A" is 0x41: p = 4 * 2 + 1 = 9; position 0 is swapped with 9 in every alphabet.
    const T_AscCrypt crypt = Keyed("A");
    std::string digits(asccrypt::kBaseDigits);
    std::swap(digits[0], digits[9]);
    std::string upper(asccrypt::kBaseUpper);
    std::swap(upper[0], upper[9]);
    EXPECT_EQ(crypt.Alphabets()[0], digits);
    EXPECT_EQ(crypt.Alphabets()[1], upper);
    for (size_t a = 0; a < 3; ++a) {
        // An inverse alphabet is indexed by a character's distance from the first of its class and
        // gives the character of the position where it stands. If the digit alphabet has '7' at
        // position 3, entry 7 of its inverse must be '3'.
        const char base = "0Aa"[a];
        const std::string& alphabet = crypt.Alphabets()[a];
        for (size_t j = 0; j < alphabet.size(); ++j)
            EXPECT_EQ(crypt.InverseAlphabets()[a][static_cast<size_t>(alphabet[j] - base)], base + static_cast<int>(j));
    }
}

TEST(AscCrypt, SubstitutionLeavesDoubleByteCharactersAlone)
{
    // The trail bytes of "ア" (0x83 0x41) and "ぁ" (0x82 0x9F) look like a letter and a byte.
    const std::string text = "アAぁ1"_sj;
    const T_AscCrypt crypt = Keyed(PasswordHash("key"));
    const std::string substituted = crypt.Substitute(text);
    // The two double-byte characters lie at offsets 0 and 3, so only offsets 2 and 5 may change.
    // Going byte by byte would take the trail byte 0x41 for an "A" and turn the character into
    // another one.
    EXPECT_EQ(substituted.substr(0, 2), text.substr(0, 2));
    EXPECT_EQ(substituted.substr(3, 2), text.substr(3, 2));
    EXPECT_EQ(crypt.Unsubstitute(substituted), text);
}

TEST(AscCrypt, UnkeyedUseIsAProgrammingError)
{
    // No SetKey here. An empty key does count as a key, as the round trips above show; only the
    // missing call throws.
    T_AscCrypt crypt;
    EXPECT_THROW(crypt.Encrypt("x"), std::logic_error);
    EXPECT_THROW(crypt.Decrypt("xx"), std::logic_error);
}

TEST(PasswordHash, IsStableAndUsesTheVerifierAlphabetOnly)
{
    // Even an empty password gives one character, so its hash is not an empty key.
    EXPECT_EQ(PasswordHash(""), std::string(1, asccrypt::kVerifierAlphabet[0]));
    std::set<std::string> seen;
    for (const std::string& password : std::vector<std::string>{"a", "b", "password", "パスワード"_sj, std::string(500, 'z')}) {
        const std::string hash = PasswordHash(password);
        EXPECT_EQ(hash, PasswordHash(password));
        EXPECT_TRUE(std::all_of(hash.begin(), hash.end(), [](char c) {
            return asccrypt::kVerifierAlphabet.find(c) != std::string_view::npos;
        })) << hash;
        seen.insert(hash);
    }
    EXPECT_EQ(seen.size(), 5u);
}

// Stored notebooks depend on these exact values: a change of a constant breaks every
// enciphered notebook, and this test says so.
TEST(PasswordHash, KeepsTheStoredForm)
{
    EXPECT_EQ(PasswordHash("password"), "cQWQ48444");
    const T_AscCrypt crypt = Keyed(PasswordHash("password"));
    // Only deciphering can be held to a fixed string, since Encrypt's codes differ between objects
    // without a seed. The 28 characters stand for 14 bytes: eight single-byte characters and three
    // double-byte ones.
    EXPECT_EQ(crypt.Decrypt(R"x($?JkJ4PD&<TEs~Z5f#q:)26+O\~M)x"), "Orrelin 日本語"_sj);
    EXPECT_EQ(PasswordHashV2("password"), "AzfLWYfGfJ");
}

// Known answers computed outside this code base. Together the passwords read every entry of both
// verifier tables (each low nibble an odd number of times in at least one password, so no change of
// an entry cancels out), give every digit of the verifier alphabet, and overflow both bit widths.
TEST(PasswordHash, KnownAnswersReadEveryTableEntry)
{
    // The password from "0" to "?" covers 0x30 to 0x3F, so it has each low nibble exactly once.
    const struct {
        std::string password;
        const char* hash;
        const char* hashV2;
    } cases[] = {
        {"", "R", "AH"},
        {"password", "cQWQ48444", "AzfLWYfGfJ"},
        {"0123456789:;<=>?", "8cQz88mcR", "AWAWfGAHfJ"},
        {"パスワード"_sj, "884WWkkTQ", "AXfGfGWQAH"},
        {"Orrelin", "888mmRzW", "AzfGAWfJAH"},
        {"abcdef", "QWkm8WTkR", "AzWYAXAWAW"},
        {"hello world", "zWmTQkWz", "AWAXAVAzfG"},
        {std::string(10000, 'x'), "QQ8448WmT", "AzAHWQAWfGfJfJfL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordHash(c.password), c.hash) << c.password.substr(0, 20);
        EXPECT_EQ(PasswordHashV2(c.password), c.hashV2) << c.password.substr(0, 20);
    }
}

// Every digit and letter goes through the keyed alphabets, so each entry of the three base
// alphabets and of their inverses shows in the output.
TEST(AscCrypt, SubstitutionKeepsTheStoredAlphabets)
{
    // The character at an index of an expected string replaces the one at the same index here.
    // With the empty key '0' becomes '3', and so the unsubstituted string has '0' at index 3.
    const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const struct {
        const char* key;
        const char* substituted;
        const char* unsubstituted;
    } cases[] = {
        {"", "3087216459QGZSKIOERMFUAXPCYLNBDTJVWHzoxdeqjftrakpcvgymulisbwhn",
         "1540786329MTPUHKBZFWERJSGOAIDVLXYNQCkwndehpyugltrzbmfjvisoxcqa"},
        {"cQWQ48444", "5740312689CULGFPKOEMRSAXIQYZNBDTJVWHgkmoavejfrtdpcqzyxulisbwhn",
         "3564207189MTAUIEDZOWGCJSHFPKLVBXYNQRewnlgiayuhbtczdmojvksfxrqp"},
    };
    for (const auto& c : cases) {
        const T_AscCrypt crypt = Keyed(c.key);
        EXPECT_EQ(crypt.Substitute(alnum), c.substituted) << "key " << c.key;
        EXPECT_EQ(crypt.Unsubstitute(alnum), c.unsubstituted) << "key " << c.key;
    }
}

// The older cipher's code of every byte value and its whole substitution, as stored in the older
// notebooks; decoding reads only the low four bits, so a round trip alone would not notice a code
// character changed within its nibble.
TEST(AscCryptV2, KnownAnswersReadEveryCodeAndSubstitution)
{
    // Eight rows of 64 characters, two for each of the 256 byte values in ascending order. The
    // older cipher has no seed, so its output can be compared whole. '@' (0x40) and '`' (0x60)
    // share the low bits 0 and would decode alike, which is why the codes themselves are compared.
    EXPECT_EQ(EncryptV2(AllBytes()),
              R"(``@S`XHA@q@G`K`n`YHTHu`I@\Hw@N`_SHzOSsSfOEOPSjOJzYzTzZSvOdOwzbO_)"
              R"(B`BOsXBAsQBPsjsJXCBVXUsIsMB]B^BaAHAzAXAWWQfGfLfJWYAVWufIf\f]A^AD)"
              R"(Q`QSqXQfqqqGEjqRECETquQvE\QwEbQaG@POpBGWPQPPpjGJpxPgPZGvP\GwpbGa)"
              R"(K@KSKXjWjqKpLKLnKYjVKujvKMjFK^jaRHJSRsRAREJpRjRRnxRgnun[R\nwRbRa)"
              R"(x@YOCsYACQxGxjYRxCCTCuY[YdxFY^xDT`VzTsTfVQTPVKTnTYgTVZTIV\TFTNVa)"
              R"(ZHuzZXUWUQupUKunuCugZuU[U\ZFuNZD[@ISIsIfIQIpIK[nIYIg[Z[vIMIw[bIa)"
              R"(d@dSdX\W\Q\P\KMndxdTMU\vMdM]\bM_]HFO]sFA]Q]GFLFnwx]V]uwIF\F]wbF_)"
              R"(N@^O^sbWbqNP^L^nbxbgNu^v^\^]b^^__HaODX_fDQ_PDKDJDY_T_u_[_\_]Dba_)");
    const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(SubstituteV2(alnum), "3421809576OBWEPLRCTUIMFNDHSXAQGKJYVZzsfqpjnxguvdwbamrolkhceyti");
    EXPECT_EQ(UnsubstituteV2(alnum), "5320179846SBHODMUPKWVFLNAETGQIJYCRXZonvlwciuzftspgredqbyjkmhxa");
}

TEST(AscCryptV2, RoundTripsAndDropsAFinalOddCharacter)
{
    for (const std::string& text : SampleTexts()) {
        const std::string enciphered = EncryptV2(text);
        EXPECT_EQ(enciphered.size(), 2 * text.size());
        EXPECT_EQ(DecryptV2(enciphered), text);
        for (char c : enciphered) {
            EXPECT_GE(c, 0x40);
            EXPECT_LE(c, 0x7A);
        }
    }
    // The fifth character has no partner and is dropped, whereas T_AscCrypt makes a byte of such a
    // half.
    EXPECT_EQ(DecryptV2(EncryptV2("ab") + "x"), "ab");
}

TEST(AscCryptV2, DigitKeysArePermutationsWithTheirInverse)
{
    // The sources include letters and an empty string: whatever it is given, MakeDigitKey must
    // produce each digit exactly once, or two digits would become one and the text could not be
    // restored.
    for (const std::string& source : std::vector<std::string>{"", PasswordHashV2("pw"), "9876543210x"}) {
        std::string key, inverse;
        MakeDigitKey(source, key, inverse);
        std::string sorted = key;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "0123456789");
        for (int d = 0; d < 10; ++d)
            EXPECT_EQ(inverse[static_cast<size_t>(key[static_cast<size_t>(d)] - '0')], '0' + d);
        const std::string text = "body 0123456789 本文 ABC"_sj;
        // Undoing the substitution takes the inverse, not the key. If key[2] is '7', inverse[7] is
        // '2'.
        EXPECT_EQ(UnsubstituteV2(SubstituteV2(text, key), inverse), text);
    }
    std::string key, inverse;
    MakeDigitKey("", key, inverse);
    EXPECT_EQ(key, "0123456789");
}

TEST(AscCryptV2, PasswordHashIsStableAndPrintable)
{
    const std::string hash = PasswordHashV2("パスワード"_sj);
    EXPECT_EQ(hash, PasswordHashV2("パスワード"_sj));
    EXPECT_NE(hash, PasswordHashV2("password"));
    EXPECT_FALSE(hash.empty());
    // None of the characters special to quoted text or markup may occur in the hash.
    EXPECT_EQ(hash.find_first_of("\"'<>&"), std::string::npos);
}

} // namespace
} // namespace orrelin
