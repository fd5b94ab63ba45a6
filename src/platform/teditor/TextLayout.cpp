#include "platform/teditor/TextLayout.h"

#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ted {

namespace {

// Code page 932 lengths of the BMP, built once: 1 or 2, "?" (1) for what the code page lacks.
const std::vector<uint8_t>& SjisLengthTable()
{
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(0x10000, 1);
        for (unsigned u = 0x80; u < 0x10000; ++u) {
            const int code = win::EncodeSjisChar(static_cast<char16_t>(u));
            t[u] = code > 0xFF ? 2 : 1;
        }
        return t;
    }();
    return table;
}

bool IsBlank(char32_t c) noexcept { return c == ' ' || c == '\t'; }

// Next tab stop after x as the engine places it: at least two pixels further on.
double NextTabStop(double x, double tabWidth)
{
    constexpr double kMinimumTabPixels = 2;
    if (tabWidth <= 0)
        return x;
    return (static_cast<int>((x + kMinimumTabPixels) / tabWidth) + 1) * tabWidth;
}

} // namespace

int SjisLength(char32_t codePoint) noexcept
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x10000)
        return SjisLengthTable()[codePoint];
    return 1;
}

int DecodeUtf8(std::string_view text, size_t i, char32_t& codePoint) noexcept
{
    // The engine shows each byte of an ill-formed sequence as a character of its own.
    const size_t length = win::Utf8SequenceLength(text, i);
    if (length == 0) {
        codePoint = 0xFFFD;
        return 1;
    }
    codePoint = win::Utf8CodePoint(text, i, length);
    return static_cast<int>(length);
}

TSjisWalk WalkSjis(std::string_view text, int64_t sjisLength) noexcept
{
    TSjisWalk walk;
    size_t& i = walk.utf8;
    while (i < text.size() && walk.sjis < sjisLength) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            if (walk.sjis + 2 > sjisLength)
                break;
            walk.sjis += 2;
            i += 2;
            ++walk.lineBreaks;
            continue;
        }
        if (byte < 0x80) {
            walk.lineBreaks += byte == '\r' || byte == '\n';
            ++walk.sjis;
            ++i;
            continue;
        }
        char32_t c = 0;
        const int n = DecodeUtf8(text, i, c);
        const int w = SjisLength(c);
        if (walk.sjis + w > sjisLength)
            break;
        walk.sjis += w;
        i += n;
    }
    return walk;
}

TWidthCache::TWidthCache(TCharMetrics* metrics) : metrics_(metrics), bmp_(0x10000, -1.0f) {}

void TWidthCache::SetMetrics(TCharMetrics* metrics)
{
    metrics_ = metrics;
    std::fill(bmp_.begin(), bmp_.end(), -1.0f);
}

double TWidthCache::Advance(char32_t codePoint)
{
    if (!metrics_)
        return SjisLength(codePoint);
    if (codePoint >= 0x10000)
        return metrics_->Advance(codePoint);
    float& slot = bmp_[codePoint];
    if (slot < 0)
        slot = static_cast<float>(metrics_->Advance(codePoint));
    return slot;
}

TTextLayout::TTextLayout()
{
    lines_.push_back(LineInfo{});
    rowStarts_.push_back(RowStart{});
}

void TTextLayout::Positions(std::string_view text, std::vector<double>& x) const
{
    x.assign(text.size() + 1, 0.0);
    double at = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const int n = DecodeUtf8(text, i, c);
        for (int k = 0; k < n; ++k)
            x[i + k] = at;
        at = c == '\t' ? NextTabStop(at, geometry_.TabWidth) : at + widths_.Advance(c);
        i += n;
    }
    x[text.size()] = at;
}

// The line's characters with their positions, as the wrapping rule walks them; returns the
// line's width.
double TTextLayout::Measure(std::string_view text, std::vector<Char>& chars, int32_t& sjis) const
{
    chars.clear();
    double at = 0;
    sjis = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const int n = DecodeUtf8(text, i, c);
        const double right = c == '\t' ? NextTabStop(at, geometry_.TabWidth) : at + widths_.Advance(c);
        chars.push_back(Char{static_cast<int32_t>(i), sjis, at, right, c, IsBlank(c), n > 1});
        sjis += SjisLength(c);
        at = right;
        i += n;
    }
    return at;
}

