// Colouring a rich-text editor with a colour format.
#include "editors/ColorFmt.h"

#include "editors/LinkFinder.h"
#include "editors/RichEditEx.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>

namespace orrelin {

namespace {

using richedit::CHARFORMAT;

// Finds the parts of a text that a colour format colours and applies the fonts to a rich-text
// editor. ApplyColorFmt takes the editor's text and selection, ColorFmtRanges limits the range to
// the text, and Scanner walks it once from left to right. At each position the matchers are tried
// in a fixed order and the first hit takes its whole stretch, so ranges never overlap. Text is
// code page 932, so the walk steps over double-byte characters whole.
bool IsWordByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsLetterOrUnderscore(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsUrlByte(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    return std::string_view("%&-./:;=?[]_~@").find(c) != std::string_view::npos;
}

// `pos` must not lie beyond the end of `text`, or the unsigned subtraction wraps round.
bool StartsWith(std::string_view text, size_t pos, std::string_view what)
{
    return text.size() - pos >= what.size() && text.compare(pos, what.size(), what) == 0;
}

// `word` at `pos` ignoring the case of ASCII letters; a double-byte character compares exactly.
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word)
{
    if (text.size() - pos < word.size())
        return false;
    for (size_t i = 0; i < word.size();) {
        // A trail byte can have the value of an ASCII letter. Folding it would make two different
        // characters equal, for example those with the trail bytes 0x41 and 0x61.
        const size_t n = win::CharLengthAt(word, i);
        if (n == 2) {
            if (text.compare(pos + i, 2, word.substr(i, 2)) != 0)
                return false;
        } else if (AsciiLower(text[pos + i]) != AsciiLower(word[i])) {
            return false;
        }
        i += n;
    }
    return true;
}

// Good for one Run, which moves the ranges out. The format and the text are only referred to and
// must outlive the scanner.
class Scanner {
public:
    Scanner(const T_ColorFmt& format, std::string_view text) : f_(format), t_(text) {}

    // Only the start of a match has to lie before `end`: a comment or bracket opened there is
    // coloured to its own end, even past `end`. What precedes `start` is not looked at, so a start
    // inside a comment is read as plain text.
    std::vector<T_ColorRange> Run(size_t start, size_t end)
    {
        size_t p = start;
        bool boundary = true;
        while (p < end) {
            size_t next = 0;
            const T_Font* font = nullptr;
            if (LineComment(f_.LineCmt1, p, next))
                font = &f_.LineCmt1Font;
            else if (LineComment(f_.LineCmt2, p, next))
                font = &f_.LineCmt2Font;
            else if (Bracket(p, next, font))
                ;
            else if (boundary && Keyword(p, next))
                font = &f_.StrongFont;
            else if (boundary && Url(p, next))
                font = &f_.UrlFont;
            if (font) {
                ranges_.push_back({static_cast<int>(p), static_cast<int>(next - p), font});
                p = next;
                boundary = true;
            } else if (win::CharLengthAt(t_, p) == 2) {
                p += 2;
                boundary = true;
            } else {
                // Keywords and addresses may not begin right behind a letter or underscore: in
                // "xif" the "if" is passed over. A digit does not block them, so in "2if" it is
                // found.
                boundary = !IsLetterOrUnderscore(t_[p]);
                ++p;
            }
        }
        return std::move(ranges_);
    }

private:
    // A "//" inside a link (for example behind "http:") starts no comment. A link never spans a
    // line break, so the finder is given the line of `p` only.
    bool InsideLink(size_t p) const
    {
        const size_t lineStart = t_.find_last_of("\r\n", p == 0 ? std::string_view::npos : p - 1);
        const size_t from = (p == 0 || lineStart == std::string_view::npos) ? 0 : lineStart + 1;
        const size_t lineEnd = t_.find_first_of("\r\n", p);
        const std::string_view line = t_.substr(from, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - from);
        int32_t start = 0;
        int32_t length = 0;
        return FindLinkAt(line, static_cast<int32_t>(p - from), start, length);
    }

    bool LineComment(const std::string& marker, size_t p, size_t& next) const
    {
        if (marker.empty() || !StartsWith(t_, p, marker))
            return false;
        if (marker == "//" && InsideLink(p))
            return false;
        // The length 3 is given because the set begins with a NUL, which would otherwise end the
        // literal. A NUL ends the comment and is left out of it.
        size_t q = t_.find_first_of(std::string_view("\0\r\n", 3), p);
        if (q == std::string_view::npos)
            q = t_.size();
        // All line breaks that follow go into the range, blank lines too: "//a\r\n\r\nb" gives a
        // length of 7 and the scan goes on at "b".
        while (q < t_.size() && (t_[q] == '\r' || t_[q] == '\n'))
            ++q;
        next = q;
        return true;
    }

