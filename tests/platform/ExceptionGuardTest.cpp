// Where Qt calls the program's handlers (a command chosen, a signal, an input event, a timer), what
// a handler throws is shown to the user right there and never unwinds Qt's own frames: each case
// raises it from a path that Qt runs outside the application object's guard around events (a
// signal emitted directly, an event handed straight to the widget), so that only the guard at the
// meeting point can stop it.
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ListView.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using namespace win::literals;

// Hands `event` to `target` as Qt's delivery would, but without the application's guard.
void Deliver(QObject& target, QEvent& event) { static_cast<QObject&>(target).event(&event); }

void PressKey(QObject& target, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    Deliver(target, press);
}

// One way of raising an exception from a handler: `arm` sets a handler that calls `raise`, `fire`
// makes Qt call it.
struct Case {
    const char* where;
    std::function<void(const std::function<void()>& raise)> run;
};

TEST(ExceptionGuard, WhatAHandlerThrowsIsShownWhereQtCalledIt)
{
    const Case cases[] = {
        {"an action chosen", [](const auto& raise) {
             vcl::TAction action("acTest");
             action.OnExecute = [&](vcl::TObject*) { raise(); };
             action.QtAction()->trigger();
         }},
        {"an action's update as its menu opens", [](const auto& raise) {
             vcl::TAction action("acTest");
             action.OnUpdate = [&](vcl::TObject*) { raise(); };
             vcl::TMenuItem root;
             auto* item = root.Add(std::make_unique<vcl::TMenuItem>());
             item->SetAction(&action);
             root.RefreshMenu();
             emit root.Menu()->aboutToShow();
         }},
        {"a menu entry chosen", [](const auto& raise) {
             vcl::TMenuItem item("entry");
             item.OnClick = [&](vcl::TObject*) { raise(); };
             item.ViewAction()->trigger();
         }},
        {"a menu opening", [](const auto& raise) {
             vcl::TMenuItem root;
             root.Add(std::make_unique<vcl::TMenuItem>("entry"));
             root.OnPopup = [&](vcl::TObject*) { raise(); };
             emit root.Menu()->aboutToShow();
         }},
        {"a tool button clicked", [](const auto& raise) {
             vcl::TToolBar bar;
             vcl::TToolButton* button = bar.AddButton();
             button->OnClick = [&](vcl::TObject*) { raise(); };
             button->ViewAction()->trigger();
         }},
        {"a timer", [](const auto& raise) {
             win::TFakeClock clock;
             vcl::TTimer timer(10, [&] { raise(); });
             timer.SetEnabled(true);
             clock.Advance(10);
         }},
        {"a key in a tree", [](const auto& raise) {
             vcl::TTreeView tree;
             tree.OnKeyPress = [&](vcl::TTreeView*, char&) { raise(); };
             PressKey(tree, Qt::Key_A, QStringLiteral("a"));
         }},
        {"a tree's selection", [](const auto& raise) {
             vcl::TTreeView tree;
             vcl::TTreeNode* first = tree.Items().AddChild(nullptr, "a");
             tree.Items().AddChild(nullptr, "b");
             tree.SetChangeDelay(0);
             tree.OnChange = [&](vcl::TTreeView*, vcl::TTreeNode*) { raise(); };
             tree.selectionModel()->setCurrentIndex(tree.NodeIndex(first), QItemSelectionModel::ClearAndSelect);
         }},
        {"a key in a list", [](const auto& raise) {
             vcl::TListView list;
             list.OnKeyDown = [&](vcl::TListView*, int&, Qt::KeyboardModifiers) { raise(); };
             PressKey(list, Qt::Key_Down);
         }},
        {"an up-down arrow", [](const auto& raise) {
             vcl::TUpDown upDown;
             upDown.OnClick = [&](vcl::TUpDown*) { raise(); };
             upDown.btnUp->click();
         }},
    };
    struct Raised {
        const char* what;
        std::function<void()> raise;
        std::string shown;
    };
    const Raised raised[] = {
        {"the system's exception", [] { throw vcl::Exception("ファイルを開けません"_sj); }, "ファイルを開けません"_sj},
        {"any other", [] { throw 42; }, "予期しないエラーが発生しました。"_sj},
    };
    for (const Case& c : cases) {
        for (const Raised& r : raised) {
            SCOPED_TRACE(std::string(c.where) + ", " + r.what);
            testsupport::ScriptedPrompter prompter;
            prompter.Answer(vcl::mrOk, r.shown);
            EXPECT_NO_THROW(c.run(r.raise));
            ASSERT_EQ(prompter.Asked().size(), 1u);
            EXPECT_EQ(prompter.Asked()[0].type, vcl::mtError);
        }
    }
}

TEST(ExceptionGuard, GuardedTellsWhetherTheWorkRanThrough)
{
    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrOk, "index 7");
    int after = 0;
    EXPECT_TRUE(vcl::Guarded([&] { ++after; }));
    EXPECT_FALSE(vcl::Guarded([&] {
        throw std::out_of_range("index 7");
        ++after;
    }));
    EXPECT_EQ(after, 1);
}

// A slot given through GuardedSlot takes as many of the signal's arguments as it wants, and what
// it throws is shown instead of unwinding the emitting widget.
TEST(ExceptionGuard, AGuardedSlotTakesTheArgumentsItWantsAndStopsWhatItThrows)
{
    testsupport::ScriptedPrompter prompter;
    QAction action;
    action.setCheckable(true);
    bool received = false;
    int calls = 0;
    QObject::connect(&action, &QAction::triggered, &action, vcl::GuardedSlot([&](bool checked) { received = checked; }));
    QObject::connect(&action, &QAction::triggered, &action, vcl::GuardedSlot([&] { ++calls; }));
    QObject::connect(&action, &QAction::toggled, &action, vcl::GuardedSlot([](bool checked) {
                         if (!checked)
                             throw std::runtime_error("slot failed");
                     }));
    action.trigger();
    EXPECT_TRUE(received);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(prompter.Asked().empty());

    prompter.Answer(vcl::mrOk, "slot failed");
    EXPECT_NO_THROW(action.trigger());
    EXPECT_FALSE(received);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(prompter.Pending(), 0);
}

} // namespace
