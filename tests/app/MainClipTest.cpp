// The main window's clipping hot key and diagnostic pipe, offscreen: what is registered from the
// settings and when, what a press does, and that the url-scheme trace reaches a viewer's FIFO
// only with QonFactoryDebug on.
#include "app/MainForm.h"

#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/QonProtocolLog.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Clock.h"
#include "platform/win/GlobalHotKey.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using orrelin::TfraPage;
using orrelin::TfrmOrrelin;

// System-wide keys that record what the window asks of them.
class TRecordingHotKeys : public win::TGlobalHotKey {
public:
    // Keeps only a reference, so the vector must outlive this object; the fixture declares `calls`
    // before `window` for that reason.
    explicit TRecordingHotKeys(std::vector<std::string>& calls) : calls_(calls) {}
    bool Available() const override { return true; }
    bool Register(int id, uint16_t shortCut) override
    {
        // Both numbers are written in decimal, so a test can compare the whole call sequence as
        // text, for example "register 1 49219".
        calls_.push_back("register " + std::to_string(id) + " " + std::to_string(shortCut));
        return true;
    }
    void Unregister(int id) override { calls_.push_back("unregister " + std::to_string(id)); }

private:
    std::vector<std::string>& calls_;
};

// The value is 0xC043, which is 49219 in the settings line and in the recorded calls.
constexpr uint16_t kCtrlAltC = 0x4000 | 0x8000 | 'C';

// Member order matters here. Members are destroyed in reverse, so the window goes first, while the
// call log, folder, prompter, screen and clock it may use still exist.
class MainClipTest : public testing::Test {
protected:
    ~MainClipTest() override
    {
        // qgetenv gives a null array for a variable that was not set, so that case is restored by
        // unsetting it and not by leaving an empty value behind.
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
    }

    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    void Settle() { testsupport::SettleWidgets(clock); }
    // The window over a settings file that holds `lines` of section Main.
    void Create(const std::string& lines)
    {
        // The settings file has to exist before the window is constructed over its path.
        testsupport::Spit(Path("Orrelin.ini"), "[Main]\r\n" + lines);
        // A second call in one test builds the new window before the assignment destroys the old
        // one.
        window = std::make_unique<TfrmOrrelin>(Path("Orrelin.ini"));
        // The recorder goes in ahead of FormCreate, so a registration made during start-up already
        // lands in `calls`.
        form().SetGlobalHotKeys(std::make_unique<TRecordingHotKeys>(calls));
        form().FormCreate();
        // A failed ASSERT leaves only this function, and it needs a void return type, which is why
        // Create returns nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
        form().setUpdatesEnabled(false);
    }
    TfrmOrrelin& form() { return *window; }
    // A new notebook with one node below its root.
    TfraPage& NewBook()
    {
        form().Pages()->NewFile();
        Settle();
        TfraPage* page = form().ActivePage();
        EXPECT_NE(page, nullptr);
        vcl::TTreeNodes& nodes = page->Tree()->Items();
        // The book now holds two nodes, the root and "a", which is the base count for the clipping
        // test.
        page->Tree()->SelectNode(nodes.AddChild(nodes.GetFirstNode(), "a"));
        Settle();
        return *page;
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    // Refers to the screen above, so it must stay declared after it and before the window.
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    // Read while the fixture is constructed, before a test body can change the variable.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    std::vector<std::string> calls;
    std::unique_ptr<TfrmOrrelin> window;
};

} // namespace

