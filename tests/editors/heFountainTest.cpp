/*
 * Checks how a scheme and its parser cut rows into tokens, carry state from one row to the next
 * and tell others about changes. TestFountain creates the TestParser, and the fixture builds both
 * anew for each test. TokenizeRow cuts one row, given the state record that row starts with;
 * UpdateRowStates must have filled those records first when a row depends on the rows above it.
 * Brackets and reserved words go on the scheme before the row is cut, while the link settings are
 * global and shared by all parsers. Tables of rows with their expected text and kind cover the
 * token rules, and single tests cover limits, notifications and colours.
 */
#include "editors/heFountain.h"

#include "platform/win/Codepage932.h"
#include "support/LinkSettings.h"
#include "support/TokenKinds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;
using namespace win::literals;

namespace orrelin {
namespace {

// A scheme as the pack's schemes build on the base: quotes, "#" comments, mail addresses and
// links at the start of each token, reserved words for words.
class TestFountain;

// Hooks into the base scan at three points: the routine chosen by a token's first byte, the checks
// made before that choice, and the kind once the token is cut. Being a descendant, it can also
// expose the scan cursor, which the base keeps from the tests.
class TestParser : public TFountainParser {
public:
    explicit TestParser(TFountain* fountain) : TFountainParser(fountain) {}

    uint8_t NextToken() override
    {
        // The base cuts the token and sets m_Kind, so the lookup has to follow it. Only a Word is
        // looked up: "begin" inside a comment, string or bracket range keeps the kind of that
        // range.
        TFountainParser::NextToken();
        if (m_Kind == TokenKind::Word)
            CheckReserveWord(m_Kind);
        return m_Kind;
    }
    // Returns the scheme's own colour object, not a copy; null means the scheme has no colour for
    // this kind, which the colorizer passes on as HasColor false.
    TFountainColor* GetTokenColor() override
    {
        return m_Kind == TokenKind::ReserveWord ? &Fountain().Reserve() : nullptr;
    }

    // The scan cursor, for the tests of IsWord.
    void Place(std::string_view text, size_t pos)
    {
        SetSource(text, {});
        m_ScanPos = pos;
    }
    size_t ScanPos() const { return m_ScanPos; }

protected:
    void InitDispatchTables() override
    {
        // The base fills the table first and the entries below then replace its choices; in the
        // other order the base could overwrite them.
        TFountainParser::InitDispatchTables();
        m_ByteTable['\''] = &TestParser::ScanSingleQuoted;
        m_ByteTable['"'] = &TestParser::ScanDoubleQuoted;
        m_ByteTable['#'] = &TestParser::ScanLineComment;
        // A routine that consumes nothing at its own first byte.
        m_ByteTable['$'] = &TestParser::ScanHex;
    }
    void DispatchToken() override
    {
        if (IsMail())
            ScanMail();
        else if (IsLink())
            ScanLink();
        else
            TFountainParser::DispatchToken();
    }
};

// Adds one colour of its own to the base scheme and can log the construction hooks. The hooks are
// virtual, so they reach these overrides only when run after the base constructor has finished;
// Create takes care of that, which is why the tests build schemes through it.
class TestFountain : public TFountain {
public:
    explicit TestFountain(ConstructKey key, std::vector<std::string>* calls = nullptr)
        : TFountain(key), m_Calls(calls)
    {
    }
    std::unique_ptr<TFountainParser> CreateParser() override { return std::make_unique<TestParser>(this); }

    void ForEachColor(const ColorVisitor& visit) override
    {
        TFountain::ForEachColor(visit);
        // m_Comment is null until CreateColors has run, so a walk before that passes over it.
        // Comment() dereferences without this check and needs a scheme whose hooks have run.
        if (m_Comment)
            visit("Comment", *m_Comment);
    }
    TFountainColor& Comment() { return *m_Comment; }

protected:
    void InitBrackets() override { Record("InitBrackets"); }
    void InitReserveWordList() override { Record("InitReserveWordList"); }
    void CreateColors() override
    {
        TFountain::CreateColors();
        // Made by the scheme instead of directly, so that a later change to this colour reaches
        // the scheme's listeners; the listener test counts one call for a SetStyle on it.
        m_Comment = CreateFountainColor();
        Record("CreateColors");
    }

private:
    void Record(const char* call)
    {
        if (m_Calls)
            m_Calls->push_back(call);
    }

