// The start-up probe: where it writes, and that the real window reports its first paint and, with
// a notebook to open, the first paint of the node's text, then ends the event loop.
#include "app/StartupProbe.h"

#include "app/MainForm.h"
#include "platform/vcl/Screen.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

using orrelin::InstallStartupProbe;
using orrelin::TfrmOrrelin;

TEST(StartupProbe, DescriptorFromTheVariable)
{
    const struct {
        const char* value;
        int descriptor;
    } cases[] = {
        {nullptr, 2}, {"", 2}, {"1", 1}, {"9", 9}, {"0", 0}, {"-1", 2}, {"3x", 2}, {" 3", 2}, {"yes", 2},
        {"99999999999", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orrelin::StartupProbeDescriptor(c.value), c.descriptor) << (c.value ? c.value : "(null)");
}

// The program's window with its own settings folder and the variable naming one end of a pipe.
class StartupProbeTest : public testing::Test {
protected:
    StartupProbeTest() : form(dir.filePath("Orrelin.ini").toStdString())
    {
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        ::setenv("ORRELIN_STARTUP_PROBE", std::to_string(fds[1]).c_str(), 1);
    }
    ~StartupProbeTest() override
    {
        ::unsetenv("ORRELIN_STARTUP_PROBE");
        ::close(fds[0]);
        ::close(fds[1]);
    }

    // Runs the application's event loop, as the program does, until the probe ends it (or a
    // generous guard does) and returns what the probe wrote.
    std::string RunUntilProbeEnds()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(20000);
        EXPECT_EQ(QApplication::exec(), 0) << "the probe did not end the event loop";
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    int fds[2] = {-1, -1};
    TfrmOrrelin form;
};

const std::regex kLine(R"(orrelin-startup window_ns=(\d+) text_ns=(\d+) cpu_ns=(\d+) maxrss_kb=(\d+)\n)");

TEST_F(StartupProbeTest, WithoutArgumentsReportsTheWindowsFirstPaint)
{
    const auto probe = InstallStartupProbe(form, false);
    ASSERT_NE(probe, nullptr);
    form.FormCreate();
    const std::string text = RunUntilProbeEnds();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, kLine)) << text;
    EXPECT_GT(std::stoll(m[1]), 0);
    EXPECT_EQ(m[2], "0");
    EXPECT_GT(std::stoll(m[3]), 0);
    EXPECT_GT(std::stoll(m[4]), 0);
}

TEST_F(StartupProbeTest, WithANotebookWaitsForTheNodesText)
{
    const std::string book = dir.filePath("book.qon").toStdString();
    {
        orrelin::T_NewNodeDefaults defaults;
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults));
        auto* root = static_cast<orrelin::T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        root->DocType = orrelin::T_TreeNode::kDocTxt;
        root->Body = "the root's text";
        nodes.AddChild(root, "child");
        testsupport::Spit(book, orrelin::T_NoteFile().WriteToBytes({}, dir.path().toStdString(), "", root));
    }
    const auto probe = InstallStartupProbe(form, true);
    ASSERT_NE(probe, nullptr);
    form.FormCreate({QString::fromStdString(book)});
    const std::string text = RunUntilProbeEnds();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, kLine)) << text;
    EXPECT_GT(std::stoll(m[2]), std::stoll(m[1]));
}

TEST(StartupProbeOff, NothingIsInstalledWithoutTheVariable)
{
    ::unsetenv("ORRELIN_STARTUP_PROBE");
    TfrmOrrelin form(QTemporaryDir().filePath("Orrelin.ini").toStdString());
    EXPECT_EQ(InstallStartupProbe(form, true), nullptr);
}

} // namespace
