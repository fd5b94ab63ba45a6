// Keys a command hands to a control: they reach the control and none of the window's shortcuts,
// so a command bound to the key it hands on runs once per press, not again and again.
#include "platform/vcl/ui/ControlKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A control that takes the keys it is given and claims none of them from the shortcuts, as the
// plain-text editor does with Delete.
class KeyTaker : public QWidget {
public:
    explicit KeyTaker(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        pressed.push_back(event->key());
        event->accept();
    }
};

TEST(ControlKeys, ACommandThatHandsOnItsOwnKeyRunsOncePerPress)
{
    QWidget window;
    auto* control = new KeyTaker(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(control);
    QAction command(&window);
    command.setShortcut(Qt::Key_Delete);
    window.addAction(&command);
    int runs = 0, depth = 0, deepest = 0;
    QObject::connect(&command, &QAction::triggered, [&] {
        ++runs;
        deepest = std::max(deepest, ++depth);
        if (depth < 3)  // a command that would call itself stops here, and the test sees it
            vcl::PressKeyOnControl(*control, Qt::Key_Delete);
        --depth;
    });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    control->setFocus();

    for (int press = 1; press <= 2; ++press) {
        QTest::keyClick(control, Qt::Key_Delete);
        EXPECT_EQ(runs, press) << "the shortcut runs the command once per press";
        EXPECT_EQ(deepest, 1) << "the key the command handed on did not come back to it";
        EXPECT_EQ(control->pressed, std::vector<int>(static_cast<size_t>(press), Qt::Key_Delete));
    }

    // Keys of other kinds and modifiers go through as typed.
    vcl::PressKeyOnControl(*control, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    EXPECT_EQ(control->pressed.back(), Qt::Key_A);
    EXPECT_EQ(runs, 2);
}

} // namespace
