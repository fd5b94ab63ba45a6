/*
 * Turns a subtree of notebook nodes into a text, RTF or PalmDoc file and builds nodes from such
 * files. Going out, nodes are visited in tree order and gathered as lines or in a hidden rich
 * editor, then encoded and written once the whole result exists. Coming in, the bytes are
 * recognised by content and reduced to lines, and one line walker builds the tree from the heading
 * marks; a rich body travels through it as a single line of RTF. The run's copy of the options,
 * its counters and the rich-body flag are shared between the steps, so they are set before the
 * walk starts. A cancelled run returns false.
 */
#include "storage/Export.h"

#include "myVCL/Jconv.h"
#include "myVCL/TextFileCodes.h"
#include "myVCL/Rtf2text.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/richedit/RichEditCore.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Files.h"
#include "storage/Files.h"
#include "storage/HiddenRichEdit.h"
#include "storage/MeDoc.h"

#include <cctype>
#include <cstdlib>

#include <utility>

namespace orrelin {

using namespace win::literals;

namespace {

// A title longer than this goes to the body instead.
constexpr size_t kMaxTitle = 256;

// Control characters and NUL count as blank. The unsigned cast matters where char is signed: the
// lead byte 0x81 would be negative there and pass for a blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// False for empty text. The double-byte blank of code page 932 (81 40) counts as text, because its
// bytes are above 0x20.
bool HasNonBlank(std::string_view text)
{
    for (char c : text) {
        if (!IsBlank(c))
            return true;
    }
    return false;
}

// A blank before every line that begins with the nesting character, so that it is not read back
// as a heading.
std::string ShieldHeadingLikeLines(std::string_view body, char nest)
{
    std::string out;
    out.reserve(body.size() + 8);
    size_t copied = 0;
    for (size_t at = body.find(nest); at != std::string_view::npos; at = body.find(nest, at + 1)) {
        // A line starts at offset 0 or right after CR LF; a lone LF does not count. The same test
        // discards a match on the second byte of a double-byte character. With '.', ".a\r\n.b"
        // becomes " .a\r\n .b".
        if (at == 0 || (at >= 2 && body[at - 1] == '\n' && body[at - 2] == '\r')) {
            out.append(body.substr(copied, at - copied));
            out += ' ';
            copied = at;
        }
    }
    out.append(body.substr(copied));
    return out;
}

// The rich text with each bullet (the control word "\bullet" and the blank that ends it) as
// "・" (81 45) of code page 932: the text converter writes a bullet as "?", which an exported
// text would keep as a question mark.
std::string BulletsAsMiddleDots(std::string_view rtf)
{
    constexpr std::string_view word = "\\bullet";
    std::string out;
    size_t copied = 0;
    for (size_t at = rtf.find(word); at != std::string_view::npos; at = rtf.find(word, at + 1)) {
        // A control word, not a written backslash ("\\") followed by the letters, nor a longer word.
        size_t backslashes = 0;
        // Backslashes pair up from the left, so an even number before this one means it starts a
        // control word, while an odd number means it is itself the second half of a written
        // backslash.
        while (backslashes < at && rtf[at - 1 - backslashes] == '\\')
            ++backslashes;
        size_t end = at + word.size();
        const auto inName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
        if (backslashes % 2 != 0 || (end < rtf.size() && inName(rtf[end])))
            continue;
        // The blank that ends a control word belongs to the word and is not text, so it goes with
        // it. A second blank would be text and stays.
        if (end < rtf.size() && rtf[end] == ' ')
            ++end;
        out.append(rtf.substr(copied, at - copied));
        out += "\\'81\\'45";
        copied = end;
    }
    out.append(rtf.substr(copied));
    return out;
}

// The bullets are replaced before the conversion, since afterwards they could not be told from
// real question marks. The node's own body is left unchanged.
std::string RichText(const T_TreeNode& node)
{
    return RtfToText(BulletsAsMiddleDots(node.Body.Text()));
}

// Untrimmed, unlike ExportBody; PalmDocLines uses it to see whether the start node has any text.
std::string PlainBody(const T_TreeNode& node)
{
    return node.DocType == T_TreeNode::kDocRtf ? RichText(node) : node.Body.Text();
}

// The body without trailing blanks and line ends, heading-like lines shielded when asked.
std::string ExportBody(const T_TreeNode& node, bool shield, char nest)
{
    if (node.DocType == T_TreeNode::kDocRtf) {
        const std::string text = RichText(node);
        return vcl::TrimRight(shield ? ShieldHeadingLikeLines(text, nest) : text);
    }
    // Both arms become a string_view, which may look into the temporary string made by
    // ShieldHeadingLikeLines. That temporary lives until the return value is made, so the call
    // must stay within this one expression.
    return vcl::TrimRight(shield ? ShieldHeadingLikeLines(node.Body.Text(), nest) : std::string_view(node.Body.Text()));
}

// How the lines of an import are read: the heading marks, their depth, the title.
struct HeadingShape {
    std::string nodeMark;
    char nest = 0;  // 0: no nesting character

