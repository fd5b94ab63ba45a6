// Key bindings over a small action manager: the bindings text and the ".kbd" file, and the
// "キー割当" dialog driven through its keys and buttons, with the prompter answering its
// questions and file dialogs.
#include "dialogs/KeyBind.h"

#include "dialogs/KeyBindText.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "storage/ui/FileDlg.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using vcl::scAlt;
using vcl::scCtrl;
using vcl::scShift;
using vcl::ShortCut;

namespace {

// Bare key codes, without a modifier flag: each is a complete shortcut by itself. Keys with Ctrl,
// Alt or Shift are put together with ShortCut().
constexpr vcl::TShortCut kF5 = 0x74, kF12 = 0x7B, kDel = 0x2E;

// Two menu categories (the first one coming back after the second), a hidden action, and a
// linked popup list.
class Actions {
public:
    Actions()
    {
        // The popup list is reached through the manager from here on, so KeyBindActions(manager)
        // returns its action as well.
        manager.LinkedActionLists = {&popup};
        Add(manager, "acFileOpen", "開く(&O)...", "ファイル(&F)", ShortCut('O', scCtrl), {ShortCut('P', scCtrl)});
        Add(manager, "acEditCopy", "コピー(&C)", "編集(&E)", ShortCut('C', scCtrl));
        Add(manager, "acEditPaste", "貼り付け(&P)", "編集(&E)", 0);
        Add(manager, "acFileSave", "上書き保存(&S)", "ファイル(&F)", ShortCut('S', scCtrl));
        // Keeps F12 although it is hidden, which lets the tests show that such a key is neither
        // listed, found nor removed.
        Add(manager, "acHidden", "隠し", "編集(&E)", kF12)->SetVisible(false);
        Add(popup, "acAttachOpen", "添付を開く(&O)", "添付", kDel);
    }
    // Looks in the manager first and then in the popup list. The name has to be one added in the
    // constructor, since the second result is used without a test.
    vcl::TAction& operator[](const char* name) const
    {
        vcl::TAction* action = manager.Find(name);
        return action ? *action : *popup.Find(name);
    }
    // The shortcuts of the action as the dialog lists them.
    std::string Keys(const char* name) const { return ShortCutsText((*this)[name]); }

    vcl::TActionManager manager;
    vcl::TActionList popup;

private:
    static vcl::TAction* Add(vcl::TActionList& list, const char* name, const char* caption, const char* category,
                             vcl::TShortCut shortCut, std::vector<vcl::TShortCut> secondaries = {})
    {
        vcl::TAction* action = list.Add(name);
        action->SetCaption(win::Utf8ToSjis(caption));
        action->SetCategory(win::Utf8ToSjis(category));
        action->SetShortCut(shortCut);
        action->SetSecondaryShortCuts(std::move(secondaries));
        return action;
    }
};

// What the constructor's keys look like as text, in tree order. Commas part the pairs as well as
// the keys of one pair, so a pair with two keys stands in quotes. acEditPaste has no key and is
// left out.
const std::string kStartText = "\"acFileOpen=Ctrl+O,Ctrl+P\",acFileSave=Ctrl+S,acEditCopy=Ctrl+C,acAttachOpen=Del";

} // namespace

