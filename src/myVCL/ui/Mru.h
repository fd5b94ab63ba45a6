#pragma once
// Recent-entry lists shown as numbered items inside an existing menu: the entries and their
// rules (newest first, no duplicates, a maximum count, long captions shortened as paths) in
// T_CustomMru, shown as items of a classic menu item (T_MenuMru) or of an action-bar item with
// one action per entry (T_ActionMru). Several lists may share one parent, one after another,
// separated by separators.
//
// An entry is found again by what it stands for, its value: a path (a value beginning with "/")
// by the file it names, compared exactly once made absolute, any other value by its exact text.
// Two long paths whose shortened captions coincide stay two entries, and a path in another
// letter case names another file.

#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Menus.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_MruItem {
public:
    std::string Caption;  // the text shown
    std::string Value;    // what the entry stands for; also the item's hint
};

// The entries, newest first; owns them.
class T_MruList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T_MruItem* Items(int index) const;
    T_MruItem* operator[](int index) const { return Items(index); }
    // The position of the entry standing for `value`, or -1.
    int IndexOf(std::string_view value) const;
    void Insert(int index, std::unique_ptr<T_MruItem> item);
    void Delete(int index);
    void Move(int curIndex, int newIndex);

private:
    std::vector<std::unique_ptr<T_MruItem>> items_;
};

// The value an entry's action or menu item (the sender of its click) carries in its hint; empty
// for any other sender.
std::string HintOf(const vcl::TObject* sender);

// Whether two entry values stand for the same thing (see above).
bool SameMruValue(std::string_view a, std::string_view b);

class T_CustomMru : public vcl::TObject {
public:
    T_CustomMru();
    ~T_CustomMru() override;
    T_CustomMru(const T_CustomMru&) = delete;
    T_CustomMru& operator=(const T_CustomMru&) = delete;

    bool ShowAccelerators = true;
    // When not NUL, each stored entry is a delimited record whose first field is the caption.
    char Delimiter = '\0';
    bool AllowDuplicates = false;
    // Given to each item or action (at most 255); the items are radio items when it is not 0.
    int GroupIndex = 0;
    // The accelerator characters by position; empty: no prefixes.
    std::string Accelerators = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int ImageIndex = -1;
    // After the entries changed (sender: this list).
    vcl::TNotifyEvent OnChange;
    // Given to each menu item (OnClick) or action (OnExecute); the handler reads the sender's
    // hint (the value) or its index.
    vcl::TNotifyEvent OnClick;

    T_MruList& Entries() { return entries_; }
    const T_MruList& Entries() const { return entries_; }
    T_CustomMru* PrecedingMru() const { return precedingMru_; }
    int MaxLength() const { return maxLength_; }
    int MaxCount() const { return maxCount_; }
    // The position of the first entry among the parent's items.
    int FirstIndex() const { return firstIndex_; }
    int UpdateCount() const { return updateCount_; }

    // Puts an entry on top: a new one, or the entry already standing for `value` moved up with
    // the new caption. Nothing without a parent.
    virtual void AddItem(const std::string& caption, const std::string& value) = 0;
    // The position of the entry standing for `value` (not its caption), or -1.
    virtual int IndexOf(std::string_view value) const;
    // Keeps the first `count` entries; the others leave with their items.
    virtual void SetCount(int count) = 0;
    // Keeps one separator between the items before the list and its entries.
    virtual void Rebuild() = 0;
    // The entries are the last items of the parent.
    void UpdateFirstIndex();
    int GetCount() const { return entries_.Count(); }
    // The values as comma text, newest first.
    std::string GetText() const;
    // The number of the parent's items (0 without a parent).
    virtual int GetItemCount() const = 0;
    // The list shown just before this one in the same parent: when it changes, this list finds
    // its entries again at the end of the parent.
    void SetPrecedingMru(T_CustomMru* other);
    // Replaces the entries by those of the comma text; the first record ends on top.
    void SetText(std::string_view text);
    // Caption length limit (counting a terminating zero) for shortening paths; a change adds
    // every entry again so that all captions are shortened anew. Values below 1 are ignored.
    void SetMaxLength(int length);
    // Values below 1 are ignored.
    void SetMaxCount(int count);
    void SetFirstIndex(int index);
    void Add(const std::string& value) { AddEx(value, value); }
    void AddEx(std::string caption, const std::string& value);
    void Clear();

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    // Drops one level of the update count without showing anything: an update that failed.
    void AbandonUpdate() { --updateCount_; }
    void Changed();

protected:
    // The text of entry `index`: its caption, after "&X " when accelerators are shown.
    std::string ItemCaption(int index) const;
    // The unit's consistency check.
    static void Check(bool condition);

    T_MruList entries_;
    int firstIndex_ = 0;

private:
    T_CustomMru* precedingMru_ = nullptr;
    T_CustomMru* follower_ = nullptr;  // the list whose PrecedingMru this one is
    int maxLength_ = 100;
    int maxCount_ = 9;
    int updateCount_ = 0;
};

// A list shown as items of a classic menu item.
class T_MenuMru : public T_CustomMru {
public:
    // FirstIndex: just after the last separator among the parent's items, else 0.
    explicit T_MenuMru(vcl::TMenuItem* parentItem);

    vcl::TMenuItem* ParentItem() const { return parentItem_; }

    void AddItem(const std::string& caption, const std::string& value) override;
    void SetCount(int count) override;
    void Rebuild() override;
    int GetItemCount() const override;

private:
    vcl::TMenuItem* parentItem_;
};

// A list shown as sub-items of an action-bar item, one action of its own list per entry, in
// entry order: action I is bound to the item of entry I and holds its caption and value (hint).
class T_ActionMru : public T_CustomMru {
public:
    // FirstIndex: just after the last separator among the item's sub-items, else 0.
    explicit T_ActionMru(vcl::TActionClient* actionClient);
    ~T_ActionMru() override;

    vcl::TActionClient* ActionClient() const { return actionClient_; }
    vcl::TActionList& ActionList() { return actionList_; }
    const vcl::TActionList& ActionList() const { return actionList_; }
    // Given to each action's OnUpdate.
    vcl::TNotifyEvent OnUpdate;

    void AddItem(const std::string& caption, const std::string& value) override;
    void SetCount(int count) override;
    void Rebuild() override;
    int GetItemCount() const override;

private:
    vcl::TActionClient* actionClient_;
    vcl::TActionList actionList_;
};

} // namespace orrelin
