#pragma once
// "新しいフォルダの作成": the name of a new favourites folder. OK stays disabled while the name is
// empty.

#include "dialogs/ModalForm.h"

#include <string>

class QLabel;
class QLineEdit;

namespace orrelin {

class TfrmFavoAddFolder : public T_ModalForm {
public:
    explicit TfrmFavoAddFolder(QWidget* owner = nullptr);

    void Prepare() override;
    std::string Name() const;

    QLabel* lblName;
    QLineEdit* edtName;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orrelin
