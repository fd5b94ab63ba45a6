/*
 * Grows a document in a rich edit core by moving its selection and then inserting, replacing or
 * formatting there. Character offsets count within the core's present content only: once
 * PutAsideWhenLong has moved lines into pieces_, offsets taken earlier no longer fit and End()
 * must be asked again. Finish joins the pieces, in the order they were put aside, with what is
 * left in the core.
 */
#include "storage/HiddenRichEdit.h"

#include "platform/richedit/RtfWriter.h"

namespace orrelin {

namespace {

// Above this many lines the editor's content is put aside.
constexpr int kLinesPerPiece = 1000;

} // namespace

T_HiddenRichEdit::T_HiddenRichEdit(const std::string& face, int points, uint8_t charset)
    : face_(face), points_(points), charset_(charset)
{
    richedit::CHARFORMAT format;
    format.dwMask = richedit::CFM_FACE | richedit::CFM_SIZE | richedit::CFM_CHARSET;
    format.szFaceName = face_;
    // Heights are in twips, 20 to the point: 9 points become 180.
    format.yHeight = points_ * 20;
    format.bCharSet = charset_;
    core_.SetCharFormat(richedit::SCF_DEFAULT, format);
}

void T_HiddenRichEdit::InsertRtf(std::string_view rtf) { core_.StreamIn(richedit::SF_RTF | richedit::SFF_SELECTION, rtf); }

void T_HiddenRichEdit::InsertText(std::string_view text) { core_.ReplaceSel(text); }

bool T_HiddenRichEdit::ReplaceFirst(int from, std::string_view token, std::string_view value)
{
    const std::string text = core_.GetTextRange(from, End());
    const size_t at = text.find(token);
    if (at == std::string::npos)
        return false;
    // `at` counts from `from`, so it is added back: with `from` 100, a 3-character token found at
    // 5 selects 105 to 108.
    core_.SetSel(from + static_cast<int>(at), from + static_cast<int>(at + token.size()));
    core_.ReplaceSel(value);
    return true;
}

void T_HiddenRichEdit::SetInsertionFormat(const richedit::CHARFORMAT& format)
{
    core_.SetCharFormat(richedit::SCF_SELECTION, format);
}

void T_HiddenRichEdit::ResetCharFormat()
{
    richedit::CHARFORMAT format;
    // With every field in the mask, each effect missing from dwEffects is switched off, not left
    // alone; that is what removes bold, italic and the like.
    format.dwMask = richedit::CFM_ALL;
    format.dwEffects = richedit::CFE_AUTOCOLOR;
    format.szFaceName = face_;
    format.yHeight = points_ * 20;
    format.bCharSet = charset_;
    core_.SetCharFormat(richedit::SCF_SELECTION, format);
}

void T_HiddenRichEdit::SetFirstIndent(int from, int to, int twips, bool add)
{
    for (int line = core_.LineFromChar(from), last = core_.LineFromChar(to); line <= last; ++line) {
        const int start = core_.LineIndex(line);
        core_.SetSel(start, start);
        richedit::PARAFORMAT para = core_.GetParaFormat();
        // The mask is narrowed to the indent, so that writing the format back leaves the
        // paragraph's other properties alone.
        para.dwMask = richedit::PFM_STARTINDENT;
        para.dxStartIndent = add ? para.dxStartIndent + twips : twips;
        core_.SetParaFormat(para);
    }
}

void T_HiddenRichEdit::ShieldLines(int from, char mark)
{
    const richedit::TRichText& doc = core_.Document();
    // `doc` is the live document, so each ParagraphStart already counts the blanks put in before
    // it.
    for (size_t line = doc.ParagraphAt(from); line < doc.ParagraphCount(); ++line) {
        if (doc.Paragraph(line).text.starts_with(mark)) {
            const int start = doc.ParagraphStart(line);
            core_.SetSel(start, start);
            core_.ReplaceSel(" ");
        }
    }
}

void T_HiddenRichEdit::TrimEnd(bool keepBreak)
{
    int end = End();
    // For "a\r\n\r\n\r\n" `end` goes from 7 to 5 to 3, which leaves "a\r\n"; without `keepBreak`
    // the next step takes it to 1. The text is then cut once.
    while (end >= 4 && core_.GetTextRange(end - 4, end) == "\r\n\r\n")
        end -= 2;
    if (!keepBreak && end >= 2 && core_.GetTextRange(end - 2, end) == "\r\n")
        end -= 2;
    if (end < End()) {
        core_.SetSel(end, End());
        core_.ReplaceSel("");
    }
    // Text that had no line end gets one here; an empty document stays empty.
    if (keepBreak && End() > 0 && (End() < 2 || core_.GetTextRange(End() - 2, End()) != "\r\n")) {
        CaretToEnd();
        core_.ReplaceSel("\r\n");
    }
}

void T_HiddenRichEdit::PutAsideWhenLong()
{
    if (core_.GetLineCount() <= kLinesPerPiece)
        return;
    // Every line but the last goes: the last may still grow, and a piece of whole lines is
    // written as it stands.
    pieces_.push_back(core_.TakeFront(core_.Document().ParagraphCount() - 1));
}

std::string T_HiddenRichEdit::Finish()
{
    // Segments point into pieces_ and the core and name their first and last paragraph, both
    // included. The pieces may therefore be cleared only after WriteRtf has run.
    std::vector<richedit::TRtfSegment> segments;
    segments.reserve(pieces_.size() + 1);
    for (const richedit::TRichText& piece : pieces_)
        segments.push_back({&piece, 0, piece.ParagraphCount() - 1});
    const richedit::TRichText& doc = core_.Document();
    segments.push_back({&doc, 0, doc.ParagraphCount() - 1});
    std::string rtf = richedit::WriteRtf(segments);
    pieces_.clear();
    return rtf;
}

} // namespace orrelin
