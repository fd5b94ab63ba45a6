#include "platform/vcl/ui/WatchedWidget.h"

#include "NoTypeInfoObjects.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(WatchedWidget, TellsWidgetsFromOtherObjects)
{
    QLineEdit edit;
    QObject plain;
    EXPECT_EQ(vcl::WatchedWidget(&edit), &edit);
    EXPECT_EQ(vcl::WatchedWidget(&plain), nullptr);
    EXPECT_EQ(vcl::WatchedWidget(nullptr), nullptr);
}

// In the sanitized build the type check of a member call would report each of these objects.
TEST(WatchedWidget, AsksObjectsWithoutTypeInfoThroughTheirMetaObject)
{
    QWidget parent;
    QObject* object = NewObjectWithoutTypeInfo(parent);
    QWidget* widget = NewWidgetWithoutTypeInfo(parent);
    EXPECT_EQ(vcl::WatchedWidget(object), nullptr);
    EXPECT_EQ(vcl::WatchedWidget(widget), widget);
}

// What an application-wide filter does with each key: the engine's items get keys too.
class TWidgetCounter final : public QObject {
public:
    int widgets = 0;
    int others = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++(vcl::WatchedWidget(watched) ? widgets : others);
        return false;
    }
};

TEST(WatchedWidget, ServesAnApplicationFilterForEveryReceiver)
{
    TWidgetCounter counter;
    qApp->installEventFilter(&counter);
    QObject parent;
    QObject* item = NewObjectWithoutTypeInfo(parent);
    QLineEdit edit;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(item, &press);
    QCoreApplication::sendEvent(&edit, &press);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.widgets, 1);
    EXPECT_EQ(counter.others, 1);
}

} // namespace
