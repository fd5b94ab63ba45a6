/*
 * Drives the tray icon's logic without a real notification area: a fake host records what the tray
 * asks of it, and a small form counts the closes that reach it. Each fixture test calls Make()
 * first, which builds the form, the host and the tray and waits until the window is on screen. It
 * then picks the task-bar and close settings, turns the tray on, and imitates the user by
 * minimising, pressing the close box or clicking the icon. The results are read from the form's
 * state, the tray's queries and the fake's fields.
 */
#include "myVCL/ui/TaskTray.h"

#include "platform/win/Codepage932.h"
#include "support/WindowGone.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// The notification area of a desktop, as far as the tray can see it.
struct FakeHost : T_TrayIconHost {
    explicit FakeHost(bool available) : available(available) {}
    bool Available() const override { return available; }
    void Add(const QIcon& i, const QString& t) override
    {
        shown = true;
        // Lets a test follow the icon after the host itself has been destroyed.
        if (shownOut)
            *shownOut = true;
        icon = i;
        tip = t;
    }
    void Remove() override
    {
        // Only the flag is cleared; the last icon and tip stay readable.
        shown = false;
        if (shownOut)
            *shownOut = false;
    }
    void SetIcon(const QIcon& i) override { icon = i; }
    void SetTip(const QString& t) override { tip = t; }

    bool available;
    bool shown = false;
    QIcon icon;
    QString tip;
    bool* shownOut = nullptr;  // outlives the host
};

// The main window: counts the closes that reach it.
class Form : public QMainWindow {
public:
    int closes = 0;

protected:
    // A close that the tray takes for itself does not get this far, so the count tells a form that
    // was closed from one that was merely hidden.
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QMainWindow::closeEvent(event);
    }
};

class TaskTray : public testing::Test {
protected:
    // May be called again within a test: the new form replaces and destroys the old one, so no
    // state passes from one table row to the next. Pointers taken from an earlier call are stale
    // after that.
    void Make(bool available = true)
    {
        form = std::make_unique<Form>();
        form->resize(300, 200);
        auto fake = std::make_unique<FakeHost>(available);
        // Taken before the move, which leaves the unique_ptr empty; the tray owns the host from
        // then on.
        host = fake.get();
        tray = new T_TaskTray(form.get(), std::move(fake));
        form->show();
        // CloseBox() needs the native window that showing creates. A failed assertion here leaves
        // only Make(), not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override { form.reset(); }

    // The window manager's minimise and close, as the title bar's buttons ask for them.
    void Minimise()
    {
        form->showMinimized();
        QApplication::processEvents();
        // A second pass gives work queued during the first a chance to run before the checks.
        QApplication::processEvents();
    }
    void CloseBox()
    {
        // As the window system delivers it: to the window, which passes it on as spontaneous.
        QCloseEvent event;
        QCoreApplication::sendEvent(form->windowHandle(), &event);
        QApplication::processEvents();
    }

    std::unique_ptr<Form> form;
    FakeHost* host = nullptr;
    T_TaskTray* tray = nullptr;
};

TEST_F(TaskTray, MinimisingHidesIntoTheTrayUnlessTheTaskBarKeepsIt)
{
    // With a tray, eBAR_HIDE and eBAR_SHOW both hide the minimised form and differ only in the
    // task button, while eBAR_SHOWMINIMIZE minimises it in the ordinary way. Without a tray, even
    // eBAR_HIDE has to behave like that, or the user could not get the form back.
    const struct {
        T_eTaskBar taskBar;
        bool trayAvailable;
        bool hidden;
        bool button;
    } cases[] = {
        {eBAR_HIDE, true, true, false},
        {eBAR_SHOW, true, true, true},
        {eBAR_SHOWMINIMIZE, true, false, true},
        {eBAR_HIDE, false, false, true},  // no tray: nothing may vanish
    };
    for (const auto& c : cases) {
        Make(c.trayAvailable);
        tray->SetTaskBar(c.taskBar);
        tray->SetTaskTray(true);
        EXPECT_EQ(host->shown, c.trayAvailable);
        EXPECT_EQ(tray->InTray(), c.trayAvailable);
        EXPECT_EQ(tray->TaskButtonShown(), c.button) << c.taskBar;
        Minimise();
        // Qt counts a minimised window as visible, so an ordinary minimise gives true for both
        // queries. In the tray both are false: the form is hidden and no longer reported as
        // minimised.
        EXPECT_EQ(form->isVisible(), !c.hidden) << c.taskBar << c.trayAvailable;
        EXPECT_EQ(form->isMinimized(), !c.hidden) << c.taskBar << c.trayAvailable;
        EXPECT_EQ(tray->TaskButtonShown(), c.button) << c.taskBar;
    }
}

TEST_F(TaskTray, ClickOnTheIconBringsTheFormBack)
{
    Make();
    tray->SetTaskBar(eBAR_HIDE);
    tray->SetTaskTray(true);
    Minimise();
    ASSERT_FALSE(form->isVisible());

    tray->IconActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(tray->TaskButtonShown());  // back without a task-bar button

    // The shown window changes its type in place: a page shown in it keeps its native window.
    const WId id = form->winId();
    testsupport::TGoneCounter counter(*form);
    tray->SetTaskBar(eBAR_SHOW);
    EXPECT_TRUE(tray->TaskButtonShown());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->winId(), id);
    EXPECT_EQ(counter.destroyed, 0);
    // Types such as Qt::Dialog and Qt::Tool contain the Qt::Window bit too, so the whole type
    // field is compared instead of testing that one bit.
    EXPECT_EQ(form->windowHandle()->flags() & Qt::WindowType_Mask, Qt::Window) << "the window system is told";
}

