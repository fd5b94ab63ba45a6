// The clipboard as pastes read it, on an X server of the test's own, held by another client that
// answers at once, late, in pieces or never: what the owner offers comes as the toolkit's own read
// gives it, a silent owner costs the read (which says so) and not more than its bound, and the
// formats on offer are known without waiting.

#include "platform/vcl/Clipboard.h"
#include "platform/win/Codepage932.h"
#include "support/XSelectionOwner.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::XSelectionOwner;
using TMode = XSelectionOwner::TMode;

const QStringList kPasteTypes{QStringLiteral("text/plain"), QStringLiteral("text/html"), QStringLiteral("text/rtf")};

// Runs the event loop until `done` holds or a generous deadline passes.
template <class Done>
bool WaitFor(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ClipboardX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display";
    }

    // The owner takes the clipboard, and the toolkit has heard of it (it reads the new owner's
    // types, not those it knew of the last one).
    static bool Take(XSelectionOwner& owner, std::map<std::string, std::string> data, TMode mode,
                     std::chrono::milliseconds delay = {})
    {
        bool changed = false;
        const QMetaObject::Connection heard = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                                               [&changed](QClipboard::Mode m) { changed |= m == QClipboard::Clipboard; });
        const bool taken = owner.Own(std::move(data), mode, delay) && WaitFor([&changed] { return changed; });
        QObject::disconnect(heard);
        return taken;
    }

    std::vector<std::string> told;
    vcl::TClipboardUnreadHandler handler{[this](const std::string& text) { told.push_back(text); }};
};

// What another program offers is read whole, in the toolkit's types: the same text, HTML and RTF
// the toolkit's own read gives, also when it comes late or in pieces.
TEST_F(ClipboardX11Test, WhatTheOwnerHandsOverIsWhatTheToolkitReads)
{
    std::string large;
    for (int i = 0; large.size() < 3 * 1024 * 1024; ++i)
        large += "line " + std::to_string(i) + " 日本語\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> data;
        TMode mode;
        int delayMs;
    };
    const Case cases[] = {
        {"at once", {{"UTF8_STRING", "plain ü"}, {"text/html", "<b>bold</b>"}, {"text/rtf", "{\\rtf1 r}"}}, TMode::Answer, 0},
        {"late, within the bound", {{"UTF8_STRING", "late"}}, TMode::Delay, 100},
        // Each piece within the bound, the whole far beyond it: an owner that keeps answering
        // is read to the end.
        {"in slow pieces", {{"UTF8_STRING", large.substr(0, 512 * 1024)}}, TMode::Delay, 100},
        {"in pieces", {{"UTF8_STRING", large}, {"text/html", "<p>" + large}}, TMode::Answer, 0},
        {"Latin-1 only", {{"STRING", "caf\xe9"}}, TMode::Answer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XSelectionOwner owner;
        ASSERT_TRUE(Take(owner, c.data, c.mode, std::chrono::milliseconds(c.delayMs)));
        const vcl::TClipboardContents read = vcl::ReadClipboard(kPasteTypes);
        ASSERT_TRUE(read.Read());
        EXPECT_TRUE(read.Copied());
        const QMimeData* toolkit = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(toolkit, nullptr);
        EXPECT_EQ(read->text(), toolkit->text());
        EXPECT_EQ(read->html(), toolkit->html());
        EXPECT_EQ(read->data("text/rtf"), toolkit->data("text/rtf"));
        EXPECT_EQ(read->hasHtml(), c.data.count("text/html") > 0);
        EXPECT_FALSE(read->text().isEmpty());
    }
    EXPECT_TRUE(told.empty());
}

// An owner that never answers costs the read its bound, not the toolkit's seconds: nothing is
// read, and the handler hears why.
TEST_F(ClipboardX11Test, ASilentOwnerCostsTheReadAndSaysSo)
{
    XSelectionOwner owner;
    ASSERT_TRUE(Take(owner, {{"UTF8_STRING", "never"}}, TMode::Silent));
    QElapsedTimer timer;
    timer.start();
    const vcl::TClipboardContents read = vcl::ReadClipboard(kPasteTypes);
    const qint64 elapsed = timer.elapsed();
    EXPECT_FALSE(read.Read());
    EXPECT_TRUE(read->formats().isEmpty());
    EXPECT_GE(owner.Requests(), 1);
    // The bound, far below the toolkit's five seconds, whatever the machine's load.
    EXPECT_LT(elapsed, 3000);
    EXPECT_EQ(told, std::vector<std::string>{vcl::ClipboardUnreadText()});

    // A paste that passes through several readers waits once and says it once.
    told.clear();
    const int asked = owner.Requests();
    {
        const vcl::TClipboardHold hold(kPasteTypes);
        EXPECT_FALSE(hold.Contents().Read());
        EXPECT_FALSE(vcl::ReadClipboard(kPasteTypes).Read());
        EXPECT_FALSE(vcl::ReadClipboard({QStringLiteral("text/plain")}).Read());
    }
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(owner.Requests(), asked + 1);
}

// No owner: the clipboard is empty, at once. The program's own clipboard is read from the toolkit
// without asking the server.
TEST_F(ClipboardX11Test, AnEmptyClipboardAndTheProgramsOwn)
{
    {
        XSelectionOwner owner;
        ASSERT_TRUE(owner.Own({{"UTF8_STRING", "gone"}}, TMode::Answer));
        owner.Release();
    }
    ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    const vcl::TClipboardContents empty = vcl::ReadClipboard(kPasteTypes);
    EXPECT_TRUE(empty.Read());
    EXPECT_TRUE(empty->formats().isEmpty());
    EXPECT_TRUE(WaitFor([] { return vcl::ClipboardFormats() && vcl::ClipboardFormats()->isEmpty(); }));

    QGuiApplication::clipboard()->setText(QStringLiteral("ours"));
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    const vcl::TClipboardContents own = vcl::ReadClipboard(kPasteTypes);
    EXPECT_TRUE(own.Read());
    EXPECT_FALSE(own.Copied());
    EXPECT_EQ(own->text(), QStringLiteral("ours"));
    EXPECT_TRUE(vcl::ClipboardFormats() && vcl::ClipboardFormats()->contains(QStringLiteral("text/plain")));
    EXPECT_TRUE(told.empty());
}

// What commands need to be enabled is learnt in the background: asking never waits, and the
// answer follows the owner that took the clipboard last.
TEST_F(ClipboardX11Test, TheFormatsOnOfferAreKnownWithoutWaiting)
{
    XSelectionOwner silent;
    ASSERT_TRUE(Take(silent, {{"UTF8_STRING", "x"}}, TMode::Silent));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(vcl::ClipboardFormats().has_value());
    }
    EXPECT_LT(timer.elapsed(), 1000);
    silent.Release();

    XSelectionOwner html;
    ASSERT_TRUE(Take(html, {{"text/html", "<i>x</i>"}, {"image/png", "png"}}, TMode::Answer));
    ASSERT_TRUE(WaitFor([] {
        const std::optional<QStringList> formats = vcl::ClipboardFormats();
        return formats && formats->contains(QStringLiteral("text/html"));
    }));
    const QStringList formats = *vcl::ClipboardFormats();
    EXPECT_FALSE(formats.contains(QStringLiteral("text/plain")));
    EXPECT_TRUE(formats.contains(QStringLiteral("application/x-qt-image")));
    EXPECT_TRUE(told.empty());
}

} // namespace
