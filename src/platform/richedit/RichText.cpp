/*
 * Keeps a document as a list of paragraphs, each holding its text without the break, a character
 * count, runs of character-format ids and one paragraph-format id; the ids point into two tables
 * the document owns. Positions that come in are snapped to character and break edges, then turned
 * into a paragraph and an offset by a position index that is refreshed on lookup. Edits cut or
 * build a TPiece whose ids belong to this document, and Replace joins it with what is left on both
 * sides. Code that changes text has to tell the index through Invalidate or Changed before the
 * next lookup; format changes alter no length and leave it alone.
 */
#include "platform/richedit/RichText.h"

#include "platform/richedit/CodePages.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace richedit {
namespace {

// The shifts of the running seed make the order count, so two fields with swapped values give
// different hashes.
inline void Combine(size_t& seed, size_t value) noexcept
{
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

// ToCharFormat lets only these bits out; marks kept in the same word for internal use, such as
// kBulletGlyph, stay inside.
constexpr uint32_t kCharEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_AUTOCOLOR;
// In twips: 1638 points make 32760, the last whole point size that fits a signed 16-bit number.
constexpr int kMaxHeight = 1638 * 20;

// The fields of CHARFORMAT that differ between two formats, as mask bits.
uint32_t Differences(const TCharAttrs& a, const TCharAttrs& b) noexcept
{
    uint32_t diff = 0;
    const uint32_t effects = a.effects ^ b.effects;
    // The automatic-colour bit is left out here because it is reported together with the colour,
    // as CFM_COLOR.
    for (uint32_t bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT, CFE_PROTECTED}) {
        if (effects & bit)
            diff |= bit;  // the effect bits and their mask bits are the same numbers
    }
    const bool autoA = (a.effects & CFE_AUTOCOLOR) != 0;
    const bool autoB = (b.effects & CFE_AUTOCOLOR) != 0;
    // Two automatic colours are equal whatever colour is stored beside them, since the stored one
    // is not in use then.
    if (autoA != autoB || (!autoA && a.color != b.color))
        diff |= CFM_COLOR;
    if (a.height != b.height)
        diff |= CFM_SIZE;
    // Face and pitch share one mask bit because Apply sets both under CFM_FACE.
    if (a.face != b.face || a.pitchAndFamily != b.pitchAndFamily)
        diff |= CFM_FACE;
    if (a.charset != b.charset)
        diff |= CFM_CHARSET;
    return diff;
}

uint32_t Differences(const TParaAttrs& a, const TParaAttrs& b) noexcept
{
    uint32_t diff = 0;
    if (a.startIndent != b.startIndent)
        diff |= PFM_STARTINDENT;
    if (a.rightIndent != b.rightIndent)
        diff |= PFM_RIGHTINDENT;
    if (a.offset != b.offset)
        diff |= PFM_OFFSET;
    if (a.alignment != b.alignment)
        diff |= PFM_ALIGNMENT;
    if (a.tabs != b.tabs)
        diff |= PFM_TABSTOPS;
    if (a.numbering != b.numbering)
        diff |= PFM_NUMBERING;
    return diff;
}

} // namespace

size_t TCharAttrsHash::operator()(const TCharAttrs& a) const noexcept
{
    size_t seed = std::hash<std::string>{}(a.face);
    Combine(seed, static_cast<size_t>(a.height));
    Combine(seed, a.color);
    Combine(seed, a.effects);
    // The character set moves up one byte so the two values do not overlap: 128 and 1 give 0x8001.
    Combine(seed, static_cast<size_t>(a.charset) << 8 | a.pitchAndFamily);
    return seed;
}

size_t TParaAttrsHash::operator()(const TParaAttrs& a) const noexcept
{
    size_t seed = static_cast<size_t>(a.startIndent);
    Combine(seed, static_cast<size_t>(a.rightIndent));
    Combine(seed, static_cast<size_t>(a.offset));
    Combine(seed, static_cast<size_t>(a.alignment) << 16 | a.numbering);
    for (int tab : a.tabs)
        Combine(seed, static_cast<size_t>(tab));
    return seed;
}

// Finds the last run that starts at or before the offset. With runs starting at 0, 4 and 9, offset
// 4 gives run 1 and offset 20 gives run 2; the end of the text is not checked.
size_t TParagraph::RunAt(int offset) const noexcept
{
    const auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                                     [](int value, const TRun& run) { return value < run.start; });
    return it == runs.begin() ? 0 : static_cast<size_t>(it - runs.begin() - 1);
}

