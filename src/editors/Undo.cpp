/*
 * Keeps an undo and redo history for a rich-edit core as a ring of records and replays them
 * through the core's own selection, replace and stream calls. Gate methods such as KeyDown, Typed
 * and Paste read the document while it is still unchanged, turn the coming edit into insert,
 * delete or format records, and let Advance close each new slot. Undo walks current_ back towards
 * first_ and Redo walks it forward to redoLimit_, while a Lock keeps the replayed edits from being
 * recorded. Both recording and replaying keep expected_ in step with the text length, which is how
 * a history that no longer matches is noticed.
 */
#include "editors/Undo.h"

#include "platform/richedit/CodePages.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/win/Codepage932.h"

#include <algorithm>

namespace orrelin {

using namespace richedit;

namespace {

// Takes single-byte letters, digits and underscore. Double-byte characters, line breaks and longer
// strings give false, so they always get records of their own instead of merging with their
// neighbours.
bool IsWordChar(std::string_view text)
{
    if (text.size() != 1)
        return false;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Entry n belongs to style bit n, so one index gives both the mask to test and the bit to set, for
// example entry 1 is CFM_ITALIC and bit 1u << 1.
constexpr uint32_t kStyleMasks[4] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT};

// Attributes compared when typing merges: everything but the mask.
bool SameFormat(const R_UndoAttr& a, const R_UndoAttr& b)
{
    return a.Charset == b.Charset && a.Color == b.Color && a.Name == b.Name && a.Protected == b.Protected
        && a.Size == b.Size && a.Style == b.Style;
}

// Length of the character that ends at `pos` (1, or 2 for CR LF or a double-byte character).
int CharLenBefore(const std::string& text, int pos)
{
    if (pos >= 2) {
        const auto p = static_cast<size_t>(pos);
        if (text[p - 1] == '\n' && text[p - 2] == '\r')
            return 2;
        // Walk from a safe start so a trail byte is not taken for a lead byte.
        size_t i = 0;
        size_t last = 0;
        // `last` ends up as the start of the character that covers the byte before `pos`. With one
        // single-byte and one double-byte character and pos 3, i goes 0, 1, 3, so last is 1 and
        // the result is 2.
        while (i < p) {
            last = i;
            i += (win::IsDBCSLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1;
        }
        return static_cast<int>(p - last);
    }
    return pos > 0 ? 1 : 0;
}

// Looks forward only, so `pos` must already lie on a character boundary. The end of the text gives
// 0, and a CR without LF or a lead byte with nothing after it counts as 1.
int CharLenAt(const std::string& text, int pos)
{
    const auto p = static_cast<size_t>(pos);
    if (p >= text.size())
        return 0;
    if (p + 1 < text.size() && (text[p] == '\r' ? text[p + 1] == '\n' : win::IsDBCSLeadByte(text[p])))
        return 2;
    return 1;
}

} // namespace

R_UndoAttr UndoAttrFromCharFormat(const CHARFORMAT& cf)
{
    R_UndoAttr a;
    a.Charset = cf.bCharSet;
    // The automatic flag wins over crTextColor, so one value can carry both cases and SameFormat
    // needs a single comparison. CharFormatFromUndoAttr turns the value back into the flag.
    a.Color = (cf.dwEffects & CFE_AUTOCOLOR) ? kUndoAutoColor : cf.crTextColor;
    a.Name = cf.szFaceName;
    a.PitchAndFamily = cf.bPitchAndFamily;
    a.Protected = (cf.dwEffects & CFE_PROTECTED) != 0;
    // yHeight is in twips, twenty to a point: 240 becomes 12 here and 240 again on the way back.
    a.Size = cf.yHeight / 20;
    // The low four effect bits are bold, italic, underline and strike-out, in the order Style
    // keeps them, so no mapping is needed.
    a.Style = static_cast<uint8_t>(cf.dwEffects & 0x0F);
    return a;
}

// Fills in every field the record has, whatever the mask says. The control looks at `mask` to
// decide which of them to apply, so the caller chooses it: all attributes for restored text, the
// recorded mask for a repeated format change.
CHARFORMAT CharFormatFromUndoAttr(const R_UndoAttr& attr, uint32_t mask)
{
    CHARFORMAT cf;
    cf.dwMask = mask;
    cf.dwEffects = attr.Style & 0x0Fu;
    if (attr.Protected)
        cf.dwEffects |= CFE_PROTECTED;
    if (attr.Color == kUndoAutoColor)
        cf.dwEffects |= CFE_AUTOCOLOR;
    else
        cf.crTextColor = attr.Color;
    cf.bCharSet = attr.Charset;
    // LF_FACESIZE counts the closing null, so a name may have at most LF_FACESIZE - 1 characters.
    cf.szFaceName = attr.Name.substr(0, LF_FACESIZE - 1);
    cf.bPitchAndFamily = attr.PitchAndFamily;
    cf.yHeight = attr.Size * 20;
    return cf;
}

// 64 slots hold 63 records, because first_ == current_ means an empty ring and one slot must
// therefore stay free.
T_Undo::T_Undo() : items_(64) {}

T_Undo::~T_Undo()
{
    Detach();
}

// A real change in either direction empties the history: edits made while it is off are not
// recorded, so older records could not be replayed over them.
void T_Undo::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    if (control_)
        EmptyControlBuffer();
    if (memo_)
        Clear();
}

void T_Undo::SetMax(int value)
{
    value = std::clamp(value, 8, 1000);
    if (value == Max())
        return;
    // Every slot is replaced, so the old records go. Clear must follow, since the old indexes may
    // lie beyond the end of a smaller ring.
    items_.assign(static_cast<size_t>(value), R_Undo{});
    Clear();
}

void T_Undo::SetMemo(TRichEditCore* memo)
{
    if (control_ && memo != memo_)
        Detach();
    UseMemo(memo);
}

// Takes the new core's selection as the starting point for SelectionChanged. Without it, a
// selection remembered from the former core could be taken for the source of a move.
void T_Undo::UseMemo(TRichEditCore* memo)
{
    if (memo == memo_)
        return;
    memo_ = memo;
    Clear();
    moveText_.clear();
    moveStart_ = 0;
    if (memo_) {
        moveStart_ = memo_->SelStart();
        moveText_ = memo_->GetSelText();
    }
}

void T_Undo::Clear()
{
    // The slots keep their old contents. Equal indexes are enough to leave nothing to undo and
    // nothing to redo.
    redoLimit_ = first_ = current_ = 0;
    // What the open group records from here on reaches back to the cleared state only: whole.
    groupCut_ = false;
    expected_ = memo_ ? memo_->GetTextLength() : 0;
}

void T_Undo::Verify()
{
    if (memo_ && !Fits())
        Clear();
}

bool T_Undo::CanUndo() const
{
    // The rest of a group that lost its start would be undone in part.
    if (!memo_ || memo_->ReadOnly() || RingEmpty() || !Fits() || groupCut_)
        return false;
    // A format change needs its "before" partner, which must not have been dropped.
    const int newest = Prev(current_);
    return !(items_[static_cast<size_t>(newest)].Kind == ukFormat && newest == first_);
}

bool T_Undo::CanRedo() const
{
    // Undone records stay in their slots from current_ up to redoLimit_, so there is something to
    // redo exactly while the two differ.
    return memo_ && !memo_->ReadOnly() && redoLimit_ != current_ && Fits();
}

// Expects the record to be in its slot already. Catching up with first_ would make a full ring
// look empty, so the oldest record is given up first.
void T_Undo::Advance()
{
    stepEnded_ = false;
    current_ = Next(current_);
    // A new record overwrites the undone ones, so whatever could still be redone ends here.
    redoLimit_ = current_;
    if (current_ != first_)
        return;
    // Part of a group could only be undone in part: the whole group goes.
    const uint32_t dropped = items_[static_cast<size_t>(first_)].Group;
    // With 8 slots, first_ at 0 and current_ wrapping from 7 to 0, first_ moves to 1 and 7 records
    // stay. If slots 0 to 2 share a group, the loop moves it on to 3. It stops at current_ when
    // the whole ring was that group.
    first_ = Next(first_);
    while (dropped != 0 && first_ != current_ && items_[static_cast<size_t>(first_)].Group == dropped)
        first_ = Next(first_);
    if (dropped != 0 && dropped == ActiveGroup())
        groupCut_ = true;
}

void T_Undo::BeginGroup()
{
    if (groupDepth_++ > 0)
        return;
    // Zero marks records outside groups, so the counter skips it when it wraps around.
    if (++group_ == 0)
        group_ = 1;
    groupCut_ = false;
}

void T_Undo::EndGroup()
{
    // An EndGroup without a matching BeginGroup is ignored, and an inner one only lowers the
    // depth.
    if (groupDepth_ == 0 || --groupDepth_ > 0)
        return;
    if (groupCut_) {
        groupCut_ = false;
        Clear();
    }
}

R_UndoAttr T_Undo::SelAttr() const
{
    return UndoAttrFromCharFormat(memo_->GetCharFormat(SCF_SELECTION));
}

R_UndoAttr T_Undo::RangeAttr(int from, int to) const
{
    return UndoAttrFromCharFormat(memo_->Document().GetCharFormat(from, to));
}

R_UndoAttr T_Undo::TypingAttr() const
{
    const CHARRANGE sel = memo_->GetSel();
    if (sel.cpMin == sel.cpMax)
        return SelAttr();
    const TRichText& doc = memo_->Document();
    return UndoAttrFromCharFormat(TRichText::ToCharFormat(doc.CharAttrs(doc.FormatAt(sel.cpMin))));
}

void T_Undo::RecordInsert(std::string_view text, int position)
{
    if (!Recording() || text.empty())
        return;
    RecordInsert(text, position, SelAttr());
}

// The deletion is recorded ahead of the insertion, so undo removes the new text first and then
// puts the old one back at the same start. Without a selection only the insertion is recorded, and
// with empty text only the deletion.
void T_Undo::RecordTyping(std::string_view text)
{
    if (!Recording())
        return;
    const int start = memo_->SelStart();
    const R_UndoAttr attr = TypingAttr();
    RecordSelectionDelete(false);
    RecordInsert(text, start, attr);
}

void T_Undo::RecordInsert(std::string_view text, int position, const R_UndoAttr& attr)
{
    if (!Recording() || text.empty())
        return;
    // Counted before the merge is tried, since the text grows by the same amount whether the
    // insertion gets its own record or extends the last one.
    expected_ += static_cast<int>(text.size());
    const bool word = IsWordChar(text);
    if (AnsiConcat && !RingEmpty() && word && !stepEnded_) {
        R_Undo& last = items_[static_cast<size_t>(Prev(current_))];
        // The new character must continue the last record directly: after "a" at 5, a "b" at 6
        // fits because 5 + 1 == 6, and the record becomes "ab" at 5. Another format, another group
        // or an RTF record prevents this, as one record has one format and one group.
        if (last.Kind == ukInsert && last.WordChar && !last.HasRtf && last.Group == ActiveGroup()
            && last.Position + static_cast<int>(last.Text.size()) == position && SameFormat(last.Attr, attr)) {
            last.Text += text;
            redoLimit_ = current_;
            return;
        }
    }
    R_Undo& r = items_[static_cast<size_t>(current_)];
    r = R_Undo{};
    r.Kind = ukInsert;
    r.WordChar = word;
    r.Position = position;
    r.Attr = attr;
    r.Text = std::string(text);
    r.Group = ActiveGroup();
    Advance();
}

// RTF insertions stand alone. The plain text is kept beside the RTF because its size gives the
// range that undo has to remove, while redo streams the RTF in again.
void T_Undo::RecordRtfInsert(int position, std::string text, std::string rtf)
{
    if (!Recording() || text.empty())
        return;
    expected_ += static_cast<int>(text.size());
    R_Undo& r = items_[static_cast<size_t>(current_)];
    r = R_Undo{};
    r.Kind = ukInsert;
    r.Position = position;
    r.HasRtf = true;
    r.Rtf = std::move(rtf);
    r.Text = std::move(text);
    r.Group = ActiveGroup();
    Advance();
}

void T_Undo::RecordDelete(int position, int length, const std::string& text, bool backspace)
{
    if (!Recording() || text.empty())
        return;
    CommitDelete(MakeDelete(position, length, text, backspace));
}

// `length` is above zero when the text was the selection and 0 when a single key or overtyping
// removes it. It picks where the format is read from, and later tells UndoRecord what to select
// again.
R_Undo T_Undo::MakeDelete(int position, int length, const std::string& text, bool backspace)
{
    R_Undo r;
    r.Kind = backspace ? ukBackspace : ukDelete;
    r.Position = position;
    r.Length = length;
    r.Text = text;
    r.WordChar = IsWordChar(text);
    // A single character, including CR LF or a double-byte one, has one format and needs just the
    // attributes. Longer text may mix formats, so it is kept as RTF.
    const bool oneChar = text.size() == 1 || (text.size() == 2 && (text == "\r\n" || win::IsDBCSLeadByte(text[0])));
    // A deletion of the selection reads the selection (where a moved text now is); other text
    // is read from the document, not by selecting it: moving the selection would drop a format
    // set for the text about to be typed at the caret.
    const int end = position + static_cast<int>(text.size());
    if (oneChar) {
        r.Attr = length > 0 ? SelAttr() : RangeAttr(position, end);
    } else {
        r.Rtf = length > 0 ? memo_->StreamOut(SF_RTF | SFF_SELECTION) : WriteRtf(memo_->Document(), position, end);
        r.HasRtf = true;
    }
    return r;
}

void T_Undo::CommitDelete(R_Undo r)
{
    if (!Recording() || r.Text.empty())
        return;
    expected_ -= static_cast<int>(r.Text.size());
    r.Group = ActiveGroup();
    const int position = r.Position;
    const bool backspace = r.Kind == ukBackspace;
    const std::string& text = r.Text;
    if (AnsiConcat && !RingEmpty() && r.WordChar && !stepEnded_) {
        R_Undo& last = items_[static_cast<size_t>(Prev(current_))];
        if (last.Kind == r.Kind && !last.HasRtf && last.WordChar && last.Group == r.Group && SameFormat(last.Attr, r.Attr)) {
            // Backspacing runs towards the start: after "c" at 4 goes "b" at 3, and 3 + 1 == 4.
            // The new text is put in front, which gives "bc" at 3.
            if (backspace && position + 1 == last.Position) {
                last.Text = text + last.Text;
                last.Position = position;
                redoLimit_ = current_;
                return;
            }
            // The Delete key leaves the caret in place while the following text moves up, so the
            // position stays equal and the new text is appended.
            if (!backspace && position == last.Position) {
                last.Text += text;
                redoLimit_ = current_;
                return;
            }
        }
    }
    items_[static_cast<size_t>(current_)] = std::move(r);
    Advance();
}

void T_Undo::RecordOvertype(const CHARRANGE& range, const std::string& text)
{
    if (!Recording())
        return;
    // The record is built without being stored, so that its format can be compared first and the
    // ring stays untouched when the previous pair is extended instead.
    R_Undo deletion = MakeDelete(range.cpMin, 0, memo_->GetTextRange(range.cpMin, range.cpMax), false);
    const R_UndoAttr attr = SelAttr();
    // A deletion and an insertion at one place replace one text by another; overtyping the next
    // character extends both.
    const bool twoRecords = !RingEmpty() && Prev(current_) != first_;
    if (AnsiConcat && IsWordChar(text) && !deletion.HasRtf && twoRecords) {
        R_Undo& ins = items_[static_cast<size_t>(Prev(current_))];
        R_Undo& del = items_[static_cast<size_t>(Prev(Prev(current_)))];
        // Overtyping "ab" at 0 with "x" and then "y": the first step leaves the deletion "a" and
        // the insertion "x", both at 0. The second has cpMin 1, which equals 0 + 1, so the pair
        // becomes "ab" and "xy". Both records must pass every test, since extending one alone
        // would put them out of step.
        if (ins.Kind == ukInsert && ins.WordChar && !ins.HasRtf && SameFormat(ins.Attr, attr)
            && ins.Group == ActiveGroup() && del.Group == ActiveGroup()
            && ins.Position + static_cast<int>(ins.Text.size()) == range.cpMin && del.Kind == ukDelete && !del.HasRtf
            && del.Length == 0 && del.Position == ins.Position && SameFormat(del.Attr, deletion.Attr)) {
            del.Text += deletion.Text;
            ins.Text += text;
            expected_ += static_cast<int>(text.size()) - static_cast<int>(deletion.Text.size());
            redoLimit_ = current_;
            return;
        }
    }
    CommitDelete(std::move(deletion));
    RecordInsert(text, range.cpMin, attr);
}

void T_Undo::RecordSelectionDelete(bool backspace)
{
    if (!Recording())
        return;
    const CHARRANGE sel = memo_->GetSel();
    if (sel.cpMax > sel.cpMin)
        RecordDelete(sel.cpMin, sel.cpMax - sel.cpMin, memo_->GetSelText(), backspace);
}

bool T_Undo::KeyDown(uint16_t vk, bool ctrl)
{
    ctrlDown_ = ctrl;
    if (!memo_)
        return false;
    if (Recording())
        Verify();
    const CHARRANGE sel = memo_->GetSel();
    // Only the characters next to the caret can go: read from a character boundary (the break
    // before the caret's paragraph) to the character after the caret, not the whole text.
    const int length = memo_->GetTextLength();
    // Two bytes before the line start bring in the CR LF that Backspace would join. With the caret
    // at a line start of 10, reading begins at 8, caret becomes 2, and a break found there is
    // recorded as deleted at position 8.
    const int from = std::max(0, memo_->LineIndex(memo_->LineFromChar(sel.cpMin)) - 2);
    const std::string text = memo_->GetTextRange(from, std::min(length, sel.cpMin + 2));
    const int caret = sel.cpMin - from;
    switch (vk) {
    case VK_BACK:
        if (sel.cpMax > sel.cpMin) {
            RecordSelectionDelete(true);
        } else if (sel.cpMin > 0) {
            const int n = CharLenBefore(text, caret);
            RecordDelete(sel.cpMin - n, 0, text.substr(static_cast<size_t>(caret - n), static_cast<size_t>(n)), true);
        }
        break;
    case VK_RETURN:
        RecordTyping("\r\n");
        break;
    case VK_DELETE:
        if (sel.cpMax > sel.cpMin) {
            RecordSelectionDelete(false);
        } else if (sel.cpMin < length) {
            const int n = CharLenAt(text, caret);
            RecordDelete(sel.cpMin, 0, text.substr(static_cast<size_t>(caret), static_cast<size_t>(n)), false);
        }
        break;
    case 'X':
        if (ctrl)
            RecordSelectionDelete(false);
        break;
    case 'Z':
        // The key is consumed even when nothing can be undone, since Undo makes its own check.
        if (ctrl && enabled_) {
            Undo();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void T_Undo::Char(std::string_view sjis)
{
    if (sjis.empty() || ctrlDown_ || !memo_)
        return;
    const unsigned char c = static_cast<unsigned char>(sjis[0]);
    // Control characters are not typed (backspace and return are recorded at their key); nor
    // is DEL.
    if (sjis.size() == 1 && (c < 9 || (c >= 10 && c <= 31) || c == 0x7F))
        return;
    Typed(sjis);
}

void T_Undo::Typed(std::string_view sjis)
{
    if (!Recording())
        return;
    const std::string text = SanitizeSjis(sjis);
    if (text.empty())
        return;
    Verify();
    const CHARRANGE sel = memo_->GetSel();
    if (sel.cpMax > sel.cpMin) {
        RecordTyping(text);
        return;
    }
    // An empty range means plain insertion at cpMin. Otherwise it covers the characters the
    // control will overwrite, and these must be recorded before they are gone.
    const CHARRANGE range = memo_->TypingRange(text);
    if (range.cpMax > range.cpMin)
        RecordOvertype(range, text);
    else
        RecordInsert(text, range.cpMin);
}

void T_Undo::ReplaceSel(std::string_view text)
{
    if (!Recording())
        return;
    Verify();
    RecordTyping(text);
}

void T_Undo::CutOrClear()
{
    if (!Recording())
        return;
    Verify();
    RecordSelectionDelete(false);
}

void T_Undo::Paste(std::string_view text, std::string_view rtf)
{
    if (!Recording())
        return;
    Verify();
    if (rtf.empty()) {
        RecordTyping(text);
        return;
    }
    const int start = memo_->SelStart();
    RecordSelectionDelete(false);
    // The insertion starts where the selection did, because by the time it is replayed the
    // selected text has been removed.
    RecordRtfInsert(start, std::string(text), std::string(rtf));
}

void T_Undo::SetCharFormat(const CHARFORMAT& change)
{
    if (!Recording())
        return;
    // The caret case keeps the history, because no existing text changes its look.
    if (!AllowCharFormat) {
        // An unrecorded change of a selection's format: what came before cannot be undone
        // without dropping it. A format set at the caret only applies to what is typed next.
        const CHARRANGE sel = memo_->GetSel();
        if (sel.cpMax > sel.cpMin)
            Clear();
        return;
    }
    Verify();
    const CHARRANGE sel = memo_->GetSel();
    const std::string selText = memo_->GetSelText();
    const R_UndoAttr current = SelAttr();

    // A format change takes two records: the state before, which undo restores, and the change
    // itself, which redo applies. They always follow each other directly, and expected_ stays as
    // it is because no text is added or removed.
    R_Undo before;
    before.Kind = ukFormat;
    before.Position = sel.cpMin;
    before.Length = sel.cpMax - sel.cpMin;
    before.Text = selText;
    if (before.Length > 0) {
        // A selection can mix formats that one set of attributes could not describe, so its
        // earlier state is kept as RTF.
        before.Rtf = memo_->StreamOut(SF_RTF | SFF_SELECTION);
        before.HasRtf = true;
    } else {
        before.Attr = current;
    }
    before.Group = ActiveGroup();
    const int beforeSlot = current_;
    items_[static_cast<size_t>(current_)] = std::move(before);
    Advance();

    R_Undo rec;
    rec.Kind = ukFormat;
    rec.Group = ActiveGroup();
    rec.Position = sel.cpMin;
    rec.Length = sel.cpMax - sel.cpMin;
    rec.Text = selText;
    R_UndoAttr& a = rec.Attr;
    a.Mask = change.dwMask;
    // Starts from the present style and alters the masked bits alone: bold text (1) that is made
    // italic gives 3.
    a.Style = current.Style;
    for (int bit = 0; bit < 4; ++bit) {
        if (change.dwMask & kStyleMasks[bit]) {
            if (change.dwEffects & (1u << bit))
                a.Style |= static_cast<uint8_t>(1u << bit);
            else
                a.Style &= static_cast<uint8_t>(~(1u << bit));
        }
    }
    a.Charset = change.bCharSet;
    a.Color = (change.dwEffects & CFE_AUTOCOLOR) ? kUndoAutoColor : change.crTextColor;
    a.Name = change.szFaceName;
    a.PitchAndFamily = change.bPitchAndFamily;
    a.Protected = (change.dwEffects & CFE_PROTECTED) != 0;
    a.Size = change.yHeight / 20;
    // Copied instead of moved, because rec and its attributes are still compared with the previous
    // change below.
    items_[static_cast<size_t>(current_)] = rec;
    Advance();

    // The new pair and a whole previous pair (its "before" record too) must be in the ring: a
    // group that outgrew the ring may have taken even the new "before" record with it.
    if (!AttrConcat || Count() < 4)
        return;
    // The slot before the new pair holds the change half of a previous format pair, if there was
    // one. Only that half is updated; its "before" record already holds the state from ahead of
    // both changes.
    R_Undo& prevChange = items_[static_cast<size_t>(Prev(beforeSlot))];
    if (prevChange.Kind != ukFormat || prevChange.Position != rec.Position || prevChange.Length != rec.Length
        || prevChange.Group != rec.Group || prevChange.Attr.Protected || a.Protected)
        return;
    R_UndoAttr& p = prevChange.Attr;
    if (a.Mask & CFM_CHARSET)
        p.Charset = a.Charset;
    if (a.Mask & CFM_COLOR)
        p.Color = a.Color;
    if (a.Mask & CFM_FACE) {
        p.Name = a.Name;
        p.PitchAndFamily = a.PitchAndFamily;
    }
    if (a.Mask & CFM_PROTECTED)
        p.Protected = a.Protected;
    if (a.Mask & CFM_SIZE)
        p.Size = a.Size;
    for (int bit = 0; bit < 4; ++bit) {
        if (a.Mask & kStyleMasks[bit])
            p.Style = static_cast<uint8_t>((p.Style & ~(1u << bit)) | (a.Style & (1u << bit)));
    }
    // Redo applies what the mask names, so it must cover both changes: bold followed by a new size
    // becomes one change with both bits set.
    p.Mask |= a.Mask;
    // Stepping back gives up the new pair, now contained in the earlier one, and a single undo
    // reverts both changes.
    current_ = beforeSlot;
    redoLimit_ = current_;
}

void T_Undo::ImeStartComposition()
{
    if (!memo_)
        return;
    if (Recording())
        Verify();
    // Recorded now because the composition takes the selection away, and its text could not be
    // read once the result arrives.
    RecordSelectionDelete(false);
    imeStart_ = memo_->SelStart();
}

// The result goes where the control types it: at the selection start, replacing a selection
// the input method made (reconversion) or, in overwrite mode, the characters it overtypes. It
// is recorded in the format the control types it in now, after the composition's start took
// the selection away: the format of that selection may differ, and redo would restore the
// result in it.
void T_Undo::ImeResult(std::string_view result)
{
    if (!Recording())
        return;
    const std::string text = SanitizeSjis(result);
    if (text.empty())
        return;
    Verify();
    const CHARRANGE sel = memo_->GetSel();
    const CHARRANGE range = memo_->TypingRange(text);
    const R_UndoAttr attr = TypingAttr();
    if (sel.cpMax > sel.cpMin)
        RecordSelectionDelete(false);
    else if (range.cpMax > range.cpMin)
        RecordDelete(range.cpMin, 0, memo_->GetTextRange(range.cpMin, range.cpMax), false);
    RecordInsert(text, range.cpMin, attr);
    // While a composition is open, the start moves behind the result: a four-byte result at 10
    // sets it to 14. The value -1 means none is open and is left alone.
    if (imeStart_ >= 0)
        imeStart_ = range.cpMin + static_cast<int>(text.size());
}

// Compares the selection with the one remembered last. Different text just becomes the new
// remembered one; the same text at another start during a drop is recorded as a move, after the
// control has made it.
void T_Undo::SelectionChanged()
{
    if (!memo_)
        return;
    const int start = memo_->SelStart();
    std::string text = memo_->GetSelText();
    if (text != moveText_) {
        moveStart_ = start;
        moveText_ = std::move(text);
        return;
    }
    if (text.empty() || start == moveStart_)
        return;
    // Equal text elsewhere is a move only when a drop put it there; a find or a macro that
    // selects an equal text elsewhere changed nothing.
    if (!dropping_) {
        moveStart_ = start;
        return;
    }
    if (Recording())
        Verify();
    // The deletion comes first because `start` is counted in the text without the original. Moving
    // "ab" in "abcdef" behind "d" gives "cdabef" with start 2: deleting at 0 leaves "cdef", and
    // inserting at 2 gives the result. The two cancel out in expected_.
    RecordDelete(moveStart_, static_cast<int>(moveText_.size()), moveText_, false);
    RecordInsert(text, start);
}

void T_Undo::Replayed()
{
    // The record methods do not run during a replay, so the length is read afresh here. Otherwise
    // the next CanUndo or CanRedo would find a mismatch and refuse.
    expected_ = memo_->GetTextLength();
    // A replay is no change of the control's own: its buffer stays empty.
    memo_->EmptyUndoBuffer();
}

void T_Undo::ApplyAttr(const R_UndoAttr& attr, uint32_t mask)
{
    memo_->SetCharFormat(SCF_SELECTION, CharFormatFromUndoAttr(attr, mask));
}

void T_Undo::Undo()
{
    if (!CanUndo()) {
        // Distinguishes the reasons for refusing: a history that no longer fits is emptied, while
        // a read-only control keeps its records for later.
        Verify();
        return;
    }
    stepEnded_ = true;
    const uint32_t group = items_[static_cast<size_t>(Prev(current_))].Group;
    // CanUndo is asked again before each further record, so the loop does not read a slot beyond
    // the oldest record. Group 0 stops after one, as ungrouped records are separate steps.
    do
        UndoRecord();
    while (group != 0 && CanUndo() && items_[static_cast<size_t>(Prev(current_))].Group == group);
}

void T_Undo::Redo()
{
    if (!CanRedo()) {
        Verify();
        return;
    }
    stepEnded_ = true;
    const uint32_t group = items_[static_cast<size_t>(current_)].Group;
    // The group is taken from the first record to be redone, and CanRedo ends the run at
    // redoLimit_.
    do
        RedoRecord();
    while (group != 0 && CanRedo() && items_[static_cast<size_t>(current_)].Group == group);
}

void T_Undo::UndoRecord()
{
    Lock lock(*this);
    // The record stays in its slot, now the first one at or after current_, where RedoRecord finds
    // it.
    current_ = Prev(current_);
    const R_Undo& r = items_[static_cast<size_t>(current_)];
    constexpr uint32_t kAllAttrs = CFM_CHARSET | CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC
        | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
    switch (r.Kind) {
    case ukInsert:
        memo_->SetSel(r.Position, r.Position + static_cast<int>(r.Text.size()));
        memo_->ReplaceSel("");
        break;
    case ukDelete:
    case ukBackspace:
        memo_->SetSel(r.Position, r.Position);
        if (r.HasRtf) {
            memo_->StreamIn(SF_RTF | SFF_SELECTION, r.Rtf);
        } else {
            // The format has to be set at the caret before the text goes in, so that the text
            // takes it on.
            ApplyAttr(r.Attr, kAllAttrs);
            memo_->ReplaceSel(r.Text);
        }
        // Puts the caret or selection back as it was before the key. Undoing a backspace of "b" at
        // 3 leaves the caret at 4, the Delete key leaves it at 3, and a deleted selection is
        // selected again.
        if (r.Kind == ukBackspace && r.Length == 0) {
            const int end = r.Position + static_cast<int>(r.Text.size());
            memo_->SetSel(end, end);
        } else {
            memo_->SetSel(r.Position, r.Position + r.Length);
        }
        break;
    case ukFormat: {
        // The slot just reached holds the change, and the state to restore is one further back.
        // CanUndo has made sure that it is still in the ring.
        current_ = Prev(current_);
        const R_Undo& b = items_[static_cast<size_t>(current_)];
        memo_->SetSel(b.Position, b.Position + b.Length);
        if (b.HasRtf) {
            memo_->StreamIn(SF_RTF | SFF_SELECTION, b.Rtf);
            memo_->SetSel(b.Position, b.Position + b.Length);
        } else {
            ApplyAttr(b.Attr, kAllAttrs);
        }
        break;
    }
    default:
        break;
    }
    // Remembers the selection the replay left, so that SelectionChanged compares the next one with
    // it and not with one from before the replay.
    moveStart_ = memo_->SelStart();
    moveText_ = memo_->GetSelText();
    Replayed();
}

void T_Undo::RedoRecord()
{
    Lock lock(*this);
    const R_Undo* r = &items_[static_cast<size_t>(current_)];
    switch (r->Kind) {
    case ukInsert:
        memo_->SetSel(r->Position, r->Position);
        if (r->HasRtf) {
            memo_->StreamIn(SF_RTF | SFF_SELECTION, r->Rtf);
        } else {
            ApplyAttr(r->Attr, CFM_CHARSET | CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE
                    | CFM_STRIKEOUT | CFM_PROTECTED);
            memo_->ReplaceSel(r->Text);
        }
        break;
    case ukDelete:
    case ukBackspace:
        memo_->SetSel(r->Position, r->Position + static_cast<int>(r->Text.size()));
        memo_->ReplaceSel("");
        break;
    case ukFormat:
        // Skips the "before" record, which serves undo alone, and applies the change with its own
        // mask so that other attributes of the range keep their values.
        current_ = (current_ + 1) % Max();
        r = &items_[static_cast<size_t>(current_)];
        memo_->SetSel(r->Position, r->Position + r->Length);
        ApplyAttr(r->Attr, r->Attr.Mask);
        break;
    default:
        break;
    }
    // Steps past the record just replayed. For a format change this is the second step, so the
    // pair is always passed as a whole.
    current_ = (current_ + 1) % Max();
    moveStart_ = memo_->SelStart();
    moveText_ = memo_->GetSelText();
    Replayed();
}

} // namespace orrelin
