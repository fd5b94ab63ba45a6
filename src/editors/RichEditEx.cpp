/*
 * Adds bullets, link styling and opening, tab stops, RTF input and output, and overwrite-mode
 * composition to the marked rich-edit control. Positions are byte offsets into Shift-JIS text, so
 * code that walks the text moves by whole characters. Two nesting counters govern notices:
 * updateLock_ silences them along with repainting, while batch_ gathers edits into one undo step,
 * and Change() consults both. Mouse, focus and selection events mostly end in the WM_CARETSHAPE
 * and WM_DBLCLICKLINK messages, which DefaultWndProc turns into calls of CaretShape and
 * OpenLinkAtCaret.
 */
#include "editors/RichEditEx.h"

#include "editors/EditEx.h"
#include "editors/LinkFinder.h"
#include "platform/richedit/RichText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QContextMenuEvent>
#include <QIODevice>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrelin {

using namespace richedit;
using namespace win::literals;

namespace {

// The mask bits say which styles a CHARFORMAT speaks about, the effect bits below which of them
// are on.
constexpr uint32_t kStyleMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
constexpr uint32_t kStyleEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;

// A bullet and a blank in Tahoma 9 pt. The control keeps the bullet as a character of its own
// (written back as \bullet), so turning bullets off can tell it from a typed "?".
constexpr std::string_view kBulletRtf =
    "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
    "{\\f1\\froman\\fprq1\\fcharset128 \\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
    "{\\*\\generator Msftedit 5.41.15.1503;}\\viewkind4\\uc1\\pard\\f0\\fs18\\bullet  \\lang1041\\f1\\fs20}";

// One byte for the bullet and one for the blank. HasBullet tests for the same two, and SetBullets
// shifts the selection by this count, so it must change together with kBulletRtf.
constexpr int kBulletBytes = 2;

// The link style: exactly underline among the four styles, the same over the whole range.
bool ReadsAsLink(const CHARFORMAT& cf) noexcept
{
    // A style that differs within the selection is missing from dwMask, so a half-bold selection
    // fails the first test. Text that is both bold and underlined fails the second.
    return (cf.dwMask & kStyleMask) == kStyleMask && (cf.dwEffects & kStyleEffects) == CFE_UNDERLINE;
}

// Holds change notifications and repainting while it lives.
class UpdateGuard {
public:
    explicit UpdateGuard(T_RichEditEx& editor) : editor_(editor) { editor_.LockUpdate(); }
    ~UpdateGuard()
    {
        // An exception that left a destructor would end the program.
        try {
            editor_.UnlockUpdate();
        } catch (...) {
            // Only a programming error (no saved notification mask) can get here.
        }
    }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    T_RichEditEx& editor_;
};

} // namespace

// Puts the character at `pos` into a class; CharKindRun compares the numbers for equality only. 0
// is a tab or space, 1 an ASCII letter, digit or underscore, 2 another single byte, a lead byte
// without its trail byte, or a position past the end. 3 to 8 are classes of double-byte
// characters.
int CharKind(std::string_view text, size_t pos)
{
    if (pos >= text.size())
        return 2;
    const auto b = static_cast<unsigned char>(text[pos]);
    if (win::IsDBCSLeadByte(b) && pos + 1 < text.size()) {
        const auto t = static_cast<unsigned char>(text[pos + 1]);
        // The lead byte alone does not settle the class: 0x82 followed by 0x60 gives 4, but 0x82
        // followed by 0xA0 gives 5, so a word ends between the two.
        switch (b) {
        case 0x81:
            switch (t) {
            case 0x40: return 3;
            case 0x51: return 4;
            case 0x60: return 5;
            case 0x5B: return 6;
            case 0x58: return 7;
            default: return 8;
            }
        case 0x82: return t >= 0x4F && t <= 0x9E ? 4 : t >= 0x9F ? 5 : 8;
        case 0x83: return t >= 0x40 && t <= 0x9E ? 6 : 8;
        case 0x88: return t >= 0x9F ? 7 : 8;
        case 0xEE: return t <= 0xEC ? 7 : 8;
        case 0xFA: return t >= 0x5C ? 7 : 8;
        case 0xFC: return t <= 0x4B ? 7 : 8;
        default: return (b >= 0x89 && b <= 0xED) || b == 0xFB ? 7 : 8;
        }
    }
    if (b == '\t' || b == ' ')
        return 0;
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_')
        return 1;
    return 2;
}

