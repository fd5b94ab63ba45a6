#include "platform/win/Codepage932.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>

#include <iconv.h>

using namespace win::literals;

namespace {

// What glibc's converter gives for `in`, or nothing when it refuses the input.
std::optional<std::string> Iconv(const char* to, const char* from, std::string_view in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::u16string FromLE(const std::string& bytes)
{
    std::u16string s;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return s;
}

} // namespace

TEST(Codepage932, EveryDoubleByteCodeDecodesAsGlibcDoes)
{
    int defined = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!win::IsDBCSLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!win::IsDBCSTrailByte(static_cast<unsigned char>(trail)))
                continue;
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const auto expected = Iconv("UTF-16LE", "CP932", pair);
            const std::u16string ours = win::SjisToWide(pair);
            ASSERT_EQ(ours.size(), 1u) << std::hex << lead << ' ' << trail;
            if (expected) {
                ++defined;
                EXPECT_EQ(ours, FromLE(*expected)) << std::hex << lead << ' ' << trail;
            } else {
                EXPECT_EQ(ours, u"\u30FB") << std::hex << lead << ' ' << trail;
            }
        }
    }
    EXPECT_GT(defined, 7000);  // JIS X 0208, the NEC and IBM rows and the user-defined area
}

TEST(Codepage932, EveryBmpCharacterEncodesAsGlibcDoesOrAsQuestionMark)
{
    for (unsigned u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const char16_t unit = static_cast<char16_t>(u);
        if (unit == u'\u0080' || (unit >= u'\uF8F0' && unit <= u'\uF8F3'))
            continue;  // Windows' own single bytes, checked below
        const std::string le{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        const auto expected = Iconv("CP932", "UTF-16LE", le);
        ASSERT_EQ(win::WideToSjis(std::u16string(1, unit)), expected.value_or("?")) << std::hex << u;
    }
}

TEST(Codepage932, WindowsSingleBytesRoundTrip)
{
    const std::string bytes = "\x80\xA0\xFD\xFE\xFF";
    const std::u16string wide = win::SjisToWide(bytes);
    EXPECT_EQ(wide, u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3");
    EXPECT_EQ(win::WideToSjis(wide), bytes);
}

TEST(Codepage932, KnownCharacters)
{
    struct Case { std::string sjis; std::u16string wide; };
    const Case cases[] = {
        {"abc", u"abc"},
        {"\x93\xfa\x96\x7b\x8c\xea", u"日本語"},
        {"\xb1\xb2\xdf", u"ｱｲﾟ"},                  // half-width katakana
        {"\x81\x5c", u"\u2015"},                     // the dash Windows maps
        {"\x81\x60", u"\uFF5E"},                     // wave dash as full-width tilde
        {"\x87\x40", u"①"},                          // NEC row 13
        {"\x5c", u"\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::SjisToWide(c.sjis), c.wide);
        EXPECT_EQ(win::WideToSjis(c.wide), c.sjis);
        EXPECT_EQ(win::Utf8ToSjis(win::SjisToUtf8(c.sjis)), c.sjis);
    }
}

TEST(Codepage932, DuplicateCodesEncodeToWindowsChoice)
{
    // ≒ sits in JIS row 2 and in NEC row 13; ⅰ in the NEC-selected and the IBM rows.
    EXPECT_EQ(win::WideToSjis(u"≒"), "\x81\xe0");
    EXPECT_EQ(win::WideToSjis(u"ⅰ"), "\xfa\x40");
    EXPECT_EQ(win::SjisToWide("\x87\x90"), u"≒");
}

TEST(Codepage932, BrokenInputNeverSwallowsABlankOrQuote)
{
    struct Case { std::string sjis; std::u16string wide; };
    const Case cases[] = {
        {"\x81", u"\u30FB"},               // lead byte at the end
        {"\x81\"", u"\u30FB\""},           // lead byte before a non-trail byte
        {"\x85\x40", u"\u30FB"},           // undefined pair
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::SjisToWide(c.sjis), c.wide);
}

// A long text converts as its pieces do, however its characters fall on the converter's inner
// buffer: runs of ASCII, of three-byte half-width kana and of kanji, each longer than the buffer.
TEST(Codepage932, LongTextConvertsAsItsPieces)
{
    const std::string pieces[] = {std::string(20000, 'a'), std::string(9000, '\xb1'), "漢字"_sj, "x", "\r\n",
                                  "ｶﾅ"_sj, std::string(7, 'b')};
    std::string sjis;
    std::string utf8;
    for (int round = 0; round < 400; ++round) {
        const std::string& piece = pieces[(round * 3 + round / 7) % std::size(pieces)];
        sjis += piece;
        utf8 += win::SjisToUtf8(piece);
    }
    EXPECT_EQ(win::SjisToUtf8(sjis), utf8);
    EXPECT_EQ(win::Utf8ToSjis(utf8), sjis);
    EXPECT_EQ(win::SjisUtf8Length(sjis), utf8.size());
    // In chunks, each of whole characters.
    std::string chunked;
    int chunks = 0;
    win::SjisToUtf8Chunks(sjis, [&](std::string_view chunk) {
        ++chunks;
        ASSERT_FALSE(chunk.empty());
        EXPECT_NE(static_cast<unsigned char>(chunk.front()) & 0xC0, 0x80) << "chunk " << chunks << " starts inside a character";
        chunked += chunk;
    });
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(chunked, utf8);
}

// Straight to UTF-8 is the same text as through UTF-16, for any bytes: every single byte and
// pair, broken lead bytes, NUL, and ASCII runs that start and end anywhere in an eight-byte word.
TEST(Codepage932, Utf8IsTheWideTextInUtf8ForAnyBytes)
{
    std::mt19937 rng(7);
    const std::string pieces[] = {"a", "abcdefgh", "abcdefghijk", std::string(1, '\0'), "\x81", "\x85\x40", "\xfd",
                                  "\xb1", "\x93\xfa", "\x81\"", "\x87\x90", "\r\n"};
    std::string soup;
    for (unsigned b = 0; b < 256; ++b) {
        soup += static_cast<char>(b);
        soup += static_cast<char>(b);
        soup += "\x40";
    }
    while (soup.size() < 60000)
        soup += pieces[rng() % std::size(pieces)];
    for (size_t cut : {soup.size(), size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{4095}}) {
        const std::string text = soup.substr(0, cut);
        EXPECT_EQ(win::SjisToUtf8(text), QString::fromStdU16String(win::SjisToWide(text)).toUtf8().toStdString()) << cut;
    }
}

// The checks that spare building the two texts agree with building them.
TEST(Codepage932, RoundTripThroughUtf8)
{
    struct Case { std::string sjis; bool roundTrips; };
    const Case cases[] = {
        {"", true},
        {"plain ASCII text that runs past eight bytes\r\n", true},
        {"日本語のテキスト、ｶﾀｶﾅ。"_sj, true},
        {std::string("a\0b", 3), true},
        {"\x80\xa0\xfd\xfe\xff", true},   // single bytes Windows defines
        {"abc\x81", false},                  // lead byte at the end
        {"\x81\"", false},                  // lead byte before a non-trail byte
        {"abcdefghij\x85\x40", false},       // undefined pair after an ASCII run
        {"\x87\x90", false},                // ≒ of the NEC row comes back from JIS row 2
        {"\xed\x40", false},                // an NEC-selected IBM code comes back as the IBM one
        {"\xfa\x40", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::SjisRoundTripsUtf8(c.sjis), c.roundTrips) << c.sjis;
        EXPECT_EQ(win::SjisRoundTripsUtf8(c.sjis), win::Utf8ToSjis(win::SjisToUtf8(c.sjis)) == c.sjis) << c.sjis;
        EXPECT_EQ(win::SjisUtf8Length(c.sjis), win::SjisToUtf8(c.sjis).size()) << c.sjis;
    }
}

TEST(Codepage932, Utf8SequenceLengthTakesWellFormedSequencesOnly)
{
    const struct {
        std::string utf8;
        size_t length;     // of the sequence at 0; 0: ill-formed
        size_t illFormed;  // of the maximal ill-formed subsequence
    } cases[] = {
        {"a", 1, 0},
        {std::string(1, '\0'), 1, 0},
        {"\xC2\x80", 2, 0},
        {"\xDF\xBF", 2, 0},
        {"\xE0\xA0\x80", 3, 0},
        {"\xED\x9F\xBF", 3, 0},
        {"\xEF\xBF\xBF", 3, 0},
        {"\xF0\x90\x80\x80", 4, 0},
        {"\xF4\x8F\xBF\xBF", 4, 0},
        {"\x80", 0, 1},                  // a continuation byte alone
        {"\xC1\xBF", 0, 1},             // overlong two-byte form
        {"\xE0\x9F\xBF", 0, 1},        // overlong three-byte form
        {"\xED\xA0\x80", 0, 1},        // encoded surrogate
        {"\xF0\x8F\xBF\xBF", 0, 1},   // overlong four-byte form
        {"\xF4\x90\x80\x80", 0, 1},   // above U+10FFFF
        {"\xF5\x80\x80\x80", 0, 1},
        {"\xE3\x81", 0, 2},             // cut by the end
        {"\xE3\x81" "a", 0, 2},        // cut by another character
        {"\xF0\x9F\x98", 0, 3},
        {"\xF0\x9F\x98\xC0", 0, 3},
    };
    for (const auto& c : cases) {
        size_t illFormed = 0;
        EXPECT_EQ(win::Utf8SequenceLength(c.utf8, 0, &illFormed), c.length) << testing::PrintToString(c.utf8);
        EXPECT_EQ(illFormed, c.illFormed) << testing::PrintToString(c.utf8);
        // The converter makes one "?" of a maximal ill-formed subsequence.
        if (c.length == 0) {
            EXPECT_EQ(win::Utf8ToSjis(c.utf8.substr(0, c.illFormed)), "?") << testing::PrintToString(c.utf8);
        }
    }
    static_assert(win::Utf8CodePoint("\xF0\x9F\x98\x80", 0, 4) == U'\U0001F600');
    static_assert(win::Utf8CodePoint("\xE3\x81\x82", 0, 3) == U'\u3042');
}

TEST(Codepage932, WhatTheCodePageCannotHoldBecomesQuestionMark)
{
    struct Case { std::string utf8; std::string sjis; };
    const Case cases[] = {
        {"é", "?"},
        {"😀", "?"},                        // one character outside the plane, one "?"
        {"a\xE6\x97", "a?"},                // cut sequence
        {"\xC0\x80", "??"},                 // overlong form
        {"\xED\xA0\x80", "???"},            // encoded surrogate
        {"\xFF", "?"},
        {"日\xE6本", "\x93\xfa?\x96\x7b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::Utf8ToSjis(c.utf8), c.sjis) << c.utf8;
    EXPECT_EQ(win::WideToSjis(u"a\xD800z"), "a?z");
    EXPECT_EQ(win::QStringToSjis(QStringLiteral("x😀y")), "x?y");
}

TEST(Codepage932, QStringAndLiteral)
{
    EXPECT_EQ("変換不能"_sj, "\x95\xcf\x8a\xb7\x95\x73\x94\x5c");
    EXPECT_EQ(win::SjisToQString("変換不能"_sj), QStringLiteral("変換不能"));
    EXPECT_EQ(win::QStringToSjis(QStringLiteral("ﾃｽﾄ")), "\xc3\xbd\xc4");
}

TEST(Codepage932, LineEndsLeaveAsLfAndComeBackAsCrLf)
{
    struct Case {
        std::string internal;  // the system's text, CR LF between lines
        QString desktop;       // as the desktop gets it
    };
    const Case cases[] = {
        {"", QString()},
        {"one", QStringLiteral("one")},
        {"one\r\ntwo\r\n", QStringLiteral("one\ntwo\n")},
        {"\r\n\r\n", QStringLiteral("\n\n")},
        {"表\r\n示"_sj, QStringLiteral("表\n示")},  // a trail byte 0x5C stays where it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::SjisToDesktopText(c.internal), c.desktop) << c.internal;
        EXPECT_EQ(win::CrLfLineEnds(win::QStringToSjis(c.desktop)), c.internal) << c.internal;
        EXPECT_EQ(win::CrLfLineEnds(c.internal), c.internal) << "already CR LF: " << c.internal;
    }
    // Whatever ends the lines coming in, CR LF does afterwards.
    EXPECT_EQ(win::CrLfLineEnds("a\rb\nc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
}
