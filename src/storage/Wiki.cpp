/*
 * Turns wiki markup into one HTML page. Convert builds the body first and then puts it into the
 * template; for the body, each source line goes to one block rule, which is picked by its first
 * characters and appends finished output lines. The rules share a stack of closing tags: a block
 * that can span lines pushes its tag when it opens, later lines read the stack to see whether they
 * continue that block, and a flush closes all that is open.
 */
#include "storage/Wiki.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <array>
#include <cstdio>

namespace orrelin {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Takes the place of spaces and tabs while a table row is split, because comma text also breaks
// items at blanks.
constexpr char kProtected = 0x7F;

// An attribute value between double quotes, from text already escaped for & < >.
std::string QuoteAttr(std::string_view escaped)
{
    std::string out;
    out.reserve(escaped.size());
    for (const char c : escaped) {
        if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&#39;";
        else
            out += c;
    }
    return out;
}

// The search resumes behind the inserted text, so a result is not replaced again: with "&amp;" to
// "&", "&amp;amp;" ends as "&amp;".
std::string WithAllReplaced(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

size_t CountLeading(std::string_view line, char c, size_t most)
{
    size_t n = 0;
    while (n < most && n < line.size() && line[n] == c)
        ++n;
    return n;
}

// Which bytes of the line start a character (the rest are trail bytes).
std::vector<bool> CharStarts(std::string_view line)
{
    // In Shift-JIS a trail byte can equal an ASCII character: the second byte of "ー" is 0x5B, the
    // same as "[". Only positions marked here may be read as markup.
    std::vector<bool> starts(line.size(), false);
    for (size_t i = 0; i < line.size(); i += win::CharLengthAt(line, i))
        starts[i] = true;
    return starts;
}

// The length of a bare address starting at `at`, 0 when none starts there.
size_t BareAddressLength(std::string_view line, size_t at)
{
    static constexpr std::array<std::string_view, 5> kSchemes{"ftp:", "https:", "http:", "mailto:", "ms-help:"};
    for (const std::string_view scheme : kSchemes) {
        if (!line.substr(at).starts_with(scheme) || line.size() - at < scheme.size() + 2)
            continue;
        // A "<" in an escaped line is a tag inserted behind the scan: the address ends there.
        size_t end = at;
        // The cast keeps bytes from 0x80 up above "!" where char is signed, so Japanese text
        // counts as part of the address; blanks and control characters end it.
        while (end < line.size() && static_cast<unsigned char>(line[end]) >= '!' && line[end] != '<')
            ++end;
        return end - at;
    }
    return 0;
}

} // namespace

// Works byte by byte: the three characters lie below 0x40, where Shift-JIS trail bytes start, so
// none of them can be half of a character.
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string T_TagList::Pop()
{
    if (tags_.empty())
        return {};
    std::string top = std::move(tags_.back());
    tags_.pop_back();
    return top;
}

void T_Wiki::Clear()
{
    lines_.clear();
    Tags.Clear();
}

// The lower limit of 3 keeps a drive such as "c:" from passing as a scheme; "http:" passes with 4
// letters.
bool T_Wiki::IsUrl(std::string_view text) const
{
    size_t n = 0;
    while (n < text.size() && ((text[n] >= 'a' && text[n] <= 'z') || text[n] == '-'))
        ++n;
    return n >= 3 && n <= 8 && n < text.size() && text[n] == ':';
}

// The placeholders are filled in one pass over the template, so that a title or a body that
// holds a placeholder's name is shown as it stands.
std::string T_Wiki::Convert(std::string_view text)
{
    const std::string body = Body(text);
    const std::string title = HtmlEscape(Title);
    const std::pair<std::string_view, const std::string*> fills[] = {
        {"%CSSFILE%", &CssFile}, {"%CSSTEXT%", &CssText}, {"%TITLE%", &title}, {"%BODY%", &body}};
    std::string page;
    page.reserve(Template.size() + body.size());
    size_t i = 0;
    while (i < Template.size()) {
        bool filled = false;
        if (Template[i] == '%') {
            for (const auto& [name, value] : fills) {
                // substr is cut at the template's end, so a "%" near it reads nothing beyond. A
                // "%" that opens no placeholder, as in "100%", is copied as text.
                if (vcl::SameText(std::string_view(Template).substr(i, name.size()), name)) {
                    page += *value;
                    i += name.size();
                    filled = true;
                    break;
                }
            }
        }
        if (!filled)
            page += Template[i++];
    }
    return page;
}

std::string T_Wiki::Body(std::string_view text)
{
    // Clear is virtual, so a derived class also resets its own line state before the first line.
    Clear();
    Add("<H1>" + HtmlEscape(Title) + "</H1>");
    vcl::TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i)
        ConvertLine(lines[i]);
    // Must run before the lines are joined, since it adds the closing tags of blocks still open at
    // the end of the text.
    FlushTags();
    std::string body;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            body += kCrLf;
        body += lines_[i];
    }
    return vcl::Trim(body);
}

