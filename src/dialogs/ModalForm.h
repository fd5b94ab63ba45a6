#pragma once
// What the small modal dialogs share: a fixed frame placed over a reference window each time it
// is shown, and the prompter's side (vcl::TModalDialog). Buttons close the dialog with their
// modal result; a disabled button's result (Enter reaches the default button even while it is
// disabled) does not close it.

#include "platform/vcl/Prompter.h"

#include <QDialog>

#include <string>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

namespace orrelin {

class T_ModalForm : public QDialog, public vcl::TModalDialog {
public:
    int ShowModal() override;
    std::string Caption() const override;
    void done(int result) override;
    void reject() override;

protected:
    // `caption` is code page 932. `centreOver`: the window the dialog is centred over each time
    // it shows (nullptr: the parent's window).
    T_ModalForm(QWidget* parent, const std::string& caption, const QWidget* centreOver);
    // A push button captioned `sjis` that closes the dialog with `result`.
    QPushButton* MakeButton(const std::string& sjis, int result);
    // A tool button named `objectName` (the name tests find it by), captioned `sjis`, in `parent`
    // (nullptr: the dialog).
    QToolButton* MakeToolButton(const char* objectName, const std::string& sjis, QWidget* parent = nullptr);
    // The row of OK (the default button) and "キャンセル" at the right, with `leading` (when
    // given) at its left; `ok` and `cancel` receive the buttons.
    QHBoxLayout* MakeOkCancelRow(QPushButton*& ok, QPushButton*& cancel, QWidget* leading = nullptr);
    // The frame takes the size its layout asks and cannot be resized.
    void FixSize();
};

} // namespace orrelin
