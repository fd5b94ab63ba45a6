#include "platform/browser/WebSchemes.h"

#include "platform/browser/HelpControl.h"

#include <QWebEngineUrlScheme>

namespace web {

void RegisterSchemes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // No flag on either: the pages they serve are neither local nor secure, so they reach no
    // file: address.
    // Pages written for the pane live at "qon://doc/N"; with a host part the engine resolves the
    // relative addresses in them (a wiki page's ">>> " links) against that address.
    QWebEngineUrlScheme qon(kQonScheme);
    qon.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    qon.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    qon.setFlags({});
    QWebEngineUrlScheme::registerScheme(qon);
    // "node:/A/b.png" and "node:./x.png" are paths, with no host part.
    QWebEngineUrlScheme node(kNodeScheme);
    node.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    node.setFlags({});
    QWebEngineUrlScheme::registerScheme(node);
    // The help window's pages: paths inside one compiled help file.
    QWebEngineUrlScheme help(kHelpScheme);
    help.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    help.setFlags({});
    QWebEngineUrlScheme::registerScheme(help);
}

}  // namespace web
