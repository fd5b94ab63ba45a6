#pragma once
// The node-title dialog, used when titles are not edited in place: the title typed or preset
// from the node's title, the editor's selection, the current date and time in a chosen format,
// or the editor's first line; "連続作成(&C)" asks for one new node after another. One instance
// lives for the program run, so the source choice and the format history carry over.

#include "dialogs/ModalForm.h"

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace orrelin {

class TfrmEditTitle : public T_ModalForm {
public:
    enum : int { kNodeText = 0, kSelection = 1, kDateTime = 2, kFirstLine = 3 };

    // Centred over the window of `owner` each time it shows.
    explicit TfrmEditTitle(QWidget* owner = nullptr);

    // 0: the title (selected); 1: the format history as comma text, its first item chosen.
    void SetValue(int index, const std::string& value);
    std::string GetValue(int index) const;
    // Chooses source `index`; a disabled one gives way to the remembered choice (when enabled)
    // or 0. A choice other than the selection is remembered.
    void SetChoice(int index);
    int Choice() const;

    // Set by the caller before each showing (code page 932); empty when there is none.
    std::string NodeText;
    std::string SelText;
    std::string FirstLine;
    // The remembered source choice (never the selection).
    int Tag = kNodeText;

    // Through the prompter: sources enabled by what exists, the selection preferred, the title
    // preset and selected. OK remembers the choice; any other result unticks continuous creation.
    int Execute();
    void Prepare() override;
    void done(int result) override;

    QLabel* lblTitle;
    QLineEdit* edtTitle;
    QGroupBox* grpInsert;
    std::array<QRadioButton*, 4> rdoInsert;
    QLabel* Label1;
    QComboBox* cmbTitleFormat;
    QToolButton* spbCalendar;
    QCheckBox* chkContinue;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void Preset();
    void grpInsertClick();
    // Drops the popup calendar under the button: the title read as a date, or today; a day
    // chosen becomes the title in the chosen format.
    void spbCalendarClick();
};

} // namespace orrelin
