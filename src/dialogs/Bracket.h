#pragma once
// "囲み文字列": edits one bracket pair of a colour format, its opening and closing strings and
// the font the text between them takes. Also what the colour-format dialogs share about fonts:
// showing a control in a format's font, and the font dialog with a colour of its own.

#include "dialogs/ModalForm.h"
#include "editors/ColorFmt.h"

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orrelin {

// The face, size and styles of `font`.
QFont ToQFont(const T_Font& font);
// `control` takes the face, size and styles of `font`, and its colour as the text colour.
void ShowInFont(QWidget& control, const T_Font& font);
// "%s %dpt" with the font's name and size.
std::string FontDescription(const T_Font& font);
// The font dialog with effects (underline, strike-out) and a colour drop button, starting at `font`;
// on OK `font` takes the choice, else it is unchanged.
bool ChooseColorFmtFont(QWidget* owner, T_Font& font);

class TfrmBracket : public T_ModalForm {
public:
    explicit TfrmBracket(QWidget* owner = nullptr);

    // Shows the bracket's strings and font; on OK writes them back (the strings are never empty
    // then).
    int Execute(T_Bracket& bracket);

    void Prepare() override;
    void btnFontClick();

    QLabel* lblStr;
    QLineEdit* edtLeftStr;
    QLineEdit* edtRightStr;
    QLabel* lblFont;
    QPushButton* btnFont;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void ShowFont();
    void UpdateOk();

    T_Font font_;
};

} // namespace orrelin