// Finds the stretch of same-class characters around `offset` as a half-open byte range. In "ab cd"
// offset 1 gives {0, 2} and offset 2, the blank, gives {2, 3}. An offset at or past the end gives
// an empty range.
std::pair<size_t, size_t> CharKindRun(std::string_view line, size_t offset)
{
    if (offset >= line.size())
        return {offset, offset};
    // Shift-JIS cannot be read backwards reliably, so the character starts are collected from the
    // front and the search to the left goes through that list. An offset inside a double-byte
    // character counts as that character.
    std::vector<size_t> starts;
    size_t at = 0;
    for (size_t i = 0; i < line.size(); i += win::CharLengthAt(line, i)) {
        if (i <= offset)
            at = starts.size();
        starts.push_back(i);
    }
    const int kind = CharKind(line, starts[at]);
    size_t first = at;
    while (first > 0 && CharKind(line, starts[first - 1]) == kind)
        --first;
    size_t last = at;
    while (last + 1 < starts.size() && CharKind(line, starts[last + 1]) == kind)
        ++last;
    return {starts[first], starts[last] + win::CharLengthAt(line, starts[last])};
}

T_RichEditEx::T_RichEditEx(QWidget* parent) : T_RichEdit(parent), textInterface_(MakeTextInterface(*this))
{
    UndoHistory().SetMax(128);
    SetDefaultFont("ＭＳ ゴシック"_sj, 9, SHIFTJIS_CHARSET);
    SetWantTabs(true);
    // Without tracking, mouseMoveEvent would be called only while a button is down and the link
    // cursor would not follow the mouse.
    viewport()->setMouseTracking(true);
    // Read once here and put back by the outermost UnlockUpdate, so a mask set later is replaced
    // by this one after the next lock. Zero would leave the control silent for good, hence the
    // check.
    savedEventMask_ = EventMask();
    if (savedEventMask_ == 0)
        throw vcl::Exception("Assertion failure (_RichEditEx)");
}

T_RichEditEx::~T_RichEditEx() = default;

// Converts the default font's points to pixels: 9 pt at 96 dpi is 12. The result is at least 1,
// also for a font sized in pixels, whose point size is -1.
int T_RichEditEx::FontHeight() const
{
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    return std::max(1, static_cast<int>(std::lround(DefaultQFont().pointSizeF() * dpi / 72.0)));
}

// Index 0 is the bullet, 1 the link style, 2 word wrap and 5 read-only. 3 and 4 are the indents,
// which GetIndent answers; here they give false like an unknown index.
bool T_RichEditEx::GetOption(int index) const
{
    switch (index) {
    case 0: return HasBullet(Core().Document().ParagraphAt(SelStart()));
    case 1: return !LinkStyleOff && ReadsAsLink(GetCharFormat(SCF_SELECTION));
    case 2: return WordWrap();
    case 5: return ReadOnly();
    default: return false;
    }
}

void T_RichEditEx::SetOption(int index, bool value)
{
    switch (index) {
    case 0: SetBullets(value); break;
    case 1: SetLinkStyle(value); break;
    case 2: {
        const UpdateGuard guard(*this);
        SetWordWrap(value);
        break;
    }
    case 5: SetReadOnly(value); break;
    default: break;
    }
}

int T_RichEditEx::GetIndent(int index) const
{
    switch (index) {
    // Indents are kept in twips, 20 to the point: 360 reads as 18, and a remainder is cut off.
    case 3: return GetParaFormat().dxStartIndent / 20;
    case 4: return GetParaFormat().dxRightIndent / 20;
    default: return 0;
    }
}

void T_RichEditEx::SetIndent(int index, int value)
{
    if (index != 3 && index != 4)
        return;
    // An outdent from zero leaves the paragraph format alone. From a larger indent, a value of
    // zero or less is still set.
    if (GetIndent(index) == 0 && value <= 0)
        return;
    PARAFORMAT pf;
    if (index == 3) {
        // The mask limits the change to this one field; the paragraph's other settings stay as
        // they are.
        pf.dwMask = PFM_STARTINDENT;
        pf.dxStartIndent = value * 20;
    } else {
        pf.dwMask = PFM_RIGHTINDENT;
        pf.dxRightIndent = value * 20;
    }
    SetParaFormat(pf);
}

// A bullet is the bullet character and a blank, which turning bullets off takes away; what the
// paragraph's indent says plays no part (a paragraph made by Return in a bullet paragraph and a
// bullet in text of another size have either without the other).
bool T_RichEditEx::HasBullet(size_t paragraph) const
{
    const TRichText& doc = Core().Document();
    const std::string& text = doc.Paragraph(paragraph).text;
    return doc.StartsWithBullet(paragraph) && text.size() >= 2 && text[1] == ' ';
}

