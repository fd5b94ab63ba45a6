/*
 * Checks how search text is split into terms, how those terms are matched against a text, and
 * where the next match may begin. Most tests build a T_GrepTerms from options, give it the search
 * text and only then read or search its terms. Positions and lengths count bytes of code page 932
 * text, so a two-byte character must never be entered at its trail byte. The start passed to a
 * search is the last byte of the previous hit, or -1 to begin at the front.
 */
#include "grep/GrepFind.h"

#include "automation/bmRegExp.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrelin::grep {
namespace {

using namespace win::literals;
using enum TGrepFindOption;

// Reduces each term to its text and negation flag, so that whole lists can be compared with one
// EXPECT_EQ.
std::vector<std::pair<std::string, bool>> TermsOf(std::string_view text, TGrepFindOptions options)
{
    T_GrepTerms terms(options, {});
    terms.SetSearchTerms(text);
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& term : terms.Terms())
        out.emplace_back(term.text, term.negated);
    return out;
}

TEST(GrepFindTest, SearchTextsBecomeTerms)
{
    using Terms = std::vector<std::pair<std::string, bool>>;
    struct Case {
        std::string text;
        bool page;
        Terms terms;
    };
    // Only upper-case AND and NOT act as operators, and only with eFIND_PAGE; a lower-case "not"
    // is a term like any other. NOT covers just the next term, so in "a,b NOT c d" the d is wanted
    // again.
    const Case cases[] = {
        {"apple NOT pie", false, {{"apple NOT pie", false}}},
        {"apple NOT pie", true, {{"apple", false}, {"pie", true}}},
        {"\"green apple\" AND pie", true, {{"green apple", false}, {"pie", false}}},
        {"NOT pie", true, {{"pie", true}}},
        {"apple not pie", true, {{"apple", false}, {"not", false}, {"pie", false}}},
        {"a,b NOT c d", true, {{"a", false}, {"b", false}, {"c", true}, {"d", false}}},
        {"one\r\ntwo", false, {{"one", false}, {"two", false}}},
    };
    for (const Case& c : cases) {
        TGrepFindOptions options;
        if (c.page)
            options.Include(eFIND_PAGE);
        EXPECT_EQ(TermsOf(c.text, options), c.terms) << c.text;
    }
}

TEST(GrepFindTest, TermsCombineByAndAndNot)
{
    struct Case {
        std::string search;
        TGrepFindOptions options;
        std::string text;
        int64_t start;
        int64_t pos;
        int64_t len;
    };
    const TGrepFindOptions page{eFIND_PAGE};
    // With nothing but negated terms there is no text to point at, so a match is reported as
    // position 0 with length 0.
    const Case cases[] = {
        {"apple NOT pie", page, "an apple a day", -1, 3, 5},
        {"apple NOT pie", page, "apple pie", -1, -1, 0},
        {"NOT pie", page, "no dessert", -1, 0, 0},
        {"NOT pie", page, "pie", -1, -1, 0},
        {"apple AND day", page, "an apple a day", -1, 11, 3},    // the last term gives the hit
        {"apple AND night", page, "an apple a day", -1, -1, 0},
        {"apple NOT pie", {}, "apple NOT pie", -1, 0, 13},       // one term without the page search
        {"apple", {}, "apple apple", 4, 6, 5},                    // from after Start
        {"APPLE", {}, "apple", -1, 0, 5},                         // letter case ignored
        {"APPLE", {eFIND_CASE}, "apple", -1, -1, 0},
        {"app", {eFIND_WORD}, "apple app", -1, 6, 3},
        {"a.p", {eFIND_REGEXP}, "xxAPpLE", -1, 2, 3},
        {"a.p", {eFIND_REGEXP, eFIND_CASE}, "xxAPpLE axp", -1, 8, 3},
        {"ABC", {eFIND_FUZZY}, "xyz abc", -1, 4, 3},
        {"a.c", {eFIND_FUZZY}, "abc a.c", -1, 4, 3},             // plain text: the dot is a dot
        {"りんご"_sj, {}, "青いりんご"_sj, -1, 4, 6},
    };
    for (const Case& c : cases) {
        T_GrepTerms terms(c.options, {});
        terms.SetSearchTerms(c.search);
        // No case expects -7, so a hit that leaves the length unset fails the comparison below.
        int64_t len = -7;
        EXPECT_EQ(terms.FindTerms(c.text, c.start, len), c.pos) << c.search << " in " << c.text;
        if (c.pos >= 0) {
            EXPECT_EQ(len, c.len) << c.search << " in " << c.text;
        }
    }
}

TEST(GrepFindTest, AMalformedRegularExpressionIsRefusedBeforeAnySearch)
{
    for (const TGrepFindOptions options : {TGrepFindOptions{eFIND_REGEXP}, TGrepFindOptions{eFIND_REGEXP, eFIND_PAGE},
                                           TGrepFindOptions{eFIND_FUZZY, eFIND_REGEXP}}) {
        T_GrepTerms terms(options, {});
        try {
            // When the page search splits at the space, "(unclosed" is still malformed as a term
            // of its own.
            terms.SetSearchTerms("ok (unclosed");
            ADD_FAILURE() << "no error";
        } catch (const ERegExpParser& e) {
            EXPECT_FALSE(e.Message().empty());
        }
    }
}

TEST(GrepFindTest, AMatchGoesOnAfterTheWholeCharacterThatEndedTheLastHit)
{
    // "\x81\x81" is one character whose trail byte is itself in the lead range.
    const std::string text = "a\x81\x81\x81\x81xb";
    struct Case {
        int64_t start;
        int64_t base;
    };
    // Offset 2 needs the text before it: read alone, 0x81 looks like a lead byte and would give 4
    // instead of 3.
    const Case cases[] = {
        {0, 1},  // a single-byte character
        {1, 3},  // the lead byte of a pair
        {2, 3},  // its trail byte, though in the lead range
        {3, 5},
        {4, 5},
        {5, 6},
        {6, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextMatchBase(text, c.start), c.base) << c.start;
}

TEST(GrepFindTest, AnExpressionThatMatchesEmptyAdvancesEveryTime)
{
    T_GrepTerms terms({eFIND_REGEXP}, {});
    terms.SetSearchTerms("x*");
    const std::string text = "ab日"_sj;
    std::vector<int64_t> hits;
    int64_t from = -1;
    // The bound ends the test with a failed comparison, not an endless loop, if the search stops
    // advancing.
    for (int guard = 0; guard < 20; ++guard) {
        int64_t len = 0;
        const int64_t at = terms.FindTerms(text, from, len);
        if (at < 0)
            break;
        hits.push_back(at);
        // An empty hit passes its own position: at + len - 1 would lie before it and find the same
        // place again.
        from = len > 0 ? at + len - 1 : at;
    }
    // Offset 3 is missing because it is the trail byte of the last character; 4 is the empty match
    // at the end of the text.
    EXPECT_EQ(hits, (std::vector<int64_t>{0, 1, 2, 4}));
}

} // namespace
} // namespace orrelin::grep