TEST(KeyBindText, PairsFollowTheCommandTreeAndApplyingSetsExactlyWhatIsListed)
{
    Actions a;
    const std::vector<vcl::TAction*> listed = KeyBindActions(a.manager);
    std::vector<std::string> names;
    for (const vcl::TAction* action : listed)
        names.push_back(action->Name());
    // acFileSave was added after the edit actions but joins the first category where that one
    // began; the popup's action comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"acFileOpen", "acFileSave", "acEditCopy", "acEditPaste", "acAttachOpen"}));
    EXPECT_EQ(GetBindsText(listed), kStartText);

    // Unlisted actions lose their keys; a value without a primary keeps the secondaries; names and
    // key texts nobody knows are passed over.
    ApplyBindsText(listed, "acEditPaste=Shift+Ins,\"acFileSave=,F5,Bogus\",acNobody=F2,acEditCopy=Bogus");
    EXPECT_EQ(a.Keys("acEditPaste"), "Shift+Ins");
    // The quoted value ",F5,Bogus" starts with an empty field, so there is no primary (0), F5
    // stays a secondary, and the unknown last name is dropped.
    EXPECT_EQ(a["acFileSave"].ShortCut(), 0);
    EXPECT_EQ(a["acFileSave"].SecondaryShortCuts(), std::vector<vcl::TShortCut>{kF5});
    // acEditCopy was listed, but with an unknown key only, so it ends up as empty as the two that
    // were not. An action without keys reads as a pair of quotes.
    for (const char* name : {"acFileOpen", "acEditCopy", "acAttachOpen"})
        EXPECT_EQ(a.Keys(name), "\"\"") << name;
    EXPECT_EQ(a["acHidden"].ShortCut(), kF12) << "a hidden action is not listed";
    // The missing primary is written back as a leading comma, so reading this text again gives the
    // same state and F5 is not promoted.
    EXPECT_EQ(GetBindsText(listed), "\"acFileSave=,F5\",acEditPaste=Shift+Ins");

    // At start-up an empty text leaves the designed keys.
    Actions fresh;
    ApplyKeyBinds(fresh.manager, "");
    EXPECT_EQ(GetBindsText(KeyBindActions(fresh.manager)), kStartText);
    // A text with content replaces everything: only the action it names has a key afterwards.
    ApplyKeyBinds(fresh.manager, "acEditCopy=Ctrl+Ins");
    EXPECT_EQ(GetBindsText(KeyBindActions(fresh.manager)), "acEditCopy=Ctrl+Ins");
}

TEST(KeyBindText, TakingAShortCutAwayPromotesTheFirstSecondary)
{
    Actions a;
    const std::vector<vcl::TAction*> listed = KeyBindActions(a.manager);
    // Ctrl+P is a secondary here, so the holder is found by any of its keys. F12 has no holder,
    // because the only action with it is not in the list.
    EXPECT_EQ(HolderOf(listed, ShortCut('P', scCtrl)), &a["acFileOpen"]);
    EXPECT_EQ(HolderOf(listed, kF12), nullptr);
    RemoveShortCut(listed, ShortCut('O', scCtrl));
    EXPECT_EQ(a.Keys("acFileOpen"), "Ctrl+P");
    RemoveShortCut(listed, ShortCut('P', scCtrl));
    EXPECT_EQ(a.Keys("acFileOpen"), "\"\"");

    // The index counts the primary as 0 and the secondaries from 1, so 2 is F5 here. Deleting 0
    // moves Ctrl+Ins up into the primary's place.
    a["acEditCopy"].SetSecondaryShortCuts({ShortCut(0x2D, scCtrl), kF5});
    DeleteShortCut(a["acEditCopy"], 2);
    EXPECT_EQ(a.Keys("acEditCopy"), "Ctrl+C,Ctrl+Ins");
    DeleteShortCut(a["acEditCopy"], 0);
    EXPECT_EQ(a.Keys("acEditCopy"), "Ctrl+Ins");
}

