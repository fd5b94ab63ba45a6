// Main of the tests that show pages in the embedded browser: the browser's URL schemes are
// registered before the application object exists, then one application serves all tests.
#include "platform/browser/WebSchemes.h"
#include "platform/vcl/ui/Application.h"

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
    web::RegisterSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    vcl::TApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
