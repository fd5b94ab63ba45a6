// The application object's guard around every event: an exception that leaves a slot, a timer or
// a queued call is shown through the prompter and the event loop goes on; a failure while it is
// shown is never shown again in a loop.
#include "platform/vcl/ui/Application.h"

#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "support/ScriptedPrompter.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace win::literals;

// A button whose click runs `act`; clicks counts the clicks that reached its slot.
struct Clicked {
    QPushButton button;
    int clicks = 0;
    std::function<void()> act;

    Clicked()
    {
        QObject::connect(&button, &QPushButton::clicked, [this] {
            ++clicks;
            if (act)
                act();
        });
    }
    void Click() { QTest::mouseClick(&button, Qt::LeftButton); }
};

TEST(Application, AnExceptionLeavingASlotIsShownAndTheLoopGoesOn)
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
        Clicked target;
        target.act = c.raise;
        target.Click();
        ASSERT_EQ(prompter.Asked().size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(prompter.Asked()[i].text, c.shown[i]);
            EXPECT_EQ(prompter.Asked()[i].type, vcl::mtError);
        }
        // The button and the loop still work.
        target.act = nullptr;
        target.Click();
        EXPECT_EQ(target.clicks, 2);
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
    Clicked target;
    target.act = [] { throw vcl::Exception("first"); };
    target.Click();
    EXPECT_EQ(prompter.asked, std::vector<std::string>{"first"});
    // The next failure is shown again: the guard is not left stuck.
    prompter.fails = false;
    target.act = [] { throw vcl::Exception("second"); };
    target.Click();
    EXPECT_EQ(prompter.asked, (std::vector<std::string>{"first", "second"}));
}

TEST(Application, AnExceptionWhileTheBoxIsUpAsksNothingMore)
{
    TroubledPrompter prompter;
    Clicked other;
    other.act = [] { throw vcl::Exception("while shown"); };
    prompter.whileShown = [&other] { other.Click(); };
    Clicked target;
    target.act = [] { throw vcl::Exception("shown"); };
    target.Click();
    EXPECT_EQ(prompter.asked, std::vector<std::string>{"shown"});
    EXPECT_EQ(other.clicks, 1);
    prompter.whileShown = nullptr;
    other.Click();
    EXPECT_EQ(prompter.asked, (std::vector<std::string>{"shown", "while shown"}));
}

} // namespace
