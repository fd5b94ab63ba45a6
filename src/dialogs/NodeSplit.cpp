/*
 * Asks whether a node is split into a sibling or a child and whether the new title is edited,
 * leaving the split itself to the caller. AskNodeSplit sets the controls from SplitChoices and
 * from the caller's title flag, and writes the flag back only after OK.
 */
#include "dialogs/NodeSplit.h"

#include "dialogs/NodeChoices.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmNodeSplit::TfrmNodeSplit(QWidget* owner) : T_ModalForm(owner, "ノード分割"_sj, nullptr)
{
    rdoBrother = new QRadioButton(win::SjisToQString("弟ノードに分割(&B)"_sj), this);
    rdoBrother->setChecked(true);
    rdoChild = new QRadioButton(win::SjisToQString("子ノードに分割(&C)"_sj), this);
    chkEditTitle = new QCheckBox(win::SjisToQString("タイトルを編集する(&T)"_sj), this);

    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdoBrother);
    layout->addWidget(rdoChild);
    layout->addSpacing(6);
    layout->addWidget(chkEditTitle);
    layout->addLayout(buttons);
    FixSize();
}

std::optional<bool> AskNodeSplit(const T_TreeNode& node, bool& editTitle, QWidget* owner)
{
    TfrmNodeSplit dialog(owner);
    dialog.chkEditTitle->setChecked(editTitle);
    const R_SplitChoices choices = SplitChoices(node);
    // For the root the sibling button is disabled and the child button checked, so the answer
    // there can only be a child.
    dialog.rdoBrother->setEnabled(choices.BrotherEnabled);
    (choices.Child ? dialog.rdoChild : dialog.rdoBrother)->setChecked(true);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return std::nullopt;
    editTitle = dialog.chkEditTitle->isChecked();
    return dialog.rdoChild->isChecked();
}

} // namespace orrelin
