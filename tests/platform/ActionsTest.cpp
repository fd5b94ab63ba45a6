/*
 * Checks that actions and menu items are mirrored into Qt objects, and that what the user does
 * there comes back to them. An action passes its texts, shortcuts, state and icon to a QAction,
 * while a bar's tree of items takes its entries from actions or from captions of their own. A
 * triggered QAction or a key in an open menu returns through OnUpdate and OnExecute. Tests that
 * look at menu entries open the menu first, since opening sets the entries from the items and lets
 * OnPopup change them.
 */
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "support/ActionTexts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace win::literals;
using testsupport::Item;
using testsupport::Q;
using testsupport::Texts;

namespace {


// Opens the menu as a user does (which sets its entries from the items).
void Open(QMenu* menu)
{
    // popup returns at once, unlike exec, which would hold the test in the menu's own event loop.
    menu->popup(QPoint(10, 10));
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(menu->isVisible());
}

} // namespace

TEST(Actions, TheQtActionShowsTheActionsTextsAndState)
{
    vcl::TAction action("acFileOpen");
    action.SetCaption("開く(&O)..."_sj);
    // The hint is split at the bar character: the part before it becomes the tool tip, the part
    // after it the status tip.
    action.SetHint("開く|ファイルを開きます"_sj);
    action.SetShortCut(vcl::ShortCut('O', vcl::scCtrl));
    // Secondary shortcuts follow the main one, so the Qt list must read Ctrl+O, then Shift+Ins.
    action.SetSecondaryShortCuts({vcl::ShortCut(0x2D, vcl::scShift)});
    QAction* qt = action.QtAction();
    EXPECT_EQ(qt->text(), Q("開く(&O)..."));
    EXPECT_EQ(qt->toolTip(), Q("開く"));
    EXPECT_EQ(qt->statusTip(), Q("ファイルを開きます"));
    EXPECT_EQ(qt->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+O"), QKeySequence("Shift+Ins")}));

    action.SetEnabled(false);
    action.SetVisible(false);
    EXPECT_FALSE(qt->isEnabled());
    EXPECT_FALSE(qt->isVisible());
    // Nothing made the action checkable beforehand: setting the mark has to do that too, as Qt
    // checks only checkable actions.
    action.SetChecked(true);
    EXPECT_TRUE(qt->isCheckable());
    EXPECT_TRUE(qt->isChecked());
}

TEST(Actions, ExecuteUpdatesFirstAndRunsOnlyWhileEnabled)
{
    vcl::TAction action("acEditCopy");
    bool allowed = false;
    int executed = 0;
    vcl::TObject* sender = nullptr;
    // The handler receives the action itself as sender and reads the flag by reference, so
    // changing the flag is enough to change the next update's outcome.
    action.OnUpdate = [&](vcl::TObject* s) { static_cast<vcl::TAction*>(s)->SetEnabled(allowed); };
    action.OnExecute = [&](vcl::TObject* s) {
        ++executed;
        sender = s;
    };
    EXPECT_FALSE(action.Execute());
    action.QtAction()->trigger();  // disabled by the update: Qt does not trigger it
    EXPECT_EQ(executed, 0);
    allowed = true;
    // The action is still disabled from the earlier updates here, so success shows that the update
    // runs before the enabled state is tested.
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(sender, &action);
}

TEST(Actions, AutoCheckAndGroupsDecideTheCheckMarkNotQt)
{
    vcl::TActionList list;
    vcl::TAction* left = list.Add("acRichAlignLeft");
    vcl::TAction* center = list.Add("acRichAlignCenter");
    vcl::TAction* plain = list.Add("acViewMemo");
    left->SetGroupIndex(1);
    center->SetGroupIndex(1);
    left->SetChecked(true);
    // Both actions are in group 1, so checking the second one clears the first, in the action and
    // in its QAction alike.
    center->SetChecked(true);
    EXPECT_FALSE(left->Checked());
    EXPECT_FALSE(left->QtAction()->isChecked());

    // Without AutoCheck, choosing a checked item leaves the mark to the handler.
    plain->SetChecked(true);
    // Qt flips a checkable action by itself when it is triggered, so the mark has to be put back
    // to the action's own state: it was checked and must stay checked.
    plain->QtAction()->trigger();
    EXPECT_TRUE(plain->Checked());
    EXPECT_TRUE(plain->QtAction()->isChecked());
    // With AutoCheck the same trigger toggles the mark, from checked to unchecked.
    plain->SetAutoCheck(true);
    plain->QtAction()->trigger();
    EXPECT_FALSE(plain->Checked());
    EXPECT_FALSE(plain->QtAction()->isChecked());
}

TEST(Actions, AHandlerMayFreeItsOwnAction)
{
    vcl::TActionList list;
    vcl::TAction* action = list.Add("acRecent");
    // QPointer becomes null when the QAction is destroyed, so the test can watch an object whose
    // owner is already gone.
    QPointer<QAction> qt = action->QtAction();
    action->OnExecute = [&](vcl::TObject* sender) { list.Delete(list.IndexOf(static_cast<vcl::TAction*>(sender))); };
    qt->trigger();
    EXPECT_EQ(list.Count(), 0);
    // An object released with deleteLater goes only when its deferred delete event is delivered;
    // sending those events by hand does this without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(qt.isNull());
}

TEST(Actions, ListOrderLookupAndImages)
{
    vcl::TActionList list;
    vcl::TAction* a = list.Add("acOne");
    vcl::TAction* b = list.Add("acTwo");
    // Differs from the first name only in case, so the lookup below has two candidates.
    vcl::TAction* c = list.Add("ACONE");
    EXPECT_EQ(list.Find("ACone"), a);  // the first of equal names
    EXPECT_EQ(list.Find("acThree"), nullptr);
    // Moving the last action to the front shifts the others: acOne, acTwo, ACONE becomes ACONE,
    // acOne, acTwo.
    c->SetIndex(0);
    EXPECT_EQ(list.Actions(0), c);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(b->Index(), 2);

    // Extract hands ownership to the caller: the action lives on without a list, and the count
    // drops from 3 to 2.
    std::unique_ptr<vcl::TAction> taken = list.Extract(a);
    EXPECT_EQ(taken->ActionList(), nullptr);
    EXPECT_EQ(list.Count(), 2);

    vcl::TCustomImageList images;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    images.Add(QIcon(pixmap));
    // The index is kept although there is no image list yet; the icon appears as soon as the list
    // is given one.
    b->SetImageIndex(0);
    EXPECT_TRUE(b->QtAction()->icon().isNull());
    list.SetImages(&images);
    EXPECT_FALSE(b->QtAction()->icon().isNull());
}

TEST(Actions, ShortCutsBecomeQtKeySequences)
{
    const struct { vcl::TShortCut shortCut; const char* keys; } cases[] = {
        {vcl::ShortCut('N', vcl::scCtrl), "Ctrl+N"},
        {vcl::ShortCut(0x72, vcl::scShift), "Shift+F3"},
        {vcl::ShortCut('F', vcl::scShift | vcl::scCtrl), "Shift+Ctrl+F"},
        {vcl::ShortCut(0x2E), "Del"},
        {vcl::ShortCut(0x71), "F2"},
        {vcl::ShortCut(0x25, vcl::scAlt), "Alt+Left"},
        {vcl::scNone, ""},
    };
    // The expected text is parsed into a key sequence before comparing, so the order of modifiers
    // in it does not matter, and the empty text stands for no shortcut.
    for (const auto& c : cases)
        EXPECT_EQ(vcl::ShortCutToKeySequence(c.shortCut), QKeySequence(QString::fromLatin1(c.keys))) << c.keys;
}

TEST(Actions, RegisteredStylesAndTheMenuLookTheyGive)
{
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(vcl::ActionBarStyles().size(), 2u);
    EXPECT_EQ(vcl::ActionBarStyles()[0]->Name(), "Standard");
    EXPECT_EQ(vcl::ActionBarStyles()[1]->Name(), "XP Style");
    EXPECT_EQ(vcl::FindActionBarStyle("xp style"), vcl::ActionBarStyles()[1]);
    EXPECT_EQ(vcl::FindActionBarStyle("Classic"), nullptr);

    vcl::TActionManager manager;
    EXPECT_EQ(manager.Style()->Name(), "XP Style");
    vcl::TActionMainMenuBar bar(&manager);
    vcl::TActionClient* file = bar.ActionClient().Items().Add();
    file->SetCaption("ファイル(&F)"_sj);
    file->Items().Add()->SetCaption("x");
    // The menu is created before the style and font change, so the checks below show that an
    // existing menu follows its bar.
    QMenu* menu = file->Menu();
    EXPECT_FALSE(bar.styleSheet().isEmpty());
    EXPECT_EQ(menu->styleSheet(), bar.styleSheet());
    manager.SetStyle(vcl::FindActionBarStyle("Standard"));
    EXPECT_TRUE(bar.styleSheet().isEmpty());
    EXPECT_TRUE(menu->styleSheet().isEmpty());

    bar.SetFontSize(14);
    EXPECT_EQ(bar.font().pointSize(), 14);
    EXPECT_EQ(menu->font().pointSize(), 14);
}

TEST(ActionBars, TheMenuBarShowsTheItemsAndFollowsThem)
{
    vcl::TActionManager manager;
    vcl::TAction* open = manager.Add("acFileOpen");
    open->SetCaption("開く(&O)"_sj);
    vcl::TAction* hidden = manager.Add("acHelpUser");
    hidden->SetCaption("外部ヘルプ(&U)"_sj);

    vcl::TActionMainMenuBar bar(&manager);
    vcl::TActionClient* file = bar.ActionClient().Items().Add();
    file->SetCaption("ファイル(&F)"_sj);
    file->Items().Add()->SetAction(open);
    file->Items().Add()->SetCaption("-");
    vcl::TActionClient* recent = file->Items().Add();
    recent->SetCaption("開き直す(&R)"_sj);
    recent->Items().Add()->SetCaption("(none)");
    file->Items().Add()->SetAction(hidden);
    vcl::TActionClient* help = bar.ActionClient().Items().Add();
    help->SetCaption("ヘルプ(&H)"_sj);
    help->Items().Add()->SetCaption("About");

    EXPECT_EQ(Texts(bar), (QStringList{Q("ファイル(&F)"), Q("ヘルプ(&H)")}));
    // Hiding a top-level item takes it off the bar at once, without any menu being opened.
    help->SetVisible(false);
    EXPECT_EQ(Texts(bar), QStringList{Q("ファイル(&F)")});
    EXPECT_EQ(file->Items()[0]->Caption(), "開く(&O)"_sj);  // read without any widget

    std::vector<vcl::TActionClient*> popped;
    // The handler runs early enough that an action it hides is already missing from the menu now
    // opening.
    bar.OnPopup = [&](vcl::TActionClient* item) {
        popped.push_back(item);
        hidden->SetVisible(false);  // the help entry hides itself as the menu opens
    };
    Open(file->Menu());
    EXPECT_EQ(popped, std::vector<vcl::TActionClient*>{file});
    // Hidden entries are skipped and separators written as "-", so the four items must come out as
    // three.
    QStringList shown;
    for (const QAction* a : file->Menu()->actions())
        if (a->isVisible())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown, (QStringList{Q("開く(&O)"), "-", Q("開き直す(&R)")}));
    file->Menu()->close();
}

