/*
 * Checks the lists of recently used entries that place themselves among the items of a menu. The
 * same typed tests run for both kinds, one showing its entries as popup menu items and one as
 * actions of a main menu bar, with a small adapter class for each that hides how items are built,
 * read and opened. An entry has a value, which identifies it, and a caption, which may be
 * shortened and gets an accelerator in front. Adding puts an entry on top, and the menu is then
 * compared item by item, including the items that were there before the list. The tests at the end
 * cover what only one kind has.
 */
#include "myVCL/ui/Mru.h"

#include "platform/win/Codepage932.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <type_traits>

using namespace orrelin;

namespace {

using CaptionList = std::vector<std::string>;

// A list shown in a popup menu's items.
class MenuKind {
public:
    // The designed items must exist before the list is made, because the list finds its starting
    // position from them: 2 after "&Open" and "-", but 0 when there is no separator at the end.
    void Setup(const CaptionList& designed = {})
    {
        for (const std::string& caption : designed)
            popup_.Items().Add(std::make_unique<vcl::TMenuItem>(caption));
        mru_ = std::make_unique<T_MenuMru>(&popup_.Items());
    }
    // A second list on the same items; the caller ties the two together with SetPrecedingMru.
    std::unique_ptr<T_CustomMru> SecondList() { return std::make_unique<T_MenuMru>(&popup_.Items()); }
    T_CustomMru& List() { return *mru_; }
    CaptionList Items() const
    {
        CaptionList captions;
        for (int i = 0; i < popup_.Items().Count(); ++i)
            captions.push_back(popup_.Items()[i]->Caption());
        return captions;
    }
    std::string Hint(int item) const { return popup_.Items()[item]->Hint(); }
    QMenu* Open()
    {
        popup_.Popup(10, 10);
        return popup_.Menu();
    }
    // The entry's value and position as a click handler learns them from its sender.
    static std::string ValueOf(vcl::TObject* sender) { return static_cast<vcl::TMenuItem*>(sender)->Hint(); }
    // The item knows its place in the whole menu, so the items before the list are taken off:
    // after "&Open" and "-", menu index 3 is entry 1.
    int EntryOf(vcl::TObject* sender) const
    {
        return static_cast<vcl::TMenuItem*>(sender)->MenuIndex() - mru_->FirstIndex();
    }

private:
    vcl::TPopupMenu popup_;
    // Declared after the popup, so it is destroyed first, while the items it refers to still
    // exist.
    std::unique_ptr<T_MenuMru> mru_;
};

// A list shown in a menu of the main menu bar, one action per entry.
class ActionKind {
public:
    // Takes the same designed captions as the popup version, so the typed tests can expect the
    // same items from both.
    void Setup(const CaptionList& designed = {})
    {
        menu_ = bar_.ActionClient().Items().Add();
        menu_->SetCaption("&File");
        for (const std::string& caption : designed)
            menu_->Items().Add()->SetCaption(caption);
        mru_ = std::make_unique<T_ActionMru>(menu_);
    }
    std::unique_ptr<T_CustomMru> SecondList() { return std::make_unique<T_ActionMru>(menu_); }
    T_CustomMru& List() { return *mru_; }
    CaptionList Items() const
    {
        CaptionList captions;
        for (int i = 0; i < menu_->Items().Count(); ++i)
            captions.push_back(menu_->Items()[i]->Caption());
        return captions;
    }
    std::string Hint(int item) const
    {
        // Designed items have only a caption and no action, so they give an empty hint.
        const vcl::TAction* action = menu_->Items()[item]->Action();
        return action ? action->Hint() : std::string();
    }
    QMenu* Open()
    {
        menu_->Menu()->popup(QPoint(10, 10));
        return menu_->Menu();
    }
    static std::string ValueOf(vcl::TObject* sender) { return static_cast<vcl::TAction*>(sender)->Hint(); }
    // The action list holds the entries and nothing else, so no starting position has to be taken
    // off here.
    int EntryOf(vcl::TObject* sender) const { return static_cast<vcl::TAction*>(sender)->Index(); }

private:
    vcl::TActionManager manager_;
    // Refers to the manager, which therefore has to be declared before it and outlives it.
    vcl::TActionMainMenuBar bar_{&manager_};
    vcl::TActionClient* menu_ = nullptr;
    std::unique_ptr<T_ActionMru> mru_;
};

// The fixture for both kinds. Each test calls Setup itself, since the designed items differ from
// test to test.
template <typename Kind>
class Mru : public testing::Test {
protected:
    // Reads the values from the list, not from the menu, so that order and identity can be checked
    // apart from captions and accelerators.
    std::vector<std::string> Values() const
    {
        std::vector<std::string> values;
        for (int i = 0; i < kind.List().GetCount(); ++i)
            values.push_back(kind.List().Entries()[i]->Value);
        return values;
    }

