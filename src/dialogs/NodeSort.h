#pragma once
// The node sort dialog: how the children of the selected node are sorted (by title, icon, icon
// and title, or text colour; recursively, reversed, icons in order of appearance), and the sort
// itself with the chosen comparison.

#include "dialogs/ModalForm.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace orrelin {

class T_TreeNode;

// The option byte: one bit per eNSORT_ name (myVCL/Types.h), in the same order.
enum : uint8_t {
    kNodeSortRecurse = 0x01,
    kNodeSortReverse = 0x02,
    kNodeSortIconOnly = 0x04,
    kNodeSortIconText = 0x08,
    kNodeSortIconFix = 0x10,
    kNodeSortTextColor = 0x20,
};

// The order number of each icon (0 to 11) among the direct children of `node`: the icon's own
// number, or with `iconFix` 0, 1, 2 ... in order of first appearance, icons not present after
// them (icon + 12).
std::array<int, 12> NodeSortIconOrder(const T_TreeNode& node, bool iconFix);

// Compares two nodes as the option byte `flags` says: the text colour (0x20), else the icon
// order (0x04), else the icon order and the title for the same icon (0x08), else the title alone
// (ignoring case, by the locale); negated with 0x02.
int CompareNodesForSort(uint8_t flags, const std::array<int, 12>& iconOrder, const T_TreeNode& a, const T_TreeNode& b);

// Sorts the children of `node` (every level below with 0x01) as `flags` say; the icon order comes
// from the direct children of `node` for every level.
void SortNodeChildren(T_TreeNode& node, uint8_t flags);

class TfrmNodeSort : public T_ModalForm {
public:
    // Centred over its owner's window (the main window) each time it shows.
    explicit TfrmNodeSort(QWidget* owner = nullptr);

    uint8_t GetSortFlags() const;
    void SetSortFlags(uint8_t flags);
    // Sorts the children of `node` as the dialog's choice says.
    void SortNode(T_TreeNode& node) const;

    enum : int { kTargetText = 0, kTargetIcon = 1, kTargetIconText = 2, kTargetTextColor = 3 };

    QGroupBox* grpTarget;
    std::array<QRadioButton*, 4> rdoTarget;  // 文字のみ, アイコンのみ, アイコン＋文字, 文字の色のみ
    QCheckBox* chkRecurse;
    QCheckBox* chkReverse;
    QCheckBox* chkIconFix;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orrelin
