#pragma once
// The text export dialog: the options of an export (kind, start node, heading marks, node font)
// and the output file, chosen through the save dialog with the code and line-end strip. It works
// on a copy of the settings' export record and writes it back unless the user cancels.

#include "myVCL/Types.h"
#include "myVCL/ui/FontDialog.h"
#include "platform/vcl/Prompter.h"

#include <QDialog>

#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orrelin {

// Each double quote, asterisk, comma, slash, colon, semicolon, angle bracket, question mark,
// backslash and vertical bar becomes "_"; double-byte characters are stepped over whole.
std::string SafeFileName(std::string_view name);

// The character-code lists of the save and open dialogs (comma text).
std::string SaveCodeNames();
std::string OpenCodeNames();

// The program's font dialog for a font of the exports (without its default box, which belongs
// to the rich editors), starting at the face, size and styles of `font`, centred over `owner`
// and run through the prompter.
class TNodeFontDialog : public vcl::TModalDialog {
public:
    TNodeFontDialog(QWidget* owner, const QFont& font);
    int ShowModal() override;
    std::string Caption() const override;
    T_FontDialog& Dialog() { return dialog_; }
    // The face, size and styles chosen.
    R_FontChoice Font() const { return dialog_.Font(); }

private:
    T_FontDialog dialog_;
};

class TfrmExport : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmExport(QWidget* owner = nullptr);

    // Edits a copy of `store`; OK only when the user picked an output file. The copy goes back
    // into `store` unless the result is Cancel.
    int Execute(R_Export& store, const std::string& nodeTitle, const std::string& noteFileName);

    int ShowModal() override;
    std::string Caption() const override;

    // What the chosen kind allows.
    void UpdateControls();
    // The name the save dialogs propose, with `extension`: the node's title from the current
    // node, else the notebook's name (without its folder); empty for an unnamed notebook.
    std::string DefaultFileName(std::string_view extension) const;
    // The folder the save dialogs start in: the last export's, else the notebook's.
    std::string InitialFolder() const;

    QRadioButton* grpFormat[3];
    QRadioButton* grpNode[2];
    QPushButton* btnNodeFont;
    QLabel* lblNodeFont;
    QLineEdit* edtNodeMark;
    QLineEdit* edtNestMark;
    QLabel* lblNodeMark;
    QLabel* lblNestMark;
    QLabel* Label1;
    QLabel* Label2;
    QCheckBox* chkTitleRet;
    QCheckBox* chkAutoExec;
    QPushButton* btnConv;
    QPushButton* btnClose;

    const R_Export& Working() const noexcept { return export_; }

private:
    int Format() const;
    void ShowNodeFont();
    void btnNodeFontClick();
    void btnConvClick();
    bool ChooseTextFile();
    bool ChooseOtherFile();

    R_Export export_;
    std::string nodeTitle_;
    std::string noteFileName_;
};

} // namespace orrelin
