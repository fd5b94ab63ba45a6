#pragma once
// Lines and display rows of the plain-text editor, kept beside the engine's UTF-8 document.
//
// The engine (QScintilla) holds the text as UTF-8 and wraps it by pixel widths. The system speaks
// code page 932 byte positions and display rows, so this unit keeps, per logical line, the UTF-8
// and code page 932 lengths and the row starts in both encodings. Rows are computed with the
// engine's own rule for wrapping at words, from the advances the engine measures and the styles
// the engine's bytes carry, so that the rows here are the rows the engine shows:
//  - every character has a right edge x in line coordinates; a tab ends at the next tab stop
//    (tabWidth), at least two pixels further on;
//  - walking the line, a character whose right edge lies at or past `wrapWidth` from the row's
//    left edge ends the row: the row breaks at the last good break, a place where a non-blank
//    follows a blank or the style changes (recorded only while the character there fits), else
//    before that character; a row always keeps at least one character.
// Japanese text has no blanks, so the layout also chooses breaks of its own by the line-break
// rule (between wide characters, never before FollowStr or after LeadStr characters), and marks
// the rows that start there (RowStart::added): the lexer changes the style there, which makes the
// engine break at the same place. A break is added only where the engine's own choice would
// differ, because an added break must lie on a character that still fits: a row that may end
// before its overflowing character is filled by the engine without one.
// The layout is pure logic: the text comes through TLineSource, widths through TCharMetrics.

#include "platform/teditor/LineBreakRule.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ted {

// Advances of characters as the engine lays them out, in pixels.
class TCharMetrics {
public:
    virtual ~TCharMetrics() = default;
    virtual double Advance(char32_t codePoint) = 0;
};

// Code page 932 length of one Unicode character: 1 for ASCII and half-width katakana, 2 for a
// double-byte character, 1 for a character the code page cannot hold (it becomes "?").
int SjisLength(char32_t codePoint) noexcept;

// Decodes the UTF-8 character at `text[i]`; returns its length (1 for each byte of an ill-formed
// sequence, whose code point is then U+FFFD).
int DecodeUtf8(std::string_view text, size_t i, char32_t& codePoint) noexcept;

// How far a walk over UTF-8 text went: `utf8` bytes, which are `sjis` code page 932 bytes and
// hold `lineBreaks` line breaks (CR LF, a lone CR or a lone LF).
struct TSjisWalk {
    size_t utf8 = 0;
    int64_t sjis = 0;
    int lineBreaks = 0;
};

// Walks `text` forward over at most `sjisLength` code page 932 bytes. It stops before a
// character that would go past them, so that a length ending inside a character or between the
// CR and the LF of a line break stops at its start, as positions snap everywhere; or at the end.
TSjisWalk WalkSjis(std::string_view text, int64_t sjisLength) noexcept;

// The logical lines of the document as the engine holds them.
class TLineSource {
public:
    virtual ~TLineSource() = default;
    // UTF-8 bytes of the line without its line break.
    virtual std::string_view LineUtf8(int line) const = 0;
    // Bytes of the line break after the line: 2 for CR LF, 1 for a lone CR or LF, 0 at the end.
    virtual int EolLength(int line) const = 0;
    // The scheme's style of each UTF-8 byte of the line; empty when the line is all one style.
    // Asked only for lines that wrap; may read other lines, so a text view taken before it is
    // read again.
    virtual std::string_view LineStyles(int) const { return {}; }
};

struct TWrapGeometry {
    double WrapWidth = 0;   // pixels available to a row; 0 or less: no wrapping
    double TabWidth = 64;   // pixels between tab stops
};

// Caches advances per code point so that a character is measured once.
class TWidthCache {
public:
    explicit TWidthCache(TCharMetrics* metrics = nullptr);
    void SetMetrics(TCharMetrics* metrics);
    double Advance(char32_t codePoint);

private:
    TCharMetrics* metrics_;
    std::vector<float> bmp_;
};

class TTextLayout {
public:
    struct RowStart {
        int32_t utf8 = 0;  // offset of the row in the line, UTF-8 bytes
        int32_t sjis = 0;  // the same offset in code page 932 bytes
        bool added = false;  // a break of the line-break rule the engine must be shown
    };

    TTextLayout();

    void SetMetrics(TCharMetrics* metrics) { widths_.SetMetrics(metrics); }
    void SetGeometry(const TWrapGeometry& geometry) { geometry_ = geometry; }
    const TWrapGeometry& Geometry() const noexcept { return geometry_; }
    void SetBreakRule(const TLineBreakRule& rule) { breakRule_ = rule; }

