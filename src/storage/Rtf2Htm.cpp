#include "storage/Rtf2Htm.h"

#include "storage/Rtf2HtmLight.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace win::literals;

namespace orrelin {

namespace {

constexpr size_t kMaxTabRun = 8;

bool IsLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// A text character of the document as HTML text.
void AppendText(std::string& out, char c)
{
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += c; break;
    }
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (text.find(from) == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t start = 0;
    for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, start)) {
        out.append(text, start, hit - start);
        out += to;
        start = hit + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

std::string Printf(const char* format, int value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// An indent class name: the kind and the points, a minus sign written as "m".
std::string IndentClassName(std::string_view kind, int points)
{
    std::string name(kind);
    if (points < 0) {
        name += 'm';
        name += std::to_string(-static_cast<int64_t>(points));
    } else {
        name += std::to_string(points);
    }
    return name;
}

// Opening spans of the classes whose name starts with `prefix` become blocks, and so do their
// matching closing tags: "span" is overwritten in place by "div ".
void SpansToBlocks(std::string& html, std::string_view prefix)
{
    const std::string opening = "<span class=\"" + std::string(prefix);
    constexpr std::string_view kOpen = "<span ";
    constexpr std::string_view kClose = "</span>";
    for (size_t at = html.find(opening); at != std::string::npos; at = html.find(opening, at + 1)) {
        html.replace(at + 1, 4, "div ");
        int depth = 1;
        size_t pos = at + 1;
        size_t open = html.find(kOpen, pos);
        while (depth > 0) {
            const size_t close = html.find(kClose, pos);
            if (close == std::string::npos)
                break;
            if (open < close) {
                ++depth;
                pos = open + kOpen.size();
                open = html.find(kOpen, pos);
                continue;
            }
            if (--depth == 0)
                html.replace(close + 2, 4, "div ");
            pos = close + kClose.size();
        }
    }
}

// A browser's parser ignores a "</span>" that follows a "<p>" opened inside that span, so the
// span would never end: every later paragraph would nest one level deeper and keep its format.
// At each "<p>" the spans open in the current block are closed before it and opened again after
// it, so that every span ends where the converter closes it.
void NestParagraphs(std::string& html)
{
    static constexpr std::string_view kParagraph = "<p>";
    static constexpr std::string_view kClose = "</span>";
    // Calls `paragraph` (position of the "<p>", its end, the spans open in its block) for each
    // "<p>" inside spans.
    const auto scan = [&html](const auto& paragraph) {
        std::vector<std::vector<std::string_view>> blocks(1);  // open span tags, per open block
        for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
            const size_t end = html.find('>', at);
            if (end == std::string::npos)
                break;
            const std::string_view tag = std::string_view(html).substr(at, end + 1 - at);
            std::vector<std::string_view>& spans = blocks.back();
            if (tag.starts_with("<span"))
                spans.push_back(tag);
            else if (tag.starts_with("</span") && !spans.empty())
                spans.pop_back();
            else if (tag.starts_with("<div"))
                blocks.emplace_back();
            else if (tag.starts_with("</div") && blocks.size() > 1)
                blocks.pop_back();
            else if (tag == kParagraph && !spans.empty())
                paragraph(at, end + 1, spans);
            at = end;
        }
    };
    // The size first: the page can be large, and growing it step by step costs more than the
    // counting.
    size_t extra = 0;
    scan([&extra](size_t, size_t, const std::vector<std::string_view>& spans) {
        extra += spans.size() * kClose.size();
        for (const std::string_view open : spans)
            extra += open.size();
    });
    if (extra == 0)
        return;
    std::string out;
    out.reserve(html.size() + extra);
    size_t done = 0;
    scan([&](size_t at, size_t end, const std::vector<std::string_view>& spans) {
        out.append(html, done, at - done);
        // The line break before the paragraph stays outside the spans.
        const bool breakBefore = out.ends_with("\r\n");
        if (breakBefore)
            out.resize(out.size() - 2);
        for (size_t i = 0; i < spans.size(); ++i)
            out += kClose;
        if (breakBefore)
            out += "\r\n";
        out += kParagraph;
        for (const std::string_view open : spans)
            out += open;
        done = end;
    });
    out.append(html, done, std::string::npos);
    html = std::move(out);
}

// The spans NestParagraphs opens again after a "<p>" can end right there: a format that was
// open over the paragraph mark and ends at the start of the next paragraph. Such a span holds
// nothing, yet a browser still gives the line its font's height. They are dropped, as the
// converter drops the formats it opens and closes with nothing between (CloseEntry). A tab's
// width span has no class and stays.
void DropEmptySpans(std::string& html)
{
    static constexpr std::string_view kOpen = "<span";
    static constexpr std::string_view kClassOpen = "<span class=";
    static constexpr std::string_view kClose = "</span>";
    struct Opening {
        size_t start;
        size_t end;
        bool droppable;
    };
    std::string out;
    out.reserve(html.size());
    std::vector<Opening> open;
    size_t done = 0;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const size_t end = html.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string_view tag = std::string_view(html).substr(at, end + 1 - at);
        if (tag.starts_with(kOpen) || tag == kClose) {
            out.append(html, done, at - done);
            done = end + 1;
            if (tag == kClose) {
                if (!open.empty() && open.back().droppable && open.back().end == out.size())
                    out.resize(open.back().start);
                else
                    out += tag;
                if (!open.empty())
                    open.pop_back();
            } else {
                const size_t start = out.size();
                out += tag;
                open.push_back({start, out.size(), tag.starts_with(kClassOpen)});
            }
        }
        at = end;
    }
    out.append(html, done, std::string::npos);
    html = std::move(out);
}

// A paragraph mark right at the start or the end of a block opens a paragraph that the block's
// edge closes at once: an empty paragraph, no line of its own (paragraphs have no margins), yet
// an element for the browser to lay out. The mark in front of a block and the mark before a
// block's end go; the block's edge ends the line as the mark did.
void DropParagraphMarksAtBlockEdges(std::string& html)
{
    ReplaceAll(html, "\r\n<p></div", "</div");
    ReplaceAll(html, "<p></div", "</div");
    ReplaceAll(html, "<p><div", "<div");
}

} // namespace

