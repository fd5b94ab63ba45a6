#include "storage/RichExportWriter.h"

#include "platform/richedit/RichEditCore.h"
#include "platform/win/Files.h"

#include <cstdlib>
#include <vector>

namespace orrelin {

namespace {

// Above this many lines the editor's content is put aside as a piece of RTF, so that the editor
// stays small; the pieces are joined once at the end.
constexpr int kLinesPerPiece = 1000;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int LevelOf(const vcl::TTreeNode* node) { return node->Level() < T_RichFormat::kLevels ? node->Level() : T_RichFormat::kLevels - 1; }

// Position among the siblings, from 1.
int NumberOf(const vcl::TTreeNode* node)
{
    int number = 1;
    for (const vcl::TTreeNode* n = node->GetPrevSibling(); n; n = n->GetPrevSibling())
        ++number;
    return number;
}

} // namespace

// The hidden rich editor the document grows in, and the pieces put aside.
class T_RichExportWriter::Document {
public:
    explicit Document(const R_FontInfo& font) : font_(font)
    {
        richedit::CHARFORMAT format;
        format.dwMask = richedit::CFM_FACE | richedit::CFM_SIZE | richedit::CFM_CHARSET;
        format.szFaceName = font.FontName;
        format.yHeight = font.FontSize * 20;
        format.bCharSet = font.FontCharset;
        core.SetCharFormat(richedit::SCF_DEFAULT, format);
    }

    int End() const { return core.GetTextLength(); }
    void CaretToEnd() { core.SetSel(End(), End()); }
    void InsertRtf(std::string_view rtf) { core.StreamIn(richedit::SF_RTF | richedit::SFF_SELECTION, rtf); }
    void InsertText(std::string_view text) { core.ReplaceSel(text); }
    // Replaces the first `token` at or after `from`; false when there is none.
    bool ReplaceFirst(int from, std::string_view token, std::string_view value)
    {
        const std::string text = core.GetTextRange(from, End());
        const size_t at = text.find(token);
        if (at == std::string::npos)
            return false;
        core.SetSel(from + static_cast<int>(at), from + static_cast<int>(at + token.size()));
        core.ReplaceSel(value);
        return true;
    }
    // The insertion format back to the document's plain default.
    void ResetCharFormat()
    {
        richedit::CHARFORMAT format;
        format.dwMask = richedit::CFM_ALL;
        format.dwEffects = richedit::CFE_AUTOCOLOR;
        format.szFaceName = font_.FontName;
        format.yHeight = font_.FontSize * 20;
        format.bCharSet = font_.FontCharset;
        core.SetCharFormat(richedit::SCF_SELECTION, format);
    }
    void SetFirstIndent(int from, int to, int twips, bool add)
    {
        for (int line = core.LineFromChar(from), last = core.LineFromChar(to); line <= last; ++line) {
            const int start = core.LineIndex(line);
            core.SetSel(start, start);
            richedit::PARAFORMAT para = core.GetParaFormat();
            para.dwMask = richedit::PFM_STARTINDENT;
            para.dxStartIndent = add ? para.dxStartIndent + twips : twips;
            core.SetParaFormat(para);
        }
    }
    // One line end after the last line that holds text, none more. Only the end of the text is
    // looked at: the editor may hold a thousand lines.
    void EndWithOneBreak()
    {
        int end = End();
        while (end >= 4 && core.GetTextRange(end - 4, end) == "\r\n\r\n")
            end -= 2;
        if (end < End()) {
            core.SetSel(end, End());
            core.ReplaceSel("");
        }
        if (End() > 0 && (End() < 2 || core.GetTextRange(End() - 2, End()) != "\r\n")) {
            CaretToEnd();
            core.ReplaceSel("\r\n");
        }
    }
    void PutAsideWhenLong()
    {
        if (core.GetLineCount() <= kLinesPerPiece)
            return;
        pieces_.push_back(core.StreamOut(richedit::SF_RTF));
        core.SetText("");
    }
    std::string Finish()
    {
        if (!pieces_.empty()) {
            pieces_.push_back(core.StreamOut(richedit::SF_RTF));
            core.SetText("");
            for (const std::string& piece : pieces_) {
                CaretToEnd();
                InsertRtf(piece);
            }
            pieces_.clear();
        }
        return core.StreamOut(richedit::SF_RTF);
    }
    // Twips of `units` half-width characters of the document font.
    int Twips(int units) const
    {
        const int pixels = (font_.FontSize * 96 + 36) / 72;
        return units * std::abs(pixels) * 3 * 20 / 8;
    }

