/*
 * Runs the hand-over of file names from a second start of the program to the running one, over a
 * real socket. The fixture binds a receiver and a main window together and listens inside a
 * temporary folder. A test sends from a worker thread while its own thread turns the event loop,
 * then checks the collected names and the state of the window.
 */
#include "myVCL/ui/InstanceWindow.h"

#include "platform/win/NewInstance.h"
#include "support/ShortFolder.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

class InstanceWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = QFile::encodeName(dir.path()) + "/instance.sock";
        orrelin::BindInstanceWindow(receiver, window);
        receiver.OnOpenParams = [this](const win::THandOverParams& params) { opened.push_back(params.Specs); };
        ASSERT_TRUE(receiver.Listen(path));
    }

    // Another start of the program hands `args` over while this one runs its event loop.
    win::THandOverResult HandOver(const std::vector<QByteArray>& args)
    {
        const QByteArray text = win::HandOverText("/home/u", args);
        // The sender gets its own thread so that this one stays free to turn the event loop below,
        // where the receiver does its work.
        auto result = std::async(std::launch::async, [this, text] {
            return win::SendToRunningInstance(path, 7, text);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
        return result.get();
    }

    testsupport::ShortFolder dir;  // the socket's whole path must fit in 107 bytes
    QByteArray path;
    QMainWindow window;
    // Members are destroyed in reverse order, so the receiver goes before the window it is bound
    // to and before the folder that holds its socket.
    win::TInstanceReceiver receiver {7};
    std::vector<std::vector<std::string>> opened;
};

TEST_F(InstanceWindow, FilesWaitUntilNoModalDialogIsUp)
{
    window.show();
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    EXPECT_EQ(HandOver({"a.qon", "b.qon"}), win::THandOverResult::Accepted);
    // Acceptance is reported before the files are opened; these rounds give a premature opening
    // the chance to show.
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    EXPECT_TRUE(opened.empty());

    dialog.accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>> {{"a.qon", "b.qon"}}));
}

TEST_F(InstanceWindow, HandOverBringsTheWindowBack)
{
    const struct {
        const char* name;
        void (*put)(QMainWindow&);
    } cases[] = {
        {"hidden", [](QMainWindow& w) { w.hide(); }},
        {"minimised", [](QMainWindow& w) { w.showMinimized(); }},
    };
    for (const auto& c : cases) {
        window.show();
        c.put(window);
        QApplication::processEvents();
        EXPECT_EQ(HandOver({}), win::THandOverResult::Accepted) << c.name;
        EXPECT_TRUE(window.isVisible()) << c.name;
        EXPECT_FALSE(window.isMinimized()) << c.name;
        EXPECT_TRUE(opened.empty()) << c.name;
    }
}

} // namespace