// The left indent is where the paragraph's other lines start: the first line's indent plus the
// offset of the others.
void T_RichEditEx::SetBullets(bool on)
{
    int selStart = SelStart();
    int selLength = SelLength();
    {
        const PARAFORMAT current = GetParaFormat();
        PARAFORMAT pf;
        pf.dwMask = PFM_OFFSET;
        // The offset cancels the first line's indent, so the other lines start one text size from
        // the margin. A height of 210 twips is cut to 200; with a start indent of 360 the offset
        // becomes -160, and 360 - 160 is 200.
        pf.dxOffset = on ? (GetCharFormat(SCF_SELECTION).yHeight / 20) * 20 - current.dxStartIndent : 0;
        SetParaFormat(pf);
    }
    const TRichText& doc = Core().Document();
    size_t para = doc.ParagraphAt(selStart);
    int lineStart = doc.ParagraphStart(para);
    // The body runs before the test, so the paragraph at the caret is handled even when nothing is
    // selected or it is empty.
    do {
        if (on) {
            SetSel(lineStart, lineStart);
            InsertRtf(kBulletRtf);
            // The caret now stands behind the new bullet, so this asks whether the bullet went in
            // before the selection. With a selection from 5 of length 10, a bullet at 0 leaves the
            // caret at 2, below 7, and the start moves to 7. A bullet at 12 leaves it at 14, and
            // the length grows to 12 instead. Without a selection the caret position moves along
            // each time.
            if (selLength == 0 || Core().Caret() < selStart + kBulletBytes)
                selStart += kBulletBytes;
            else
                selLength += kBulletBytes;
        } else {
            if (HasBullet(doc.ParagraphAt(lineStart))) {
                SetSel(lineStart, lineStart + kBulletBytes);
                SetSelText("");
                // A bullet wholly before the selection moves its start back. Otherwise the
                // selection loses the two bytes, but its length does not fall below zero.
                if (selStart >= lineStart + kBulletBytes)
                    selStart -= kBulletBytes;
                else if (selLength > 0)
                    selLength = std::max(0, selLength - kBulletBytes);
            }
        }
        // On to the next line that is not empty, or to the end of the text.
        para = doc.ParagraphAt(lineStart) + 1;
        while (para + 1 < doc.ParagraphCount() && doc.Paragraph(para).text.empty())
            ++para;
        lineStart = para < doc.ParagraphCount() ? doc.ParagraphStart(para) : doc.Length();
    } while (lineStart < selStart + selLength && lineStart < doc.Length());
    SetSel(selStart, selStart + selLength);
}

bool T_RichEditEx::IsLinkStyle(int pos) const
{
    if (LinkStyleOff)
        return false;
    const TRichText& doc = Core().Document();
    // Only the four styles are compared: colour and other effects do not keep a character from
    // counting as a link.
    return (doc.CharAttrs(doc.FormatAt(pos)).effects & kStyleEffects) == CFE_UNDERLINE;
}

// Selects the run of link-styled characters around the selection start; control characters
// (and so line breaks) end it.
void T_RichEditEx::SelectLinkRun()
{
    const TRichText& doc = Core().Document();
    const auto byteAt = [&doc](int pos) {
        const TRichText::TPlace place = doc.Locate(pos);
        const std::string& text = doc.Paragraph(place.para).text;
        // A position at the end of a paragraph reads as a carriage return, which is below 0x20 and
        // so stops both searches.
        return static_cast<size_t>(place.offset) < text.size() ? static_cast<unsigned char>(text[static_cast<size_t>(place.offset)]) : '\r';
    };
    int from = SelStart();
    while (from > 0) {
        // SnapDown goes to the start of the character before, so a double-byte character is tested
        // as one.
        const int prev = doc.SnapDown(from - 1);
        if (byteAt(prev) < 0x20 || !IsLinkStyle(prev))
            break;
        from = prev;
    }
    const int length = doc.Length();
    // Starts again from the left end and walks the whole run. If the first character is no link,
    // the selection ends up empty, which SetLinkStyle checks for.
    int to = from;
    while (to < length && byteAt(to) >= 0x20 && IsLinkStyle(to))
        to = doc.SnapUp(to + 1);
    SetSel(from, to);
}