std::string CleanFaceName(std::string_view face)
{
    std::string clean;
    clean.reserve(face.size());
    for (char c : face) {
        // A semicolon ends a name in an RTF font table, so it can't be part of one. Neither it nor
        // a control byte can be the second byte of a double-byte character (those start at 0x40),
        // so filtering byte by byte splits none. The cast keeps bytes from 0x80 up from comparing
        // as negative.
        if (static_cast<unsigned char>(c) >= 0x20 && c != ';')
            clean += c;
    }
    // Trimming comes after the cut, so a blank that the cut leaves at the end goes too.
    return vcl::Trim(vcl::CutAtByteLimit(clean, LF_FACESIZE - 1));
}

// CR LF, a lone CR and a lone LF each end a line. The result has one line more than there are
// breaks, so empty text gives one empty line and "a\r\nb\n" gives "a", "b" and "". The views point
// into `text`, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(text.substr(begin, i - begin));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    lines.push_back(text.substr(begin));
    return lines;
}

TRichText::TRichText() : TRichText(TCharAttrs{}, TParaAttrs{}) {}

TRichText::TRichText(const TCharAttrs& base, const TParaAttrs& para)
{
    // Interned first, so these two formats get id 0 in their tables; FromPlainText relies on that.
    charFormats_.Intern(base);
    paraFormats_.Intern(para);
    // There is at least one paragraph even in an empty document; lookups and the "size() - 1"
    // clamps below depend on it.
    paragraphs_.emplace_back();
}

TRichText TRichText::FromPlainText(std::string_view text, const TCharAttrs& format, const TParaAttrs& para)
{
    TRichText doc(format, para);
    const std::string clean = SanitizeSjis(text);
    doc.paragraphs_ = doc.PlainPiece(clean, 0, 0).paragraphs;
    doc.Invalidate(0);
    return doc;
}

// What the position index counts: a paragraph's bytes and characters without its break.
struct TRichText::ParagraphLengths {
    const std::vector<TParagraph>& paragraphs;
    std::pair<long long, long long> operator()(size_t i) const
    {
        const TParagraph& p = paragraphs[i];
        return {static_cast<long long>(p.text.size()), p.chars};
    }
};

int TRichText::Length() const
{
    // The index counts a break behind every paragraph, but the last has none. "ab" and "c" count 4
    // + 3, less 2 makes 5, the length of "ab\r\nc".
    return static_cast<int>(index_.TotalBytes(paragraphs_.size(), ParagraphLengths{paragraphs_}) - 2);
}

int TRichText::CharLength() const
{
    return static_cast<int>(index_.TotalChars(paragraphs_.size(), ParagraphLengths{paragraphs_}) - 1);
}

int TRichText::ParagraphStart(size_t i) const
{
    // Starts behind an edited paragraph may be out of date, so the index is brought up to
    // paragraph `i` before it is read.
    index_.RefreshThrough(i, paragraphs_.size(), ParagraphLengths{paragraphs_});
    return static_cast<int>(index_.ByteStart(i));
}

int TRichText::ParagraphCharStart(size_t i) const
{
    index_.RefreshThrough(i, paragraphs_.size(), ParagraphLengths{paragraphs_});
    return static_cast<int>(index_.CharStart(i));
}

size_t TRichText::ParagraphAt(int pos) const
{
    return index_.ParagraphAtByte(std::clamp(pos, 0, Length()), paragraphs_.size(), ParagraphLengths{paragraphs_});
}

TRichText::TPlace TRichText::Locate(int pos) const
{
    const size_t i = ParagraphAt(pos);
    const TParagraph& p = paragraphs_[i];
    // A position between CR and LF lies one past the text and is pulled back to its end: in
    // "ab\r\nc", position 3 becomes paragraph 0, offset 2.
    const int offset = std::clamp(pos - ParagraphStart(i), 0, static_cast<int>(p.text.size()));
    return {i, offset};
}

int TRichText::SnapDown(int pos) const
{
    pos = std::clamp(pos, 0, Length());
    const TPlace place = Locate(pos);
    const std::string& text = paragraphs_[place.para].text;
    int offset = place.offset;
    // One step back is enough, as a character has at most two bytes. Positions inside a break were
    // already moved in front of it by Locate.
    if (!IsCharBoundary(text, static_cast<size_t>(offset)))
        --offset;
    return ParagraphStart(place.para) + offset;
}

