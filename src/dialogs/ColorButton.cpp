/*
 * Provides the swatch button and the colour dialog behind it. A click runs Choose, which opens the
 * dialog through the prompter, stores the accepted colour with SetColor and then raises
 * OnColorSelected.
 */
#include "dialogs/ColorButton.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QPainter>
#include <QPixmap>

namespace orrelin {

T_ColorChoiceDialog::T_ColorChoiceDialog(QWidget* owner, vcl::TColor current) : dialog_(owner)
{
    dialog_.setCurrentColor(vcl::ToQColor(current));
    CenterCommonDialog(dialog_);
}

int T_ColorChoiceDialog::ShowModal() { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string T_ColorChoiceDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

vcl::TColor T_ColorChoiceDialog::Chosen() const { return vcl::FromQColor(dialog_.currentColor()); }

QIcon ColorSwatch(vcl::TColor color, int inner)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // With `inner` 14 the margin is 1, and the one-pixel pen makes a 13-wide rectangle cover
    // pixels 1 to 14, hence the `inner - 1`.
    const int margin = (16 - inner) / 2;
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(vcl::ToQColor(color));
    painter.drawRect(margin, margin, inner - 1, inner - 1);
    return QIcon(pixmap);
}

T_ColorButton::T_ColorButton(const QString& caption, vcl::TColor defaultColor, QWidget* parent)
    : QToolButton(parent), DefaultColor(defaultColor), color_(defaultColor)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(ColorSwatch(color_));
    connect(this, &QToolButton::clicked, this, [this] { Choose(); });
}

void T_ColorButton::SetColor(vcl::TColor color)
{
    color_ = color;
    setIcon(ColorSwatch(color_));
}

void T_ColorButton::Choose()
{
    // clNone means no colour is chosen yet, so the dialog starts at DefaultColor.
    T_ColorChoiceDialog dialog(window(), color_ == vcl::clNone ? DefaultColor : color_);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    // Set before the notice, so a handler that reads Color() gets the new colour.
    SetColor(dialog.Chosen());
    if (OnColorSelected)
        OnColorSelected(color_);
}

} // namespace orrelin