    // The number of nesting characters after the node mark, or -1 when `line` is no heading.
    int Depth(std::string_view line) const
    {
        // Without a nesting character there is one level: a line with the node mark has depth 1,
        // and an empty node mark matches no line.
        if (nest == 0) {
            if (nodeMark.empty() || !line.starts_with(nodeMark))
                return -1;
            return 1;
        }
        // At least one nesting character must follow the mark. With mark "#" and nesting '.',
        // "#..x" has depth 2 and "#x" is no heading.
        if (!line.starts_with(nodeMark) || line.size() <= nodeMark.size() || line[nodeMark.size()] != nest)
            return -1;
        int depth = 0;
        for (size_t i = nodeMark.size(); i < line.size() && line[i] == nest; ++i)
            ++depth;
        return depth;
    }
    // What follows the node mark and `marks` nesting characters.
    std::string_view After(std::string_view line, int marks) const
    {
        // Passing fewer marks than the line has leaves the surplus in the result: After("...x", 2)
        // with an empty node mark gives ".x".
        size_t skip = nodeMark.size() + (nest ? static_cast<size_t>(marks) : 0);
        // substr throws when its start lies beyond the end, hence the clamp.
        return line.substr(std::min(skip, line.size()));
    }
};

// One node being filled while the lines are walked.
struct OpenNode {
    // The tree owns the node. The lines collected in body reach it when FlushBody runs, which
    // happens as the node leaves the open path.
    T_TreeNode* node;
    int depth;
    std::vector<std::string> body;
};

// Tells the bodies that RtfLines wrote as RTF from plain title lines; RichBody relies on it to
// sort its lines.
bool IsRtfItem(std::string_view line) { return line.starts_with("{\\rtf"); }

// The body of a node read from RTF: its item of RTF, after the plain lines that went to the body
// (a title too long for a heading).
std::string RichBody(const std::vector<std::string>& lines)
{
    std::string plain;
    std::string rtf;
    for (const std::string& line : lines) {
        if (IsRtfItem(line)) {
            // RtfLines puts at most one item of RTF between two headings, so there is nothing to
            // append to.
            rtf = line;
        } else {
            if (!plain.empty())
                plain += "\r\n";
            plain += line;
        }
    }
    if (plain.empty())
        return rtf;
    richedit::TRichEditCore core;
    // The added line end gives the RTF a paragraph of its own after the plain lines.
    core.SetText(plain + "\r\n");
    // An empty selection at the end makes the SFF_SELECTION stream insert there instead of
    // replacing the plain text.
    core.SetSel(core.GetTextLength(), core.GetTextLength());
    core.StreamIn(richedit::SF_RTF | richedit::SFF_SELECTION, rtf);
    return core.StreamOut(richedit::SF_RTF);
}

// Joins the collected lines into the node's body and empties the list. A node without body lines
// keeps its Body as it was.
void FlushBody(OpenNode& open, bool rich)
{
    if (rich) {
        if (!open.body.empty())
            open.node->Body = RichBody(open.body);
        open.body.clear();
        return;
    }
    std::string body;
    for (size_t i = 0; i < open.body.size(); ++i) {
        if (i > 0)
            body += "\r\n";
        body += open.body[i];
    }
    // Trailing blank lines go, leading ones stay, and one line end is put back: the lines "a", "",
    // "" give "a\r\n". A body of blanks alone is not stored.
    body = vcl::TrimRight(body);
    if (HasNonBlank(body))
        open.node->Body = body + "\r\n";
    open.body.clear();
}

// A font size given as text; 9 when it is no number.
int PointsOf(const std::string& text)
{
    char* end = nullptr;
    const long size = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a positive number, so "12pt", "10.5", "0" and the empty text all give
    // 9.
    return text.empty() || *end != '\0' || size <= 0 ? 9 : static_cast<int>(size);
}

// The character format of headings: the node font's face, character set, size, colour and styles.
richedit::CHARFORMAT HeadingFormat(const R_FontDataEx& font)
{
    richedit::CHARFORMAT format;
    // With the full mask, a style the node font lacks is switched off rather than taken over from
    // the text before it.
    format.dwMask = richedit::CFM_ALL;
    format.szFaceName = font.FontName;
    format.bCharSet = static_cast<uint8_t>(font.Charset);
    // Heights are in twips, twenty to the point: "12" gives 240.
    format.yHeight = PointsOf(font.FontSize) * 20;
    // The window-text colour is what the automatic colour shows.
    if (font.FontColor == vcl::clWindowText || font.FontColor == vcl::clDefault || font.FontColor == vcl::clNone)
        format.dwEffects |= richedit::CFE_AUTOCOLOR;
    else
        format.crTextColor = static_cast<richedit::COLORREF>(vcl::ColorToRGB(font.FontColor) & 0xFFFFFF);
    const std::pair<TFontStyle, uint32_t> styles[] = {{TFontStyle::fsBold, richedit::CFE_BOLD},
                                                      {TFontStyle::fsItalic, richedit::CFE_ITALIC},
                                                      {TFontStyle::fsUnderline, richedit::CFE_UNDERLINE},
                                                      {TFontStyle::fsStrikeOut, richedit::CFE_STRIKEOUT}};
    for (const auto& [style, effect] : styles) {
        if (font.FontStyles.Contains(style))
            format.dwEffects |= effect;
    }
    return format;
}

// The nodes from `start` through its subtree; every node of the tree when `start` is its first.
int SubtreeCount(T_TreeNode* start)
{
    if (!start)
        return 0;
    // EachNode makes the same distinction: starting at the first node also takes in the later
    // top-level nodes. The two must agree, or Total would not match the nodes visited.
    if (start == start->Owner()->GetFirstNode())
        return start->Owner()->Count();
    int total = 0;
    // GetNext goes in tree order, so the subtree is one unbroken run that ends at the first node
    // not below start.
    for (vcl::TTreeNode* n = start; n && (n == start || n->HasAsParent(start)); n = n->GetNext())
        ++total;
    return total;
}

} // namespace

// CR LF, a lone CR and a lone LF each end a line. A line end at the very end adds no empty line:
// "a\r\n\r\nb\r\n" gives "a", "", "b", and empty text gives no line. Scanning bytes is enough,
// since no second byte of a code page 932 character is CR or LF.
std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// `code` goes in as the requested code and comes back as the one DecodeText reports. `lossy` may
// be null.
std::string DecodeImportText(std::string_view bytes, uint8_t& code, bool* lossy)
{
    // Read as the plain-text editor reads a file, so that both know alike what a file lost.
    T_DecodedText decoded = DecodeText(bytes, code);
    code = decoded.CharCode;
    if (lossy)
        *lossy = decoded.Lossy;
    return std::move(decoded.Text);
}

// Takes text in code page 932. Codes 0 and 1 leave its encoding as it is, and a code above 6
// raises an exception before any work is done.
std::string EncodeExportText(std::string_view text, uint8_t code, bool lfOnly)
{
    if (code > 6)
        throw vcl::Exception("Unknown");
    std::string sjis;
    // CR has to go before the encoding: afterwards 0x0D can also be half of a UTF-16 unit. Lone
    // CRs are dropped as well.
    if (lfOnly) {
        sjis.reserve(text.size());
        for (char c : text) {
            if (c != '\r')
                sjis += c;
        }
    } else {
        sjis = std::string(text);
    }
    switch (code) {
    case 2:
        return SjisToJis(sjis);
    case 3:
        return SjisToEuc(sjis, false);
    case 4:
    case 5: {
        const bool big = code == 5;
        // The byte order mark comes first, then the units in the same order: U+3042 is written 42
        // 30 for code 4 and 30 42 for code 5.
        std::string out = big ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
        for (char16_t unit : win::SjisToWide(sjis)) {
            const char hi = static_cast<char>(unit >> 8);
            const char lo = static_cast<char>(unit & 0xFF);
            out += big ? hi : lo;
            out += big ? lo : hi;
        }
        return out;
    }
    case 6:
        return win::SjisToUtf8(sjis);
    default:
        return sjis;
    }
}

// Calls `visit` in tree order with a depth counted from 1 at start, and returns false when
// cancelled. A null start has nothing to visit and counts as done.
bool T_Export::EachNode(T_TreeNode* start, const std::function<void(T_TreeNode&, int)>& visit)
{
    if (!start)
        return true;
    const bool wholeTree = start == start->Owner()->GetFirstNode();
    const int startLevel = start->Level();
    for (vcl::TTreeNode* n = start; n; n = n->GetNext()) {
        // In tree order the first node outside the subtree ends it. From the tree's first node the
        // walk goes on through the other top-level nodes.
        if (!wholeTree && n != start && !n->HasAsParent(start))
            break;
        // Asked before the visit, so a node is handled whole or not at all; what earlier visits
        // produced stays with the caller.
        if (CancelRequested())
            return false;
        // If start is at level 2, a child at level 3 gets depth 2.
        visit(*static_cast<T_TreeNode*>(n), n->Level() - startLevel + 1);
        ++Counter;
        Progress();
    }
    return true;
}

// Appends to `lines` and does not clear it, which lets PalmDocLines call it once per child.
bool T_Export::ExportLines(T_TreeNode* start, std::vector<std::string>& lines)
{
    const char nest = Options.NestMark.empty() ? 0 : Options.NestMark.front();
    // Shielding is needed just when the nesting character alone makes a heading; with a node mark,
    // a body line starting with that character is not read as one.
    const bool shield = Options.NodeMark.empty() && nest != 0;
    return EachNode(start, [&](T_TreeNode& node, int depth) {
        const std::string marks = HeadingMarks(depth);
        if (Options.TitleRet) {
            lines.push_back(marks);
            lines.push_back(node.Text());
        } else {
            lines.push_back(marks + node.Text());
        }
        // One item even when the body has many lines or none. The empty item after it separates
        // the nodes.
        lines.push_back(ExportBody(node, shield, nest));
        lines.emplace_back();
    });
}

// The counterpart of HeadingShape::Depth: mark "#", nesting "." and depth 3 give "#...". Just the
// first character of NestMark counts, and without one the depth is not written.
std::string T_Export::HeadingMarks(int depth) const
{
    std::string marks = Options.NodeMark;
    if (!Options.NestMark.empty())
        marks.append(static_cast<size_t>(depth), Options.NestMark.front());
    return marks;
}

bool T_Export::ExportRtf(T_TreeNode* start, std::string& rtf)
{
    const T_FontData font = RichFont ? *RichFont : T_FontData{};
    T_HiddenRichEdit doc(font.FontName, font.FontSize, font.FontCharset);
    const char nest = Options.NestMark.empty() ? 0 : Options.NestMark.front();
    const bool shield = Options.NodeMark.empty() && nest != 0;
    const richedit::CHARFORMAT heading = HeadingFormat(Options.NodeFont);
    const bool done = EachNode(start, [&](T_TreeNode& node, int depth) {
        // Nodes after the first open with a line end, which sets their heading apart from the body
        // before.
        std::string text = &node == start ? std::string() : std::string("\r\n");
        text += HeadingMarks(depth);
        if (Options.TitleRet)
            text += "\r\n";
        text += node.Text();
        text += "\r\n";
        // The order counts: the caret goes to the end, the heading format is set for that spot,
        // and then the text is inserted with it.
        doc.CaretToEnd();
        doc.SetInsertionFormat(heading);
        doc.InsertText(text);
        // Taken between heading and body, so that ShieldLines starts at the body and leaves the
        // heading's own marks alone.
        const int body = doc.End();
        if (node.DocType == T_TreeNode::kDocRtf) {
            doc.InsertRtf(node.Body.Text());
        } else {
            // Without this the plain body would take on the heading format set above.
            doc.ResetCharFormat();
            doc.InsertText(vcl::Trim(node.Body.Text()));
        }
        if (shield)
            doc.ShieldLines(body, nest);
        doc.TrimEnd(false);
        doc.PutAsideWhenLong();
    });
    if (!done)
        return false;
    Counter = Total;
    Progress();
    // Negative counts signal stages instead of nodes: -1 just before doc.Finish() runs, -2 after
    // it has returned.
    if (OnProgress)
        OnProgress(-1, Total);
    rtf = doc.Finish();
    if (OnProgress)
        OnProgress(-2, Total);
    return true;
}

bool T_Export::PalmDocLines(T_TreeNode* start, std::vector<std::string>& lines)
{
    // ExportLines and HeadingMarks read these options, so they are set first. Headings become
    // single lines such as ".title", the form Import expects from a PalmDoc file, and shielding is
    // thereby on.
    Options.TitleRet = false;
    Options.NestMark = ".";
    Options.NodeMark.clear();
    if (start) {
        // A start node without text of its own is no chapter: its children are the top level.
        if (HasNonBlank(PlainBody(*start))) {
            if (!ExportLines(start, lines))
                return false;
        } else {
            // Each child is the start of its own walk, so its depth is 1 and its heading has a
            // single dot.
            for (vcl::TTreeNode* child = start->GetFirstChild(); child; child = child->GetNextSibling()) {
                if (!ExportLines(static_cast<T_TreeNode*>(child), lines))
                    return false;
            }
        }
    }
    // The index counts lines of the text, and a body is one item of several lines.
    std::vector<std::string> textLines;
    textLines.reserve(lines.size() * 2);
    for (std::string& item : lines) {
        // Empty items must take this branch: SplitTextLines gives no line for empty text, so the
        // separating blank lines would be lost.
        if (item.find_first_of("\r\n") == std::string::npos) {
            textLines.push_back(std::move(item));
        } else {
            for (std::string& line : SplitTextLines(item))
                textLines.push_back(std::move(line));
        }
    }
    T_MeDoc::WritePdbIndex(textLines, '.', "");
    lines = std::move(textLines);
    return true;
}

bool T_Export::Export(const R_Export& options, T_TreeNode* start)
{
    // A copy, because PalmDocLines overwrites the marks in it.
    Options = options;
    Counter = 0;
    Total = SubtreeCount(start);
    if (Options.Format == 2) {
        std::string rtf;
        if (!ExportRtf(start, rtf))
            return false;
        // The file is not touched until the walk has finished, so a cancelled export writes
        // nothing. Commit comes last, after the whole content is written.
        win::FileReplacement file(Options.FileName);
        file.Sink().ExpectSize(rtf.size());
        file.Sink().Write(rtf);
        file.Commit();
        return true;
    }
    std::vector<std::string> lines;
    if (Options.Format == 1) {
        if (!PalmDocLines(start, lines))
            return false;
    } else if (!ExportLines(start, lines)) {
        return false;
    }
    size_t length = 0;
    // Two more bytes per item for the CR LF added below.
    for (const std::string& line : lines)
        length += line.size() + 2;
    std::string text;
    text.reserve(length);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    // The strings are copied into `text` by now; dropping them first keeps them from sitting in
    // memory beside the encoded copy.
    lines = {};
    std::string bytes;
    if (Options.Format == 1) {
        // The database gets the last part of the path as its name: "/tmp/a.pdb" gives "a.pdb".
        const size_t slash = Options.FileName.find_last_of('/');
        bytes = T_MeDoc::SaveToPdb(slash == std::string::npos ? Options.FileName : Options.FileName.substr(slash + 1), text);
    } else if (Options.SaveFileCode <= 1 && Options.LineBreak != 1) {
        bytes = std::move(text);  // Shift_JIS with CR LF: the text as it stands
    } else {
        // An unknown code raises here, before the file is opened.
        bytes = EncodeExportText(text, Options.SaveFileCode, Options.LineBreak == 1);
    }
    win::FileReplacement file(Options.FileName);
    file.Sink().ExpectSize(bytes.size());
    file.Sink().Write(bytes);
    file.Commit();
    return true;
}

// Takes the lines by value because it may insert a root line and extra nesting characters. The
// bodies must match richBodies_: items of RTF when it is set, plain lines otherwise.
bool T_Export::ImportLines(std::vector<std::string> lines, vcl::TTreeNodes& tree)
{
    const std::string kRoot = "ルート"_sj;
    HeadingShape shape{Options.NodeMark, Options.NestMark.empty() ? '\0' : Options.NestMark.front()};
    // With both marks empty, Depth would reject even the root line inserted below. A mark of one
    // NUL lets that line count as a heading while ordinary text stays body.
    if (shape.nodeMark.empty() && shape.nest == 0) {
        // Nothing marks a heading: the whole text is one body.
        shape.nodeMark = std::string(1, '\0');
    }
    const std::string firstMarks = shape.nodeMark + (shape.nest ? std::string(1, shape.nest) : std::string());

    // A text that does not begin with a heading gets a root heading, and every heading moves
    // one level down below it.
    if (lines.empty() || shape.Depth(lines.front()) < 0) {
        // The extra character goes right after the node mark, turning "#.a" into "#..a". Without a
        // nesting character the depth stays 1, and the headings become siblings of the root.
        if (shape.nest) {
            for (std::string& line : lines) {
                if (shape.Depth(line) >= 0)
                    line.insert(shape.nodeMark.size(), 1, shape.nest);
            }
        }
        lines.insert(lines.begin(), firstMarks + kRoot);
    }

    std::vector<OpenNode> open;  // the path from a top-level node to the node being filled
    T_TreeNode* syntheticRoot = nullptr;
    bool titleSeen = false;
    bool first = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int depth = shape.Depth(line);
        if (depth < 0) {
            if (!open.empty())
                open.back().body.push_back(line);
        } else {
            std::string_view rest = shape.After(line, depth);
            std::string title;
            int nodeDepth = depth;
            if (HasNonBlank(rest) || titleSeen) {
                titleSeen = titleSeen || HasNonBlank(rest);
            } else {
                // Marks alone before any titled heading: the title is on the next line.
                if (i + 1 >= lines.size())
                    break;
                // A next line that is too long is not consumed; it becomes the first body line of
                // a node with an empty title.
                if (vcl::Trim(lines[i + 1]).size() <= kMaxTitle) {
                    rest = lines[i + 1];
                    ++i;
                }
            }
            // Below a node of depth 1, "...x" gets depth 2 and the title ".x".
            if (!first && !open.empty() && depth > open.back().depth + 1) {
                // Too deep: one below the parent, the surplus marks stay in the title.
                nodeDepth = open.back().depth + 1;
                rest = shape.After(line, nodeDepth);
            }
            title = vcl::Trim(rest);
            // The limit is in bytes, so it allows 128 double-byte characters. A longer title
            // leaves the node untitled and becomes the first line of its body.
            const bool titleToBody = title.size() > kMaxTitle;

            T_TreeNode* parent = nullptr;
            if (first) {
                if (title != kRoot) {
                    syntheticRoot = static_cast<T_TreeNode*>(tree.AddChild(nullptr, kRoot));
                    if (richBodies_)
                        syntheticRoot->DocType = T_TreeNode::kDocRtf;
                    // One less than the first heading's depth, so that heading becomes its child.
                    open.push_back({syntheticRoot, depth - 1, {}});
                    parent = syntheticRoot;
                }
                first = false;
            } else {
                // Closes nodes at the same depth or deeper; no later line can belong to them. The
                // added root stays open: if the first heading has depth 2, the root has 1, and a
                // later heading of depth 1 still goes below it.
                while (!open.empty() && open.back().depth >= nodeDepth && open.back().node != syntheticRoot) {
                    FlushBody(open.back(), richBodies_);
                    open.pop_back();
                }
                parent = open.empty() ? nullptr : open.back().node;
            }
            auto* node = static_cast<T_TreeNode*>(tree.AddChild(parent, titleToBody ? std::string() : title));
            if (richBodies_)
                node->DocType = T_TreeNode::kDocRtf;
            open.push_back({node, nodeDepth, {}});
            if (titleToBody)
                open.back().body.push_back(std::move(title));
            ++Counter;
            Progress();
        }
        if (CancelRequested()) {
            // Nodes added so far stay in the tree, so they are given the text read up to here.
            while (!open.empty()) {
                FlushBody(open.back(), richBodies_);
                open.pop_back();
            }
            return false;
        }
    }
    while (!open.empty()) {
        FlushBody(open.back(), richBodies_);
        open.pop_back();
    }
    return true;
}

