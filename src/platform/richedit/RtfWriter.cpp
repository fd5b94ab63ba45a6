/*
 * Turns ranges of rich texts into one RTF string in two passes. The first pass visits the runs to
 * number their fonts and colours, because the tables stand before the text; the second writes
 * paragraphs and runs, putting out a control word only where its value differs from what is in
 * force. The passes meet in per-document maps from format number to table number, and the writer
 * remembers the last state written and whether a control word still needs a space after it. The
 * free functions at the end wrap this writer or do smaller jobs on text and line ends.
 */
#include "platform/richedit/RtfWriter.h"

#include "platform/richedit/CodePages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <map>
#include <tuple>
#include <vector>

namespace richedit {
namespace {

constexpr char kHex[] = "0123456789abcdef";
// The styles compared bit by bit in CharFormat. A style added here also needs a case in the switch
// there and a place in the mask kept in written_, or its change is never written or is written
// again for each run.
constexpr uint32_t kStyleEffects[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT, CFE_PROTECTED};

// The byte is unsigned so that the shift gives an index from 0 to 15; 0x82 comes out as \'82.
void AppendEscaped(std::string& out, unsigned char b)
{
    const char escaped[4] = {'\\', '\'', kHex[b >> 4], kHex[b & 0x0F]};
    out.append(escaped, 4);
}

// One character of code page 932 as RTF text. `needSpace` tells that the output ends in a control
// word, which a plain character must be set off from by a space; it is kept up to date. Both
// bytes of a double-byte character are escaped: a reader that takes the escaped lead byte as a
// character of its own would read a trail byte 0x5C, 0x7B or 0x7D written as \\, \{ or \} as a
// backslash or a brace.
void AppendRtfChar(std::string& out, std::string_view ch, bool& needSpace)
{
    if (ch.empty())
        return;
    const auto escaped = [&out, &needSpace](char c) {
        AppendEscaped(out, static_cast<unsigned char>(c));
        needSpace = false;
    };
    if (ch.size() == 2) {
        const auto lead = static_cast<unsigned char>(ch[0]);
        const auto trail = static_cast<unsigned char>(ch[1]);
        // The backslash of an escape ends a control word by itself, so no space is put before the
        // pair even when needSpace is set.
        const char pair[8] = {'\\', '\'', kHex[lead >> 4], kHex[lead & 0x0F], '\\', '\'', kHex[trail >> 4], kHex[trail & 0x0F]};
        out.append(pair, 8);
        needSpace = false;
        return;
    }
    const char c = ch[0];
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t') {
        out += "\\tab";
        needSpace = true;
    } else if (b < 0x20 || b >= 0x80) {
        escaped(c);
    } else if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += c;
        needSpace = false;
    } else {
        // A reader swallows one space after a control word. Without it "5" after \fs20 would read
        // as \fs205, and a text that itself begins with a space would lose it; such a text gets
        // two.
        if (needSpace)
            out += ' ';
        needSpace = false;
        out += c;
    }
}

class Writer {
public:
    // Byte positions, `to` not included. The document is only pointed to and must stay unchanged
    // until Run returns.
    struct Range {
        const TRichText* doc;
        int from;
        int to;
    };

    explicit Writer(std::vector<Range> ranges) : ranges_(std::move(ranges)) {}

    // Good for one call only: it moves the output away and leaves tables and state filled.
    std::string Run()
    {
        size_t length = 0;
        for (const Range& range : ranges_) {
            // Register writes into the maps of the current document, so the document is chosen
            // before its runs are visited.
            Use(*range.doc);
            range.doc->ForEachRun(range.from, range.to, [this](size_t, int, int, int format) { Register(format); });
            length += static_cast<size_t>(range.to > range.from ? range.to - range.from : 0);
        }
        // Double-byte text takes four bytes a byte; the rest less.
        out_.reserve(length * 4 + 256);
        // All runs of all ranges are registered by now; a font or colour met later would have a
        // number but no entry in the tables.
        Header();
        for (const Range& range : ranges_) {
            Use(*range.doc);
            range.doc->ForEachRun(range.from, range.to,
                                  [this](size_t para, int pf, int pt, int format) { Part(para, pf, pt, format); });
        }
        out_ += '}';
        return std::move(out_);
    }

private:
    // The character state the reader is in. The defaults are the state after \plain: colour 0 and
    // no effects need no words, while -1 equals no font number, so the first run after \plain
    // names its font, and likewise its size.
    struct Written {
        int font = -1;
        int halfPoints = -1;
        int color = 0;
        uint32_t effects = 0;
    };