// Closes the open blocks, innermost first, as a single item of the line list. With an empty stack
// no item is added.
void T_Wiki::FlushTags()
{
    if (Tags.Empty())
        return;
    std::string line;
    while (!Tags.Empty()) {
        if (!line.empty())
            line += kCrLf;
        line += Tags.Pop();
    }
    Add(std::move(line));
}

// The line is scanned from its end to its start, so that what is inserted always lies behind
// the scan and byte kinds before the scan stay those of the original line.
std::string T_Wiki::ConvertInline(const std::string& escaped) const
{
    std::string s = escaped;
    const std::vector<bool> starts = CharStarts(escaped);
    bool boldOpen = true;  // the rightmost mark of a kind closes
    bool italicOpen = true;
    for (size_t i = s.size(); i-- > 0;) {
        if (!starts[i])
            continue;
        const std::string_view rest = std::string_view(s).substr(i);
        if (rest.starts_with("]]")) {
            s.replace(i, 2, "</A>");
        } else if (rest.starts_with("[[")) {
            // The scan has already turned the closing brackets into an end tag, so the name runs
            // up to the nearest one; without any, the brackets stay as text.
            const size_t end = s.find("</A>", i + 2);
            if (end == std::string::npos)
                continue;
            std::string name = s.substr(i + 2, end - i - 2);
            // A closing bracket pair ends one name: a name that holds a tag made behind the scan
            // (another link) is no name, else every "[" of a run would copy all that follows.
            if (name.find('<') != std::string::npos)
                continue;
            // An image has one more bracket on each side: "[[[a.png]]]" gives the name "a.png]"
            // with a "[" before it. A trail byte equal to "[" does not count.
            const bool image = i > 0 && starts[i - 1] && s[i - 1] == '[' && name.ends_with(']');
            if (image) {
                name.pop_back();
                const std::string path = name.starts_with('.') ? vcl::ExtractFilePath(BaseFile) + name : name;
                const std::string src = QuoteAttr(path);
                const std::string tag = "<A HREF=\"" + src + "\"><IMG " + (ImgAttr.empty() ? "" : ImgAttr + " ") +
                                        "SRC=\"" + src + "\"></A>";
                s.replace(i - 1, end + 4 - (i - 1), tag);
                // The bracket at i - 1 was replaced too, so the scan has to step past it.
                --i;
            } else {
                const std::string target = WithAllReplaced(name, "&amp;", "&");
                const std::string href = (IsUrl(target) ? ">>> " : "node:") + QuoteAttr(target);
                s.replace(i, 2, "<A HREF=\"" + href + "\">");
            }
        } else if (rest.starts_with('\'') && (i == 0 || s[i - 1] != '\'')) {
            // Only the first apostrophe of a run gets here, so the whole run is measured: 2 is
            // bold, 3 is italic, any other length stays as text.
            size_t run = 0;
            while (run < rest.size() && rest[run] == '\'')
                ++run;
            // Each mark flips its flag before writing. In "''a''" the right pair is met first and
            // gives the end tag, then the left pair gives the start tag.
            const auto mark = [](bool& open, const char* tag) {
                open = !open;
                return std::string(open ? "<" : "</") + tag + ">";
            };
            if (run == 2)
                s.replace(i, 2, mark(boldOpen, "B"));
            else if (run == 3)
                s.replace(i, 3, mark(italicOpen, "I"));
        } else if (s[i] == 'f' || s[i] == 'h' || s[i] == 'm') {
            // Inside a bracketed name the address is the name of the link.
            if (i >= 2 && s.compare(i - 2, 2, "[[") == 0)
                continue;
            const size_t length = BareAddressLength(s, i);
            if (length == 0)
                continue;
            const std::string address = s.substr(i, length);
            // The end tag goes in first, because inserting at i would shift the position i +
            // length.
            s.insert(i + length, "</A>");
            s.insert(i, "<A HREF=\">>> " + QuoteAttr(address) + "\">");
        }
    }
    return s;
}

