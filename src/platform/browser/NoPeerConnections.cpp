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
// A frame with an address that a call inserts comes without its address, as "about:blank" with
// its load event, which the page does not hear of, and gets the address back once the call is
// done: what runs within the call (a script inserted with it, a custom element made) finds its
// window without the constructors. The events that tell of each node inserted as it is inserted
// are no longer given to the page. An object or an embed gets no window at all (a policy of the
// document's refuses their content): theirs comes with a layout, which a script can bring about at
// any moment. The script uses only what it took before any script of the page ran.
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
  var createElement = Document.prototype.createElement;
  var appendChild = Node.prototype.appendChild;
  var headOf = ownDescriptor(Document.prototype, 'head').get;
  var nodeTypeOf = ownDescriptor(Node.prototype, 'nodeType').get;
  var connected = ownDescriptor(Node.prototype, 'isConnected').get;
  var localNameOf = ownDescriptor(Element.prototype, 'localName').get;
  var targetOf = ownDescriptor(Event.prototype, 'target').get;
  var stopImmediatePropagation = Event.prototype.stopImmediatePropagation;
  var hasAttribute = Element.prototype.hasAttribute;
  var getAttribute = Element.prototype.getAttribute;
  var setAttribute = Element.prototype.setAttribute;
  var removeAttribute = Element.prototype.removeAttribute;
  var elementQuery = Element.prototype.querySelectorAll;
  var fragmentQuery = DocumentFragment.prototype.querySelectorAll;
  var countOf = ownDescriptor(NodeList.prototype, 'length').get;
  var has = WeakSet.prototype.has, add = WeakSet.prototype.add, remove = WeakSet.prototype['delete'];
  var guarded = new WeakSet();  // documents whose objects and embeds get no content
  var quiet = new WeakSet();    // frames whose "about:blank" load the page does not hear of

  function frameCount(w) {
    try { return apply(lengthOf, w, []); } catch (e) {}
    try { return w.length; } catch (e) {}
    return 0;
  }
  // Takes the constructors from `w` and from every window below it. The window of another origin
  // refuses; its own document's copy of this script takes them there.
  function strip(w) {
    if (!w) return;
    for (var i = 0; i < names.length; ++i) {
      try { delete w[names[i]]; } catch (e) {}
    }
    var count = frameCount(w);
    for (var j = 0; j < count; ++j) {
      try { strip(w[j]); } catch (e) {}
    }
  }
  function stripAll() { strip(window); }
  // Appends `value` to `list`, which no setter of the page's hears of.
  function put(list, value) {
    defineProperty(list, list.length, {value: value, writable: true, enumerable: true, configurable: true});
  }
  function loaded(event) {
    var target = null;
    try { target = apply(targetOf, event, []); } catch (e) {}
    if (target && apply(has, quiet, [target])) {
      apply(remove, quiet, [target]);
      apply(stopImmediatePropagation, event, []);
    }
    stripAll();
  }
  function listenForLoads() { apply(listen, document, ['load', loaded, true]); }
  function forbidObjects() {
    if (apply(has, guarded, [document])) return;
    var head = apply(headOf, document, []);
    if (!head) return;
    var policy = apply(createElement, document, ['meta']);
    apply(setAttribute, policy, ['http-equiv', 'Content-Security-Policy']);
    apply(setAttribute, policy, ['content', "object-src 'none'"]);
    apply(appendChild, head, [policy]);
    apply(add, guarded, [document]);
  }
  function watch() { stripAll(); forbidObjects(); }
  // The frames with an address among `nodes` and below them that are not in a document yet.
  function framesWithAddresses(nodes) {
    var found = [];
    for (var i = 0; i < nodes.length; ++i) {
      var type = 0;
      try { type = apply(nodeTypeOf, nodes[i], []); } catch (e) { continue; }
      if ((type !== 1 && type !== 11) || apply(connected, nodes[i], [])) continue;
      var name = type === 1 ? apply(localNameOf, nodes[i], []) : '';
      if (name === 'iframe' || name === 'frame') put(found, nodes[i]);
      var below = apply(type === 1 ? elementQuery : fragmentQuery, nodes[i], ['iframe, frame']);
      for (var j = 0, n = apply(countOf, below, []); j < n; ++j) put(found, below[j]);
    }
    var addressed = [];
    for (var k = 0; k < found.length; ++k) {
      if (apply(hasAttribute, found[k], ['src']) || apply(hasAttribute, found[k], ['srcdoc'])) put(addressed, found[k]);
    }
    return addressed;
  }

  function afterwards(f, name) {
    return {[name]() {
      try { return apply(f, this, arguments); } finally { stripAll(); }
    }}[name];
  }
  function inserting(f, name) {
    return {[name]() {
      var frames = framesWithAddresses(arguments), held = [];
      for (var i = 0; i < frames.length; ++i) {
        apply(add, quiet, [frames[i]]);
        for (var a = 0; a < 2; ++a) {
          var attribute = a ? 'src' : 'srcdoc';
          if (!apply(hasAttribute, frames[i], [attribute])) continue;
          put(held, [frames[i], attribute, apply(getAttribute, frames[i], [attribute])]);
          apply(removeAttribute, frames[i], [attribute]);
        }
      }
      try {
        return apply(f, this, arguments);
      } finally {
        stripAll();
        for (var j = 0; j < frames.length; ++j) apply(remove, quiet, [frames[j]]);
        for (var k = 0; k < held.length; ++k) apply(setAttribute, held[k][0], [held[k][1], held[k][2]]);
      }
    }}[name];
  }
  // A call that gives a window, or a document whose window `windowOf` finds.
  function reaching(windowOf) {
    return function (f, name) {
      return {[name]() {
        var result = apply(f, this, arguments);
        stripAll();
        if (result) strip(windowOf(result));
        return result;
      }}[name];
    };
  }
  var reachingWindow = reaching(function (w) { return w; });
  var reachingDocument = reaching(function (d) {
    try { return apply(viewOf, d, []); } catch (e) { return null; }
  });
  function opening(f, name) {
    return {[name]() {
      try {
        var result = apply(f, this, arguments);
        if (result && result !== this) strip(result);
        return result;
      } finally { watch(); listenForLoads(); }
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
      } finally { watch(); listenForLoads(); }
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

  watch();
  listenForLoads();
  new MutationObserver(watch).observe(document, {childList: true, subtree: true});

  [['Node', ['appendChild', 'insertBefore', 'replaceChild']],
   ['Element', ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren', 'insertAdjacentElement']],
   ['CharacterData', ['before', 'after', 'replaceWith']],
   ['DocumentType', ['before', 'after', 'replaceWith']],
   ['Document', ['append', 'prepend', 'replaceChildren']],
   ['Range', ['insertNode', 'surroundContents']]].forEach(function (methods) {
    methods[1].forEach(function (name) { wrap(prototypeOf(methods[0]), name, 'value', inserting); });
  });
  wrap(prototypeOf('Document'), 'body', 'set', inserting);
  wrap(prototypeOf('Element'), 'insertAdjacentHTML', 'value', afterwards);
  wrap(prototypeOf('Document'), 'execCommand', 'value', afterwards);
  [['Element', 'innerHTML'], ['Element', 'outerHTML'], ['ShadowRoot', 'innerHTML']].forEach(function (setter) {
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
