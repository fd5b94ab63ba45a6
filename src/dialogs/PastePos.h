#pragma once
// The paste position dialog: where pasted or dropped nodes go relative to the target node, and
// whether the inserted nodes get selected. One instance lives as long as the program; its two
// choices are the program's setting even while it is not shown (the main window presets them
// from the settings and stores them back), so a paste without the dialog reads them too.

#include "dialogs/ModalForm.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace orrelin {

class TfrmPastePos : public T_ModalForm {
public:
    // Centred over `mainForm` each time it shows.
    explicit TfrmPastePos(QWidget* mainForm = nullptr);

    // kPasteBefore .. kPasteLastChild (dialogs/NodeChoices.h).
    int GetPastePosition() const;
    // The low 7 bits of `value` select the item (see PastePositionItem).
    void SetPastePosition(uint8_t value);
    bool GetSelectInserted() const;
    void SetSelectInserted(bool value);

    // No control starts focused; Enter still presses OK. The choices as they stand are kept, so
    // that Cancel leaves them as they were.
    void Prepare() override;
    void done(int result) override;

    QGroupBox* grpPastePos;
    std::array<QRadioButton*, 4> rdoPastePos;  // 直前, 直後, 子ノード先頭, 子ノード最後
    QCheckBox* chkPasteNodeSelect;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    int keptPosition_ = 3;
    bool keptSelect_ = false;
};

} // namespace orrelin
