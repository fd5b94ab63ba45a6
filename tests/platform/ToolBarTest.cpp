/*
 * Exercises vcl::TToolBar as a live Qt widget: the window title it derives from its caption, the
 * QToolButton behind each TToolButton, and the size and stacking of a floating bar. The tests set
 * things up through the VCL-style calls, show the bar, and read the outcome back from Qt to see
 * that both sides agree. Widgets and window handles are asked for only after show(), and are
 * asserted non-null before they are used.
 */
#include "platform/vcl/ui/ToolBar.h"

#include "platform/vcl/ui/Menus.h"
#include "platform/win/Codepage932.h"
#include "support/ActionTexts.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

using namespace win::literals;
using testsupport::Item;
using testsupport::Q;
using testsupport::Texts;

// A floating bar's window is named by the bar's caption as a title shows it, without the hot key
// the caption carries for the command that shows the bar.
TEST(ToolBar, ItsWindowTitleIsTheCaptionWithoutItsHotKey)
{
    struct Case {
        std::string caption;
        QString title;
    };
    // A bracketed hot key goes together with its brackets, a bare & goes alone, and a doubled &&
    // stands for one literal &, so "&Tools && more" becomes "Tools & more".
    const Case cases[] = {
        {"書式のボタン(&R)"_sj, Q("書式のボタン")},
        {"標準(&S) バー"_sj, Q("標準 バー")},
        {"&Tools && more", QStringLiteral("Tools & more")},
        {"標準"_sj, Q("標準")},
    };
    for (const Case& c : cases) {
        vcl::TToolBar bar;
        bar.SetCaption(c.caption);
        vcl::FloatToolBar(bar, QRect(10, 10, 100, 30));
        bar.show();
        EXPECT_EQ(bar.windowTitle(), c.title) << c.caption;
        ASSERT_NE(bar.windowHandle(), nullptr);
        EXPECT_EQ(bar.windowHandle()->title(), c.title) << c.caption;
        // The title is derived and the caption is kept as set, so it must read back byte for byte,
        // "(&R)" included.
        EXPECT_EQ(bar.Caption(), c.caption);
    }
}

TEST(ToolBar, ButtonsShowTheirActionsAndStyles)
{
    vcl::TActionList list;
    vcl::TAction* bold = list.Add("acRichBold");
    bold->SetCaption("太字(&B)"_sj);
    vcl::TAction* open = list.Add("acFileOpen");
    open->SetCaption("開く(&O)"_sj);
    int opened = 0;
    open->OnExecute = [&](vcl::TObject*) { ++opened; };
    vcl::TPopupMenu folders;
    folders.Items().Add(Item("/tmp"));

    vcl::TToolBar bar;
    bar.SetCaption("標準"_sj);
    EXPECT_EQ(bar.windowTitle(), Q("標準"));
    vcl::TToolButton* b1 = bar.AddButton();
    b1->SetAction(bold);
    b1->SetStyle(vcl::TToolButtonStyle::tbsCheck);
    vcl::TToolButton* gap = bar.AddButton();
    gap->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
    vcl::TToolButton* b2 = bar.AddButton();
    b2->SetAction(open);
    b2->SetStyle(vcl::TToolButtonStyle::tbsDropDown);
    b2->SetDropdownMenu(&folders);
    bar.show();

    EXPECT_EQ(Texts(bar), (QStringList{Q("太字(&B)"), "-", Q("開く(&O)")}));
    QToolButton* dropDown = b2->Widget();
    ASSERT_NE(dropDown, nullptr);
    EXPECT_EQ(dropDown->menu(), folders.Menu());
    EXPECT_EQ(dropDown->popupMode(), QToolButton::MenuButtonPopup);

    // With MenuButtonPopup the right-hand part of the button opens the menu, so the click lands
    // four pixels from the left edge, where it executes the action.
    QTest::mouseClick(dropDown, Qt::LeftButton, {}, QPoint(4, dropDown->height() / 2));
    EXPECT_EQ(opened, 1);

    bold->SetChecked(true);  // a check button shows the action's mark as pressed
    ASSERT_NE(b1->Widget(), nullptr);
    EXPECT_TRUE(b1->Widget()->isChecked());
    EXPECT_TRUE(b1->Down());

    // The button at index 2 goes to index 0 and the others shift right by one. That puts bold at
    // index 1, which is the one DeleteButton(1) then removes.
    bar.MoveButton(2, 0);
    EXPECT_EQ(Texts(bar), (QStringList{Q("開く(&O)"), Q("太字(&B)"), "-"}));
    bar.DeleteButton(1);
    EXPECT_EQ(Texts(bar), (QStringList{Q("開く(&O)"), "-"}));
    list.Clear();  // a button whose action goes keeps its place, without an action
    EXPECT_EQ(bar.ButtonCount(), 2);
    EXPECT_EQ(bar.Buttons(0)->Action(), nullptr);
}

TEST(ToolBar, AButtonWithoutAnActionClicksAndChecksItself)
{
    vcl::TToolBar bar;
    vcl::TToolButton* button = bar.AddButton();
    button->SetCaption("Go");
    button->SetStyle(vcl::TToolButtonStyle::tbsCheck);
    vcl::TObject* sender = nullptr;
    button->OnClick = [&](vcl::TObject* s) { sender = s; };
    bar.show();
    ASSERT_NE(button->Widget(), nullptr);
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(sender, button);
    // No action holds the checked state here, so the button has to keep it itself, and the VCL
    // side and the widget must agree after one click.
    EXPECT_TRUE(button->Down());
    EXPECT_TRUE(button->Widget()->isChecked());
}

// A floated bar whose contents grow afterwards (a box made when it first shows) takes the size
// they ask for, and once its main window shows, the bar stays over it.
TEST(ToolBar, AFloatingBarGrowsWithItsContentsAndStaysOverItsMainWindow)
{
    QMainWindow main;
    // The main window is the bar's Qt parent and deletes it, which is why the bar is made with new
    // and never deleted here.
    auto* bar = new vcl::TToolBar(&main);
    main.addToolBar(bar);
    bar->AddButton()->SetCaption("a");
    const QSize small = bar->sizeHint();
    vcl::FloatToolBar(*bar, QRect(QPoint(300, 400), small));
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    auto* box = new QComboBox;
    box->setMinimumWidth(250);
    bar->addWidget(box);
    // The new size may come only with later events, so it is polled for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->size() == bar->sizeHint(); }, 5000))
        << bar->width() << " instead of " << bar->sizeHint().width();
    EXPECT_GT(bar->width(), 250);
    EXPECT_EQ(bar->pos(), QPoint(300, 400));

    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->windowHandle()->transientParent() == main.windowHandle(); }, 5000));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isFloating());
}
