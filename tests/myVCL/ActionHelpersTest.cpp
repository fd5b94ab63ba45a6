/*
 * Checks the helpers that find menu items by caption, switch an action manager's style by name and
 * sort its actions by category. The fixture builds a menu bar with one branch three levels deep
 * and keeps pointers to the inner items, so the searches are checked by identity and not by
 * caption.
 */
#include "myVCL/ui/SysUtils.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

namespace {

class ActionHelpers : public testing::Test {
protected:
    ActionHelpers()
    {
        vcl::TActionClient* file = bar.ActionClient().Items().Add();
        file->SetCaption("ファイル(&F)"_sj);
        file->Items().Add()->SetCaption("新規作成(&N)"_sj);
        reopen = file->Items().Add();
        reopen->SetCaption("開き直す(&R)"_sj);
        dirs = reopen->Items().Add();
        dirs->SetCaption("ディレクトリ(&D)"_sj);
        bar.ActionClient().Items().Add()->SetCaption("&Help");
    }

    vcl::TActionManager manager;
    // Declared after manager, so that the bar is destroyed before the manager it was given.
    vcl::TActionMainMenuBar bar{&manager};
    vcl::TActionClient* reopen = nullptr;
    vcl::TActionClient* dirs = nullptr;
};

} // namespace

TEST_F(ActionHelpers, FindActionClientIgnoresHotKeysAndCase)
{
    vcl::TActionClients& top = bar.ActionClient().Items();
    EXPECT_EQ(FindActionClient(top, "ファイル"_sj), top[0]);
    EXPECT_EQ(FindActionClient(top, "ファイル(&F)"_sj), top[0]);
    EXPECT_EQ(FindActionClient(top, "HELP"), top[1]);
    // The whole caption has to match; the beginning of "Help" is not enough.
    EXPECT_EQ(FindActionClient(top, "Hel"), nullptr);

    // An item bound to an action is found by the action's caption.
    vcl::TAction* action = manager.Add("acTool");
    action->SetCaption("ツール(&T)"_sj);
    top.Add()->SetAction(action);
    EXPECT_EQ(FindActionClient(top, "ツール"_sj), top[2]);
}

TEST_F(ActionHelpers, FindActionBarItemFollowsThePath)
{
    EXPECT_EQ(FindActionBarItem(bar, {"ファイル"_sj, "開き直す"_sj}), reopen);
    EXPECT_EQ(FindActionBarItem(bar, {"ファイル"_sj, "開き直す"_sj, "ディレクトリ"_sj}), dirs);
    // Caught by hand because the message is compared as well as the type.
    try {
        FindActionBarItem(bar, {"ファイル"_sj, "閉じる"_sj});
        ADD_FAILURE() << "a missing caption must fail";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Assertion failure (_SysUtils)");
    }
    // An empty path names no item and raises too, so callers never get a null pointer for it.
    EXPECT_THROW(FindActionBarItem(bar, {}), vcl::Exception);
}

TEST_F(ActionHelpers, SetActionBarStyleByName)
{
    SetActionBarStyle(manager, "Standard");
    EXPECT_EQ(manager.Style()->Name(), "Standard");
    EXPECT_TRUE(bar.styleSheet().isEmpty());
    SetActionBarStyle(manager, "XP Style");
    EXPECT_EQ(manager.Style()->Name(), "XP Style");
    EXPECT_FALSE(bar.styleSheet().isEmpty());
    // An unknown name raises and leaves the style set before in force.
    EXPECT_THROW(SetActionBarStyle(manager, "Classic"), vcl::Exception);
    EXPECT_EQ(manager.Style()->Name(), "XP Style");
}

TEST_F(ActionHelpers, SortActionsByCategory)
{
    // The categories are mixed on purpose: actions of one category must keep the order in which
    // they were added, as with acEditUndo before acEditRedo.
    const struct { const char* name; std::string category; } actions[] = {
        {"acEditUndo", "編集(&E)"_sj}, {"acFileNew", "ファイル(&F)"_sj}, {"acHelpAbout", "ヘルプ(&H)"_sj},
        {"acEditRedo", "編集(&E)"_sj}, {"acOther", "その他"_sj},        {"acFileOpen", "ファイル(&F)"_sj},
        {"acAttachOpen", ""},
    };
    for (const auto& a : actions)
        manager.Add(a.name)->SetCategory(a.category);
    // The list names categories without their hot keys, and its last one has no action, which does
    // no harm. Actions of unlisted categories follow at the end in the order of adding:
    // acHelpAbout, acOther, acAttachOpen.
    SortActionsByCategory(manager, {"ファイル"_sj, "編集"_sj, "表示"_sj});
    std::vector<std::string> order;
    for (int i = 0; i < manager.Count(); ++i)
        order.push_back(manager.Actions(i)->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"acFileNew", "acFileOpen", "acEditUndo", "acEditRedo", "acHelpAbout",
                                               "acOther", "acAttachOpen"}));
}
