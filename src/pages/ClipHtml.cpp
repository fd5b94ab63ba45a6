/*
 * Prepares a clipped web page for storing as a notebook node. ParseClipHtml takes the source
 * address from the header lines, cuts those lines off, reads the title and, if asked, passes the
 * HTML through MakeLinksAbsolute. PlanClipNode combines that result with the plain text: the body
 * comes from ClipHtmlText for an HTML node, from ExpandClipTemplate for a text node with a known
 * address and a template, and is otherwise the text itself. The functions share no state, and each
 * hands its result on by value.
 */
#include "pages/ClipHtml.h"

#include "myVCL/XmlParser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orrelin {

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct ValueSpan {
    std::string name;
    size_t start = 0;
    size_t length = 0;
};

// Where each attribute value of a tag's text lies, read as the tag reader reads attributes: a
// name, "=", and a value in double or single quotes or up to the next blank.
std::vector<ValueSpan> AttributeValues(std::string_view tag)
{
    std::vector<ValueSpan> spans;
    size_t i = 0;
    // The tag's own name comes first and is no attribute; a tag with nothing behind it yields no
    // spans.
    while (i < tag.size() && !IsBlank(tag[i]))
        ++i;
    while (i < tag.size()) {
        while (i < tag.size() && IsBlank(tag[i]))
            ++i;
        const size_t nameStart = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '=')
            ++i;
        // An attribute without "=", such as NOWRAP, has no value and gives no span; the scan goes
        // on behind it.
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ValueSpan span;
        span.name = vcl::UpperCase(tag.substr(nameStart, i - nameStart));
        ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const char quote = tag[i++];
            // The span leaves out the quotes, so a replacement keeps them: in A HREF="x.htm" the
            // value has start 8 and length 5. Without a closing quote it runs to the end of the
            // tag.
            span.start = i;
            while (i < tag.size() && tag[i] != quote)
                ++i;
            span.length = i - span.start;
            if (i < tag.size())
                ++i;
        } else {
            span.start = i;
            while (i < tag.size() && !IsBlank(tag[i]))
                ++i;
            span.length = i - span.start;
        }
        spans.push_back(std::move(span));
    }
    return spans;
}

std::string SchemeOf(std::string_view url)
{
    const size_t colon = url.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(url.substr(0, colon));
}

} // namespace

std::string UrlBaseFolder(std::string_view url)
{
    const size_t slash = url.rfind('/');
    if (slash == std::string_view::npos || (slash > 0 && url[slash - 1] == '/'))
        return std::string(url) + "/";
    return std::string(url.substr(0, slash + 1));
}

std::string UrlRoot(std::string_view url)
{
    R_UrlInfo info;
    if (!SplitUrl(url, info) || info.Scheme.empty() || info.HostName.empty())
        return {};
    return info.Scheme + "://" + info.HostName + "/";
}

bool HasUrlScheme(std::string_view text)
{
    size_t n = 0;
    // Digits, dots and slashes end the run, so "mailto:x" has a scheme, while "img/a:b" and
    // "page2:x" have none.
    while (n < text.size() && ((text[n] >= 'a' && text[n] <= 'z') || (text[n] >= 'A' && text[n] <= 'Z') || text[n] == '-'))
        ++n;
    return n > 0 && n < text.size() && text[n] == ':';
}

// Each value is replaced where it stands: the same text elsewhere in the tag (its name, another
// attribute) is left as it is.
std::string MakeLinksAbsolute(std::string_view html, const std::string& url)
{
    const std::string base = UrlBaseFolder(url);
    std::string root = UrlRoot(url);
    // When the address shows no scheme or host, values starting with "/" are put behind the page's
    // folder instead.
    if (root.empty())
        root = base;
    static constexpr std::array<std::string_view, 3> kNames{"BACKGROUND", "HREF", "SRC"};
    T_HtmlParser parser(html);
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    bool changed = false;
    while (parser.Next()) {
        out.append(html.substr(static_cast<size_t>(parser.TextStart()), static_cast<size_t>(parser.TextLength())));
        std::string tag = parser.TagText();
        std::vector<ValueSpan> spans;
        if (parser.TagName() != "!--")
            spans = AttributeValues(tag);
        // Works from the last value to the first: a replacement changes the tag's length and
        // shifts what lies behind it, so the offsets still to be used stay right.
        std::sort(spans.begin(), spans.end(), [](const ValueSpan& a, const ValueSpan& b) { return a.start > b.start; });
        for (const ValueSpan& span : spans) {
            if (std::find(kNames.begin(), kNames.end(), span.name) == kNames.end())
                continue;
            const std::string value = tag.substr(span.start, span.length);
            std::string absolute;
            if (value.empty() || value.starts_with('#'))
                continue;
            if (value.starts_with("//"))
                absolute = SchemeOf(root) + ":" + value;  // the page's scheme, another host
            else if (value.starts_with('/'))
                absolute = root + value.substr(1);
            else if (!HasUrlScheme(value))
                absolute = base + value;
            else
                continue;
            tag.replace(span.start, span.length, absolute);
            changed = true;
        }
        if (parser.TagStart() >= 0) {
            out += '<';
            out += tag;
            out += '>';
        }
    }
    // The text behind the last tag belongs to no pass of the loop; without this line the end of
    // the page would be lost.
    out.append(html.substr(static_cast<size_t>(parser.TextStart()), static_cast<size_t>(parser.TextLength())));
    // With no link changed the input is returned as it came, not as rebuilt from the parser's
    // pieces.
    return changed ? out : std::string(html);
}

