#include "platform/win/Codepage932.h"

#include <array>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace win {
namespace {

constexpr char16_t kDefaultChar = u'\u30FB';  // what Windows gives for an undefined pair
constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1); }

// Both directions as flat tables, built once from glibc's CP932 converter.
struct Tables {
    std::array<char16_t, 256> single{};                      // 0 for lead bytes
    std::array<std::array<char16_t, 256>, kLeadCount> pair{}; // 0 for undefined pairs
    std::array<uint16_t, 0x10000> encode{};                  // 0 for "cannot hold"; U+0000 is special

    Tables()
    {
        iconv_t toWide = iconv_open("UTF-16LE", "CP932");
        iconv_t fromWide = iconv_open("CP932", "UTF-16LE");
        if (toWide == reinterpret_cast<iconv_t>(-1) || fromWide == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("glibc has no CP932 converter");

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
            if (IsDBCSLeadByte(static_cast<unsigned char>(b)))
                continue;
            const char c = static_cast<char>(b);
            single[b] = decode(&c, 1);
        }
        // Single bytes Windows defines and glibc does not.
        single[0x80] = u'\u0080';
        single[0xA0] = u'\uF8F0';
        single[0xFD] = u'\uF8F1';
        single[0xFE] = u'\uF8F2';
        single[0xFF] = u'\uF8F3';

        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsDBCSLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!IsDBCSTrailByte(static_cast<unsigned char>(trail)))
                    continue;
                const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair[LeadIndex(static_cast<unsigned char>(lead))][trail] = decode(two, 2);
            }
        }

        // The reverse direction asks the converter for each unit, so that its choice among
        // duplicate codes (NEC and IBM rows) and its one-way mappings are kept.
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
                encode[u] = static_cast<unsigned char>(out[0]);
            else if (n == 2)
                encode[u] = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
        }
        for (unsigned b : {0x80u, 0xA0u, 0xFDu, 0xFEu, 0xFFu})
            encode[single[b]] = static_cast<uint16_t>(b);

        iconv_close(toWide);
        iconv_close(fromWide);
    }
};

const Tables& T()
{
    static const auto tables = std::make_unique<const Tables>();
    return *tables;
}

// Calls `sink(char16_t)` for each character of the code page text.
template <typename Sink>
void DecodeEach(std::string_view sjis, Sink&& sink)
{
    const Tables& t = T();
    const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
    const auto* end = p + sjis.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            sink(static_cast<char16_t>(b));
            ++p;
        } else if (!IsDBCSLeadByte(b)) {
            sink(t.single[b]);
            ++p;
        } else if (p + 1 < end && IsDBCSTrailByte(p[1])) {
            const char16_t c = t.pair[LeadIndex(b)][p[1]];
            sink(c ? c : kDefaultChar);
            p += 2;
        } else {
            sink(kDefaultChar);  // broken lead byte: the next byte stands on its own
            ++p;
        }
    }
}

void AppendSjis(std::string& out, char16_t unit, const Tables& t)
{
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
        return;
    }
    const uint16_t code = t.encode[unit];
    if (code == 0)
        out.push_back('?');
    else if (code < 0x100)
        out.push_back(static_cast<char>(code));
    else {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
}

void AppendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

char16_t DecodeSjisChar(unsigned code) noexcept
{
    const Tables& t = T();
    if (code < 0x80)
        return static_cast<char16_t>(code);
    if (code < 0x100)
        return t.single[code];
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (code > 0xFFFF || !IsDBCSLeadByte(static_cast<unsigned char>(lead)))
        return 0;
    return t.pair[LeadIndex(static_cast<unsigned char>(lead))][trail];
}

int EncodeSjisChar(char16_t unit) noexcept
{
    if (unit < 0x80)
        return unit;
    const uint16_t code = T().encode[unit];
    return code ? code : -1;
}

std::u16string SjisToWide(std::string_view sjis)
{
    std::u16string out;
    out.reserve(sjis.size());
    DecodeEach(sjis, [&](char16_t c) { out.push_back(c); });
    return out;
}

std::string WideToSjis(std::u16string_view wide)
{
    const Tables& t = T();
    std::string out;
    out.reserve(wide.size() * 2);
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t u = wide[i];
        if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate pair is one character the code page lacks: one "?".
            if (u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
                ++i;
            out.push_back('?');
            continue;
        }
        AppendSjis(out, u, t);
    }
    return out;
}

std::string SjisToUtf8(std::string_view sjis)
{
    std::string out;
    out.reserve(sjis.size() + sjis.size() / 2);
    DecodeEach(sjis, [&](char16_t c) { AppendUtf8(out, c); });
    return out;
}

std::string Utf8ToSjis(std::string_view utf8)
{
    const Tables& t = T();
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    auto cont = [&](const unsigned char* q) { return q < end && (*q & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++p;
            continue;
        }
        // Decode one scalar value; a maximal ill-formed subsequence gives one "?".
        unsigned need = 0, cp = 0, lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) { need = 1; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { need = 2; cp = b & 0x0F; if (b == 0xE0) lo = 0xA0; if (b == 0xED) hi = 0x9F; }
        else if (b >= 0xF0 && b <= 0xF4) { need = 3; cp = b & 0x07; if (b == 0xF0) lo = 0x90; if (b == 0xF4) hi = 0x8F; }
        else { out.push_back('?'); ++p; continue; }
        ++p;
        unsigned got = 0;
        for (; got < need; ++got) {
            if (p >= end || !cont(p) || (got == 0 && (*p < lo || *p > hi)))
                break;
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (got < need || cp > 0xFFFF)
            out.push_back('?');
        else
            AppendSjis(out, static_cast<char16_t>(cp), t);
    }
    return out;
}

QString SjisToQString(std::string_view sjis)
{
    QString out;
    out.reserve(static_cast<qsizetype>(sjis.size()));
    DecodeEach(sjis, [&](char16_t c) { out.append(QChar(c)); });
    return out;
}

std::string QStringToSjis(const QString& text)
{
    return WideToSjis(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

} // namespace win