// The engine's wrapping, replayed character by character over the measured characters of a
// line of `length` UTF-8 bytes, with the breaks the lexer adds chosen on the way (see the header).
void TTextLayout::Wrap(const std::vector<Char>& chars, int32_t length, int32_t sjis, std::string_view styles,
                       std::vector<RowStart>& rows) const
{
    const double width = geometry_.WrapWidth;
    const int count = static_cast<int>(chars.size());
    const double end = count > 0 ? chars.back().right : 0;
    auto startOf = [&](int k, bool added) {
        return k < count ? RowStart{chars[k].byte, chars[k].sjis, added} : RowStart{length, sjis, added};
    };
    auto leftOf = [&](int k) { return k < count ? chars[k].left : end; };
    const bool styled = styles.size() == static_cast<size_t>(length);
    // Breaks the engine takes by itself: after a blank, and where a scheme's colour changes.
    auto given = [&](int k) {
        return (chars[k - 1].blank && !chars[k].blank) ||
               (styled && styles[chars[k].byte] != styles[chars[k - 1].byte]);
    };
    auto allowed = [&](int k) { return given(k) || breakRule_.BreakBetween(chars[k - 1].code, chars[k].code); };

    int rowStart = 0;
    int lastGiven = 0;    // the engine's last good break in the row so far
    int lastAllowed = 0;  // the last place the row could end, given or by the line-break rule
    double startOffset = 0;
    int k = 0;
    while (k < count) {
        const bool atWrappedRowStart = k == rowStart && k > 0;
        if (atWrappedRowStart && !chars[k].multi) {
            ++k;  // the engine resumes one byte after a break: a one-byte row start is not checked
            continue;
        }
        if (chars[k].right - startOffset >= width) {
            // With no good break in the row the engine breaks before the character that
            // overflows, which fills the row; a break the lexer adds (a style change) must lie on
            // a character that fits, so it is added only where that break would not do.
            int brk = k > rowStart ? k : k + 1;
            bool added = false;
            const bool fullRowAllowed = k > rowStart && allowed(k);
            if (lastGiven > rowStart || (!fullRowAllowed && lastAllowed > rowStart)) {
                brk = lastAllowed;
                added = brk != lastGiven;
            }
            rowStart = brk;
            lastGiven = brk;
            lastAllowed = brk;
            rows.push_back(startOf(brk, added));
            startOffset = leftOf(brk);
            k = brk;
            continue;
        }
        if (!atWrappedRowStart && k > 0) {
            if (given(k))
                lastGiven = lastAllowed = k;
            else if (breakRule_.BreakBetween(chars[k - 1].code, chars[k].code))
                lastAllowed = k;
        }
        ++k;
    }
}

TTextLayout::LineInfo TTextLayout::LineLengths(std::string_view text, int eol)
{
    LineInfo info;
    info.utf8 = static_cast<int32_t>(text.size());
    info.eol = static_cast<uint8_t>(eol);
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    info.ascii = i == text.size();
    int32_t sjis = static_cast<int32_t>(i);
    const uint8_t* lengths = SjisLengthTable().data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    while (i < text.size()) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++sjis;
            ++i;
            continue;
        }
        // Most of a Japanese text: a well-formed three-byte sequence of the BMP.
        if ((b & 0xF0) == 0xE0 && i + 2 < text.size() && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            const char32_t c = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                sjis += lengths[c];
                i += 3;
                continue;
            }
        }
        char32_t c = 0;
        i += DecodeUtf8(text, i, c);
        sjis += SjisLength(c);
    }
    info.sjis = sjis;
    return info;
}

