#pragma once
// The browser pane of a node tab (T_Browser): the embedded browser with a bounded wait for a
// navigation, pages written from text (served through the notebook's "qon:" scheme, never set
// as raw content), zoom, scroll position, page scrolling and the link menu.

#include "platform/browser/WebView.h"

#include <memory>
#include <string>

class QMenu;

namespace orrelin {

class T_Browser : public web::TWebView {
    Q_OBJECT

public:
    T_Browser(std::shared_ptr<web::TWebContext> context, QWidget* parent = nullptr);
    ~T_Browser() override;

    // Navigates to "about:blank" and waits as NavigateAndWait does.
    void NavigateBlank();
    // Shows `text` (code page 932 HTML) as the pane's page and waits for it as NavigateAndWait
    // does; the page written before is dropped.
    void WriteDocument(const std::string& text);
    // The address of the page WriteDocument wrote last; empty when none.
    const std::string& DocumentUrl() const noexcept { return documentUrl_; }
    // "100%" clears the zoom text; any other text becomes it.
    void SetZoom(const std::string& text) { SetZoomText(text); }
    int GetScrollTop() const;
    void SetScrollTop(int y);
    // Scrolls by about one page.
    void PageUp();
    void PageDown();

    // The menu shown over a link (the page's wiki menu); over anything else the browser's own.
    QMenu* PopupMenu = nullptr;
    // The address of the link the menu was shown for.
    const std::string& MenuLink() const noexcept { return menuLink_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ScrollBy(int direction);

    std::string documentUrl_;
    std::string menuLink_;
};

}  // namespace orrelin
