// Flags of a shown window changed in place: the native window stays (a page shown in it would
// draw its first frame anew into a window made again), and the window system gets the flags.
#include "platform/vcl/ui/WindowFlags.h"

#include "support/WindowGone.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(WindowFlags, AShownWindowChangesItsFlagsInPlace)
{
    const struct {
        const char* what;
        Qt::WindowFlags flags;
    } cases[] = {
        {"on top", Qt::Window | Qt::WindowStaysOnTopHint},
        {"no longer on top", Qt::Window},
        {"a tool window", Qt::Tool},
        {"a window again", Qt::Window},
    };
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WId id = window.winId();
    const QWindow* native = window.windowHandle();
    // Counting starts only once the window is exposed, so that only what the flag changes do is
    // counted.
    testsupport::TGoneCounter counter(window);
    // All cases run on the same window, each starting from the flags the one before left: "no
    // longer on top" has a hint to clear only because "on top" came first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vcl::SetWindowFlagsInPlace(window, c.flags);
        EXPECT_EQ(window.windowFlags(), c.flags);
        EXPECT_EQ(window.windowHandle(), native);
        EXPECT_EQ(window.winId(), id);
        // The widget and its QWindow each hold flags of their own, so both are compared.
        EXPECT_EQ(window.windowHandle()->flags(), c.flags);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(counter.gone, 0) << "the window went away for a while";
    }
}

TEST(WindowFlags, StayOnTopTurnsOnAndOffAlsoBeforeTheWindowIsMade)
{
    QWidget window;
    // No native window exists yet and windowHandle() would be null, so only the widget's flags can
    // be checked here; after show() the hint must have reached the QWindow too.
    vcl::SetStayOnTop(window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    const WId id = window.winId();
    testsupport::TGoneCounter counter(window);
    vcl::SetStayOnTop(window, false);
    EXPECT_EQ(counter.gone, 0);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // The same id shows that turning the hint off made no new native window.
    EXPECT_EQ(window.winId(), id);
}

} // namespace
