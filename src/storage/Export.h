#pragma once
// Export of a node and its subtree to hierarchical text, and import of such a text as new nodes.
//
// In hierarchical text a node begins with a heading line: the node mark, the nesting character
// repeated once per level below the start, and the title; the body follows up to the next
// heading. Both directions are long work on big notebooks: they tell a progress event after
// every node and poll a cancel token, so that a dialog (or a test) can follow and stop them.

#include "myVCL/Types.h"
#include "storage/TreeNode.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// `counter` nodes of `total` done (`total` is 0 during an import).
using TExportProgressEvent = std::function<void(int counter, int total)>;

// Set by whoever may stop the work (a Cancel button, Esc); the work polls it before every node
// of an export and after every line of an import.
class T_CancelToken {
public:
    void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    void Reset() noexcept { cancelled_.store(false, std::memory_order_relaxed); }
    bool Cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

class T_Export {
public:
    int Counter = 0;
    R_Export Options;  // the run's own copy; the run may change it
    const T_FontData* RichFont = nullptr;
    int Total = 0;
    TExportProgressEvent OnProgress;
    const T_CancelToken* CancelToken = nullptr;
    // Set by Import: the text file held what code page 932 text cannot (see DecodeText).
    bool Lossy = false;

    // Writes `start` and its subtree (every node of the container when `start` is its first node)
    // to `options.FileName` as hierarchical text (Format 0), as an e-book (Format 1) or as
    // hierarchical RTF (Format 2). The file is replaced whole when everything is ready, so a
    // cancelled or failed run leaves the old file (or none) under that name. False when cancelled.
    bool Export(const R_Export& options, T_TreeNode* start);

    // Adds the nodes read from `options.FileName` (hierarchical text, an e-book, or RTF whose
    // lines hold the headings) to `tree` as new top-level nodes (the container makes T_TreeNode
    // items). Nodes read from RTF are rich text, their bodies the RTF between the headings,
    // unless `options.NodeType` asks for plain text. False when cancelled; the nodes made so far
    // stay.
    bool Import(const R_Export& options, vcl::TTreeNodes& tree);

    // The two halves without files: the lines (code page 932) of the subtree, false when
    // cancelled; and the nodes built from the lines of a text already in code page 932.
    bool ExportLines(T_TreeNode* start, std::vector<std::string>& lines);
    bool ImportLines(std::vector<std::string> lines, vcl::TTreeNodes& tree);
    // The hierarchical RTF of the subtree: each heading in the node font, then the body; false
    // when cancelled.
    bool ExportRtf(T_TreeNode* start, std::string& rtf);

private:
    // The lines of an e-book: the index, then titles and bodies.
    bool PalmDocLines(T_TreeNode* start, std::vector<std::string>& lines);
    // The lines of an RTF file: heading lines as plain text and each body as one item of RTF,
    // or all of its plain text for plain nodes. False when cancelled.
    bool RtfLines(std::string_view rtf, std::vector<std::string>& lines);
    std::string HeadingMarks(int depth) const;
    // Calls `visit` for `start` and its subtree (every node of the tree when `start` is its first
    // node) in pre-order with the node's depth below the start (1 for the start), counting and
    // telling progress after each; false when cancelled.
    bool EachNode(T_TreeNode* start, const std::function<void(T_TreeNode&, int)>& visit);
    bool CancelRequested() const { return CancelToken && CancelToken->Cancelled(); }
    void Progress() const
    {
        if (OnProgress)
            OnProgress(Counter, Total);
    }

    bool richBodies_ = false;  // the import's body items are RTF
};

// The file's bytes as code page 932 by `code` (0 detects, and `code` takes the code read), read
// as DecodeText reads them; `lossy`, when given, tells whether the text lost part of the file.
// Raises vcl::Exception "未サポートコード" for a code above 6.
std::string DecodeImportText(std::string_view bytes, uint8_t& code, bool* lossy = nullptr);
// Code page 932 text (CR LF line ends) as the bytes of `code`; with `lfOnly` every CR is left
// out. Raises vcl::Exception "Unknown" for a code above 6.
std::string EncodeExportText(std::string_view text, uint8_t code, bool lfOnly);
// Splits at CR LF, LF or CR; a final line end gives no empty last line.
std::vector<std::string> SplitTextLines(std::string_view text);

} // namespace orrelin