void T_RichEditEx::SetLinkStyle(bool on)
{
    const UpdateGuard guard(*this);
    if (on) {
        CHARFORMAT cf;
        // The mask names all four styles and protection while the effects hold just underline, so
        // bold, italic, strikeout and protection are taken off.
        cf.dwMask = kStyleMask | CFM_PROTECTED;
        cf.dwEffects = CFE_UNDERLINE;
        if (LinkColor != vcl::clNone) {
            cf.dwMask |= CFM_COLOR;
            cf.crTextColor = static_cast<COLORREF>(vcl::ColorToRGB(LinkColor)) & 0xFFFFFFu;
        }
        SetCharFormat(SCF_SELECTION, cf);
        return;
    }
    if (!GetOption(1))
        return;
    // Switching off works on the whole run around the selection start, not just on what was
    // selected, and leaves the caret at the start of the run.
    SelectLinkRun();
    if (SelLength() == 0)
        return;
    const CHARFORMAT def = GetCharFormat(SCF_DEFAULT);
    CHARFORMAT cf;
    cf.dwMask = kStyleMask | CFM_PROTECTED | CFM_COLOR;
    // The automatic-colour bit is copied together with the colour: without it, text whose default
    // colour is automatic would be fixed to crTextColor.
    cf.dwEffects = def.dwEffects & (kStyleEffects | CFE_AUTOCOLOR);
    cf.crTextColor = def.crTextColor;
    SetCharFormat(SCF_SELECTION, cf);
    const int start = SelStart();
    SetSel(start, start);
}

void T_RichEditEx::TrimTrailingLines()
{
    const UpdateGuard guard(*this);
    const TRichText& doc = Core().Document();
    const int keep = TrailingBlankStart(doc);
    if (keep >= doc.Length())
        return;
    const int anchor = Core().Anchor();
    const int caret = Core().Caret();
    SetSel(keep, doc.Length());
    SetSelText("");
    const int length = doc.Length();
    // A caret that stood in the removed part stays where the deletion left it. Otherwise the
    // selection returns in its old direction, with the anchor held to the new end: anchor 25 and
    // caret 10 in a text cut to 20 become 20 and 10.
    if (caret <= length)
        Core().SetSelection(std::min(anchor, length), caret);
}

// With TrimTrailing set, reading the text also edits the document: the trailing blank part is
// deleted before streaming out.
std::string T_RichEditEx::GetRtfText()
{
    if (TrimTrailing)
        TrimTrailingLines();
    return RtfBodyLines(StreamOut(SF_RTF), TrimTrailing);
}

void T_RichEditEx::SetRtfText(std::string_view text)
{
    {
        // The guard covers the load and the scrolling, so replacing the content sends no change
        // notice. The inner scope must close first, because ScrollCaret needs the rebuilt view.
        const UpdateGuard guard(*this);
        {
            // The view is built once, for the text read, not also for the cleared one.
            const richedit::TViewUpdate view(*this);
            Clear();
            StreamIn(SF_RTF, text);
            SetSel(0, 0);
        }
        ScrollCaret();
    }
    // Nothing before the new content can be undone in it.
    UndoHistory().Clear();
}

// The history records the insertion as a paste of RTF, so that its records keep matching the
// text (the control's stream-in passes no gate of its own).
void T_RichEditEx::InsertRtf(std::string_view text)
{
    const TRichText read = ReadRtf(text, Core().DefaultAttrs());
    // The history is told before StreamIn, while the selection about to be replaced still stands.
    // Input that is not RTF is recorded by its plain text alone.
    UndoHistory().Paste(read.Text(), IsRtf(text) ? text : std::string_view());
    StreamIn(SF_RTF | SFF_SELECTION, text);
    // Recorded: the control's own buffer does not tell of a change that bypassed the history.
    if (UndoHistory().Enabled())
        Core().EmptyUndoBuffer();
}

void T_RichEditEx::SaveSelectionToStream(QIODevice& stream)
{
    const std::string rtf = StreamOut(SF_RTF | SFF_SELECTION);
    // A short write counts as a failure, as does the -1 that QIODevice returns on error.
    if (stream.write(rtf.data(), static_cast<qint64>(rtf.size())) != static_cast<qint64>(rtf.size()))
        throw vcl::Exception("Stream write error");
}

void T_RichEditEx::ResetSelAttributes()
{
    const CHARFORMAT def = GetCharFormat(SCF_DEFAULT);
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_COLOR | kStyleMask;
    cf.szFaceName = def.szFaceName;
    cf.bCharSet = def.bCharSet;
    cf.bPitchAndFamily = def.bPitchAndFamily;
    cf.yHeight = def.yHeight;
    // Font, size and character set come from the default format, but the four styles are switched
    // off and the colour made automatic whatever the default says.
    cf.dwEffects = CFE_AUTOCOLOR;
    SetCharFormat(SCF_SELECTION, cf);
}

void T_RichEditEx::Clear()
{
    ResetSelAttributes();
    richedit::TRichEdit::Clear();
}