TEST(KeyBindText, TheFileHoldsOnePairPerLineUnderItsHeader)
{
    // A key name with a blank is quoted, and those quotes are doubled inside the quoted pair. The
    // file needs no quotes around a pair, so one level goes on writing and comes back on reading.
    // acX is no action: the conversion works on text alone.
    const std::string withBlank = kStartText + ",\"acX=\"\"Num 1\"\",Ctrl+Num 1\"";
    const std::string file = KeyBindFileText(withBlank);
    EXPECT_EQ(file, "[KeyBinds]\r\nacFileOpen=Ctrl+O,Ctrl+P\r\nacFileSave=Ctrl+S\r\nacEditCopy=Ctrl+C\r\n"
                    "acAttachOpen=Del\r\nacX=\"Num 1\",Ctrl+Num 1\r\n");
    std::string read;
    ASSERT_TRUE(ReadKeyBindFile(file, read));
    EXPECT_EQ(read, withBlank);
    // A bare line feed and a last line without an end are accepted too.
    ASSERT_TRUE(ReadKeyBindFile("[KeyBinds]\nacEditCopy=F5", read));
    EXPECT_EQ(read, "acEditCopy=F5");
    // An empty file, a header in lower case, a header that is not the first line, and a header
    // with a blank behind it.
    for (const std::string bad : {"", "[keybinds]\r\nacEditCopy=F5\r\n", "acEditCopy=F5\r\n[KeyBinds]\r\n",
                                  "[KeyBinds] \r\n"}) {
        // Filled before each call to show that a refused file leaves the caller's text untouched.
        read = "kept";
        EXPECT_FALSE(ReadKeyBindFile(bad, read)) << bad;
        EXPECT_EQ(read, "kept");
    }
}

// One dialog over one set of actions, already shown. Edits reach the actions at once, so the tests
// compare the controls with a.Keys() without pressing OK.
class KeyBindDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // A static call, so it clears state shared by all dialogs of the class; without it a test
        // could depend on the one run before.
        TfrmKeyBind::ForgetPlacement();
        // The empty text keeps the designed keys, so each test starts from kStartText.
        dialog.LoadActions(a.manager, "");
        dialog.ActionManager = &a.manager;
        testsupport::ShowActive(dialog);
    }
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < dialog.lstOldKey->count(); ++i)
            items.push_back(win::QStringToSjis(dialog.lstOldKey->item(i)->text()));
        return items;
    }
    std::string Edit() const { return win::QStringToSjis(dialog.edtHotKey->text()); }
    std::string Assign() const { return win::QStringToSjis(dialog.lblAssign->text()); }
    // The release matters as much as the press: that is when a refused key disappears from the
    // field.
    void Capture(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyPress(dialog.edtHotKey, key, modifiers);
        QTest::keyRelease(dialog.edtHotKey, key, modifiers);
    }

    // Declared before the dialog, which is given the address of its manager, and therefore
    // destroyed after it.
    Actions a;
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    TfrmKeyBind dialog;
};

TEST_F(KeyBindDialog, TheTreeGroupsVisibleActionsByCategoryWithoutHotKeyMarks)
{
    ASSERT_EQ(dialog.tvwCmd->topLevelItemCount(), 3);
    std::vector<std::string> tree;
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* category = dialog.tvwCmd->topLevelItem(i);
        tree.push_back(win::QStringToSjis(category->text(0)));
        // Two blanks in front of an action keep the levels apart in the flat list. The hidden
        // action has to be missing from it.
        for (int j = 0; j < category->childCount(); ++j)
            tree.push_back("  " + win::QStringToSjis(category->child(j)->text(0)));
    }
    EXPECT_EQ(tree, (std::vector<std::string>{"ファイル"_sj, "  開く..."_sj, "  上書き保存"_sj, "編集"_sj, "  コピー"_sj,
                                              "  貼り付け"_sj, "添付"_sj, "  添付を開く"_sj}));
    // A category node edits nothing.
    dialog.tvwCmd->setCurrentItem(dialog.tvwCmd->topLevelItem(0));
    EXPECT_FALSE(dialog.edtHotKey->isEnabled());
    EXPECT_FALSE(dialog.lstOldKey->isEnabled());
    ASSERT_TRUE(dialog.SelectAction(&a["acFileOpen"]));
    EXPECT_TRUE(dialog.edtHotKey->isEnabled());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Ctrl+O", "Ctrl+P"}));
    // The first key is selected at once, which is why Delete is available. Add waits for a
    // captured key and OK for a change.
    EXPECT_EQ(dialog.lstOldKey->currentRow(), 0);
    EXPECT_EQ(dialog.StatusText(), "開く..."_sj);  // no hint: the caption
    EXPECT_TRUE(dialog.btnDel->isEnabled());
    EXPECT_FALSE(dialog.btnAdd->isEnabled());
    EXPECT_FALSE(dialog.btnOk->isEnabled());
}