// A lead byte followed by a byte that cannot end a double-byte character stands alone, so that
// a quote or an angle bracket after it is still seen (and a browser sees it too).
std::string CssFontName(std::string_view name)
{
    const auto trail = [](unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); };
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (win::IsDBCSLeadByte(b) && i + 1 < name.size() && trail(static_cast<unsigned char>(name[i + 1]))) {
            out.append(name.substr(i, 2));
            i += 2;
            continue;
        }
        const bool drop = b < 0x20 || b == 0x7F || b == '"' || b == '\'' || b == '\\' || b == '{' || b == '}' ||
                          b == ';' || b == '<' || b == '>';
        if (!drop)
            out += name[i];
        ++i;
    }
    return out;
}

std::string HtmlAttrEscape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// 0 end, 1 "{", 2 "}", 3 control word, 4 control word with a number, 5 text.
struct T_Rtf2Htm::Token {
    enum Kind { End, Open, Close, Word, WordNumber, Text } kind = End;
    std::string text;  // the name of a word, the HTML text of a text run
    int32_t number = 0;
};

class T_Rtf2Htm::Scanner {
public:
    explicit Scanner(std::string_view rtf, size_t start) : rtf_(rtf), pos_(start) {}

    size_t Position() const noexcept { return pos_; }
    void Rewind(size_t pos) noexcept { pos_ = pos; }
    std::string_view Rest() const noexcept { return rtf_.substr(pos_); }
    void Skip(size_t n) noexcept { pos_ = std::min(rtf_.size(), pos_ + n); }
    // Text runs as they stand instead of as HTML text (for names the tables keep).
    void SetRaw(bool raw) noexcept { raw_ = raw; }

    Token Next()
    {
        Token token;
        if (pos_ >= rtf_.size())
            return token;
        const char c = rtf_[pos_];
        if (c == '{') {
            ++pos_;
            token.kind = Token::Open;
        } else if (c == '}') {
            ++pos_;
            token.kind = Token::Close;
        } else if (c == '\\' && pos_ + 1 < rtf_.size() && IsLower(rtf_[pos_ + 1])) {
            ReadWord(token);
        } else {
            ReadText(token);
        }
        return token;
    }

private:
    bool WordAt(size_t pos, std::string_view name) const noexcept
    {
        return rtf_.substr(pos).starts_with(name) &&
               (pos + name.size() >= rtf_.size() || !(IsLower(rtf_[pos + name.size()]) || IsDigit(rtf_[pos + name.size()]) ||
                                                      rtf_[pos + name.size()] == '-'));
    }

