#pragma once
// The node split dialog: whether the text after the caret becomes the node's next sibling or its
// first child, and whether the new node's title is edited at once.

#include "dialogs/ModalForm.h"

#include <optional>

class QCheckBox;
class QRadioButton;

namespace orrelin {

class T_TreeNode;

class TfrmNodeSplit : public T_ModalForm {
public:
    // Centred over its owner's window each time it shows.
    explicit TfrmNodeSplit(QWidget* owner = nullptr);

    QRadioButton* rdoBrother;
    QRadioButton* rdoChild;
    QCheckBox* chkEditTitle;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// How the user splits `node`: the radio buttons set as SplitChoices says, the title box from
// `editTitle`. On OK `editTitle` takes the box and the answer is true for a child, false for a
// sibling; nullopt when cancelled (`editTitle` unchanged).
std::optional<bool> AskNodeSplit(const T_TreeNode& node, bool& editTitle, QWidget* owner = nullptr);

} // namespace orrelin
