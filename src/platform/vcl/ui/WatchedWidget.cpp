#include "platform/vcl/ui/WatchedWidget.h"

#include <QWidget>

namespace vcl {

namespace {

// Whether the object's class carries run-time type information. In the C++ ABI of this
// platform the word before the first entry of a class's virtual table points to its type_info,
// and is null for a class compiled without that information.
bool HasTypeInfo(const QObject* object)
{
    const auto* vtable = *reinterpret_cast<const void* const* const*>(object);
    return vtable[-1] != nullptr;
}

// The meta-object knows the class without that information. The cast that follows is the one
// place the type check would read it.
__attribute__((no_sanitize("vptr"))) QWidget* WidgetByMetaObject(QObject* object)
{
    return static_cast<QWidget*>(QWidget::staticMetaObject.cast(object));
}

} // namespace

QWidget* WatchedWidget(QObject* watched)
{
    if (!watched)
        return nullptr;
    if (!HasTypeInfo(watched))
        return WidgetByMetaObject(watched);
    return qobject_cast<QWidget*>(watched);
}

} // namespace vcl
