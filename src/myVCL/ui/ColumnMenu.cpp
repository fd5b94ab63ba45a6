/*
 * Fills a menu with one check item per column of a layout and leaves acting on a click to the
 * caller.
 */
#include "myVCL/ui/ColumnMenu.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QMenu>

namespace orrelin {

void BuildColumnMenu(const T_ColumnItemList& list, QMenu* parent, const std::function<void(QAction*)>& onClick)
{
    for (int i = 0; i < list.Count(); ++i) {
        const T_ColumnItem* item = list.Items(i);
        QAction* action = parent->addAction(win::SjisToQString(item->Caption));
        action->setCheckable(true);
        action->setChecked(item->Visible());
        action->setEnabled(i > 0);
        // Qt flips the tick before triggered is sent, so onClick sees the new state; the list
        // stays unchanged.
        if (onClick)
            QObject::connect(action, &QAction::triggered, parent,
                             vcl::GuardedSlot([action, onClick] { onClick(action); }));
    }
}

} // namespace orrelin