    // The document whose runs follow; its format numbers map to the tables through its own maps.
    void Use(const TRichText& doc)
    {
        if (&doc == current_)
            return;
        current_ = &doc;
        // Paragraph numbers start again in another document. Without the reset, paragraph 0
        // following paragraph 0 of the document before would be taken as its continuation and get
        // no \par.
        paragraph_ = kNone;
        // A map keeps its elements in place as it grows, so the pointers taken below stay valid
        // when further documents are added. On a second visit the resize changes nothing and the
        // registered numbers remain.
        Maps& maps = maps_[&doc];
        maps.fontOf.resize(doc.CharFormatCount(), -1);
        maps.colorOf.resize(doc.CharFormatCount(), -1);
        fontOf_ = &maps.fontOf;
        colorOf_ = &maps.colorOf;
    }

    void Register(int format)
    {
        const size_t id = static_cast<size_t>(format);
        // Font and colour are set together, so a font number of 0 or more tells that the whole
        // format is done.
        if ((*fontOf_)[id] >= 0)
            return;
        const TCharAttrs& attrs = current_->CharAttrs(format);
        // Size, colour and style are not part of the key: two formats with the same face,
        // character set and pitch but different heights share one font entry.
        const auto key = std::make_tuple(attrs.face, static_cast<int>(attrs.charset), static_cast<int>(attrs.pitchAndFamily));
        const auto [it, inserted] = fonts_.try_emplace(key, static_cast<int>(fontOrder_.size()));
        if (inserted)
            fontOrder_.push_back(&attrs);
        (*fontOf_)[id] = it->second;
        if (attrs.effects & CFE_AUTOCOLOR) {
            (*colorOf_)[id] = 0;
        } else {
            // Explicit colours count from 1, since entry 0 is the empty one for the automatic
            // colour.
            const auto [c, added] = colors_.try_emplace(attrs.color, static_cast<int>(colorOrder_.size()) + 1);
            if (added)
                colorOrder_.push_back(attrs.color);
            (*colorOf_)[id] = c->second;
        }
    }

