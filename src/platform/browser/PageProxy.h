#pragma once
// The proxy a notebook's pages reach the web through: the one the user set in the environment
// (http_proxy, https_proxy, all_proxy and no_proxy, in lower or upper case) or in the engine's own
// switches (--proxy-server, --proxy-bypass-list, --no-proxy-server). The program hands the engine
// that setting whole as switches, which come before the desktop's proxy settings, so that the
// user's own setting alone decides which proxy carries a page's request, and these never go
// through any proxy, whatever it says:
// - the relay's name (WebSchemes.h): its requests carry the relay's key, which stays on this
//   machine;
// - this machine and the private networks by number, and "localhost": a request a redirect sends
//   there, which the request filter hears of only once it has gone, goes to the engine's host
//   resolver, which refuses it (HostRules.h), where a proxy would have fetched it.
// A proxy script (--proxy-pac-url, --proxy-auto-detect, auto_proxy) could send those anywhere; it
// is not used.
//
// A proxy of this machine or a private network named by number or as "localhost", which that
// resolver would refuse, is given to the engine under a name of the program's own below the
// relay's, which the resolver leads to that proxy alone (the rules returned); a page's request for
// that name is refused as one for this machine (RequestRules.h), and no bypass the user set takes
// it straight to the proxy's port.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

namespace web {

struct R_PageProxy {
    // The engine's switches: those given, with the program's proxy switches in place of theirs.
    QByteArray Flags;
    // Host resolver rules ("MAP name:port address") that lead the program's names of the proxies to
    // the proxies; they come before the rules that refuse this machine and the private networks.
    QStringList HostRules;
};

// The proxy setting for the pages from the engine's switches `flags` (QTWEBENGINE_CHROMIUM_FLAGS)
// and the environment `environment`. The switches come first, as the engine would take them:
// --no-proxy-server, else --proxy-server with --proxy-bypass-list; without them the environment:
// http_proxy for "http:" addresses and https_proxy for "https:" ones, all_proxy for either without
// its own, each "[scheme://][user[:password]@]host[:port]" with the scheme http (the default),
// https, socks4, socks4a, socks5, socks5h or socks (SOCKS 5); no_proxy lists the hosts reached
// straight ("*" all of them; a name, with or without a leading ".", names that host and those below
// it; numbers and networks such as "10.0.0.0/8" as they stand). A user name and password in a
// proxy's address are left out: the engine takes none from its switches.
R_PageProxy PageProxy(const QByteArray& flags, const QProcessEnvironment& environment);

}  // namespace web