// Heading paragraphs become plain lines with their marks, and the text between them becomes one
// item of RTF, ready for ImportLines.
bool T_Export::RtfLines(std::string_view rtf, std::vector<std::string>& lines)
{
    const T_FontData font = RichFont ? *RichFont : T_FontData{};
    richedit::TCharAttrs base = richedit::DefaultCharAttrs();
    base.face = font.FontName;
    base.height = font.FontSize * 20;
    base.charset = font.FontCharset;
    const richedit::TRichText doc = richedit::ReadRtf(rtf, base);
    // Here richBodies_ is left as it was, false, so ImportLines builds plain nodes.
    if (Options.NodeType == TNodeType::eNODE_TXT) {
        lines = SplitTextLines(doc.Text());
        return true;
    }
    Options.NodeType = TNodeType::eNODE_RTF;
    // Must be set before ImportLines runs: it makes the nodes rich and sends their bodies through
    // RichBody.
    richBodies_ = true;

    const HeadingShape shape{Options.NodeMark, Options.NestMark.empty() ? '\0' : Options.NestMark.front()};
    // The RTF of [from, to) without blanks at either end; nothing when only blanks are there.
    const auto addBody = [&](int from, int to) {
        const std::string text = doc.Text(from, to);
        size_t begin = 0;
        size_t end = text.size();
        while (begin < end && IsBlank(text[begin]))
            ++begin;
        while (end > begin && IsBlank(text[end - 1]))
            --end;
        // Offsets in `text` are also offsets from `from`: for " ab " at 10 to 14, the range 11 to
        // 13 is written.
        if (begin < end)
            lines.push_back(richedit::WriteRtf(doc, from + static_cast<int>(begin), from + static_cast<int>(end)));
    };
    int bodyStart = 0;
    bool titleSeen = false;
    const size_t count = doc.ParagraphCount();
    for (size_t i = 0; i < count; ++i) {
        if (CancelRequested())
            return false;
        const std::string& line = doc.Paragraph(i).text;
        const int depth = shape.Depth(line);
        if (depth < 0)
            continue;
        if (i > 0)
            addBody(bodyStart, doc.ParagraphStart(i));
        lines.push_back(line);
        const bool titled = HasNonBlank(shape.After(line, depth));
        // Marks alone before any titled heading: the next line is the title, as in a text file.
        if (!titled && !titleSeen && i + 1 < count && vcl::Trim(doc.Paragraph(i + 1).text).size() <= kMaxTitle) {
            // Consumed here so that the title stays a plain line; left in the body, it would reach
            // ImportLines inside the RTF.
            ++i;
            lines.push_back(doc.Paragraph(i).text);
        }
        titleSeen = titleSeen || titled;
        // After a heading in the last paragraph this is the document's end, and the final addBody
        // adds nothing.
        bodyStart = i + 1 < count ? doc.ParagraphStart(i + 1) : doc.Length();
    }
    // The body of the last heading, or the whole document when there is none.
    addBody(bodyStart, doc.Length());
    return true;
}

