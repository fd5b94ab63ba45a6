/*
 * Builds a one-line prompt that takes and returns code page 932 text, converting at the edit box.
 */
#include "dialogs/InputLine.h"

#include "platform/win/Codepage932.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

TfrmInputLine::TfrmInputLine(QWidget* owner, const std::string& caption, const std::string& label,
                             const std::string& text, int widthChars)
    : T_ModalForm(owner, caption, nullptr)
{
    lblInput = new QLabel(win::SjisToQString(label), this);
    edtInput = new QLineEdit(win::SjisToQString(text), this);
    // Lets a hot key in the label move the focus to the edit box.
    lblInput->setBuddy(edtInput);
    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInput);
    layout->addWidget(edtInput);
    layout->addLayout(buttons);
    // Measured with "W", a wide letter: a widthChars of 20 leaves room for twenty of them.
    edtInput->setMinimumWidth(edtInput->fontMetrics().horizontalAdvance(QString(widthChars, QChar('W'))));
    FixSize();
}

// Selects the start text so that typing replaces it at once.
void TfrmInputLine::Prepare()
{
    edtInput->selectAll();
    edtInput->setFocus();
}

std::string TfrmInputLine::Text() const { return win::QStringToSjis(edtInput->text()); }

} // namespace orrelin
