// Reading a web page clip: header, title, the source comment, and relative links made absolute
// against the page's address.

#include "pages/ClipHtml.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;

TEST(ClipHtml, UrlParts)
{
    const struct {
        const char* url;
        const char* base;
        const char* root;
    } cases[] = {
        {"http://host/dir/page.html", "http://host/dir/", "http://host/"},
        {"http://host", "http://host/", "http://host/"},
        {"http://host/", "http://host/", "http://host/"},
        {"https://user@host:8080/a/b/", "https://user@host:8080/a/b/", "https://host/"},
        {"page.html", "page.html/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlBaseFolder(c.url), c.base) << c.url;
        EXPECT_EQ(UrlRoot(c.url), c.root) << c.url;
    }
    const struct {
        const char* text;
        bool scheme;
    } schemes[] = {{"mailto:a@b", true}, {"x-y:z", true}, {"HTTP://x", true}, {"img/a.png", false},
                   {":x", false},        {"a1:b", false},  {"abc", false}};
    // What counts as a scheme is a name before a colon: ":x" has no name, and "img/a.png" has no
    // colon.
    for (const auto& c : schemes)
        EXPECT_EQ(HasUrlScheme(c.text), c.scheme) << c.text;
}

TEST(ClipHtml, HeaderTitleAndHtml)
{
    // StartHTML says 1, which is not where the markup begins; the Html is still expected to start
    // at the "<html>" tag, after the header lines.
    const std::string data =
        "Version:0.9\r\nStartHTML:000001\r\nSourceURL:http://host/dir/page.html\r\n"
        "<html><head><title>\r\n  Two\r\n lines </title></head>\r\n<body>x</body></html>";
    const R_ClipHtml clip = ParseClipHtml(data, false);
    EXPECT_EQ(clip.Url, "http://host/dir/page.html");
    // Line breaks and runs of blanks in the title become one space and its ends are trimmed, while
    // the Html keeps them as they came.
    EXPECT_EQ(clip.Title, "Two lines");
    EXPECT_EQ(clip.Html, "<html><head><title>\r\n  Two\r\n lines </title></head>\r\n<body>x</body></html>");

    // A clip as the desktop clipboard gives it: no header, no address.
    const R_ClipHtml bare = ParseClipHtml("<b>x</b><title>after body?</title>", true);
    // Without a header the whole text is the markup. The links were to be made absolute, but with
    // no address to go by nothing changes.
    EXPECT_EQ(bare.Url, "");
    EXPECT_EQ(bare.Html, "<b>x</b><title>after body?</title>");
    // A title inside the body is not the page's title.
    EXPECT_EQ(ParseClipHtml("<body><title>late</title>", false).Title, "");
}

TEST(ClipHtml, RelativeLinksBecomeAbsolute)
{
    const std::string url = "http://host/dir/page.html";
    const struct {
        const char* what;
        const char* html;
        const char* absolute;
    } cases[] = {
        {"relative picture", "<img src=\"img/a.png\">", "<img src=\"http://host/dir/img/a.png\">"},
        {"from the root", "<link href=/s.css>", "<link href=http://host/s.css>"},
        {"fragment and own scheme stay", "<a href=\"#top\"></a><a href='mailto:a@b'>m</a>",
         "<a href=\"#top\"></a><a href='mailto:a@b'>m</a>"},
        {"background, any case", "<TD BackGround=\"bg.gif\">", "<TD BackGround=\"http://host/dir/bg.gif\">"},
        {"same host, other scheme-relative host", "<script src=\"//cdn.example/x.js\"></script>",
         "<script src=\"http://cdn.example/x.js\"></script>"},
        {"text and comments kept", "a <!-- <img src=x> --> b<br>", "a <!-- <img src=x> --> b<br>"},
        // Only the value changes: its text in the tag name or in another attribute stays.
        {"value equal to other text of the tag", "<a href=\"a\" title=\"a\">a</a>",
         "<a href=\"http://host/dir/a\" title=\"a\">a</a>"},
        {"two attributes with the same value", "<img src=\"p\" alt=\"p\" background=\"p\">",
         "<img src=\"http://host/dir/p\" alt=\"p\" background=\"http://host/dir/p\">"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeLinksAbsolute(c.html, url), c.absolute) << c.what;

    // With true as the second argument, parsing makes the links absolute itself, against the
    // address from the clip's own SourceURL line.
    const R_ClipHtml clip = ParseClipHtml("SourceURL:" + url + "\r\n<img src=\"a.png\">", true);
    EXPECT_EQ(clip.Html, "<img src=\"http://host/dir/a.png\">");
}

// The comment goes after the first line. When the second line is blank, the comment takes its
// place, so the second and third case give the same text; a clip of one line gets a line end
// first.
TEST(ClipHtml, SourceCommentIsTheSecondLine)
{
    const std::string comment = "<!-- SourceURL:http://h/ -->";
    const struct {
        const char* html;
        std::string text;
    } cases[] = {
        {"<html>", "<html>\r\n" + comment},
        {"<html>\r\n\r\n<body>", "<html>\r\n" + comment + "\r\n<body>"},
        {"<html>\r\n<body>", "<html>\r\n" + comment + "\r\n<body>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipHtmlText(R_ClipHtml{"", "http://h/", c.html}), c.text) << c.html;
    // No address, no comment: the markup comes back as it was.
    EXPECT_EQ(ClipHtmlText(R_ClipHtml{"", "", "<html>\r\n<body>"}), "<html>\r\n<body>");
}

// Commas part the template into lines, and quotes hold one line together, so the first format
// gives three lines. Placeholders are filled in one pass: the "%U" that came in with the title
// "50%U off" is not filled again, while the one of the template is.
TEST(ClipHtml, TemplateOfATextClip)
{
    const struct {
        const char* what;
        const char* format;
        const char* title;
        std::string body;
    } cases[] = {
        {"every placeholder, any case", "\"%h <%u>\",%B,\"%D %t\"", "Page", "Page <http://h/>\r\nclip\r\n2026/12/13 16:05"},
        {"a title holding a placeholder keeps it", "%H|%U", "50%U off", "50%U off|http://h/"},
        {"a percent sign of its own stays", "\"100% %x\"", "t", "100% %x"},
        {"empty template line", "a,,b", "t", "a\r\n\r\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandClipTemplate(c.format, c.title, "http://h/", "clip", "2026/12/13", "16:05"), c.body) << c.what;
}

// The title is the first line that is not blank, with its tab turned into a space and its end
// trimmed; the body keeps that line as it was and ends without a line break. Text of blank lines
// alone makes no node, even when HTML is at hand.
TEST(ClipHtml, NodeOfAClip)
{
    const R_ClipHtml page{"T", "http://h/p", "<p>x</p>"};
    const R_ClipHtml bare{"", "", "<p>x</p>"};
    const R_ClipHtml none{};
    const struct {
        const char* what;
        const char* text;
        // A pointer, so that the cases can share the three clips above: one with title and
        // address, one with markup alone and one that is empty.
        const R_ClipHtml* html;
        bool asHtml;
        const char* title;  // nullptr: no node
        const char* body;
        bool isHtml;
    } cases[] = {
        {"blank lines before the text are left out", "\r\n \t\n\rone\ttwo \r\n\r\nthree\n", &none, false, "one two",
         "one\ttwo \r\n\r\nthree", false},
        {"lone LF and CR end lines too", "a\nb\rc", &none, false, "a", "a\r\nb\r\nc", false},
        {"only blank lines", " \r\n\t", &page, true, nullptr, "", false},
        {"HTML taken as HTML", "a", &page, true, "a", "<p>x</p>\r\n<!-- SourceURL:http://h/p -->", true},
        {"HTML taken as text, page named", "a", &page, false, "a", "[T]a", false},
        {"HTML as text, no page named: no template", "a", &bare, false, "a", "a", false},
        {"no HTML, HTML wanted", "a", &none, true, "a", "a", false},
    };
    R_ClipSettings settings;
    // Makes the use of the template visible: the title "T" and the text "a" give "[T]a", whereas a
    // clip without a page name stays "a".
    settings.Template = "[%H]%B";
    for (const auto& c : cases) {
        settings.AsHtml = c.asHtml;
        const std::optional<R_ClipNode> node = PlanClipNode(c.text, *c.html, settings);
        // An ASSERT, because the lines below read the node and compare with a title that is null
        // when no node is expected.
        ASSERT_EQ(node.has_value(), c.title != nullptr) << c.what;
        if (!node)
            continue;
        EXPECT_EQ(node->Title, c.title) << c.what;
        EXPECT_EQ(node->Body, c.body) << c.what;
        EXPECT_EQ(node->Html, c.isHtml) << c.what;
    }
}
