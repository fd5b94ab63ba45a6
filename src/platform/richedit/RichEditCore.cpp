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

TRichEditCore::TRichEditCore() : doc_(DefaultCharAttrs(), TParaAttrs{}), default_(DefaultCharAttrs()) {}

void TRichEditCore::SetText(std::string_view text)
{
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
    if (anchor < caret) {
        anchor = doc_.SnapDown(anchor);
        caret = doc_.SnapUp(caret);
    } else if (anchor > caret) {
        anchor = doc_.SnapUp(anchor);
        caret = doc_.SnapDown(caret);
    } else {
        anchor = caret = doc_.SnapDown(caret);
    }
    if (anchor == anchor_ && caret == caret_)
        return;
    anchor_ = anchor;
    caret_ = caret;
    pendingFormat_.reset();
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
    const int id = pendingFormat_ ? *pendingFormat_ : from < to ? doc_.FormatAt(from) : doc_.InsertionFormat(from);
    return doc_.WithoutBulletGlyph(id);
}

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

void TRichEditCore::Edit(int from, int to, TPiece piece, bool pieceParaFormats)
{
    doc_.SnapRange(from, to);
    const int oldCharFrom = doc_.ByteToChar(from);
    const int oldCharTo = doc_.ByteToChar(to);
    int added = 0;
    for (const TParagraph& p : piece.paragraphs)
        added += static_cast<int>(p.text.size()) + 2;
    added = std::max(0, added - 2);
    doc_.Replace(from, to, std::move(piece), pieceParaFormats);
    undoBufferFull_ = true;
    ++editCount_;
    const int end = from + added;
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
    modified_ = true;
    if ((eventMask_ & ENM_CHANGE) && OnChange)
        OnChange();
}

void TRichEditCore::SelectionMoved()
{
    const CHARRANGE r = GetSel();
    if (r == notifiedSel_)
        return;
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
        if (doc_.Length() == 0) {
            doc_ = TRichText(default_, doc_.ParaAttrs(doc_.Paragraph(0).format));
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
            doc_ = TRichText(attrs, doc_.ParaAttrs(doc_.Paragraph(0).format));
            pendingFormat_.reset();
            undoBufferFull_ = true;
            if (observer_)
                observer_->DocumentReset();
            Changed();
            return true;
        }
        pendingFormat_ = doc_.InternChar(TRichText::Apply(doc_.CharAttrs(InsertFormat(r.cpMin, r.cpMax)), format));
        return true;
    }
    doc_.SetCharFormat(r.cpMin, r.cpMax, format);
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
    doc_.SetParaFormat(first, last, format);
    if (observer_)
        observer_->ParaFormatChanged(first, last);
    Changed();
    return true;
}

void TRichEditCore::StreamIn(uint32_t format, std::string_view data)
{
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
    doc_ = rtf ? ReadRtf(data, default_) : TRichText::FromPlainText(data, default_, TParaAttrs{});
    undoBufferFull_ = true;
    ++editCount_;
    anchor_ = caret_ = 0;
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
    if (text.empty())
        return false;
    const CHARRANGE sel = GetSel();
    const int format = InsertFormat(sel.cpMin, sel.cpMax);
    const CHARRANGE r = OverwriteRange(text);
    if (!Allowed(msg, r.cpMin, r.cpMax, static_cast<unsigned char>(text[0]), 0))
        return false;
    Edit(r.cpMin, r.cpMax, doc_.PlainPiece(text, format, 0), false);
    return true;
}

CHARRANGE TRichEditCore::OverwriteRange(const std::string& text) const
{
    CHARRANGE r = GetSel();
    if (overwrite_ && r.cpMin == r.cpMax && text.find_first_of("\r\n") == std::string::npos) {
        // Overtyping replaces as many characters as are typed, up to the end of the line.
        const TRichText::TPlace place = doc_.Locate(r.cpMin);
        const std::string& line = doc_.Paragraph(place.para).text;
        const size_t end = ByteOffsetOfChar(std::string_view(line).substr(static_cast<size_t>(place.offset)), CountChars(text));
        r.cpMax = r.cpMin + static_cast<int>(end);
    }
    return r;
}

CHARRANGE TRichEditCore::TypingRange(std::string_view sjis) const
{
    const std::string text = SanitizeSjis(sjis);
    return text.empty() ? GetSel() : OverwriteRange(text);
}

bool TRichEditCore::DeleteSelection(uint32_t msg)
{
    if (readOnly_)
        return false;
    const CHARRANGE r = GetSel();
    if (r.cpMin == r.cpMax || !Allowed(msg, r.cpMin, r.cpMax))
        return false;
    Edit(r.cpMin, r.cpMax, doc_.PlainPiece("", doc_.FormatAt(r.cpMin), 0), false);
    return true;
}

bool TRichEditCore::Backspace()
{
    if (readOnly_)
        return false;
    const CHARRANGE r = GetSel();
    if (r.cpMin != r.cpMax)
        return DeleteSelection(WM_CHAR);
    if (r.cpMin == 0)
        return false;
    const int from = doc_.SnapDown(r.cpMin - 1);
    if (!Allowed(WM_CHAR, from, r.cpMin, VK_BACK))
        return false;
    Edit(from, r.cpMin, doc_.PlainPiece("", doc_.FormatAt(from), 0), false);
    return true;
}

bool TRichEditCore::DeleteForward()
{
    if (readOnly_)
        return false;
    const CHARRANGE r = GetSel();
    if (r.cpMin != r.cpMax)
        return DeleteSelection(WM_KEYDOWN);
    if (r.cpMin >= doc_.Length())
        return false;
    const int to = doc_.SnapUp(r.cpMin + 1);
    if (!Allowed(WM_KEYDOWN, r.cpMin, to, VK_DELETE))
        return false;
    Edit(r.cpMin, to, doc_.PlainPiece("", doc_.FormatAt(r.cpMin), 0), false);
    return true;
}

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

} // namespace richedit