TEST_F(KeyBindDialog, CapturedKeysNeedCtrlOrAltUnlessTheyTypeNoCharacter)
{
    // This action has no keys, so Add depends on the captured key alone. Ctrl+O, held by another
    // action, can be added as well.
    ASSERT_TRUE(dialog.SelectAction(&a["acEditPaste"]));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string shown;   // while the key is down
        // Names the category and caption of the action that has the key, "[未割当]" if none has it,
        // and stays empty for a refused key.
        std::string assign;
        int hotKeyCode;      // 0: refused, and the field empties when the key goes up
    };
    // The code is that of the key without its modifiers: F5 and Shift+F5 both give 0x74, and
    // Ctrl+Alt+P gives 'P'. Shift is not enough for a letter, but a function key needs no
    // modifier.
    const Case cases[] = {
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A", "[未割当]"_sj, 'A'},
        {Qt::Key_A, {}, "A", "", 0},
        {Qt::Key_A, Qt::ShiftModifier, "Shift+A", "", 0},
        {Qt::Key_Space, {}, "Space", "", 0},
        {Qt::Key_5, Qt::KeypadModifier, "Num 5", "", 0},
        {Qt::Key_F5, {}, "F5", "[未割当]"_sj, 0x74},
        {Qt::Key_F5, Qt::ShiftModifier, "Shift+F5", "[未割当]"_sj, 0x74},
        {Qt::Key_Delete, {}, "Del", "[添付] - 添付を開く"_sj, 0x2E},
        {Qt::Key_O, Qt::ControlModifier, "Ctrl+O", "[ファイル] - 開く..."_sj, 'O'},
        {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+P", "[未割当]"_sj, 'P'},
    };
    for (const Case& c : cases) {
        QTest::keyPress(dialog.edtHotKey, c.key, c.modifiers);
        EXPECT_EQ(Edit(), c.shown);
        EXPECT_EQ(Assign(), c.assign) << c.shown;
        EXPECT_EQ(dialog.HotKeyCode, c.hotKeyCode) << c.shown;
        QTest::keyRelease(dialog.edtHotKey, c.key, c.modifiers);
        // An accepted key stays in the field after its release, ready for Add; a refused one was
        // only shown while it was down.
        EXPECT_EQ(Edit(), c.hotKeyCode ? c.shown : "") << c.shown;
        EXPECT_EQ(dialog.btnAdd->isEnabled(), c.hotKeyCode != 0) << c.shown;
    }
    // Modifiers alone show themselves; Esc empties the field.
    QTest::keyPress(dialog.edtHotKey, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_EQ(Edit(), "Ctrl+Shift");
    EXPECT_EQ(dialog.HotKeyCode, 0);
    QTest::keyRelease(dialog.edtHotKey, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Edit(), "");
    // Puts something into the field first, so that Esc has a text to clear.
    Capture(Qt::Key_F5);
    QTest::keyPress(dialog.edtHotKey, Qt::Key_Escape);
    EXPECT_EQ(Edit(), "");
    EXPECT_EQ(Assign(), "");
    // Tab with Ctrl is a key like any other.
    dialog.edtHotKey->setFocus();
    Capture(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Edit(), "Ctrl+Tab");
    // Without Ctrl, Tab would have moved on; here the field catches it and keeps the focus.
    EXPECT_TRUE(dialog.edtHotKey->hasFocus());
}

// The keyboard alone, typed at whatever has the focus of the shown dialog: Tab and Shift+Tab
// move through the capture field, Enter adds what it caught and then is OK, the buttons answer
// their access keys, and the next-key button hands over even the keys the dialog keeps.
TEST_F(KeyBindDialog, AKeyboardUserMovesThroughTheCaptureFieldAndBindsWithEnter)
{
    ASSERT_TRUE(dialog.SelectAction(&a["acEditPaste"]));
    dialog.tvwCmd->setFocus();
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_KeyboardFocusChange)) << "the focus shows before any Tab";
    // Asks for the focus widget at every key, so a key after Tab goes to the control Tab has
    // reached.
    const auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    // Alt and a letter at the focus, as a keyboard sends it: Alt goes down first.
    const auto alt = [this, &type](Qt::Key key) {
        type(key, Qt::AltModifier);
        // A button pressed by its access key stays down for a moment and clicks when it comes up.
        // Waiting for that moment keeps the checks from running before the click has taken effect.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->isDown())
                    return false;
            return true;
        }));
    };

    // What must hold after the keys of one step. The steps build on each other: each starts with
    // the focus, field and shortcuts the one before has left.
    struct Step {
        std::function<void()> keys;
        QWidget* focus;
        std::string field;
        std::string bound;  // the shortcuts of acEditPaste
    };
    // Alt+A shows the two roles of a key. After Alt+K it is caught as a shortcut and appears in
    // the field; pressed again without Alt+K it is the access key of Add, which binds the caught
    // Alt+A. Enter likewise is caught the first time and adds the second time.
    const Step steps[] = {
        {[&] { type(Qt::Key_Tab); }, dialog.lstOldKey, "", "\"\""},
        {[&] { type(Qt::Key_Tab); }, dialog.edtHotKey, "", "\"\""},
        {[&] { type(Qt::Key_Tab, Qt::ShiftModifier); }, dialog.lstOldKey, "", "\"\""},
        {[&] { type(Qt::Key_Backtab, Qt::ShiftModifier); }, dialog.tvwCmd, "", "\"\""},
        {[&] { type(Qt::Key_Tab); type(Qt::Key_Tab); }, dialog.edtHotKey, "", "\"\""},
        {[&] { type(Qt::Key_F5, Qt::ControlModifier); }, dialog.edtHotKey, "Ctrl+F5", "\"\""},
        {[&] { type(Qt::Key_Return); }, dialog.edtHotKey, "", "Ctrl+F5"},
        // Alt and an access key of the dialog press that button, from inside the field too.
        {[&] { type(Qt::Key_F6, Qt::ControlModifier); alt(Qt::Key_A); }, dialog.edtHotKey, "", "Ctrl+F5,Ctrl+F6"},
        {[&] { alt(Qt::Key_D); }, dialog.edtHotKey, "", "Ctrl+F5"},
        // Other Alt keys are caught.
        {[&] { type(Qt::Key_X, Qt::AltModifier); }, dialog.edtHotKey, "Alt+X", "Ctrl+F5"},
        {[&] { alt(Qt::Key_K); type(Qt::Key_Tab); }, dialog.edtHotKey, "Tab", "Ctrl+F5"},
        {[&] { alt(Qt::Key_K); type(Qt::Key_A, Qt::AltModifier); }, dialog.edtHotKey, "Alt+A", "Ctrl+F5"},
        {[&] { alt(Qt::Key_A); }, dialog.edtHotKey, "", "Ctrl+F5,Alt+A"},
        {[&] { alt(Qt::Key_K); type(Qt::Key_Return); type(Qt::Key_Return); }, dialog.edtHotKey, "",
         "Ctrl+F5,Alt+A,Enter"},
        // Only the next key: Tab moves on again.
        {[&] { type(Qt::Key_Tab); }, dialog.btnNextKey, "", "Ctrl+F5,Alt+A,Enter"},
    };
    // The steps have no names, so the number identifies a failure; later steps may fail along with
    // it, which makes the first one reported the one to look at.
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].keys();
        EXPECT_EQ(QApplication::focusWidget(), steps[i].focus) << "step " << i;
        EXPECT_EQ(Edit(), steps[i].field) << "step " << i;
        EXPECT_EQ(a.Keys("acEditPaste"), steps[i].bound) << "step " << i;
    }
    // The Enter keys so far were caught or used for adding, and none of them may have closed the
    // dialog.
    ASSERT_TRUE(dialog.isVisible());
    // Nothing left to add: Enter is OK.
    type(Qt::Key_Return);
    // The focus was on btnNextKey, so Enter there means OK and does not press that button.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), vcl::mrOk);
}

