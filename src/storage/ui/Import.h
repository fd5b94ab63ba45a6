#pragma once
// The text import dialog: heading marks and the kind of the nodes to make, and the input file,
// chosen through the open dialog with the code strip. It works on a copy of the settings' export
// record and writes it back unless the user cancels.

#include "myVCL/Types.h"
#include "platform/vcl/Prompter.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orrelin {

class TfrmImport : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmImport(QWidget* owner = nullptr);

    // Edits a copy of `store`; OK only when the user picked a file to import.
    int Execute(R_Export& store);

    int ShowModal() override;
    std::string Caption() const override;

    QLineEdit* edtNodeMark;
    QLineEdit* edtNestMark;
    QRadioButton* grpNode[3];
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void UpdateOkButton();
    void btnOkClick();
    std::string ChooseImportFile();

    R_Export export_;
};

} // namespace orrelin
