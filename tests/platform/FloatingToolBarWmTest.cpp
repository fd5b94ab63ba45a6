// A floating tool bar among other windows, on an X server of the test's own under a window manager
// (openbox, as users run the program): the window manager keeps the bar over its main window when
// it knows the bar is the main window's, and it learns that only from a main window it manages.
#include "platform/vcl/ui/ToolBar.h"
#include "support/XTestInput.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A window manager restacks in moments; a loaded machine takes many times that.
constexpr int kRestackLimitMs = 30'000;

class FloatingToolBarWmTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display";
        ASSERT_TRUE(x.Usable());
    }

    // Whether the window manager stacks `upper` over `lower`, both of them managed.
    bool Above(const QWidget& upper, const QWidget& lower)
    {
        const std::vector<unsigned long> stacking = x.Stacking();
        const auto up = std::find(stacking.begin(), stacking.end(), upper.winId());
        const auto low = std::find(stacking.begin(), stacking.end(), lower.winId());
        return up != stacking.end() && low != stacking.end() && up > low;
    }
    // The stacking, lowest first, by the names of the test's windows.
    std::string Stacking(const std::vector<std::pair<const QWidget*, const char*>>& names)
    {
        std::string text;
        for (const unsigned long window : x.Stacking()) {
            const auto named = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first->winId() == window; });
            text += named == names.end() ? std::to_string(window) : std::string(named->second);
            text += ' ';
        }
        return text;
    }

    testsupport::XTestInput x;
};

// A start floats the bars the settings float before the main window shows; once it shows, the
// bar lies over it, and it comes forward with the main window from under another window.
TEST_F(FloatingToolBarWmTest, ABarFloatedBeforeItsMainWindowShowsStaysOverIt)
{
    QMainWindow main;
    main.setGeometry(100, 100, 700, 500);
    auto* bar = new vcl::TToolBar(&main);
    main.addToolBar(bar);
    bar->AddButton()->SetCaption("a");
    vcl::FloatToolBar(*bar, QRect(QPoint(300, 300), bar->sizeHint()));
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const auto stacking = [&] { return Stacking({{&main, "main"}, {bar, "bar"}}); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return Above(*bar, main); }, kRestackLimitMs)) << stacking();

    QWidget other;
    other.setGeometry(200, 200, 400, 300);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Above(other, main) && Above(other, *bar); }, kRestackLimitMs)) << stacking();
    // A click on the main window beside the other one brings it forward.
    x.MoveTo(main.mapToGlobal(QPoint(main.width() - 30, main.height() - 30)));
    x.Button(1, true);
    x.Button(1, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Above(main, other) && Above(*bar, main); }, kRestackLimitMs))
        << Stacking({{&main, "main"}, {bar, "bar"}, {&other, "other"}});
}

} // namespace
