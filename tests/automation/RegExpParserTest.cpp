/*
 * Checks the regular-expression front end: the errors TREParser raises, the patterns it accepts,
 * the tokens TREScanner reads, the leaves of the parse tree, and QuoteMetaChars. Patterns are byte
 * strings in code page 932, so characters whose trail byte equals a metacharacter return
 * throughout. A parser does its work in Run, which must come before its Tree is read; a scanner's
 * Code and Position belong to the token GetToken last returned.
 */
#include "automation/bmRegExp.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orrelin {
namespace {

using namespace win::literals;

// Nested(2) gives "((a))". The tests use it on both sides of the nesting limit: 900 levels must
// parse, 1001 must raise.
std::string Nested(std::size_t depth)
{
    std::string s(depth, '(');
    s += 'a';
    s.append(depth, ')');
    return s;
}

struct ErrorCase {
    std::string pattern;
    // Holds the message function, so its text is fetched only at the comparison.
    std::function<std::string()> message;
    std::size_t position;  // 1-based
};

TEST(RegExpParser, MalformedPatternsGiveTheirMessageAndPosition)
{
    // A missing closer is placed one past the last byte, so "(a" gives 3. A bad range is placed at
    // its lower bound and a bad escape at its backslash: "x[z-a]" and "ab\xg" both give 3.
    const ErrorCase cases[] = {
        {"a)", re_msg::ExtraChars, 2},
        {"(ab)c)", re_msg::ExtraChars, 6},
        {"(a", re_msg::NeedRightParen, 3},
        {"((a)", re_msg::NeedRightParen, 5},
        {"[a", re_msg::NeedRightBracket, 3},
        {"[", re_msg::NeedRightBracket, 2},
        {"[a-", re_msg::NeedRightBracket, 4},
        {"[a-b", re_msg::NeedRightBracket, 5},
        {"*a", re_msg::NeedCharOrLeftParen, 1},
        {"a**", re_msg::NeedCharOrLeftParen, 3},
        {"a+?", re_msg::NeedCharOrLeftParen, 3},
        {"(?)", re_msg::NeedCharOrLeftParen, 2},
        {"a]", re_msg::NeedCharOrLeftParen, 2},
        {"[]", re_msg::BadClass, 2},
        {"[^]", re_msg::BadClass, 3},
        {"[]a]", re_msg::BadClass, 2},
        {"x[z-a]", re_msg::BadRange, 3},
        {"[\\x42-\\x41]", re_msg::BadRange, 2},
        {"a\\", re_msg::NeedCharAfterBackslash, 2},
        {"[a\\", re_msg::NeedCharAfterBackslash, 3},
        {"ab\\xg", re_msg::BadHex, 3},
        {"\\777777", re_msg::BadOctal, 1},
        {"a\x82", re_msg::BadDoubleByte, 2},
        {"[\x82", re_msg::BadDoubleByte, 2},
        {Nested(1001), re_msg::TooComplex, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        TREParser parser(c.pattern);
        try {
            parser.Run();
            // Reached only when Run returns normally; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ERegExpParser& e) {
            EXPECT_EQ(e.Message(), c.message());
            EXPECT_EQ(e.Position, c.position);
        }
    }
}

TEST(RegExpParser, MessagesAreTheSystemsOwnTexts)
{
    EXPECT_EQ(re_msg::NeedRightBracket(), "右ブラケット\"]\"が必要です"_sj);
    EXPECT_EQ(re_msg::NeedCharOrLeftParen(), "普通の文字、または左括弧\"(\"が必要です"_sj);
    EXPECT_EQ(re_msg::NeedCharAfterBackslash(), "\"\\\"の次には文字が必要です。"_sj);
}

TEST(RegExpParser, WellFormedPatternsParse)
{
    // Many of these lie close to an error. The trail byte of "表" is a backslash and that of "ポ" is
    // "|", so a scan by single bytes would reject "表" for ending in a backslash.
    const std::string patterns[] = {
        "", "()", "a|", "|", "[a-]", "[-a]", "[\\]]", "b^a", "a$b", "(^a|^b)", "\\x82a0",
        "あ+"_sj, "[^あ-ん]"_sj, "表"_sj, "ポ*"_sj, "[表ポ]"_sj, "\\x12345", "\\.", "\\a",
        "a*b+c?", "[[]", "[a^]", std::string(300, 'a'), Nested(900),
    };
    for (const auto& p : patterns) {
        SCOPED_TRACE(p);
        TREParser parser(p);
        EXPECT_NO_THROW(parser.Run());
    }
}

TEST(RegExpParser, ScannerReadsEscapesAsCodes)
{
    struct Case {
        std::string pattern;
        unsigned code;
        std::size_t next;  // 0-based byte after the token
    };
    // Hex escapes take at most four digits: "\x12345" gives 0x1234 and stops at byte 6, before the
    // "5". Octal takes up to six, and 177777 is 0xFFFF, the largest code.
    const Case cases[] = {
        {"\\b", 8, 2},        {"\\n", 10, 2},       {"\\r", 13, 2},        {"\\t", 9, 2},
        {"\\x41", 0x41, 4},   {"\\x82a0", 0x82A0, 6}, {"\\x12345", 0x1234, 6}, {"\\101", 0101, 4},
        {"\\177777", 0xFFFF, 7}, {"\\.", '.', 2},    {"\\a", 'a', 2},        {"\\表"_sj, 0x955C, 3},
        {"ア"_sj, 0x8341, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        TREScanner scanner(c.pattern);
        ASSERT_EQ(scanner.GetToken(), TRETokenKind::Char);
        EXPECT_EQ(scanner.Code, c.code);
        EXPECT_EQ(scanner.Position, c.next);
    }
}

TEST(RegExpParser, ClassTokens)
{
    // A minus right before "]" is a character; "^" after the first place is a character.
    TREScanner scanner("[a-]x[^b-d^]");
    // "b-d" arrives as one Range token.
    const TRETokenKind expected[] = {TRETokenKind::LBra,    TRETokenKind::Char,  TRETokenKind::Char,
                                     TRETokenKind::RBra,    TRETokenKind::Char,  TRETokenKind::NegLBra,
                                     TRETokenKind::Range,   TRETokenKind::Char,  TRETokenKind::RBra,
                                     TRETokenKind::End};
    for (auto kind : expected)
        EXPECT_EQ(scanner.GetToken(), kind);
}

TEST(RegExpParser, LeavesAreDisjointAndOnePerRange)
{
    // The classes overlap in h-m, and "a" and "x" fall inside them, so disjoint leaves need cuts
    // such as a, b-g, h-m, n-w, x, y-z.
    TREParser parser("[a-m][h-z]a.[^x]");
    parser.Run();
    const auto& leaves = parser.Tree.Leaves();
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_EQ(leaves[i]->Kind, TRENodeKind::Leaf);
        for (std::size_t j = i + 1; j < leaves.size(); ++j) {
            // Both bounds are inclusive, so a shared end counts as overlap.
            const bool disjoint = leaves[i]->High < leaves[j]->Low || leaves[j]->High < leaves[i]->Low;
            EXPECT_TRUE(disjoint) << std::hex << leaves[i]->Low << "-" << leaves[i]->High << " / "
                                  << leaves[j]->Low << "-" << leaves[j]->High;
        }
    }
    TREParseTree tree;
    EXPECT_EQ(tree.NewLeaf(1, 5), tree.NewLeaf(1, 5));
}

TEST(RegExpParser, QuoteMetaCharsSkipsTrailBytes)
{
    // Minus stays bare because it is special only inside brackets.
    const std::pair<std::string, std::string> cases[] = {
        {"a.b", "a\\.b"},
        {"^(|)+*?.[]$\\", "\\^\\(\\|\\)\\+\\*\\?\\.\\[\\]\\$\\\\"},
        {"表ポ"_sj, "表ポ"_sj},  // trail bytes 0x5C and 0x7C
        {"x-y", "x-y"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(QuoteMetaChars(in), out) << in;
}

} // namespace
} // namespace orrelin
