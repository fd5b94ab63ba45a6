/*
 * Asks which neighbour is to be joined into a node and hands back that neighbour without joining
 * anything itself. AskNodeConcat takes the candidates from ConcatCandidates first, so the dialog
 * is built only when at least one is left.
 */
#include "dialogs/NodeConcat.h"

#include "dialogs/NodeChoices.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmNodeConcat::TfrmNodeConcat(QWidget* mainForm) : T_ModalForm(mainForm, "ノード結合"_sj, mainForm)
{
    rdoBrother = new QRadioButton(win::SjisToQString("弟ノードを結合(&B)"_sj), this);
    rdoBrother->setChecked(true);
    rdoChild = new QRadioButton(win::SjisToQString("子ノードを結合(&C)"_sj), this);

    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdoBrother);
    layout->addWidget(rdoChild);
    layout->addLayout(buttons);
    FixSize();
}

T_TreeNode* AskNodeConcat(const T_TreeNode& node, QWidget* mainForm)
{
    const R_ConcatCandidates candidates = ConcatCandidates(node);
    if (!candidates.Error.empty()) {
        MessageDlgCentered(mainForm, candidates.Error, vcl::mtError, {vcl::mbOK});
        return nullptr;
    }
    TfrmNodeConcat dialog(mainForm);
    dialog.rdoBrother->setEnabled(candidates.Brother != nullptr);
    dialog.rdoChild->setEnabled(candidates.Child != nullptr);
    (candidates.Brother ? dialog.rdoBrother : dialog.rdoChild)->setChecked(true);
    // At this point Error is empty, so at least one candidate exists and its radio button is the
    // one checked. The other button is disabled when its candidate is null, which keeps the answer
    // after OK from being null.
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return nullptr;
    return dialog.rdoChild->isChecked() ? candidates.Child : candidates.Brother;
}

} // namespace orrelin
