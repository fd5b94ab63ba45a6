/*
 * Keeps a tree of menu items and shows it through QMenu and QAction objects made on first need.
 * Setters change the item and, through RefreshOwnAction, the QAction it may already have. When a
 * menu is about to open, AboutToShow runs the popup handler, updates the bound actions and refills
 * the entries through each visible item's ViewAction. A chosen entry comes back through Click.
 * Each parent owns its sub-items, while actions and image lists are plain pointers that the items
 * do not delete.
 */
#include "platform/vcl/ui/Menus.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPoint>

#include <algorithm>

namespace vcl {

TMenuItem::TMenuItem(std::string caption) : caption_(std::move(caption)) {}

// The sub-items go first, while menu_ still exists for Remove to take their entries from. The
// connections are cut because their handler holds a pointer to this item, and the QAction may
// outlive it until the event loop runs.
TMenuItem::~TMenuItem()
{
    Clear();
    SetAction(nullptr);
    menu_.reset();
    if (ownAction_) {
        QObject::disconnect(ownAction_.get(), nullptr, nullptr, nullptr);
        // It may be the entry being chosen right now (a handler that rebuilds its menu).
        if (QCoreApplication::instance())
            ownAction_.release()->deleteLater();
    }
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception("Menu index out of range");
    return items_[static_cast<size_t>(index)].get();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

// The index is cut to the valid positions. Of 3 items, index 9 becomes 2; once the item is taken
// out 2 remain, so inserting at 2 puts it last.
void TMenuItem::SetMenuIndex(int index)
{
    if (!parent_)
        return;
    TMenuItem* parent = parent_;
    const int count = parent->Count();
    index = std::clamp(index, 0, count - 1);
    parent->Insert(index, parent->Remove(this));
}

// An item that still has a parent is refused, so it cannot stand in two places of the tree.
TMenuItem* TMenuItem::Insert(int index, std::unique_ptr<TMenuItem> item)
{
    if (index < 0 || index > Count() || item->parent_)
        throw Exception("Menu index out of range");
    item->parent_ = this;
    TMenuItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    return raw;
}

std::unique_ptr<TMenuItem> TMenuItem::Remove(TMenuItem* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TMenuItem> owned = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    owned->parent_ = nullptr;
    if (menu_) {
        // The same choice as in ViewAction: the submenu's entry, the bound action's, or the item's
        // own. An open menu thus loses the entry before its owner can be destroyed.
        QAction* shown = !owned->items_.empty() ? (owned->menu_ ? owned->menu_->menuAction() : nullptr)
                         : owned->action_       ? owned->action_->QtAction()
                                                : owned->ownAction_.get();
        if (shown)
            menu_->removeAction(shown);
    }
    return owned;
}

void TMenuItem::Delete(int index) { Remove(Items(index)).reset(); }

void TMenuItem::Clear()
{
    // Deleting from the end spares moving the remaining items.
    while (!items_.empty())
        Delete(Count() - 1);
}

void TMenuItem::SetAction(TAction* action)
{
    if (action == action_)
        return;
    if (action_)
        action_->RemoveObserver(this);
    action_ = action;
    if (action_)
        action_->AddObserver(this);
}

std::string TMenuItem::Caption() const { return action_ ? action_->Caption() : caption_; }

void TMenuItem::SetCaption(std::string caption)
{
    caption_ = std::move(caption);
    RefreshOwnAction();
}

std::string TMenuItem::Hint() const { return action_ ? action_->Hint() : hint_; }

void TMenuItem::SetHint(std::string hint)
{
    hint_ = std::move(hint);
    RefreshOwnAction();
}

int TMenuItem::ImageIndex() const { return action_ ? action_->ImageIndex() : imageIndex_; }

void TMenuItem::SetImageIndex(int index)
{
    imageIndex_ = index;
    RefreshOwnAction();
}

void TMenuItem::SetChecked(bool checked)
{
    if (action_) {
        action_->SetChecked(checked);
        return;
    }
    checked_ = checked;
    // Only checking spreads to the siblings; the call with false does not come back into this
    // loop.
    if (checked && radioItem_ && parent_) {
        for (const auto& sibling : parent_->items_)
            if (sibling.get() != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
                sibling->SetChecked(false);
    }
    RefreshOwnAction();
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    RefreshOwnAction();
}

void TMenuItem::SetVisible(bool visible) { visible_ = visible; }

void TMenuItem::SetGroupIndex(int index) { groupIndex_ = index; }

void TMenuItem::SetRadioItem(bool on)
{
    radioItem_ = on;
    RefreshOwnAction();
}

void TMenuItem::Click()
{
    if (action_) {
        action_->Execute();
        return;
    }
    if (!enabled_)
        return;
    if (autoCheck_)
        SetChecked(!checked_);
    if (OnClick) {
        // OnClick goes away with the item, so a copy is called, and nothing touches the item
        // afterwards.
        const TNotifyEvent handler = OnClick;  // the handler may destroy this item
        handler(this);
    }
}

// Only the top item's list counts; one set on a sub-item is not consulted.
TCustomImageList* TMenuItem::Images() const
{
    const TMenuItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item->images_;
}

void TMenuItem::SetImages(TCustomImageList* images) { images_ = images; }

QMenu* TMenuItem::Menu()
{
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { Guarded([this] { AboutToShow(); }); });
    }
    return menu_.get();
}

QAction* TMenuItem::ViewAction()
{
    // An item with sub-items is shown by its submenu's entry, even when bound to an action.
    // RefreshOwnAction does not reach that entry, so its text, state and icon are set anew on each
    // call.
    if (!items_.empty()) {
        QAction* view = Menu()->menuAction();
        view->setText(win::SjisToQString(Caption()));
        view->setEnabled(Enabled());
        const TCustomImageList* images = Images();
        view->setIcon(images ? images->Icon(ImageIndex()) : QIcon());
        return view;
    }
    if (action_)
        return action_->QtAction();
    if (!ownAction_) {
        ownAction_ = std::make_unique<QAction>();
        QObject::connect(ownAction_.get(), &QAction::triggered, ownAction_.get(), [this] {
            // Qt has already flipped a checkable action when it emits triggered. The item's state
            // is put back first, so that Click alone decides on the check mark.
            ownAction_->setChecked(checked_);
            Guarded([this] { Click(); });
        });
    }
    RefreshOwnAction();
    return ownAction_.get();
}

// Removing an entry does not delete it, as the actions have owners elsewhere. A submenu is filled
// when it opens itself, so the tree is built level by level.
void TMenuItem::RefreshMenu()
{
    QMenu* menu = Menu();
    for (QAction* shown : menu->actions())
        menu->removeAction(shown);
    for (const auto& item : items_)
        if (item->visible_)
            menu->addAction(item->ViewAction());
}

// Without the action the item falls back on its own caption, hint, image and state.
void TMenuItem::ActionDestroyed(TAction* action)
{
    if (action == action_)
        SetAction(nullptr);
}

void TMenuItem::RefreshOwnAction()
{
    // Before the first ViewAction there is nothing to bring up to date; that call fills in all the
    // values.
    if (!ownAction_)
        return;
    // A separator keeps no text: the style would draw it at the left of the line.
    const bool line = caption_ == "-";
    ownAction_->setSeparator(line);
    ownAction_->setText(line ? QString() : win::SjisToQString(caption_));
    ownAction_->setToolTip(win::SjisToQString(GetShortHint(hint_)));
    ownAction_->setStatusTip(win::SjisToQString(GetLongHint(hint_)));
    const TCustomImageList* images = Images();
    ownAction_->setIcon(images ? images->Icon(imageIndex_) : QIcon());
    ownAction_->setCheckable(checked_);
    ownAction_->setChecked(checked_);
    ownAction_->setEnabled(enabled_);
}

// The order matters: the handler may add, remove or change items, and the actions should be up to
// date before the entries are set from them.
void TMenuItem::AboutToShow()
{
    if (OnPopup) {
        const TNotifyEvent handler = OnPopup;
        handler(this);
    }
    for (const auto& item : items_)
        if (item->action_)
            item->action_->Update();
    RefreshMenu();
}

// Showing the menu emits aboutToShow, which fills in the entries, so callers need not refresh it
// first.
void TPopupMenu::Popup(int x, int y) { Menu()->popup(QPoint(x, y)); }

} // namespace vcl
