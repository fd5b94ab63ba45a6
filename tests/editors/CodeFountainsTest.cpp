/*
 * Tests the scanners that cut an editor row into tokens, and the colours those tokens take. Tables
 * hold rows and expected tokens in UTF-8; helpers turn both into code page 932, scan and compare.
 * For tokens that run over line ends, UpdateRowStates first works out the state each row starts
 * in, and each row is then scanned from its own state. The later tests build schemes from
 * T_FountainData through the factory, find each token's colour by the address of the colour
 * object, and check what a colourer keeps of its settings or follows in the view.
 */
#include "editors/fountains/CppFountain.h"
#include "editors/fountains/DelphiFountain.h"
#include "editors/fountains/EditorFountain.h"
#include "editors/fountains/FountainFactory.h"
#include "editors/fountains/JavaFountain.h"

#include "platform/win/Codepage932.h"
#include "support/FountainRows.h"
#include "support/TokenKinds.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace win::literals;

namespace orrelin {
namespace {

// Rows and token texts in the tables are written in UTF-8 and turned into code page 932.
std::string Sj(std::string_view utf8) { return win::Utf8ToSjis(utf8); }

// A token as the tables compare it, by kind and text. Its position is left out, so blanks skipped
// between tokens do not show in an expectation.
struct CodeTok {
    int Kind = 0;
    std::string Text;  // UTF-8 in the tables; code page 932 once scanned
    friend bool operator==(const CodeTok&, const CodeTok&) = default;
};

// Googletest finds this by argument lookup and uses it in failure messages; the text goes back to
// UTF-8 to be readable there.
void PrintTo(const CodeTok& tok, std::ostream* os) { *os << "{" << tok.Kind << ", \"" << win::SjisToUtf8(tok.Text) << "\"}"; }

// Scanned tokens hold the row's own bytes, so the tables' texts must be converted before the two
// can be equal.
std::vector<CodeTok> Expected(const std::vector<CodeTok>& utf8)
{
    std::vector<CodeTok> out;
    for (const CodeTok& tok : utf8)
        out.push_back({tok.Kind, Sj(tok.Text)});
    return out;
}

using testsupport::FountainRows;

// Scans a row token by token and checks that every token lies inside the row, after the one
// before, and that the scan ends.
std::vector<CodeTok> Scan(TFountainParser& parser, const std::string& row, const TRowAttributeData& state = {})
{
    std::vector<CodeTok> tokens;
    // The default `state` is that of a row which starts outside any comment, string or bracket
    // range.
    parser.SetSource(row, state);
    int32_t end = 0;
    for (size_t step = 0;; ++step) {
        // A row of 3 bytes may take 5 calls, the one that answers Eof included. The break below is
        // needed because this check does not leave the function, and a fatal one cannot be used in
        // a function that returns a value.
        EXPECT_LE(step, row.size() + 1) << "the scan of a row did not end";
        if (step > row.size() + 1)
            break;
        const uint8_t kind = parser.NextToken();
        if (kind == TokenKind::Eof)
            break;
        // A gap after the last token is allowed, as blanks are skipped; an overlap is not.
        EXPECT_GE(parser.SourcePos(), end);
        EXPECT_LE(parser.SourcePos() + parser.TokenLength(), static_cast<int32_t>(row.size()));
        end = parser.SourcePos() + parser.TokenLength();
        // A token of no length has its position checked but is not recorded. The text is copied,
        // so the result does not depend on the parser or the row afterwards.
        if (parser.TokenLength() > 0)
            tokens.push_back({kind, std::string(parser.TokenString())});
    }
    return tokens;
}

// One row by itself: a new parser and the default state, so nothing carries over from an earlier
// call.
std::vector<CodeTok> Scan(TFountain& fountain, std::string_view utf8Row)
{
    auto parser = fountain.CreateParser();
    return Scan(*parser, Sj(utf8Row));
}

// The tokens of every row, each row scanned from the state the rows before it leave.
std::vector<std::vector<CodeTok>> ScanRows(TFountain& fountain, const std::vector<std::string>& utf8Rows,
                                           std::vector<TRowAttributeData>* statesOut = nullptr,
                                           std::vector<bool> wrapped = {})
{
    std::vector<std::string> rows;
    for (const std::string& row : utf8Rows)
        rows.push_back(Sj(row));
    // A true flag at index i means that row i + 1 continues row i without a line end between them;
    // the empty default stands for rows that all end with a real one.
    FountainRows source(rows, std::move(wrapped));
    auto parser = fountain.CreateParser();
    std::vector<TRowAttributeData> states;
    // Fills `states` from row 0 on. `states[i]` is what row i starts in, so what row 0 leaves open
    // is seen in `states[1]`.
    UpdateRowStates(*parser, source, states, 0);
    std::vector<std::vector<CodeTok>> out;
    // The rows are scanned a second time, each from its stored state alone. A state that fails to
    // hold something the next row needs therefore shows up as wrong tokens.
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back(Scan(*parser, rows[i], states[i]));
    if (statesOut)
        *statesOut = states;
    return out;
}

// Replaces the list instead of adding to it, so a test's reserved words do not depend on those the
// scheme starts with.
void SetWords(TFountain& fountain, std::initializer_list<const char*> words)
{
    fountain.ChangeReserveWordList([&](vcl::TStringList& list) {
        list.Clear();
        for (const char* word : words)
            list.Add(word);
    });
}

struct CodeRowCase {
    const char* Row;  // UTF-8
    std::vector<CodeTok> Tokens;
};

// Each row is scanned by itself, so a comment or string left open in one case cannot reach the
// next. The row is printed with a failure, since all cases share one check.
void CheckRows(TFountain& fountain, const std::vector<CodeRowCase>& cases)
{
    for (const CodeRowCase& c : cases)
        EXPECT_EQ(Scan(fountain, c.Row), Expected(c.Tokens)) << c.Row;
}

using testsupport::kFloat;
using testsupport::kInt;
using testsupport::kSym;
using testsupport::kWord;
constexpr int kHex = TokenKind::Hex;
constexpr int kRes = TokenKind::ReserveWord;
constexpr int kSq = TokenKind::SingleQuoted;
constexpr int kDq = TokenKind::DoubleQuoted;
// Comments up to the end of the row. Block comments have kinds of their own in the C family and
// Delphi parsers, though both sorts take the colour named Comment.
constexpr int kLine = TokenKind::Comment;

// C and C++ ------------------------------------------------------------------------------------

TEST(CppFountainTest, RowsToTokens)
{
    auto fountain = TFountain::Create<TCppFountain>();
    // Words are matched whole and without regard to case: `Int` is reserved, `returnValue` stays a
    // plain word.
    SetWords(*fountain, {"int", "return"});
    constexpr int kBlock = TCFamilyParser::kBlockComment;
    // A `#` starts a directive only where nothing but blanks stands before it. `  # define MAX`
    // gives `# define`, its inner blank kept, while `x # y` gives a symbol. After `#include`,
    // `<stdio.h>` is one quoted token; in `y < z` the same sign is a symbol.
    constexpr int kPre = TCFamilyParser::kPreProcessor;
    // Unfinished numbers stay in one piece: `1e` and `0x` come out as kInt. `0x1p-3` is kHex with
    // its exponent, and `0b1010` counts as kInt.
    CheckRows(*fountain, {
        {"int x = 0x1F;", {{kRes, "int"}, {kWord, "x"}, {kSym, "="}, {kHex, "0x1F"}, {kSym, ";"}}},
        {"a = 1.5e-3f + 10ul;",
         {{kWord, "a"}, {kSym, "="}, {kFloat, "1.5e-3f"}, {kSym, "+"}, {kInt, "10ul"}, {kSym, ";"}}},
        {".5 + 1'000 + x.y", {{kFloat, ".5"}, {kSym, "+"}, {kInt, "1'000"}, {kSym, "+"}, {kWord, "x"}, {kSym, "."},
                              {kWord, "y"}}},
        {"0b1010 1e 0x 0x1p-3", {{kInt, "0b1010"}, {kInt, "1e"}, {kInt, "0x"}, {kHex, "0x1p-3"}}},
        {R"(s = "a\"b" 'c' '\'';)",
         {{kWord, "s"}, {kSym, "="}, {kDq, R"("a\"b")"}, {kSq, "'c'"}, {kSq, R"('\'')"}, {kSym, ";"}}},
        // The second byte of 表 is a backslash: it escapes nothing.
        {"t = \"表\"; u", {{kWord, "t"}, {kSym, "="}, {kDq, "\"表\""}, {kSym, ";"}, {kWord, "u"}}},
        {"#include <stdio.h>", {{kPre, "#include"}, {kDq, "<stdio.h>"}}},
        {"  # define MAX 10", {{kPre, "# define"}, {kWord, "MAX"}, {kInt, "10"}}},
        {"x # y < z", {{kWord, "x"}, {kSym, "#"}, {kWord, "y"}, {kSym, "<"}, {kWord, "z"}}},
        {"a / b // 日本語のコメント", {{kWord, "a"}, {kSym, "/"}, {kWord, "b"}, {kLine, "// 日本語のコメント"}}},
        {"/* 漢字 */ return", {{kBlock, "/* 漢字 */"}, {kRes, "return"}}},
        {"/*/ x */y", {{kBlock, "/*/ x */"}, {kWord, "y"}}},
        {"名前 = \"値\";", {{TokenKind::Kanji, "名前"}, {kSym, "="}, {kDq, "\"値\""}, {kSym, ";"}}},
        {"ひらがな　ｶﾅ", {{TokenKind::Hiragana, "ひらがな"}, {TokenKind::DBSymbol, "　"}, {TokenKind::Kana, "ｶﾅ"}}},
        {"Int returnValue", {{kRes, "Int"}, {kWord, "returnValue"}}},
    });
}

TEST(CppFountainTest, BlockCommentOverThreeRows)
{
    auto fountain = TFountain::Create<TCppFountain>();
    std::vector<TRowAttributeData> states;
    const auto rows = ScanRows(*fountain, {"a /* one", "  two 日本", "three */ b", "c"}, &states);
    constexpr int kBlock = TCFamilyParser::kBlockComment;
    EXPECT_EQ(rows[0], Expected({{kWord, "a"}, {kBlock, "/* one"}}));
    // The blanks at the start of a row inside a comment are skipped like any others, so the token
    // begins at `two`.
    EXPECT_EQ(rows[1], Expected({{kBlock, "two 日本"}}));
    EXPECT_EQ(rows[2], Expected({{kBlock, "three */"}, {kWord, "b"}}));
    EXPECT_EQ(rows[3], Expected({{kWord, "c"}}));
    // Row 0 opens the comment, so rows 1 and 2 start inside it; row 2 closes it, so row 3 starts
    // with state 0.
    EXPECT_EQ(states[1].State, TCFamilyParser::kInComment);
    EXPECT_EQ(states[2].State, TCFamilyParser::kInComment);
    EXPECT_EQ(states[3].State, 0);
}

TEST(CppFountainTest, StringsAcrossLineEnds)
{
    auto fountain = TFountain::Create<TCppFountain>();
    // Unterminated: the string ends with its line.
    auto rows = ScanRows(*fountain, {"s = \"abc", "t"});
    EXPECT_EQ(rows[0], Expected({{kWord, "s"}, {kSym, "="}, {kDq, "\"abc"}}));
    EXPECT_EQ(rows[1], Expected({{kWord, "t"}}));
    // A backslash at the line end continues it; an escaped backslash does not.
    rows = ScanRows(*fountain, {"s = \"ab\\", "cd\" x", "u = \"\\\\", "v"});
    EXPECT_EQ(rows[0], Expected({{kWord, "s"}, {kSym, "="}, {kDq, "\"ab\\"}}));
    // This row starts inside the string, so its first quote closes it and `x` is a word again.
    EXPECT_EQ(rows[1], Expected({{kDq, "cd\""}, {kWord, "x"}}));
    // The row reads `u = "\\`. The first backslash escapes the second, so none is left to carry
    // the string over to `v`.
    EXPECT_EQ(rows[2], Expected({{kWord, "u"}, {kSym, "="}, {kDq, "\"\\\\"}}));
    EXPECT_EQ(rows[3], Expected({{kWord, "v"}}));
}

TEST(CppFountainTest, RowStatesStopChangingWhereTheCommentCloses)
{
    auto fountain = TFountain::Create<TCppFountain>();
    auto parser = fountain->CreateParser();
    FountainRows rows({"int a;", "b;", "c;", "d */", "e;", "f;"});
    std::vector<TRowAttributeData> states;
    UpdateRowStates(*parser, rows, states, 0);
    const std::vector<TRowAttributeData> before = states;

    // The edit leaves the start state of row 1 itself as it was, since that depends on row 0
    // alone; the walk can begin at row 1.
    rows.m_Rows[1] = "/* b;";
    // Rows 2 and 3 start inside the comment now; row 4 starts as before, so the walk stops.
    EXPECT_EQ(UpdateRowStates(*parser, rows, states, 1), 3);
    EXPECT_EQ(states[2].State, TCFamilyParser::kInComment);
    EXPECT_EQ(states[3].State, TCFamilyParser::kInComment);
    EXPECT_EQ(states[4], before[4]);
    // The walk that stopped early must leave the same states as a full walk over the edited rows.
    // Otherwise the rows below an edit would be scanned from stale states.
    std::vector<TRowAttributeData> fresh;
    UpdateRowStates(*parser, rows, fresh, 0);
    EXPECT_EQ(states, fresh);
}

// Java -----------------------------------------------------------------------------------------

TEST(JavaFountainTest, RowsToTokens)
{
    auto fountain = TFountain::Create<TJavaFountain>();
    SetWords(*fountain, {"class", "long", "char"});
    constexpr int kBlock = TCFamilyParser::kBlockComment;
    // Java has no directives here, so `#x` is a symbol and a word even at the start of the row.
    // The suffixes in `1_000L`, `0xFFL` and `3.0d` belong to their numbers, as does the
    // underscore.
    CheckRows(*fountain, {
        {"/** doc 説明 */ class A {", {{kBlock, "/** doc 説明 */"}, {kRes, "class"}, {kWord, "A"}, {kSym, "{"}}},
        {"@Override", {{kSym, "@"}, {kWord, "Override"}}},
        {"long n = 1_000L;", {{kRes, "long"}, {kWord, "n"}, {kSym, "="}, {kInt, "1_000L"}, {kSym, ";"}}},
        {R"(char c = '\n';)", {{kRes, "char"}, {kWord, "c"}, {kSym, "="}, {kSq, R"('\n')"}, {kSym, ";"}}},
        {"#x 0xFFL 3.0d", {{kSym, "#"}, {kWord, "x"}, {kHex, "0xFFL"}, {kFloat, "3.0d"}}},
        {"String s = \"日本語\" + x; // 注", {{kWord, "String"}, {kWord, "s"}, {kSym, "="}, {kDq, "\"日本語\""},
                                             {kSym, "+"}, {kWord, "x"}, {kSym, ";"}, {kLine, "// 注"}}},
    });
}

TEST(JavaFountainTest, TextBlockAndDocCommentOverRows)
{
    auto fountain = TFountain::Create<TJavaFountain>();
    // Three quotes open a text block in the Java scheme. The C++ scheme reads the same three as an
    // empty string and the start of another, as the colour table further down shows.
    constexpr int kText = TCFamilyParser::kTextBlock;
    constexpr int kBlock = TCFamilyParser::kBlockComment;
    std::vector<TRowAttributeData> states;
    const auto rows = ScanRows(*fountain, {"s = \"\"\"", "  日本 \"q\" \\\"\"\"", "  \"\"\" + t", "/**", " * x", " */ y"},
                               &states);
    EXPECT_EQ(rows[0], Expected({{kWord, "s"}, {kSym, "="}, {kText, "\"\"\""}}));
    // The row ends in a backslash and three quotes. The backslash takes the first of them, two are
    // left, and two do not close the block; the single quotes around `q` do not either.
    EXPECT_EQ(rows[1], Expected({{kText, "日本 \"q\" \\\"\"\""}}));
    EXPECT_EQ(rows[2], Expected({{kText, "\"\"\""}, {kSym, "+"}, {kWord, "t"}}));
    EXPECT_EQ(rows[3], Expected({{kBlock, "/**"}}));
    EXPECT_EQ(rows[4], Expected({{kBlock, "* x"}}));
    EXPECT_EQ(rows[5], Expected({{kBlock, "*/"}, {kWord, "y"}}));
    EXPECT_EQ(states[1].State, TCFamilyParser::kInTextBlock);
    EXPECT_EQ(states[3].State, 0);
}

// Delphi ---------------------------------------------------------------------------------------

TEST(DelphiFountainTest, RowsToTokens)
{
    auto fountain = TFountain::Create<TDelphiFountain>();
    // Matched without regard to case, as `END` in the first row shows.
    SetWords(*fountain, {"begin", "end", "do"});
    // A directive such as `{$R *.res}` is scanned as an ordinary brace comment.
    constexpr int kBrace = TDelphiParser::kBraceComment;
    // In `(*) still *)` the star of the opening does not pair with the parenthesis after it, so
    // the comment goes on to the second star.
    constexpr int kParen = TDelphiParser::kParenComment;
    // Each `#` starts a code of its own, so `#13#10` is two tokens, and `#$0D` takes hex digits.
    // Without digits after them, `#` and `$` are plain symbols.
    constexpr int kCode = TDelphiParser::kCharCode;
    // The point in `1..10` is not taken into the number: the result is 1, two symbols and 10. `2e`
    // splits into `2` and `e`, unlike `1e` in C++. A doubled quote, as in `'It''s'`, stays inside
    // its string.
    CheckRows(*fountain, {
        {"begin x := $FF; END;", {{kRes, "begin"}, {kWord, "x"}, {kSym, ":"}, {kSym, "="}, {kHex, "$FF"},
                                  {kSym, ";"}, {kRes, "END"}, {kSym, ";"}}},
        {"s := 'It''s'#13#10'x'#$0D;", {{kWord, "s"}, {kSym, ":"}, {kSym, "="}, {kSq, "'It''s'"}, {kCode, "#13"},
                                        {kCode, "#10"}, {kSq, "'x'"}, {kCode, "#$0D"}, {kSym, ";"}}},
        {"{$R *.res} // 注釈", {{kBrace, "{$R *.res}"}, {kLine, "// 注釈"}}},
        {"(* a *) (b) / c", {{kParen, "(* a *)"}, {kSym, "("}, {kWord, "b"}, {kSym, ")"}, {kSym, "/"},
                             {kWord, "c"}}},
        {"(*) still *)x", {{kParen, "(*) still *)"}, {kWord, "x"}}},
        {"for i := 1..10 do", {{kWord, "for"}, {kWord, "i"}, {kSym, ":"}, {kSym, "="}, {kInt, "1"}, {kSym, "."},
                               {kSym, "."}, {kInt, "10"}, {kRes, "do"}}},
        {"x := 1.5E+3 + 2e;", {{kWord, "x"}, {kSym, ":"}, {kSym, "="}, {kFloat, "1.5E+3"}, {kSym, "+"},
                               {kInt, "2"}, {kWord, "e"}, {kSym, ";"}}},
        {"Caption := '日本語'; # $", {{kWord, "Caption"}, {kSym, ":"}, {kSym, "="}, {kSq, "'日本語'"}, {kSym, ";"},
                                     {kSym, "#"}, {kSym, "$"}}},
    });
}

TEST(DelphiFountainTest, CommentsAndStringsOverRows)
{
    auto fountain = TFountain::Create<TDelphiFountain>();
    constexpr int kBrace = TDelphiParser::kBraceComment;
    constexpr int kParen = TDelphiParser::kParenComment;
    std::vector<TRowAttributeData> states;
    const auto rows = ScanRows(*fountain, {"x { one", "two", "three } y (* a", "b *) z", "s := 'abc", "t"}, &states);
    EXPECT_EQ(rows[0], Expected({{kWord, "x"}, {kBrace, "{ one"}}));
    EXPECT_EQ(rows[1], Expected({{kBrace, "two"}}));
    // One row closes a brace comment and opens a parenthesis comment, so it starts in one state
    // and leaves another.
    EXPECT_EQ(rows[2], Expected({{kBrace, "three }"}, {kWord, "y"}, {kParen, "(* a"}}));
    EXPECT_EQ(rows[3], Expected({{kParen, "b *)"}, {kWord, "z"}}));
    // A Delphi string without its closing quote ends with its row; `t` below is a word again.
    EXPECT_EQ(rows[4], Expected({{kWord, "s"}, {kSym, ":"}, {kSym, "="}, {kSq, "'abc"}}));
    EXPECT_EQ(rows[5], Expected({{kWord, "t"}}));
    EXPECT_EQ(states[1].State, TDelphiParser::kInBrace);
    // The two comment styles have separate states, so the parser knows on the next row which
    // closing mark it is looking for.
    EXPECT_EQ(states[3].State, TDelphiParser::kInParen);
    EXPECT_EQ(states[5].State, 0);
}

TEST(DelphiFountainTest, AsmBlockUpToItsEnd)
{
    auto fountain = TFountain::Create<TDelphiFountain>();
    // With both words in the list, `asm` and `end` come out as reserved words and only the text
    // between them as kAsm.
    SetWords(*fountain, {"asm", "end"});
    constexpr int kAsm = TDelphiParser::kAsmBlock;
    std::vector<TRowAttributeData> states;
    const auto rows = ScanRows(*fountain,
                               {"asm", "  mov eax, 1 // c", "  { note } push eax; call Append", "End;", "x",
                                "asm mov ecx, 2 end; y"},
                               &states);
    EXPECT_EQ(rows[0], Expected({{kRes, "asm"}}));
    // The block's text stops where a comment starts and keeps the blank before it: `mov eax, 1 `
    // and then the comment. The blanks at the start of the row are skipped.
    EXPECT_EQ(rows[1], Expected({{kAsm, "mov eax, 1 "}, {kLine, "// c"}}));
    // "Append" holds "end" inside a word: the block goes on.
    EXPECT_EQ(rows[2], Expected({{TDelphiParser::kBraceComment, "{ note }"}, {kAsm, "push eax; call Append"}}));
    // `End` closes the block whatever its case, and the semicolon after it is scanned as normal
    // code.
    EXPECT_EQ(rows[3], Expected({{kRes, "End"}, {kSym, ";"}}));
    EXPECT_EQ(rows[4], Expected({{kWord, "x"}}));
    EXPECT_EQ(rows[5], Expected({{kRes, "asm"}, {kAsm, "mov ecx, 2 "}, {kRes, "end"}, {kSym, ";"}, {kWord, "y"}}));
    EXPECT_EQ(states[1].State, TDelphiParser::kInAsm);
    // Row 2 held a brace comment inside the block. Row 3 still starts in kInAsm, so closing that
    // comment returns to the block and not to plain code.
    EXPECT_EQ(states[3].State, TDelphiParser::kInAsm);
    EXPECT_EQ(states[4].State, 0);
}

// Wrapped rows -------------------------------------------------------------------------------------

TEST(CodeFountainsTest, TokensCutByAWrapPointGoOnInTheNextRow)
{
    // `After` needs one entry fewer than `Rows`, since the first row's tokens are not checked.
    struct Case {
        T_FountainKind Kind;
        std::vector<std::string> Rows;  // every row but the last is wrapped
        std::vector<std::vector<CodeTok>> After;  // the tokens of the rows after the first
    };
    constexpr int kBlock = TCFamilyParser::kBlockComment;
    const std::vector<Case> cases = {
        // The closing "*/" is cut: the next row starts by closing the comment.
        {T_FountainKind::Cpp, {"a /* x *", "/ b"}, {{{kBlock, "/"}, {kWord, "b"}}}},
        {T_FountainKind::Cpp, {"/* a", "bc", "d */ e"}, {{{kBlock, "bc"}}, {{kBlock, "d */"}, {kWord, "e"}}}},
        // An escaped quote cut from its backslash stays inside the string.
        {T_FountainKind::Cpp, {"s = \"ab\\", "\"cd\" e"}, {{{kDq, "\"cd\""}, {kWord, "e"}}}},
        {T_FountainKind::Java, {"/** 説明", " more */ z"}, {{{kBlock, "more */"}, {kWord, "z"}}}},
        // A doubled quote cut in two stays inside the string.
        {T_FountainKind::Delphi, {"s := 'It'", "'s' + t"}, {{{kSq, "'s'"}, {kSym, "+"}, {kWord, "t"}}}},
        {T_FountainKind::Delphi, {"x (* a *", ") y"}, {{{TDelphiParser::kParenComment, ")"}, {kWord, "y"}}}},
        {T_FountainKind::Delphi, {"x { 日本", "語 } y"}, {{{TDelphiParser::kBraceComment, "語 }"}, {kWord, "y"}}}},
    };
    for (const Case& c : cases) {
        // Built from the factory's default data, so the words in these rows must not be reserved
        // by default: the table expects kWord for them.
        auto fountain = CreateFountain(DefaultFountain(c.Kind));
        std::vector<bool> wrapped(c.Rows.size(), true);
        // The last row ends with a real line end; the flags before it mark cuts inside one line.
        wrapped.back() = false;
        const auto rows = ScanRows(*fountain, c.Rows, nullptr, wrapped);
        // Starts at 1, so `After[i - 1]` holds the tokens of row i.
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], Expected(c.After[i - 1])) << c.Rows[0] << " / row " << i;
    }
}

// Plain text -----------------------------------------------------------------------------------

TEST(EditorFountainTest, DefaultSettings)
{
    auto fountain = TFountain::Create<TEditorFountain>();
    CheckRows(*fountain, {
        {"see http://example.com/a?b=1 now", {{kWord, "see"}, {TokenKind::Link, "http://example.com/a?b=1"},
                                              {kWord, "now"}}},
        {"mail me@example.jp please", {{kWord, "mail"}, {TokenKind::Mail, "me@example.jp"}, {kWord, "please"}}},
        {"x = 0xFFz // メモ", {{kWord, "x"}, {kSym, "="}, {kHex, "0xFF"}, {kWord, "z"}, {kLine, "// メモ"}}},
        {"\"quoted 日本\" rest 'a'", {{kDq, "\"quoted 日本\""}, {kWord, "rest"}, {kSym, "'"}, {kWord, "a"},
                                      {kSym, "'"}}},
        {"12.5 ひらがな カタカナ ｶﾅ", {{kFloat, "12.5"}, {TokenKind::Hiragana, "ひらがな"},
                                       {TokenKind::Katakana, "カタカナ"}, {TokenKind::Kana, "ｶﾅ"}}},
        {"a\x01" "b", {{kWord, "a"}, {kWord, "b"}}},
    });
}

TEST(EditorFountainTest, SettingsChangeTheTokens)
{
    // `Set` changes one setting of a new scheme, so the cases do not build on one another; `Name`
    // identifies the case in a failure.
    struct Case {
        const char* Name;
        std::function<void(TEditorFountain&)> Set;
        const char* Row;
        std::vector<CodeTok> Tokens;
    };
    const std::vector<Case> cases = {
        {"no commenter", [](TEditorFountain& f) { f.SetCommenter(""); }, "// x", {{kSym, "/"}, {kSym, "/"}, {kWord, "x"}}},
        {"hash commenter", [](TEditorFountain& f) { f.SetCommenter("#"); }, "a # b // c",
         {{kWord, "a"}, {kLine, "# b // c"}}},
        {"dollar hex", [](TEditorFountain& f) { f.SetHexPrefix("$"); }, "$1A 0x1A",
         {{kHex, "$1A"}, {kInt, "0"}, {kWord, "x1A"}}},
        {"hex prefix without digits", [](TEditorFountain&) {}, "0xg", {{kInt, "0"}, {kWord, "xg"}}},
        {"single quotes", [](TEditorFountain& f) { f.SetQuotation("'"); }, "'a b' \"c\"",
         {{kSq, "'a b'"}, {kSym, "\""}, {kWord, "c"}, {kSym, "\""}}},
        {"no mail", [](TEditorFountain& f) { f.SetMail(false); }, "me@x.jp",
         {{kWord, "me"}, {kSym, "@"}, {kWord, "x"}, {kSym, "."}, {kWord, "jp"}}},
        {"no links", [](TEditorFountain& f) { f.SetUrl(false); }, "http://a", {{kWord, "http"}, {kSym, ":"}, {kLine, "//a"}}},
        {"control codes shown", [](TEditorFountain& f) { f.SetControlCode(true); }, "a\x01" "b\x1f",
         {{kWord, "a"}, {TEditorFountain::kControlCode, "\x01"}, {kWord, "b"}, {TEditorFountain::kControlCode, "\x1f"}}},
    };
    for (const Case& c : cases) {
        auto fountain = TFountain::Create<TEditorFountain>();
        c.Set(*fountain);
        EXPECT_EQ(Scan(*fountain, c.Row), Expected(c.Tokens)) << c.Name;
    }
}

TEST(EditorFountainTest, BracketRangesAndReservedWords)
{
    auto fountain = TFountain::Create<TEditorFountain>();
    TFountainBracketItem& pair = fountain->Brackets().Add();
    // The marks are given in code page 932, the encoding of the rows they are searched in.
    pair.SetLeftBracket("【"_sj);
    pair.SetRightBracket("】"_sj);
    SetWords(*fountain, {"TODO"});
    const auto rows = ScanRows(*fountain, {"todo 【見出し", "続き】 end"});
    EXPECT_EQ(rows[0], Expected({{kRes, "todo"}, {TokenKind::Bracket, "【見出し"}}));
    EXPECT_EQ(rows[1], Expected({{TokenKind::Bracket, "続き】"}, {kWord, "end"}}));
}

// Colours and the factory ------------------------------------------------------------------------

ted::TEditorColor Colour(vcl::TColor color, vcl::TColor back = vcl::clWindow)
{
    // TEditorColor takes the background first, the reverse of this helper's parameters.
    return {back, color, {}};
}

// Gives a default TEditorColor when the row has no token or its first token has no colour.
ted::TEditorColor ColorOfFirst(TFountain& fountain, std::string_view utf8Row)
{
    auto parser = fountain.CreateParser();
    const std::string row = Sj(utf8Row);
    const auto tokens = TokenizeRow(*parser, row, {});
    if (tokens.empty() || !tokens.front().Color)
        return {};
    // The token points at a colour object inside the scheme; its values are copied out here.
    const TFountainColor& c = *tokens.front().Color;
    return {c.BkColor(), c.Color(), c.Style()};
}

// Each token of a row as "text:Colour", the colour named as the scheme walks it: its own colours
// by name, the plain-text colour set's as "view.Name", bracket pairs as "bracketN", "-" for none.
std::string Coloured(TFountain& fountain, std::string_view utf8Row)
{
    // Keyed by address, because two colours with equal values must still be told apart. The map is
    // good only for this very scheme object.
    std::map<const TFountainColor*, std::string> names;
    fountain.ForEachColor([&](std::string_view name, TFountainColor& color) { names[&color] = std::string(name); });
    if (auto* editor = dynamic_cast<TEditorFountain*>(&fountain))
        editor->Colors().ForEachColor([&](std::string_view name, TFountainColor& color) {
            // The prefix separates names that occur in both sets: a plain-text scheme has its own
            // `Reserve`, used for words, and another in its colour set.
            names[&color] = "view." + std::string(name);
        });
    for (int i = 0; i < fountain.Brackets().Count(); ++i)
        names[&fountain.Brackets().Items(i).ItemColor()] = "bracket" + std::to_string(i);
    auto parser = fountain.CreateParser();
    const std::string row = Sj(utf8Row);
    std::string out;
    for (const TFountainToken& token : TokenizeRow(*parser, row, {})) {
        if (!out.empty())
            out += " | ";
        // Start and Length count bytes of the code page 932 row, so the piece is cut out first and
        // converted afterwards.
        out += win::SjisToUtf8(row.substr(static_cast<size_t>(token.Start), static_cast<size_t>(token.Length)));
        // `at` throws for a colour that none of the walks above listed, so such a colour cannot
        // pass unnoticed.
        out += ":" + (token.Color ? names.at(token.Color) : std::string("-"));
    }
    return out;
}

TEST(SchemeColoursTest, EveryTokenTakesItsSchemesColour)
{
    struct Case {
        T_FountainKind Kind;
        const char* Row;       // UTF-8
        const char* Expected;  // as Coloured renders it
    };
    // Different kinds can share a colour: whole, hex and float numbers all take Int, and
    // half-width kana take Ank while full-width characters take DBCS. A tab is a token without a
    // colour, though blanks give no token. In JSP the text outside the tags has no colour, even
    // for a word on the list.
    const std::vector<Case> cases = {
        {T_FountainKind::Cpp, "int x = 0x1F + 1.5e3 + 7; // c",
         "int:Reserve | x:Ank | =:Symbol | 0x1F:Int | +:Symbol | 1.5e3:Int | +:Symbol | 7:Int | ;:Symbol | // c:Comment"},
        {T_FountainKind::Cpp, "#include <a.h> \"s\" 'c' /* b */",
         "#include:PreProcessor | <a.h>:Str | \"s\":Str | 'c':Str | /* b */:Comment"},
        {T_FountainKind::Cpp, "漢字　ＡＢ１２あア ｶﾅ｡\t[[x]]",
         "漢字:DBCS | 　:DBCS | ＡＢ:DBCS | １２:DBCS | あ:DBCS | ア:DBCS | ｶﾅ:Ank | ｡:Ank | \t:- | [[x]]:bracket0"},
        {T_FountainKind::Cpp, "\"\"\" x", "\"\":Str | \" x:Str"},
        {T_FountainKind::Java, "s = \"\"\"t\"\"\" /** d */ #x",
         "s:Ank | =:Symbol | \"\"\"t\"\"\":Str | /** d */:Comment | #:Symbol | x:Ank"},
        {T_FountainKind::Delphi, "{ b } (* p *) #13 $FF 'q' x",
         "{ b }:Comment | (* p *):Comment | #13:Str | $FF:Int | 'q':Str | x:Ank"},
        {T_FountainKind::Delphi, "asm nop end", "asm:Reserve | nop :AsmBlock | end:Reserve"},
        {T_FountainKind::Editor, "http://a.jp me@b.jp // c",
         "http://a.jp:view.Url | me@b.jp:view.Mail | // c:view.Comment"},
        {T_FountainKind::Editor, "\"s\" 0x1F 12 1.5 ab 漢字 ｶﾅ + \x01 [[x]] if",
         "\"s\":view.Str | 0x1F:view.Int | 12:view.Int | 1.5:view.Int | ab:view.Ank | 漢字:view.DBCS"
         " | ｶﾅ:view.Ank | +:view.Symbol | \x01:view.Symbol | [[x]]:bracket0 | if:Reserve"},
        {T_FountainKind::HTML, "[[x]] <if a='v'> ab", "[[x]]:bracket0 | <:TagColor | if:Reserve | a:TagAttribute"
         " | =:TagColor | 'v':Str | >:TagColor | ab:Ank"},
        {T_FountainKind::JSP, "[[x]] <%= y %> if", "[[x]]:bracket0 | <%=:TagColor | y :Script | %>:TagColor | if:-"},
        {T_FountainKind::Perl, "[[x]] if $v 'q' \"d\"", "[[x]]:bracket0 | if:Reserve | $v:PerlVar"
         " | 'q':SingleQuotation | \"d\":DoubleQuotation"},
    };
    for (const Case& c : cases) {
        T_FountainData data = DefaultFountain(c.Kind);
        // The list is replaced, not extended, so the pair has index 0 and shows as `bracket0` in
        // each scheme.
        data.Brackets = {{"[[", "]]", {}}};
        data.ReserveWordList = {"int", "asm", "end", "if"};
        // Needed for the `\x01` in the plain-text row, which gives no token under the default
        // settings.
        data.ControlCode = true;
        auto fountain = CreateFountain(data);
        EXPECT_EQ(Coloured(*fountain, c.Row), c.Expected) << c.Row;
    }
}

TEST(FountainFactoryTest, KindGivesItsScheme)
{
    // The scheme made here lives until the end of the statement, long enough for the cast and the
    // comparison.
    EXPECT_NE(dynamic_cast<TEditorFountain*>(CreateFountain(DefaultFountain(T_FountainKind::Editor)).get()), nullptr);
    EXPECT_NE(dynamic_cast<TCppFountain*>(CreateFountain(DefaultFountain(T_FountainKind::Cpp)).get()), nullptr);
    EXPECT_NE(dynamic_cast<TDelphiFountain*>(CreateFountain(DefaultFountain(T_FountainKind::Delphi)).get()), nullptr);
    EXPECT_NE(dynamic_cast<TJavaFountain*>(CreateFountain(DefaultFountain(T_FountainKind::Java)).get()), nullptr);
}

TEST(FountainFactoryTest, ColoursApplyByName)
{
    struct Case {
        T_FountainKind Kind;
        const char* Name;  // as the definitions name it
        const char* Row;   // its first token takes that colour
    };
    // The plain-text scheme's colour is set here as `Dbcs`, while its colour set lists it as
    // `DBCS` in the table above; keep each spelling where it stands.
    const std::vector<Case> cases = {
        {T_FountainKind::Cpp, "PreProcessor", "#if X"},    {T_FountainKind::Cpp, "Comment", "/* c */"},
        {T_FountainKind::Cpp, "DBCS", "漢字"},              {T_FountainKind::Cpp, "Int", "0x10"},
        {T_FountainKind::Cpp, "Str", "'c'"},                {T_FountainKind::Cpp, "Symbol", "+"},
        {T_FountainKind::Cpp, "Ank", "name"},               {T_FountainKind::Delphi, "AsmBlock", "asm nop"},
        {T_FountainKind::Delphi, "Comment", "(* c *)"},     {T_FountainKind::Delphi, "Str", "#13"},
        {T_FountainKind::Java, "Comment", "/** d */"},      {T_FountainKind::Java, "Str", "\"s\""},
        {T_FountainKind::Editor, "Dbcs", "日本"},           {T_FountainKind::Editor, "Url", "http://a.jp"},
        {T_FountainKind::Editor, "Mail", "a@b.jp"},         {T_FountainKind::Editor, "Comment", "// x"},
        {T_FountainKind::Editor, "Int", "0x1F"},            {T_FountainKind::Editor, "Ank", "ｶﾅ"},
    };
    for (const Case& c : cases) {
        T_FountainData data = DefaultFountain(c.Kind);
        // Background, colour and style are all given, so the comparison covers each of the three.
        const ted::TEditorColor marked{vcl::clYellow, vcl::clRed, vcl::TFontStyles{vcl::TFontStyle::fsBold}};
        data.Color(c.Name) = marked;
        auto fountain = CreateFountain(data);
        std::string row = c.Row;
        // The name is compared as a string_view; comparing two `const char*` would compare
        // addresses.
        if (c.Kind == T_FountainKind::Delphi && std::string_view(c.Name) == "AsmBlock") {
            // The asm word itself is not in the block: look at the token after it.
            auto parser = fountain->CreateParser();
            const std::string text = Sj(row);
            const auto tokens = TokenizeRow(*parser, text, {});
            // Fatal, because `tokens[1]` is read next: `asm` is the first token and `nop` the
            // second.
            ASSERT_EQ(tokens.size(), 2u);
            ASSERT_NE(tokens[1].Color, nullptr);
            EXPECT_EQ(tokens[1].Color->Color(), vcl::clRed);
            continue;
        }
        EXPECT_EQ(ColorOfFirst(*fountain, row), marked) << c.Name << " " << c.Row;
    }
}

TEST(FountainFactoryTest, SchemeTakesBracketsWordsAndSettings)
{
    T_FountainData data = DefaultFountain(T_FountainKind::Editor);
    data.Reserve = Colour(vcl::clBlue);
    data.Color("Reserve") = Colour(vcl::clRed);  // the colour set's own, not used for words
    // Blank and empty entries are dropped, which leaves a count of 1 below.
    data.ReserveWordList = {"Note", "  ", ""};
    // With this set, `Note` takes the reserved colour, while `note` further down is scanned as a
    // plain word.
    data.CaseSensitive = true;
    data.Brackets = {{"<<", ">>", Colour(vcl::clGreen)}};
    data.Commenter = "REM";
    data.FileExtList = {"*.txt"};
    auto fountain = CreateFountain(data);
    // A cast to a reference throws if the factory made another scheme, so the checks below cannot
    // run on the wrong type.
    auto& editor = dynamic_cast<TEditorFountain&>(*fountain);
    EXPECT_EQ(editor.Commenter(), "REM");
    EXPECT_EQ(editor.ReserveWordList().Count(), 1);
    EXPECT_EQ(editor.FileExtList().Count(), 1);
    // The colour set keeps its red, while the word `Note` is shown in the blue of `data.Reserve`:
    // the two are stored apart.
    EXPECT_EQ(editor.Colors().Reserve().Color(), vcl::clRed);
    EXPECT_EQ(ColorOfFirst(editor, "Note"), Colour(vcl::clBlue));
    EXPECT_EQ(Scan(editor, "note <<x>> REM y"),
              Expected({{kWord, "note"}, {TokenKind::Bracket, "<<x>>"}, {kLine, "REM y"}}));
    EXPECT_EQ(ColorOfFirst(editor, "<<a>>"), Colour(vcl::clGreen));
}

TEST(FountainFactoryTest, BadBracketsAndBlankWordsCannotStallColouring)
{
    T_FountainData data = DefaultFountain(T_FountainKind::Cpp);
    // An empty opening string would match at any position without using up a character, so this
    // pair must not be kept.
    data.Brackets.push_back({"", "]", {}});
    data.Brackets.push_back({"@", "", {}});
    // More pairs than needed to reach the limit; the count below must stop at kMaxItems instead of
    // growing with the data.
    for (int i = 0; i < 20; ++i)
        data.Brackets.push_back({"(", ")", {}});
    data.ReserveWordList = {"", " ", "\t"};
    auto fountain = CreateFountain(data);
    ASSERT_NE(fountain, nullptr);
    EXPECT_EQ(fountain->Brackets().Count(), TFountainBracketCollection::kMaxItems);
    EXPECT_EQ(fountain->ReserveWordList().Count(), 0);
    // A pair without a closing string ends the row's tokens at its opening and stays open.
    std::vector<TRowAttributeData> states;
    // The step limit in Scan is what would report a stall in these rows. Row 0 still gives `(b)`
    // as a bracket token, so the normal pairs work beside the odd one.
    const auto rows = ScanRows(*fountain, {"a (b) @ c", "d", "   "}, &states);
    EXPECT_EQ(rows[0], Expected({{kWord, "a"}, {TokenKind::Bracket, "(b)"}}));
    EXPECT_TRUE(rows[1].empty());
    EXPECT_TRUE(rows[2].empty());
    // Index 0 is the `@` pair. Had the pair with the empty opening been kept, it would have come
    // first and `@` would have a higher index.
    EXPECT_EQ(states[1].BracketIndex, 0);
}

TEST(FountainFactoryTest, ColourerOwnsItsScheme)
{
    T_FountainData data = DefaultFountain(T_FountainKind::Cpp);
    data.Color("PreProcessor") = Colour(vcl::clTeal);
    std::unique_ptr<ted::TColorizer> colorizer = MakeFountainColorizer(data);
    data = DefaultFountain(T_FountainKind::Java);  // the colourer keeps nothing of the data
    ASSERT_NE(colorizer, nullptr);
    std::vector<ted::TToken> tokens;
    // The tokens arrive through a callback and are copied, so they can be looked at after the
    // call.
    colorizer->Tokenize("#if 1", {}, [&](const ted::TToken& t) { tokens.push_back(t); });
    ASSERT_EQ(tokens.size(), 2u);
    // In the Java scheme `#` is a symbol, so this kind also shows that overwriting `data` did not
    // reach the colourer.
    EXPECT_EQ(tokens[0].Kind, TCFamilyParser::kPreProcessor);
    EXPECT_TRUE(tokens[0].HasColor);
    EXPECT_EQ(tokens[0].Color.Color, vcl::clTeal);

    // A newly made T_PropList must already hold a usable maker; this is checked first because it
    // is called next.
    T_PropList list;
    ASSERT_TRUE(list.MakeColorizer);
    EXPECT_NE(list.MakeColorizer(DefaultFountain(T_FountainKind::Delphi)), nullptr);
}

TEST(FountainFactoryTest, ViewColourerFollowsTheView)
{
    // The colourer reads the view through the reference its callback returns. Declared first, the
    // view is destroyed after the colourer.
    ted::TEditorViewInfo view;
    view.Colors.Comment = Colour(vcl::clGreen);
    view.Colors.Str = Colour(vcl::clMaroon);
    T_FountainData data = DefaultFountain(T_FountainKind::Editor);
    // Two sources meet in one scheme: reserved words and their colour come from `data`, the
    // comment colour from the view.
    data.ReserveWordList = {"TODO"};
    data.Reserve = Colour(vcl::clBlue);
    auto colorizer = MakeViewColorizer([&]() -> const ted::TEditorViewInfo& { return view; }, &data);
    // Keeps the first token of a row and ignores the rest; a row without tokens gives a default
    // TToken.
    auto first = [&](std::string_view row) {
        ted::TToken token;
        bool seen = false;
        colorizer->Tokenize(row, {}, [&](const ted::TToken& t) {
            if (!seen)
                token = t;
            seen = true;
        });
        return token;
    };
    EXPECT_EQ(first("// a").Kind, TokenKind::Comment);
    EXPECT_EQ(first("// a").Color.Color, vcl::clGreen);
    EXPECT_EQ(first("TODO x").Color.Color, vcl::clBlue);
    EXPECT_EQ(first("http://a").Kind, TokenKind::Word);  // the view shows no links

    // The number must stay the same while the view does, and differ once the view has changed,
    // without any call that tells the colourer so.
    const unsigned generation = colorizer->Generation();
    EXPECT_EQ(colorizer->Generation(), generation);
    view.Commenter = ";";
    view.Url = true;
    view.Colors.Comment = Colour(vcl::clGray);
    EXPECT_NE(colorizer->Generation(), generation);
    EXPECT_EQ(first("; a").Kind, TokenKind::Comment);
    EXPECT_EQ(first("; a").Color.Color, vcl::clGray);
    // The new commenter replaces the old one: `//` no longer starts a comment and its first slash
    // is a symbol.
    EXPECT_EQ(first("// a").Kind, TokenKind::Symbol);
    EXPECT_EQ(first("http://a").Kind, TokenKind::Link);
}

} // namespace
} // namespace orrelin