void T_RichEditEx::LockUpdate()
{
    // Locks nest: only the first one switches redrawing and notices off, and only the matching
    // last unlock switches them on again.
    if (updateLock_++ == 0) {
        SetRedraw(false);
        SetEventMask(ENM_NONE);
    }
}

void T_RichEditEx::UnlockUpdate()
{
    // An unlock without a lock does nothing. Changes made while locked are not announced
    // afterwards, so a caller that needs a notice must see to it.
    if (updateLock_ == 0)
        return;
    if (--updateLock_ == 0) {
        SetRedraw(true);
        if (savedEventMask_ == 0)
            throw vcl::Exception("Assertion failure (_RichEditEx)");
        SetEventMask(savedEventMask_);
    }
}

void T_RichEditEx::BeginBatch()
{
    // An inner batch only raises the count and joins the outer one's undo step. The outermost
    // notes the edit count, which EndBatch compares.
    if (batch_++ > 0)
        return;
    batchChanged_ = false;
    batchEdits_ = Core().EditCount();
    Core().BeginUndoGroup();
    UndoHistory().BeginGroup();
}

// A change made under LockUpdate inside the batch sent no notice to hold back: the edit count
// tells of it.
void T_RichEditEx::EndBatch()
{
    // Only the end of the outermost batch goes on; an end without a begin is ignored. The two undo
    // groups are then closed in the reverse of the order they were opened in.
    if (batch_ == 0 || --batch_ > 0)
        return;
    UndoHistory().EndGroup();
    Core().EndUndoGroup();
    const bool changed = batchChanged_ || Core().EditCount() != batchEdits_;
    batchChanged_ = false;
    // A batch that ends under LockUpdate stays silent, like a single change would.
    if (changed && updateLock_ == 0)
        T_RichEdit::Change();
}

void T_RichEditEx::Change()
{
    // Inside a batch the notice is put off until EndBatch; outside one it goes out at once, or is
    // dropped while updates are locked.
    if (batch_ > 0)
        batchChanged_ = true;
    else if (updateLock_ == 0)
        T_RichEdit::Change();
}

void T_RichEditEx::SelectionChange()
{
    T_RichEdit::SelectionChange();
    if (SelLength() == 0)
        Perform(WM_CARETSHAPE, 0);
}

int T_RichEditEx::TabWidthAtCaret() const
{
    const PARAFORMAT pf = GetParaFormat();
    // Reads back what SetTabWidth wrote by comparing the first stop, in points, with the font
    // height. At a height of 12 a first stop of 18 means a width of 4, and 9 means 2; other stops,
    // or none, count as 8.
    if (pf.cTabCount <= 0)
        return 8;
    const int stop = pf.rgxTabs[0] / 20;
    const int height = FontHeight();
    if (stop == height * 3 / 2)
        return 4;
    if (stop == height * 3 / 4)
        return 2;
    return 8;
}

// Gives the column as x and the line as y, both from zero. The column counts bytes unless
// TabAwareColumn is set, when CellColumn works it out from the text before the caret and the tab
// width.
QPoint T_RichEditEx::GetCaretPos() const
{
    const int caret = Core().Caret();
    const int line = LineFromChar(caret);
    const int start = std::max(0, LineIndex(line));
    const int column = TabAwareColumn ? CellColumn(GetTextRange(start, caret), TabWidthAtCaret()) : caret - start;
    return QPoint(column, line);
}

void T_RichEditEx::CenterCaretLine()
{
    const int visible = viewport()->height() / (FontHeight() + 4);
    const int target = GetFirstVisibleLine() + visible / 2;
    const int difference = LineFromChar(Core().Caret()) - target;
    if (difference != 0)
        LineScroll(difference);
}

// The run of characters of the caret's class within the caret's line; empty at the end of a
// line or of the text.
void T_RichEditEx::WordRange(int& from, int& to) const
{
    const TRichText& doc = Core().Document();
    // Starts from the selection's start, which is the caret only when nothing is selected. The
    // paragraph is searched, not the display row, so a wrapped word is found whole.
    const TRichText::TPlace place = doc.Locate(SelStart());
    const auto [first, last] = CharKindRun(doc.Paragraph(place.para).text, static_cast<size_t>(place.offset));
    const int lineStart = doc.ParagraphStart(place.para);
    from = lineStart + static_cast<int>(first);
    to = lineStart + static_cast<int>(last);
}

void T_RichEditEx::SelectCaretWord()
{
    int from = 0;
    int to = 0;
    WordRange(from, to);
    SetSel(from, to);
}

