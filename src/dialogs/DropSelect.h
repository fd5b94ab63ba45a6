#pragma once
// The choice of what to do with files dropped on the main window: open them as notebooks, attach
// them to the active node, or insert a link to each into its text. The main window makes one on
// first use and keeps it, so the last choice is offered again; it names the third item before
// each showing (the link form of the active node's kind).

#include "dialogs/ModalForm.h"

#include <array>
#include <string>

class QGroupBox;
class QRadioButton;

namespace orrelin {

class TfrmDropSelect : public T_ModalForm {
public:
    enum : int { kDropOpen = 0, kDropAttach = 1, kDropLink = 2 };

    // Centred over `mainForm` each time it shows.
    explicit TfrmDropSelect(QWidget* mainForm = nullptr);

    // The chosen item: kDropOpen .. kDropLink.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The caption of the link item (code page 932).
    void SetLinkItemText(const std::string& text);

    // No control starts focused; Enter still presses OK.
    void Prepare() override;

    QGroupBox* grpSelect;
    std::array<QRadioButton*, 3> rdoSelect;  // 通常ロード, 添付ファイル, the link item
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orrelin
