/*
 * Shows a popup list and reports which row was chosen. Popup resets the picked row and returns
 * without waiting; the event filter turns Enter or a double click into Pick, which records the row
 * and closes the window. PopupClosed then hands over to OnClose, where the listener can read
 * PickedIndex.
 */
#include "dialogs/InputSupport.h"

#include "platform/win/Codepage932.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

TfrmInputSupport::TfrmInputSupport(QWidget* parent) : T_PopupForm(parent)
{
    setObjectName(QStringLiteral("frmInputSupport"));
    setWindowTitle(win::SjisToQString("入力支援"_sj));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }").arg(kItemHeight));
    ListBox1->installEventFilter(this);
    // Mouse events of an item view arrive at its viewport and key events at the list itself, so
    // both need the filter.
    ListBox1->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(ListBox1);
    setFocusProxy(ListBox1);
    resize(kWidth, kItemHeight * 4 + 2);
}

void TfrmInputSupport::FitToItems()
{
    // An empty list still gets one row. Three items give 3 * 16 + 2 = 50 pixels plus the frame,
    // the 2 being the layout's margins; thirty items stop at twelve rows.
    const int rows = std::clamp(ListBox1->count(), 1, kVisibleRows);
    resize(kWidth, rows * kItemHeight + 2 + 2 * ListBox1->frameWidth());
}

void TfrmInputSupport::Popup()
{
    pickedIndex_ = -1;
    show();
    activateWindow();
    ListBox1->setFocus();
}

void TfrmInputSupport::Pick(int index)
{
    // Set before close(), because the listener reads it while the close is handled.
    pickedIndex_ = index;
    close();
}

void TfrmInputSupport::PopupClosed()
{
    if (OnClose)
        OnClose(this);
}

bool TfrmInputSupport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // currentRow() is -1 without a current item, so Enter then closes with nothing picked.
            Pick(ListBox1->currentRow());
            return true;
        }
    } else if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Only a double click on an item picks; empty space below the last item does nothing.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (QListWidgetItem* item = ListBox1->itemAt(pos)) {
            Pick(ListBox1->row(item));
            return true;
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orrelin
