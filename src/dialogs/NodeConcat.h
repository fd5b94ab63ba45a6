#pragma once
// The node join dialog: whether the next sibling or the first child is appended to the current
// node.

#include "dialogs/ModalForm.h"

class QRadioButton;

namespace orrelin {

class T_TreeNode;

class TfrmNodeConcat : public T_ModalForm {
public:
    // Centred over `mainForm` each time it shows.
    explicit TfrmNodeConcat(QWidget* mainForm = nullptr);

    QRadioButton* rdoBrother;
    QRadioButton* rdoChild;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Which neighbour of `node` the user joins into it (see ConcatCandidates): when none can be, the
// reason is shown as an error centred over `mainForm` and the answer is nullptr; otherwise the
// dialog offers the candidates (the child selected when there is no sibling) and answers the
// chosen one, nullptr when cancelled.
T_TreeNode* AskNodeConcat(const T_TreeNode& node, QWidget* mainForm = nullptr);

} // namespace orrelin
