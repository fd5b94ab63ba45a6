#pragma once
// The "qon" and "node" URL schemes of the embedded browser (the help window's is in
// HelpControl.h). The engine's module registers them as it is loaded, before its first profile.

namespace web {

inline constexpr char kQonScheme[] = "qon";
inline constexpr char kNodeScheme[] = "node";

}  // namespace web