int TRichText::SnapUp(int pos) const
{
    pos = std::clamp(pos, 0, Length());
    const size_t i = ParagraphAt(pos);
    const std::string& text = paragraphs_[i].text;
    const int start = ParagraphStart(i);
    const int size = static_cast<int>(text.size());
    if (pos - start > size)
        return start + size + 2;  // between CR and LF: behind the break
    if (!IsCharBoundary(text, static_cast<size_t>(pos - start)))
        return pos + 1;
    return pos;
}

void TRichText::SnapRange(int& from, int& to) const
{
    // An empty or reversed range collapses to one point. Growing it outwards like a real range
    // would turn a caret inside a double-byte character into a selection of that character.
    if (to <= from) {
        from = to = SnapDown(from);
        return;
    }
    // A real range grows outwards, so a character or break that is partly covered is covered
    // whole: 1 to 2 over a double-byte character at 0 becomes 0 to 2.
    from = SnapDown(from);
    to = SnapUp(to);
}

int TRichText::ByteToChar(int pos) const
{
    // Snapped first, so that the text counted below never ends in half a character.
    const TPlace place = Locate(SnapDown(pos));
    const std::string& text = paragraphs_[place.para].text;
    return ParagraphCharStart(place.para) + CountChars(std::string_view(text).substr(0, static_cast<size_t>(place.offset)));
}

// Here a break counts one, in bytes two: with "ab" and "c", character 3 is the start of the second
// paragraph and becomes byte 4.
int TRichText::CharToByte(int charPos) const
{
    charPos = std::clamp(charPos, 0, CharLength());
    const size_t i = index_.ParagraphAtChar(charPos, paragraphs_.size(), ParagraphLengths{paragraphs_});
    const TParagraph& p = paragraphs_[i];
    const int chars = std::min(charPos - ParagraphCharStart(i), p.chars);
    return ParagraphStart(i) + static_cast<int>(ByteOffsetOfChar(p.text, chars));
}

std::string TRichText::Text() const { return Text(0, Length()); }

std::string TRichText::Text(int from, int to) const
{
    // Snapping may widen the range, so the result can be longer than the caller's `to - from`.
    SnapRange(from, to);
    std::string out;
    if (to <= from)
        return out;
    out.reserve(static_cast<size_t>(to - from));
    const TPlace a = Locate(from);
    const TPlace b = Locate(to);
    for (size_t p = a.para; p <= b.para; ++p) {
        const std::string& text = paragraphs_[p].text;
        const size_t begin = p == a.para ? static_cast<size_t>(a.offset) : 0;
        const size_t end = p == b.para ? static_cast<size_t>(b.offset) : text.size();
        out.append(text, begin, end - begin);
        if (p != b.para)
            out += "\r\n";
    }
    return out;
}

// Copies part of one paragraph, with run starts counted from the cut. Runs at 0, 4 and 9 cut from
// 5 to 10 give runs at 0 and 4, with the formats of the second and third.
TParagraph TRichText::Cut(const TParagraph& p, int from, int to) const
{
    TParagraph out;
    out.format = p.format;
    // An empty cut still carries one run, because a paragraph is never without one: the format of
    // the character at the cut, or of the paragraph mark at the end of the text.
    if (from >= to) {
        out.runs = {TRun{0, from < static_cast<int>(p.text.size()) ? p.runs[p.RunAt(from)].format : p.MarkFormat()}};
        return out;
    }
    out.text = p.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    // A whole paragraph keeps its known count, which saves counting its characters again.
    out.chars = from == 0 && to == static_cast<int>(p.text.size()) ? p.chars : CountChars(out.text);
    out.runs.clear();
    for (size_t r = p.RunAt(from); r < p.runs.size() && p.runs[r].start < to; ++r)
        out.runs.push_back(TRun{std::max(p.runs[r].start, from) - from, p.runs[r].format});
    return out;
}

// The piece has one paragraph more than the range has breaks, and its first and last may be
// partial. Its ids are those of this document's tables; content of another document has to go
// through PieceFrom.
TPiece TRichText::Slice(int from, int to) const
{
    SnapRange(from, to);
    const TPlace a = Locate(from);
    const TPlace b = Locate(to);
    TPiece piece;
    piece.paragraphs.reserve(b.para - a.para + 1);
    for (size_t i = a.para; i <= b.para; ++i) {
        const TParagraph& p = paragraphs_[i];
        const int pf = i == a.para ? a.offset : 0;
        const int pt = i == b.para ? b.offset : static_cast<int>(p.text.size());
        piece.paragraphs.push_back(Cut(p, pf, pt));
    }
    return piece;
}

