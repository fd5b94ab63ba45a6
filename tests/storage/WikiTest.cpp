/*
 * Pins the exact HTML that the wiki converter produces from wiki text, and which strings it
 * accepts as addresses. Most tests hand a table of cases to ExpectPages, which runs each text
 * through WikiBody and compares the whole result, so line ends, attribute order and escaping all
 * count. WikiBody strips the title heading first, so a table states only what the text itself
 * yields. The two template tests and the address test use a converter directly, because they check
 * what WikiBody fixes or cuts away.
 */
#include "storage/Wiki.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win::literals;
using orrelin::T_YukiWiki;

namespace {

// The body of a page titled "T", without the title heading.
std::string WikiBody(const std::string& text, const std::string& baseFile = "/notes/book.qon", const std::string& imgAttr = "")
{
    // A new converter for each call, so no case can depend on one that ran before it.
    T_YukiWiki wiki;
    wiki.Template = "%BODY%";
    wiki.Title = "T";
    wiki.BaseFile = baseFile;
    wiki.ImgAttr = imgAttr;
    std::string body = wiki.Convert(text);
    const std::string heading = "<H1>T</H1>";
    // Without the heading the output comes back whole behind a prefix that no expected text has,
    // so the comparison fails and prints what was produced.
    if (!body.starts_with(heading))
        return "(no heading) " + body;
    body.erase(0, heading.size());
    // The break after the heading is there only when a block follows: empty text gives the bare
    // heading. Just one break is removed, so a surplus one would still fail the comparison.
    if (body.starts_with("\r\n"))
        body.erase(0, 2);
    return body;
}

struct WikiGolden {
    const char* what;
    std::string wiki;
    std::string html;
};

void ExpectPages(const std::vector<WikiGolden>& cases)
{
    // EXPECT_EQ rather than ASSERT_EQ lets the remaining cases run after a mismatch. All failures
    // report the same line, so c.what is what tells them apart.
    for (const WikiGolden& c : cases)
        EXPECT_EQ(WikiBody(c.wiki), c.html) << c.what;
}

} // namespace

// Placeholder names match in any of the spellings used here, an unknown one such as %OTHER% stays
// as written, and the title is escaped in both places it appears.
TEST(Wiki, TemplateAndTitle)
{
    T_YukiWiki wiki;
    wiki.Template = "<link href=\"%cssfile%\"><style>%CssText%</style><title>%TITLE%</title>%Body%|%OTHER%";
    wiki.CssFile = "/app/wiki.css";
    wiki.CssText = "p{}";
    wiki.Title = "a<b>&c";
    EXPECT_EQ(wiki.Convert(""),
              "<link href=\"/app/wiki.css\"><style>p{}</style><title>a&lt;b&gt;&amp;c</title>"
              "<H1>a&lt;b&gt;&amp;c</H1>|%OTHER%");
}

// Inserted values must not be searched for placeholders again. Replacing names one after another
// over the whole page would expand the %BODY% that came from the title.
TEST(Wiki, PlaceholderNamesInTheTitleOrTextStayText)
{
    T_YukiWiki wiki;
    wiki.Template = "<title>%TITLE%</title>%BODY%";
    wiki.Title = "%BODY%";
    EXPECT_EQ(wiki.Convert("%TITLE%"), "<title>%BODY%</title><H1>%BODY%</H1>\r\n<P>%TITLE%\r\n</P>");
}

TEST(Wiki, Paragraphs)
{
    ExpectPages({
        {"empty text", "", ""},
        {"one line", "text", "<P>text\r\n</P>"},
        {"lines run on until an empty line", "a\r\nb\r\n\r\nc", "<P>a\r\nb\r\n</P>\r\n<P>c\r\n</P>"},
        {"markup characters escaped", "a<b>&\"c\"", "<P>a&lt;b&gt;&amp;\"c\"\r\n</P>"},
        {"LF line ends", "a\n\nb", "<P>a\r\n</P>\r\n<P>b\r\n</P>"},
    });
}

// The level is the number of stars plus one, since H1 is taken by the page title. At most three
// stars count, so "****Title" gives H4 with one star left in its text.
TEST(Wiki, Headings)
{
    ExpectPages({
        {"one star", "*Title", "<H2>Title</H2>"},
        {"two stars", "**Title", "<H3>Title</H3>"},
        {"three stars", "***Title", "<H4>Title</H4>"},
        {"fourth star is text", "****Title", "<H4>*Title</H4>"},
        {"heading closes a paragraph", "text\r\n*H", "<P>text\r\n</P>\r\n<H2>H</H2>"},
    });
}