TEST_F(TaskTray, ClickHandlerCanKeepTheFormHidden)
{
    Make();
    tray->SetTaskTray(true);
    bool inMessage = false;
    // WMTaskIconMsg() is true only while the click is being handled, so it is noted inside the
    // handler and checked again after the call.
    tray->OnClick = [&](T_TaskTray* sender, QPoint, bool& handled) {
        inMessage = sender->WMTaskIconMsg();
        handled = true;
    };
    Minimise();
    tray->IconActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(inMessage);
    EXPECT_FALSE(tray->WMTaskIconMsg());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TaskTray, CloseBoxFollowsTheCloseAction)
{
    // eCLOSE_MINIMIZE does what minimising would do under the same task-bar setting: with
    // eBAR_SHOWMINIMIZE the form stays minimised, with eBAR_SHOW it goes into the tray. A form in
    // the tray and a closed one look alike from outside, so only the close count separates the
    // first row from the fourth.
    const struct {
        T_eCloseAction action;
        T_eTaskBar taskBar;
        bool trayAvailable;
        bool closed, visible, minimised;
    } cases[] = {
        {eCLOSE_TRAY, eBAR_SHOW, true, false, false, false},
        {eCLOSE_MINIMIZE, eBAR_SHOWMINIMIZE, true, false, true, true},
        {eCLOSE_MINIMIZE, eBAR_SHOW, true, false, false, false},
        {eCLOSE_EXIT, eBAR_SHOW, true, true, false, false},
        {eCLOSE_TRAY, eBAR_SHOW, false, true, false, false},  // no tray: closing closes
    };
    for (const auto& c : cases) {
        Make(c.trayAvailable);
        tray->SetCloseAction(c.action);
        tray->SetTaskBar(c.taskBar);
        tray->SetTaskTray(true);
        CloseBox();
        EXPECT_EQ(form->closes, c.closed ? 1 : 0) << c.action << c.taskBar;
        EXPECT_EQ(form->isVisible(), c.visible) << c.action << c.taskBar;
        EXPECT_EQ(form->isMinimized(), c.minimised) << c.action << c.taskBar;
    }
}

