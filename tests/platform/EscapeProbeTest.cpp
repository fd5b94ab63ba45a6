#include "platform/vcl/ui/EscapeProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Input that arrives while the work runs: queued as a window system would queue it.
void PostKey(QWidget& target, int key, const QString& text = {})
{
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

TEST(EscapeProbe, RecordsEscAndSwallowsOtherInputWhileItLives)
{
    QLineEdit edit;
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    edit.setFocus();
    {
        vcl::TEscapeProbe probe;
        PostKey(edit, Qt::Key_A, "a");
        EXPECT_FALSE(probe.Pressed());
        EXPECT_TRUE(edit.text().isEmpty());  // typing under the work is swallowed
        PostKey(edit, Qt::Key_Escape);
        EXPECT_TRUE(probe.Pressed());
        EXPECT_TRUE(probe.Pressed());  // stays seen
        probe.Reset();
        EXPECT_FALSE(probe.Pressed());
    }
    // The filter goes with the probe.
    PostKey(edit, Qt::Key_B, "b");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "b");
}

TEST(EscapeProbe, MouseClicksUnderTheWorkDoNothing)
{
    QPushButton button("x");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    (void)QTest::qWaitForWindowExposed(&button);
    vcl::TEscapeProbe probe;
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(probe.Pressed());
    EXPECT_EQ(clicks, 0);
}

TEST(EscapeProbe, PollingInATightLoopSeesEscAndKeepsIt)
{
    QLineEdit edit;
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    vcl::TEscapeProbe probe;
    EXPECT_FALSE(probe.Poll());
    PostKey(edit, Qt::Key_Escape);
    // A loop that polls after every small step learns of the key within a few milliseconds.
    bool seen = false;
    for (QElapsedTimer timer; !seen && (!timer.isValid() || timer.elapsed() < 5000);) {
        if (!timer.isValid())
            timer.start();
        seen = probe.Poll();
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(probe.Poll());
    EXPECT_TRUE(probe.Pressed());
}

} // namespace
