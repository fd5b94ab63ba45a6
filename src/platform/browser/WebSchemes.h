#pragma once
// The URL schemes of the embedded browser (the help window's is in HelpControl.h) and the
// addresses built on them. The engine's module registers them as it is loaded, before its first
// profile.

#include <QString>

namespace web {

// Pages written for the pane ("qon://doc/N"), the program's own files ("qon://app/wiki.css") and
// the pane's click relay.
inline constexpr char kQonScheme[] = "qon";
// The notebook's nodes and attachments by path: "node:/A/b.png", "node:./x".
inline constexpr char kNodeScheme[] = "node";
// The files of the notebook's folder and the folders below it: "qon-folder:/sub/a.png". The
// address names the folder without its path, and every document of this scheme is an origin of
// its own, so that a page shows these files but no script reads them.
inline constexpr char kFolderScheme[] = "qon-folder";
inline constexpr char kFolderBase[] = "qon-folder:/";

// The schemes that serve the notebook's own files: its nodes and attachments, and its folder.
inline bool IsNotebookFileScheme(const QString& scheme)
{
    return scheme == QLatin1String(kNodeScheme) || scheme == QLatin1String(kFolderScheme);
}

// The host of the pages written for the pane.
inline constexpr char kDocumentHost[] = "doc";

// The name of the relay's server (CrossOriginRelay.h). The engine takes it to the loopback address
// at the ports reserved for the relays and nowhere else (HostRules.h); a page's request for any
// other address of it is one for this machine, and refused as such (RequestRules.h).
inline constexpr char kRelayHost[] = "orrelin-relay.invalid";

}  // namespace web