// Tab from the command tree lands on the list of the command's keys; the style draws a list's
// selection alike focused or not, and an empty list nothing at all: the list that has the focus
// is the one framed in the highlight colour.
TEST_F(KeyBindDialog, TheListTabLandsOnShowsItHasTheFocus)
{
    // Draws the dialog into an image and looks at one pixel, just left of the view at half its
    // height. That point lies outside the view itself, so it shows the frame around it.
    const auto framed = [this](const QWidget* view) {
        const QImage shot = dialog.grab().toImage();
        const QPoint outside = view->mapTo(&dialog, QPoint(-1, view->height() / 2));
        return QColor(shot.pixel(outside)) == dialog.palette().color(QPalette::Active, QPalette::Highlight);
    };
    // One action without keys and one with two, so the frame is checked around an empty list and a
    // filled one.
    for (const char* name : {"acEditPaste", "acFileOpen"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dialog.SelectAction(&a[name]));
        dialog.tvwCmd->setFocus();
        EXPECT_TRUE(framed(dialog.tvwCmd));
        EXPECT_FALSE(framed(dialog.lstOldKey));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dialog.lstOldKey);
        EXPECT_TRUE(framed(dialog.lstOldKey));
        EXPECT_FALSE(framed(dialog.tvwCmd));
        // A list with entries has its first row current; an empty one has no row, which is -1.
        EXPECT_EQ(dialog.lstOldKey->currentRow(), dialog.lstOldKey->count() > 0 ? 0 : -1);
    }
}

