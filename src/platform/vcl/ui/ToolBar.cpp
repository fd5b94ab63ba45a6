#include "platform/vcl/ui/ToolBar.h"

#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Codepage932.h"
#include "platform/win/WindowOwner.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QToolButton>
#include <QWindow>

namespace vcl {

TToolButton::~TToolButton()
{
    SetAction(nullptr);
    if (ownAction_) {
        QObject::disconnect(ownAction_.get(), nullptr, nullptr, nullptr);
        // It may be the button being pressed right now.
        if (QCoreApplication::instance())
            ownAction_.release()->deleteLater();
    }
}

int TToolButton::Index() const { return bar_->IndexOf(this); }

void TToolButton::SetStyle(TToolButtonStyle style)
{
    style_ = style;
    Changed();
}

void TToolButton::SetAction(TAction* action)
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

void TToolButton::SetDropdownMenu(TPopupMenu* menu)
{
    dropdownMenu_ = menu;
    Changed();
}

std::string TToolButton::Caption() const { return action_ ? action_->Caption() : caption_; }

void TToolButton::SetCaption(std::string caption)
{
    caption_ = std::move(caption);
    RefreshOwnAction();
}

int TToolButton::ImageIndex() const { return action_ ? action_->ImageIndex() : imageIndex_; }

void TToolButton::SetImageIndex(int index)
{
    imageIndex_ = index;
    RefreshOwnAction();
}

void TToolButton::SetHint(std::string hint)
{
    hint_ = std::move(hint);
    RefreshOwnAction();
}

void TToolButton::SetDown(bool down)
{
    if (action_)
        action_->SetChecked(down);
    else
        down_ = down;
    RefreshOwnAction();
}

void TToolButton::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    RefreshOwnAction();
}

void TToolButton::SetVisible(bool visible)
{
    visible_ = visible;
    Changed();
}

void TToolButton::Click()
{
    if (action_) {
        action_->Execute();
        return;
    }
    if (!enabled_ || IsSeparator())
        return;
    if (style_ == TToolButtonStyle::tbsCheck)
        SetDown(!down_);
    if (OnClick) {
        const TNotifyEvent handler = OnClick;  // the handler may destroy this button
        handler(this);
    }
}

QAction* TToolButton::ViewAction()
{
    if (action_ && !IsSeparator())
        return action_->QtAction();
    if (!ownAction_) {
        ownAction_ = std::make_unique<QAction>();
        QObject::connect(ownAction_.get(), &QAction::triggered, ownAction_.get(), [this] {
            ownAction_->setChecked(down_);
            Guarded([this] { Click(); });
        });
    }
    RefreshOwnAction();
    return ownAction_.get();
}

QToolButton* TToolButton::Widget() const
{
    if (!action_ && !ownAction_)
        return nullptr;
    QAction* shown = action_ && !IsSeparator() ? action_->QtAction() : ownAction_.get();
    return qobject_cast<QToolButton*>(bar_->widgetForAction(shown));
}

void TToolButton::ActionDestroyed(TAction* action)
{
    if (action == action_)
        SetAction(nullptr);
}

void TToolButton::RefreshOwnAction()
{
    if (!ownAction_)
        return;
    ownAction_->setSeparator(IsSeparator());
    ownAction_->setText(win::SjisToQString(caption_));
    ownAction_->setToolTip(win::SjisToQString(GetShortHint(hint_)));
    ownAction_->setStatusTip(win::SjisToQString(GetLongHint(hint_)));
    const TCustomImageList* images = bar_->Images();
    ownAction_->setIcon(images ? images->Icon(imageIndex_) : QIcon());
    ownAction_->setCheckable(style_ == TToolButtonStyle::tbsCheck);
    ownAction_->setChecked(down_);
    ownAction_->setEnabled(enabled_);
}

void TToolButton::Changed()
{
    RefreshOwnAction();
    bar_->RefreshButtons();
}

TToolBar::TToolBar(QWidget* parent) : QToolBar(parent) {}

