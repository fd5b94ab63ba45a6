#include "platform/vcl/ui/WindowTitle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QLayout>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace vcl {

int TitleBarWidth(const QWidget& window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), metrics.height());
    // The icon and three buttons, each about as wide as the bar is high, and the room the
    // desktop leaves around them and the title.
    return metrics.horizontalAdvance(window.windowTitle()) + 6 * bar;
}

void KeepTitleWhole(QWidget& window)
{
    const int wanted = TitleBarWidth(window);
    if (window.width() >= wanted)
        return;
    // The layout gets the room first: a window whose layout (or whose own code, as a message
    // box's) sizes it anew from the layout keeps the room then.
    if (QLayout* layout = window.layout()) {
        auto* column = qobject_cast<QBoxLayout*>(layout);
        if (column && (column->direction() == QBoxLayout::TopToBottom || column->direction() == QBoxLayout::BottomToTop)) {
            const QMargins margins = column->contentsMargins();
            column->addStrut(wanted - margins.left() - margins.right());
        } else if (const int lacking = wanted - layout->totalMinimumSize().width(); lacking > 0) {
            QMargins margins = layout->contentsMargins();
            margins.setLeft(margins.left() + lacking / 2);
            margins.setRight(margins.right() + lacking - lacking / 2);
            layout->setContentsMargins(margins);
        }
        layout->activate();
    }
    if (window.width() >= wanted)
        return;
    if (window.minimumWidth() == window.maximumWidth()) {
        window.setFixedWidth(wanted);
    } else {
        window.setMinimumWidth(std::max(window.minimumWidth(), wanted));
        window.resize(wanted, window.height());
    }
}

} // namespace vcl
