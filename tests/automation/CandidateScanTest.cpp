// The candidate scan's paths against the plain byte loop on the same texts: the memchr path, the
// 16-window path and, where this processor can run it, the 64-window path give the same first
// (and last) candidate for every anchor test and range; the 64-window scan that compares strings
// itself gives the plain loop's first window where a string stands. Each path is asked for by
// name, whatever path the machine would pick itself, and every text ends where an unreadable page
// begins, so that a read past its end stops the test.
#include "automation/CandidateScan.h"

#include "support/GuardedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace orrelin {
namespace {

using testsupport::GuardedBytes;

// The first window start in [from, last] that passes the test, byte by byte.
int64_t PlainScan(const T_AnchorTest& test, const char* text, int64_t from, int64_t last)
{
    for (int64_t w = from; w <= last; ++w)
        if (test.At(text + w))
            return w;
    return -1;
}

// The last window start in [0, from] that passes the test, byte by byte.
int64_t PlainPrevious(const T_AnchorTest& test, const char* text, int64_t from)
{
    for (int64_t w = from; w >= 0; --w)
        if (test.At(text + w))
            return w;
    return -1;
}

// What ScanWideFor finds, byte by byte: the first window in [from, last] that passes the test and
// the term, and where one of the strings stands whole inside the text.
int64_t PlainScanFor(const T_AnchorTest& test, const T_WideStrings& strings, const char* text, int64_t size,
                     int64_t from, int64_t last)
{
    for (int64_t w = from; w <= last; ++w) {
        if (!test.At(text + w))
            continue;
        if (strings.termCount > 0 &&
            std::string_view(strings.termBytes, static_cast<size_t>(strings.termCount)).find(text[w + strings.termOffset]) ==
                std::string_view::npos)
            continue;
        for (int k = 0; k < strings.count; ++k) {
            const int64_t at = w + strings.offsets[k];
            if (at >= 0 && strings.lengths[k] <= size - at &&
                std::string_view(text + at, static_cast<size_t>(strings.lengths[k])) ==
                    std::string_view(strings.bytes[k], static_cast<size_t>(strings.lengths[k])))
                return w;
        }
    }
    return -1;
}

// The scans this processor can run: narrow always, wide where it can.
std::vector<bool> Widths()
{
    return CanScanWide() ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

// Random texts over a few letters of both cases and a double-byte lead, random anchors with and
// without case folding, every range end near the text's end and in its middle.
TEST(CandidateScan, EveryPathFindsThePlainLoopsFirstCandidate)
{
    std::mt19937 random(20261215);
    const std::string alphabet = "aAbBcC\x82\x9F ";
    const auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    int wideRuns = 0;
    for (int round = 0; round < 400; ++round) {
        constexpr int64_t kMaxOffset = 7;
        std::string bytes(static_cast<size_t>(70 + random() % 400), ' ');
        for (char& c : bytes)
            c = pick(alphabet);
        const GuardedBytes text(bytes);
        const auto anchor = [&](ptrdiff_t& offset, char& byte, char& mask) {
            offset = static_cast<ptrdiff_t>(random() % (kMaxOffset + 1));
            byte = pick("ABC\x82 ");
            mask = (byte >= 'A' && byte <= 'Z' && random() % 2) ? char{0x20} : char{0};
        };
        ptrdiff_t a1, a2, a3;
        char b1, b2, b3, m1, m2, m3;
        anchor(a1, b1, m1);
        anchor(a2, b2, m2);
        anchor(a3, b3, m3);
        const T_AnchorTest test(a1, b1, m1, a2, b2, m2, a3, b3, m3);
        // The windows' bytes at the anchors lie inside the text.
        const int64_t lastStart = static_cast<int64_t>(text.size()) - 1 - kMaxOffset;
        for (int64_t from : {int64_t{0}, int64_t{1}, lastStart / 3}) {
            for (int64_t last : {lastStart, lastStart - 1, from + 63, from + 64, from + 15, from}) {
                if (last < from || last > lastStart)
                    continue;
                SCOPED_TRACE(testing::Message() << "round " << round << ", range " << from << ".." << last);
                const int64_t expected = PlainScan(test, text.data(), from, last);
                EXPECT_EQ(T_CandidateScan(test).Next(text.data(), from, last), expected) << "the path the run picks";
                for (const bool wide : Widths())
                    EXPECT_EQ(T_CandidateScan(test, wide).Next(text.data(), from, last), expected) << wide;
                if (CanScanWide() && last - from >= 63) {
                    EXPECT_EQ(ScanWide(test, text.data(), from, last), expected);
                    ++wideRuns;
                }
            }
            EXPECT_EQ(T_CandidateScan(test).Previous(text.data(), from), PlainPrevious(test, text.data(), from));
            EXPECT_EQ(T_CandidateScan(test).Previous(text.data(), lastStart), PlainPrevious(test, text.data(), lastStart));
        }
    }
    if (CanScanWide())
        EXPECT_GT(wideRuns, 0);
    RecordProperty("wide_scan_runs", wideRuns);
}

class ScanWideForTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!CanScanWide())
            GTEST_SKIP() << "this processor has no 512-bit byte instructions (AVX-512 BW)";
    }
};

