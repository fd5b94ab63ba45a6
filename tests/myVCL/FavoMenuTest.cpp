/*
 * Checks how a favourites tree becomes a Qt menu, an action-bar item or the rows of a list widget.
 * Each test builds a small tree, runs one builder on a target that often holds old entries, and
 * compares the captions that result. The menu tests then trigger an action, and the handler passed
 * to the builder records the file path the action carries. Folders are reached by the index that
 * AddFolder returns, so the order of the Add calls fixes the positions the tests look at.
 */
#include "myVCL/ui/FavoMenu.h"

#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/win/Codepage932.h"

#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

namespace {

// The order matters to the tests: index 0 is the document a, index 1 the folder F, which holds b.
// AddFolder returns the new folder's index, and GetItem gives it back as the base type, hence the
// cast.
T_FavoTreeEx Sample()
{
    T_FavoTreeEx tree;
    tree.AddDoc("a", "/a.qon");
    auto* folder = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("F")));
    folder->AddDoc("b", "/b.qon");
    return tree;
}

// Lists one level only, a separator as "-"; a submenu shows as its own title and has to be looked
// at separately.
QStringList Captions(const QMenu& menu)
{
    QStringList captions;
    for (const QAction* a : menu.actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

} // namespace

TEST(FavoMenu, BuildMenuReplacesWhatFollowsTheLastSeparator)
{
    T_FavoTreeEx tree = Sample();
    QMenu menu;
    menu.addAction(QStringLiteral("Add"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("old"));
    menu.addMenu(QStringLiteral("old folder"));

    QString opened;
    const auto open = [&](QAction* a) { opened = a->statusTip(); };
    BuildMenu(tree, &menu, nullptr, open);
    // "Add" and the separator stay, while "old" and "old folder" behind it give way to the tree's
    // two items.
    EXPECT_EQ(Captions(menu), (QStringList{"Add", "-", "a", "F"}));
    BuildMenu(tree, &menu, nullptr, open);  // building again does not pile up
    EXPECT_EQ(Captions(menu), (QStringList{"Add", "-", "a", "F"}));

    // Position 3 is the folder F, after Add, the separator and a.
    QMenu* sub = menu.actions().at(3)->menu<QMenu*>();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Captions(*sub), QStringList{"b"});
    sub->actions().at(0)->trigger();
    EXPECT_EQ(opened, QStringLiteral("/b.qon"));
    // BuildMenu leaves the tree's own action list empty; only BuildActionMenu fills it.
    EXPECT_TRUE(tree.Actions().empty());

    QMenu plain;
    plain.addAction(QStringLiteral("x"));
    BuildMenu(tree, &plain, static_cast<const T_FavoNode*>(tree.GetItem(1)), open);  // no separator: all replaced
    EXPECT_EQ(Captions(plain), QStringList{"b"});
}

TEST(FavoMenu, BuildActionMenuKeepsTheDocumentsActions)
{
    T_FavoTreeEx tree = Sample();
    vcl::TCustomImageList images;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    images.Add(QIcon(pixmap));
    tree.SetImages(&images);

    QMenu menu;
    QString opened;
    BuildActionMenu(tree, &menu, nullptr, [&](QAction* a) { opened = a->statusTip(); });
    // One action for each document, a and the nested b; the folder F adds none.
    ASSERT_EQ(tree.Actions().size(), 2u);
    EXPECT_FALSE(tree.Actions()[0]->icon().isNull());
    tree.Actions()[0]->trigger();
    EXPECT_EQ(opened, QStringLiteral("/a.qon"));

    BuildActionMenu(tree, &menu, nullptr, [](QAction*) {});
    // The second build replaces the first one's actions: still 2, not 4.
    EXPECT_EQ(tree.Actions().size(), 2u);
    EXPECT_EQ(Captions(menu), (QStringList{"a", "F"}));
}

// An action-bar item takes the favourites after what it holds, folders nested to any depth, each
// document an action that carries its file and runs the handler with itself.
TEST(FavoMenu, BuildActionMenuOnAnActionBarItem)
{
    T_FavoTreeEx tree = Sample();
    auto* folder = static_cast<T_FavoNode*>(tree.GetItem(1));
    // F now holds b at 0 and G at 1, and G holds c, so the tree is three levels deep.
    static_cast<T_FavoNode*>(folder->GetItem(folder->AddFolder("G")))->AddDoc("c", "/c.qon");
    vcl::TActionClient item;
    // An entry already in the item. The caption "-" makes it a separator, and the build has to
    // leave it at position 0.
    item.Items().Add()->SetCaption("-");
    vcl::TActionList actions;
    std::vector<std::string> run;
    BuildActionMenu(tree, item, nullptr, actions, [&run](vcl::TObject* sender) {
        run.push_back(static_cast<vcl::TAction*>(sender)->Hint());
    });

    // The old separator, then a, then F.
    ASSERT_EQ(item.Items().Count(), 3);
    EXPECT_TRUE(item.Items()[0]->IsSeparator());
    EXPECT_EQ(item.Items()[1]->Caption(), "a");
    vcl::TActionClient* f = item.Items()[2];
    // A folder is a bare caption with children; only documents get an action.
    EXPECT_EQ(f->Action(), nullptr);
    EXPECT_EQ(f->Caption(), "F");
    ASSERT_EQ(f->Items().Count(), 2);
    EXPECT_EQ(f->Items()[0]->Caption(), "b");
    vcl::TActionClient* g = f->Items()[1];
    EXPECT_EQ(g->Caption(), "G");
    ASSERT_EQ(g->Items().Count(), 1);
    ASSERT_NE(g->Items()[0]->Action(), nullptr);
    // The documents a, b and c, from all three levels, share this one list.
    EXPECT_EQ(actions.Count(), 3);
    g->Items()[0]->Action()->Execute();
    item.Items()[1]->Action()->Execute();
    // The handler gets the action itself as sender, so Hint gives the file of the one executed:
    // first c from the innermost folder, then a.
    EXPECT_EQ(run, (std::vector<std::string>{"/c.qon", "/a.qon"}));
}

TEST(FavoMenu, InputSupportList)
{
    T_FavoTreeEx tree;
    QListWidget list;
    list.addItem(QStringLiteral("stale"));
    // Without the input support folder the count is 0, and the stale row is cleared all the same.
    EXPECT_EQ(FillInputSupportList(tree, &list), 0);
    EXPECT_EQ(list.count(), 0);

    auto* templates = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("テンプレート"_sj)));
    auto* support = static_cast<T_FavoNode*>(templates->GetItem(templates->AddFolder("入力支援"_sj)));
    // Takes index 0 in the folder, so that the documents' indexes, 1 and 2, differ from their
    // rows, 0 and 1.
    support->AddFolder("skipped");
    support->AddDoc("挨拶"_sj, "/t/greet.qon");
    support->AddDoc("署名"_sj, "/t/sign.qon");
    EXPECT_EQ(FillInputSupportList(tree, &list), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("挨拶"));
    // The row keeps the document's index in its folder, not its row: row 1 is the item at index 2.
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toInt(), 2);
    // After filling, the first row is the current one.
    EXPECT_EQ(list.currentRow(), 0);
}