TEST_F(MainClipTest, TheHotKeyIsRegisteredFromTheSettingAndLetGoAtTheEnd)
{
    Create("AutoClipHotKey=" + std::to_string(kCtrlAltC) + "\r\n");
    EXPECT_EQ(calls, std::vector<std::string>{"register 1 " + std::to_string(kCtrlAltC)});
    // Emptied so that the next comparison sees only what the synchronising calls do.
    calls.clear();
    // Unchanged bindings change nothing; a new shortcut of the clipping action moves the key.
    form().Actions()["acEditAutoClip"].SetShortCut(kCtrlAltC);
    form().SyncClipHotKey();
    EXPECT_TRUE(calls.empty());
    form().Actions()["acEditAutoClip"].SetShortCut(0x4000 | 0x7B);
    form().SyncClipHotKey();
    // SyncClipHotKey also carries the action's shortcut back into the settings, here 0x407B, or
    // 16507.
    EXPECT_EQ(form().Settings().AutoClipHotKey, 0x4000 | 0x7B);
    // A shortcut of 0 means no key: the old one is released and nothing is registered in its
    // place.
    form().Actions()["acEditAutoClip"].SetShortCut(0);
    form().SyncClipHotKey();
    EXPECT_EQ(form().Settings().AutoClipHotKey, 0);
    // A move releases the id before taking it again with the new shortcut; the last entry comes
    // from the change to 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"unregister 1", "register 1 " + std::to_string(0x4000 | 0x7B),
                                                "unregister 1"}));
    calls.clear();
    EXPECT_TRUE(form().close());
    // The release at closing comes even though the shortcut is 0 and the key was let go before.
    EXPECT_EQ(calls, std::vector<std::string>{"unregister 1"});
}

TEST_F(MainClipTest, NoHotKeyIsRegisteredWithoutASetting)
{
    Create("");
    EXPECT_TRUE(calls.empty());
}

TEST_F(MainClipTest, APressClipsIntoTheActiveNotebookOnlyWhileAnotherWindowIsInFront)
{
    Create("");
    form().WMHotKey(1);  // no notebook open: nothing
    TfraPage& page = NewBook();
    QGuiApplication::clipboard()->setText(QStringLiteral("clipped"));

    QWidget other;
    other.show();
    // Makes another window of the application the active one, the condition under which a press
    // clips.
    QApplication::setActiveWindow(&other);
    form().WMHotKey(2);  // not the clipping key
    EXPECT_EQ(page.Tree()->Items().Count(), 2);
    form().WMHotKey(1);
    Settle();
    // An ASSERT, because the next line dereferences the root's second child, which exists only if
    // the clip arrived.
    ASSERT_EQ(page.Tree()->Items().Count(), 3);
    // Child 0 is "a", so the clipped node was added after it, and it takes the clipboard text as
    // its title.
    EXPECT_EQ(page.Tree()->Items().GetFirstNode()->Item(1)->Text(), "clipped");

    // With the window itself in front the key does nothing.
    QApplication::setActiveWindow(&form());
    form().WMHotKey(1);
    Settle();
    EXPECT_EQ(page.Tree()->Items().Count(), 3);
    // The clipboard belongs to the whole application, so the text is removed before other tests
    // run.
    QGuiApplication::clipboard()->clear();
    page.SetState(TfraPage::kStateModified, false);
}

TEST_F(MainClipTest, TheSchemeTraceReachesTheViewerOnlyWithTheSettingOn)
{
    QTemporaryDir folder;
    // Set before the window is created, so the pipe is looked for in this folder and not in the
    // user's real runtime folder.
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    const std::string fifo = folder.path().toStdString() + "/Kestrane";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the writer only appears later on
    // this same thread.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    // Both rounds share one FIFO and reader. The silent round runs first, so no text from the
    // other round can be left over in it.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        Create(on ? "QonFactoryDebug=1\r\n" : "");
        orrelin::T_QonProtocolFactory& factory = form().Pages()->ProtocolFactory();
        EXPECT_EQ(factory.LogPipe().Connected(), on);
        factory.LogRequest("node:/a", 3);
        const std::string text = testsupport::ReadAvailable(reader);
        // With the setting on, the line is searched for within the text, so other trace output may
        // surround it; with it off not a single byte may arrive.
        if (on)
            EXPECT_NE(text.find("[0001] T_QonProtocol.Start : URL=[node:/a]\n"), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");
    }
    ::close(reader);
}
