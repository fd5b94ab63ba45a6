#pragma once
// The browser pane of a node tab (T_Browser): the embedded browser with a bounded wait for a
// navigation, pages written from text (served through the notebook's "qon:" scheme, never set
// as raw content), zoom, scroll position, page scrolling and the link menu.

#include "platform/browser/WebView.h"
#include "platform/vcl/Graphics.h"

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
    // "100%" clears the zoom text; any other text becomes it.
    void SetZoom(const std::string& text) { SetZoomText(text); }
    // The page's vertical scroll position in page pixels; 0 without a page.
    int GetScrollTop() const;
    void SetScrollTop(int y);
    // Searches the page's text for `text` (exactly as given). Without `all` the first hit is
    // selected; with it every hit gets the HighlightColor background and the first is selected
    // and scrolled to the top. `bookmark` names the first hit, empty when there was none; true
    // when there was one.
    bool HighlightText(const std::string& text, bool all, std::string& bookmark);
    // Gives the selected text `colour` as background (clWindow and clNone take the background
    // away) and clears the selection; false, changing nothing, when nothing is selected.
    bool HighlightSelection(vcl::TColor colour);
    // The shown page as HTML (its root element), code page 932.
    std::string DocumentHtml();
    // The background of the hits HighlightText marks: an HTML colour name or "#rrggbb"; the
    // program sets it from the BrowserSelectColor setting.
    static inline std::string HighlightColor = "YELLOW";
    // Scrolls by about one page.
    void PageUp();
    void PageDown();

    // The menu shown over a link (the page's wiki menu); over anything else the browser's own.
    QMenu* PopupMenu = nullptr;
    // The address of the link the menu was shown for.
    const std::string& MenuLink() const noexcept { return menuLink_; }

protected:
    bool ShowContextMenu(QContextMenuEvent* event, const QUrl& link) override;

private:
    void ScrollBy(int direction);

    std::string documentUrl_;
    std::string menuLink_;
};

}  // namespace orrelin
