#pragma once
// The font dialog of the rich editor's font command: the family from the program's font name
// combo, the size, the four styles, and one more box, "デフォルト(&D)", by which the chosen font
// also becomes the default font of the rich editors. The character set and colour are not
// edited here; they pass through as given.

#include "myVCL/Types.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Prompter.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;

namespace orrelin {

class TFontNameComboBox;

struct R_FontChoice {
    std::string Name;  // code page 932
    int Size = 9;      // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t Charset = 128;
    vcl::TColor Color = 0;
    bool operator==(const R_FontChoice&) const = default;
};

// The four style flags of a choice as a style set, and a style set into them.
vcl::TFontStyles StylesOf(const R_FontChoice& choice);
void SetStyles(R_FontChoice& choice, vcl::TFontStyles styles);

class T_FontDialog : public QDialog, public vcl::TModalDialog {
public:
    explicit T_FontDialog(QWidget* owner = nullptr);

    R_FontChoice Font() const;
    void SetFont(const R_FontChoice& font);
    // Shows the dialog through the prompter; true on OK.
    bool Execute();
    // Shows the dialog starting at `choice`; on OK `choice` takes what the user chose.
    bool Choose(R_FontChoice& choice);

    int ShowModal() override;
    std::string Caption() const override;

    TFontNameComboBox* cmbFontName;
    QComboBox* cmbFontSize;
    QCheckBox* chkBold;
    QCheckBox* chkItalic;
    QCheckBox* chkUnderline;
    QCheckBox* chkStrikeOut;
    QLabel* lblSample;
    QCheckBox* chkDefault;

private:
    void ShowSample();

    std::string name_;
    int size_ = 9;
    uint8_t charset_ = 128;
    vcl::TColor color_ = 0;
};

// Lets the user choose the name, size and character set of `font` (the dialog without its
// default box unless `withDefault`); false when cancelled, `font` then unchanged.
bool ChooseFontData(QWidget* owner, T_FontData& font, bool withDefault = true);

} // namespace orrelin