std::string T_RichEditEx::GetCaretWord() const
{
    int from = 0;
    int to = 0;
    WordRange(from, to);
    return GetTextRange(from, to);
}

void T_RichEditEx::SetTabWidth(int width, bool selectionOnly)
{
    // Widths above 8 take stops every 8 characters (8 / width would divide by zero).
    const int divisor = width > 0 ? std::max(1, 8 / std::min(width, 8)) : 0;
    const int height = FontHeight();
    SetRedraw(false);
    const int anchor = Core().Anchor();
    const int caret = Core().Caret();
    // Paragraph formats apply to the selection, so the whole text is selected for the change; the
    // anchor and caret saved above bring the old selection back in its direction.
    if (!selectionOnly)
        SelectAll();
    PARAFORMAT pf;
    pf.dwMask = PFM_TABSTOPS;
    pf.cTabCount = MAX_TAB_STOPS;
    for (int i = 0; i < MAX_TAB_STOPS; ++i)
        pf.rgxTabs[static_cast<size_t>(i)] = divisor > 0 ? (height * (i + 1)) * 3 / divisor * 20 : 0;
    SetParaFormat(pf);
    Core().SetSelection(anchor, caret);
    SetRedraw(true);
    viewport()->update();
}

void T_RichEditEx::SetMargins(int left, int top, int right, int bottom)
{
    margins_ = {left, top, right, bottom};
    SetRectMargins(left, top, right, bottom);
    viewport()->update();
}

void T_RichEditEx::SetImeColors(const R_ImeColors& colors)
{
    TImeColors entries = GetImeColors();
    bool changed = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto back = static_cast<COLORREF>(vcl::ColorToRGB(colors[i].Back));
        const auto text = static_cast<COLORREF>(vcl::ColorToRGB(colors[i].Fore));
        // Colours are compared after ColorToRGB, so a system colour and its plain RGB value count
        // as equal and the control is not set again for nothing.
        if (entries[i].crBackground != back || entries[i].crText != text) {
            entries[i].crBackground = back;
            entries[i].crText = text;
            changed = true;
        }
    }
    entries[1].dwEffects = CFE_UNDERLINE;
    if (changed)
        richedit::TRichEdit::SetImeColors(entries);
}

bool T_RichEditEx::OpenLinkAtCaret(bool atClickPos)
{
    const int anchor = Core().Anchor();
    const int caret = Core().Caret();
    // The caret goes to the last click first, because both searches below start from the
    // selection. If no link is opened, the earlier selection is put back; after a successful one
    // it is not.
    if (atClickPos)
        SetSel(clickPos_, clickPos_);
    std::string link;
    if (GetOption(1)) {
        SelectLinkRun();
        link = SelText();
    } else {
        // The caret's line up to the end of its paragraph, so that a wrapped link is whole.
        const TRichText& doc = Core().Document();
        const int pos = SelStart();
        const size_t para = doc.ParagraphAt(pos);
        const int paraStart = doc.ParagraphStart(para);
        const int paraEnd = paraStart + static_cast<int>(doc.Paragraph(para).text.size());
        int start = LineIndex(LineFromChar(pos));
        // Falls back to the paragraph's start if the row start lies outside it, so that pos -
        // start is a valid offset into the text passed on.
        if (start < paraStart || start > pos)
            start = paraStart;
        link = LinkTextAt(GetTextRange(start, paraEnd), pos - start);
    }
    if (!link.empty() && OnLinkClick) {
        OnLinkClick(link);
        return true;
    }
    if (atClickPos)
        Core().SetSelection(anchor, caret);
    return false;
}

bool T_RichEditEx::LinkAtPoint(QPoint point, LinkHit& hit) const
{
    if (GetTextLength() == 0)
        return false;
    const int pos = CharFromPos(point);
    const QPoint corner = PosFromChar(pos);
    const int height = FontHeight();
    // CharFromPos answers with the nearest character even for a point in empty space. With a
    // height of 12 and a corner at (100, 40), the point (105, 50) is accepted, while (110, 50)
    // lies more than half a height to the right and is refused.
    if (point.y() > corner.y() + height || point.x() > corner.x() + height / 2)
        return false;
    const int line = LineFromChar(pos);
    const int start = LineIndex(line);
    std::string text = GetLine(line);
    if (text.empty() || start < 0 || pos < start)
        return false;
    int32_t linkStart = 0;
    int32_t linkLength = 0;
    // The found range must lie within the line, because contextMenuEvent indexes and cuts the line
    // by it. `hit` is filled only after this check.
    if (!FindLinkAt(text, pos - start, linkStart, linkLength) || linkStart < 0 || linkLength <= 0
        || static_cast<size_t>(linkStart) + static_cast<size_t>(linkLength) > text.size())
        return false;
    hit.pos = pos;
    hit.line = std::move(text);
    hit.start = linkStart;
    hit.length = linkLength;
    return true;
}

