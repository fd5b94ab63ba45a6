#pragma once
// The running instance as the program's start makes it, inside the test process: the main
// window on the real screen, the guard that holds the instance lock, and the receiver whose
// hand-overs open in the window. Other processes started by the test hand their files to it.

#include "E2eSupport.h"

#include "app/MainForm.h"
#include "myVCL/ui/InstanceWindow.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "platform/win/NewInstance.h"
#include "support/ScriptedPrompter.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

class RunningWindow {
public:
    explicit RunningWindow(PrivateHome& home)
        : window(win::QStringToSjis(home.Path("config") + QStringLiteral("/host.ini"))),
          guard(home.GuardSettings()),
          receiver(home.GuardSettings().stamp)
    {
    }

    // Shows the window and makes it the running instance; call it under ASSERT_NO_FATAL_FAILURE.
    void Start()
    {
        window.FormCreate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(guard.CheckRunningInstance({}), win::TInstanceGuard::TStart::First);
        orrelin::BindInstanceWindow(receiver, window);
        receiver.OnOpenParams = [this](const win::THandOverParams& params) {
            window.OpenParams(params.Folder, params.Specs);
        };
        ASSERT_TRUE(guard.RegisterInstanceWindow(receiver));
    }

    vcl::TQtScreen screen;
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    orrelin::TfrmOrrelin window;
    win::TInstanceGuard guard;
    win::TInstanceReceiver receiver;
};

} // namespace e2e