void TRichText::AppendPart(TParagraph& into, const TParagraph& part)
{
    if (part.text.empty())
        return;
    // The single run of an empty paragraph formats only its mark, so it gives way to the runs of
    // the part. The paragraph format of `into` stays as it was.
    if (into.text.empty()) {
        into.text = part.text;
        into.runs = part.runs;
        into.chars = part.chars;
        return;
    }
    const int shift = static_cast<int>(into.text.size());
    into.text += part.text;
    into.chars += part.chars;
    for (const TRun& run : part.runs) {
        // A run that continues the last format needs no new entry. Three bytes in format 7
        // followed by a part with runs 0:7 and 2:5 gain one run, 5:5.
        if (into.runs.back().format == run.format)
            continue;
        into.runs.push_back(TRun{run.start + shift, run.format});
    }
}

// Restores the rules for runs after splitting and reformatting: the first starts at 0, neighbours
// differ in format, and none is empty unless the paragraph is.
void TRichText::MergeRuns(TParagraph& p)
{
    const int size = static_cast<int>(p.text.size());
    std::vector<TRun> merged;
    merged.reserve(p.runs.size());
    for (size_t r = 0; r < p.runs.size(); ++r) {
        const TRun run = p.runs[r];
        const int end = r + 1 < p.runs.size() ? p.runs[r + 1].start : size;
        if (end <= run.start && size > 0)
            continue;  // holds nothing
        if (!merged.empty() && merged.back().format == run.format)
            continue;
        merged.push_back(run);
    }
    if (merged.empty())
        merged.push_back(TRun{0, p.runs.back().format});
    merged.front().start = 0;
    p.runs = std::move(merged);
}

// Makes a run begin at `offset` and returns its index. Both halves keep the format, so equal
// neighbours remain until MergeRuns; runs behind the split move up by one.
size_t TRichText::SplitRunAt(TParagraph& p, int offset)
{
    const size_t r = p.RunAt(offset);
    if (p.runs[r].start == offset)
        return r;
    p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(r + 1), TRun{offset, p.runs[r].format});
    return r + 1;
}

// Passes paragraph, start, end and format, with offsets inside the paragraph. `fn` must not change
// paragraphs or runs, as the loop holds references to them.
void TRichText::ForEachRun(int from, int to, const std::function<void(size_t, int, int, int)>& fn) const
{
    SnapRange(from, to);
    const TPlace a = Locate(from);
    const TPlace b = Locate(to);
    for (size_t i = a.para; i <= b.para; ++i) {
        const TParagraph& p = paragraphs_[i];
        const int pf = i == a.para ? a.offset : 0;
        const int pt = i == b.para ? b.offset : static_cast<int>(p.text.size());
        // A paragraph touched without any character, such as an empty one or one the range only
        // reaches the start of, is reported once with equal ends. Callers that want characters
        // test for `pf < pt`.
        if (pf >= pt) {
            fn(i, pf, pf, pf < static_cast<int>(p.text.size()) ? p.runs[p.RunAt(pf)].format : p.MarkFormat());
            continue;
        }
        for (size_t r = p.RunAt(pf); r < p.runs.size() && p.runs[r].start < pt; ++r)
            fn(i, std::max(p.runs[r].start, pf), std::min(p.RunEnd(r), pt), p.runs[r].format);
    }
}

int TRichText::FormatAt(int pos) const
{
    const TPlace place = Locate(pos);
    const TParagraph& p = paragraphs_[place.para];
    return place.offset < static_cast<int>(p.text.size()) ? p.runs[p.RunAt(place.offset)].format : p.MarkFormat();
}

// Typed text continues the character before it, while FormatAt gives the character behind the
// position. Between an A and a B in different formats this returns A's; at the start of a
// paragraph, the first run's.
int TRichText::InsertionFormat(int pos) const
{
    const TPlace place = Locate(SnapDown(pos));
    const TParagraph& p = paragraphs_[place.para];
    if (place.offset > 0)
        return p.runs[p.RunAt(place.offset - 1)].format;
    return p.runs.front().format;
}

int TRichText::WithoutBulletGlyph(int id)
{
    if (!(CharAttrs(id).effects & kBulletGlyph))
        return id;
    TCharAttrs attrs = CharAttrs(id);
    attrs.effects &= ~kBulletGlyph;
    return InternChar(attrs);
}

bool TRichText::StartsWithBullet(size_t i) const
{
    return StartsWithBullet(paragraphs_.at(i));
}