    void Header()
    {
        out_ += "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl";
        for (size_t i = 0; i < fontOrder_.size(); ++i) {
            const TCharAttrs& font = *fontOrder_[i];
            out_ += "{\\f";
            out_ += std::to_string(i);
            static constexpr const char* kFamilies[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern", "\\fscript", "\\fdecor"};
            // The upper four bits choose the family and the lowest two the pitch: 0x12 gives
            // \froman and \fprq2. Families from 6 up fall back to \fnil, and a pitch of 0 is not
            // written.
            const int family = font.pitchAndFamily >> 4;
            out_ += family < 6 ? kFamilies[family] : "\\fnil";
            if (const int pitch = font.pitchAndFamily & 0x03)
                Word("fprq", pitch);
            Word("fcharset", font.charset);
            needSpace_ = true;
            const bool unicode = !HoldsCodePage932(font.charset);
            const std::string& face = font.face;
            for (size_t k = 0; k < face.size();) {
                const auto b = static_cast<unsigned char>(face[k]);
                const size_t n = win::CharLengthAt(face, k);
                const std::string_view ch = std::string_view(face).substr(k, n);
                k += n;
                // A semicolon ends the name in a font table, so one within the name is left out.
                if (b == ';')
                    continue;
                if (unicode && b >= 0x80)
                    Unicode(ch, "?");
                else
                    Char(ch);
            }
            out_ += ";}";
            needSpace_ = false;
        }
        out_ += "}\r\n";
        if (!colorOrder_.empty()) {
            // The lone semicolon is entry 0, without a colour.
            out_ += "{\\colortbl ;";
            for (COLORREF color : colorOrder_) {
                // Red is in the lowest byte of a COLORREF: 0x000000FF gives \red255\green0\blue0.
                Word("red", static_cast<int>(color & 0xFF));
                Word("green", static_cast<int>(color >> 8 & 0xFF));
                Word("blue", static_cast<int>(color >> 16 & 0xFF));
                out_ += ';';
            }
            out_ += "}\r\n";
            needSpace_ = false;
        }
    }

    void Part(size_t para, int pf, int pt, int format)
    {
        if (para != paragraph_) {
            // The break is written before each new paragraph except the first, which is why none
            // follows the last.
            if (started_) {
                out_ += "\\par\r\n";
                needSpace_ = false;
            }
            started_ = true;
            paragraph_ = para;
            const TParaAttrs& attrs = current_->ParaAttrs(current_->Paragraph(para).format);
            // Formats are compared by content, also across documents. When they are equal no
            // \plain is written, so written_ stays true across the \par and the next run names
            // only what changes.
            if (!paraWritten_ || attrs != *paraWritten_)
                ParagraphFormat(attrs);
            paraWritten_ = &attrs;
        }
        // Comes after the paragraph format, whose \plain would undo it.
        CharFormat(format);
        const std::string& text = current_->Paragraph(para).text;
        const TCharAttrs& attrs = current_->CharAttrs(format);
        // In a run with this effect a question mark stands for a bullet and is written as \bullet.
        const bool bullets = (attrs.effects & kBulletGlyph) != 0;
        // A font whose character set is not code page 932 would read escaped bytes in another
        // code page: such text goes as \u with its code page 932 bytes as the fallback.
        const bool unicode = !HoldsCodePage932(attrs.charset);
        for (int i = pf; i < pt;) {
            const char c = text[static_cast<size_t>(i)];
            const auto b = static_cast<unsigned char>(c);
            if (bullets && c == '?') {
                out_ += "\\bullet";
                needSpace_ = true;
                ++i;
            } else if (!unicode && IsPlainChar(b)) {
                // A stretch of characters that stand as they are, in one go.
                int j = i + 1;
                // The stretch also stops at a question mark that means a bullet, which the outer
                // loop then handles.
                while (j < pt && IsPlainChar(static_cast<unsigned char>(text[static_cast<size_t>(j)])) &&
                       !(bullets && text[static_cast<size_t>(j)] == '?'))
                    ++j;
                if (needSpace_)
                    out_ += ' ';
                needSpace_ = false;
                out_.append(text, static_cast<size_t>(i), static_cast<size_t>(j - i));
                i = j;
            } else if (!unicode && win::IsDBCSLeadByte(b) && i + 1 < pt) {
                // Double-byte characters in a row, escaped through a buffer.
                char buffer[512];
                // Eight output bytes a character make 64 characters a buffer; a longer stretch
                // goes round the outer loop again.
                size_t n = 0;
                int j = i;
                while (j + 1 < pt && n + 8 <= sizeof buffer && win::IsDBCSLeadByte(static_cast<unsigned char>(text[static_cast<size_t>(j)]))) {
                    for (int k = 0; k < 2; ++k) {
                        const auto byte = static_cast<unsigned char>(text[static_cast<size_t>(j + k)]);
                        buffer[n++] = '\\';
                        buffer[n++] = '\'';
                        buffer[n++] = kHex[byte >> 4];
                        buffer[n++] = kHex[byte & 0x0F];
                    }
                    j += 2;
                }
                out_.append(buffer, n);
                needSpace_ = false;
                i = j;
            } else {
                // A lead byte at the very end of the run has no partner within it and is taken as
                // a single byte.
                const int n = win::IsDBCSLeadByte(b) && i + 1 < pt ? 2 : 1;
                const std::string_view ch = std::string_view(text).substr(static_cast<size_t>(i), static_cast<size_t>(n));
                if (unicode && b >= 0x80)
                    Unicode(ch, ch);
                else
                    Char(ch);
                i += n;
            }
        }
    }

    static bool IsPlainChar(unsigned char b) noexcept { return b >= 0x20 && b < 0x80 && b != '\\' && b != '{' && b != '}'; }

    static bool HoldsCodePage932(uint8_t charset) noexcept
    {
        return CodePageOfCharset(charset, kCodePage932) == kCodePage932;
    }

    // One character of code page 932 as \uN followed by `fallback`, each byte of which \uc
    // counts.
    void Unicode(std::string_view sjis, std::string_view fallback)
    {
        const unsigned code = sjis.size() == 2 ? static_cast<unsigned char>(sjis[0]) << 8 | static_cast<unsigned char>(sjis[1])
                                               : static_cast<unsigned char>(sjis[0]);
        const int unit = win::DecodeSjisChar(code);
        const int skip = static_cast<int>(fallback.size());
        if (skip != uc_) {
            Word("uc", skip);
            uc_ = skip;
        }
        Word("u", unit > 32767 ? unit - 65536 : unit);
        Char(fallback);
    }

    void ParagraphFormat(const TParaAttrs& p)
    {
        out_ += "\\pard";
        needSpace_ = true;
        if (p.numbering == PFN_BULLET) {
            // The \* lets a reader that does not know the group skip it. The group ends in a
            // brace, so no space is owed.
            out_ += "{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}";
            needSpace_ = false;
        }
        if (p.alignment == PFA_CENTER)
            Word("qc");
        else if (p.alignment == PFA_RIGHT)
            Word("qr");
        // Here startIndent places the first line and offset the others relative to it, while RTF
        // counts the first line from \li. An indent of 200 with an offset of 300 gives
        // \fi-300\li500. The wide type keeps the negation and the sum from overflowing.
        const long long fi = -static_cast<long long>(p.offset);
        const long long li = static_cast<long long>(p.startIndent) + p.offset;
        if (fi != 0)
            Word("fi", fi);
        if (li != 0)
            Word("li", li);
        if (p.rightIndent != 0)
            Word("ri", p.rightIndent);
        for (int tab : p.tabs)
            Word("tx", tab);
        Word("plain");
        // \plain has put the reader back to its defaults, so the next CharFormat must write the
        // full format.
        written_ = Written{};
    }

    void CharFormat(int format)
    {
        const TCharAttrs& attrs = current_->CharAttrs(format);
        const int font = (*fontOf_)[static_cast<size_t>(format)];
        // Twips to half points, rounded: 210 gives 21, which is 10.5 points, and 195 gives 20.
        const int halfPoints = (attrs.height + 5) / 10;
        const int color = (*colorOf_)[static_cast<size_t>(format)];
        if (font != written_.font)
            Word("f", font);
        if (halfPoints != written_.halfPoints)
            Word("fs", halfPoints);
        if (color != written_.color)
            Word("cf", color);
        for (uint32_t bit : kStyleEffects) {
            const bool want = (attrs.effects & bit) != 0;
            if (want == ((written_.effects & bit) != 0))
                continue;
            switch (bit) {
            case CFE_BOLD: want ? Word("b") : Word("b", 0); break;
            case CFE_ITALIC: want ? Word("i") : Word("i", 0); break;
            case CFE_UNDERLINE: want ? Word("ul") : Word("ulnone"); break;
            case CFE_STRIKEOUT: want ? Word("strike") : Word("strike", 0); break;
            case CFE_PROTECTED: want ? Word("protect") : Word("protect", 0); break;
            default: break;
            }
        }
        written_ = Written{font, halfPoints, color, attrs.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED)};
    }