TToolBar::~TToolBar()
{
    destroying_ = true;
    for (QAction* shown : actions())
        removeAction(shown);
    buttons_.clear();
}

void TToolBar::SetCaption(std::string caption)
{
    caption_ = std::move(caption);
    // The caption is a menu text as well (the command that shows the bar); a floating bar's
    // window names it without the hot key, as a title shows no "&".
    setWindowTitle(win::SjisToQString(StripHotkey(caption_)));
}

TToolButton* TToolBar::Buttons(int index) const
{
    CheckIndex(index, ButtonCount());
    return buttons_[static_cast<size_t>(index)].get();
}

int TToolBar::IndexOf(const TToolButton* button) const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == button)
            return static_cast<int>(i);
    return -1;
}

TToolButton* TToolBar::InsertButton(int index)
{
    CheckIndex(index, ButtonCount() + 1);
    std::unique_ptr<TToolButton> button(new TToolButton(this));
    TToolButton* raw = button.get();
    buttons_.insert(buttons_.begin() + index, std::move(button));
    RefreshButtons();
    return raw;
}

void TToolBar::DeleteButton(int index)
{
    CheckIndex(index, ButtonCount());
    std::unique_ptr<TToolButton> button = std::move(buttons_[static_cast<size_t>(index)]);
    buttons_.erase(buttons_.begin() + index);
    destroying_ = true;  // the button's own changes need no view
    button.reset();
    destroying_ = false;
    RefreshButtons();
}

void TToolBar::MoveButton(int curIndex, int newIndex)
{
    CheckIndex(curIndex, ButtonCount());
    CheckIndex(newIndex, ButtonCount());
    std::unique_ptr<TToolButton> button = std::move(buttons_[static_cast<size_t>(curIndex)]);
    buttons_.erase(buttons_.begin() + curIndex);
    buttons_.insert(buttons_.begin() + newIndex, std::move(button));
    RefreshButtons();
}

void TToolBar::SetImages(TCustomImageList* images)
{
    images_ = images;
    for (const auto& button : buttons_)
        button->RefreshOwnAction();
}

