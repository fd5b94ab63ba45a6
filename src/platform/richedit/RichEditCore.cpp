/*
 * Holds the text, selection and single undo unit of a rich-edit control, without any drawing. User
 * commands check read-only state and protected text, then pass through Edit, which replaces a byte
 * range, records the old content and tells the observer before the owner's callbacks. Loading a
 * whole text bypasses Edit and drops the undo unit. Undo reverts the unit step by step and stores
 * the inverse as the new unit, so a second undo redoes. Positions are byte offsets into code page
 * 932 text, with a paragraph break counting two.
 */
#include "platform/richedit/RichEditCore.h"

#include "platform/richedit/CodePages.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <utility>

namespace richedit {

using namespace win::literals;

TCharAttrs DefaultCharAttrs()
{
    TCharAttrs attrs;
    attrs.face = "ＭＳ ゴシック"_sj;
    attrs.height = 180;
    attrs.charset = SHIFTJIS_CHARSET;
    attrs.pitchAndFamily = 0x31;  // fixed pitch, modern family
    attrs.effects = CFE_AUTOCOLOR;
    return attrs;
}

namespace {

// Bytes of a piece once put into a text.
int PieceLength(const TPiece& piece)
{
    int length = 0;
    for (const TParagraph& p : piece.paragraphs)
        length += static_cast<int>(p.text.size()) + 2;
    // The last paragraph has no break: "ab" and "c" give 4 + 3 - 2 = 5. A piece without paragraphs
    // would give -2 and is raised to 0.
    return std::max(0, length - 2);
}

// Two pieces that lay one after the other, as one. The paragraph where they meet held the
// older piece's paragraph format (and, when it holds no text, its mark format).
TPiece JoinPieces(TPiece front, TPiece back, bool frontIsOlder)
{
    if (front.paragraphs.empty())
        return back;
    if (back.paragraphs.empty())
        return front;
    TParagraph& joint = front.paragraphs.back();
    TParagraph& head = back.paragraphs.front();
    // Picked before the merge below, which moves parts of `head` into `joint`.
    const int format = frontIsOlder ? joint.format : head.format;
    if (head.text.empty()) {
        // Both sides are empty, so the runs hold just the mark's format, and the older piece's
        // mark wins.
        if (joint.text.empty() && !frontIsOlder)
            joint.runs = head.runs;
    } else if (joint.text.empty()) {
        joint.text = std::move(head.text);
        joint.runs = std::move(head.runs);
        joint.chars = head.chars;
    } else {
        // Run starts count from the beginning of their paragraph. Behind a joint text of 2 bytes,
        // a run that started at 3 starts at 5.
        const int shift = static_cast<int>(joint.text.size());
        joint.text += head.text;
        joint.chars += head.chars;
        for (const TRun& run : head.runs) {
            // A run that continues the format before it is not added, so neighbouring runs differ
            // in format. back() relies on a paragraph with text having at least one run.
            if (joint.runs.back().format != run.format)
                joint.runs.push_back(TRun{run.start + shift, run.format});
        }
    }
    joint.format = format;
    // Starts at the second paragraph, as the first is already merged into `joint`.
    front.paragraphs.insert(front.paragraphs.end(), std::make_move_iterator(back.paragraphs.begin() + 1),
                            std::make_move_iterator(back.paragraphs.end()));
    return front;
}

} // namespace

TRichEditCore::TRichEditCore() : doc_(DefaultCharAttrs(), TParaAttrs{}), default_(DefaultCharAttrs()) {}

void TRichEditCore::SetText(std::string_view text)
{
    // The unit must go with the old document: its positions and format numbers mean nothing in the
    // new one. Setting the text therefore cannot be undone.
    unit_.reset();
    doc_ = TRichText::FromPlainText(text, default_, TParaAttrs{});
    anchor_ = caret_ = 0;
    pendingFormat_.reset();
    undoBufferFull_ = false;
    ++editCount_;
    if (observer_) {
        observer_->DocumentReset();
        observer_->SelectionChanged();
    }
    Changed();
    SelectionMoved();
}

CHARRANGE TRichEditCore::GetSel() const
{
    return CHARRANGE{std::min(anchor_, caret_), std::max(anchor_, caret_)};
}

int TRichEditCore::SelLength() const
{
    const CHARRANGE r = GetSel();
    return r.cpMax - r.cpMin;
}

void TRichEditCore::SetSel(int start, int end)
{
    const int length = doc_.Length();
    // Start -1 drops the selection and leaves the caret where it is. Any negative end stands for
    // the end of the text.
    if (start == -1) {
        start = end = caret_;
    } else if (start == 0 && end == -1) {
        end = length;
    } else if (end < 0) {
        end = length;
    }
    SetSelection(start, end);
}

void TRichEditCore::SetSelection(int anchor, int caret)
{
    const int length = doc_.Length();
    anchor = std::clamp(anchor, 0, length);
    caret = std::clamp(caret, 0, length);
    // Both ends move outwards, so a character that is partly selected becomes selected whole. With
    // anchor behind caret the roles swap, and the direction of the selection is kept. An empty
    // selection stays empty because both ends take the same position.
    if (anchor < caret) {
        anchor = doc_.SnapDown(anchor);
        caret = doc_.SnapUp(caret);
    } else if (anchor > caret) {
        anchor = doc_.SnapUp(anchor);
        caret = doc_.SnapDown(caret);
    } else {
        anchor = caret = doc_.SnapDown(caret);
    }
    // Setting the selection it already has must change nothing: a format chosen for the next
    // typing and an open typing unit both survive.
    if (anchor == anchor_ && caret == caret_)
        return;
    anchor_ = anchor;
    caret_ = caret;
    pendingFormat_.reset();
    if (unit_)
        unit_->open = false;  // typing elsewhere is a new unit
    if (observer_)
        observer_->SelectionChanged();
    SelectionMoved();
}

std::string TRichEditCore::GetSelText() const
{
    const CHARRANGE r = GetSel();
    return doc_.Text(r.cpMin, r.cpMax);
}

int TRichEditCore::InsertFormat(int from, int to)
{
    // A format chosen at an empty selection comes first, then that of the first replaced
    // character, then the one the document gives for inserting at this place. Call it before Edit,
    // which clears pendingFormat_.
    const int id = pendingFormat_ ? *pendingFormat_ : from < to ? doc_.FormatAt(from) : doc_.InsertionFormat(from);
    return doc_.WithoutBulletGlyph(id);
}

// Asks the owner before a change of protected text; true lets the change go on. The handler is
// called just when ENM_PROTECTED is set, a handler exists and the range touches protected text.
// Edit does not ask, so callers that must respect protection do so first.
bool TRichEditCore::Allowed(uint32_t msg, int from, int to, uintptr_t wParam, intptr_t lParam)
{
    if (!(eventMask_ & ENM_PROTECTED) || !OnProtected || !doc_.TouchesProtected(from, to))
        return true;
    ENPROTECTED notice;
    notice.msg = msg;
    notice.wParam = wParam;
    notice.lParam = lParam;
    notice.chrg = CHARRANGE{from, to};
    return OnProtected(notice);
}

void TRichEditCore::Edit(int from, int to, TPiece piece, bool pieceParaFormats, TUndoKind kind)
{
    doc_.SnapRange(from, to);
    // Character positions, the length of the piece and the old content are all taken before
    // Replace: afterwards the old range is gone and `piece` has been moved from.
    const int oldCharFrom = doc_.ByteToChar(from);
    const int oldCharTo = doc_.ByteToChar(to);
    const int added = PieceLength(piece);
    TPiece old = doc_.Slice(from, to);
    doc_.Replace(from, to, std::move(piece), pieceParaFormats);
    undoBufferFull_ = true;
    ++editCount_;
    // Replacing bytes 3 to 5 with a piece of 4 bytes gives end 7, where the caret goes. Undo later
    // replaces 3 to 7 with `old`.
    const int end = from + added;
    RecordText(kind, from, to, end, std::move(old));
    pendingFormat_.reset();
    anchor_ = caret_ = end;
    if (observer_) {
        observer_->TextReplaced(from, end, oldCharFrom, oldCharTo);
        observer_->SelectionChanged();
    }
    Changed();
    SelectionMoved();
}

void TRichEditCore::Changed()
{
    // Set whatever the event mask says; the mask governs the callback alone.
    modified_ = true;
    if ((eventMask_ & ENM_CHANGE) && OnChange)
        OnChange();
}

void TRichEditCore::SelectionMoved()
{
    const CHARRANGE r = GetSel();
    // Compares ordered ranges, so swapping anchor and caret over the same text is not reported.
    if (r == notifiedSel_)
        return;
    // Leaves notifiedSel_ as it was while the event is masked, so the comparison stays with the
    // last selection the owner could hear of.
    if (!(eventMask_ & ENM_SELCHANGE))
        return;
    notifiedSel_ = r;
    if (OnSelectionChange)
        OnSelectionChange();
}

uint32_t TRichEditCore::SetEventMask(uint32_t mask) noexcept
{
    const uint32_t old = eventMask_;
    eventMask_ = mask;
    return old;
}

// Does not look at readOnly_, unlike the typing and deleting commands; protected text can still
// refuse it, which gives false.
bool TRichEditCore::ReplaceSel(std::string_view text, uint32_t msg)
{
    const CHARRANGE r = GetSel();
    if (!Allowed(msg, r.cpMin, r.cpMax, 0, 0))
        return false;
    const int format = InsertFormat(r.cpMin, r.cpMax);
    Edit(r.cpMin, r.cpMax, doc_.PlainPiece(SanitizeSjis(text), format, 0), false);
    return true;
}

CHARFORMAT TRichEditCore::GetCharFormat(uint32_t scope) const
{
    // SCF_DEFAULT is zero on the platform, so it is compared as a whole and cannot be tested as a
    // bit.
    if (scope == SCF_DEFAULT)
        return TRichText::ToCharFormat(default_);
    if (scope & SCF_ALL)
        return doc_.GetCharFormat(0, doc_.Length());
    const CHARRANGE r = GetSel();
    if (r.cpMin == r.cpMax && pendingFormat_)
        return TRichText::ToCharFormat(doc_.CharAttrs(*pendingFormat_));
    return doc_.GetCharFormat(r.cpMin, r.cpMax);
}

bool TRichEditCore::SetCharFormat(uint32_t scope, const CHARFORMAT& format)
{
    if (scope == SCF_DEFAULT) {
        default_ = TRichText::Apply(default_, format);
        // An empty text has no characters to keep an older format, so it is rebuilt and its
        // paragraph mark takes the new default. With text present, the default changes and the
        // text does not.
        if (doc_.Length() == 0) {
            ReplaceDocument(TRichText(default_, doc_.ParaAttrs(doc_.Paragraph(0).format)));
            pendingFormat_.reset();
            if (observer_)
                observer_->DocumentReset();
        }
        return true;
    }
    const CHARRANGE r = (scope & SCF_ALL) ? CHARRANGE{0, doc_.Length()} : GetSel();
    if (r.cpMin == r.cpMax) {
        if (scope & SCF_ALL) {
            // An empty text: the paragraph mark takes the format.
            const TCharAttrs attrs = TRichText::Apply(doc_.CharAttrs(doc_.Paragraph(0).MarkFormat()), format);
            // Recorded before the document is exchanged: ReplaceDocument then converts the format
            // numbers in this new step to the new tables.
            RecordText(TUndoKind::Other, 0, 0, 0, doc_.Slice(0, 0));
            ReplaceDocument(TRichText(attrs, doc_.ParaAttrs(doc_.Paragraph(0).format)));
            pendingFormat_.reset();
            undoBufferFull_ = true;
            if (observer_)
                observer_->DocumentReset();
            Changed();
            return true;
        }
        // With nothing selected the format waits for the next insertion. The text is unchanged, so
        // there is no undo step and no change event; moving the selection discards it.
        pendingFormat_ = doc_.InternChar(TRichText::Apply(doc_.CharAttrs(InsertFormat(r.cpMin, r.cpMax)), format));
        return true;
    }
    int from = r.cpMin;
    int to = r.cpMax;
    doc_.SnapRange(from, to);
    // The old content is sliced before the format is applied. The text keeps its length, so the
    // range to restore is the same before and after.
    RecordText(TUndoKind::Other, from, to, to, doc_.Slice(from, to));
    doc_.SetCharFormat(from, to, format);
    undoBufferFull_ = true;
    if (observer_)
        observer_->CharFormatChanged(r.cpMin, r.cpMax);
    Changed();
    return true;
}

void TRichEditCore::ParagraphRange(size_t& first, size_t& last) const
{
    const CHARRANGE r = GetSel();
    first = doc_.ParagraphAt(r.cpMin);
    // A selection that ends right at the start of a paragraph does not include it. With "ab" and
    // "cd", the second starts at 4; selecting 0 to 4 looks up byte 3 and stays in the first.
    last = doc_.ParagraphAt(r.cpMax > r.cpMin ? r.cpMax - 1 : r.cpMin);
}

PARAFORMAT TRichEditCore::GetParaFormat() const
{
    size_t first = 0, last = 0;
    ParagraphRange(first, last);
    return doc_.GetParaFormat(first, last);
}

bool TRichEditCore::SetParaFormat(const PARAFORMAT& format)
{
    size_t first = 0, last = 0;
    ParagraphRange(first, last);
    TUndoStep step;
    step.paragraphs = true;
    step.firstPara = first;
    // One old format number per paragraph, in order; Revert matches them up again by counting from
    // firstPara.
    for (size_t i = first; i <= last; ++i)
        step.paraFormats.push_back(doc_.Paragraph(i).format);
    RecordStep(TUndoKind::Other, std::move(step));
    doc_.SetParaFormat(first, last, format);
    if (observer_)
        observer_->ParaFormatChanged(first, last);
    Changed();
    return true;
}

void TRichEditCore::StreamIn(uint32_t format, std::string_view data)
{
    // Data announced as RTF that does not look like RTF is read as plain text.
    const bool rtf = (format & SF_RTF) && IsRtf(data);
    if (format & SFF_SELECTION) {
        const CHARRANGE r = GetSel();
        const int insertFormat = InsertFormat(r.cpMin, r.cpMax);
        if (rtf) {
            const TRichText read = ReadRtf(data, doc_.CharAttrs(insertFormat));
            Edit(r.cpMin, r.cpMax, doc_.PieceFrom(read), true);
        } else {
            Edit(r.cpMin, r.cpMax, doc_.PlainPiece(SanitizeSjis(data), insertFormat, 0), false);
        }
        return;
    }
    // Loading a whole text cannot be undone, while the selection branch above goes through Edit
    // and can.
    unit_.reset();
    doc_ = rtf ? ReadRtf(data, default_) : TRichText::FromPlainText(data, default_, TParaAttrs{});
    DocumentReplaced(0);
}

// Splits the front off the document and hands it to the caller. The undo unit is dropped because
// its positions counted from the old beginning; the caret goes to the end of what remains.
TRichText TRichEditCore::TakeFront(size_t count)
{
    unit_.reset();
    TRichText front = doc_.TakeFront(count);
    DocumentReplaced(doc_.Length());
    return front;
}

// Common end of the operations that exchange the document outside Edit. The caller has already
// dropped unit_, and `caret` must be a valid position in the new text.
void TRichEditCore::DocumentReplaced(int caret)
{
    undoBufferFull_ = true;
    ++editCount_;
    anchor_ = caret_ = caret;
    pendingFormat_.reset();
    if (observer_) {
        observer_->DocumentReset();
        observer_->SelectionChanged();
    }
    Changed();
    SelectionMoved();
}

std::string TRichEditCore::StreamOut(uint32_t format) const
{
    CHARRANGE r{0, doc_.Length()};
    if (format & SFF_SELECTION)
        r = GetSel();
    if (format & SF_RTF)
        return WriteRtf(doc_, r.cpMin, r.cpMax);
    return doc_.Text(r.cpMin, r.cpMax);
}

int TRichEditCore::LineIndex(int line) const
{
    // A line here is a paragraph: wrapping on the screen plays no part. -1 asks for the line of
    // the caret, and a line that does not exist gives -1.
    if (line == -1)
        line = LineFromChar(caret_);
    if (line < 0 || line >= GetLineCount())
        return -1;
    return doc_.ParagraphStart(static_cast<size_t>(line));
}

int TRichEditCore::LineFromChar(int pos) const
{
    if (pos < 0)
        pos = SelStart();
    return static_cast<int>(doc_.ParagraphAt(pos));
}

int TRichEditCore::LineLength(int pos) const
{
    if (pos < 0)
        pos = SelStart();
    // In bytes and without the break, so a line with one double-byte character has length 2.
    return static_cast<int>(doc_.Paragraph(doc_.ParagraphAt(pos)).text.size());
}

std::string TRichEditCore::GetLine(int line) const
{
    if (line < 0 || line >= GetLineCount())
        return {};
    return doc_.Paragraph(static_cast<size_t>(line)).text;
}

bool TRichEditCore::TypeText(std::string_view sjis, uint32_t msg)
{
    if (readOnly_)
        return false;
    const std::string text = SanitizeSjis(sjis);
    // A lone NUL is dropped by the sanitizing and ends here, before it could replace the selection
    // with nothing.
    if (text.empty())
        return false;
    const CHARRANGE sel = GetSel();
    const int format = InsertFormat(sel.cpMin, sel.cpMax);
    const CHARRANGE r = OverwriteRange(text);
    // The notice carries the first byte of the text, which for a double-byte character is its lead
    // byte.
    if (!Allowed(msg, r.cpMin, r.cpMax, static_cast<unsigned char>(text[0]), 0))
        return false;
    Edit(r.cpMin, r.cpMax, doc_.PlainPiece(text, format, 0), false, TUndoKind::Typing);
    return true;
}

CHARRANGE TRichEditCore::OverwriteRange(const std::string& text) const
{
    CHARRANGE r = GetSel();
    // A selection is replaced as usual, and a typed line break is inserted even in overwrite mode.
    if (overwrite_ && r.cpMin == r.cpMax && text.find_first_of("\r\n") == std::string::npos) {
        // Overtyping replaces as many characters as are typed, up to the end of the line.
        const TRichText::TPlace place = doc_.Locate(r.cpMin);
        const std::string& line = doc_.Paragraph(place.para).text;
        // Counts characters, not bytes: typing "ab" before a double-byte character and "c"
        // replaces 3 bytes. At the end of the line the count stops at 0 and the text is inserted.
        const size_t end = ByteOffsetOfChar(std::string_view(line).substr(static_cast<size_t>(place.offset)), CountChars(text));
        r.cpMax = r.cpMin + static_cast<int>(end);
    }
    return r;
}

// Tells which range TypeText would replace for this text, without changing anything.
CHARRANGE TRichEditCore::TypingRange(std::string_view sjis) const
{
    const std::string text = SanitizeSjis(sjis);
    return text.empty() ? GetSel() : OverwriteRange(text);
}

bool TRichEditCore::DeleteSelection(uint32_t msg)
{
    // A composition starts by removing the selection: what it then types joins that unit.
    return DeleteRange(msg, msg == WM_IME_STARTCOMPOSITION ? TUndoKind::Typing : TUndoKind::Other);
}

bool TRichEditCore::DeleteRange(uint32_t msg, TUndoKind kind)
{
    if (readOnly_)
        return false;
    const CHARRANGE r = GetSel();
    if (r.cpMin == r.cpMax || !Allowed(msg, r.cpMin, r.cpMax))
        return false;
    Edit(r.cpMin, r.cpMax, doc_.PlainPiece("", doc_.FormatAt(r.cpMin), 0), false, kind);
    return true;
}

bool TRichEditCore::Backspace()
{
    if (readOnly_)
        return false;
    const CHARRANGE r = GetSel();
    if (r.cpMin != r.cpMax)
        return DeleteRange(WM_CHAR, TUndoKind::Backspace);
    if (r.cpMin == 0)
        return false;
    // One byte back may land inside a double-byte character; snapping down takes it whole. With
    // such a character at 2 and the caret at 4, 3 becomes 2.
    const int from = doc_.SnapDown(r.cpMin - 1);
    if (!Allowed(WM_CHAR, from, r.cpMin, VK_BACK))
        return false;
    Edit(from, r.cpMin, doc_.PlainPiece("", doc_.FormatAt(from), 0), false, TUndoKind::Backspace);
    return true;
}

bool TRichEditCore::DeleteForward()
{
    if (readOnly_)
        return false;
    const CHARRANGE r = GetSel();
    if (r.cpMin != r.cpMax)
        return DeleteRange(WM_KEYDOWN, TUndoKind::Delete);
    if (r.cpMin >= doc_.Length())
        return false;
    // One byte forward, then up to the end of the character, so that no trail byte is left behind.
    const int to = doc_.SnapUp(r.cpMin + 1);
    if (!Allowed(WM_KEYDOWN, r.cpMin, to, VK_DELETE))
        return false;
    Edit(r.cpMin, to, doc_.PlainPiece("", doc_.FormatAt(r.cpMin), 0), false, TUndoKind::Delete);
    return true;
}

// Inserts text that comes from the user, so read-only state and protection are checked here;
// StreamIn with SFF_SELECTION makes the same edit without these checks.
bool TRichEditCore::InsertUserText(std::string_view data, bool asRtf, uint32_t msg)
{
    if (readOnly_)
        return false;
    const CHARRANGE r = GetSel();
    if (!Allowed(msg, r.cpMin, r.cpMax))
        return false;
    const int format = InsertFormat(r.cpMin, r.cpMax);
    if (asRtf && IsRtf(data)) {
        const TRichText read = ReadRtf(data, doc_.CharAttrs(format));
        Edit(r.cpMin, r.cpMax, doc_.PieceFrom(read), true);
    } else {
        Edit(r.cpMin, r.cpMax, doc_.PlainPiece(SanitizeSjis(data), format, 0), false);
    }
    return true;
}

void TRichEditCore::RecordText(TUndoKind kind, int from, int to, int end, TPiece old)
{
    // An edit joins the last step just when the unit is still open, of the same kind, outside a
    // group and made of a single text step. Otherwise it begins a step of its own.
    if (unit_ && unit_->open && unit_->kind == kind && groupDepth_ == 0 && unit_->steps.size() == 1
        && !unit_->steps[0].paragraphs) {
        TUndoStep& step = unit_->steps[0];
        switch (kind) {
        case TUndoKind::Typing:
            // Typing goes on where the last step ended: "a" at 5 gives the step 5 to 6, then "b"
            // at 6 makes it 5 to 7, and one undo removes both. Text that was overtyped is added
            // behind the older piece.
            if (from == step.to) {
                step.piece = JoinPieces(std::move(step.piece), std::move(old), true);
                step.to = end;
                return;
            }
            break;
        case TUndoKind::Backspace:
            // Backspacing moves to the front: after removing 6 to 7 the step stands at 6, and
            // removing 5 to 6 moves it to 5. The newly removed text lies before the older piece,
            // hence the order and the false.
            if (to == step.from && step.from == step.to) {
                step.piece = JoinPieces(std::move(old), std::move(step.piece), false);
                step.from = step.to = from;
                return;
            }
            break;
        case TUndoKind::Delete:
            // Forward deletion stays in place while the removed text grows at its end.
            if (from == step.from && step.from == step.to) {
                step.piece = JoinPieces(std::move(step.piece), std::move(old), true);
                return;
            }
            break;
        case TUndoKind::Other:
            break;
        }
    }
    TUndoStep step;
    step.from = from;
    step.to = end;
    step.piece = std::move(old);
    RecordStep(kind, std::move(step));
}

void TRichEditCore::RecordStep(TUndoKind kind, TUndoStep step)
{
    if (groupDepth_ > 0) {
        // Later steps of a group join its unit. If the unit was dropped meanwhile, as SetText
        // does, the group goes on with a new one.
        if (groupStarted_ && unit_) {
            unit_->steps.push_back(std::move(step));
            return;
        }
        groupStarted_ = true;
        kind = TUndoKind::Other;
    }
    // There is one level of undo: a new unit replaces the one before. A unit of kind Other is
    // closed from the start, so nothing merges into it.
    unit_.emplace();
    unit_->kind = kind;
    unit_->open = kind != TUndoKind::Other;
    unit_->steps.push_back(std::move(step));
}

void TRichEditCore::BeginUndoGroup() noexcept
{
    // Groups may nest, and the outermost counts. The unit is created by the first step, so a group
    // that changes nothing leaves the earlier undo in place.
    if (groupDepth_++ == 0)
        groupStarted_ = false;
}

void TRichEditCore::EndUndoGroup() noexcept
{
    // An end without a begin is ignored. Closing the unit keeps later typing from merging into it.
    if (groupDepth_ > 0 && --groupDepth_ == 0 && unit_)
        unit_->open = false;
}

void TRichEditCore::ReplaceDocument(TRichText doc)
{
    TRichText old = std::exchange(doc_, std::move(doc));
    if (!unit_)
        return;
    // The unit's format numbers belong to the old document's tables.
    for (TUndoStep& step : unit_->steps) {
        for (int& id : step.paraFormats)
            id = doc_.InternPara(old.ParaAttrs(id));
        for (TParagraph& p : step.piece.paragraphs) {
            p.format = doc_.InternPara(old.ParaAttrs(p.format));
            for (TRun& run : p.runs)
                run.format = doc_.InternChar(old.CharAttrs(run.format));
        }
    }
}

// Applies one step and returns the step that would take it back. The text of `step` is moved into
// the document, so `step` cannot be applied a second time.
TRichEditCore::TUndoStep TRichEditCore::Revert(TUndoStep& step)
{
    TUndoStep inverse;
    if (step.paragraphs) {
        inverse.paragraphs = true;
        inverse.firstPara = step.firstPara;
        // Keeps to paragraphs that exist: 3 formats from paragraph 4 on in a text of 5 give min(3,
        // 5 - 4) = 1, and a start beyond the end gives 0.
        const size_t count = std::min(step.paraFormats.size(), doc_.ParagraphCount() - std::min(step.firstPara, doc_.ParagraphCount()));
        for (size_t i = 0; i < count; ++i) {
            inverse.paraFormats.push_back(doc_.Paragraph(step.firstPara + i).format);
            doc_.SetParagraphFormat(step.firstPara + i, step.paraFormats[i]);
        }
        if (observer_ && count > 0)
            observer_->ParaFormatChanged(step.firstPara, step.firstPara + count - 1);
        return inverse;
    }
    const int from = step.from;
    const int to = step.to;
    inverse.from = from;
    inverse.piece = doc_.Slice(from, to);
    const int oldCharFrom = doc_.ByteToChar(from);
    const int oldCharTo = doc_.ByteToChar(to);
    // Measured before the piece is moved away. Reverting the typing at 5 to 7 with an empty piece
    // gives an inverse at 5 to 5 that holds the typed text.
    inverse.to = from + PieceLength(step.piece);
    doc_.Replace(from, to, std::move(step.piece), true);
    undoBufferFull_ = true;
    ++editCount_;
    anchor_ = caret_ = inverse.to;
    if (observer_)
        observer_->TextReplaced(from, inverse.to, oldCharFrom, oldCharTo);
    return inverse;
}

bool TRichEditCore::Undo(uint32_t msg)
{
    if (readOnly_ || !unit_)
        return false;
    std::vector<TUndoStep>& steps = unit_->steps;
    const int anchor = anchor_;
    const int caret = caret_;
    // The inverses in the order they are made: the inverse of the last step first.
    std::vector<TUndoStep> inverses;
    inverses.reserve(steps.size());
    // Last step first, because the positions of a step fit the text as that step left it.
    for (size_t i = steps.size(); i-- > 0;) {
        TUndoStep& step = steps[i];
        if (!step.paragraphs && !Allowed(msg, step.from, step.to)) {
            // Refused part-way: what was reverted is put back, and the unit stays.
            for (size_t j = i + 1; j < steps.size(); ++j) {
                // Goes forward again from the step after the refused one. Each entry is rebuilt
                // from the inverse's inverse, since reverting it moved its text out; the refused
                // step itself was never touched.
                steps[j] = Revert(inverses.back());
                inverses.pop_back();
            }
            if (steps.size() > i + 1) {
                // Revert moved the caret with each step, so the selection from before the attempt
                // is put back.
                anchor_ = anchor;
                caret_ = caret;
                if (observer_)
                    observer_->SelectionChanged();
                SelectionMoved();
            }
            return false;
        }
        inverses.push_back(Revert(step));
    }
    // What the first step of the edit changed is selected again.
    const auto restored = std::find_if(inverses.rbegin(), inverses.rend(), [](const TUndoStep& s) { return !s.paragraphs; });
    // The inverses run from last to first, so the search from the back finds the earliest step
    // that changed text. When the unit holds paragraph formats alone, the selection stays.
    if (restored != inverses.rend()) {
        anchor_ = restored->from;
        caret_ = restored->to;
    } else {
        anchor_ = std::clamp(anchor_, 0, doc_.Length());
        caret_ = std::clamp(caret_, 0, doc_.Length());
    }
    pendingFormat_.reset();
    // This destroys the vector `steps` refers to; from here on just `inverses` may be used. Its
    // reversed order suits the next Undo, which starts at the back and so repeats the edit in its
    // original order.
    unit_.emplace();
    unit_->kind = TUndoKind::Other;
    unit_->open = false;
    unit_->steps = std::move(inverses);
    if (observer_)
        observer_->SelectionChanged();
    Changed();
    SelectionMoved();
    return true;
}

} // namespace richedit
