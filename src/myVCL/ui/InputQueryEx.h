#pragma once
// The program's one-line input dialog: a caption line, an input box that can offer a history,
// OK and Cancel. The caller sets the window caption, the caption line and the start text, shows
// it through the prompter and reads the text back after OK.

#include "platform/vcl/Prompter.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace orrelin {

class TfrmInputQueryEx : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmInputQueryEx(QWidget* owner = nullptr);

    // 0 the caption line, 1 the input text, 2 the history as comma text (its first item becomes
    // the input text); code page 932. GetValue(2) after OK starts with the text entered.
    void SetValue(int index, const std::string& value);
    std::string GetValue(int index) const;
    void SetCaption(const std::string& caption);
    // Widens the window so that the input box holds `chars` "W" characters; it never shrinks.
    void SetInputWidth(int chars);
    // True: the input box offers its history in a drop-down list; false (the default): a plain
    // input line.
    void SetUseHistory(bool value);
    bool UseHistory() const noexcept { return useHistory_; }

    // False: OK stays disabled while the text without blanks at either end is empty.
    bool AllowEmpty = false;
    // True: the text is shown selected; false: the caret goes after its last character.
    bool SelectAll = true;
    // The characters that may be typed or pasted (code page 932 single bytes); empty: any.
    std::string AllowedChars;
    int InputWidth = 0;

    void Prepare() override;
    int ShowModal() override;
    std::string Caption() const override;

    QLabel* lblTitle;
    QComboBox* cmbInput;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void UpdateOkButton();
    void DropDisallowedChars();

    bool useHistory_ = false;
};

} // namespace orrelin