    // Recomputes every line of `source` (lineCount lines) at once.
    void Rebuild(const TLineSource& source, int lineCount);
    // Takes a new text of lineCount lines: the lengths of every line at once, the rows of a line
    // only when something asks for them (rows are laid out from the first line on) or when
    // LayOutMore is called. A text of megabytes shows after laying out the rows in view only.
    // `source` is read until the layout is complete and must outlive that.
    void Reset(const TLineSource& source, int lineCount);
    // Lays out pending lines for about `budget`; returns Complete().
    bool LayOutMore(std::chrono::microseconds budget);
    bool Complete() const noexcept { return laidOut_ == LineCount(); }
    // Lines first .. first+oldCount-1 were replaced by newCount lines, now found in `source`.
    // The line before `first` is laid out again too, for its line break.
    void ReplaceLines(const TLineSource& source, int first, int oldCount, int newCount);

    int LineCount() const noexcept { return static_cast<int>(lines_.size()); }
    // Every row of the text (lays out all pending lines).
    int RowCount() const;
    // Whether the row exists (lays out lines only until it does).
    bool HasRow(int row) const;
    // The row clamped to the rows there are.
    int ClampRow(int row) const;

    int LineUtf8Length(int line) const { return lines_[line].utf8; }
    int LineSjisLength(int line) const { return lines_[line].sjis; }
    int LineRowCount(int line) const;

    // First row of a line; RowCount() for line == LineCount().
    int LineFirstRow(int line) const;
    // The line a row belongs to (row clamped to the rows there are).
    int RowLine(int row) const;
    // The row's start within its line.
    RowStart RowStartInLine(int row) const;
    // Length of a row in UTF-8 / code page 932 bytes (without the line break).
    int RowUtf8Length(int row) const;
    int RowSjisLength(int row) const;
    // 1 when the line goes on in the next row without a line break, else 0.
    uint8_t RowAttribute(int row) const;

    // Code page 932 offset of the line's start in the whole text (line breaks counted).
    int64_t LineSjisStart(int line) const;
    int64_t TotalSjisLength() const;
    // The line holding a code page 932 offset (offsets on a line break belong to its line).
    int LineOfSjis(int64_t position) const;

    // Column conversions within a line; a column inside a character snaps to the character's
    // start, a column past the end to the end.
    int Utf8ToSjisColumn(const TLineSource& source, int line, int utf8Column) const;
    int SjisToUtf8Column(const TLineSource& source, int line, int sjisColumn) const;
    // The row of a line that holds a UTF-8 column (the end of a wrapped row belongs to the next).
    int RowOfColumn(int line, int utf8Column) const;

    // Advance of one character in the engine's font (cached).
    double Advance(char32_t codePoint) const { return widths_.Advance(codePoint); }
    // x of each character start of `text` (one entry per byte, continuation bytes get the start
    // of their character) plus one entry for the end, in line coordinates.
    void Positions(std::string_view text, std::vector<double>& x) const;

private:
    struct LineInfo {
        int32_t utf8 = 0;
        int32_t sjis = 0;
        int32_t rows = 1;
        uint8_t eol = 0;
        bool ascii = true;
    };

    // A character of a line being wrapped.
    struct Char {
        int32_t byte;   // UTF-8 offset in the line
        int32_t sjis;   // code page 932 offset in the line
        double left;    // x of its left and right edges in line coordinates
        double right;
        char32_t code;
        bool blank;
        bool multi;     // more than one UTF-8 byte
    };

    // The lengths of a line, without its rows.
    static LineInfo LineLengths(std::string_view text, int eol);
    // Lays out one line: its info and its row starts appended to `rows`.
    LineInfo LayoutLine(const TLineSource& source, int line, std::vector<RowStart>& rows) const;
    double Measure(std::string_view text, std::vector<Char>& chars, int32_t& sjis) const;
    void Wrap(const std::vector<Char>& chars, int32_t length, int32_t sjis, std::string_view styles,
              std::vector<RowStart>& rows) const;
    // Lays out the pending lines up to and including `line`.
    void LayOutThrough(int line) const;
    void LayOutNext() const;
    void SpliceLines(int first, int oldCount, const std::vector<LineInfo>& newLines);
    void EnsureRowIndex(int line) const;
    void EnsureSjisIndex(int line) const;
    void Invalidate(int line);

    mutable TWidthCache widths_;  // a cache: measuring does not change the layout
    TWrapGeometry geometry_;
    TLineBreakRule breakRule_;
    // The lengths of every line are known; their rows only for lines below laidOut_, whose row
    // starts rowStarts_ holds. Laying out on demand does not change what the layout answers,
    // so the pending work is mutable.
    mutable std::vector<LineInfo> lines_;
    mutable std::vector<RowStart> rowStarts_;
    mutable int laidOut_ = 1;
    mutable const TLineSource* source_ = nullptr;
    mutable std::vector<Char> scratchChars_;
    // Prefix indexes: firstRow_[0 .. firstRowValid_] and sjisStart_[0 .. sjisStartValid_] hold.
    mutable std::vector<int32_t> firstRow_;
    mutable std::vector<int64_t> sjisStart_;
    mutable int firstRowValid_ = 0;
    mutable int sjisStartValid_ = 0;
    // Code page 932 bytes of all lines with their line breaks, kept with every change of lines_.
    mutable int64_t totalSjis_ = 0;
};

} // namespace ted
