/*
 * Builds trees of menu items and checks what the Qt menu shows of them and how a choice comes
 * back. Popup calls OnPopup and brings the QMenu into line with the items, so the tests change
 * items first, open the menu and then read its actions. A parent owns the items added to it, and
 * the pointers that Add returns serve to change them later. The last tests need no open menu: they
 * check grouping and order on the items alone.
 */
#include "platform/vcl/ui/Menus.h"
#include "platform/win/Codepage932.h"
#include "support/ActionTexts.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace win::literals;
using testsupport::Item;
using testsupport::Q;
using testsupport::Texts;

TEST(Menus, AMenuShowsTheItemsWhenItOpens)
{
    vcl::TPopupMenu popup;
    vcl::TMenuItem* a = popup.Items().Add(Item("&Alpha"));
    popup.Items().Add(Item("-"));
    vcl::TMenuItem* sub = popup.Items().Add(Item("&Sub"));
    sub->Add(Item("Inner"));
    vcl::TMenuItem* hidden = popup.Items().Add(Item("Hidden"));
    hidden->SetVisible(false);
    a->SetHint("short|the long hint");

    int popups = 0;
    popup.Items().OnPopup = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &popup.Items());
        ++popups;
    };
    popup.Popup(20, 20);
    EXPECT_EQ(popups, 1);
    // The hidden item gets no action, so positions in actions() count shown items: 0 is Alpha, 1
    // the line, 2 the submenu.
    EXPECT_EQ(Texts(*popup.Menu()), (QStringList{"&Alpha", "-", "&Sub"}));
    // A hint holds two texts parted by a bar, and the part after it becomes the status tip.
    EXPECT_EQ(popup.Menu()->actions()[0]->statusTip(), QStringLiteral("the long hint"));
    EXPECT_EQ(popup.Menu()->actions()[2]->menu(), sub->Menu());
    popup.Menu()->close();

    // Changes show the next time the menu opens.
    popup.Items().Delete(1);
    a->SetCaption("&Beta");
    popup.Popup(20, 20);
    EXPECT_EQ(Texts(*popup.Menu()), (QStringList{"&Beta", "&Sub"}));
    popup.Menu()->close();
}

// A line is a bare separator: the style draws a separator's text at the left of the line.
TEST(Menus, ALineShowsAsASeparatorWithoutText)
{
    vcl::TPopupMenu popup;
    popup.Items().Add(Item("&Alpha"));
    vcl::TMenuItem* line = popup.Items().Add(Item("-"));
    // One item goes from line to text and back, so a separator flag or a text left over from the
    // previous opening would show up here.
    for (const auto& [caption, separator] : {std::pair{"-", true}, std::pair{"&Beta", false}, std::pair{"-", true}}) {
        line->SetCaption(caption);
        popup.Popup(20, 20);
        const QAction* shown = popup.Menu()->actions().at(1);
        EXPECT_EQ(shown->isSeparator(), separator) << caption;
        EXPECT_EQ(shown->text(), separator ? QString() : QString(caption));
        popup.Menu()->close();
    }
}

TEST(Menus, ChoosingAnItemCallsOnClickWithTheItem)
{
    vcl::TPopupMenu popup;
    vcl::TMenuItem* first = popup.Items().Add(Item("&1 first"));
    vcl::TMenuItem* second = popup.Items().Add(Item("&2 second"));
    vcl::TObject* clicked = nullptr;
    const vcl::TNotifyEvent onClick = [&](vcl::TObject* sender) { clicked = sender; };
    first->OnClick = onClick;
    second->OnClick = onClick;

    popup.Popup(20, 20);
    // The key 2 is the mnemonic of "&2 second", so the choice passes through Qt's own key handling
    // and must reach the second item rather than the first.
    QTest::keyClick(popup.Menu(), Qt::Key_2);
    EXPECT_EQ(clicked, second);

    clicked = nullptr;
    second->SetEnabled(false);
    // Click is called on the item directly, so it is the item itself that must hold back OnClick
    // while disabled.
    second->Click();
    EXPECT_EQ(clicked, nullptr);
}

TEST(Menus, AnItemBoundToAnActionShowsAndExecutesIt)
{
    vcl::TActionList list;
    vcl::TAction* copy = list.Add("acEditCopy");
    copy->SetCaption("コピー(&C)"_sj);
    copy->SetHint("コピー"_sj);
    int executed = 0;
    copy->OnExecute = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, copy);
        ++executed;
    };
    vcl::TPopupMenu popup;
    vcl::TMenuItem* item = popup.Items().Add(Item("ignored"));
    item->SetAction(copy);
    EXPECT_EQ(item->Caption(), "コピー(&C)"_sj);
    EXPECT_EQ(item->Hint(), "コピー"_sj);

    popup.Popup(20, 20);
    EXPECT_EQ(Texts(*popup.Menu()), QStringList{Q("コピー(&C)")});
    popup.Menu()->actions()[0]->trigger();
    EXPECT_EQ(executed, 1);
    popup.Menu()->close();

    list.Clear();  // the item lets go of the freed action
    // While bound, the item answers with the action's caption. Its own caption is kept underneath
    // and comes back once the action is gone.
    EXPECT_EQ(item->Action(), nullptr);
    EXPECT_EQ(item->Caption(), "ignored");
}

TEST(Menus, RadioItemsOfAGroupExcludeEachOther)
{
    vcl::TMenuItem parent;
    vcl::TMenuItem* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = parent.Add(Item("r" + std::to_string(i)));
        items[i]->SetRadioItem(true);
        // Items 0 and 1 share group 1 and item 2 is alone in group 2. Checking them in the order
        // 0, 2, 1 therefore clears 0 and leaves 2 checked.
        items[i]->SetGroupIndex(i < 2 ? 1 : 2);
    }
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    items[1]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[1]->Checked());
    EXPECT_TRUE(items[2]->Checked());  // another group
}

TEST(Menus, ItemsMoveBetweenPlaces)
{
    vcl::TMenuItem parent;
    vcl::TMenuItem* a = parent.Add(Item("a"));
    vcl::TMenuItem* b = parent.Add(Item("b"));
    vcl::TMenuItem* c = parent.Add(Item("c"));
    // Moving c to the front turns a, b, c into c, a, b, so the others each go up by one.
    c->SetMenuIndex(0);
    EXPECT_EQ(parent[0], c);
    EXPECT_EQ(a->MenuIndex(), 1);
    EXPECT_EQ(b->MenuIndex(), 2);
    // Remove hands ownership to the caller, unlike Delete. Two items remain, at indexes 0 and 1,
    // so index 2 throws.
    std::unique_ptr<vcl::TMenuItem> taken = parent.Remove(a);
    EXPECT_EQ(taken->Parent(), nullptr);
    EXPECT_EQ(parent.Count(), 2);
    EXPECT_THROW(parent.Items(2), vcl::Exception);
}
