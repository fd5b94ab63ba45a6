#pragma once
// The main window as the program's start makes it, for runs of real input: real message boxes and
// dialogs, answered by that input (the enciphered notebook's password excepted), and the
// commands whose work lies outside the window left out.

#include "monkey/MonkeyBooks.h"

#include "E2eSupport.h"

#include "app/MainForm.h"
#include "platform/vcl/ui/QtPrompter.h"
#include "platform/vcl/ui/QtScreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace orrelin {
class T_LinkActions;
}
namespace testsupport {
class XTestInput;
}

namespace monkey {

// The program's own boxes and dialogs; only the password of the enciphered notebook is typed in.
class TMonkeyPrompter : public vcl::TQtPrompter {
public:
    int RunModal(vcl::TModalDialog& dialog) override;
};

class MonkeyWindowTest : public testing::Test {
protected:
    MonkeyWindowTest();
    ~MonkeyWindowTest() override;

    // Writes `book`, shows the window on it (the browser view on for Pages); call it under
    // ASSERT_NO_FATAL_FAILURE.
    void StartWindow(TBook book);

    e2e::PrivateHome home;
    vcl::TQtScreen screen;
    vcl::TScreenScope screenScope{screen};
    TMonkeyPrompter prompter;
    vcl::TPrompterScope prompterScope{prompter};
    std::unique_ptr<testsupport::XTestInput> input;
    std::unique_ptr<orrelin::T_LinkActions> links;
    std::unique_ptr<orrelin::TfrmOrrelin> window;
};

} // namespace monkey
