#pragma once
// What a page of a notebook may ask the network and the program's schemes for. The engine's
// module applies these rules to every request of a notebook's pages; they live apart from the
// engine so that they are tested without it.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace web {

// What a request is for, as far as the rules care.
enum class TRequestPurpose {
    Page,     // the pane's own page (its main frame)
    Frame,    // a frame or iframe inside a page
    Display,  // a picture, font, media or icon the page shows
    Script,   // a script the page runs
    Style,    // a style sheet the page applies
    Read,     // everything a script reads or sends by itself: XHR and fetch, beacons and pings,
              // workers, web sockets, prefetches, reports
};

// The user's own machine or a private network: loopback (127.0.0.0/8, ::1, "localhost" and its
// subdomains), the unspecified address, 10/8, 172.16/12, 192.168/16, link-local 169.254/16 and
// fe80::/10, unique-local fc00::/7, and IPv4 addresses written as IPv6 (::ffff:a.b.c.d) of those;
// and the relay's name (WebSchemes.h), which leads to this machine. `host` is a URL's host as the
// engine writes it (IPv6 without brackets or with them).
bool IsLocalNetworkHost(const QString& host);

// The networks of those hosts by their first address and the length of their prefix ("10.0.0.0/8",
// "fc00::/7"), IPv4 in four decimal octets, IPv6 in its shortest form.
QStringList LocalNetworkPrefixes();

// The same hosts as patterns of the engine's host resolver ("*" stands for any run of
// characters, "?" for one), which it matches against a URL's host and against "host:port" (an
// IPv6 host in brackets there). They take a host as the engine writes it: in lower case, an IPv4
// address in four decimal octets, an IPv6 address in its shortest form. A pattern of IPv4
// addresses ("127.*") also takes a name whose first labels read as such an address.
QStringList LocalNetworkHostPatterns();

// True when a notebook page's request for `url` is refused: any request into the local machine
// or network; a written page ("qon://doc/N") asked for as anything but the pane's page, so that
// no page reads another; and a script's read of the notebook's nodes, attachments and folder
// files (those are shown, never read). The pictures, style sheets and scripts a page shows of
// them come through the relay as another origin's (CrossOriginRelay.h); of them, moreover, only a
// ".js" or ".mjs" file runs as a script and only a ".css" file applies as a style sheet.
bool RefusePageRequest(const QUrl& url, TRequestPurpose purpose);

}  // namespace web
