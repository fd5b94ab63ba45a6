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
        para.dwMask = richedit::PFM_STARTINDENT;
        para.dxStartIndent = add ? para.dxStartIndent + twips : twips;
        core_.SetParaFormat(para);
    }
}

void T_HiddenRichEdit::ShieldLines(int from, char mark)
{
    const richedit::TRichText& doc = core_.Document();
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
    while (end >= 4 && core_.GetTextRange(end - 4, end) == "\r\n\r\n")
        end -= 2;
    if (!keepBreak && end >= 2 && core_.GetTextRange(end - 2, end) == "\r\n")
        end -= 2;
    if (end < End()) {
        core_.SetSel(end, End());
        core_.ReplaceSel("");
    }
    if (keepBreak && End() > 0 && (End() < 2 || core_.GetTextRange(End() - 2, End()) != "\r\n")) {
        CaretToEnd();
        core_.ReplaceSel("\r\n");
    }
}

void T_HiddenRichEdit::PutAsideWhenLong()
{
    if (core_.GetLineCount() <= kLinesPerPiece)
        return;
    pieces_.push_back(core_.Document());
    core_.SetText("");
}

std::string T_HiddenRichEdit::Finish()
{
    if (pieces_.empty())
        return core_.StreamOut(richedit::SF_RTF);
    // Each piece is appended as the editor would take it in at its end.
    richedit::TRichText whole(core_.DefaultAttrs(), richedit::TParaAttrs{});
    pieces_.push_back(core_.Document());
    core_.SetText("");
    for (const richedit::TRichText& piece : pieces_) {
        const int end = whole.Length();
        whole.Replace(end, end, piece, true);
    }
    pieces_.clear();
    return richedit::WriteRtf(whole);
}

} // namespace orrelin