void T_YukiWiki::Clear()
{
    T_Wiki::Clear();
    // Text that ends inside a verbatim block leaves this set, and the next conversion would start
    // in that state.
    verbatim_ = kVerbatimNone;
}

std::string T_YukiWiki::Inline(std::string_view text) const { return ConvertInline(HtmlEscape(text)); }

// An open verbatim block takes every line, even an empty one, before any other rule. The longer
// dash forms are tested ahead of the single dash, which would otherwise take them as list items.
void T_YukiWiki::ConvertLine(const std::string& line)
{
    if (verbatim_ != kVerbatimNone) {
        Verbatim(line);
    } else if (line.empty()) {
        FlushTags();
    } else if (line[0] == ' ') {
        Preformatted(line);
    } else if (line[0] == '*') {
        Heading(line);
    } else if (line[0] == ',') {
        TableRow(line);
    } else if (line.starts_with("----")) {
        FlushTags();
        Add("<HR>");
    } else if (line.starts_with("--(")) {
        const std::string rest = Inline(std::string_view(line).substr(3));
        FlushTags();
        Add("<PRE CLASS=\"verbatim-soft\">" + rest);
        Tags.Push("</PRE>");
        verbatim_ = kVerbatimSoft;
    } else if (line.starts_with("---(")) {
        const std::string rest = HtmlEscape(std::string_view(line).substr(4));
        FlushTags();
        Add("<PRE CLASS=\"verbatim-hard\">" + rest);
        Tags.Push("</PRE>");
        verbatim_ = kVerbatimHard;
    } else if (line[0] == '-') {
        ListItem(line);
    } else if (line[0] == ':') {
        Definition(line);
    } else if (line[0] == '>') {
        Quotation(line);
    } else {
        Plain(line);
    }
}

// The stack holds only the block's own closing tag here, so Pop returns the right one, and text
// after the end mark follows it on the same output line. In a hard block, links and emphasis are
// converted only after that mark.
void T_YukiWiki::Verbatim(const std::string& line)
{
    if (verbatim_ == kVerbatimHard) {
        std::string text = HtmlEscape(line);
        if (text.starts_with("---)")) {
            verbatim_ = kVerbatimNone;
            text = Tags.Pop() + ConvertInline(text.substr(4));
        }
        Add(std::move(text));
        return;
    }
    std::string text = Inline(line);
    if (text.starts_with("--)")) {
        verbatim_ = kVerbatimNone;
        text = Tags.Pop() + text.substr(3);
    }
    Add(std::move(text));
}

void T_YukiWiki::Preformatted(const std::string& line)
{
    std::string text = Inline(std::string_view(line).substr(1));
    // After this the stack either holds an open PRE, which the line continues, or is empty, and a
    // new one is opened.
    if (Tags.Top() != "</PRE>")
        FlushTags();
    if (Tags.Empty()) {
        Tags.Push("</PRE>");
        text = "<PRE>" + text;
    }
    Add(std::move(text));
}

void T_YukiWiki::Heading(const std::string& line)
{
    static constexpr const char* kTags[] = {"H2", "H3", "H4"};
    // At least 1, since ConvertLine sends only lines starting with "*"; "**a" gives 2 and so H3.
    const size_t level = CountLeading(line, '*', 3);
    const std::string text = Inline(std::string_view(line).substr(level));
    FlushTags();
    const std::string tag = kTags[level - 1];
    Add("<" + tag + ">" + text + "</" + tag + ">");
}