    // Mutable because Values is const but needs List, which hands out a reference that can be
    // changed.
    mutable Kind kind;
};

using Kinds = testing::Types<MenuKind, ActionKind>;
// Gives the two runs readable names in the test output in place of numbers.
class KindNames {
public:
    template <typename Kind>
    static std::string GetName(int)
    {
        return std::is_same_v<Kind, MenuKind> ? "Menu" : "ActionBar";
    }
};
TYPED_TEST_SUITE(Mru, Kinds, KindNames);

// A path of `length` bytes that differs from its kin only by `middle`, near the end of its folder
// part, where shortening cuts.
std::string LongPath(size_t length, char middle)
{
    // The fixed parts take 17 and 9 bytes and the middle 5, so a length of 150 leaves 119 times x.
    // A length below 31 would make the unsigned subtraction wrap round.
    const std::string head = "/home/user/notes/";
    const std::string tail = "/memo.qon";
    return head + std::string(length - head.size() - tail.size() - 5, 'x') + std::string(5, middle) + tail;
}

} // namespace

TYPED_TEST(Mru, TenFilesKeepTheNewestNine)
{
    this->kind.Setup({"&Open", "-"});
    T_CustomMru& list = this->kind.List();
    EXPECT_EQ(list.MaxCount(), 9);
    for (int i = 1; i <= 10; ++i)
        list.Add("/f" + std::to_string(i));
    EXPECT_EQ(list.GetCount(), 9);
    // The newest comes first and "/f1" has fallen out. The designed items stay in front and aren't
    // counted among the nine.
    const CaptionList expected{"&Open", "-", "&1 /f10", "&2 /f9", "&3 /f8", "&4 /f7", "&5 /f6",
                            "&6 /f5", "&7 /f4", "&8 /f3", "&9 /f2"};
    EXPECT_EQ(this->kind.Items(), expected);
    // Item 2 of the menu is the first entry. The hint has the bare value, without the accelerator.
    EXPECT_EQ(this->kind.Hint(2), "/f10");
}

TYPED_TEST(Mru, AListedFileMovesToTheTopUnlessDuplicatesAreAllowed)
{
    this->kind.Setup();
    T_CustomMru& list = this->kind.List();
    for (const char* value : {"/a", "/b", "/c"})
        list.Add(value);
    // The list is /c, /b, /a at this point, so /b moves from the middle to the top and the others
    // keep their order.
    list.Add("/b");
    EXPECT_EQ(this->Values(), (std::vector<std::string>{"/b", "/c", "/a"}));
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&1 /b", "&2 /c", "&3 /a"}));
    EXPECT_EQ(this->kind.Hint(2), "/a");

    list.AddEx("renamed", "/a");  // found by value: moved up with the new caption
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&1 renamed", "&2 /b", "&3 /c"}));

    list.AllowDuplicates = true;
    list.Add("/c");
    // The older /c stays where it was, at the end, and a second one comes on top.
    EXPECT_EQ(this->Values(), (std::vector<std::string>{"/c", "/a", "/b", "/c"}));
}

TYPED_TEST(Mru, EntriesAreFoundByTheFileTheyName)
{
    this->kind.Setup();
    T_CustomMru& list = this->kind.List();
    list.Add("/x/Note.qon");
    list.Add("/x/note.qon");  // another file on this system
    // Paths are compared by the file they lead to. The entry moves to the top and takes the new
    // spelling, which is the one expected below.
    list.Add("/x/sub/../Note.qon");  // the first file again
    list.Add("Group");
    list.Add("group");  // no path: exact text
    EXPECT_EQ(this->Values(), (std::vector<std::string>{"group", "Group", "/x/sub/../Note.qon", "/x/note.qon"}));
    EXPECT_EQ(list.IndexOf("/x/./Note.qon"), 2);
    // Case matters in folder names as well, and -1 says that nothing was found.
    EXPECT_EQ(list.IndexOf("/X/Note.qon"), -1);
}

