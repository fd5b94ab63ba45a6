#include "myVCL/ui/FavoMenu.h"

#include "platform/vcl/ImgList.h"
#include "platform/win/Codepage932.h"

#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

namespace {

T_FavoTreeEx Sample()
{
    T_FavoTreeEx tree;
    tree.AddDoc("a", "/a.qon");
    auto* folder = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("F")));
    folder->AddDoc("b", "/b.qon");
    return tree;
}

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
    EXPECT_EQ(Captions(menu), (QStringList{"Add", "-", "a", "F"}));
    BuildMenu(tree, &menu, nullptr, open);  // building again does not pile up
    EXPECT_EQ(Captions(menu), (QStringList{"Add", "-", "a", "F"}));

    QMenu* sub = menu.actions().at(3)->menu<QMenu*>();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Captions(*sub), QStringList{"b"});
    sub->actions().at(0)->trigger();
    EXPECT_EQ(opened, QStringLiteral("/b.qon"));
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
    ASSERT_EQ(tree.Actions().size(), 2u);
    EXPECT_FALSE(tree.Actions()[0]->icon().isNull());
    tree.Actions()[0]->trigger();
    EXPECT_EQ(opened, QStringLiteral("/a.qon"));

    BuildActionMenu(tree, &menu, nullptr, [](QAction*) {});
    EXPECT_EQ(tree.Actions().size(), 2u);
    EXPECT_EQ(Captions(menu), (QStringList{"a", "F"}));
}

TEST(FavoMenu, InputSupportList)
{
    T_FavoTreeEx tree;
    QListWidget list;
    list.addItem(QStringLiteral("stale"));
    EXPECT_EQ(FillInputSupportList(tree, &list), 0);
    EXPECT_EQ(list.count(), 0);

    auto* templates = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("テンプレート"_sj)));
    auto* support = static_cast<T_FavoNode*>(templates->GetItem(templates->AddFolder("入力支援"_sj)));
    support->AddFolder("skipped");
    support->AddDoc("挨拶"_sj, "/t/greet.qon");
    support->AddDoc("署名"_sj, "/t/sign.qon");
    EXPECT_EQ(FillInputSupportList(tree, &list), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("挨拶"));
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(list.currentRow(), 0);
}
