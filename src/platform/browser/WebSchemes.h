#pragma once
// The "qon" and "node" URL schemes of the embedded browser, and the help window's scheme. The web engine takes custom schemes
// only before the application object exists, so main() calls RegisterSchemes first of all.

namespace web {

inline constexpr char kQonScheme[] = "qon";
inline constexpr char kNodeScheme[] = "node";

// Makes the schemes known to the web engine; later calls do nothing. Must run before the
// QApplication is made.
void RegisterSchemes();

}  // namespace web