TYPED_TEST(Mru, LongPathsThatShortenAlikeStayTwoEntries)
{
    this->kind.Setup();
    T_CustomMru& list = this->kind.List();
    const std::string first = LongPath(150, 'a');
    const std::string second = LongPath(150, 'b');
    list.Add(first);
    list.Add(second);
    // Makes sure the test has its subject: if the captions differed, the rest would prove nothing.
    ASSERT_EQ(list.Entries()[0]->Caption, list.Entries()[1]->Caption);  // the shortened captions coincide
    EXPECT_EQ(this->Values(), (std::vector<std::string>{second, first}));

    // The entry is found by its full value. A search by caption could have hit the other path,
    // which looks the same in the menu.
    list.Add(first);
    EXPECT_EQ(this->Values(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(this->kind.Hint(0), first);
}

TYPED_TEST(Mru, ALongPathIsShownShortWithTheFullPathAsValueAndHint)
{
    this->kind.Setup();
    T_CustomMru& list = this->kind.List();
    const std::string path = LongPath(150, 'z');
    list.Add(path);
    const std::string& caption = list.Entries()[0]->Caption;
    EXPECT_LE(caption.size(), 99u);  // within the limit of 100 with its terminating zero
    // The first 17 characters are the start of the path, and the cut comes just before the file
    // name, so both ends stay readable.
    EXPECT_EQ(caption.substr(0, 17), "/home/user/notes/");
    EXPECT_NE(caption.find(".../memo.qon"), std::string::npos);
    EXPECT_EQ(this->kind.Items()[0], "&1 " + caption);
    EXPECT_EQ(list.Entries()[0]->Value, path);
    EXPECT_EQ(this->kind.Hint(0), path);

    // The caption grows back to the whole path, which is possible because the value was never
    // shortened.
    list.SetMaxLength(200);  // every entry is added again and shown whole
    EXPECT_EQ(list.Entries()[0]->Caption, path);
    list.SetMaxLength(0);  // ignored
    EXPECT_EQ(list.MaxLength(), 200);
}

TYPED_TEST(Mru, TheTenthEntryGetsTheAcceleratorA)
{
    this->kind.Setup();
    T_CustomMru& list = this->kind.List();
    list.SetMaxCount(12);
    // Added from the tenth down to the first, so "/f1" ends on top and "/f10" in tenth place,
    // where the digits are used up.
    for (int i = 10; i >= 1; --i)
        list.Add("/f" + std::to_string(i));
    EXPECT_EQ(this->kind.Items()[8], "&9 /f9");
    EXPECT_EQ(this->kind.Items()[9], "&A /f10");

    list.Accelerators = "AB";  // the characters repeat
    // Adding the top entry again leaves the order alone but rebuilds the captions with the new
    // setting. With two characters the third entry starts over at A.
    list.Add("/f1");
    EXPECT_EQ(this->kind.Items()[2], "&A /f3");
    list.ShowAccelerators = false;
    list.Add("/f1");
    EXPECT_EQ(this->kind.Items()[0], "/f1");
}

TYPED_TEST(Mru, SetTextOfGetTextRestoresTheOrder)
{
    this->kind.Setup({"&Open", "-"});
    T_CustomMru& list = this->kind.List();
    // A blank, a comma and quotes are the characters that could break up a list stored as one line
    // of text.
    for (const char* value : {"/a b/one.qon", "/c,d/two.qon", "/\"q\"/three.qon"})
        list.Add(value);
    const std::string text = list.GetText();
    const std::vector<std::string> values = this->Values();

    // Setting a text replaces the entries and doesn't add to them, so the older three are gone
    // before they are restored.
    list.SetText("/other");
    EXPECT_EQ(this->Values(), std::vector<std::string>{"/other"});
    list.SetText(text);
    // The text lists the newest first. Adding its entries one by one from the front would turn the
    // order round, which this comparison would catch.
    EXPECT_EQ(this->Values(), values);
    EXPECT_EQ(list.GetText(), text);
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&Open", "-", "&1 /\"q\"/three.qon", "&2 /c,d/two.qon", "&3 /a b/one.qon"}));
}

TYPED_TEST(Mru, DelimitedRecordsShowTheirFirstField)
{
    this->kind.Setup();
    T_CustomMru& list = this->kind.List();
    list.Delimiter = '|';
    list.SetText("first|/one,second|/two");
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&1 first", "&2 second"}));
    // The delimiter affects only the caption: the value remains the whole record, "first|/one".
    EXPECT_EQ(this->Values(), (std::vector<std::string>{"first|/one", "second|/two"}));
}