TTextLayout::LineInfo TTextLayout::LayoutLine(const TLineSource& source, int line, std::vector<RowStart>& rows) const
{
    const std::string_view text = source.LineUtf8(line);
    const size_t before = rows.size();
    rows.push_back(RowStart{});
    if (geometry_.WrapWidth <= 0 || text.empty())
        return LineLengths(text, source.EolLength(line));

    LineInfo info;
    info.utf8 = static_cast<int32_t>(text.size());
    info.eol = static_cast<uint8_t>(source.EolLength(line));
    info.ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // One pass measures the characters; a line that ends before the wrap width is one row,
    // without replaying the wrapping rule over it (it would find no break either). The text is
    // not read after the styles: reading them may move the engine's text.
    const double width = Measure(text, scratchChars_, info.sjis);
    if (width >= geometry_.WrapWidth)
        Wrap(scratchChars_, info.utf8, info.sjis, source.LineStyles(line), rows);
    info.rows = static_cast<int32_t>(rows.size() - before);
    return info;
}

void TTextLayout::Rebuild(const TLineSource& source, int lineCount)
{
    Reset(source, lineCount);
    LayOutThrough(LineCount() - 1);
}

void TTextLayout::Reset(const TLineSource& source, int lineCount)
{
    lineCount = std::max(lineCount, 1);
    lines_.clear();
    lines_.reserve(lineCount);
    totalSjis_ = 0;
    for (int line = 0; line < lineCount; ++line) {
        lines_.push_back(LineLengths(source.LineUtf8(line), source.EolLength(line)));
        totalSjis_ += lines_.back().sjis + lines_.back().eol;
    }
    rowStarts_.clear();
    laidOut_ = 0;
    source_ = &source;
    Invalidate(0);
}

void TTextLayout::LayOutNext() const
{
    const int line = laidOut_;
    const LineInfo info = LayoutLine(*source_, line, rowStarts_);
    totalSjis_ += (info.sjis + info.eol) - (lines_[line].sjis + lines_[line].eol);
    lines_[line] = info;
    if (++laidOut_ == LineCount())
        source_ = nullptr;
}

void TTextLayout::LayOutThrough(int line) const
{
    line = std::min(line, LineCount() - 1);
    while (laidOut_ <= line)
        LayOutNext();
}

