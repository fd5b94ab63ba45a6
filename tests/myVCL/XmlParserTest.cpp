/*
 * Tests the two tag readers and SplitUrl. A reader is driven by calling Next: after true, the text
 * before the tag, the tag's name and its attributes can be asked for; after false, the text range
 * covers the rest of the input. Walk records this as a list of steps that the tables compare.
 * T_HtmlParser adds raw text to this: after a script or style tag it looks for the matching end
 * tag only. The URL tests check the split into parts, the refusal of bad URLs with the record left
 * alone, and the longest length each part may have.
 */
#include "myVCL/XmlParser.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;
using namespace win::literals;

namespace orrelin {
namespace {

// One answer of the readers: the text before the tag, the tag's name and its attributes joined
// by "|". The last step of a walk is the rest of the input after Next gave false (no name).
struct Step {
    // With the defaults a step can be given as text alone, which is how the rest of the input is
    // written in the tables.
    Step(std::string text, std::string tagName = {}, std::string attributes = {})
        : text(std::move(text)), tagName(std::move(tagName)), attributes(std::move(attributes))
    {
    }
    std::string text;
    std::string tagName;
    std::string attributes;
    bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* os)
{
    *os << "{text \"" << step.text << "\", tag \"" << step.tagName << "\", attributes \""
        << step.attributes << "\"}";
}

// Joins the "name=value" lines in list order, so the comparison also notices a changed order.
std::string JoinedAttributes(const vcl::TStringList& list)
{
    std::string joined;
    for (int i = 0; i < list.Count(); ++i)
        joined += (i ? "|" : "") + list[i];
    return joined;
}

std::string TextBefore(const T_XmlParser& parser)
{
    // The reader gives the text as a start and a length within its stream, not as a string of its
    // own.
    return std::string(parser.Stream().substr(static_cast<size_t>(parser.TextStart()),
                                              static_cast<size_t>(parser.TextLength())));
}

template <class Parser>
std::vector<Step> Walk(const std::string& input)
{
    Parser parser(input);
    std::vector<Step> steps;
    while (parser.Next()) {
        steps.push_back({TextBefore(parser), parser.TagName(), JoinedAttributes(parser.Attributes())});
        // Guards against a reader that stands still. A tag takes at least one byte of the input,
        // and a script or style without an end adds one made-up end tag, so a correct walk stays
        // below this limit.
        if (steps.size() > input.size() + 2) {
            ADD_FAILURE() << "the reader does not advance";
            break;
        }
    }
    // Next has returned false here, and the text range now covers what follows the last tag.
    steps.push_back({TextBefore(parser)});
    return steps;
}

struct WalkCase {
    const char* name;
    std::string input;
    std::vector<Step> steps;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the whole structure.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class XmlParserWalk : public testing::TestWithParam<WalkCase> {};

// Runs one input through T_XmlParser to its end and compares the whole list of steps, the text
// after the last tag included.
TEST_P(XmlParserWalk, ReportsTagsAndTheTextBetween)
{
    EXPECT_EQ(Walk<T_XmlParser>(GetParam().input), GetParam().steps);
}

// In "a<b<i>c" the second "<" opens the tag anew, so the text before i is "a<b". Comments come as
// the tag "!--" with their content under the name "value", and brackets inside them do not count.
// The end of a comment needs two hyphens of its own: in "<!--->x-->y" the third hyphen already
// belongs to the content. A tag or comment cut off by the end of the input is still reported,
// followed by an empty rest.
INSTANTIATE_TEST_SUITE_P(Tokenizer, XmlParserWalk, testing::Values(
    WalkCase{"NoTagIsAllText", "plain text", {{"plain text"}}},
    WalkCase{"EmptyInput", "", {{""}}},
    WalkCase{"EmptyBracketsAreText", "a<>b<i>c", {{"a<>b", "i"}, {"c"}}},
    WalkCase{"EmptyBracketsAtTheEndAreText", "a<>b", {{"a<>b"}}},
    WalkCase{"LoneLessThanAtTheEndIsText", "ab<", {{"ab<"}}},
    WalkCase{"LessThanInsideATagStartsItAnew", "a<b<i>c", {{"a<b", "i"}, {"c"}}},
    WalkCase{"CommentHoldingBrackets", "x<!-- <b> -> y -->z", {{"x", "!--", "value= <b> -> y "}, {"z"}}},
    WalkCase{"CommentEndingInThreeHyphens", "<!-- a --->b", {{"", "!--", "value= a -"}, {"b"}}},
    WalkCase{"EmptyComment", "<!---->", {{"", "!--", "value="}, {""}}},
    WalkCase{"CommentNeedsTwoHyphensBeforeItsEnd", "<!-->a- ->b-->c", {{"", "!--", "value=>a- ->b"}, {"c"}}},
    WalkCase{"HyphenOpeningTheCommentDoesNotCount", "<!--->x-->y", {{"", "!--", "value=->x"}, {"y"}}},
    WalkCase{"CommentWithoutEnd", "a<!-- x", {{"a", "!--", "value= x"}, {""}}},
    WalkCase{"TagWithoutEnd", "a<b class=x", {{"a", "b", "class=x"}, {""}}},
    WalkCase{"TagKinds", "<?xml version=\"1.0\"?><r><br/><img src=x /></r>",
             {{"", "?xml", "version=1.0"}, {"", "r"}, {"", "br/"}, {"", "img/", "src=x"}, {"", "/r"}, {""}}},
    WalkCase{"DoubleByteText", "日本語<b>表示</b>ソ"_sj,
             {{"日本語"_sj, "b"}, {"表示"_sj, "/b"}, {"ソ"_sj}}}));

TEST(XmlParser, StartsAtTheGivenPositionAndReportsWhereTheTagBegins)
{
    const std::string input = "<a>xy<b c=1>";
    // Starts behind "<a>", at offset 3. The text "xy" fills 3 and 4 and "<" stands at 5, so
    // TagStart is 6, the first byte inside the bracket, and Position is 12, one past the closing
    // ">".
    T_XmlParser parser(input, 3);
    ASSERT_TRUE(parser.Next());
    EXPECT_EQ(parser.TextStart(), 3);
    EXPECT_EQ(parser.TextLength(), 2);
    EXPECT_EQ(parser.TagStart(), 6);
    EXPECT_EQ(parser.TagText(), "b c=1");
    EXPECT_EQ(parser.Position(), 12);
    // At the end the tag is reset to -1 and empty, so no data of the last tag remains, and the
    // empty text range stands at the end of the input.
    EXPECT_FALSE(parser.Next());
    EXPECT_EQ(parser.TagStart(), -1);
    EXPECT_EQ(parser.TagText(), "");
    EXPECT_EQ(parser.TextStart(), 12);
    EXPECT_EQ(parser.TextLength(), 0);
}

// The text between the brackets of one tag, with the name and the joined attributes expected from
// it.
struct TagCase {
    const char* name;
    std::string tagText;
    std::string tagName;
    std::string attributes;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class XmlParserTag : public testing::TestWithParam<TagCase> {};

TEST_P(XmlParserTag, SplitsNameAndAttributes)
{
    // The brackets are added here, so the table shows only what lies between them.
    const std::string input = "<" + GetParam().tagText + ">";
    T_XmlParser parser(input);
    ASSERT_TRUE(parser.Next());
    EXPECT_EQ(parser.TagName(), GetParam().tagName);
    EXPECT_EQ(JoinedAttributes(parser.Attributes()), GetParam().attributes);
}

// Only attributes with a value are listed, so "checked" and alt="" are missing. A repeated name
// keeps its first place and takes the last value: x=1 y=2 x=3 gives x=3, y=2. Quotation marks may
// open inside a value and the closing one ends it, so a=b"c d"e gives "bc d". A slash joined to an
// unquoted value stays in the value, while one standing alone after the attributes goes to the
// name, as in "img/".
INSTANTIATE_TEST_SUITE_P(Tags, XmlParserTag, testing::Values(
    TagCase{"UnquotedValue", "body bgcolor=white", "body", "bgcolor=white"},
    TagCase{"AttributeWithoutValueIsNotListed", "input checked name=q", "input", "name=q"},
    TagCase{"EmptyValueIsNotListed", "img alt=\"\" src=a", "img", "src=a"},
    TagCase{"QuotedValuesKeepBlanksAndTheOtherQuote", "a href=\"x y\" title='it\"s'", "a", "href=x y|title=it\"s"},
    TagCase{"NamesKeepTheirCaseAndValuesStayEncoded", "A HRef=\"a&amp;b\"", "A", "HRef=a&amp;b"},
    TagCase{"RepeatedNameReplacesTheValue", "p x=1 y=2 x=3", "p", "x=3|y=2"},
    TagCase{"TabCrLfSeparate", "td\twidth=50%\r\nnowrap\r\nalign=left", "td", "width=50%|align=left"},
    TagCase{"BlanksAroundEqualsLoseTheAttribute", "a x = 1 y=2", "a", "y=2"},
    TagCase{"EqualsInsideAValueIsKept", "p a==b", "p", "a==b"},
    TagCase{"SlashInsideAnUnquotedValueIsKept", "img src=a/b.png/", "img", "src=a/b.png/"},
    TagCase{"QuoteOpensInsideAValue", "p a=b\"c d\"e", "p", "a=bc d"},
    TagCase{"UnclosedQuoteRunsToTheEnd", "a href=\"x y", "a", "href=x y"},
    TagCase{"LeadingBlanksBeforeTheName", " \tb", "b", ""},
    TagCase{"EndTag", "/div", "/div", ""},
    TagCase{"EmptyElementAfterAttributes", "img src=x/ /", "img/", "src=x/"},
    TagCase{"ProcessingInstruction", "?xml version='1.0' encoding=\"Shift_JIS\"?", "?xml",
            "version=1.0|encoding=Shift_JIS"},
    TagCase{"NulIsAnOrdinaryByte", "a\0b x=\"1\0 2\""s, "a\0b"s, "x=1\0 2"s},
    TagCase{"DoubleByteValue", "a title=\"日本語 表\""_sj, "a", "title=日本語 表"_sj},
    TagCase{"CommentTextIsTheValue", "!--x--", "!--", "value=x"}));

struct HtmlCase {
    const char* name;
    std::string input;
    std::vector<Step> steps;
};

void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.name; }

class HtmlParserRawText : public testing::TestWithParam<HtmlCase> {};

// The same walk as for T_XmlParser, with T_HtmlParser as the reader, so the steps of both tables
// mean the same.
TEST_P(HtmlParserRawText, PassesScriptAndStyleContentsAsText)
{
    EXPECT_EQ(Walk<T_HtmlParser>(GetParam().input), GetParam().steps);
}

// Inside script and style only the matching end tag, in any case, ends the text; comments and
// other end tags are content. If it never comes, the whole rest is the text and an end tag
// "/SCRIPT" is reported that the input does not hold. In "</scr<</script>" the second "<" breaks
// the match and the search starts again at the third. "<script/>" opens no raw text, because its
// name is "script/".
INSTANTIATE_TEST_SUITE_P(RawText, HtmlParserRawText, testing::Values(
    HtmlCase{"ScriptHoldingAnEndTag", "<script>w(\"</div>\");</script><p>",
             {{"", "script"}, {"w(\"</div>\");", "/script"}, {"", "p"}, {""}}},
    HtmlCase{"StyleEndsBeforeItsEndTag", "<STYLE>p < b {}</STYLE>x", {{"", "STYLE"}, {"p < b {}", "/STYLE"}, {"x"}}},
    HtmlCase{"EndTagInAnyCase", "<Script>a</sCRipt>", {{"", "Script"}, {"a", "/sCRipt"}, {""}}},
    HtmlCase{"LessThanBreakingTheMatchStartsAnother", "<script>a</scr<</script>",
             {{"", "script"}, {"a</scr<", "/script"}, {""}}},
    HtmlCase{"CommentInsideScriptIsText", "<script><!-- x --></script>",
             {{"", "script"}, {"<!-- x -->", "/script"}, {""}}},
    HtmlCase{"OtherEndTagDoesNotCloseStyle", "<style>a</script>b</style>",
             {{"", "style"}, {"a</script>b", "/style"}, {""}}},
    HtmlCase{"ScriptWithoutEnd", "<script>var a = '<b>';", {{"", "script"}, {"var a = '<b>';", "/SCRIPT"}, {""}}},
    HtmlCase{"ScriptEndTagCutByTheInputEnd", "<script>x</script<", {{"", "script"}, {"x</script<", "/SCRIPT"}, {""}}},
    HtmlCase{"ScriptEndTagBrokenByAnotherTag", "<script>x</script<b>y", {{"", "script"}, {"x</script", "b"}, {"y"}}},
    HtmlCase{"EmptyElementScriptIsNoRawText", "<script/><b>", {{"", "script/"}, {"", "b"}, {""}}}));

TEST(HtmlParser, RawTextTagIsSetUntilTheContentsArePassed)
{
    const std::string input = "<style a=1>x</style>";
    T_HtmlParser parser(input);
    ASSERT_TRUE(parser.Next());
    // The name is kept in upper case whatever the input says, and it is set as soon as the opening
    // tag has been reported. The call of Next that passes the contents clears it again.
    EXPECT_EQ(parser.RawTextTag(), "STYLE");
    ASSERT_TRUE(parser.Next());
    EXPECT_EQ(parser.RawTextTag(), "");
    EXPECT_EQ(parser.TagText(), "/style");
}

TEST(HtmlParser, MissingEndTagLeavesNoTagBehind)
{
    const std::string input = "<script src=a.js>x";
    T_HtmlParser parser(input);
    ASSERT_TRUE(parser.Next());
    // This call reaches the end of the input while looking for "</script". It still returns true
    // and gives the end tag by name only: without tag text, position or attributes, so src=a.js of
    // the opening tag does not linger. The next call returns false.
    ASSERT_TRUE(parser.Next());
    EXPECT_EQ(parser.TagName(), "/SCRIPT");
    EXPECT_EQ(parser.TagText(), "");
    EXPECT_EQ(parser.TagStart(), -1);
    EXPECT_EQ(parser.Attributes().Count(), 0);
    EXPECT_FALSE(parser.Next());
}

// A page clipped from a browser, walked as the notebook pages walk it to find the title and the
// links to make absolute.
const std::string& ClippedPage()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for a
    // reader made from it.
    static const std::string page = R"(<html><head>
<title>
  クリップ 日本語
</title>
<style type="text/css">p < b { color: red }</style>
<script language=JavaScript>if (a < b) document.write("</div>");</script>
</head><body BACKGROUND="bg.png" bgcolor=white><!-- note <b> --><a HREF="/x.html">x</a><img src='img/a.png'>
</body></html>)"_sj;
    return page;
}

TEST(HtmlParser, WalksAClippedPageTagByTag)
{
    // The line breaks between tags come back as text of their own. The "</div>" in the script and
    // the "<b>" in the comment produce no step, and names keep the case of the page.
    const std::vector<Step> expected = {
        {"", "html"},
        {"", "head"},
        {"\n", "title"},
        {"\n  クリップ 日本語\n"_sj, "/title"},
        {"\n", "style", "type=text/css"},
        {"p < b { color: red }", "/style"},
        {"\n", "script", "language=JavaScript"},
        {"if (a < b) document.write(\"</div>\");", "/script"},
        {"\n", "/head"},
        {"", "body", "BACKGROUND=bg.png|bgcolor=white"},
        {"", "!--", "value= note <b> "},
        {"", "a", "HREF=/x.html"},
        {"x", "/a"},
        {"", "img", "src=img/a.png"},
        {"\n", "/body"},
        {"", "/html"},
        {""},
    };
    EXPECT_EQ(Walk<T_HtmlParser>(ClippedPage()), expected);
}

TEST(HtmlParser, CopyingTextAndTagsRebuildsThePage)
{
    // Text ranges, tag texts and the brackets put back around them must cover the page without gap
    // or overlap. TagText is used because it keeps quotation marks and spacing, which Attributes
    // drops. This needs closed script and style elements, since a made-up end tag has no text.
    T_HtmlParser parser(ClippedPage());
    std::string copy;
    while (parser.Next())
        copy += TextBefore(parser) + "<" + parser.TagText() + ">";
    copy += TextBefore(parser);
    EXPECT_EQ(copy, ClippedPage());
}

// A URL and the record expected from splitting it, with a name for the test output.
struct UrlCase {
    const char* name;
    std::string url;
    R_UrlInfo parts;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

// Compares field by field, so a failure names the part that differs.
void ExpectSameParts(const R_UrlInfo& actual, const R_UrlInfo& expected)
{
    EXPECT_EQ(actual.Scheme, expected.Scheme);
    EXPECT_EQ(actual.SchemeNumber, expected.SchemeNumber);
    EXPECT_EQ(actual.UserName, expected.UserName);
    EXPECT_EQ(actual.Password, expected.Password);
    EXPECT_EQ(actual.HostName, expected.HostName);
    EXPECT_EQ(actual.Port, expected.Port);
    EXPECT_EQ(actual.UrlPath, expected.UrlPath);
    EXPECT_EQ(actual.ExtraInfo, expected.ExtraInfo);
}

// Takes the parts roughly in the order they have in a URL; those that are often missing come last
// and default to empty.
R_UrlInfo Parts(std::string scheme, int number, std::string host, int port, std::string path,
                std::string extra = {}, std::string user = {}, std::string password = {})
{
    R_UrlInfo parts;
    parts.ExtraInfo = std::move(extra);
    parts.HostName = std::move(host);
    parts.Password = std::move(password);
    parts.Port = port;
    parts.Scheme = std::move(scheme);
    parts.SchemeNumber = number;
    parts.UserName = std::move(user);
    parts.UrlPath = std::move(path);
    return parts;
}

class SplitUrlParts : public testing::TestWithParam<UrlCase> {};

TEST_P(SplitUrlParts, SplitsIntoItsParts)
{
    R_UrlInfo info;
    // ASSERT stops here on a refusal, as the parts of an unfilled record would only add misleading
    // failures.
    ASSERT_TRUE(SplitUrl(GetParam().url, info));
    ExpectSameParts(info, GetParam().parts);
}

// The scheme number is found in any case, while the Scheme text keeps its spelling. Without a port
// the default of the scheme is used (80, 21, 70), or 0 where there is none. The last "@" ends the
// user part, so "a@b@host" gives user "a@b" and host "host". A colon counts as the port mark only
// within the host part and outside square brackets: "[::1]:8080" gives port 8080, and "h?a=b:c"
// keeps 80.
INSTANTIATE_TEST_SUITE_P(Urls, SplitUrlParts, testing::Values(
    UrlCase{"HttpWithQueryAndFragment", "http://www.example.com/dir/page.html?q=1#top",
            Parts("http", INTERNET_SCHEME_HTTP, "www.example.com", 80, "/dir/page.html", "?q=1#top")},
    UrlCase{"UserPasswordAndPort", "https://user:pw@Example.COM:8443/a",
            Parts("https", INTERNET_SCHEME_HTTPS, "Example.COM", 8443, "/a", "", "user", "pw")},
    UrlCase{"SchemeInAnyCaseHostOnly", "HTTP://host", Parts("HTTP", INTERNET_SCHEME_HTTP, "host", 80, "")},
    UrlCase{"FtpDefaultPort", "ftp://ftp.example.org/pub/", Parts("ftp", INTERNET_SCHEME_FTP, "ftp.example.org", 21, "/pub/")},
    UrlCase{"GopherDefaultPort", "gopher://g.example/1", Parts("gopher", INTERNET_SCHEME_GOPHER, "g.example", 70, "/1")},
    UrlCase{"MailtoHasNoHost", "mailto:someone@example.com",
            Parts("mailto", INTERNET_SCHEME_MAILTO, "", 0, "someone@example.com")},
    UrlCase{"FileWithEmptyHost", "file:///home/u/a.html", Parts("file", INTERNET_SCHEME_FILE, "", 0, "/home/u/a.html")},
    UrlCase{"Javascript", "javascript:void(0)", Parts("javascript", INTERNET_SCHEME_JAVASCRIPT, "", 0, "void(0)")},
    UrlCase{"News", "news:comp.lang.c++", Parts("news", INTERNET_SCHEME_NEWS, "", 0, "comp.lang.c++")},
    UrlCase{"Res", "res://prog.dll/page", Parts("res", INTERNET_SCHEME_RES, "prog.dll", 0, "/page")},
    UrlCase{"UnknownScheme", "about:blank", Parts("about", INTERNET_SCHEME_UNKNOWN, "", 0, "blank")},
    UrlCase{"BracketedIpv6Host", "http://[::1]:8080/x", Parts("http", INTERNET_SCHEME_HTTP, "[::1]", 8080, "/x")},
    UrlCase{"FragmentRightAfterTheHost", "http://host#frag", Parts("http", INTERNET_SCHEME_HTTP, "host", 80, "", "#frag")},
    UrlCase{"EmptyPortKeepsTheDefault", "http://host:/x", Parts("http", INTERNET_SCHEME_HTTP, "host", 80, "/x")},
    UrlCase{"LastAtSignEndsTheUser", "http://a@b@host/", Parts("http", INTERNET_SCHEME_HTTP, "host", 80, "/", "", "a@b")},
    UrlCase{"ColonInTheQueryIsNoPort", "http://h?a=b:c", Parts("http", INTERNET_SCHEME_HTTP, "h", 80, "", "?a=b:c")},
    UrlCase{"DoubleBytePath", "http://h/日本語.html"_sj, Parts("http", INTERNET_SCHEME_HTTP, "h", 80, "/日本語.html"_sj)}));

struct BadUrlCase {
    const char* name;
    std::string url;
};

void PrintTo(const BadUrlCase& c, std::ostream* os) { *os << c.name; }

class SplitUrlFailure : public testing::TestWithParam<BadUrlCase> {};

TEST_P(SplitUrlFailure, ReturnsFalseAndLeavesTheRecord)
{
    // Every field gets a value that differs from its default, so a field written before the fault
    // was found would show, and so would a record that was cleared.
    const R_UrlInfo before = Parts("s", 42, "h", 7, "/p", "?e", "u", "w");
    R_UrlInfo info = before;
    EXPECT_FALSE(SplitUrl(GetParam().url, info));
    ExpectSameParts(info, before);
}

// A scheme must come before any slash, begin with a letter and contain no blank. The port must be
// digits only and at most 65535, so 65536 is refused.
INSTANTIATE_TEST_SUITE_P(Urls, SplitUrlFailure, testing::Values(
    BadUrlCase{"NoScheme", "www.example.com/index.html"},
    BadUrlCase{"Empty", ""},
    BadUrlCase{"ColonAfterASlash", "/dir/a:b"},
    BadUrlCase{"EmptyScheme", "://host/"},
    BadUrlCase{"SchemeStartingWithADigit", "1http://host/"},
    BadUrlCase{"SchemeWithABlank", "ht tp://host/"},
    BadUrlCase{"PortNoNumber", "http://host:port/"},
    BadUrlCase{"PortTooLarge", "http://host:65536/"},
    BadUrlCase{"PortWithSign", "http://host:-80/"}));

// Builds a URL in which one part has the wanted length. A plain function pointer is enough, since
// the lambdas in the table capture nothing.
struct LimitCase {
    const char* name;
    std::string (*url)(size_t length);
    size_t limit;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SplitUrlLimits : public testing::TestWithParam<LimitCase> {};

// Tries both sides of the border: a part of exactly the limit is accepted, one byte more is
// refused.
TEST_P(SplitUrlLimits, APartLongerThanItsBufferFails)
{
    R_UrlInfo info;
    EXPECT_TRUE(SplitUrl(GetParam().url(GetParam().limit), info));
    EXPECT_FALSE(SplitUrl(GetParam().url(GetParam().limit + 1), info));
}

// The path includes its leading "/" and the extra part its "?", so only n - 1 letters are added:
// with a limit of 1023 that is one mark and 1022 letters.
INSTANTIATE_TEST_SUITE_P(Urls, SplitUrlLimits, testing::Values(
    LimitCase{"Scheme", [](size_t n) { return std::string(n, 's') + "://h/"; }, 79},
    LimitCase{"HostName", [](size_t n) { return "http://" + std::string(n, 'h') + "/"; }, 255},
    LimitCase{"UserName", [](size_t n) { return "http://" + std::string(n, 'u') + "@h/"; }, 79},
    LimitCase{"Password", [](size_t n) { return "http://u:" + std::string(n, 'p') + "@h/"; }, 79},
    LimitCase{"UrlPath", [](size_t n) { return "http://h/" + std::string(n - 1, 'p'); }, 1023},
    LimitCase{"ExtraInfo", [](size_t n) { return "http://h/?" + std::string(n - 1, 'q'); }, 1023}));

} // namespace
} // namespace orrelin
