#include "platform/browser/NoPeerConnections.h"

namespace web {

namespace {

// A frame's window comes into being with its element, holding the constructors, and keeps them
// until the frame's first document arrives with this script; a document with an address arrives a
// while later, "about:blank" at once with a load event. Meanwhile a script of the page could take
// them from there; so the windows below this one lose them whenever a frame may have come:
// - after every call that inserts nodes or markup, writes into the document or opens it;
// - in the load event of every element, before any listener of the page hears of it;
// - before the next script the parser runs (a mutation observer, called before it);
// - when a script asks for a frame's window or document, or opens a window;
// - before each tag that a document.write writes, which is written a tag at a time;
// - before every reaction of a custom element.
// The events that tell of each node inserted as it is inserted are no longer given to the page.
// The script uses only what it took before any script of the page ran.
const char kScript[] = R"js((function () {
  'use strict';
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection'];
  var apply = Reflect.apply;
  var ownDescriptor = Object.getOwnPropertyDescriptor;
  var defineProperty = Object.defineProperty;
  var toText = String;
  var indexOf = String.prototype.indexOf;
  var slice = String.prototype.slice;
  var listen = EventTarget.prototype.addEventListener;
  var lengthOf = (ownDescriptor(window, 'length') || {}).get;
  var viewOf = ownDescriptor(Document.prototype, 'defaultView').get;
  var write = Document.prototype.write;

  function frameCount(w) {
    try { return apply(lengthOf, w, []); } catch (e) {}
    try { return w.length; } catch (e) {}
    return 0;
  }
  // Takes the constructors from `w` and from every window below it. The window of another origin
  // refuses; its own document's copy of this script takes them there.
  function strip(w) {
    for (var i = 0; i < names.length; ++i) {
      try { delete w[names[i]]; } catch (e) {}
    }
    var count = frameCount(w);
    for (var j = 0; j < count; ++j) {
      try { strip(w[j]); } catch (e) {}
    }
  }
  function stripAll() { strip(window); }
  function stripDocument(d) {
    var view = null;
    try { view = apply(viewOf, d, []); } catch (e) {}
    if (view) strip(view);
  }
  function listenForLoads() { apply(listen, document, ['load', stripAll, true]); }

  function afterwards(f, name) {
    return {[name]() {
      try { return apply(f, this, arguments); } finally { stripAll(); }
    }}[name];
  }
  function reachingWindow(f, name) {
    return {[name]() {
      var result = apply(f, this, arguments);
      stripAll();
      if (result) strip(result);
      return result;
    }}[name];
  }
  function reachingDocument(f, name) {
    return {[name]() {
      var result = apply(f, this, arguments);
      stripAll();
      if (result) stripDocument(result);
      return result;
    }}[name];
  }
  function opening(f, name) {
    return {[name]() {
      try {
        var result = apply(f, this, arguments);
        if (result && result !== this) strip(result);
        return result;
      } finally { stripAll(); listenForLoads(); }
    }}[name];
  }
  function writing(f, name, end) {
    return {[name]() {
      var text = '';
      for (var i = 0; i < arguments.length; ++i) text += toText(arguments[i]);
      text += end;
      try {
        var at = 0;
        do {
          stripAll();
          var next = apply(indexOf, text, ['<', at + 1]);
          if (next < 0) next = text.length;
          apply(f, this, [apply(slice, text, [at, next])]);
          at = next;
        } while (at < text.length);
      } finally { stripAll(); listenForLoads(); }
    }}[name];
  }
  function strippingFirst(f) {
    return function () { stripAll(); return apply(f, this, arguments); };
  }

  function wrap(owner, name, kind, make) {
    try {
      var d = owner && ownDescriptor(owner, name);
      if (!d || typeof d[kind] !== 'function') return;
      d[kind] = make(d[kind], name);
      defineProperty(owner, name, d);
    } catch (e) {}
  }
  function prototypeOf(name) { return window[name] && window[name].prototype; }

  stripAll();
  listenForLoads();
  new MutationObserver(stripAll).observe(document, {childList: true, subtree: true});

  [['Node', ['appendChild', 'insertBefore', 'replaceChild']],
   ['Element', ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren', 'insertAdjacentElement', 'insertAdjacentHTML']],
   ['CharacterData', ['before', 'after', 'replaceWith']],
   ['DocumentType', ['before', 'after', 'replaceWith']],
   ['Document', ['append', 'prepend', 'replaceChildren', 'execCommand']],
   ['Range', ['insertNode', 'surroundContents']]].forEach(function (methods) {
    methods[1].forEach(function (name) { wrap(prototypeOf(methods[0]), name, 'value', afterwards); });
  });
  [['Element', 'innerHTML'], ['Element', 'outerHTML'], ['ShadowRoot', 'innerHTML'], ['Document', 'body']].forEach(function (setter) {
    wrap(prototypeOf(setter[0]), setter[1], 'set', afterwards);
  });
  ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement'].forEach(function (owner) {
    wrap(prototypeOf(owner), 'contentWindow', 'get', reachingWindow);
    wrap(prototypeOf(owner), 'contentDocument', 'get', reachingDocument);
    wrap(prototypeOf(owner), 'getSVGDocument', 'value', reachingDocument);
  });
  wrap(window, 'open', 'value', opening);
  wrap(prototypeOf('Document'), 'open', 'value', opening);
  wrap(prototypeOf('Document'), 'write', 'value', function (f, name) { return writing(f, name, ''); });
  wrap(prototypeOf('Document'), 'writeln', 'value', function (f, name) { return writing(write, name, '\n'); });

  var mutationEvents = Object.create(null);
  ['DOMSubtreeModified', 'DOMNodeInserted', 'DOMNodeRemoved', 'DOMNodeInsertedIntoDocument', 'DOMNodeRemovedFromDocument',
   'DOMCharacterDataModified', 'DOMAttrModified'].forEach(function (type) { mutationEvents[type] = true; });
  wrap(prototypeOf('EventTarget'), 'addEventListener', 'value', function (f, name) {
    return {[name](type) {
      arguments[0] = toText(type);
      if (mutationEvents[arguments[0]] === true) return undefined;
      return apply(f, this, arguments);
    }}[name];
  });

  var reactions = ['connectedCallback', 'disconnectedCallback', 'adoptedCallback', 'attributeChangedCallback',
                   'formAssociatedCallback', 'formResetCallback', 'formDisabledCallback', 'formStateRestoreCallback'];
  wrap(prototypeOf('CustomElementRegistry'), 'define', 'value', function (f, name) {
    return {[name](elementName, constructor) {
      var prototype = constructor && constructor.prototype;
      if (prototype && (typeof prototype === 'object' || typeof prototype === 'function')) {
        for (var i = 0; i < reactions.length; ++i) {
          var reaction = prototype[reactions[i]];
          if (typeof reaction === 'function')
            defineProperty(prototype, reactions[i], {value: strippingFirst(reaction), writable: true, configurable: true});
        }
      }
      return apply(f, this, arguments);
    }}[name];
  });
})();
)js";

} // namespace

QString NoPeerConnectionsScript()
{
    return QString::fromUtf8(kScript);
}

}  // namespace web
