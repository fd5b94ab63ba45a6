#include "platform/vcl/ui/ActionBars.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QMenu>

namespace vcl {

namespace {

// An entry's own action shows its caption; a line shows as a bare separator, since the style
// would draw a separator's text at the left of the line.
void ShowCaption(QAction& action, const std::string& caption, bool separator)
{
    action.setSeparator(separator);
    action.setText(separator ? QString() : win::SjisToQString(caption));
}

// Changing the icon of a menu's own action closes the menu if it is just opening: its icon is
// set only when it is another.
void ShowIcon(QAction& action, const QIcon& icon)
{
    if (action.icon().cacheKey() != icon.cacheKey())
        action.setIcon(icon);
}

} // namespace

TActionClients::~TActionClients() { Clear(); }

TActionClient* TActionClients::Items(int index) const
{
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)].get();
}

int TActionClients::IndexOf(const TActionClient* item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

TActionClient* TActionClients::Insert(int index)
{
    CheckIndex(index, Count() + 1);
    auto item = std::make_unique<TActionClient>();
    item->parent_ = owner_;
    TActionClient* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    owner_->Changed();
    return raw;
}

void TActionClients::Delete(int index)
{
    CheckIndex(index, Count());
    std::unique_ptr<TActionClient> item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    if (owner_->menu_ && item->menu_)
        owner_->menu_->removeAction(item->menu_->menuAction());
    item.reset();
    owner_->Changed();
}

void TActionClients::Clear()
{
    while (!items_.empty())
        Delete(Count() - 1);
}

void TActionClients::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex, Count());
    CheckIndex(newIndex, Count());
    if (curIndex == newIndex)
        return;
    std::unique_ptr<TActionClient> item = std::move(items_[static_cast<size_t>(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
    owner_->Changed();
}

void TActionClients::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

TActionClient::TActionClient() = default;

TActionClient::~TActionClient()
{
    items_.Clear();
    SetAction(nullptr);
    menu_.reset();
}

int TActionClient::Index() const { return parent_ ? parent_->items_.IndexOf(this) : -1; }

void TActionClient::SetIndex(int index)
{
    if (parent_)
        parent_->items_.Move(Index(), index);
}

void TActionClient::SetAction(TAction* action)
{
    if (action == action_)
        return;
    if (action_)
        action_->RemoveObserver(this);
    action_ = action;
    if (action_)
        action_->AddObserver(this);
    Changed();
}

std::string TActionClient::Caption() const { return action_ ? action_->Caption() : caption_; }

void TActionClient::SetCaption(std::string caption)
{
    caption_ = std::move(caption);
    if (ownAction_)
        ShowCaption(*ownAction_, caption_, IsSeparator());
    Changed();
}

void TActionClient::SetVisible(bool visible)
{
    visible_ = visible;
    Changed();
}

void TActionClient::SetImageIndex(int index)
{
    imageIndex_ = index;
    Changed();
}

QMenu* TActionClient::Menu()
{
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        ApplyLook(menu_.get());
        QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { Guarded([this] { AboutToShow(); }); });
    }
    return menu_.get();
}

QAction* TActionClient::ViewAction()
{
    if (HasItems()) {
        QAction* view = Menu()->menuAction();
        view->setText(win::SjisToQString(Caption()));
        if (action_) {
            ShowIcon(*view, action_->QtAction()->icon());
            view->setEnabled(action_->Enabled());
            view->setVisible(action_->Visible());
        } else {
            const TActionMainMenuBar* bar = Bar();
            const TCustomImageList* images = bar ? bar->ActionManager()->Images() : nullptr;
            ShowIcon(*view, images ? images->Icon(imageIndex_) : QIcon());
        }
        return view;
    }
    if (action_)
        return action_->QtAction();
    if (!ownAction_) {
        ownAction_ = std::make_unique<QAction>();
        ShowCaption(*ownAction_, caption_, IsSeparator());
    }
    // A submenu with nothing in it yet (no tools, no macros): greyed, since choosing it would do
    // nothing.
    ownAction_->setEnabled(false);
    return ownAction_.get();
}

