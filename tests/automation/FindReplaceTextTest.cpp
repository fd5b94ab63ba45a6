/*
 * Checks the text search and replace functions against plain results, on strings and on a small
 * node tree built without widgets. The replace tests run ReplaceInText on one copy of a text while
 * a ScriptSink applies the reported steps to its own copy, so equal ends show that the loop told
 * its sink about each change in the right coordinates. Two reference loops give the expected
 * results: one uses only string searches, the other calls FindInText afresh on the changed text.
 * The later tests walk the tree for hits, collect hit texts, and compare line and column data with
 * a direct count over the text.
 */
#include "automation/FindReplaceText.h"

#include "automation/Find.h"
#include "automation/FindItems.h"

#include "platform/vcl/Prompter.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "support/FindOptionSets.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using enum TFindOption;

namespace {

// The reference: a case-sensitive plain replace-all written without the engines, each hit
// searched from the end of the last replacement, hits starting on a trail byte skipped.
std::string ReferenceReplaceAll(std::string text, const std::string& pattern, const std::string& replacement,
                                size_t from = 0, size_t to = std::string::npos, int* count = nullptr)
{
    // Both bounds are byte offsets into the text as changed so far, not into the original.
    size_t position = from;
    int n = 0;
    // An empty pattern would be found at each position without end, so it replaces nothing and the
    // count stays 0.
    while (!pattern.empty()) {
        size_t hit = text.find(pattern, position);
        // Skip hits that begin inside a double-byte character.
        while (hit != std::string::npos) {
            // Whether a byte starts a character can't be told from that byte alone, so the
            // characters are stepped through from the text's start. In 83 41 41 the search for "A"
            // first hits offset 1, but p goes from 0 to 2 and passes it; the hit at 2 is met
            // exactly and counts.
            size_t p = 0;
            while (p < hit)
                p += win::CharLengthAt(text, p);
            if (p == hit)
                break;
            hit = text.find(pattern, hit + 1);
        }
        // A hit may end exactly at the bound but not beyond it. With the bound at 7 in
        // "aXaXaXaXa", the "a" at 6 ends at 7 and is replaced, while the one at 8 ends the loop.
        if (hit == std::string::npos || (to != std::string::npos && hit + pattern.size() > to))
            break;
        text.replace(hit, pattern.size(), replacement);
        // The bound moves with the text behind it. A shorter replacement makes the unsigned
        // difference wrap, but the sum wraps back: 7 plus (0 - 1) gives 6.
        if (to != std::string::npos)
            to += replacement.size() - pattern.size();
        // Going on behind the replacement keeps the loop from finding the pattern inside what it
        // just put in: "aaaa" with "a" to "aa" ends after four replacements as eight letters.
        position = hit + replacement.size();
        ++n;
    }
    if (count)
        *count = n;
    return text;
}

// Records what the loop does to the shown text and answers from a queue.
class ScriptSink : public T_ReplaceSink {
public:
    // Inside the parentheses the name means the parameter, so the sink owns a copy of its own and
    // never shares the string that ReplaceInText changes.
    explicit ScriptSink(std::string shown) : shown(std::move(shown)) {}
    // The hit is cut from the sink's own text, so a position not adjusted for earlier replacements
    // would record the wrong piece or throw when it lies past the end.
    void ShowHit(int64_t position, int64_t length) override { hits.push_back(shown.substr(position, length)); }
    int Confirm(bool offerYesToAll) override
    {
        offeredYesToAll = offerYesToAll;
        EXPECT_FALSE(answers.empty()) << "asked once too often";
        // A failed EXPECT does not leave the function, and front() on an empty queue is undefined.
        // Cancel is returned instead, so that the run ends and the test can report.
        if (answers.empty())
            return vcl::mrCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Position and length refer to the shown text after all earlier replacements, which holds only
    // while the calls arrive in the order in which the loop changes its text.
    void Replace(int64_t position, int64_t length, std::string_view replacement) override
    {
        shown.replace(static_cast<size_t>(position), static_cast<size_t>(length), replacement);
    }
    // Each call counts down and only the one that reaches 0 reports Esc: from 2 the first call
    // gives false, the second true. From -1 the count moves away from 0.
    bool EscapeHeld() override { return --escapeAfter == 0; }

    std::string shown;
    std::deque<int> answers;
    std::vector<std::string> hits;
    bool offeredYesToAll = false;
    int escapeAfter = -1;  // replacements until Esc; never while negative
};

using testsupport::kPlain;

// The reference gives both the text and the count, so a run that reaches the right text with a
// wrong number of replacements fails too.
TEST(ReplaceInText, ReplaceAllMatchesTheReferenceWithoutSkippingOrRepeating)
{
    struct Case {
        const char* what;
        std::string text, pattern, replacement;
    };
    // The cases put new occurrences of the pattern at the edges of a replacement. "abab" with "ab"
    // to "a" becomes "aab" and then "aa": the second search starts at offset 1, behind the new
    // "a", and finds the "ab" there.
    const Case cases[] = {
        {"empty replacement", "aaaa", "a", ""},
        {"replacement holds the pattern", "aaaa", "a", "aa"},
        {"replacement is the pattern twice around", "xaxa", "a", "aaa"},
        {"replacement makes a new hit with what follows", "abab", "ab", "a"},
        {"deleting joins a new hit with what precedes", "aXbXb", "X", ""},
        {"japanese", "あいあいう"_sj, "あい"_sj, "い"_sj},
        {"trail byte that looks like the pattern", "\x83\x41" "A\x83\x41", "A", "B"},
        {"no hit", "abc", "z", "y"},
        {"hit at both ends", "abcab", "ab", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        ScriptSink sink(c.text);
        int expectedCount = 0;
        const std::string expected = ReferenceReplaceAll(c.text, c.pattern, c.replacement, 0, std::string::npos,
                                                         &expectedCount);
        // Direction 3 with start -1 replaces every hit from the text's start; false means no
        // questions, and the null pointer means no selection.
        const R_ReplaceRun run = ReplaceInText(text, c.pattern, c.replacement, kPlain, 3, -1, false, nullptr, sink);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(sink.shown, expected);  // the shown text kept in step
        EXPECT_EQ(run.Count, expectedCount);
    }
}

TEST(ReplaceInText, RegexAndCaseFoldingFollowTheOptions)
{
    struct Case {
        const char* what;
        std::string text, pattern, replacement;
        TFindOptions options;
        std::string expected;
    };
    // Without eFIND_CASE the search folds case. The empty-match case needs a step over one
    // character after each hit: "x*" hits before "a", before "b" and at the end, which gives
    // "-a-b-".
    const Case cases[] = {
        {"case-insensitive plain", "aAbA", "a", "x", {}, "xxbx"},
        {"regex", "a1b22c333", "[0-9]+", "#", {eFIND_CASE, eFIND_REXP}, "a#b#c#"},
        {"regex anchored at a line start", "ab\r\nab", "^a", "X", {eFIND_CASE, eFIND_REXP}, "Xb\r\nXb"},
        {"regex deleting every hit", "aaaa", "a", "", {eFIND_CASE, eFIND_REXP}, ""},
        {"regex empty match ends", "ab", "x*", "-", {eFIND_CASE, eFIND_REXP}, "-a-b-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        ScriptSink sink(c.text);
        ReplaceInText(text, c.pattern, c.replacement, c.options, 3, -1, false, nullptr, sink);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(sink.shown, c.expected);
    }
}

// The reference of a replace-all with any options: each search runs over the whole text as
// changed so far, from right after the last replacement.
std::string SearchChangedTextReplaceAll(std::string text, const std::string& pattern, const std::string& replacement,
                                        TFindOptions options, int& count)
{
    count = 0;
    int64_t next = 0;
    // The end itself is still searched, because an expression that matches nothing can hit there.
    while (next <= static_cast<int64_t>(text.size())) {
        int64_t length = 0;
        // The whole changed text is passed rather than its rest, so that word limits and line
        // starts are judged by what now stands before the hit.
        const int64_t hit = FindInText(text, pattern, 1, options, SearchOriginFor(text, next), length);
        if (hit < 0)
            break;
        text.replace(static_cast<size_t>(hit), static_cast<size_t>(length), replacement);
        next = hit + static_cast<int64_t>(replacement.size());
        // After an empty hit the same place would match again for ever, so the search moves on by
        // one whole character, or by 1 past the end to finish the loop. For "ab" and "x*" the text
        // grows to "-a-b-" of 5 bytes, next becomes 6, and the count is 3.
        if (length == 0)
            next += next < static_cast<int64_t>(text.size())
                        ? static_cast<int64_t>(win::CharLengthAt(text, static_cast<size_t>(next)))
                        : 1;
        ++count;
    }
    return text;
}

// Every search after a replacement sees what precedes it as changed: the replacement's last
// character decides whether a hit right behind it starts a whole word, and a double-byte
// replacement (here of two bytes from the lead range) is read as one character before the text
// that follows it.
TEST(ReplaceInText, EachSearchReadsTheTextAsChangedBeforeIt)
{
    struct Case {
        const char* what;
        std::string text, pattern, replacement;
        TFindOptions options;
        std::string expected;
    };
    const TFindOptions word{eFIND_CASE, eFIND_WORD};
    const TFindOptions regex{eFIND_CASE, eFIND_REXP};
    // In "a-a-x" the first replacement leaves "ba-x", where the "a" no longer starts a word, so
    // only one hit is replaced. In the last case "x" is a hit of length 1, so no character is
    // skipped after it and an empty hit follows directly: hence the two dashes before "い".
    const Case cases[] = {
        {"a word character put before the next hit", "a-a-x", "a-", "b", word, "ba-x"},
        {"a blank put before the next hit", "a-a-x", "a-", " ", word, "  x"},
        {"a deletion leaves the character before it", "-a-a-x", "a-", "", word, "-x"},
        {"a double-byte replacement before the next hit", "AA", "A", "＝"_sj, kPlain, "＝＝"_sj},
        {"case folding over a replacement", "aAaA", "aa", "A", TFindOptions{}, "AA"},
        {"a regular expression anchored after a replacement", "ab\r\nab", "^a", "X\r\n", regex, "X\r\nb\r\nX\r\nb"},
        {"empty regular-expression hits around double-byte text", "あxい"_sj, "x*", "-", regex, "-あ--い-"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int expectedCount = 0;
        // The reference is held to the written result as well, so the two loops can't pass merely
        // by agreeing with each other.
        EXPECT_EQ(SearchChangedTextReplaceAll(c.text, c.pattern, c.replacement, c.options, expectedCount), c.expected);
        std::string text = c.text;
        ScriptSink sink(c.text);
        const R_ReplaceRun run = ReplaceInText(text, c.pattern, c.replacement, c.options, 3, -1, false, nullptr, sink);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(sink.shown, c.expected);
        EXPECT_EQ(run.Count, expectedCount);
    }
}

// A long text with many hits of every kind, replaced in one run as the reference replaces it.
TEST(ReplaceInText, ReplaceAllOfALongTextMatchesTheReference)
{
    std::string text;
    const std::string pieces[] = {"line ", "漢字とline"_sj, "\r\n", "xlinex ", "ｱline"_sj, "LINE"};
    // 7i leaves the same remainder by 6 as i, so the index is (i + i/3) mod 6. It runs 0, 1, 2, 4,
    // 5, 0, 2, 3, 4 and then repeats, so each piece comes up in every nine steps and meets
    // different neighbours.
    for (int i = 0; i < 4000; ++i)
        text += pieces[(i * 7 + i / 3) % 6];
    struct Case {
        const char* what;
        std::string pattern, replacement;
        TFindOptions options;
    };
    const Case cases[] = {
        {"longer", "line", "XLINEX", kPlain},
        {"shorter, folding case", "line", "l", TFindOptions{}},
        {"deleting", "line", "", kPlain},
        {"whole words", "line", "行"_sj, TFindOptions{eFIND_CASE, eFIND_WORD}},
        {"regular expression", "l[a-z]ne", "E-", TFindOptions{eFIND_CASE, eFIND_REXP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int expectedCount = 0;
        const std::string expected = SearchChangedTextReplaceAll(text, c.pattern, c.replacement, c.options, expectedCount);
        // Without a floor on the count, a search that finds next to nothing would match the
        // reference and prove little.
        ASSERT_GT(expectedCount, 400);
        std::string replaced = text;
        ScriptSink sink(text);
        const R_ReplaceRun run = ReplaceInText(replaced, c.pattern, c.replacement, c.options, 3, -1, false, nullptr, sink);
        EXPECT_EQ(run.Count, expectedCount);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both long texts.
        EXPECT_TRUE(replaced == expected);
        EXPECT_TRUE(sink.shown == expected);
    }
}

// The same bounds go to the run as start and length, and to the reference as start and end. The
// selection's length must then follow the replacements made in it.
TEST(ReplaceInText, SelectionOnlyTakesTheHitsInsideTheSelectionIncludingOneEndingAtItsEnd)
{
    struct Case {
        const char* what;
        std::string text;
        int64_t start, length;
        std::string replacement;
    };
    // The selection "aXaXa" at 2..7 in "aXaXaXaXa".
    const Case cases[] = {
        {"same length", "aXaXaXaXa", 2, 5, "b"},
        {"longer", "aXaXaXaXa", 2, 5, "bbb"},
        {"empty", "aXaXaXaXa", 2, 5, ""},
        {"selection at the text's end", "XaXa", 1, 3, "bb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        ScriptSink sink(c.text);
        // The run writes to this range: its Length is read back below.
        R_ReplaceRange range{true, nullptr, c.start, c.length};
        ReplaceInText(text, "a", c.replacement, kPlain, 3, -1, false, &range, sink);
        const std::string expected =
            ReferenceReplaceAll(c.text, "a", c.replacement, static_cast<size_t>(c.start),
                                static_cast<size_t>(c.start + c.length));
        EXPECT_EQ(text, expected);
        // The selection takes up all growth or loss of the text. Three hits in a length of 5 give
        // 11 with "bbb" and 2 with an empty replacement; the casts keep the difference signed for
        // the second.
        EXPECT_EQ(range.Length, c.length + (static_cast<int64_t>(text.size()) - static_cast<int64_t>(c.text.size())));
    }
}

// The answers are used up one per question, over four hits in "aaaa". "No" goes on behind the hit
// without changing it, and "cancel" keeps what was replaced before it.
TEST(ReplaceInText, ConfirmationAnswersSteerTheRun)
{
    struct Case {
        const char* what;
        std::vector<int> answers;
        std::string expected;
        int count;
        bool yesToAll, cancelled;
        int asked;
    };
    const Case cases[] = {
        {"yes, no, yes, no", {vcl::mrYes, vcl::mrNo, vcl::mrYes, vcl::mrNo}, "baba", 2, false, false, 4},
        {"no skips just that hit", {vcl::mrNo, vcl::mrNo, vcl::mrNo, vcl::mrYes}, "aaab", 1, false, false, 4},
        {"cancel stops", {vcl::mrYes, vcl::mrCancel}, "baaa", 1, false, true, 2},
        {"yes to all replaces the rest unasked", {vcl::mrNo, vcl::mrYesToAll}, "abbb", 3, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "aaaa";
        ScriptSink sink(text);
        sink.answers.assign(c.answers.begin(), c.answers.end());
        const R_ReplaceRun run = ReplaceInText(text, "a", "b", kPlain, 3, -1, true, nullptr, sink);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(run.Count, c.count);
        EXPECT_EQ(run.YesToAll, c.yesToAll);
        EXPECT_EQ(run.Cancelled, c.cancelled);
        // Hits are still shown after "yes to all", only no longer asked about. In that case 2 hits
        // are asked about and 3 replaced; the first of the 3 was already shown with its question,
        // so 2 + 3 - 1 = 4. This holds because no plain "yes" comes before it in the table.
        EXPECT_EQ(static_cast<int>(sink.hits.size()), c.asked + (c.yesToAll ? c.count - 1 : 0));
        // Leftover answers would mean that the run asked fewer questions than the case expects.
        EXPECT_TRUE(sink.answers.empty());
        EXPECT_TRUE(sink.offeredYesToAll);
    }
}

// Directions 1 and -1 replace at most one hit and do not wrap: forward from the last "a" at 4, or
// backward from 0, the text stays as it was. Start -1 going forward takes the first hit of the
// text.
TEST(ReplaceInText, OneStepReplacesOneHitInEitherDirection)
{
    struct Case {
        int direction;
        int64_t start;
        std::string expected;
    };
    // Forward from a hit searches after it; backward finds the nearest hit that ends before it.
    const Case cases[] = {
        {1, -1, "bXaXa"}, {1, 0, "aXbXa"}, {1, 4, "aXaXa"}, {-1, 4, "aXbXa"}, {-1, 2, "bXaXa"}, {-1, 0, "aXaXa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + " from " + std::to_string(c.start));
        std::string text = "aXaXa";
        ScriptSink sink(text);
        ReplaceInText(text, "a", "b", kPlain, c.direction, c.start, false, nullptr, sink);
        EXPECT_EQ(text, c.expected);
        EXPECT_FALSE(sink.offeredYesToAll);
    }
}

TEST(ReplaceInText, EscAfterAReplacementStopsTheRunAndSaysSo)
{
    std::string text = "aaaa";
    ScriptSink sink(text);
    // The sink reports Esc on its second poll. That the run then counts two replacements shows
    // that it polls once after each of them.
    sink.escapeAfter = 2;
    const R_ReplaceRun run = ReplaceInText(text, "a", "b", kPlain, 3, -1, false, nullptr, sink);
    EXPECT_TRUE(run.Escaped);
    EXPECT_EQ(run.Count, 2);
    EXPECT_EQ(text, "bbaa");  // the caller puts the node back: it reports the stop
}

// A notebook tree without widgets:
//   R
//   ├ A  (rich)
//   │ ├ A1
//   │ └ A2
//   └ B
//     └ B1
class TreeWalk : public ::testing::Test {
public:
    // The test framework builds a new fixture for each test, so a test may change a node's text
    // without touching the others. The word "apple" stands in every node's text except those of R
    // and A2, and in A2's title alone.
    TreeWalk()
    {
        // The factory must be set before the first node is added, because Add casts what AddChild
        // returns to T_TreeNode without a check.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        R = Add(nullptr, "R", "");
        // The rich text's markup must not count towards positions: read as plain text the body
        // starts with "rich apple", so the hit is at 5.
        A = Add(R, "A", "{\\rtf1{\\fonttbl{\\f0 Gothic;}}rich apple\\par pear}", T_TreeNode::kDocRtf);
        A1 = Add(A, "A1", "plum\r\napple");
        A2 = Add(A, "apple title", "nothing");
        B = Add(R, "B", "kiwi apple");
        B1 = Add(B, "B1", "last apple");
    }
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title, const std::string& body,
                    uint8_t docType = T_TreeNode::kDocTxt)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
        node->DocType = docType;
        node->Body = body;
        return node;
    }

    // Declared before the nodes, so it is built before them and destroyed after them.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode *R, *A, *A1, *A2, *B, *B1;
};

// The node a walk starts from is not searched itself: from A the next hit is in A1, although A's
// own text holds the word.
TEST_F(TreeWalk, WalksTitlesAndTextsInDocumentOrderWithoutWrapping)
{
    struct Case {
        const char* what;
        // The table names nodes by pointers to members, which are resolved against the fixture
        // with this->* when a case runs.
        T_TreeNode* TreeWalk::*from;
        int direction;
        TFindOptions options;
        T_TreeNode* TreeWalk::*start;  // nullptr: none
        TWalkResult result;
        T_TreeNode* TreeWalk::*found;
        bool inTitle;
        int64_t position;
    };
    using T = TreeWalk;
    const TFindOptions tree{eFIND_TREE};
    // With eFIND_CHILD the walk stays below the start node. From A2 the next node in document
    // order is B, which lies outside A's subtree, so the walk ends without a hit although B holds
    // the word.
    const TFindOptions child{eFIND_TREE, eFIND_CHILD};
    const TFindOptions skip{eFIND_TREE, eFIND_SKIPTITLE};
    const Case cases[] = {
        {"rich text found as plain text", &T::R, 1, tree, nullptr, TWalkResult::Found, &T::A, false, 5},
        {"text on a second line", &T::A, 1, tree, nullptr, TWalkResult::Found, &T::A1, false, 6},
        {"a title before the text", &T::A1, 1, tree, nullptr, TWalkResult::Found, &T::A2, true, 0},
        {"titles skipped", &T::A1, 1, skip, nullptr, TWalkResult::Found, &T::B, false, 5},
        {"the last node", &T::B, 1, tree, nullptr, TWalkResult::Found, &T::B1, false, 5},
        {"past the last node: no wrap", &T::B1, 1, tree, nullptr, TWalkResult::NotFound, nullptr, false, 0},
        {"backward finds the last hit of a node", &T::B1, -1, tree, nullptr, TWalkResult::Found, &T::B, false, 5},
        {"backward hit that ends the node's text", &T::B, -1, skip, nullptr, TWalkResult::Found, &T::A1, false, 6},
        {"backward before the first node: no wrap", &T::A, -1, tree, nullptr, TWalkResult::NotFound, nullptr, false,
         0},
        {"under the start node", &T::A, 1, child, &T::A, TWalkResult::Found, &T::A1, false, 6},
        {"leaving the start node's subtree ends the walk", &T::A2, 1, child, &T::A, TWalkResult::NotFound, nullptr,
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        R_TreeHit hit;
        const TWalkResult result =
            FindNodeInTree(this->*c.from, c.direction, c.start ? this->*c.start : nullptr, "apple", c.options, {}, hit);
        EXPECT_EQ(result, c.result);
        // When nothing is found only the result is checked; the hit's fields are not looked at.
        if (!c.found)
            continue;
        EXPECT_EQ(hit.Node, this->*c.found);
        EXPECT_EQ(hit.InTitle, c.inTitle);
        EXPECT_EQ(hit.Position, c.position);
        // A title hit reports length 0 at position 0, so a caller has to look at InTitle before it
        // takes the length for a matched piece of text.
        EXPECT_EQ(hit.Length, c.inTitle ? 0 : 5);
    }
}

TEST_F(TreeWalk, EscBetweenNodesAbortsTheWalk)
{
    int polls = 0;
    R_TreeHit hit;
    // R's text is empty, so the probe is polled once before A is searched.
    EXPECT_EQ(FindNodeInTree(R, 1, nullptr, "absent", {eFIND_TREE}, [&] { return ++polls == 2; }, hit),
              TWalkResult::Aborted);
    // No node holds the pattern, so only the probe can end the walk before the last node. The
    // count also shows that the walk does not poll again after the answer that stops it.
    EXPECT_EQ(polls, 2);
}

// From R the walk passes A and A1, whose texts hold the word, and stops at A2. Starting from A2 it
// finds nothing, as its own title is not tested and it does not wrap.
TEST_F(TreeWalk, TitleOnlyWalkTestsTitlesAlone)
{
    R_TreeHit hit;
    EXPECT_EQ(FindTitleInTree(R, 1, "apple", {}, hit), TWalkResult::Found);
    EXPECT_EQ(hit.Node, A2);
    EXPECT_EQ(FindTitleInTree(A2, 1, "apple", {}, hit), TWalkResult::NotFound);
    EXPECT_EQ(FindTitleInTree(B1, -1, "apple", {}, hit), TWalkResult::Found);
    EXPECT_EQ(hit.Node, A2);
}

TEST(HitTexts, DistinctMatchedTextsInTheOrderOfTheirFirstHit)
{
    struct Case {
        const char* what;
        std::string text, pattern;
        TFindOptions options;
        // False stops at the first hit, so the list has one text at most.
        bool all;
        std::vector<std::string> expected;
    };
    // Texts are compared as matched, so case variants stay apart even when the search folds case,
    // while the second "1" of the expression case is dropped. The second byte of "表" in code page
    // 932 is the code of a backslash, which must not count as a hit.
    const Case cases[] = {
        {"each case variant once", "Foo foo FOO foo", "foo", {}, true, {"Foo", "foo", "FOO"}},
        {"first hit only", "Foo foo FOO", "foo", {}, false, {"Foo"}},
        {"case-sensitive", "Foo foo", "foo", {eFIND_CASE}, true, {"foo"}},
        {"regex hits differ", "a1 b22 a1 c333", "[0-9]+", {eFIND_CASE, eFIND_REXP}, true, {"1", "22", "333"}},
        {"overlapping candidates are not hits", "aaaa", "aa", {eFIND_CASE}, true, {"aa"}},
        {"no hit", "abc", "x", {}, true, {}},
        {"a trail byte is no start", "表示"_sj, "\\", {eFIND_CASE}, true, {}},
        {"Japanese", "会議の議事録、会議室"_sj, "会議"_sj, {eFIND_CASE}, true, {"会議"_sj}},
        {"empty matches give no text and end", "ab", "x*", {eFIND_CASE, eFIND_REXP}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HitTexts(c.text, c.pattern, c.options, c.all), c.expected);
    }
}

// Lines and columns count from 0, columns in bytes, and the line's text comes without its break.
TEST(TextPosToLineCol, CountsLinesOnTheTextAsItIs)
{
    struct Case {
        const char* what;
        std::string text;
        int64_t offset;
        int line, column;
        std::string lineText;
    };
    const Case cases[] = {
        {"first character", "ab\r\ncd", 0, 0, 0, "ab"},
        {"CR LF", "ab\r\ncd\r\nef", 9, 2, 1, "ef"},
        {"LF only", "ab\ncd\nef", 7, 2, 1, "ef"},
        {"CR only", "ab\rcd\ref", 7, 2, 1, "ef"},
        {"mixed", "a\nb\r\nc\rd", 7, 3, 0, "d"},
        {"empty line", "a\n\nb", 3, 2, 0, "b"},
        {"japanese counts bytes", "あ\nいう"_sj, 5, 1, 2, "いう"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const R_LineCol lc = TextPosToLineCol(c.text, c.offset);
        EXPECT_EQ(lc.Line, c.line);
        EXPECT_EQ(lc.Column, c.column);
        EXPECT_EQ(lc.LineText, c.lineText);
    }
}

// The list's line data is compared with TextPosToLineCol at each item's offset, so the two must
// agree on every kind of break, also when several hits share a line or a hit is itself part of a
// break.
TEST_F(TreeWalk, ListedHitsCarryTheLineDataOfTheirOffset)
{
    struct Case {
        const char* what;
        std::string text;
        std::string pattern;
        TFindOptions options;
    };
    const Case cases[] = {
        {"CR LF, several hits on one line", "xa a\r\naa\r\n\r\na", "a", {}},
        {"LF only and CR only", "a\nba\rb\r\n\na", "a", {}},
        {"a hit at each line's start and end", "ab\r\nba\nab", "a", {}},
        {"line breaks themselves, CR LF and alone", "a\r\nb\nc\rd", "[\r\n]", {eFIND_REXP}},
        {"Japanese", "会議の議事録\r\n議事録と議事録"_sj, "議事録"_sj, {}},
        {"no line break at all", "aaa", "a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        B1->Body = c.text;
        T_FindItemList items;
        ASSERT_TRUE(ListAllHits(B1, c.pattern, c.options, {}, items));
        // An empty list would skip the loop below and let the case pass unchecked.
        ASSERT_GT(items.Count(), 0);
        for (int i = 0; i < items.Count(); ++i) {
            const T_FindItem& item = items.GetItem(i);
            SCOPED_TRACE(item.Offset);
            const R_LineCol expected = TextPosToLineCol(c.text, item.Offset);
            EXPECT_EQ(item.Line, expected.Line);
            EXPECT_EQ(item.Column, expected.Column);
            EXPECT_EQ(item.LineText, expected.LineText);
        }
    }
}

// CR LF already takes two bytes and shifts nothing; each lone CR or LF before the offset adds one.
// In "ab\ncd\nef" two of them lie before offset 7, which gives 9.
TEST(EditorPosOf, CountsEveryLoneBreakAsTwoBytes)
{
    EXPECT_EQ(EditorPosOf("ab\r\ncd", 5), 5);
    EXPECT_EQ(EditorPosOf("ab\ncd\nef", 7), 9);
    EXPECT_EQ(EditorPosOf("ab\rcd", 4), 5);
    EXPECT_EQ(EditorPosOf("abc", 2), 2);
}

} // namespace
