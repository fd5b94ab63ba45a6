// Marking text in the page the browser pane shows: the hits of a search (found text selected or
// given a background colour) and the user's selection given a background colour. The page's
// text nodes are split at the edges of a mark and the marked part wrapped in a span of its own,
// so that a mark never reaches beyond its text, whatever elements it crosses.

#include "pages/Browser.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/Codepage932.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orrelin {

namespace {

// The helpers every marking script shares: the page's text nodes in document order (script and
// style text left out) with the offset each starts at in the text they make together, and the
// wrapping of part of a text node.
const char kTextHelpers[] = R"js(
function textNodesOf(root) {
  var skip = {SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEXTAREA: 1, TITLE: 1};
  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: function (n) {
      for (var p = n.parentNode; p && p !== root.parentNode; p = p.parentNode)
        if (skip[p.nodeName]) return NodeFilter.FILTER_REJECT;
      return NodeFilter.FILTER_ACCEPT;
    }});
  var nodes = [], starts = [], text = '';
  for (var n = walker.nextNode(); n; n = walker.nextNode()) {
    nodes.push(n);
    starts.push(text.length);
    text += n.data;
  }
  return {nodes: nodes, starts: starts, text: text};
}
function wrapPart(node, from, to, colour) {
  if (to < node.length) node.splitText(to);
  var part = from > 0 ? node.splitText(from) : node;
  var span = document.createElement('span');
  span.style.backgroundColor = colour;
  part.parentNode.replaceChild(span, part);
  span.appendChild(part);
  return span;
}
)js";

// HighlightText: (needle, all, colour) -> the offset of the first hit as text, '' without one.
const char kHighlightText[] = R"js(
(function (needle, all, colour) {
  var body = document.body;
  if (!body || !needle) return '';
  var t = textNodesOf(body);
  var hits = [];
  for (var at = t.text.indexOf(needle); at >= 0; at = t.text.indexOf(needle, at + needle.length)) {
    hits.push(at);
    if (!all) break;
  }
  if (!hits.length) return '';
  // The node holding a position: the last that starts at or before it (before it, for an end).
  function place(pos, isEnd) {
    var lo = 0, hi = t.nodes.length - 1;
    while (lo < hi) {
      var mid = (lo + hi + 1) >> 1;
      if (isEnd ? t.starts[mid] < pos : t.starts[mid] <= pos) lo = mid; else hi = mid - 1;
    }
    return lo;
  }
  var selection = window.getSelection();
  selection.removeAllRanges();
  var range = document.createRange();
  if (!all) {
    var s = place(hits[0], false), e = place(hits[0] + needle.length, true);
    range.setStart(t.nodes[s], hits[0] - t.starts[s]);
    range.setEnd(t.nodes[e], hits[0] + needle.length - t.starts[e]);
    selection.addRange(range);
    window.scrollBy(0, range.getBoundingClientRect().top);
    return String(hits[0]);
  }
  // From the last hit to the first: splitting a node keeps the positions before the split.
  var spans = [];
  for (var h = hits.length - 1; h >= 0; --h) {
    var from = hits[h], to = from + needle.length;
    spans = [];
    for (var i = place(to, true); i >= place(from, false); --i) {
      var a = Math.max(from - t.starts[i], 0), b = Math.min(to - t.starts[i], t.nodes[i].length);
      if (a < b) spans.unshift(wrapPart(t.nodes[i], a, b, colour));
    }
  }
  range.setStartBefore(spans[0]);
  range.setEndAfter(spans[spans.length - 1]);
  selection.addRange(range);
  spans[0].scrollIntoView(true);
  return String(hits[0]);
})
)js";

// HighlightSelection: (colour) -> whether the selection held text. An empty colour takes the
// background away: a coloured element around the selected text gives up its colour there.
const char kHighlightSelection[] = R"js(
(function (colour) {
  var selection = window.getSelection();
  if (!selection.rangeCount || !selection.toString().length) return false;
  var range = selection.getRangeAt(0);
  var root = range.commonAncestorContainer;
  var parts = root.nodeType === Node.TEXT_NODE ? [root] : textNodesOf(root).nodes.filter(function (n) {
    return range.intersectsNode(n);
  });
  var sc = range.startContainer, so = range.startOffset, ec = range.endContainer, eo = range.endOffset;
  for (var i = parts.length - 1; i >= 0; --i) {
    var node = parts[i], a = node === sc ? so : 0, b = node === ec ? eo : node.length;
    if (a >= b) continue;
    var span = wrapPart(node, a, b, colour);
    if (colour) continue;
    var host = span.parentNode;
    while (host && host !== document.body && !(host.style && host.style.backgroundColor)) host = host.parentNode;
    if (!host || host === document.body) continue;
    if (host.textContent !== span.textContent) {
      // The coloured element is cut in three: before the text, the text, after it.
      var before = host.cloneNode(false), after = host.cloneNode(false);
      var child = span;
      while (child.parentNode !== host) child = child.parentNode;
      while (host.firstChild !== child) before.appendChild(host.firstChild);
      while (child.nextSibling) after.appendChild(child.nextSibling);
      if (before.firstChild) host.parentNode.insertBefore(before, host);
      if (after.firstChild) host.parentNode.insertBefore(after, host.nextSibling);
    }
    host.style.backgroundColor = '';
  }
  selection.removeAllRanges();
  return true;
})
)js";

QString Call(const char* function, const QJsonArray& arguments)
{
    const QString args = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(kTextHelpers) + QString::fromUtf8(function) + QStringLiteral(".apply(null, ") + args
           + QStringLiteral(");");
}

}  // namespace

bool T_Browser::HighlightText(const std::string& text, bool all, std::string& bookmark)
{
    bookmark.clear();
    if (text.empty())
        return false;
    const QVariant found = RunScript(Call(kHighlightText, {win::SjisToQString(text), all,
                                                            win::SjisToQString(HighlightColor)}));
    bookmark = found.toString().toStdString();
    return !bookmark.empty();
}

bool T_Browser::HighlightSelection(vcl::TColor colour)
{
    QString value;
    if (colour != vcl::clWindow && colour != vcl::clNone) {
        const vcl::TColor rgb = vcl::ColorToRGB(colour);
        value = QStringLiteral("#%1%2%3")
                    .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    }
    return RunScript(Call(kHighlightSelection, {value})).toBool();
}

std::string T_Browser::DocumentHtml()
{
    const QVariant html = RunScript(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : '';"));
    return win::QStringToSjis(html.toString());
}

}  // namespace orrelin
