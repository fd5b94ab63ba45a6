#pragma once
// A page's peer connections reach any address or name the page gives them, past the request
// filter, the host rules and the proxy: TURN over TCP and TLS to a server or a remote candidate, and
// with the engine's UDP switched off nothing less. No engine switch or setting stops them, and the
// pages of a notebook need none; so the page's scripts get none. The engine's module runs this script
// in every document of every page, frames included, before any script of the document: it takes the
// constructors of peer connections (RTCPeerConnection, webkitRTCPeerConnection) away from the
// document's window, and from each window of a frame below it as soon as a script of the page could
// reach that window, before the frame's own document and its copy of this script arrive; and it
// gives the document's object and embed elements no content, whose windows would come with a
// layout at any moment. (The engine gives a worker no peer connection.)

#include <QString>

namespace web {

// The script's source, to run in the page's own world as each document is made.
QString NoPeerConnectionsScript();

}  // namespace web