bool TRichText::StartsWithBullet(const TParagraph& p) const
{
    // The glyph is stored as a question mark, and only the format's mark tells it from one that
    // was typed.
    return !p.text.empty() && p.text[0] == '?' && (CharAttrs(p.runs.front().format).effects & kBulletGlyph) != 0;
}

int TRichText::WithoutOffset(int paraFormat)
{
    TParaAttrs attrs = ParaAttrs(paraFormat);
    attrs.offset = 0;
    return InternPara(attrs);
}

// An empty paragraph has no bytes, so the position of its break decides. The last one has no break
// and counts once a range that isn't empty reaches it: with "ab" and an empty last paragraph, 0 to
// 4 covers it; with another paragraph behind it, it doesn't.
bool TRichText::CoversEmptyParagraph(size_t p, int from, int to) const
{
    const int start = ParagraphStart(p);
    if (start < from)
        return false;
    return start < to || (p + 1 == paragraphs_.size() && start <= to && from < to);
}

CHARFORMAT TRichText::GetCharFormat(int from, int to) const
{
    SnapRange(from, to);
    if (from == to) {
        CHARFORMAT cf = ToCharFormat(CharAttrs(InsertionFormat(from)));
        return cf;
    }
    const TCharAttrs* first = nullptr;
    uint32_t mask = CFM_ALL;
    auto take = [&](int format) {
        const TCharAttrs& attrs = CharAttrs(format);
        // Comparing with the first format is enough: a field in which none differs from the first
        // is the same in all of them.
        if (first == nullptr)
            first = &attrs;
        else
            mask &= ~Differences(*first, attrs);
    };
    ForEachRun(from, to, [&](size_t, int pf, int pt, int format) {
        if (pf < pt)
            take(format);
    });
    // The range holds only breaks, so the empty paragraphs it covers speak for it.
    if (first == nullptr) {
        ForEachRun(from, to, [&](size_t p, int, int, int format) {
            if (paragraphs_[p].text.empty() && CoversEmptyParagraph(p, from, to))
                take(format);
        });
    }
    // Only the break behind a paragraph with text is selected, as 2 to 4 in "ab\r\nc"; its mark
    // gives the format.
    if (first == nullptr)
        take(FormatAt(from));
    CHARFORMAT cf = ToCharFormat(*first);
    cf.dwMask = mask;
    return cf;
}

PARAFORMAT TRichText::GetParaFormat(size_t first, size_t last) const
{
    // `last` is clamped first and `first` against it, so indexes past the end, or in the wrong
    // order, still name an existing paragraph.
    last = std::min(last, paragraphs_.size() - 1);
    first = std::min(first, last);
    const TParaAttrs& head = ParaAttrs(paragraphs_[first].format);
    uint32_t mask = PFM_ALL;
    for (size_t p = first + 1; p <= last; ++p)
        mask &= ~Differences(head, ParaAttrs(paragraphs_[p].format));
    PARAFORMAT pf = ToParaFormat(head);
    pf.dwMask = mask;
    return pf;
}

// For a range, one protected character is enough; breaks are not looked at. An empty range asks
// about an insertion, which counts only with protected characters on both sides in the same
// paragraph, so text can be added at the edge of a protected stretch.
bool TRichText::TouchesProtected(int from, int to) const
{
    SnapRange(from, to);
    if (from < to) {
        bool found = false;
        ForEachRun(from, to, [&](size_t, int pf, int pt, int format) {
            if (pf < pt && (CharAttrs(format).effects & CFE_PROTECTED))
                found = true;
        });
        return found;
    }
    const TPlace place = Locate(from);
    const TParagraph& p = paragraphs_[place.para];
    if (place.offset == 0 || place.offset >= static_cast<int>(p.text.size()))
        return false;
    const auto isProtected = [&](int offset) {
        return (CharAttrs(p.runs[p.RunAt(offset)].format).effects & CFE_PROTECTED) != 0;
    };
    return isProtected(place.offset - 1) && isProtected(place.offset);
}

// The text is stored as given, so it should have gone through SanitizeSjis before, as in
// FromPlainText. Empty text gives one empty paragraph.
TPiece TRichText::PlainPiece(std::string_view text, int charFormat, int paraFormat) const
{
    TPiece piece;
    for (std::string_view line : SplitLines(text)) {
        TParagraph p;
        p.text.assign(line);
        p.chars = CountChars(line);
        p.runs = {TRun{0, charFormat}};
        p.format = paraFormat;
        piece.paragraphs.push_back(std::move(p));
    }
    return piece;
}

