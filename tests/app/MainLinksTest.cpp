// What the main window gives links and the browser pane: the wiki and rich-text converters, and
// the mail locator behind "becky:" links, which leaves its request in the user's block.
#include "app/MainForm.h"

#include "pages/BrowserView.h"
#include "pages/LinkFollow.h"
#include "pages/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/MailBlock.h"
#include "storage/IniFile.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// Members are built in declaration order and destroyed in reverse. The screen scope is therefore
// in place before the form exists, and the directory that holds the form's ini path outlives the
// form.
class MainLinksTest : public testing::Test {
protected:
    MainLinksTest() : form(dir.filePath("Orrelin.ini").toStdString()) {}
    void SetUp() override { form.FormCreate(); }

    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir dir;
    TfrmOrrelin form;
};

TEST_F(MainLinksTest, TheWikiConverterOfThePaneIsBound)
{
    // An unbound converter ends the test here, before the call below would use it.
    ASSERT_TRUE(T_BrowserConverters::WikiToHtml);
    R_WikiRequest request;
    request.Text = "*見出し\r\n本文"_sj;
    request.Template = "<html><title>%TITLE%</title><body>%BODY%</body></html>";
    request.Title = "題"_sj;
    const std::string page = T_BrowserConverters::WikiToHtml(request);
    EXPECT_NE(page.find("<title>"_sj + "題"_sj + "</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("見出し"_sj), std::string::npos) << page;
    EXPECT_NE(page.find("<h"), std::string::npos) << page;
}

TEST_F(MainLinksTest, ABeckyLinkLeavesTheMailsRequestInTheBlock)
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(dir.path().toStdString()) / "mail";
    fs::create_directories(data / "box.mb" / "受信箱");
    // The literal is split after each \x01 because a hex escape takes in every hex digit that
    // follows, so "\x0177" would be one escape. The second field, 77, is the number expected back
    // in the request. The seventh holds the message id in angle brackets, while the link passes it
    // without them.
    testsupport::Spit(data / "box.mb" / "受信箱" / "Folder.idx",
                      "1\x01" "77\x01" "3\x01" "4\x01" "5\x01" "6\x01<id@example.jp>\x01" "x\r\n");
    form.Settings().MailClientDataDir = win::SjisPath(QByteArray::fromStdString(data.string()));
    form.Settings().MailClientCommand.clear();  // nothing to start: the request waits
    // The process id in the name keeps test processes running at the same time from sharing a
    // block.
    const std::string blockName = "/orrelin-mainlinks-test-" + std::to_string(::getpid());
    win::TMailBlockWriter block(blockName);
    form.SetMailBlock(&block);

    form.Pages()->LinkActions().OpenMail("id@example.jp");
    // The expected request is the folder's path below the data directory, with backslashes and in
    // Shift-JIS, then "?" and the 77 of the matching row. A missing request reads as "" and fails
    // the comparison.
    EXPECT_EQ(win::TMailBlockReader(blockName).Request().value_or(""), "box.mb\\"_sj + "受信箱"_sj + "\\?77");

    // A mail the client does not have changes nothing and says nothing.
    form.Pages()->LinkActions().OpenMail("other@example.jp");
    EXPECT_EQ(win::TMailBlockReader(blockName).Request().value_or(""), "box.mb\\"_sj + "受信箱"_sj + "\\?77");
}

} // namespace
