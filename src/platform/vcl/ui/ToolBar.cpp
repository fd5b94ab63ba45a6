#include "platform/vcl/ui/ToolBar.h"

#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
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
    setWindowTitle(win::SjisToQString(caption_));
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
// it takes the size its contents ask for. Floated while the main window was not yet made, it had
// no window to stay over; it gets it when the main window shows.
class TFloatingBarKeeper final : public QObject {
public:
    explicit TFloatingBarKeeper(QToolBar& bar) : QObject(&bar), bar_(bar)
    {
        setObjectName(QStringLiteral("floatingBarKeeper"));
        bar.installEventFilter(this);
        if (QWidget* owner = bar.parentWidget()) {
            main_ = owner->window();
            main_->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!bar_.isFloating())
            return false;
        if (watched == &bar_ && event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
        else if (watched == &bar_ && event->type() == QEvent::Show) {
            // Sent before the bar's window is mapped.
            showing_ = true;
            KeepOverMain();
            showing_ = false;
        }
        else if (watched == main_ && event->type() == QEvent::Show && bar_.isVisible())
            QMetaObject::invokeMethod(this, [this] { KeepOverMain(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Fit()
    {
        const QSize wanted = bar_.sizeHint();
        if (bar_.isFloating() && wanted.isValid() && bar_.size() != wanted)
            bar_.resize(wanted);
    }

    void KeepOverMain()
    {
        QWindow* bar = bar_.windowHandle();
        QWindow* main = main_ ? main_->windowHandle() : nullptr;
        if (!bar || !main || !bar_.isFloating() || bar->transientParent() == main)
            return;
        // The window system learns a window's owner when the window is mapped: a bar shown
        // already is shown once more.
        const bool mapped = bar_.isVisible() && !showing_;
        if (mapped)
            bar_.hide();
        bar->setTransientParent(main);
        if (mapped)
            bar_.show();
    }

    QToolBar& bar_;
    QPointer<QWidget> main_;
    bool showing_ = false;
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