TYPED_TEST(Mru, TheSeparatorComesWithTheFirstEntryAndGoesWithTheLast)
{
    this->kind.Setup({"&Open", "-"});
    T_CustomMru& list = this->kind.List();
    EXPECT_EQ(list.FirstIndex(), 2);
    list.SetText("");  // start-up with nothing stored
    // Without entries the separator would end the menu with nothing below it, so it is taken out
    // although it was designed.
    EXPECT_EQ(this->kind.Items(), CaptionList{"&Open"});
    list.Add("/a");
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&Open", "-", "&1 /a"}));
    list.Add("/b");
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&Open", "-", "&1 /b", "&2 /a"}));
    list.Clear();
    EXPECT_EQ(this->kind.Items(), CaptionList{"&Open"});
    // With the separator gone the list starts at 1, and the next entry puts the separator back
    // there.
    EXPECT_EQ(list.FirstIndex(), 1);
    list.Add("/c");
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&Open", "-", "&1 /c"}));
}

TYPED_TEST(Mru, WithoutASeparatorTheListStartsTheMenu)
{
    this->kind.Setup({"&Open"});
    T_CustomMru& list = this->kind.List();
    EXPECT_EQ(list.FirstIndex(), 0);
    list.Add("/a");
    // Without a separator at the end the list starts at 0, so its entries stand before "&Open" and
    // no separator is added.
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&1 /a", "&Open"}));
    list.Clear();
    EXPECT_EQ(this->kind.Items(), CaptionList{"&Open"});
}

TYPED_TEST(Mru, TwoListsShareOneMenu)
{
    this->kind.Setup();
    T_CustomMru& first = this->kind.List();
    first.Accelerators = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::unique_ptr<T_CustomMru> second = this->kind.SecondList();
    // From here on the second list has to follow the length of the first and place itself behind
    // it.
    second->SetPrecedingMru(&first);

    second->Add("/r1");
    // A separator is needed only between two lists, so there is none while the first is empty.
    EXPECT_EQ(this->kind.Items(), CaptionList{"&1 /r1"});
    first.Add("/f1");
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&A /f1", "-", "&1 /r1"}));
    first.Add("/f2");
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&A /f2", "&B /f1", "-", "&1 /r1"}));
    // Two entries and the separator stand before it. The index has to move with each entry of the
    // first list, or the second would overwrite items that aren't its own.
    EXPECT_EQ(second->FirstIndex(), 3);

    second->Add("/r2");
    second->Add("/r1");
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&A /f2", "&B /f1", "-", "&1 /r1", "&2 /r2"}));
    EXPECT_EQ(first.GetCount(), 2);
    EXPECT_EQ(this->kind.Hint(4), "/r2");

    first.Add("/f1");  // moving within the first list leaves the second alone
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&A /f1", "&B /f2", "-", "&1 /r1", "&2 /r2"}));
    // Drops "/r2" from the end of the second list; the first keeps both its entries, as each list
    // has its own limit.
    second->SetMaxCount(1);
    EXPECT_EQ(this->kind.Items(), (CaptionList{"&A /f1", "&B /f2", "-", "&1 /r1"}));
}

TYPED_TEST(Mru, ChoosingAnEntryInTheMenuHandsItsValueToOnClick)
{
    this->kind.Setup({"&Open", "-"});
    T_CustomMru& list = this->kind.List();
    std::string value;
    int entry = -1;
    list.OnClick = [&](vcl::TObject* sender) {
        value = this->kind.ValueOf(sender);
        entry = this->kind.EntryOf(sender);
    };
    for (const char* v : {"/a", "/b", "/c"})
        list.Add(v);
    // Moves an entry first, so the menu order differs from the order of adding and a handler tied
    // to an outdated position would give a wrong value.
    list.Add("/a");  // entries: /a, /c, /b

    QMenu* menu = this->kind.Open();
    ASSERT_TRUE(menu->isVisible());
    // The key is the accelerator of the second entry, "&2 /c". Its position is 1 because entries
    // count from 0 and the designed items are left out.
    QTest::keyClick(menu, Qt::Key_2);
    EXPECT_EQ(value, "/c");
    EXPECT_EQ(entry, 1);
}

TYPED_TEST(Mru, UpdatesAreShownAtTheEndOfTheOutermostBracket)
{
    this->kind.Setup();
    T_CustomMru& list = this->kind.List();
    int changes = 0;
    list.OnChange = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    // Four changes, a Clear among them, lead to one notice and one rebuilt menu, which shows only
    // what was left at the end.
    list.BeginUpdate();
    list.Add("/a");
    list.Add("/b");
    list.Clear();
    list.Add("/c");
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(this->kind.Items(), CaptionList{"&1 /c"});

    list.SetMaxCount(0);  // ignored
    EXPECT_EQ(list.MaxCount(), 9);
}

