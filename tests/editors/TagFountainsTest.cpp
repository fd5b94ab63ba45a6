/*
 * Runs rows of HTML, JSP and Perl through their tokenizers and compares the tokens, kinds and
 * colours with expected text. Scheme owns one fountain and its parser and turns a row into a
 * string; for several rows it first computes the state at the start of each row, then renders each
 * row from its own state. The fixture holds the link settings for the length of a test. Further
 * tests look at the row states themselves, the packing of Perl quote states, change notices and
 * fountains made from editor definitions. The last one feeds broken rows to each scheme and checks
 * that tokenizing ends and skips nothing but blanks and control bytes.
 */
#include "editors/EditorExData.h"
#include "editors/fountains/FountainFactory.h"
#include "editors/fountains/HTMLFountain.h"
#include "editors/fountains/JSPFountain.h"
#include "editors/fountains/PerlFountain.h"

#include "platform/win/Codepage932.h"
#include "support/FountainRows.h"
#include "support/LinkSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;
using namespace win::literals;

namespace orrelin {
namespace {

// Short names of the token kinds, for readable expectations.
std::string KindName(int kind)
{
    // The four groups of kinds share one number space, and this map relies on it: two kinds with
    // the same number would leave only one name. Names differ where kinds are close, such as
    // comment, hcomment and jcomment, so an expectation tells which tokenizer rule matched.
    static const std::map<int, std::string> names = {
        {TokenKind::Symbol, "sym"},          {TokenKind::Integer, "int"},
        {TokenKind::Float, "float"},         {TokenKind::Bracket, "bracket"},
        {TokenKind::Comment, "comment"},     {TokenKind::ReserveWord, "reserve"},
        {TokenKind::Tab, "tab"},             {TokenKind::Word, "word"},
        {TokenKind::DBSymbol, "dbsym"},      {TokenKind::WideDigits, "wdigits"},
        {TokenKind::WideLetters, "wletters"}, {TokenKind::Hiragana, "hira"},
        {TokenKind::Katakana, "kata"},       {TokenKind::Kanji, "kanji"},
        {TokenKind::KanaSymbol, "kanasym"},  {TokenKind::Kana, "kana"},
        {TokenKind::Link, "link"},           {TokenKind::Mail, "mail"},
        {TokenKind::Hex, "hex"},             {TokenKind::SingleQuoted, "sq"},
        {TokenKind::DoubleQuoted, "dq"},     {MarkupKind::TagColor, "tag"},
        {MarkupKind::TagElement, "elem"},    {MarkupKind::TagAttribute, "attr"},
        {MarkupKind::TagAttributeValue, "value"}, {MarkupKind::Comment, "hcomment"},
        {MarkupKind::Ampersand, "amp"},      {MarkupKind::QuotedValue, "qvalue"},
        {PerlKind::PerlVar, "var"},          {PerlKind::BackQuoted, "back"},
        {PerlKind::Literal, "literal"},      {PerlKind::Pattern, "pattern"},
        {PerlKind::Here, "here"},            {JspKind::Script, "script"},
        {JspKind::Comment, "jcomment"},
    };
    const auto it = names.find(kind);
    // A kind without a name is printed as its number, so a failed comparison shows what came out
    // instead of throwing.
    return it != names.end() ? it->second : "kind" + std::to_string(kind);
}

using testsupport::FountainRows;

// A scheme and its tokenizer; rows are rendered token by token as "kind:text:Colour" joined by
// " | ", the colour named as the scheme names it ("-" for none).
class Scheme {
public:
    // Colours are recognised by address: the map keeps pointers to the colours the fountain hands
    // out, so they must stay where they are as long as the Scheme lives.
    explicit Scheme(std::unique_ptr<TFountain> fountain) : m_Fountain(std::move(fountain))
    {
        m_Fountain->ForEachColor([this](std::string_view name, TFountainColor& color) {
            m_Names[&color] = std::string(name);
        });
        m_Parser = m_Fountain->CreateParser();
    }

    TFountain& Fountain() { return *m_Fountain; }
    TFountainParser& Parser() { return *m_Parser; }

    // The default state is an empty record, the start of a text. Blanks between tokens belong to
    // no token and so are missing from the output; blanks inside a comment or a quoted value are
    // kept. A row without tokens gives an empty string.
    std::string Render(const std::string& row, const TRowAttributeData& state = {})
    {
        std::string out;
        for (const TFountainToken& token : TokenizeRow(*m_Parser, row, state)) {
            if (!out.empty())
                out += " | ";
            // Start and Length count bytes, so a double-byte character takes two. at() throws when
            // a token has a colour the fountain did not list, which fails the test instead of
            // hiding it.
            out += KindName(token.Kind) + ":" + row.substr(static_cast<size_t>(token.Start), static_cast<size_t>(token.Length))
                 + ":" + (token.Color ? m_Names.at(token.Color) : "-");
        }
        return out;
    }

    // Every row rendered from the state the rows before it leave.
    std::vector<std::string> RenderRows(const std::vector<std::string>& texts)
    {
        // The states are computed for all rows first, then each row is rendered alone from
        // states[i]. This checks that the record by itself is enough to resume in the middle of a
        // construct, with nothing left over in the parser from the row before.
        const FountainRows rows(texts);
        std::vector<TRowAttributeData> states;
        UpdateRowStates(*m_Parser, rows, states, 0);
        std::vector<std::string> out;
        for (size_t i = 0; i < texts.size(); ++i)
            out.push_back(Render(texts[i], states[i]));
        return out;
    }

