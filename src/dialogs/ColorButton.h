#pragma once
// A button that shows a colour swatch and lets the user choose another colour, and the colour
// dialog it opens (run through the prompter, so tests answer it). It stands where the options
// dialog wants a drop-down colour picker: the button keeps the chosen colour and a default
// colour the dialog offers as its starting point when no colour was chosen yet.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Prompter.h"

#include <QColorDialog>
#include <QToolButton>

#include <functional>
#include <string>

namespace orrelin {

class T_ColorChoiceDialog : public vcl::TModalDialog {
public:
    T_ColorChoiceDialog(QWidget* owner, vcl::TColor current);
    int ShowModal() override;
    std::string Caption() const override;
    QColorDialog& Dialog() { return dialog_; }
    vcl::TColor Chosen() const;

private:
    QColorDialog dialog_;
};

class T_ColorButton : public QToolButton {
public:
    T_ColorButton(const QString& caption, vcl::TColor defaultColor, QWidget* parent);

    vcl::TColor Color() const { return color_; }
    // Shows `color` in the swatch; no notice.
    void SetColor(vcl::TColor color);
    vcl::TColor DefaultColor;
    // After the user chose a colour (the swatch already shows it).
    std::function<void(vcl::TColor)> OnColorSelected;

    // The colour dialog starting at the shown colour; a chosen colour is taken.
    void Choose();

private:
    vcl::TColor color_;
};

// A 16 x 16 swatch: `color` filling `inner` pixels in the middle, the rest transparent.
QIcon ColorSwatch(vcl::TColor color, int inner = 14);

} // namespace orrelin