// A deeper list sits inside the item before it, so the LI of "a" closes only after the inner UL.
// Jumping straight to level three opens lists with no items between them.
TEST(Wiki, Lists)
{
    ExpectPages({
        {"one, two and again one dash", "-a\r\n--b\r\n-c",
         "<UL>\r\n<LI>a\r\n<UL>\r\n<LI>b\r\n</LI>\r\n</UL>\r\n</LI>\r\n<LI>c\r\n</LI>\r\n</UL>"},
        {"three levels at once", "---a", "<UL>\r\n<UL>\r\n<UL>\r\n<LI>a\r\n</LI>\r\n</UL>\r\n</UL>\r\n</UL>"},
        {"plain line inside a list", "-a\r\nmore", "<UL>\r\n<LI>a\r\nmore\r\n</LI>\r\n</UL>"},
        {"list after a paragraph", "p\r\n-a", "<P>p\r\n</P>\r\n<UL>\r\n<LI>a\r\n</LI>\r\n</UL>"},
    });
}

// Only the first blank marks a preformatted line, so two blanks leave one in the output. Four
// dashes make a rule, not a fourth list level.
TEST(Wiki, PreformattedRulesDefinitionsQuotations)
{
    ExpectPages({
        {"preformatted lines", " a\r\n  b", "<PRE>a\r\n b\r\n</PRE>"},
        {"rule drops the rest", "----rest", "<HR>"},
        {"definition", ":term:desc\r\n:only", "<DL>\r\n<DT>term</DT><DD>desc</DD>\r\n<DT>only</DT><DD></DD>\r\n</DL>"},
        {"quotation levels", ">a\r\n>>b\r\n>c",
         "<BLOCKQUOTE>a\r\n<BLOCKQUOTE>b\r\n</BLOCKQUOTE>\r\nc\r\n</BLOCKQUOTE>"},
        {"fourth quote mark is text", ">>>>x",
         "<BLOCKQUOTE><BLOCKQUOTE><BLOCKQUOTE>&gt;x\r\n</BLOCKQUOTE>\r\n</BLOCKQUOTE>\r\n</BLOCKQUOTE>"},
    });
}

// "==" widens the cell to its left: four fields with one "==" give three TD elements, the second
// with COLSPAN 2.
TEST(Wiki, Tables)
{
    ExpectPages({
        {"cells joined by ==", ",a,b,==,c",
         "<TABLE>\r\n<TR><TD>a</TD>\r\n<TD COLSPAN=\"2\">b</TD>\r\n<TD>c</TD>\r\n\r\n</TR>\r\n</TABLE>"},
        {"quoted cell with a comma, blanks kept and trimmed", ",\"x,y\", a b ",
         "<TABLE>\r\n<TR><TD>x,y</TD>\r\n<TD>a b</TD>\r\n\r\n</TR>\r\n</TABLE>"},
        {"two rows in one table", ",a\r\n,b",
         "<TABLE>\r\n<TR><TD>a</TD>\r\n\r\n</TR>\r\n<TR><TD>b</TD>\r\n\r\n</TR>\r\n</TABLE>"},
    });
}

// The opening marks begin with dashes like list items, so they have to be told apart from lists. A
// block still open at the end of the text is closed there.
TEST(Wiki, VerbatimBlocks)
{
    ExpectPages({
        {"hard block shows its lines escaped, without links or emphasis", "---(\r\n''b'' [[n]] <x>\r\n---)after",
         "<PRE CLASS=\"verbatim-hard\">\r\n''b'' [[n]] &lt;x&gt;\r\n</PRE>after"},
        {"soft block keeps links and emphasis", "--(\r\n''b'' [[n]]\r\n--)",
         "<PRE CLASS=\"verbatim-soft\">\r\n<B>b</B> <A HREF=\"node:n\">n</A>\r\n</PRE>"},
        {"empty lines stay inside a block", "--(\r\n\r\nx", "<PRE CLASS=\"verbatim-soft\">\r\n\r\nx\r\n</PRE>"},
    });
}

