/*
 * Keeps each command's state in plain TAction fields and pushes changes that show on to the
 * QAction it owns, so menus and bars need only that QAction. A click travels the other way: the
 * QAction's trigger calls Execute, which updates the action first and runs its handler only while
 * enabled. Lists own their actions, and each action points back to its list for images, check
 * groups and position. Insert and Extract keep that pointer in step with ownership. The manager
 * adds a style shared by its registered bars and tells them when it changes.
 */
#include "platform/vcl/ui/Actions.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>

namespace vcl {

// The QAction gets no parent, so the destructor has to free it.
TAction::TAction(std::string name) : name_(std::move(name)), qtAction_(new QAction)
{
    QObject::connect(qtAction_, &QAction::triggered, qtAction_, [this] {
        // Qt toggles a checkable action by itself; the action's own state decides.
        qtAction_->setChecked(checked_);
        Guarded([this] { Execute(); });
    });
}

// Observers are told first, while the action is still whole. Leaving the list comes next, as
// Extract refreshes the icon and so needs the QAction alive. The list's pointer is released, not
// reset, since this object is already being destroyed.
TAction::~TAction()
{
    // Copy: an observer lets go of the action by removing itself from the list.
    const std::vector<TActionObserver*> observers = observers_;
    for (TActionObserver* observer : observers)
        observer->ActionDestroyed(this);
    if (list_)
        list_->Extract(this).release();
    // With deleteLater the QAction outlives this object until the event loop runs, and its trigger
    // handler holds `this`. Cutting the connections keeps a late trigger from reaching a destroyed
    // action.
    QObject::disconnect(qtAction_, nullptr, nullptr, nullptr);
    // The QAction may be the one being triggered right now (a handler that clears a recent list).
    if (QCoreApplication::instance())
        qtAction_->deleteLater();
    else
        delete qtAction_;
}

void TAction::SetCaption(std::string caption)
{
    caption_ = std::move(caption);
    qtAction_->setText(win::SjisToQString(caption_));
}

void TAction::SetHint(std::string hint)
{
    hint_ = std::move(hint);
    qtAction_->setToolTip(win::SjisToQString(GetShortHint(hint_)));
    qtAction_->setStatusTip(win::SjisToQString(GetLongHint(hint_)));
}

void TAction::SetImageIndex(int index)
{
    imageIndex_ = index;
    RefreshIcon();
}

void TAction::SetShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    RefreshShortCuts();
}

void TAction::SetSecondaryShortCuts(std::vector<TShortCut> shortCuts)
{
    secondaryShortCuts_ = std::move(shortCuts);
    RefreshShortCuts();
}

// The recursion is one level deep, as unchecking skips the group loop. With A checked and B in the
// same group 2, B.SetChecked(true) calls A.SetChecked(false). Actions of group 0 or outside a list
// leave others alone.
void TAction::SetChecked(bool checked)
{
    checked_ = checked;
    if (checked && groupIndex_ > 0 && list_) {
        for (int i = 0; i < list_->Count(); ++i) {
            TAction* other = list_->Actions(i);
            if (other != this && other->groupIndex_ == groupIndex_ && other->checked_)
                other->SetChecked(false);
        }
    }
    RefreshCheckable();
}

void TAction::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    qtAction_->setEnabled(enabled);
}

void TAction::SetVisible(bool visible)
{
    visible_ = visible;
    qtAction_->setVisible(visible);
}

void TAction::SetGroupIndex(int index)
{
    groupIndex_ = index;
    RefreshCheckable();
}

void TAction::SetAutoCheck(bool on)
{
    autoCheck_ = on;
    RefreshCheckable();
}

int TAction::Index() const { return list_ ? list_->IndexOf(this) : -1; }

void TAction::SetIndex(int index)
{
    if (list_)
        list_->Move(Index(), index);
}

// The handler runs from a copy, so it may replace OnUpdate while running. It must leave the action
// alive when called through Execute, which reads enabled_ straight afterwards.
bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    const TNotifyEvent handler = OnUpdate;
    handler(this);
    return true;
}

// An enabled action without OnExecute still returns true. No member may be touched after the
// handler returns.
bool TAction::Execute()
{
    Update();
    if (!enabled_)
        return false;
    if (autoCheck_)
        SetChecked(!checked_);
    if (OnExecute) {
        // A copy: the handler may destroy this action and its members with it.
        const TNotifyEvent handler = OnExecute;
        handler(this);
    }
    return true;
}

// Observers are not owned. A second registration is ignored, so the destructor's copy of the list
// tells each one once.
void TAction::AddObserver(TActionObserver* observer)
{
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TAction::RemoveObserver(TActionObserver* observer) { std::erase(observers_, observer); }

// Called by Insert and Extract once the list itself has changed. The image index counts in the
// list's images, so a change of list can change the icon.
void TAction::SetList(TActionList* list)
{
    list_ = list;
    RefreshIcon();
}

void TAction::RefreshIcon()
{
    const TCustomImageList* images = list_ ? list_->Images() : nullptr;
    qtAction_->setIcon(images ? images->Icon(imageIndex_) : QIcon());
}

void TAction::RefreshCheckable()
{
    // Only a checked action shows an indicator, as the library's menus draw no empty box.
    qtAction_->setCheckable(checked_);
    qtAction_->setChecked(checked_);
}

// The main shortcut goes in first because Qt shows the first of the sequence list beside a menu
// entry.
void TAction::RefreshShortCuts()
{
    QList<QKeySequence> keys;
    if (shortCut_ != scNone)
        keys << ShortCutToKeySequence(shortCut_);
    for (TShortCut shortCut : secondaryShortCuts_)
        keys << ShortCutToKeySequence(shortCut);
    keys.removeAll(QKeySequence());
    qtAction_->setShortcuts(keys);
}

// Only the first bar splits: "Open|Opens a file" gives "Open" here and "Opens a file" from
// GetLongHint, while "a|b|c" gives "a" and "b|c".
std::string GetShortHint(std::string_view hint)
{
    const size_t bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(0, bar));
}

