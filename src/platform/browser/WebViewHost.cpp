#include "platform/browser/WebViewHost.h"

#include "platform/browser/WebView.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace web {

TWebViewHost::TWebViewHost(TWebView& view, QWidget& parent)
    : QObject(nullptr), view_(&view), holder_(new QWindow)
{
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    // A first (blank) page makes the view's drawing child, so that the window made below is
    // made for it at once and not made again when the child comes.
    view.NavigateAndWait("about:blank");
    view.winId();
    window_ = view.windowHandle();
    widget_ = QWidget::createWindowContainer(holder_, &parent);
    // The keys reach the page through its own window; the host takes no focus of its own.
    widget_->setFocusPolicy(Qt::NoFocus);
    window_->setParent(holder_);
    // The view stays shown inside the window between; the host widget shows and hides both.
    view.setGeometry(QRect(QPoint(), holder_->size()));
    view.show();
    setParent(widget_);
    holder_->installEventFilter(this);
    window_->installEventFilter(this);
    WatchForPopups(view);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TWebViewHost::FocusWindowChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

void TWebViewHost::Show()
{
    widget_->show();
}

void TWebViewHost::Hide()
{
    widget_->hide();
}

bool TWebViewHost::HasKeys() const
{
    return window_ && QGuiApplication::focusWindow() == window_;
}

bool TWebViewHost::Showing() const
{
    return widget_->isVisible();
}

void TWebViewHost::Focus()
{
    if (!view_)
        return;
    // The view's focus child, for the keys its window gets once it is active.
    view_->setFocus();
    if (!HasKeys())
        window_->requestActivate();
}

void TWebViewHost::WatchForPopups(QWidget& widget)
{
    widget.installEventFilter(this);
    for (QObject* child : widget.children())
        if (child->isWidgetType())
            WatchForPopups(*static_cast<QWidget*>(child));
}

bool TWebViewHost::IsViewsOwn(const QWidget* widget) const
{
    // Up through windows too: a popup of the page is a window whose parent is the view, or a
    // window the view made and let go of (PopupMade).
    for (; widget; widget = widget->parentWidget())
        if (widget == view_ || std::find(popups_.begin(), popups_.end(), widget) != popups_.end())
            return true;
    return false;
}

void TWebViewHost::PopupMade(QWidget& popup)
{
    // The view's own window sits inside the holder and is no top-level window. A window made
    // for a widget inside the view would take it as its transient parent, which the window
    // system refuses (and Qt says so at every list of a drop-down box the page opens). Without a
    // parent widget the popup's window is made with none; the engine, which made the popup,
    // deletes it, and PopupShowing gives it the outer window before it shows.
    popups_.erase(std::remove(popups_.begin(), popups_.end(), nullptr), popups_.end());
    popups_.emplace_back(&popup);
    popup.setParent(nullptr, popup.windowFlags());
}

void TWebViewHost::PopupShowing(QWidget& popup)
{
    // A popup needs a top-level window as its transient parent to open over the page (a list of
    // a drop-down box): the window the host lies in stands in for the view's.
    QWindow* handle = popup.windowHandle();
    QWindow* outer = widget_->window()->windowHandle();
    if (handle && outer && handle->transientParent() != outer)
        handle->setTransientParent(outer);
}

bool TWebViewHost::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets the engine makes later inside the view (its drawing child, the popups of the page)
    // are watched as they come.
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && watched->isWidgetType())
            WatchForPopups(*static_cast<QWidget*>(child));
    }
    // A widget inside the view that the engine turns into a window (a popup of the page), before
    // its window is made.
    if (event->type() == QEvent::ParentChange && watched != view_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->parentWidget() && !widget->testAttribute(Qt::WA_WState_Created))
            PopupMade(*widget);
    }
    // A window of the view's own (not the view, whose window is inside the holder) about to show.
    if (event->type() == QEvent::Show && watched != view_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            PopupShowing(*widget);
    }
    // The view fills the window between.
    if (watched == holder_ && event->type() == QEvent::Resize && view_)
        view_->setGeometry(QRect(QPoint(), holder_->size()));
    // A click into the page asks the window system for the keys.
    if (window_ && watched == window_ && event->type() == QEvent::MouseButtonPress && !HasKeys())
        Focus();
    return QObject::eventFilter(watched, event);
}

bool TWebViewHost::PopupWindowOfView(QWindow* window) const
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != view_ && top->windowHandle() == window && window)
            return IsViewsOwn(top);
    return false;
}

void TWebViewHost::FocusWindowChanged(QWindow* window)
{
    // The widgets count the view's window as part of the outer window, which stays the active
    // one (so that its keys keep working over the page), and so never hand the view a focus
    // event of their own. The view's window is told here when it gets and loses the keys.
    const bool has = window_ && window == window_;
    if (has == hasKeys_ || !view_)
        return;
    // A popup of the page (the list of a drop-down box) takes no keys from it: the page closes
    // its popup when it loses them.
    if (!has && PopupWindowOfView(window))
        return;
    hasKeys_ = has;
    QWidget* target = view_->focusWidget() ? view_->focusWidget() : view_->Surface();
    QFocusEvent event(has ? QEvent::FocusIn : QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(target, &event);
}

void TWebViewHost::FocusChanged(QWidget* now)
{
    // A widget outside the view took the focus (a click, a command, Tab) while the view's
    // window holds the keys: its own window takes them back.
    if (!view_ || !now || IsViewsOwn(now) || !HasKeys())
        return;
    if (QWindow* outer = now->window()->windowHandle())
        outer->requestActivate();
}

} // namespace web
