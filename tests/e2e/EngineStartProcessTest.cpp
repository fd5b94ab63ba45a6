// The web engine starts with the first page, not with the program: a start without pages loads
// neither the engine's library nor an OpenGL driver (tens of megabytes of a software renderer on
// most machines), and the first HTML node shown still gets its page, engine and graphics started
// then.
#include "E2eSupport.h"

#include "pages/PageControlFixture.h"
#include "platform/browser/EngineStart.h"
#include "platform/win/Codepage932.h"
#include "support/XTestInput.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using e2e::OrrelinRun;
using e2e::PrivateHome;
using e2e::WaitUntil;

// The libraries of the web engine and of OpenGL drivers mapped into the process `pid`: Qt's
// engine libraries, the vendor libraries of the OpenGL dispatcher (libGLX_mesa, libEGL_mesa) and
// the DRI drivers they load (swrast_dri.so, ...).
QStringList EngineAndGraphicsLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    static const QRegularExpression driver(QStringLiteral(R"((libQt6WebEngine|lib(GLX|EGL)_\w+\.so|_dri\.so|libLLVM))"));
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line).section(QLatin1Char(' '), -1);
        if (driver.match(path).hasMatch() && !found.contains(path))
            found << path;
    }
    return found;
}

class EngineStart : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.Ok()); }

    PrivateHome home;
};

TEST_F(EngineStart, AStartWithoutPagesLoadsNeitherTheEngineNorAGraphicsDriver)
{
    const QString book = home.Notes(QStringLiteral("plain.qon"));
    testsupport::NotebookFixture notebook;
    notebook.Plain("memo")->Body = "text";
    notebook.Save(win::QStringToSjis(book));

    for (const QStringList& args : {QStringList{}, QStringList{book}}) {
        OrrelinRun run(home, args);
        ASSERT_TRUE(run.Started());
        // The program takes hand-overs once its window is made, the notebook loaded after that.
        ASSERT_TRUE(WaitUntil([&] { return e2e::Listening(home.SocketPath()); })) << run.Errors().constData();
        QTest::qWait(500);
        ASSERT_TRUE(run.Running());
        EXPECT_EQ(EngineAndGraphicsLibraries(run.Pid()), QStringList{}) << "arguments: " << args.join(' ').toStdString();
        run.Kill();
    }
}

// The start-up probe ends the program once the node's page has loaded in the pane and painted.
TEST_F(EngineStart, TheFirstHtmlNodeShownStartsTheEngineAndShowsItsPage)
{
    const QString book = home.Notes(QStringLiteral("page.qon"));
    testsupport::NotebookFixture notebook;
    orrelin::T_TreeNode* page = notebook.Plain("page");
    page->Ext = "html";
    page->Body = "<html><body><p>page text</p></body></html>\r\n";
    notebook.Save(win::QStringToSjis(book));

    QProcessEnvironment probe;
    probe.insert(QStringLiteral("ORRELIN_STARTUP_PROBE"), QStringLiteral("2"));
    OrrelinRun run(home, {book}, probe);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitUntil([&] { return !run.Running(); })) << run.Errors().constData();
    EXPECT_EQ(run.ExitCode(), 0);
    const QRegularExpression line(QStringLiteral(R"(orrelin-startup window_ns=(\d+) text_ns=(\d+))"));
    const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(run.Errors()));
    ASSERT_TRUE(match.hasMatch()) << run.Errors().constData();
    EXPECT_GT(match.captured(2).toLongLong(), match.captured(1).toLongLong()) << "the page was painted after the window";
}

// Started by root with its sandbox on, the engine ends the whole process as the first page starts
// it, unsaved notes and all. The program shows no page then, says why, and goes on.
TEST_F(EngineStart, RootWithTheEnginesSandboxOnIsToldWhyNoPageShowsAndTheProgramGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root meets the engine's refusal";
    // The node shown as the notebook opens is a page.
    const QString book = home.Notes(QStringLiteral("page.qon"));
    testsupport::NotebookFixture notebook;
    notebook.root->DocType = orrelin::T_TreeNode::kDocTxt;
    notebook.root->Ext = "html";
    notebook.root->Body = "<html><body><p>page text</p></body></html>\r\n";
    notebook.Save(win::QStringToSjis(book));

    OrrelinRun run(home, {book}, {}, {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")});
    ASSERT_TRUE(run.Started());
    testsupport::XTestInput x;
    ASSERT_TRUE(x.Usable());
    // The main window and the message over it.
    EXPECT_TRUE(WaitUntil([&] { return !run.Running() || x.WindowsOf(run.Pid()).size() >= 2; }, 30000)) << x.WindowsOf(run.Pid()).size() << run.Errors().constData();
    QTest::qWait(3000);
    EXPECT_TRUE(run.Running()) << run.Errors().constData();
    EXPECT_FALSE(run.Errors().contains("--no-sandbox")) << run.Errors().constData();
}

// Root is refused the engine unless its sandbox is off, by the variable or the switch.
TEST(WhyEngineCannotStart, RefusesOnlyRootWithTheSandboxOn)
{
    struct Case {
        unsigned euid;
        bool sandboxDisabled;
        const char* flags;
        bool refused;
    };
    const Case cases[] = {
        {0, false, "", true},
        {0, false, "--disable-gpu --no-sandboxes", true},
        {0, true, "", false},
        {0, false, "--disable-gpu  --no-sandbox", false},
        {1000, false, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!web::WhyEngineCannotStart(c.euid, c.sandboxDisabled, c.flags).isEmpty(), c.refused) << c.euid << " " << c.flags;
}

} // namespace