std::string GetLongHint(std::string_view hint)
{
    const size_t bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

TActionList::TActionList() = default;

TActionList::~TActionList() { Clear(); }

TAction* TActionList::Actions(int index) const
{
    CheckIndex(index);
    return actions_[static_cast<size_t>(index)].get();
}

int TActionList::IndexOf(const TAction* action) const
{
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].get() == action)
            return static_cast<int>(i);
    return -1;
}

TAction* TActionList::Find(std::string_view name) const
{
    for (const auto& action : actions_)
        if (SameText(action->Name(), name))
            return action.get();
    return nullptr;
}

TAction* TActionList::Add(std::unique_ptr<TAction> action) { return Insert(Count(), std::move(action)); }

// An index equal to Count() appends. The action must not be null. If the index is out of range,
// the exception destroys the action passed in, as the parameter owns it.
TAction* TActionList::Insert(int index, std::unique_ptr<TAction> action)
{
    if (index < 0 || index > Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    if (TActionList* old = action->ActionList())
        old->Extract(action.get()).release();  // `action` owns it already
    TAction* raw = action.get();
    actions_.insert(actions_.begin() + index, std::move(action));
    raw->SetList(this);
    return raw;
}

// Returns null for an action that is not in this list. Dropping the result frees the action.
std::unique_ptr<TAction> TActionList::Extract(TAction* action)
{
    const int index = IndexOf(action);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TAction> owned = std::move(actions_[static_cast<size_t>(index)]);
    actions_.erase(actions_.begin() + index);
    owned->SetList(nullptr);
    return owned;
}

// The action leaves the list before it is destroyed, so its destructor finds no list to extract
// itself from.
void TActionList::Delete(int index)
{
    CheckIndex(index);
    Extract(actions_[static_cast<size_t>(index)].get()).reset();
}

void TActionList::Clear()
{
    while (!actions_.empty())
        Delete(Count() - 1);
}

// `newIndex` is the position after the move: with A, B, C, Move(0, 2) first leaves B, C and then
// inserts at 2, giving B, C, A. Both indexes are checked before anything moves.
void TActionList::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex)
        return;
    std::unique_ptr<TAction> action = std::move(actions_[static_cast<size_t>(curIndex)]);
    actions_.erase(actions_.begin() + curIndex);
    actions_.insert(actions_.begin() + newIndex, std::move(action));
}

// The images are not owned; null clears the icons.
void TActionList::SetImages(TCustomImageList* images)
{
    images_ = images;
    for (const auto& action : actions_)
        action->RefreshIcon();
}

void TActionList::UpdateActions()
{
    // By index: an update handler may change the list.
    for (int i = 0; i < Count(); ++i)
        actions_[static_cast<size_t>(i)]->Update();
}

void TActionList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

namespace {

// The transparent borders take the same space as the selected item's frame, so text does not shift
// under the highlight. Separators start 28px in, matching the items' left padding.
const QString xpMenuStyleSheet = QStringLiteral(
    "QMenuBar { background: #f4f3ee; }"
    "QMenuBar::item { padding: 2px 7px; border: 1px solid transparent; }"
    "QMenuBar::item:selected { background: #c1d2ee; border: 1px solid #316ac5; }"
    "QMenu { background: #fcfcf9; border: 1px solid #8a867a; }"
    "QMenu::item { padding: 3px 20px 3px 28px; border: 1px solid transparent; }"
    "QMenu::item:selected { background: #c1d2ee; border: 1px solid #316ac5; color: black; }"
    "QMenu::item:disabled { color: #a0a0a0; }"
    "QMenu::separator { height: 1px; background: #c5c2b8; margin: 2px 2px 2px 28px; }"
    "QMenu::icon { padding-left: 4px; }"
    // A checked entry with a picture draws no check mark: its picture stands in a framed box.
    "QMenu::icon:checked { background: #e1e6f6; border: 1px solid #316ac5; }"
    "QMenu::icon:checked:selected { background: #98b5e2; }");

} // namespace

// The styles live until the program ends, so managers can hold bare pointers and compare them by
// address.
const std::vector<const TActionBarStyle*>& ActionBarStyles()
{
    static const TActionBarStyle standard("Standard", QString());
    static const TActionBarStyle xp("XP Style", xpMenuStyleSheet);
    static const std::vector<const TActionBarStyle*> styles{&standard, &xp};
    return styles;
}

const TActionBarStyle* FindActionBarStyle(std::string_view name)
{
    for (const TActionBarStyle* style : ActionBarStyles())
        if (SameText(style->Name(), name))
            return style;
    return nullptr;
}

TActionManager::TActionManager() : style_(FindActionBarStyle("XP Style")) {}

TActionManager::~TActionManager() = default;

// Null is ignored and leaves the current style. The new one is stored before the bars are told, as
// they read it back through Style().
void TActionManager::SetStyle(const TActionBarStyle* style)
{
    if (!style || style == style_)
        return;
    style_ = style;
    for (TCustomActionBar* bar : bars_)
        bar->StyleChanged();
}

// Bars are not owned. The main menu bar registers in its constructor and removes itself in its
// destructor, so the manager must outlive it.
void TActionManager::AddActionBar(TCustomActionBar* bar)
{
    if (std::find(bars_.begin(), bars_.end(), bar) == bars_.end())
        bars_.push_back(bar);
}

void TActionManager::RemoveActionBar(TCustomActionBar* bar) { std::erase(bars_, bar); }

} // namespace vcl
