#pragma once
// The class library's classic menus: a tree of menu items owned by their parent item, shown as
// QMenus. The items are the truth: code reads and changes them without any widget; an item's
// menu takes its entries from the sub-items each time it is about to open.
//
// An item bound to an action shows that action (caption, state, image, shortcuts) and executes
// it when chosen; any other item shows its own caption, hint and image and calls OnClick with
// itself as the sender. An item captioned "-" is a separator.

#include "platform/vcl/ui/Actions.h"

#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace vcl {

// How hot keys are given to the captions: this system always writes its own ("&" in the caption),
// so the setting is kept for the callers that state it.
enum class TMenuItemAutoFlag { maAutomatic, maManual, maParent };

class TMenuItem : public TObject, private TActionObserver {
public:
    explicit TMenuItem(std::string caption = {});
    ~TMenuItem() override;
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    std::string Name;
    int Tag = 0;
    TNotifyEvent OnClick;  // sender: this item

    TMenuItem* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    int IndexOf(const TMenuItem* item) const;
    // The position among the parent's items, -1 without a parent; setting it moves the item.
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    void SetMenuIndex(int index);

    TMenuItem* Add(std::unique_ptr<TMenuItem> item) { return Insert(Count(), std::move(item)); }
    TMenuItem* Insert(int index, std::unique_ptr<TMenuItem> item);
    // Takes the item out; the caller owns it.
    std::unique_ptr<TMenuItem> Remove(TMenuItem* item);
    void Delete(int index);  // frees the item and its sub-items
    void Clear();

    TAction* Action() const { return action_; }
    void SetAction(TAction* action);
    // The action's caption, hint and image while bound to one, else the item's own.
    std::string Caption() const;
    void SetCaption(std::string caption);
    bool IsLine() const { return Caption() == "-"; }
    std::string Hint() const;
    void SetHint(std::string hint);
    int ImageIndex() const;
    void SetImageIndex(int index);
    TShortCut ShortCut() const { return action_ ? action_->ShortCut() : shortCut_; }
    void SetShortCut(TShortCut shortCut) { shortCut_ = shortCut; }
    bool Checked() const { return action_ ? action_->Checked() : checked_; }
    // A radio item checked unchecks the radio items of its group among its siblings.
    void SetChecked(bool checked);
    bool Enabled() const { return action_ ? action_->Enabled() : enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_ && (!action_ || action_->Visible()); }
    void SetVisible(bool visible);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool on);
    void SetAutoCheck(bool on) { autoCheck_ = on; }
    TMenuItemAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuItemAutoFlag flag) { autoHotkeys_ = flag; }

    // What choosing the item does: the action's Execute, or (while enabled) AutoCheck and
    // OnClick. The handler may destroy the item.
    void Click();

    // The images of the menu the item belongs to (its top item's).
    TCustomImageList* Images() const;
    void SetImages(TCustomImageList* images);  // on a top item

    // The menu of the sub-items (made on first use) and what a parent menu shows for this item.
    QMenu* Menu();
    QAction* ViewAction();
    // Sets the menu's entries from the sub-items now.
    void RefreshMenu();
    // Called as the item's menu is about to open, before its entries are set.
    TNotifyEvent OnPopup;

private:
    void ActionDestroyed(TAction* action) override;
    void RefreshOwnAction();
    void AboutToShow();

    TMenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    TAction* action_ = nullptr;
    std::string caption_;
    std::string hint_;
    int imageIndex_ = -1;
    TShortCut shortCut_ = scNone;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int groupIndex_ = 0;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    TMenuItemAutoFlag autoHotkeys_ = TMenuItemAutoFlag::maParent;
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<QAction> ownAction_;
    std::unique_ptr<QMenu> menu_;
};

// A popup menu: a top item whose sub-items are the entries.
class TPopupMenu : public TObject {
public:
    TPopupMenu() = default;
    std::string Name;

    TMenuItem& Items() { return items_; }
    const TMenuItem& Items() const { return items_; }
    TCustomImageList* Images() const { return items_.Images(); }
    void SetImages(TCustomImageList* images) { items_.SetImages(images); }

    QMenu* Menu() { return items_.Menu(); }
    // Opens the menu at a screen point (it returns at once; the chosen entry runs later).
    void Popup(int x, int y);

private:
    TMenuItem items_;
};

} // namespace vcl