TRichText TRichText::TakeFront(size_t count)
{
    // At least one paragraph stays behind: of three, a count of 5 takes two. The break between the
    // two parts ends up in neither.
    count = std::min(count, paragraphs_.size() - 1);
    TRichText front;
    // With copies of both tables, the ids in the moved paragraphs stay valid without mapping.
    front.charFormats_ = charFormats_;
    front.paraFormats_ = paraFormats_;
    front.paragraphs_.assign(std::make_move_iterator(paragraphs_.begin()),
                             std::make_move_iterator(paragraphs_.begin() + static_cast<std::ptrdiff_t>(count)));
    if (front.paragraphs_.empty())
        front.paragraphs_.emplace_back();
    paragraphs_.erase(paragraphs_.begin(), paragraphs_.begin() + static_cast<std::ptrdiff_t>(count));
    front.Invalidate(0);
    Invalidate(0);
    return front;
}

TPiece TRichText::PieceFrom(const TRichText& other)
{
    // Each foreign id is interned once, at its first use; -1 marks those not met yet. Formats the
    // other document holds but doesn't use are not brought along.
    std::vector<int> charMap(other.charFormats_.size(), -1);
    std::vector<int> paraMap(other.paraFormats_.size(), -1);
    TPiece piece;
    piece.paragraphs = other.paragraphs_;
    for (TParagraph& p : piece.paragraphs) {
        for (TRun& run : p.runs) {
            int& mapped = charMap[static_cast<size_t>(run.format)];
            if (mapped < 0)
                mapped = InternChar(other.CharAttrs(run.format));
            run.format = mapped;
        }
        int& mapped = paraMap[static_cast<size_t>(p.format)];
        if (mapped < 0)
            mapped = InternPara(other.ParaAttrs(p.format));
        p.format = mapped;
    }
    return piece;
}

void TRichText::Replace(int from, int to, const TRichText& other, bool pieceParaFormats)
{
    Replace(from, to, PieceFrom(other), pieceParaFormats);
}

// Builds the new paragraphs aside from the text before `from`, the piece and the text behind `to`,
// then swaps them in. Inserting "1\r\n2" between the letters of "ab" gives "a1" and "2b".
void TRichText::Replace(int from, int to, TPiece piece, bool pieceParaFormats)
{
    SnapRange(from, to);
    // An empty piece means a deletion; the code below needs at least one part.
    if (piece.paragraphs.empty())
        piece.paragraphs.push_back(TParagraph{std::string(), {TRun{0, FormatAt(from)}}, 0, 0});
    const TPlace a = Locate(from);
    const TPlace b = Locate(to);
    const TParagraph& pa = paragraphs_[a.para];
    const TParagraph& pb = paragraphs_[b.para];
    const int formatA = pa.format;
    const int formatB = pb.format;
    const bool bulletA = StartsWithBullet(a.para);
    const bool bulletB = StartsWithBullet(b.para);
    TParagraph suffix = Cut(pb, b.offset, static_cast<int>(pb.text.size()));
    std::vector<TParagraph>& parts = piece.paragraphs;
    const size_t k = parts.size() - 1;

    // A paragraph that came out without text takes the format of the piece's mark, since
    // AppendPart passes no format on from an empty part.
    auto finish = [](TParagraph& p, int markFormat, int paraFormat) {
        if (p.text.empty())
            p.runs = {TRun{0, markFormat}};
        p.format = paraFormat;
    };

    std::vector<TParagraph> made;
    made.reserve(parts.size());
    TParagraph first = Cut(pa, 0, a.offset);
    AppendPart(first, parts[0]);
    if (k == 0) {
        AppendPart(first, suffix);
        // Without a new break, the paragraph ends with the break of the last old one and takes
        // that format. A bullet that stays in front is the exception: joining a plain line to a
        // bulleted one keeps the bulleted format. The piece's own paragraph format isn't used
        // here.
        finish(first, parts[0].MarkFormat(), bulletA && a.offset > 0 ? formatA : formatB);
        made.push_back(std::move(first));
    } else {
        finish(first, parts[0].MarkFormat(), pieceParaFormats ? parts[0].format : formatA);
        made.push_back(std::move(first));
        for (size_t m = 1; m < k; ++m) {
            if (!pieceParaFormats)
                parts[m].format = formatA;
            made.push_back(std::move(parts[m]));
        }
        TParagraph last = std::move(parts[k]);
        const int mark = last.MarkFormat();
        AppendPart(last, suffix);
        // The old break still ends this paragraph, so it keeps the old format even with
        // `pieceParaFormats`.
        finish(last, mark, formatB);
        made.push_back(std::move(last));
    }
    for (TParagraph& p : made) {
        // When a split leaves a paragraph with a bulleted line's format but no bullet in front,
        // the offset that indents its further lines is dropped.
        const bool ofBullet = (bulletA && p.format == formatA) || (bulletB && p.format == formatB);
        if (k > 0 && ofBullet && !StartsWithBullet(p))
            p.format = WithoutOffset(p.format);
    }

    // How much longer the text becomes, breaks counted: the totals follow without a count.
    long long bytes = 0, chars = 0;
    for (size_t i = a.para; i <= b.para; ++i) {
        // Every paragraph counts with a break, before and after, so the difference is exact: "ab"
        // becoming "a1" and "2b" goes from 4 to 8 bytes, the 4 that were inserted.
        bytes -= static_cast<long long>(paragraphs_[i].text.size()) + 2;
        chars -= paragraphs_[i].chars + 1;
    }
    for (const TParagraph& p : made) {
        bytes += static_cast<long long>(p.text.size()) + 2;
        chars += p.chars + 1;
    }
    const auto begin = paragraphs_.begin() + static_cast<std::ptrdiff_t>(a.para);
    const size_t removed = b.para - a.para + 1;
    // With an equal number of paragraphs, as in typing within a line, they are overwritten in
    // place and the rest of the list needn't move.
    if (removed == made.size()) {
        std::move(made.begin(), made.end(), begin);
    } else {
        paragraphs_.erase(begin, begin + static_cast<std::ptrdiff_t>(removed));
        // The place is worked out anew, because the erase made `begin` invalid.
        paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(a.para),
                           std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    }
    index_.Changed(a.para, bytes, chars);
}

