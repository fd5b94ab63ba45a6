/*
 * Checks how macro text is split into tokens, how a token is matched and how source is normalised.
 * Tokens flattens a whole parse into one string, so that each case is a plain comparison of text.
 */
#include "macro/PPA.h"
#include "macro/PPAParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;

namespace {

// Writes each token as kind, colon, text and a blank, so expected strings end in a blank.
std::string Tokens(std::string_view text)
{
    std::string out;
    for (TPPAParser p(text, true); !p.AtEnd(); p.NextToken()) {
        // Indexed by the numeric value of Kind(), so the order must follow that enumeration.
        static const char* kinds[] = {"end", "sym", "str", "int", "real", "rem", "id", "op"};
        out += std::string(kinds[static_cast<int>(p.Kind())]) + ":" + std::string(p.Token()) + " ";
    }
    return out;
}

} // namespace

// A point without a digit after it stays outside the number, which is real all the same: "1..5"
// gives 1, the range operator and 5. An unclosed string runs to the end.
TEST(PPAParser, TokenKinds)
{
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"a:=b+1", "id:a op::= id:b sym:+ int:1 "},
        {"'It''s' x", "str:'It''s' id:x "},
        {"$1F #13#10 # #$41", "int:$1F str:#13 str:#10 str:# str:#$41 "},
        {"1.5e3 2E-4 7e", "real:1.5e3 real:2E-4 real:7e "},
        {"3.x", "real:3 sym:. id:x "},
        {"1..5", "real:1 op:.. int:5 "},
        {"x // note", "id:x rem:// note "},
        {"{ (* <= <> >= . :", "sym:{ sym:( sym:* op:<= op:<> op:>= sym:. sym:: "},
        {"$ _a1", "int:$ id:_a1 "},
        {"'open", "str:'open "},
        {"\x93\xfa", "sym:\x93 sym:\xfa "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    }
}

// The explicit length keeps the zero byte and the "b" in the string.
TEST(PPAParser, ZeroByteEndsTheText) { EXPECT_EQ(Tokens(std::string("a\0b", 3)), "id:a "); }

TEST(PPAParser, MatchComparesInUpperCaseAndConsumes)
{
    TPPAParser p("begin End");
    EXPECT_FALSE(p.Match("END"));
    EXPECT_TRUE(p.Match("BEGIN"));
    // The offset is now that of "End", after the five letters and the blank.
    EXPECT_EQ(p.Offset(), 6u);
    EXPECT_TRUE(p.Match("end"));
    EXPECT_TRUE(p.AtEnd());
}

TEST(PPAParser, StripSourceNormalises)
{
    struct Case {
        const char* source;
        const char* normalised;
    } cases[] = {
        {"a:=b+1", "a := b + 1"},
        {"x := 'a  b' // note", "x := 'a  b'"},
        {"  \n// only a comment\nx:=1;  \n\n", "x := 1 ;"},
        {"x := 'open\ny := 2", "x := 'open\r\ny := 2"},
    };
    for (const Case& c : cases) {
        vcl::TStringList lines;
        lines.SetText(c.source);
        EXPECT_EQ(TPoorPascal::StripSource(lines), c.normalised) << c.source;
    }
}
