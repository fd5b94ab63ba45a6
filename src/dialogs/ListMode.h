#pragma once
// The scope of a node-list extraction: from the root of the notebook or below the selected node
// only.

#include "dialogs/ModalForm.h"

#include <array>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace orrelin {

class TfrmListMode : public T_ModalForm {
public:
    enum : int { kFromRoot = 0, kBelowOnly = 1 };
    explicit TfrmListMode(QWidget* mainForm = nullptr);

    QGroupBox* grpListMode;
    std::array<QRadioButton*, 2> rdoListMode;  // ルートから, 配下のみ
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Asks for the scope, starting on `fromRoot`; on OK `fromRoot` takes the choice. True on OK.
bool AskListModeRoot(bool& fromRoot, QWidget* mainForm);

} // namespace orrelin