TEST_F(KeyBindDialog, AddingAShortCutMovesItFromItsHolderAndDeletingPromotes)
{
    ASSERT_TRUE(dialog.SelectAction(&a["acEditPaste"]));
    Capture(Qt::Key_O, Qt::ControlModifier);
    dialog.btnAdd->click();
    EXPECT_EQ(a.Keys("acEditPaste"), "Ctrl+O");
    // Two actions change with one click: the key leaves its holder before it is bound here, so no
    // shortcut has two owners.
    EXPECT_EQ(a.Keys("acFileOpen"), "Ctrl+P") << "the first secondary becomes the primary";
    EXPECT_EQ(Listed(), std::vector<std::string>{"Ctrl+O"});
    EXPECT_EQ(Edit(), "");
    EXPECT_TRUE(dialog.Modified);
    EXPECT_TRUE(dialog.btnOk->isEnabled());
    // A second shortcut is a secondary, and it is selected.
    Capture(Qt::Key_F5, Qt::ShiftModifier);
    dialog.btnAdd->click();
    Capture(Qt::Key_Insert, Qt::ShiftModifier);
    dialog.btnAdd->click();
    EXPECT_EQ(a.Keys("acEditPaste"), "Ctrl+O,Shift+F5,Shift+Ins");
    // The list runs in the order of the keys, primary first, so the third key is row 2.
    EXPECT_EQ(dialog.lstOldKey->currentRow(), 2);
    // A key already in the list cannot be added again.
    Capture(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(dialog.btnAdd->isEnabled());

    dialog.lstOldKey->setCurrentRow(0);
    dialog.btnDel->click();
    EXPECT_EQ(a.Keys("acEditPaste"), "Shift+F5,Shift+Ins");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Shift+F5", "Shift+Ins"}));
    // Row 0 now stands for Shift+F5, which moved up when Ctrl+O went.
    EXPECT_EQ(dialog.lstOldKey->currentRow(), 0);
    dialog.lstOldKey->setCurrentRow(1);
    dialog.btnDel->click();
    EXPECT_EQ(dialog.lstOldKey->currentRow(), 0) << "at the end the one before is selected";
    dialog.btnDel->click();
    EXPECT_EQ(a.Keys("acEditPaste"), "\"\"");
    // With the last key gone no row is left to delete.
    EXPECT_FALSE(dialog.btnDel->isEnabled());
}

TEST_F(KeyBindDialog, CancelAfterChangesAsksAndThenPutsEveryActionBack)
{
    // Execute opens this same dialog itself, so the one shown by SetUp is hidden first. That is
    // also why Capture, which uses the fixture's dialog, works inside the answer.
    dialog.hide();
    const std::string before = GetBindsText(KeyBindActions(a.manager));
    prompter.AnswerDialog<TfrmKeyBind>([&](TfrmKeyBind& d) {
        EXPECT_EQ(d.Caption(), "キー割当"_sj);
        EXPECT_FALSE(d.btnInit->isHidden());
        d.SelectAction(&a["acEditCopy"]);
        Capture(Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S moves from acFileSave to acEditCopy, so two actions differ from the start before
        // the reset comes on top.
        d.btnAdd->click();
        // Each question needs its answer queued before the click that asks it.
        prompter.Answer(vcl::mrYes, "インストール時の状態"_sj);
        d.btnInit->click();  // the defaults replace everything
        // Only the default text is left: the designed keys and the change just made are both gone.
        EXPECT_EQ(GetBindsText(KeyBindActions(a.manager)), "acEditPaste=F5");
        prompter.Answer(vcl::mrNo, "変更を破棄しますか"_sj);
        d.btnCancel->click();
        EXPECT_EQ(d.result(), 0) << "No keeps the dialog open";
        // Esc outside the capture field is Cancel too.
        prompter.Answer(vcl::mrYes, "変更を破棄しますか"_sj);
        QTest::keyClick(d.tvwCmd, Qt::Key_Escape);
        return d.result();
    });
    std::string result;
    // The empty text leaves the present keys, and the third argument holds the defaults used by
    // the reset.
    EXPECT_EQ(dialog.Execute(a.manager, "", "acEditPaste=F5", result), vcl::mrCancel);
    // The result is filled on Cancel too, with the bindings in force after the undo.
    EXPECT_EQ(result, before);
    EXPECT_EQ(GetBindsText(KeyBindActions(a.manager)), before);
}

TEST_F(KeyBindDialog, OkKeepsTheChangesAndTheSelectionIsRememberedForTheNextOpening)
{
    dialog.hide();
    prompter.AnswerDialog<TfrmKeyBind>([&](TfrmKeyBind& d) {
        EXPECT_TRUE(d.btnInit->isHidden()) << "no default bindings: no reset";
        // A disabled button ignores click(), so the result is still 0.
        d.btnOk->click();  // nothing changed: OK is off
        EXPECT_EQ(d.result(), 0);
        d.SelectAction(&a["acFileSave"]);
        d.lstOldKey->setCurrentRow(0);
        // Ctrl+S is the only key of acFileSave, so the action drops out of the text returned.
        d.btnDel->click();
        d.btnOk->click();
        return d.result();
    });
    std::string result;
    EXPECT_EQ(dialog.Execute(a.manager, "acFileSave=Ctrl+S,acEditCopy=Ctrl+Ins", "", result), vcl::mrOk);
    EXPECT_EQ(result, "acEditCopy=Ctrl+Ins");
    EXPECT_EQ(a.Keys("acFileOpen"), "\"\"") << "the text given was applied first";

    // A second dialog object: the selection it opens with cannot come from its own members, so it
    // is kept beyond the life of one dialog.
    TfrmKeyBind again;
    prompter.AnswerDialog<TfrmKeyBind>([&](TfrmKeyBind& d) {
        EXPECT_EQ(d.SelectedAction(), &a["acFileSave"]);
        return vcl::mrCancel;
    });
    EXPECT_EQ(again.Execute(a.manager, "", "", result), vcl::mrCancel);
    EXPECT_EQ(result, "acEditCopy=Ctrl+Ins");
}

TEST_F(KeyBindDialog, ExportAndImportExchangeTheBindingsAsAFile)
{
    // The file need not exist; its folder decides where the save dialog opens.
    dialog.KbdFileName = Path("old.kbd");
    prompter.AnswerDialog<T_SaveDialog>([&](T_SaveDialog& s) {
        EXPECT_EQ(s.Dialog().directory().absolutePath(), dir.path());
        EXPECT_EQ(s.Filter, "キー割り付けファイル(*.kbd)|*.kbd|すべてのファイル(*.*)|*.*"_sj);
        EXPECT_FALSE(s.Dialog().testOption(QFileDialog::DontConfirmOverwrite));
        s.Dialog().selectFile(QString::fromStdString(Path("mine.kbd")));
        return vcl::mrOk;
    });
    dialog.spbExport->click();
    // The chosen file becomes the current one, and the import below starts from it.
    EXPECT_EQ(dialog.KbdFileName, Path("mine.kbd"));
    EXPECT_EQ(testsupport::Slurp(Path("mine.kbd")), KeyBindFileText(kStartText));
    EXPECT_EQ(dialog.StatusText(), "キー割当をファイルに保存しました。"_sj);
    // Saving to a file alters no binding, so it does not count as a change.
    EXPECT_FALSE(dialog.Modified);

    // A file that lists only some actions leaves the others without keys.
    testsupport::Spit(Path("some.kbd"), "[KeyBinds]\r\nacEditPaste=Ctrl+V\r\n");
    prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& o) {
        EXPECT_EQ(o.FileName, Path("mine.kbd"));
        o.Dialog().selectFile(QString::fromStdString(Path("some.kbd")));
        return vcl::mrOk;
    });
    dialog.spbImport->click();
    // acEditPaste is the only action in the file, so the designed keys of all the others are gone.
    EXPECT_EQ(GetBindsText(KeyBindActions(a.manager)), "acEditPaste=Ctrl+V");
    EXPECT_TRUE(dialog.Modified);
    EXPECT_EQ(dialog.StatusText(), "キー割当を読み込みました。"_sj);

    // A header that differs in case is refused, and nothing changes.
    testsupport::Spit(Path("bad.kbd"), "[keybinds]\r\nacEditCopy=Ctrl+C\r\n");
    prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& o) {
        o.Dialog().selectFile(QString::fromStdString(Path("bad.kbd")));
        return vcl::mrOk;
    });
    // The refusal is a message that has to be answered, queued like the file dialog before the
    // click that leads to both.
    prompter.Answer(vcl::mrOk, "キー割当ファイル内容が異常です。"_sj);
    dialog.spbImport->click();
    EXPECT_EQ(GetBindsText(KeyBindActions(a.manager)), "acEditPaste=Ctrl+V");
}

