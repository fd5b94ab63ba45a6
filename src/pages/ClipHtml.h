#pragma once
// What a clip of a web page brings along: the HTML that a browser put on the clipboard, its title
// and source address, and the HTML's relative links made absolute against that address, so that
// the clipped page still finds its pictures and links when it is shown from a notebook.

#include <optional>
#include <string>
#include <string_view>

namespace orrelin {

struct R_ClipHtml {
    std::string Title;
    std::string Url;
    std::string Html;
};

// `data` is the clipboard HTML in code page 932, optionally behind header lines ("key:value",
// up to an empty line or a line starting with "<") of which "SourceURL:" gives the address.
// With `absolute`, BACKGROUND, HREF and SRC values without a scheme are made absolute.
R_ClipHtml ParseClipHtml(std::string_view data, bool absolute);
// The HTML with a comment line naming the source address as its second line.
std::string ClipHtmlText(const R_ClipHtml& clip);

// The body of a clipped text node from the template (a comma text, one item a line): %H the
// page title, %U its address, %B the clipped text, %D and %T the date and time given, in any
// case. What is put in is never read again as a placeholder.
std::string ExpandClipTemplate(std::string_view commaTemplate, const std::string& title, const std::string& url,
                               const std::string& text, const std::string& date, const std::string& time);

// What a clip makes of the clipboard: the new node's title, its body, and whether it is an
// "html" node. nullopt when the plain text holds nothing but blank lines.
struct R_ClipNode {
    std::string Title;
    std::string Body;
    bool Html = false;
};
struct R_ClipSettings {
    bool AsHtml = false;        // AutoClipIsHtml
    std::string Template;       // ClipEditFormat
    std::string Date, Time;     // now, as "yyyy/mm/dd" and "hh:nn"
};
// `text` is the clipboard's plain text, `html` its parsed HTML (empty when it holds none).
// Leading blank lines are left out; the first line left titles the node.
std::optional<R_ClipNode> PlanClipNode(std::string_view text, const R_ClipHtml& html, const R_ClipSettings& settings);

// The address up to and including its last "/" ("/" added after a bare host).
std::string UrlBaseFolder(std::string_view url);
// Scheme, "://", host and "/"; empty without a scheme or a host.
std::string UrlRoot(std::string_view url);
// Letters or "-" followed by ":".
bool HasUrlScheme(std::string_view text);
// BACKGROUND, HREF and SRC values of every tag rewritten in place against `base` and `root`.
std::string MakeLinksAbsolute(std::string_view html, const std::string& url);

} // namespace orrelin
