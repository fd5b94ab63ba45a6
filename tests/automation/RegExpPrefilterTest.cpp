#include "automation/AwkStr.h"
#include "automation/Find.h"
#include "automation/bmRegExpPrefilter.h"

#include "platform/win/Codepage932.h"
#include "support/AwkHit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;

std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (const std::string_view part : parts)
        out.append(part);
    return out;
}

std::unique_ptr<TRE_Prefilter> PrefilterOf(const std::string& pattern)
{
    TREParser parser(pattern);
    parser.Run();
    return TRE_Prefilter::Build(parser.Tree.Root);
}

using Hit = testsupport::AwkHit;

Hit MatchOf(T_AwkStr& awk, std::string_view text)
{
    Hit h;
    awk.Match(text, h.start, h.length);
    return h;
}

// The same search with the prefilter and with the automaton alone; every suffix of the text is
// searched too, so that hits meet both ends of the buffer.
void ExpectSameMatches(const std::string& pattern, const std::string& text)
{
    T_AwkStr filtered;
    T_AwkStr alone;
    alone.UsePrefilter = false;
    filtered.SetRegExp(pattern);
    alone.SetRegExp(pattern);
    for (std::size_t from = 0; from <= text.size(); from += win::CharLengthAt(text, from)) {
        const std::string_view rest = std::string_view(text).substr(from);
        ASSERT_EQ(MatchOf(filtered, rest), MatchOf(alone, rest)) << "from byte " << from;
        if (from == text.size())
            break;
    }
}

TEST(RegExpPrefilter, FindsItsStringsAtEveryPlaceOfTheBuffer)
{
    // Strings of one length, and of several lengths (aligned at their ends, a shorter one is
    // reported up to MaxShift() bytes after its start); one string alone, and two that share a
    // word, which the scan tests 64 places a step where the processor can, in buffers long enough
    // for steps and their tail.
    for (const std::string& pattern : {"qz|ＱＺ|議事"_sj, "qzx|ＱＺ|議事録"_sj, "議事録"_sj, "議事録(作成|確認)"_sj}) {
        const auto prefilter = PrefilterOf(pattern);
        ASSERT_TRUE(prefilter) << pattern;
        for (const std::string& word : prefilter->Strings()) {
            // The string with its last byte changed, which is none of the strings.
            std::string nearMiss = word;
            nearMiss.back() = '.';
            for (std::size_t size = word.size(); size <= 150; ++size) {
                for (std::size_t at = 0; at + word.size() <= size; ++at) {
                    std::string text(size, '.');
                    text.replace(at, word.size(), word);
                    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
                    SCOPED_TRACE("'" + word + "' size " + std::to_string(size) + " at " + std::to_string(at));
                    const std::size_t place = prefilter->Find(bytes, size, 0);
                    ASSERT_LE(at, place);
                    ASSERT_LE(place, at + prefilter->MaxShift());
                    ASSERT_EQ(prefilter->Find(bytes, size, place), place);
                    ASSERT_EQ(prefilter->Find(bytes, size, place + 1), size);
                    // Cut short by the end of the buffer, the string is not there.
                    ASSERT_EQ(prefilter->Find(bytes, at + word.size() - 1, 0), at + word.size() - 1);
                    text.replace(at, word.size(), nearMiss);
                    ASSERT_EQ(prefilter->Find(bytes, size, 0), size) << "a near miss";
                }
            }
        }
    }
}