    void ReadWord(Token& token)
    {
        size_t p = pos_ + 1;
        const size_t nameStart = p;
        while (p < rtf_.size() && IsLower(rtf_[p]))
            ++p;
        token.text.assign(rtf_.substr(nameStart, p - nameStart));
        token.kind = Token::Word;
        const size_t numberStart = p;
        while (p < rtf_.size() && (IsDigit(rtf_[p]) || rtf_[p] == '-'))
            ++p;
        if (p > numberStart) {
            token.kind = Token::WordNumber;
            token.number = vcl::StrToInt(rtf_.substr(numberStart, p - numberStart));
        } else if (token.text == "tab") {
            // A run of tabs counts as one word with the number of tabs, so that a run at a line
            // start becomes one span up to the matching tab stop.
            size_t run = 1;
            while (run < kMaxTabRun && WordAt(p, "\\tab")) {
                p += 4;
                ++run;
            }
            if (run > 1) {
                token.kind = Token::WordNumber;
                token.number = static_cast<int32_t>(run);
            }
        }
        if (p < rtf_.size() && rtf_[p] == ' ')
            ++p;
        pos_ = p;
    }

    void ReadText(Token& token)
    {
        token.kind = Token::Text;
        std::string& out = token.text;
        while (pos_ < rtf_.size()) {
            const char c = rtf_[pos_];
            if (c == '{' || c == '}')
                break;
            if (c == '\r' || c == '\n') {
                ++pos_;
                continue;
            }
            if (c != '\\') {
                Append(out, c);
                ++pos_;
                continue;
            }
            if (pos_ + 1 < rtf_.size() && IsLower(rtf_[pos_ + 1]))
                break;
            if (pos_ + 1 < rtf_.size() && rtf_[pos_ + 1] == '\'') {
                if (rtf_.size() - pos_ - 1 < 3) {
                    pos_ = rtf_.size();
                    break;
                }
                const int hi = vcl::HexDigitValue(rtf_[pos_ + 2]);
                const int lo = vcl::HexDigitValue(rtf_[pos_ + 3]);
                if (hi < 0 || lo < 0)
                    throw vcl::EConvertError("'$" + std::string(rtf_.substr(pos_ + 2, 2)) + "' は整数ではありません"_sj);
                Append(out, static_cast<char>(hi * 16 + lo));
                pos_ += 4;
                continue;
            }
            if (pos_ + 1 < rtf_.size())
                Append(out, rtf_[pos_ + 1]);
            pos_ = std::min(rtf_.size(), pos_ + 2);
        }
    }

    void Append(std::string& out, char c) const
    {
        if (raw_)
            out += c;
        else
            AppendText(out, c);
    }

    std::string_view rtf_;
    size_t pos_;
    bool raw_ = false;
};

T_Rtf2Htm::T_Rtf2Htm() { ResetTabStops(); }

void T_Rtf2Htm::SetDefaultFontSize(int points)
{
    defaultFontSize_ = points;
    ResetTabStops();
}

void T_Rtf2Htm::ResetTabStops()
{
    for (int i = 0; i < kTabStops; ++i)
        tabStops_[i] = defaultFontSize_ * 4 * (i + 1);
    documentTabStops_ = 0;
}

std::string T_Rtf2Htm::Convert(std::string_view rtf)
{
    if (rtf.size() <= 5 || !rtf.starts_with("{\\rtf1"))
        return {};
    items_.clear();
    stack_.clear();
    firstIndentClass_.clear();
    colorClass_.clear();
    sizeClass_.clear();
    fontClass_.clear();
    leftIndentClass_.clear();
    rightIndentClass_.clear();
    pending_.clear();
    lineStart_ = true;
    fontTableDepth_ = -1;
    bulleted_ = false;
    bulletShown_ = false;

    Scanner scan(rtf, 1);
    Run(scan);

    ParagraphBullet();
    Flush(true);
    const auto open = [this](std::string_view name) { return std::find(stack_.begin(), stack_.end(), name) != stack_.end(); };
    foundBold_ = open("bold");
    foundItalic_ = open("italic");
    foundUnderline_ = open("underline");
    foundStrikeOut_ = open("strikeout");
    while (!stack_.empty())
        CloseClass(stack_.back());
    DropLastParagraphMark();

    std::string html =
        "<html>\r\n<head>\r\n<meta name=\"generator\" content=\"Orrelin3\">\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\r\n";
    html += StyleSheet();
    const R_LightBody body = LightenRtfHtmBody(Body());
    html += "</head>\r\n<body";
    if (!body.BodyClass.empty())
        html += " class=\"" + HtmlAttrEscape(body.BodyClass) + "\"";
    html += ">\r\n";
    html += body.Body;
    html += "\r\n</body>\r\n</html>";
    return html;
}

