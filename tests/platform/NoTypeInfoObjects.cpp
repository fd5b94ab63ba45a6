// Compiled with -fno-rtti (tests/platform/CMakeLists.txt).
#include "NoTypeInfoObjects.h"

#include <QObject>
#include <QWidget>

namespace {

class TObjectWithoutTypeInfo final : public QObject {
public:
    using QObject::QObject;
};

class TWidgetWithoutTypeInfo final : public QWidget {
public:
    using QWidget::QWidget;
};

} // namespace

QObject* NewObjectWithoutTypeInfo(QObject& parent)
{
    return new TObjectWithoutTypeInfo(&parent);
}

QWidget* NewWidgetWithoutTypeInfo(QWidget& parent)
{
    return new TWidgetWithoutTypeInfo(&parent);
}
