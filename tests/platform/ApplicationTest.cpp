// The application object's last guard around every event: an exception that leaves an event handler,
// a timer or a queued call is shown through the prompter and the event loop goes on; a failure while it is
// shown is never shown again in a loop.
#include "platform/vcl/ui/Application.h"

#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace win::literals;

// An object whose events run `act`; events counts the events that reached its handler. Its
// handler sits straight below the application's guard: a widget's handling between the two would
// be unwound as well, and Qt builds its own frames without cleanup for exceptions (the event in
// flight would leak).
struct EventTarget {
    struct Receiver : QObject {
        std::function<void()> handle;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            handle();
            return true;
        }
    } receiver;
    int events = 0;
    std::function<void()> act;

    EventTarget()
    {
        receiver.handle = [this] {
            ++events;
            if (act)
                act();
        };
    }
    void Send()
    {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
    }
};

TEST(Application, AnExceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn)
{
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::vector<std::string> shown;  // the error boxes, in order
    };
    const Case cases[] = {
        {"a failure of the system", [] { throw vcl::Exception("ファイルを開けません"_sj); }, {"ファイルを開けません"_sj}},
        {"any standard exception", [] { throw std::out_of_range("index 7"); }, {"index 7"}},
        {"a silent stop", [] { throw vcl::Exception(std::string()); }, {}},
        {"not a standard exception", [] { throw 42; }, {"予期しないエラーが発生しました。"_sj}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScriptedPrompter prompter;
        for (const std::string& text : c.shown)
            prompter.Answer(vcl::mrOk, text);
        EventTarget target;
        target.act = c.raise;
        target.Send();
        ASSERT_EQ(prompter.Asked().size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(prompter.Asked()[i].text, c.shown[i]);
            EXPECT_EQ(prompter.Asked()[i].type, vcl::mtError);
        }
        // The handler and the loop still work.
        target.act = nullptr;
        target.Send();
        EXPECT_EQ(target.events, 2);
    }
}

TEST(Application, TimersAndQueuedCallsAreGuardedAsWell)
{
    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrOk, "timer"_sj).Answer(vcl::mrOk, "queued"_sj);
    QObject context;
    bool after = false;
    QTimer::singleShot(0, &context, [] { throw vcl::Exception("timer"); });
    QMetaObject::invokeMethod(&context, [] { throw vcl::Exception("queued"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&context, [&after] { after = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return after && prompter.Pending() == 0; }));
    EXPECT_EQ(prompter.Asked().size(), 2u);
}

// A prompter whose box may fail, or meet another exception in its own event loop.
class TroubledPrompter : public vcl::TPrompter {
public:
    int MessageBox(const std::string& text, const std::string&, unsigned) override { return Ask(text); }
    int MessageDlg(const std::string& text, vcl::TMsgDlgType, vcl::TMsgDlgButtons, vcl::TDlgPlacement*) override
    {
        return Ask(text);
    }
    int RunModal(vcl::TModalDialog& dialog) override { return Ask(dialog.Caption()); }

    std::vector<std::string> asked;
    std::function<void()> whileShown;  // runs as the box's own event loop would
    bool fails = false;

private:
    int Ask(const std::string& text)
    {
        asked.push_back(text);
        if (whileShown)
            whileShown();
        if (fails)
            throw std::runtime_error("the box could not be shown");
        return vcl::mrOk;
    }
    const vcl::TPrompterScope scope_{*this};
};

TEST(Application, AFailureWhileReportingIsNotReportedAgain)
{
    TroubledPrompter prompter;
    prompter.fails = true;
    EventTarget target;
    target.act = [] { throw vcl::Exception("first"); };
    target.Send();
    EXPECT_EQ(prompter.asked, std::vector<std::string>{"first"});
    // The next failure is shown again: the guard is not left stuck.
    prompter.fails = false;
    target.act = [] { throw vcl::Exception("second"); };
    target.Send();
    EXPECT_EQ(prompter.asked, (std::vector<std::string>{"first", "second"}));
}

TEST(Application, AnExceptionWhileTheBoxIsUpAsksNothingMore)
{
    TroubledPrompter prompter;
    EventTarget other;
    other.act = [] { throw vcl::Exception("while shown"); };
    prompter.whileShown = [&other] { other.Send(); };
    EventTarget target;
    target.act = [] { throw vcl::Exception("shown"); };
    target.Send();
    EXPECT_EQ(prompter.asked, std::vector<std::string>{"shown"});
    EXPECT_EQ(other.events, 1);
    prompter.whileShown = nullptr;
    other.Send();
    EXPECT_EQ(prompter.asked, (std::vector<std::string>{"shown", "while shown"}));
}

} // namespace