// A line of a bar's menu is a bare separator, whenever its caption is set.
// A menu whose entries are filled as it opens (the favourites: documents, and folders as
// submenus) opens by its access key every time, whatever the entries it was given before.
TEST(ActionBars, AMenuFilledAsItOpensOpensByItsAccessKeyEveryTime)
{
    struct Case {
        const char* what;
        int documents;
        int folders;
    };
    const Case cases[] = {
        {"nothing to fill", 0, 0},
        {"a document", 1, 0},
        {"a folder", 0, 1},
        {"a folder and documents", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vcl::TActionManager manager;
        vcl::TAction* add = manager.Add("acFavoAdd");
        add->SetCaption("お気に入りに追加(&A)..."_sj);
        QMainWindow window;
        // The window takes ownership of its menu bar, so the bar is allocated and never deleted
        // here.
        auto* bar = new vcl::TActionMainMenuBar(&manager, &window);
        window.setMenuBar(bar);
        vcl::TActionClient* file = bar->ActionClient().Items().Add();
        file->SetCaption("ファイル(&F)"_sj);
        file->Items().Add()->SetCaption("x");
        vcl::TActionClient* favo = bar->ActionClient().Items().Add();
        favo->SetCaption("お気に入り(&O)"_sj);
        favo->Items().Add()->SetAction(add);
        favo->Items().Add()->SetCaption("-");
        // The handler is called for whichever menu opens, so other menus have to be left alone.
        bar->OnPopup = [&](vcl::TActionClient* item) {
            if (item != favo)
                return;
            // The entries after the separator are made anew, as the favourites are.
            while (!favo->Items()[favo->Items().Count() - 1]->IsSeparator())
                favo->Items().Delete(favo->Items().Count() - 1);
            // Folders come before documents: one folder and two documents give the add entry, the
            // separator, the folder and two notes.
            for (int i = 0; i < c.folders; ++i) {
                vcl::TActionClient* folder = favo->Items().Add();
                folder->SetCaption("新規フォルダ"_sj);
                folder->Items().Add()->SetCaption("doc");
            }
            for (int i = 0; i < c.documents; ++i)
                favo->Items().Add()->SetCaption("notes");
        };
        window.resize(400, 300);
        window.show();
        // Qt delivers access keys only to the active window, so the test waits for exposure and
        // then activation before sending any.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The first round fills a menu holding just its two fixed entries; the later ones replace
        // entries left by the round before.
        for (int time = 1; time <= 3; ++time) {
            QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
            QCoreApplication::processEvents();
            EXPECT_TRUE(favo->Menu()->isVisible()) << "Alt+O, time " << time;
            favo->Menu()->close();
            QCoreApplication::processEvents();
            // Escape ends the keyboard navigation the bar may still be in, so each Alt+O starts
            // from the same state.
            QTest::keyClick(bar, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
}

TEST(ActionBars, ALineShowsAsASeparatorWithoutText)
{
    vcl::TActionManager manager;
    vcl::TActionMainMenuBar bar(&manager);
    vcl::TActionClient* edit = bar.ActionClient().Items().Add();
    edit->SetCaption("編集(&E)"_sj);
    edit->Items().Add()->SetCaption("Alpha");
    vcl::TActionClient* line = edit->Items().Add();
    // One item changes from line to text and back, so an entry that was already shown has to
    // switch in both directions.
    for (const auto& [caption, separator] : {std::pair{"-", true}, std::pair{"Beta", false}, std::pair{"-", true}}) {
        line->SetCaption(caption);
        Open(edit->Menu());
        // Position 1 is the changing item; Alpha stays at 0.
        const QAction* shown = edit->Menu()->actions().at(1);
        EXPECT_EQ(shown->isSeparator(), separator) << caption;
        EXPECT_EQ(shown->text(), separator ? QString() : QString(caption));
        edit->Menu()->close();
    }
}

TEST(ActionBars, ChoosingAnEntryExecutesItsAction)
{
    vcl::TActionManager manager;
    vcl::TAction* save = manager.Add("acFileSave");
    save->SetCaption("上書き保存(&S)"_sj);
    vcl::TObject* sender = nullptr;
    save->OnExecute = [&](vcl::TObject* s) { sender = s; };
    vcl::TActionMainMenuBar bar(&manager);
    vcl::TActionClient* file = bar.ActionClient().Items().Add();
    file->SetCaption("ファイル(&F)"_sj);
    file->Items().Add()->SetAction(save);

    QMenu* menu = file->Menu();
    Open(menu);
    // The key works without Alt because the menu is open; it comes from the &S in the action's
    // caption.
    QTest::keyClick(menu, Qt::Key_S);  // the entry's hot key
    EXPECT_EQ(sender, save);

    // An item whose action goes away stays, without the action.
    manager.Delete(save->Index());
    EXPECT_EQ(file->Items()[0]->Action(), nullptr);
}

TEST(ActionBars, ItemsMoveAndLeave)
{
    vcl::TActionClient root;
    vcl::TActionClient* a = root.Items().Add();
    vcl::TActionClient* b = root.Items().Add();
    // The order goes from a, b to c, a, b with this insertion, then to b, c, a when b moves to the
    // front. Deleting position 1 removes c and leaves b, a.
    vcl::TActionClient* c = root.Items().Insert(0);
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(a->Parent(), &root);
    b->SetIndex(0);
    EXPECT_EQ(root.Items()[0], b);
    EXPECT_EQ(root.Items()[1], c);
    EXPECT_EQ(root.Items()[2], a);
    root.Items().Delete(1);
    EXPECT_EQ(root.Items().Count(), 2);
    EXPECT_EQ(root.Items().IndexOf(a), 1);
    // With two items left, index 2 is the first one out of range, and it must raise an exception.
    EXPECT_THROW(root.Items().Delete(2), vcl::Exception);
}