// The places where the scan's steps and its string compare could go wrong, each against the plain
// loop, with what the plain loop finds written down too.
TEST_F(ScanWideForTest, EdgesOfStepsStringsAndTextGiveThePlainLoopsWindow)
{
    const std::string filler(200, '.');
    // Anchors: "x" at 0 and "y" at 2 (the third anchor repeats the second).
    const T_AnchorTest xy(0, 'x', 0, 2, 'y', 0);
    const T_AnchorTest folded(0, 'X', 0x20, 2, 'Y', 0x20);
    const auto at = [&](std::string text, size_t position, const std::string& piece) {
        text.replace(position, piece.size(), piece);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        T_AnchorTest test;
        std::vector<std::pair<ptrdiff_t, std::string>> strings;
        std::string term;  // the bytes of a term at offset 1; empty: no term
        int64_t from, last;
        int64_t found;
    };
    const std::string sixtyFour = "x.y" + std::string(61, 'z');
    const Case cases[] = {
        {"a string at the window", at(filler, 100, "x.yab"), xy, {{0, "x.yab"}}, "", 0, 190, 100},
        {"a candidate whose string fails", at(filler, 100, "x.yac"), xy, {{0, "x.yab"}}, "", 0, 190, -1},
        {"the first candidate fails, a later one in the step holds",
         at(at(filler, 100, "x.yac"), 110, "x.yab"), xy, {{0, "x.yab"}}, "", 0, 190, 110},
        {"a string before the window", at(filler, 96, "pq" "..x.y"), xy, {{-4, "pq"}}, "", 0, 190, 100},
        // The byte before the text is 0 here, as the string wants it there.
        {"a string that would start before the text", at(filler, 2, "x.y"), xy, {{-3, std::string("\0..", 3)}}, "", 0,
         70, -1},
        {"a string that ends with the text", at(filler, 190, "x.y......."), xy, {{3, "......."}}, "", 0, 190, 190},
        {"a string one byte past the text's end", at(filler, 190, "x.y......."), xy, {{3, "........"}}, "", 0, 190, -1},
        {"a string of 64 bytes", at(filler, 120, sixtyFour), xy, {{0, sixtyFour}}, "", 0, 190, 120},
        {"a string of 64 bytes with its last byte changed", at(filler, 120, sixtyFour.substr(0, 63) + "q"), xy,
         {{0, sixtyFour}}, "", 0, 190, -1},
        {"the eighth string holds",
         at(filler, 100, "x.yh"),
         xy,
         {{0, "x.ya"}, {0, "x.yb"}, {0, "x.yc"}, {0, "x.yd"}, {0, "x.ye"}, {0, "x.yf"}, {0, "x.yg"}, {0, "x.yh"}},
         "",
         0,
         190,
         100},
        {"a term that fails", at(filler, 100, "x.y"), xy, {{0, "x"}}, "ab", 0, 190, -1},
        {"a term of one byte", at(filler, 100, "xay"), xy, {{0, "x"}}, "a", 0, 190, 100},
        {"a term's fourth byte", at(filler, 100, "xdy"), xy, {{0, "x"}}, "abcd", 0, 190, 100},
        {"a candidate before the range", at(filler, 3, "x.y"), xy, {{0, "x"}}, "", 4, 100, -1},
        // The last step goes back to end at the range's end: a candidate there that failed before
        // fails again, and one after it is found.
        {"a failed candidate in the last step's overlap", at(at(filler, 50, "x.yac"), 95, "x.yab"), xy,
         {{0, "x.yab"}}, "", 25, 100, 95},
        {"a candidate at the range's last window", at(filler, 100, "x.y"), xy, {{0, "x"}}, "", 0, 100, 100},
        {"a candidate one past the range", at(filler, 101, "x.y"), xy, {{0, "x"}}, "", 0, 100, -1},
        {"a range of exactly 64 windows", at(filler, 69, "x.y"), xy, {{0, "x"}}, "", 6, 69, 69},
        {"anchors that fold case", at(filler, 100, "x.Y"), folded, {{0, "x.Y"}}, "", 0, 190, 100},
        {"a folded anchor with a string of the other case", at(filler, 100, "X.y"), folded, {{0, "x.y"}}, "", 0, 190, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_WideStrings strings;
        for (const auto& [offset, s] : c.strings)
            ASSERT_TRUE(strings.Add(offset, s));
        if (!c.term.empty())
            ASSERT_TRUE(strings.SetTerm(1, c.term));
        const GuardedBytes text(c.text);
        const auto size = static_cast<int64_t>(text.size());
        ASSERT_GE(c.last - c.from, 63);
        ASSERT_LE(c.last + 2, size - 1);
        EXPECT_EQ(PlainScanFor(c.test, strings, text.data(), size, c.from, c.last), c.found) << "the plain loop";
        EXPECT_EQ(ScanWideFor(c.test, strings, text.data(), size, c.from, c.last), c.found);
    }
}

TEST(WideStrings, RefuseWhatTheScanCannotCompare)
{
    T_WideStrings strings;
    EXPECT_FALSE(strings.Add(0, ""));
    EXPECT_FALSE(strings.Add(0, std::string(T_WideStrings::kMaxLength + 1, 'a')));
    for (int k = 0; k < T_WideStrings::kMax; ++k)
        EXPECT_TRUE(strings.Add(k, "a"));
    EXPECT_FALSE(strings.Add(0, "a"));
    EXPECT_EQ(strings.count, T_WideStrings::kMax);
    EXPECT_FALSE(strings.SetTerm(0, ""));
    EXPECT_FALSE(strings.SetTerm(0, "abcde"));
    EXPECT_EQ(strings.termCount, 0);
}

// Random texts with strings taken from them, so that many windows hold one, others changed by a
// byte; anchors and a term taken from a planted window; strings before and after the window.
TEST_F(ScanWideForTest, RandomStringsAndRangesGiveThePlainLoopsWindow)
{
    std::mt19937 random(20261216);
    const std::string alphabet = "aAbB\x82\x9F ";
    const auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        constexpr ptrdiff_t kMaxAnchor = 7;
        constexpr ptrdiff_t kStringReach = 8;
        std::string bytes(static_cast<size_t>(80 + random() % 300), ' ');
        for (char& c : bytes)
            c = pick(alphabet);
        const auto size = static_cast<int64_t>(bytes.size());
        const int64_t lastStart = size - 1 - kMaxAnchor;
        const int64_t planted = static_cast<int64_t>(random() % static_cast<uint64_t>(lastStart + 1));
        const auto anchor = [&]() {
            const auto offset = static_cast<ptrdiff_t>(random() % (kMaxAnchor + 1));
            const char byte = bytes[static_cast<size_t>(planted + offset)];
            const char mask = ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z' && random() % 2) ? char{0x20} : char{0};
            return std::tuple(offset, static_cast<char>(mask ? byte & ~0x20 : byte), mask);
        };
        const auto [a1, b1, m1] = anchor();
        const auto [a2, b2, m2] = anchor();
        const auto [a3, b3, m3] = anchor();
        const T_AnchorTest test(a1, b1, m1, a2, b2, m2, a3, b3, m3);

        T_WideStrings strings;
        const int count = 1 + static_cast<int>(random() % T_WideStrings::kMax);
        for (int k = 0; k < count; ++k) {
            const auto offset = static_cast<ptrdiff_t>(random() % (2 * kStringReach + 1)) - kStringReach;
            const int64_t start = std::max<int64_t>(0, planted + offset);
            const auto length = static_cast<size_t>(1 + random() % T_WideStrings::kMaxLength);
            std::string s = bytes.substr(static_cast<size_t>(start), length);
            if (s.empty())
                continue;
            if (random() % 3 == 0)
                s[random() % s.size()] = pick(alphabet);
            if (random() % 4 == 0)
                s += pick(alphabet);  // may reach past the text's end
            strings.Add(start - planted, s.substr(0, T_WideStrings::kMaxLength));
        }
        if (random() % 2) {
            const auto offset = static_cast<ptrdiff_t>(random() % (kMaxAnchor + 1));
            std::string term(1 + random() % T_WideStrings::kMaxTermBytes, ' ');
            for (char& c : term)
                c = pick(alphabet);
            if (random() % 2)
                term[0] = bytes[static_cast<size_t>(planted + offset)];
            strings.SetTerm(offset, term);
        }

        const GuardedBytes text(bytes);
        for (int range = 0; range < 4; ++range) {
            const int64_t from = static_cast<int64_t>(random() % static_cast<uint64_t>(lastStart - 63 + 1));
            const int64_t last = from + 63 + static_cast<int64_t>(random() % static_cast<uint64_t>(lastStart - from - 63 + 1));
            SCOPED_TRACE(testing::Message() << "round " << round << ", range " << from << ".." << last);
            const int64_t expected = PlainScanFor(test, strings, text.data(), size, from, last);
            EXPECT_EQ(ScanWideFor(test, strings, text.data(), size, from, last), expected);
            found += expected >= 0;
        }
    }
    // The texts make hits and misses both.
    EXPECT_GT(found, 1000);
    EXPECT_LT(found, 11000);
}

} // namespace
} // namespace orrelin
