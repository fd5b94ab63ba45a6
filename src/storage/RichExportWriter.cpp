/*
 * Walks the tree depth first and builds the export in one hidden rich edit. Write counts the
 * nodes, then WriteNode appends each node's title and body and calls itself for the children. A
 * false from a cancelled node passes up through all callers, and the caller's string is filled
 * only at the end. The format is held by reference and must outlive the writer.
 */
#include "storage/RichExportWriter.h"

#include "platform/vcl/SysUtils.h"
#include "storage/HiddenRichEdit.h"
#include "platform/win/Files.h"

#include <cstdlib>

namespace orrelin {

namespace {

int LevelOf(const vcl::TTreeNode* node) { return node->Level() < T_RichFormat::kLevels ? node->Level() : T_RichFormat::kLevels - 1; }

// Twips of `units` half-width characters of a font of `points`.
int Twips(int points, int units)
{
    // Adding 36, half of 72, rounds to the nearest pixel: 9 points give 900 / 72 = 12. Two units
    // are then 2 * 12 * 60 / 8 = 180 twips, the 9 points that two half-width characters take.
    const int pixels = (points * 96 + 36) / 72;
    return units * std::abs(pixels) * 3 * 20 / 8;
}

// Position among the siblings, from 1.
int NumberOf(const vcl::TTreeNode* node)
{
    int number = 1;
    for (const vcl::TTreeNode* n = node->GetPrevSibling(); n; n = n->GetPrevSibling())
        ++number;
    return number;
}

} // namespace

bool T_RichExportWriter::WriteNode(T_HiddenRichEdit& doc, T_TreeNode* node)
{
    if (CancelToken && CancelToken->Cancelled())
        return false;
    const int level = LevelOf(node);
    // Skips every top-level node, not just the first; a skipped node is still counted and its
    // children are still written.
    if (!(node->Level() == 0 && format_.NoRoot)) {
        int titleIndent = 0;
        // Title indents add up from level 0: with 0, 2 and 2, a node of level 2 is indented by 4.
        for (int k = 0; k <= level; ++k)
            titleIndent += format_.Items[static_cast<size_t>(k)].TitleIndent;
        const T_FormatItem& item = format_.Item(level);

        if (!item.Title.empty()) {
            doc.CaretToEnd();
            const int p = doc.End();
            doc.InsertRtf(item.Title);
            // Taken before any replacement, so the loop below looks up only ancestors that the
            // template itself names.
            const std::string plain = doc.TextRange(p, doc.End());
            doc.ReplaceFirst(p, "%N", FormatLevelNumber(item.FormatNum, NumberOf(node)));
            doc.ReplaceFirst(p, "%U", node->HasChildren() ? format_.UserDefYes : format_.UserDefNo);
            for (int k = 0; k < level; ++k) {
                const std::string token = "%" + std::to_string(k);
                if (plain.find(token) == std::string::npos)
                    continue;
                const vcl::TTreeNode* ancestor = node;
                while (ancestor->Level() > k)
                    ancestor = ancestor->Parent();
                // The number takes the style of the ancestor's level. The second child of the
                // third level 1 node turns "%1-%N" into "3-2" in decimal styles.
                doc.ReplaceFirst(p, token, FormatLevelNumber(format_.Items[static_cast<size_t>(k)].FormatNum, NumberOf(ancestor)));
            }
            // Replaced last, so that a "%N" or "%1" within the node's name is not taken for a
            // token.
            doc.ReplaceFirst(p, "%T", node->Text());
            // A title is a paragraph of its own, also when its template has no line end.
            doc.TrimEnd(true);
            doc.SetFirstIndent(p, doc.End(), Twips(format_.Font.FontSize, titleIndent), false);
        }

        doc.CaretToEnd();
        const int s = doc.End();
        if (node->DocType == T_TreeNode::kDocTxt) {
            doc.ResetCharFormat();
            doc.SetFirstIndent(s, s, 0, false);
            doc.InsertText(vcl::Trim(node->Body.Text()));
        } else {
            doc.InsertRtf(node->Body.Text());
        }
        const int bodyIndent = item.TextIndent + titleIndent;
        // With no indent, or an empty body, the paragraphs are left as inserted.
        if (bodyIndent > 0 && doc.End() > s)
            doc.SetFirstIndent(s, doc.End(), Twips(format_.Font.FontSize, bodyIndent), true);
        doc.CaretToEnd();
        doc.ResetCharFormat();
        doc.TrimEnd(true);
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
    // GetNext goes in tree order, where a subtree is contiguous, so the count stops at the first
    // node outside it.
    for (vcl::TTreeNode* n = start; n && (wholeTree || n == start || n->HasAsParent(start)); n = n->GetNext())
        ++Total;
    T_HiddenRichEdit doc(format_.Font.FontName, format_.Font.FontSize, format_.Font.FontCharset);
    for (vcl::TTreeNode* n = start; n; n = wholeTree ? n->GetNextSibling() : nullptr) {
        if (!WriteNode(doc, static_cast<T_TreeNode*>(n)))
            return false;
    }
    Counter = Total;
    if (OnProgress) {
        OnProgress(Counter, Total);
        // Negative counts mark stages, not nodes: -1 before the document is finished, -2 once
        // `rtf` is filled.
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