    void Word(const char* name)
    {
        out_ += '\\';
        out_ += name;
        // The space is only noted, not written, because a following backslash or brace needs none.
        needSpace_ = true;
    }

    void Word(const char* name, long long value)
    {
        out_ += '\\';
        out_ += name;
        out_ += std::to_string(value);
        needSpace_ = true;
    }

    void Char(std::string_view ch) { AppendRtfChar(out_, ch, needSpace_); }

    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Both are indexed by the document's own format number and hold a table number, -1 for a
    // format not yet met.
    struct Maps {
        std::vector<int> fontOf;
        std::vector<int> colorOf;
    };

    const std::vector<Range> ranges_;
    std::string out_;
    bool needSpace_ = false;

    const TRichText* current_ = nullptr;
    std::map<const TRichText*, Maps> maps_;
    std::vector<int>* fontOf_ = nullptr;
    std::vector<int>* colorOf_ = nullptr;
    // The map finds a font by content; fontOrder_ keeps the order of first use, which is the
    // numbering.
    std::map<std::tuple<std::string, int, int>, int> fonts_;
    std::vector<const TCharAttrs*> fontOrder_;
    std::map<COLORREF, int> colors_;
    std::vector<COLORREF> colorOrder_;

    int uc_ = 1;
    size_t paragraph_ = kNone;
    bool started_ = false;
    const TParaAttrs* paraWritten_ = nullptr;
    Written written_;
};

} // namespace

