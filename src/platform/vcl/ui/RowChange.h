#pragma once
// Hearing the row picked in a plain Qt item view. A mouse press moves the view's current row
// first and selects it afterwards, so a handler told of the current-row change alone asks for the
// selection while it still holds the row left behind. Listening to both changes tells the handler
// again once the selection has followed.

#include <QObject>

#include <functional>

class QAbstractItemView;

namespace vcl {

// Calls `handler` whenever the view's current row or its selection changed (a click tells it
// twice; the second time both have settled). The connection lives as long as `context`.
void OnRowChange(QAbstractItemView* view, QObject* context, const std::function<void()>& handler);

} // namespace vcl