void T_Rtf2Htm::Run(Scanner& scan)
{
    int depth = 1;
    for (;;) {
        Token token = scan.Next();
        switch (token.kind) {
        case Token::End: return;
        case Token::Open:
            ++depth;
            GroupHead(scan, depth);
            break;
        case Token::Close: CloseGroup(depth); break;
        case Token::Word:
            Flush(false);
            Word(token.text);
            break;
        case Token::WordNumber:
            Flush(true);
            WordWithNumber(token.text, token.number);
            break;
        case Token::Text:
            // Line breaks between words read as empty text, which is no text of the line.
            if (!token.text.empty()) {
                ParagraphBullet();
                pending_ += token.text;
                lineStart_ = false;
            }
            break;
        }
    }
}

// The first token of a group names what it is; other first tokens are dropped.
void T_Rtf2Htm::GroupHead(Scanner& scan, int& depth)
{
    for (;;) {
        const size_t at = scan.Position();
        Token token = scan.Next();
        if (token.kind == Token::Open) {
            ++depth;
            continue;
        }
        if (token.kind == Token::Word && token.text == "colortbl") {
            ReadColorTable(scan);
        } else if (token.kind == Token::Word && token.text == "fonttbl") {
            fontTableDepth_ = depth;
        } else if (token.kind == Token::WordNumber && token.text == "f") {
            // Inside the font table a font group is an entry; in the body it changes the font.
            if (fontTableDepth_ >= 0 && depth > fontTableDepth_) {
                ReadFontEntry(scan, token.number);
            } else {
                Flush(true);
                WordWithNumber(token.text, token.number);
            }
        } else if (token.kind == Token::Text && token.text == "*") {
            // An ignorable destination: a reader that does not know it skips it whole. The
            // numbering group is the one known.
            const size_t name = scan.Position();
            const Token next = scan.Next();
            if (next.kind == Token::Word && next.text == "pn") {
                // The paragraph numbering, as the editor reads it: the bullet level bullets the
                // paragraph and those after it until the next "pard". The group's own text (the
                // bullet character) is none of the paragraph's.
                if (RestOfGroup(scan, depth))
                    bulleted_ = true;
            } else {
                scan.Rewind(name);
                RestOfGroup(scan, depth);
            }
        } else if (token.kind == Token::Word && (token.text == "pntext" || token.text == "listtext")) {
            // The numbering as text, for readers that do not know numbering groups: the bullet
            // is written from the numbering group instead.
            RestOfGroup(scan, depth);
        } else if (token.kind == Token::Close || token.kind == Token::End) {
            scan.Rewind(at);
        }
        break;
    }
}

void T_Rtf2Htm::CloseGroup(int& depth)
{
    if (--depth < fontTableDepth_)
        fontTableDepth_ = -1;
}

// The rest of a group, the groups inside it with it: true when it names the bullet level.
bool T_Rtf2Htm::RestOfGroup(Scanner& scan, int& depth)
{
    bool bulletLevel = false;
    for (int nested = 0;;) {
        const Token token = scan.Next();
        if (token.kind == Token::End)
            return bulletLevel;
        if (token.kind == Token::Open) {
            ++nested;
        } else if (token.kind == Token::Close && nested-- == 0) {
            CloseGroup(depth);
            return bulletLevel;
        } else if (token.kind == Token::Word && token.text == "pnlvlblt") {
            bulletLevel = true;
        }
    }
}