// A "./" path is put behind the folder of BaseFile without being normalised, hence
// "/notes/./p.png". In a run of brackets the last two open the link and the earlier ones stay
// text.
TEST(Wiki, InlineLinksAndEmphasis)
{
    ExpectPages({
        {"node link", "[[Name]]", "<P><A HREF=\"node:Name\">Name</A>\r\n</P>"},
        {"name with & keeps it in the link", "[[a&b]]", "<P><A HREF=\"node:a&b\">a&amp;b</A>\r\n</P>"},
        {"bracketed address", "[[http://e.com/]]", "<P><A HREF=\">>> http://e.com/\">http://e.com/</A>\r\n</P>"},
        {"bare address", "see http://e.com/x here",
         "<P>see <A HREF=\">>> http://e.com/x\">http://e.com/x</A> here\r\n</P>"},
        {"bare address takes a Japanese word along", "ftp://e/" + "語"_sj,
         "<P><A HREF=\">>> ftp://e/" + "語"_sj + "\">ftp://e/" + "語"_sj + "</A>\r\n</P>"},
        {"schemes", "mailto:a@b ms-help://x https://y",
         "<P><A HREF=\">>> mailto:a@b\">mailto:a@b</A> <A HREF=\">>> ms-help://x\">ms-help://x</A> "
         "<A HREF=\">>> https://y\">https://y</A>\r\n</P>"},
        {"bare address ends before emphasis behind it", "http://e/x''b''",
         "<P><A HREF=\">>> http://e/x\">http://e/x</A><B>b</B>\r\n</P>"},
        {"address too short", "http:x", "<P>http:x\r\n</P>"},
        {"bold and italic", "''b'' '''i'''", "<P><B>b</B> <I>i</I>\r\n</P>"},
        {"single mark closes", "a''b", "<P>a</B>b\r\n</P>"},
        {"image relative to the notebook", "[[[./p.png]]]",
         "<P><A HREF=\"/notes/./p.png\"><IMG SRC=\"/notes/./p.png\"></A>\r\n</P>"},
        {"image by address", "[[[http://e/p.png]]]",
         "<P><A HREF=\"http://e/p.png\"><IMG SRC=\"http://e/p.png\"></A>\r\n</P>"},
        {"unclosed brackets stay text", "[[a", "<P>[[a\r\n</P>"},
        {"a run of brackets makes one link", "[[[[[[a]]", "<P>[[[[<A HREF=\"node:a\">a</A>\r\n</P>"},
    });
    // Needs its own call because ExpectPages uses the default arguments. A path without "./" is
    // not joined to the notebook's folder, and ImgAttr goes in unescaped ahead of SRC.
    EXPECT_EQ(WikiBody("[[[p.png]]]", "/n/b.qon", "border=\"0\""), "<P><A HREF=\"p.png\"><IMG border=\"0\" SRC=\"p.png\"></A>\r\n</P>");
}

// In the second case 0x83 is a lead byte that takes the "h" as its trail byte. The C++ escape ends
// there only because "h" is no hex digit; a letter from a to f would be read into it.
TEST(Wiki, DoubleByteCharactersAreNoMarkup)
{
    // "ﾝ" followed by "]" (0xDD 0x5D) is two characters, but "ー" is 0x81 0x5B: its trail byte is
    // a "[" that must not open a link.
    ExpectPages({
        {"trail byte [ is no bracket", "ー"_sj + "[a]]", "<P>" + "ー"_sj + "[a</A>\r\n</P>"},
        {"trail byte h starts no address", "\x83httpx://", "<P>\x83httpx://\r\n</P>"},
    });
}

// Quotes become entities in attribute values but stay as typed in the visible text. Unescaped, the
// first quote would end HREF and turn the rest into an attribute of its own.
TEST(Wiki, WhatTheTextNamesCannotLeaveItsAttribute)
{
    ExpectPages({
        {"quote in a node name", "[[a\" onclick=\"x]]",
         "<P><A HREF=\"node:a&quot; onclick=&quot;x\">a\" onclick=\"x</A>\r\n</P>"},
        {"quote in an address", "http://e/\"onmouseover='x'",
         "<P><A HREF=\">>> http://e/&quot;onmouseover=&#39;x&#39;\">http://e/\"onmouseover='x'</A>\r\n</P>"},
        {"quote in an image path", "[[[x\" onerror=\"y]]]",
         "<P><A HREF=\"x&quot; onerror=&quot;y\"><IMG SRC=\"x&quot; onerror=&quot;y\"></A>\r\n</P>"},
    });
}

// The cases bracket the scheme length: three and eight characters before the colon pass, two and
// nine fail. That keeps a drive path such as "c:/x" from counting as an address. Nothing has to
// follow the colon.
TEST(Wiki, IsUrl)
{
    const T_YukiWiki wiki;
    const struct {
        const char* text;
        bool url;
    } cases[] = {
        {"http://x", true}, {"ftp:", true}, {"ms-help:x", true}, {"abcdefgh:", true},
        {"ab:", false},     {"abcdefghi:", false}, {"Http:", false}, {"http", false}, {"", false}, {"c:/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wiki.IsUrl(c.text), c.url) << c.text;
}
