/*
 * Connects one guarded handler to both signals of the view's present selection model, so the view
 * needs its model first and a later replacement is not heard.
 */
#include "platform/vcl/ui/RowChange.h"

#include "platform/vcl/Guard.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace vcl {

void OnRowChange(QAbstractItemView* view, QObject* context, const std::function<void()>& handler)
{
    QItemSelectionModel* selection = view->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentChanged, context, [handler] { Guarded(handler); });
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, context, [handler] { Guarded(handler); });
}

} // namespace vcl
