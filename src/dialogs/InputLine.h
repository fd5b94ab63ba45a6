#pragma once
// A one-line input prompt: a caption line above an input box, OK and Cancel. The caller sets the
// window caption, the caption line, the start text and the width of the box in characters.

#include "dialogs/ModalForm.h"

#include <string>

class QLabel;
class QLineEdit;

namespace orrelin {

class TfrmInputLine : public T_ModalForm {
public:
    TfrmInputLine(QWidget* owner, const std::string& caption, const std::string& label, const std::string& text,
                  int widthChars);

    void Prepare() override;
    std::string Text() const;

    QLabel* lblInput;
    QLineEdit* edtInput;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace orrelin