TYPED_TEST(Mru, AFirstIndexBeyondTheItemsFailsTheCheck)
{
    this->kind.Setup({"&Open"});
    // The menu has one item, so position 5 lies beyond its end.
    EXPECT_THROW(this->kind.List().SetFirstIndex(5), vcl::Exception);
    // The check above shows only the type of the exception; catching it here gives access to the
    // message.
    try {
        this->kind.List().SetFirstIndex(7);
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Assertion failure (_Mru)");
    }
}

TEST(MruKinds, WithoutAParentNothingIsAdded)
{
    // A null menu is allowed: adding does nothing and doesn't fail, and the counts stay 0.
    T_MenuMru menu(nullptr);
    menu.Add("/a");
    EXPECT_EQ(menu.GetCount(), 0);
    EXPECT_EQ(menu.GetItemCount(), 0);
    T_ActionMru actions(nullptr);
    actions.Add("/a");
    EXPECT_EQ(actions.GetCount(), 0);
}

TEST(MruKinds, MenuItemsCarryTheListsSettings)
{
    vcl::TPopupMenu popup;
    T_MenuMru list(&popup.Items());
    // Set before the first Add, so that the items made for the entries get these values.
    list.GroupIndex = 3;
    list.ImageIndex = 9;
    list.Add("/a");
    list.Add("/b");
    const vcl::TMenuItem* item = popup.Items()[0];
    EXPECT_EQ(item->GroupIndex(), 3);
    EXPECT_TRUE(item->RadioItem());
    EXPECT_EQ(item->ImageIndex(), 9);
    // Manual keeps the menu from handing out hotkeys of its own, which would compete with the
    // accelerators in the captions.
    EXPECT_EQ(item->AutoHotkeys(), vcl::TMenuItemAutoFlag::maManual);
}

TEST(MruKinds, OneActionPerEntryInEntryOrder)
{
    vcl::TActionManager manager;
    vcl::TActionMainMenuBar bar(&manager);
    vcl::TActionClient* menu = bar.ActionClient().Items().Add();
    menu->SetCaption("&Tools");
    T_ActionMru list(menu);
    list.ImageIndex = 117;
    list.GroupIndex = 2;
    int updates = 0;
    list.OnUpdate = [&](vcl::TObject*) { ++updates; };
    for (const char* value : {"/a", "/b", "/c"})
        list.Add(value);
    list.Add("/a");
    // Four calls of Add but three values: adding "/a" again moves its entry and must not leave a
    // spare action behind.
    ASSERT_EQ(list.ActionList().Count(), 3);
    const std::vector<std::string> values{"/a", "/c", "/b"};
    for (int i = 0; i < 3; ++i) {
        const vcl::TAction* action = list.ActionList().Actions(i);
        // The same index must give the same action in the menu and in the action list, because a
        // click handler takes the entry from the action's index.
        EXPECT_EQ(menu->Items()[i]->Action(), action);
        EXPECT_EQ(action->Hint(), values[static_cast<size_t>(i)]);
        EXPECT_EQ(action->ImageIndex(), 117);
        EXPECT_EQ(action->GroupIndex(), 2);
    }
    menu->Menu()->popup(QPoint(10, 10));  // opening the menu updates the entries' actions
    EXPECT_EQ(updates, 3);
    menu->Menu()->close();

    // Entries that fall out take their actions and menu items with them, so the three counts stay
    // equal.
    list.SetMaxCount(1);
    EXPECT_EQ(list.ActionList().Count(), 1);
    EXPECT_EQ(menu->Items().Count(), 1);
    list.Clear();
    EXPECT_EQ(list.ActionList().Count(), 0);
}

TEST(MruKinds, ActionBarItemsMayBeCheckedAgainstTheirCount)
{
    vcl::TActionClient menu;
    menu.Items().Add()->SetCaption("x");
    menu.Items().Add()->SetCaption("-");
    T_ActionMru list(&menu);
    EXPECT_EQ(list.FirstIndex(), 2);
    // Deleted from the back, so the index of the other item doesn't shift. The list still
    // remembers position 2 while the menu is now empty, so the next Add must throw.
    menu.Items().Delete(1);
    menu.Items().Delete(0);
    EXPECT_THROW(list.Add("/a"), vcl::Exception);
}
