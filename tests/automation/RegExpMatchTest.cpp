/*
 * Checks the regular expression search on Shift_JIS text. Most tests are tables of pattern, text
 * and expected hit that RunCases passes through Find, which sets the line separator, compiles the
 * pattern and matches. Hits are counted in bytes from 1: {1, 0} is an empty match at the start,
 * while {0, 0} means nothing was found. The later tests use the matcher directly for state that
 * lasts between calls: the current pattern, the cache of compiled patterns and the cancel token.
 */
#include "automation/AwkStr.h"

#include "platform/win/Codepage932.h"
#include "support/AwkHit.h"

#include <gtest/gtest.h>

#include <string>

namespace orrelin {
namespace {

using namespace win::literals;

using Hit = testsupport::AwkHit;

Hit Find(T_AwkStr& awk, const std::string& pattern, const std::string& text,
         TMatchCORE_LineSeparator sep = mcls_CRLF)
{
    // Set on each call because the matcher is reused; otherwise the separator of one case would
    // carry over to the next.
    awk.LineSeparator = sep;
    awk.SetRegExp(pattern);
    Hit h{};
    const int result = awk.Match(text, h.start, h.length);
    EXPECT_EQ(result, h.start);
    return h;
}

struct MatchCase {
    std::string pattern;
    std::string text;
    Hit hit;
    TMatchCORE_LineSeparator sep = mcls_CRLF;
};

void RunCases(std::initializer_list<MatchCase> cases)
{
    // One matcher serves the whole table, so a case also checks that nothing is left over from the
    // patterns before it.
    T_AwkStr awk;
    for (const auto& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        EXPECT_EQ(Find(awk, c.pattern, c.text, c.sep), c.hit);
    }
}

TEST(RegExpMatch, AlternationAndConcatenation)
{
    // The leftmost hit wins, and among those the longest, whatever the order of the alternatives:
    // "ab|abcd" takes all four bytes of "abcd", and "(a|ab)(c|bcd)" must split it as "a" and "bcd"
    // to do the same.
    RunCases({
        {"ab|", "xx", {1, 0}},
        {"ab|", "abx", {1, 2}},
        {"|", "abc", {1, 0}},
        {"()", "abc", {1, 0}},
        {"ab|abcd", "xabcd", {2, 4}},
        {"(a|ab)(c|bcd)", "abcd", {1, 4}},
        {"cat|dog", "hotdog cat", {4, 3}},
        {"abc", "ababc", {3, 3}},
        {"abc", "ab", {0, 0}},
    });
}

TEST(RegExpMatch, Repetition)
{
    // Leftmost comes before longest, so "a*" on "baaa" gives the empty match at 1, not the run at
    // 2. A repeat covers a whole two-byte character: two of them make length 4.
    RunCases({
        {"a*b", "aaab", {1, 4}},
        {"a*", "baaa", {1, 0}},
        {"a+", "", {0, 0}},
        {"a+", "baa", {2, 2}},
        {"ba?c", "xbcbac", {2, 2}},
        {"x(ab)*", "xababa", {1, 5}},
        {"((a+)+)+b", "aaab", {1, 4}},
        {"(((((((((((a+)+)+)+)+)+)+)+)+)+)+)+", "caaa", {2, 3}},
        {"あ+"_sj, "xああい"_sj, {2, 4}},
        {"あい*"_sj, "あいいう"_sj, {1, 6}},
    });
}

TEST(RegExpMatch, AnyCharAndClasses)
{
    // Neither "." nor a negated class matches CR or LF, and a hyphen at either end of a class is
    // an ordinary character.
    RunCases({
        {".", "\r\n", {0, 0}},
        {".", "\r\nz", {3, 1}},
        {".", "\x01", {1, 1}},
        {"a.c", "aあc"_sj, {1, 4}},
        {"[a-]", "x-", {2, 1}},
        {"[-a]", "x-", {2, 1}},
        {"[^a]", "a\r\n", {0, 0}},
        {"[^a]", "a\r\nb", {4, 1}},
        {"[^a]", "aあ"_sj, {2, 2}},
        {"[あ-う]+"_sj, "xいうえ"_sj, {2, 4}},
        {"[0-9]+", "abc 2024 x", {5, 4}},
        {"[\\x41-\\x43]", "xyzB", {4, 1}},
        {"[^\\x01-\\xFCFC]", "abc", {0, 0}},
    });
}

TEST(RegExpMatch, Escapes)
{
    // \x takes at most four hex digits, so "\x00414" is 0x0041, an "A", followed by a plain "4".
    // Three octal digits work too: 101 is 65, again "A".
    RunCases({
        {"\\t", "a\tb", {2, 1}},
        {"\\x82a0", "xあ"_sj, {2, 2}},
        {"\\x00414", "AA4", {2, 2}},
        {"\\101", "xA", {2, 1}},
        {"\\.", "ab.", {3, 1}},
        {"\\a", "ba", {2, 1}},
        {"a\\*", "aa*", {2, 2}},
    });
}

TEST(RegExpMatch, LineAnchors)
{
    // An anchor works only at the edge of an alternative or group; elsewhere it is a plain
    // character, as in "b^a". "(^a)+" on "a^a" uses both: an anchor in the first round, a literal
    // in the second. Under mcls_CRLF "$" stops before a CR but not before a lone LF, while "^"
    // matches after an LF and not after a lone CR.
    RunCases({
        {"^a", "ba", {0, 0}},
        {"^a", "b\na", {3, 1}},
        {"^a", "ab", {1, 1}},
        {"a$", "ab", {0, 0}},
        {"a$", "a\r\n", {1, 1}},
        {"a$", "xa", {2, 1}},
        {"a$", "a\r\na", {1, 1}, mcls_CRLF},
        {"a$", "a\r\na", {4, 1}, mcls_LF},
        {"a$", "a\nb", {0, 0}, mcls_CRLF},
        {"^b", "a\nb", {3, 1}},
        {"^b", "a\rb", {0, 0}},
        {"$", "", {1, 0}},
        {"$", "abc", {4, 0}},
        {"$", "a\rb", {2, 0}},
        {"^", "abc", {1, 0}},
        {"^$", "a\n\r\n", {3, 0}},
        {"b^a", "xb^a", {2, 3}},
        {"a$b", "a$b", {1, 3}},
        {"(^a|^b)", "xb", {0, 0}},
        {"(^a|^b)", "x\nb", {3, 1}},
        {"(^a)", "xa", {0, 0}},
        {"(^a)+", "a^a", {1, 3}},
        {"^a|b", "xb", {2, 1}},
        {"^ab|a", "xab", {2, 1}},
        {"^a.*$", "ab\r\nc", {1, 2}},
    });
}

// A hit begins and ends on a character boundary that is known from the start of the text; the
// byte's value alone never decides it.
TEST(RegExpMatch, CharacterBoundaries)
{
    // The literal "\x82" is split from "a" below because a hex escape would swallow the letter as
    // another digit. Together the two bytes form one character, so "a" is not found in it.
    RunCases({
        // 0x5C and 0x7C as trail bytes: 表 is 95 5C, ポ is 83 7C.
        {"\\\\", "表"_sj, {0, 0}},
        {"\\\\", "表\\"_sj, {3, 1}},
        {"\\|", "ポ"_sj, {0, 0}},
        {"ポ"_sj, "xポ"_sj, {2, 2}},
        {"ポ"_sj, "ホ"_sj, {0, 0}},
        {"表*x"_sj, "表表x"_sj, {1, 5}},
        // Alphabetic trail bytes: ア is 83 41, ヂ is 83 61.
        {"A", "ア"_sj, {0, 0}},
        {"a", "ヂ"_sj, {0, 0}},
        {"[a-z]+", "ヂxy"_sj, {3, 2}},
        {"ア"_sj, "xア"_sj, {2, 2}},
        // A trail byte in the lead range: 亜 is 88 9F, so "亜亜" holds 9F 88 across two characters.
        {"\\x9F88", "亜亜"_sj, {0, 0}},
        {"\\x9F88", "亜亜"_sj + "\x9F\x88", {5, 2}},
        {"亜"_sj, "亜亜"_sj, {1, 2}},
        // ぃ (82 A1) never matches 82 then A1 across two characters.
        {"ぃ"_sj, "\x88\x82\xA1", {0, 0}},
        // An incomplete character at the end of the text is no character.
        {".", "\x82", {0, 0}},
        {"a.", "a\x82", {0, 0}},
        {"a", "\x82"
              "a",
         {0, 0}},
        {"a$", "a\x82", {0, 0}},
    });
}

TEST(RegExpMatch, LongPatternsAreSearchedWhole)
{
    std::string pattern(299, 'a');
    pattern += 'b';
    std::string text(1, 'x');
    text += pattern;
    RunCases({{pattern, text, {2, 300}}});
    text[290] = 'c';
    RunCases({{pattern, text, {0, 0}}});
    std::string longer(1000, 'q');
    longer += 'r';
    // The text begins with 1001 times "q", one more than the pattern needs. The try at 1 fails on
    // its last byte, and the search must move on by just one to find the hit at 2.
    std::string around(1, 'q');
    around += longer;
    around += 's';
    RunCases({{longer, around, {2, 1001}}});
}

TEST(RegExpMatch, EmptyPatternAndFailedPatternMatchTheEmptyString)
{
    T_AwkStr awk;
    EXPECT_EQ(Find(awk, "", "abc"), (Hit{1, 0}));
    awk.SetRegExp("b");
    // The failed compile must not leave "b" in force: the pattern becomes empty and matches at 1.
    EXPECT_THROW(awk.SetRegExp("a("), ERegExpParser);
    EXPECT_EQ(awk.RegExp(), "");
    Hit h;
    EXPECT_EQ(awk.Match("abc", h.start, h.length), 1);
    EXPECT_EQ(h, (Hit{1, 0}));
}

TEST(RegExpMatch, CacheKeepsTheLastPatternsInPlace)
{
    T_AwkStr awk;
    for (int i = 0; i < 31; ++i)
        awk.SetRegExp("p" + std::to_string(i));
    // Slot 0 holds the empty pattern and the newest comes next, so slot k holds p(31 - k), down to
    // p2 in slot 29.
    ASSERT_EQ(awk.CacheCount(), TRegularExpression::CacheLimit);
    EXPECT_EQ(awk.CacheText(0), "");
    EXPECT_EQ(awk.CacheText(1), "p30");
    EXPECT_EQ(awk.CacheText(29), "p2");  // p0 and p1 dropped, oldest last
    awk.SetRegExp("p10");                // a hit does not reorder
    EXPECT_EQ(awk.CacheText(1), "p30");
    EXPECT_EQ(awk.CacheText(awk.CurrentIndex), "p10");
    awk.SetRegExp("p0");  // compiled anew
    EXPECT_EQ(awk.CacheText(1), "p0");
    Hit h;
    awk.Match("xp0", h.start, h.length);
    EXPECT_EQ(h, (Hit{2, 2}));
}

TEST(RegExpMatch, CancelledMatchFindsNothing)
{
    T_AwkStr awk;
    T_CancelToken token;
    awk.CancelToken = &token;
    std::string text(1 << 20, 'a');
    text += "zz";
    for (const std::string pattern : {"a*zz", "zz", "[yz]z", "^a*zz$"}) {
        SCOPED_TRACE(pattern);
        // The previous round left the token cancelled.
        token.Reset();
        EXPECT_EQ(Find(awk, pattern, text).length, pattern == "zz" || pattern == "[yz]z" ? 2 : (1 << 20) + 2);
        token.Cancel();
        EXPECT_EQ(Find(awk, pattern, text), (Hit{0, 0}));
    }
}

TEST(RegExpMatch, ManyStatesStillMatch)
{
    // Far more automaton states than the cache holds: the cache is refilled as the run goes on.
    std::string pattern = "(a|b)*a";
    for (int i = 0; i < 14; ++i)
        pattern += "(a|b)";
    std::string text;
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed seed gives the same text on each run. Bit 16 is used because the low bits of
        // such a generator repeat after a few steps.
        x = x * 1103515245 + 12345;
        text += (x >> 16) & 1 ? 'a' : 'b';
    }
    T_AwkStr awk;
    const Hit h = Find(awk, pattern, text);
    EXPECT_EQ(h.start, 1);
    // The longest match ends 14 characters after the last "a" that has 14 characters after it.
    const auto lastA = text.find_last_of('a', text.size() - 15);
    // lastA counts from 0, so lastA + 1 characters reach through that "a", and the 14 after it
    // make lastA + 15.
    EXPECT_EQ(h.length, static_cast<int>(lastA + 15));
}

} // namespace
} // namespace orrelin