std::string WriteRtf(const TRichText& doc) { return WriteRtf(doc, 0, doc.Length()); }

std::string WriteRtf(const TRichText& doc, int from, int to)
{
    return Writer({{&doc, from, to}}).Run();
}

std::string WriteRtf(const std::vector<TRtfSegment>& segments)
{
    std::vector<Writer::Range> ranges;
    ranges.reserve(segments.size());
    for (const TRtfSegment& s : segments) {
        // The range ends after the text of the last paragraph, without its break; the writer puts
        // the \par between segments itself. `doc` must be set and both paragraph numbers valid.
        const int from = s.doc->ParagraphStart(s.first);
        ranges.push_back({s.doc, from, s.doc->ParagraphStart(s.last) + static_cast<int>(s.doc->Paragraph(s.last).text.size())});
    }
    return Writer(std::move(ranges)).Run();
}

std::string EscapeRtfText(std::string_view sjis)
{
    std::string out;
    out.reserve(sjis.size() * 2);
    // Starts as if nothing were owed: a caller whose own output ends in a control word adds the
    // space itself.
    bool needSpace = false;
    for (size_t i = 0; i < sjis.size();) {
        const size_t n = win::CharLengthAt(sjis, i);
        AppendRtfChar(out, sjis.substr(i, n), needSpace);
        i += n;
    }
    if (needSpace)
        out += ' ';  // whatever the caller appends stays apart from a closing \tab
    return out;
}

std::string RtfBodyLines(std::string_view rtf, bool cutLineEnds)
{
    std::string out;
    out.reserve(rtf.size() + 2);
    size_t i = 0;
    while (i < rtf.size()) {
        const size_t start = i;
        while (i < rtf.size() && rtf[i] != '\r' && rtf[i] != '\n')
            ++i;
        std::string_view line = rtf.substr(start, i - start);
        if (cutLineEnds) {
            // The cast keeps bytes from 0x80 up, negative in a signed char, from counting as
            // blanks.
            while (!line.empty() && static_cast<unsigned char>(line.back()) <= 0x20)
                line.remove_suffix(1);
        }
        out += line;
        out += "\r\n";
        // CR LF, a lone CR and a lone LF each end one line, but LF CR ends two. A last line
        // without an end still gets one, and an empty input gives an empty result.
        if (i < rtf.size() && rtf[i] == '\r')
            ++i;
        if (i < rtf.size() && rtf[i] == '\n')
            ++i;
    }
    return out;
}

int TrailingBlankStart(const TRichText& doc)
{
    for (size_t p = doc.ParagraphCount(); p-- > 0;) {
        const std::string& text = doc.Paragraph(p).text;
        // Only the test trims. For the paragraphs "ab ", "" and " " the result is 3, so the blank
        // after "ab" still counts as text.
        if (!vcl::TrimRight(text).empty())
            return doc.ParagraphStart(p) + static_cast<int>(text.size());
    }
    return 0;
}

} // namespace richedit