void T_YukiWiki::TableRow(const std::string& line)
{
    if (Tags.Top() != "</TABLE>")
        FlushTags();
    if (Tags.Empty()) {
        Tags.Push("</TABLE>");
        Add("<TABLE>");
    }
    std::string guarded = line;
    for (char& c : guarded) {
        if (c == ' ' || c == '\t')
            c = kProtected;
    }
    vcl::TStringList cells;
    cells.SetCommaText(guarded);
    if (cells.Count() > 0)
        cells.Delete(0);
    std::vector<std::string> out;
    int joined = 0;
    // Walked from the right, because "==" joins its column to the cell on its left: in ",a,==,b"
    // the "==" is counted first, then "a" gets COLSPAN 2. The row loop below restores the order.
    for (int i = cells.Count(); i-- > 0;) {
        std::string cell = cells[i];
        for (char& c : cell) {
            if (c == kProtected)
                c = ' ';
        }
        cell = Inline(vcl::Trim(cell));
        if (cell == "==") {
            ++joined;
            continue;
        }
        if (joined > 0) {
            char head[32];
            std::snprintf(head, sizeof head, "<TD COLSPAN=\"%d\">", joined + 1);
            out.push_back(head + cell + "</TD>");
        } else {
            out.push_back("<TD>" + cell + "</TD>");
        }
        joined = 0;
    }
    std::string row = "<TR>";
    for (size_t i = out.size(); i-- > 0;) {
        row += out[i];
        row += kCrLf;
    }
    row += "\r\n</TR>";
    Add(std::move(row));
}

void T_YukiWiki::ListItem(const std::string& line)
{
    // Counts the lists open at the top of the stack, passing over their items. Any other tag ends
    // the count; at 0 the open blocks are closed first.
    size_t depth = 0;
    for (size_t i = Tags.Count(); i-- > 0 && depth < 3;) {
        if (Tags[i] == "</UL>")
            ++depth;
        else if (Tags[i] != "</LI>")
            break;
    }
    if (depth == 0)
        FlushTags();
    const size_t level = CountLeading(line, '-', 3);
    std::string text = Inline(std::string_view(line).substr(level));
    // After "-a" and "--b", a line "-c" finds depth 2 and level 1: the inner item and list are
    // closed here, the outer item just below.
    if (level < depth) {
        while (level < depth && !Tags.Empty()) {
            const std::string tag = Tags.Pop();
            if (tag == "</UL>")
                --depth;
            Add(tag);
        }
    }
    if (level <= depth) {
        // A first line "--b" opens two lists at once, and the outer one has no item. The top can
        // then be a list tag, which must stay.
        if (Tags.Top() == "</LI>")
            Add(Tags.Pop());
    } else {
        for (size_t i = depth; i < level; ++i) {
            Tags.Push("</UL>");
            Add("<UL>");
        }
    }
    Tags.Push("</LI>");
    Add("<LI>" + text);
}

void T_YukiWiki::Definition(const std::string& line)
{
    const std::string_view rest = std::string_view(line).substr(1);
    // Only the first colon splits: ":a:b:c" gives the term "a" and the description "b:c".
    const size_t colon = rest.find(':');
    const std::string term = Inline(rest.substr(0, colon));
    const std::string description = colon == std::string_view::npos ? std::string() : Inline(rest.substr(colon + 1));
    if (Tags.Top() != "</DL>")
        FlushTags();
    if (Tags.Empty()) {
        Tags.Push("</DL>");
        Add("<DL>");
    }
    Add("<DT>" + term + "</DT><DD>" + description + "</DD>");
}

void T_YukiWiki::Quotation(const std::string& line)
{
    const size_t level = CountLeading(line, '>', 3);
    std::string text = Inline(std::string_view(line).substr(level));
    size_t open = 0;
    for (size_t i = Tags.Count(); i-- > 0 && open < 3 && Tags[i] == "</BLOCKQUOTE>";)
        ++open;
    if (open == 0)
        FlushTags();
    // Going from ">>>" to ">" writes two end tags on lines of their own; a deeper level puts its
    // start tags before the text.
    for (; open > level; --open)
        Add(Tags.Pop());
    for (; open < level; ++open) {
        Tags.Push("</BLOCKQUOTE>");
        text = "<BLOCKQUOTE>" + text;
    }
    Add(std::move(text));
}

void T_YukiWiki::Plain(const std::string& line)
{
    std::string text = Inline(line);
    // With a block still open the line goes on inside it, so text after "-a" belongs to that list
    // item.
    if (Tags.Empty()) {
        Tags.Push("</P>");
        text = "<P>" + text;
    }
    Add(std::move(text));
}

} // namespace orrelin