void TRichText::SetCharFormat(int from, int to, const CHARFORMAT& format)
{
    SnapRange(from, to);
    if (from == to)
        return;
    const TPlace a = Locate(from);
    const TPlace b = Locate(to);
    // Remembers what each old id became, so a format found in many runs is changed and interned
    // once.
    std::unordered_map<int, int> changed;
    auto convert = [&](int id) {
        const auto it = changed.find(id);
        if (it != changed.end())
            return it->second;
        const int made = InternChar(Apply(CharAttrs(id), format));
        changed.emplace(id, made);
        return made;
    };
    for (size_t i = a.para; i <= b.para; ++i) {
        TParagraph& p = paragraphs_[i];
        if (p.text.empty()) {
            if (CoversEmptyParagraph(i, from, to))
                p.runs.front().format = convert(p.runs.front().format);
            continue;
        }
        const int pf = i == a.para ? a.offset : 0;
        const int pt = i == b.para ? b.offset : static_cast<int>(p.text.size());
        if (pf >= pt)
            continue;
        // The start is split before the end: the second split only moves runs behind it, so
        // `firstRun` stays right.
        const size_t firstRun = SplitRunAt(p, pf);
        // No split at the end of the text, which would add a run holding nothing.
        const size_t endRun = pt < static_cast<int>(p.text.size()) ? SplitRunAt(p, pt) : p.runs.size();
        for (size_t r = firstRun; r < endRun; ++r)
            p.runs[r].format = convert(p.runs[r].format);
        MergeRuns(p);
    }
}

void TRichText::SetParaFormat(size_t first, size_t last, const PARAFORMAT& format)
{
    last = std::min(last, paragraphs_.size() - 1);
    std::unordered_map<int, int> changed;
    for (size_t i = first; i <= last; ++i) {
        TParagraph& p = paragraphs_[i];
        const auto it = changed.find(p.format);
        if (it != changed.end()) {
            p.format = it->second;
            continue;
        }
        const int made = InternPara(Apply(ParaAttrs(p.format), format));
        // Has to come before the assignment below, as the key is the old id.
        changed.emplace(p.format, made);
        p.format = made;
    }
}

// Adds to the last paragraph without looking for breaks, so `sanitized` must hold none;
// AppendBreak starts a new paragraph.
void TRichText::AppendText(std::string_view sanitized, int charFormat)
{
    if (sanitized.empty())
        return;
    TParagraph& p = paragraphs_.back();
    if (p.text.empty())
        p.runs = {TRun{0, charFormat}};
    else if (p.runs.back().format != charFormat)
        p.runs.push_back(TRun{static_cast<int>(p.text.size()), charFormat});
    p.text.append(sanitized);
    p.chars += CountChars(sanitized);
    Invalidate(paragraphs_.size() - 1);
}

