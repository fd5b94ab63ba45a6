#pragma once
// The bulk extension change dialog: every text extension in use in a notebook with its node
// count; renames one extension on all the nodes that have it, and selects the next or previous
// node with it. The page control does the work through the two events.

#include "dialogs/ModalForm.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QStatusBar;
class QTreeWidget;

namespace orrelin {

// Extension (without the dot, "" for none) -> node count.
using T_ExtCounts = std::vector<std::pair<std::string, int>>;

// The working list after renaming `oldExt` to `newExt`: a new name takes the entry over, an
// existing other entry takes the count of the old one (which keeps 0), the same name changes
// nothing. The list stays sorted.
void RenameExtCount(T_ExtCounts& counts, const std::string& oldExt, const std::string& newExt);

class TfrmChangeExt : public T_ModalForm {
public:
    // Centred over its owner's window (the main window) each time it shows.
    explicit TfrmChangeExt(QWidget* owner = nullptr);

    // Copies `counts` in, fills the rows with the first one selected, and shows the dialog.
    int Execute(const T_ExtCounts& counts);
    const T_ExtCounts& Counts() const noexcept { return counts_; }
    // The extension of the selected row, "" when none is selected.
    std::string SelectedExt() const;

    // The page control renames the extension on every text node that has it. Required.
    std::function<void(TfrmChangeExt*, const std::string& oldExt, const std::string& newExt)> OnChangeExt;
    // The page control selects the next (+1) or previous (-1) node with the extension. Required.
    std::function<void(TfrmChangeExt*, const std::string& ext, int direction)> OnJump;

    // The rows again from the working list, the row of `ext` (else the first) selected.
    void FillRows(const std::string& ext);
    void btnEditClick();
    void Jump(int direction);

    QTreeWidget* ListView1;
    QPushButton* btnEdit;
    QPushButton* btnPrevJump;
    QPushButton* btnNextJump;
    QPushButton* btnClose;
    QStatusBar* sbrStatus;

private:
    T_ExtCounts counts_;
};

} // namespace orrelin
