// Laying a long page out as it comes into sight (T_Browser::TLayout::InSight). Shaping and
// breaking the lines of a long rich-text node takes the engine most of the time it needs to show
// the page, so only the part in sight and above it is laid out when it loads. The block children
// of the body wait under the engine's lazy layout (content-visibility) with a small stand-in
// height; a script of the program's own world lays out, for good, the first children and then
// every child that starts above two window heights below the view, whenever the view moves.
// The content above the view is therefore always laid out in full, and a scroll position means
// the same place as in the whole page. The rules live in a style sheet adopted by the document,
// so the page's HTML stays as written.

#include "pages/Browser.h"

#include "platform/win/Codepage932.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace orrelin {

namespace {

const char kScriptName[] = "orrelin-in-sight-layout";

// (url): runs at the creation of every document of the pane and acts only in the one at `url`.
// orrelinLayout.through(y) lays out what starts above two window heights below the page
// position y; orrelinLayout.inSight() does so for the view.
const char kInSightLayout[] = R"js(
(function (url) {
  if (location.href !== url || window.orrelinLayout) return;
  var sheet = new CSSStyleSheet();
  // The body's first children laid out for good: from the start enough for the first view of
  // most pages, so that showing the page asks for no second styling.
  var laidOut = 32;
  function rules() {
    sheet.replaceSync('body > * { content-visibility: auto; contain-intrinsic-size: auto 24px; }' +
      ' body > :nth-child(-n+' + laidOut + ') { content-visibility: visible; }');
  }
  // Lays out every child that starts above limit() (a window y, asked again after each step,
  // since laying out moves what follows). Children stand in document order, one below another.
  function layOut(limit) {
    var body = document.body;
    if (!body) return;
    var kids = body.children;
    for (var step = 0; step < 100; ++step) {
      var lo = laidOut, hi = kids.length, y = limit();
      while (lo < hi) {
        var mid = (lo + hi) >> 1;
        if (kids[mid].getBoundingClientRect().top < y) lo = mid + 1; else hi = mid;
      }
      if (lo <= laidOut) return;
      // A few more than needed, so that scrolling on does not restyle the page at every step.
      laidOut = Math.min(kids.length, lo + 32);
      rules();
    }
  }
  function inSight() { layOut(function () { return 2 * window.innerHeight; }); }
  rules();
  document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  window.addEventListener('scroll', inSight, {passive: true});
  window.addEventListener('resize', inSight);
  window.orrelinLayout = {
    inSight: inSight,
    through: function (y) { layOut(function () { return y - window.scrollY + 2 * window.innerHeight; }); }
  };
})
)js";

}  // namespace

void T_Browser::SetInSightLayout(const std::string& url)
{
    QWebEngineScriptCollection& scripts = page()->scripts();
    for (const QWebEngineScript& old : scripts.find(QString::fromLatin1(kScriptName)))
        scripts.remove(old);
    if (url.empty())
        return;
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kScriptName));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    const QString arguments = QString::fromUtf8(QJsonDocument(QJsonArray{win::SjisToQString(url)}).toJson(QJsonDocument::Compact));
    script.setSourceCode(QString::fromUtf8(kInSightLayout) + QStringLiteral(".apply(null, ") + arguments + QStringLiteral(");"));
    scripts.insert(script);
}

}  // namespace orrelin
