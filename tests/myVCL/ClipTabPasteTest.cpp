// The field-by-field paste against a recording window: which keys reach the window below ours
// and what the clipboard holds at each paste, empty and trailing fields, the user's clipboard
// (every format) back afterwards also when typing fails, and a second paste while one runs.
#include "myVCL/ClipTabPaste.h"

#include "platform/win/Codepage932.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orrelin;

class RecordingWindow : public win::TForeignWindow {
public:
    explicit RecordingWindow(std::vector<std::string>& log) : log_(log) {}

    bool FindBelow(uintptr_t own) override
    {
        log_.push_back("below " + std::to_string(own));
        return hasTarget;
    }
    void Activate() override { ++activations; }
    // Active once asked to be, until `activeForKeys` keys went out (-1: for good).
    bool IsActive() const override
    {
        ++checks;
        return activations > 0 && (activeForKeys < 0 || keys < activeForKeys);
    }
    void SendPaste() override
    {
        ++keys;
        if (onPaste)
            onPaste();
        log_.push_back("paste " + win::QStringToSjis(QGuiApplication::clipboard()->text()));
    }
    void SendTab() override
    {
        ++keys;
        log_.push_back("tab");
    }

    bool hasTarget = true;
    int activations = 0;
    int activeForKeys = -1;
    int keys = 0;
    mutable int checks = 0;
    std::function<void()> onPaste;

private:
    std::vector<std::string>& log_;
};

class ClipTabPasteTest : public testing::Test {
protected:
    ClipTabPasteTest()
    {
        auto recorder = std::make_unique<RecordingWindow>(log);
        window = recorder.get();
        paster = std::make_unique<T_ClipTabPaste>(std::move(recorder));
        paster->Pause = [this](int milliseconds) { paused.push_back(milliseconds); };
    }
    // The user's clipboard: text, HTML and a format of some other program.
    void FillClipboard()
    {
        auto data = new QMimeData();
        data->setText(QStringLiteral("user text"));
        data->setHtml(QStringLiteral("<b>user</b>"));
        data->setData(QStringLiteral("application/x-other-program"), QByteArray("\x01\x02", 2));
        QGuiApplication::clipboard()->setMimeData(data);
    }
    void ExpectUserClipboard()
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), QStringLiteral("user text"));
        EXPECT_EQ(data->html(), QStringLiteral("<b>user</b>"));
        EXPECT_EQ(data->data(QStringLiteral("application/x-other-program")), QByteArray("\x01\x02", 2));
    }

    std::vector<std::string> log;
    std::vector<int> paused;
    RecordingWindow* window = nullptr;
    std::unique_ptr<T_ClipTabPaste> paster;
};

TEST_F(ClipTabPasteTest, TabsAndLineBreaksSeparateFields)
{
    using win::literals::operator""_sj;
    struct Case {
        std::string text;
        std::vector<std::string> keys;
    } cases[] = {
        {"a\tb\r\nc", {"paste a", "tab", "paste b", "tab", "paste c"}},
        // Two TABs in a row: an empty field gets no paste, but both TABs are typed.
        {"a\t\tb", {"paste a", "tab", "tab", "paste b"}},
        {"a\tb\t", {"paste a", "tab", "paste b", "tab"}},
        {"a\tb\r\n", {"paste a", "tab", "paste b"}},
        {"日本語\t値"_sj, {"paste " + "日本語"_sj, "tab", "paste " + "値"_sj}},
    };
    for (const Case& c : cases) {
        log.clear();
        FillClipboard();
        paster->Paste(c.text, 42);
        std::vector<std::string> expected{"below 42"};
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        EXPECT_EQ(log, expected) << c.text;
        ExpectUserClipboard();
    }
}

TEST_F(ClipTabPasteTest, TheTargetIsInFrontAndGivenTheDelayBeforeTyping)
{
    paster->Delay = 250;
    window->onPaste = [this] { EXPECT_GT(window->activations, 0); };
    paster->Paste("a", 7);
    ASSERT_FALSE(paused.empty());
    EXPECT_NE(std::find(paused.begin(), paused.end(), 250), paused.end());
    EXPECT_EQ(log, (std::vector<std::string>{"below 7", "paste a"}));
}

// A window the window manager raises but does not make active (one that takes no focus), or one
// that stops being active halfway: no key goes out once it is not the active window, the
// paste says so, and the user's clipboard comes back.
TEST_F(ClipTabPasteTest, NoKeyGoesOutWhileTheTargetIsNotTheActiveWindow)
{
    // A window that never became active differs from one that lost the keyboard on the way.
    struct Case {
        int activeForKeys;
        std::vector<std::string> keys;
        TPasteOutcome outcome;
    } cases[] = {
        {0, {}, TPasteOutcome::NotActive},
        {1, {"paste a"}, TPasteOutcome::LostKeyboard},
        {2, {"paste a", "tab"}, TPasteOutcome::LostKeyboard},
        {3, {"paste a", "tab", "paste b"}, TPasteOutcome::LostKeyboard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activeForKeys);
        log.clear();
        window->keys = 0;
        window->activeForKeys = c.activeForKeys;
        FillClipboard();
        EXPECT_EQ(paster->Paste("a\tb\t", 3), c.outcome);
        std::vector<std::string> expected{"below 3"};
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        EXPECT_EQ(log, expected);
        ExpectUserClipboard();
    }
    window->activeForKeys = -1;
    window->keys = 0;
    window->checks = 0;
    log.clear();
    EXPECT_EQ(paster->Paste("a\tb", 3), TPasteOutcome::Done);
    EXPECT_GE(window->checks, 4) << "a check before the typing and before each of its three keys";
}

TEST_F(ClipTabPasteTest, NothingHappensWithoutTextOrAWindowBelow)
{
    FillClipboard();
    paster->Paste("", 1);
    EXPECT_TRUE(log.empty());
    window->hasTarget = false;
    EXPECT_EQ(paster->Paste("a\tb", 1), TPasteOutcome::NoWindowBelow);
    EXPECT_EQ(log, std::vector<std::string>{"below 1"});
    EXPECT_EQ(window->activations, 0);
    ExpectUserClipboard();
}

TEST_F(ClipTabPasteTest, TheClipboardComesBackWhenTypingFails)
{
    FillClipboard();
    window->onPaste = [] { throw std::runtime_error("the window went away"); };
    EXPECT_NO_THROW(paster->Paste("a\tb", 1));
    ExpectUserClipboard();
    EXPECT_EQ(paster->BusyCount(), 0);

    // An empty clipboard stays empty.
    QGuiApplication::clipboard()->clear();
    window->onPaste = nullptr;
    paster->Paste("a", 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(ClipTabPasteTest, ASecondPasteWhileOneRunsReturnsAtOnce)
{
    int busyInside = 0;
    window->onPaste = [&] {
        busyInside = paster->BusyCount();
        paster->Paste("x\ty", 1);
    };
    paster->Paste("a", 1);
    EXPECT_EQ(busyInside, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"below 1", "paste a"}));
    EXPECT_EQ(paster->BusyCount(), 0);
}

} // namespace