// In overwrite mode the width is set each time. In insert mode it goes back to 1 only when
// `recreate` is true, as after the Insert key; otherwise it is left alone.
void T_RichEditEx::CaretShape(bool recreate)
{
    if (!CaretShaping)
        return;
    // A block half the font height wide; the height is the line's.
    if (Overwrite())
        SetCaretWidth(std::max(1, FontHeight() / 2));
    else if (recreate)
        SetCaretWidth(1);
}

void T_RichEditEx::KeyDown(uint16_t& key, Qt::KeyboardModifiers shift)
{
    // Other modifier bits, such as the keypad's, are masked out so that they do not affect the
    // comparisons.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == VK_INSERT && mods == Qt::NoModifier) {
        // The control's own mode is this one: the key is done here.
        SetOverwrite(!Overwrite());
        if (OnOverwriteChange)
            OnOverwriteChange();
        Perform(WM_CARETSHAPE, 1);
        key = 0;
    } else if (Overwrite() && (key == VK_UP || key == VK_DOWN)) {
        const int caret = Core().Caret();
        const int length = GetTextLength();
        if (key == VK_UP) {
            // Overwrite mode swallows Up on the first line; with a modifier held, only when the
            // caret is already at position 0.
            if (LineFromChar(caret) == 0 && (mods == Qt::NoModifier || caret == 0))
                key = 0;
        } else if (caret >= length
                   || (mods == Qt::NoModifier && LineFromChar(caret) == GetLineCount() - 1
                       && !(length >= 2 && GetTextRange(length - 2, length) == "\r\n"))) {
            key = 0;
        }
    }
    T_RichEdit::KeyDown(key, shift);
}

// Before the control overwrites with a result: the characters its bytes cover beyond the
// result's own character count are deleted when the composition ends. Only whole characters
// within those bytes count, so a double-byte character is never split.
void T_RichEditEx::ImeResult(const std::string& result)
{
    ImeEnd();  // what an earlier result of this composition left to delete
    // Two double-byte characters typed over "abcd" make 4 bytes but 2 characters. The control
    // overwrites a and b; c and d lie within the 4 bytes beyond the second character, so 2 bytes
    // are left for ImeEnd to delete.
    size_t resultChars = 0;
    for (size_t i = 0; i < result.size(); i += win::CharLengthAt(result, i))
        ++resultChars;
    const TRichText& doc = Core().Document();
    const TRichText::TPlace place = doc.Locate(SelStart());
    // Only the rest of the paragraph is looked at, so the deletion cannot reach the line break.
    const std::string_view ahead = std::string_view(doc.Paragraph(place.para).text).substr(static_cast<size_t>(place.offset));
    size_t bytes = 0;
    size_t chars = 0;
    while (bytes < ahead.size()) {
        const size_t length = win::CharLengthAt(ahead, bytes);
        if (bytes + length > result.size())
            break;
        if (chars >= resultChars)
            imeOverwriteCount_ += static_cast<int>(length);
        bytes += length;
        ++chars;
    }
}

void T_RichEditEx::ImeEnd()
{
    if (imeOverwriteCount_ <= 0)
        return;
    const int from = SelStart();
    const int to = std::min(from + imeOverwriteCount_, GetTextLength());
    // Reset before the deletion, so that the same bytes are not deleted twice. The range starts at
    // the caret, which the overwritten result has moved on.
    imeOverwriteCount_ = 0;
    if (to > from) {
        Core().SetSel(from, to);
        Core().DeleteSelection(WM_IME_ENDCOMPOSITION);
    }
    // The deletion goes straight to the core and leaves no record in the history, whose entries
    // would no longer fit the text.
    UndoHistory().Clear();
}