TEST_F(KeyBindDialog, CopyPutsOneLinePerActionOnTheClipboard)
{
    // The third shortcut makes the keys longer than their column. The flags are given as Ctrl,
    // Shift, Alt but always written in the order Ctrl, Alt, Shift.
    a["acEditCopy"].SetSecondaryShortCuts({ShortCut(0x2D, scCtrl), ShortCut('C', scCtrl | scShift | scAlt)});
    dialog.spbCopy->click();
    // Lines end as the other programs of the desktop expect.
    const std::string expected = "Ctrl+O,Ctrl+P    [ファイル] 開く...\n"
                                 "Ctrl+S           [ファイル] 上書き保存\n"
                                 "Ctrl+C,Ctrl+Ins,Ctrl+Alt+Shift+C [編集] コピー\n"
                                 "                 [編集] 貼り付け\n"
                                 "Del              [添付] 添付を開く\n"_sj;
    // Keys are padded to 16 characters and followed by a blank: "Ctrl+S" gets 11 blanks in all.
    // The 32 characters of acEditCopy are not cut and get just the one blank. An action without
    // keys still has its line, unlike in the bindings text.
    EXPECT_EQ(win::QStringToSjis(QApplication::clipboard()->text()), expected);
    EXPECT_EQ(dialog.StatusText(), "キー割当をクリップボードにコピーしました。"_sj);
}
