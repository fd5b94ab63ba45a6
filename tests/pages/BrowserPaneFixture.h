#pragma once
// A browser pane of 400 x 300 pixels on a web context of its own, shown, with the page it is
// given written and loaded, and scripts run in it.

#include "pages/Browser.h"
#include "platform/browser/WebContext.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orrelin {

class BrowserPaneFixture : public testing::Test {
protected:
    void SetUp() override
    {
        pane = std::make_unique<T_Browser>(std::make_shared<web::TWebContext>());
        pane->resize(400, 300);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }

    void Write(const std::string& html, T_Browser::TLayout layout = T_Browser::TLayout::Whole)
    {
        pane->WriteDocument(html, layout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Eval("document.readyState") == "complete"; }, 15000));
    }
    QString Eval(const char* script) { return pane->RunScript(QString::fromUtf8(script), 10000).toString(); }

    std::unique_ptr<T_Browser> pane;
};

}  // namespace orrelin
