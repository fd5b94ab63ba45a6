// The candidate scan's paths against the plain byte loop on the same texts: the memchr path, the
// 16-window path and, where this processor has it, the 64-window path give the same first
// candidate for every anchor test and range, whatever path the machine would pick itself.
#include "automation/CandidateScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace orrelin {
namespace {

// The first window start in [from, last] that passes the test, byte by byte.
int64_t PlainScan(const T_AnchorTest& test, const char* text, int64_t from, int64_t last)
{
    for (int64_t w = from; w <= last; ++w)
        if (test.At(text + w))
            return w;
    return -1;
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
        std::string text(static_cast<size_t>(70 + random() % 400), ' ');
        for (char& c : text)
            c = pick(alphabet);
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
        const T_CandidateScan scan(test);
        // The windows' bytes at the anchors lie inside the text.
        const int64_t lastStart = static_cast<int64_t>(text.size()) - 1 - kMaxOffset;
        for (int64_t from : {int64_t{0}, int64_t{1}, lastStart / 3}) {
            for (int64_t last : {lastStart, lastStart - 1, from + 63, from + 64, from + 15, from}) {
                if (last < from || last > lastStart)
                    continue;
                SCOPED_TRACE(testing::Message() << "round " << round << ", range " << from << ".." << last);
                const int64_t expected = PlainScan(test, text.data(), from, last);
                EXPECT_EQ(scan.Next(text.data(), from, last), expected);
                if (HasWideScan() && last - from >= 63) {
                    EXPECT_EQ(ScanWide(test, text.data(), from, last), expected);
                    ++wideRuns;
                }
            }
        }
    }
    if (HasWideScan())
        EXPECT_GT(wideRuns, 0);
    RecordProperty("wide_scan_runs", wideRuns);
}

} // namespace
} // namespace orrelin
