// Main of the tests that show pages in the embedded browser: one application serves all tests.
#include "platform/vcl/ui/Application.h"
#include "platform/vcl/ui/SharedGraphics.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The web engine's sandbox needs kernel features that test containers often refuse; the
    // tests show only pages they make themselves.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    // As in the programs: the graphics the web engine's pages share start with the first page.
    vcl::TDeferredSharedGraphics sharedGraphics;
    vcl::TApplication app(argc, argv);
    sharedGraphics.Release();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