bool T_Export::Import(const R_Export& options, vcl::TTreeNodes& tree)
{
    Options = options;
    Counter = 0;
    Total = 0;
    const std::string bytes = win::ReadFileBytes(Options.FileName);
    if (T_MeDoc::IsPalmDoc(bytes)) {
        Options.NodeMark.clear();
        Options.NestMark = ".";
        std::vector<std::string> lines = SplitTextLines(T_MeDoc::LoadFromPdb(bytes));
        T_MeDoc::ReadPdbIndex(lines, '.', "");
        // The index knows one level; below a root of the file's own every heading goes one down.
        if (lines.size() >= 2 && lines.front() == ".ルート"_sj) {
            // Starts at 1 so the root keeps its single dot while ".a" becomes "..a" below it.
            for (size_t i = 1; i < lines.size(); ++i) {
                if (lines[i].starts_with('.'))
                    lines[i].insert(0, 1, '.');
            }
        }
        return ImportLines(std::move(lines), tree);
    }
    richBodies_ = false;
    // The prefix is 11 bytes long, so at least one more byte must follow. Anything without this
    // exact start is read as plain text.
    if (bytes.size() > 11 && bytes.starts_with("{\\rtf1\\ansi")) {
        std::vector<std::string> lines;
        if (!RtfLines(bytes, lines))
            return false;
        return ImportLines(std::move(lines), tree);
    }
    // The plain-text path is the one that sets Lossy and may change OpenFileCode to the code
    // found.
    const std::string text = DecodeImportText(bytes, Options.OpenFileCode, &Lossy);
    return ImportLines(SplitTextLines(text), tree);
}

} // namespace orrelin

namespace orrelin {

// The font is passed on by address and must outlive the run. False means the export was cancelled.
bool T_NoteFile::ExportNodes(const R_Export& options, T_TreeNode* node, const T_FontData& richFont)
{
    T_Export run;
    run.RichFont = &richFont;
    run.OnProgress = OnImportEvent;
    run.CancelToken = CancelToken;
    return run.Export(R_Export(options), node);
}

bool T_NoteFile::ImportNodes(const R_Export& options, vcl::TTreeNodes& tree, bool* lossy)
{
    T_Export run;
    run.RichFont = &RichFont;
    run.OnProgress = OnImportEvent;
    run.CancelToken = CancelToken;
    const bool done = run.Import(R_Export(options), tree);
    // Filled in after a cancelled import too; it is false unless the plain-text path found a loss.
    if (lossy)
        *lossy = run.Lossy;
    // Also reached after a cancelled import, which may already have added nodes, but not when
    // Import throws.
    Version = kNoteFileVersion;
    return done;
}

} // namespace orrelin
