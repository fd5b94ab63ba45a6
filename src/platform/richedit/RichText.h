#pragma once
// The document of the rich-edit stand-in, without any widget: paragraphs of code page 932
// text, each with runs of character formats and one paragraph format. Formats live once in
// tables and are referred to by number. Positions are byte offsets with a paragraph break
// counting two (CR LF); the character positions of the text view (a break counts one) are
// kept alongside.
//
// The text is always sanitized: only characters code page 932 defines, no NUL, and no CR or
// LF inside a paragraph. A paragraph's last run format is also the format of its paragraph
// mark; an empty paragraph keeps one run that holds just that.

#include "platform/richedit/PositionIndex.h"
#include "platform/richedit/RichEditDefs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace richedit {

// An internal effect bit: the "?" stands for a bullet read from RTF, written back as \bullet
// and shown as a bullet. It is never part of a format read or set through CHARFORMAT.
inline constexpr uint32_t kBulletGlyph = 0x00010000;

// A character format with every field given.
struct TCharAttrs {
    std::string face;  // code page 932, at most 31 bytes
    int height = 180;  // twips
    COLORREF color = 0;
    uint32_t effects = CFE_AUTOCOLOR;
    uint8_t charset = SHIFTJIS_CHARSET;
    uint8_t pitchAndFamily = 0;
    bool operator==(const TCharAttrs&) const = default;
};

// A paragraph format with every field given.
struct TParaAttrs {
    int startIndent = 0;
    int rightIndent = 0;
    int offset = 0;
    uint16_t alignment = PFA_LEFT;
    uint16_t numbering = 0;
    std::vector<int> tabs;  // at most MAX_TAB_STOPS, twips
    bool operator==(const TParaAttrs&) const = default;
};

struct TCharAttrsHash {
    size_t operator()(const TCharAttrs& a) const noexcept;
};
struct TParaAttrsHash {
    size_t operator()(const TParaAttrs& a) const noexcept;
};

// Values stored once and named by their index, in the order first seen.
template <typename T, typename Hash>
class TFormatTable {
public:
    int Intern(const T& value)
    {
        const auto [it, inserted] = ids_.try_emplace(value, static_cast<int>(items_.size()));
        if (inserted)
            items_.push_back(value);
        return it->second;
    }
    const T& operator[](int id) const { return items_[static_cast<size_t>(id)]; }
    size_t size() const noexcept { return items_.size(); }

private:
    std::vector<T> items_;
    std::unordered_map<T, int, Hash> ids_;
};

struct TRun {
    int start = 0;   // byte offset in the paragraph's text
    int format = 0;  // character format number
    bool operator==(const TRun&) const = default;
};

struct TParagraph {
    std::string text;
    std::vector<TRun> runs{TRun{}};  // never empty; runs[0].start == 0
    int format = 0;                  // paragraph format number
    int chars = 0;                   // characters of `text` (a double-byte character is one)

    int MarkFormat() const noexcept { return runs.back().format; }
    // The run holding byte `offset` (the last run for the end of the text).
    size_t RunAt(int offset) const noexcept;
    // End of run `r` in the text.
    int RunEnd(size_t r) const noexcept
    {
        return r + 1 < runs.size() ? runs[r + 1].start : static_cast<int>(text.size());
    }
};

// Paragraphs of text whose format numbers belong to the document they go into.
struct TPiece {
    std::vector<TParagraph> paragraphs;
};

class TRichText {
public:
    TRichText();
    TRichText(const TCharAttrs& base, const TParaAttrs& para);

    // Plain text (code page 932, any line breaks) in one format.
    static TRichText FromPlainText(std::string_view text, const TCharAttrs& format, const TParaAttrs& para);

    int InternChar(const TCharAttrs& attrs) { return charFormats_.Intern(attrs); }
    int InternPara(const TParaAttrs& attrs) { return paraFormats_.Intern(attrs); }
    const TCharAttrs& CharAttrs(int id) const { return charFormats_[id]; }
    const TParaAttrs& ParaAttrs(int id) const { return paraFormats_[id]; }
    size_t CharFormatCount() const noexcept { return charFormats_.size(); }

    size_t ParagraphCount() const noexcept { return paragraphs_.size(); }
    const TParagraph& Paragraph(size_t i) const { return paragraphs_[i]; }

    int Length() const;      // bytes, a break counting two
    int CharLength() const;  // characters, a break counting one
    int ParagraphStart(size_t i) const;
    int ParagraphCharStart(size_t i) const;
    // The paragraph holding `pos` (its text or its break), `pos` clamped to the text.
    size_t ParagraphAt(int pos) const;

    struct TPlace {
        size_t para = 0;
        int offset = 0;  // byte offset in the paragraph's text, at most its length
    };
    // `pos` clamped to the text; a position inside a break gives the end of its paragraph.
    TPlace Locate(int pos) const;

    // Character boundaries: a position inside a double-byte character or between CR and LF
    // moves to the start (SnapDown) or the end (SnapUp) of that character or break.
    int SnapDown(int pos) const;
    int SnapUp(int pos) const;
    // Both ends of [from, to) to character edges, outwards; an empty or reversed range stays
    // empty.
    void SnapRange(int& from, int& to) const;

    // Byte position and the text view's character position of the same place.
    int ByteToChar(int pos) const;
    int CharToByte(int charPos) const;