R_ClipHtml ParseClipHtml(std::string_view data, bool absolute)
{
    R_ClipHtml clip;
    vcl::TStringList lines;
    lines.SetText(data);
    while (lines.Count() > 0 && !lines[0].empty() && lines[0][0] != '<') {
        // The key is ten characters long. Nothing is trimmed from the address, and a later line
        // with the same key replaces the earlier one.
        if (lines[0].starts_with("SourceURL:"))
            clip.Url = lines[0].substr(10);
        lines.Delete(0);
    }
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            clip.Html += "\r\n";
        clip.Html += lines[i];
    }

    T_HtmlParser parser(clip.Html);
    while (parser.Next()) {
        // The search ends at BODY, so a title element further down is not taken and Title stays
        // empty.
        if (vcl::SameText(parser.TagName(), "BODY"))
            break;
        if (vcl::SameText(parser.TagName(), "/TITLE")) {
            // At the closing tag the parser's text range is what stands in front of it, the title.
            // Line breaks are removed with no blank in their place: "My", a break and "Page" give
            // "MyPage".
            std::string title = clip.Html.substr(static_cast<size_t>(parser.TextStart()), static_cast<size_t>(parser.TextLength()));
            std::erase(title, '\r');
            std::erase(title, '\n');
            clip.Title = vcl::Trim(title);
            break;
        }
    }
    // Without the page's address there is nothing to make the links absolute against.
    if (absolute && !clip.Url.empty())
        clip.Html = MakeLinksAbsolute(clip.Html, clip.Url);
    return clip;
}

std::string ExpandClipTemplate(std::string_view commaTemplate, const std::string& title, const std::string& url,
                               const std::string& text, const std::string& date, const std::string& time)
{
    vcl::TStringList lines;
    lines.SetCommaText(commaTemplate);
    std::string body;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            body += "\r\n";
        const std::string& line = lines[i];
        for (size_t k = 0; k < line.size(); ++k) {
            // Clearing bit 0x20 turns "h" (0x68) into "H" (0x48), so one case covers both. At the
            // end of a line next is zero, and a lone "%" there is copied.
            const char next = k + 1 < line.size() ? static_cast<char>(line[k + 1] & ~0x20) : '\0';
            const std::string* fill = nullptr;
            if (line[k] == '%') {
                switch (next) {
                case 'H': fill = &title; break;
                case 'U': fill = &url; break;
                case 'B': fill = &text; break;
                case 'D': fill = &date; break;
                case 'T': fill = &time; break;
                default: break;
                }
            }
            if (fill) {
                body += *fill;
                ++k;
            } else {
                body += line[k];
            }
        }
    }
    return body;
}

std::string ClipHtmlText(const R_ClipHtml& clip)
{
    if (clip.Html.empty() || clip.Url.empty())
        return clip.Html;
    vcl::TStringList lines;
    lines.SetText(clip.Html);
    const std::string comment = "<!-- SourceURL:" + clip.Url + " -->";
    // A single line gets the comment appended, an empty second line is filled with it, and
    // otherwise the lines from the second on move down by one.
    if (lines.Count() < 2)
        lines.Add(comment);
    else if (lines[1].empty())
        lines.SetStrings(1, comment);
    else
        lines.Insert(1, comment);
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::optional<R_ClipNode> PlanClipNode(std::string_view text, const R_ClipHtml& html, const R_ClipSettings& settings)
{
    vcl::TStringList lines;
    lines.SetText(text);
    while (lines.Count() > 0 && vcl::Trim(lines[0]).empty())
        lines.Delete(0);
    if (lines.Count() == 0)
        return std::nullopt;
    R_ClipNode node;
    // Only the title is tidied; the same line goes into a text body with its tabs and trailing
    // blanks. Leading blanks stay in the title too.
    node.Title = lines[0];
    std::replace(node.Title.begin(), node.Title.end(), '\t', ' ');
    node.Title = vcl::TrimRight(node.Title);
    // An HTML node ignores the template. It still needs plain text, since the title comes from
    // there and blank text has already returned nullopt.
    if (!html.Html.empty() && settings.AsHtml) {
        node.Html = true;
        node.Body = ClipHtmlText(html);
        return node;
    }
    std::string clipped;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            clipped += "\r\n";
        clipped += lines[i];
    }
    // The template needs a source address; text copied from elsewhere becomes the body unchanged.
    if (!html.Url.empty() && !settings.Template.empty())
        node.Body = ExpandClipTemplate(settings.Template, html.Title, html.Url, clipped, settings.Date, settings.Time);
    else
        node.Body = std::move(clipped);
    return node;
}

} // namespace orrelin
