#pragma once
// The tab-width dialog: tab stops every 2, 4 or 8 characters for the shown rich editor, for the
// whole text or only the selected lines.

#include "dialogs/ModalForm.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace orrelin {

class T_RichInit;

class TfrmTabSet : public T_ModalForm {
public:
    explicit TfrmTabSet(QWidget* owner = nullptr);

    // Starts on the settings' TabSize (2, 4 or 8; any other value keeps "8"); on OK TabSize
    // takes the chosen width. The modal result.
    int Execute(T_RichInit& settings);
    // The chosen width: 2, 4 or 8.
    int TabWidth() const;

    QGroupBox* grpTabSet;
    std::array<QRadioButton*, 3> rdoTabSet;  // 2, 4, 8
    QCheckBox* chkSelectArea;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orrelin
