#pragma once
// The action bars of an action manager: trees of action-bar items (TActionClient) and the main
// menu bar that shows them. The items are the truth: code reads and changes them without any
// widget, and the Qt menus are their view. A menu takes its entries from the items each time it
// is about to open (after the bar's OnPopup and the items' action updates); the menu bar's
// titles follow every change of its top-level items at once.
//
// An item bound to an action shows that action (its QAction: caption, image, state and
// shortcuts); an item captioned "-" without an action is a separator; an item with sub-items is
// a submenu; any other item is a submenu with nothing in it yet, shown greyed.

#include "platform/vcl/ui/Actions.h"

#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace vcl {

class TActionClient;
class TActionMainMenuBar;

// The ordered, owned sub-items of an action-bar item.
class TActionClients {
public:
    explicit TActionClients(TActionClient* owner) : owner_(owner) {}
    TActionClients(const TActionClients&) = delete;
    TActionClients& operator=(const TActionClients&) = delete;
    ~TActionClients();

    TActionClient* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TActionClient* operator[](int index) const { return Items(index); }
    TActionClient* Items(int index) const;
    int IndexOf(const TActionClient* item) const;

    TActionClient* Add() { return Insert(Count()); }
    TActionClient* Insert(int index);  // a new, empty item at `index`
    void Delete(int index);            // frees the item and its sub-items
    void Clear();
    void Move(int curIndex, int newIndex);

private:
    void CheckIndex(int index, int count) const;

    TActionClient* owner_;
    std::vector<std::unique_ptr<TActionClient>> items_;
};

class TActionClient : public TObject, private TActionObserver {
public:
    TActionClient();
    ~TActionClient() override;
    TActionClient(const TActionClient&) = delete;
    TActionClient& operator=(const TActionClient&) = delete;

    // The item whose sub-items hold this one; nullptr for the root of a bar or a free item.
    TActionClient* Parent() const { return parent_; }
    int Index() const;
    void SetIndex(int index);
    TActionClients& Items() { return items_; }
    const TActionClients& Items() const { return items_; }
    bool HasItems() const { return items_.Count() > 0; }

    TAction* Action() const { return action_; }
    void SetAction(TAction* action);
    // The action's caption while bound to one, else the item's own.
    std::string Caption() const;
    void SetCaption(std::string caption);
    bool IsSeparator() const { return !action_ && caption_ == "-"; }
    // Shown when the item and its action (if any) are visible.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // The item's own image, for items without an action; -1 for none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int Tag = 0;

    // The menu of the sub-items (made on first use) and what a parent menu or bar shows for this
    // item.
    QMenu* Menu();
    QAction* ViewAction();
    // Sets the menu's entries from the sub-items now.
    void RefreshMenu();

private:
    friend class TActionClients;
    friend class TActionMainMenuBar;
    void ActionDestroyed(TAction* action) override;
    void Changed();
    void AboutToShow();
    TActionMainMenuBar* Bar() const;
    void ApplyLook(QMenu* menu) const;
    void ForEachMenu(const std::function<void(QMenu*)>& apply);

    TActionClient* parent_ = nullptr;
    TActionMainMenuBar* bar_ = nullptr;  // set on a bar's root
    TAction* action_ = nullptr;
    std::string caption_;
    bool visible_ = true;
    int imageIndex_ = -1;
    std::unique_ptr<QAction> ownAction_;
    std::unique_ptr<QMenu> menu_;
    TActionClients items_{this};
};

// The main menu bar: a QMenuBar over the top-level items of its root item. The manager's style
// and the bar's font size apply to the bar and every menu it opens.
class TActionMainMenuBar : public QMenuBar, private TCustomActionBar {
    Q_OBJECT

public:
    explicit TActionMainMenuBar(TActionManager* manager, QWidget* parent = nullptr);
    ~TActionMainMenuBar() override;

    TActionManager* ActionManager() const { return manager_; }
    // The root item: its sub-items are the menus of the bar.
    TActionClient& ActionClient() { return root_; }
    const TActionClient& ActionClient() const { return root_; }

    // Point size of the bar's and its menus' font; 0 (the start) keeps the desktop's.
    int FontSize() const { return fontSize_; }
    void SetFontSize(int points);

    // Called with the item whose menu is about to open, before its entries are set.
    std::function<void(TActionClient* item)> OnPopup;

    // The bar's titles from the top-level items now.
    void Refresh();

    // The control of the bar's window that had the focus when the bar last took it, for its
    // keys; null when none had it.
    QWidget* FocusBeforeKeys() const;

private:
    friend class TActionClient;
    void StyleChanged() override;
    void ApplyLook(QWidget* widget) const;

    TActionManager* manager_;
    int fontSize_ = 0;
    TActionClient root_;
    QPointer<QWidget> focusBeforeKeys_;
};

} // namespace vcl