    bool Bracket(size_t p, size_t& next, const T_Font*& font) const
    {
        for (const T_Bracket& bracket : f_.Brackets) {
            // An empty opening string would match everywhere: such a bracket colours nothing.
            if (bracket.LeftStr.empty() || !StartsWith(t_, p, bracket.LeftStr))
                continue;
            // Stands when no closing string is found or RightStr is empty: the bracket then
            // colours to the end of the text.
            next = t_.size();
            for (size_t q = p + bracket.LeftStr.size(); q < t_.size();) {
                if (!bracket.RightStr.empty() && t_[q] == bracket.RightStr[0]) {
                    if (StartsWith(t_, q, bracket.RightStr)) {
                        next = q + bracket.RightStr.size();
                        break;
                    }
                    ++q;
                } else {
                    q += win::CharLengthAt(t_, q);
                }
            }
            font = &bracket.Font;
            return true;
        }
        return false;
    }

    bool Keyword(size_t p, size_t& next) const
    {
        const bool caseSensitive = f_.Strongs.CaseSensitive();
        for (int i = 0; i < f_.Strongs.Count(); ++i) {
            const std::string& word = f_.Strongs[i];
            if (word.empty())
                continue;
            if (!(caseSensitive ? StartsWith(t_, p, word) : StartsWithNoCase(t_, p, word)))
                continue;
            const size_t end = p + word.size();
            // A keyword running on into a word is skipped, and the loop goes on to later ones: at
            // "double", "do" fails on the "u" and "double" can still match.
            if (end < t_.size() && IsWordByte(t_[end]))
                continue;
            next = end;
            return true;
        }
        return false;
    }

    bool Url(size_t p, size_t& next) const
    {
        static constexpr std::array<std::string_view, 5> kSchemes = {"ftp:", "http:", "https:", "mailto:", "ms-help:"};
        for (std::string_view scheme : kSchemes) {
            if (!StartsWith(t_, p, scheme))
                continue;
            size_t q = p + scheme.size();
            // Stops at the first byte outside the set, such as a space or the lead byte of a
            // double-byte character. A full stop behind an address is in the set and gets coloured
            // with it.
            while (q < t_.size() && IsUrlByte(t_[q]))
                ++q;
            next = q;
            return true;
        }
        return false;
    }

    const T_ColorFmt& f_;
    std::string_view t_;
    std::vector<T_ColorRange> ranges_;
};

CHARFORMAT CharFormatOf(const T_Font& font)
{
    using namespace richedit;
    CHARFORMAT cf;
    // The mask names what is set; a masked effect missing from dwEffects is switched off. So text
    // loses bold when the font has none, and loses its protection. Size is not in the mask, so the
    // text keeps its height.
    cf.dwMask = CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
    cf.crTextColor = static_cast<COLORREF>(vcl::ColorToRGB(font.Color)) & 0x00FFFFFFu;
    cf.szFaceName = font.Name;
    const vcl::TFontStyles& s = font.Style;
    cf.dwEffects = (s.Contains(vcl::TFontStyle::fsBold) ? CFE_BOLD : 0u) |
                   (s.Contains(vcl::TFontStyle::fsItalic) ? CFE_ITALIC : 0u) |
                   (s.Contains(vcl::TFontStyle::fsUnderline) ? CFE_UNDERLINE : 0u) |
                   (s.Contains(vcl::TFontStyle::fsStrikeOut) ? CFE_STRIKEOUT : 0u);
    return cf;
}

} // namespace

// With 10 bytes of text, start 8 and length 5 give the range 8 to 10; a negative length gives
// none. The ranges point at fonts inside `format`, which must stay alive and unchanged while they
// are used.
std::vector<T_ColorRange> ColorFmtRanges(const T_ColorFmt& format, std::string_view text, int start, int length)
{
    const size_t s = static_cast<size_t>(std::clamp(start, 0, static_cast<int>(text.size())));
    const size_t end = std::min(text.size(), s + static_cast<size_t>(std::max(length, 0)));
    return Scanner(format, text).Run(s, end);
}

bool ApplyColorFmt(const T_ColorFmt& format, T_RichEditEx& editor)
{
    const std::string text = editor.Text();
    int start = 0;
    int length = static_cast<int>(text.size());
    // The selection is read here, before the loop below moves it.
    if (editor.SelLength() > 0) {
        start = editor.SelStart();
        length = std::min(editor.SelLength(), static_cast<int>(text.size()) - start);
    }
    editor.LockUpdate();
    std::vector<T_ColorRange> ranges;
    try {
        ranges = ColorFmtRanges(format, text, start, length);
        // Formatting changes no characters, so ranges computed from the copied text stay valid
        // throughout the loop.
        for (const T_ColorRange& range : ranges) {
            editor.SetSel(range.Start, range.Start + range.Length);
            editor.SetCharFormat(richedit::SCF_SELECTION, CharFormatOf(*range.Font));
        }
    } catch (...) {
        // The lock must be released on this path too, or the editor would stay locked after an
        // error.
        editor.UnlockUpdate();
        throw;
    }
    editor.UnlockUpdate();
    const int caret = ranges.empty() ? start : ranges.back().Start;
    editor.SetSel(caret, caret);
    return !ranges.empty();
}

} // namespace orrelin