    richedit::TRichEditCore core;

private:
    R_FontInfo font_;
    std::vector<std::string> pieces_;
};

bool T_RichExportWriter::WriteNode(Document& doc, T_TreeNode* node)
{
    if (CancelToken && CancelToken->Cancelled())
        return false;
    const int level = LevelOf(node);
    if (!(node->Level() == 0 && format_.NoRoot)) {
        int titleIndent = 0;
        for (int k = 0; k <= level; ++k)
            titleIndent += format_.Items[static_cast<size_t>(k)].TitleIndent;
        const T_FormatItem& item = format_.Item(level);

        if (!item.Title.empty()) {
            doc.CaretToEnd();
            const int p = doc.End();
            doc.InsertRtf(item.Title);
            const std::string plain = doc.core.GetTextRange(p, doc.End());
            doc.ReplaceFirst(p, "%N", FormatLevelNumber(item.FormatNum, NumberOf(node)));
            doc.ReplaceFirst(p, "%U", node->HasChildren() ? format_.UserDefYes : format_.UserDefNo);
            for (int k = 0; k < level; ++k) {
                const std::string token = "%" + std::to_string(k);
                if (plain.find(token) == std::string::npos)
                    continue;
                const vcl::TTreeNode* ancestor = node;
                while (ancestor->Level() > k)
                    ancestor = ancestor->Parent();
                doc.ReplaceFirst(p, token, FormatLevelNumber(format_.Items[static_cast<size_t>(k)].FormatNum, NumberOf(ancestor)));
            }
            doc.ReplaceFirst(p, "%T", node->Text());
            // A title is a paragraph of its own, also when its template has no line end.
            doc.EndWithOneBreak();
            doc.SetFirstIndent(p, doc.End(), doc.Twips(titleIndent), false);
        }

        doc.CaretToEnd();
        const int s = doc.End();
        if (node->DocType == T_TreeNode::kDocTxt) {
            doc.ResetCharFormat();
            doc.SetFirstIndent(s, s, 0, false);
            doc.InsertText(Trim(node->Body));
        } else {
            doc.InsertRtf(node->Body);
        }
        const int bodyIndent = item.TextIndent + titleIndent;
        if (bodyIndent > 0 && doc.End() > s)
            doc.SetFirstIndent(s, doc.End(), doc.Twips(bodyIndent), true);
        doc.CaretToEnd();
        doc.ResetCharFormat();
        doc.EndWithOneBreak();
        doc.PutAsideWhenLong();
    }
    ++Counter;
    if (OnProgress)
        OnProgress(Counter, Total);
    for (vcl::TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!WriteNode(doc, static_cast<T_TreeNode*>(child)))
            return false;
    }
    return true;
}

bool T_RichExportWriter::Write(T_TreeNode* start, std::string& rtf)
{
    Counter = 0;
    Total = 0;
    if (!start)
        return true;
    const bool wholeTree = start == start->Owner()->GetFirstNode();
    for (vcl::TTreeNode* n = start; n && (wholeTree || n == start || n->HasAsParent(start)); n = n->GetNext())
        ++Total;
    Document doc(format_.Font);
    for (vcl::TTreeNode* n = start; n; n = wholeTree ? n->GetNextSibling() : nullptr) {
        if (!WriteNode(doc, static_cast<T_TreeNode*>(n)))
            return false;
    }
    Counter = Total;
    if (OnProgress) {
        OnProgress(Counter, Total);
        OnProgress(-1, Total);
    }
    rtf = doc.Finish();
    if (OnProgress)
        OnProgress(-2, Total);
    return true;
}

bool T_RichExportWriter::WriteFile(T_TreeNode* start, const std::string& fileName)
{
    std::string rtf;
    if (!Write(start, rtf))
        return false;
    win::WriteFileAtomic(fileName, rtf);
    return true;
}

} // namespace orrelin