    // Entry i is the state row i starts with, so the effect of a row is read at the next index.
    // The state after the last row is not in the result, which is why callers add one more row
    // behind the one they examine.
    std::vector<TRowAttributeData> States(const std::vector<std::string>& texts)
    {
        const FountainRows rows(texts);
        std::vector<TRowAttributeData> states;
        UpdateRowStates(*m_Parser, rows, states, 0);
        return states;
    }

private:
    // The fountain is declared before the parser made from it, so it is destroyed after it.
    std::unique_ptr<TFountain> m_Fountain;
    std::unique_ptr<TFountainParser> m_Parser;
    std::map<const TFountainColor*, std::string> m_Names;
};

// The list is short on purpose for the expectations: "my" and "last" come out as reserve, while
// "print", "if" and "split" are plain words in Ank. hereHtml chooses whether the body of a here
// document is split into markup tokens or left as one piece per row.
std::unique_ptr<TFountain> PerlWithWords(bool hereHtml)
{
    auto perl = TFountain::Create<TPerlFountain>();
    perl->SetHereHtml(hereHtml);
    perl->ChangeReserveWordList([](vcl::TStringList& words) { words.SetCommaText("and,my,last,loop,next,not,or"); });
    return perl;
}

// Both strings hold code page 932 bytes. As Render cuts the row by bytes, Japanese text needs the
// _sj suffix on both sides or the comparison fails.
struct TagRowCase {
    std::string row;
    std::string expected;
};

// Keeps the link settings the tests rely on.
class TagSchemeTest : public ::testing::Test {
protected:
    // Each row is rendered from the start state, so the cases do not depend on one another or on
    // their order.
    void ExpectRows(Scheme& scheme, const std::vector<TagRowCase>& cases)
    {
        for (const TagRowCase& c : cases)
            EXPECT_EQ(scheme.Render(c.row), c.expected) << "row: " << c.row;
    }

private:
    // The test framework builds a new fixture for each test, so the guard is in place before the
    // test body and released after it. The link and mail tokens expected below depend on these
    // settings.
    testsupport::LinkSettingsGuard m_LinkSettings;
};

// HTML ---------------------------------------------------------------------------------------

TEST_F(TagSchemeTest, HtmlRows)
{
    Scheme html(TFountain::Create<THTMLFountain>());
    // A "<" opens a tag only when a name, "/", "!" or "?" follows at once, so "a < b > 3" gives
    // plain symbols. Inside a tag the first name is the element, a word after "=" is a value and
    // other words are attributes. A slash inside an unquoted value stays in it, as in a/b.png. A
    // reference needs its ";", so "&copy c" falls apart into a symbol and words. In "<p <b>" the
    // second "<" starts a new tag though the first was never closed.
    ExpectRows(html, {
        {"<div class=\"box\">テキスト</div>"_sj,
         "tag:<:TagColor | elem:div:TagElement | attr:class:TagAttribute | tag:=:TagColor | qvalue:\"box\":Str"
         " | tag:>:TagColor | kata:テキスト:- | tag:</:TagColor | elem:div:TagElement | tag:>:TagColor"_sj},
        {"<input type=checkbox checked/>",
         "tag:<:TagColor | elem:input:TagElement | attr:type:TagAttribute | tag:=:TagColor"
         " | value:checkbox:TagAttributeValue | attr:checked:TagAttribute | tag:/>:TagColor"},
        {"<img alt='写真' src = a/b.png>"_sj,
         "tag:<:TagColor | elem:img:TagElement | attr:alt:TagAttribute | tag:=:TagColor | qvalue:'写真':Str"
         " | attr:src:TagAttribute | tag:=:TagColor | value:a/b.png:TagAttributeValue | tag:>:TagColor"_sj},
        {"a &amp; &#123; &#x7B; &copy c",
         "word:a:- | amp:&amp;:Ampersand | amp:&#123;:Ampersand | amp:&#x7B;:Ampersand | sym:&:- | word:copy:- | word:c:-"},
        {"see http://example.com/a?b=1 or me@example.jp",
         "word:see:- | link:http://example.com/a?b=1:Url | word:or:- | mail:me@example.jp:Mail"},
        {"<node:メモ> <b>x</b>"_sj,
         "link:<node:メモ>:Url | tag:<:TagColor | elem:b:TagElement | tag:>:TagColor | word:x:-"
         " | tag:</:TagColor | elem:b:TagElement | tag:>:TagColor"_sj},
        {"a < b > 3", "word:a:- | sym:<:- | word:b:- | sym:>:- | int:3:-"},
        {"<!DOCTYPE html>", "tag:<!:TagColor | elem:DOCTYPE:TagElement | attr:html:TagAttribute | tag:>:TagColor"},
        {"<?xml version=\"1.0\"?>",
         "tag:<?:TagColor | elem:xml:TagElement | attr:version:TagAttribute | tag:=:TagColor | qvalue:\"1.0\":Str"
         " | tag:?>:TagColor"},
        {"x<!-- <b> 注 -->y"_sj, "word:x:- | hcomment:<!-- <b> 注 -->:TagColor | word:y:-"_sj},
        {"<a\thref=#top>", "tag:<:TagColor | elem:a:TagElement | tab:\t:- | attr:href:TagAttribute | tag:=:TagColor"
                           " | value:#top:TagAttributeValue | tag:>:TagColor"},
        {"<p <b>", "tag:<:TagColor | elem:p:TagElement | tag:<:TagColor | elem:b:TagElement | tag:>:TagColor"},
    });
}

TEST_F(TagSchemeTest, HtmlReservedNamesTakeReserve)
{
    Scheme html(TFountain::Create<THTMLFountain>());
    // The parser already exists when the list changes, so it has to see the new words without
    // being made again. Names match in any case, TABLE against table, and only as element or
    // attribute names: the "table" in the text after the tag stays a word.
    html.Fountain().ChangeReserveWordList([](vcl::TStringList& words) { words.SetCommaText("table,href"); });
    EXPECT_EQ(html.Render("<TABLE href=x>table"),
              "tag:<:TagColor | reserve:TABLE:Reserve | reserve:href:Reserve | tag:=:TagColor"
              " | value:x:TagAttributeValue | tag:>:TagColor | word:table:-");
}

TEST_F(TagSchemeTest, HtmlConstructsOverRows)
{
    // Each call is a text of its own; the rows inside it are chained by their states.
    Scheme html(TFountain::Create<THTMLFountain>());
    // A comment over three rows.
    EXPECT_EQ(html.RenderRows({"a <!-- one", "two", "three --> b"}),
              (std::vector<std::string>{"word:a:- | hcomment:<!-- one:TagColor", "hcomment:two:TagColor",
                                        "hcomment:three -->:TagColor | word:b:-"}));
    // A tag over two rows, and a quoted value over two rows.
    EXPECT_EQ(html.RenderRows({"<a href=\"x.html\"", "   target=_blank>link</a>"}),
              (std::vector<std::string>{
                  "tag:<:TagColor | elem:a:TagElement | attr:href:TagAttribute | tag:=:TagColor | qvalue:\"x.html\":Str",
                  "attr:target:TagAttribute | tag:=:TagColor | value:_blank:TagAttributeValue | tag:>:TagColor"
                  " | word:link:- | tag:</:TagColor | elem:a:TagElement | tag:>:TagColor"}));
    // The two blanks before the second row's text are kept because they lie inside the value. In
    // the case above, the blanks before "target" lie between tokens and vanish. The third row
    // shows that the tag is closed again.
    EXPECT_EQ(html.RenderRows({"<img alt=\"一行目"_sj, "  二行目\" src=a.png>"_sj, "text"}),
              (std::vector<std::string>{"tag:<:TagColor | elem:img:TagElement | attr:alt:TagAttribute | tag:=:TagColor"
                                        " | qvalue:\"一行目:Str"_sj,
                                        "qvalue:  二行目\":Str | attr:src:TagAttribute | tag:=:TagColor"
                                        " | value:a.png:TagAttributeValue | tag:>:TagColor"_sj,
                                        "word:text:-"}));
    // A value after "=" on the next row; a blank row passes the state.
    EXPECT_EQ(html.RenderRows({"<a href=", "", "x>y"}),
              (std::vector<std::string>{"tag:<:TagColor | elem:a:TagElement | attr:href:TagAttribute | tag:=:TagColor",
                                        "", "value:x:TagAttributeValue | tag:>:TagColor | word:y:-"}));
}

TEST_F(TagSchemeTest, HtmlCommentRowStatesEndWhereTheCommentEnds)
{
    Scheme html(TFountain::Create<THTMLFountain>());
    // The extra row "y" is there so that the state left by "-->" can be read, in states[3]. The
    // row "-->" itself still starts inside the comment.
    const auto states = html.States({"<!--", "x", "-->", "y"});
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[1].State, TMarkupParser::msComment);
    EXPECT_EQ(states[2].State, TMarkupParser::msComment);
    EXPECT_EQ(states[3].State, TMarkupParser::msText);
}

TEST_F(TagSchemeTest, SystemHtmlGivesAnkToTextTheTagsLeaveUncoloured)
{
    // Half-width numbers and symbols stay without a colour, while full-width digits and symbols do
    // take Ank. Links, addresses and references keep their own colours before Ank is considered.
    Scheme html(TFountain::Create<T_HtmlFountain>());
    ExpectRows(html, {
        {"abc 123 4.5 ! <b>", "word:abc:Ank | int:123:- | float:4.5:- | sym:!:- | tag:<:TagColor | elem:b:TagElement"
                               " | tag:>:TagColor"},
        {"。ＡＢ１２あいアイ漢字"_sj, "dbsym:。:Ank | wletters:ＡＢ:Ank | wdigits:１２:Ank | hira:あい:Ank"
                                   " | kata:アイ:Ank | kanji:漢字:Ank"_sj},
        {"\xB1\xB2 \xA1", "kana:\xB1\xB2:Ank | kanasym:\xA1:Ank"},
        {"http://a.jp x@y.jp &lt;", "link:http://a.jp:Url | mail:x@y.jp:Mail | amp:&lt;:Ampersand"},
    });
    // Ank is the scheme's own colour, made after the inherited ones.
    std::vector<std::string> names;
    // The order counts as well as the names: the vector is compared element by element, so a
    // colour inserted elsewhere in the list fails this.
    html.Fountain().ForEachColor([&](std::string_view name, TFountainColor&) { names.emplace_back(name); });
    EXPECT_EQ(names, (std::vector<std::string>{"Reserve", "Ampersand", "Mail", "Str", "TagAttribute", "TagAttributeValue",
                                               "TagColor", "TagElement", "Url", "Ank"}));
    // The cast is valid because the Scheme was made from a T_HtmlFountain above.
    auto& system = static_cast<T_HtmlFountain&>(html.Fountain());
    EXPECT_NE(&system.Ank(), &system.TagColor());
}

TEST_F(TagSchemeTest, HtmlMailTestStaysLinearOnLongRuns)
{
    // A long run of mail characters is tested once, not once per token; the tokens still come out.
    Scheme html(TFountain::Create<THTMLFountain>());
    // The run is 4000 bytes without an "@". Searching to its end again from each byte would read
    // about 8 million bytes. No time is measured here; the checks only prove that remembering the
    // result loses no token and still finds the address behind the run.
    std::string row;
    for (int i = 0; i < 2000; ++i)
        row += "a-";
    row += " x@y.jp";
    const std::string rendered = html.Render(row);
    // The first 22 characters hold the first two tokens and the beginning of the third, enough to
    // show that the run is still split up.
    EXPECT_EQ(rendered.substr(0, 22), "word:a:- | sym:-:- | w");
    EXPECT_NE(rendered.find("mail:x@y.jp:Mail"), std::string::npos);
    // A name, "@" and a host without a point is no address; one with it is.
    EXPECT_EQ(html.Render("a@b c@d.e"), "word:a:- | sym:@:- | word:b:- | mail:c@d.e:Mail");
    // A byte that is no mail character tells nothing about the run after it, trail byte or not.
    EXPECT_EQ(html.Render("。ab@c.d"_sj), "dbsym:。:- | mail:ab@c.d:Mail"_sj);
    EXPECT_EQ(html.Render("<@x.y z@x.y"), "sym:<:- | sym:@:- | word:x:- | sym:.:- | word:y:- | mail:z@x.y:Mail");
}

// JSP ----------------------------------------------------------------------------------------

TEST_F(TagSchemeTest, JspRows)
{
    // These rows mix markup with elements in "<% %>". An element interrupts whatever surrounds it,
    // and that construct goes on after "%>".
    Scheme jsp(TFountain::Create<TJSPFountain>());
    // A "%>" ends the script even inside a Java string, so the rest of that row is read as text.
    // The blank after the opening mark is left out, but the one before "%>" belongs to the script
    // token. Inside a quoted value the element splits it: the opening quote comes out as one
    // qvalue, and ?x=1 with the closing quote as another. An HTML comment is split in the same
    // way. "<%@" is read like a tag, with element and attributes, and ends at "%>".
    ExpectRows(jsp, {
        {"<%@ page import=\"java.util.*\" %>",
         "tag:<%@:TagColor | elem:page:TagElement | attr:import:TagAttribute | tag:=:TagColor"
         " | qvalue:\"java.util.*\":Str | tag:%>:TagColor"},
        {"<p><%= user.getName() %>さん</p>"_sj,
         "tag:<:TagColor | elem:p:TagElement | tag:>:TagColor | tag:<%=:TagColor | script:user.getName() :Script"
         " | tag:%>:TagColor | hira:さん:- | tag:</:TagColor | elem:p:TagElement | tag:>:TagColor"_sj},
        {"<%-- 注記 --%>x"_sj, "jcomment:<%-- 注記 --%>:Comment | word:x:-"_sj},
        {"<% String s = \"%>\"; %>", "tag:<%:TagColor | script:String s = \":Script | tag:%>:TagColor | sym:\":-"
                                      " | sym:;:- | sym:%:- | sym:>:-"},
        {"<a href=\"<%= url %>?x=1\">go</a>",
         "tag:<:TagColor | elem:a:TagElement | attr:href:TagAttribute | tag:=:TagColor | qvalue:\":Str"
         " | tag:<%=:TagColor | script:url :Script | tag:%>:TagColor | qvalue:?x=1\":Str | tag:>:TagColor"
         " | word:go:- | tag:</:TagColor | elem:a:TagElement | tag:>:TagColor"},
        {"<%! int n; %><jsp:include page='a.jsp'/>",
         "tag:<%!:TagColor | script:int n; :Script | tag:%>:TagColor | tag:<:TagColor | elem:jsp:include:TagElement"
         " | attr:page:TagAttribute | tag:=:TagColor | qvalue:'a.jsp':Str | tag:/>:TagColor"},
        {"<!-- <% x %> -->", "hcomment:<!-- :TagColor | tag:<%:TagColor | script:x :Script | tag:%>:TagColor"
                             " | hcomment: -->:TagColor"},
    });
}

TEST_F(TagSchemeTest, JspElementsOverRows)
{
    Scheme jsp(TFountain::Create<TJSPFountain>());
    // The first row ends inside the script, so the second must start in it and not take "i < 3"
    // for markup. Its leading blanks are dropped, as at the start of a script.
    EXPECT_EQ(jsp.RenderRows({"<ul><% for (int i = 0;", "  i < 3; i++) { %>", "<li><%= i %>", "<% } %></ul>"}),
              (std::vector<std::string>{
                  "tag:<:TagColor | elem:ul:TagElement | tag:>:TagColor | tag:<%:TagColor | script:for (int i = 0;:Script",
                  "script:i < 3; i++) { :Script | tag:%>:TagColor",
                  "tag:<:TagColor | elem:li:TagElement | tag:>:TagColor | tag:<%=:TagColor | script:i :Script"
                  " | tag:%>:TagColor",
                  "tag:<%:TagColor | script:} :Script | tag:%>:TagColor | tag:</:TagColor | elem:ul:TagElement"
                  " | tag:>:TagColor"}));
    // In a JSP comment the leading blanks of a row are kept, unlike in a script.
    EXPECT_EQ(jsp.RenderRows({"<%-- one", "  two", "--%> <b>"}),
              (std::vector<std::string>{"jcomment:<%-- one:Comment", "jcomment:  two:Comment",
                                        "jcomment:--%>:Comment | tag:<:TagColor | elem:b:TagElement | tag:>:TagColor"}));
    // The state has to tell this directive from an ordinary tag, since it ends at "%>". The last
    // row shows that plain markup follows, and that "c:out" is one element name.
    EXPECT_EQ(jsp.RenderRows({"<%@ taglib prefix=\"c\"", "   uri=\"http://x\" %>", "<c:out/>"}),
              (std::vector<std::string>{
                  "tag:<%@:TagColor | elem:taglib:TagElement | attr:prefix:TagAttribute | tag:=:TagColor"
                  " | qvalue:\"c\":Str",
                  "attr:uri:TagAttribute | tag:=:TagColor | qvalue:\"http://x\":Str | tag:%>:TagColor",
                  "tag:<:TagColor | elem:c:out:TagElement | tag:/>:TagColor"}));
}

// Perl ---------------------------------------------------------------------------------------

TEST_F(TagSchemeTest, PerlRows)
{
    // Here documents are not read as markup in this Scheme, though none of the rows contains one.
    Scheme perl(PerlWithWords(false));
    // What came before decides how a mark is read. After an operand "/" divides and "%" is an
    // operator, as in $a / $b and $n % 2; after "split" or "+" they start a pattern or a hash
    // name. An "s" after "->" or "-" or alone in braces is a word, not a substitution. Bracket
    // pairs nest, so m{a{2}b}i ends at the second "}" and takes its flag. In "1..9" the first
    // point does not make a float. "<<" with a blank behind it is a shift, not a here document.
    ExpectRows(perl, {
        {"my $x = $y + 10;", "reserve:my:Reserve | var:$x:PerlVar | sym:=:Symbol | var:$y:PerlVar | sym:+:Symbol"
                             " | int:10:Int | sym:;:Symbol"},
        {"print \"a $x\\n\", 'b\\'c', `ls`;",
         "word:print:Ank | dq:\"a $x\\n\":DoubleQuotation | sym:,:Symbol | sq:'b\\'c':SingleQuotation | sym:,:Symbol"
         " | back:`ls`:BackQuotation | sym:;:Symbol"},
        {"if ($s =~ m{a{2}b}i) { s/x/y/g; tr/a-z/A-Z/; }",
         "word:if:Ank | sym:(:Symbol | var:$s:PerlVar | sym:=:Symbol | sym:~:Symbol | pattern:m{a{2}b}i:Pattern"
         " | sym:):Symbol | sym:{:Symbol | pattern:s/x/y/g:Pattern | sym:;:Symbol | pattern:tr/a-z/A-Z/:Pattern"
         " | sym:;:Symbol | sym:}:Symbol"},
        {"s{a}{b}e; y/a/b/;", "pattern:s{a}{b}e:Pattern | sym:;:Symbol | pattern:y/a/b/:Pattern | sym:;:Symbol"},
        {"my @l = qw(a (b) c); my %h = (q => 1);",
         "reserve:my:Reserve | var:@l:PerlVar | sym:=:Symbol | literal:qw(a (b) c):LiteralQuotation | sym:;:Symbol"
         " | reserve:my:Reserve | var:%h:PerlVar | sym:=:Symbol | sym:(:Symbol | word:q:Ank | sym:=:Symbol"
         " | sym:>:Symbol | int:1:Int | sym:):Symbol | sym:;:Symbol"},
        {"q#a b# . qq{x} . qx'ls'", "literal:q#a b#:LiteralQuotation | sym:.:Symbol | literal:qq{x}:LiteralQuotation"
                                    " | sym:.:Symbol | back:qx'ls':BackQuotation"},
        {"$r = $a / $b / 2; split /,/, $l;",
         "var:$r:PerlVar | sym:=:Symbol | var:$a:PerlVar | sym:/:Symbol | var:$b:PerlVar | sym:/:Symbol | int:2:Int"
         " | sym:;:Symbol | word:split:Ank | pattern:/,/:Pattern | sym:,:Symbol | var:$l:PerlVar | sym:;:Symbol"},
        {"$#a ${name} $_ @{$r} $::g $1 $$ $^W @ARGV",
         "var:$#a:PerlVar | var:${name}:PerlVar | var:$_:PerlVar | var:@:PerlVar | sym:{:Symbol | var:$r:PerlVar"
         " | sym:}:Symbol | var:$::g:PerlVar | var:$1:PerlVar | var:$$:PerlVar | var:$^W:PerlVar | var:@ARGV:PerlVar"},
        {"$n % 2 + %h", "var:$n:PerlVar | sym:%:Symbol | int:2:Int | sym:+:Symbol | var:%h:PerlVar"},
        {"0x1F 1_000 3.14 1e5 1..9",
         "hex:0x1F:Int | int:1_000:Int | float:3.14:Int | float:1e5:Int | int:1:Int | sym:.:Symbol | sym:.:Symbol"
         " | int:9:Int"},
        {"$o->s(1); -s($f); $h{s} = 1;",
         "var:$o:PerlVar | sym:->:Symbol | word:s:Ank | sym:(:Symbol | int:1:Int | sym:):Symbol | sym:;:Symbol"
         " | sym:-:Symbol | word:s:Ank | sym:(:Symbol | var:$f:PerlVar | sym:):Symbol | sym:;:Symbol"
         " | var:$h:PerlVar | sym:{:Symbol | word:s:Ank | sym:}:Symbol | sym:=:Symbol | int:1:Int | sym:;:Symbol"},
        {"x; # 日本語のコメント"_sj, "word:x:Ank | sym:;:Symbol | comment:# 日本語のコメント:Comment"_sj},
        {"漢字 ｶﾅ ＡＢ"_sj, "kanji:漢字:DBCS | kana:ｶﾅ:Ank | wletters:ＡＢ:DBCS"_sj},
        {"$x << 2", "var:$x:PerlVar | sym:<:Symbol | sym:<:Symbol | int:2:Int"},
        {"last if $a and not $b;", "reserve:last:Reserve | word:if:Ank | var:$a:PerlVar | reserve:and:Reserve"
                                   " | reserve:not:Reserve | var:$b:PerlVar | sym:;:Symbol"},
    });
}

// A here document begins on the row after its announcement, so the ";" behind the announcement is
// still Perl. The terminator must fill the row exactly: "A " with a blank at the end is body text.
TEST_F(TagSchemeTest, PerlHereDocuments)
{
    Scheme plain(PerlWithWords(false));
    // The last row proves that the terminator really ended the body: there "x" is a word in Ank
    // again.
    const std::vector<std::string> rows = {"print <<\"EOT\";", "<b>太字</b> $x"_sj, "EOT", "x;"};
    EXPECT_EQ(plain.RenderRows(rows),
              (std::vector<std::string>{"word:print:Ank | here:<<\"EOT\":Here | sym:;:Symbol",
                                        "here:<b>太字</b> $x:Here"_sj, "here:EOT:Here", "word:x:Ank | sym:;:Symbol"}));

    // The same rows with markup in the body: the tags get their own tokens and the text between
    // them keeps Here. The terminator is looked for before the row is read as markup. A quoted
    // attribute value takes TagAttributeValue here, where the HTML scheme gives it Str.
    Scheme html(PerlWithWords(true));
    EXPECT_EQ(html.RenderRows(rows),
              (std::vector<std::string>{"word:print:Ank | here:<<\"EOT\":Here | sym:;:Symbol",
                                        "tag:<:TagColor | elem:b:TagElement | tag:>:TagColor | here:太字:Here"
                                        " | tag:</:TagColor | elem:b:TagElement | tag:>:TagColor | here: $x:Here"_sj,
                                        "here:EOT:Here", "word:x:Ank | sym:;:Symbol"}));

    // Two documents announced on one line follow each other; an indented terminator ends <<~;
    // a row that only contains the name ends nothing.
    EXPECT_EQ(plain.RenderRows({"f(<<A, <<~'B');", "A ", "A", " B x", "  B", "1;"}),
              (std::vector<std::string>{
                  "word:f:Ank | sym:(:Symbol | here:<<A:Here | sym:,:Symbol | here:<<~'B':Here | sym:):Symbol | sym:;:Symbol",
                  "here:A :Here", "here:A:Here", "here: B x:Here", "here:  B:Here", "int:1:Int | sym:;:Symbol"}));

    // A tag of the body over two rows, and the tag state dropped at the terminator.
    EXPECT_EQ(html.RenderRows({"$h = <<EOT;", "<a href=\"x\"", " title=y>&amp;", "<b", "EOT", "$z"}),
              (std::vector<std::string>{
                  "var:$h:PerlVar | sym:=:Symbol | here:<<EOT:Here | sym:;:Symbol",
                  "tag:<:TagColor | elem:a:TagElement | attr:href:TagAttribute | tag:=:TagColor"
                  " | qvalue:\"x\":TagAttributeValue",
                  "attr:title:TagAttribute | tag:=:TagColor | value:y:TagAttributeValue | tag:>:TagColor"
                  " | amp:&amp;:Ampersand",
                  "tag:<:TagColor | elem:b:TagElement", "here:EOT:Here", "var:$z:PerlVar"}));
}

TEST_F(TagSchemeTest, PerlHereDocumentStateTravelsInTheRowRecord)
{
    Scheme perl(PerlWithWords(false));
    // Two documents wait after the first row, and the rows below close them one at a time. The
    // final row "b;" is there so that the state after "Y" can be read.
    const auto states = perl.States({"a(<<X, <<Y);", "body", "X", "Y", "b;"});
    ASSERT_EQ(states.size(), 5u);
    // DataStr is a queue with one entry per waiting document, the one being read in front. After
    // row "X" its entry is gone and "=Y\n" remains; after row "Y" nothing does.
    EXPECT_EQ(states[1].DataStr, "=X\n=Y\n");
    EXPECT_TRUE(states[1].State & TPerlFountainParser::kHereBody);
    EXPECT_EQ(states[3].DataStr, "=Y\n");
    // The body bit stays set between the two documents, because the second body starts right
    // behind the first terminator.
    EXPECT_TRUE(states[3].State & TPerlFountainParser::kHereBody);
    EXPECT_EQ(states[4].DataStr, "");
    // With the queue empty the whole state returns to zero, the same as for plain code.
    EXPECT_EQ(states[4].State, 0);
}

TEST_F(TagSchemeTest, PerlPodAndQuotesOverRows)
{
    Scheme perl(PerlWithWords(false));
    // The blank row gives no token but still hands the block on to the next row. "=cut" belongs to
    // the comment, and code starts on the row after it.
    EXPECT_EQ(perl.RenderRows({"=pod", "", "text $x", "=cut", "$y;"}),
              (std::vector<std::string>{"comment:=pod:Comment", "", "comment:text $x:Comment", "comment:=cut:Comment",
                                        "var:$y:PerlVar | sym:;:Symbol"}));
    // "=cut" followed by a blank or a tab ends the block (and starts none) whatever text comes
    // after; "=cutter" is another command: it ends no block, and outside one it starts one.
    EXPECT_EQ(perl.RenderRows({"=head1 x", "=cutter", "$x", "=cut # end", "$y;", "=cut\tdone", "$z", "=cutter", "$w"}),
              (std::vector<std::string>{"comment:=head1 x:Comment", "comment:=cutter:Comment", "comment:$x:Comment",
                                        "comment:=cut # end:Comment", "var:$y:PerlVar | sym:;:Symbol",
                                        "comment:=cut\tdone:Comment", "var:$z:PerlVar", "comment:=cutter:Comment",
                                        "comment:$w:Comment"}));
    // "=" starts POD only at the start of a row and before a letter.
    EXPECT_EQ(perl.RenderRows({"$a", "=$b;", " =head1"}),
              (std::vector<std::string>{"var:$a:PerlVar", "sym:=:Symbol | var:$b:PerlVar | sym:;:Symbol",
                                        "sym:=:Symbol | word:head1:Ank"}));
    // The middle row closes one quote and opens another, so the state it leaves must be that of
    // the single quote. Leading blanks inside a quote are part of its token.
    EXPECT_EQ(perl.RenderRows({"my $s = \"one", "  two\"; 'x", "y'"}),
              (std::vector<std::string>{"reserve:my:Reserve | var:$s:PerlVar | sym:=:Symbol | dq:\"one:DoubleQuotation",
                                        "dq:  two\":DoubleQuotation | sym:;:Symbol | sq:'x:SingleQuotation",
                                        "sq:y':SingleQuotation"}));
    // The second row raises and lowers the nesting with {x}, then closes the first part of the
    // substitution with its last "}". The state now waits for the opener of the second part, which
    // the third row brings together with the flags gx. After the ")" of qw an operand is complete,
    // so the "/" that follows divides.
    EXPECT_EQ(perl.RenderRows({"s{a", " {x} }", "  {b}gx; qw(", "a b", ") / 2"}),
              (std::vector<std::string>{"pattern:s{a:Pattern", "pattern: {x} }:Pattern", "pattern:  {b}gx:Pattern"
                                        " | sym:;:Symbol | literal:qw(:LiteralQuotation",
                                        "literal:a b:LiteralQuotation",
                                        "literal:):LiteralQuotation | sym:/:Symbol | int:2:Int"}));
    // After an operand a "/" on the next row divides; after an operator it starts a pattern.
    EXPECT_EQ(perl.RenderRows({"$x", "/ 2; $y =", "/a/"}),
              (std::vector<std::string>{"var:$x:PerlVar",
                                        "sym:/:Symbol | int:2:Int | sym:;:Symbol | var:$y:PerlVar | sym:=:Symbol",
                                        "pattern:/a/:Pattern"}));
}

TEST_F(TagSchemeTest, PerlQuoteStateRoundTrips)
{
    using P = TPerlFountainParser;
    // The values stand in the order Kind, Close, Parts, AwaitOpener, Depth. High ones such as a
    // Close of 0xFF, 3 Parts or a Depth of 127 show that no field runs into its neighbour or comes
    // back with a changed sign.
    const P::TQuote cases[] = {
        {TokenKind::SingleQuoted, '\'', 0, false, 0},
        {PerlKind::Pattern, '}', 1, false, 127},
        {PerlKind::Pattern, 0, 0, true, 0},
        {PerlKind::Literal, '~', 0, false, 3},
        {PerlKind::BackQuoted, 0xFF, 3, true, 5},
    };
    for (const P::TQuote& q : cases) {
        const int32_t state = P::EncodeQuote(q);
        // Markup, POD and here document states use other bits of the same number. A quote that
        // touched them would be taken for one of those on the next row.
        EXPECT_EQ(state & (TMarkupParser::kMarkupMask | P::kPod | P::kHereBody), 0);
        const P::TQuote back = P::DecodeQuote(state);
        EXPECT_EQ(back.Kind, q.Kind);
        EXPECT_EQ(back.Close, q.Close);
        EXPECT_EQ(back.Parts, q.Parts);
        EXPECT_EQ(back.AwaitOpener, q.AwaitOpener);
        EXPECT_EQ(back.Depth, q.Depth);
    }
    // Zero is the state of a plain row, so it must decode to no quote.
    EXPECT_EQ(P::DecodeQuote(0).Kind, 0);
    EXPECT_EQ(P::DecodeQuote(0x000F0000).Kind, 0);  // an id no quote has
}

TEST_F(TagSchemeTest, PerlHereHtmlChangeNotifies)
{
    auto perl = TFountain::Create<TPerlFountain>();
    // The colorizer must exist before the change, as its counter is compared from before to after.
    TFountainColorizer colorizer(*perl);
    const unsigned before = colorizer.Generation();
    perl->SetHereHtml(true);
    // Only a difference is asked for, not a step of one, so the counter may rise by more per
    // change.
    EXPECT_NE(colorizer.Generation(), before);
    const unsigned after = colorizer.Generation();
    // Setting the value it already has must not count as a change.
    perl->SetHereHtml(true);
    EXPECT_EQ(colorizer.Generation(), after);
}

// Made from editor definitions ----------------------------------------------------------------

TEST_F(TagSchemeTest, DefinitionsMakeTheTagSchemesWithTheirColoursAndSettings)
{
    T_FountainData htmlData = DefaultFountain(T_FountainKind::HTML);
    // Red is set by hand so that the check below proves the definition was read. The second of the
    // three values is the one that Color() returns.
    htmlData.Color("Ank") = {vcl::clWindow, vcl::clRed, {}};
    const std::unique_ptr<TFountain> html = CreateFountain(htmlData);
    // The factory returns the base type, so the cast tells which class was made: it has to be the
    // one with Ank. A null result stops the test before it is used.
    auto* systemHtml = dynamic_cast<T_HtmlFountain*>(html.get());
    ASSERT_NE(systemHtml, nullptr);
    EXPECT_EQ(systemHtml->Ank().Color(), vcl::clRed);
    // Url was not touched, so it shows that the remaining colours come from the default
    // definition.
    EXPECT_EQ(systemHtml->Url().Color(), vcl::clPurple);

    T_FountainData jspData = DefaultFountain(T_FountainKind::JSP);
    const std::unique_ptr<TFountain> jsp = CreateFountain(jspData);
    auto* jspFountain = dynamic_cast<TJSPFountain*>(jsp.get());
    ASSERT_NE(jspFountain, nullptr);
    EXPECT_EQ(jspFountain->Comment().Color(), vcl::clGreen);
    EXPECT_EQ(jspFountain->Script().Color(), vcl::clWindowText);

    // Both values are tried, because a setting the factory ignored would fail in one of the two
    // rounds.
    for (const bool hereHtml : {false, true}) {
        T_FountainData perlData = DefaultFountain(T_FountainKind::Perl);
        perlData.HereHtml = hereHtml;
        const std::unique_ptr<TFountain> perl = CreateFountain(perlData);
        auto* perlFountain = dynamic_cast<TPerlFountain*>(perl.get());
        ASSERT_NE(perlFountain, nullptr);
        EXPECT_EQ(perlFountain->HereHtml(), hereHtml);
        EXPECT_EQ(perlFountain->DoubleQuotation().Color(), vcl::clMaroon);
        // A Scheme takes its fountain over, while the one from the factory stays with this test.
        // So only the word list is handed to a second fountain, and "my" coming out as reserve
        // shows that the default definition brought its words along.
        Scheme scheme(TFountain::Create<TPerlFountain>());
        scheme.Fountain().SetReserveWordList(perl->ReserveWordList());
        EXPECT_EQ(scheme.Render("my $x"), "reserve:my:Reserve | var:$x:PerlVar");
    }
}

// Every scheme on odd input --------------------------------------------------------------------

TEST_F(TagSchemeTest, OddInputEndsAndCoversEveryByte)
{
    // Mostly constructs that break off: tags, quotes, patterns, here documents and lead bytes with
    // no trail byte. The two rows with a NUL inside are given their length, since a string made
    // from the plain literal would stop at the NUL.
    const std::vector<std::string> odd = {
        "<", "<!--", "<!-", "<a", "<a b=", "<a b=\"", "<a b='", "</", "&", "&#", "&#x;", "<<", "<<~", "<<\"", "<<'E",
        "s/", "s{a}", "s{a}{", "tr/a", "q(", "qw", "m", "/", "$", "$#", "${", "@", "%", "=pod", "=cut", "<%", "<%--",
        "<%@", "<%@ a=\"", "%>", "--%>", "-->", "\x82", "a\x82", "\x81\x40\x82", std::string("a\0<b>", 5),
        std::string("<!--\0-->", 8), "\t<\t>\t", "<\x82\xa0>", "\"'`", "<<A\n", "\r\n",
    };
    // Perl is made twice because hereHtml sends the body of a here document through a different
    // path.
    const auto makeSchemes = [] {
        std::vector<std::unique_ptr<Scheme>> schemes;
        schemes.push_back(std::make_unique<Scheme>(TFountain::Create<THTMLFountain>()));
        schemes.push_back(std::make_unique<Scheme>(TFountain::Create<T_HtmlFountain>()));
        schemes.push_back(std::make_unique<Scheme>(TFountain::Create<TJSPFountain>()));
        schemes.push_back(std::make_unique<Scheme>(PerlWithWords(false)));
        schemes.push_back(std::make_unique<Scheme>(PerlWithWords(true)));
        return schemes;
    };
    for (auto& scheme : makeSchemes()) {
        // From each state the odd rows leave, each odd row must end within its length and its tokens
        // must follow one another inside the row, leaving out blanks only.
        const std::vector<TRowAttributeData> states = scheme->States(odd);
        // Each state meets each row, not only the one that follows it in the list. So "-->" is
        // also read inside a Perl quote, and "s{a}{" inside an HTML tag where the scheme has such
        // states.
        for (const TRowAttributeData& state : states) {
            for (const std::string& row : odd) {
                // The parser is expected to end at a NUL, so only the bytes before it count: "a"
                // for the row that has a NUL after its "a". Without a NUL find gives npos and the
                // whole row is kept.
                const std::string_view text = std::string_view(row).substr(0, row.find('\0'));
                TFountainParser& parser = scheme->Parser();
                // The parser is used again for each row; this call puts it at the start of the row
                // in the given state.
                parser.SetSource(row, state);
                size_t covered = 0;
                int calls = 0;
                for (;; ++calls) {
                    // With at least one byte per token a row cannot need more calls than this. The
                    // limit is tested before each call, so a tokenizer that stops moving fails
                    // here instead of hanging. A row of one byte may take up to four calls.
                    ASSERT_LE(calls, static_cast<int>(row.size()) + 2) << "no end on: " << row;
                    const uint8_t kind = parser.NextToken();
                    if (kind == TokenKind::Eof)
                        break;
                    const auto start = static_cast<size_t>(parser.SourcePos());
                    const auto end = start + static_cast<size_t>(parser.TokenLength());
                    // A start before covered would mean that two tokens overlap.
                    ASSERT_GE(start, covered) << row;
                    ASSERT_LE(end, text.size()) << row;
                    // The bytes skipped between two tokens may only be blanks, line ends or
                    // control bytes from 1 to 8. A tab is not among them, as it has a token of its
                    // own. Bytes of 0x80 and above fail the test whether char is signed or not.
                    for (size_t i = covered; i < start; ++i)
                        EXPECT_TRUE(text[i] == ' ' || text[i] == '\r' || text[i] == '\n'
                                    || (text[i] > 0 && text[i] < 0x09))
                            << "byte " << i << " left out of: " << row;
                    covered = end;
                }
            }
        }
    }
}

} // namespace
} // namespace orrelin