TEST(RegExpPrefilter, ServesAlternationsOfFixedStringsAndPatternsWithARareLiteral)
{
    struct Case {
        const char* why;
        std::string pattern;
        bool prefiltered;
    };
    const Case cases[] = {
        {"a fuzzy word", "(Ｎ|ｎ|N|n)(Ｏ|ｏ|O|o)(Ｔ|ｔ|T|t)(Ｅ|ｅ|E|e)(Ｂ|ｂ|B|b)(Ｏ|ｏ|O|o)(Ｏ|ｏ|O|o)(Ｋ|ｋ|K|k)"_sj, true},
        {"kanji words", "(会議|議事)録"_sj, true},
        {"a literal before a repetition", "foo[0-9]+bar", true},
        {"a literal after a bounded part", "(x|yy)?qz", true},
        {"nothing fixed: classes only", "[A-Z][a-z]+[0-9]", false},
        {"a literal after an unbounded part", "[a-z]*qz", false},
        {"may match the empty string", "(qz)*", false},
        {"one frequent letter", "e", false},
        {"an alternative without a literal", "qz|[0-9]+", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrefilterOf(c.pattern) != nullptr, c.prefiltered) << c.why;

}

std::unique_ptr<TRE_LiteralChain> ChainOf(const std::string& pattern)
{
    TREParser parser(pattern);
    parser.Run();
    return TRE_LiteralChain::Build(parser.Tree.Root);
}

// Only a pattern with at most one match at any place is confirmed by comparing strings: then the
// match found there is the longest one.
TEST(RegExpLiteralChain, ServesChainsOfAlternationsWhereNoStringBeginsAnother)
{
    struct Case {
        const char* why;
        std::string pattern;
        bool chained;
    };
    const Case cases[] = {
        {"a fuzzy word", "(Ｎ|ｎ|N|n)(Ｏ|ｏ|O|o)(Ｔ|ｔ|T|t)"_sj, true},
        {"kanji words", "(会議|議事)録"_sj, true},
        {"one string", "qz", true},
        {"strings of several characters, one a part of another's end", "(ab|b)(ba|c)", true},
        {"one string begins another", "(a|ab)c", false},
        {"the same first byte, neither beginning the other", "(ab|ac)d", true},
        {"an empty alternative", "(x|yy)?qz", false},
        {"a repetition", "ab*c", false},
        {"a class of several characters", "[a-c]x", false},
        {"nested alternations", "a(b|(c|d)e)", false},
        {"a line anchor", "^ab", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChainOf(c.pattern) != nullptr, c.chained) << c.why;
    // A chain's match is the string that stands at the place, nothing shorter or longer.
    const auto chain = ChainOf("(ab|b)(ba|c)");
    ASSERT_TRUE(chain);
    const std::string text = "abbaabcbc";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    EXPECT_EQ(chain->EndAt(bytes, text.size(), 0), 4u);
    EXPECT_EQ(chain->EndAt(bytes, text.size(), 1), 4u);
    EXPECT_EQ(chain->EndAt(bytes, text.size(), 2), TRE_LiteralChain::kNone);
    EXPECT_EQ(chain->EndAt(bytes, text.size(), 4), 7u);
    EXPECT_EQ(chain->EndAt(bytes, text.size(), 7), 9u);
    EXPECT_EQ(chain->EndAt(bytes, 8, 7), TRE_LiteralChain::kNone);  // cut short by the end
}

TEST(RegExpPrefilter, FindsWhatTheAutomatonAloneFinds)
{
    struct Case {
        std::string pattern;
        std::string text;
    };
    const std::string kanji = "議"_sj;  // its trail byte is "c"
    const Case cases[] = {
        {"qz", "qz"},
        {"qz", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxqz"},
        {"qz", "qzxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"qz", "q"},
        // Hits that are really the trail byte of a double-byte character and the next byte.
        {"cqz|ＱＺ"_sj, Join({kanji, "qz", kanji, "qzcqz"})},
        {"cqz"_sj, Join({std::string(31, 'x'), kanji, "qz", std::string(40, 'x'), "cqz"})},
        {"\x82\x61qz", "\x82\x82\x61qz\x82\x61qz"},
        {"\x82\x61qz", Join({std::string(17, '\x82'), "\x61qz", std::string(2, '\x82'), "\x61qz"})},
        // A run of lead-set bytes in front of the candidate, longer than the reach.
        {"(x|yy)?qz", Join({std::string(40, '\x88'), "yyqz"})},
        {"(x|yy)?qz", Join({std::string(41, '\x88'), "yyqz"})},
        {"(x|yy)?qz", "yyyqzxqz"},
        // Overlapping alternatives: the leftmost start wins, then the longest.
        {"qzq|zqzz|qz", "zqzqzz"},
        {"(qz|qzqz)x", "qzqzqzx"},
        {"a?b?qz", "abqz aqz bqz"},
        {"foo[0-9]+bar", "foo1foo12bar foo bar foo3bar"},
        {"foo[0-9]+bar", "foofoo1bar"},
        {"(会議|議事)録"_sj, "会議議事録の会議録"_sj},
        {"(会議|議事)録"_sj, "\x89\x89\xEF\x8B\x63\x8E\x96\x98\x5E"},
        {"(Ａ|A|ａ|a)(Ｂ|B|ｂ|b)(Ｑ|Q|ｑ|q)"_sj, "xxａｂQyyaBｑ"_sj},
        {"(Ａ|A|ａ|a)(Ｂ|B|ｂ|b)(Ｑ|Q|ｑ|q)"_sj, "\x82\x60\x82\x81\x82\x62Q ab\x82q"},
        {"qz\r?", "aqz\r\nqz"},
        {"qz.", "qz\r\nqzx"},
        // Chains of alternations: hits back to back, alternatives that overlap across places,
        // double-byte forms cut by the end of the buffer, letters that are trail bytes.
        {"(Ｑ|q)(Ｚ|z)"_sj, "qzqzＱＺqＺＱz"_sj},
        {"(ab|b)(ba|c)", "abbabbaabcbcbba"},
        {"(qz|zq)(qz|zq)", "qzqzqzq"},
        {"(Ｑ|q)(Ｚ|z)"_sj, "qzq\x82"},
        {"(Ｑ|q)(Ｚ|z)"_sj, "\x82\x71z\x82\x70\x82\x79"},
        {"(Ｑ|q)(Ｚ|z)"_sj, "\x83qz\x82\x70\x82"},
        {"(Ａ|A|ａ|a)(Ｂ|B|ｂ|b)"_sj, "\x82\x61" "b \x82\x61\x82\x62 Ab"},
        {"(会議|議事)録"_sj, "会議録議事録議録"_sj},
        // Strings that share a word, in texts full of the word: hits between near misses, at
        // the start and at the end.
        {"議事録(作成|確認)"_sj, Join({"議事録作成"_sj, std::string(70, 'x'), "議事録作業議事録確"_sj, "議事録確認"_sj})},
        {"議事録(作成|確認)"_sj, Join({"議事録作業議事録確"_sj, std::string(130, 'x'), "議事録作業"_sj, "議事録作成"_sj})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        ExpectSameMatches(c.pattern, c.text);
    }
}

// Patterns and texts drawn from a few pieces that meet the cases above: rare and frequent
// letters, double-byte characters whose trail bytes are letters, lone lead-set bytes, line ends.
TEST(RegExpPrefilter, RandomPatternsAndTextsFindWhatTheAutomatonAloneFinds)
{
    std::mt19937 random(20261213);
    const std::vector<std::string> pieces = {"q",       "z",       "x",         "a",  "b",    "c",
                                             "Q",       "ｑ"_sj,   "Ｚ"_sj,     "議"_sj, "事"_sj, "あ"_sj,
                                             "\x82\x71", "\x83\x7A", "\r\n"};
    const std::vector<std::string> textOnly = {"\x82", "\x8B", "\x61", "\x71", "\x7A"};
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    auto atom = [&] {
        std::string a = pick(pieces);
        if (chance(40))
            a = "(" + a + "|" + pick(pieces) + pick(pieces) + ")";
        if (chance(15))
            a += "?";
        else if (chance(10))
            a += "+";
        else if (chance(5))
            a = "[a-c]";
        return a;
    };
    int prefiltered = 0;
    int chained = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string pattern;
        const int atoms = std::uniform_int_distribution<int>(1, 5)(random);
        for (int k = 0; k < atoms; ++k)
            pattern += atom();
        if (chance(20))
            pattern += "|" + atom() + atom();
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 50)(random);
        for (int k = 0; k < length; ++k)
            text += chance(10) ? pick(textOnly) : pick(pieces);
        if (PrefilterOf(pattern))
            ++prefiltered;
        if (ChainOf(pattern))
            ++chained;
        SCOPED_TRACE("round " + std::to_string(round) + " pattern '" + pattern + "' text '" + text + "'");
        ExpectSameMatches(pattern, text);
        if (HasFatalFailure())
            return;
    }
    // The comparison says something only when many of the patterns use the prefilter, and many
    // are confirmed as chains of fixed strings.
    EXPECT_GT(prefiltered, 1000);
    EXPECT_GT(chained, 500);
}

// Every hit of a fuzzy search, forward and backward, as the find commands walk a text.
std::vector<std::pair<int64_t, int64_t>> FuzzyHits(const std::string& text, const std::string& pattern, int direction,
                                                   bool caseSensitive = false)
{
    TFindOptions options{TFindOption::eFIND_FUZZY};
    if (caseSensitive)
        options.Include(TFindOption::eFIND_CASE);
    std::vector<std::pair<int64_t, int64_t>> hits;
    int64_t at = direction > 0 ? -1 : static_cast<int64_t>(text.size());
    int64_t len = 0;
    while ((at = FindInText(text, pattern, direction, options, at, len)) >= 0)
        hits.emplace_back(at, len);
    return hits;
}

TEST(RegExpPrefilter, FuzzySearchFindsTheSameHitsForwardAndBackward)
{
    R_Fuzzy fuzzy;
    using enum TFuzzyOption;
    fuzzy.Fuzzys = {eFUZZY_ZENHAN_ALPHA, eFUZZY_ZENHAN_NUM, eFUZZY_HIRAKANA, eFUZZY_NOCASE};
    SetFindFuzzySettings(&fuzzy);
    const std::string filler = "議事の記録です。"_sj;
    const std::vector<std::string> texts = {
        "notebook",
        "ＮｏｔｅＢｏｏｋ"_sj + filler + "NOTEBOOK" + filler + "notebooknotebook",
        filler + "ﾉｰﾄ ノート のーと"_sj + filler + "\x82\x6E\x82\x8F\x82\x73\x82\x85\x82\x82\x82\x8F\x82\x8F\x82\x8B",
        // "n" that is the trail byte of a double-byte character.
        "\x82\x6Eotebook \x83\x6Eotebook \x81\x6Eotebook",
        Join({std::string(33, '\x88'), "notebook", filler, "議事録"_sj}),
        "議事録議事録x議事録"_sj,
        "123 １２３ 1２3"_sj,
        // Hits back to back in all forms; double-byte forms at both ends of the text.
        "ｎｏｔｅｂｏｏｋnotebookＮＯＴＥＢＯＯＫnOtEbOoK"_sj,
        "ｏｏｋnotebooknotebook\x82"_sj,
        "notebooｋ\x82\x8B"_sj,
        "議事録議事録"_sj,
    };
    const std::vector<std::string> patterns = {"notebook", "議事録"_sj, "ノート"_sj, "123", "ook"};
    for (const std::string& text : texts) {
        for (const std::string& pattern : patterns) {
            SCOPED_TRACE("pattern '" + pattern + "' text '" + text + "'");
            for (const bool caseSensitive : {false, true}) {
                for (int direction : {1, -1}) {
                    FindAwkStr().UsePrefilter = true;
                    const auto filtered = FuzzyHits(text, pattern, direction, caseSensitive);
                    FindAwkStr().UsePrefilter = false;
                    const auto alone = FuzzyHits(text, pattern, direction, caseSensitive);
                    EXPECT_EQ(filtered, alone) << "direction " << direction << " case " << caseSensitive;
                }
            }
        }
    }
    FindAwkStr().UsePrefilter = true;
    // The comparison is one of the prefilter: it serves the fuzzy word, and finds its forms.
    EXPECT_EQ(FuzzyHits(texts[1], "notebook", 1).size(), 4u);
    EXPECT_NE(FindAwkStr().CurrentPrefilter(), nullptr);
    EXPECT_NE(FindAwkStr().CurrentChain(), nullptr);
    EXPECT_EQ(FuzzyHits(texts[7], "notebook", 1, true),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 16}, {16, 8}}));
    SetFindFuzzySettings(nullptr);
}

} // namespace
} // namespace orrelin