// The bullet of a bulleted paragraph and a blank, once, before the paragraph's first text (in its
// format, as the editor draws it), or alone when the paragraph holds none.
void T_Rtf2Htm::ParagraphBullet()
{
    if (!bulleted_ || bulletShown_)
        return;
    pending_ += "&bull; ";
    bulletShown_ = true;
}

void T_Rtf2Htm::ReadColorTable(Scanner& scan)
{
    const std::string_view rest = scan.Rest();
    const size_t end = std::min(rest.find('}'), rest.size());
    const std::string_view table = rest.substr(0, end);
    scan.Skip(end);
    size_t start = 0;
    while (start <= table.size()) {
        size_t stop = table.find_first_of("; ", start);
        if (stop == std::string_view::npos)
            stop = table.size();
        const std::string_view entry = table.substr(start, stop - start);
        start = stop + 1;
        if (entry.empty())
            continue;
        int red = 0;
        int green = 0;
        int blue = 0;
        Scanner words(entry, 0);
        for (Token token = words.Next(); token.kind != Token::End; token = words.Next()) {
            if (token.kind != Token::WordNumber)
                continue;
            if (token.text == "red")
                red = token.number;
            else if (token.text == "green")
                green = token.number;
            else if (token.text == "blue")
                blue = token.number;
        }
        colors_.push_back(static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
                          static_cast<uint32_t>(blue & 0xFF) << 16);
    }
}

void T_Rtf2Htm::ReadFontEntry(Scanner& scan, int number)
{
    if (number != static_cast<int>(fonts_.size()))
        throw vcl::Exception("Assertion failure (_Rtf2Htm)");
    R_FontTable& entry = fonts_.emplace_back();
    for (;;) {
        const size_t at = scan.Position();
        scan.SetRaw(true);
        Token token = scan.Next();
        scan.SetRaw(false);
        if (token.kind == Token::End || token.kind == Token::Open || token.kind == Token::Close) {
            scan.Rewind(at);
            return;
        }
        if (token.kind == Token::WordNumber && token.text == "fcharset") {
            entry.Charset = token.number;
        } else if (token.kind == Token::Text) {
            std::string name = std::move(token.text);
            if (!name.empty() && name.back() == ';')
                name.pop_back();
            entry.Name = std::move(name);
        }
    }
}

void T_Rtf2Htm::Flush(bool withNumber)
{
    if (pending_.empty())
        return;
    ReplaceAll(pending_, "  ", "\x81\x40");
    // A tab continues the text before it; after a tag it starts an item of its own, since an
    // opening tag that ends a paragraph is dropped as empty, and the text with it.
    if (!withNumber && pending_.front() == '\t' && !items_.empty() && !items_.back().starts_with('<'))
        items_.back() += pending_;
    else
        items_.push_back(pending_);
    pending_.clear();
    lineStart_ = false;
}

void T_Rtf2Htm::Word(std::string_view name)
{
    if (name == "b") {
        OpenClass("bold");
    } else if (name == "i") {
        OpenClass("italic");
    } else if (name == "strike") {
        OpenClass("strikeout");
    } else if (name == "ul") {
        OpenClass("underline");
    } else if (name == "ulnone") {
        CloseClass("underline");
    } else if (name == "qc") {
        OpenClass("center");
    } else if (name == "qr") {
        OpenClass("right");
    } else if (name == "bullet") {
        DropEmptySpan();
        ParagraphBullet();
        pending_ += "&bull;";
    } else if (name == "tab") {
        ParagraphBullet();
        if (lineStart_) {
            TabSpan(0);
            lineStart_ = false;
        } else {
            pending_ += '\t';
        }
    } else if (name == "pard") {
        while (!stack_.empty()) {
            CloseEntry(stack_.back());
            stack_.pop_back();
        }
        ResetTabStops();
        bulleted_ = false;
        firstIndentClass_.clear();
        colorClass_.clear();
        sizeClass_.clear();
        fontClass_.clear();
        leftIndentClass_.clear();
        rightIndentClass_.clear();
    } else if (name == "par") {
        Paragraph();
    }
}