// The format given applies to the paragraph that ends here, whatever it had while text was added,
// and the next one starts with the same.
void TRichText::AppendBreak(int paraFormat, int markFormat)
{
    FinishLast(paraFormat, markFormat);
    TParagraph next;
    next.runs = {TRun{0, markFormat}};
    next.format = paraFormat;
    paragraphs_.push_back(std::move(next));
    Invalidate(paragraphs_.size() - 2);
}

void TRichText::FinishLast(int paraFormat, int markFormat)
{
    TParagraph& p = paragraphs_.back();
    p.format = paraFormat;
    if (p.text.empty())
        p.runs = {TRun{0, markFormat}};
}

TCharAttrs TRichText::Apply(const TCharAttrs& attrs, const CHARFORMAT& format)
{
    TCharAttrs out = attrs;
    for (uint32_t bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT, CFE_PROTECTED}) {
        if (format.dwMask & bit)
            out.effects = (out.effects & ~bit) | (format.dwEffects & bit);
    }
    if (format.dwMask & CFM_COLOR) {
        if (format.dwEffects & CFE_AUTOCOLOR) {
            // The stored colour is left as it is; Differences ignores it while the colour is
            // automatic.
            out.effects |= CFE_AUTOCOLOR;
        } else {
            out.effects &= ~CFE_AUTOCOLOR;
            out.color = format.crTextColor & 0xFFFFFF;
        }
    }
    // A height of zero or less is ignored and the old one stays.
    if ((format.dwMask & CFM_SIZE) && format.yHeight > 0)
        out.height = std::min(format.yHeight, kMaxHeight);
    if (format.dwMask & CFM_FACE) {
        out.face = CleanFaceName(format.szFaceName);
        out.pitchAndFamily = format.bPitchAndFamily;
    }
    if (format.dwMask & CFM_CHARSET)
        out.charset = format.bCharSet;
    return out;
}

CHARFORMAT TRichText::ToCharFormat(const TCharAttrs& attrs)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_ALL;
    cf.dwEffects = attrs.effects & kCharEffects;
    cf.yHeight = attrs.height;
    cf.crTextColor = attrs.color;
    cf.bCharSet = attrs.charset;
    cf.bPitchAndFamily = attrs.pitchAndFamily;
    cf.szFaceName = attrs.face;
    return cf;
}

TParaAttrs TRichText::Apply(const TParaAttrs& attrs, const PARAFORMAT& format)
{
    TParaAttrs out = attrs;
    if (format.dwMask & PFM_STARTINDENT)
        out.startIndent = format.dxStartIndent;
    if (format.dwMask & PFM_RIGHTINDENT)
        out.rightIndent = format.dxRightIndent;
    if (format.dwMask & PFM_OFFSET)
        out.offset = format.dxOffset;
    // An unknown alignment leaves the old one in place, whereas an unknown numbering below turns
    // numbering off.
    if ((format.dwMask & PFM_ALIGNMENT)
        && (format.wAlignment == PFA_LEFT || format.wAlignment == PFA_RIGHT || format.wAlignment == PFA_CENTER))
        out.alignment = format.wAlignment;
    if (format.dwMask & PFM_NUMBERING)
        out.numbering = format.wNumbering == PFN_BULLET ? PFN_BULLET : 0;
    if (format.dwMask & PFM_TABSTOPS) {
        // The count comes from the caller and is held to the size of the array: 40 becomes 32 and
        // -1 becomes 0, which clears the tabs.
        const int count = std::clamp<int>(format.cTabCount, 0, MAX_TAB_STOPS);
        out.tabs.assign(format.rgxTabs.begin(), format.rgxTabs.begin() + count);
    }
    return out;
}

PARAFORMAT TRichText::ToParaFormat(const TParaAttrs& attrs)
{
    PARAFORMAT pf;
    pf.dwMask = PFM_ALL;
    pf.wNumbering = attrs.numbering;
    pf.dxStartIndent = attrs.startIndent;
    pf.dxRightIndent = attrs.rightIndent;
    pf.dxOffset = attrs.offset;
    pf.wAlignment = attrs.alignment;
    const size_t count = std::min<size_t>(attrs.tabs.size(), MAX_TAB_STOPS);
    pf.cTabCount = static_cast<int16_t>(count);
    // Entries behind `cTabCount` stay zero from the initialiser, so equal formats also compare
    // equal as PARAFORMAT.
    std::copy_n(attrs.tabs.begin(), count, pf.rgxTabs.begin());
    return pf;
}

} // namespace richedit