    std::string Text() const;
    std::string Text(int from, int to) const;

    // Format numbers: of the character at `pos` (the paragraph mark at a paragraph's end), and
    // the one new text typed at `pos` takes (the character before it, else the one after it).
    int FormatAt(int pos) const;
    int InsertionFormat(int pos) const;
    // Formats of the characters in [from, to): the first one's fields, and a mask of those that
    // are the same for all of them. An empty range reads the insertion format.
    CHARFORMAT GetCharFormat(int from, int to) const;
    PARAFORMAT GetParaFormat(size_t first, size_t last) const;
    // A character of [from, to) is protected; for an empty range, the characters on both sides
    // within its paragraph are.
    bool TouchesProtected(int from, int to) const;

    // Calls `fn(paragraph, from, to, format)` for each run part inside [from, to), in order,
    // and `fn(paragraph, offset, offset, format)` for a paragraph of the range with no text in it.
    void ForEachRun(int from, int to, const std::function<void(size_t, int, int, int)>& fn) const;

    // Replaces [from, to) by `piece` (format numbers of this document). The paragraph that ends
    // the change keeps the paragraph format of the paragraph `to` lies in, unless it still begins
    // with the bullet of the paragraph `from` lies in, whose format it then keeps. The others take
    // the piece's paragraph formats with `pieceParaFormats`, else the format of the paragraph
    // `from` lies in. A paragraph left empty keeps the piece's mark format. The indent of the
    // lines after a bullet belongs to the bullet: a paragraph split off a bullet paragraph that
    // does not begin with a bullet itself takes its format without that offset. (A paragraph
    // whose bullet alone goes keeps its format, so that the bullet put back by an undo or a redo
    // finds its indent.)
    void Replace(int from, int to, TPiece piece, bool pieceParaFormats);
    // The same with another document as the piece; its formats are added to this one's.
    void Replace(int from, int to, const TRichText& other, bool pieceParaFormats);

    // What [from, to) holds, as a piece that Replace puts back: one part per paragraph the range
    // touches, each with its paragraph format, an empty part keeping the format at its place
    // (the paragraph mark at a paragraph's end).
    TPiece Slice(int from, int to) const;
    // Moves the first `count` paragraphs (all but the last at most) out into a document of their
    // own with the same formats; this one keeps the rest.
    TRichText TakeFront(size_t count);
    // Gives paragraph `i` the paragraph format numbered `id`.
    void SetParagraphFormat(size_t i, int id) { paragraphs_.at(i).format = id; }

    // Sets the fields of `format.dwMask` on [from, to); also on the marks of empty paragraphs
    // inside the range.
    void SetCharFormat(int from, int to, const CHARFORMAT& format);
    void SetParaFormat(size_t first, size_t last, const PARAFORMAT& format);

    // A piece of plain text (sanitized, line breaks any of CR LF, CR, LF) in one format; each
    // paragraph takes `paraFormat`.
    TPiece PlainPiece(std::string_view text, int charFormat, int paraFormat) const;
    // Another document's paragraphs with this document's format numbers (its formats added).
    TPiece PieceFrom(const TRichText& other);
    // Format `id` without the bullet-glyph bit (new text never takes it).
    int WithoutBulletGlyph(int id);
    // Paragraph `i` starts with a bullet glyph.
    bool StartsWithBullet(size_t i) const;

    // Building from the start, for readers: text goes to the last paragraph.
    void AppendText(std::string_view sanitized, int charFormat);
    // Closes the last paragraph with `paraFormat` (its mark format is `markFormat` when it is
    // empty) and opens a new one.
    void AppendBreak(int paraFormat, int markFormat);
    void FinishLast(int paraFormat, int markFormat);

    static TCharAttrs Apply(const TCharAttrs& attrs, const CHARFORMAT& format);
    static CHARFORMAT ToCharFormat(const TCharAttrs& attrs);
    static TParaAttrs Apply(const TParaAttrs& attrs, const PARAFORMAT& format);
    static PARAFORMAT ToParaFormat(const TParaAttrs& attrs);

private:
    struct ParagraphLengths;
    void Invalidate(size_t first) { index_.Invalidate(first); }
    // The part [from, to) of paragraph `p` (byte offsets in its text).
    TParagraph Cut(const TParagraph& p, int from, int to) const;
    static void AppendPart(TParagraph& into, const TParagraph& part);
    static void MergeRuns(TParagraph& p);
    // Makes `offset` (inside the text) the start of a run; returns that run's index.
    static size_t SplitRunAt(TParagraph& p, int offset);
    bool CoversEmptyParagraph(size_t p, int from, int to) const;
    bool StartsWithBullet(const TParagraph& p) const;
    // Paragraph format `paraFormat` with the offset of its other lines taken away.
    int WithoutOffset(int paraFormat);

    TFormatTable<TCharAttrs, TCharAttrsHash> charFormats_;
    TFormatTable<TParaAttrs, TParaAttrsHash> paraFormats_;
    std::vector<TParagraph> paragraphs_;
    TPositionIndex index_;
};

// A face name as a font can carry it: control characters and ";" removed, at most 31 bytes
// (a double-byte character is not split), no blanks at either end.
std::string CleanFaceName(std::string_view face);

// Splits plain text at CR LF, CR and LF.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace richedit