bool TTextLayout::LayOutMore(std::chrono::microseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (!Complete()) {
        const int stop = std::min(laidOut_ + 32, LineCount());
        while (laidOut_ < stop)
            LayOutNext();
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return Complete();
}

void TTextLayout::ReplaceLines(const TLineSource& source, int first, int oldCount, int newCount)
{
    first = std::clamp(first, 0, LineCount());
    oldCount = std::clamp(oldCount, 0, LineCount() - first);
    if (first > 0) {
        // The line before may have gained or lost its line break (an edit at the end).
        --first;
        ++oldCount;
        ++newCount;
    }
    if (first + oldCount > laidOut_) {
        // The change reaches lines not laid out yet: the rows from `first` on are dropped and laid
        // out again when asked for.
        if (first < laidOut_) {
            rowStarts_.resize(LineFirstRow(first));
            laidOut_ = first;
        }
        std::vector<LineInfo> newLines;
        newLines.reserve(newCount);
        for (int line = first; line < first + newCount; ++line)
            newLines.push_back(LineLengths(source.LineUtf8(line), source.EolLength(line)));
        SpliceLines(first, oldCount, newLines);
        source_ = Complete() ? nullptr : &source;
        Invalidate(first);
        return;
    }

    const int rowBegin = LineFirstRow(first);
    const int rowEnd = LineFirstRow(first + oldCount);

    std::vector<RowStart> newRows;
    std::vector<LineInfo> newLines;
    newLines.reserve(newCount);
    for (int line = first; line < first + newCount; ++line)
        newLines.push_back(LayoutLine(source, line, newRows));

    bool sameRows = oldCount == newCount;
    for (int i = 0; sameRows && i < newCount; ++i)
        sameRows = lines_[first + i].rows == newLines[i].rows;

    // An edit within lines mostly keeps the counts: overwrite in place, no shifting of the rest.
    const int oldRows = rowEnd - rowBegin;
    const int newRowCount = static_cast<int>(newRows.size());
    std::copy_n(newRows.begin(), std::min(oldRows, newRowCount), rowStarts_.begin() + rowBegin);
    if (newRowCount > oldRows)
        rowStarts_.insert(rowStarts_.begin() + rowEnd, newRows.begin() + oldRows, newRows.end());
    else if (newRowCount < oldRows)
        rowStarts_.erase(rowStarts_.begin() + rowBegin + newRowCount, rowStarts_.begin() + rowEnd);
    const bool emptied = newCount == 0 && oldCount == LineCount();
    SpliceLines(first, oldCount, newLines);
    laidOut_ += newCount - oldCount;
    if (emptied) {
        rowStarts_.push_back(RowStart{});
        laidOut_ = 1;
    }
    // Line starts in code page 932 move with any change; first rows only when a line's row count
    // changed.
    sjisStartValid_ = std::min(sjisStartValid_, first);
    if (!sameRows)
        firstRowValid_ = std::min(firstRowValid_, first);
}

// Lines [first, first + oldCount) become `newLines`. An edit within lines mostly keeps their
// count: those are overwritten in place, and only a change of the count moves the lines after
// them, so that a run of edits down a long text does not move all the text's lines each time.
void TTextLayout::SpliceLines(int first, int oldCount, const std::vector<LineInfo>& newLines)
{
    const int newCount = static_cast<int>(newLines.size());
    for (int i = first; i < first + oldCount; ++i)
        totalSjis_ -= lines_[i].sjis + lines_[i].eol;
    for (const LineInfo& info : newLines)
        totalSjis_ += info.sjis + info.eol;
    std::copy_n(newLines.begin(), std::min(oldCount, newCount), lines_.begin() + first);
    if (newCount > oldCount)
        lines_.insert(lines_.begin() + first + oldCount, newLines.begin() + oldCount, newLines.end());
    else if (newCount < oldCount)
        lines_.erase(lines_.begin() + first + newCount, lines_.begin() + first + oldCount);
    if (lines_.empty())
        lines_.push_back(LineInfo{});
}

void TTextLayout::Invalidate(int line)
{
    firstRowValid_ = std::min(firstRowValid_, line);
    sjisStartValid_ = std::min(sjisStartValid_, line);
}

void TTextLayout::EnsureRowIndex(int line) const
{
    LayOutThrough(line - 1);
    const int count = LineCount();
    if (static_cast<int>(firstRow_.size()) != count + 1) {
        firstRow_.resize(count + 1);
        firstRowValid_ = std::min(firstRowValid_, count);
    }
    firstRow_[0] = 0;
    for (int i = firstRowValid_; i < line; ++i)
        firstRow_[i + 1] = firstRow_[i] + lines_[i].rows;
    firstRowValid_ = std::max(firstRowValid_, line);
}

void TTextLayout::EnsureSjisIndex(int line) const
{
    const int count = LineCount();
    if (static_cast<int>(sjisStart_.size()) != count + 1) {
        sjisStart_.resize(count + 1);
        sjisStartValid_ = std::min(sjisStartValid_, count);
    }
    sjisStart_[0] = 0;
    for (int i = sjisStartValid_; i < line; ++i)
        sjisStart_[i + 1] = sjisStart_[i] + lines_[i].sjis + lines_[i].eol;
    sjisStartValid_ = std::max(sjisStartValid_, line);
}

int TTextLayout::RowCount() const
{
    LayOutThrough(LineCount() - 1);
    return static_cast<int>(rowStarts_.size());
}

bool TTextLayout::HasRow(int row) const
{
    if (row < 0)
        return false;
    while (static_cast<int>(rowStarts_.size()) <= row && !Complete())
        LayOutNext();
    return row < static_cast<int>(rowStarts_.size());
}

int TTextLayout::ClampRow(int row) const
{
    row = std::max(row, 0);
    return HasRow(row) ? row : static_cast<int>(rowStarts_.size()) - 1;
}

int TTextLayout::LineRowCount(int line) const
{
    LayOutThrough(line);
    return lines_[line].rows;
}

int TTextLayout::LineFirstRow(int line) const
{
    line = std::clamp(line, 0, LineCount());
    EnsureRowIndex(line);
    return firstRow_[line];
}

int TTextLayout::RowLine(int row) const
{
    row = ClampRow(row);
    EnsureRowIndex(laidOut_);
    const auto begin = firstRow_.begin();
    const auto it = std::upper_bound(begin, begin + laidOut_, row);
    return static_cast<int>(it - begin) - 1;
}

TTextLayout::RowStart TTextLayout::RowStartInLine(int row) const
{
    HasRow(row);
    return rowStarts_[row];
}

int TTextLayout::RowUtf8Length(int row) const
{
    const int line = RowLine(row);
    const int next = row + 1 < LineFirstRow(line + 1) ? rowStarts_[row + 1].utf8 : lines_[line].utf8;
    return next - rowStarts_[row].utf8;
}

int TTextLayout::RowSjisLength(int row) const
{
    const int line = RowLine(row);
    const int next = row + 1 < LineFirstRow(line + 1) ? rowStarts_[row + 1].sjis : lines_[line].sjis;
    return next - rowStarts_[row].sjis;
}

uint8_t TTextLayout::RowAttribute(int row) const
{
    const int line = RowLine(row);
    return row + 1 < LineFirstRow(line + 1) ? 1 : 0;
}

int64_t TTextLayout::LineSjisStart(int line) const
{
    line = std::clamp(line, 0, LineCount());
    EnsureSjisIndex(line);
    return sjisStart_[line];
}

int64_t TTextLayout::TotalSjisLength() const { return totalSjis_; }

// The line starts are counted only up to the line that holds `position`: after an edit, a
// position near it costs a few lines of counting, not all the lines after it.
int TTextLayout::LineOfSjis(int64_t position) const
{
    const int count = LineCount();
    EnsureSjisIndex(0);
    int valid = sjisStartValid_;
    while (valid < count - 1 && sjisStart_[valid] <= position) {
        sjisStart_[valid + 1] = sjisStart_[valid] + lines_[valid].sjis + lines_[valid].eol;
        ++valid;
    }
    sjisStartValid_ = valid;
    const auto begin = sjisStart_.begin();
    const int line = static_cast<int>(std::upper_bound(begin, begin + valid + 1, position) - begin) - 1;
    return std::clamp(line, 0, count - 1);
}

int TTextLayout::RowOfColumn(int line, int utf8Column) const
{
    const int first = LineFirstRow(line);
    const int rows = LineRowCount(line);
    const auto begin = rowStarts_.begin() + first;
    const auto it = std::upper_bound(begin + 1, begin + rows, utf8Column,
                                     [](int column, const RowStart& r) { return column < r.utf8; });
    return first + static_cast<int>(it - begin) - 1;
}

int TTextLayout::Utf8ToSjisColumn(const TLineSource& source, int line, int utf8Column) const
{
    const LineInfo& info = lines_[line];
    utf8Column = std::clamp(utf8Column, 0, info.utf8);
    if (info.ascii)
        return utf8Column;
    // The rows of a line laid out shorten the walk; a line not laid out is walked from its start.
    const RowStart from = line < laidOut_ ? rowStarts_[RowOfColumn(line, utf8Column)] : RowStart{};
    const std::string_view text = source.LineUtf8(line);
    int sjis = from.sjis;
    for (size_t i = from.utf8; i < text.size();) {
        char32_t c = 0;
        const int n = DecodeUtf8(text, i, c);
        if (static_cast<int>(i + n) > utf8Column)
            break;
        i += n;
        sjis += SjisLength(c);
    }
    return sjis;
}

int TTextLayout::SjisToUtf8Column(const TLineSource& source, int line, int sjisColumn) const
{
    const LineInfo& info = lines_[line];
    sjisColumn = std::clamp(sjisColumn, 0, info.sjis);
    if (info.ascii)
        return sjisColumn;
    RowStart from;
    if (line < laidOut_) {
        const int first = LineFirstRow(line);
        const auto begin = rowStarts_.begin() + first;
        const auto it = std::upper_bound(begin + 1, begin + info.rows, sjisColumn,
                                         [](int column, const RowStart& r) { return column < r.sjis; });
        from = *(it - 1);
    }
    const std::string_view text = source.LineUtf8(line);
    const size_t rowStart = std::min<size_t>(from.utf8, text.size());
    return static_cast<int>(rowStart + WalkSjis(text.substr(rowStart), sjisColumn - from.sjis).utf8);
}

} // namespace ted
