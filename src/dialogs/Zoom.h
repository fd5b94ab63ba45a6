#pragma once
// The browser zoom dialog: 100 % or a zoom of the user's from 50 to 200 % in steps of 10. Each
// choice is announced at once through OnChange, so that the browser pane follows while the
// dialog is open; typing into the number announces nothing.

#include "dialogs/ModalForm.h"

#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vcl {
class TUpDown;
}

namespace orrelin {

class TfrmZoom : public T_ModalForm {
public:
    explicit TfrmZoom(QWidget* mainForm = nullptr);

    // "100%" while 100 % is chosen, else the user's zoom as "%d%%".
    std::string GetZoom() const;
    // "" and "100%" choose 100 %; any other text chooses the user's zoom: the text without its
    // last character read as a number (100 when it is none), kept within 50 to 200.
    void SetZoom(const std::string& zoom);

    std::function<void(TfrmZoom* sender)> OnChange;

    QGroupBox* GroupBox1;
    QRadioButton* rdo100;
    QRadioButton* rdoCust;
    QLineEdit* edtZoom;
    vcl::TUpDown* udZoom;
    QLabel* Label1;
    QPushButton* btnOk;

private:
    void Changed();
};

} // namespace orrelin
