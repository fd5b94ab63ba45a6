/*
 * Lets the user choose between two extraction scopes in a small modal dialog. AskListModeRoot
 * builds the dialog for one question, presets it from the caller's flag and writes the flag back
 * only on OK.
 */
#include "dialogs/ListMode.h"

#include "platform/win/Codepage932.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmListMode::TfrmListMode(QWidget* mainForm) : T_ModalForm(mainForm, "抽出ノード"_sj, mainForm)
{
    grpListMode = new QGroupBox(win::SjisToQString("抽出ノード(&N)："_sj), this);
    auto* group = new QButtonGroup(grpListMode);
    auto* items = new QVBoxLayout(grpListMode);
    // The order must follow kFromRoot (0) and kBelowOnly (1), since the loop index becomes both
    // the array position and the button id.
    const std::array<std::string, 2> captions = {"ルートから"_sj, "配下のみ"_sj};
    for (size_t i = 0; i < captions.size(); ++i) {
        rdoListMode[i] = new QRadioButton(win::SjisToQString(captions[i]), grpListMode);
        group->addButton(rdoListMode[i], static_cast<int>(i));
        items->addWidget(rdoListMode[i]);
    }
    rdoListMode[kFromRoot]->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpListMode);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    FixSize();
}

bool AskListModeRoot(bool& fromRoot, QWidget* mainForm)
{
    TfrmListMode dialog(mainForm);
    dialog.rdoListMode[fromRoot ? TfrmListMode::kFromRoot : TfrmListMode::kBelowOnly]->setChecked(true);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return false;
    // The two buttons are exclusive, so this one alone tells the choice: cleared means below only.
    fromRoot = dialog.rdoListMode[TfrmListMode::kFromRoot]->isChecked();
    return true;
}

} // namespace orrelin
