/*
 * Checks how LightenRtfHtmBody shrinks the markup of a page body without changing what a browser
 * shows. The call returns the shortened markup in Body and, in BodyClass, the formats that moved
 * onto the body element. Tables of cases run through ExpectLight, which compares both strings
 * exactly. Outside the first table, inputs begin with unformatted text, so no format covers the
 * whole page and the span rules show by themselves.
 */
#include "storage/Rtf2HtmLight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orrelin::LightenRtfHtmBody;

namespace {

struct Case {
    const char* what;
    std::string body;
    // Equal to body in the cases where a change would show on the page.
    std::string light;
    // Class names parted by blanks, outermost span first, as in "fs12 cf2 bold"; empty when
    // nothing moves.
    std::string bodyClass;
};

// EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and what names the case
// that failed.
void ExpectLight(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const orrelin::R_LightBody light = LightenRtfHtmBody(c.body);
        EXPECT_EQ(light.Body, c.light) << c.what;
        EXPECT_EQ(light.BodyClass, c.bodyClass) << c.what;
    }
}

} // namespace

TEST(Rtf2HtmLight, FormatsOfTheWholePageMoveOntoTheBody)
{
    // With four characters in f0 and one in f1, f0 goes to the body and the f1 span stays to
    // override it. A single character without a face rules this out, since it would inherit f0.
    ExpectLight({
        {"one face everywhere", "<span class=\"f0\">abc</span>\r\n<p><span class=\"f0\">def</span>", "abc\r\n<p>def", "f0"},
        {"the face of most text", "<span class=\"f0\">abcd</span>\r\n<p><span class=\"f1\">e</span>",
         "abcd\r\n<p><span class=\"f1\">e</span>", "f0"},
        {"text without a face keeps the browser's",
         "<span class=\"f0\">abc</span>d", "<span class=\"f0\">abc</span>d", ""},
        {"an empty line without a face keeps the browser's",
         "<span class=\"f0\">abc</span>\r\n<p><br>\r\n<span class=\"f0\">d</span>",
         "<span class=\"f0\">abc</span>\r\n<p><br>\r\n<span class=\"f0\">d</span>", ""},
        {"a size, a colour and bold everywhere",
         "<span class=\"fs12\"><span class=\"cf2\"><span class=\"bold\">a</span></span></span>", "a", "fs12 cf2 bold"},
        // An underline takes the colour of the element that sets it: black here, and so it stays.
        {"a colour under an underline of its own colour",
         "<span class=\"underline\"><span class=\"cf1\">a</span></span>",
         "<span class=\"underline\"><span class=\"cf1\">a</span></span>", ""},
        {"the first-line indent stays on the blocks it indents",
         "<span class=\"fi20\"><div  class=\"li10\">a</div ></span>",
         "<span class=\"fi20\"><div  class=\"li10\">a</div ></span>", ""},
    });
}

TEST(Rtf2HtmLight, SpansThatAddNothingGo)
{
    // Folding and joining work together: both bold-italic pairs become "bold italic" spans and
    // then join around cd, while the plain bold ab before them stays apart.
    ExpectLight({
        {"a format inside the same format", "x<span class=\"bold\">a<span class=\"bold\">b</span></span>",
         "x<span class=\"bold\">ab</span>", ""},
        {"a first-line indent over text alone", "x<span class=\"fim5\">a</span>", "xa", ""},
        {"spans of one format side by side",
         "x<span class=\"bold\">a</span><span class=\"bold\">b</span><span class=\"bold\"><span class=\"italic\">c</span></span>"
         "<span class=\"bold\"><span class=\"italic\">d</span></span>",
         "x<span class=\"bold\">ab</span><span class=\"bold italic\">cd</span>", ""},
        {"a line break stays inside its format", "a\r\n<p><span class=\"f1\"><br>\r\nb</span>",
         "a\r\n<p><span class=\"f1\"><br>\r\nb</span>", ""},
        {"a tab's width stays", "x<span class=\"bold\"><span style=\"width:36pt\"></span></span>y",
         "x<span class=\"bold\"><span style=\"width:36pt\"></span></span>y", ""},
    });
}

TEST(Rtf2HtmLight, NestedSpansBecomeOneWhereTheyShowTheSame)
{
    // Folding is wrong where both classes set the same CSS property, because one element keeps
    // just one value: a second face or decoration therefore needs its own span.
    ExpectLight({
        {"face, size and colour", "x<span class=\"f1\"><span class=\"fs12\"><span class=\"cf2\">a</span></span></span>",
         "x<span class=\"f1 fs12 cf2\">a</span>", ""},
        {"an underline inside a colour", "x<span class=\"cf1\"><span class=\"underline\">a</span></span>",
         "x<span class=\"cf1 underline\">a</span>", ""},
        {"a colour inside an underline keeps the underline's colour",
         "x<span class=\"underline\"><span class=\"cf1\">a</span></span>",
         "x<span class=\"underline\"><span class=\"cf1\">a</span></span>", ""},
        {"two decorations are drawn both", "x<span class=\"cf1\"><span class=\"underline\"><span class=\"strikeout\">a</span></span></span>",
         "x<span class=\"cf1 underline\"><span class=\"strikeout\">a</span></span>", ""},
        {"a face inside a face", "x<span class=\"f1\"><span class=\"f2\">a</span></span>",
         "x<span class=\"f1\"><span class=\"f2\">a</span></span>", ""},
    });
}

// The tree is the one a browser builds: an end tag of a span that a paragraph or a block stands
// in the way of ends nothing, and a paragraph ends at the next block.
TEST(Rtf2HtmLight, PagesAreReadAsABrowserReadsThem)
{
    // The ignored end tag leaves c inside the bold paragraph, so the result writes out the end
    // tags that the tree implies.
    ExpectLight({
        {"a stray end tag after a paragraph", "x<span class=\"bold\">a\r\n<p>b</span>c",
         "x<span class=\"bold\">a\r\n<p>bc</p></span>", ""},
        {"a block ends the paragraph", "x\r\n<p>a<div class=\"center\">b</div>c", "x\r\n<p>a<div class=\"center\">b</div>c", ""},
        {"a block's end tag as written", "x<div  class=\"li10\">a</div >b", "x<div  class=\"li10\">a</div >b", ""},
        {"an unended block", "x<div class=\"center\">a", "x<div class=\"center\">a</div>", ""},
        {"markup of another writer is left alone", "x<b>a</b><span class=\"bold\">b</span>",
         "x<b>a</b><span class=\"bold\">b</span>", ""},
    });
    // Folding would reduce these 600 unended spans to one around the a; nesting this deep must
    // instead come back byte for byte, with no body class.
    std::string deep = "x";
    for (int i = 0; i < 600; ++i)
        deep += "<span class=\"bold\">";
    deep += "a";
    const orrelin::R_LightBody light = LightenRtfHtmBody(deep);
    EXPECT_EQ(light.Body, deep);
    EXPECT_EQ(light.BodyClass, "");
}