void TActionClient::RefreshMenu()
{
    QMenu* menu = Menu();
    for (QAction* shown : menu->actions())
        menu->removeAction(shown);
    for (int i = 0; i < items_.Count(); ++i) {
        TActionClient* item = items_[i];
        if (item->visible_)
            menu->addAction(item->ViewAction());
    }
}

void TActionClient::ActionDestroyed(TAction* action)
{
    if (action == action_)
        SetAction(nullptr);
}

void TActionClient::Changed()
{
    if (bar_)
        bar_->Refresh();
    else if (parent_ && parent_->bar_)
        parent_->bar_->Refresh();
}

void TActionClient::AboutToShow()
{
    if (TActionMainMenuBar* bar = Bar(); bar && bar->OnPopup)
        bar->OnPopup(this);
    for (int i = 0; i < items_.Count(); ++i)
        if (TAction* action = items_[i]->action_)
            action->Update();
    RefreshMenu();
}

TActionMainMenuBar* TActionClient::Bar() const
{
    const TActionClient* item = this;
    while (item->parent_)
        item = item->parent_;
    return item->bar_;
}

void TActionClient::ApplyLook(QMenu* menu) const
{
    if (const TActionMainMenuBar* bar = Bar())
        bar->ApplyLook(menu);
}

void TActionClient::ForEachMenu(const std::function<void(QMenu*)>& apply)
{
    if (menu_)
        apply(menu_.get());
    for (int i = 0; i < items_.Count(); ++i)
        items_[i]->ForEachMenu(apply);
}

TActionMainMenuBar::TActionMainMenuBar(TActionManager* manager, QWidget* parent)
    : QMenuBar(parent), manager_(manager)
{
    root_.bar_ = this;
    if (manager_)
        manager_->AddActionBar(this);
    ApplyLook(this);
    // Qt tells no one which control the bar takes the focus from when it is worked by keys:
    // the bar notes it as the focus moves in.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == this && old != this)
            focusBeforeKeys_ = old;
    });
}

QWidget* TActionMainMenuBar::FocusBeforeKeys() const
{
    QWidget* before = focusBeforeKeys_.data();
    return before && before->window() == window() ? before : nullptr;
}

TActionMainMenuBar::~TActionMainMenuBar()
{
    if (manager_)
        manager_->RemoveActionBar(this);
    root_.bar_ = nullptr;
    for (QAction* shown : actions())
        removeAction(shown);
    root_.items_.Clear();
}

void TActionMainMenuBar::SetFontSize(int points)
{
    fontSize_ = points;
    ApplyLook(this);
    root_.ForEachMenu([this](QMenu* menu) { ApplyLook(menu); });
}

void TActionMainMenuBar::Refresh()
{
    QList<QAction*> shown;
    for (int i = 0; i < root_.items_.Count(); ++i) {
        TActionClient* item = root_.items_[i];
        if (item->visible_)
            shown << item->ViewAction();
    }
    // A change of a menu's entries (the favourites, the recent files, filled as their menu is
    // about to open) leaves the bar's titles as they are. Taking them off and putting them back
    // then, while a menu opens, would close it again at once: the menu would no longer open by
    // its access key.
    if (shown == actions())
        return;
    for (QAction* title : actions())
        removeAction(title);
    addActions(shown);
}

void TActionMainMenuBar::StyleChanged()
{
    ApplyLook(this);
    root_.ForEachMenu([this](QMenu* menu) { ApplyLook(menu); });
}

void TActionMainMenuBar::ApplyLook(QWidget* widget) const
{
    widget->setStyleSheet(manager_ && manager_->Style() ? manager_->Style()->MenuStyleSheet() : QString());
    if (fontSize_ > 0) {
        QFont font = widget->font();
        font.setPointSize(fontSize_);
        widget->setFont(font);
    }
}

} // namespace vcl
