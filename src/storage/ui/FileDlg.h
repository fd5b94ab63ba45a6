#pragma once
// Open and save dialogs with a strip under the file-type box: a character-code list and,
// optionally, a line-end list, so that the user picks the file, its code and its line ends in one
// step. The dialog is Qt's own (not the desktop's), the only kind that takes extra controls; it is
// run through the prompter, so that tests answer it.

#include "platform/vcl/Prompter.h"

#include <QFileDialog>

#include <string>

class QComboBox;
class QLabel;
class QWidget;

namespace orrelin {

class T_OpenDialog : public vcl::TModalDialog {
public:
    explicit T_OpenDialog(QWidget* owner);

    // What the caller sets before Execute (texts in code page 932) and reads after it.
    std::string FileName;
    std::string Filter;  // "description|patterns|..." pairs, patterns separated by ";"
    int FilterIndex = 1;  // counted from 1
    std::string DefaultExt;
    std::string InitialDir;
    std::string Title;
    bool OldStyle = false;  // no strip: the indexes stay as the caller set them
    bool OverwritePrompt = false;
    std::string CodeItems;    // comma text
    int CodeIndex = 0;
    std::string ReturnItems;  // comma text; empty: no line-end list
    int ReturnIndex = 0;
    int ReturnWidth = 100;    // pixels; 0 or less: no line-end list

    // True when the user confirmed a file.
    bool Execute();

    void Prepare() override;
    int ShowModal() override;
    std::string Caption() const override;

    QFileDialog& Dialog() { return dialog_; }
    QComboBox& CodeBox() { return *cmbCode_; }
    QComboBox& ReturnBox() { return *cmbReturn_; }
    QWidget& Strip() { return *panel_; }

protected:
    virtual bool Saving() const { return false; }

private:
    void ComboChange(QComboBox* sender);

    QFileDialog dialog_;
    QWidget* panel_;
    QLabel* label_;
    QComboBox* cmbCode_;
    QComboBox* cmbReturn_;
    bool filling_ = false;
};

class T_SaveDialog : public T_OpenDialog {
public:
    using T_OpenDialog::T_OpenDialog;

protected:
    bool Saving() const override { return true; }
};

} // namespace orrelin