void T_Rtf2Htm::WordWithNumber(std::string_view name, int32_t n)
{
    if (name == "b" || name == "i" || name == "strike") {
        if (n == 0)
            CloseClass(name == "b" ? "bold" : name == "i" ? "italic" : "strikeout");
    } else if (name == "cf") {
        if (!colorClass_.empty())
            CloseClass(colorClass_);
        colorClass_.clear();
        if (n != 0) {
            colorClass_ = "cf" + std::to_string(n);
            OpenClass(colorClass_);
        }
    } else if (name == "f") {
        // A new face replaces the open one, as a colour or a size does. Nesting each face in
        // the last would deepen the page with every change of face until the next "pard", and
        // the spans reopened after each paragraph mark would grow with the square of it.
        ReplaceClass(fontClass_, "f" + std::to_string(n));
    } else if (name == "fs") {
        fontSize_ = n / 2;
        if (static_cast<int64_t>(n) == 2 * static_cast<int64_t>(defaultFontSize_)) {
            if (!sizeClass_.empty())
                CloseClass(sizeClass_);
            sizeClass_.clear();
        } else {
            const std::string cls = "fs" + std::to_string(n / 2);
            sizeClasses_.emplace(cls, n / 2);
            ReplaceClass(sizeClass_, cls);
        }
    } else if (name == "fi") {
        ReplaceIndent(firstIndentClass_, firstIndentClasses_, "fi", n);
        firstIndent_ = n;
    } else if (name == "li") {
        ReplaceIndent(leftIndentClass_, leftIndentClasses_, "li", n);
        leftIndent_ = n;
    } else if (name == "ri") {
        ReplaceIndent(rightIndentClass_, rightIndentClasses_, "ri", n);
        rightIndent_ = n;
    } else if (name == "tx") {
        if (documentTabStops_ < kTabStops)
            tabStops_[documentTabStops_++] = n / 20;
    } else if (name == "tab") {
        // A count beyond the tab stops ends at the last one; a count below one is no tab.
        if (n <= 0)
            return;
        ParagraphBullet();
        if (lineStart_) {
            TabSpan(std::min(n, kTabStops) - 1);
            lineStart_ = false;
        } else {
            pending_.append(static_cast<size_t>(std::min(n, kTabStops)), '\t');
        }
    }
}

void T_Rtf2Htm::TabSpan(int stop) { pending_ += Printf("<span style=\"width:%dpt\"></span>", tabStops_[stop]); }

void T_Rtf2Htm::ReplaceClass(std::string& current, const std::string& name)
{
    if (!current.empty())
        CloseClass(current);
    current = name;
    OpenClass(current);
}

void T_Rtf2Htm::ReplaceIndent(std::string& current, std::map<std::string, int>& registry, std::string_view kind, int32_t twips)
{
    const int points = twips / 20;
    const std::string cls = IndentClassName(kind, points);
    registry.emplace(cls, points);
    ReplaceClass(current, cls);
}

void T_Rtf2Htm::Paragraph()
{
    // An empty bulleted paragraph shows its bullet all the same.
    ParagraphBullet();
    Flush(true);
    bulletShown_ = false;
    const std::string first = firstIndentClass_;
    const std::string left = leftIndentClass_;
    const std::string right = rightIndentClass_;
    for (const std::string* cls : {&first, &left, &right}) {
        if (!cls->empty())
            CloseClass(*cls);
    }
    DropEmptySpan();
    // The mark depends on what ended the last line. Formats opened or closed since then hold
    // no text; taking them for text would let an empty paragraph in a new format vanish.
    auto last = items_.rbegin();
    while (last != items_.rend() && (last->starts_with("<span class=") || *last == "</span>" || last->starts_with("<div class=")))
        ++last;
    if (last == items_.rend()) {
        items_.emplace_back("<p>");
    } else if (*last == "<p>" || *last == "<br>") {
        items_.emplace_back("<br>");
    } else if (*last == "</div>") {
        items_.emplace_back("<br>");
        items_.emplace_back("<p>");
    } else {
        items_.emplace_back("<p>");
    }
    for (const std::string* cls : {&first, &left, &right}) {
        if (!cls->empty())
            OpenClass(*cls);
    }
    lineStart_ = true;
}

void T_Rtf2Htm::OpenClass(const std::string& name)
{
    stack_.push_back(name);
    AddOpening(name);
}

void T_Rtf2Htm::AddOpening(const std::string& name)
{
    if (name == "center" || name == "right") {
        DropLastParagraphMark();
        items_.push_back("<div class=\"" + HtmlAttrEscape(name) + "\">");
    } else {
        items_.push_back("<span class=\"" + HtmlAttrEscape(name) + "\">");
    }
}