void T_RichEditEx::DefaultWndProc(TMessage& m)
{
    // Cases that return end the message here or have already passed it to the base class; those
    // that break go on to the call at the bottom.
    switch (m.Msg()) {
    case WM_CARETSHAPE:
        CaretShape(m.WParam() == 1);
        return;
    case WM_DBLCLICKLINK:
        if (!CtrlClickOpen)
            OpenLinkAtCaret(false);
        return;
    case WM_IME_STARTCOMPOSITION:
        imeOverwriteCount_ = 0;
        break;
    case WM_IME_COMPOSITION:
        if (const auto* result = std::get_if<TImeResult>(&m.Request);
            result != nullptr && ImeOverwrite && Overwrite() && SelLength() == 0) {
            // Must run before the base class inserts the result, since it measures the text that
            // is about to be overwritten.
            ImeResult(result->Text);
            T_RichEdit::DefaultWndProc(m);
            // The history cannot replay an overwrite: it starts afresh.
            UndoHistory().Clear();
            return;
        }
        break;
    case WM_IME_ENDCOMPOSITION:
        // The base class finishes the composition first; the leftover bytes are deleted after
        // that.
        T_RichEdit::DefaultWndProc(m);
        ImeEnd();
        return;
    case WM_KILLFOCUS:
        if (killFocusLock_ > 0)
            return;
        break;
    case WM_SETFOCUS:
        T_RichEdit::DefaultWndProc(m);
        // Posted, not performed, so the caret is shaped after the focus change has been dealt
        // with.
        PostMessage(WM_CARETSHAPE, 0);
        return;
    default:
        break;
    }
    T_RichEdit::DefaultWndProc(m);
}

void T_RichEditEx::Click(Qt::KeyboardModifiers modifiers)
{
    // Kept for OpenLinkAtCaret(true), which returns to this place.
    clickPos_ = SelStart();
    if (CtrlClickOpen && (modifiers & Qt::ControlModifier))
        OpenLinkAtCaret(true);
}

// The link is opened by a posted message, after the mouse event has finished. DefaultWndProc
// ignores that message when links open by Ctrl+click.
void T_RichEditEx::DblClick() { PostMessage(WM_DBLCLICKLINK); }

void T_RichEditEx::mousePressEvent(QMouseEvent* e)
{
    T_RichEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        clicked_ = true;
    Perform(WM_CARETSHAPE, 0);
}

void T_RichEditEx::mouseReleaseEvent(QMouseEvent* e)
{
    T_RichEdit::mouseReleaseEvent(e);
    // Click runs on release, and only if a plain press came before it. Qt sends press, release,
    // double click, release; the double click clears clicked_, so the last release does not count
    // as a second click.
    if (e->button() == Qt::LeftButton && clicked_) {
        clicked_ = false;
        Click(e->modifiers());
    }
}

void T_RichEditEx::mouseDoubleClickEvent(QMouseEvent* e)
{
    T_RichEdit::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    clicked_ = false;  // a double click is no click
    Perform(WM_CARETSHAPE, 0);
    DblClick();
}

void T_RichEditEx::mouseMoveEvent(QMouseEvent* e)
{
    T_RichEdit::mouseMoveEvent(e);
    const QPoint point = e->position().toPoint();
    LinkHit hit;
    // Pattern links are found in the text under the mouse. The link style is read from the
    // selection, so it gives the hand only where the character under the mouse is the selection's
    // start.
    const bool hand = (PatternLinks && LinkAtPoint(point, hit))
        || (GetTextLength() > 0 && CharFromPos(point) == SelStart() && GetOption(1));
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// The file of a bracketed file, open or exec link under the mouse is offered to OnFileLinkMenu
// (no desktop shell menu exists here); otherwise the usual popup.
void T_RichEditEx::contextMenuEvent(QContextMenuEvent* e)
{
    LinkHit hit;
    if (SelLength() == 0 && PatternLinks && OnFileLinkMenu && LinkAtPoint(e->pos(), hit)) {
        const auto start = static_cast<size_t>(hit.start);
        const auto end = start + static_cast<size_t>(hit.length);
        // The link's range leaves the brackets out, so they are looked for just outside it: in
        // "<a.txt>" start is 1, end is 6, and bytes 0 and 6 are tested. Both index checks come
        // first, as a link may touch either end of the line.
        const bool bracketed = start > 0 && hit.line[start - 1] == '<' && end < hit.line.size() && hit.line[end] == '>';
        const std::string folder = NotebookFolder ? NotebookFolder() : std::string();
        const std::string fileName = bracketed ? LinkFileName(std::string_view(hit.line).substr(start, end - start), folder) : std::string();
        if (!fileName.empty() && win::FileExists(fileName)) {
            // The caret moves to the link before the handler is asked. If the handler declines, it
            // stays there and the usual popup follows.
            SetSel(hit.pos, hit.pos);
            if (OnFileLinkMenu(fileName, e->globalPos())) {
                e->accept();
                return;
            }
        }
    }
    if (popupMenu_) {
        // Tells the menu's handlers which editor it was opened for; popup() returns at once, so
        // they run later.
        popupMenu_->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
        popupMenu_->popup(e->globalPos());
        e->accept();
        return;
    }
    T_RichEdit::contextMenuEvent(e);
}

} // namespace orrelin