TEST_F(TaskTray, ProgramsOwnCloseAlwaysCloses)
{
    Make();
    tray->SetTaskTray(true);  // close action: into the tray
    // QWidget::close() sends a close event that is not spontaneous, unlike the one from
    // CloseBox(), so the close action does not hold it back.
    form->close();
    EXPECT_EQ(form->closes, 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TaskTray, TrayOffBringsBackAFormHiddenInIt)
{
    Make();
    tray->SetTaskBar(eBAR_HIDE);
    tray->SetTaskTray(true);
    CloseBox();
    ASSERT_FALSE(form->isVisible());
    // With the icon gone, a form still hidden could not be reached, so it is shown again, with a
    // task button in spite of eBAR_HIDE.
    tray->SetTaskTray(false);
    EXPECT_FALSE(host->shown);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(tray->TaskButtonShown());
}

TEST_F(TaskTray, TrayMenuUnlessTheHandlerTookTheClick)
{
    Make();
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    tray->PopupMenu = &menu;
    tray->SetTaskTray(true);
    bool take = true;
    // The handler reads take by reference, so the same handler first claims the click and then
    // lets it through to the menu.
    tray->OnContextPopup = [&](T_TaskTray*, QPoint, bool& handled) { handled = take; };
    tray->IconActivated(QSystemTrayIcon::Context);
    EXPECT_FALSE(menu.isVisible());
    take = false;
    tray->IconActivated(QSystemTrayIcon::Context);
    // The menu is still open after IconActivated() has returned, so showing it must not wait for
    // the user's choice.
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

TEST_F(TaskTray, TipIsTheApplicationTitleWhenEmptyAndCutToWholeCharacters)
{
    Make();
    QApplication::setApplicationDisplayName(QStringLiteral("Orrelin"));
    tray->SetTaskTray(true);
    EXPECT_EQ(host->tip, QStringLiteral("Orrelin"));
    // Set while the icon is shown, so the new tip has to reach the host at once.
    tray->SetTip("ノート"_sj);
    EXPECT_EQ(host->tip, QStringLiteral("ノート"));

    const std::string a = "亜"_sj;  // its second byte is one that can also start a character
    ASSERT_EQ(a, std::string("\x88\x9F"));
    // The limit is 63 bytes, and a double-byte character is kept whole or dropped. After 62 x's, 亜
    // would fill bytes 63 and 64, so the cut falls back to 62.
    const struct {
        std::string text;
        std::size_t bytes;
    } cases[] = {
        {std::string(70, 'x'), 63},
        {std::string(62, 'x') + a + "yyyy", 62},  // the 63rd byte would start a character
        {"x" + [&] {
             // One x and 35 double-byte characters make 71 bytes, and 1 + 31 * 2 = 63 ends exactly
             // on a character. That last byte, 9F, could also be a lead byte, so looking at it
             // alone would wrongly cut at 62; the character boundaries have to be counted from the
             // start.
             std::string s;
             for (int k = 0; k < 35; ++k)
                 s += a;
             return s;
         }(), 63},  // the 63rd byte ends one
        {std::string(63, 'x'), 63},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrayTip(c.text), c.text.substr(0, c.bytes)) << c.text.size();
}

TEST_F(TaskTray, IconChangesReachTheShownIcon)
{
    Make();
    QPixmap red(16, 16);
    red.fill(Qt::red);
    tray->SetIcon(QIcon(red));
    EXPECT_FALSE(host->shown);
    tray->SetTaskTray(true);
    // Copies of a QIcon share their cache key, so equal keys show that the host got this very
    // icon, although it was set before the tray was on.
    EXPECT_EQ(host->icon.cacheKey(), tray->Icon().cacheKey());
    tray->SetIcon(QIcon());
    EXPECT_FALSE(host->icon.isNull());  // the application's icon, or the desktop's
    EXPECT_TRUE(tray->Icon().isNull());
}

TEST_F(TaskTray, IconGoesWithTheForm)
{
    // Declared outside the block because the host writes to it while the form is being destroyed.
    // The fake has no destructor that clears it, so false at the end means that Remove() was
    // really called.
    bool shown = false;
    {
        Form other;
        auto fake = std::make_unique<FakeHost>(true);
        fake->shownOut = &shown;
        auto* t = new T_TaskTray(&other, std::move(fake));
        t->SetTaskTray(true);
        EXPECT_TRUE(shown);
    }
    EXPECT_FALSE(shown);
}

} // namespace
