// Main of the widget tests: one application object (the programs' own) on the offscreen platform
// for all tests.
#include "platform/vcl/ui/Application.h"
#include "platform/vcl/ui/SharedGraphics.h"
#include "support/EngineCheck.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// QTest keeps the mouse buttons it believes held across tests, and a double click on a widget
// leaves its button marked as held. Each test starts with no button held, so that its mouse
// moves are plain moves and not drags.
class ReleaseMouseButtons : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { QTestPrivate::qtestMouseButtons = Qt::NoButton; }
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The web engine's sandbox needs kernel features that test containers often refuse; the
    // tests show only pages they make themselves.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // As in the programs: the graphics the web engine's pages share start with the first page.
    vcl::TDeferredSharedGraphics sharedGraphics;
    vcl::TApplication app(argc, argv);
    sharedGraphics.Release();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ReleaseMouseButtons);
    return testsupport::CheckEngineLabel(RUN_ALL_TESTS());
}
