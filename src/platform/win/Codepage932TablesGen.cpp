// Writes the code page 932 tables the converter compiles in, as C++ arrays: both directions, as
// glibc's CP932 converter gives them, with the single bytes Windows defines and glibc does not.
// Run at build time, so that no start of a program asks the converter 75,000 times.
//
//   orrelin_cp932_tables OUTPUT

#include "platform/win/Codepage932.h"
#include "platform/win/Codepage932Layout.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <string>

namespace {

using win::cp932::kLeadCount;
using win::cp932::LeadIndex;

struct Tables {
    std::array<char16_t, 256> single{};                       // 0 for lead bytes
    std::array<std::array<char16_t, 256>, kLeadCount> pair{};  // 0 for undefined pairs
    std::array<uint16_t, 0x10000> encode{};                   // 0 for "cannot hold"
};

bool Build(Tables& t)
{
    iconv_t toWide = iconv_open("UTF-16LE", "CP932");
    iconv_t fromWide = iconv_open("CP932", "UTF-16LE");
    if (toWide == reinterpret_cast<iconv_t>(-1) || fromWide == reinterpret_cast<iconv_t>(-1))
        return false;

    auto decode = [&](const char* in, size_t n) -> char16_t {
        char16_t out[4] = {};
        char* src = const_cast<char*>(in);
        char* dst = reinterpret_cast<char*>(out);
        size_t inLeft = n, outLeft = sizeof out;
        iconv(toWide, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toWide, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || inLeft != 0
            || outLeft != sizeof out - 2)
            return 0;
        return out[0];
    };

    for (unsigned b = 1; b < 256; ++b) {
        if (win::IsDBCSLeadByte(static_cast<unsigned char>(b)))
            continue;
        const char c = static_cast<char>(b);
        t.single[b] = decode(&c, 1);
    }
    // Single bytes Windows defines and glibc does not.
    t.single[0x80] = u'\u0080';
    t.single[0xA0] = u'\uF8F0';
    t.single[0xFD] = u'\uF8F1';
    t.single[0xFE] = u'\uF8F2';
    t.single[0xFF] = u'\uF8F3';

    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!win::IsDBCSLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!win::IsDBCSTrailByte(static_cast<unsigned char>(trail)))
                continue;
            const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            t.pair[static_cast<size_t>(LeadIndex(static_cast<unsigned char>(lead)))][trail] = decode(two, 2);
        }
    }

    // The reverse direction asks the converter for each unit, so that its choice among duplicate
    // codes (NEC and IBM rows) and its one-way mappings are kept.
    for (unsigned u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const char16_t unit = static_cast<char16_t>(u);
        char out[4] = {};
        char* src = const_cast<char*>(reinterpret_cast<const char*>(&unit));
        char* dst = out;
        size_t inLeft = 2, outLeft = sizeof out;
        iconv(fromWide, nullptr, nullptr, nullptr, nullptr);
        if (iconv(fromWide, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            continue;
        const size_t n = sizeof out - outLeft;
        if (n == 1)
            t.encode[u] = static_cast<unsigned char>(out[0]);
        else if (n == 2)
            t.encode[u] = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
    }
    for (unsigned b : {0x80u, 0xA0u, 0xFDu, 0xFEu, 0xFFu})
        t.encode[t.single[b]] = static_cast<uint16_t>(b);

    iconv_close(toWide);
    iconv_close(fromWide);
    return true;
}

template <size_t N, typename T>
void WriteRow(std::FILE* out, const std::array<T, N>& row)
{
    for (size_t i = 0; i < N; ++i)
        std::fprintf(out, "%s0x%x", i == 0 ? "\n    " : i % 16 == 0 ? ",\n    " : ", ", static_cast<unsigned>(row[i]));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: orrelin_cp932_tables OUTPUT\n");
        return 2;
    }
    static Tables tables;
    if (!Build(tables)) {
        std::fprintf(stderr, "orrelin_cp932_tables: glibc has no CP932 converter\n");
        return 1;
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by orrelin_cp932_tables from glibc's CP932 converter; do not edit.\n\n");
    std::fprintf(out, "inline constexpr std::array<char16_t, 256> kSingleTable{{");
    WriteRow(out, tables.single);
    std::fprintf(out, "\n}};\n\ninline constexpr std::array<std::array<char16_t, 256>, win::cp932::kLeadCount> kPairTable{{");
    for (const auto& row : tables.pair) {
        std::fprintf(out, "\n  {{");
        WriteRow(out, row);
        std::fprintf(out, "\n  }},");
    }
    std::fprintf(out, "\n}};\n\ninline constexpr std::array<uint16_t, 0x10000> kEncodeTable{{");
    WriteRow(out, tables.encode);
    std::fprintf(out, "\n}};\n");
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