void T_Rtf2Htm::CloseClass(const std::string& name)
{
    const auto found = std::find(stack_.rbegin(), stack_.rend(), name);
    if (found == stack_.rend())
        return;
    const size_t index = static_cast<size_t>(stack_.rend() - found) - 1;
    const std::vector<std::string> above(stack_.begin() + static_cast<std::ptrdiff_t>(index) + 1, stack_.end());
    for (size_t i = stack_.size(); i-- > index;)
        CloseEntry(stack_[i]);
    stack_.resize(index);
    for (const std::string& cls : above) {
        stack_.push_back(cls);
        AddOpening(cls);
    }
}

void T_Rtf2Htm::CloseEntry(const std::string& name)
{
    if (name == "center" || name == "right") {
        DropLastParagraphMark();
        if (LastItemStartsWith("<div "))
            items_.pop_back();
        else
            items_.emplace_back("</div>");
    } else {
        // Only an opening of a class is an empty span: a tab's width span is content.
        if (LastItemStartsWith("<span class="))
            items_.pop_back();
        else
            items_.emplace_back("</span>");
    }
}

void T_Rtf2Htm::DropEmptySpan()
{
    if (!LastItemStartsWith("<span class="))
        return;
    items_.pop_back();
    if (!stack_.empty())
        stack_.pop_back();
}

void T_Rtf2Htm::DropLastParagraphMark()
{
    if (!items_.empty() && items_.back() == "<p>")
        items_.pop_back();
}

bool T_Rtf2Htm::LastItemStartsWith(std::string_view prefix) const
{
    return !items_.empty() && items_.back().starts_with(prefix);
}

std::string T_Rtf2Htm::Body() const
{
    size_t size = 0;
    for (const std::string& item : items_)
        size += item.size() + 2;
    std::string body;
    body.reserve(size);
    for (size_t i = 0; i < items_.size(); ++i) {
        body += items_[i];
        // Two text items meet without a line break, which a browser would show as a blank.
        const bool textMeetsText = i + 1 < items_.size() && !items_[i].ends_with('>') && !items_[i + 1].starts_with('<');
        if (!textMeetsText)
            body += "\r\n";
    }
    ReplaceAll(body, "\r\n<", "<");
    ReplaceAll(body, ">\r\n", ">");
    ReplaceAll(body, "<p>", "\r\n<p>");
    ReplaceAll(body, "<br>", "<br>\r\n");
    SpansToBlocks(body, "li");
    SpansToBlocks(body, "ri");
    NestParagraphs(body);
    DropEmptySpans(body);
    DropParagraphMarksAtBlockEdges(body);
    return body;
}

std::string T_Rtf2Htm::StyleSheet() const
{
    std::string css = "<style type=\"text/css\">\r\nP { margin: 0; padding: 0; }\r\n";
    for (size_t i = 0; i < fonts_.size(); ++i)
        css += ".f" + std::to_string(i) + " { font-family: \"" + CssFontName(fonts_[i].Name) + "\" }\r\n";
    for (const auto& [name, points] : sizeClasses_)
        css += "." + name + Printf(" { font-size: %dpt }\r\n", points);
    css +=
        ".bold { font-weight: bold }\r\n.italic { font-style: italic }\r\n"
        ".underline { text-decoration: underline }\r\n.strikeout { text-decoration: line-through }\r\n";
    for (size_t i = 0; i < colors_.size(); ++i) {
        const uint32_t c = colors_[i];
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, ".cf%zu { color: #%.2x%.2x%.2x }\r\n", i + 1, c & 0xFFu, c >> 8 & 0xFFu, c >> 16 & 0xFFu);
        css += buffer;
    }
    for (const auto& [name, points] : leftIndentClasses_)
        css += "." + name + Printf(" { margin-left: %dpt }\r\n", points);
    for (const auto& [name, points] : rightIndentClasses_)
        css += "." + name + Printf(" { margin-right: %dpt }\r\n", points);
    for (const auto& [name, points] : firstIndentClasses_)
        css += "." + name + Printf(" { text-indent: %dpt }\r\n", points);
    css += ".center { text-align: center }\r\n.right { text-align: right }\r\n</style> ";
    return css;
}

} // namespace orrelin