    // Borrowed from the test and null when the hooks are not watched. The vector has to live as
    // long as hooks can still run.
    std::vector<std::string>* m_Calls;
    std::unique_ptr<TFountainColor> m_Comment;
};

// What a test compares of a token. It holds the bytes and not the position, so blanks between
// tokens, which produce no token, need no mention in the expected lists.
struct Tok {
    std::string text;
    int kind;
    bool operator==(const Tok&) const = default;
};

// Makes failure messages readable when a row holds half a double-byte character: the bytes 82 31
// come out as "\x821". A backslash in the input is not escaped, so the result is for reading, not
// for converting back.
std::string Printable(const std::string& bytes)
{
    std::string out;
    // The loop variable is unsigned because a signed char of 0x82 would widen to a negative int,
    // and %02X would print FFFFFF82, cut off by the buffer.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Tok; elsewhere it would be passed over and the message would show raw bytes.
void PrintTo(const Tok& tok, std::ostream* os)
{
    *os << "{" << tok.kind << " \"" << Printable(tok.text) << "\"}";
}

// Rows of an editor: text and whether each row is wrapped into the next.
class Rows : public TFountainRows {
public:
    struct Row {
        std::string text;
        bool wrapped = false;
    };
    explicit Rows(std::vector<Row> rows) : m_Rows(std::move(rows)) {}
    int RowCount() const override { return static_cast<int>(m_Rows.size()); }
    // The checked access turns a wrong row into std::out_of_range; a negative row becomes a huge
    // size_t in the cast and is caught the same way.
    std::string RowText(int row) const override { return m_Rows.at(static_cast<size_t>(row)).text; }
    uint8_t RowAttribute(int row) const override { return m_Rows.at(static_cast<size_t>(row)).wrapped ? kRowWrapped : 0; }

private:
    std::vector<Row> m_Rows;
};

// Saves and restores the unit-level link settings around every test.
class FountainTest : public ::testing::Test {
protected:
    // The scheme comes first since it creates the parser, which keeps referring to it. Words and
    // brackets that a test adds later still count, so the parser must read them from the scheme
    // while scanning.
    void SetUp() override
    {
        m_Fountain = TFountain::Create<TestFountain>();
        m_Parser = m_Fountain->CreateParser();
    }

    std::vector<Tok> Tokens(const std::string& row, const TRowAttributeData& state = {})
    {
        std::vector<Tok> result;
        // Start and Length count bytes, so substr cuts the code page 932 row directly; a
        // double-byte character counts as two.
        for (const TFountainToken& token : TokenizeRow(*m_Parser, row, state))
            result.push_back({row.substr(static_cast<size_t>(token.Start), static_cast<size_t>(token.Length)),
                              token.Kind});
        return result;
    }

    // Makes three separate changes to the scheme: the new item, its left text and its right text.
    // The listener test therefore expects 3 notifications from one call.
    void AddBracket(const std::string& left, const std::string& right)
    {
        TFountainBracketItem& item = m_Fountain->Brackets().Add();
        item.SetLeftBracket(left);
        item.SetRightBracket(right);
    }

    // The row states of `rows` and the tokens of every row.
    std::vector<std::vector<Tok>> TokenizeRows(const Rows& rows, std::vector<TRowAttributeData>* statesOut = nullptr)
    {
        std::vector<TRowAttributeData> states;
        // The states start out empty, so this pass from row 0 has nothing stored to agree with and
        // covers all the rows. The loop below indexes states by row and relies on that.
        UpdateRowStates(*m_Parser, rows, states, 0);
        std::vector<std::vector<Tok>> result;
        for (int i = 0; i < rows.RowCount(); ++i)
            result.push_back(Tokens(rows.RowText(i), states[static_cast<size_t>(i)]));
        if (statesOut)
            *statesOut = states;
        return result;
    }

    // Members are destroyed in reverse order: the parser goes before the scheme it points to, and
    // the guard goes last, restoring the settings when nothing here uses them any more. Keep this
    // order.
    testsupport::LinkSettingsGuard m_LinkSettings;
    std::unique_ptr<TestFountain> m_Fountain;
    std::unique_ptr<TFountainParser> m_Parser;
};

using testsupport::kFloat;
using testsupport::kInt;
using testsupport::kSym;
using testsupport::kWord;
constexpr int kBracket = TokenKind::Bracket, kComment = TokenKind::Comment, kReserve = TokenKind::ReserveWord,
              kTab = TokenKind::Tab, kDBSym = TokenKind::DBSymbol,
              kWideDigits = TokenKind::WideDigits, kWideLetters = TokenKind::WideLetters,
              kHira = TokenKind::Hiragana, kKata = TokenKind::Katakana, kKanji = TokenKind::Kanji,
              kKanaSym = TokenKind::KanaSymbol, kKana = TokenKind::Kana, kLink = TokenKind::Link,
              kMail = TokenKind::Mail, kSingle = TokenKind::SingleQuoted, kDouble = TokenKind::DoubleQuoted;

struct RowCase {
    std::string row;
    std::vector<Tok> tokens;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << "\"" << Printable(c.row) << "\"";
}

class TokenKinds : public FountainTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(TokenKinds, CutsTheRowIntoTokens)
{
    // Added in capitals while the rows hold "begin" and "Begin": the match ignores case. "beginx"
    // must stay a word, as the whole token is looked up and not its start.
    m_Fountain->ChangeReserveWordList([](vcl::TStringList& words) { words.Add("BEGIN"); });
    EXPECT_EQ(Tokens(GetParam().row), GetParam().tokens);
}

// A number takes a dot even without digits after it ("1.x" gives "1." less its dot only in the
// table's text "1", as a float), and an "e" alone makes a float, but a sign joins only before a
// digit: "7e+x" is 7e, +, x. A doubled quote stays inside its string, and an unclosed string runs
// to the end of the row. A zero byte ends the scan, so "cd" after it yields nothing; the s suffix
// keeps those bytes in the literal.
INSTANTIATE_TEST_SUITE_P(
    Ascii, TokenKinds,
    ::testing::Values(
        RowCase{"abc_1 123", {{"abc_1", kWord}, {"123", kInt}}},
        RowCase{"  a\tb", {{"a", kWord}, {"\t", kTab}, {"b", kWord}}},
        RowCase{"a+=b", {{"a", kWord}, {"+", kSym}, {"=", kSym}, {"b", kWord}}},
        RowCase{"12.5e+3;", {{"12.5e+3", kFloat}, {";", kSym}}},
        RowCase{"1.x", {{"1", kFloat}, {".", kSym}, {"x", kWord}}},
        RowCase{"7e", {{"7e", kFloat}}},
        RowCase{"7e+x", {{"7e", kFloat}, {"+", kSym}, {"x", kWord}}},
        RowCase{"7E-2", {{"7E-2", kFloat}}},
        RowCase{"1.e5", {{"1.e5", kFloat}}},
        RowCase{"'it''s' x", {{"'it''s'", kSingle}, {"x", kWord}}},
        RowCase{"'open", {{"'open", kSingle}}},
        RowCase{"\"q\"\"\" y", {{"\"q\"\"\"", kDouble}, {"y", kWord}}},
        RowCase{"x # rest 'of' row", {{"x", kWord}, {"# rest 'of' row", kComment}}},
        RowCase{"begin Begin beginx", {{"begin", kReserve}, {"Begin", kReserve}, {"beginx", kWord}}},
        RowCase{"ab\0cd"s, {{"ab", kWord}}},
        RowCase{"a\x7F\xFD", {{"a", kWord}, {"\x7F", kSym}, {"\xFD", kSym}}}));

// The long vowel mark continues a hiragana or a katakana run, and the full-width comma continues
// digits. A lone lead byte is expected as a symbol at the start of a row but as a word after "a".
// The literals are split, as in "\x82" "1", because a hex escape would otherwise swallow the digit
// that follows.
INSTANTIATE_TEST_SUITE_P(
    Japanese, TokenKinds,
    ::testing::Values(
        RowCase{"１２，３"_sj, {{"１２，３"_sj, kWideDigits}}},
        RowCase{"ＡＢｃ１"_sj, {{"ＡＢｃ"_sj, kWideLetters}, {"１"_sj, kWideDigits}}},
        RowCase{"ひらがなー漢字"_sj, {{"ひらがなー"_sj, kHira}, {"漢字"_sj, kKanji}}},
        RowCase{"カタカナー。"_sj, {{"カタカナー"_sj, kKata}, {"。"_sj, kDBSym}}},
        RowCase{"、＠"_sj, {{"、"_sj, kDBSym}, {"＠"_sj, kDBSym}}},
        RowCase{"｡ｱｲ"_sj, {{"｡"_sj, kKanaSym}, {"ｱｲ"_sj, kKana}}},
        // Trail bytes that look like "\", "A" or "h" belong to their character.
        RowCase{"表a"_sj, {{"表"_sj, kKanji}, {"a", kWord}}},
        RowCase{"ソ\\"_sj, {{"ソ"_sj, kKata}, {"\\", kSym}}},
        RowCase{"栄ttp://a"_sj, {{"栄"_sj, kKanji}, {"ttp", kWord}, {":", kSym}, {"/", kSym}, {"/", kSym}, {"a", kWord}}},
        // Broken double-byte characters: a lead byte without a trail stands alone.
        RowCase{"\x82" "1", {{"\x82", kSym}, {"1", kInt}}},
        RowCase{"a \x82" "1", {{"a", kWord}, {"\x82", kWord}, {"1", kInt}}},
        RowCase{"\x83\xF5z", {{"\x83\xF5", kDBSym}, {"z", kWord}}},
        RowCase{"a\x82", {{"a", kWord}, {"\x82", kWord}}},
        RowCase{"漢"_sj + "\x88", {{"漢"_sj + "\x88", kKanji}}}));

// A bracketed link with a known prefix runs to ">" or to the end of the row, blanks included;
// "https" and "ftp" are not such prefixes, so there "<" is a symbol and a bare link follows. A
// bare link stops at the first byte outside UrlChars, as at "@" by default, and its prefix is
// matched with case. The ">>>" form needs a blank behind it and ends at a tab.
INSTANTIATE_TEST_SUITE_P(
    Links, TokenKinds,
    ::testing::Values(
        RowCase{"<node:ツリー/ノード> 後"_sj, {{"<node:ツリー/ノード>"_sj, kLink}, {"後"_sj, kKanji}}},
        RowCase{"<node:abc def", {{"<node:abc def", kLink}}},
        RowCase{"<becky:a> <exec:b> <file:c> <ms-help:d> <open:e> <http:f>",
                {{"<becky:a>", kLink}, {"<exec:b>", kLink}, {"<file:c>", kLink}, {"<ms-help:d>", kLink},
                 {"<open:e>", kLink}, {"<http:f>", kLink}}},
        RowCase{"<https://x.jp/>", {{"<", kSym}, {"https://x.jp/", kLink}, {">", kSym}}},
        RowCase{"<ftp:x>", {{"<", kSym}, {"ftp:x", kLink}, {">", kSym}}},
        RowCase{"<bogus:x>", {{"<", kSym}, {"bogus", kWord}, {":", kSym}, {"x", kWord}, {">", kSym}}},
        RowCase{"http://a.jp/b?c=1&d#e next", {{"http://a.jp/b?c=1&d#e", kLink}, {"next", kWord}}},
        RowCase{"ftp://f ms-help://m https://s", {{"ftp://f", kLink}, {"ms-help://m", kLink}, {"https://s", kLink}}},
        RowCase{"http://a@b", {{"http://a", kLink}, {"@", kSym}, {"b", kWord}}},
        RowCase{"http:<node:x>y", {{"http:<node:x>", kLink}, {"y", kWord}}},
        RowCase{"HTTP://a", {{"HTTP", kWord}, {":", kSym}, {"/", kSym}, {"/", kSym}, {"a", kWord}}},
        RowCase{"mailto:a@b.jp", {{"mailto", kWord}, {":", kSym}, {"a@b.jp", kMail}}},
        RowCase{"x >>> ノード名\ty"_sj, {{"x", kWord}, {">>> ノード名"_sj, kLink}, {"\t", kTab}, {"y", kWord}}},
        RowCase{">>>x", {{">", kSym}, {">", kSym}, {">", kSym}, {"x", kWord}}}));

// A dot has to follow the "@" before the address ends: "user@host" has none, and in "a@b:c.d" the
// colon ends the address before the dot is reached. "a@.b" shows that the dot may come directly
// after the "@".
INSTANTIATE_TEST_SUITE_P(
    Mail, TokenKinds,
    ::testing::Values(
        RowCase{"user.name@example.co.jp x", {{"user.name@example.co.jp", kMail}, {"x", kWord}}},
        RowCase{"user@host x", {{"user", kWord}, {"@", kSym}, {"host", kWord}, {"x", kWord}}},
        RowCase{"a@.b", {{"a@.b", kMail}}},
        RowCase{"+a@b.c", {{"+", kSym}, {"a@b.c", kMail}}},
        RowCase{"a@b:c.d", {{"a", kWord}, {"@", kSym}, {"b", kWord}, {":", kSym}, {"c", kWord}, {".", kSym}, {"d", kWord}}}));

TEST_F(FountainTest, NodeLinkGt3OffTokenizesLikeOtherText)
{
    // With the setting off the marker has no meaning: three symbols, a skipped blank, and then
    // katakana scanned by its own rule.
    NodeLinkGt3Enabled = false;
    EXPECT_EQ(Tokens(">>> ノード"_sj), (std::vector<Tok>{{">", kSym}, {">", kSym}, {">", kSym}, {"ノード"_sj, kKata}}));
}

TEST_F(FountainTest, BareLinksFollowUrlCharsAfterTheSettingChanges)
{
    EXPECT_EQ(SetUrlCharsEx(std::string(kDefaultUrlCharsEx) + "@"), "#%&+-./:;=?@_~");
    EXPECT_EQ(Tokens("http://a@b/c x"), (std::vector<Tok>{{"http://a@b/c", kLink}, {"x", kWord}}));
    // An empty setting leaves only letters and digits in the set. The prefix "http:" is still
    // recognised with its colon, but the slashes no longer belong to the link, so it ends after
    // five bytes.
    EXPECT_EQ(SetUrlCharsEx(""), "");
    EXPECT_EQ(Tokens("http://a"), (std::vector<Tok>{{"http:", kLink}, {"/", kSym}, {"/", kSym}, {"a", kWord}}));
}

TEST_F(FountainTest, SetUrlCharsExKeepsSingleByteCharactersOnceInCodeOrder)
{
    struct Case {
        std::string setting;
        std::string stored;
    };
    // "~~-" loses its duplicate and is sorted. "ab09" stores nothing, since letters and digits are
    // in the set anyway. Both bytes of a double-byte character are dropped, and so is a lead byte
    // at the end, while 0xB1 is a single-byte character and stays.
    for (const Case& c : {Case{"~~-", "-~"}, Case{kDefaultUrlCharsEx.data(), "#%&+-./:;=?_~"},
                          Case{"表@"_sj, "@"}, Case{"ab09", ""}, Case{"\xB1!", "!\xB1"}, Case{"!\x88", "!"}}) {
        SCOPED_TRACE(Printable(c.setting));
        EXPECT_EQ(SetUrlCharsEx(c.setting), c.stored);
        for (char ch : std::string("aZ5"))
            EXPECT_TRUE(UrlChars.Contains(ch));
        // The trail byte of a double-byte character never joins the set.
        EXPECT_FALSE(UrlChars.Contains('\\'));
    }
    // Going back to the default after all the cases shows that a call replaces the set instead of
    // adding to it: nothing of the earlier settings is left.
    EXPECT_EQ(SetUrlCharsEx(kDefaultUrlCharsEx), "#%&+-./:;=?_~");
    EXPECT_EQ(UrlChars, DefaultUrlChars());
}

TEST_F(FountainTest, BracketRangeIsOneToken)
{
    AddBracket("(*", "*)");
    AddBracket("<<", ">>");
    EXPECT_EQ(Tokens("a (* b 'c' *) d << e >>"),
              (std::vector<Tok>{{"a", kWord}, {"(* b 'c' *)", kBracket}, {"d", kWord}, {"<< e >>", kBracket}}));
    const auto tokens = TokenizeRow(*m_Parser, "<< x >>", {});
    ASSERT_EQ(tokens.size(), 1u);
    // Bracket is the index of the pair in the collection, counted from 0, so the second pair added
    // gives 1.
    EXPECT_EQ(tokens[0].Bracket, 1);
}

TEST_F(FountainTest, EmptyBracketsAndKeywordsNeverStopTheScan)
{
    // An empty left text or keyword would match at any position without consuming a byte. It has
    // to count as no match, so "x", the right side of that pair, is an ordinary word here.
    AddBracket("", "x");
    m_Fountain->ChangeReserveWordList([](vcl::TStringList& words) { words.Add(""); });
    EXPECT_EQ(Tokens("ab x"), (std::vector<Tok>{{"ab", kWord}, {"x", kWord}}));
    TestParser parser(m_Fountain.get());
    parser.Place("abc", 0);
    EXPECT_FALSE(parser.IsWord(""));
    EXPECT_EQ(parser.ScanPos(), 0u);
}

TEST_F(FountainTest, BracketWithEmptyRightEndsTheRowAndStaysOpen)
{
    AddBracket("{", "");
    Rows rows({{"a { b"}, {"next row"}, {"and more"}});
    std::vector<TRowAttributeData> states;
    const auto tokens = TokenizeRows(rows, &states);
    // With no right text nothing can close the range, so the text from "{" on gives no token, and
    // neither do the rows after it.
    EXPECT_EQ(tokens[0], (std::vector<Tok>{{"a", kWord}}));
    EXPECT_TRUE(tokens[1].empty());
    EXPECT_TRUE(tokens[2].empty());
    // states[i] is what row i starts with, so states[1] shows what row 0 left open: pair 0.
    EXPECT_EQ(states[1].BracketIndex, 0);
    EXPECT_EQ(states[2].BracketIndex, 0);
}

TEST_F(FountainTest, BracketRangeOverThreeLines)
{
    AddBracket("(*", "*)");
    Rows rows({{"x (* open"}, {"middle 'q"}, {"end *) y"}, {"z"}});
    std::vector<TRowAttributeData> states;
    const auto tokens = TokenizeRows(rows, &states);
    EXPECT_EQ(tokens[0], (std::vector<Tok>{{"x", kWord}, {"(* open", kBracket}}));
    EXPECT_EQ(tokens[1], (std::vector<Tok>{{"middle 'q", kBracket}}));
    EXPECT_EQ(tokens[2], (std::vector<Tok>{{"end *)", kBracket}, {"y", kWord}}));
    EXPECT_EQ(tokens[3], (std::vector<Tok>{{"z", kWord}}));
    // -1 stands for no open range; row 2 closed it, so row 3 starts plain.
    EXPECT_EQ(states[3].BracketIndex, -1);
}

TEST_F(FountainTest, RightBracketCutByTheWrapPointBelongsToTheRangeOnBothRows)
{
    AddBracket("(*", "*)");
    Rows rows({{"a (* b *", true}, {") c"}});
    std::vector<TRowAttributeData> states;
    const auto tokens = TokenizeRows(rows, &states);
    EXPECT_EQ(tokens[0], (std::vector<Tok>{{"a", kWord}, {"(* b *", kBracket}}));
    EXPECT_EQ(tokens[1], (std::vector<Tok>{{")", kBracket}, {"c", kWord}}));
    EXPECT_EQ(states[1].CarriedKind, kBracket);
    // Counts the bytes of the cut token that fall on this row: "*)" has two, one stayed on the row
    // above and one is left.
    EXPECT_EQ(states[1].CarryLength, 1);
}

TEST_F(FountainTest, BracketCollectionHoldsAtMostFourteenPairs)
{
    // Fills the collection to its limit, so that the next Add is the first one refused.
    for (int i = 0; i < TFountainBracketCollection::kMaxItems; ++i)
        AddBracket("l" + std::to_string(i), "r");
    try {
        m_Fountain->Brackets().Add();
        // FAIL records the failure and returns from the test; it does not throw, so the catch
        // below cannot hide it.
        FAIL() << "a fifteenth pair was added";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "TFountainBracketCollection\r\nYou can not add item over 14");
    }
    // The refused Add must leave the collection as it was, without a half-added item.
    EXPECT_EQ(m_Fountain->Brackets().Count(), 14);
}

// Rows wrapped into the next: the kind of a token that crosses the wrap point is carried.
struct CarryCase {
    // Also becomes the test's name through the lambda at the end of the table, so it must be
    // unique and hold only letters and digits.
    const char* name;
    std::vector<Rows::Row> rows;
    std::vector<std::vector<Tok>> tokens;
};

void PrintTo(const CarryCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowCarry : public FountainTest, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(RowCarry, TokensOfEveryRow)
{
    AddBracket("(*", "*)");
    m_Fountain->ChangeReserveWordList([](vcl::TStringList& words) { words.Add("begin"); });
    EXPECT_EQ(TokenizeRows(Rows(GetParam().rows)), GetParam().tokens);
}

// A piece before the wrap is judged alone, the piece after it by the whole token: "beg" is a word,
// while "in" completes "begin" and is reserved. A comment carries on until a row that is not
// wrapped ends; a bracket range goes past real line breaks too. When the wrap falls after a blank,
// no token is cut and the next row starts afresh. A carried piece may itself begin with blanks,
// which are skipped without ending it.
INSTANTIATE_TEST_SUITE_P(
    Wrapped, RowCarry,
    ::testing::Values(
        CarryCase{"WordKeepsItsKind", {{"abc de", true}, {"fgh ij"}}, {{{"abc", kWord}, {"de", kWord}}, {{"fgh", kWord}, {"ij", kWord}}}},
        CarryCase{"ReservedWordAcrossTheWrap", {{"x beg", true}, {"in y"}}, {{{"x", kWord}, {"beg", kWord}}, {{"in", kReserve}, {"y", kWord}}}},
        CarryCase{"CommentEndsAtTheRealLineBreak",
                  {{"a # c", true}, {"omment", true}, {"more"}, {"next"}},
                  {{{"a", kWord}, {"# c", kComment}}, {{"omment", kComment}}, {{"more", kComment}}, {{"next", kWord}}}},
        CarryCase{"StringEndsAtTheEndOfTheLogicalLine",
                  {{"a 'str", true}, {"ing"}, {"b"}},
                  {{{"a", kWord}, {"'str", kSingle}}, {{"ing", kSingle}}, {{"b", kWord}}}},
        CarryCase{"TokenAtTheWrapPointStartsAfresh", {{"abc ", true}, {"def"}}, {{{"abc", kWord}}, {{"def", kWord}}}},
        CarryCase{"WordOverThreeRows", {{"ab", true}, {"cd", true}, {"ef g"}},
                  {{{"ab", kWord}}, {{"cd", kWord}}, {{"ef", kWord}, {"g", kWord}}}},
        CarryCase{"HiraganaAcrossTheWrap", {{"xあい"_sj, true}, {"うえ"_sj}},
                  {{{"x", kWord}, {"あい"_sj, kHira}}, {{"うえ"_sj, kHira}}}},
        CarryCase{"LineLinkPieceStartingWithABlank", {{"x >>> ab", true}, {" cd"}},
                  {{{"x", kWord}, {">>> ab", kLink}}, {{"cd", kLink}}}},
        CarryCase{"BracketedLinkPieceStartingWithABlank", {{"<node:a", true}, {" b> c"}},
                  {{{"<node:a", kLink}}, {{"b>", kLink}, {"c", kWord}}}},
        CarryCase{"CommentThroughABlankWrappedRow", {{"a # c", true}, {"   ", true}, {"d"}, {"e"}},
                  {{{"a", kWord}, {"# c", kComment}}, {}, {{"d", kComment}}, {{"e", kWord}}}},
        CarryCase{"BlankRowPassesTheStateOn", {{"(* a"}, {"   "}, {"b *) c"}},
                  {{{"(* a", kBracket}}, {}, {{"b *)", kBracket}, {"c", kWord}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FountainTest, EmptyOrBlankRowKeepsTheCarriedKind)
{
    // UpdateRowAttribute turns a row's starting state into the next row's in place. The fields get
    // distinctive values so that a record reset to its defaults, wholly or in part, would fail the
    // comparison.
    TRowAttributeData state;
    state.CarriedKind = kWord;
    state.CarryLength = 2;
    state.BracketIndex = 3;
    state.State = 7;
    for (const char* text : {"", "  "}) {
        TRowAttributeData record = state;
        m_Parser->UpdateRowAttribute(0, Rows({{text}}), record);
        EXPECT_EQ(record, state);
    }
}

TEST_F(FountainTest, RoutineThatConsumesNothingStillMovesOn)
{
    // "$" becomes a token of one byte, because the scan steps on by itself when the routine has
    // not; without that step it would stay at the same byte for good.
    EXPECT_EQ(Tokens("$1F x"), (std::vector<Tok>{{"$", TokenKind::Hex}, {"1", kInt}, {"F", kWord}, {"x", kWord}}));
}

TEST_F(FountainTest, CarriedKindsNeverLeaveTheScanAtATrailByte)
{
    struct Case {
        uint8_t carried;
        std::vector<Tok> tokens;
    };
    // A kind of a descendant without a routine of its own, and a kana kind on a kanji.
    for (const Case& c : {Case{30, {{"漢"_sj, kSym}, {"a", kWord}}}, Case{kHira, {{"漢"_sj, kSym}, {"a", kWord}}}}) {
        SCOPED_TRACE(int(c.carried));
        TRowAttributeData state;
        // The kanji has to be taken with both bytes. After a single one, the next token would
        // start at the trail byte and the "a" could be misread.
        state.CarriedKind = c.carried;
        EXPECT_EQ(Tokens("漢a"_sj, state), c.tokens);
    }
}

TEST_F(FountainTest, BracketEndingInALeadByteNeverSplitsACharacter)
{
    // The left text equals the lead byte of the kanji 88 9F. It must not match there, so no range
    // opens and ")" is an ordinary symbol.
    AddBracket("\x88", ")");
    EXPECT_EQ(Tokens("\x88\x9F)"), (std::vector<Tok>{{"\x88\x9F", kKanji}, {")", kSym}}));
}

TEST_F(FountainTest, CarriedPieceNeverReachesPastItsRow)
{
    TRowAttributeData state;
    state.CarriedKind = kWord;
    // Far more than the four bytes of the row. The two blanks are skipped and the piece is held to
    // what remains: start 2, length 2.
    state.CarryLength = 50;
    const auto tokens = TokenizeRow(*m_Parser, "  ab", state);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].Start, 2);
    EXPECT_EQ(tokens[0].Length, 2);
}

// The expected results are the last row whose stored state changed, or -1 when none did. Opening a
// range in row 1 alters the states of rows 2 and 3, hence 3. The pass is started at the edited
// row, as the states up to there still hold.
TEST_F(FountainTest, UpdateRowStatesStopsWhereTheStoredStateHolds)
{
    AddBracket("(*", "*)");
    std::vector<Rows::Row> lines{{"a"}, {"b"}, {"c"}, {"d"}};
    std::vector<TRowAttributeData> states;
    EXPECT_EQ(UpdateRowStates(*m_Parser, Rows(lines), states, 0), 3);
    EXPECT_EQ(UpdateRowStates(*m_Parser, Rows(lines), states, 0), -1);
    lines[1].text = "(* b";
    EXPECT_EQ(UpdateRowStates(*m_Parser, Rows(lines), states, 1), 3);
    EXPECT_EQ(states[3].BracketIndex, 0);
    lines[2].text = "*) c";
    EXPECT_EQ(UpdateRowStates(*m_Parser, Rows(lines), states, 2), 3);
    EXPECT_EQ(states[3].BracketIndex, -1);
}

TEST_F(FountainTest, IsWordMatchesLettersWithoutCaseUpToADelimiter)
{
    struct Case {
        std::string text;
        std::string word;
        bool matches;
    };
    TestParser parser(m_Fountain.get());
    // The byte after the match must be a delimiter, and "_" is not one. The last case would match
    // half a double-byte character and has to fail.
    for (const Case& c : {Case{"BEGIN;", "begin", true}, Case{"begin", "Begin", true}, Case{"beginx", "begin", false},
                          Case{"beg", "begin", false}, Case{"begin_", "begin", false}, Case{"漢字 "_sj, "漢字"_sj, true},
                          Case{"\x88\x9F", "\x88", false}}) {
        SCOPED_TRACE(Printable(c.text) + " / " + Printable(c.word));
        parser.Place(c.text, 0);
        EXPECT_EQ(parser.IsWord(c.word), c.matches);
        // A match moves the cursor past the word, and a failed one leaves it in place, so that
        // another word can be tried at the same position.
        EXPECT_EQ(parser.ScanPos(), c.matches ? c.word.size() : 0u);
    }
}

TEST_F(FountainTest, ParserNeedsAScheme)
{
    try {
        TestParser parser(nullptr);
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "TFountainParser.Create need instance of TFountain");
    }
}

class CountingListener : public TFountainListener {
public:
    void FountainChanged(TFountain&) override { ++count; }
    int count = 0;
};

TEST_F(FountainTest, EveryChangeOfTheSchemeTellsTheListeners)
{
    CountingListener listener;
    m_Fountain->AddListener(&listener);
    // Resets the count first, so each expectation covers just the one action passed in.
    const auto changes = [&](const std::function<void()>& change) {
        listener.count = 0;
        change();
        return listener.count;
    };
    EXPECT_EQ(changes([&] { m_Fountain->Reserve().SetColor(vcl::clBlue); }), 1);
    // The same colour again is no change, so nobody is told.
    EXPECT_EQ(changes([&] { m_Fountain->Reserve().SetColor(vcl::clBlue); }), 0);
    EXPECT_EQ(changes([&] { m_Fountain->Comment().SetStyle({vcl::TFontStyle::fsBold}); }), 1);
    TFountainColor other;
    other.SetBkColor(vcl::clRed);
    other.SetColor(vcl::clGreen);
    // The two colours differ in more than one attribute, yet the assignment as a whole is
    // announced once.
    EXPECT_EQ(changes([&] { m_Fountain->SetReserve(other); }), 1);
    EXPECT_EQ(m_Fountain->Reserve().BkColor(), vcl::clRed);
    EXPECT_EQ(changes([&] { AddBracket("(", ")"); }), 3);
    EXPECT_EQ(changes([&] { m_Fountain->Brackets().Items(0).ItemColor().SetColor(vcl::clGreen); }), 1);
    EXPECT_EQ(changes([&] { m_Fountain->ChangeReserveWordList([](vcl::TStringList& w) { w.Add("x"); }); }), 1);

    auto copy = TFountain::Create<TestFountain>();
    copy->Brackets().Add().SetLeftBracket("[");
    copy->Brackets().Add().SetLeftBracket("{");
    // Replacing the whole collection also counts as one change, whereas adding its pairs one by
    // one would announce each step.
    EXPECT_EQ(changes([&] { m_Fountain->SetBrackets(copy->Brackets()); }), 1);
    ASSERT_EQ(m_Fountain->Brackets().Count(), 2);
    EXPECT_EQ(m_Fountain->Brackets().Items(1).LeftBracket(), "{");

    // The listener is a local and the scheme belongs to the fixture, which outlives the test body,
    // so it is taken off the list before it goes out of scope.
    m_Fountain->RemoveListener(&listener);
    EXPECT_EQ(changes([&] { m_Fountain->Reserve().SetColor(vcl::clRed); }), 0);
}

TEST_F(FountainTest, ConstructionRunsTheHooksInOrder)
{
    // Declared before the scheme that writes to it, so it is destroyed after it.
    std::vector<std::string> calls;
    auto fountain = TFountain::Create<TestFountain>(&calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"InitBrackets", "InitReserveWordList", "CreateColors"}));
    // The word list is set up for lookup without regard to case, which the reserved word rows with
    // "Begin" depend on.
    EXPECT_TRUE(fountain->ReserveWordList().Sorted());
    EXPECT_FALSE(fountain->ReserveWordList().CaseSensitive());
}

TEST_F(FountainTest, ColourWalkFindsItalicAndAssignsByMask)
{
    EXPECT_FALSE(m_Fountain->HasItalicStyle(*m_Fountain));
    m_Fountain->Comment().SetStyle({vcl::TFontStyle::fsItalic});
    EXPECT_TRUE(m_Fountain->HasItalicStyle(*m_Fountain));

    // White is set to be kept: the mask below names only colour and style, so the navy background
    // of the source must not arrive here.
    m_Fountain->Reserve().SetBkColor(vcl::clWhite);
    TFountainColor color;
    color.SetBkColor(vcl::clNavy);
    color.SetColor(vcl::clYellow);
    color.SetStyle({vcl::TFontStyle::fsBold});
    m_Fountain->AssignColorToAll(*m_Fountain, color, kAssignColor | kAssignStyle);
    for (TFountainColor* target : {&m_Fountain->Reserve(), &m_Fountain->Comment()}) {
        EXPECT_EQ(target->Color(), vcl::clYellow);
        EXPECT_EQ(target->Style(), vcl::TFontStyles{vcl::TFontStyle::fsBold});
    }
    EXPECT_EQ(m_Fountain->Reserve().BkColor(), vcl::clWhite);
    // The assigned style replaces the old one and is not merged with it, so the italic set above
    // is gone.
    EXPECT_FALSE(m_Fountain->HasItalicStyle(*m_Fountain));
}

TEST_F(FountainTest, TokenColourComesFromTheScheme)
{
    m_Fountain->ChangeReserveWordList([](vcl::TStringList& words) { words.Add("if"); });
    const auto tokens = TokenizeRow(*m_Parser, "if x", {});
    ASSERT_EQ(tokens.size(), 2u);
    // Compares addresses: the token points into the scheme, so the pointer is good only as long as
    // the scheme lives.
    EXPECT_EQ(tokens[0].Color, &m_Fountain->Reserve());
    EXPECT_EQ(tokens[1].Color, nullptr);
}

TEST_F(FountainTest, ColorizerGivesTheEditorColouredTokensAndCountsChanges)
{
    m_Fountain->ChangeReserveWordList([](vcl::TStringList& words) { words.Add("if"); });
    m_Fountain->Reserve().SetColor(vcl::clBlue);
    TFountainColorizer colorizer(*m_Fountain);
    std::vector<ted::TToken> tokens;
    colorizer.Tokenize("if x", {}, [&](const ted::TToken& token) { tokens.push_back(token); });
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].Kind, kReserve);
    EXPECT_TRUE(tokens[0].HasColor);
    // Unlike the parser's token, this one carries the colour as a value along with the flag.
    EXPECT_EQ(tokens[0].Color.Color, vcl::clBlue);
    EXPECT_FALSE(tokens[1].HasColor);
    EXPECT_EQ(tokens[1].Start, 3);

    // Only a difference between two readings matters, not the number itself. It is read again
    // before each change, so each of the three has to move it alone; the last two are global link
    // settings and no part of the scheme, yet they alter the tokens as well.
    unsigned generation = colorizer.Generation();
    m_Fountain->Reserve().SetColor(vcl::clRed);
    EXPECT_NE(colorizer.Generation(), generation);
    generation = colorizer.Generation();
    SetUrlCharsEx("@");
    EXPECT_NE(colorizer.Generation(), generation);
    generation = colorizer.Generation();
    SetNodeLinkGt3(!NodeLinkGt3Enabled);
    EXPECT_NE(colorizer.Generation(), generation);
}

} // namespace
} // namespace orrelin
