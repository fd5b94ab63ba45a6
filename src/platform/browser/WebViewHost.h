#pragma once
// A web view shown inside another window. The view draws through OpenGL, and a raster window
// that gets such a child is destroyed and made again (the whole window goes blank while the
// engine starts). So the view keeps a window of its own, made with its OpenGL surface, inside
// a plain window that the parent embeds. The plain window in between makes the view's window
// take the keys itself when the window system gives it the focus (a widget window directly
// inside another hands its keys to the outer one). The keyboard follows the user: a click into
// the page gives it the keys, a widget of the outer window that takes the focus takes them back.
// The page's popups (the list of a drop-down box) open over the outer window.

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;
class QWindow;

namespace web {

class TWebView;

class TWebViewHost : public QObject {
    Q_OBJECT

public:
    // Makes `view` (a widget without parent) a window and embeds it in `parent`. The host
    // widget is a child of `parent` and owns this object; `view` stays owned by the caller and
    // is deleted before the host widget.
    TWebViewHost(TWebView& view, QWidget& parent);

    // The widget of `parent` that shows the view; lay it out as the view.
    QWidget* Widget() const noexcept { return widget_; }
    void Show();
    void Hide();
    bool Showing() const;
    // Gives the view the keyboard.
    void Focus();
    // The view's window has the keyboard.
    bool HasKeys() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchForPopups(QWidget& widget);
    void PopupMade(QWidget& popup);
    void PopupShowing(QWidget& popup);
    bool IsViewsOwn(const QWidget* widget) const;
    bool PopupWindowOfView(QWindow* window) const;
    void FocusWindowChanged(QWindow* window);
    void FocusChanged(QWidget* now);

    // Both go with the view, which its owner may delete before the host.
    QPointer<TWebView> view_;
    QPointer<QWindow> window_;
    // The popups the view made, which live without a parent widget until the engine deletes them.
    std::vector<QPointer<QWidget>> popups_;
    QWindow* holder_;  // owned by widget_
    bool hasKeys_ = false;
    QWidget* widget_;
};

} // namespace web
