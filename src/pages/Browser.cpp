#include "pages/Browser.h"

#include "platform/browser/WebContext.h"
#include "platform/win/Codepage932.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace orrelin {

T_Browser::T_Browser(std::shared_ptr<web::TWebContext> context, QWidget* parent)
    : web::TWebView(std::move(context), parent)
{
}

T_Browser::~T_Browser()
{
    if (!documentUrl_.empty())
        Context().DropDocument(documentUrl_);
}

void T_Browser::NavigateBlank()
{
    NavigateAndWait("about:blank");
}

void T_Browser::WriteDocument(const std::string& text)
{
    const std::string previous = documentUrl_;
    documentUrl_ = Context().PutDocument(text, "text/html;charset=Shift_JIS");
    NavigateAndWait(documentUrl_);
    if (!previous.empty())
        Context().DropDocument(previous);
}

int T_Browser::GetScrollTop() const
{
    return static_cast<int>(ScrollTop());
}

void T_Browser::SetScrollTop(int y)
{
    // Set, back to the top, and set again: a page still settling its layout takes the place on
    // the second setting. A page whose view is only now being shown lays itself out again at its
    // first frames, which can put it back at the top: the place is set again at each of the next
    // two frames. Nothing is waited for.
    RunScriptLater(QStringLiteral("(function (y) { function go() { var e = document.scrollingElement || document.body;"
                                  " if (e) { e.scrollTop = y; e.scrollTop = 0; e.scrollTop = y; } }"
                                  " go(); requestAnimationFrame(function () { go(); requestAnimationFrame(go); }); })(%1);")
                       .arg(y));
}

void T_Browser::PageUp()
{
    ScrollBy(-1);
}

void T_Browser::PageDown()
{
    ScrollBy(1);
}

void T_Browser::ScrollBy(int direction)
{
    // One page less 20 pixels, so that a line of the old page stays in sight.
    RunScriptLater(
        QStringLiteral("window.scrollBy({top: %1 * Math.max(window.innerHeight - 20, 16), behavior: 'smooth'});").arg(direction));
}

bool T_Browser::ShowContextMenu(QContextMenuEvent* event, const QUrl& link)
{
    if (!PopupMenu || link.isEmpty())
        return false;
    menuLink_ = win::QStringToSjis(link.toString());
    PopupMenu->popup(event->globalPos());
    event->accept();
    return true;
}

}  // namespace orrelin
