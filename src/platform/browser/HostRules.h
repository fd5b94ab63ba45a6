#pragma once
// The rules of the web engine's host resolver. The engine asks its request filter about a
// redirect only after it has sent the redirected request on; but it resolves the host of every
// request it makes, each step of a redirect included, before it connects, and these rules apply
// to every one of them: a name or a number of this machine or of a private network resolves to
// nothing, and the relay's name to this machine only at the relay's ports.

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace web {

// The rules for the program's pages: the relay's name (WebSchemes.h) leads to the loopback
// address at each of `relayPorts`, and no host that RequestRules.h counts as this machine or a
// private network resolves, the relay's name at any other port included.
QStringList PageHostRules(const std::vector<quint16>& relayPorts);

// `flags`, the engine's switches as QTWEBENGINE_CHROMIUM_FLAGS gives them, with `rules` before
// any host resolver rules they already name (the engine tries rules in order, and the first that
// takes a host decides it).
QByteArray WithHostRules(const QByteArray& flags, const QStringList& rules);

}  // namespace web
