/*
 * Offers four insert positions and a check box, and keeps the choices in the controls themselves,
 * so the getters work at any time. Prepare notes the current choices and done puts them back
 * unless the result is OK, so Prepare has to run before the user can change anything.
 */
#include "dialogs/PastePos.h"

#include "dialogs/NodeChoices.h"
#include "platform/win/Codepage932.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmPastePos::TfrmPastePos(QWidget* mainForm) : T_ModalForm(mainForm, "挿入位置選択"_sj, mainForm)
{
    grpPastePos = new QGroupBox(win::SjisToQString("挿入位置(&P)："_sj), this);
    auto* group = new QButtonGroup(grpPastePos);
    auto* items = new QVBoxLayout(grpPastePos);
    // The button's index is the position value, so this order has to match the constants from
    // kPasteBefore to kPasteLastChild.
    const std::array<std::string, 4> captions = {"直前(&B)"_sj, "直後(&N)"_sj, "子ノード先頭(&F)"_sj, "子ノード最後(&L)"_sj};
    for (size_t i = 0; i < captions.size(); ++i) {
        rdoPastePos[i] = new QRadioButton(win::SjisToQString(captions[i]), grpPastePos);
        group->addButton(rdoPastePos[i], static_cast<int>(i));
        items->addWidget(rdoPastePos[i]);
    }
    rdoPastePos[kPasteLastChild]->setChecked(true);
    chkPasteNodeSelect = new QCheckBox(win::SjisToQString("挿入ノードを選択する(&S)"_sj), this);

    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpPastePos);
    layout->addWidget(chkPasteNodeSelect);
    layout->addLayout(buttons);
    FixSize();
}

// Falls back to the last child if no button is checked, the same choice the constructor starts
// with.
int TfrmPastePos::GetPastePosition() const
{
    for (size_t i = 0; i < rdoPastePos.size(); ++i)
        if (rdoPastePos[i]->isChecked())
            return static_cast<int>(i);
    return kPasteLastChild;
}

void TfrmPastePos::SetPastePosition(uint8_t value)
{
    rdoPastePos[static_cast<size_t>(PastePositionItem(value))]->setChecked(true);
}

bool TfrmPastePos::GetSelectInserted() const { return chkPasteNodeSelect->isChecked(); }

void TfrmPastePos::SetSelectInserted(bool value) { chkPasteNodeSelect->setChecked(value); }

void TfrmPastePos::Prepare()
{
    keptPosition_ = GetPastePosition();
    keptSelect_ = GetSelectInserted();
    // Clearing the control's focus first leaves no radio button or check box marked as current
    // when the form takes the focus.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The form itself holds the focus, so its keys (Enter, Esc) still reach the buttons.
    setFocus();
}

void TfrmPastePos::done(int result)
{
    // Runs for Cancel and any other result but OK, and before the base class ends the dialog, so a
    // caller reading the choices afterwards gets the kept ones. Opened at 0, changed to 2 and
    // cancelled, the position is 0 again.
    if (result != vcl::mrOk) {
        SetPastePosition(static_cast<uint8_t>(keptPosition_));
        SetSelectInserted(keptSelect_);
    }
    T_ModalForm::done(result);
}

} // namespace orrelin
