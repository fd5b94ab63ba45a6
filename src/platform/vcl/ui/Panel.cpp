/*
 * Fills a container's background through the palette's Window colour; a colour without a valid
 * QColor is stored but leaves the palette alone.
 */
#include "platform/vcl/ui/Panel.h"

namespace vcl {

TPanel::TPanel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    SetColor(clBtnFace);
}

void TPanel::SetColor(TColor color)
{
    color_ = color;
    const QColor shown = ToQColor(color);
    if (!shown.isValid())
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, shown);
    setPalette(p);
}

} // namespace vcl