void TToolBar::RefreshButtons()
{
    if (destroying_)
        return;
    for (QAction* shown : actions())
        removeAction(shown);
    for (const auto& button : buttons_) {
        if (!button->visible_)
            continue;
        addAction(button->ViewAction());
        QToolButton* widget = button->Widget();
        if (!widget)
            continue;
        const bool dropDown = button->style_ == TToolButtonStyle::tbsDropDown && button->dropdownMenu_;
        widget->setMenu(dropDown ? button->dropdownMenu_->Menu() : nullptr);
        widget->setPopupMode(dropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    }
}

void TToolBar::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

namespace {

// Keeps a floating bar whole and over its main window. What the bar holds may grow after it was
// floated (a box made when the bar first shows), and a frameless bar has no edge to widen it by:
// it takes the size its contents ask for.
//
// The bar belongs to the main window's window (its transient parent): the window manager keeps it
// over the main window and brings it forward with it. The toolkit tells the window manager so as
// it maps the bar, and a window manager takes an owner only that it manages already; a bar mapped
// before its main window (at a start, where the settings float it first) or while the main window
// was hidden is told again, and raised, once the main window shows. (Mapping it once more would
// do as well, but a window manager still busy with the first mapping misleads the toolkit about
// where the bar is.)
//
// The keeper lives as long as the bar, a child of it. The bar and its main window send events
// while they are being destroyed too, so it touches the bar only for the events it acts on, and
// ends once the bar is no tool bar any more (its QToolBar part destroyed).
class TFloatingBarKeeper final : public QObject {
public:
    explicit TFloatingBarKeeper(QToolBar& bar) : QObject(&bar), bar_(&bar)
    {
        setObjectName(QStringLiteral("floatingBarKeeper"));
        bar.installEventFilter(this);
        if (QWidget* owner = bar.parentWidget()) {
            main_ = owner->window();
            main_->installEventFilter(this);
            WatchMainWindow();
        }
    }
    ~TFloatingBarKeeper() override { End(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool onBar = watched == bar_ && (type == QEvent::LayoutRequest || type == QEvent::Show);
        // The program's own showing and hiding of the main window, not the window system's
        // (minimising keeps the window known to the window manager).
        const bool onMain = watched == main_ && (type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous();
        const bool mainExposed = watched == mainWindow_ && type == QEvent::Expose;
        if (!onBar && !onMain && !mainExposed)
            return false;
        QToolBar* bar = Bar();
        if (!bar) {
            End();
            return false;
        }
        if (onMain && type == QEvent::Hide)
            ownerKnown_ = false;  // the window manager forgets a hidden window
        else if (onMain)
            WatchMainWindow();
        if (!bar->isFloating())
            return false;
        if (onBar && type == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
        else if (onBar)
            TakeOwner(*bar);  // sent before the bar's window is mapped
        else if (mainExposed && mainWindow_->isExposed() && !ownerKnown_ && bar->isVisible())
            QMetaObject::invokeMethod(this, [this] { TellOwner(); }, Qt::QueuedConnection);
        return false;
    }

private:
    // The bar while it is whole.
    QToolBar* Bar() const { return qobject_cast<QToolBar*>(bar_); }

    void End()
    {
        bar_->removeEventFilter(this);
        if (main_)
            main_->removeEventFilter(this);
        if (mainWindow_)
            mainWindow_->removeEventFilter(this);
    }

    // The main window's window, which the window system shows; a new one, which the window
    // manager has not seen, after the main window changed its kind of window.
    void WatchMainWindow()
    {
        QWindow* window = main_ ? main_->windowHandle() : nullptr;
        if (window == mainWindow_)
            return;
        if (mainWindow_)
            mainWindow_->removeEventFilter(this);
        mainWindow_ = window;
        ownerKnown_ = false;
        if (window)
            window->installEventFilter(this);
    }

    void Fit()
    {
        QToolBar* bar = Bar();
        if (!bar)
            return;
        const QSize wanted = bar->sizeHint();
        if (bar->isFloating() && wanted.isValid() && bar->size() != wanted)
            bar->resize(wanted);
    }

    // The bar is about to be mapped: it is mapped as the main window's.
    void TakeOwner(QToolBar& bar)
    {
        WatchMainWindow();
        QWindow* own = bar.windowHandle();
        if (!own || !mainWindow_) {
            ownerKnown_ = false;
            return;
        }
        own->setTransientParent(mainWindow_);
        ownerKnown_ = mainWindow_->isExposed();
    }

    // The shown bar, mapped while the window manager did not know its main window, tells it now.
    void TellOwner()
    {
        QToolBar* bar = Bar();
        if (!bar || !bar->isFloating() || !bar->isVisible() || ownerKnown_ || !mainWindow_ || !mainWindow_->isExposed())
            return;
        QWindow* own = bar->windowHandle();
        if (!own)
            return;
        own->setTransientParent(mainWindow_);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            win::AnnounceWindowOwner(own->winId(), mainWindow_->winId());
        bar->raise();
        ownerKnown_ = true;
    }

    QObject* bar_;
    QPointer<QWidget> main_;
    QPointer<QWindow> mainWindow_;
    // The window manager knows the bar as the main window's.
    bool ownerKnown_ = false;
};

} // namespace

void FloatToolBar(QToolBar& bar, const QRect& frame)
{
    const bool shown = !bar.isHidden();
    // Hidden while it changes, so that the tool-bar area closes its gap and the window never shows
    // where it is not to be.
    bar.hide();
    bar.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Its contents may have grown since `frame` was measured.
    bar.setGeometry(QRect(frame.topLeft(), frame.size().expandedTo(bar.sizeHint())));
    if (!bar.findChild<TFloatingBarKeeper*>(QStringLiteral("floatingBarKeeper"), Qt::FindDirectChildrenOnly))
        new TFloatingBarKeeper(bar);
    if (shown)
        bar.show();
}

} // namespace vcl
